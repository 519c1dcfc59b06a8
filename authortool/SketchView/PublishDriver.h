// The publish driver: every output the document's current publish profile
// asks for (the SWF movie, or a temporary one when only companions need it,
// the SWC, the HTML page, the GIF, PNG and JPEG images) in one fixed order
// under one progress window. File > Publish, the script calls that publish
// or export a PNG, and Test Movie in the browser run through it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Publish/PublishHtml.h"
#include "mivrel/String.h"

class CDocumentPage;
class CPubFormatsProperties;
class CSketchDoc;
class CSketchView;
namespace kestoprocore::ui {
class ProgressIndicator;
}

namespace publishdriver {

// Format selectors: 0 publishes what the profile enables; the others
// publish one output (its file name replaced by a given one).
enum : unsigned {
    kSelectorAll = 0,
    kSelectorGif = 51066,
    kSelectorHtml = 51067,
    kSelectorJpeg = 51068,
    kSelectorPng = 51069,
    kSelectorProjectorMac = 51070,
    kSelectorSwf = 51073,
};

// Clears every output but the SWC and sets the selector's; a non-empty
// `fileName` replaces the GIF, HTML, JPEG, PNG or Mac projector name.
void ApplyFormatSelector(CPubFormatsProperties& formats, unsigned selector, const CString& fileName);

// The browser's address of a file: "file://" and the absolute path as UTF-8,
// every byte but letters, digits, "-", ".", "_", "~" and "/" percent-encoded.
CString FileURL(const CString& path);

// What the application lends the driver. Without them: no folder is reset,
// no viewer is closed, no browser opens.
struct Services {
    // A missing output folder: whether the user reset the targets.
    std::function<bool(CSketchDoc* doc, CPubFormatsProperties* formats, bool movieOnly)> resetTargets;
    // Closes a SWF viewer document that shows the file.
    std::function<void(const CString& swfPath)> closeSwfViewer;
    // Hands an address to the web browser.
    std::function<void(const CString& url)> openBrowser;
    // Whether the Compiler Errors panel holds errors (no packaging then).
    std::function<bool()> compilerErrorsExist;
    // The Vaylo settings dialog of the document.
    std::function<bool(CSketchDoc* doc)> vayloSettingsDialog;
};
Services SetServices(Services services);
const Services& GetServices();

// What the last run wrote and why it stopped, for the command's message.
struct Outcome {
    CString movie;  // the SWF written (never the temporary one)
    CString page;   // the HTML page written
    std::u16string refusal;
    std::u16string damagedMessage;  // a scene or symbol that could not be read
};
const Outcome& LastOutcome();

// The page and the images `formats` enables for the movie at `swfPath`,
// under the complete names `formats` holds (the page shows the images by
// them): the page from its template with what the document class declared,
// the images of `page`'s frame `frame`. `stopped` is asked after each image;
// false when it stopped the run. `pageWritten` takes the page's path when
// it was written. `progress` (optional) goes from 0.5 to 0.8.
bool PublishCompanions(CSketchDoc& document, const CPubFormatsProperties& formats, const CString& swfPath,
                       const std::optional<DeclaredMovieMetadata>& declared, CDocumentPage* page, int frame,
                       kestoprocore::ui::ProgressIndicator* progress, const std::function<bool()>& stopped,
                       CString& pageWritten);

} // namespace publishdriver

// Publishes `document` (from the view's current page and frame when a view
// is given). True only when a movie (SWF, SWC or the temporary one) was
// written and no later step was cancelled; `cancelled` (optional) is read
// before each image step and set on a cancel. `ignored` is not read.
bool PublishMovieFiles(CSketchView* view, CSketchDoc* document, const CString& fileName, bool* cancelled,
                       unsigned formatSelector, signed char ignored, signed char clearOutput);
