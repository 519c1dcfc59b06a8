/*
 * Lays out borrowed items as equal cells in wrapped rows, scrolls them and lets a drag reorder
 * them. The grid holds a scroll view whose content is the inner view; the inner view keeps the
 * items and the layout, and calls back into the grid to draw a cell or report a click. The mouse
 * goes from the grid to the scroll view, which adds the scroll position, and on to the inner view.
 * Adding items or resizing the grid or its cells leads to RecalcGridInfo, which sets the column
 * and row counts that hit testing depends on.
 */
#include "nubraui/controls/GridControl.h"

#include "nubraui/drawbot/Drawbot.h"

#include <algorithm>

namespace nubraui::controls {

// ----- UI_ScrollView

void UI_ScrollView::SetContent(UI_ViewP content)
{
    if (m_content)
        RemoveChild(m_content.get());
    m_content = std::move(content);
    if (m_content)
        AppendChild(m_content);
    // New content may be smaller than the old, so the position is clamped again.
    ScrollTo(m_position);
}

void UI_ScrollView::SetContentRect(const RectF& rect)
{
    if (m_content)
        m_content->SetFrame(rect);
    ScrollTo(m_position);
}

RectF UI_ScrollView::GetViewedContentRect() const
{
    const RectF frame = GetFrame();
    return {m_position.x, m_position.y, frame.width, frame.height};
}

void UI_ScrollView::ScrollTo(PointF position)
{
    const RectF frame = GetFrame();
    const RectF content = m_content ? m_content->GetFrame() : RectF{};
    // The furthest scroll puts the content's far edge on the view's edge: content 600 high in a
    // view 200 high gives 400, so a request for 450 becomes 400. Content that fits, or none, gives
    // 0, and the upper bound of the clamp cannot fall below the lower.
    const float maxX = std::max(0.0f, content.x + content.width - frame.width);
    const float maxY = std::max(0.0f, content.y + content.height - frame.height);
    const PointF clamped{std::clamp(position.x, 0.0f, maxX), std::clamp(position.y, 0.0f, maxY)};
    if (clamped.x == m_position.x && clamped.y == m_position.y)
        return;
    m_position = clamped;
    Redraw();
}

void UI_ScrollView::ScrollIntoView(const RectF& rect, bool)
{
    const RectF viewed = GetViewedContentRect();
    PointF to = m_position;
    // An edge outside the view is brought just inside: with 100 to 300 shown, a rectangle from 280
    // to 330 gives 330 - 200 = 130.
    if (rect.y < viewed.y)
        to.y = rect.y;
    else if (rect.y + rect.height > viewed.y + viewed.height)
        to.y = rect.y + rect.height - viewed.height;
    if (rect.x < viewed.x)
        to.x = rect.x;
    else if (rect.x + rect.width > viewed.x + viewed.width)
        to.x = rect.x + rect.width - viewed.width;
    ScrollTo(to);
}

void UI_ScrollView::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF frame = GetFrame();
    drawbot.SaveState();
    // Clipping comes before the translation, while coordinates are still the view's own;
    // afterwards the clip would move with the content.
    drawbot.ClipToRect({0, 0, frame.width, frame.height});
    drawbot.Translate(-m_position.x, -m_position.y);
    DrawChildren(drawbot);
    drawbot.RestoreState();
}

bool UI_ScrollView::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event)
{
    if (event.GetAction() == ui::MouseEvent::kWheel) {
        // A notch (120) scrolls three lines of 15 points.
        const float by = -static_cast<float>(event.GetWheelDelta()) * 45.0f / 120.0f;
        if (event.IsHorizontalWheel())
            ScrollTo({m_position.x + by, m_position.y});
        else
            ScrollTo({m_position.x, m_position.y + by});
        return true;
    }
    const PointF p = event.GetPosition();
    ui::MouseEvent inContent(event.GetAction(), event.GetButton(), event.GetClickCount(),
                             {p.x + m_position.x, p.y + m_position.y}, event.GetModifiers(), event.GetPlatformEvent());
    return DispatchMouseToChild(inContent);
}

// ----- UI_GridControlInnerView

UI_GridControlInnerView::UI_GridControlInnerView(UI_GridControl* owner, int cellWidth, int cellHeight,
                                                 bool reorderByDrag)
    : m_owner(owner), m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_reorder(reorderByDrag)
{
    SetNodeID("UI_GridControlInnerView");
}

