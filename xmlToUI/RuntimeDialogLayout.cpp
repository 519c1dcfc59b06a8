// The layout of a runtime dialog: sizes from the class defaults and the
// measured texts, boxes and grids that stack and align their children,
// spacers that share a row's spare width, group frames, flex shares in grid
// cells, and the dialog's outer size. Coordinates are pixels; the steps
// truncate to whole pixels where the dialogs always have.
#include <algorithm>
#include <cmath>

#include "xmlToUI/RuntimeDialog.h"

namespace {

// Marks a table entry that sets no extra text width, so the item keeps the one it already has.
constexpr float kNone = -1;

// The size defaults of one item class. `fixedWidthWhenZero` applies if the item has no fixed
// width; `textExtraWidth` is room added beside the measured text.
struct ClassSizes {
    DLGITEMCLASS itemClass;
    float minWidth;
    float fixedWidthWhenZero;
    float defaultHeight;
    float textExtraWidth;
};

// Searched by class, so the order of rows doesn't matter. Separators and file choosers are missing
// because SetDefaultItemSize handles them in branches of their own.
constexpr ClassSizes kClassSizes[] = {
    {BUTTON, 10, 91, 20, kNone},
    {EDIT, 10, 200, 18, kNone},
    {STATIC, 10, 1, 16, kNone},
    {LISTBOX, 10, 20, 48, kNone},
    {COMBOBOX, 10, 20, 21, 30},
    {CHECKBOX, 10, 40, 20, 30},
    {COLORCHIP, 10, 100, 24, kNone},
    {RADIO, 10, 40, 20, 30},
    {TARGETLIST, 10, 300, 220, kNone},
    {KESTOMOVIE, 10, 32, 32, kNone},
    {POPUPSLIDER, 10, 200, 20, kNone},
    {STATUSBARPANEL, 10, 50, 20, kNone},
    {EXPRESSION, 160, 200, 28, kNone},
    {EXPRESSIONMENU, 10, 20, 20, 30},
    {ACTIONTEXT, 10, 300, 150, kNone},
};

// Cuts toward zero: 57.8 gives 57 and -2.7 gives -2. NaN and infinity give 0 and huge values are
// clamped, because casting a double outside the integer's range is undefined.
int64_t Trunc(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(value), -1.0e15, 1.0e15));
}

// A node that isn't a box stands for a control, and its `kind` is then that control's id.
bool IsControlCell(const LayoutNode& node)
{
    return !layoutkind::IsBox(node.kind);
}

}  // namespace

// Maps control ids to positions in m_layoutItems. Positions stay right when items are appended,
// which pointers might not. If two items share an id, the later one wins.
void CRuntimeDialog::IndexItems()
{
    m_itemIndex.clear();
    for (size_t i = 0; i < m_layoutItems.size(); ++i)
        m_itemIndex[m_layoutItems[i].controlId] = i;
}

// Null for boxes and for ids without an item, so callers test the result. The pointer leads into
// m_layoutItems and shouldn't be kept across AddGroupBoxSpace, which appends to that container.
LayoutItem* CRuntimeDialog::ItemOfNode(const LayoutNode& node)
{
    if (!IsControlCell(node))
        return nullptr;
    const auto it = m_itemIndex.find(node.kind);
    return it == m_itemIndex.end() ? nullptr : &m_layoutItems[it->second];
}

// Runs the layout in a fixed order: item sizes, index, minimum widths, positions, then margins and
// outer size. Later steps read what earlier ones stored, so they can't be swapped.
void CRuntimeDialog::LayoutControls(LayoutNode* root)
{
    if (!root)
        return;
    for (LayoutItem& item : m_layoutItems) {
        // The defaults come first, because the custom sizes start from the width, minimum and
        // height they set.
        SetDefaultItemSize(item);
        SetCustomItemSize(item);
    }
    // From here on nodes find their items through this index; it has to exist before the tree is
    // walked.
    IndexItems();
    SyncLayoutNodeMinWidth(root);
    LayoutDialog(root, false);
    // The tree was laid out from 0,0, so one move of the root puts everything inside the margins.
    CalculateControlPosition(root, m_hMargin, m_vMargin);
    // Margins count on both sides: a root 400 wide with a margin of 10 gives 420.
    m_info.width = Trunc(root->GetWidth()) + 2 * m_hMargin;
    m_info.height = Trunc(root->GetHeight()) + 2 * m_vMargin;
}

