/*
 * Shows font items in two levels, family rows at the top and font rows as their children, and
 * reports selection changes to a controller. The base tree's selection callback leads to
 * NotifyOfSelectionChanged, which records the current and previous rows before it calls the
 * controller, so the controller can ask for both. InitTree supplies the controller, column, header
 * and icons. Layout, drawing and mouse handling extend the base tree so that a header stays fixed
 * above the scrolling rows.
 */
#include "Dialogs/FontEmbeddingTree.h"

#include <algorithm>

#include "Dialogs/ItemTree.h"
#include "Utility/CStringZ.h"

namespace tarvel::dialogs {

using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::controls::RectF;

namespace {

// The family icons by font type; index 0 for an unknown type.
constexpr const char* kIconNames[6] = {"Blank", "Type1", "TrueType", "OpenType", "CTCType", "MultipleMaster"};

// Null for a null row or one of another class, so callers test the result before using it.
FontEmbeddingTreeNode* NodeOf(UI_MultiColumnTreeRow* row)
{
    return dynamic_cast<FontEmbeddingTreeNode*>(row);
}

} // namespace

FontEmbeddingTreeNode::FontEmbeddingTreeNode(const std::u16string& name, FontEmbeddingTree*)
    : displayName(name), isFolder(true)
{
    SetCellText(0, displayName);
}

FontEmbeddingTreeNode::FontEmbeddingTreeNode(const std::u16string& symbol, const std::u16string& style,
                                             FontEmbeddingTree*)
    : styleName(style), symbolName(symbol)
{
    MakeDisplayName();
}

// The shown text is derived, "Bold (Font 1)" from style "Bold" and symbol "Font 1", so both
// setters come through here. Renaming does not move the row; SortTree has to run again for that.
void FontEmbeddingTreeNode::MakeDisplayName()
{
    displayName = styleName + u" (" + symbolName + u")";
    SetCellText(0, displayName);
}

void FontEmbeddingTreeNode::SetStyleName(const CString& style)
{
    styleName = style.Str();
    MakeDisplayName();
}

void FontEmbeddingTreeNode::SetSymbolName(const CString& symbol)
{
    symbolName = symbol.Str();
    MakeDisplayName();
}

FontEmbeddingTree::FontEmbeddingTree() : UI_MultiColumnTree_Kesto(1, 18.0f)
{
    // Set before there is a controller; until InitTree a change only updates the recorded rows.
    SetSelectionChangedCallback([this] { NotifyOfSelectionChanged(); });
}

FontEmbeddingTree::~FontEmbeddingTree() = default;

void FontEmbeddingTree::InitTree(FontEmbeddingTreeController* controller)
{
    m_controller = controller;
    if (GetNumberOfColumns() == 0)
        AddColumn(std::max(16.0f, UI_GetLocalRectF().width - 16));
    // Shown in a scroll view the column is as wide as its visible part.
    SetAutoResizableColumns({0});
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = CreateHeaderRow();
    CStringZ title;
    title.LoadString("$$$/FontEmbed/Tree/Font=Font:");
    header->SetColumnTitle(header->GetColumnAt(0), title.GetString());
    header->SetSortColumn(0);
    header->SetAllowUserColumnMove(false);
    // The family icons in the large size: as wide as the text offset of a
    // family row.
    for (size_t i = 0; i < std::size(kIconNames); ++i)
        m_icons[i] = controls::GetTreeIcon(kIconNames[i], kestopro::kIconLg);
    // The Type 1 icon stands for the size of all six; without it both sizes stay 0.
    if (const auto& type1 = m_icons[1]) {
        m_iconWidth = static_cast<float>(type1->Width());
        m_iconHeight = static_cast<float>(type1->Height());
    }
}

FontEmbeddingTreeNode* FontEmbeddingTree::FindFontRow(const CString& name) const
{
    for (const auto& row : GetTopLevelRows())
        if (FontEmbeddingTreeNode* node = NodeOf(row.get()); node && node->displayName == name.Str())
            return node;
    return nullptr;
}

// The break leaves only the inner loop, so the search goes on in the next family. Font ids have to
// be unique for exactly one row to be picked.
void FontEmbeddingTree::SelectRowByID(int id, bool)
{
    for (const auto& folder : GetTopLevelRows())
        for (const auto& child : folder->GetChildRows())
            if (FontEmbeddingTreeNode* node = NodeOf(child.get()); node && node->fontID == id) {
                SelectRow(node, true, true);
                RevealRow(node);
                LayoutRows();
                break;
            }
}

int FontEmbeddingTree::GetSelectedRowID() const
{
    const FontEmbeddingTreeNode* row = GetSelectedNonFolderRow();
    return row ? row->fontID : -1;
}

// A family is recognised here by having children, not by isFolder, so a family row left without
// fonts would pass for a font row. DeleteSelectedNonFolderRow keeps to this by removing a family
// together with its last font.
FontEmbeddingTreeNode* FontEmbeddingTree::GetSelectedNonFolderRow() const
{
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    if (selected.empty() || selected.front()->HasChild())
        return nullptr;
    return NodeOf(selected.front());
}

FontEmbeddingTreeNode* FontEmbeddingTree::GetPreviouslySelectedNonFolderRow() const
{
    // A row removed since is no longer one of the tree's rows.
    if (!m_previous || m_previous->HasChild() || m_previous->GetTree() != this)
        return nullptr;
    return NodeOf(m_previous.get());
}

FontEmbeddingTreeNode* FontEmbeddingTree::GetFirstChildRowOfSelectedFolderRow() const
{
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    if (selected.empty() || !selected.front()->HasChild())
        return nullptr;
    return NodeOf(selected.front()->GetChildRows().front().get());
}

// Positions are taken before anything is removed, because the neighbour to select is found by the
// old index in the shortened list.
void FontEmbeddingTree::DeleteSelectedNonFolderRow()
{
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    if (selected.empty() || selected.front()->HasChild())
        return;
    UI_MultiColumnTreeRow* row = selected.front();
    UI_MultiColumnTreeRow* parent = row->GetParentRow();
    if (!parent)
        return;
    const auto& siblings = parent->GetChildRows();
    const size_t n = siblings.size();
    if (n >= 2) {
        const size_t i = static_cast<size_t>(
            std::find_if(siblings.begin(), siblings.end(), [row](const auto& r) { return r.get() == row; }) -
            siblings.begin());
        RemoveRow(row);
        LayoutRows();
        const auto& left = parent->GetChildRows();
        // The row that moved up into the gap is selected, or the new last one. Of A, B, C,
        // deleting B (i = 1) selects C; deleting C (i = 2, two left) selects index 1, B.
        SelectRow(left[i < left.size() ? i : left.size() - 1].get(), true, true);
        return;
    }
    const auto& top = GetTopLevelRows();
    const size_t u = static_cast<size_t>(
        std::find_if(top.begin(), top.end(), [parent](const auto& r) { return r.get() == parent; }) - top.begin());
    // RemoveRow gets the family here and not the selected row, so that row is deselected
    // explicitly first.
    SelectRow(row, false, false);
    RemoveRow(parent);
    LayoutRows();
    const auto& rest = GetTopLevelRows();
    const size_t m = rest.size();
    if (m == 0)
        return;
    // The selection lands on the nearest font in tree order. Of three families, removing the
    // second (u = 1, m = 2) selects the first font of the former third; removing the third (u = 2)
    // selects the last font of the second.
    const bool wasLast = u >= m;
    UI_MultiColumnTreeRow* folder = rest[wasLast ? m - 1 : u].get();
    const auto& children = folder->GetChildRows();
    if (children.empty())
        return;
    SelectRow(wasLast ? children.back().get() : children.front().get(), true, true);
}

nubraui::drawbot::BufferImageP FontEmbeddingTree::GetIconForRow(const FontEmbeddingTreeNode* row) const
{
    if (!row || !row->isFolder)
        return nullptr;
    // Types 1 to 5 index the icons directly; any other type, or a type whose icon did not load,
    // falls back to the blank one. The result is still null when that is missing too.
    const int type = row->fontType >= 1 && row->fontType <= 5 ? row->fontType : 0;
    return m_icons[type] ? m_icons[type] : m_icons[0];
}

void FontEmbeddingTree::SortTree()
{
    // Plain comparison of UTF-16 units, so case counts and "Z" comes before "a". Font rows sort by
    // style first, since their text begins with it.
    SortRows([](UI_MultiColumnTreeRow* a, UI_MultiColumnTreeRow* b) {
        const FontEmbeddingTreeNode* x = NodeOf(a);
        const FontEmbeddingTreeNode* y = NodeOf(b);
        return x && y && x->displayName < y->displayName;
    });
    for (const auto& folder : GetTopLevelRows())
        OpenRow(folder.get());
    LayoutRows();
}

void FontEmbeddingTree::LayoutRows()
{
    // The base places the rows first and the shift follows once per layout; shifting before it
    // would act on the old positions.
    UI_MultiColumnTree_Kesto::LayoutRows();
    const float header = GetHeaderRow() ? controls::ItemTree::kHeaderHeight : 0;
    if (header <= 0)
        return;
    controls::ShiftRowsBelowHeader(*this, header);
}

float FontEmbeddingTree::GetFixedHeaderHeight() const
{
    return GetHeaderRow() ? controls::ItemTree::kHeaderHeight : 0;
}

void FontEmbeddingTree::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    // Rows are drawn first so that the header covers those scrolled under it.
    UI_MultiColumnTree_Kesto::UI_Draw(drawbot);
    const RectF viewed = GetViewedContentRectF();
    // The header stays at the top of the visible part, over the rows that
    // scrolled under it.
    drawbot.SaveState();
    drawbot.Translate(0, viewed.y);
    // The width reaches at least the right edge of the visible part, so the header leaves no gap
    // when the content is narrower.
    controls::DrawTreeHeader(*this, drawbot, std::max(GetContentRect().width, viewed.x + viewed.width));
    drawbot.RestoreState();
}

