/*
 * Holds a tree of rows with cells in columns, and lays it out, draws it, sorts it and turns mouse
 * and keyboard input into selection, opening and drags. Rows are shared objects with plain
 * pointers to their parent and tree. Each change of structure goes through RowsChanged, which
 * marks the flat row lists stale; Reindex rebuilds them on the next read. Cell rectangles are a
 * separate step: LayoutRows sets them for the opened rows, and hit testing, drawing and scrolling
 * rely on them, so it must run after rows, columns or open states change. The optional header row
 * names columns by id, while widths and cells go by position.
 */
#include "nubraui/controls/MultiColumnTree.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <set>

#include "nubraui/ui/Theme.h"

namespace nubraui::controls {

namespace {

// Atomic, so rows made on several threads still get different serials; a serial is not given out
// again when its row is gone.
std::atomic<uint64_t> g_nextRowSerial{1};

// Kept in a function so that it exists on first use, even from another file's static
// initialisation; the same holds for the three below.
std::set<std::u16string>& RegisteredTypes()
{
    static std::set<std::u16string> types;
    return types;
}

DragFactory& TheDragFactory()
{
    static DragFactory factory;
    return factory;
}

UI_MultiColumnTree::ChildPresenter& TheChildPresenter()
{
    static UI_MultiColumnTree::ChildPresenter presenter;
    return presenter;
}

UI_MultiColumnTree::InlineViewPresenter& TheInlineViewPresenter()
{
    static UI_MultiColumnTree::InlineViewPresenter presenter;
    return presenter;
}

// Despite the name this escapes instead of encoding: ASCII letters, digits, '-', '.' and '_' pass,
// and any other UTF-16 unit becomes '_' and four hex digits, so "a b" gives "a_0020b". The result
// is plain ASCII that fits into a MIME type.
std::string Utf8Of(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80 && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
            out.push_back(static_cast<char>(c));
        else {
            static const char* hex = "0123456789abcdef";
            out.push_back('_');
            // Highest four bits first; a character outside the basic plane is two units and so
            // gives two escapes.
            for (int shift = 12; shift >= 0; shift -= 4)
                out.push_back(hex[(c >> shift) & 0xF]);
        }
    }
    return out;
}

// How far the pointer must move from the press, in the tree's coordinates, before a drag starts.
constexpr float kDragThreshold = 4;

} // namespace

// ---------------------------------------------------------------------------
// Rows

UI_MultiColumnTreeRow::UI_MultiColumnTreeRow() : m_serial(g_nextRowSerial.fetch_add(1)) {}

// A column that has had no layout yet gives an empty rectangle.
RectF UI_MultiColumnTreeRow::GetCellRect(uint32_t column) const
{
    return column < m_rects.size() ? m_rects[column] : RectF{};
}

void UI_MultiColumnTreeRow::SetCellRect(uint32_t column, const RectF& rect)
{
    // Cells are stored up to the highest column set, so the gaps before it hold empty rectangles.
    // The tree's columns are not consulted.
    if (column >= m_rects.size())
        m_rects.resize(column + 1);
    m_rects[column] = rect;
}

const std::u16string& UI_MultiColumnTreeRow::GetCellText(uint32_t column) const
{
    // The method returns a reference, so a missing cell needs an empty string that outlives the
    // call.
    static const std::u16string empty;
    return column < m_texts.size() ? m_texts[column] : empty;
}

void UI_MultiColumnTreeRow::SetCellText(uint32_t column, std::u16string text)
{
    if (column >= m_texts.size())
        m_texts.resize(column + 1);
    m_texts[column] = std::move(text);
}

void UI_MultiColumnTreeRow::SetCellToolTip(uint32_t column, std::u16string text, float width)
{
    if (column >= m_toolTips.size())
        m_toolTips.resize(column + 1);
    m_toolTips[column] = {std::move(text), width};
}

const std::u16string& UI_MultiColumnTreeRow::GetCellToolTip(uint32_t column) const
{
    static const std::u16string empty;
    return column < m_toolTips.size() ? m_toolTips[column].first : empty;
}

float UI_MultiColumnTreeRow::GetCellToolTipWidth(uint32_t column) const
{
    return column < m_toolTips.size() ? m_toolTips[column].second : 0;
}

// Makes the cell's view when first asked for. The frame is renewed on each call, because
// SetCellRect does not move the view; after a layout, call this again to bring it into place.
UI_ViewP UI_MultiColumnTreeRow::GetCellView(uint32_t column)
{
    if (column >= m_cellViews.size())
        m_cellViews.resize(column + 1);
    if (!m_cellViews[column])
        m_cellViews[column] = std::make_shared<UI_View>();
    m_cellViews[column]->SetFrame(GetCellRect(column));
    return m_cellViews[column];
}

// Gives null instead of making a view, so callers can look without filling every cell with one.
UI_ViewP UI_MultiColumnTreeRow::PeekCellView(uint32_t column) const
{
    return column < m_cellViews.size() ? m_cellViews[column] : nullptr;
}

