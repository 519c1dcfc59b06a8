// The library of one drawing document as a tree with columns: a row per
// library item, folders as parent rows, the columns Name, AS Linkage, Use
// Count, Date Modified and Type and an untitled sixth. The tree keeps the
// rows and items in step, builds rows from a list of items (the trash and a
// name filter left out), answers the cell texts, edits Name and AS Linkage
// in place, sorts by the header's sort column, selects, reveals and expands
// by item, and hands the user's actions to its controller.
//
// Dialogs derive their own trees from this one and override the virtual
// members to show other rows or texts with the same control.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Library/LibraryItem.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "AppMessages/Messages.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

class CMediaBits;
struct SBitmap;
class CSketchDoc;
namespace kestopro {
struct Icon;
}

namespace tarvel {

class LibraryItemTree;

// A component's custom icon bitmap: the definition's own, else a bitmap of
// the component's name (letter case ignored) in a folder "FCustomIcons"
// beside the component. Null for anything else.
CMediaBits* GetCustomIcon(CLibraryItem* item);
CMediaBits* GetCustomIconFromFolder(CLibraryItem* item);

// Images read from PNG files, by file name. A component definition names
// the file, so it is read only when it is a regular file of at most 1 MiB
// that decodes.
class FileImageProvider {
public:
    static constexpr uint64_t kMaxFileBytes = uint64_t(1) << 20;
    std::shared_ptr<const kestopro::Icon> GetFileImage(const std::u16string& path);
    // Whether bytes decode as a PNG image.
    static bool IsDecodableImage(const std::vector<uint8_t>& bytes);
    // The PNG image of the bytes as 32-bit premultiplied pixels (read by the
    // PNG importer); false for bytes that do not decode.
    static bool DecodeImage(const std::vector<uint8_t>& bytes, SBitmap& pixels);

private:
    std::map<std::u16string, std::shared_ptr<const kestopro::Icon>> m_cache;
};

// What the tree's owner does with the user's actions; every operation does
// nothing (or refuses) until a subclass gives it meaning.
class LibraryItemTreeController {
public:
    explicit LibraryItemTreeController(LibraryItemTree* tree) : m_tree(tree) {}
    virtual ~LibraryItemTreeController() = default;
    virtual void SelectionChangedHandler() {}
    virtual void DeleteSelectedRowItems() {}
    virtual void SetFocusToSearchBox() {}
    virtual void ItemExpandedHandler(CLibraryItem*, bool) {}
    virtual void DoubleClickHandler(CLibraryItem*) {}
    virtual bool ContextMenuHandler(nubraui::ui::PointF, nubraui::ui::UI_Node&) { return false; }
    virtual void HandleEditCut() {}
    virtual void HandleEditCopy() {}
    virtual void HandleEditPaste() {}
    virtual void HandleEditUndo() {}
    virtual void HandleEditRedo() {}
    // Drops onto the tree (LibraryItemDrop.h): library items into a folder
    // (null: the top level), stage objects, files of the system.
    virtual bool AllowDrop(CSketchDoc*, CLibraryItem*, CSketchDoc*, const TVectorOfLibraryItems&) { return false; }
    virtual void DropItems(CSketchDoc*, CLibraryItem*, const TVectorOfLibraryItems&) {}
    virtual bool AllowDropStageItems() { return false; }
    virtual void DropStageItems(const TLibraryItemID&) {}
    virtual bool AllowDropFiles(const std::vector<std::u16string>&, const std::vector<std::u16string>&) { return false; }
    virtual void DropFiles(const std::vector<std::u16string>&, const std::vector<std::u16string>&,
                           const TLibraryItemID&)
    {
    }

