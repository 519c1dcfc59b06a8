#include "UnitTests/XKSTest.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "minizip/ZipArchive.h"
#include "selftest/harness/FileCompare.h"
#include "selftest/harness/PlayerTargetDiffs.h"

#include <memory>
#include <string>

namespace KestoUnitTests {

using nubraunittesting::KsTestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

namespace {

// The stand-alone documents of the suite.
constexpr int kXKSTestDocumentType = 4;
// A character outside the basic plane: the symbol's and the document file's name.
const UTF16String kUnicodeName = u"\U0002008A";

// Opens the document `file` of the media folder "xks" into `doc`;
// `msgStr` receives its full path.
bool open_document_for_unit_testing(CSketchDoc& doc, const char* file, UTF8String& msgStr)
{
    const File testFile = CreateFileFromRelativePath(GetTestDir("xks"), UTF8to16(file));
    msgStr = UTF16to8(testFile.FullPath());
    doc.SetPathName(testFile.FullPath().c_str(), true);
    return doc.OnOpenDocument(testFile.FullPath().c_str());
}

// Outside the trash and marked to be read from its file on first use.
bool IsDelayLoaded(const CDocumentPage* symbol)
{
    return !(symbol->GetParentID() == kTrashFolderID) && symbol->IsDelayLoad() &&
           !symbol->GetIncludeHref().IsEmpty();
}

// Walks the symbol list while its symbols count as delay-loaded: true
// when the walk stopped at one that does not.
bool StopsAtALoadedSymbol(const CSketchDoc& doc)
{
    for (const CDocumentPage* symbol = doc.GetFirstSymbol(); symbol; symbol = symbol->GetNextPage())
        if (!IsDelayLoaded(symbol))
            return true;
    return false;
}

// Whether any symbol of the list counts as delay-loaded.
bool AnySymbolIsDelayLoaded(const CSketchDoc& doc)
{
    for (const CDocumentPage* symbol = doc.GetFirstSymbol(); symbol; symbol = symbol->GetNextPage())
        if (IsDelayLoaded(symbol))
            return true;
    return false;
}

} // namespace

nubraunittesting::Test* XKSTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new KsTestCase<XKSTest>("zip", &XKSTest::Zip));
    suite->AddTest(new KsTestCase<XKSTest>("bitmaps", &XKSTest::Bitmaps));
    suite->AddTest(new KsTestCase<XKSTest>("fonts", &XKSTest::Fonts));
    suite->AddTest(new KsTestCase<XKSTest>("exploded", &XKSTest::Exploded));
    suite->AddTest(new KsTestCase<XKSTest>("customEase", &XKSTest::CustomEase));
    suite->AddTest(new KsTestCase<XKSTest>("saveAs", &XKSTest::SaveAs));
    suite->AddTest(new KsTestCase<XKSTest>("timelineVideo", &XKSTest::TimelineVideo));
    suite->AddTest(new KsTestCase<XKSTest>("serializeWarning", &XKSTest::SerializeWarning));
    suite->AddTest(new KsTestCase<XKSTest>("delayload", &XKSTest::DelayLoad));
    suite->AddTest(new KsTestCase<XKSTest>("TVNImporters", &XKSTest::TVNImporters));
    suite->AddTest(new KsTestCase<XKSTest>("colorEdit", &XKSTest::colorEdit));
    suite->AddTest(new KsTestCase<XKSTest>("convertSymbols", &XKSTest::convertSymbols));
    suite->AddTest(new KsTestCase<XKSTest>("imageAsset", &XKSTest::imageAsset));
    suite->AddTest(new KsTestCase<XKSTest>("maskFrames", &XKSTest::maskFrames));
    suite->AddTest(new KsTestCase<XKSTest>("MultipleAssets", &XKSTest::MultipleAssets));
    suite->AddTest(new KsTestCase<XKSTest>("shapes", &XKSTest::shapes));
    suite->AddTest(new KsTestCase<XKSTest>("PIActivateTest", &XKSTest::PIActivateTest));
    suite->AddTest(new KsTestCase<XKSTest>("soundAssets", &XKSTest::soundAssets));
    suite->AddTest(new KsTestCase<XKSTest>("symbols", &XKSTest::symbols));
    suite->AddTest(new KsTestCase<XKSTest>("MotionTweenTest", &XKSTest::MotionTweenTest));
    suite->AddTest(new KsTestCase<XKSTest>("BasicLibraryTest", &XKSTest::BasicLibraryTest));
    suite->AddTest(new KsTestCase<XKSTest>("selectedSquare", &XKSTest::selectedSquare));
    suite->AddTest(new KsTestCase<XKSTest>("redstage", &XKSTest::redstage));
    return suite;
}