UI_GridControlInnerView::~UI_GridControlInnerView()
{
    m_scroll = nullptr;
    m_items.clear();
}

RectF UI_GridControlInnerView::CellRect(int index) const
{
    if (index < 1 || index > static_cast<int>(m_items.size()) || m_cols < 1)
        return {};
    // With 4 columns, index 6 gives column 5 % 4 = 1 and row 5 / 4 = 1, both counted from 0.
    const int column = (index - 1) % m_cols;
    const int row = (index - 1) / m_cols;
    return {static_cast<float>(column * m_cellWidth), static_cast<float>(row * m_cellHeight),
            static_cast<float>(m_cellWidth), static_cast<float>(m_cellHeight)};
}

bool UI_GridControlInnerView::WrapCols(const RectF& rect)
{
    const float available = m_scroll ? m_scroll->GetViewedContentRect().width : rect.width;
    // A width of 330 with cells of 50 gives 6 columns; portions of 4 then cut that to 6 - 6 % 4 =
    // 4. When just 3 fit, the portion is ignored and 3 stay.
    if (m_cellWidth >= 1)
        m_cols = static_cast<int>(available) / m_cellWidth;
    if (m_cols < 1)
        m_cols = 1;
    else if (m_colsInPortion > 1 && m_colsInPortion < m_cols)
        m_cols -= m_cols % m_colsInPortion;
    return true;
}

bool UI_GridControlInnerView::RecalcGridInfo()
{
    if (m_items.empty())
        return true;
    const RectF r = GetFrame();
    WrapCols(r);
    const int count = static_cast<int>(m_items.size());
    // Rounds up so that a part-filled last row counts: 10 items in 4 columns give 13 / 4 = 3.
    m_rows = (count + m_cols - 1) / m_cols;
    const auto height = static_cast<float>(m_rows * m_cellHeight);
    const auto width = static_cast<float>(m_cellWidth * m_cols);
    if (r.height != height || r.width != width) {
        const RectF inner{r.x, r.y, width, height};
        if (m_scroll) {
            if (m_owner) {
                const RectF grid = m_owner->GetFrame();
                // The view's size is set first because SetContentRect clamps the scroll position
                // against it.
                m_scroll->SetFrame({0, 0, grid.width, grid.height});
            }
            m_scroll->SetContentRect(inner);
            // ScrollTo redraws only when the position changes, so a new layout at the same
            // position needs its own redraw.
            m_scroll->Redraw();
        } else {
            SetFrame(inner);
        }
    }
    return true;
}

int UI_GridControlInnerView::IndexAt(PointF point) const
{
    if (m_cellWidth < 1 || m_cellHeight < 1)
        return 0;
    const int column = static_cast<int>(point.x) / m_cellWidth + 1;
    const int row = static_cast<int>(point.y) / m_cellHeight + 1;
    if (column > m_cols || row > m_rows || column <= 0 || row <= 0)
        return 0;
    // With 4 columns of 50 by 40 cells, the point (120, 45) is in column 3 of row 2: 1 * 4 + 3 =
    // 7. A place past the last item in a part-filled row gives 0.
    const int index = (row - 1) * m_cols + column;
    return index > static_cast<int>(m_items.size()) ? 0 : index;
}

bool UI_GridControlInnerView::DrawGrid(drawbot::Drawbot& drawbot, const RectF&)
{
    if (!m_owner)
        return false;
    // The count is read again after each cell: drawing may change the items.
    for (int i = 1; i <= static_cast<int>(m_items.size()); ++i)
        m_owner->DrawCell(drawbot, CellRect(i), i);
    return true;
}

void UI_GridControlInnerView::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF frame = GetFrame();
    drawbot.SaveState();
    drawbot.ClipToRect({0, 0, frame.width, frame.height});
    DrawGrid(drawbot, {0, 0, frame.width, frame.height});
    drawbot.RestoreState();
}

