/*
 * Opens a library document, checks the counts its library controller reports, adds a folder and
 * deletes it again, then saves the document as a copy and compares that with the source file. The
 * steps build on each other: the counts depend on whether the added folder is there, and the
 * folder is deleted before the save. The document is held by a guard in an inner block, which ends
 * before the files are compared.
 */
#include "UnitTests/LibraryTest.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/panel/LibraryPanelModel.h"
#include "selftest/harness/FileCompare.h"
#include "selftest/harness/PlayerTargetDiffs.h"
#include "selftest/harness/TestMedia.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

nubraunittesting::Test* LibraryTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<LibraryTest>("basicLibraryTest", &LibraryTest::BasicLibraryTest));
    return suite;
}

void LibraryTest::BasicLibraryTest(const TestContext& ctx)
{
    // Must be listening before the file is opened, as the messages of that opening are read just
    // below.
    PlayerTargetAutoUpdatedListener listener;
    OpenFile(ctx, "BasicLibraryTest.ksa", "library");
    ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage message;
    // The last message counts if there are several; with none, the default one goes to the
    // comparison.
    if (!listener.m_messages.empty())
        message = listener.m_messages.back();
    kestopro::App* app = kestopro::App::GetApp();
    auto* doc = app ? dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument()) : nullptr;
    KS_UNITTEST_ASSERT(doc != NULL);
    CSketchDoc* theSketchDoc = doc->GetSketchDoc();
    KS_UNITTEST_ASSERT(theSketchDoc != NULL);
    const File source(GetTestDir("library"), u"BasicLibraryTest.ksa");
    // Gives BasicLibraryTest_copy.ksa beside the source, so the source is not overwritten.
    const File copy(source.Parent(), source.GetTitle() + u"_copy" + source.GetExtension(true));
    {
        AutoCloseDocument closer(doc);
        CLibraryController* libController = theSketchDoc->GetLibraryController();
        KS_UNITTEST_ASSERT(libController != NULL);

        // The selection lists what is selected: a folder stands for itself.
        TVectorOfLibraryItems selectedItems;
        libController->SelectAll(true);
        libController->ExtractSelection(selectedItems, false);
        KS_UNITTEST_ASSERT(selectedItems.size() == 14);

        CLibraryFolder* newFolder = tarvel::LibraryPanelModel::MakeNewFolder(theSketchDoc, kNoParentID);
        KS_UNITTEST_ASSERT(newFolder != NULL);
        TVectorOfLibraryItems selectedItemsWithNewFolder;
        libController->SelectAll(true);
        libController->ExtractSelection(selectedItemsWithNewFolder, false);
        KS_UNITTEST_ASSERT(selectedItems.size() != (selectedItemsWithNewFolder.size() + 1));

        // Read while the new folder is still in the library; moved below DeleteItem, this could
        // give another count.
        TVectorOfLibraryItems* folderList = libController->GetFolders();
        KS_UNITTEST_ASSERT(folderList != NULL);
        KS_UNITTEST_ASSERT(folderList->size() == 2);

        TVectorOfLibraryItems unusedItems;
        theSketchDoc->GetLibraryController()->GetUnusedItems(unusedItems);
        KS_UNITTEST_ASSERT(unusedItems.size() == 2);

        libController->DeleteItem(newFolder);
        KS_UNITTEST_ASSERT(doc->SaveAsFile(copy));
        AssertFileExists(copy);
    }
    const OKStringDiffVector okDiffs;
    AssertKSAFileContentsEqual(ctx, source, copy, kSkipDOMDocument, message, false, false, okDiffs);
    // Not reached if the comparison throws, and the copy then stays on disk.
    copy.Delete();
}

} // namespace KestoUnitTests
