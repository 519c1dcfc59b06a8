#include "selftest/harness/KestoTestSuites.h"

#include "JavaScript/Interp/JSInterp.h"
#include "Preferences/KSPreferences.h"

#include <map>
#include <string>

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
    for (const char* name : {"scene", "timeline", "align"})
        suite->AddTest(KestoTestSuites::MakeInstalledSuite(name));
    return suite;
}

} // namespace KestoUnitTests

namespace KestoTestSuites {

namespace {
std::map<std::string, SuiteFactory>& InstalledFactories()
{
    static std::map<std::string, SuiteFactory> factories;
    return factories;
}
} // namespace

void InstallSuiteFactory(const char* suiteName, SuiteFactory factory)
{
    if (!suiteName)
        return;
    if (factory)
        InstalledFactories()[suiteName] = factory;
    else
        InstalledFactories().erase(suiteName);
}

nubraunittesting::Test* MakeInstalledSuite(const char* suiteName)
{
    const auto found = InstalledFactories().find(suiteName);
    if (found != InstalledFactories().end())
        if (nubraunittesting::Test* suite = found->second())
            return suite;
    return new nubraunittesting::TestSuite(suiteName);
}

void RegisterTestSuites()
{
    // One registrar per suite, in this order, made on the first call.
    static nubraunittesting::TestRegistrar<KestoUnitTests::PanelSuite> panel;
    // The suites below are each registered under its name, its cases
    // through the factory installed for it.
#define KS_REGISTER_INSTALLED_SUITE(name)                                                                   \
    nubraunittesting::TestRegistry::RegisterTest(u"" #name,                                                  \
                                                 []() -> nubraunittesting::Test* { return MakeInstalledSuite(#name); })
    static const bool document = KS_REGISTER_INSTALLED_SUITE(document);
    static const bool util = KS_REGISTER_INSTALLED_SUITE(util);
    static const bool oldKSA = KS_REGISTER_INSTALLED_SUITE(oldKSA);
    static const bool spritesheet = KS_REGISTER_INSTALLED_SUITE(spritesheet);
    static const bool importMedia = KS_REGISTER_INSTALLED_SUITE(importMedia);
    static const bool actionscriptEditor = KS_REGISTER_INSTALLED_SUITE(actionscriptEditor);
    static const bool fonts = KS_REGISTER_INSTALLED_SUITE(fonts);
    [[maybe_unused]] static const bool componentdefinition = KS_REGISTER_INSTALLED_SUITE(componentdefinition);
#undef KS_REGISTER_INSTALLED_SUITE
    (void)document;
    (void)util;
    (void)oldKSA;
    (void)spritesheet;
    (void)importMedia;
    (void)actionscriptEditor;
    (void)fonts;
}

} // namespace KestoTestSuites
