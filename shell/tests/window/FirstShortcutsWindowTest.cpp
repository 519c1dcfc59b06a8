// The shortcuts a new user presses first, in the whole main window,
// offscreen: Ctrl+U opens the Preferences, Ctrl+Shift+Return is Debug
// Movie, F1 opens the help of the script word selected in the Actions
// panel, each in the shortcut set and shown in its menu; without a script
// selection Help stays disabled and says why; F9 shows the Actions panel
// when its tab lies behind another tab, and hides it when it is in front.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "Preferences/KestoHelp.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "orrin/Commands.h"
#include "orrin/KeyCommands.h"
#include "pellow/Pellow.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/pellow/PanelManager.h"

namespace {

using kestotest::AppWindowHarness;

// Help pages asked for, instead of a browser.
class RecordedHelp : public kestoprocore::HelpClient {
public:
    explicit RecordedHelp(std::vector<std::string>& pages) : m_pages(pages) {}
    int Initialize(const std::string&, const std::string&) override { return 0; }
    int DisplayPage(const std::string& topic) override
    {
        m_pages.push_back(topic);
        return 0;
    }

private:
    std::vector<std::string>& m_pages;
};

struct HelpBack {
    ~HelpBack()
    {
        kestoprocore::CKestoHelp::SetHelpClient(nullptr);
        kestoprocore::CKestoHelp::Initialize();
    }
};

TEST(FirstShortcutsWindow, TheFirstShortcutsAreInTheSetShownInTheMenusAndRunTheirCommands)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ASSERT_TRUE(h.NewDrawing());
    using orrin::uisupport::CommandRegistry;
    using orrin::uisupport::KeyCommandManager;
    struct Case {
        QStringList item;
        const char* command;
        const char* shortcut;
    };
    const Case cases[] = {
        {{"Edit", "Preferences..."}, "Edit.Preferences", "Ctrl+U"},
        {{"Debug", "Debug Movie", "Debug"}, "DebugMovie.Debug", "Ctrl+Shift+Return"},
        {{"Help", "Kesto Pro Help"}, "Help.KestoHelp", "F1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::int32_t id = CommandRegistry::Get().CommandIDForName(revozodod::utility::AsciiToUTF16(c.command));
        ASSERT_NE(id, 0);
        EXPECT_EQ(KeyCommandManager::Get().GetCommandForShortcut(revozodod::utility::AsciiToUTF16(c.shortcut)), id)
            << "the shortcut set gives the key to the command";
        QAction* item = h.MenuItem(c.item);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut))) << "the menu shows it";
    }

    // Ctrl+U opens the Preferences.
    kestotest::ShownDialogs dialogs;
    bool preferences = false;
    dialogs.WhenShown([&](QDialog&) {
        preferences = nubraui::controls::FindViewByID(*dialogs.current, "UI_PREFS_TREE") != nullptr;
        dialogs.current->RequestCancel();
    });
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_U, Qt::ControlModifier);
    h.SettleUntil([&] { return preferences; });
    EXPECT_TRUE(preferences);
}

TEST(FirstShortcutsWindow, F1OpensTheHelpOfTheSelectedScriptWordElseHelpSaysWhatItNeeds)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ASSERT_TRUE(h.NewDrawing());
    std::vector<std::string> pages;
    HelpBack back;
    kestoprocore::CKestoHelp::SetHelpClient(std::make_unique<RecordedHelp>(pages));
    kestoprocore::CKestoHelp::Initialize();

    // No script editor: disabled, with the reason as its tooltip.
    QAction* help = h.MenuItem({"Help", "Kesto Pro Help"});
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->isEnabled());
    EXPECT_FALSE(help->toolTip().isEmpty()) << "a disabled Help says why";
    EXPECT_NE(help->toolTip(), help->text());
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_F1);
    EXPECT_TRUE(pages.empty());

    // "stop" typed into the frame's script and selected: F1 opens its page.
    h.Key(Qt::Key_F9);
    kestoauth::ActionscriptFrameTab* actions = kestoauth::ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(actions);
    QWidget* editor = nubratexteditor::EditorWidgetOf(*actions->GetEditor());
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor, Qt::LeftButton);
    h.Settle();
    h.Type("stop");
    actions->GetEditor()->SetSelection(0, 4);
    h.Settle();
    help = h.MenuItem({"Help", "Kesto Pro Help"});
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isEnabled());
    h.Key(Qt::Key_F1);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("STOP"), std::string::npos) << pages[0];

    // The desktop's help without pages installed has no target either.
    kestoprocore::CKestoHelp::SetHelpClient(nullptr);
    kestoprocore::CKestoHelp::Initialize();
    help = h.MenuItem({"Help", "Kesto Pro Help"});
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->isEnabled());
    EXPECT_FALSE(help->toolTip().isEmpty());
}

TEST(FirstShortcutsWindow, F9ShowsTheActionsPanelBehindAnotherTabAndHidesItInFront)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ASSERT_TRUE(h.NewDrawing());
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    const auto front = [&](pellowhost::ITabType type) {
        pellowhost::PanelRef panel = panels.FindFirstTabOfType(type);
        PELLOWWidgetRef host = panel ? panel->GetHostWidget() : nullptr;
        PELLOWWidgetRef group = nullptr;
        PELLOWWidgetRef selected = nullptr;
        if (!host || PELLOWWidgetGetParent(host, &group) != kPellowOK || !PELLOWIsTabGroup(group))
            return panels.IsPanelShown(type);
        PELLOWTabGroupGetSelectedItem(group, &selected);
        return selected == host && panels.IsPanelShown(type);
    };
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_F9);
    ASSERT_TRUE(front(pellowhost::kActionsPanel)) << "F9 opens it";
    // The next tab of its group chosen, in front of it: F9 shows it again.
    pellowhost::PanelRef actions = panels.FindFirstTabOfType(pellowhost::kActionsPanel);
    PELLOWWidgetRef group = nullptr;
    ASSERT_EQ(PELLOWWidgetGetParent(actions->GetHostWidget(), &group), kPellowOK);
    ASSERT_TRUE(PELLOWIsTabGroup(group));
    ASSERT_EQ(PELLOWTabGroupSelectNextOpenTabItem(group, true), kPellowOK);
    h.Settle();
    ASSERT_FALSE(front(pellowhost::kActionsPanel));
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_F9);
    EXPECT_TRUE(front(pellowhost::kActionsPanel)) << "F9 brings it in front";
    h.Key(Qt::Key_F9);
    EXPECT_FALSE(panels.IsPanelShown(pellowhost::kActionsPanel)) << "in front, F9 hides it";
}

} // namespace
