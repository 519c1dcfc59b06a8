/*
 * Shows components in a one-column tree of category folders and puts a chosen one on the stage by
 * drag or double-click. Lookup tables tie row pointers to library items or category names, and
 * drawing, sorting, tooltips and mouse actions all go through them to tell a component row from a
 * folder row. The tree has to be initialised before its column and callbacks exist. A drag
 * serialises the item and offers the bytes to drop targets, while a double-click goes through the
 * clipboard and the stage view's own paste.
 */
#include "TarvelPanels/ComponentList.h"

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/StageClipboard.h"
#include "Components/ComponentDefinition.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryItemRef.h"
#include "Library/panel/LibraryItemDrop.h"
#include "Library/panel/LibraryItemTree.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBitsPreview.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "Utility/StringUtilities.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "Application/Application.h"
#include "AppResources/Icons.h"
#include "AppResources/LibraryItemIcons.h"
#include "ui/UI_TarvelControls_Kesto/PathBar.h"

namespace kestoauth {

using nubraui::controls::UI_MultiColumnTreeRow;

namespace {

constexpr const char16_t* kCategorySection = u"ComponentsPanelCategories";
// Components whose names begin so are listed first.
constexpr const char16_t* kFirstPrefix = u"VUDUvavaror";
// Only the closed and empty folder indexes are named; the open folder is the closed index plus
// one, so 7, 8 and 9 must stay in this order.
constexpr int kFolderClosedIcon = 7;
constexpr int kFolderEmptyIcon = 9;

std::function<CSketchView*()>& ViewSource()
{
    // A function-local static is built on first use, so a source can be installed during start-up
    // whatever the initialisation order of other files.
    static std::function<CSketchView*()> source;
    return source;
}

CString LibraryNameOf(CLibraryItem* item)
{
    CString name;
    if (item)
        item->GetNameForLibrary(name);
    return name;
}

CString SortNameOf(CLibraryItem* item)
{
    CString name = LibraryNameOf(item);
    // The 11 is the length of the prefix and must change with it, or the comparison never matches.
    // The added space is only in the sort key; the displayed label comes from LibraryNameOf.
    if (name.Left(11) == CString(kFirstPrefix))
        name = CString(u" ") + name;
    return name;
}

int IconScale(const ComponentList& list)
{
    // Views scaled below 1.5 get the single-size icon, so 1.25 gives 1 while 1.5 and 2.0 give 2.
    return list.GetViewScaleFactor() >= 1.5 ? 2 : 1;
}

// The encoded icon's size at its scale, or nothing usable.
ComponentList::RowIcon EncodedIcon(std::shared_ptr<const kestopro::Icon> icon)
{
    ComponentList::RowIcon out;
    if (!icon)
        return out;
    // The scale comes from the file found, not from the one requested, so a single-size image
    // returned for a 2x request is still measured and drawn at scale 1.
    out.scale = icon->fileName.find("@2x") != std::string::npos ? 2u : 1u;
    const nubraui::controls::SizeF size = nubraui_kesto::controls::EncodedImageSize(icon->bytes, out.scale);
    // An image whose size can't be read leaves the result without an icon, and DrawIcon then
    // paints nothing.
    if (size.width <= 0)
        return out;
    out.icon = std::move(icon);
    out.width = size.width;
    out.height = size.height;
    return out;
}

void DrawIcon(nubraui::drawbot::Drawbot& drawbot, const ComponentList::RowIcon& icon, float x, float y,
              float opacity)
{
    // A custom image takes precedence over the encoded one; with neither set nothing is drawn.
    if (icon.custom)
        drawbot.DrawImageWithOpacity(*icon.custom, x, y, opacity);
    else if (icon.icon)
        drawbot.DrawEncodedImage(icon.icon->bytes.data(), icon.icon->bytes.size(), icon.scale,
                                 {x, y, x + icon.width, y + icon.height}, opacity);
}

}  // namespace

// ----- The tree

ComponentList::ComponentList() : UI_MultiColumnTree_Kesto(1, 18.0f) {}

ComponentList::~ComponentList()
{
    RemoveAllComponents();
}

void ComponentList::InitTree()
{
    // A second call returns here, so the column is not added twice. The flag also tells
    // UI_SizeChanged that setup has run.
    if (m_initialized)
        return;
    m_initialized = true;
    // A view narrower than the margin would give a negative width, so the column starts at 0 and
    // UI_SizeChanged widens it later.
    AddColumn(std::max(0.0f, UI_GetLocalRectF().width - kColumnMargin));
    SetWantsKeyboardFocus(true);
    SetRowVisibilityChangedCallback([this](Row* row, bool shown) {
        if (shown)
            OnRowVisibilityChanged(row);
    });
    SetRowsDraggedCallback([this](const nubraui::ui::MouseEvent& event) { OnSelectedRowsBeingDragged(event); });
    SetDropSupportCallback([this](int action, nubraui::controls::DropSupportData* data) {
        return DragReorderSupport(action, data);
    });
}

UI_MultiColumnTreeRow* ComponentList::AddFolder(const CString& name)
{
    auto row = std::make_shared<Row>();
    AppendRow(row);
    // A folder row is entered in the category table only. Its absence from m_rowToItem is what
    // makes GetLibraryItem return null for it.
    m_rowToCategory[row.get()] = name;
    return row.get();
}

UI_MultiColumnTreeRow* ComponentList::AddOneLibraryItem(CLibraryItem* item, const TVectorOfLibraryItems*,
                                                         Row* parentRow)
{
    if (!item || !parentRow)
        return nullptr;
    auto row = std::make_shared<Row>();
    parentRow->AppendChildRow(row);
    // The child was attached through its parent row rather than through the tree, so the tree has
    // to be told that its rows changed.
    RowsChanged();
    m_rowToItem[row.get()] = item;
    // This table holds one row per item: if the same item is added twice, both rows lead to the
    // item but the item leads to the later row.
    m_itemToRow[item] = row.get();
    CloseRow(row.get());
    item->SetExpanded(false);
    return row.get();
}

void ComponentList::RemoveAllComponents()
{
    // The tables are keyed by raw row pointers, so they are emptied before the rows go; a lookup
    // made during the removal finds nothing instead of a dying row.
    m_rowToItem.clear();
    m_rowToCategory.clear();
    m_itemToRow.clear();
    RemoveAllRows();
}

CLibraryItem* ComponentList::GetLibraryItem(const Row* row) const
{
    const auto found = m_rowToItem.find(row);
    return found == m_rowToItem.end() ? nullptr : found->second;
}

const CString* ComponentList::GetCategoryName(const Row* row) const
{
    const auto found = m_rowToCategory.find(row);
    return found == m_rowToCategory.end() ? nullptr : &found->second;
}

UI_MultiColumnTreeRow* ComponentList::GetRowOfItem(CLibraryItem* item) const
{
    const auto found = m_itemToRow.find(item);
    return found == m_itemToRow.end() ? nullptr : found->second;
}

CLibraryItem* ComponentList::GetSingleSelectedItem() const
{
    const std::vector<Row*> selected = GetSelectedRows();
    // Null for an empty selection, for several rows, and for a single folder row, so callers need
    // only one check.
    return selected.size() == 1 ? GetLibraryItem(selected.front()) : nullptr;
}

std::u16string ComponentList::GetCellString(Row* row, uint32_t)
{
    CLibraryItem* item = GetLibraryItem(row);
    return item ? LibraryNameOf(item).Str() : std::u16string();
}

std::u16string ComponentList::GetRowCellString(Row* row, uint32_t column)
{
    std::u16string text = GetCellString(row, column);
    // Folder rows have no item and so an empty cell string; their category name is used instead.
    if (text.empty())
        if (const CString* category = GetCategoryName(row))
            text = category->Str();
    return text;
}

nubraui::drawbot::BufferImageP ComponentList::GetCustomIconForLibraryItem(CLibraryItem* item)
{
    if (!item)
        return nullptr;
    if (const auto found = m_customIcons.find(item); found != m_customIcons.end())
        return found->second;
    CMediaBits* bits = tarvel::GetCustomIcon(item);
    if (!bits)
        return nullptr;
    SRGB white;
    white.all = 0xFFFFFFFFu;
    nubraui::drawbot::BufferImageP image =
        tarvel::NewImageFromMediaBits(bits, white, 0, true, kCustomIconSize, kCustomIconSize, false);
    // Only a successful conversion is cached, so an item whose image could not be made is tried
    // again the next time it is drawn.
    if (image)
        m_customIcons[item] = image;
    return image;
}

ComponentList::RowIcon ComponentList::GetIconForLibraryItem(CLibraryItem* item, bool, bool,
                                                            const nubraui::SupplierInterface* supplier)
{
    RowIcon out;
    if (!item)
        return out;
    // The item's own icon wins and is laid out at the fixed custom size; the library's stock
    // bitmap is the fallback.
    if ((out.custom = GetCustomIconForLibraryItem(item))) {
        out.width = out.height = static_cast<float>(kCustomIconSize);
        return out;
    }
    return EncodedIcon(kestopro::LibraryItemIcons::GetPngForLibraryBitmapIndex(item->GetBitmapIndexForLibrary(),
                                                                                 supplier, IconScale(*this)));
}

bool ComponentList::IsComponentLess(CLibraryItem* a, CLibraryItem* b)
{
    return NaturalOrderStringCompare(SortNameOf(a), SortNameOf(b)) < 0;
}

bool ComponentList::OnSortIsRowLess_SingleColumn(Row* a, Row* b) const
{
    CLibraryItem* first = GetLibraryItem(a);
    CLibraryItem* second = GetLibraryItem(b);
    // A pair that includes a folder row is never "less" in either direction, so this comparison
    // orders component rows only.
    return first && second && IsComponentLess(first, second);
}

void ComponentList::OnRowVisibilityChanged(Row* row)
{
    CLibraryItem* item = GetLibraryItem(row);
    // The tooltip is built the first time the row is shown. A non-empty one means that was done,
    // and later appearances leave it alone.
    if (!item || !row->GetCellToolTip(0).empty())
        return;
    std::u16string tip;
    if (item->IsLibraryDocumentPage())
        if (auto* page = dynamic_cast<CDocumentPage*>(item); page && page->GetPropertySymbol().IsSmart())
            tip = page->GetPropertySymbol().GetComponentToolTip().Str();
    // Items that are not smart symbols, or have no tooltip text of their own, show their name.
    if (tip.empty())
        tip = GetCellString(row, 0);
    row->SetCellToolTip(0, tip, kToolTipWidth);
}

bool ComponentList::OnSelectedRowsBeingDragged(const nubraui::ui::MouseEvent& event)
{
    CLibraryItem* item = GetSingleSelectedItem();
    if (!item)
        return false;
    CString category;
    // The category sent with the drag is the name of the folder above the item's row; it stays
    // empty when there is no such folder.
    if (Row* row = GetRowOfItem(item); row && row->GetParentRow())
        if (const CString* name = GetCategoryName(row->GetParentRow()))
            category = *name;
    ComponentDragHandler(item->GetDocument(), item, category, LibraryNameOf(item), event);
    return true;
}

void ComponentList::ComponentDragHandler(CSketchDoc* doc, CLibraryItem* item, const CString& category,
                                         const CString& name, const nubraui::ui::MouseEvent& event)
{
    if (!doc || !item)
        return;
    TVectorOfLibraryItems items;
    items.push_back(item);
    CLibraryDragContainer container(doc, items, true, category, name);
    // Drop targets of this process read the component from the container
    // while the drag runs.
    const tarvel::LibraryDragContainerScope scope(&container);
    const char* bytes = nullptr;
    uint64_t count = 0;
    const bool written = XKSClipboardUtilities::CopyLibraryItemsToClipboard(item->GetDocModel(), items, true, bytes, count);
    // Takes ownership of the buffer straight after the call, so each return below frees it,
    // including the one for a failed write.
    const std::unique_ptr<const char[]> owned(bytes);
    if (!written || !bytes || count == 0)
        return;
    std::unique_ptr<nubraui::controls::OutgoingDrag> drag = nubraui::controls::OS_SendData(event);
    if (!drag)
        return;
    const std::vector<uint8_t> data(reinterpret_cast<const uint8_t*>(bytes),
                                    reinterpret_cast<const uint8_t*>(bytes) + count);
    // The drag gets a copy of the bytes under the drag container type. Both container and scope
    // are locals declared earlier, so they outlive the DoDragAndDrop call below.
    drag->PutAsBytes(nubraui::clipboard::MimeTypeOf(stageclipboard::kKestoDragContainerDataType), data);
    drag->DoDragAndDrop(nubraui::controls::kDropOperationCopy | nubraui::controls::kDropOperationMove);
}

void ComponentList::NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF, uint8_t, int)
{
    if (!row)
        return;
    if (CLibraryItem* item = GetLibraryItem(row)) {
        // The active view may be null here; CopyComponentToView checks for that and does nothing.
        ComponentListController::CopyComponentToView(item, ActiveView());
        return;
    }
    if (IsRowOpen(row))
        CloseRow(row);
    else
        OpenRow(row);
    LayoutRows();
}