void XKSTest::DoKSASaveAsAndDiff(const TestContext& ctx, const char* folder, const char* file, bool inputIsFolder,
                                 bool outputIsFolder)
{
    const Dir dir = GetTestDir(folder);
    const File origKsaFile = CreateFileFromRelativePath(dir, UTF8to16(file));
    const UTF16String title = origKsaFile.GetTitle();
    // Only the names made here beside the media document are ever removed.
    const Dir origKsaExtractDir(dir, title + u"Contents");
    File copyKsaFile(dir, title + u"_copy.ksa");
    const Dir copyKsaExtractDir(dir, title + u"_copy" + u"Contents");
    UTF8String detail = UTF16to8(origKsaFile.FullPath());
    if (outputIsFolder)
        detail += " to exploded xks";

    if (!inputIsFolder && origKsaExtractDir.Exists())
        origKsaExtractDir.Delete();
    if (copyKsaFile.Exists())
        copyKsaFile.Delete();
    if (copyKsaExtractDir.Exists())
        copyKsaExtractDir.Delete();

    ksadocmodel::messaging::PlayerTargetAutoUpdatedMessage message;
    {
        auto listener = std::make_unique<PlayerTargetAutoUpdatedListener>();
        auto doc = std::make_unique<CSketchDoc>(kXKSTestDocumentType);
        doc->SetPathName(origKsaFile.FullPath().c_str(), true);
        KS_UNITTEST_ASSERT_MSG(doc->OnOpenDocument(origKsaFile.FullPath().c_str()), detail);
        if (!listener->m_messages.empty())
            message = listener->m_messages.back();
        if (outputIsFolder)
            copyKsaFile = File(copyKsaExtractDir, title + u"_copy.xks");
        doc->SetOpenedAsXKSFolder(outputIsFolder);
        KS_UNITTEST_ASSERT_MSG(doc->WriteXKS(copyKsaFile.FullPath().c_str()), detail);
        doc.reset();
        listener.reset();
    }
    KS_UNITTEST_ASSERT(copyKsaFile.Exists());
    const OKStringDiffVector okDiffs;
    AssertKSAFileContentsEqual(ctx, origKsaFile, copyKsaFile, 0, message, inputIsFolder, outputIsFolder, okDiffs);
    if (!outputIsFolder) {
        if (copyKsaFile.Exists())
            copyKsaFile.Delete();
    } else if (copyKsaExtractDir.Exists()) {
        copyKsaExtractDir.Delete();
    }
}

void XKSTest::GetFilesForZipTest(std::vector<File>& files, const Dir& root)
{
    files.push_back(File(Dir(root, u"bin"), u"SymDepend.cache"));
    files.push_back(File(Dir(root, u"LIBRARY"), kUnicodeName + u".xml"));
    // The metadata is one of the document folder's own files.
    files.push_back(File(root, u"metadata.xml"));
    files.push_back(File(root, u"DOMDocument.xml"));
    files.push_back(File(root, u"mimetype"));
    files.push_back(File(root, u"MobileSettings.xml"));
    files.push_back(File(root, u"PublishSettings.xml"));
    files.push_back(File(root, kUnicodeName + u".xks"));
}