// Sets the tree on this row and on all rows below it. It does not mark the tree's lists stale;
// callers do that with RowsChanged afterwards.
void UI_MultiColumnTreeRow::AttachTo(UI_MultiColumnTree* tree)
{
    // A row that goes to another tree (or none) is new there.
    if (tree != m_tree)
        m_shownNow = m_shownReported = false;
    m_tree = tree;
    for (const UI_MultiColumnTreeRowP& child : m_children)
        child->AttachTo(tree);
}

void UI_MultiColumnTreeRow::AppendChildRow(UI_MultiColumnTreeRowP child)
{
    InsertChildRow(m_children.size(), std::move(child));
}

// An index past the end appends. The child is not taken out of an earlier parent here, so detach
// it first.
void UI_MultiColumnTreeRow::InsertChildRow(size_t index, UI_MultiColumnTreeRowP child)
{
    if (!child || child.get() == this)
        return;
    // Set before the move below, which leaves `child` null.
    child->m_parent = this;
    child->AttachTo(m_tree);
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_children.size())),
                      std::move(child));
    // A subtree may be built before it joins a tree; then there is no list to mark stale.
    if (m_tree)
        m_tree->RowsChanged();
}

// Looks among the direct children alone; a row that is not one of them changes nothing.
void UI_MultiColumnTreeRow::RemoveChildRow(const UI_MultiColumnTreeRow* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const UI_MultiColumnTreeRowP& row) { return row.get() == child; });
    if (it == m_children.end())
        return;
    (*it)->m_parent = nullptr;
    (*it)->AttachTo(nullptr);
    // May destroy the row, so its pointers are cleared before this and `child` must not be used
    // after it. The tree's flat lists still hold the old pointer until RowsChanged makes them
    // rebuild.
    m_children.erase(it);
    if (m_tree)
        m_tree->RowsChanged();
}

// ---------------------------------------------------------------------------
// Drag and drop

std::string RegisterCustomDataType(const std::u16string& name)
{
    // Registering a name again changes nothing and gives the same type.
    RegisteredTypes().insert(name);
    return "application/x-kesto-" + Utf8Of(name);
}

bool IsCustomDataTypeRegistered(const std::u16string& name)
{
    return RegisteredTypes().count(name) != 0;
}

// A type occurs once: a second Put replaces its bytes and keeps its place, so the entries stay in
// the order in which their types first came.
void MemoryDragData::Put(std::string mimeType, std::vector<uint8_t> bytes)
{
    for (auto& entry : m_entries)
        if (entry.first == mimeType) {
            entry.second = std::move(bytes);
            return;
        }
    m_entries.emplace_back(std::move(mimeType), std::move(bytes));
}

bool MemoryDragData::HasType(const std::string& mimeType) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == mimeType; });
}

// Returns a copy. A type stored with no bytes gives an empty vector, which differs from the
// nullopt of a missing type.
std::optional<std::vector<uint8_t>> MemoryDragData::GetBytes(const std::string& mimeType) const
{
    for (const auto& entry : m_entries)
        if (entry.first == mimeType)
            return entry.second;
    return std::nullopt;
}

// Hands back the former factory so that the caller can put it back later.
DragFactory SetDragFactory(DragFactory factory)
{
    // The moved-from function is in an unspecified state, so it is assigned again at once.
    DragFactory previous = std::move(TheDragFactory());
    TheDragFactory() = std::move(factory);
    return previous;
}

// Without a factory the result is null and no drag can start.
std::unique_ptr<OutgoingDrag> OS_SendData(const ui::MouseEvent& event)
{
    return TheDragFactory() ? TheDragFactory()(event) : nullptr;
}

// ---------------------------------------------------------------------------
// Tree

UI_MultiColumnTree::UI_MultiColumnTree(uint32_t flags, float rowHeight)
    : m_flags(flags), m_rowHeight(rowHeight > 0 ? rowHeight : 1), m_contentView(std::make_shared<UI_View>())
{
    // The row height is at least 1 by now, so rows never share a top; the binary searches over the
    // rows rely on rising tops.
    m_wantsFocus = true;
    AppendChild(m_contentView);
}

UI_MultiColumnTree::~UI_MultiColumnTree()
{
    // Rows are shared and may outlive the tree, so their pointers to it are cleared.
    for (const UI_MultiColumnTreeRowP& row : m_top)
        row->AttachTo(nullptr);
}

void UI_MultiColumnTree::AddColumn(float width)
{
    m_columns.push_back(std::max(width, 0.0f));
    // Keeps the header at one entry for each column; MoveColumn and the lookups by id depend on
    // equal positions in both.
    if (m_header)
        m_header->AddColumnId();
}

float UI_MultiColumnTree::GetColumnWidth(uint32_t column) const
{
    return column < m_columns.size() ? m_columns[column] : 0.0f;
}

// Stores the width without a layout; the cells follow on the next LayoutRows.
void UI_MultiColumnTree::SetColumnWidth(uint32_t column, float width)
{
    if (column < m_columns.size())
        m_columns[column] = std::max(width, 0.0f);
}

void UI_MultiColumnTree::AppendRow(UI_MultiColumnTreeRowP row)
{
    InsertRow(m_top.size(), std::move(row));
}

