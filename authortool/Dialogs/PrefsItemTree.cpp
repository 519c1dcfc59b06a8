/*
 * Draws a flat list with full-width rows and tracks the row under the pointer. A mouse move looks
 * the row up with FindRowAt and keeps it in m_hover; DrawRow later compares the row it is given
 * with m_hover to choose the fill. Hit testing and drawing both work in content coordinates, so
 * both add the offset of the viewed rectangle.
 */
#include "Dialogs/PrefsItemTree.h"

#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"

namespace tarvel::dialogs {

using nubraui::controls::PointF;
using nubraui::controls::RectF;
using nubraui::drawbot::ColorRGBA;

namespace {

// Theme colours of the list: the selected row, the row under the pointer
// and the separator at the list's right edge.
constexpr int kSelectedRowFill = 234;
constexpr int kHoverRowFill = 235;
constexpr int kSeparatorLine = 324;

// Turns origin and size into left, top, right, bottom: {10, 20, 30, 5} becomes {10, 20, 40, 25}.
nubraui::drawbot::RectT<float> Edges(const RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

ColorRGBA Grey(int level)
{
    const float v = static_cast<float>(level) / 255.0f;
    return {v, v, v, 1.0f};
}

} // namespace

bool PrefsItemTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // Cleared before the base class runs, so for an event other than a move no row that goes
    // during its handling stays in m_hover.
    m_hover = nullptr;
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kMove) {
        m_hover = FindRowAt(mouse.GetPosition());
        UI_Invalidate();
    }
    return controls::ItemTree::UI_DoMouseEvent(node, mouse);
}

PrefsItemTree::Row* PrefsItemTree::FindRowAt(const PointF& point) const
{
    const RectF local = UI_GetLocalRectF();
    if (local.width <= 0)
        return nullptr;
    const RectF scroll = GetScrollViewRectF();
    const RectF viewed = GetViewedContentRectF();
    const float x = point.x + viewed.x;
    // The scroll view may start below the tree's top, so its offset comes off first: point 50,
    // view top 10, scrolled by 100 gives content y 140.
    const float y = point.y - scroll.y + viewed.y;
    for (Row* row : GetOpenedRows()) {
        const RectF cell = row->GetCellRect(0);
        if (cell.height <= 0)
            continue;
        // Tests the list's width, not the cell's, so the area right of a short cell still hits the
        // row.
        const bool inX = cell.x <= x && x < cell.x + local.width;
        // A cell at y 20 of height 18 takes y from 18 up to, but not including, 38. Where two rows
        // both match, the one listed first wins.
        const bool inY = (cell.y <= y && y < cell.y + cell.height) || (cell.y <= y + 2 && y + 2 < cell.y + cell.height);
        if (inX && inY)
            return row;
    }
    return nullptr;
}

void PrefsItemTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // The base class draws first so that the separator lies on top of the rows.
    controls::ItemTree::UI_Draw(drawbot);
    const RectF local = UI_GetLocalRectF();
    const RectF viewed = GetViewedContentRectF();
    // In content coordinates: the line stays at the visible right edge.
    const float x = viewed.x + local.width - 0.5f;
    drawbot.StrokeLine(x, viewed.y + 0.5f, x, viewed.y + local.height - 0.5f, nubraui::ui::GetColor(kSeparatorLine),
                       1);
}

void PrefsItemTree::DrawRow(nubraui::drawbot::Drawbot& drawbot, Row& row, const RectF& rowRect)
{
    controls::ItemTreeNode* item = GetItemTreeNode(&row);
    if (!item)
        return;
    const RectF cell = row.GetCellRect(0);
    const float width = UI_GetLocalRectF().width;
    // Starts at the viewed x, so the band fills the visible width however far the list is scrolled
    // sideways.
    const RectF band{GetViewedContentRectF().x, rowRect.y, width, rowRect.height};
    // Tested before hover: a selected row keeps its look under the pointer.
    if (row.IsSelected()) {
        drawbot.FillRect(Edges(band), nubraui::ui::GetColor(kSelectedRowFill));
        const float left = band.x + 0.5f, right = band.x + band.width - 0.5f;
        drawbot.StrokeLine(left, band.y + 0.5f, right, band.y + 0.5f, Grey(125), 1);
        drawbot.StrokeLine(left, band.y + band.height - 0.5f, right, band.y + band.height - 0.5f, Grey(232), 1);
        // For a band 200 wide and 20 high at y 40, the frame runs from (0.5, 41.5) to (198.5,
        // 58.5), just inside the edge lines at 40.5 and 59.5.
        drawbot.StrokeRect(Edges({band.x + 0.5f, band.y + 1.5f, band.width - 2, band.height - 3}), Grey(165), 1);
    } else if (&row == m_hover) {
        drawbot.FillRect(Edges(band), nubraui::ui::GetColor(kHoverRowFill));
    }
    // The label 5 in from the row's left edge (a flat list: no room for
    // disclosure triangles).
    const float left = band.x + 5;
    // The width is reduced by the new start, so the text still ends at the cell's right edge.
    DrawCellString(drawbot, {left, cell.y, cell.x + cell.width - left, cell.height}, item->GetLabel(0));
}

} // namespace tarvel::dialogs
