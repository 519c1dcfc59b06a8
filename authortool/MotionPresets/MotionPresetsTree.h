// The tree control of the Motion Presets panel: one column of preset and
// folder rows (MotionPresetsTreeNode), each an icon and its display name.
// The two top rows keep their order (Default Presets, then Custom
// Presets); the rows of a folder are ordered by display name, letter case
// ignored, folders and presets together. The tree finds rows by name path,
// adds folder and preset rows, renames custom rows in place and keeps its
// column as wide as its widest shown row. What the user does in it reaches
// the panel through MotionPresetsTreeController.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MotionPresets/MotionPresetsTreeNode.h"
#include "nubraui/controls/Controls.h"
#include "AppResources/Icons.h"
#include "ui/UI_TarvelControls_Kesto/MultiColumnTreeKesto.h"

namespace tarvel {

class MotionPresetsTree;

// The drag data type of the presets trees, registered with the system's
// drag the first time a presets tree starts a drag or sees one.
extern const std::u16string sCustomDataType;
extern bool sRegisteredCustomType;
// Registers the type when it is not yet; its MIME type.
std::string RegisterPresetsDragType();

// The number of rows below a row, at every depth, open or not.
size_t CountAllChildren(const nubraui::controls::UI_MultiColumnTreeRow* row);
// Appends the rows below a row, depth first in child order.
void FlattenRowIntoList(nubraui::controls::UI_MultiColumnTreeRow* row, std::vector<MotionPresetsTreeNode*>& rows);

// The tree's callbacks; every default does nothing.
class MotionPresetsTreeController {
public:
    explicit MotionPresetsTreeController(MotionPresetsTree* tree) : m_tree(tree) {}
    virtual ~MotionPresetsTreeController() = default;
    MotionPresetsTreeController(const MotionPresetsTreeController&) = delete;
    MotionPresetsTreeController& operator=(const MotionPresetsTreeController&) = delete;

    virtual bool ContextMenuHandler(nubraui::ui::PointF, MotionPresetsTreeNode*) { return false; }
    // A custom row below the top was double-clicked on its name.
    virtual bool DoubleClickHandler(MotionPresetsTreeNode*, nubraui::ui::PointF, uint8_t) { return false; }
    // An in-place rename was committed with a text other than the name.
    virtual bool FinishEditNameInRow(MotionPresetsTreeNode*, const CString&) { return false; }
    // The font the display names are measured in; none: the tree's own
    // cell font.
    virtual std::optional<nubraui::controls::TextFont> GetFont() { return std::nullopt; }
    virtual MotionPresetsTreeNode* GetUserPresetsNode() { return nullptr; }
    virtual bool MoveItemsIntoFolder(MotionPresetsTreeNode*, const std::vector<MotionPresetsTreeNode*>&, bool)
    {
        return false;
    }
    virtual void FocusChangedHandler(bool) {}
    virtual void SelectionChangedHandler() {}

