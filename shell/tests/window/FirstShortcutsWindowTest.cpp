// The shortcuts a new user presses first, in the whole main window,
// offscreen: Ctrl+U opens the Preferences, Ctrl+Shift+Return is Debug
// Movie, F1 opens the help of the script word selected in the Actions
// panel, each in the shortcut set and shown in its menu; without a script
// selection Help stays disabled and says why; F9 shows the Actions panel
// when its tab lies behind another tab, and hides it when it is in front.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDialog>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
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
#include "ui/documenttabs/DocumentTabs.h"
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

namespace {

// The zoom keys of the shortcut table: Ctrl+= and Ctrl++ zoom in, Ctrl+-
// zooms out, pressed on the stage, in a panel that has the keyboard and
// right after a click on a document tab. (Ctrl++ typed as Shift and = comes
// as Ctrl++ once the window system's key map drops the Shift, which the
// offscreen platform's does not.)
TEST(FirstShortcutsWindow, TheZoomKeysZoomFromTheStageFromAPanelAndAfterATabIsChosen)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ASSERT_TRUE(h.NewDrawing());
    ASSERT_TRUE(h.NewDrawing());
    auto* tabs = h.Window()->findChild<QTabWidget*>(QStringLiteral("documentTabs"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool in;
    };
    const Key keys[] = {
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, true},
        {"Ctrl++ (a + key of its own)", Qt::Key_Plus, Qt::ControlModifier, true},
        {"Ctrl++ (keypad)", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, true},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, false},
        {"Ctrl+- (keypad)", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, false},
    };
    // Where the keyboard is when the key comes.
    struct Place {
        const char* name;
        std::function<void()> go;
    };
    int tab = 0;
    const Place places[] = {
        {"the stage", [&] { h.ClickStage(SPOINT{200, 200}); }},
        {"the Library panel's list",
         [&] {
             tarvel::LibraryPanel* library = AppWindowHarness::Library();
             ASSERT_TRUE(library);
             QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(library->GetHostWidget());
             ASSERT_TRUE(view);
             const QPoint at(20, static_cast<int>(library->GetTreeTop()) + 30);
             QWidget* under = view->childAt(at);
             QTest::mouseClick(under ? under : view, Qt::LeftButton, Qt::NoModifier,
                               under ? under->mapFrom(view, at) : at);
             h.Settle();
             ASSERT_TRUE(QApplication::focusWidget());
             ASSERT_FALSE(h.ActiveStage()->isAncestorOf(QApplication::focusWidget())) << "the panel has the keys";
         }},
        {"a document tab just chosen",
         [&] {
             tab = 1 - tab;
             QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(tab).center());
             h.Settle();
             ASSERT_EQ(tabs->currentIndex(), tab);
         }},
    };
    for (const Place& place : places)
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(key.name) + " from " + place.name);
            // Both stages at 100 percent, so that either way has room.
            for (SketchViewPanel* stage : DocumentTabServices::StageTabs())
                stage->GetSketchView()->ZoomView(0x10000, true);
            h.Settle();
            place.go();
            ASSERT_TRUE(h.ActiveStage());
            CSketchView* view = h.ActiveStage()->GetSketchView();
            const auto before = view->GetScale();
            h.Key(key.key, key.modifiers);
            const auto after = h.ActiveStage()->GetSketchView()->GetScale();
            EXPECT_EQ(h.ActiveStage()->GetSketchView(), view);
            if (key.in)
                EXPECT_EQ(after, before * 2) << "zoomed in";
            else
                EXPECT_EQ(after, before / 2) << "zoomed out";
        }
}

} // namespace

namespace {

// F9 with the Timeline tab in front of the Actions tab in its group: the
// first press shows Actions (not Output, the tab beside it), whether the
// Timeline's tab or its frames were clicked last, docked or floated.
TEST(FirstShortcutsWindow, F9FromTheTimelineTabShowsActionsAtTheFirstPress)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    ASSERT_TRUE(h.NewDrawing());
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    const auto selected = [&]() -> pellowhost::ITabType {
        pellowhost::PanelRef timeline = panels.FindFirstTabOfType(tarvel::TarvelTimelinePanel::kID);
        PELLOWWidgetRef group = nullptr;
        PELLOWWidgetRef front = nullptr;
        if (!timeline || PELLOWWidgetGetParent(timeline->GetHostWidget(), &group) != kPellowOK ||
            PELLOWTabGroupGetSelectedItem(group, &front) != kPellowOK)
            return -1;
        for (pellowhost::ITabType type :
             {tarvel::TarvelTimelinePanel::kID, pellowhost::kActionsPanel, pellowhost::kOutputPanel})
            if (pellowhost::PanelRef panel = panels.FindFirstTabOfType(type); panel && panel->GetHostWidget() == front)
                return type;
        return -2;
    };
    // The Timeline's tab clicked on the tab bar of its group.
    const auto clickTimelineTab = [&] {
        pellowhost::PanelRef timeline = panels.FindFirstTabOfType(tarvel::TarvelTimelinePanel::kID);
        ASSERT_TRUE(timeline);
        QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(timeline->GetHostWidget());
        QTabWidget* tabs = nullptr;
        for (QWidget* up = view; up && !tabs; up = up->parentWidget())
            tabs = qobject_cast<QTabWidget*>(up);
        ASSERT_TRUE(tabs);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i) == view || tabs->widget(i)->isAncestorOf(view))
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
        h.Settle();
    };
    // Actions joins the group, behind the Timeline.
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_F9);
    ASSERT_EQ(selected(), pellowhost::kActionsPanel);
    for (bool floated : {false, true}) {
        if (floated)
            ASSERT_TRUE(h.Timeline());
        for (int round = 0; round < 4; ++round) {
            const bool frames = round % 2 == 1;
            // Actions hidden first (F9 with it in front), or behind.
            const bool hidden = round >= 2;
            SCOPED_TRACE(std::string(floated ? "floated" : "docked") + (frames ? ", a frame clicked" : ", its tab clicked") +
                         (hidden ? ", Actions hidden" : ", Actions behind"));
            if (hidden) {
                ASSERT_EQ(selected(), pellowhost::kActionsPanel);
                h.Key(Qt::Key_F9);
                ASSERT_FALSE(panels.IsPanelShown(pellowhost::kActionsPanel));
            }
            clickTimelineTab();
            ASSERT_EQ(selected(), tarvel::TarvelTimelinePanel::kID);
            if (frames)
                h.ClickFrame(1);
            ASSERT_EQ(selected(), tarvel::TarvelTimelinePanel::kID);
            h.Key(Qt::Key_F9);
            EXPECT_EQ(selected(), pellowhost::kActionsPanel) << "the first F9 shows Actions";
            EXPECT_TRUE(panels.IsPanelShown(pellowhost::kActionsPanel));
        }
    }
}

} // namespace