bool UI_GridControlInnerView::UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& event)
{
    if (!m_owner)
        return false;
    const PointF p = event.GetPosition();
    // The point came in content coordinates; the grid's handlers get it less the vertical scroll,
    // so y 260 with the top at 200 is passed as 60.
    const float top = m_scroll ? m_scroll->GetViewedContentRect().y : 0;
    const PointF visible{p.x, p.y - top};
    if (event.GetAction() == ui::MouseEvent::kMove) {
        m_owner->OnLButtonMove(IndexAt(p), visible);
        return false;
    }
    if (event.GetAction() != ui::MouseEvent::kPress || node != this)
        return false;
    int index = IndexAt(p);
    if (index < 0 || index > static_cast<int>(m_items.size()))
        index = 0;
    if (event.IsButton(1)) {
        // The grid hears of the press before the drag starts. A press on no item starts a capture
        // too, but its current index is 0, so it moves nothing.
        m_owner->OnLButtonDown(index, visible);
        if (m_reorder)
            ui::UI_NodeManager::Get(true)->BeginInputCapture(std::make_shared<GridInputCapture>(this, event));
    } else if (event.IsButton(2)) {
        m_owner->OnRButtonDown(index, visible);
    }
    return true;
}

bool UI_GridControlInnerView::MoveItem(int from, int to)
{
    const int count = static_cast<int>(m_items.size());
    if (from < 1 || from > count || to < 1 || to > count)
        return false;
    void* item = m_items[static_cast<size_t>(from - 1)];
    // `to` is the place in the finished list, so it needs no correction after the erase: B moved
    // from 2 to 4 in A B C D E gives A C D B E.
    m_items.erase(m_items.begin() + (from - 1));
    m_items.insert(m_items.begin() + (to - 1), item);
    if (m_scroll) {
        const RectF cell = CellRect(to);
        const RectF frame = GetFrame();
        m_scroll->ScrollIntoView({cell.x + frame.x, cell.y + frame.y, cell.width, cell.height}, true);
    }
    Redraw();
    return true;
}

PointF UI_GridControlInnerView::FromMouseView(PointF point) const
{
    // Captured events use the coordinates of the nearest view with a peer, from the grid up. The
    // second walk adds the frame origins below that view and takes off each scroll position it
    // passes: scrolled down by 100 with the frames at 0, y 30 becomes 30 - (-100) = 130.
    const UI_View* base = m_owner;
    for (const UI_View* v = m_owner; v; v = v->GetParentView())
        if (v->UI_GetPeer()) {
            base = v;
            break;
        }
    PointF at{0, 0};
    for (const UI_View* v = this; v && v != base; v = v->GetParentView()) {
        const RectF frame = v->GetFrame();
        at.x += frame.x;
        at.y += frame.y;
        if (const auto* scroll = dynamic_cast<const UI_ScrollView*>(v->GetParentView())) {
            at.x -= scroll->GetScrollPosition().x;
            at.y -= scroll->GetScrollPosition().y;
        }
    }
    return {point.x - at.x, point.y - at.y};
}

UI_GridControlInnerView::GridInputCapture::GridInputCapture(UI_GridControlInnerView* inner, const ui::MouseEvent& press)
    : InputCapture(inner, press), m_inner(inner)
{
}

void UI_GridControlInnerView::GridInputCapture::Begin()
{
    // The press reached the inner view already in its coordinates, so it is not converted as the
    // later events are.
    m_start = m_current = m_inner->IndexAt(GetPressEvent().GetPosition());
}

bool UI_GridControlInnerView::GridInputCapture::DoMouseEvent(const ui::MouseEvent& event)
{
    if (!GetNode())
        return false;
    if (event.GetAction() == ui::MouseEvent::kRelease) {
        m_released = true;
        m_release = ui::MouseEvent(event.GetAction(), event.GetButton(), event.GetClickCount(),
                                   m_inner->FromMouseView(event.GetPosition()), event.GetModifiers());
        return false;
    }
    if (event.GetAction() != ui::MouseEvent::kMove)
        return false;
    const int index = m_inner->IndexAt(m_inner->FromMouseView(event.GetPosition()));
    // Each step moves the item from where it is now: a drag from 2 over 3 to 5 moves 2 to 3, then
    // 3 to 5. Over no item the order stays.
    if (index > 0 && index != m_current && m_current != 0) {
        m_inner->MoveItem(m_current, index);
        m_current = index;
    }
    return true;
}

