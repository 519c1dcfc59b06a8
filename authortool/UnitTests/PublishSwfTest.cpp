#include "UnitTests/PublishSwfTest.h"

#include "selftest/harness/SwfDumpCompare.h"
#include "selftest/harness/TestMedia.h"

#include "UnitTests/PublishHtmlTest.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

nubraunittesting::Test* PublishSwfTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<PublishSwfTest>("bitmaps", &PublishSwfTest::SwfDumpBitmaps));
    suite->AddTest(new TestCase<PublishSwfTest>("as3", &PublishSwfTest::SwfDumpFilesAS3));
    suite->AddTest(new TestCase<PublishSwfTest>("timelineVideo", &PublishSwfTest::SwfDumpTimelineVideo));
    suite->AddTest(PublishHtmlTest::CreateTest());
    return suite;
}

void PublishSwfTest::SwfDumpBitmaps(const TestContext& context)
{
    // Every kind of bitmap: on the stage and only in the library, imported
    // animated and large, and several formats in nested clips.
    static const char* const kMovies[][2] = {
        {"gif.ksa", "gif.dunmere55.swf"},
        {"gif_lib_only.ksa", "gif_lib_only.dunmere55.swf"},
        {"importedbitmaps_gif89_01.ksa", "importedbitmaps_gif89_01.dunmere55.swf"},
        {"importedbitmaps_gif89_02.ksa", "importedbitmaps_gif89_02.dunmere55.swf"},
        {"importedlargebitmap_01.ksa", "importedlargebitmap_01.dunmere55.swf"},
        {"importedlargebitmap_02.ksa", "importedlargebitmap_02.dunmere55.swf"},
        {"jpeg.ksa", "jpeg.dunmere55.swf"},
        {"jpegbitmappng.ksa", "jpegbitmappng.dunmere55.swf"},
        {"jpeg_lib_only.ksa", "jpeg_lib_only.dunmere55.swf"},
        {"multipleimageformatnocompression.ksa", "multipleimageformatnocompression.dunmere55.swf"},
        {"multipleimageformatnocompressionnestedclips.ksa", "multipleimageformatnocompressionnestedclips.dunmere55.swf"},
        {"png_with_alpha.ksa", "png_with_alpha.dunmere55.swf"},
        {"png_with_alpha_lib_only.ksa", "png_with_alpha_lib_only.dunmere55.swf"},
    };
    SWFDumpDetails details(true, "-a", nullptr, true);
    for (const auto& movie : kMovies)
        CompareAndClean(context, "Bitmaps", movie[0], movie[1], details);
}

