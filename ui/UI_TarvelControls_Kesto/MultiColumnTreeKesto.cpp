/*
 * Lays out, draws and edits the rows of a tree list and lets them be reordered by dragging.
 * LayoutRows fixes the rectangle of each opened row's first cell, and hit testing, the disclosure
 * triangles and the drop feedback all work from it, so it must run before they do. An in-place
 * editor is opened by EditCellOfRow, reports through NotifyEditCellOfRowChanged and is hidden by
 * CloseEditor. A reorder drag carries the serial of a row; while it hovers, a timer scrolls the
 * view near its edges and the target row is remembered for drawing the insertion line.
 */
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

#include <algorithm>
#include <cmath>

#include "nubraui/ui/Theme.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace nubraui::controls {

namespace {

constexpr float kIndent = 20;
// Theme colours of the tree: cell text, disabled cell text, the drag
// feedback and the save-selection dot.
constexpr int kCellTextColor = ui::kListText;
constexpr int kDisabledCellTextColor = 283;
constexpr int kDragFeedbackColor = 244;
constexpr int kSaveSelectionDotColor = 253;
// The band along each edge of the view in which a drag scrolls it, and the least distance moved
// per timer tick.
constexpr float kAutoScrollBand = 20;
constexpr float kAutoScrollMinStep = 5;
constexpr double kAutoScrollInterval = 0.05;
// The tree's own text field: one plain line (no password, not read-only).
constexpr uint32_t kTreeTextFieldFlags = 0;

// Drawing calls take left, top, right and bottom rather than a size: {10, 20, 30, 5} becomes {10,
// 20, 40, 25}.
drawbot::RectT<float> Edges(const RectF& r)
{
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// The right and lower edges are outside, so a point on the border of two touching rectangles
// belongs to just one of them.
bool Contains(const RectF& r, PointF p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// The tree font's pixel size, ascent and descent.
float CellFontPixels()
{
    // One pixel is 0.75 point, so a 9 point font would be 12 pixels, with an ascent of 10 and a
    // descent of 2 after rounding.
    return UI_MultiColumnTree_Kesto::kCellFontPoints / 0.75f;
}
float CellFontAscent()
{
    return std::round(CellFontPixels() * 0.8f);
}
float CellFontDescent()
{
    return std::round(CellFontPixels() * 0.2f);
}

} // namespace

UI_MultiColumnTree_Kesto::UI_MultiColumnTree_Kesto(uint32_t flags, float rowHeight)
    : UI_MultiColumnTree(flags, rowHeight), m_autoScrollTimerID(ui::UI_NodeManager::Get(true)->GetUniqueTimerID())
{
}

UI_MultiColumnTree_Kesto::~UI_MultiColumnTree_Kesto()
{
    // The timer and the editor's callback both lead back to this object. The editor is shared and
    // may outlive the tree, so its callback is cleared here.
    if (m_autoScrollTimerRunning)
        UI_RemoveTimer(m_autoScrollTimerID);
    if (m_cellEditor)
        m_cellEditor->NotifyWhenChanged(nullptr);
}

// ---------------------------------------------------------------------------
// Layout and geometry

void UI_MultiColumnTree_Kesto::LayoutRows()
{
    // The base layout runs first; the first column's rectangles are then replaced by indented
    // ones.
    UI_MultiColumnTree::LayoutRows();
    CalcCell0Rects();
}

// Walks the opened rows from top to bottom, adding up their heights. Each level indents by 20,
// plus 20 for the triangle when children are allowed: at depth 2 in a column 200 wide, the cell
// starts at 61 and is 140 wide. The binary searches below rely on y growing from row to row.
void UI_MultiColumnTree_Kesto::CalcCell0Rects()
{
    const float base = GetAllowChildren() ? kIndent : 0;
    const float rh = GetRowHeight();
    const float column0 = GetColumnWidth(0);
    float y = 0;
    for (UI_MultiColumnTreeRow* row : GetOpenedRows()) {
        int depth = 0;
        for (const UI_MultiColumnTreeRow* p = row->GetParentRow(); p; p = p->GetParentRow())
            ++depth;
        const float indent = base + kIndent * static_cast<float>(depth);
        const float width = column0 - indent;
        // A row nested deeper than the column is wide gets width 0 instead of a negative one, and
        // FindRowAt then skips it.
        row->SetCellRect(0, {indent + 1, y, width > 0 ? width : 0, rh});
        float height = rh;
        // An open custom child takes room below its row, but the cell rectangle stays one row
        // high. With rows of 18 and a child of 50, the next row starts 70 further down instead of
        // 19.
        if (row->HasCustomChild() && row->IsOpen())
            height = row->GetCustomChildHeight() + rh + 1;
        y += height + 1;
    }
}

UI_MultiColumnTreeRow* UI_MultiColumnTree_Kesto::FindRowAt(PointF p) const
{
    const std::vector<UI_MultiColumnTreeRow*>& rows = GetOpenedRows();
    // Rows are stacked downwards: the first whose lower edge (y + h + 1)
    // lies below the point is the only candidate.
    auto it = std::upper_bound(rows.begin(), rows.end(), p.y, [](float y, const UI_MultiColumnTreeRow* row) {
        const RectF r = row->GetCellRect(0);
        return y < r.y + r.height + 1;
    });
    for (; it != rows.end(); ++it) {
        RectF r = (*it)->GetCellRect(0);
        if (r.y > p.y)
            break;
        // The one-pixel gap below a row counts as part of it: with rows of 18, y = 18 still finds
        // the first row and y = 19 the second. A point in the indentation left of the cell, or
        // over a custom child, finds none.
        r.height += 1;
        if (r.width <= 0 || r.height <= 0)
            continue;
        if (Contains(r, p))
            return *it;
    }
    return nullptr;
}

// Unlike FindRowAt this ignores x, so a click anywhere across the row counts. The lower edge is
// included, so on the border of two rows the upper one is taken: with rows of 18, y = 19 gives the
// first row.
UI_MultiColumnTreeRow* UI_MultiColumnTree_Kesto::FindRowForContextMenu(PointF p) const
{
    const std::vector<UI_MultiColumnTreeRow*>& rows = GetOpenedRows();
    auto it = std::lower_bound(rows.begin(), rows.end(), p.y, [](const UI_MultiColumnTreeRow* row, float y) {
        const RectF r = row->GetCellRect(0);
        return r.y + r.height + 1 < y;
    });
    if (it == rows.end())
        return nullptr;
    const RectF r = (*it)->GetCellRect(0);
    return r.y <= p.y && p.y <= r.y + r.height + 1 ? *it : nullptr;
}

// Returns the first column whose rectangle holds the point, or -1 for no row or no such cell;
// empty cells are passed over.
int32_t UI_MultiColumnTree_Kesto::FindTextCellAt(UI_MultiColumnTreeRow* row, PointF p)
{
    if (!row)
        return -1;
    for (uint32_t c = 0; c < GetNumberOfColumns(); ++c) {
        const RectF r = GetCellTextRect(row, c);
        if (r.width > 0 && r.height > 0 && Contains(r, p))
            return static_cast<int32_t>(c);
    }
    return -1;
}

RectF UI_MultiColumnTree_Kesto::GetCellTextRect(UI_MultiColumnTreeRow* row, uint32_t column)
{
    return row ? row->GetCellRect(column) : RectF{};
}

// Turns a drag position into content coordinates by adding the scrolled distance. With the content
// scrolled down by 100 and the scroll view starting at y = 20, a position of y = 50 becomes 130.
PointF UI_MultiColumnTree_Kesto::GetLocalDragPoint(const DropSupportData& data) const
{
    const RectF viewed = GetViewedContentRectF();
    const RectF scroll = GetScrollViewRectF();
    return {data.position.x + viewed.x, viewed.y + (data.position.y - scroll.y)};
}

// Opens the closed ancestors, innermost first; the row itself is neither opened nor closed.
void UI_MultiColumnTree_Kesto::RevealRow(UI_MultiColumnTreeRow* row)
{
    if (!row)
        return;
    for (UI_MultiColumnTreeRow* p = row->GetParentRow(); p; p = p->GetParentRow())
        if (!p->IsOpen())
            OpenRow(p);
}

void UI_MultiColumnTree_Kesto::InvalidateRow(UI_MultiColumnTreeRow* row)
{
    if (!row || !GetContentView())
        return;
    const RectF cell = row->GetCellRect(0);
    const RectF content = GetContentView()->UI_GetLocalRectF();
    // The area starts at x = 0 and spans the whole content, so the triangle in the indentation and
    // the other columns are repainted too.
    const RectF area{0, std::trunc(cell.y), std::trunc(content.width), std::trunc(cell.height)};
    // The content view shares the tree's coordinates and screen.
    UI_Invalidate(&area);
}

// Counts top-level rows only; a child row gives -1 even when it is visible.
int32_t UI_MultiColumnTree_Kesto::RowToIndex(const UI_MultiColumnTreeRow* row) const
{
    const auto& top = GetTopLevelRows();
    for (size_t i = 0; i < top.size(); ++i)
        if (top[i].get() == row)
            return static_cast<int32_t>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// Cell text

void UI_MultiColumnTree_Kesto::DrawCellString(drawbot::Drawbot& drawbot, const RectF& r, const std::u16string& text)
{
    if (text.empty())
        return;
    const drawbot::ColorRGBA color = ui::GetColor(IsEnabled() ? kCellTextColor : kDisabledCellTextColor);
    const RectF textRect{r.x + 5, r.y, r.width - 5, r.height};
    // The baseline of the font centred in the text rectangle.
    const float baseline =
        textRect.y + std::round((textRect.height + CellFontAscent() - CellFontDescent()) * 0.5f);
    drawbot.SaveState();
    drawbot.ClipToRect(Edges(textRect));
    drawbot.DrawText(text.c_str(), r.x + 5, baseline, kCellFontPoints, color);
    drawbot.RestoreState();
}

// Uses the disabled colour whatever the state of the tree, while DrawCellString chooses by
// IsEnabled.
void UI_MultiColumnTree_Kesto::DrawDisabledCellString(drawbot::Drawbot& drawbot, const RectF& r,
                                                      const std::u16string& text)
{
    drawbot.SaveState();
    drawbot.ClipToRect(Edges(r));
    const float ascent = CellFontAscent();
    const float descent = CellFontDescent();
    // Adding 0.1 and 0.5 before the floor rounds to a whole pixel but tips upwards a little early:
    // 13.45 becomes 14.
    const float baseline = std::floor(r.y + ascent + (r.height - (ascent + descent)) / 2 + 0.1f + 0.5f);
    drawbot.ClipToRect(Edges({r.x + 5, r.y, r.width - 5, r.height}));
    drawbot.DrawText(text.c_str(), r.x + 5, baseline, kCellFontPoints, ui::GetColor(kDisabledCellTextColor));
    drawbot.RestoreState();
}

float UI_MultiColumnTree_Kesto::MeasureCellString(drawbot::Drawbot* drawbot, const std::u16string& text) const
{
    // The two ways of measuring take different units: the drawbot wants points, MeasureText wants
    // pixels. The 5 pixel inset of the cell text is not included.
    float width = drawbot ? drawbot->TextWidth(text.c_str(), kCellFontPoints) : MeasureText(text, CellFontPixels()).width;
    return std::max(width, 0.0f);
}

void UI_MultiColumnTree_Kesto::DrawRow(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, const RectF& rowRect)
{
    UI_MultiColumnTree::DrawRow(drawbot, row, rowRect);
    if (row.HasChild()) {
        const RectF cell0 = row.GetCellRect(0);
        // The triangle is centred 10 left of the cell, in the middle of the 20 pixel indentation
        // step.
        const float cx = cell0.x - 10;
        const float cy = cell0.y + cell0.height / 2;
        const drawbot::ColorRGBA color = ui::GetColor(kCellTextColor);
        if (row.IsOpen()) {
            // Four lines of length 8, 6, 4 and 2 make a filled triangle, pointing down for an open
            // row; the other branch stacks them sideways to point right.
            for (float i = 0; i < 4; i += 1)
                drawbot.StrokeLine(cx - 4 + i, cy - 2 + i, cx + 4 - i, cy - 2 + i, color, 1);
        } else {
            for (float i = 0; i < 4; i += 1)
                drawbot.StrokeLine(cx - 2 + i, cy - 4 + i, cx - 2 + i, cy + 4 - i, color, 1);
        }
    }
    // Drawn last so that the insertion line lies over the row's own content.
    DrawDragReorderFeedback(drawbot, &row, row.GetCellRect(0));
}

void UI_MultiColumnTree_Kesto::DrawCell(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column,
                                        const RectF& rect)
{
    if (rect.width <= 0)
        return;
    DrawCellString(drawbot, rect, row.GetCellText(column));
}

// ---------------------------------------------------------------------------
// In-place editing

UI_MultiColumnTreeRowP UI_MultiColumnTree_Kesto::SharedRow(UI_MultiColumnTreeRow* row) const
{
    // Rows of another tree are refused. shared_from_this needs a row that is already owned by a
    // shared pointer.
    if (!row || row->GetTree() != this)
        return nullptr;
    return row->shared_from_this();
}

void UI_MultiColumnTree_Kesto::EditCellOfRow(UI_MultiColumnTreeRow* row, uint32_t column)
{
    // One editor at a time: while one is showing, a new request is ignored.
    if (m_cellEditor && m_cellEditor->IsVisible())
        return;
    // CloseEditor only hides the editor, since it can run inside that editor's own callback, where
    // destroying it would pull the object out from under the call. The hidden one is detached and
    // released here, before the next is made.
    if (m_cellEditor) {
        if (m_editorParent)
            m_editorParent->RemoveChild(m_cellEditor.get());
        PresentChild(*m_cellEditor, false);
        m_cellEditor->NotifyWhenChanged(nullptr);
        m_cellEditor.reset();
        m_editorParent = nullptr;
    }
    UI_MultiColumnTreeRowP shared = SharedRow(row);
    if (!shared)
        return;
    // A row partly under the fixed header (or below the bottom) is shown
    // whole first, so that its editor opens where the row can be seen.
    ScrollRowIntoView(row);
    m_editRow = shared;
    m_editColumn = column;
    RectF rect = GetCellTextRect(row, column);

    std::shared_ptr<UI_InteractiveControlView> editor;
    // Without a provider the tree makes its own text field. A provider may return null, and then
    // no editor opens.
    if (!m_cellEditControlProvider)
        editor = std::make_shared<UI_TreeCellTextEdit>(kTreeTextFieldFlags, 0);
    else
        editor = m_cellEditControlProvider->GetEditControl(row, column);
    if (!editor)
        return;

    UI_View* parent = GetContentView();
    if (m_editInCellView) {
        UI_ViewP cellView = row->GetCellView(column);
        parent = cellView.get();
    }
    // With a single column the editor fills the visible width instead of the cell. If 0 to 300 is
    // visible and the cell starts at 41, it is 259 wide; if 100 to 400 is visible, the cell's
    // start is scrolled out, so it begins at 100 and is 300 wide.
    if (GetNumberOfColumns() == 1) {
        const auto [start, end] = GetHorizontalScrollValue();
        if (start == 0 || (start > 0 && start <= rect.x))
            rect.width = end - rect.x;
        else {
            rect.x = start;
            rect.width = end - start;
        }
    }
    m_cellEditor = editor;
    m_editorParent = parent;
    editor->SetFrame(rect);
    parent->AppendChild(editor);
    // Only the tree's own field is filled here; a provider's control is left as the provider
    // returned it.
    if (!m_cellEditControlProvider)
        if (auto* text = dynamic_cast<UI_TextEdit*>(editor.get())) {
            text->SetText(GetCellString(row, column));
            text->SetSelection(0, -1);
        }
    editor->SetVisible(true);
    editor->SetWantsKeyboardFocus(true);
    editor->UI_GainKeyboardFocus(0);
    PresentChild(*editor, true);
    // Installed last, so changes made while setting up the editor do not reach the tree as edits.
    // The callback holds a plain `this`, which is why the destructor clears it.
    editor->NotifyWhenChanged([this](UI_ControlChangedMessage* message) { NotifyEditCellOfRowChanged(message); });
}

void UI_MultiColumnTree_Kesto::CloseEditor()
{
    if (!m_cellEditor)
        return;
    // The focus is asked for before it is taken away, as the answer decides at the end whether the
    // tree takes it back. m_editRow is still set at this point, so a commit sent while the focus
    // is lost can find its row.
    const bool hadFocus = m_cellEditor->UI_HasKeyboardFocus();
    if (hadFocus)
        m_cellEditor->UI_LoseKeyboardFocus();
    m_cellEditor->SetVisible(false);
    PresentChild(*m_cellEditor, false);
    // Once the row is dropped, a late commit from the hidden editor has no target and is ignored.
    m_editRow.reset();
    m_editColumn = 0;
    // The keys go back to the tree.
    if (hadFocus)
        UI_GainKeyboardFocus(0);
}

void UI_MultiColumnTree_Kesto::EndEditCellOfRow()
{
    CloseEditor();
}

void UI_MultiColumnTree_Kesto::NotifyEditCellOfRowChanged(UI_ControlChangedMessage* message)
{
    // Storing a value or closing the editor can make it report again; the flag stops such a nested
    // call from handling the same edit twice.
    if (m_inEditNotification || !message || !m_cellEditor)
        return;
    m_inEditNotification = true;
    UI_InteractiveControlView* editor = m_cellEditor.get();
    const bool popupKind = dynamic_cast<UI_TreeCellPopup*>(editor) || dynamic_cast<UI_TreeCellFont*>(editor);
    // A provider's popup or font control that is still showing is treated apart: a cancel does not
    // close it, and a popup being edited in place does not commit yet.
    const bool popupShown = m_cellEditControlProvider && popupKind && editor->IsVisible();
    if (message->kind == kChangeCancelled) {
        if (!popupShown)
            CloseEditor();
    } else if (message->kind == kChangeCommitted) {
        auto* popup = dynamic_cast<UI_Popup*>(editor);
        const bool editingInPlace = popupShown && popup && popup->IsEditingInPlace();
        if (!editingInPlace && m_editRow) {
            const bool hadFocus = editor->UI_HasKeyboardFocus();
            std::u16string value;
            if (m_cellEditControlProvider)
                value = m_cellEditControlProvider->GetEditControlValue(editor);
            else
                value = editor->GetText();
            if (auto* text = dynamic_cast<UI_TextEdit*>(editor); text && !m_cellEditControlProvider)
                value = text->GetText();
            // Keeps the row alive to the end of the block: CloseEditor resets m_editRow, and the
            // row is still needed for repainting.
            UI_MultiColumnTreeRowP row = m_editRow;
            const bool accepted = SetCellString(row.get(), m_editColumn, value);
            // A refused value leaves the editor open for correction, but only while it has the
            // focus; otherwise it closes even though nothing was accepted.
            if (accepted || !hadFocus)
                CloseEditor();
            InvalidateRow(row.get());
        }
    }
    m_inEditNotification = false;
}

bool UI_MultiColumnTree_Kesto::UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    if (key.GetKeyCode() == kKeyF2 && key.GetAction() == ui::KeyboardEvent::kPress && key.GetModifiers() == 0 &&
        IsSingleRowSelected()) {
        UI_MultiColumnTreeRow* row = GetSelectedRows().front();
        int32_t column = GetSelectedCellOfSelectedRow();
        // With no particular cell selected, F2 edits the name cell. If no column can be edited,
        // the key goes on to the base class.
        if (column == -1)
            column = GetNameCellIndex();
        if (column != -1 && IsCellEditable(row, static_cast<uint32_t>(column))) {
            EditCellOfRow(row, static_cast<uint32_t>(column));
            return true;
        }
    }
    bool handled = UI_MultiColumnTree::UI_DoKeyboardEvent(node, key);
    // A printable character that nobody used is reported as handled, so that it travels no
    // further, unless the node lies inside a text field, which needs the character itself.
    if (!handled && GetSwallowsCharacters() && key.GetAction() == ui::KeyboardEvent::kChar && key.IsPrintable()) {
        bool inTextField = false;
        auto* sub = dynamic_cast<ui::UI_SubView*>(node);
        for (ui::UI_SubView* p = sub ? sub->UI_GetParent() : nullptr; p; p = p->UI_GetParent())
            if (dynamic_cast<UI_TextEdit*>(p)) {
                inTextField = true;
                break;
            }
        handled = !inTextField;
    }
    // Runs on release, not on press, and leaves the key unhandled. Both the pointer and the
    // function it points to may be empty.
    if (!handled && key.GetAction() == ui::KeyboardEvent::kRelease &&
        (key.GetKeyCode() == ui::kKeyReturn || key.GetKeyCode() == ui::kKeyPadEnter) && m_enterCallback &&
        *m_enterCallback)
        (*m_enterCallback)();
    return handled;
}

// ---------------------------------------------------------------------------
// Selection and open state

void UI_MultiColumnTree_Kesto::SelectBeforeContextMenu(PointF point)
{
    // The point is wrapped in drag data only to reuse the conversion to content coordinates.
    DropSupportData probe;
    probe.position = point;
    UI_MultiColumnTreeRow* row = FindRowForContextMenu(GetLocalDragPoint(probe));
    if (!row) {
        DeselectAllRows(false);
        return;
    }
    // Shift held extends the selection as on a plain Shift click.
    SelectRowsLogicallyOnMouseDown(row, (ui::GetCurrentModifiers() & ui::kModShift) ? ui::kModShift : 0);
}

// Appends one flag per row and does not clear the vector first, so the caller passes an empty one
// if index i is to mean row i.
void UI_MultiColumnTree_Kesto::GetOpenRowStatus(std::vector<bool>& status) const
{
    const size_t count = CountRows(false);
    status.reserve(status.size() + count);
    for (size_t i = 0; i < count; ++i)
        status.push_back(IsRowOpen(GetRow(i)));
}

void UI_MultiColumnTree_Kesto::SetOpenRowStatus(const std::vector<bool>& status)
{
    // Opening and closing do not change which row an index names.
    for (size_t i = 0; i < status.size(); ++i) {
        UI_MultiColumnTreeRow* row = GetRow(i);
        if (!row)
            continue;
        if (status[i])
            OpenRow(row);
        else
            CloseRow(row);
    }
}

// `to` is the insertion position counted before the move, so it may equal the size. In {a, b, c,
// d}, moving 0 to 3 gives {b, c, a, d}, and moving 3 to 1 gives {a, d, b, c}. A target of `from`
// or `from` + 1 changes nothing.
void UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowMoved(std::vector<bool>& status, size_t from, size_t to)
{
    const size_t n = status.size();
    if (from >= n || to > n)
        return;
    if (from < to) {
        if (to - 1 == from)
            return;
        std::rotate(status.begin() + static_cast<std::ptrdiff_t>(from),
                    status.begin() + static_cast<std::ptrdiff_t>(from + 1),
                    status.begin() + static_cast<std::ptrdiff_t>(to));
    } else if (to < from) {
        std::rotate(status.begin() + static_cast<std::ptrdiff_t>(to), status.begin() + static_cast<std::ptrdiff_t>(from),
                    status.begin() + static_cast<std::ptrdiff_t>(from + 1));
    }
}

// Moves the later flags down by one without shortening the vector: removing index 0 from {1, 0, 1}
// gives {0, 1, 1}. SetOpenRowStatus skips an index that has no row.
void UI_MultiColumnTree_Kesto::UpdateOpenRowStatusRowRemoved(std::vector<bool>& status, size_t index)
{
    if (status.empty() || index + 1 >= status.size())
        return;
    std::copy(status.begin() + static_cast<std::ptrdiff_t>(index + 1), status.end(),
              status.begin() + static_cast<std::ptrdiff_t>(index));
}

// Opens the whole subtree, not just the one row, with each parent opened before its children. The
// child list is copied, which holds the rows and keeps the loop valid while rows are being opened.
void UI_MultiColumnTree_Kesto::OpenSingleRow(UI_MultiColumnTreeRow* row)
{
    if (!row)
        return;
    if (row->HasChild() && !row->IsOpen())
        OpenRow(row);
    if (row->HasChild()) {
        const std::vector<UI_MultiColumnTreeRowP> children = row->GetChildRows();
        for (const UI_MultiColumnTreeRowP& child : children)
            OpenSingleRow(child.get());
    }
}

// Closes the descendants as well, so opening the row again later shows its children closed.
void UI_MultiColumnTree_Kesto::CloseSingleRow(UI_MultiColumnTreeRow* row)
{
    if (!row)
        return;
    if (row->IsOpen())
        CloseRow(row);
    if (row->HasChild()) {
        const std::vector<UI_MultiColumnTreeRowP> children = row->GetChildRows();
        for (const UI_MultiColumnTreeRowP& child : children)
            CloseSingleRow(child.get());
    }
}

void UI_MultiColumnTree_Kesto::OpenAllRows()
{
    const std::vector<UI_MultiColumnTreeRowP> top = GetTopLevelRows();
    for (const UI_MultiColumnTreeRowP& row : top)
        OpenSingleRow(row.get());
}

void UI_MultiColumnTree_Kesto::CloseAllRows()
{
    const std::vector<UI_MultiColumnTreeRowP> top = GetTopLevelRows();
    for (const UI_MultiColumnTreeRowP& row : top)
        CloseSingleRow(row.get());
}

// Looks at top-level rows that have children. With some open and some closed, both this and
// AnyRowsClosed are true; in an empty tree both are false.
bool UI_MultiColumnTree_Kesto::AnyRowsOpen() const
{
    const auto& top = GetTopLevelRows();
    return std::any_of(top.begin(), top.end(), [](const UI_MultiColumnTreeRowP& r) { return r->IsOpen() && r->HasChild(); });
}

bool UI_MultiColumnTree_Kesto::AnyRowsClosed() const
{
    const auto& top = GetTopLevelRows();
    return std::any_of(top.begin(), top.end(), [](const UI_MultiColumnTreeRowP& r) { return !r->IsOpen() && r->HasChild(); });
}

// ---------------------------------------------------------------------------
// Drag reordering

std::vector<uint8_t> UI_MultiColumnTree_Kesto::ReorderPayloadOf(const UI_MultiColumnTreeRow& row)
{
    // The serial is written lowest byte first, so 0x0102 becomes 2, 1 and six zeros, whatever the
    // byte order of the machine.
    std::vector<uint8_t> bytes(8);
    const uint64_t serial = row.GetSerial();
    for (size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(serial >> (8 * i));
    return bytes;
}

// The row is looked up by its serial, so a payload whose row has gone gives null rather than a
// dangling pointer. A wrong length and a serial of 0 are refused as well.
UI_MultiColumnTreeRow* UI_MultiColumnTree_Kesto::ResolveReorderPayload(const std::vector<uint8_t>& bytes) const
{
    if (bytes.size() != 8)
        return nullptr;
    uint64_t serial = 0;
    for (size_t i = 0; i < 8; ++i)
        serial |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    if (serial == 0)
        return nullptr;
    const size_t count = CountRows(false);
    for (size_t i = 0; i < count; ++i)
        if (GetRow(i)->GetSerial() == serial)
            return GetRow(i);
    return nullptr;
}

void UI_MultiColumnTree_Kesto::DoDragReorderDragAndDrop(const std::u16string& dragType, const ui::MouseEvent& mouse)
{
    m_dragReorderType = dragType;
    if (!m_dragTypeRegistered) {
        m_dragReorderMime = RegisterCustomDataType(dragType);
        m_dragTypeRegistered = true;
    } else {
        m_dragReorderMime = RegisterCustomDataType(dragType);
    }
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    if (selected.empty() || !selected.front())
        return;
    std::unique_ptr<OutgoingDrag> drag = OS_SendData(mouse);
    if (!drag)
        return;
    // Only the first selected row travels.
    drag->PutAsBytes(m_dragReorderMime, ReorderPayloadOf(*selected.front()));
    if (drawbot::BufferImageP image = DragReorderGetImageForRow(selected.front()))
        drag->SetDragImage(image, {0, 0});
    drag->DoDragAndDrop(kDropOperationMove);
}

bool UI_MultiColumnTree_Kesto::AllowDrop(DropSupportData* data, UI_MultiColumnTreeRow*)
{
    // The drag type is set when this tree starts a drag, so until then it refuses every drop. The
    // row is not checked: a drop without a target is allowed.
    if (m_dragReorderType.empty() || !data || !data->dragData || !data->dragData->HasType(m_dragReorderMime))
        return false;
    data->dropOperation = kDropOperationMove;
    return true;
}

bool UI_MultiColumnTree_Kesto::DragReorderSupport(int action, DropSupportData* data)
{
    bool accept = false;
    UI_MultiColumnTreeRow* target = nullptr;
    if (data) {
        data->dropOperation = kDropOperationNone;
        const PointF p = GetLocalDragPoint(*data);
        const float half = GetRowHeight() * 0.5f;
        // Half a row is added so that the target is the row whose upper edge is nearest. With rows
        // of 18, a pointer at y = 5 looks at 14 and finds the first row, while y = 12 looks at 21
        // and finds the second, meaning an insertion between the two.
        target = FindRowAt({p.x + half, p.y + half});
        accept = AllowDrop(data, target);
        data->accept = accept;
    }
    const bool wasVisible = m_reorderFeedbackVisible;
    switch (action) {
    case kDropEntered:
    case kDropDraggedOver:
        m_reorderFeedbackVisible = accept;
        // Kept for the timer, which goes on scrolling while the pointer rests and no new drag
        // events come.
        if (data)
            m_lastDragPoint = data->position;
        // Drag events come repeatedly, so the flag keeps the timer from being installed more than
        // once.
        if (!m_autoScrollTimerRunning) {
            UI_InstallTimer(kAutoScrollInterval, m_autoScrollTimerID);
            m_autoScrollTimerRunning = true;
        }
        break;
    case kDropLeft:
        m_reorderFeedbackVisible = false;
        if (m_autoScrollTimerRunning) {
            UI_RemoveTimer(m_autoScrollTimerID);
            m_autoScrollTimerRunning = false;
        }
        break;
    case kDropDropped: {
        if (m_autoScrollTimerRunning) {
            UI_RemoveTimer(m_autoScrollTimerID);
            m_autoScrollTimerRunning = false;
        }
        if (accept && data && data->dragData)
            if (std::optional<std::vector<uint8_t>> bytes = data->dragData->GetBytes(m_dragReorderMime))
                if (UI_MultiColumnTreeRow* dragged = ResolveReorderPayload(*bytes)) {
                    // The move may rebuild the rows: hold both while it runs.
                    UI_MultiColumnTreeRowP keepDragged = SharedRow(dragged);
                    UI_MultiColumnTreeRowP keepTarget = SharedRow(target);
                    DropReorderItem(dragged, target);
                }
        m_reorderFeedbackVisible = false;
        // The move may have removed the target, so it is forgotten; the code below then clears the
        // remembered row and redraws without the line.
        target = nullptr;
        break;
    }
    default:
        break;
    }
    // Redraws only when the target or the visibility of the line has changed, not on every
    // movement of the pointer.
    if (target != m_dropTargetRow.get() || wasVisible != m_reorderFeedbackVisible) {
        m_dropTargetRow = SharedRow(target);
        Redraw();
    }
    return true;
}

// Called for each drawn row, but only one draws the line: the target at its upper edge or, without
// a target, the last top-level row at its lower edge.
void UI_MultiColumnTree_Kesto::DrawDragReorderFeedback(drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow* row,
                                                       const RectF& r)
{
    if (!m_reorderFeedbackVisible || !row)
        return;
    const auto& top = GetTopLevelRows();
    if (row == m_dropTargetRow.get()) {
        const bool first = !top.empty() && top.front().get() == row;
        // On the first row the line is 2 lower, so that the circle of radius 2 at its start is not
        // cut off at the top.
        DrawDragInsertionLine(drawbot, {r.x, first ? r.y + 2 : r.y});
    } else if (!m_dropTargetRow && !top.empty() && top.back().get() == row) {
        DrawDragInsertionLine(drawbot, {r.x, r.y + r.height});
    }
}

void UI_MultiColumnTree_Kesto::DrawDragInsertionLine(drawbot::Drawbot& drawbot, PointF p)
{
    const drawbot::ColorRGBA color = ui::GetColor(kDragFeedbackColor);
    // Where rows can have children, the circle sits in the indentation left of the cell; otherwise
    // there is no room there and it moves inside.
    const float cx = GetAllowChildren() ? p.x - 3 : p.x + 5;
    drawbot.StrokeEllipse({cx - 2, p.y - 2, cx + 2, p.y + 2}, color, 1);
    const float width = GetContentView() ? GetContentView()->UI_GetLocalRectF().width : 0;
    drawbot.StrokeLine(cx + 2, p.y, p.x + width, p.y, color, 1);
}

void UI_MultiColumnTree_Kesto::DrawDragHiliteRect(drawbot::Drawbot& drawbot, const RectF& r)
{
    drawbot::ColorRGBA color = ui::GetColor(kDragFeedbackColor);
    color.alpha = 0.25f;
    drawbot.FillRoundRect(Edges({r.x - 4, r.y - 1, r.width, r.height + 2}), 3, color);
    color.alpha = 1;
    drawbot.StrokeRoundRect(Edges({r.x - 3, r.y, r.width - 2, r.height}), 3, color, 2);
}

void UI_MultiColumnTree_Kesto::DrawSaveSelectionDot(drawbot::Drawbot& drawbot, PointF p)
{
    const drawbot::ColorRGBA color = ui::GetColor(kSaveSelectionDotColor);
    const drawbot::RectT<float> dot = Edges({p.x - 10, p.y + 5, 5, 5});
    drawbot.FillRoundRect(dot, 3, color);
    drawbot.StrokeRoundRect(dot, 3, color, 2);
}

bool UI_MultiColumnTree_Kesto::UI_DoTimerNotify(int id)
{
    // Other timers are reported as not handled.
    if (id != m_autoScrollTimerID)
        return false;
    HandleAutoScrollDrag(m_lastDragPoint);
    return true;
}

void UI_MultiColumnTree_Kesto::HandleAutoScrollDrag(PointF p)
{
    const RectF R = GetScrollViewRectF();
    const RectF I{R.x + kAutoScrollBand, R.y + kAutoScrollBand, R.width - 2 * kAutoScrollBand,
                  R.height - 2 * kAutoScrollBand};
    // Nothing scrolls while the pointer is in the inner area. A view 40 or less in width or height
    // has no inner area, so any point in it scrolls.
    if (I.width > 0 && I.height > 0 && Contains(I, p))
        return;
    if (R.width <= 0 || R.height <= 0 || !Contains(R, p))
        return;
    // The step grows with the depth into the band and is at least 5; it is positive near the start
    // and negative near the end. In a view from 0 to 200, a position of 5 gives 15, 18 gives 5,
    // 100 gives 0 and 195 gives -15.
    auto step = [](float pos, float lo, float hi) {
        if (pos <= lo)
            return std::max(lo - pos, kAutoScrollMinStep);
        if (pos >= hi)
            return std::min(-(pos - hi), -kAutoScrollMinStep);
        return 0.0f;
    };
    const float dx = step(p.x, I.x, I.x + I.width);
    const float dy = step(p.y, I.y, I.y + I.height);
    OffsetScroll(dx, dy);
}

} // namespace nubraui::controls
