#include "nubraui/ui/SubView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace nubraui::ui;

namespace {

// A sub-view that logs the events it is offered.
class LoggingView : public UI_SubView {
public:
    LoggingView(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    bool UI_DoMouseEvent(UI_Node*, const MouseEvent& e) override
    {
        m_log.push_back(m_name + " mouse " + std::to_string(e.GetAction()));
        return true;
    }
    bool UI_DoKeyboardEvent(UI_Node*, const KeyboardEvent& e) override
    {
        m_log.push_back(m_name + " key " + std::to_string(e.GetKeyCode()));
        return true;
    }
    bool UI_DoPreKeyboardEvent(UI_Node*, const KeyboardEvent& e) override
    {
        m_log.push_back(m_name + " pre " + std::to_string(e.GetKeyCode()));
        return consumeInFilter;
    }
    bool UI_DoTimerNotify(int id) override
    {
        m_log.push_back(m_name + " timer " + std::to_string(id));
        return true;
    }
    bool consumeInFilter = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class LogCapture : public InputCapture {
public:
    LogCapture(UI_Node* node, const MouseEvent& press, std::vector<std::string>& log) : InputCapture(node, press), m_log(log)
    {
    }
    void End() override { m_log.push_back(HasBeenCancelled() ? "capture cancelled" : "capture ended"); }
    bool DoMouseEvent(const MouseEvent& e) override
    {
        m_log.push_back("capture mouse " + std::to_string(e.GetAction()));
        return true;
    }
    bool DoKeyboardEvent(const KeyboardEvent& e) override
    {
        m_log.push_back("capture key " + std::to_string(e.GetKeyCode()));
        return true;
    }

private:
    std::vector<std::string>& m_log;
};

KeyboardEvent KeyDown(int16_t code) { return KeyboardEvent(KeyboardEvent::kPress, 0, code, false); }
MouseEvent Mouse(int action) { return MouseEvent(action, 1, 1, {5, 5}, 0); }

class SubViewTest : public ::testing::Test {
protected:
    void TearDown() override { UI_NodeManager::Get(true)->EndInputCapture(true); }
    std::vector<std::string> log;
};

TEST_F(SubViewTest, KeysReachShownFiltersOnceThenTheFocusedView)
{
    LoggingView shownTab("a", log), hiddenTab("b", log), focus("f", log);
    shownTab.UI_RegisterKeyboardFilter(true);
    hiddenTab.UI_RegisterKeyboardFilter(true);
    hiddenTab.UI_SetShown(false);
    focus.UI_GainKeyboardFocus(2);
    ASSERT_TRUE(focus.UI_HasKeyboardFocus());

    EXPECT_TRUE(UI_SubView::UI_DispatchKeyboardEvent(UI_SubView::UI_GetKeyboardFocus(), KeyDown(5)));
    EXPECT_EQ(log, (std::vector<std::string>{"a pre 5", "f key 5"}));

    log.clear();
    shownTab.consumeInFilter = true;
    EXPECT_TRUE(UI_SubView::UI_DispatchKeyboardEvent(&focus, KeyDown(5)));
    EXPECT_EQ(log, (std::vector<std::string>{"a pre 5"}));

    // A filter that goes away is offered nothing more.
    log.clear();
    {
        LoggingView gone("g", log);
        gone.UI_RegisterKeyboardFilter(true);
    }
    shownTab.UI_RegisterKeyboardFilter(false);
    EXPECT_TRUE(UI_SubView::UI_DispatchKeyboardEvent(&focus, KeyDown(7)));
    EXPECT_EQ(log, (std::vector<std::string>{"f key 7"}));
    hiddenTab.UI_RegisterKeyboardFilter(false);
}

TEST_F(SubViewTest, CaptureOwnsTheMouseUntilReleaseAndEscapeCancelsIt)
{
    LoggingView view("v", log);
    EXPECT_TRUE(view.UI_DispatchMouseEvent(Mouse(MouseEvent::kPress)));
    UI_NodeManager::Get(true)->BeginInputCapture(std::make_shared<LogCapture>(&view, Mouse(MouseEvent::kPress), log));
    view.UI_DispatchMouseEvent(Mouse(MouseEvent::kMove));
    EXPECT_TRUE(UI_SubView::UI_DispatchKeyboardEvent(&view, KeyDown(7)));
    EXPECT_TRUE(UI_SubView::UI_DispatchKeyboardEvent(&view, KeyDown(53)));
    EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
    view.UI_DispatchMouseEvent(Mouse(MouseEvent::kRelease));
    EXPECT_EQ(log, (std::vector<std::string>{"v mouse 1", "capture mouse 3", "capture key 7", "capture cancelled",
                                             "v mouse 2"}));

    // The release of the capture's button ends it as completed.
    log.clear();
    UI_NodeManager::Get(true)->BeginInputCapture(std::make_shared<LogCapture>(&view, Mouse(MouseEvent::kPress), log));
    view.UI_DispatchMouseEvent(Mouse(MouseEvent::kRelease));
    EXPECT_EQ(log, (std::vector<std::string>{"capture mouse 2", "capture ended"}));
}

TEST_F(SubViewTest, CaptureOfAViewThatGoesAwayIsCancelled)
{
    auto view = std::make_unique<LoggingView>("v", log);
    UI_NodeManager::Get(true)->BeginInputCapture(
        std::make_shared<LogCapture>(view.get(), Mouse(MouseEvent::kPress), log));
    view.reset();
    EXPECT_EQ(UI_NodeManager::Get(true)->GetInputCapture(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"capture cancelled"}));
}

TEST_F(SubViewTest, TimersAreKeptPerIdAndOnlyInstalledOnesFire)
{
    LoggingView view("v", log);
    view.UI_InstallTimer(1.0 / 12, 3);
    view.UI_InstallTimer(0.5, 4, false);
    view.UI_InstallTimer(1.0 / 24, 3);
    EXPECT_DOUBLE_EQ(view.UI_GetTimerInterval(3), 1.0 / 24);
    EXPECT_EQ(view.UI_GetTimerInstallCount(3), 2);
    view.UI_RemoveTimer(4, true);
    EXPECT_LT(view.UI_GetTimerInterval(4), 0);
    view.UI_FireTimer(3);
    view.UI_FireTimer(4);
    view.UI_FireTimer(9);
    EXPECT_EQ(log, (std::vector<std::string>{"v timer 3"}));
}

// A timer installed before the view has its peer (a layout's control set
// up before its window is made) runs once the peer comes; a removed one
// does not.
TEST_F(SubViewTest, TimersInstalledBeforeThePeerRunOnIt)
{
    struct Peer : SubViewPeer {
        std::vector<std::string> installed;
        void PeerInvalidate(const RectF*) override {}
        void PeerUpdateNow() override {}
        void PeerInstallTimer(int id, double seconds, bool precise) override
        {
            installed.push_back(std::to_string(id) + " " + std::to_string(seconds) + (precise ? " precise" : ""));
        }
        void PeerRemoveTimer(int) override {}
        void PeerGainKeyboardFocus() override {}
        bool PeerIsShown() const override { return true; }
        PointF PeerGlobalToLocal(PointF global) const override { return global; }
        PointF PeerGlobalMousePosition() const override { return {}; }
    } peer;
    LoggingView view("v", log);
    view.UI_InstallTimer(0.25, 7);
    view.UI_InstallTimer(0.5, 8, false);
    view.UI_InstallTimer(1, 9);
    view.UI_RemoveTimer(9);
    view.UI_SetPeer(&peer);
    EXPECT_EQ(peer.installed, (std::vector<std::string>{"7 0.250000 precise", "8 0.500000"}));
    view.UI_SetPeer(nullptr);
}

TEST_F(SubViewTest, InvalidAreaGrowsUntilPaintedAndScrollViewsClamp)
{
    LoggingView view("v", log);
    view.UI_SetSize(200, 100);
    const RectF a{10, 10, 5, 5}, b{40, 20, 10, 30};
    view.UI_Invalidate(&a);
    view.UI_Invalidate(&b);
    const RectF inval = view.UI_GetInvalidRect();
    EXPECT_EQ(inval.x, 10);
    EXPECT_EQ(inval.y, 10);
    EXPECT_EQ(inval.width, 40);
    EXPECT_EQ(inval.height, 40);
    view.UI_UpdateNow();
    EXPECT_EQ(view.UI_GetInvalidRect().width, 0);

    UI_ScrollView scroll;
    scroll.UI_SetSize(100, 50);
    scroll.SetContent(&view);
    EXPECT_EQ(view.UI_GetScrollViewAncestor(), &scroll);
    scroll.SetContentSize({300, 80});
    struct Case {
        PointF to;
        PointF expected;
    } cases[] = {{{50, 10}, {50, 10}}, {{-5, -5}, {0, 0}}, {{1000, 1000}, {200, 30}}};
    for (const Case& c : cases) {
        scroll.ScrollTo(c.to);
        EXPECT_EQ(scroll.GetScrollPosition().x, c.expected.x);
        EXPECT_EQ(scroll.GetScrollPosition().y, c.expected.y);
    }
    // Smaller content can be placed within the visible area.
    scroll.SetContentSize({60, 20});
    struct SmallCase {
        PointF to;
        PointF expected;
    } small[] = {{{-20, -15}, {-20, -15}}, {{-100, 5}, {-40, 0}}};
    for (const SmallCase& c : small) {
        scroll.ScrollTo(c.to);
        EXPECT_EQ(scroll.GetScrollPosition().x, c.expected.x);
        EXPECT_EQ(scroll.GetScrollPosition().y, c.expected.y);
    }
    scroll.SetContent(nullptr);
    EXPECT_EQ(view.UI_GetScrollViewAncestor(), nullptr);
}

} // namespace

namespace {
// A sub-view that takes the focus from Tab unless told not to.
class FocusView : public UI_SubView {
public:
    bool UI_WantsKeyboardFocus() override { return wants; }
    bool UI_WantsKeyboardFocusFromAdvance() override { return wants && fromTab; }
    bool UI_TakesKeyboardFocus(int reason) override { return takes && reason != 0; }
    bool wants = true;
    bool fromTab = true;
    bool takes = true;
};
} // namespace

TEST(SubViewFocusAdvance, TabMovesTheFocusInTheOrderTheViewsWereMade)
{
    FocusView root, a, skipped, refusing, b, elsewhere;
    for (FocusView* v : {&a, &skipped, &refusing, &b})
        v->UI_SetParent(&root);
    root.wants = false;
    skipped.wants = false;
    refusing.takes = false;
    const KeyboardEvent tab(KeyboardEvent::kPress, u'\t', kKeyTab, false);
    const KeyboardEvent backTab(KeyboardEvent::kPress, u'\t', kKeyTab, false, false, kModShift);

    a.UI_GainKeyboardFocus(2);
    // Only Tab presses, and only from the sub-view that has the focus.
    EXPECT_FALSE(UI_DoAdvanceKeyboardFocus(&b, tab));
    EXPECT_FALSE(UI_DoAdvanceKeyboardFocus(&a, KeyboardEvent(KeyboardEvent::kRelease, u'\t', kKeyTab, false)));
    EXPECT_FALSE(UI_DoAdvanceKeyboardFocus(&a, KeyboardEvent(KeyboardEvent::kPress, u'a', 0, true)));
    EXPECT_TRUE(a.UI_HasKeyboardFocus());

    // Passes over what does not want or refuses the focus, and what lies
    // under another outermost view; wraps round at the end.
    EXPECT_TRUE(UI_DoAdvanceKeyboardFocus(&a, tab));
    EXPECT_TRUE(b.UI_HasKeyboardFocus());
    EXPECT_EQ(UI_SubView::UI_GetFocusReason(), 1);
    EXPECT_TRUE(UI_DoAdvanceKeyboardFocus(&b, tab));
    EXPECT_TRUE(a.UI_HasKeyboardFocus());
    EXPECT_TRUE(UI_DoAdvanceKeyboardFocus(&a, backTab));
    EXPECT_TRUE(b.UI_HasKeyboardFocus());

    // Nothing else to go to: the focus stays, the key is not taken.
    b.wants = false;
    a.wants = false;
    EXPECT_FALSE(UI_DoAdvanceKeyboardFocus(&b, tab));
    EXPECT_TRUE(b.UI_HasKeyboardFocus());
    b.UI_LoseKeyboardFocus();
    EXPECT_FALSE(elsewhere.UI_HasKeyboardFocus());
}

// A view that wants the focus but not from Tab is passed over both ways,
// and still takes it when given directly (a click).
TEST(SubViewFocusAdvance, AViewNotWantingTheFocusFromTabIsPassedOver)
{
    FocusView root, a, tree, b;
    for (FocusView* v : {&a, &tree, &b})
        v->UI_SetParent(&root);
    root.wants = false;
    tree.fromTab = false;
    const KeyboardEvent tab(KeyboardEvent::kPress, u'\t', kKeyTab, false);
    const KeyboardEvent backTab(KeyboardEvent::kPress, u'\t', kKeyTab, false, false, kModShift);
    a.UI_GainKeyboardFocus(2);
    EXPECT_TRUE(UI_DoAdvanceKeyboardFocus(&a, tab));
    EXPECT_TRUE(b.UI_HasKeyboardFocus());
    EXPECT_TRUE(UI_DoAdvanceKeyboardFocus(&b, backTab));
    EXPECT_TRUE(a.UI_HasKeyboardFocus());
    tree.UI_GainKeyboardFocus(2);
    EXPECT_TRUE(tree.UI_HasKeyboardFocus());
    // From the tree itself Tab goes on to the next view.
    EXPECT_TRUE(UI_DoAdvanceKeyboardFocus(&tree, tab));
    EXPECT_TRUE(b.UI_HasKeyboardFocus());
    b.UI_LoseKeyboardFocus();
}

namespace {
// Counts what it hears of the views inside it taking the focus.
class OuterView : public FocusView {
public:
    void UI_DescendantFocusGained(UI_SubView* descendant) override { heard.push_back(descendant); }
    std::vector<UI_SubView*> heard;
};
} // namespace

// Every enclosing view hears of a view inside it taking the focus, also when
// that view had it already (a native control taking its window's focus back);
// a view that refuses the focus tells nobody.
TEST(SubViewFocusAdvance, EnclosingViewsHearOfTheFocusInsideThem)
{
    OuterView outer, middle;
    FocusView inner, refusing;
    middle.UI_SetParent(&outer);
    inner.UI_SetParent(&middle);
    refusing.UI_SetParent(&middle);
    refusing.takes = false;
    inner.UI_GainKeyboardFocus(2);
    EXPECT_EQ(outer.heard, (std::vector<UI_SubView*>{&inner}));
    EXPECT_EQ(middle.heard, (std::vector<UI_SubView*>{&inner}));
    inner.UI_GainKeyboardFocus(2);
    EXPECT_EQ(outer.heard.size(), 2u) << "told again while it keeps the focus";
    refusing.UI_GainKeyboardFocus(2);
    EXPECT_EQ(outer.heard.size(), 2u);
    inner.UI_LoseKeyboardFocus();
}

namespace {
// The screen side of a sub-view, counting the times it is asked for the
// window's focus.
struct FocusCountingPeer : SubViewPeer {
    void PeerInvalidate(const RectF*) override {}
    void PeerUpdateNow() override {}
    void PeerInstallTimer(int, double, bool) override {}
    void PeerRemoveTimer(int) override {}
    void PeerGainKeyboardFocus() override { ++focusRequests; }
    bool PeerIsShown() const override { return true; }
    PointF PeerGlobalToLocal(PointF global) const override { return global; }
    PointF PeerGlobalMousePosition() const override { return {}; }
    int focusRequests = 0;
};
} // namespace

// A sub-view that has the focus already still brings its widget the
// window's focus when asked again: the widget may have lost it meanwhile
// (to a button or a radio button clicked), or never have got it (asked
// while disabled).
TEST(SubViewFocus, AskingAgainBringsTheWidgetTheWindowsFocus)
{
    FocusView root, field;
    field.UI_SetParent(&root);
    FocusCountingPeer peer;
    field.UI_SetPeer(&peer);
    field.UI_GainKeyboardFocus(2);
    ASSERT_TRUE(field.UI_HasKeyboardFocus());
    EXPECT_EQ(peer.focusRequests, 1);
    field.UI_GainKeyboardFocus(2);
    EXPECT_TRUE(field.UI_HasKeyboardFocus());
    EXPECT_EQ(peer.focusRequests, 2);
    field.UI_SetPeer(nullptr);
}
