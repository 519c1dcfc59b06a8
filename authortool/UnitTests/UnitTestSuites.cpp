/*
 * Registers the built-in test suites with the harness by pairing a suite's name with a function
 * that creates it. InstallBuiltInSuites hands each pair to KestoTestSuites::InstallSuiteFactory
 * and builds no suite itself: it passes on the address of a CreateTest, or a small lambda around
 * one, never a finished suite. The name comes from the suite class's own kSuiteName, which
 * UndoTest and UtilTest also give to the TestSuite they create, so key and suite name agree there.
 */
#include "UnitTests/UnitTestSuites.h"

#include "UnitTests/ActionscriptEditorTest.h"
#include "UnitTests/CStringTest.h"
#include "UnitTests/XKSTest.h"
#include "UnitTests/ClassicTextTest.h"
#include "UnitTests/UndoTest.h"
#include "UnitTests/ClipboardTest.h"
#include "UnitTests/LibraryTest.h"
#include "UnitTests/PicObjModificationTest.h"
#include "UnitTests/VisitorTest.h"
#include "UnitTests/ComponentDefinitionTest.h"
#include "UnitTests/DebuggerTest.h"
#include "UnitTests/DocMgmtTest.h"
#include "UnitTests/FontsTest.h"
#include "UnitTests/ImportMediaTest.h"
#include "UnitTests/OldKSATest.h"
#include "UnitTests/PNGExportTest.h"
#include "UnitTests/PerformanceTest.h"
#include "UnitTests/PublishAS3SettingTest.h"
#include "UnitTests/PublishImageTest.h"
#include "UnitTests/PublishSwfTest.h"
#include "UnitTests/RSLTest.h"
#include "UnitTests/ScenePanelTest.h"
#include "UnitTests/SpriteSheetUnitTest.h"
#include "UnitTests/SwfTagCacheTest.h"
#include "UnitTests/UtilTest.h"
#include "UnitTests/JSAPITest.h"
#include "UnitTests/ToolsTest.h"
#include "UnitTests/TimelinePanelTest.h"
#include "UnitTests/AlignPanelTest.h"
#include "UnitTests/SketchViewTest.h"
#include "UnitTests/MotionTweenTest.h"
#include "UnitTests/DrawingLayoutTest.h"

namespace KestoUnitTests {

// Adding a suite takes two edits in this file: the include of its header and an
// InstallSuiteFactory line below. The include alone leaves the suite unregistered. There is no
// guard against a second run, so a repeated call hands the same names to the harness again.
void InstallBuiltInSuites()
{
    // The lambda states its return type as nubraunittesting::Test*, so the factory has that exact
    // signature even if CreateTest is declared with another return type that converts to it, or
    // with default arguments.
    KestoTestSuites::InstallSuiteFactory(ScenePanelTest::kSuiteName,
                                         []() -> nubraunittesting::Test* { return ScenePanelTest::CreateTest(); });
    // Here the address of CreateTest goes in directly. That fits a static member that takes no
    // arguments and returns nubraunittesting::Test*, as UndoTest declares it; a CreateTest of
    // another shape needs a wrapper like the one above.
    KestoTestSuites::InstallSuiteFactory(DocMgmtTest::kSuiteName, &DocMgmtTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(UtilTest::kSuiteName, &UtilTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(OldKSATest::kSuiteName, &OldKSATest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(SpriteSheetTest::kSuiteName, &SpriteSheetTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ImportMediaTest::kSuiteName, &ImportMediaTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(FontsTest::kSuiteName, &FontsTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(SwfTagCacheTest::kSuiteName, &SwfTagCacheTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(RSLTest::kSuiteName, &RSLTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(PublishAS3SettingTest::kSuiteName, &PublishAS3SettingTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(PublishImageTest::kSuiteName, &PublishImageTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(PNGExportTest::kSuiteName, &PNGExportTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(PublishSwfTest::kSuiteName, &PublishSwfTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(PerformanceTest::kSuiteName, &PerformanceTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ComponentDefinitionTest::kSuiteName, &ComponentDefinitionTest::CreateTest);
    // This lambda captures nothing, so it converts to an ordinary function pointer, just like the
    // plain addresses around it.
    KestoTestSuites::InstallSuiteFactory(ActionscriptEditorTest::kSuiteName, []() -> nubraunittesting::Test* {
        return ActionscriptEditorTest::CreateTest();
    });
    KestoTestSuites::InstallSuiteFactory(JSAPITest::kSuiteName, &JSAPITest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ToolsTest::kSuiteName, &ToolsTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(TimelinePanelTest::kSuiteName, &TimelinePanelTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(AlignPanelTest::kSuiteName, &AlignPanelTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(SketchViewTest::kSuiteName, &SketchViewTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(MotionTweenTest::kSuiteName, &MotionTweenTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(DrawingLayoutTest::kSuiteName, &DrawingLayoutTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(CStringTest::kSuiteName, &CStringTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(XKSTest::kSuiteName, &XKSTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ClassicTextTest::kSuiteName, &ClassicTextTest::CreateTest);
    // The key is "undo", and UndoTest::CreateTest names its TestSuite with the same constant, so a
    // rename in the class changes both at once.
    KestoTestSuites::InstallSuiteFactory(UndoTest::kSuiteName, &UndoTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ClipboardTest::kSuiteName, &ClipboardTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(LibraryTest::kSuiteName, &LibraryTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(PicObjModificationTest::kSuiteName, &PicObjModificationTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(VisitorTest::kSuiteName, &VisitorTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(DebuggerTest::kSuiteName, &DebuggerTest::CreateTest);
}

} // namespace KestoUnitTests
