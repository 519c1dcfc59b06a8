// Keyboard shortcuts of the application (the command table's, a user's set
// from the configuration folder, a broken set reported and ignored) and the
// application's place among the desktop's windows.
#include "ShellTestSupport.h"

#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "orrin/KeyCommands.h"
#include "orrin/Menus.h"
#include "revozodod/UTF.h"

namespace {

using kestotest::AppFixture;
using kestotest::MakeFile;
using kestotest::ScriptedAlertHandler;
using revozodod::utility::UTF16to8;

// Adds to the application fixture a way to choose a shortcut set and to read back what the menus
// show. Choosing a set only prepares the file and the preference; nothing changes until the test
// calls LoadKeyboardShortcuts.
class ShortcutsTest : public AppFixture {
protected:
    // The chosen set's name and the key command manager are shared by the process, so both go back
    // to the defaults here. This comes before the base tear-down, which writes the preferences
    // out.
    void TearDown() override
    {
        kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"currentShortcutSet", u"");
        orrin::uisupport::KeyCommandManager::Get().UseDefaultSet(orrin::uisupport::CommandRegistry::Get());
        AppFixture::TearDown();
    }

    // The shortcut the menus show for a command.
    std::u16string MenuShortcut(const char* command)
    {
        const std::int32_t id = app->CommandID(command);
        for (const auto& menu : app->GetMenuBar()) {
            const int index = menu->FindItemByCommand(id);
            // The first menu that has the command decides. An empty result means the command is
            // there without a shortcut.
            if (index >= 0)
                return menu->GetItem(index).shortcut;
        }
        ADD_FAILURE() << command << " is in no menu";
        // No expected value in these tests is "?", so a comparison with it fails as well, unlike
        // one with an empty string.
        return u"?";
    }

    void UseSet(const char16_t* name, const char* xml)
    {
        const std::string folder = UTF16to8(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).Str());
        // Leaves only this helper when it fails; the calling test goes on.
        ASSERT_FALSE(folder.empty());
        // With null no file is written but the name is still stored, which is how a missing set is
        // staged. The name "Mine" gives Shortcuts/Mine.xml.
        if (xml)
            MakeFile(std::filesystem::path(folder) / "Shortcuts" / (UTF16to8(name) + ".xml"), xml);
        kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"currentShortcutSet", name);
    }
};

TEST_F(ShortcutsTest, MenusShowTheCommandTablesShortcuts)
{
    EXPECT_EQ(MenuShortcut("File.New"), u"Ctrl+N");
    EXPECT_EQ(MenuShortcut("Edit.FindAndReplace"), u"Ctrl+F");
    EXPECT_EQ(MenuShortcut("File.Quit"), u"Ctrl+Q");
    EXPECT_EQ(MenuShortcut("Edit.Redo"), u"Ctrl+Y");
    EXPECT_EQ(MenuShortcut("View.ZoomIn"), u"Ctrl+=");
    EXPECT_EQ(MenuShortcut("Edit.FindNext"), u"");
    EXPECT_EQ(orrin::uisupport::KeyCommandManager::Get().GetCurrentSetName(), u"");
}

TEST_F(ShortcutsTest, TheUsersSetChangesTheCommandsItLists)
{
    // Must be in place before the set is loaded, so that a complaint about it would land in its
    // texts.
    ScriptedAlertHandler alerts;
    // The three entries cover a replaced shortcut, one taken away by empty keys, and one given to
    // a command that had none.
    UseSet(u"Mine", R"(<ShortcutSet>
        <Shortcut command="File.New" keys="Ctrl+Alt+N"/>
        <Shortcut command="Edit.Redo" keys=""/>
        <Shortcut command="Edit.FindNext" keys="Ctrl+Alt+F"/>
      </ShortcutSet>)");
    app->LoadKeyboardShortcuts();
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(orrin::uisupport::KeyCommandManager::Get().GetCurrentSetName(), u"Mine");
    EXPECT_EQ(MenuShortcut("File.New"), u"Ctrl+Alt+N");
    EXPECT_EQ(MenuShortcut("Edit.Redo"), u"");
    EXPECT_EQ(MenuShortcut("Edit.FindNext"), u"Ctrl+Alt+F");
    EXPECT_EQ(MenuShortcut("File.Save"), u"Ctrl+S");  // not listed: the command table's
}

TEST_F(ShortcutsTest, ABrokenSetIsReportedAndTheDefaultsStay)
{
    const struct
    {
        const char* name;
        const char16_t* set;
        const char* xml;  // null: no file
        // A fragment the alert must contain, telling which of the faults was found.
        const char* says;
    } cases[] = {
        {"missing", u"Gone", nullptr, "cannot be read"},
        {"not XML", u"Torn", "<ShortcutSet><Short", "line"},
        {"unknown command", u"Odd", R"(<ShortcutSet><Shortcut command="File.Fly" keys="F9"/></ShortcutSet>)",
         "no command"},
        {"a key taken twice", u"Clash",
         R"(<ShortcutSet><Shortcut command="Edit.FindNext" keys="Ctrl+N"/></ShortcutSet>)", "would reach both"},
        {"a name that climbs", u"../Escape", nullptr, "not a file name"},
    };
    // The cases share one application, so the closing checks of each also show that the next
    // starts from the defaults.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new double for each case, so the count of one alert below covers this case alone.
        ScriptedAlertHandler alerts;
        UseSet(c.set, c.xml);
        app->LoadKeyboardShortcuts();
        ASSERT_EQ(alerts.texts.size(), 1u);
        const std::string text = UTF16to8(alerts.texts[0]);
        EXPECT_NE(text.find("\"" + UTF16to8(c.set) + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("default shortcuts are in effect"), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(orrin::uisupport::KeyCommandManager::Get().GetCurrentSetName(), u"");
        // The set is refused as a whole. In the "Clash" case Ctrl+N already belongs to File.New by
        // default, so File.New keeps it and Edit.FindNext stays without a shortcut.
        EXPECT_EQ(MenuShortcut("File.New"), u"Ctrl+N");
        EXPECT_EQ(MenuShortcut("Edit.FindNext"), u"");
    }
}

TEST_F(ShortcutsTest, BringToForegroundAndTheModalPumpGoThroughTheFront)
{
    app->BringToForeground();
    EXPECT_EQ(front.GetBroughtToFrontCount(), 1);

    std::vector<int> ran;
    front.Post([&] {
        ran.push_back(1);
        front.Post([&] { ran.push_back(2); });
    });
    front.Post([&] { ran.push_back(3); });
    app->ModalPumpEventQueue();
    // Posted work runs in order of arrival: 1 runs and posts 2 behind the waiting 3, hence 1, 3,
    // 2. One pump call also runs what was posted while it was running.
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
    app->ModalPumpEventQueue();  // nothing pending: returns at once
    EXPECT_EQ(ran.size(), 3u);
}

} // namespace
