// The skin chooser's controls and their logic, shared by the chooser dialog
// and the video import wizard's skin page: the skin list, the custom URL
// field, the colour swatch, and the preview that plays the skin loader
// movie with the chosen skin, its minimum size written under it.
#pragma once

#include <functional>
#include <memory>

#include "Dialogs/SelectSkinIlskDialogModel.h"
#include "SkinPreviewCalls/SkinPreviewCalls.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "nubraui/controls/Controls.h"

namespace orrin::uisupport {
class Timer;
}
namespace nubraui::controls {
class UI_ColorSwatchButton;
}

namespace tarvel::dialogs {

// The scripting of a preview control ("UI_PREVIEW"); the preview lives
// above the dialogs, so the application installs the maker. Without one,
// or for a control it cannot script, the chooser runs without a preview.
using SkinPreviewPlayerMaker = std::function<std::unique_ptr<SkinPreviewPlayer>(nubraui::controls::UI_View& preview)>;
void SetSkinPreviewPlayerMaker(SkinPreviewPlayerMaker maker);

class SelectSkinView {
public:
    explicit SelectSkinView(model::SelectSkinIlskDialogModel* model);
    virtual ~SelectSkinView();
    SelectSkinView(const SelectSkinView&) = delete;
    SelectSkinView& operator=(const SelectSkinView&) = delete;

    // Finds the seven controls in the host's layout, starts the loader
    // movie, fills the list and sets the controls from the model.
    void DoInitControls(TarvelIlskDialog& host);
    void DoConnectControls();
    void PopulateCombo();
    // The size text as wide as its text, centred under the preview.
    void AdjustTextPos();
    // The swatch ends where the URL field ends, its label 2 units before
    // it, and the skin list 10 units before the label.
    void AlignColorControls();
    void InitializeControls();
    void UpdateControls();
    void OnSkinPopupChanged();
    void OnEditURLChanged();
    void OnColorSwatchChanged();
    // One size query of the polling; false for a tick not its own.
    bool OnTimerNotify(int timerId);

    void CallLoadFunctionAS3(const CString& url);
    void CallHideFunctionAS3();
    void CallSetColorFunctionAS3();
    bool CallGetColorMeFunctionAS3();

    bool IsPolling() const;
    SkinPreviewPlayer* GetPreviewPlayer() const { return m_player.get(); }
    model::SelectSkinIlskDialogModel* GetSkinModel() const { return m_skinModel; }

    // The loader movie the preview plays.
    static constexpr const char16_t* kLoaderMovie = u"SkinLoaderAS3";

protected:
    // The document whose target player enables the skin list (none: the
    // active view's); set before the controls are built.
    void SetPlayerDocument(CSketchDoc* document) { m_playerDocument = document; }

private:
    void StopPolling();
    void ShowColorControls(bool shown);
    void EnableColorControls(bool enabled);
    void EnableURL(bool enabled);
    void SetSizeText(const CString& text);

    model::SelectSkinIlskDialogModel* m_skinModel;
    CSketchDoc* m_playerDocument = nullptr;
    nubraui::controls::UI_ViewP m_preview, m_sizeText, m_colorText, m_urlLabel;
    std::shared_ptr<nubraui::controls::UI_Popup> m_popup;
    std::shared_ptr<nubraui::controls::UI_ColorSwatchButton> m_swatch;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_url;
    std::unique_ptr<SkinPreviewPlayer> m_player;
    std::unique_ptr<orrin::uisupport::Timer> m_timer;
};

} // namespace tarvel::dialogs

namespace tarvel::dialogs {

// The skin chooser as a dialog of its own (the video component's skin
// parameter).
class SelectSkinIlskDialog : public TarvelIlskDialog, public SelectSkinView {
public:
    explicit SelectSkinIlskDialog(model::SelectSkinIlskDialogModel* model);
    ~SelectSkinIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    // Centres the size text and lines up the colour controls again after
    // the layout's placing.
    void ChangeInitialSize() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }
};

// Runs the chooser on the caller's choice: 1 after OK (the choice then
// holds the dialog's whole state), 2 otherwise.
int DoSelectSkinIlskDialog(SelectSkin& choice);

} // namespace tarvel::dialogs
