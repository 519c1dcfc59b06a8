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
    for (const auto& movie : kMovies) {
        CompareKSAToSWF(context, "Bitmaps", movie[0], movie[1], details);
        // Passed: the movie published beside the document goes too, so the
        // media folder keeps only its own files (a failure keeps it).
        const File document(GetTestDir("Bitmaps"), revozodod::utility::AsciiToUTF16(movie[0]));
        File(document.Parent(), document.GetTitle() + u".swf").Delete();
    }
}

} // namespace KestoUnitTests