    MotionPresetsTree* GetTree() const { return m_tree; }

protected:
    MotionPresetsTree* m_tree;
};

// The in-place name field: typing that would make the name no valid file
// name (a dot, a slash, a colon, ...) is undone at once; an empty field is
// allowed while typing.
class MotionPresetsNameField : public nubraui::controls::UI_TextEdit {
public:
    MotionPresetsNameField();
    bool SetValueOverride(const std::u16string& text) override;
};

class MotionPresetsTree : public nubraui::controls::UI_MultiColumnTree_Kesto,
                          private nubraui::controls::CellEditControlProvider {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;
    static constexpr float kRowHeight = 18;
    static constexpr float kIndent = 21;

    MotionPresetsTree();
    ~MotionPresetsTree() override;

    void InitTree(MotionPresetsTreeController* controller);
    MotionPresetsTreeController* GetController() const { return m_controller; }

    // Top rows by sort code; others by display name, letter case ignored.
    static bool OnRowIsLessSortingRequest(Row* a, Row* b);
    // Every column's sort data is the display name.
    static std::u16string OnCellSortDataRequest(Row* row, uint32_t column);
    void SortTree();
    // The column: the tree's width less 21, or the widest shown row (its
    // name in the controller's font).
    float GetMaxWidth() const;
    void SetWidth();
    // The search text, lower-cased (the panel builds the filtered list).
    void SetFilter(const CString& text);
    const CString& GetFilter() const { return m_filter; }
    // Asks for the keyboard focus.
    void SetFocus() { UI_GainKeyboardFocus(0); }

    // A new folder row (not read-only, one level below the parent, closed)
    // under `parent`, sorted in, selected and revealed.
    bool AddFolder(MotionPresetsTreeNode* parent, const CString& name, MotionPresetsTreeNode** added);
    // A new preset row likewise.
    bool AddPreset(MotionPresetsTreeNode* parent, const CString& displayName, const CString& fileName,
                   MotionPresetsTreeNode** added = nullptr);
    // Takes a row (with its children) out of the tree.
    void RemoveRow(MotionPresetsTreeNode* row, bool throughParent);

    // The row of a name path ("/" at either end ignored), or null.
    MotionPresetsTreeNode* FindRowByPath(const CString& path) const;
    // Selects alone the first top row whose disk path is `path`.
    bool SelectRowByFullPath(const CString& path);
    // The number of shown rows before the row (all of them for a row not
    // shown).
    unsigned GetVisibleRowIndex(const Row* row) const;
    // Every row, open or not: each top row followed by all rows below it,
    // depth first.
    void GetAllRows(std::vector<MotionPresetsTreeNode*>& rows) const;
    size_t CountAllRows() const;
    size_t RowsInTree() const { return CountAllRows(); }
    std::vector<MotionPresetsTreeNode*> GetSelectedItems() const;
    MotionPresetsTreeNode* GetFirstSelectedItem() const;
    MotionPresetsTreeNode* GetSingleSelectedItem() const;
    void SelectAndRevealRow(MotionPresetsTreeNode* row, bool force);
    void RevealRow(MotionPresetsTreeNode* row, bool force);
    // Reveals the first selected row, when one is.
    void RevealSelectedRow(bool force);
    // The rows of a selection that may be moved: not read-only, below the
    // top, and without a selected ancestor.
    std::vector<MotionPresetsTreeNode*> PruneSelectedRows(const std::vector<MotionPresetsTreeNode*>& rows) const;

    // Starts renaming a row in place (one rename at a time).
    void EditNameInRow(MotionPresetsTreeNode* row);

    // ----- Dragging custom rows into custom folders.
    // The selected rows start a drag (the pruned ones; none: no drag).
    bool OnSelectedRowsBeingDragged(const nubraui::ui::MouseEvent& mouse);
    // A drag over the tree: where it would land, whether it may, and on
    // the drop the controller's move.
    bool OnDropSupport(int action, nubraui::controls::DropSupportData* data);
    // Not into a read-only row, nor into a dragged row or a row below one.
    bool AllowDropRow(const MotionPresetsTreeNode* target) const;
    // The shown row at a point of the content: the row whose name cell
    // holds the point, or else holds it moved 2 down, so that the gap above
    // a row belongs to that row.
    MotionPresetsTreeNode* FindRowAt(nubraui::ui::PointF point) const;
    // The folder a drop at a row would go into.
    MotionPresetsTreeNode* DropTargetFor(MotionPresetsTreeNode* row) const;
    MotionPresetsTreeNode* GetDropHighlightRow() const;
    std::vector<MotionPresetsTreeNode*> GetDraggedRows() const;
    // "Row <visible index>" and a line feed for each dragged row.
    std::string DragPayload() const;

    // While held, selection changes are not reported to the controller.
    bool selectionNoticesHeld = false;

    // ----- The base tree's hooks.
    void DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column,
                  const nubraui::ui::RectF& rect) override;
    void NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF point, uint8_t modifiers, int count) override;
    bool NotifyOfRowContextMenu(Row* row, nubraui::ui::PointF point) override;
    void UI_FocusChanged(bool focused) override;
    void UI_SizeChanged() override;
    int32_t GetNameCellIndex() override { return 0; }
    bool IsCellEditable(Row* row, uint32_t column) override;
    std::u16string GetCellString(Row* row, uint32_t column) override;
    bool SetCellString(Row* row, uint32_t column, const std::u16string& text) override;
    nubraui::ui::RectF GetCellTextRect(Row* row, uint32_t column) override;

    // The icon name of a row (the table of the presets tree).
    static const char* IconNameForRow(const MotionPresetsTreeNode& row, bool forDrag);
    // Small, but a preset being dragged shows a picture without a size of
    // its own.
    static kestopro::IconSize IconSizeForRow(const MotionPresetsTreeNode& row, bool forDrag);
    // The row's icon by its name and size.
    static nubraui::drawbot::BufferImageP GetIconForRow(const MotionPresetsTreeNode* row, bool forDrag);
    // A named icon at a size, in its normal state.
    static nubraui::drawbot::BufferImageP GetMyIcon(const std::string& name, kestopro::IconSize size);

private:
    std::shared_ptr<nubraui::controls::UI_InteractiveControlView> GetEditControl(Row* row, uint32_t column) override;
    std::u16string GetEditControlValue(nubraui::controls::UI_InteractiveControlView* node) override;

    MotionPresetsTreeController* m_controller = nullptr;
    CString m_filter;
    std::vector<std::shared_ptr<Row>> m_dragged;
    std::shared_ptr<Row> m_dropHighlight;
    bool m_dropping = false;
};

}  // namespace tarvel
