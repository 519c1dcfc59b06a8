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
    KestoTestSuites::InstallSuiteFactory(ActionscriptEditorTest::kSuiteName, []() -> nubraunittesting::Test* {
        return ActionscriptEditorTest::CreateTest();
    });
    KestoTestSuites::InstallSuiteFactory(CStringTest::kSuiteName, &CStringTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(XKSTest::kSuiteName, &XKSTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ClassicTextTest::kSuiteName, &ClassicTextTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(UndoTest::kSuiteName, &UndoTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(ClipboardTest::kSuiteName, &ClipboardTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(LibraryTest::kSuiteName, &LibraryTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(PicObjModificationTest::kSuiteName, &PicObjModificationTest::CreateTest);
    KestoTestSuites::InstallSuiteFactory(VisitorTest::kSuiteName, &VisitorTest::CreateTest);
}

} // namespace KestoUnitTests
