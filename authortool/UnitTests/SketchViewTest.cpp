/*
 * Opens a fixed list of media documents one after another and requires an active stage for each;
 * what the stage draws is not compared.
 */
#include "UnitTests/SketchViewTest.h"

#include "UnitTests/StageTestSupport.h"
#include "shell/App.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

nubraunittesting::Test* SketchViewTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<SketchViewTest>("Files", &SketchViewTest::FilesTest));
    return suite;
}

void SketchViewTest::FilesTest(const TestContext& ctx)
{
    static constexpr const char16_t* kFiles[] = {
        u"01BasicSymbols_StageRendering.ksa", u"02Shapes_StageRendering.ksa",
        u"03Graphics_StageRendering.ksa",     u"04Button_StageRendering.ksa",
        u"05MovieClip_StageRendering.ksa",    u"06Groups_StageRendering.ksa",
        u"07NestedTimeline_StageRendering.ksa", u"08Strokes_StageRendering.ksa",
    };
    for (const char16_t* file : kFiles)
        FileReadTest(ctx, file);
}

// Not registered as a case of its own, as it needs a file name; FilesTest supplies one per call.
void SketchViewTest::FileReadTest(const TestContext&, const char16_t* fileName)
{
    const Dir dir = GetTestDir("StageRenderKSA");
    File testFile(dir, fileName);
    const UTF8String path = revozodod::utility::UTF16to8(testFile.FullPath());
    // Has to come before the opening, because BindActiveStage gets no file name and could not tell
    // which document is missing.
    KS_UNITTEST_ASSERT_MSG(testFile.Exists(), "File missing: " << path);
    if (kestopro::App* app = kestopro::App::GetApp())
        app->OpenDocument(&testFile, false);
    // Local to the call, so each document's guard ends before the next file is opened.
    std::unique_ptr<AutoCloseDocument> closer;
    BindActiveStage(closer);
}

} // namespace KestoUnitTests