bool ComponentList::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse)
{
    using nubraui::ui::MouseEvent;
    constexpr uint8_t kAdding = nubraui::ui::kModShift | nubraui::ui::kModCommand;
    // Releases, moves and plain presses go to the base class unchanged; only a press with Shift or
    // Command held is rewritten.
    if (mouse.GetAction() != MouseEvent::kPress || (mouse.GetModifiers() & kAdding) == 0)
        return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, mouse);
    // The press is repeated without those two modifiers, so the base tree treats it as a plain
    // click and does not extend the selection. Dragging needs this, as it works on exactly one
    // selected item. Other modifiers are kept.
    const MouseEvent single(mouse.GetAction(), mouse.GetButton(), mouse.GetClickCount(), mouse.GetPosition(),
                            static_cast<uint8_t>(mouse.GetModifiers() & ~kAdding), mouse.GetPlatformEvent());
    return UI_MultiColumnTree_Kesto::UI_DoMouseEvent(node, single);
}

void ComponentList::UI_SizeChanged()
{
    UI_MultiColumnTree_Kesto::UI_SizeChanged();
    // A resize can arrive before InitTree has added the column, and there is then nothing to size.
    if (!m_initialized || GetNumberOfColumns() == 0)
        return;
    const float width = UI_GetLocalRectF().width - kColumnMargin;
    if (width > 0)
        SetColumnWidth(0, width);
}