void PublishSwfTest::SwfDumpFilesAS3(const TestContext& context)
{
    // Frame, symbol and nested timeline scripts and the language's kinds
    // of code; number 09 comes last.
    static const char* const kMovies[][2] = {
        {"01_AS3FrameScripts.ksa", "01_AS3FrameScripts.dunmere55.swf"},
        {"02_AS3SymbolScripts.ksa", "02_AS3SymbolScripts.dunmere55.swf"},
        {"03_AS3NestedTimelineScripts.ksa", "03_AS3NestedTimelineScripts.dunmere55.swf"},
        {"04_AS3IncludeScripts.ksa", "04_AS3IncludeScripts.dunmere55.swf"},
        {"05_AS3xmlE4XTest.ksa", "05_AS3xmlE4XTest.dunmere55.swf"},
        {"06_AS3tweenclassTest.ksa", "06_AS3tweenclassTest.dunmere55.swf"},
        {"07_AS3loopTests.ksa", "07_AS3loopTests.dunmere55.swf"},
        {"08_AS3drawingapis.ksa", "08_AS3drawingapis.dunmere55.swf"},
        {"10_AS3Recursion.ksa", "10_AS3Recursion.dunmere55.swf"},
        {"11_AS3FakeRecursion.ksa", "11_AS3FakeRecursion.dunmere55.swf"},
        {"12_AS3LooseCode.ksa", "12_AS3LooseCode.dunmere55.swf"},
        {"13_AS3SymbolLinkageAddChild.ksa", "13_AS3SymbolLinkageAddChild.dunmere55.swf"},
        {"09_AS3bitmaptest.ksa", "09_AS3bitmaptest.dunmere55.swf"},
    };
    SWFDumpDetails details(true, "-a", nullptr, true);
    for (const auto& movie : kMovies)
        CompareAndClean(context, "ActionScriptKSA", movie[0], movie[1], details);
    // A compiled clip made of a component's classes, then a document using
    // the component through it; the hosted compiler may give shape 161 of
    // the latter slightly smaller bounds.
    static const char* const kShimFolder = "Components/build/UIControls_AS3";
    CompareAndClean(context, kShimFolder, "ComponentShim_AS3.ksa", "ComponentShim_AS3.dunmere55.swf", details);
    details.m_javaOKDiffs.m_diffs.push_back(new OKStringDiff(
        "  <DefineShape4 bounds=\"(-225,-136),(225,135)\" edgebounds=\"(-183,-62),(183,62)\" id=\"161\" "
        "usesNonScalingStrokes=\"false\" usesScalingStrokes=\"false\">",
        "  <DefineShape4 bounds=\"(-224,-133),(224,133)\" edgebounds=\"(-183,-62),(183,62)\" id=\"161\" "
        "usesNonScalingStrokes=\"false\" usesScalingStrokes=\"false\">",
        2884));
    CompareAndClean(context, kShimFolder, "UserInterface_AS3.ksa", "UserInterface_AS3.dunmere55.swf", details);
    // From here on the hosted compiler's dumps must match exactly, line 1
    // (compression) included; the built-in dumper keeps its allowance.
    details.m_javaOKDiffs.Clear();
    // A component with its parameters' default values and with values of
    // its own.
    static const char* const kComponentMovies[][2] = {
        {"TrivalComponentDefaultValues.ksa", "TrivalComponentDefaultValues.dunmere55.swf"},
        {"TrivalComponentCustomValues.ksa", "TrivalComponentCustomValues.dunmere55.swf"},
    };
    for (const auto& movie : kComponentMovies)
        CompareAndClean(context, "Components", movie[0], movie[1], details);
    // A class of a compiled clip: linked to the clip exported on frame 1 or
    // where it is first used, the clip on the stage, the base class of a
    // symbol of the document's own, and the main timeline's class.
    static const char* const kSwcDefinitionMovies[][2] = {
        {"UserDoNotExportOnFrame1.ksa", "UserDoNotExportOnFrame1_good.swf"},
        {"UserExportOnFrame1.ksa", "UserExportOnFrame1_good.swf"},
        {"UserOnStage.ksa", "UserOnStage_good.swf"},
        {"UserBaseClassDoNotExportOnFrame1.ksa", "UserBaseClassDoNotExportOnFrame1_good.swf"},
        {"UserBaseClassExportOnFrame1.ksa", "UserBaseClassExportOnFrame1_good.swf"},
        {"UserBaseClassOnStage.ksa", "UserBaseClassOnStage_good.swf"},
        {"UserMainTimeline.ksa", "UserMainTimeline_good.swf"},
    };
    for (const auto& movie : kSwcDefinitionMovies)
        CompareAndClean(context, "ActionScriptKSA/swcDefinition", movie[0], movie[1], details);
}

void PublishSwfTest::SwfDumpTimelineVideo(const TestContext& context)
{
    // An embedded video with its sound stream on the main timeline.
    SWFDumpDetails details(true, "-a", nullptr, true);
    CompareAndClean(context, "video", "timeline_video.ksa", "timeline_video.dunmere55.swf", details);
}

void PublishSwfTest::CompareAndClean(const TestContext& context, const char* subFolder, const char* document,
                                     const char* expectedMovie, SWFDumpDetails& details)
{
    CompareKSAToSWF(context, subFolder, document, expectedMovie, details);
    // Passed: the movie published beside the document goes too, so the
    // media folder keeps only its own files (a failure keeps it).
    const File file(GetTestDir(subFolder), revozodod::utility::AsciiToUTF16(document));
    File(file.Parent(), file.GetTitle() + u".swf").Delete();
}

} // namespace KestoUnitTests
