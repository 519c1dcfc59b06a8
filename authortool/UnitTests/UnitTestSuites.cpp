#include "UnitTests/UnitTestSuites.h"

#include "UnitTests/ActionscriptEditorTest.h"
#include "UnitTests/ComponentDefinitionTest.h"
#include "UnitTests/DocMgmtTest.h"
#include "UnitTests/FontsTest.h"
#include "UnitTests/ImportMediaTest.h"
#include "UnitTests/OldKSATest.h"
#include "UnitTests/ScenePanelTest.h"
#include "UnitTests/SpriteSheetUnitTest.h"
#include "UnitTests/UtilTest.h"

namespace KestoUnitTests {

void InstallBuiltInSuites()
{
    KestoTestSuites::InstallSuiteFactory(ScenePanelTest::kSuiteName,
                                         []() -> nubraunittesting::Test* { return ScenePanelTest::CreateTest(); });
    KestoTestSuites::InstallSuiteFactory(DocMgmtTest::kSuiteName, &DocMgmtTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(UtilTest::kSuiteName, &UtilTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(OldKSATest::kSuiteName, &OldKSATest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(SpriteSheetTest::kSuiteName, &SpriteSheetTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ImportMediaTest::kSuiteName, &ImportMediaTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(FontsTest::kSuiteName, &FontsTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ComponentDefinitionTest::kSuiteName, &ComponentDefinitionTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ActionscriptEditorTest::kSuiteName, []() -> nubraunittesting::Test* {
        return ActionscriptEditorTest::CreateTest();
    });
}

} // namespace KestoUnitTests
