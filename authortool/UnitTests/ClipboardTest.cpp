#include "UnitTests/ClipboardTest.h"

#include "UnitTests/EditingTestSupport.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "SketchView/SketchView.h"
#include "StageCommands/ViewCommandHandler.h"
#include "selftest/harness/FileCompare.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;

namespace {

constexpr pellowhost::ITabType kClipboardDocumentTab = 1025;
// PublishSettings.xml and MobileSettings.xml are left out, the printer
// settings and the publish history of the main document text too.
constexpr unsigned kClipboardCompare =
    kIgnorePublishSettingsFile | kIgnoreMobileSettingsFile | kIgnorePrinterSettings | kIgnorePublishHistory;

// The media document, which must exist; its full path in UTF-8 goes to `path`.
File ClipboardSource(const char* folder, const char* file, UTF8String& path)
{
    const File testFile(GetTestDir(folder), revozodod::utility::UTF8to16(file));
    path = UTF16to8(testFile.FullPath());
    KS_UNITTEST_ASSERT_MSG(testFile.Exists(), "File missing from tst dir: " << path);
    return testFile;
}

// "<title>_copy<.extension>" beside the source.
File ClipboardCopy(const File& source)
{
    return File(source.Parent(), source.GetTitle() + u"_copy" + source.GetExtension(true));
}

void CheckDocumentTab()
{
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    pellowhost::PanelRef tabPanel =
        pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, kClipboardDocumentTab);
    KS_UNITTEST_ASSERT(tabPanel != NULL);
}

// Runs a stage command, which needs the active stage view.
bool RunStageCommand(const std::u16string& name, ViewCommand operation)
{
    kestopro::App* app = kestopro::App::GetApp();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    KS_UNITTEST_ASSERT(view != NULL);
    return RunViewCommand(name, operation);
}

// A new document, saved as the copy at once (so that the paste goes into
// a document of that name); its closer is the caller's.
kestopro::BaseDocument* NewDocumentSavedAs(const File& copy)
{
    kestopro::App* app = kestopro::App::GetApp();
    app->OpenDocument(nullptr, false);
    kestopro::BaseDocument* doc2 = app->GetActiveDocument();
    KS_UNITTEST_ASSERT(doc2 != NULL);
    doc2->SaveAsFile(copy);
    AssertFileExists(copy);
    return doc2;
}

} // namespace

nubraunittesting::Test* ClipboardTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<ClipboardTest>("basicClipboardTest", &ClipboardTest::BasicClipboardTest));
    return suite;
}

void ClipboardTest::BasicClipboardTest(const TestContext& ctx)
{
    StageCopyPasteTest(ctx, "Clipboard", "oneSymbol.ksa");
    LibraryCopyStagePasteTest(ctx, "Clipboard", "oneSymbolTopLeft.ksa");
}

void ClipboardTest::StageCopyPasteTest(const TestContext& ctx, const char* folder, const char* file)
{
    UTF8String path;
    File source = ClipboardSource(folder, file, path);
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    app->OpenDocument(&source, false);
    kestopro::BaseDocument* doc = app->GetActiveDocument();
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument sourceCloser(doc);
    CheckDocumentTab();

    const bool bHandled = RunStageCommand(u"Edit.SelectAll", &ViewCommandHandler::OnEditSelectAll);
    KS_UNITTEST_ASSERT_MSG(bHandled, "Failed to Select on Stage" << path);
    RunViewCommand(u"Edit.Copy", &ViewCommandHandler::OnEditCopy);

    const File copy = ClipboardCopy(source);
    {
        kestopro::BaseDocument* doc2 = NewDocumentSavedAs(copy);
        AutoCloseDocument copyCloser(doc2);
        RunStageCommand(u"Edit.PasteInPlace", &ViewCommandHandler::OnEditPasteInPlace);
        doc2->SaveAsFile(copy);
        const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage message;
        const OKStringDiffVector okDiffs;
        AssertKSAFileContentsEqual(ctx, source, copy, kClipboardCompare, message, false, false, okDiffs);
    }
    copy.Delete();
}

void ClipboardTest::LibraryCopyStagePasteTest(const TestContext& ctx, const char* folder, const char* file)
{
    UTF8String path;
    File source = ClipboardSource(folder, file, path);
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    app->OpenDocument(&source, false);
    auto* doc = dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument());
    KS_UNITTEST_ASSERT(doc != NULL);
    AutoCloseDocument sourceCloser(doc);
    CheckDocumentTab();

    bool bHandled = RunStageCommand(u"Edit.SelectAll", &ViewCommandHandler::OnEditSelectAll);
    KS_UNITTEST_ASSERT_MSG(bHandled, "Failed to Select on Stage" << path);
    CSketchDoc* sketchDoc = doc->GetSketchDoc();
    KS_UNITTEST_ASSERT(sketchDoc != NULL && sketchDoc->GetLibraryController() != NULL);
    // The library items go to the clipboard, not the stage objects.
    sketchDoc->GetLibraryController()->SelectAll(true);
    sketchDoc->GetLibraryController()->CopySelectedItems();

    const File copy = ClipboardCopy(source);
    {
        kestopro::BaseDocument* doc2 = NewDocumentSavedAs(copy);
        AutoCloseDocument copyCloser(doc2);
        bHandled = RunStageCommand(u"Edit.PasteInPlace", &ViewCommandHandler::OnEditPasteInPlace);
        KS_UNITTEST_ASSERT_MSG(bHandled, "Failed to Paste on Stage" << path);
        doc2->SaveAsFile(copy);
        AssertFileExists(copy);
        const ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage message;
        const OKStringDiffVector okDiffs;
        AssertKSAFileContentsEqual(ctx, source, copy, kClipboardCompare, message, false, false, okDiffs);
    }
    copy.Delete();
}

} // namespace KestoUnitTests
