// The collection editor of component parameters: a Collection value shown
// as a table, one row per item and one column per attribute of the item
// class, with buttons that add, remove and reorder items and every cell
// edited in place (a popup for Boolean and enumerated attributes, else a
// text field); Tab and Shift+Tab walk the cells, wrapping between rows.
// The caller's result takes the edited value only on OK. Layout:
// "CollectionManager". The list editor (ListManagerDialog.h) builds on it.
#pragma once

#include <memory>
#include <vector>

#include "Components/ValueInfo.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"

namespace nubraui::controls {
class UI_TreeCellTextEdit;
class UI_TreeCellPopup;
} // namespace nubraui::controls

namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace tarvel::model {

// One row: a text per column.
class ValueItem : public controls::ItemTreeNode {
public:
    ValueItem() = default;
    explicit ValueItem(std::vector<CString> texts) : m_texts(std::move(texts)) {}
    std::u16string GetLabel(unsigned column) const override
    {
        return column < m_texts.size() ? m_texts[column].Str() : std::u16string();
    }
    size_t GetCount() const { return m_texts.size(); }
    const CString& GetText(size_t column) const { return m_texts[column]; }
    void SetText(size_t column, const CString& text) { m_texts[column] = text; }
    void AddText(const CString& text) { m_texts.push_back(text); }

private:
    std::vector<CString> m_texts;
};

class CollectionManagerDialogModel : public DialogModel {
public:
    // Copies the value, keeps the result (written only on OK) and the
    // fixed-elements flag, and initialises.
    CollectionManagerDialogModel(const ValueInfo& value, ValueInfo& result, bool fixedElements);
    // The same without the flag and without initialising (for the list
    // editor's model).
    CollectionManagerDialogModel(const ValueInfo& value, ValueInfo& result);
    ~CollectionManagerDialogModel() override;

    // The attribute definitions (read from the item class when the value
    // has none), the column names and a row per item.
    void Initialize() override;
    // The result takes the working copy's definition and the rows' texts;
    // always accepts.
    bool ValidateAndApply() override;

    // A new item at the end: the first column the first attribute's
    // default, or with an empty default the first free "<name><n>"; the
    // other columns their defaults. None without columns.
    virtual controls::ItemTreeNode* DoAdd(controls::ItemTreeNode* selected);
    // Removes and destroys the item.
    virtual void DoDelete(controls::ItemTreeNode* item);
    // Swaps the item with its neighbour; false at that end.
    virtual bool DoMoveDown(controls::ItemTreeNode* item);
    virtual bool DoMoveUp(controls::ItemTreeNode* item);
    // True when the cell is edited with a popup of `editChoices` (filled
    // here): Boolean attributes ("false", "true") and enumerated ones.
    virtual bool GetCellEditType(controls::ItemTreeNode* item, unsigned column);

    int IndexOf(const controls::ItemTreeNode* item) const;

    std::vector<controls::ItemTreeNode*> items;  // owned, all ValueItem
    std::vector<CString> editChoices;
    ValueInfo* targetValue;
    ValueInfo workingCopy;
    bool fixedElements = false;
    std::vector<CString> columnNames;

protected:
    bool Swap(controls::ItemTreeNode* item, int offset);
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class CollectionManagerDialog : public TarvelIlskDialog,
                                public nubraui::controls::CellEditControlProvider,
                                public controls::ItemTreeContainer {
public:
    using Row = nubraui::controls::UI_MultiColumnTreeRow;

    explicit CollectionManagerDialog(model::CollectionManagerDialogModel* model);
    ~CollectionManagerDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    // "placeholder" the item tree, "picture_button" the four buttons.
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }
    // The tree with fixed elements, else the plus button.
    void ChangeInitialFocus() override;
    // With fixed elements the tree takes the buttons' band once placed.
    void ChangeInitialSize() override;

    // Minus, Move Down and Move Up follow the selected row.
    virtual void UpdateControls();
    // A press on a row edits the cell under it.
    virtual void OnRowSingleClickDown(Row* row, nubraui::controls::PointF point, uint8_t modifiers, unsigned column);
    void HandleSingleClick(controls::ItemTreeNode* node) override;
    void HandleDoubleClick(controls::ItemTreeNode* node, unsigned column) override;
    // The edited text goes into the row's item.
    void HandleEditItem(controls::ItemTreeNode* node, const CString& text, unsigned column) override;
    virtual controls::ItemTreeController* CreateItemTreeController();
    // Empties the tree and shows every item in order; selects the first.
    virtual void ReloadTree(controls::ItemTreeNode* node);
    std::shared_ptr<nubraui::controls::UI_InteractiveControlView> GetEditControl(Row* row, uint32_t column) override;
    std::u16string GetEditControlValue(nubraui::controls::UI_InteractiveControlView* control) override;
    // The column Tab (or Shift+Tab) goes to from the current edit column.
    virtual int GetNextEditableCell(bool backward);
    // Starts editing the cell; false when it cannot be edited.
    virtual bool CheckAndEditCell(Row* row, unsigned column);

    // Tab or Shift+Tab in a cell editor: the next cell of the row, or a
    // cell of the next (previous) row, wrapping at the ends.
    void HandleTabKeyForCellEditControl(bool backward);
    // A row opened or closed: that row becomes the selected one.
    void OnRowDisclosureChange(Row* row, bool open);
    // The columns share the tree's width, none narrower than 100.
    void TreeResizeListener();
    void OnButtonPlus();
    void OnButtonMinus();
    void OnButtonMoveDown();
    void OnButtonMoveUp();

    controls::ItemTree* GetTree() const { return m_tree.get(); }
    int GetCurrentEditColumn() const { return m_currentEditColumn; }

protected:
    void InitializeTree();
    // Rows for every item in order (nothing selected).
    void ShowItems();
    // With fixed elements the tree takes the buttons' band.
    void StretchOverButtons();
    controls::ItemTreeNode* SelectedItem() const;
    void MoveSelected(bool down);
    void SelectAndReveal(controls::ItemTreeNode* node);

    int m_currentEditColumn = -1;
    bool m_reloadOnChange = false;
    std::shared_ptr<nubraui::controls::UI_TreeCellTextEdit> m_textEditor;
    std::shared_ptr<nubraui::controls::UI_TreeCellPopup> m_popupEditor;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::unique_ptr<controls::ItemTreeController> m_controller;
    std::shared_ptr<UI_PictureButton_Kesto> m_plus;
    std::shared_ptr<UI_PictureButton_Kesto> m_minus;
    std::shared_ptr<UI_PictureButton_Kesto> m_moveDown;
    std::shared_ptr<UI_PictureButton_Kesto> m_moveUp;
    model::CollectionManagerDialogModel* m_model;
};

// Runs the editor on `value`; 1 after OK (`result` then holds the edited
// value), 2 otherwise (`result` untouched).
int DoCollectionManagerDialog(const ValueInfo& value, ValueInfo& result, bool fixedElements);

} // namespace tarvel::dialogs
