/*
 * Keeps a flat list of rows that hold no step data: texts, icons and status are asked of the panel
 * controller by row index each time a row is drawn or hovered. Mouse events are turned into
 * content coordinates and hit-tested into row indexes, and a press then goes through the
 * interactor, which calls back into StartSelectionEx and ExtendSelection and runs the timer that
 * keeps a drag going while the pointer stands still. Selection changes made in bulk are wrapped in
 * m_silentSelection, so that the tree controller hears of them once, through ReportSelection.
 * Geometry rests on one rule shared by layout, hit testing, scrolling and drawing: row i starts at
 * kTopMargin + i * (kRowHeight + 1). InitTree has to run before sizes matter, since it adds the
 * column that UI_SizeChanged sets.
 */
#include "TarvelPanels/HistoryPanel/HistoryItemTree.h"

#include <algorithm>
#include <cmath>

#include "AppResources/Icons.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/HistoryPanel/HistoryPanelController.h"
#include "AppFramework/SketchDoc.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"

namespace tarvel {

using nubraui::ui::PointF;
using nubraui::ui::RectF;

namespace {

constexpr const char16_t* kSettings = u"Settings";

// Column 0 leaves this much of the list's width.
constexpr float kColumnInset = 25;
// The slider column: a press left of it moves the marker, a little
// further on the marker itself.
constexpr float kSliderColumn = 23;
constexpr float kMarkerColumn = 28;
// A press this close to the top of the first row (or above it) stands for
// "before the first step".
constexpr float kBeforeFirstStep = 6;
// A drag without an interaction selects once past the icon.
constexpr float kDragSelectX = 32;
// Counted in UTF-16 units, not in characters.
constexpr size_t kTooltipLimit = 128;
constexpr float kTooltipWidth = 400;
// Up to this many surplus rows are taken off one by one; with more, SetRowCount drops all rows and
// builds the list anew.
constexpr size_t kSurplusRowsKept = 8;

std::u16string Text(const CString& text)
{
    return text.Str();
}

// The user string stands in for a missing script, and its parentheses tell the two apart in the
// list. OnMouseMove knows this form too when it looks for a placeholder text.
std::u16string ScriptOrUserString(const TransactionDescriptor& step)
{
    if (!step.GetJavascript().IsEmpty())
        return Text(step.GetJavascript());
    CString user;
    step.GetUserString(user);
    return u"(" + Text(user) + u")";
}

std::u16string UserString(const TransactionDescriptor& step)
{
    CString user;
    step.GetUserString(user);
    return Text(user);
}

// "\r\n" becomes one blank, any other line end a blank.
std::u16string OneLine(std::u16string text)
{
    // Works on its own copy, so the descriptor's text keeps its line ends. "a\r\nb" gives "a b"
    // with one blank, while "a\n\nb" gives two.
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out.push_back(u' ');
            ++i;
        } else if (text[i] == u'\r' || text[i] == u'\n') {
            out.push_back(u' ');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

nubraui::drawbot::RectT<float> Box(float x, float y, float width, float height)
{
    return {x, y, x + width, y + height};
}

} // namespace

// ----- The interactor

bool TreeScrollInteractor::StartInteraction(unsigned kind, uint8_t modifiers, PointF point, unsigned item)
{
    if (!m_owner || item == HistoryItemTree::kNoItem)
        return false;
    // Remembered for the whole drag: ScrollExtend is not told the kind and passes this one on.
    m_kind = kind;
    const bool extend = (modifiers & nubraui::ui::kModShift) != 0;
    const bool toggle = (modifiers & nubraui::ui::kModCommand) != 0;
    // The press takes effect at once, before any movement. A press with neither modifier clears
    // the old selection; Shift asks for a range, Command alone for a toggle.
    m_owner->StartSelectionEx(kind, item, point, !extend && !toggle, extend);
    // The timer's id is the interaction's kind, which lets UI_DoTimerNotify tell a tick of the
    // running interaction from a stale one.
    if (kind == kSelection || kind == kMarker) {
        if (HistoryItemTree* tree = m_owner->GetItemTree())
            tree->UI_InstallTimer(kTimerSeconds, static_cast<int>(kind));
        m_timerID = kind;
    }
    m_active = true;
    return true;
}

void TreeScrollInteractor::ScrollExtend(PointF point, unsigned item)
{
    if (m_owner && item != HistoryItemTree::kNoItem)
        m_owner->ExtendSelection(m_kind, item, point);
}

// May be called when nothing is running: a timer id of 0 means there is no timer to remove. The
// release, the timer and the destructor can all end the same interaction.
void TreeScrollInteractor::EndInteraction()
{
    if (m_timerID != 0 && m_owner)
        if (HistoryItemTree* tree = m_owner->GetItemTree())
            tree->UI_RemoveTimer(static_cast<int>(m_timerID));
    m_timerID = 0;
    m_active = false;
}

// ----- The list

HistoryItemTree::HistoryItemTree() : UI_MultiColumnTree(0, kRowHeight), m_interactor(this)
{
    // The stored number may lie outside the modes, so it is clamped: 7 becomes 4, -1 becomes 0.
    // The step through the modes in NotifyOfRowSingleClickDown relies on this range.
    m_displayMode = std::clamp(
        kestoprocore::KSPreferences::GetProfileInt(kSettings, kDisplayModeKey, kDefault), 0, kDisplayModes - 1);
}

HistoryItemTree::~HistoryItemTree()
{
    // Done in the destructor's body, while GetItemTree and the base class can still be used to
    // remove the timer, so that no tick is left for a destroyed list.
    m_interactor.EndInteraction();
}

// The column, flags and callback are set up on the first call; a later call just swaps the tree
// controller and fits the width again. The tree controller is a plain pointer that this class does
// not delete, so it has to outlive its use here.
void HistoryItemTree::InitTree(HistoryItemTreeController* treeController)
{
    m_treeController = treeController;
    if (!m_initialised) {
        m_initialised = true;
        AddColumn(0);
        SetWantsKeyboardFocus(false);
        SetSupportMultipleSelections(true);
        // The base reports single row changes here. While m_silentSelection is set they are
        // swallowed, and the code that set it makes one report of its own if one is wanted.
        SetSelectionChangedCallback([this] {
            if (!m_silentSelection)
                ReportSelection();
        });
    }
    SetWidth();
}

void HistoryItemTree::SetDisplayMode(int mode)
{
    m_displayMode = std::clamp(mode, 0, kDisplayModes - 1);
    Redraw();
}

// Takes the index from the row's position first and searches the list just when that fails. A row
// at y = 75 gives (75 - 6) / 23 = 3. The guess is checked against the row itself, because a row
// not laid out yet has no meaningful position.
int HistoryItemTree::IndexOf(const Row* row) const
{
    if (!row)
        return -1;
    const RectF cell = row->GetCellRect(0);
    // Clamped to 0 before the cast, since converting a negative float to an unsigned type is
    // undefined.
    const auto guess = static_cast<size_t>(std::max(0.0f, std::floor((cell.y - kTopMargin) / (kRowHeight + 1))));
    if (guess < m_rows.size() && m_rows[guess].get() == row)
        return static_cast<int>(guess);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return static_cast<int>(i);
    return -1;
}

// Rows are taken from or added at the end, so the remaining rows keep their indexes and selection
// unless the list is rebuilt as a whole.
bool HistoryItemTree::SetRowCount(size_t count)
{
    // Read before the bulk removal, so the answer compares the final number with the original one
    // even when all rows were replaced.
    const size_t before = m_rows.size();
    // From 20 rows to 12 the test is 20 < 20, and eight rows are popped; from 20 to 11 it is 19 <
    // 20, and the list is emptied and eleven new rows are made.
    if (count + kSurplusRowsKept < m_rows.size())
        RemoveEveryRow();
    while (m_rows.size() > count) {
        // The base lets go of the row while m_rows still owns it; popping first could leave the
        // pointer dangling.
        RemoveRow(m_rows.back().get());
        m_rows.pop_back();
    }
    while (m_rows.size() < count) {
        auto row = std::make_shared<Row>();
        ++m_rowsMade;
        // Entered here before AppendRow, so that a layout reached from that call finds the row in
        // m_rows.
        m_rows.push_back(row);
        AppendRow(std::move(row));
    }
    return m_rows.size() != before;
}

// The anchor and the last item are left as they were, which is why the selection code checks both
// against the current number of rows.
void HistoryItemTree::RemoveEveryRow()
{
    RemoveAllRows();
    m_rows.clear();
}

int HistoryItemTree::GetItemData(unsigned row) const
{
    if (!m_controller)
        return 0;
    // With the marker at 2, rows 0 to 2 are done steps and row 3 is the first redo row. A marker
    // of -1 makes all rows redo rows.
    int flags = static_cast<int>(row) > m_controller->GetUndoMarkerItemIndex() ? kRedoRow : 0;
    if (const TransactionDescriptor* step = m_controller->GetTransactionDescriptor(static_cast<int>(row)))
        if (step->CanExecute(nullptr))
            flags |= kExecutable;
    return flags;
}

// The default branch serves kDefault and kJavaScriptInTooltip, which show the same row text and
// differ in the tooltip. All branches go through OneLine, because a row has room for one line.
std::u16string HistoryItemTree::RowTextOf(const TransactionDescriptor& step, int mode)
{
    switch (mode) {
    case kArgumentsInPanel: return OneLine(UserString(step));
    case kJavaScriptInPanel:
    case kArgumentsInTooltip: return OneLine(ScriptOrUserString(step));
    default: return OneLine(Text(step.GetUndoString()));
    }
}

// The counterpart of RowTextOf: the tooltip shows a view of the step that the row does not. The
// default branch serves kDefault and kArgumentsInTooltip. Line ends stay in; CleanTooltip deals
// with them.
std::u16string HistoryItemTree::TooltipTextOf(const TransactionDescriptor& step, int mode)
{
    switch (mode) {
    case kArgumentsInPanel:
    case kJavaScriptInTooltip: return ScriptOrUserString(step);
    case kJavaScriptInPanel: return Text(step.GetUndoString());
    default: return UserString(step);
    }
}

std::u16string HistoryItemTree::RowText(unsigned row) const
{
    const TransactionDescriptor* step = m_controller ? m_controller->GetTransactionDescriptor(static_cast<int>(row))
                                                     : nullptr;
    return step ? RowTextOf(*step, m_displayMode) : std::u16string();
}

std::u16string HistoryItemTree::TooltipText(unsigned row) const
{
    const TransactionDescriptor* step = m_controller ? m_controller->GetTransactionDescriptor(static_cast<int>(row))
                                                     : nullptr;
    return step ? TooltipTextOf(*step, m_displayMode) : std::u16string();
}

std::u16string HistoryItemTree::CleanTooltip(const std::u16string& text)
{
    // Cut first, then replaced unit by unit, so the length does not change again. Unlike OneLine,
    // this turns "\r\n" into two blanks.
    std::u16string out = text.substr(0, kTooltipLimit);
    for (char16_t& c : out)
        if (c < 32 || c == 127)
            c = u' ';
    return out;
}

// ----- Selection

void HistoryItemTree::GetSelectedRows(std::vector<Row*>& rows) const
{
    rows.clear();
    for (const auto& row : m_rows)
        if (row->IsSelected())
            rows.push_back(row.get());
}

// The indexes come out in ascending order. OnMouseMove keeps them as the selection to put back
// after a marker press.
std::vector<unsigned> HistoryItemTree::GetSelectedIndexes() const
{
    std::vector<unsigned> out;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->IsSelected())
            out.push_back(static_cast<unsigned>(i));
    return out;
}

// Leaves the other rows' selection alone, where SelectOnly clears it. An index without a row is
// ignored, so stale indexes do no harm.
void HistoryItemTree::SetSelected(unsigned row, bool selected)
{
    if (Row* r = RowAt(row))
        SelectRow(r, selected, false);
}

void HistoryItemTree::SelectOnly(unsigned row)
{
    if (Row* r = RowAt(row))
        SelectRow(r, true, true);
}

void HistoryItemTree::ReportSelection()
{
    Redraw();
    if (m_treeController)
        m_treeController->SelectionChangedHandler();
}

// Makes the press that begins an interaction. The marker kind moves the undo marker and leaves the
// selection and the anchor alone; the selection kind replaces, extends or toggles. m_lastItem is
// written at the end because ExtendSelection needs the old value to see which rows the range gave
// up.
void HistoryItemTree::StartSelectionEx(unsigned kind, unsigned item, PointF point, bool clearFirst, bool extend)
{
    if (kind == TreeScrollInteractor::kMarker) {
        // The marker target is a row index, with -1 for the place before the first step. In a list
        // scrolled to its start, a press on row 0 at y = 12 or less means -1, and at y = 13 it
        // means row 0.
        int target = static_cast<int>(item);
        if (item == 0 && point.y <= VisibleArea().y + kTopMargin + kBeforeFirstStep)
            target = -1;
        // The controller counts undo states differently from rows, so the index is translated
        // first.
        if (m_controller)
            m_controller->SetUndoState(m_controller->GetUndoIndexFromItemIndex(target));
        m_lastItem = target;
        return;
    }
    if (item >= m_rows.size())
        return;
    const int index = static_cast<int>(item);
    if (clearFirst) {
        SelectOnly(item);
        m_anchorItem = index;
    } else if (extend) {
        // A range can grow from the old anchor if that row still exists and is selected and there
        // was a last item. Otherwise the pressed row is selected alone and becomes the anchor, so
        // Shift on a fresh list acts like a plain press.
        const bool keep = m_lastItem != -1 && m_anchorItem >= 0 &&
                          static_cast<size_t>(m_anchorItem) < m_rows.size() &&
                          m_rows[static_cast<size_t>(m_anchorItem)]->IsSelected();
        if (!keep) {
            m_lastItem = index;
            SelectOnly(item);
            m_anchorItem = index;
        }
        const RectF cell = m_rows[item]->GetCellRect(0);
        ExtendSelection(TreeScrollInteractor::kSelection, item,
                        {cell.x + cell.width / 2, cell.y + cell.height / 2});
    } else {
        // The row becomes the anchor in its new state, and ExtendSelection spreads the anchor's
        // state. Dragging on from a row just toggled off therefore deselects the rows passed.
        SetSelected(item, !m_rows[item]->IsSelected());
        m_anchorItem = index;
    }
    m_lastItem = index;
}

// Gives the rows between the anchor and the item the anchor's state and deselects those the range
// has left since the last call. A marker drag has no range: it repeats the press at the new row.
void HistoryItemTree::ExtendSelection(unsigned kind, unsigned item, PointF point)
{
    if (kind == TreeScrollInteractor::kMarker) {
        StartSelectionEx(kind, item, point, false, false);
        return;
    }
    if (m_rows.empty() || item >= m_rows.size())
        return;
    // A list emptied under a drag has lost its anchor: the range starts at
    // the row under the pointer, within the rows there are.
    const int last = static_cast<int>(m_rows.size()) - 1;
    const int anchor = (m_anchorItem < 0 || m_anchorItem > last) ? static_cast<int>(item) : m_anchorItem;
    const int index = static_cast<int>(item);
    const int lo = std::min(index, anchor);
    const int hi = std::max(index, anchor);
    // Read before the loop below, which writes to the anchor row as well.
    const bool state = m_rows[static_cast<size_t>(anchor)]->IsSelected();
    m_silentSelection = true;
    for (int i = lo; i <= hi; ++i)
        SetSelected(static_cast<unsigned>(i), state);
    // The range shrank from above: with the anchor at 5, the last item at 0 and the pointer now on
    // 3, rows 0 to 2 are deselected.
    if (m_lastItem >= 0 && m_lastItem < lo)
        for (int i = m_lastItem; i < lo; ++i)
            SetSelected(static_cast<unsigned>(i), false);
    // The range shrank from below: with the anchor at 2, the last item at 7 and the pointer now on
    // 4, rows 5 to 7 are deselected. The bound by the last row covers a list that got shorter
    // during the drag.
    if (m_lastItem > hi)
        for (int i = hi + 1; i <= std::min(m_lastItem, last); ++i)
            SetSelected(static_cast<unsigned>(i), false);
    m_silentSelection = false;
    ReportSelection();
    // This is what scrolls the list during a drag: bringing the row under the pointer wholly into
    // view moves the next one under a pointer that stands still at the edge.
    MakeVisible(item);
    m_lastItem = index;
}

// ----- Scrolling and layout

RectF HistoryItemTree::VisibleArea() const
{
    return GetViewedContentRectF();
}

// Scrolls no further than needed, and not at all for a row already whole in view. An index without
// a row is ignored.
void HistoryItemTree::MakeVisible(unsigned row)
{
    Row* r = RowAt(row);
    if (!r)
        return;
    RectF cell = r->GetCellRect(0);
    cell.height = kRowHeight;
    // The first and the last row bring the margin above or under them along.
    if (row == 0) {
        cell.y -= kTopMargin;
        cell.height += kTopMargin;
    }
    if (row + 1 == m_rows.size())
        cell.height += 5;
    const RectF viewed = VisibleArea();
    if (viewed.height <= 0)
        return;
    // A positive offset moves the list towards its start: with the view at 100 and the row at 75,
    // the offset is 25.
    if (cell.y < viewed.y) {
        OffsetScroll(0, viewed.y - cell.y);
    } else if (cell.y + cell.height > viewed.y + viewed.height) {
        // The row at the bottom, and the row at the top whole: the list
        // stops at the next row's top (the space left goes under the row).
        const float top = FirstWholeRowTop(cell.y + cell.height - viewed.height);
        // In a view 100 high, row 6 ends at 166, so the position must be at least 66, and the next
        // row top is 75. The minimum matters for a view lower than a row: there the next top would
        // lie past the row asked for.
        OffsetScroll(0, viewed.y - std::min(top, cell.y));
    }
}

float HistoryItemTree::FirstWholeRowTop(float position)
{
    // Up to the margin the first row is whole wherever the list stands.
    if (position <= kTopMargin)
        return std::max(0.0f, position);
    const float band = kRowHeight + 1;
    // Position 29 is the top of row 1 and stays 29; position 30 gives 24 / 23, rounded up to 2,
    // and so the top of row 2 at 52.
    return RowTop(static_cast<size_t>(std::ceil(std::max(0.0f, position - kTopMargin) / band)));
}

// A row cut off at the upper edge counts as the top one. The answer is -1 when no row is shown.
int HistoryItemTree::GetTopIndex() const
{
    int top = 0, bottom = 0, count = 0;
    GetWindowItems(top, bottom, count);
    return count > 0 ? top : -1;
}

// Brings the row into view through MakeVisible, so a row already in view stays where it is. A
// negative index, as GetTopIndex gives for an empty list, is ignored.
void HistoryItemTree::SetTopIndex(int index)
{
    if (index >= 0)
        MakeVisible(static_cast<unsigned>(index));
}

// Gives the first and last row at least partly in view, both inclusive. Callers have to look at
// count: with nothing shown, top and bottom are 0 too, which would otherwise read as row 0.
void HistoryItemTree::GetWindowItems(int& top, int& bottom, int& count) const
{
    top = bottom = count = 0;
    const RectF viewed = VisibleArea();
    if (m_rows.empty() || viewed.height <= 0)
        return;
    const float band = kRowHeight + 1;
    // With the view at 0 and 100 high, the first row is 0 and the last is 94 / 23 rounded up, less
    // one, which is 4. Row 4 starts at 98 and shows two units.
    const int first = static_cast<int>(std::max(0.0f, std::floor((viewed.y - kTopMargin) / band)));
    const int last = std::min(static_cast<int>(m_rows.size()) - 1,
                              static_cast<int>(std::ceil((viewed.y + viewed.height - kTopMargin) / band)) - 1);
    if (first > last)
        return;
    top = first;
    bottom = last;
    count = last - first + 1;
}

int HistoryItemTree::ScrollUp(unsigned n)
{
    const int top = GetTopIndex();
    if (top < 0)
        return -1;
    const int to = std::max(0, top - static_cast<int>(n));
    MakeVisible(static_cast<unsigned>(to));
    return to;
}

// Returns the row brought into view below, or -1 for an empty list; past the end it stops at the
// last row.
int HistoryItemTree::ScrollDown(unsigned n)
{
    if (m_rows.empty())
        return -1;
    int top = 0, bottom = 0, count = 0;
    GetWindowItems(top, bottom, count);
    const int to = std::min(static_cast<int>(m_rows.size()) - 1, bottom + static_cast<int>(n));
    // With rows 3 to 7 shown and n = 2, the target is 9 and the upper row asked for is 5. The
    // target comes second, so it has the last word if both do not fit.
    MakeVisible(static_cast<unsigned>(std::max(top, to - count + 1)));
    MakeVisible(static_cast<unsigned>(to));
    return to;
}

void HistoryItemTree::RedrawMarkedItems()
{
    LayoutRows();
}

void HistoryItemTree::LayoutRows()
{
    // The base's content size (without the room the list ends in) would
    // hold the position short of that room: the position it had stays.
    nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor();
    const nubraui::ui::PointF before = scroll ? scroll->GetScrollPosition() : nubraui::ui::PointF{0, 0};
    // The base stacks the rows from 0 and has to run first; the loop below then moves the cells
    // down by the margin. RowTop, IndexOf and ItemAt all count on that shift.
    UI_MultiColumnTree::LayoutRows();
    for (const auto& row : m_rows)
        for (uint32_t c = 0; c < GetNumberOfColumns(); ++c) {
            RectF cell = row->GetCellRect(c);
            cell.y += kTopMargin;
            row->SetCellRect(c, cell);
        }
    // Has to come before the position is put back, as the content must be tall enough again to
    // reach it.
    FitContentToView();
    if (scroll) {
        const nubraui::ui::PointF after = scroll->GetScrollPosition();
        if (after.x != before.x || after.y != before.y)
            scroll->ScrollTo(before);
    }
    Redraw();
}

void HistoryItemTree::FitContentToView()
{
    // The margin above, the rows, and five units under the last row, the same five that
    // MakeVisible brings along with it.
    float height = kTopMargin + GetContentHeight() + 5;
    if (m_rows.empty())
        height = 10;
    float width = 10;
    for (uint32_t c = 0; c < GetNumberOfColumns(); ++c)
        width += GetColumnWidth(c) + 1;
    if (nubraui::ui::UI_ScrollView* scroll = UI_GetScrollViewAncestor()) {
        // Scrolled to its end the list shows its top row whole: the end
        // lies at a row's top.
        const float shown = scroll->UI_GetLocalRectF(false).height;
        // A height of 241 in a view of 100 would end at position 141, inside a row. The next row
        // top is 144, so the content grows to 244.
        if (!m_rows.empty() && shown > 0 && height > shown)
            height = FirstWholeRowTop(height - shown) + shown;
        scroll->SetContentSize({width, height});
        // Asked for after the content size is set, because that can make a scroll bar come or go.
        // The list covers at least the visible area, so a press below the last row still reaches
        // it and clears the selection.
        const RectF visible = scroll->UI_GetLocalRectF();
        UI_SetSize(std::max(width, visible.width), std::max(height, visible.height));
    }
}

void HistoryItemTree::SetWidth()
{
    UI_SizeChanged();
}

void HistoryItemTree::UI_SizeChanged()
{
    UI_MultiColumnTree::UI_SizeChanged();
    // Before InitTree there is no column whose width could be set.
    if (!m_initialised)
        return;
    const float width = GetFrame().width > 0 ? GetFrame().width : VisibleArea().width;
    // A list no wider than the inset keeps the column width it had.
    if (width - kColumnInset > 0)
        SetColumnWidth(0, width - kColumnInset);
    // The view taller or lower (the panel sized, a scroll bar come or
    // gone): the list ends at a row's top again, so that scrolled to its
    // end it shows its top row whole.
    if (m_fitting)
        return;
    // FitContentToView sets the list's own size, which can lead back into this method; the flag
    // stops the second round.
    m_fitting = true;
    FitContentToView();
    m_fitting = false;
}

void HistoryItemTree::UI_FocusChanged(bool focused)
{
    UI_MultiColumnTree::UI_FocusChanged(focused);
    if (m_treeController)
        m_treeController->FocusChangedHandler(focused);
}

// ----- Hit testing and the mouse

unsigned HistoryItemTree::ItemAt(PointF point) const
{
    const float band = kRowHeight + 1;
    // Above the list there is no row, while the margin from 0 to 6 counts as row 0.
    if (point.y < 0)
        return kNoItem;
    // The unit between two rows belongs to the upper one: y = 28.5 is still row 0, y = 29 is row
    // 1. The x position plays no part.
    const auto index = static_cast<size_t>(std::floor(std::max(0.0f, point.y - kTopMargin) / band));
    return index < m_rows.size() ? static_cast<unsigned>(index) : kNoItem;
}

// Adds the current scroll position to the stored pointer, so the answer changes as the list
// scrolls under a resting pointer. The drag timer depends on this.
unsigned HistoryItemTree::GetItemAtMouse()
{
    const RectF viewed = VisibleArea();
    return ItemAt({m_pointer.x + viewed.x, m_pointer.y + viewed.y});
}

bool HistoryItemTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // A disabled list swallows mouse events instead of passing them on.
    if (!IsEnabled())
        return true;
    const PointF p = mouse.GetPosition();
    const RectF viewed = VisibleArea();
    // Kept relative to the visible area: the list may scroll under a
    // pointer that stands still.
    m_pointer = {p.x - viewed.x, p.y - viewed.y};
    switch (mouse.GetAction()) {
    case nubraui::ui::MouseEvent::kMove: OnMouseMove(p); return true;
    case nubraui::ui::MouseEvent::kRelease:
        NotifyOfRowSingleClickUp();
        return UI_MultiColumnTree::UI_DoMouseEvent(node, mouse);
    case nubraui::ui::MouseEvent::kPress:
        if (mouse.IsContextMenuClick()) {
            // Off the rows this is kNoItem, for which RowAt gives null; the context menu is still
            // offered, without touching the selection.
            const unsigned item = ItemAt(p);
            return NotifyOfRowContextMenu(RowAt(item), p);
        }
        if (mouse.IsButton(1))
            NotifyOfRowSingleClickDown(p, mouse.GetModifiers());
        return true;
    default: return UI_MultiColumnTree::UI_DoMouseEvent(node, mouse);
    }
}

