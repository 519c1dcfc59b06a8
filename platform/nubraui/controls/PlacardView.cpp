/*
 * Lays out a row of children and scrolls one content view behind a clipped window. The row keeps a
 * running width that is both its frame width and the x of the next child, so children must be
 * added in display order. In the scroll view, the wheel and rectangle requests go through
 * ScrollTo, which limits the position and moves the content's frame by its negative.
 */
#include "nubraui/controls/PlacardView.h"

#include <algorithm>

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

namespace nubraui::controls {

namespace {

drawbot::RectT<float> EdgesOf(const RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace

UI_PlacardView::UI_PlacardView(int, float, int backgroundColor, float height) : m_background(backgroundColor)
{
    SetFrame({0, 0, 0, height});
}

void UI_PlacardView::AddChildWithWidth(UI_ViewP child, float width)
{
    if (!child)
        return;
    RectF frame = child->GetFrame();
    // With widths 40 and 30 and a gap of 10 between them, the second child lands at x 50 and the
    // row ends 80 wide.
    frame.x = m_rowWidth;
    frame.width = width;
    child->SetFrame(frame);
    AppendChild(std::move(child));
    SetRowWidth(m_rowWidth + width);
}

void UI_PlacardView::AddGap(float width)
{
    SetRowWidth(m_rowWidth + width);
}

void UI_PlacardView::DeleteChildren()
{
    while (!GetChildren().empty())
        RemoveChild(GetChildren().back().get());
}

void UI_PlacardView::SetRowWidth(float width)
{
    m_rowWidth = std::max(width, 0.0f);
    RectF frame = GetFrame();
    frame.width = m_rowWidth;
    SetFrame(frame);
}

void UI_PlacardView::UI_Draw(drawbot::Drawbot& drawbot)
{
    // A negative colour index means no background is filled.
    if (m_background >= 0) {
        const RectF r = UI_GetLocalRectF();
        drawbot.FillRect(EdgesOf(r), ui::GetColor(m_background));
    }
    DrawChildren(drawbot);
}

void UI_ContentScrollView::SetContent(UI_ViewP content)
{
    // The old content must be detached before the member that identifies it is overwritten.
    if (m_content)
        RemoveChild(m_content.get());
    m_content = std::move(content);
    if (m_content)
        AppendChild(m_content);
}

void UI_ContentScrollView::ScrollTo(PointF position)
{
    const RectF visible = UI_GetLocalRectF();
    // The floor of 0 keeps the clamp range valid when the content is smaller than the view.
    // Content 500 wide in a 200 wide view gives 300, so a request for 350 stops there.
    const float maxX = std::max(0.0f, m_contentRect.width - visible.width);
    const float maxY = std::max(0.0f, m_contentRect.height - visible.height);
    const PointF clamped{std::clamp(position.x, 0.0f, maxX), std::clamp(position.y, 0.0f, maxY)};
    const bool changed = clamped.x != m_position.x || clamped.y != m_position.y;
    m_position = clamped;
    // The frame is set even when the position is unchanged; only the redraw and the change report
    // depend on a move.
    if (m_content) {
        RectF frame = m_content->GetFrame();
        frame.x = -m_position.x;
        frame.y = -m_position.y;
        m_content->SetFrame(frame);
    }
    if (changed) {
        Redraw();
        ContinueInteractiveChange(0);
    }
}

void UI_ContentScrollView::ScrollRectIntoView(const RectF& rect)
{
    const RectF visible = UI_GetLocalRectF();
    PointF to = m_position;
    if (rect.x + rect.width > to.x + visible.width)
        to.x = rect.x + rect.width - visible.width;
    // Tested after the far edge so that the near edge wins for a rectangle wider than the view.
    if (rect.x < to.x)
        to.x = rect.x;
    if (rect.y + rect.height > to.y + visible.height)
        to.y = rect.y + rect.height - visible.height;
    if (rect.y < to.y)
        to.y = rect.y;
    ScrollTo(to);
}

std::pair<float, float> UI_ContentScrollView::GetHorizontalValue() const
{
    const RectF visible = UI_GetLocalRectF();
    return {m_position.x, m_position.x + visible.width};
}

void UI_ContentScrollView::UI_Draw(drawbot::Drawbot& drawbot)
{
    drawbot.SaveState();
    drawbot.ClipToRect(EdgesOf(UI_GetLocalRectF()));
    DrawChildren(drawbot);
    drawbot.RestoreState();
}

bool UI_ContentScrollView::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (mouse.GetAction() == ui::MouseEvent::kWheel && mouse.GetWheelDelta() != 0) {
        // A delta of 120 scrolls 18 units, and a positive one lowers the position.
        const float step = static_cast<float>(mouse.GetWheelDelta()) / 120.0f * 18.0f;
        if (mouse.IsHorizontalWheel() || m_contentRect.height <= UI_GetLocalRectF().height)
            ScrollTo({m_position.x - step, m_position.y});
        else
            ScrollTo({m_position.x, m_position.y - step});
        return true;
    }
    return DispatchMouseToChild(mouse);
}

} // namespace nubraui::controls
