/*
 * Drives the running program through opening, renaming, focusing and closing documents, and
 * compares document titles with the names on the tabs. Two cases work from the same list of media
 * files, the third from new empty documents. The open documents belong to the program and not to
 * the test object, so each case ends by closing what it opened. The active document is asked for
 * again after each step that may change it.
 */
#include "UnitTests/DocMgmtTest.h"

#include "selftest/harness/TestMedia.h"

#include "revozodod/NumberText.h"
#include "shell/App.h"
#include "AppDocuments/Documents.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/workspace/DocumentTarvelPanel.h"

#include <cmath>
#include <memory>
#include <vector>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

constexpr pellowhost::ITabType kDocumentTabType = 1025;
constexpr const char* kDocumentFolder = "document";
// The length of this prefix also tells OpenNewDocs where the number starts in a title: in
// "Untitled-4" it is nine characters, and the rest is "4".
const UTF16String kUntitled = u"Untitled-";

kestopro::App& DocumentApp()
{
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    return *app;
}

std::vector<File> DocumentList()
{
    std::vector<File> files;
    GetAllFilesInDir(files, kDocumentFolder, ".ksa", false);
    return files;
}

} // namespace

nubraunittesting::Test* DocMgmtTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<DocMgmtTest>("OpenAndSaveAs", &DocMgmtTest::OpenAndSaveAs));
    suite->AddTest(new TestCase<DocMgmtTest>("OpenAllAndTab", &DocMgmtTest::OpenAllAndTab));
    suite->AddTest(new TestCase<DocMgmtTest>("OpenNewDocs", &DocMgmtTest::OpenNewDocs));
    return suite;
}

void DocMgmtTest::OpenAndSaveAs(const TestContext& context)
{
    kestopro::App& app = DocumentApp();
    // The list is built once, before the first pass, so the copies saved into the same folder are
    // not visited.
    for (const File& file : DocumentList()) {
        AssertFileExists(file);
        const UTF16String filename = file.GetName();
        // The copy's name must differ from the source's, or the checks after the save would pass
        // on a title and tab that never changed.
        const UTF16String filename2 = file.GetTitle() + u"_2" + file.GetExtension(true);
        const File copy(file.Parent(), filename2);
        OpenFile(context, filename, revozodod::utility::AsciiToUTF16(kDocumentFolder));
        kestopro::BaseDocument* docTest = app.GetActiveDocument();
        KS_UNITTEST_ASSERT(docTest != NULL);
        KS_UNITTEST_ASSERT(docTest->GetTitle() == filename);
        pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
        KS_UNITTEST_ASSERT(workSpaceP != NULL);
        // The tab is looked up before the save and the same panel is asked again after it, which
        // shows that the open tab was renamed and not replaced by another.
        pellowhost::PanelRef tabPanel = pellowhost::PellowWorkspaceUtil::FindFirstTabOfType(workSpaceP, kDocumentTabType);
        KS_UNITTEST_ASSERT(tabPanel != NULL);
        KS_UNITTEST_ASSERT(tabPanel->GetName() == filename);
        CSketchView* view = app.GetActiveSketchView();
        KS_UNITTEST_ASSERT(view != NULL);
        docTest->SaveAsFile(copy);
        AssertFileExists(copy);
        KS_UNITTEST_ASSERT(docTest->GetTitle() == filename2);
        KS_UNITTEST_ASSERT(tabPanel->GetName() == filename2);
        // After the save the document stands for the copy, so it is closed before the file is
        // deleted. Deleting it leaves the folder as the next listing expects it.
        app.CloseSpecificDocument(docTest, true);
        copy.Delete();
    }
}

// Opens all the files before it looks at a tab, so that bringing a document to the front has
// others to choose between.
void DocMgmtTest::OpenAllAndTab(const TestContext& context)
{
    kestopro::App& app = DocumentApp();
    const std::vector<File> files = DocumentList();
    for (const File& file : files) {
        OpenFile(context, file.GetName(), revozodod::utility::AsciiToUTF16(kDocumentFolder));
        kestopro::BaseDocument* docTest = app.GetActiveDocument();
        KS_UNITTEST_ASSERT(docTest != NULL);
    }
    pellowhost::PellowWorkspace* workSpaceP = pellowhost::PellowWorkspace::Get();
    KS_UNITTEST_ASSERT(workSpaceP != NULL);
    std::vector<pellowhost::PanelRef> tabs;
    pellowhost::PellowWorkspaceUtil::FindAllTabsOfType(workSpaceP, kDocumentTabType, tabs);
    for (const pellowhost::PanelRef& tab : tabs) {
        KS_UNITTEST_ASSERT(tab != NULL);
        auto* panel = dynamic_cast<tarvel::DocumentTarvelPanel*>(tab.get());
        KS_UNITTEST_ASSERT(panel != NULL);
        kestopro::BaseDocument* document = panel->GetDocument();
        KS_UNITTEST_ASSERT(document != NULL);
        kestopro::BaseDocument* ksdoc = document;
        KS_UNITTEST_ASSERT(ksdoc != NULL);
        // The active document is fetched from the program after this call and compared by title
        // with the tab, so a focus change that did not happen shows as a wrong name.
        ksdoc->BringDocumentToFocus();
        kestopro::BaseDocument* docActive = app.GetActiveDocument();
        KS_UNITTEST_ASSERT(docActive != NULL);
        KS_UNITTEST_ASSERT(docActive->GetTitle() == tab->GetName());
    }
    // One close for each file opened, whichever document is active at the time. The check relies
    // on another document becoming active after each close.
    for (std::size_t i = 0; i < files.size(); ++i) {
        kestopro::BaseDocument* docTest = app.GetActiveDocument();
        KS_UNITTEST_ASSERT(docTest != NULL);
        app.CloseSpecificDocument(docTest, true);
    }
}

void DocMgmtTest::OpenNewDocs(const TestContext&)
{
    kestopro::App& app = DocumentApp();
    // Only the documents made here close again, also after a failed check.
    std::vector<std::unique_ptr<AutoCloseDocument>> made;
    // The number of the first new document. It is read from the title because the program may have
    // numbered untitled documents before this case: if the first is "Untitled-4", the others must
    // be 5, 6, 7 and 8.
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        app.OpenDocument(nullptr, false);
        kestopro::BaseDocument* docActive = app.GetActiveDocument();
        KS_UNITTEST_ASSERT(docActive != NULL);
        made.push_back(std::make_unique<AutoCloseDocument>(docActive));
        const UTF16String title = docActive->GetTitle();
        if (i == 0) {
            // At least one character must follow the prefix, so that there is a number to read.
            KS_UNITTEST_ASSERT(title.size() > kUntitled.size());
            double number = 0;
            KS_UNITTEST_ASSERT(revozodod::utility::StringToNumber(title.substr(kUntitled.size()), number));
            n = static_cast<int>(std::trunc(number));
        }
        // The first document is compared too: its prefix was only skipped by length above, and
        // here its text is checked.
        const UTF16String strUntitledN = kUntitled + revozodod::utility::AsciiToUTF16(std::to_string(i + n));
        KS_UNITTEST_ASSERT(docActive->GetTitle() == strUntitledN);
    }
}

} // namespace KestoUnitTests
