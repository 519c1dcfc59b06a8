// The test media folder and its files, opening and publishing documents
// of it, and two scope objects that undo what a case did to the
// application: an open document, a panel tab's state.
#pragma once

#include "selftest/harness/KestoUnitTests.h"

#include "ui/pellow/PanelFactory.h"
#include "pellow/Pellow.h"

#include <vector>

class CSketchDoc;

namespace kestopro {
class BaseDocument;
}

namespace KestoUnitTests {

using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

// The media folder, or its sub-folder of that name ("a/b" reaches deeper)
// when the name is not empty. Without "-path" the folder is found once:
// "tst" five folders above the package folder, else the "tst" folder of
// the tree the program was built from, else "/UnitTestMedia" when it is
// owned by the user or root and writable by nobody else, else
// "UnitTestMedia" in the package folder. Nothing is created or tested.
Dir GetTestDir(const UTF16String& subFolder);
Dir GetTestDir(const char* subFolder);
// The tree's own media folder: "tst" five folders above the package folder.
Dir TreeTestMediaDir(const Dir& packageDir);
// The "tst" folder of the tree the program was built from (empty when the
// build did not say).
Dir BuiltTreeTestMediaDir();
// The folders looked at without "-path", in order; the first of the first
// three that is there is the media folder, else the last.
std::vector<Dir> TestMediaCandidates(const Dir& packageDir, const Dir& builtTreeDir, const Dir& sharedDir);
// The media folder of a package folder, with the tree the program was
// built from and the shared folder to fall back on.
Dir ChooseTestMediaDir(const Dir& packageDir, const Dir& builtTreeDir, const Dir& sharedDir);
// The media folder (finding it first when it is not known yet).
const Dir& ResolveTestMediaDir();

// Where the suites write what they make (copies, movies, data files), so
// that a run leaves the media folder as it found it: the folder that
// KESTO_SUITE_OUTPUT names (kept, for a script that looks at what a run
// made), else a scratch folder of the run, made on first use and removed
// with everything in it by EndTestOutput. The sub-folder of that name when
// the name is not empty (not created).
Dir GetTestOutputDir(const UTF16String& subFolder);
// Removes the run's scratch output folder, if one was made.
void EndTestOutput();

// Opens a media file as an application document; a missing file fails.
void OpenFile(const nubraunittesting::TestContext& context, const UTF16String& fileName, const UTF16String& subFolder);
void OpenFile(const nubraunittesting::TestContext& context, const char* fileName, const char* subFolder);

// Opens the document file apart from the user interface and publishes it
// as "<title>.swf" beside it.
bool compileKSA(const UTF16String& path);
// The same, the movie written to `swfFile`.
bool compileKSA(const UTF16String& path, const File& swfFile);
// Publishes an open document to the file with its own settings.
bool compileKSA(CSketchDoc* document, const File& swfFile);

// The file's bytes, unchanged.
void ReadTextFileContents(const File& file, UTF8String& contents);
void AssertFileExists(const File& inFile);

// Append the files whose extension (with its dot, letter case counting)
// is `extension`; nothing is cleared first.
void GetAllFilesInDir(std::vector<File>& files, const char* subFolder, const char* extension, bool includeSubFolders);
void GetAllFilesInDir(std::vector<File>& files, const Dir& folder, const char* extension);
// Every sub-folder's files, then its sub-folders', depth first.
void GetAllFilesInSubDir(std::vector<File>& files, const Dir& folder, const char* extension);

// "a/b/c.txt": the file c.txt in the sub-folder b of the sub-folder a.
File CreateFileFromRelativePath(Dir folder, UTF16String relativePath);

// The first tab of the type: whether it is open and on top, and its host
// widget (null when there is no such tab or it has none).
PELLOWWidgetRef IsTabOpenAndOnTop(pellowhost::ITabType type, bool& isOpen, bool& isOnTop);

// Puts a tab back as it was when the object was made.
class PreserveTabPanelState {
public:
    static constexpr pellowhost::ITabType kNoTab = 1024;
    explicit PreserveTabPanelState(pellowhost::ITabType type);
    ~PreserveTabPanelState();
    PreserveTabPanelState(const PreserveTabPanelState&) = delete;
    PreserveTabPanelState& operator=(const PreserveTabPanelState&) = delete;

private:
    bool m_wasOnTop = false;
    bool m_wasOpen = false;
    pellowhost::ITabType m_type;
    pellowhost::ITabType m_otherOnTop = kNoTab;
};

// A new folder of its own, "<parent>/<prefix>XXXXXX" made by mkdtemp (a
// failure to make it fails the check), removed with everything in it when
// the scope ends, also after a failure.
class ScopedScratchFolder {
public:
    ScopedScratchFolder(const UTF8String& parent, const char* prefix);
    ~ScopedScratchFolder();
    ScopedScratchFolder(const ScopedScratchFolder&) = delete;
    ScopedScratchFolder& operator=(const ScopedScratchFolder&) = delete;
    const UTF8String& Path() const { return m_path; }

private:
    UTF8String m_path;
};

// Closes the document (without asking to save it) when the scope ends.
class AutoCloseDocument {
public:
    explicit AutoCloseDocument(kestopro::BaseDocument* document) : m_document(document) {}
    ~AutoCloseDocument();
    AutoCloseDocument(const AutoCloseDocument&) = delete;
    AutoCloseDocument& operator=(const AutoCloseDocument&) = delete;

private:
    kestopro::BaseDocument* m_document;
};

} // namespace KestoUnitTests