// Fills in class defaults while keeping a width or height that the description fixed. A button is
// the exception, its width being set from `fixedWidth` either way.
void CRuntimeDialog::SetDefaultItemSize(LayoutItem& item)
{
    if (item.itemClass == SEPARATOR) {
        item.fixedWidth = item.verticalSeparator ? 2 : 5;
        item.defaultHeight = item.verticalSeparator ? 5 : 2;
    } else if (item.itemClass == CHOOSEFILE) {
        item.minWidth = 300;
        item.fixedWidth = std::max(item.fixedWidth, 300.0f);
        item.defaultHeight = 20;
    } else {
        const ClassSizes* sizes = nullptr;
        for (const ClassSizes& entry : kClassSizes)
            if (entry.itemClass == item.itemClass)
                sizes = &entry;
        // A class missing from the table keeps whatever sizes it came with, and the steps below
        // are skipped too.
        if (!sizes)
            return;
        item.minWidth = sizes->minWidth;
        if (item.fixedWidth == 0)
            item.fixedWidth = sizes->fixedWidthWhenZero;
        item.defaultHeight = sizes->defaultHeight;
        // A multiline box has a floor of 72 pixels: 3 rows give 72, while 6 rows give 6 * 18 =
        // 108.
        if (item.itemClass == EDIT && item.multiline)
            item.defaultHeight = item.rows >= 5 ? 18.0f * static_cast<float>(item.rows) : 72.0f;
        if (sizes->textExtraWidth != kNone)
            item.textExtraWidth = sizes->textExtraWidth;
        if (item.itemClass == BUTTON)
            item.width = item.fixedWidth;
    }
    if (!item.hasFixedHeight)
        item.height = item.defaultHeight;
    if (!item.hasFixedWidth)
        item.width = item.fixedWidth;
    // Matters for separators, which set no minimum above; the other classes that get here already
    // have one.
    if (item.minWidth == 0)
        item.minWidth = item.fixedWidth;
}

// Adjusts the defaults to the item's content: measured text, widest label or row count.
void CRuntimeDialog::SetCustomItemSize(LayoutItem& item)
{
    switch (item.itemClass) {
    case BUTTON:
    case STATIC:
    case CHECKBOX:
    case RADIO: {
        const float w = item.width;
        if (item.itemClass == STATIC && item.hasFixedWidth) {
            unsigned lines = 1;
            GetNumberOfLines(item.text, w, lines);
            // A text of fixed width grows downward instead: 14 pixels for each line after the
            // first, so 3 lines give 16 + 2 * 14 = 44. This replaces a fixed height as well.
            item.defaultHeight += static_cast<float>(std::min(lines, 1000u) - 1) * 14.0f;
            item.height = item.defaultHeight;
        } else {
            // The text's width is added to the default width rather than replacing it. A button of
            // 91 with a text of 40 needs 91 + 40 + 1 = 132; a check box also gets its extra width
            // for text.
            float need = w + GetTextSize(item.text).width + 1;
            if (item.itemClass != BUTTON)
                need += item.textExtraWidth;
            item.width = std::max(item.minWidth, need);
        }
        break;
    }
    case LISTBOX:
    case COMBOBOX:
        if (!item.hasFixedWidth) {
            // Fits the widest label plus 20. A widest text of 50 gives a list box 71 and a menu 71
            // + 30 = 101; without labels the minimum width applies before a menu's extra is added.
            float widest = 0;
            for (const CString& label : item.itemLabels)
                widest = std::max(widest, GetTextSize(label).width + 20);
            item.width = std::max(item.minWidth, widest + 1);
            if (item.itemClass == COMBOBOX)
                item.width += item.textExtraWidth;
        }
        // A row count overrides the height, even a fixed one: 5 rows give 80 pixels.
        if (item.itemClass == LISTBOX && item.rows > 0)
            item.height = 16.0f * static_cast<float>(item.rows);
        break;
    case STATUSBARPANEL:
        if (item.rows > 0)
            item.height = 16.0f * static_cast<float>(item.rows);
        break;
    default:
        break;
    }
    // The last step for every class, so that long texts or large row counts can't push a size past
    // the limit.
    item.width = std::min(item.width, kMaxPixels);
    item.height = std::min(item.height, kMaxPixels);
}

// Copies minimum widths from the items to their nodes. It must run before LayoutDialog, which
// measures nodes rather than items.
void CRuntimeDialog::SyncLayoutNodeMinWidth(LayoutNode* node)
{
    if (!node)
        return;
    if (const LayoutItem* item = ItemOfNode(*node))
        node->minWidth = item->minWidth;
    for (size_t i = 0; i < node->GetChildCount(); ++i)
        SyncLayoutNodeMinWidth(node->GetChild(i));
}