void HistoryItemTree::NotifyOfRowSingleClickDown(PointF point, uint8_t modifiers)
{
    m_reapplySelection = false;
    const bool extend = (modifiers & nubraui::ui::kModShift) != 0;
    const bool toggle = (modifiers & nubraui::ui::kModCommand) != 0;
    // Tested before any hit testing, so it works anywhere in the list and leaves the selection as
    // it is. After mode 4 comes mode 0.
    if (extend && toggle) {
        m_reapplySelection = true;
        SetDisplayMode((m_displayMode + 1) % kDisplayModes);
        kestoprocore::KSPreferences::WriteProfileInt(kSettings, kDisplayModeKey, m_displayMode);
        return;
    }
    const unsigned item = ItemAt(point);
    const int marker = m_controller ? m_controller->GetUndoMarkerItemIndex() : -1;
    // An interaction still active here did not see its release. This press ends it and does
    // nothing else.
    if (m_interactor.IsActive()) {
        m_interactor.EndInteraction();
        return;
    }
    const RectF viewed = VisibleArea();
    const float left = viewed.x;
    bool onMarker = item != kNoItem && static_cast<int>(item) == marker;
    // Before the first step the marker is drawn across row 0's top edge, so a press there is a
    // press on the marker although no row has index -1.
    if (item == 0 && marker == -1 && point.y <= viewed.y + kTopMargin + kBeforeFirstStep)
        onMarker = true;
    // Measured from the visible left edge. At x = 20 any row takes the marker; at x = 25 it must
    // be the marker itself, and another row is selected instead.
    if (item != kNoItem && (point.x < left + kSliderColumn || (point.x < left + kMarkerColumn && onMarker))) {
        m_interactor.StartInteraction(TreeScrollInteractor::kMarker, modifiers, point, item);
        // A press on the track moves the marker; only the marker is dragged.
        if (!onMarker)
            m_interactor.EndInteraction();
        m_silentSelection = true;
        // Moving the marker is not meant to cost the selection: the rows last recorded by
        // OnMouseMove are selected again, without a report to the tree controller.
        for (unsigned row : m_savedSelection)
            SetSelected(row, true);
        m_silentSelection = false;
        Redraw();
        return;
    }
    m_silentSelection = true;
    const bool started = m_interactor.StartInteraction(TreeScrollInteractor::kSelection, modifiers, point, item);
    // A press off the rows clears the selection. With the anchor and last item at -1, a following
    // Shift press starts a new range.
    if (!started && !m_rows.empty()) {
        DeselectAllRows(false);
        m_anchorItem = -1;
        m_lastItem = -1;
    }
    m_silentSelection = false;
    m_reapplySelection = true;
    ReportSelection();
}