void XKSTest::Zip(const TestContext&)
{
    const Dir dir = GetTestDir("xks");
    const File origKsaFile(dir, u"UnicodeSymbolName.ksa");
    const Dir origKsaExtractDir(dir, u"UnicodeSymbolNameContents");
    const File copyKsaFile(dir, u"UnicodeSymbolNameCopy.ksa");
    const Dir copyKsaExtractDir(dir, u"UnicodeSymbolNameCopyContents");
    if (origKsaExtractDir.Exists())
        origKsaExtractDir.Delete();
    if (copyKsaFile.Exists())
        copyKsaFile.Delete();
    if (copyKsaExtractDir.Exists())
        copyKsaExtractDir.Delete();

    CZipArchive::Unzip(origKsaFile, origKsaExtractDir);
    KS_UNITTEST_ASSERT(origKsaExtractDir.Exists());
    std::vector<File> origFiles;
    GetFilesForZipTest(origFiles, origKsaExtractDir);
    for (const File& nextFile : origFiles)
        KS_UNITTEST_ASSERT_MSG(nextFile.Exists(), UTF16to8(nextFile.FullPath()));

    CZipArchive::Zip(origFiles, copyKsaFile, &origKsaExtractDir);
    KS_UNITTEST_ASSERT(copyKsaFile.Exists());
    CZipArchive::Unzip(copyKsaFile, copyKsaExtractDir);
    KS_UNITTEST_ASSERT(copyKsaExtractDir.Exists());
    std::vector<File> copyFiles;
    GetFilesForZipTest(copyFiles, copyKsaExtractDir);
    for (const File& nextFile : copyFiles)
        KS_UNITTEST_ASSERT_MSG(nextFile.Exists(), UTF16to8(nextFile.FullPath()));
    for (std::size_t i = 0; i < origFiles.size(); ++i)
        AssertBinaryFileContentsEqual(origFiles[i], copyFiles[i], "");

    origKsaExtractDir.Delete();
    copyKsaFile.Delete();
    copyKsaExtractDir.Delete();
}

void XKSTest::Fonts(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "ArialFont.ksa", false, false);
}

void XKSTest::Exploded(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "ArialFont.ksa", false, true);
    DoKSASaveAsAndDiff(ctx, "xks", "ArialFont/ArialFont.xks", true, true);
    DoKSASaveAsAndDiff(ctx, "xks", "ArialFont/ArialFont.xks", true, false);
}

void XKSTest::SerializeWarning(const TestContext&)
{
    // Documents of an earlier edition, each with a feature that opening
    // converts: a save in the current version has a warning to give.
    struct Suppressed {
        bool saved = CSketchDoc::g_bSuppressForcedAlerts;
        Suppressed() { CSketchDoc::g_bSuppressForcedAlerts = true; }
        ~Suppressed() { CSketchDoc::g_bSuppressForcedAlerts = saved; }
    } suppressed;
    static const struct {
        const char* file;
        const char* condition;
    } kFiles[] = {
        {"Dunmere6 file with Veldspar.ksa", "open_document_for_unit_testing(doc, \"Dunmere6 file with Veldspar.ksa\", msgStr)"},
        {"Dunmere6 file with IK.ksa", "open_document_for_unit_testing(doc, \"Dunmere6 file with IK.ksa\", msgStr)"},
        {"Dunmere6 file with AS2 code.ksa", "open_document_for_unit_testing(doc, \"Dunmere6 file with AS2 code.ksa\", msgStr)"},
    };
    constexpr int kCurrentKestoVersion = 130;
    UTF8String msgStr;
    for (const auto& entry : kFiles) {
        auto owned = std::make_unique<CSketchDoc>(kXKSTestDocumentType);
        CSketchDoc& doc = *owned;
        if (!open_document_for_unit_testing(doc, entry.file, msgStr))
            ThrowTestFailure((UTF8String(entry.condition) + " : " + msgStr).c_str(), "authortool/UnitTests/XKSTest",
                             __LINE__, "SerializeWarning");
        CStringArray featureWarningArray;
        KS_UNITTEST_ASSERT_MSG(doc.BuildSerializeWarningArray(kCurrentKestoVersion, featureWarningArray) &&
                                   (featureWarningArray.GetSize() > 0),
                               msgStr);
    }
}

