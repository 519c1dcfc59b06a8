// The sub-view adapter: the view it holds follows its frame, draws where the
// adapter is drawn, gets its input and focus, and redraws the adapter when
// it invalidates itself; letting the view go detaches it.
#include "nubraui/controls/SubViewAdapter.h"
#include "nubraui/drawbot/RasterDrawbot.h"

#include <gtest/gtest.h>

using namespace nubraui;
using namespace nubraui::controls;

namespace {

// A view that fills itself red and counts what reaches it.
class RedView : public ui::UI_SubView {
public:
    void UI_Draw(drawbot::Drawbot& drawbot) override
    {
        const ui::RectF local = UI_GetLocalRectF();
        drawbot.FillRect({0, 0, local.width, local.height}, {1, 0, 0, 1});
        ++draws;
    }
    bool UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event) override
    {
        lastMouse = event.GetPosition();
        return true;
    }
    bool UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent&) override { return ++keys, true; }
    bool UI_WantsKeyboardFocus() override { return true; }
    void UI_FocusChanged(bool gained) override { focused = gained; }
    int draws = 0, keys = 0;
    bool focused = false;
    ui::PointF lastMouse{-1, -1};
};

// An outermost view that counts how often it was asked to repaint.
class Holder : public UI_View, public ui::SubViewPeer {
public:
    Holder() { UI_SetPeer(this); }
    ~Holder() override { UI_SetPeer(nullptr); }
    void PeerInvalidate(const ui::RectF*) override { ++invalidations; }
    void PeerUpdateNow() override {}
    void PeerInstallTimer(int, double, bool) override {}
    void PeerRemoveTimer(int) override {}
    void PeerGainKeyboardFocus() override {}
    bool PeerIsShown() const override { return true; }
    ui::PointF PeerGlobalToLocal(ui::PointF global) const override { return {global.x - 100, global.y - 50}; }
    ui::PointF PeerGlobalMousePosition() const override { return {}; }
    void* PeerPlatformWindow() const override { return const_cast<Holder*>(this); }
    int invalidations = 0;
};

TEST(SubViewAdapter, TheViewFollowsTheFrameDrawsAndTakesInputThroughTheAdapter)
{
    auto holder = std::make_shared<Holder>();
    holder->SetFrame({0, 0, 200, 100});
    auto adapter = std::make_shared<UI_OSSubViewAdapter>();
    holder->AppendChild(adapter);
    auto view = std::make_shared<RedView>();
    adapter->GetOSViewContainer().SetNativeView(view);
    adapter->UI_SetLocalRectF({20, 10, 60, 30});
    EXPECT_EQ(view->UI_GetLocalRectF().width, 60);
    EXPECT_EQ(view->UI_GetLocalRectF().height, 30);
    EXPECT_EQ(view->UI_GetParent(), adapter.get());

    drawbot::RasterDrawbot surface(200, 100, 0xFFFFFFFF);
    holder->DrawChildren(surface);
    EXPECT_EQ(view->draws, 1);
    EXPECT_EQ(surface.Pixel(21, 11), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(79, 39), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(81, 11), 0xFFFFFFFFu) << "nothing outside the adapter's frame";
    // Hidden, nothing is drawn.
    adapter->UI_Show(false);
    drawbot::RasterDrawbot hidden(200, 100, 0xFFFFFFFF);
    holder->DrawChildren(hidden);
    EXPECT_EQ(hidden.Pixel(21, 11), 0xFFFFFFFFu);
    adapter->UI_Show(true);

    EXPECT_TRUE(adapter->UI_DoMouseEvent(adapter.get(), ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {5, 6}, 0)));
    EXPECT_EQ(view->lastMouse.x, 5);
    EXPECT_EQ(view->lastMouse.y, 6);
    EXPECT_TRUE(adapter->UI_DoKeyboardEvent(adapter.get(), ui::KeyboardEvent()));
    EXPECT_EQ(view->keys, 1);
    EXPECT_TRUE(adapter->UI_WantsKeyboardFocus());
    adapter->UI_FocusChanged(true);
    EXPECT_TRUE(view->focused);

    // The view's own invalidation repaints its holder; its window and
    // positions are the holder's, less the adapter's place in it.
    const int before = holder->invalidations;
    view->UI_Invalidate();
    EXPECT_GT(holder->invalidations, before);
    ASSERT_NE(view->UI_GetPeer(), nullptr);
    EXPECT_EQ(view->UI_GetPeer()->PeerPlatformWindow(), holder.get());
    const ui::PointF local = view->UI_GetPeer()->PeerGlobalToLocal({130, 70});
    EXPECT_EQ(local.x, 10);
    EXPECT_EQ(local.y, 10);
    EXPECT_TRUE(view->UI_GetPeer()->PeerIsShown());

    // Let go, the view is detached and the adapter draws and takes nothing.
    adapter->GetOSViewContainer().SetNativeView(nullptr);
    EXPECT_EQ(view->UI_GetPeer(), nullptr);
    EXPECT_EQ(view->UI_GetParent(), nullptr);
    EXPECT_FALSE(adapter->UI_DoMouseEvent(adapter.get(), ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {5, 6}, 0)));
    EXPECT_FALSE(adapter->UI_WantsKeyboardFocus());
}

TEST(SubViewAdapter, TheContainerKeepsTheViewAliveUntilTheAdapterGoes)
{
    std::weak_ptr<RedView> watched;
    {
        auto adapter = std::make_shared<UI_OSSubViewAdapter>();
        auto view = std::make_shared<RedView>();
        watched = view;
        adapter->GetOSViewContainer().SetNativeView(std::move(view));
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
}

} // namespace
