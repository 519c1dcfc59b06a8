// A node that shows a sub-view of its own kind -- the view of a component
// that draws and handles input itself, such as an embedded player -- inside
// a tree of views. The adapter's view container holds that view by counted
// reference; the adapter hands it its size, drawing, mouse, keys and focus,
// and stands in as the view's peer: the view's invalidations redraw the
// adapter, its focus requests focus the adapter, and it finds the window it
// is shown in through the adapter.
#pragma once

#include <memory>

#include "nubraui/controls/Controls.h"

namespace nubraui::controls {

class UI_OSSubViewAdapter;

// Where the adapter keeps the view it shows.
class UI_OSViewContainer {
public:
    explicit UI_OSViewContainer(UI_OSSubViewAdapter& adapter) : m_adapter(adapter) {}
    // Takes a counted reference to `view` (null: none); the view it held
    // before is let go.
    void SetNativeView(std::shared_ptr<ui::UI_SubView> view);
    ui::UI_SubView* GetNativeView() const { return m_view.get(); }

private:
    UI_OSSubViewAdapter& m_adapter;
    std::shared_ptr<ui::UI_SubView> m_view;
};

class UI_OSSubViewAdapter : public UI_View, private ui::SubViewPeer {
public:
    UI_OSSubViewAdapter();
    ~UI_OSSubViewAdapter() override;
    UI_OSSubViewAdapter(const UI_OSSubViewAdapter&) = delete;
    UI_OSSubViewAdapter& operator=(const UI_OSSubViewAdapter&) = delete;

    UI_OSViewContainer& GetOSViewContainer() { return m_container; }
    // The adapter's frame in its parent; the view gets its size.
    void UI_SetLocalRectF(const ui::RectF& rect);
    void UI_Show(bool show) { SetVisible(show); }

    // ---- the toolkit's calls, passed on to the view
    void UI_SizeChanged() override;
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event) override;
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& event) override;
    bool UI_DoCursor(ui::UI_Node* node, ui::PointF point, uint8_t modifiers) override;
    void UI_FocusChanged(bool gained) override;
    bool UI_WantsKeyboardFocus() override;

private:
    friend class UI_OSViewContainer;
    void Attach(ui::UI_SubView* view);
    void Detach(ui::UI_SubView* view);
    // The nearest peer above the adapter (its own window's side).
    ui::SubViewPeer* HolderPeer() const;

    // ---- ui::SubViewPeer, for the view
    void PeerInvalidate(const ui::RectF* rect) override;
    void PeerUpdateNow() override;
    void PeerInstallTimer(int id, double seconds, bool precise) override;
    void PeerRemoveTimer(int id) override;
    void PeerGainKeyboardFocus() override;
    bool PeerIsShown() const override;
    ui::PointF PeerGlobalToLocal(ui::PointF global) const override;
    ui::PointF PeerGlobalMousePosition() const override;
    void* PeerPlatformWindow() const override;

    UI_OSViewContainer m_container;
};

using UI_OSSubViewAdapterP = std::shared_ptr<UI_OSSubViewAdapter>;

} // namespace nubraui::controls
