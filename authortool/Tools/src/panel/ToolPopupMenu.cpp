/*
 * Sizes, places, draws and closes the pop-up list of a tool group. Rows have to be added first,
 * because their number and text widths give the window size that DoPopup uses to find a spot
 * beside the anchor. Input that ends the menu, whether from mouse, keyboard or screen, goes
 * through Close, which calls the callback at most once and leaves the menu unable to open again. A
 * mouse filter, registered for the whole life of the object, brings in the presses that land on
 * other views.
 */
#include "Tools/src/panel/ToolPopupMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Tools/src/panel/ToolButtons.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/ui/Theme.h"

namespace kestoauth {

namespace {

using nubraui::ui::PointF;
using nubraui::ui::RectF;

constexpr float kMenuTextPixels = 12;
constexpr int kRowHoverColor = 297;
constexpr int kRowColor = 298;

// Corners count clockwise from the top left, 0 to 3; the placement table in PlaceBeside depends on
// this numbering.
PointF MenuCorner(const RectF& r, int corner)
{
    switch (corner) {
    case 0: return {r.x, r.y};
    case 1: return {r.x + r.width, r.y};
    case 2: return {r.x + r.width, r.y + r.height};
    default: return {r.x, r.y + r.height};
    }
}

bool FitsOneMonitor(const RectF& r)
{
    const RectF m = nubraui::controls::GetMonitorRect(r);
    // The right and bottom tests are strict, so a window ending exactly on those edges is refused,
    // while touching the left or top edge is accepted. An empty monitor rectangle counts as no
    // fit.
    return m.width > 0 && m.height > 0 && r.x >= m.x && r.y >= m.y && r.x + r.width < m.x + m.width &&
           r.y + r.height < m.y + m.height;
}

float MenuTextWidth(const std::u16string& text)
{
    return nubraui::controls::MeasureText(text, kMenuTextPixels).width;
}

} // namespace

ToolPopupMenu::ToolPopupMenu(ChangeCallback callback) : m_callback(std::move(callback))
{
    SetNodeID("ToolPopupMenu");
    // Must stay paired with the call in the destructor; the filter is active even while the window
    // is hidden.
    UI_RegisterMouseFilter(true);
}

ToolPopupMenu::~ToolPopupMenu()
{
    UI_RegisterMouseFilter(false);
}

void ToolPopupMenu::AddButtons(std::vector<ToolPopupMenuButton> rows)
{
    for (ToolPopupMenuButton& row : rows)
        m_rows.push_back(std::move(row));
    float width = 0;
    // The width is taken over all rows held so far, not just the new ones, so a second call cannot
    // make the window too narrow. A name and shortcut of 71.7 together give 142; a row without a
    // tool gives 70.
    for (const ToolPopupMenuButton& row : m_rows) {
        const float names = row.tool ? MenuTextWidth(row.tool->GetName()) + MenuTextWidth(row.tool->GetShortcutString())
                                     : 0.0f;
        width = std::max(width, std::ceil(names + 70));
    }
    const RectF global = UI_GetGlobalStructureRect();
    UI_SetGlobalStructureRect({global.x, global.y, width, GetHeight()});
}

RectF ToolPopupMenu::PlaceBeside(const RectF& anchor, float width, float height)
{
    // The edges are rounded, not the width, so the result stays aligned on both sides: x 10.4 and
    // width 20.3 give left 10, right 31 and so width 21.
    const float left = std::round(anchor.x);
    const float top = std::round(anchor.y);
    const RectF at{left, top, std::round(anchor.x + anchor.width) - left, std::round(anchor.y + anchor.height) - top};
    // (anchor corner, window corner): right, left, below, above, then the
    // diagonals.
    static constexpr std::array<std::pair<int, int>, 12> kPlacements{{{1, 0}, {2, 3}, {0, 1}, {3, 2}, {3, 0}, {2, 1},
                                                                        {0, 3}, {1, 2}, {1, 3}, {2, 0}, {3, 1}, {0, 2}}};
    RectF candidate;
    // Each pair lays a window corner on an anchor corner. For an anchor at (100, 50) sized 30 by
    // 20 and a window 120 by 66, the first pair puts the window at (130, 50) with the tops level,
    // the second at (130, 4) with the bottoms level.
    for (const auto& [anchorCorner, windowCorner] : kPlacements) {
        const PointF a = MenuCorner(at, anchorCorner);
        const PointF offset = MenuCorner({0, 0, width, height}, windowCorner);
        candidate = {a.x - offset.x, a.y - offset.y, width, height};
        if (FitsOneMonitor(candidate))
            break;
    }
    return candidate;
}

void ToolPopupMenu::DoPopup(const RectF& globalAt)
{
    if (m_closed)
        return;
    const RectF size = UI_GetGlobalStructureRect();
    UI_SetGlobalStructureRect(PlaceBeside(globalAt, size.width, size.height));
    Show();
}

void ToolPopupMenu::Close(int toolIndex)
{
    if (m_closed)
        return;
    // Set before hiding and reporting, so that a nested call made by either of them returns at
    // once and the choice is not reported twice.
    m_closed = true;
    // The owner may let go of the menu when it hears of the choice.
    const std::shared_ptr<nubraui::controls::UI_View> keep = weak_from_this().lock();
    Hide();
    // An index past the last row is reported as no choice.
    if (toolIndex >= static_cast<int>(m_rows.size()))
        toolIndex = -1;
    if (m_callback)
        m_callback(ToolPopupMenuChangedMessage{toolIndex});
}

void ToolPopupMenu::ClosedByScreen()
{
    OS_PopupWindow::ClosedByScreen();
    Close(-1);
}

int ToolPopupMenu::RowAt(PointF local) const
{
    // The negative test has to come before the division: the cast cuts towards zero, so y = -5
    // would otherwise land on row 0. Below it, y = 45 gives 45 / 22 = 2.04, row 2.
    if (local.x < 0 || local.x >= GetFrame().width || local.y < 0)
        return -1;
    const int row = static_cast<int>(local.y / kRowHeight);
    return row < static_cast<int>(m_rows.size()) ? row : -1;
}

bool ToolPopupMenu::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event)
{
    const int row = RowAt(event.GetPosition());
    switch (event.GetAction()) {
    case nubraui::ui::MouseEvent::kMove:
        if (row != m_hovered) {
            m_hovered = row;
            Redraw();
        }
        return true;
    case nubraui::ui::MouseEvent::kPress:
    case nubraui::ui::MouseEvent::kRelease:
        // A release is enough to choose a row, with no press needed before it. Off the rows both
        // are swallowed and the menu stays open.
        if (row >= 0)
            Close(row);
        return true;
    case nubraui::ui::MouseEvent::kWheel:
        Close(-1);
        return true;
    default:
        return false;
    }
}

