// The Publish Settings dialog: the current profile with its options menu
// (Create, Duplicate, Rename, Import, Export, Delete), the target player
// and script version with a settings button each, Help, Publish, OK and
// Cancel, and the page tree of output formats under PUBLISH and OTHER
// FORMATS, each format row with a check box that includes it. Values live
// in the dialog's model and the registry's page models; one dialog is open
// at a time.
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/TarvelMultiViewDialog.h"
#include "TarvelDialogs/PublishSettingsModel.h"

class CSketchView;

namespace tarvel::model {
class PublishPageInfo;
}

namespace tarvel::dialogs {

class PublishPageView;

class PublishSettingsDialog : public TarvelMultiViewDialog {
public:
    // Value-change and enable-change bits of the movie page the dialog reads.
    static constexpr unsigned kScriptIndexChanged = 0x1, kScriptListChanged = 0x2, kPlayerIndexChanged = 0x4000;
    static constexpr unsigned kScriptPopupEnabling = 0x2, kScriptSettingsEnabling = 0x4,
                              kPlayerSettingsEnabling = 0x400;

    explicit PublishSettingsDialog(model::PublishSettingsModel* model);
    ~PublishSettingsDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel sits before OK.
    int GetButtonLayout() override { return 1; }
    void HandleOkButton(bool applied) override;
    void HandleCancelButton() override;
    void ChangeInitialFocus() override;
    void InitializeSubViews() override;
    bool RelayoutWhenViewChange() override { return false; }
    void UpdateSelection(tarvel::controls::ItemTreeNode* item) override;
    bool HandleKeyboardEvent(const nubraui::ui::KeyboardEvent& key) override;
    virtual void EnableControls(bool all);
    virtual void UpdateControls(bool all);

    // 0 inserts and initialises the views, 1 shows their file names again,
    // 2 refreshes them wholly.
    void IterateOverViews(unsigned code);
    void RefreshSelectedSubView();
    void RefreshCheckboxes();
    void EnableButtons();
    void HandleTreeCheckboxChanged(nubraui::controls::UI_Checkbox* box, tarvel::controls::ItemTreeNode* item);
    bool IsRowEnabled(tarvel::controls::ItemTreeNode* item) const;
    tarvel::controls::ItemTreeNode* GetNextRowEnabled(int16_t key, tarvel::controls::ItemTreeNode* item) const;

    void OnProfileMenu();
    void OnProfileChanged();
    void OnPlayerChanged();
    void OnScriptChanged();
    void OnPlayerSettings();
    void OnScriptSettings();
    void OnHelpButton();
    void OnPublishButton();

    tarvel::controls::ItemTree* GetTree() const { return m_tree.get(); }
    nubraardwynilsk::UI_IlskMultiSubViewContainer* GetContainer() const { return m_container.get(); }

private:
    void InitializeProfileMenu();
    void PopulateProfiles();
    void PopulatePlayers();
    void PopulateScripts();
    void CustomizeTree();
    void RefreshShownPage();
    void OnDrawCellOfRow(nubraui::drawbot::Drawbot& drawbot, tarvel::controls::ItemTreeNode* item,
                         const nubraui::controls::RectF& rect);
    void OnRowVisibilityChanged(tarvel::controls::ItemTreeNode* item);
    void AddBoolValueTypeControl(tarvel::controls::ItemTreeNode* item);
    void FocusShownPage();
    model::PublishPageInfo* InfoOf(tarvel::controls::ItemTreeNode* item) const;

    std::shared_ptr<nubraui::controls::UI_Popup> m_profileMenu;
    std::shared_ptr<nubraui::controls::UI_Popup> m_profiles;
    std::shared_ptr<nubraui::controls::UI_Popup> m_players;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_scriptLabel;
    std::shared_ptr<nubraui::controls::UI_Popup> m_scripts;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_playerSettings;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_scriptSettings;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_help;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_publish;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_ok;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_cancel;
    model::PublishSettingsModel* m_settings;
    std::vector<PublishPageView*> m_views;
};

// Opens the dialog on the view's document: 1 after OK, 0 after Cancel or
// when nothing opened (no view, or a dialog already open).
int DoPublishSettingsDialog(CSketchView* view);
// Whether a Publish Settings dialog is open.
bool IsPublishSettingsDialogOpen();

} // namespace tarvel::dialogs