    LibraryItemTree* GetTree() const { return m_tree; }

private:
    LibraryItemTree* m_tree;
};

class LibraryItemTree
    : public nubraui::controls::UI_MultiColumnTree_Kesto,
      private orrin::messaging::Listener<const kestopro::messaging::UserPropertiesCustomIconModifiedMessage&> {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    using RowP = nubraui::controls::UI_MultiColumnTreeRowP;
    // Parent folders by the key of their identifier (ParentKey).
    using ParentMap = std::unordered_map<uint64_t, CLibraryItem*>;

    // The view's enabled state (not the message listener's).
    using nubraui::controls::UI_View::IsEnabled;
    using nubraui::controls::UI_View::SetEnabled;

    static constexpr float kFirstColumnWidth = 230;
    static constexpr uint32_t kColumnCount = 6;

    LibraryItemTree();
    ~LibraryItemTree() override;

    // ----- Set-up and content.
    virtual void InitTree(LibraryItemTreeController* controller);
    // Restores a saved layout: ids[0] to ids[5] left to right with their
    // widths (ids the header does not know are passed over), then the sort.
    virtual void InitTreeState(const uint32_t ids[6], const float widths[6], uint32_t sortColumn, bool ascending);
    void SetSketchDoc(CSketchDoc* doc) { m_doc = doc; }
    CSketchDoc* GetSketchDoc() const { return m_doc; }
    LibraryItemTreeController* GetController() const { return m_controller; }
    // Takes the keyboard focus (through whoever shows the tree), for the
    // toolkit's focus reason.
    void SetFocus(int reason);
    int GetFocusReason() const { return m_focusReason; }
    void EmptyTree();
    virtual void AddLibraryItems(TVectorOfLibraryItems& items);
    // The new row, or null: `skipped` tells that the item's folder chain
    // ends in the trash.
    virtual Row* AddOneLibraryItem(CLibraryItem* item, ParentMap& parents, bool& skipped);
    static void BuildParentMap(const TVectorOfLibraryItems& items, ParentMap& parents);
    static uint64_t ParentKey(const TLibraryItemID& id)
    {
        return (static_cast<uint64_t>(id.GetTimePart()) << 32) | id.GetCounterPart();
    }
    void ItemChanged(CLibraryItem* item);
    void SortTree();
    int32_t NumItemsInTree() const { return m_rowCount; }
    const CString& GetFilter() const { return m_filter; }
    // Stored lower-cased; it takes effect when the rows are rebuilt.
    void SetFilter(const char16_t* filter);
    bool FilterIsActive() const { return !m_filter.IsEmpty(); }

    // ----- Look-up.
    CLibraryItem* GetLibraryItem(const Row* row) const;
    virtual Row* GetTreeRow(const CLibraryItem* item) const;

    // ----- Selection, reveal, expand, edit.
    CLibraryItem* GetSingleSelectedItem() const;
    int32_t GetSelCount() const { return static_cast<int32_t>(GetSelectedRows().size()); }
    bool HasSelectedItems() const { return GetSelCount() > 0; }
    void GetSelectedItems(TVectorOfLibraryItems& out) const;
    void SelectAndRevealItem(CLibraryItem* item) { SelectAndRevealRow(GetTreeRow(item)); }
    void SelectAndRevealRow(Row* row);
    void SelectItems(const TVectorOfLibraryItems& items, bool scrollToFirst, bool quiet);
    void RevealItems(const TVectorOfLibraryItems& items);
    void ToggleItemExpand(CLibraryItem* item);
    void ExpandCollapseAllFolders(bool expand);
    bool AnyFoldersExpandCollapse(bool expanded) const;
    bool ItemHasChild(CLibraryItem* item) const;
    void StartNameEdit(CLibraryItem* item);

    // ----- Column ids (those of display positions 0 to 4 at set-up).
    uint32_t GetNameColumnID() const { return m_nameColumn; }
    uint32_t GetLinkageColumnID() const { return m_linkageColumn; }
    uint32_t GetUseCountColumnID() const { return m_useCountColumn; }
    uint32_t GetDateColumnID() const { return m_dateColumn; }
    uint32_t GetTypeColumnID() const { return m_typeColumn; }

    // ----- Cells.
    void GetCellTextForColumn(CLibraryItem* item, uint32_t columnId, CString& out);
    virtual std::u16string GetCellTextForColumn(CLibraryItem* item, uint32_t columnId);
    std::u16string GetCellString(Row* row, uint32_t position) override;
    bool SetCellString(Row* row, uint32_t position, const std::u16string& text) override;
    bool IsCellEditable(Row* row, uint32_t position) override;
    int32_t GetNameCellIndex() override;
    virtual std::u16string OnCellSortDataRequest(Row* row, uint32_t position) { return GetCellString(row, position); }
    virtual bool OnSortIsRowLess(Row* a, Row* b);

    // ----- Notifications from the rows.
    virtual void NotifyOfSelectionChanged();
    void NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t modifiers, int clicks) override;
    bool NotifyOfRowContextMenu(Row* row, nubraui::ui::PointF point) override;
    void NotifyOfRowOpenChanged(Row* row, bool open) override;
    virtual void OnRowVisibilityChanged(Row* row);
    // While the filter is active (items then stand outside their folders)
    // a row's tip is its item's library path.
    std::u16string UI_GetToolTipAt(nubraui::ui::PointF point) const override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;

