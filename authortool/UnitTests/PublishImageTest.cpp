/*
 * Exports the first page of each reference document through the exporters used for publishing and
 * compares the bytes with a stored image. Each format test walks one reference table and hands a
 * document path and an expected path to that format's verifier, which passes its fixed options as
 * a callback to a shared template. The template's order matters: the exporter is set up from the
 * document first, and the callback runs last, so its values win. The GIF and PNG tests also plant
 * contrary preferences while they run, so a user setting that leaks into an export can show up as
 * a byte difference. The JPEG placement arithmetic has a test of its own on plain numbers.
 */
#include "UnitTests/PublishImageTest.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "selftest/harness/FileCompare.h"
#include "selftest/harness/TestMedia.h"

#include "AppFramework/SketchDoc.h"
#include "ImageExport/GIFExport.h"
#include "ImageExport/JPEGExport.h"
#include "ImageExport/PNGExport.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubImageProperties.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;
using revozodod::utility::UTF8to16;

namespace {

namespace fs = std::filesystem;

// The images go to a folder of their own in the system's temporary folder.
UTF8String TemporaryFolder()
{
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    // The error_code overload reports failure without throwing, and the fixed path then stands in.
    return ec ? UTF8String("/tmp") : folder.string();
}

// The output file goes whatever the export and the comparison do; for the
// media script it is kept as a copy in the folder KESTO_KEEP_IMAGES names.
class OutputFile {
public:
    explicit OutputFile(UTF16String path) : m_path(std::move(path)) {}
    ~OutputFile()
    {
        // The error_code overloads throw no filesystem error, which would end the program if it
        // left a destructor. A copy or removal that fails is therefore ignored.
        std::error_code ec;
        const fs::path output(UTF16to8(m_path));
        // An empty variable counts as unset, and an output that was not written is skipped. The
        // named folder must already exist, since copy_file creates no directories. The copy has to
        // come before the removal below.
        if (const char* keep = std::getenv("KESTO_KEEP_IMAGES"); keep && *keep && fs::exists(output, ec))
            fs::copy_file(output, fs::path(keep) / output.filename(), fs::copy_options::overwrite_existing, ec);
        fs::remove(output, ec);
    }
    // A copy would delete the same file a second time, possibly while the other object still needs
    // it.
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    const UTF16String& Path() const { return m_path; }

private:
    UTF16String m_path;
};

// Opens the document apart from the user interface; a document that is
// there but does not open fails.
std::unique_ptr<CSketchDoc> OpenDocument(const UTF16String& documentPath)
{
    AssertFileExists(File(documentPath));
    auto document = std::make_unique<CSketchDoc>(4);
    document->SetPathName(documentPath.c_str(), true);
    KS_UNITTEST_ASSERT_MSG(document->OnOpenDocument(documentPath.c_str()),
                           "Cannot open file: " << UTF16to8(documentPath));
    return document;
}

// Exports the first frame of the document's first page with `exporter`
// set up by `configure` and compares it with the expected image.
template <class Exporter, class Properties, class Configure>
void VerifyOne(const UTF16String& documentPath, const UTF16String& expectedPath, const char16_t* extension,
               const char* message, Configure configure)
{
    std::unique_ptr<CSketchDoc> document = OpenDocument(documentPath);
    const ScopedScratchFolder folder(TemporaryFolder(), "kesto-images.");
    // Declared after the folder so that it is destroyed before it: the image is kept or removed
    // while its folder still exists.
    const OutputFile output(UTF8to16(folder.Path()) + u"/" + File(documentPath).GetTitle() + extension);
    Properties properties;
    properties.Init(document.get());
    properties.Load();
    Exporter exporter;
    exporter.Setup(CString(output.Path()), document.get(), true);
    // Runs after Setup so that the fixed options replace whatever Setup stored in the same fields.
    configure(exporter, properties, *document);
    // Checked apart from the comparison, so that a failed export is reported as such and not as a
    // difference in content.
    KS_UNITTEST_ASSERT_MSG(exporter.ExportImage(document->GetFirstPage(), 0, false),
                           "the image of " << UTF16to8(documentPath) << " was not written");
    AssertBinaryFileContentsEqual(File(output.Path()), File(expectedPath), message);
}

// While it lives, the export preferences the tests override hold values
// unlike the tests' own: they must not reach the images.
class ContraryPreferences {
public:
    ContraryPreferences()
    {
        for (const Value& value : kValues) {
            // Each value is saved before it is overwritten. The position in m_saved equals the
            // position in kValues, and the destructor relies on that to put the values back.
            m_saved.push_back(kestoprocore::KSPreferences::GetProfileInt(value.section, value.key, value.fallback));
            kestoprocore::KSPreferences::WriteProfileInt(value.section, value.key, value.contrary);
        }
    }
    ~ContraryPreferences()
    {
        for (size_t i = 0; i < std::size(kValues); ++i)
            kestoprocore::KSPreferences::WriteProfileInt(kValues[i].section, kValues[i].key, m_saved[i]);
    }
    // A copy would write the saved values back a second time, at a moment unrelated to the test's
    // scope.
    ContraryPreferences(const ContraryPreferences&) = delete;
    ContraryPreferences& operator=(const ContraryPreferences&) = delete;

private:
    // The contrary value has to differ from what the verifier sets, or the row proves nothing: GIF
    // "Smooth" is planted as 0 while the GIF verifier sets smooth to true. An option newly fixed
    // in a verifier that loads the profile needs a row here as well.
    struct Value {
        const char16_t* section;
        const char16_t* key;
        int fallback;
        int contrary;
    };
    static constexpr Value kValues[] = {
        {u"GIF", u"Num Colors", 1, 4}, {u"GIF", u"Smooth", 1, 0},     {u"GIF", u"Interlace", 0, 1},
        {u"GIF", u"Transparent", 0, 1}, {u"GIF", u"Dither", 0, 2},     {u"PNG", u"Smooth", 1, 0},
        {u"PNG", u"Dither", 0, 1},      {u"PNG", u"DepthFormat", 2, 0},
    };
    std::vector<int> m_saved;
};

// File names relative to the media folder. The JPEG names carry a suffix of their own, so the
// expected names are listed instead of being derived from the document's.
struct Reference {
    const char16_t* document;
    const char16_t* gif;
    const char16_t* jpeg;
    const char16_t* png;
};

const Reference kReferences[] = {
    {u"02Shapes_StageRendering.ksa", u"02Shapes_StageRendering.gif", u"02Shapes_StageRendering_pub.jpg",
     u"02Shapes_StageRendering.png"},
    {u"03Graphics_StageRendering.ksa", u"03Graphics_StageRendering.gif", u"03Graphics_StageRendering_pub.jpg",
     u"03Graphics_StageRendering.png"},
};

// The pointer to member picks the column of the table: with &Reference::png the first call gets
// the paths of 02Shapes_StageRendering.ksa and 02Shapes_StageRendering.png. A further row is
// picked up by all three format tests.
template <class Verify>
void VerifyBoth(const char16_t* Reference::*expected, Verify verify)
{
    const UTF16String base = GetTestDir("StageRenderKSA").FullPath() + u"/";
    for (const Reference& reference : kReferences)
        verify(base + reference.document, base + reference.*expected);
}

} // namespace