bool FontEmbeddingTree::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    // Positions are in content coordinates, so the header's band moves with the scroll offset:
    // scrolled by 40, it ends at 40 plus the header height. Only presses stop here; other actions
    // go on to the base.
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress &&
        mouse.GetPosition().y < GetViewedContentRectF().y + GetFixedHeaderHeight())
        return true;
    // One row at a time: Shift and Command add or take away no row.
    if (mouse.GetModifiers() != 0) {
        const nubraui::ui::MouseEvent plain(mouse.GetAction(), mouse.GetButton(), mouse.GetClickCount(),
                                            mouse.GetPosition(), 0, mouse.GetPlatformEvent());
        return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, plain);
    }
    return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
}

void FontEmbeddingTree::DrawCell(nubraui::drawbot::Drawbot& drawbot, UI_MultiColumnTreeRow& row, uint32_t column,
                                 const RectF& rect)
{
    FontEmbeddingTreeNode* node = NodeOf(&row);
    if (!node || column != 0)
        return;
    RectF text = rect;
    // A family row 200 wide leaves its text 180 after the icon offset, with the right edge
    // unchanged; a font row leaves 176, inset by 12 on both sides. Without an icon the family text
    // keeps the whole cell.
    if (node->isFolder) {
        if (auto icon = GetIconForRow(node)) {
            drawbot.DrawImageWithOpacity(*icon, rect.x, rect.y, 1.0f);
            text.x += kFolderTextOffset;
            text.width -= kFolderTextOffset;
        }
    } else {
        text.x += kFontRowInset;
        text.width -= 2 * kFontRowInset;
    }
    if (IsEnabled())
        DrawCellString(drawbot, text, node->displayName);
    else
        DrawDisabledCellString(drawbot, text, node->displayName);
}

