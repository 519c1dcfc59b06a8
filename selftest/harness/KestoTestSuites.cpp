/*
 * Registers the built-in suites by name and builds each one through a table of factories keyed by
 * that same name. Registration hands the framework a function with no captures, and the table is
 * read only when that function runs, so a factory counts if it is installed before its suite is
 * made, even if registration came first. The same table supplies the three parts of the panel
 * suite. The base class at the top is separate from all this: it changes two application-wide
 * settings while an object lives and puts them back afterwards.
 */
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

// Both old values are read in the initializer list, before the body overwrites them. The font
// mapping setting is read with 1 as its default, and the destructor later writes back whatever was
// read here.
KestoUnitTestBase::KestoUnitTestBase()
    : m_savedSuppressPrompts(JSInterp::IsRunawayPromptSuppressed()),
      m_savedUseFontMappingDlg(kestoprocore::KSPreferences::GetProfileInt(kSettings, kUseFontMappingDlg, 1))
{
    JSInterp::SetRunawayPromptSuppressed(true);
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kUseFontMappingDlg, 0);
}

// Restores the saved values, not fixed defaults. Objects whose lives overlap must go in reverse
// order of creation: if A saves 1 and writes 0, then B saves 0, destroying A first writes 1 and
// destroying B then leaves 0 behind.
KestoUnitTestBase::~KestoUnitTestBase()
{
    JSInterp::SetRunawayPromptSuppressed(m_savedSuppressPrompts);
    kestoprocore::KSPreferences::WriteProfileInt(kSettings, kUseFontMappingDlg, m_savedUseFontMappingDlg);
}

// The three parts are not registered by themselves below, so they are reached through this suite.
// It has all three children even when no factory is installed, since the lookup then supplies an
// empty suite.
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
    // Made on first use, so a factory can be installed from another file's static initializer. The
    // keys are strings, so names match by content and the caller's text is copied.
    static std::map<std::string, SuiteFactory> factories;
    return factories;
}
} // namespace

void InstallSuiteFactory(const char* suiteName, SuiteFactory factory)
{
    // A null name must stop here, because a std::string key cannot be built from it.
    if (!suiteName)
        return;
    // A second factory for a name replaces the first, and a null one removes the entry.
    if (factory)
        InstalledFactories()[suiteName] = factory;
    else
        InstalledFactories().erase(suiteName);
}

nubraunittesting::Test* MakeInstalledSuite(const char* suiteName)
{
    const auto found = InstalledFactories().find(suiteName);
    // A missing entry and a factory that returns null both fall through to the empty suite, so
    // callers need no null check. The name itself must not be null.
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
    // The call in the initializer does the registering; the static variable only makes it happen
    // once. The macro argument becomes the name in both encodings, u"document" for the registry
    // and "document" for the factory lookup.
    static const bool document = KS_REGISTER_INSTALLED_SUITE(document);
    static const bool util = KS_REGISTER_INSTALLED_SUITE(util);
    static const bool oldKSA = KS_REGISTER_INSTALLED_SUITE(oldKSA);
    static const bool spritesheet = KS_REGISTER_INSTALLED_SUITE(spritesheet);
    static const bool importMedia = KS_REGISTER_INSTALLED_SUITE(importMedia);
    static const bool actionscriptEditor = KS_REGISTER_INSTALLED_SUITE(actionscriptEditor);
    static const bool fonts = KS_REGISTER_INSTALLED_SUITE(fonts);
    static const bool jsapi = KS_REGISTER_INSTALLED_SUITE(jsapi);
    static const bool tools = KS_REGISTER_INSTALLED_SUITE(tools);
    static const bool sketchView = KS_REGISTER_INSTALLED_SUITE(sketchView);
    static const bool motiontween = KS_REGISTER_INSTALLED_SUITE(motiontween);
    static const bool drawingLayout = KS_REGISTER_INSTALLED_SUITE(drawingLayout);
    // The dot cannot stand in a variable name, so the variable is shorter than the suite's name.
    // The factory has to be installed under the full text, "publish.swfTagCache".
    [[maybe_unused]] static const bool swfTagCache = KS_REGISTER_INSTALLED_SUITE(publish.swfTagCache);
    [[maybe_unused]] static const bool rsl = KS_REGISTER_INSTALLED_SUITE(rsl);
    [[maybe_unused]] static const bool as3setting = KS_REGISTER_INSTALLED_SUITE(publish.as3setting);
    [[maybe_unused]] static const bool images = KS_REGISTER_INSTALLED_SUITE(publish.images);
    [[maybe_unused]] static const bool pngExport = KS_REGISTER_INSTALLED_SUITE(pngExport);
    [[maybe_unused]] static const bool publish = KS_REGISTER_INSTALLED_SUITE(publish);
    [[maybe_unused]] static const bool performance = KS_REGISTER_INSTALLED_SUITE(performance);
    [[maybe_unused]] static const bool cstring = KS_REGISTER_INSTALLED_SUITE(cstring);
    [[maybe_unused]] static const bool xks = KS_REGISTER_INSTALLED_SUITE(xks);
    [[maybe_unused]] static const bool classictext = KS_REGISTER_INSTALLED_SUITE(classictext);
    [[maybe_unused]] static const bool undo = KS_REGISTER_INSTALLED_SUITE(undo);
    [[maybe_unused]] static const bool clipboard = KS_REGISTER_INSTALLED_SUITE(clipboard);
    [[maybe_unused]] static const bool library = KS_REGISTER_INSTALLED_SUITE(library);
    [[maybe_unused]] static const bool picObjModification = KS_REGISTER_INSTALLED_SUITE(picObjModification);
    [[maybe_unused]] static const bool visitor = KS_REGISTER_INSTALLED_SUITE(visitor);
    [[maybe_unused]] static const bool componentdefinition = KS_REGISTER_INSTALLED_SUITE(componentdefinition);
    [[maybe_unused]] static const bool vrex = KS_REGISTER_INSTALLED_SUITE(vrex);
#undef KS_REGISTER_INSTALLED_SUITE
    (void)document;
    (void)util;
    (void)oldKSA;
    (void)spritesheet;
    (void)importMedia;
    (void)actionscriptEditor;
    (void)fonts;
    (void)jsapi;
    (void)tools;
    (void)sketchView;
    (void)motiontween;
    (void)drawingLayout;
}

} // namespace KestoTestSuites
