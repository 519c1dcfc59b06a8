// The parts of the dialogs' item tree that are not the view: the item (one
// row's data, owned by the dialog's model), the container (the dialog or
// page that hears of clicks, edits, selection and keys) and the controller
// (what passes the tree's notifications to the container and supplies the
// rows' icons). The view is ItemTree (Dialogs/ItemTree.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/Drawbot.h"

namespace tarvel::controls {

// The data of one row. Its children are not owned: whoever builds the
// items deletes them.
class ItemTreeNode {
public:
    virtual ~ItemTreeNode() = default;
    virtual void AddChild(ItemTreeNode* child);
    virtual bool HasChildren() const { return !m_children.empty(); }
    virtual const std::vector<ItemTreeNode*>& GetChildren() const { return m_children; }
    // The text of a cell.
    virtual std::u16string GetLabel(unsigned column) const { return {}; }
    ItemTreeNode* GetParent() const { return m_parent; }
    void ClearChildren() { m_children.clear(); }

private:
    std::vector<ItemTreeNode*> m_children;
    ItemTreeNode* m_parent = nullptr;
};

// The dialog or page a tree reports to; every notification does nothing by
// default.
class ItemTreeContainer {
public:
    virtual ~ItemTreeContainer() = default;
    virtual void HandleSingleClick(ItemTreeNode*) {}
    virtual void HandleDoubleClick(ItemTreeNode*, unsigned column) {}
    // An in-place edit of a cell was committed with `text`; the tree leaves
    // the item alone, the container updates its model and the label.
    virtual void HandleEditItem(ItemTreeNode*, const CString& text, unsigned column) {}
    virtual void UpdateSelection(ItemTreeNode*) {}
    // Multiple-selection trees report every change with all selected items.
    virtual void UpdateSelection(std::vector<ItemTreeNode*>& selected) {}
    // A key the tree received while it had the focus; true when it was used.
    virtual bool HandleKeyboardEvent(const nubraui::ui::KeyboardEvent&) { return false; }
};

// Passes a tree's notifications to its container. Not owned by the tree:
// the host keeps it alive as long as the tree.
class ItemTreeController {
public:
    explicit ItemTreeController(ItemTreeContainer* container) : m_container(container) {}
    virtual ~ItemTreeController() = default;
    ItemTreeContainer* GetContainer() const { return m_container; }

    bool GetSupportMultipleSelections() const { return m_multipleSelections; }
    void SetSupportMultipleSelections(bool multiple) { m_multipleSelections = multiple; }

    // The selection changed to `selected` (in the tree's order): with
    // multiple selection the container hears all of them (also none); else
    // exactly one selected item is a single click, anything else nothing.
    virtual void SelectionChangedHandler(std::vector<ItemTreeNode*>& selected);
    // A double click on a row in `column` (inline editing off): reported as
    // a selection change with multiple selection, else exactly one selected
    // item and the column go to HandleDoubleClick.
    virtual void DoubleClickHandler(std::vector<ItemTreeNode*>& selected, unsigned column);
    virtual void EditItemHandler(ItemTreeNode* item, const CString& text, unsigned column);
    virtual bool KeyboardEventHandler(const nubraui::ui::KeyboardEvent& key);
    // The icon of a row's cell, or null for none.
    virtual nubraui::drawbot::BufferImageP GetPngForTreeItem(ItemTreeNode* item, unsigned column) { return nullptr; }

private:
    ItemTreeContainer* m_container;
    bool m_multipleSelections = false;
};

} // namespace tarvel::controls