void UI_MultiColumnTree::InsertRow(size_t index, UI_MultiColumnTreeRowP row)
{
    if (!row)
        return;
    // A top-level row has no parent, which is how RemoveRow tells it from a child row.
    row->m_parent = nullptr;
    row->AttachTo(this);
    m_top.insert(m_top.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_top.size())), std::move(row));
    RowsChanged();
}

// Works at any depth: a child row is removed by its parent, which also tells the tree.
void UI_MultiColumnTree::RemoveRow(const UI_MultiColumnTreeRow* row)
{
    if (!row)
        return;
    if (row->m_parent) {
        row->m_parent->RemoveChildRow(row);
        return;
    }
    auto it = std::find_if(m_top.begin(), m_top.end(), [row](const UI_MultiColumnTreeRowP& r) { return r.get() == row; });
    if (it == m_top.end())
        return;
    (*it)->AttachTo(nullptr);
    // `row` may dangle from here on if the tree held the last reference.
    m_top.erase(it);
    RowsChanged();
}

void UI_MultiColumnTree::RemoveAllRows()
{
    for (const UI_MultiColumnTreeRowP& row : m_top)
        row->AttachTo(nullptr);
    m_top.clear();
    m_pressedRow = nullptr;
    RowsChanged();
}

// Every change of rows, order or open state ends here. The pressed row is dropped because it may
// no longer exist. No layout runs, so several changes can share one LayoutRows.
void UI_MultiColumnTree::RowsChanged()
{
    m_indexDirty = true;
    m_pressedRow = nullptr;
    Redraw();
}

// Rebuilds both flat lists in display order when they are stale: m_all has every row, m_opened
// those whose ancestors are all open. With a closed A holding B, then C, m_all is A, B, C and
// m_opened is A, C. Const, because readers call it.
void UI_MultiColumnTree::Reindex() const
{
    if (!m_indexDirty)
        return;
    m_all.clear();
    m_opened.clear();
    // Depth first without recursion: deep trees do not grow the stack.
    struct Frame {
        const std::vector<UI_MultiColumnTreeRowP>* rows;
        size_t next;
        // Whether the rows of this list are shown, that is, whether all their ancestors are open.
        bool opened;
    };
    std::vector<Frame> stack{{&m_top, 0, true}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.rows->size()) {
            stack.pop_back();
            continue;
        }
        UI_MultiColumnTreeRow* row = (*frame.rows)[frame.next++].get();
        // Copied out because the push below may move the stack's storage and leave `frame`
        // dangling.
        const bool opened = frame.opened;
        m_all.push_back(row);
        // Noted for ReportRowVisibility, which compares it with what was last reported.
        row->m_shownNow = opened;
        if (opened)
            m_opened.push_back(row);
        // Pushed on top, so the children come right after their row and before its next sibling.
        // An open row under a closed one still hides its children.
        if (!row->m_children.empty())
            stack.push_back({&row->m_children, 0, opened && row->m_open});
    }
    m_indexDirty = false;
}

size_t UI_MultiColumnTree::CountRows(bool openedOnly) const
{
    Reindex();
    return openedOnly ? m_opened.size() : m_all.size();
}

// Counts closed-away rows as well, so the index differs from one into GetOpenedRows.
UI_MultiColumnTreeRow* UI_MultiColumnTree::GetRow(size_t index) const
{
    Reindex();
    return index < m_all.size() ? m_all[index] : nullptr;
}

// The reference is to the cached list, which the next rebuild after a change overwrites.
const std::vector<UI_MultiColumnTreeRow*>& UI_MultiColumnTree::GetOpenedRows() const
{
    Reindex();
    return m_opened;
}

// Sets the state alone: the caller runs LayoutRows and tells listeners. A row without children
// keeps the flag too, so children added later show at once.
void UI_MultiColumnTree::OpenRow(UI_MultiColumnTreeRow* row)
{
    if (!row || row->m_open)
        return;
    row->m_open = true;
    if (row->HasChild() || row->HasCustomChild())
        RowsChanged();
}

void UI_MultiColumnTree::CloseRow(UI_MultiColumnTreeRow* row)
{
    if (!row || !row->m_open)
        return;
    row->m_open = false;
    if (row->HasChild() || row->HasCustomChild())
        RowsChanged();
}

