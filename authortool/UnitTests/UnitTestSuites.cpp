#include "UnitTests/UnitTestSuites.h"

#include "UnitTests/ScenePanelTest.h"

namespace KestoUnitTests {

void InstallBuiltInSuites()
{
    KestoTestSuites::InstallSuiteFactory(ScenePanelTest::kSuiteName, &ScenePanelTest::CreateTest);
}

} // namespace KestoUnitTests
