/*
 * Shows a player view inside a dialog through a pair of objects: a view that draws the movie and a
 * node in the dialog's content that passes on size, drawing, input and focus. The two hold raw
 * pointers to each other, set by the object that owns the view and cut in its destructor, since
 * the node is shared and may outlive it. Redraws run the other way, from player to view to node.
 * The dialog control reaches this through a maker function that InstallDialogMovies registers.
 */
#include "ui/swfviewer/DialogMovie.h"

#include <stdexcept>

#include "ui/swfviewer/PlayerView.h"

namespace kestopro::swfviewer {

namespace {

class DialogMovieNode;

// The player view, redrawn through the node that shows it.
class DialogMoviePlayerView : public PlayerView {
public:
    DialogMoviePlayerView() : PlayerView(false) {}
    void SetNode(DialogMovieNode* node) { m_node = node; }
    void InvalidateViewArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    // The window of the node that shows the view (a player that lays its
    // own window over the view's needs it).
    void* GetPlatformWindow(bool) override;

private:
    DialogMovieNode* m_node = nullptr;
};

class DialogMovieNode : public nubraui::controls::UI_View {
public:
    explicit DialogMovieNode(DialogMoviePlayerView& view) : m_view(&view)
    {
        SetNodeID(PlayerView::kNodeID);
        SetWantsKeyboardFocus(true);
    }
    // The view is gone (the dialog's content may keep the node a moment
    // longer): the node shows and passes on nothing.
    void Detach() { m_view = nullptr; }
    void UI_SizeChanged() override
    {
        if (!m_view)
            return;
        const nubraui::ui::RectF frame = GetFrame();
        m_view->UI_SetSize(frame.width, frame.height);
    }
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override
    {
        if (!m_view)
            return;
        // Set before the drawing itself, so a node whose scale factor has changed since the last
        // draw is drawn at the new one.
        m_view->UI_SetScaleFactor(GetViewScaleFactor());
        m_view->UI_Draw(drawbot);
    }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        return m_view && m_view->UI_DoMouseEvent(m_view, event);
    }
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent& event) override
    {
        return m_view && m_view->UI_DoKeyboardEvent(m_view, event);
    }
    void UI_FocusChanged(bool gained) override
    {
        if (m_view)
            m_view->UI_FocusChanged(gained);
    }

private:
    DialogMoviePlayerView* m_view;
};

void DialogMoviePlayerView::InvalidateViewArea(std::int32_t x, std::int32_t y, std::int32_t width,
                                               std::int32_t height)
{
    // The base view gets the area first; the node is then redrawn without one, since Redraw takes
    // no area. With no node set, as during teardown, only the base call runs.
    PlayerView::InvalidateViewArea(x, y, width, height);
    if (m_node)
        m_node->Redraw();
}

void* DialogMoviePlayerView::GetPlatformWindow(bool)
{
    // Null while no node is set or the node has no peer.
    return m_node && m_node->UI_GetPeer() ? m_node->UI_GetPeer()->PeerPlatformWindow() : nullptr;
}

class DialogPlayerViewOfPlayer : public DialogPlayerView {
public:
    DialogPlayerViewOfPlayer() : m_view(std::make_unique<DialogMoviePlayerView>())
    {
        m_node = std::make_shared<DialogMovieNode>(*m_view);
        m_view->SetNode(m_node.get());
    }
    ~DialogPlayerViewOfPlayer() override
    {
        // Both links are cut before any member is destroyed. Someone still holding the node from
        // GetNode can then call it without reaching a dead view, and a late invalidation from the
        // dying view no longer reaches the node.
        m_view->SetNode(nullptr);
        m_node->Detach();
    }
    nubraui::controls::UI_ViewP GetNode() override { return m_node; }
    PlayerInstance* GetPlayerInstance() override { return m_view->GetPlayerInstance(); }
    void SetPlayerType(int type) override
    {
        // Without a player instance the type is dropped, not kept for a later one.
        if (KestoPlayerInstance* instance = m_view->GetPlayerInstance())
            instance->SetPlayerType(static_cast<QXPlayerType>(type));
    }
    void SetDoNotDisplayWaterMark(bool off) override
    {
        if (KestoPlayerInstance* instance = m_view->GetPlayerInstance())
            instance->QXP_SetDoNotDisplayWaterMark(off);
    }
    void LoadFromDisk(const CString& path) override
    {
        KestoPlayerInstance* instance = m_view->GetPlayerInstance();
        // A missing player and a failed load both end in the exception, so a plain return means
        // that a movie was loaded.
        if (!instance || instance->LoadFromDisk(path.Str(), true) == 0)
            throw std::runtime_error("the movie did not load");
    }
    bool GetMovieBounds(int& width, int& height) override
    {
        KestoPlayerInstance* instance = m_view->GetPlayerInstance();
        // Locals take the player's answer, so the caller's width and height stay untouched when
        // false is returned.
        std::int32_t w = 0, h = 0;
        if (!instance || !instance->QXP_GetMovieBounds(w, h))
            return false;
        width = w;
        height = h;
        return true;
    }
    bool IsConfigurationMovie(const CString& path) const override
    {
        return KestoPlayerInstance::IsConfigurationMovie(path.Str());
    }
    void SetLocalRect(const nubraui::ui::RectF& rect) override
    {
        m_node->SetFrame({rect.x, rect.y, rect.width, rect.height});
        m_view->UI_SetSize(rect.width, rect.height);
    }
    void Show() override
    {
        m_node->SetVisible(true);
        m_node->Redraw();
    }
    void GainKeyboardFocus(int reason) override { m_node->UI_GainKeyboardFocus(reason); }

private:
    // The view goes after the node that shows it.
    std::unique_ptr<DialogMoviePlayerView> m_view;
    std::shared_ptr<DialogMovieNode> m_node;
};

} // namespace

std::unique_ptr<DialogPlayerView> MakeDialogPlayerView()
{
    // A std::exception raised while the view or its node is built ends here and becomes null;
    // anything else passes through to the caller.
    try {
        return std::make_unique<DialogPlayerViewOfPlayer>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void InstallDialogMovies()
{
    CSwfControl::SetPlayerViewMaker(&MakeDialogPlayerView);
}

} // namespace kestopro::swfviewer