// Places the cells of the opened rows and sizes the tree to them. Rows under a closed one are
// skipped and keep their old rectangles.
void UI_MultiColumnTree::LayoutRows()
{
    // The auto-resizing columns share what the others leave of the width.
    if (ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor(); scroll && !m_autoColumns.empty()) {
        // With 300 visible, 100 taken by fixed columns and two auto columns, each gets (300 - 100)
        // / 2 = 100. Rounding down keeps the sum within the view, and fixed columns wider than the
        // view leave 0.
        float others = 0;
        size_t shared = 0;
        for (uint32_t c = 0; c < m_columns.size(); ++c)
            if (std::find(m_autoColumns.begin(), m_autoColumns.end(), c) == m_autoColumns.end())
                others += m_columns[c];
            else
                ++shared;
        const float left = std::max(0.0f, scroll->UI_GetLocalRectF().width - others);
        if (shared > 0)
            for (uint32_t c : m_autoColumns)
                if (c < m_columns.size())
                    m_columns[c] = std::floor(left / static_cast<float>(shared));
    }
    const std::vector<UI_MultiColumnTreeRow*>& opened = GetOpenedRows();
    float y = 0;
    for (UI_MultiColumnTreeRow* row : opened) {
        float x = 0;
        for (uint32_t c = 0; c < m_columns.size(); ++c) {
            row->SetCellRect(c, {x, y, m_columns[c], m_rowHeight});
            x += m_columns[c];
        }
        // Each row is followed by a gap of 1, so a height of 20 gives tops 0, 21 and 42. An open
        // row with a custom child of 50 takes 50 + 20 + 1 = 71, which puts the next top at 72.
        float height = m_rowHeight;
        if (row->HasCustomChild() && row->IsOpen())
            height = row->GetCustomChildHeight() + m_rowHeight + 1;
        y += height + 1;
    }
    m_contentHeight = y;
    const RectF content = GetContentRect();
    m_contentView->SetFrame(content);
    if (ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor()) {
        const RectF visible = scroll->UI_GetLocalRectF();
        // The view covers at least the visible part, so that clicks below the last row still reach
        // it, while the scroll range follows the real content.
        UI_SetSize(std::max(content.width, visible.width), std::max(content.height, visible.height));
        scroll->SetContentSize({content.width, content.height});
    }
    // Last, so the callback finds rectangles and sizes up to date.
    ReportRowVisibility();
    Redraw();
}

void UI_MultiColumnTree::SetRowVisibilityChangedCallback(RowVisibilityCallback callback)
{
    m_rowVisibility = std::move(callback);
}

// Compares each row's present state with the last one reported, so a row opened and closed again
// between two layouts is not mentioned.
void UI_MultiColumnTree::ReportRowVisibility()
{
    if (!m_rowVisibility)
        return;
    Reindex();
    // The rows to report first: the callback may change the rows.
    std::vector<UI_MultiColumnTreeRowP> changed;
    for (UI_MultiColumnTreeRow* row : m_all)
        if (row->m_shownNow != row->m_shownReported) {
            // Marked before any callback runs, so a layout started from inside one does not report
            // the same change again.
            row->m_shownReported = row->m_shownNow;
            // The shared pointer keeps the row alive even if an earlier callback removes it; the
            // check of its tree below then skips it.
            changed.push_back(row->shared_from_this());
        }
    for (const UI_MultiColumnTreeRowP& row : changed)
        if (row->GetTree() == this)
            m_rowVisibility(row.get(), row->m_shownNow);
}

// The presenter gets the tree alone and reads the views from it, so this and SetBottomBandView can
// share one. Setting the same view again tells it nothing.
void UI_MultiColumnTree::SetHorizInlineView(UI_ViewP view)
{
    if (view == m_inlineView)
        return;
    m_inlineView = std::move(view);
    if (TheInlineViewPresenter())
        TheInlineViewPresenter()(*this);
}

void UI_MultiColumnTree::SetBottomBandView(UI_ViewP view)
{
    if (view == m_bandView)
        return;
    m_bandView = std::move(view);
    if (TheInlineViewPresenter())
        TheInlineViewPresenter()(*this);
}

void UI_MultiColumnTree::SetInlineViewPresenter(InlineViewPresenter presenter)
{
    TheInlineViewPresenter() = std::move(presenter);
}

// The width follows the columns at once, but the height is that of the last LayoutRows.
RectF UI_MultiColumnTree::GetContentRect() const
{
    float width = 0;
    for (float w : m_columns)
        width += w;
    return {0, 0, width, m_contentHeight};
}

// In display order, with selected rows under a closed parent included.
std::vector<UI_MultiColumnTreeRow*> UI_MultiColumnTree::GetSelectedRows() const
{
    Reindex();
    std::vector<UI_MultiColumnTreeRow*> rows;
    for (UI_MultiColumnTreeRow* row : m_all)
        if (row->m_selected)
            rows.push_back(row);
    return rows;
}

bool UI_MultiColumnTree::IsSingleRowSelected() const
{
    Reindex();
    size_t count = 0;
    for (UI_MultiColumnTreeRow* row : m_all)
        if (row->m_selected && ++count > 1)
            return false;
    return count == 1;
}

// The selection callback runs once for the whole change and not at all when nothing changed. A
// null row with `exclusive` clears the selection; a row of another tree is not selected here.
void UI_MultiColumnTree::SelectRow(UI_MultiColumnTreeRow* row, bool select, bool exclusive)
{
    Reindex();
    bool changed = false;
    if (exclusive)
        for (UI_MultiColumnTreeRow* other : m_all)
            if (other != row && other->m_selected) {
                other->m_selected = false;
                changed = true;
            }
    if (row && row->m_tree == this && row->m_selected != select) {
        row->m_selected = select;
        changed = true;
    }
    if (changed) {
        // A changed selection forgets the clicked cell, before the callback runs; a press stores
        // its column afterwards.
        m_selectedCell = -1;
        SelectionChanged();
    }
}