std::u16string FontEmbeddingTree::GetCellString(UI_MultiColumnTreeRow* row, uint32_t column)
{
    const FontEmbeddingTreeNode* node = NodeOf(row);
    return node && column == 0 ? node->displayName : std::u16string();
}

bool FontEmbeddingTree::UI_DoTimerNotify(int id)
{
    if (id != kDialogTimer)
        return UI_MultiColumnTree_Kesto::UI_DoTimerNotify(id);
    // Removed before the callback runs, so the timer fires once and the callback may install it
    // again under the same id.
    UI_RemoveTimer(id);
    if (timerCallback)
        timerCallback();
    return true;
}

void FontEmbeddingTree::NotifyOfSelectionChanged()
{
    const std::vector<UI_MultiColumnTreeRow*> selected = GetSelectedRows();
    UI_MultiColumnTreeRow* now = selected.empty() ? nullptr : selected.front();
    // A repeated notice for the same row must not overwrite the previous one: after A, B, B the
    // previous row is still A. An empty selection counts as a change, so after A, none, B it is
    // null.
    if (now != m_current.get()) {
        m_previous = m_current;
        m_current = now ? now->shared_from_this() : nullptr;
    }
    // Suppression silences only the controller; the rows above are recorded regardless.
    if (m_controller && !suppressSelectionNotify)
        m_controller->SelectionChangedHandler();
}

} // namespace tarvel::dialogs
