// The tree controllers of the ActionScript 3 settings' lists: the source
// path tree shows one icon on every row, the library path tree each row's
// icon by its kind (GetImageName).
#pragma once

#include <string>

#include "Dialogs/ItemTreeNode.h"
#include "mivrel/String.h"

namespace tarvel::controls {
class ItemTree;
}

namespace tarvel::dialogs {

class SourcePathTreeController : public controls::ItemTreeController {
public:
    using ItemTreeController::ItemTreeController;
    // The icon of m_iconName on every row; none while it is empty.
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;
    CString m_iconName;
};

class LibPathTreeController : public controls::ItemTreeController {
public:
    LibPathTreeController(controls::ItemTreeContainer* container, controls::ItemTree* tree)
        : ItemTreeController(container), mTree(tree)
    {
    }
    // The icon of the row's kind; none for a row that is no library path row.
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;
    controls::ItemTree* mTree;  // not owned
};

} // namespace tarvel::dialogs