nubraunittesting::Test* PublishImageTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<PublishImageTest>("publishGIF", &PublishImageTest::PublishGIFTest));
    suite->AddTest(new TestCase<PublishImageTest>("publishJPEG", &PublishImageTest::PublishJPEGTest));
    suite->AddTest(new TestCase<PublishImageTest>("publishPNG", &PublishImageTest::PublishPNGTest));
    suite->AddTest(new TestCase<PublishImageTest>("centeredJPEGBounds", &PublishImageTest::CenteredJPEGBoundsTest));
    return suite;
}

void PublishImageTest::MoveBoundsToCenter(SRECT& bounds, int center)
{
    // An index outside the grid leaves the bounds alone. Without this check 10 would count as the
    // middle column and shift them.
    if (center < 0 || center > 8)
        return;
    const SCOORD width = bounds.xmax - bounds.xmin;
    const SCOORD height = bounds.ymax - bounds.ymin;
    // Example with x from 100 to 401 and y from 50 to 251: center 5 gives column 2 and row 1, so
    // dx is 301 and dy is 201 / 2 = 100, and the result is x from -201 to 100 and y from -50 to
    // 151.
    const int column = center % 3;
    const int row = center / 3;
    const SCOORD dx = column == 1 ? width / 2 : column == 2 ? width : 0;
    const SCOORD dy = row == 1 ? height / 2 : row == 2 ? height : 0;
    // Both edges of an axis move by the same distance, so width and height stay as they were.
    bounds.xmin -= dx;
    bounds.xmax -= dx;
    bounds.ymin -= dy;
    bounds.ymax -= dy;
}

