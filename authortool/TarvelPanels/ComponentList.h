// The tree of the Components panel: a row per category, under it a row per
// installed component (a library item of the document that holds it; the
// tree keeps pointers, never copies). Rows are drawn with the library's
// icons (a component's custom icon made once and kept), components ordered
// naturally by name, tooltips from the component definition, one component
// dragged out as library data, and a double click or Enter placing it on
// the active stage view. The placing itself, also used by the script
// objects, is ComponentListController::CopyComponentToView.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mivrel/String.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

class CLibraryItem;
class CSketchDoc;
class CSketchView;
class TVectorOfLibraryItems;

namespace kestopro {
struct Icon;
}
namespace nubraui {
class SupplierInterface;
}

namespace kestoauth {

class ComponentList : public nubraui::controls::UI_MultiColumnTree_Kesto {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    static constexpr float kColumnMargin = 25;
    static constexpr int kCustomIconSize = 18;
    static constexpr float kToolTipWidth = 400;

    ComponentList();
    ~ComponentList() override;

    void InitTree();
    bool IsInitialized() const { return m_initialized; }

    // A top-level row for the category.
    Row* AddFolder(const CString& name);
    // A closed row for the component under the category row.
    Row* AddOneLibraryItem(CLibraryItem* item, const TVectorOfLibraryItems* items, Row* parentRow);
    // Every row goes, with what the maps knew of them (the icon cache stays).
    void RemoveAllComponents();

    CLibraryItem* GetLibraryItem(const Row* row) const;
    // The category of a category row; null for a component row.
    const CString* GetCategoryName(const Row* row) const;
    Row* GetRowOfItem(CLibraryItem* item) const;
    // The component of the one selected row; null for none, a category or
    // more than one row.
    CLibraryItem* GetSingleSelectedItem() const;

    std::u16string GetCellString(Row* row, uint32_t column) override;
    // The cell string, or the category name where that is empty.
    std::u16string GetRowCellString(Row* row, uint32_t column);

    struct RowIcon {
        nubraui::drawbot::BufferImageP custom;
        std::shared_ptr<const kestopro::Icon> icon;
        float width = 0;
        float height = 0;
        unsigned scale = 1;
    };
    RowIcon GetIconForLibraryItem(CLibraryItem* item, bool, bool, const nubraui::SupplierInterface* supplier);
    // The custom icon of a component over white, 18 by 18, made once per
    // item; null for items without one (asked again each time).
    nubraui::drawbot::BufferImageP GetCustomIconForLibraryItem(CLibraryItem* item);
    bool HasCachedCustomIcon(CLibraryItem* item) const { return m_customIcons.count(item) > 0; }

    // Natural order of library names; names beginning "VUDUvavaror" first.
    static bool IsComponentLess(CLibraryItem* a, CLibraryItem* b);
    bool OnSortIsRowLess_SingleColumn(Row* a, Row* b) const;
    // A component row coming into view gets its tooltip.
    void OnRowVisibilityChanged(Row* row);
    // Drags the single selected component; false when none is selected.
    bool OnSelectedRowsBeingDragged(const nubraui::ui::MouseEvent& event);
    // A component of its document dragged as library data; nothing for a
    // null document or item.
    static void ComponentDragHandler(CSketchDoc* doc, CLibraryItem* item, const CString& category,
                                     const CString& name, const nubraui::ui::MouseEvent& event);

    void NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t modifiers, int count) override;
    // One row at a time: Shift and Command add no rows to the selection.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    void UI_SizeChanged() override;
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;

    // Where a double click places a component (the application's active
    // stage view unless a test says otherwise).
    static void SetActiveViewSource(std::function<CSketchView*()> source);
    static CSketchView* ActiveView();

private:
    std::map<const Row*, CLibraryItem*> m_rowToItem;
    std::map<const Row*, CString> m_rowToCategory;
    std::map<CLibraryItem*, Row*> m_itemToRow;
    std::map<CLibraryItem*, nubraui::drawbot::BufferImageP> m_customIcons;
    bool m_initialized = false;
};

// The icon of a category row: the library's closed or open folder, or the
// empty folder for a category without rows.
std::shared_ptr<const kestopro::Icon> GetIconForFolder(bool hasChildren, bool isOpen,
                                                       const nubraui::SupplierInterface* supplier, int scale);

// Writes, for every laid-out category row, whether it is open (section
// "ComponentsPanelCategories", keyed by category name).
void SaveCategoryState(ComponentList* list);

// The item alone copied to the clipboard from its own library, then pasted
// into the view as the Paste command does, as one "Paste" step. False when
// the copy failed.
bool CopySymbolToView(CLibraryItem* item, CSketchView* view);

class ComponentListController {
public:
    // Places the component on the view's active layer at its current frame.
    // False for a null item or view and without an active layer; a layer or
    // frame that cannot take it gets the view's no-destination warning and
    // false; false as well when the copy failed.
    static bool CopyComponentToView(CLibraryItem* item, CSketchView* view);
};

}  // namespace kestoauth