// Lays out a subtree bottom up: children first, then this node's size, then the children's places
// inside it. Positions are relative to the node at this stage; each ancestor later moves the whole
// subtree by its own offset.
void CRuntimeDialog::LayoutDialog(LayoutNode* node, bool flag)
{
    if (!node)
        return;
    const unsigned kind = node->kind;
    if (kind == layoutkind::kHBox || kind == layoutkind::kVBox) {
        const size_t n = node->GetChildCount();
        if (n == 0)
            return;
        for (size_t i = 0; i < n; ++i)
            LayoutDialog(node->GetChild(i), flag);
        int64_t boxHeight = 0, boxWidth = 0, spacing = 0;
        // Also stores the size on the node, where the spacer and alignment steps below read it.
        GetBoxSize(node, boxHeight, boxWidth, spacing);
        // Separators stretch across the box.
        for (size_t i = 0; i < n; ++i) {
            LayoutNode* child = node->GetChild(i);
            if (child->kind < layoutkind::kFirstControlId)
                continue;
            LayoutItem* item = ItemOfNode(*child);
            if (!item)
                break;
            if (item->itemClass != SEPARATOR)
                continue;
            if (item->verticalSeparator) {
                child->height = static_cast<float>(boxHeight);
                item->height = static_cast<float>(boxHeight) - item->y;
            } else {
                child->width = static_cast<float>(boxWidth);
                item->width = static_cast<float>(boxWidth) - item->x;
            }
        }
        if (node->groupBox)
            AddGroupBoxSpace(node);
        ExpandSpacers(node, static_cast<int>(n), kind);
        LayoutNode* first = node->GetChild(0);
        // Taken before the groups' offsets are added below, so this is the first child's plain
        // size.
        int64_t w0 = Trunc(first->GetWidth());
        int64_t h0 = Trunc(first->GetHeight());
        if (node->groupBox)
            CalculateControlPosition(first, m_groupLeft, m_groupTop);
        if (kind == layoutkind::kVBox) {
            if (node->groupBox)
                h0 += m_groupTop;
            int64_t y = h0;
            for (size_t i = 1; i < n; ++i) {
                LayoutNode* child = node->GetChild(i);
                // The first child stays at the start; the others follow it. With heights 20, 30
                // and 10 and a spacing of 8, the second moves down by 28 and the third by 20 + 38
                // + 8 = 66.
                CalculateControlPosition(child, node->groupBox ? m_groupLeft : 0, y + m_vSpacing);
                y += Trunc(static_cast<double>(m_vSpacing) + child->GetHeight());
            }
        } else {
            if (node->groupBox)
                w0 += m_groupLeft;
            int64_t x = w0;
            for (size_t i = 1; i < n; ++i) {
                LayoutNode* child = node->GetChild(i);
                CalculateControlPosition(child, x + m_hSpacing, node->groupBox ? m_groupTop : 0);
                x += Trunc(static_cast<double>(m_hSpacing) + child->GetWidth());
            }
            // Controls end flush with the row's bottom (moved twice by half
            // the difference); a nested box is centred in the row.
            const int64_t rowHeight = Trunc(node->GetHeight());
            for (size_t i = 0; i < n; ++i) {
                LayoutNode* child = node->GetChild(i);
                if (!IsControlCell(*child))
                    continue;
                const LayoutItem* item = ItemOfNode(*child);
                const int64_t h = item ? Trunc(item->height) : 0;
                // In a row 40 high, a control 20 high moves 10 here and 10 in the next loop and
                // ends at the bottom; a nested box of that height moves 10 in all. Both halves
                // truncate, so a difference of 5 moves a control by 4.
                CalculateControlPosition(child, 0, (rowHeight - h) / 2);
            }
            for (size_t i = 0; i < n; ++i) {
                LayoutNode* child = node->GetChild(i);
                CalculateControlPosition(child, 0, Trunc(node->GetHeight() - child->GetHeight()) / 2);
            }
        }
        return;
    }
    if (kind == layoutkind::kSpacer) {
        // A spacer takes up no room itself. ExpandSpacers makes its gap by moving what comes after
        // it.
        node->width = 0;
        node->height = 0;
        return;
    }
    if (kind == layoutkind::kGrid || kind == layoutkind::kGridRow) {
        LayoutGrid(node, flag);
        return;
    }
    if (layoutkind::IsBox(kind))
        return;
    LayoutItem* item = ItemOfNode(*node);
    if (!item)
        return;
    node->height = item->height;
    // The item's width is truncated but never falls below its fixed width: 57.8 with a fixed width
    // of 40 gives 57.
    node->width = static_cast<float>(Trunc(std::max(static_cast<float>(Trunc(item->width)), item->fixedWidth)));
    item->width += item->x;
    item->height += item->y;
    // Resets the item to its cell's origin, since CalculateControlPosition adds to the position
    // and would build on any old offset.
    item->x = 0;
    item->y = 0;
    item->width = node->GetWidth();
    item->height = node->GetHeight();
}

