// The list editor of component parameters, the collection editor
// specialised for Array values (the values with their index, which every
// change renumbers), Object values (names and values; with fixed elements
// only the values change) and List values (the values, one of them ticked
// as the list's default). Layout: "ListManager".
#pragma once

#include "TarvelDialogs/CollectionManagerDialog.h"

namespace tarvel::model {

class ListManagerDialogModel : public CollectionManagerDialogModel {
public:
    // The base's copy without initialising; the caller sets the flag and
    // runs Initialize.
    ListManagerDialogModel(const ValueInfo& value, ValueInfo& result) : CollectionManagerDialogModel(value, result) {}

    // The columns by type and an item per element ([name, value] for an
    // Object, [value, value] else); a List's default element.
    void Initialize() override;
    // The result takes the type and the items' elements (a List its default
    // element's index). A value of another type is handed back as it came.
    bool ValidateAndApply() override;
    // "varName" = "defaultValue" after the selected element (first without
    // one); an Object's name follows a numbered selected name.
    controls::ItemTreeNode* DoAdd(controls::ItemTreeNode* selected) override;
    void DoDelete(controls::ItemTreeNode* item) override;
    bool DoMoveDown(controls::ItemTreeNode* item) override;
    bool DoMoveUp(controls::ItemTreeNode* item) override;
    // Every cell takes a text field.
    bool GetCellEditType(controls::ItemTreeNode*, unsigned) override { return false; }
    virtual int GetChildItemCount() { return 0; }
    // An Array's index column from `first` to `last`.
    void UpdateLineNumbers(int first, int last);

    bool IsType(ValueInfo::ValueType type) const { return workingCopy.m_valueType == type; }
    // The editor handles the value's type.
    bool IsEditable() const;
    // Ticks the element as the List's default.
    void SetDefaultElement(controls::ItemTreeNode* item);

    controls::ItemTreeNode* defaultElement = nullptr;  // not owned

private:
    // The stored default index named no element and none was ticked since:
    // OK writes it back as it was.
    bool m_keepStoredIndex = false;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ListManagerDialog : public CollectionManagerDialog {
public:
    explicit ListManagerDialog(model::ListManagerDialogModel* model);
    ~ListManagerDialog() override;

    // An Array gets grid lines and a narrow index column.
    void InitControls() override;
    // A press on a List row's check box ticks it; elsewhere edits.
    void OnRowSingleClickDown(Row* row, nubraui::controls::PointF point, uint8_t modifiers,
                              unsigned column) override;
    controls::ItemTreeController* CreateItemTreeController() override;
    // Every item in order; selects the node's row (the first without one).
    void ReloadTree(controls::ItemTreeNode* node) override;
    int GetNextEditableCell(bool backward) override;
    // An Array's index is never edited; with fixed elements a press on a
    // name edits its value.
    bool CheckAndEditCell(Row* row, unsigned column) override;

private:
    model::ListManagerDialogModel* m_listModel;
};

// The List's rows: a ticked box before the default element, an empty box
// before the others.
class ListItemTreeController : public controls::ItemTreeController {
public:
    ListItemTreeController(controls::ItemTreeContainer* container, controls::ItemTree* tree,
                           model::ListManagerDialogModel* model);
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;

private:
    void InitializePngIcon();
    static nubraui::drawbot::BufferImageP GetIcon(const char* name);

    model::ListManagerDialogModel* m_model;
    nubraui::drawbot::BufferImageP m_unchecked;
    nubraui::drawbot::BufferImageP m_checked;
};

// Runs the editor on an Array, Object or List value; 1 after OK (`result`
// then holds the edited value), 2 otherwise (`result` untouched).
int DoListManagerDialog(const ValueInfo& value, ValueInfo& result, bool fixedElements);

} // namespace tarvel::dialogs