void HistoryItemTree::NotifyOfRowSingleClickUp()
{
    m_reapplySelection = false;
    m_interactor.EndInteraction();
    m_reapplySelection = true;
}

void HistoryItemTree::OnMouseMove(PointF point)
{
    m_reapplySelection = false;
    nubraui::ui::GetAppResourceManager().SetStandardCursor(0);
    const unsigned item = ItemAt(point);
    if (item == kNoItem)
        return;
    // ItemAt answered with an existing row, so m_rows can be indexed directly below.
    const std::u16string tip = CleanTooltip(TooltipText(item));
    // The second form comes from ScriptOrUserString, which puts the user string in parentheses.
    // The backslashes keep the question marks and the bracket from being read as a trigraph.
    if (tip == u"\?\?\?" || tip == u"(\?\?\?)")
        return;
    m_rows[item]->SetCellToolTip(0, tip, kTooltipWidth);
    if (m_interactor.IsActive()) {
        m_interactor.ScrollExtend(point, item);
        return;
    }
    const bool buttonDown = (nubraui::ui::GetCurrentMouseButtonState() & 1) != 0;
    const uint8_t modifiers = nubraui::ui::GetCurrentModifiers();
    // Moves without a plain drag record the selection, so that a marker press can put it back.
    if (!buttonDown || (modifiers & (nubraui::ui::kModShift | nubraui::ui::kModCommand)) != 0) {
        m_savedSelection = GetSelectedIndexes();
        return;
    }
    if (point.x > m_rows[item]->GetCellRect(0).x + kDragSelectX && m_anchorItem >= 0 &&
        static_cast<size_t>(m_anchorItem) < m_rows.size()) {
        m_silentSelection = true;
        // Here the range replaces the whole selection and its rows are always selected, whereas
        // ExtendSelection copies the anchor's state.
        DeselectAllRows(false);
        const int index = static_cast<int>(item);
        for (int i = std::min(index, m_anchorItem); i <= std::max(index, m_anchorItem); ++i)
            SetSelected(static_cast<unsigned>(i), true);
        m_silentSelection = false;
        ReportSelection();
    }
}

