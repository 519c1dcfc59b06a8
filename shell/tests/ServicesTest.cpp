// The application services seen through the shell: the menus show the
// dictionary's texts, and shut-down writes the preferences at its step.
#include "shell/App.h"

#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "Localization/Localizer.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PrefsUtils.h"
#include "Utility/ConfigurationFolders.h"
#include "ShellTestSupport.h"
#include "Utility/Language.h"
#include "orrin/AppBase.h"
#include "orrin/Menus.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using revozodod::utility::UTF16to8;

namespace {

// An application folder of its own (KESTO_APP_DIR) for one test, with the
// interface locale fixed to en_US; both are put back afterwards.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("KESTO_APP_DIR");
        m_hadAppDir = previous != nullptr;
        if (previous)
            m_previousAppDir = previous;
        m_previousLocale = LangPicker::GetInstance().GetUILocale();
        LangPicker::GetInstance().SetUILocale(CString::FromUtf8("en_US"));
        appDir = kestotest::ScratchFolder("appdir");
        setenv("KESTO_APP_DIR", appDir.c_str(), 1);
        // The application makes the font manager as it starts: one an
        // earlier case of the process left goes first.
        FontaroFontManagerBase::DeleteInstance();
    }

    void TearDown() override
    {
        app.reset();
        kestopro::UninstallLocalizer();
        LangPicker::GetInstance().SetUILocale(m_previousLocale);
        if (m_hadAppDir)
            setenv("KESTO_APP_DIR", m_previousAppDir.c_str(), 1);
        else
            unsetenv("KESTO_APP_DIR");
    }

    void StartApp()
    {
        app = std::make_unique<kestopro::App>();
        app->SetUIFront(&front);
        app->SetReportStream(&report);
        app->Initialize();
    }

    std::filesystem::path appDir;
    orrin::app::HeadlessFront front;
    std::unique_ptr<kestopro::App> app;
    std::ostringstream report;

private:
    bool m_hadAppDir = false;
    std::string m_previousAppDir;
    CString m_previousLocale;
};

std::map<std::string, std::string> MenuBarTitles(const orrin::app::HeadlessFront& front)
{
    std::map<std::string, std::string> titles;
    for (const auto& menu : front.GetMenuBar())
        titles[UTF16to8(menu->GetID())] = UTF16to8(menu->GetTitle());
    return titles;
}

TEST_F(ServicesTest, MenuTitlesShowTheDictionaryTexts)
{
    // Keys the dictionary answers differently from their defaults; the
    // other menus keep their default texts.
    kestotest::MakeFile(appDir / "en_US" / "ks_dictionary.dat",
                        "$$$/Menu/File=Archive\n"
                        "$$$/Menu/Help=Assistance\n");
    StartApp();
    auto titles = MenuBarTitles(front);
    EXPECT_EQ(titles["FileMenu"], "Archive");
    EXPECT_EQ(titles["HelpMenu"], "Assistance");
    EXPECT_EQ(titles["EditMenu"], "Edit");
    EXPECT_EQ(titles["WindowMenu"], "Window");
    EXPECT_EQ(titles["AppMenu"], "Kesto Pro");
    // No title anywhere in the menus is left as a raw key.
    std::vector<std::shared_ptr<orrin::uisupport::Menu>> stack(front.GetMenuBar());
    while (!stack.empty()) {
        auto menu = stack.back();
        stack.pop_back();
        SCOPED_TRACE(UTF16to8(menu->GetID()));
        EXPECT_EQ(menu->GetTitle().find(u"$$$"), std::u16string::npos);
        for (int i = 0; i < menu->GetItemCount(); ++i) {
            const auto& item = menu->GetItem(i);
            EXPECT_EQ(item.text.find(u"$$$"), std::u16string::npos) << UTF16to8(item.text);
            if (item.submenu) {
                EXPECT_EQ(item.text, item.submenu->GetTitle());
                stack.push_back(item.submenu);
            }
        }
    }
}

// The font menu's fill runs on a thread of the font manager, which outlives
// an application destroyed without quitting; the fill must not, or it goes
// on reading the preferences and fonts while the process tears them down.
TEST_F(ServicesTest, AnApplicationDestroyedWithoutQuittingLeavesNoFontMenuFillRunning)
{
    StartApp();
    auto* fonts = dynamic_cast<FontaroFontManager*>(FontaroFontManagerBase::PeekInstance());
    ASSERT_NE(fonts, nullptr);
    EXPECT_TRUE(fonts->HasMenuThread());
    app.reset();
    EXPECT_FALSE(fonts->HasMenuThread());
}

TEST_F(ServicesTest, WithoutADictionaryTheMenusShowTheDefaultTexts)
{
    StartApp();
    auto titles = MenuBarTitles(front);
    EXPECT_EQ(titles["FileMenu"], "File");
    EXPECT_EQ(titles["HelpMenu"], "Help");
}

TEST_F(ServicesTest, ShutDownWritesThePreferencesAfterTheEnginesAndBeforeTheStagePlayers)
{
    StartApp();
    const revozodod::filesupport::Dir user = revozodod::filesupport::Dir::PrefDir();
    const std::filesystem::path settings = UTF16to8(user.FullPath()) + "/Settings.xml";
    const std::filesystem::path document = UTF16to8(user.FullPath()) + "/Document.xml";
    std::filesystem::remove(settings);
    std::filesystem::remove(document);
    kestoprocore::KSPreferences::WriteProfileBool(u"Settings", u"Shortcuts", false);
    kestoprocore::KSPreferences::WriteProfileInt(u"Document", u"Frames", 12);

    std::vector<std::string> log;
    auto probe = [&](const char* step) {
        log.push_back(std::string(step) + (std::filesystem::exists(settings) ? " settings" : "") +
                      (std::filesystem::exists(document) ? " document" : ""));
    };
    app->GetTerminationHooks().Register("FontAndGraphicsEngines", [&] { probe("engines"); });
    app->GetTerminationHooks().Register("StagePlayerManager", [&] { probe("players"); });
    app->TerminateApplication();
    EXPECT_EQ(log, (std::vector<std::string>{"engines", "players settings document"}));

    // A fresh read finds what shut-down wrote.
    kestoprocore::KSPreferences::ReadPreferences();
    EXPECT_FALSE(kestoprocore::KSPreferences::GetProfileBool(u"Settings", u"Shortcuts", true));
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Document", u"Frames", 0), 12);
}

} // namespace

namespace {

// The font manager starts with the application and goes at quit, saving the
// missing-font map; meanwhile the editor font settings ask it for fonts.
TEST_F(ServicesTest, TheFontManagerLivesFromStartUpToQuitAndSavesTheMissingFontMap)
{
    StartApp();
    FontaroFontManagerBase* manager = FontaroFontManagerBase::PeekInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(dynamic_cast<FontaroFontManager*>(manager), nullptr);
    EXPECT_EQ(FontaroFontManagerBase::GetInstance(), manager);
    EXPECT_TRUE(manager->IsInstalled());
    // The editor font engine is the manager's: a font no system has is missing.
    EXPECT_EQ(tarvel::utils::PrefsUtils::GetPSFontStyle(u"No Such Font At All"), 0);
    CFontMap::GetInstance()->AddFont(u"Gill Sans", u"_sans", 0);
    const std::filesystem::path map =
        (SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"missfont.map").ToUtf8();
    std::filesystem::remove(map);

    app->TerminateApplication();
    EXPECT_EQ(FontaroFontManagerBase::PeekInstance(), nullptr);
    std::ifstream in(map, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "\xEF\xBB\xBFGill Sans,_sans,0\n");
}

}  // namespace
