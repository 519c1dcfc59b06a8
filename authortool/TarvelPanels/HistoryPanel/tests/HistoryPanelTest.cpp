// The History panel itself: made by the panel host for its id, built from
// its layout (or left empty when the layout lacks a part), the Replay
// button as wide as its caption, the buttons, the flyout menu and the
// rows' context menu.
#include "TarvelPanels/HistoryPanel/tests/HistoryFixture.h"

#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/standin/EmptyPanel.h"

namespace historytest {
namespace {

using HistoryPanelTest = HistoryFixture;

// Swaps the first occurrence only; text is taken by value, so the caller's layout stays intact for
// the next case. When `from` is absent the text comes back unchanged and the test is marked
// failed. Otherwise a reworded layout would let a case run on the unaltered XML.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(HistoryPanelTest, WindowHistoryBuildsThePanelOfItsOwnClass)
{
    tarvel::RegisterHistoryPanel();
    pellowhost::PanelFactory factory;
    pellowhost::PanelRef made = factory.ConstructPanel(pellowhost::kHistoryPanel);
    // The cast is what proves the registration: the factory hands back a general PanelRef, and
    // only a panel of this class gives a non-null pointer.
    auto* history = dynamic_cast<HistoryPanel*>(made.get());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetID(), 487);
    EXPECT_EQ(history->GetName(), u"History");
    EXPECT_EQ(history->GetHelpID(), u"HELPID_PANEL_HISTORY");
    EXPECT_TRUE(pellowhost::PanelFactory::HasPanelClass(pellowhost::kHistoryPanel));
    tarvel::UnregisterHistoryPanel();
    // Assigning to `made` lets go of the first panel, so `history` must not be used from here on.
    // The cast below gives null both for no panel and for a panel of another class, so either
    // outcome passes.
    made = factory.ConstructPanel(pellowhost::kHistoryPanel);
    EXPECT_EQ(dynamic_cast<HistoryPanel*>(made.get()), nullptr);
}

// Without the step list or one of its buttons the panel stays empty, with
// no controller, and its menu does nothing.
TEST_F(HistoryPanelTest, ALayoutWithoutAPartLeavesThePanelEmpty)
{
    // One step in the document gives the Clear command below something it could remove.
    Steps({kMove});
    const std::string layout = HistoryLayout();
    // Two ways to lack a part: the id is not found (first, third and fourth rows), or the id is
    // there but on a control of another class (second and last rows).
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"id=\"historyItemTree\"", "id=\"otherTree\""},
        {"<HistoryItemTree id=\"historyItemTree\"", "<UI_SubView id=\"historyItemTree\""},
        {"id=\"historyBtnReplay\"", "id=\"replay\""},
        {"id=\"historyBtnCopy\"", "id=\"copy\""},
        {"<UI_PictureButton_Kesto id=\"historyBtnSave\"", "<UI_TextButton id=\"historyBtnSave\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        HistoryPanel empty(HistoryPanel::kPanelID, u"History");
        EXPECT_FALSE(empty.BuildControls(Replace(layout, c.from, c.to)));
        EXPECT_EQ(empty.GetController(), nullptr);
        EXPECT_EQ(empty.GetStepList(), nullptr);
        // False alone does not show that nothing happened, since the display mode commands also
        // return false when they take effect. The checks after the loop settle it: no message box
        // was shown and the one step is still there.
        EXPECT_FALSE(empty.DoFlyoutMenuCommand(tarvel::kHistoryClear));
        pellowhost::FlyoutMenu menu;
        empty.PopulateFlyoutMenu(menu);
        EXPECT_FALSE(menu.items.empty());
    }
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(DoneTypes().size(), 1u);
}

TEST_F(HistoryPanelTest, TheReplayButtonIsItsCaptionAndTenWide)
{
    const std::string layout = HistoryLayout();
    float widths[2] = {};
    int i = 0;
    for (const char* caption : {"Play", "Replay the selected steps"}) {
        HistoryPanel built(HistoryPanel::kPanelID, u"History");
        ASSERT_TRUE(built.BuildControls(Replace(layout, "$$$/IDS_HISTORY_REPLAY=Replay", caption)));
        const auto& replay = built.GetReplayButton();
        // Measured with the button's own text and font, so the expected width follows the caption
        // and holds no fixed pixel count.
        const float text = nubraui::controls::MeasureText(replay->GetText(), replay->GetFont()).width;
        EXPECT_FLOAT_EQ(replay->GetFrame().width, text + HistoryPanel::kReplayPadding) << caption;
        widths[i++] = replay->GetFrame().width;
    }
    // Rules out a text measure that gives one width for both captions, which the check in the loop
    // would let through.
    EXPECT_GT(widths[1], widths[0]);
}

TEST_F(HistoryPanelTest, TheButtonsReplayCopyAndSaveTheSelection)
{
    Steps({kRectangle, kMove});
    Build();
    // Rows are numbered from 0 in the order the steps were made: row 0 is the rectangle, row 1 the
    // move.
    Select({1});
    panel->GetReplayButton()->Click();
    // The scene's script runner records each script it is handed, so one entry means one step was
    // replayed. It must be an ASSERT because scripts[0] is read next.
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find("moveSelectionBy"), std::string::npos);
    Select({0});
    panel->GetCopyButton()->UI_UserChangedValue(1);
    std::u16string text;
    ASSERT_TRUE(nubraui::clipboard::GetText(text));
    EXPECT_NE(CString(text).ToUtf8().find("addNewRectangle"), std::string::npos);
}

