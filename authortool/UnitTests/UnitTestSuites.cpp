#include "UnitTests/UnitTestSuites.h"

#include "UnitTests/ActionscriptEditorTest.h"
#include "UnitTests/ScenePanelTest.h"
#include "UnitTests/SpriteSheetUnitTest.h"

namespace KestoUnitTests {

void InstallBuiltInSuites()
{
    KestoTestSuites::InstallSuiteFactory(ScenePanelTest::kSuiteName,
                                         []() -> nubraunittesting::Test* { return ScenePanelTest::CreateTest(); });
    KestoTestSuites::InstallSuiteFactory(SpriteSheetTest::kSuiteName, &SpriteSheetTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ActionscriptEditorTest::kSuiteName, []() -> nubraunittesting::Test* {
        return ActionscriptEditorTest::CreateTest();
    });
}

} // namespace KestoUnitTests