bool HistoryItemTree::UI_DoTimerNotify(int id)
{
    m_reapplySelection = false;
    // An edit under way (an undo the last tick began) is let finish first.
    if (CSketchView* view = HistoryPanelController::ActiveView())
        if (CSketchDoc* doc = view->GetDocument()) {
            // Falls back to the first page when the document has no current one.
            CDocumentPage* page = doc->GetCurrentPage() ? doc->GetCurrentPage() : doc->GetFirstPage();
            if (page && page->GetTransactionDepth() > 0)
                return true;
        }
    // A tick can arrive after its interaction ended or belong to the other kind; it is not acted
    // on.
    if (!m_interactor.IsActive() || static_cast<unsigned>(id) != m_interactor.GetTimerID())
        return false;
    const unsigned item = GetItemAtMouse();
    const RectF viewed = VisibleArea();
    m_interactor.ScrollExtend({m_pointer.x + viewed.x, m_pointer.y + viewed.y}, item);
    // Catches a button let go outside the list, where no release event may arrive. The range is
    // extended one last time before that.
    if ((nubraui::ui::GetCurrentMouseButtonState() & 1) == 0)
        m_interactor.EndInteraction();
    return true;
}

bool HistoryItemTree::NotifyOfRowContextMenu(Row* row, PointF point)
{
    // A press on a row already selected keeps the selection, so the menu can act on several rows.
    // Another row is selected alone, or added while Shift is held.
    if (row && !row->IsSelected()) {
        const bool add = nubraui::ui::IsKeyDown(nubraui::ui::kKeyShift);
        SelectRow(row, true, !add);
        m_anchorItem = IndexOf(row);
    }
    return m_treeController ? m_treeController->ContextMenuHandler(point, this) : false;
}