// Like an exclusive SelectRow of no row, but `notify` can keep it silent.
void UI_MultiColumnTree::DeselectAllRows(bool notify)
{
    Reindex();
    bool changed = false;
    for (UI_MultiColumnTreeRow* row : m_all)
        if (row->m_selected) {
            row->m_selected = false;
            changed = true;
        }
    m_selectedCell = -1;
    if (changed) {
        Redraw();
        if (notify && m_selectionChanged)
            m_selectionChanged();
    }
}

void UI_MultiColumnTree::SelectRowsLogicallyOnMouseDown(UI_MultiColumnTreeRow* row, uint8_t modifiers)
{
    if (!row)
        return;
    // With single selection a modifier must not add a second row, so the click counts as a plain
    // one.
    if (!m_multipleSelections)
        modifiers = 0;
    // Command toggles the row; Shift adds this one row, not the range up to it. A plain press on a
    // selected row leaves the selection alone, so that several selected rows can be dragged
    // together.
    if (modifiers & ui::kModCommand)
        SelectRow(row, !row->m_selected, false);
    else if (modifiers & ui::kModShift)
        SelectRow(row, true, false);
    else if (!row->m_selected)
        SelectRow(row, true, true);
}

void UI_MultiColumnTree::SelectionChanged()
{
    Redraw();
    if (m_selectionChanged)
        m_selectionChanged();
}

// The visible part in content coordinates; without a scroll view around the tree, that is the
// whole tree.
RectF UI_MultiColumnTree::GetViewedContentRectF() const
{
    if (ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor()) {
        const RectF visible = scroll->UI_GetLocalRectF();
        const PointF position = scroll->GetScrollPosition();
        return {position.x, position.y, visible.width, visible.height};
    }
    return UI_GetLocalRectF();
}

RectF UI_MultiColumnTree::GetScrollViewRectF() const
{
    const RectF viewed = GetViewedContentRectF();
    return {0, 0, viewed.width, viewed.height};
}

std::pair<float, float> UI_MultiColumnTree::GetHorizontalScrollValue() const
{
    const RectF viewed = GetViewedContentRectF();
    // The left and right edges of the visible part: scrolled by 30 with a width of 200, this gives
    // 30 and 230.
    return {viewed.x, viewed.x + viewed.width};
}

// Positive amounts move the content right and down, so the scroll position falls: at 50, a dy of
// 20 leads to 30.
void UI_MultiColumnTree::OffsetScroll(float dx, float dy)
{
    if (ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor()) {
        // The rows never leave the top and left edges: a tree scrolls only
        // across what does not fit (rows fewer than the view holds stay
        // where they are, a drag's scrolling included).
        const PointF position = scroll->GetScrollPosition();
        const RectF visible = scroll->UI_GetLocalRectF(false);
        const PointF content = scroll->GetContentSize();
        scroll->ScrollTo({std::clamp(position.x - dx, 0.0f, std::max(0.0f, content.x - visible.width)),
                          std::clamp(position.y - dy, 0.0f, std::max(0.0f, content.y - visible.height))});
    }
}

// Uses the rectangle of the last layout, so a row just added or revealed needs LayoutRows first.
void UI_MultiColumnTree::ScrollRowIntoView(UI_MultiColumnTreeRow* row)
{
    if (!row)
        return;
    const RectF viewed = GetViewedContentRectF();
    const RectF cell = row->GetCellRect(0);
    if (viewed.height <= 0)
        return;
    // The fixed header covers the top of the visible part, so a row must start below it. Viewed
    // from 100 with a header of 20, a row at 110 needs an offset of 120 - 110 = 10, which scrolls
    // to 90 and puts the row right under the header.
    const float top = viewed.y + GetFixedHeaderHeight();
    if (cell.y < top)
        OffsetScroll(0, top - cell.y);
    else if (cell.y + m_rowHeight > viewed.y + viewed.height)
        OffsetScroll(0, (viewed.y + viewed.height) - (cell.y + m_rowHeight));
}

void UI_MultiColumnTree::SetChildPresenter(ChildPresenter presenter)
{
    TheChildPresenter() = std::move(presenter);
}

void UI_MultiColumnTree::PresentChild(UI_View& child, bool shown)
{
    if (TheChildPresenter())
        TheChildPresenter()(*this, child, shown);
}

// Finds the cell by a binary search over the opened rows, then by column. On false, `row` and
// `column` are left as they were.
bool UI_MultiColumnTree::FindCellAt(PointF point, UI_MultiColumnTreeRow*& row, uint32_t& column) const
{
    const std::vector<UI_MultiColumnTreeRow*>& opened = GetOpenedRows();
    // The rows are stacked in order, each as high as a row.
    auto at = std::lower_bound(opened.begin(), opened.end(), point.y, [this](UI_MultiColumnTreeRow* r, float y) {
        return r->GetCellRect(0).y + m_rowHeight <= y;
    });
    // The search gives the first row that ends below the point. In the gap between two rows, or
    // over a custom child, that row starts further down, so nothing is hit.
    if (at == opened.end() || (*at)->GetCellRect(0).y > point.y)
        return false;
    // The right edge belongs to the next column, so neighbouring cells never both match.
    for (uint32_t c = 0; c < m_columns.size(); ++c) {
        const RectF cell = (*at)->GetCellRect(c);
        if (point.x >= cell.x && point.x < cell.x + cell.width) {
            row = *at;
            column = c;
            return true;
        }
    }
    return false;
}