void ComponentList::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                             const nubraui::ui::RectF& rect)
{
    if (rect.width <= 0)
        return;
    nubraui::ui::RectF text = rect;
    const float opacity = IsEnabled() ? 1.0f : 0.5f;
    std::u16string label;
    if (CLibraryItem* item = GetLibraryItem(&row)) {
        const RowIcon icon = GetIconForLibraryItem(item, false, false, nullptr);
        // The icon sits on the cell's bottom edge: in a cell at y 0 with height 18, an icon 16
        // high is drawn at y 2. Folder icons go one unit lower, at 3.
        DrawIcon(drawbot, icon, rect.x, rect.y + rect.height - icon.height, opacity);
        text.x += icon.width;
        text.width -= icon.width;
        label = GetCellString(&row, column);
    } else if (const CString* category = GetCategoryName(&row)) {
        const RowIcon icon = EncodedIcon(GetIconForFolder(row.HasChild(), row.IsOpen(), nullptr, IconScale(*this)));
        DrawIcon(drawbot, icon, rect.x, rect.y + rect.height - icon.height + 1, opacity);
        text.x += icon.width;
        text.width -= icon.width;
        label = category->Str();
    }
    if (IsEnabled())
        DrawCellString(drawbot, text, label);
    else
        DrawDisabledCellString(drawbot, text, label);
}