    // ----- Icons: the item kinds' icons by the index items report
    // (AppResources/LibraryItemIcons.h).
    // The index of a row's icon: a folder's by whether its row has
    // children and is open, any other item's own.
    static int GetIconIndexForLibraryItem(CLibraryItem* item, bool hasChildren, bool isOpen);
    struct RowIcon {
        // A custom icon's image (18 by 18), else the kind's icon.
        nubraui::drawbot::BufferImageP custom;
        std::shared_ptr<const kestopro::Icon> icon;
        float width = 0;
        float height = 0;
        unsigned scale = 1;
    };
    RowIcon GetIconForLibraryItem(CLibraryItem* item, bool hasChildren, bool isOpen) const;
    // The cached image of an item's custom icon bitmap, made on first use.
    nubraui::drawbot::BufferImageP GetCustomImage(CLibraryItem* item) const;
    static constexpr int kCustomIconSize = 18;
    // Drops the item's cached custom image and redraws.
    void ListenToMessage(const kestopro::messaging::UserPropertiesCustomIconModifiedMessage& message) override;
    // The cell's text: right of the icon in the first column, and 3 more
    // pixels to the right in every column.
    nubraui::ui::RectF GetCellTextRect(Row* row, uint32_t position) override;

    // Cells show their texts as GetCellString gives them.
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;
    // The rows, then what the tree's owner draws over them (a drag's
    // target), in content coordinates.
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void SetDrawOverlay(std::function<void(nubraui::drawbot::Drawbot&)> overlay) { m_overlay = std::move(overlay); }
    // The scroll view showing the tree scrolled it.
    void SetScrolledCallback(std::function<void()> scrolled) { m_scrolled = std::move(scrolled); }
    void UI_ScrollPositionChanged() override
    {
        if (m_scrolled)
            m_scrolled();
    }

protected:
    // For trees derived for dialogs, which build their own rows: the
    // controller, and a new row recorded for its item (and counted).
    void SetController(LibraryItemTreeController* controller) { m_controller = controller; }
    void RecordRow(const RowP& row, CLibraryItem* item);

private:
    RowIcon IconOfRow(Row& row) const;
    CLibraryItem* SortItemOf(Row* row, bool second);
    void ResortKeepingSelection();

    uint32_t m_nameColumn = 0;
    uint32_t m_typeColumn = 0;
    uint32_t m_useCountColumn = 0;
    uint32_t m_linkageColumn = 0;
    uint32_t m_dateColumn = 0;
    bool m_selectingQuietly = false;
    int32_t m_rowCount = 0;
    LibraryItemTreeController* m_controller = nullptr;
    CSketchDoc* m_doc = nullptr;
    int m_focusReason = 0;
    CString m_filter;
    // Reused by every comparison of two rows.
    CString m_sortTextA;
    CString m_sortTextB;
    Row* m_sortRowA = nullptr;
    Row* m_sortRowB = nullptr;
    CLibraryItem* m_sortItemA = nullptr;
    CLibraryItem* m_sortItemB = nullptr;
    std::map<const Row*, std::pair<RowP, CLibraryItem*>> m_rowToItem;
    std::map<const CLibraryItem*, RowP> m_itemToRow;
    mutable std::map<const CLibraryItem*, nubraui::drawbot::BufferImageP> m_customImages;
    std::function<void(nubraui::drawbot::Drawbot&)> m_overlay;
    std::function<void()> m_scrolled;
};

} // namespace tarvel