bool ToolPopupMenu::UI_DoPreMouseEvent(nubraui::ui::UI_Node* target, const nubraui::ui::MouseEvent& event)
{
    // The filter also sees events before the menu is shown and after it has closed; those must not
    // count as leaving it.
    if (m_closed || !IsShown())
        return false;
    if (event.GetAction() != nubraui::ui::MouseEvent::kPress && event.GetAction() != nubraui::ui::MouseEvent::kWheel)
        return false;
    const ToolPopupMenu* owner = nullptr;
    // Climbs from the target to the nearest enclosing menu. A target inside another menu, or one
    // that is not a view, closes this one.
    for (const auto* view = dynamic_cast<const nubraui::controls::UI_View*>(target); view && !owner;
         view = view->GetParentView())
        owner = dynamic_cast<const ToolPopupMenu*>(view);
    if (owner != this)
        Close(-1);
    return false;  // the event goes on to its target
}

bool ToolPopupMenu::UI_DoKeyboardEvent(nubraui::ui::UI_Node*, const nubraui::ui::KeyboardEvent&)
{
    Close(-1);
    return true;
}

void ToolPopupMenu::DrawRow(nubraui::drawbot::Drawbot& drawbot, int index)
{
    const ToolPopupMenuButton& row = m_rows[static_cast<std::size_t>(index)];
    const float width = GetFrame().width;
    const float top = kRowHeight * static_cast<float>(index);
    const bool over = index == m_hovered;
    // The rectangle is given by its edges, not its size: row 2 runs from 44 to 66.
    drawbot.FillRect({0, top, width, top + kRowHeight}, nubraui::ui::GetColor(over ? kRowHoverColor : kRowColor));
    const nubraui::drawbot::ColorRGBA ink = nubraui::ui::GetColor(nubraui::ui::kListText);
    if (row.selected)
        drawbot.FillRect({8, top + 8, 13, top + 13}, ink);
    if (!row.tool)
        return;
    const unsigned flags = over ? nubraui::controls::kStateMouseOver : 0u;
    nubraui::controls::UI_PictureP icon = row.tool->GetCustomToolImage(flags, drawbot.GetScaleFactor());
    // The tool's own image wins; the named icon is asked for only when there is none.
    if (!icon && !row.tool->GetBasePNGName().empty()) {
        nubraui::controls::UI_PictureSupplyMessage message(this, flags, drawbot.GetScaleFactor());
        tarvel::SupplyIcon(&message, row.tool->GetBasePNGName(), static_cast<kestopro::IconSize>(row.tool->GetIconSize()));
        icon = message.GetImage();
    }
    if (icon)
        nubraui::controls::DrawPicture(drawbot, icon, *this, {20, top + 2, 22, 24});
    // Puts the baseline a little below the row's middle so the text looks centred: 11 + 12 * 0.35
    // = 15.2 below the top.
    const float baseline = top + kRowHeight / 2 + kMenuTextPixels * 0.35f;
    const float points = nubraui::controls::TextPointsOfPixels(kMenuTextPixels);
    drawbot.DrawText(row.tool->GetName().c_str(), 45, baseline, points, ink);
    // The shortcut ends 8 before the right edge and the name starts at 45. Of the 70 that
    // AddButtons adds, that leaves at least 17 between the two.
    const std::u16string& shortcut = row.tool->GetShortcutString();
    if (!shortcut.empty())
        drawbot.DrawText(shortcut.c_str(), width - 8 - MenuTextWidth(shortcut), baseline, points, ink);
}

void ToolPopupMenu::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        DrawRow(drawbot, i);
    const RectF r = UI_GetLocalRectF();
    // Drawn after the rows, which would cover it, and inset by half a unit so that the line of
    // width 1 lies wholly inside the window.
    drawbot.StrokeRect({r.x + 0.5f, r.y + 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f},
                       nubraui::ui::GetColor(nubraui::ui::kPopupFrameColor), 1);
}

} // namespace kestoauth
