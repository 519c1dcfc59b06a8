// The swap dialogs: Swap Symbol, Swap Bitmap and Swap Video list the
// document's items of one kind by library path, preselect the one the
// (first) instance shows, and on OK make every instance show the chosen
// one as an undoable step. Swap Symbol can also copy the chosen symbol
// under a new name and swap to the copy, which is made only on OK. One
// layout serves all three: the resource "SwapLibraryItem".
#pragma once

#include <vector>

#include "Dialogs/TarvelIlskDialog.h"

class CDocumentPage;
class CLibraryItem;
class CPicObj;
class CPicVideoStream;
class CSketchView;

namespace tarvel::model {

// One row of a swap list: a library item, or a copy of a symbol to make.
struct SwapCandidate {
    CLibraryItem* item = nullptr;  // the item; for a copy, its source
    CString name;                  // as the list shows it
    bool pendingCopy = false;
};

class SwapLibraryItemModel : public DialogModel {
public:
    explicit SwapLibraryItemModel(CSketchView* view) : m_view(view) {}
    std::vector<CString> Names() const;
    // The chosen row, null when none.
    const SwapCandidate* Chosen() const;
    // Adds a copy of the chosen item as a new chosen row (Swap Symbol only).
    virtual bool DuplicateChosen() { return false; }

    CSketchView* m_view;
    std::vector<SwapCandidate> m_candidates;
    int m_chosen = -1;
};

class SwapSymbolModel : public SwapLibraryItemModel {
public:
    SwapSymbolModel(CSketchView* view, std::vector<CPicObj*> instances);
    // The copies still to make are made, in one step with the swap; false
    // (the dialog stays open) without a choice or when the chosen symbol
    // would come to hold its own instance.
    bool ValidateAndApply() override;
    // Asks the copy's name (proposed after the source's); a cancelled
    // prompt or a name another item of that folder has adds nothing.
    bool DuplicateChosen() override;

    std::vector<CPicObj*> m_instances;
};

class SwapBitmapModel : public SwapLibraryItemModel {
public:
    SwapBitmapModel(CSketchView* view, std::vector<CPicObj*> instances);
    // Beeps and keeps the dialog open without a choice.
    bool ValidateAndApply() override;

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

class SwapLibraryItemIlskDialog : public TarvelIlskDialog {
public:
    SwapLibraryItemIlskDialog(model::SwapLibraryItemModel* model, bool showDuplicate)
        : TarvelIlskDialog(model), m_model(model), m_showDuplicate(showDuplicate)
    {
    }
    void InitControls() override;
    void ConnectControls() override;

private:
    void FillItems();

    model::SwapLibraryItemModel* m_model;
    bool m_showDuplicate;
    std::shared_ptr<nubraui::controls::UI_Popup> m_items;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_duplicate;
};

// Each runs its dialog modally: 1 when it closed with OK (the swap done),
// 2 when cancelled, 0 when nothing could be shown.
int DoSwapSymbolIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances, bool hideDuplicate);
int DoSwapBitmapIlskDialog(CSketchView* view, const std::vector<CPicObj*>& instances);
int DoSwapVideoStreamIlskDialog(CSketchView* view, CPicVideoStream* video);

} // namespace tarvel::dialogs
