/*
 * Passes calls both ways between a tree of views and one held sub-view. SetNativeView swaps the
 * view, with Attach making the adapter its parent and peer and Detach undoing that. Size, drawing,
 * input and focus go down to the held view, and input is declined when there is none. The view's
 * peer calls go up: redraw and focus requests become the adapter's own, while window questions go
 * to the peer that HolderPeer finds.
 */
#include "nubraui/controls/SubViewAdapter.h"

namespace nubraui::controls {

void UI_OSViewContainer::SetNativeView(std::shared_ptr<ui::UI_SubView> view)
{
    // Setting the held view again must not reach Detach, which would take its keyboard focus away.
    if (view == m_view)
        return;
    // The old view is detached while m_view still holds it, because the assignment below may drop
    // the last reference.
    if (m_view)
        m_adapter.Detach(m_view.get());
    m_view = std::move(view);
    if (m_view)
        m_adapter.Attach(m_view.get());
}

UI_OSSubViewAdapter::UI_OSSubViewAdapter() : m_container(*this)
{
    SetWantsKeyboardFocus(true);
}

UI_OSSubViewAdapter::~UI_OSSubViewAdapter()
{
    // Someone else may still hold the view, so it has to lose its parent and peer pointers to this
    // adapter before the adapter goes.
    m_container.SetNativeView(nullptr);
}

void UI_OSSubViewAdapter::Attach(ui::UI_SubView* view)
{
    view->UI_SetParent(this);
    view->UI_SetPeer(this);
    view->UI_SetScaleFactor(GetViewScaleFactor());
    const RectF frame = GetFrame();
    view->UI_SetSize(frame.width, frame.height);
    Redraw();
}

void UI_OSSubViewAdapter::Detach(ui::UI_SubView* view)
{
    // Focus is given up first, while the view still has its parent and peer.
    if (view->UI_HasKeyboardFocus())
        view->UI_LoseKeyboardFocus();
    view->UI_SetPeer(nullptr);
    view->UI_SetParent(nullptr);
}

void UI_OSSubViewAdapter::UI_SetLocalRectF(const ui::RectF& rect)
{
    SetFrame({rect.x, rect.y, rect.width, rect.height});
}

void UI_OSSubViewAdapter::UI_SizeChanged()
{
    if (ui::UI_SubView* view = m_container.GetNativeView()) {
        const RectF frame = GetFrame();
        view->UI_SetSize(frame.width, frame.height);
    }
}

void UI_OSSubViewAdapter::UI_Draw(drawbot::Drawbot& drawbot)
{
    ui::UI_SubView* view = m_container.GetNativeView();
    if (!view || !IsVisible())
        return;
    // Set before each paint, so a scale that changed since Attach reaches the view.
    view->UI_SetScaleFactor(GetViewScaleFactor());
    view->UI_Paint(drawbot, view->UI_GetLocalRectF());
}

bool UI_OSSubViewAdapter::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event)
{
    ui::UI_SubView* view = m_container.GetNativeView();
    return view && view->UI_DoMouseEvent(view, event);
}

bool UI_OSSubViewAdapter::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& event)
{
    ui::UI_SubView* view = m_container.GetNativeView();
    return view && view->UI_DoKeyboardEvent(view, event);
}

bool UI_OSSubViewAdapter::UI_DoCursor(ui::UI_Node*, ui::PointF point, uint8_t modifiers)
{
    ui::UI_SubView* view = m_container.GetNativeView();
    return view && view->UI_DoCursor(view, point, modifiers);
}

void UI_OSSubViewAdapter::UI_FocusChanged(bool gained)
{
    if (ui::UI_SubView* view = m_container.GetNativeView())
        view->UI_FocusChanged(gained);
}

bool UI_OSSubViewAdapter::UI_WantsKeyboardFocus()
{
    ui::UI_SubView* view = m_container.GetNativeView();
    return view && IsEnabled() && view->UI_WantsKeyboardFocus();
}

ui::SubViewPeer* UI_OSSubViewAdapter::HolderPeer() const
{
    const ui::UI_SubView* node = this;
    // Climbs the view parents first, remembering the outermost one in node, then goes on from
    // there through the plain node parents. The first peer met wins, and null means the tree hangs
    // in no window.
    for (const UI_View* view = this; view; view = view->GetParentView()) {
        node = view;
        if (view->UI_GetPeer())
            return view->UI_GetPeer();
    }
    for (node = node->UI_GetParent(); node; node = node->UI_GetParent())
        if (node->UI_GetPeer())
            return node->UI_GetPeer();
    return nullptr;
}

void UI_OSSubViewAdapter::PeerInvalidate(const ui::RectF*)
{
    Redraw();
}

void UI_OSSubViewAdapter::PeerUpdateNow()
{
    if (ui::SubViewPeer* peer = HolderPeer())
        peer->PeerUpdateNow();
}

// The view keeps its own record of its timers; a view shown through an
// adapter is driven by its holder's drawing, not by timers of its own.
void UI_OSSubViewAdapter::PeerInstallTimer(int, double, bool) {}

void UI_OSSubViewAdapter::PeerRemoveTimer(int) {}

void UI_OSSubViewAdapter::PeerGainKeyboardFocus()
{
    UI_GainKeyboardFocus();
}

bool UI_OSSubViewAdapter::PeerIsShown() const
{
    const ui::SubViewPeer* peer = HolderPeer();
    // Without a holder peer, visibility in the tree decides alone.
    return IsVisibleInTree() && (!peer || peer->PeerIsShown());
}

ui::PointF UI_OSSubViewAdapter::PeerGlobalToLocal(ui::PointF global) const
{
    // The holder's peer places the outermost view; the adapter lies at its
    // root frame inside it.
    const ui::SubViewPeer* peer = HolderPeer();
    const ui::PointF inHolder = peer ? peer->PeerGlobalToLocal(global) : global;
    // A holder point of (50, 50) with the adapter's root frame at (40, 30) becomes (10, 20) for
    // the view.
    const RectF root = GetRootFrame();
    return {inHolder.x - root.x, inHolder.y - root.y};
}

ui::PointF UI_OSSubViewAdapter::PeerGlobalMousePosition() const
{
    const ui::SubViewPeer* peer = HolderPeer();
    return peer ? peer->PeerGlobalMousePosition() : ui::PointF{};
}

void* UI_OSSubViewAdapter::PeerPlatformWindow() const
{
    const ui::SubViewPeer* peer = HolderPeer();
    return peer ? peer->PeerPlatformWindow() : nullptr;
}

} // namespace nubraui::controls
