// Publishing a drawing document as a SWF movie with the settings of its
// current publish profile: where the movie goes by default, which outputs
// would write over the document, and the export itself. The command line's
// --publish and the File menu's Publish both go through here.
#pragma once

#include <optional>
#include <string>

#include "mivrel/String.h"
#include "Publish/PublishHtml.h"

class CDocumentPage;
class AuthASC;
class CSketchDoc;

namespace kestopro {

// The default output of a document path: its folder, its name without the
// extension, ".swf".
std::string DefaultPublishOutput(const std::string& documentPath);

// Whether writing the movie to `outputPath` would write over the document
// or into it: the document's own path, a path below it, and in a document
// folder any path but a ".swf" file beside the folder's marker file.
bool OutputOverwritesDocument(const std::string& documentPath, const std::string& outputPath);
// The same for a page or image written with the movie: beside a document
// folder's marker file a page (".html", ".htm") or an image (".gif",
// ".png", ".jpg") may go too.
bool CompanionOverwritesDocument(const std::string& documentPath, const std::string& companionPath);

// Whether the output lies inside the folder (at any depth), both as the file
// system resolves them (links followed), the folder itself excluded.
bool OutputWithinFolder(const std::string& folder, const std::string& outputPath);

// A scene or symbol whose stored content could not be read: its name in
// messages (the scene's, or the symbol's library path) and what the reader
// said of it (empty when it said nothing).
struct DamagedPage {
    std::string name;
    std::string reason;
};

// Exports the document with its current profile to `outputPath`; true when
// the movie was written (nothing is left there otherwise). `cancelled`
// (optional) tells whether the user cancelled. A scene or symbol that could
// not be read would be missing from the movie: that is no success, no movie
// takes the output's place (one there stays as it was) and `damaged`
// (optional) says which page and why.
bool PublishWithCurrentProfile(CSketchDoc& document, const std::string& outputPath, bool* cancelled,
                               DamagedPage* damaged = nullptr, CDocumentPage* singlePage = nullptr);

// The message of a publish that a scene or symbol that could not be read
// stopped: which one, and why.
std::u16string DamagedPublishMessage(const DamagedPage& damaged);

// Whether an output may be written: never over the document, into a
// missing folder, or outside the document's publish folder without the
// user's yes since the document was opened. The question goes through the
// alerts: a run with nobody to answer it (an answer other than Yes)
// refuses, saying why in `refusal`.
bool PublishOutputAllowed(CSketchDoc& document, const CString& output, std::u16string& refusal);

// The document's compile driver, held while a movie is exported so that
// the page written after it takes the size, title and background the
// document class declared.
class DeclaredMetadataHold {
public:
    explicit DeclaredMetadataHold(CSketchDoc& document);
    ~DeclaredMetadataHold();
    DeclaredMetadataHold(const DeclaredMetadataHold&) = delete;
    DeclaredMetadataHold& operator=(const DeclaredMetadataHold&) = delete;
    // What the last compile's document class declared; none when it
    // declared nothing or there is no driver.
    std::optional<DeclaredMovieMetadata> Declared() const;

private:
    AuthASC* m_compiler;
};

// What File > Publish did: the movie and the page written (empty when not),
// and why it stopped.
struct PublishOutcome {
    std::string movie;
    std::string page;
    bool cancelled = false;
    DamagedPage damagedPage;  // a scene or symbol that could not be read
    std::u16string refusal;   // why nothing (or only the movie) was written
};

// File > Publish: the movie goes to the current profile's complete SWF name
// and, with the profile's "html" output on, the page from its template
// beside it (the templates are read again first: without one the movie is
// published alone, with a message). Outputs that would write over the document are refused; a
// name outside the folder of the default names is written only when the
// user agrees. True when the movie was written.
bool PublishDocument(CSketchDoc& document, PublishOutcome& outcome);

// The movie of a test of one scene: "_" and the scene's name made a valid
// file name (its characters that a file name cannot hold, and "/", written
// as character references) go before a ".swf" that ends `moviePath`, else
// the two are appended with ".swf" (movie.swf gives movie_Scene 1.swf).
std::string SceneTestOutput(const std::string& moviePath, const std::u16string& sceneName);

} // namespace kestopro