// Adds up sizes along the box's direction and takes the largest across it. The outputs are added
// to, so the caller must pass zeros. Spacing is counted between children and goes into the node's
// size, but not into `height` or `width`.
void CRuntimeDialog::GetBoxSize(LayoutNode* node, int64_t& height, int64_t& width, int64_t& spacing)
{
    const size_t n = node->GetChildCount();
    if (node->kind == layoutkind::kVBox) {
        for (size_t i = 0; i < n; ++i) {
            const LayoutNode* child = node->GetChild(i);
            height += Trunc(child->GetHeight());
            width = std::max(width, Trunc(child->GetWidth()));
            if (i > 0)
                spacing += m_vSpacing;
        }
        node->height = static_cast<float>(spacing + height);
        node->width = static_cast<float>(width);
    } else if (node->kind == layoutkind::kHBox) {
        for (size_t i = 0; i < n; ++i) {
            const LayoutNode* child = node->GetChild(i);
            height = std::max(height, Trunc(child->GetHeight()));
            width += Trunc(child->GetWidth());
            if (i > 0)
                spacing += m_hSpacing;
        }
        node->height = static_cast<float>(height);
        node->width = static_cast<float>(spacing + width);
    }
}

// Enlarges the box by the group's margins and appends an item for its frame, covering the enlarged
// box. The frame has no node of its own; `frameItemIndex` links it to the box so that it moves
// along.
void CRuntimeDialog::AddGroupBoxSpace(LayoutNode* node)
{
    if (!node->groupBox)
        return;
    node->height = node->GetHeight() + static_cast<float>(m_groupBottom + m_groupTop);
    node->width = node->GetWidth() + static_cast<float>(m_groupRight + m_groupLeft);
    LayoutItem frame;
    frame.itemClass = GROUPBOXFRAME;
    frame.controlId = TakeUniqueID();
    frame.text = node->caption;
    frame.hasFixedWidth = true;
    frame.hasFixedHeight = true;
    frame.x = 0;
    frame.y = 0;
    frame.width = node->GetWidth();
    frame.height = node->GetHeight();
    m_layoutItems.push_back(std::move(frame));
    node->frameItemIndex = static_cast<unsigned>(m_layoutItems.size() - 1);
    // IndexItems ran before this item existed, so its entry is added by hand.
    m_itemIndex[m_layoutItems.back().controlId] = m_layoutItems.size() - 1;
}

// Hands the spare room of rows in a column, or of columns in a row, to the spacers in them.
// `vertical` tells which of the two cases applies.
void CRuntimeDialog::ExpandSpacers(LayoutNode* node, int childCount, unsigned kind)
{
    const bool vertical = kind == layoutkind::kVBox;
    const int64_t extent = Trunc(vertical ? node->GetWidth() : node->GetHeight());
    for (int i = 0; i < childCount && static_cast<size_t>(i) < node->GetChildCount(); ++i) {
        LayoutNode* line = node->GetChild(static_cast<size_t>(i));
        if (line->kind != (vertical ? layoutkind::kHBox : layoutkind::kVBox))
            continue;
        const float own = vertical ? line->GetWidth() : line->GetHeight();
        // Written as a negation so that a NaN size is skipped as well.
        if (!(own < static_cast<float>(extent)))
            continue;
        int64_t spacers = 0;
        for (size_t j = 0; j < line->GetChildCount(); ++j)
            if (line->GetChild(j)->kind == layoutkind::kSpacer)
                ++spacers;
        if (spacers <= 0)
            continue;
        // A row of 200 in a column 300 wide with two spacers gets a share of 50 for each.
        const int64_t share = Trunc((static_cast<double>(extent) - own) / static_cast<double>(spacers));
        for (size_t j = 0; j < line->GetChildCount(); ++j) {
            if (line->GetChild(j)->kind != layoutkind::kSpacer)
                continue;
            // Moves everything after the spacer, later spacers included. What follows the second
            // spacer is therefore moved twice, by 100 in the example above.
            for (size_t k = j + 1; k < line->GetChildCount(); ++k)
                CalculateControlPosition(line->GetChild(k), vertical ? share : 0, vertical ? 0 : share);
        }
    }
}

