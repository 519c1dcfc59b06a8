// The models of the swap dialogs (their rows: library folders and items,
// and copies of symbols still to make), the preview and the dialog class
// that the entry functions of SwapLibraryItemDialog.h run.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/DialogLibraryTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/SwapLibraryItemDialog.h"
#include "mivrel/String.h"

class CDocumentPage;
class CLibraryItem;
class CPicObj;
class CPicVideoStream;
class CSketchView;

namespace tarvel::model {

// One row of a swap tree: a library folder or item, or a copy of a symbol
// still to make (the tree hangs rows below their folders).
struct SwapCandidate {
    SwapCandidate(CLibraryItem* item, CString name, bool pendingCopy)
        : item(item), name(std::move(name)), pendingCopy(pendingCopy)
    {
    }
    bool IsFolder() const;

    CLibraryItem* item;  // the item; for a copy, its source
    CString name;        // as the tree shows it
    bool pendingCopy;
    // What the library tree lists for the row: a folder's copy, a page
    // reference for a symbol or a copy to make, a medium itself.
    CLibraryItem* shown = nullptr;
};

class SwapLibraryItemModel : public DialogModel {
public:
    explicit SwapLibraryItemModel(CSketchView* view) : m_view(view) {}
    // The chosen row (a folder too), null when none.
    const SwapCandidate* Chosen() const { return m_chosen; }
    SwapCandidate* Chosen() { return m_chosen; }
    void Choose(SwapCandidate* row) { m_chosen = row; }
    // The row of the item the (first) instance shows now, null when none.
    SwapCandidate* CurrentRow() const;
    // The row named `name`, null when none.
    SwapCandidate* RowNamed(const CString& name) const;
    // What the dialog's library tree lists, and the row of a listed item.
    TVectorOfLibraryItems TreeItems() const;
    SwapCandidate* RowShowing(const CLibraryItem* item) const;
    // Adds a copy of the chosen item as a new chosen row (Swap Symbol only).
    virtual bool DuplicateChosen() { return false; }
    // Imports a bitmap file chosen by the user and chooses it (Swap Bitmap
    // only).
    virtual bool ImportBitmap() { return false; }

    CSketchView* m_view;
    std::vector<std::unique_ptr<SwapCandidate>> m_candidates;
    CLibraryItem* m_current = nullptr;

protected:
    // The document's folders and the items `keep` takes, in library order.
    void FillCandidates(int kinds, const std::function<bool(CLibraryItem*)>& keep);
    // A new row, with what the tree lists for it.
    SwapCandidate* AddCandidate(CLibraryItem* item, const CString& name, bool pendingCopy);

private:
    SwapCandidate* m_chosen = nullptr;
    std::vector<std::unique_ptr<CLibraryItem>> m_shownItems;
};

class SwapSymbolModel : public SwapLibraryItemModel {
public:
    SwapSymbolModel(CSketchView* view, std::vector<CPicObj*> instances);
    // The copies still to make are made, in one step with the swap; false
    // (the dialog stays open) without a symbol chosen or when the chosen
    // symbol would come to hold its own instance.
    bool ValidateAndApply() override;
    // Asks the copy's name (proposed after the source's); a cancelled
    // prompt or a name another item of that folder has adds nothing.
    bool DuplicateChosen() override;

    std::vector<CPicObj*> m_instances;
};

class SwapBitmapModel : public SwapLibraryItemModel {
public:
    SwapBitmapModel(CSketchView* view, std::vector<CPicObj*> instances);
    // Beeps and keeps the dialog open without a choice; a folder chosen
    // closes it and swaps nothing.
    bool ValidateAndApply() override;
    // The Import Bitmap file dialog (JPEG, GIF, PNG); the chosen file is
    // imported into the library root at once and its item chosen. False
    // when cancelled or when the import added nothing.
    bool ImportBitmap() override;

    std::vector<CPicObj*> m_instances;
};

class SwapVideoStreamModel : public SwapLibraryItemModel {
public:
    SwapVideoStreamModel(CSketchView* view, CPicVideoStream* video);
    bool ValidateAndApply() override;

    CPicVideoStream* m_video;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SwapLibraryItemDialog : public TarvelIlskDialog, public controls::DialogLibraryItemTreeContainer {
public:
    SwapLibraryItemDialog(model::SwapLibraryItemModel* model, bool hideDuplicate, bool showBrowse)
        : TarvelIlskDialog(model), m_model(model), m_hideDuplicate(hideDuplicate), m_showBrowse(showBrowse)
    {
    }
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // A click chooses the row; a double click opens or closes a folder and
    // chooses any other row as OK would.
    void HandleSingleClick(CLibraryItem* item) override;
    void HandleDoubleClick(CLibraryItem* item) override;

private:
    void InitializeTree(model::SwapCandidate* select);
    void UpdateSelection(model::SwapCandidate* row);
    void OnDupeButton();
    void OnBrowseButton();

    model::SwapLibraryItemModel* m_model;
    bool m_hideDuplicate;
    bool m_showBrowse;
    nubraui::controls::UI_ViewP m_treeView;
    controls::DialogLibraryTreeView* m_tree = nullptr;
    std::shared_ptr<custom_controls::LibraryItemPreviewView> m_preview;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_duplicate;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_browse;
};

} // namespace tarvel::dialogs