void ComponentList::SetActiveViewSource(std::function<CSketchView*()> source)
{
    ViewSource() = std::move(source);
}

CSketchView* ComponentList::ActiveView()
{
    // An installed source decides alone, even when it returns null. Setting an empty function
    // brings back the application's active view.
    if (ViewSource())
        return ViewSource()();
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

std::shared_ptr<const kestopro::Icon> GetIconForFolder(bool hasChildren, bool isOpen,
                                                       const nubraui::SupplierInterface* supplier, int scale)
{
    // The open state matters only for a folder with children: closed gives 7, open gives 8, and a
    // childless one gives 9 either way.
    const int index = hasChildren ? kFolderClosedIcon + (isOpen ? 1 : 0) : kFolderEmptyIcon;
    return kestopro::LibraryItemIcons::GetPngForLibraryBitmapIndex(index, supplier, scale);
}

void SaveCategoryState(ComponentList* list)
{
    if (!list)
        return;
    // The state is stored under the category's name, so item rows, which have no category, are
    // skipped.
    for (UI_MultiColumnTreeRow* row : list->GetOpenedRows())
        if (const CString* category = list->GetCategoryName(row))
            kestoprocore::KSPreferences::WriteProfileBool(kCategorySection, category->Str().c_str(),
                                                          list->IsRowOpen(row));
}

// ----- Placing

bool CopySymbolToView(CLibraryItem* item, CSketchView* view)
{
    if (!item || !view)
        return false;
    CSketchDoc* source = item->GetDocument();
    CLibraryController* library = source ? source->GetLibraryController() : nullptr;
    bool copied = false;
    if (library) {
        // The copy command works on the library's selection, so the selection is cleared first to
        // keep other items out. It is not restored afterwards: the placed item stays selected in
        // its library.
        library->SelectAll(false);
        library->Select(item->GetID(), true);
        copied = library->HasSelection() && library->CopyToClipboard(false);
    }
    // The items of an imported package are listed in no library of their
    // document: their clipboard document is written from the item itself.
    if (!copied && (!library || !library->HasSelection())) {
        // Reached only when the item could not be selected. If it was selected but the copy
        // failed, this route is not tried and the function returns false.
        TVectorOfLibraryItems items;
        items.push_back(item);
        const char* bytes = nullptr;
        uint64_t count = 0;
        const bool written = XKSClipboardUtilities::CopyLibraryItemsToClipboard(item->GetDocModel(), items, true,
                                                                                bytes, count);
        const std::unique_ptr<const char[]> owned(bytes);
        if (written && bytes && count > 0) {
            // Stored under the native drawing type, so that the paste below is the same for both
            // routes.
            nubraui::clipboard::PutData(stageclipboard::kKestoNativeDrawingDataType,
                                        std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes),
                                                             reinterpret_cast<const uint8_t*>(bytes) + count));
            copied = true;
        }
    }
    // Stopping here matters: pasting now would place whatever the clipboard held before.
    if (!copied)
        return false;
    // One "Paste" step, centred in the view, as the stage's Paste command.
    view->HandleEditPaste(true, false);
    // The placed instances start with their definition's parameters.
    if (CPicObj* parent = view->DestParent(false, false))
        for (CPicObj* object = parent->GetFirstChild(); object; object = object->GetNext())
            if (object->IsSelected() && object->IsPicSprite())
                static_cast<CPicSymbol*>(object)->GetPropertyInstance().SynchronizeParameters();
    return true;
}

bool ComponentListController::CopyComponentToView(CLibraryItem* item, CSketchView* view)
{
    // These cases fail silently; only a view without a usable destination, checked next, warns the
    // user. Both checks come before CopySymbolToView, so a refused placement leaves the clipboard
    // and the library selection as they were.
    if (!item || !view || !view->GetDocument() || !view->ActiveLayer())
        return false;
    // A locked or hidden layer, no frame here, or an in-between frame of a
    // tween other than a motion tween span.
    if (!view->DestParent(false, false)) {
        view->WarnNoDest();
        return false;
    }
    return CopySymbolToView(item, view);
}

}  // namespace kestoauth