void PublishImageTest::VerifyPublishOneGIFFile(const UTF16String& documentPath, const UTF16String& expectedPath)
{
    VerifyOne<GIFExport, CPubGifProperties>(documentPath, expectedPath, u".gif", " publishing GIF file ",
                                            [](GIFExport& exporter, const CPubGifProperties& gif, CSketchDoc&) {
                                                // After the profile: the user's
                                                // preferences do not reach the image.
                                                exporter.LoadProfile();
                                                exporter.paletteChoice = 1;
                                                // The size is the one option taken from the
                                                // document's publish properties; the others are
                                                // fixed here.
                                                exporter.width = gif.width;
                                                exporter.height = gif.height;
                                                exporter.smooth = true;
                                                exporter.interlace = false;
                                                exporter.transparent = false;
                                                exporter.dither = 0;
                                                exporter.animated = false;
                                            });
}

void PublishImageTest::VerifyPublishOneJPEGFile(const UTF16String& documentPath, const UTF16String& expectedPath)
{
    VerifyOne<JPEGExport, CPubJpegProperties>(
        documentPath, expectedPath, u".jpg", " publishing JPEG file ",
        [](JPEGExport& exporter, const CPubJpegProperties& jpeg, CSketchDoc& document) {
            const CDocumentPage* page = document.GetFirstPage();
            // The move is relative to what exportBounds holds at this point, so it must happen
            // once per export and after Setup. Pages of other types keep their bounds.
            if (page && page->GetSymbolType() == CDocumentPage::kScreen)
                MoveBoundsToCenter(exporter.exportBounds, page->GetCenter());
            exporter.progressive = false;
            exporter.resolution = 0x480000;
            exporter.quality = 80;
            exporter.size = 0;
            exporter.width = jpeg.width;
            exporter.height = jpeg.height;
        });
}

void PublishImageTest::VerifyPublishOnePNGFile(const UTF16String& documentPath, const UTF16String& expectedPath)
{
    VerifyOne<PNGExport, CPubPNGProperties>(documentPath, expectedPath, u".png", " publishing PNG file ",
                                            [](PNGExport& exporter, const CPubPNGProperties& png, CSketchDoc&) {
                                                // Has to precede the assignments, or the loaded
                                                // profile could replace the fixed options.
                                                exporter.LoadProfile();
                                                exporter.width = png.width;
                                                exporter.height = png.height;
                                                exporter.smooth = true;
                                                exporter.dither = false;
                                                exporter.depthFormat = PNGExport::kDepth32;
                                            });
}

void PublishImageTest::PublishGIFTest(const TestContext&)
{
    // A named local lives until the test returns; an unnamed temporary would restore the
    // preferences before the first export.
    const ContraryPreferences preferences;
    VerifyBoth(&Reference::gif, &VerifyPublishOneGIFFile);
}

void PublishImageTest::PublishJPEGTest(const TestContext&)
{
    // Needs no contrary preferences: the JPEG verifier does not load a profile.
    VerifyBoth(&Reference::jpeg, &VerifyPublishOneJPEGFile);
}

void PublishImageTest::PublishPNGTest(const TestContext&)
{
    const ContraryPreferences preferences;
    VerifyBoth(&Reference::png, &VerifyPublishOnePNGFile);
}

void PublishImageTest::CenteredJPEGBoundsTest(const TestContext&)
{
    // Bounds of 301 by 201 twips at (100, 50): halves round towards zero.
    struct Row {
        int center;
        // Distances to the left and up, subtracted from the starting edges in the check below.
        SCOORD dx, dy;
    };
    // The halves are 301 / 2 = 150 and 201 / 2 = 100. The last two rows lie just outside the grid
    // and expect no move.
    const Row rows[] = {{0, 0, 0},     {1, 150, 0},   {2, 301, 0},   {3, 0, 100}, {4, 150, 100},
                        {5, 301, 100}, {6, 0, 201},   {7, 150, 201}, {8, 301, 201}, {-1, 0, 0}, {9, 0, 0}};
    for (const Row& row : rows) {
        SRECT bounds{100, 401, 50, 251};
        MoveBoundsToCenter(bounds, row.center);
        KS_UNITTEST_ASSERT_MSG(bounds.xmin == 100 - row.dx && bounds.xmax == 401 - row.dx &&
                                   bounds.ymin == 50 - row.dy && bounds.ymax == 251 - row.dy,
                               "registration point " << row.center);
    }
}

} // namespace KestoUnitTests
