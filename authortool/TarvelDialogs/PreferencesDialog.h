// The Preferences dialog: the page list at the left (sorted by label), the
// selected page at the right, Reset for a page that can go back to its
// defaults, OK and Cancel. The pages come from the registry and keep their
// edits in their models until OK. The dialog model also serves without the
// dialog: one ValidateAndApply has every page read the stored preferences
// and push them into the running application.
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/TarvelMultiViewDialog.h"
#include "TarvelDialogs/PrefsPageView.h"

class CSketchView;

namespace kestopro {
class Application;
}

namespace nubraui::controls {
class UI_TextButton;
}

namespace tarvel::dialogs {
class PrefsItemTree;
}

namespace tarvel::model {

class PreferencesDialogModel : public TarvelMultiViewModel {
public:
    // The registry's pages, each initialised from the preferences; the
    // page of that type is the active one.
    PreferencesDialogModel(CSketchView* view, PrefPageType page);
    ~PreferencesDialogModel() override = default;

    void Initialize() override;
    // Every page validates, then every page saves, in registry order. A
    // page that fails keeps every page unsaved, becomes the active page
    // (GetFailedPage) and the answer is false.
    bool ValidateAndApply() override;
    void PopulatePageList() override;
    // The active page agrees to being left.
    bool ValidateSelection(tarvel::controls::ItemTreeNode* item) override;
    virtual void ExecuteCancel();

    PrefsPageModel* GetActivePageModel() const;
    const std::vector<PrefsPageModel*>& GetPageModels() const { return m_pageModels; }
    // The page item of the model, or null.
    SubViewPageItem* FindPageItem(const PrefsPageModel* model) const;
    SubViewPageItem* GetFailedPage() const { return m_failed; }

private:
    std::vector<PrefsPageModel*> m_pageModels;
    std::vector<SubViewModel*> m_subViewModels;
    SubViewPageItem* m_failed = nullptr;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PreferencesDialog : public TarvelMultiViewDialog {
public:
    // The narrowest page list column.
    static constexpr float kMinimumColumnWidth = 122;
    static constexpr float kRowHeight = 23;

    explicit PreferencesDialog(model::PreferencesDialogModel* model);
    ~PreferencesDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel sits before OK.
    int GetButtonLayout() override { return 1; }
    void HandleOkButton(bool applied) override;
    void ChangeInitialFocus() override;
    void ChangeInitialSize() override;
    void InitializeSubViews() override;
    void ActivateSelection(tarvel::controls::ItemTreeNode* node, bool force) override;
    void InitializeTree() override;

    void InitAllPageViews();
    // The active page's defaults; every page shows its model again.
    void OnResetButton();

    PrefsItemTree* GetTree() const;
    nubraui::controls::UI_TextButton* GetResetButton() const { return m_reset.get(); }

private:
    model::PreferencesDialogModel* m_prefs;
    std::vector<PrefsPageView*> m_views;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_reset;
};

// Runs the dialog on the page (view: the current stage view, or null);
// Cancel has every page cancel. True whatever the user chose.
bool DoPreferencesDialog(CSketchView* view, model::PrefPageType page);
// Edit > Preferences... opens the dialog on General; the pages go at
// shut-down.
void InstallPreferencesDialog(kestopro::Application& app);

} // namespace tarvel::dialogs