void UI_MultiColumnTree::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF viewed = GetViewedContentRectF();
    // Fills the visible part alone, however long the content is.
    drawbot.FillRect({viewed.x, viewed.y, viewed.x + viewed.width, viewed.y + viewed.height},
                     ui::GetColor(ui::kListBackground));
    const std::vector<UI_MultiColumnTreeRow*>& opened = GetOpenedRows();
    // The rows are stacked in order: start at the first one that reaches
    // into the visible part.
    auto first = std::lower_bound(opened.begin(), opened.end(), viewed.y, [this](UI_MultiColumnTreeRow* row, float y) {
        const RectF r = row->GetCellRect(0);
        return r.y + m_rowHeight + 1 <= y;
    });
    // At least the width of the view, so the selection colour reaches its right edge even when the
    // columns end earlier.
    const float width = std::max(GetContentRect().width, viewed.width);
    for (auto it = first; it != opened.end(); ++it) {
        const RectF cell = (*it)->GetCellRect(0);
        if (cell.y >= viewed.y + viewed.height)
            break;
        DrawRow(drawbot, **it, {0, cell.y, width, m_rowHeight});
    }
    // Drawn after the rows, or they would cover the frame.
    if (m_dragFeedback)
        drawbot.StrokeRect({viewed.x + 1, viewed.y + 1, viewed.x + viewed.width - 1, viewed.y + viewed.height - 1},
                           ui::GetColor(ui::kFocusRingColor), 2);
}

void UI_MultiColumnTree::DrawRow(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, const RectF& rowRect)
{
    if (row.IsSelected()) {
        drawbot::ColorRGBA highlight = ui::GetColor(ui::kFocusRingColor);
        // Translucent and painted before the cells, so the text stays readable on top.
        highlight.alpha = 0.3f;
        drawbot.FillRect({rowRect.x, rowRect.y, rowRect.x + rowRect.width, rowRect.y + rowRect.height}, highlight);
    }
    for (uint32_t c = 0; c < m_columns.size(); ++c)
        DrawCell(drawbot, row, c, row.GetCellRect(c));
}

void UI_MultiColumnTree::DrawCell(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column,
                                  const RectF& rect)
{
    const std::u16string& text = row.GetCellText(column);
    if (text.empty() || rect.width <= 0)
        return;
    // DrawText takes a baseline, so part of the size is added to the cell's middle below.
    const float size = TextPointsOfPixels(GetFontSize());
    drawbot.DrawText(text.c_str(), rect.x + 4, rect.y + rect.height * 0.5f + size * 0.45f, size,
                     ui::GetColor(ui::kListText));
}

bool UI_MultiColumnTree::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    const PointF p = mouse.GetPosition();
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress: {
        UI_GainKeyboardFocus(2);
        UI_MultiColumnTreeRow* hit = nullptr;
        // Only the height counts, so a press to the right of the last column still hits the row.
        // The extra 1 gives the gap to the row above it; the area of a custom child belongs to no
        // row.
        for (UI_MultiColumnTreeRow* row : GetOpenedRows()) {
            const RectF r = row->GetCellRect(0);
            if (p.y >= r.y && p.y < r.y + m_rowHeight + 1) {
                hit = row;
                break;
            }
        }
        if (!hit) {
            DeselectAllRows(true);
            m_pressedRow = nullptr;
            // Where no row is, the tree's own menu (of no row).
            if (mouse.IsContextMenuClick())
                NotifyOfRowContextMenu(nullptr, p);
            return true;
        }
        if (mouse.IsContextMenuClick()) {
            // No drag may begin from a press that opens a menu. The selection is left as it is
            // here, for the handler to deal with.
            m_pressedRow = nullptr;
            return NotifyOfRowContextMenu(hit, p);
        }
        // The disclosure triangle left of column 0's text opens and closes.
        const RectF cell0 = hit->GetCellRect(0);
        if (hit->HasChild() && p.x >= cell0.x - 20 && p.x < cell0.x) {
            // Read before the row changes, as the notification below needs the new state.
            const bool open = !hit->IsOpen();
            if (open)
                OpenRow(hit);
            else
                CloseRow(hit);
            // Comes before the notification, so listeners see the new rectangles.
            LayoutRows();
            NotifyOfRowOpenChanged(hit, open);
            return true;
        }
        if (mouse.GetClickCount() >= 2 && mouse.IsButton(1)) {
            m_pressedRow = nullptr;
            // A double click whose first press went elsewhere (it closed a
            // popup's list) is on the row it hits all the same.
            if (!hit->IsSelected())
                SelectRowsLogicallyOnMouseDown(hit, mouse.GetModifiers());
            NotifyOfRowDoubleClicked(hit, p, mouse.GetModifiers(), mouse.GetClickCount());
            return true;
        }
        // First the selection, then the cell: SelectRow resets m_selectedCell, so a column stored
        // earlier would be lost. A press beyond the last column leaves it at -1.
        SelectRowsLogicallyOnMouseDown(hit, mouse.GetModifiers());
        m_selectedCell = -1;
        for (uint32_t c = 0; c < m_columns.size(); ++c) {
            const RectF r = hit->GetCellRect(c);
            if (p.x >= r.x && p.x < r.x + r.width) {
                m_selectedCell = static_cast<int>(c);
                break;
            }
        }
        m_pressedRow = hit;
        m_pressPoint = p;
        // Allows one drag for each press.
        m_dragSent = false;
        return true;
    }
    case ui::MouseEvent::kMove:
        // The row must still be selected, so a Command press that deselected it starts no drag. A
        // move of 3 and 3 is a distance of 4.24 and starts one; 2 and 3 is 3.6 and does not.
        if (m_pressedRow && !m_dragSent && m_pressedRow->IsSelected() && m_rowsDragged &&
            std::hypot(p.x - m_pressPoint.x, p.y - m_pressPoint.y) >= kDragThreshold) {
            // Set before the callback, so that moves arriving while it runs do not start a second
            // drag.
            m_dragSent = true;
            m_rowsDragged(mouse);
            m_pressedRow = nullptr;
        }
        return m_pressedRow != nullptr;
    case ui::MouseEvent::kRelease:
        m_pressedRow = nullptr;
        return true;
    default:
        return false;
    }
}

