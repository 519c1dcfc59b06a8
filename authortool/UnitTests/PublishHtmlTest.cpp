/*
 * Checks the HTML side of publishing: loading page templates into a list, finding the default one,
 * building a page for a document and reading the player version list. The template cases fill
 * lists of their own through LoadFile, which verifies every single addition, so the later checks
 * can take the list as complete. The page case runs the publisher on a document opened without the
 * user interface and looks for the file on disk.
 */
#include "UnitTests/PublishHtmlTest.h"

#include <memory>
#include <vector>

#include "selftest/harness/TestMedia.h"

#include "AppFramework/SketchDoc.h"
#include "Publish/DetectionSettings.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PublishHtml.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;

namespace {

// Every template of the media folder "Html/Template" (the folder's own
// files, then its sub-folders'), in that order.
void LoadAllTemplates(CHtmlTemplateList& templateList)
{
    std::vector<File> files;
    GetAllFilesInDir(files, "Html/Template", ".html", true);
    for (const File& file : files)
        PublishHtmlTest::LoadFile(&templateList, file);
}

} // namespace

nubraunittesting::Test* PublishHtmlTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<PublishHtmlTest>("LoadHtmlTemplate", &PublishHtmlTest::LoadTemplateFilesTest));
    suite->AddTest(new TestCase<PublishHtmlTest>("DefaultTemplate", &PublishHtmlTest::GetDefaultTemplateFileTest));
    suite->AddTest(new TestCase<PublishHtmlTest>("PublishHtmlFile", &PublishHtmlTest::PublishHtmlFileTest));
    suite->AddTest(new TestCase<PublishHtmlTest>("KestoPlayerDetection", &PublishHtmlTest::CreatePlayerVersionTest));
    return suite;
}

// Adds one template and requires the list to grow by exactly one, so a file that is refused, or
// that adds more than one entry, fails here with its path in the message.
void PublishHtmlTest::LoadFile(CHtmlTemplateList* templateList, File file)
{
    KS_UNITTEST_ASSERT(templateList != NULL);
    const size_t beforeSize = templateList->m_templateList.size();
    templateList->AddHtmlTemplateFile(file);
    KS_UNITTEST_ASSERT_MSG(templateList->m_templateList.size() == beforeSize + 1,
                           "Failed to load: " << UTF16to8(file.FullPath()));
}

void PublishHtmlTest::LoadTemplateFilesTest(const TestContext& context)
{
    CHtmlTemplateList templateList(false);
    KS_UNITTEST_ASSERT(templateList.m_templateList.empty());
    // Only the loading is timed; the order checks below come after the time has been taken.
    const auto start = std::chrono::steady_clock::now();
    LoadAllTemplates(templateList);
    DisplayMessageInConsoleWithElapsedTime(
        context, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start),
        u"Load all of the files: ");
    // The folder's own templates come before those of its sub-folders;
    // "Default.html" goes in front.
    const UTF16String folder = GetTestDir("Html/Template").FullPath() + u"/";
    // Set at the first template found in a sub-folder and never cleared, so a later template from
    // the folder itself breaks the order and fails.
    bool inSubFolder = false;
    for (const auto& entry : templateList.m_templateList) {
        const UTF16String& path = entry->m_filePath.Str();
        // A search from the end limited to position 0 is a test for a prefix: the path must begin
        // with the template folder.
        KS_UNITTEST_ASSERT_MSG(path.rfind(folder, 0) == 0, UTF16to8(path));
        // Another slash after the folder's prefix means a sub-folder: "Default.html" has none,
        // while "sub/page.html" does.
        const bool deeper = path.find(u'/', folder.size()) != UTF16String::npos;
        KS_UNITTEST_ASSERT_MSG(deeper || !inSubFolder, "a sub-folder's template before " << UTF16to8(path));
        inSubFolder = inSubFolder || deeper;
    }
    // At least one template must come from a sub-folder, or the order check would have had nothing
    // to compare.
    KS_UNITTEST_ASSERT(inSubFolder);
}