// Moves a node, its item and all its descendants by an offset. The move is relative, so a second
// call adds to the first.
void CRuntimeDialog::CalculateControlPosition(LayoutNode* node, int64_t dx, int64_t dy)
{
    if (!node)
        return;
    const auto fx = static_cast<float>(dx);
    const auto fy = static_cast<float>(dy);
    node->x += fx;
    node->y += fy;
    // The frame's id belongs to no node, so ItemOfNode can't find it and it has to be moved
    // through its index.
    if (node->groupBox && node->frameItemIndex < m_layoutItems.size()) {
        m_layoutItems[node->frameItemIndex].x += fx;
        m_layoutItems[node->frameItemIndex].y += fy;
    }
    if (LayoutItem* item = ItemOfNode(*node)) {
        item->x += fx;
        item->y += fy;
    }
    for (size_t i = 0; i < node->GetChildCount(); ++i)
        CalculateControlPosition(node->GetChild(i), dx, dy);
}

// Handles a row and a whole grid. A row sets its height and centres its cells; the grid then
// stacks the rows and sets column widths, which need the cells of all rows to be measured first.
void CRuntimeDialog::LayoutGrid(LayoutNode* node, bool flag)
{
    const size_t n = node->GetChildCount();
    if (node->kind == layoutkind::kGridRow) {
        int64_t rowHeight = 0;
        for (size_t i = 0; i < n; ++i) {
            LayoutDialog(node->GetChild(i), flag);
            rowHeight = std::max(rowHeight, Trunc(node->GetChild(i)->GetHeight()));
        }
        node->height = static_cast<float>(rowHeight);
        for (size_t i = 0; i < n; ++i) {
            LayoutNode* cell = node->GetChild(i);
            const int64_t d = Trunc(node->GetHeight() - cell->GetHeight());
            // Centres the cell in the row: a difference of 7 moves it by 3, a difference of 1 not
            // at all.
            CalculateControlPosition(cell, 0, d < 2 ? 0 : d / 2);
        }
        return;
    }
    for (size_t i = 0; i < n; ++i)
        LayoutDialog(node->GetChild(i), flag);
    double y = 0.0;
    for (size_t i = 0; i < n; ++i) {
        LayoutNode* row = node->GetChild(i);
        CalculateControlPosition(row, 0, Trunc(y));
        y += row->GetHeight();
        // Spacing is added after each row, the last included, and so is part of the grid's height:
        // two rows of 20 with a spacing of 5 give 50.
        y += static_cast<double>(m_vSpacing);
    }
    node->height = static_cast<float>(y);
    // The visible cells of each row, by column.
    std::vector<std::vector<LayoutNode*>> cells(n);
    size_t widestRow = 0;
    for (size_t i = 0; i < n; ++i) {
        LayoutNode* row = node->GetChild(i);
        // Invisible cells are left out, so the visible cells after them move up a column.
        for (size_t j = 0; j < row->GetChildCount(); ++j)
            if (row->GetChild(j)->visible)
                cells[i].push_back(row->GetChild(j));
        widestRow = std::max(widestRow, cells[i].size());
    }
    int64_t total = 0;
    // Bounded by the widest row, so a large column count costs nothing. With a count of 0 or less
    // no column is placed and the grid's width is 0.
    const size_t columns = node->columnCount > 0 ? std::min(static_cast<size_t>(node->columnCount), widestRow) : 0;
    for (size_t c = 0; c < columns; ++c) {
        int64_t columnWidth = 0;
        for (size_t i = 0; i < n; ++i)
            if (c < cells[i].size())
                columnWidth = std::max(columnWidth, Trunc(cells[i][c]->GetWidth()));
        for (size_t i = 0; i < n; ++i) {
            if (c >= cells[i].size())
                continue;
            LayoutNode* cell = cells[i][c];
            AdjustFlexValuesToLayout(cell);
            // Must run before the cell is moved to its column, because it takes the children's x
            // as measured from the cell's left edge.
            LayoutChildrenToWidth(cell, columnWidth);
            const int64_t w = Trunc(cell->GetWidth());
            int64_t offset = 0;
            // In a column of 100, a cell of 60 moves by 40 for alignment 2 and by 20 for alignment
            // 1; any other value leaves it at the left.
            if (cell->textAlign == 2)
                offset = std::max<int64_t>(0, columnWidth - w);
            else if (cell->textAlign == 1)
                offset = std::max<int64_t>(0, (columnWidth - w) / 2);
            CalculateControlPosition(cell, total + offset, 0);
        }
        total += columnWidth;
    }
    node->width = static_cast<float>(total);
    for (size_t i = 0; i < n; ++i)
        node->GetChild(i)->width = static_cast<float>(total);
}