// ----- Drawing

void HistoryItemTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF viewed = VisibleArea();
    drawbot.FillRect(Box(viewed.x, viewed.y, viewed.width, viewed.height),
                     nubraui::ui::GetColor(kRowBackgroundColor));
    int top = 0, bottom = 0, count = 0;
    GetWindowItems(top, bottom, count);
    // The test of count keeps an empty window, whose top and bottom are both 0, from drawing row
    // 0.
    for (int i = top; count > 0 && i <= bottom; ++i) {
        Row& row = *m_rows[static_cast<size_t>(i)];
        const RectF cell = row.GetCellRect(0);
        DrawRow(drawbot, row, {0, cell.y, std::max(GetContentRect().width, viewed.width), kRowHeight});
    }
}

void HistoryItemTree::DrawRow(nubraui::drawbot::Drawbot& drawbot, Row& row, const RectF&)
{
    // The rectangle passed in is not used: the cell's own place decides. A row that is not in this
    // list is not drawn.
    const int index = IndexOf(&row);
    if (index < 0)
        return;
    drawbot.SaveState();
    DrawCellOfRow(drawbot, static_cast<unsigned>(index), row.GetCellRect(0));
    drawbot.RestoreState();
    ++m_rowsDrawn;
}

void HistoryItemTree::DrawIcon(nubraui::drawbot::Drawbot& drawbot, const std::string& name, int size,
                               const RectF& box, float opacity)
{
    if (!m_controller)
        return;
    const unsigned scale = GetViewScaleFactor() >= 1.5 ? 2u : 1u;
    const std::shared_ptr<const kestopro::Icon> icon = m_controller->GetMyIcon(
        name.c_str(), kestopro::IconOptions(static_cast<kestopro::IconSize>(size)).SetScaleFactor(scale));
    if (!icon || icon->bytes.empty())
        return;
    // The controller may answer with an image of another scale than asked for, so the scale handed
    // to the drawing comes from the file found, not from the request.
    const unsigned fileScale = icon->fileName.find("@2x") != std::string::npos ? 2u : 1u;
    drawbot.DrawEncodedImage(icon->bytes.data(), icon->bytes.size(), fileScale,
                             Box(box.x, box.y, box.width, box.height), opacity);
}

