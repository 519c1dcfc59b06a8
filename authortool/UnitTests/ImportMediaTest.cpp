/*
 * Both cases hand the same three images and base name to ImportMedia, which opens a new document,
 * imports into it, saves a copy and compares that with an expected file. Images, copy and expected
 * file share one folder, so the folder must be writable. Only the toLibrary flag, and the file
 * names that follow from it, differ between the cases.
 */
#include "UnitTests/ImportMediaTest.h"

#include "selftest/harness/FileCompare.h"
#include "selftest/harness/PlayerTargetDiffs.h"
#include "selftest/harness/TestMedia.h"

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "SketchView/SketchView.h"
#include "mivrel/Exceptions.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

#include <memory>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;

namespace {
std::vector<UTF16String> Images()
{
    return {u"8Ball.jpg", u"Corvane.png", u"hello_kidney.gif"};
}
} // namespace

nubraunittesting::Test* ImportMediaTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<ImportMediaTest>("importBitmapsToLibrary", &ImportMediaTest::ImportBitmapsToLibrary));
    suite->AddTest(new TestCase<ImportMediaTest>("importBitmapsToStage", &ImportMediaTest::ImportBitmapsToStage));
    return suite;
}

void ImportMediaTest::ImportBitmapsToLibrary(const TestContext& context)
{
    UTF16String baseName = u"ImportBitmapTest";
    std::vector<UTF16String> fileNames = Images();
    ImportMedia(context, baseName, fileNames, true);
}

void ImportMediaTest::ImportBitmapsToStage(const TestContext& context)
{
    UTF16String baseName = u"ImportBitmapTest";
    std::vector<UTF16String> fileNames = Images();
    ImportMedia(context, baseName, fileNames, false);
}

void ImportMediaTest::ImportMedia(const TestContext& context, UTF16String& baseName,
                                  std::vector<UTF16String>& fileNames, bool toLibrary)
{
    // Changes the caller's string, so it should serve one call only. For the stage the files are
    // "ImportBitmapTestToStage.ksa" and "ImportBitmapTestToStage_copy.ksa".
    if (!toLibrary)
        baseName += u"ToStage";
    const UTF16String expectedName = baseName + u".ksa";
    const UTF16String copyName = baseName + u"_copy" + u".ksa";
    const Dir folder = GetTestDir("importMedia");
    // Made before the document is opened, so that it exists when a message is sent during opening.
    // The last message goes to the comparison; without one, the default-constructed message does.
    PlayerTargetAutoUpdatedListener listener;
    ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage message;
    kestopro::App* app = kestopro::App::GetApp();
    KS_UNITTEST_ASSERT(app != NULL);
    app->OpenDocument(nullptr, false);
    if (!listener.m_messages.empty())
        message = listener.m_messages.back();
    auto* doc = dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument());
    KS_UNITTEST_ASSERT(doc != NULL);
    const File newFileToSave(folder, copyName);
    {
        // Closes the document when this block ends, also through an exception, so it is closed
        // before the saved file is compared and deleted.
        AutoCloseDocument closer(doc);
        CSketchView* view = app->GetActiveSketchView();
        KS_UNITTEST_ASSERT(view != NULL);
        for (const UTF16String& name : fileNames) {
            const UTF16String path = folder.FullPath() + u"/" + name;
            bool imported = false;
            // An exception counts as a failed import, so both ways of failing reach the one check
            // that names the file.
            try {
                imported = toLibrary ? view->DoFileImportToLibrary(CString(path.c_str()), kNoParentID)
                                     : view->DoFileImport(CString(path.c_str()), false, false);
            } catch (const CException&) {
                imported = false;
            }
            // A file that does not import fails here, by its name.
            KS_UNITTEST_ASSERT_MSG(imported, "Import failed: " << UTF16to8(path));
        }
        folder.Create();
        // A copy left by an earlier run could satisfy the existence check below even if nothing
        // new was written.
        if (newFileToSave.Exists())
            newFileToSave.Delete();
        CSketchDoc* sketchDoc = doc->GetSketchDoc();
        KS_UNITTEST_ASSERT(sketchDoc != NULL);
        KS_UNITTEST_ASSERT(sketchDoc->WriteXKS(newFileToSave.FullPath().c_str()));
    }
    AssertFileExists(newFileToSave);
    const OKStringDiffVector noDiffs;
    AssertKSAFileContentsEqual(context, File(folder, expectedName), newFileToSave,
                               kSkipDOMDocument | kIgnorePublishSettingsFile | kIgnoreMobileSettingsFile |
                                   kIgnorePrinterSettings | kIgnorePublishHistory,
                               message, false, false, noDiffs);
    // If the comparison throws, the copy stays in the folder and the next run removes it.
    newFileToSave.Delete();
}

} // namespace KestoUnitTests