// The flyout menu is the History menu (the View items on a submenu) with
// the context menu's states, and a separator after it.
TEST_F(HistoryPanelTest, TheFlyoutMenuIsTheHistoryMenuAndSwitchesTheDisplayMode)
{
    Steps({kMove, kNoScript});
    Build();
    // Row 1 is the kNoScript step, which has nothing to replay. That is why Replay, Copy and Save
    // are expected off while Clear History stays on.
    Select({1});
    pellowhost::FlyoutMenu menu;
    panel->PopulateFlyoutMenu(menu);
    std::vector<std::string> shown;
    // A named std::function, because the lambda calls itself for submenus and captures `walk` by
    // reference to do so.
    std::function<void(const std::vector<pellowhost::FlyoutMenu::Item>&, const std::string&)> walk =
        [&](const std::vector<pellowhost::FlyoutMenu::Item>& items, const std::string& indent) {
            for (const auto& item : items) {
                // One line per item: two spaces for each submenu level, "-" for an item without
                // text, then " (off)" if disabled and " (on)" if checked. The checked Default item
                // under View becomes "  Default (on)".
                shown.push_back(indent + (item.text.empty() ? "-" : CString(item.text).ToUtf8()) +
                                (item.enabled ? "" : " (off)") + (item.checked ? " (on)" : ""));
                walk(item.submenu, indent + "  ");
            }
        };
    walk(menu.items, "");
    EXPECT_EQ(shown, (std::vector<std::string>{"Replay Steps (off)", "Copy Steps (off)", "Save As Command... (off)",
                                               "-", "View", "  Default (on)", "  Arguments in Panel",
                                               "  JavaScript in Panel", "  -", "  Arguments in Tooltip",
                                               "  JavaScript in Tooltip", "-", "Clear History", "-"}));
    // The same states in the context menu.
    auto context = tarvel::HistoryPanelTreeController::BuildContextMenu();
    controller->EnableContextMenuItems(*context);
    // Seven top-level items: Replay 0, Copy 1, Save 2, separator 3, View 4, separator 5, Clear 6.
    // The flyout has an eighth, its closing separator.
    ASSERT_EQ(context->GetItemCount(), 7);
    EXPECT_FALSE(context->GetItem(0).enabled);
    EXPECT_TRUE(context->GetItem(6).enabled);
    EXPECT_EQ(context->GetItem(6).commandID, static_cast<int>(tarvel::kHistoryClear));
    ASSERT_NE(context->GetItem(4).submenu, nullptr);
    EXPECT_EQ(context->GetItem(4).commandID, static_cast<int>(tarvel::kHistoryViewMenu));
    EXPECT_TRUE(context->GetItem(4).submenu->GetItem(0).checked);

    const struct {
        unsigned id;
        int mode;
    } cases[] = {{tarvel::kHistoryViewJavaScriptInPanel, 2}, {tarvel::kHistoryViewArgumentsInTooltip, 3},
                 {tarvel::kHistoryViewDefault, 0}};
    for (const auto& c : cases) {
        EXPECT_FALSE(panel->DoFlyoutMenuCommand(c.id));
        EXPECT_EQ(list->GetDisplayMode(), c.mode);
        // The fallback of -1 is no display mode, so a preference that was never written cannot
        // pass for mode 0.
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, -1), c.mode);
    }
}

// A right press on a row selects it and shows the History menu there; the
// item chosen runs.
class MenuAnswer : public nubraui::ui::ContextMenuPresenter {
public:
    // Puts itself in as the presenter and keeps the one before, which the destructor puts back.
    // Nested instances must therefore be destroyed in reverse order, as locals are.
    explicit MenuAnswer(std::int32_t answer) : m_answer(answer)
    {
        m_previous = nubraui::ui::GetContextMenuPresenter();
        nubraui::ui::SetContextMenuPresenter(this);
    }
    ~MenuAnswer() override { nubraui::ui::SetContextMenuPresenter(m_previous); }
    // Displays nothing: it notes what the menu looks like at this moment and returns the fixed
    // answer as the chosen command. The values are copied out because the menu is only lent for
    // the call.
    std::int32_t Present(const orrin::uisupport::Menu& menu, nubraui::ui::UI_Node*, nubraui::ui::PointF) override
    {
        ++shown;
        items = menu.GetItemCount();
        replayEnabled = menu.GetItem(0).enabled;
        return m_answer;
    }
    int shown = 0;
    int items = 0;
    bool replayEnabled = false;

private:
    std::int32_t m_answer;
    nubraui::ui::ContextMenuPresenter* m_previous;
};

TEST_F(HistoryPanelTest, ARightPressSelectsTheRowAndRunsTheChosenItem)
{
    Steps({kRectangle, kMove});
    Build();
    MenuAnswer answer(static_cast<std::int32_t>(tarvel::kHistoryViewArgumentsInPanel));
    // Twelve units below the top of the second row, which starts one row height down, so the press
    // lands on row 1.
    const nubraui::ui::PointF onRow1{60, HistoryItemTree::kRowHeight + 12};
    list->UI_DoMouseEvent(list, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 2, 1, onRow1, 0));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.items, 7);
    // Read while the menu was being presented, so it shows the order of events. The selection
    // check below sees only the end state and would also pass if the row were selected after the
    // menu.
    EXPECT_TRUE(answer.replayEnabled) << "the row was selected first";
    EXPECT_EQ(list->GetSelectedIndexes(), (std::vector<unsigned>{1}));
    EXPECT_EQ(list->GetDisplayMode(), 1);
    // Edit > Undo is counted by the scene, so zero means the press only selected the row and did
    // not step the document back.
    EXPECT_EQ(commands.undos, 0) << "no marker moved";
}

} // namespace
} // namespace historytest
