// What the Library panel's tree does with the user's actions: a selection
// change is one undoable library selection step shown in the preview, a
// folder row's open state is a step of its own, a double click opens a
// folder or edits an item, the context menu is built for the kind of
// selection and runs the chosen command, and the edit keys cut, copy,
// paste, undo and redo (the library's own steps of a shown document first).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "History/EditType.h"
#include "Library/panel/LibraryItemTree.h"

namespace orrin::uisupport {
class Menu;
}

namespace tarvel {

class LibraryPanel;

class LibraryPanelTreeController : public LibraryItemTreeController {
public:
    // The edit types of the library's own steps.
    static constexpr int kFirstLibraryEditType = edittype::kFirstLibraryEdit;
    static constexpr int kLastLibraryEditType = edittype::kModifyLibrary;
    static constexpr int kEditSelectLibraryItems = 200;

    LibraryPanelTreeController(LibraryItemTree* tree, LibraryPanel& panel);
    ~LibraryPanelTreeController() override;

    void SelectionChangedHandler() override;
    void DeleteSelectedRowItems() override;
    void SetFocusToSearchBox() override;
    void ItemExpandedHandler(CLibraryItem* item, bool expanded) override;
    void DoubleClickHandler(CLibraryItem* item) override;
    bool ContextMenuHandler(nubraui::ui::PointF point, nubraui::ui::UI_Node& node) override;
    void HandleEditCut() override;
    void HandleEditCopy() override;
    void HandleEditPaste() override;
    void HandleEditUndo() override;
    void HandleEditRedo() override;

    // Drops onto the tree: only an editable library takes them, by the
    // rules of LibraryItemDrop.h.
    bool AllowDrop(CSketchDoc* targetDoc, CLibraryItem* target, CSketchDoc* source,
                   const TVectorOfLibraryItems& items) override;
    // Items of the tree's own document: moved into the target folder (the
    // top level without one) as one step; a closed folder then becomes the
    // selection, so that the user sees where they went.
    void DropItems(CSketchDoc* doc, CLibraryItem* target, const TVectorOfLibraryItems& items) override;
    bool AllowDropFiles(const std::vector<std::u16string>& files,
                        const std::vector<std::u16string>& directories) override;
    // Imports the files, in their order, into the folder; directories are
    // not imported.
    void DropFiles(const std::vector<std::u16string>& files, const std::vector<std::u16string>& directories,
                   const TLibraryItemID& folder) override;

    // Builds the menu of a kind, shows it at the point and runs the choice.
    void PopulateLibraryContextMenu(int kind, nubraui::ui::PointF point, nubraui::ui::UI_Node& node);
    // The menu of a kind with each entry's state (without showing it).
    std::shared_ptr<orrin::uisupport::Menu> BuildLibraryContextMenu(int kind);
    // The stage view that undoes and redoes for the panel: the shown
    // document's when its last step is one of the library's, else the
    // active one.
    CSketchView* ViewForUndo() const;

private:
    LibraryPanel& m_panel;
    std::unique_ptr<TVectorOfLibraryItems> m_previous;
    std::unique_ptr<TVectorOfLibraryItems> m_current;
};

} // namespace tarvel
