/*
 * Finds the media folder that tests read from and the folder they write to, and supplies helpers
 * that open, compile, list and read files. The media folder is chosen once and kept in
 * sUnitTestMediaDir; GetTestDir, and through it OpenFile and the listing by subfolder name, go by
 * that choice. The output folder is settled by the first GetTestOutputDir and lasts until
 * EndTestOutput, which therefore belongs after its last use. Three guard types undo things in
 * their destructors: a changed tab state, an open document and a temporary folder.
 */
#include "selftest/harness/TestMedia.h"

#include "AppFramework/SketchDoc.h"
#include "SWFExport/VectorExport.h"
#include "LiveStage/LiveStageDocument.h"
#include "mivrel/Exceptions.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

#include "selftest/harness/HarnessText_p.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace KestoUnitTests {

using detail::U8;
using detail::U16;

namespace {

// A shared folder is taken only when nobody but its owner (the user or
// root) can change what lies in it.
bool IsTrustedFolder(const Dir& folder)
{
    struct stat info {};
    // stat follows symbolic links, so the owner and mode examined are those of the link's target.
    if (stat(U8(folder.FullPath()).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (info.st_uid != getuid() && info.st_uid != 0)
        return false;
    // Mode 0755 passes, because neither write bit is set; 0775 fails on the group bit.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

// Climbs five levels: /a/b/c/d/e/f leads to /a, and so to /a/tst.
Dir TreeTestMediaDir(const Dir& packageDir)
{
    Dir up = packageDir;
    for (int i = 0; i < 5; ++i)
        up = up.Parent();
    return Dir(up, u"tst");
}

// Without the build-time macro the result has an empty path, which the callers test for before
// using it.
Dir BuiltTreeTestMediaDir()
{
#ifdef KESTO_BUILT_TREE
    return Dir(Dir(revozodod::utility::UTF8to16(KESTO_BUILT_TREE)), u"tst");
#else
    return Dir();
#endif
}

// Lists the folders in the order ChooseTestMediaDir tries them, so a change to one function needs
// the same change in the other. Nothing is tested for existence here.
std::vector<Dir> TestMediaCandidates(const Dir& packageDir, const Dir& builtTreeDir, const Dir& sharedDir)
{
    std::vector<Dir> candidates{TreeTestMediaDir(packageDir)};
    if (!builtTreeDir.FullPath().empty())
        candidates.push_back(builtTreeDir);
    candidates.push_back(sharedDir);
    candidates.push_back(Dir(packageDir, u"UnitTestMedia"));
    return candidates;
}

Dir ChooseTestMediaDir(const Dir& packageDir, const Dir& builtTreeDir, const Dir& sharedDir)
{
    const Dir tst = TreeTestMediaDir(packageDir);
    if (tst.Exists())
        return tst;
    if (!builtTreeDir.FullPath().empty() && builtTreeDir.Exists())
        return builtTreeDir;
    if (IsTrustedFolder(sharedDir))
        return sharedDir;
    // The last resort is returned without a check, so the caller may get a folder that does not
    // exist.
    return Dir(packageDir, u"UnitTestMedia");
}

const Dir& ResolveTestMediaDir()
{
    // The flag, not the path, decides whether to search. Code that sets both variables beforehand
    // overrides the choice.
    if (!sUnitTestMediaDirInitialized) {
        sUnitTestMediaDir = ChooseTestMediaDir(Dir::PackageDir(), BuiltTreeTestMediaDir(), Dir(u"/UnitTestMedia"));
        sUnitTestMediaDirInitialized = true;
    }
    return sUnitTestMediaDir;
}

namespace {

// The run's own output folder ("" until first used) and whether it was
// made here (and so goes at the end of the run).
UTF8String& RunOutputFolder()
{
    static UTF8String folder;
    return folder;
}

bool& RunOutputFolderIsScratch()
{
    static bool scratch = false;
    return scratch;
}

} // namespace

Dir GetTestOutputDir(const UTF16String& subFolder)
{
    UTF8String& folder = RunOutputFolder();
    if (folder.empty()) {
        // An empty variable counts as unset.
        if (const char* given = std::getenv("KESTO_SUITE_OUTPUT"); given && *given) {
            folder = given;
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
        } else {
            std::error_code ec;
            const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
            UTF8String pattern = (ec ? UTF8String("/tmp") : temp.string()) + "/kesto-suite-output.XXXXXX";
            // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The
            // folder is recorded only on success; after a failure it stays empty and the next call
            // tries again.
            if (::mkdtemp(pattern.data())) {
                folder = pattern;
                RunOutputFolderIsScratch() = true;
            }
        }
    }
    const Dir output(U16(folder));
    return subFolder.empty() ? output : Dir(output, subFolder);
}

// Removes only a folder made here; one given through the environment keeps its contents. Clearing
// both values lets a later GetTestOutputDir choose afresh.
void EndTestOutput()
{
    UTF8String& folder = RunOutputFolder();
    if (!folder.empty() && RunOutputFolderIsScratch()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    folder.clear();
    RunOutputFolderIsScratch() = false;
}

Dir GetTestDir(const UTF16String& subFolder)
{
    const Dir& media = ResolveTestMediaDir();
    return subFolder.empty() ? media : Dir(media, subFolder);
}

Dir GetTestDir(const char* subFolder)
{
    return GetTestDir(revozodod::utility::AsciiToUTF16(subFolder ? subFolder : ""));
}

void OpenFile(const nubraunittesting::TestContext&, const UTF16String& fileName, const UTF16String& subFolder)
{
    File testFile(GetTestDir(subFolder), fileName);
    KS_UNITTEST_ASSERT_MSG(testFile.Exists(), "Cannot open file: " << U8(testFile.FullPath()));
    if (kestopro::App* app = kestopro::App::GetApp())
        app->OpenDocument(&testFile, false);
}

void OpenFile(const nubraunittesting::TestContext& context, const char* fileName, const char* subFolder)
{
    OpenFile(context, revozodod::utility::AsciiToUTF16(fileName ? fileName : ""),
             revozodod::utility::AsciiToUTF16(subFolder ? subFolder : ""));
}

bool compileKSA(const UTF16String& path)
{
    const File documentFile(path);
    return compileKSA(path, File(documentFile.Parent(), documentFile.GetTitle() + u".swf"));
}

bool compileKSA(const UTF16String& path, const File& swfFile)
{
    // A document of the kind opened without being shown: no tab, no view,
    // no question when it goes.
    CSketchDoc document(4);
    GiveLiveStage(document);
    document.SetPathName(path.c_str(), true);
    if (!document.OnOpenDocument(path.c_str()))
        return false;
    // The result is held so that the transactions are freed whether or not the export succeeded; a
    // CException has already become false in the call.
    const bool written = compileKSA(&document, swfFile);
    document.FreeTransactions(0);
    return written;
}

bool compileKSA(CSketchDoc* document, const File& swfFile)
{
    const UTF16String& path = swfFile.FullPath();
    if (!document || path.empty())
        return false;
    try {
        VectorExport exporter;
        exporter.Setup(CString(path.c_str()), document, true);
        exporter.LoadProfile();
        return exporter.ExportMovie(true, nullptr);
    } catch (const CException&) {
        return false;
    }
}

// Replaces the old contents with the unchanged bytes. A file that cannot be opened gives an empty
// string, just as an empty file does.
void ReadTextFileContents(const File& file, UTF8String& contents)
{
    std::ifstream in(U8(file.FullPath()), std::ios::binary);
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AssertFileExists(const File& inFile)
{
    KS_UNITTEST_ASSERT_MSG(inFile.Exists(), "File missing: " << U8(inFile.FullPath()));
}

// Appends to the list without clearing it, so several calls can collect into one vector.
void GetAllFilesInDir(std::vector<File>& files, const Dir& folder, const char* extension)
{
    const UTF16String wanted = revozodod::utility::AsciiToUTF16(extension ? extension : "");
    for (auto it = folder.BeginFiles(); it != folder.EndFiles(); ++it)
        if (it->GetExtension(true) == wanted)
            files.push_back(*it);
}

// Leaves out the files lying directly in the folder: with a/x and a/b/y, a call on a adds only y.
// A caller that wants both calls GetAllFilesInDir first.
void GetAllFilesInSubDir(std::vector<File>& files, const Dir& folder, const char* extension)
{
    for (auto it = folder.BeginSubdirs(); it != folder.EndSubdirs(); ++it) {
        GetAllFilesInDir(files, *it, extension);
        GetAllFilesInSubDir(files, *it, extension);
    }
}

void GetAllFilesInDir(std::vector<File>& files, const char* subFolder, const char* extension, bool includeSubFolders)
{
    const Dir folder = GetTestDir(subFolder);
    GetAllFilesInDir(files, folder, extension);
    if (includeSubFolders)
        GetAllFilesInSubDir(files, folder, extension);
}

// Both parameters are copies because the loop consumes them: "a/b/c.txt" moves the folder to a,
// then a/b, and leaves "c.txt" as the file name.
File CreateFileFromRelativePath(Dir folder, UTF16String relativePath)
{
    for (std::size_t slash = relativePath.find(u'/'); slash != UTF16String::npos; slash = relativePath.find(u'/')) {
        folder = Dir(folder, relativePath.substr(0, slash));
        relativePath.erase(0, slash + 1);
    }
    return File(folder, relativePath);
}

// A null result means that no widget was found, and both flags are then false. A closed tab still
// returns its widget, with isOpen false; isOnTop is true only together with isOpen.
PELLOWWidgetRef IsTabOpenAndOnTop(pellowhost::ITabType type, bool& isOpen, bool& isOnTop)
{
    isOpen = false;
    isOnTop = false;
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    if (!manager)
        return nullptr;
    const pellowhost::PanelRef tab = manager->FindFirstTabOfType(type);
    if (!tab)
        return nullptr;
    PELLOWWidgetRef widget = tab->GetHostWidget();
    if (!widget)
        return nullptr;
    bool closed = true;
    PELLOWWidgetGetIsClosed(widget, &closed);
    isOpen = !closed;
    if (closed)
        return widget;
    bool visible = false;
    PELLOWWidgetGetEffectiveVisibility(widget, &visible);
    isOnTop = visible;
    return widget;
}

// Records the tab's state for the destructor. The covering tab is looked for only when this one is
// open but hidden, the one case where bringing it forward would need undoing.
PreserveTabPanelState::PreserveTabPanelState(pellowhost::ITabType type) : m_type(type)
{
    PELLOWWidgetRef widget = IsTabOpenAndOnTop(type, m_wasOpen, m_wasOnTop);
    if (!widget || !m_wasOpen || m_wasOnTop)
        return;
    // The tab that covers it: the first shown palette of its tab group.
    PELLOWWidgetRef group = widget;
    // The climb starts at the widget itself and ends at the first tab group; a failed parent query
    // sets null and ends it too.
    while (group && !PELLOWIsTabGroup(group)) {
        PELLOWWidgetRef parent = nullptr;
        if (PELLOWWidgetGetParent(group, &parent) != kPellowOK)
            parent = nullptr;
        group = parent;
    }
    if (!group)
        return;
    std::uint16_t count = 0;
    PELLOWWidgetGetChildCount(group, &count);
    for (std::uint16_t i = 0; i < count; ++i) {
        PELLOWWidgetRef child = nullptr;
        if (PELLOWWidgetGetNthChild(group, i, &child) != kPellowOK || !child || !PELLOWIsPalette(child))
            continue;
        bool visible = false;
        PELLOWWidgetGetEffectiveVisibility(child, &visible);
        if (!visible)
            continue;
        // A visible palette without a panel is passed over and the search goes on.
        if (const pellowhost::PanelRef panel = pellowhost::PanelManager::Instance().GetPanelFromPellowPalette(child)) {
            m_otherOnTop = panel->GetTabType();
            break;
        }
    }
}

PreserveTabPanelState::~PreserveTabPanelState()
{
    bool isOpen = false, isOnTop = false;
    IsTabOpenAndOnTop(m_type, isOpen, isOnTop);
    pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
    // Open or closed is restored first, since only an open tab can be brought to the front.
    if (isOpen != m_wasOpen) {
        if (m_wasOpen) {
            pellowhost::PellowWorkspaceUtil::ToggleTabState(pellowhost::PellowWorkspace::Get(), m_type);
        } else if (manager) {
            if (const pellowhost::PanelRef tab = manager->FindFirstTabOfType(m_type))
                tab->ClosePanel();
        }
    }
    if (!m_wasOpen || !manager)
        return;
    if (m_wasOnTop) {
        // isOnTop was read before any reopening, so a tab that was found closed counts as not on
        // top and is brought forward here.
        if (!isOnTop)
            if (const pellowhost::PanelRef tab = manager->FindFirstTabOfType(m_type))
                pellowhost::PellowWorkspaceUtil::BringToFront(tab.get());
    } else if (isOnTop && m_otherOnTop != kNoTab) {
        bool otherOpen = false, otherOnTop = false;
        // The tab that used to cover this one is shown only if it is still open and not already
        // visible.
        if (PELLOWWidgetRef other = IsTabOpenAndOnTop(m_otherOnTop, otherOpen, otherOnTop); other && otherOpen &&
                                                                                           !otherOnTop)
            PELLOWWidgetShow(other);
    }
}

// Does nothing for a null document, or when there is no App instance to close it.
AutoCloseDocument::~AutoCloseDocument()
{
    if (!m_document)
        return;
    if (kestopro::App* app = kestopro::App::GetApp())
        app->CloseSpecificDocument(m_document, true);
}

// The parent must already exist, as mkdtemp creates only the last folder. Parent "/tmp" with
// prefix "run-" gives the pattern "/tmp/run-XXXXXX"; a null prefix counts as empty.
ScopedScratchFolder::ScopedScratchFolder(const UTF8String& parent, const char* prefix)
{
    UTF8String pattern = parent + "/" + (prefix ? prefix : "") + "XXXXXX";
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
    KS_UNITTEST_ASSERT_MSG(!m_path.empty(), "no scratch folder in " << parent);
}

ScopedScratchFolder::~ScopedScratchFolder()
{
    // The error code takes file system failures that would otherwise be thrown out of the
    // destructor.
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

} // namespace KestoUnitTests
