// Update Library Items: the library items whose content comes from an
// outside file (bitmaps, sounds, and symbols taken from another document),
// each with its name, its source path and a state icon (to update, not to
// update, updated, failed). The update button reads the checked ones again
// from their source files; a status line counts them. Its layout is
// "UpdateMedia".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Dialogs/ItemTree.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Library/UpdateListObj.h"
#include "mivrel/String.h"

namespace nubraui::controls {
class UI_StaticText;
class UI_View;
} // namespace nubraui::controls

namespace tarvel::model {

// One row: column 0 the item's name, 1 its source path.
class MediaConstItem : public controls::ItemTreeNode {
public:
    static constexpr uint32_t kToUpdate = 0x1000;
    static constexpr uint32_t kNotToUpdate = 0x2000;
    static constexpr uint32_t kUpdated = 0x3000;
    static constexpr uint32_t kFailed = 0x4000;

    MediaConstItem(CString nameText, CString pathText, uint32_t rowState)
        : name(std::move(nameText)), path(std::move(pathText)), state(rowState)
    {
    }
    std::u16string GetLabel(unsigned column) const override { return column == 1 ? path.Str() : name.Str(); }

    CString name;
    CString path;
    uint32_t state;
};

class UpdateMediaIlskDialogModel : public DialogModel {
public:
    UpdateMediaIlskDialogModel(CSketchDoc* document, CUpdateList* entries, CString status)
        : DialogModel(document), list(entries), statusText(std::move(status))
    {
    }
    ~UpdateMediaIlskDialogModel() override;
    bool ValidateAndApply() override { return true; }
    void SetDocument(CSketchDoc* document) { m_document = document; }

    CUpdateList* list;                  // not owned, nor its entries
    std::vector<MediaConstItem*> rows;  // owned
    CString statusText;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// Gives the rows' first column the icon of their state.
class UpdateMediaItemTreeController : public controls::ItemTreeController {
public:
    using controls::ItemTreeController::ItemTreeController;
    nubraui::drawbot::BufferImageP GetPngForTreeItem(controls::ItemTreeNode* item, unsigned column) override;
    // The icon's name for a row state.
    static const char* IconName(uint32_t state);
};

class UpdateMediaIlskDialog : public TarvelIlskDialog, public controls::ItemTreeContainer {
public:
    explicit UpdateMediaIlskDialog(model::UpdateMediaIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~UpdateMediaIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    // "placeholder" the item tree.
    void InitCustomControlMap(CustomControlMap& map) override;
    void HandleSingleClick(controls::ItemTreeNode*) override {}
    void HandleDoubleClick(controls::ItemTreeNode*, unsigned) override {}

    void InitMediaList();
    void AddItemsToTree(const std::vector<model::MediaConstItem*>& rows);
    // A press in the first column checks or unchecks the row; a failed
    // row stays as it is.
    void OnRowSingleClickDown(controls::ItemTreeNode* row, uint32_t column);
    // The entries take the rows' checks, then the checked ones are updated.
    void OnUpdateMediaButton();
    void UpdateMedia();
    // Each entry finds its item again by its recorded identifier (an update
    // can replace symbols); with `refreshTexts` its row shows the item's
    // name and path again.
    void RebuildItemList(bool refreshTexts);

    controls::ItemTree* GetTree() const { return m_tree.get(); }

private:
    void ShowStatus();

    std::unique_ptr<UpdateMediaItemTreeController> m_controller;
    std::shared_ptr<controls::ItemTree> m_tree;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_status;
    std::shared_ptr<nubraui::controls::UI_View> m_ok;
    std::shared_ptr<nubraui::controls::UI_View> m_update;
    model::UpdateMediaIlskDialogModel* m_model;
};

// Modal over the entries; on return each entry's flag tells whether it was
// to be updated at the last update, and an entry of a replaced symbol
// names the new one. `status` is only copied. The list and its entries
// stay the caller's.
void DoUpdateMediaIlskDialog(CSketchDoc* doc, CUpdateList* list, CString& status);

} // namespace tarvel::dialogs