void XKSTest::DelayLoad(const TestContext&)
{
    UTF8String msgStr;
    CSketchDoc doc1(kXKSTestDocumentType);
    KS_UNITTEST_ASSERT_MSG(open_document_for_unit_testing(doc1, "DelayLoad.ksa", msgStr), msgStr);
    // With its cache the symbols wait to be read; without it, or with a
    // damaged one, each is read when the document opens.
    bool foundDelayLoaded = !StopsAtALoadedSymbol(doc1);
    KS_UNITTEST_ASSERT(foundDelayLoaded);
    CSketchDoc doc2(kXKSTestDocumentType);
    KS_UNITTEST_ASSERT_MSG(open_document_for_unit_testing(doc2, "DelayLoad - Missing Cache.ksa", msgStr), msgStr);
    foundDelayLoaded = AnySymbolIsDelayLoaded(doc2);
    KS_UNITTEST_ASSERT(!foundDelayLoaded);
    CSketchDoc doc3(kXKSTestDocumentType);
    KS_UNITTEST_ASSERT_MSG(open_document_for_unit_testing(doc3, "DelayLoad - Corrupt Cache.ksa", msgStr), msgStr);
    foundDelayLoaded = AnySymbolIsDelayLoaded(doc3);
    KS_UNITTEST_ASSERT(!foundDelayLoaded);
}

void XKSTest::Bitmaps(const TestContext& ctx)
{
    for (const char* file :
         {"importedbitmaps_gif89_01.ksa", "importedbitmaps_gif89_02.ksa", "importedlargebitmap_01.ksa",
          "importedlargebitmap_02.ksa", "gif.ksa", "gif_lib_only.ksa", "jpeg.ksa", "jpeg_lib_only.ksa",
          "jpegbitmappng.ksa", "jpegbitmappngblendmode.ksa", "multipleimageformatnocompression.ksa",
          "multipleimageformatnocompressionfilters.ksa", "multipleimageformatnocompressionnestedclips.ksa",
          "png_with_alpha.ksa", "png_with_alpha_lib_only.ksa"})
        DoKSASaveAsAndDiff(ctx, "Bitmaps", file, false, false);
}

void XKSTest::CustomEase(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "timeline", "09_CustomEaseAndClassicsTweens.ksa", false, false);
}

void XKSTest::SaveAs(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "SaveAs", "SaveAs.ksa", false, false);
}

void XKSTest::TimelineVideo(const TestContext& ctx)
{
    // An embedded video with its sound, placed on the timeline.
    DoKSASaveAsAndDiff(ctx, "video", "timeline_video.ksa", false, false);
}

void XKSTest::TVNImporters(const TestContext& ctx)
{
    // A document whose content came through an importer plug-in.
    DoKSASaveAsAndDiff(ctx, "TVNImporters", "tvn_sample.ksa", false, false);
}

void XKSTest::imageAsset(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase3/imageAsset.ksa", false, false);
}

void XKSTest::maskFrames(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase4/maskFrames.ksa", false, false);
}

void XKSTest::MultipleAssets(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase5/MultipleAssets.ksa", false, false);
}

void XKSTest::PIActivateTest(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase8/PIActivateTest.ksa", false, false);
}

void XKSTest::soundAssets(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase9/soundAssets.ksa", false, false);
}

void XKSTest::MotionTweenTest(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase11/MotionTweenTest.ksa", false, false);
}

void XKSTest::colorEdit(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase1/colorEdit.ksa", false, false);
}

void XKSTest::convertSymbols(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase2/convertSymbols.ksa", false, false);
}

void XKSTest::shapes(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase6/shapes.ksa", false, false);
}

void XKSTest::symbols(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase10/symbols.ksa", false, false);
}

void XKSTest::BasicLibraryTest(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase12/BasicLibraryTest.ksa", false, false);
}

void XKSTest::selectedSquare(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase13/selectedSquare.ksa", false, false);
}

void XKSTest::redstage(const TestContext& ctx)
{
    DoKSASaveAsAndDiff(ctx, "xks", "testcasefiles/testcase14/redstage.ksa", false, false);
}

} // namespace KestoUnitTests