void HistoryItemTree::DrawCellOfRow(nubraui::drawbot::Drawbot& drawbot, unsigned index, const RectF& cell)
{
    if (!m_controller)
        return;
    const TransactionDescriptor* step = m_controller->GetTransactionDescriptor(static_cast<int>(index));
    const int marker = m_controller->GetUndoMarkerItemIndex();
    const bool redo = static_cast<int>(index) > marker;
    // A row may have no step, for instance while the lists and the rows differ in length. It then
    // counts as not executable and is drawn without text.
    const bool executable = step && step->CanExecute(nullptr);
    const bool selected = m_rows[index]->IsSelected();
    const bool enabled = IsEnabled();
    const bool lastRow = index + 1 == m_rows.size();
    const float x = cell.x;
    const float y = cell.y;
    const float h = kRowHeight;
    // The column is 25 narrower than the list and 22 is added back: a list 300 wide has a cell of
    // 275, and from x = 0 the fill ends at 297.
    const float right = x + cell.width + 22;

    // Disabled outranks the rest. A selected done step keeps the normal text colour; the special
    // one is for selected redo steps.
    const int textColor = !enabled ? kDisabledTextColor
                          : (selected && redo) ? kSelectedRedoTextColor
                                               : kRowTextColor;
    const int background = selected ? kSelectedBackgroundColor : redo ? kRedoBackgroundColor : kRowBackgroundColor;
    // Starts at 19, where the slider track, 7 wide from 12, ends, so the fill does not cover the
    // track.
    drawbot.FillRect({19, y, right, y + h}, nubraui::ui::GetColor(background));
    if (lastRow)
        drawbot.StrokeLine(13, y + h, right, y + h, nubraui::ui::GetColor(kLastRowLineColor), 1);

    // The slider's track, ending at the bottom of the last row.
    for (float dy : {0.0f, 5.0f, 10.0f, 15.0f, lastRow ? 17.0f : 20.0f})
        DrawIcon(drawbot, "SliderTab", kestopro::kIconMd, {12, y + dy, 7, 5}, 1);

    const float opacity = enabled ? 1.0f : 0.5f;
    const RectF iconBox{34, y + 2, 18, 18};
    bool drewOwn = false;
    if (step && step->IsPngIcon() && step->GetIconName()) {
        const std::string name = step->GetIconName();
        const unsigned scale = GetViewScaleFactor() >= 1.5 ? 2u : 1u;
        const auto options =
            kestopro::IconOptions(static_cast<kestopro::IconSize>(step->GetIconSize())).SetScaleFactor(scale);
        // Asked beforehand because DrawIcon does not tell whether it drew; without this the
        // fallback below could not be chosen.
        if (m_controller->GetMyIcon(name.c_str(), options)) {
            DrawIcon(drawbot, name, static_cast<int>(step->GetIconSize()), iconBox, opacity);
            drewOwn = true;
        }
    }
    // A step without a picture of its own shows the plain step's.
    if (!drewOwn)
        DrawIcon(drawbot, "AttrText", kestopro::kIconMd, iconBox, opacity);
    if (!executable)
        DrawIcon(drawbot, "OverlayNorepeat", kestopro::kIconMd, iconBox, opacity);

    const std::u16string text = step ? RowTextOf(*step, m_displayMode) : std::u16string();
    if (!text.empty()) {
        const nubraui::drawbot::FontMetrics metrics = drawbot.GetFontMetrics(11);
        // Centres ascent plus descent in the row. With y = 6, an ascent of 10 and a descent of 3
        // this is 6 + 10 + 4.5 + 0.1 = 20.6, and the text is set on the whole unit 21.
        const double baseline = y + metrics.ascent + (h - (metrics.ascent + metrics.descent)) / 2 + 0.1;
        drawbot.DrawText(text.c_str(), 57, static_cast<float>(std::lround(baseline)), 11,
                         nubraui::ui::GetColor(textColor));
    }

    // Drawn last, so the marker lies over the track and over the left end of the row's fill.
    if (static_cast<int>(index) == marker) {
        DrawIcon(drawbot, "Slider", kestopro::kIconMd, {8, y, 18, h}, 1);
    } else if (marker == -1 && index == 0) {
        // Before the first step: centred on the first row's top edge, its
        // upper half in the margin above the row.
        DrawIcon(drawbot, "Slider", kestopro::kIconMd, {8, y - kTopMargin, 18, 2 * kTopMargin}, 1);
    }
}

} // namespace tarvel
