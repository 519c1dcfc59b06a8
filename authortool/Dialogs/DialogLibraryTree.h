// The library tree of dialogs that pick a library item or folder (Move to
// Folder, the swap dialogs), as the dialogs see it: the tree itself is the
// Library panel's tree reduced to one column of names, and lives with it
// above the dialogs; the application installs its maker.
#pragma once

#include <functional>
#include <memory>

#include "Library/LibraryItem.h"
#include "nubraui/controls/Controls.h"

namespace tarvel::controls {

// Told of the user's clicks on the tree's items (the dialogs).
class DialogLibraryItemTreeContainer {
public:
    virtual ~DialogLibraryItemTreeContainer() = default;
    virtual void HandleSingleClick(CLibraryItem* item) = 0;
    virtual void HandleDoubleClick(CLibraryItem* item) = 0;
};

class DialogLibraryTreeView {
public:
    virtual ~DialogLibraryTreeView() = default;
    // Sets the tree up with a controller that reports to the container and
    // shows a copy of the items (folders with their items, the trash left
    // out), sorted by name.
    virtual void ShowLibraryItems(DialogLibraryItemTreeContainer* container, const TVectorOfLibraryItems& items) = 0;
    virtual void EmptyLibraryTree() = 0;
    virtual void SelectAndRevealLibraryItem(CLibraryItem* item) = 0;
    // The dot marks the item the dialog started from.
    virtual void SetSavedSelectionItem(CLibraryItem* item) = 0;
    virtual CLibraryItem* GetSelectedLibraryItem() const = 0;
    virtual void ToggleLibraryItemExpand(CLibraryItem* item) = 0;
    // The tree as a view of the dialog.
    virtual nubraui::controls::UI_ViewP GetTreeView() = 0;

    using Maker = std::function<std::shared_ptr<DialogLibraryTreeView>()>;
    static void SetMaker(Maker maker);
    // A new tree; null without a maker.
    static std::shared_ptr<DialogLibraryTreeView> Make();
};

} // namespace tarvel::controls
