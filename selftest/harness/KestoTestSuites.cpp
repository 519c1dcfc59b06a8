#include "selftest/harness/KestoTestSuites.h"

#include "JavaScript/Interp/JSInterp.h"
#include "Preferences/KSPreferences.h"
#include "UnitTests/SpriteSheetUnitTest.h"

namespace KestoUnitTests {

namespace {
constexpr const char16_t* kSettings = u"Settings";
constexpr const char16_t* kUseFontMappingDlg = u"UseFontMappingDlg";
} // namespace

KestoUnitTestBase::KestoUnitTestBase()
    : m_savedSuppressPrompts(JSInterp::IsRunawayPromptSuppressed()),
      m_savedUseFontMappingDlg(kestoprocore::KSPreferences::GetProfileInt(kSettings, kUseFontMappingDlg, 1))
{
    JSInterp::SetRunawayPromptSuppressed(true);
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kUseFontMappingDlg, 0);
}

KestoUnitTestBase::~KestoUnitTestBase()
{
    JSInterp::SetRunawayPromptSuppressed(m_savedSuppressPrompts);
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kUseFontMappingDlg, m_savedUseFontMappingDlg);
}

nubraunittesting::Test* PanelSuite::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(ScenePanelTest::CreateTest());
    suite->AddTest(TimelinePanelTest::CreateTest());
    suite->AddTest(AlignPanelTest::CreateTest());
    return suite;
}

// The panels' cases come with the panel suites of their own; until then
// each suite is there by name, empty.
nubraunittesting::TestSuite* ScenePanelTest::CreateTest()
{
    return new nubraunittesting::TestSuite(kSuiteName);
}

nubraunittesting::TestSuite* TimelinePanelTest::CreateTest()
{
    return new nubraunittesting::TestSuite(kSuiteName);
}

nubraunittesting::TestSuite* AlignPanelTest::CreateTest()
{
    return new nubraunittesting::TestSuite(kSuiteName);
}

} // namespace KestoUnitTests

namespace KestoTestSuites {

void RegisterTestSuites()
{
    // One registrar per suite, in this order, made on the first call.
    static nubraunittesting::TestRegistrar<KestoUnitTests::PanelSuite> panel;
    // Registered by itself under its name.
    static nubraunittesting::TestRegistrar<KestoUnitTests::SpriteSheetTest> spritesheet;
}

} // namespace KestoTestSuites