// Turns flex weights into percentages of their sum, on both node and item. A lone cell with a flex
// of 1 becomes 100.
void CRuntimeDialog::AdjustFlexValuesToLayout(LayoutNode* node)
{
    if (node->GetChildCount() == 0) {
        if (node->visible && node->flex == 1) {
            node->flex = 100;
            if (LayoutItem* item = ItemOfNode(*node))
                item->flex = 100;
        }
        return;
    }
    int64_t sum = 0;
    bool any = false;
    for (size_t i = 0; i < node->GetChildCount(); ++i) {
        const LayoutNode* child = node->GetChild(i);
        if (child->visible && child->flex != 0) {
            sum += child->flex;
            any = true;
        }
    }
    // Weights of opposite signs that cancel out share nothing.
    if (!any || sum <= 0)
        return;
    for (size_t i = 0; i < node->GetChildCount(); ++i) {
        LayoutNode* child = node->GetChild(i);
        if (!child->visible || child->flex <= 0)
            continue;
        // Weights 1 and 3 become 25 and 75. The division truncates, so three equal weights give 33
        // each, and a weight below one percent becomes 0 and no longer counts as flexible. The
        // product is formed in 64 bits to avoid overflow.
        child->flex = static_cast<int>(static_cast<int64_t>(child->flex) * 100 / sum);
        if (LayoutItem* item = ItemOfNode(*child))
            item->flex = child->flex;
    }
}

// Spreads a cell's spare width over its flexible children, in equal shares whatever their weights;
// a weight matters here only by being above 0. Items are widened and moved, while the nodes keep
// their sizes.
void CRuntimeDialog::LayoutChildrenToWidth(LayoutNode* node, int64_t width)
{
    const size_t n = node->GetChildCount();
    int64_t used = 0;
    int64_t flexible = 0;
    if (n == 0) {
        if (!node->visible)
            return;
        used = Trunc(node->GetWidth()) + Trunc(node->x);
        flexible = node->flex > 0 ? 1 : 0;
    } else {
        // The right edge of the last visible child marks the width in use, so the search runs
        // backwards and stops at the first hit.
        for (size_t i = n; i-- > 0;) {
            const LayoutNode* child = node->GetChild(i);
            if (child->visible) {
                used = Trunc(child->x + child->GetWidth());
                break;
            }
        }
        for (size_t i = 0; i < n; ++i)
            if (node->GetChild(i)->visible && node->GetChild(i)->flex > 0)
                ++flexible;
    }
    const int64_t spare = width - used;
    // Nothing to share out, or the content already fills the column; items are never shrunk.
    if (flexible <= 0 || spare <= 0)
        return;
    const int64_t share = spare / flexible;
    int64_t remainder = spare - flexible * share;
    if (n == 0) {
        if (LayoutItem* item = ItemOfNode(*node); item && node->flex > 0)
            item->width += static_cast<float>(share);
        return;
    }
    int64_t offset = 0;
    for (size_t i = 0; i < n; ++i) {
        LayoutNode* child = node->GetChild(i);
        if (!child->visible)
            continue;
        LayoutItem* item = ItemOfNode(*child);
        // A fixed child keeps its width but moves right by what the flexible ones before it have
        // gained.
        if (child->flex <= 0) {
            if (item)
                item->x += static_cast<float>(offset);
            continue;
        }
        if (item) {
            item->width += static_cast<float>(share);
            item->x += static_cast<float>(offset);
        }
        // The first flexible child takes the pixels left over by the division. A spare width of 10
        // for three children widens them by 4, 3 and 3 and moves them by 0, 4 and 7.
        if (remainder != 0) {
            if (item)
                item->width += static_cast<float>(remainder);
            offset += remainder;
        }
        offset += share;
        remainder = 0;
    }
}