bool UI_MultiColumnTree::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (key.GetAction() != ui::KeyboardEvent::kPress)
        return false;
    const std::vector<UI_MultiColumnTreeRow*>& opened = GetOpenedRows();
    if (opened.empty())
        return false;
    std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    // The first selected row in display order is the one the keys move from when several are
    // selected.
    UI_MultiColumnTreeRow* current = selected.empty() ? nullptr : selected.front();
    auto index = std::find(opened.begin(), opened.end(), current);
    switch (key.GetKeyCode()) {
    case ui::kKeyDown:
        // No selection, or one hidden under a closed row: Down begins at the first row and Up at
        // the last. At either end the selection stays and the key still counts as handled.
        if (index == opened.end())
            SelectRow(opened.front(), true, true);
        else if (index + 1 != opened.end())
            SelectRow(*(index + 1), true, true);
        return true;
    case ui::kKeyUp:
        if (index == opened.end())
            SelectRow(opened.back(), true, true);
        else if (index != opened.begin())
            SelectRow(*(index - 1), true, true);
        return true;
    case ui::kKeyRight:
    case ui::kKeyLeft:
        if (current && current->HasChild()) {
            const bool open = key.GetKeyCode() == ui::kKeyRight;
            // Compared before the call, so that listeners hear of real changes alone, such as not
            // of Right on an open row.
            const bool changed = open != current->IsOpen();
            if (open)
                OpenRow(current);
            else
                CloseRow(current);
            // May rebuild the opened rows, so `opened` and `index` must not be used after this.
            LayoutRows();
            if (changed)
                NotifyOfRowOpenChanged(current, open);
        }
        return current != nullptr;
    default:
        return false;
    }
}

bool UI_MultiColumnTree::HandleDropSupport(int action, DropSupportData* data)
{
    // Without a handler every drop action is refused.
    return m_dropSupport ? m_dropSupport(action, data) : false;
}

// ---------------------------------------------------------------------------
// Header row and sorting

UI_MultiColumnTreeHeaderRow* UI_MultiColumnTree::CreateHeaderRow()
{
    // Made once; later calls give the same header. Columns added earlier get their ids here, later
    // ones through AddColumn.
    if (!m_header) {
        m_header = std::make_unique<UI_MultiColumnTreeHeaderRow>(*this);
        m_header->SetAllowUserColumnMove(m_columnMovingByUser);
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_header->AddColumnId();
    }
    return m_header.get();
}

void UI_MultiColumnTree::SetAllowColumnMovingByUser(bool allow, bool redraw)
{
    m_columnMovingByUser = allow;
    if (m_header)
        m_header->SetAllowUserColumnMove(allow);
    if (redraw)
        Redraw();
}

namespace {

void SortRowList(std::vector<UI_MultiColumnTreeRowP>& rows,
                 const std::function<bool(UI_MultiColumnTreeRow*, UI_MultiColumnTreeRow*)>& less)
{
    // Stable, so rows that compare equal keep their order and a sort by a second column keeps the
    // first within equal rows.
    std::stable_sort(rows.begin(), rows.end(), [&less](const UI_MultiColumnTreeRowP& a, const UI_MultiColumnTreeRowP& b) {
        return less(a.get(), b.get());
    });
}

} // namespace