void PublishHtmlTest::GetDefaultTemplateFileTest(const TestContext&)
{
    CHtmlTemplateList templateList(false);
    const UTF16String expected = GetTestDir("Html/Template").FullPath() + u"/Default.html";
    LoadAllTemplates(templateList);
    // The expected path goes through File as well, so both sides are compared as full paths.
    const bool result = File(expected).FullPath() == templateList.GetDefaultTemplateFilename().Str();
    KS_UNITTEST_ASSERT(result);

    // Whatever the order the templates were loaded in.
    std::vector<File> files;
    GetAllFilesInDir(files, "Html/Template", ".html", true);
    // A second, empty list is filled from the last file to the first. The same default must come
    // out, so the choice cannot rest on being loaded first.
    CHtmlTemplateList reversed(false);
    for (auto it = files.rbegin(); it != files.rend(); ++it)
        LoadFile(&reversed, *it);
    KS_UNITTEST_ASSERT(File(expected).FullPath() == reversed.GetDefaultTemplateFilename().Str());
}

void PublishHtmlTest::PublishHtmlFileTest(const TestContext&)
{
    const UTF16String folder = GetTestDir("Html").FullPath();
    const UTF16String path = folder + u"/publishHtml.ksa";
    const File ksaFile(path);
    KS_UNITTEST_ASSERT_MSG(ksaFile.Exists(), "Cannot open file: " << UTF16to8(path));
    auto document = std::make_unique<CSketchDoc>(4);
    document->SetPathName(path.c_str(), true);
    // The document is there: one that does not open fails rather than
    // passing unchecked.
    KS_UNITTEST_ASSERT_MSG(document->OnOpenDocument(path.c_str()), "Cannot open file: " << UTF16to8(path));
    const UTF16String title = ksaFile.GetTitle();
    const UTF16String swfPath = folder + u"/" + title + u".swf";
    const UTF16String htmlPath = folder + u"/" + title + u".html";
    // A page of an earlier run proves nothing; the page goes again after
    // the check, so the media folder keeps only its own files.
    const File htmlFile(htmlPath);
    htmlFile.Delete();
    // Deletes the page on every way out of the scope, a failed check included when it unwinds the
    // stack. It holds a reference, so htmlFile must stay declared before it in order to outlive
    // it.
    struct Remove {
        const File& file;
        ~Remove() { file.Delete(); }
    } remove{htmlFile};
    {
        // The inner block ends the publisher before the page is looked for, so whatever it still
        // holds is released by then.
        CPublishHtml publisher(document.get(), CString(swfPath), CString(htmlPath));
        publisher.CheckMediaTagConflict();
        publisher.Build();
    }
    // The message adds the template folder and the size of the shared template list, which shows
    // whether a missing page goes with missing templates.
    KS_UNITTEST_ASSERT_MSG(htmlFile.Exists(), "Did not create file: " << UTF16to8(htmlPath) << " (templates of "
                                                                       << UTF16to8(CHtmlTemplateList::GetHtmlFolder().Str())
                                                                       << ": "
                                                                       << CHtmlTemplateList::Instance().m_templateList.size()
                                                                       << ")");
}

void PublishHtmlTest::CreatePlayerVersionTest(const TestContext&)
{
    const UTF16String folder = GetTestDir("Html").FullPath() + u"/";
    const File kestoPlayerFile(folder + u"PlayerVersions.xml");
    // Makes sure the versions file is there, so that a null list below points to the reading of it
    // and not to the media folder.
    KS_UNITTEST_ASSERT(kestoPlayerFile.Exists());
    std::unique_ptr<CVersionInfoList> pInfoList =
        CDetectionAssets::GetSingleton().CreatePlayerVersionFromDisk(CString(folder));
    KS_UNITTEST_ASSERT(pInfoList != NULL);
    // A folder without the versions file gives no list.
    const UTF16String empty = GetTestDir("Html/Template").FullPath() + u"/";
    KS_UNITTEST_ASSERT(!CDetectionAssets::GetSingleton().CreatePlayerVersionFromDisk(CString(empty)));
}

} // namespace KestoUnitTests