void UI_GridControlInnerView::GridInputCapture::End()
{
    // The inner view may be going away.
    if (!GetNode())
        return;
    // Compares places, not steps: an item dragged from 2 to 4 and back has restored the order, and
    // no change is reported.
    if (m_start != m_current && m_inner->m_owner)
        m_inner->m_owner->GridOrderChanged();
    if (m_released)
        m_inner->UI_DoMouseEvent(m_inner, m_release);
}

// ----- UI_GridControl

UI_GridControl::UI_GridControl(int cellWidth, int cellHeight, bool reorderByDrag)
    : m_inner(std::make_shared<UI_GridControlInnerView>(this, cellWidth, cellHeight, reorderByDrag)),
      m_scroll(std::make_shared<UI_ScrollView>())
{
    m_scroll->SetContent(m_inner);
    AppendChild(m_scroll);
    const RectF frame = GetFrame();
    m_scroll->SetContentRect({0, 0, frame.width, frame.height});
    m_scroll->SetFrame({0, 0, frame.width, frame.height});
    m_scroll->SetVisible(true);
    m_inner->m_scroll = m_scroll.get();
}

UI_GridControl::~UI_GridControl()
{
    // Another holder of the shared inner view may keep it longer than the grid lives, so its raw
    // pointers back are cleared; its methods test them for null.
    if (m_inner) {
        m_inner->m_owner = nullptr;
        m_inner->m_scroll = nullptr;
    }
}

bool UI_GridControl::RecalcGridInfo()
{
    return m_inner ? m_inner->RecalcGridInfo() : false;
}

bool UI_GridControl::AddItem(void* item)
{
    if (!m_inner)
        return false;
    m_inner->m_items.push_back(item);
    m_inner->RecalcGridInfo();
    // A new item that fits in the last row leaves the size unchanged, and RecalcGridInfo then
    // redraws nothing.
    Redraw();
    return true;
}

bool UI_GridControl::RemoveAllItems()
{
    if (!m_inner)
        return false;
    m_inner->m_items.clear();
    m_inner->RecalcGridInfo();
    Redraw();
    return true;
}

bool UI_GridControl::SetCellWidth(int width)
{
    if (!m_inner || width <= 0)
        return false;
    m_inner->m_cellWidth = width;
    m_inner->RecalcGridInfo();
    return true;
}

bool UI_GridControl::SetCellHeight(int height)
{
    if (!m_inner || height <= 0)
        return false;
    m_inner->m_cellHeight = height;
    m_inner->RecalcGridInfo();
    return true;
}

// Takes effect at the next RecalcGridInfo; 1 or less means no portions.
void UI_GridControl::SetColumnInPortion(int columns)
{
    if (m_inner)
        m_inner->m_colsInPortion = columns;
}

int UI_GridControl::GetNumItems() const
{
    return m_inner ? static_cast<int>(m_inner->m_items.size()) : 0;
}

int UI_GridControl::GetNumRows() const
{
    return m_inner ? m_inner->m_rows : 0;
}

int UI_GridControl::GetNumCols() const
{
    return m_inner ? m_inner->m_cols : 0;
}

void* UI_GridControl::GetCellData(int index) const
{
    if (!m_inner || index < 1 || index > GetNumItems())
        return nullptr;
    return m_inner->m_items[static_cast<size_t>(index - 1)];
}

int UI_GridControl::GetViewWidth() const
{
    return static_cast<int>(m_scroll ? m_scroll->GetViewedContentRect().width : GetFrame().width);
}

int UI_GridControl::GetCellIndexFromPoint(PointF point, bool inContent) const
{
    if (!m_inner)
        return 0;
    if (inContent && m_scroll)
        point.y += m_scroll->GetViewedContentRect().y;
    return m_inner->IndexAt(point);
}

RectF UI_GridControl::GetCellRect(int index) const
{
    return m_inner ? m_inner->CellRect(index) : RectF{};
}

void UI_GridControl::UI_SizeChanged()
{
    if (m_scroll) {
        const RectF frame = GetFrame();
        // Sized before the layout, because WrapCols takes its width from the scroll view.
        m_scroll->SetFrame({0, 0, frame.width, frame.height});
    }
    RecalcGridInfo();
}

bool UI_GridControl::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& event)
{
    return DispatchMouseToChild(event);
}

} // namespace nubraui::controls