// Sorts each list of siblings by itself, so a row never leaves its parent. `less` must be a strict
// ordering, as std::stable_sort demands.
void UI_MultiColumnTree::SortRows(const std::function<bool(UI_MultiColumnTreeRow*, UI_MultiColumnTreeRow*)>& less)
{
    if (!less)
        return;
    // A list of work instead of recursion. The pointers stay valid because sorting moves the
    // shared pointers, not the rows that own the child lists.
    std::vector<std::vector<UI_MultiColumnTreeRowP>*> lists{&m_top};
    while (!lists.empty()) {
        std::vector<UI_MultiColumnTreeRowP>* list = lists.back();
        lists.pop_back();
        SortRowList(*list, less);
        for (const UI_MultiColumnTreeRowP& row : *list)
            if (!row->m_children.empty())
                lists.push_back(&row->m_children);
    }
    // The order changes at once, but the cells keep their old places until LayoutRows.
    RowsChanged();
}

std::u16string UI_MultiColumnTree::GetCellSortData(UI_MultiColumnTreeRow* row, uint32_t column) const
{
    if (!row)
        return {};
    return m_cellSortData ? m_cellSortData(row, column) : row->GetCellText(column);
}

// A row comparison set by the owner wins over the cell data. With neither, the rows keep their
// order, although GetCellSortData could fall back on the cell texts.
void UI_MultiColumnTree::SortTree()
{
    if (m_rowSorting) {
        SortRows(m_rowSorting);
        return;
    }
    if (!m_cellSortData)
        return;
    uint32_t column = 0;
    bool ascending = true;
    if (m_header) {
        // The header stores an id, but cells go by position. An id that is not found, or no
        // header, means column 0.
        const int32_t at = m_header->GetIndexOfColumn(m_header->GetSortColumn());
        column = at >= 0 ? static_cast<uint32_t>(at) : 0;
        ascending = m_header->IsSortDirectionAscending();
    }
    SortRows([this, column, ascending](UI_MultiColumnTreeRow* a, UI_MultiColumnTreeRow* b) {
        const std::u16string x = GetCellSortData(a, column);
        const std::u16string y = GetCellSortData(b, column);
        // Descending swaps the operands instead of negating the result, so equal cells still
        // compare false both ways. The texts compare by UTF-16 unit, which puts "B" before "a".
        return ascending ? x < y : y < x;
    });
}

void UI_MultiColumnTree::ShowDragFeedback(bool show)
{
    if (m_dragFeedback == show)
        return;
    m_dragFeedback = show;
    Redraw();
}

void UI_MultiColumnTreeHeaderRow::AddColumnId()
{
    // Ids are counted up and stay with their column when it moves, unlike positions.
    m_columns.push_back({m_nextId++, {}});
}

uint32_t UI_MultiColumnTreeHeaderRow::GetColumnAt(uint32_t position) const
{
    // A position past the end gives 0.
    return position < m_columns.size() ? m_columns[position].id : 0;
}

int32_t UI_MultiColumnTreeHeaderRow::GetIndexOfColumn(uint32_t id) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].id == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Moves title and width together. `position` is the final place, counted with the column taken
// out: moving A of A, B, C to 2 gives B, C, A. A position past the end means the last.
void UI_MultiColumnTreeHeaderRow::MoveColumn(uint32_t id, uint32_t position)
{
    const int32_t from = GetIndexOfColumn(id);
    if (from < 0 || m_columns.empty())
        return;
    const size_t to = std::min<size_t>(position, m_columns.size() - 1);
    // The tree keeps widths by position and not by id, so they are copied out, reordered in the
    // same way and written back.
    std::vector<float> widths;
    for (size_t i = 0; i < m_columns.size(); ++i)
        widths.push_back(m_tree.GetColumnWidth(static_cast<uint32_t>(i)));
    Column moved = m_columns[static_cast<size_t>(from)];
    const float width = widths[static_cast<size_t>(from)];
    m_columns.erase(m_columns.begin() + from);
    widths.erase(widths.begin() + from);
    m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    widths.insert(widths.begin() + static_cast<std::ptrdiff_t>(to), width);
    // Just stored; the cells take the new widths on the next LayoutRows.
    for (size_t i = 0; i < widths.size(); ++i)
        m_tree.SetColumnWidth(static_cast<uint32_t>(i), widths[i]);
}

void UI_MultiColumnTreeHeaderRow::SetColumnTitle(uint32_t id, std::u16string title)
{
    // An unknown id is ignored here and in SetColumnWidth, and reads as an empty title or a width
    // of 0 in the getters.
    const int32_t at = GetIndexOfColumn(id);
    if (at >= 0)
        m_columns[static_cast<size_t>(at)].title = std::move(title);
}

std::u16string UI_MultiColumnTreeHeaderRow::GetColumnTitle(uint32_t id) const
{
    const int32_t at = GetIndexOfColumn(id);
    return at >= 0 ? m_columns[static_cast<size_t>(at)].title : std::u16string();
}

void UI_MultiColumnTreeHeaderRow::SetColumnWidth(uint32_t id, float width)
{
    const int32_t at = GetIndexOfColumn(id);
    if (at >= 0)
        m_tree.SetColumnWidth(static_cast<uint32_t>(at), width);
}

float UI_MultiColumnTreeHeaderRow::GetColumnWidth(uint32_t id) const
{
    const int32_t at = GetIndexOfColumn(id);
    return at >= 0 ? m_tree.GetColumnWidth(static_cast<uint32_t>(at)) : 0.0f;
}

} // namespace nubraui::controls
