// The General page of the Preferences dialog: undo levels, auto-recovery and
// its interval, two workspace options, the selection highlight colours, the
// interface brightness and shading (shown at once, taken back by Cancel),
// and Reset Warnings, which on OK shows every warning again and restores
// four prompts.
#pragma once

#include <array>
#include <memory>

#include "TarvelDialogs/PrefsPageView.h"
#include "playerengine/Geometry.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_ColorSwatchButton;
class UI_HotTextNumber;
class UI_Popup;
class UI_RadioButton;
class UI_StaticText;
class UI_TextButton;
} // namespace nubraui::controls

namespace tarvel::model {

class PrefsPageGeneralInfo : public PrefsPageInfo {
public:
    PrefsPageGeneralInfo();
};

class PrefsPageGeneralModel : public PrefsPageModel {
public:
    static constexpr int kWarningCount = 24;
    // The warnings Reset Warnings shows again, by title key, in reset order.
    static const std::array<const char*, kWarningCount> kWarnings;
    static constexpr float kDarkBrightness = 0.268f;
    static constexpr float kLightBrightness = 0.86f;

    explicit PrefsPageGeneralModel(PrefsPageInfo* info);
    void InitPrefsSettings() override;
    void SavePrefsSettings() override;
    void ExecuteCancel() override;
    bool ValidatePrefsSettings() override { return true; }

    // The brightness and shading of the model into the interface.
    void ApplyThemeChanged();
    void ResetAllWarning();
    // False only when every warning shows and the four prompts are as at
    // first.
    bool IsResetAllWarningEnable() const;

    int m_undoLevels = 0;
    bool m_autoRecovery = false;
    int m_autoRecoveryMinutes = 10;
    bool m_autoCollapseIconPanels = true;
    bool m_textDocsInNewTabGroup = false;
    bool m_useLayerColor = true;
    SRGB m_otherColor{}, m_drawingObjectColor{}, m_groupColor{}, m_primitiveColor{}, m_symbolColor{};
    bool m_shadingAtOpen = true;
    int m_brightnessAtOpen = 0;
    bool m_shading = true;
    int m_brightness = 0;  // 0 dark, 1 light
    std::array<bool, kWarningCount> m_warningShown{};
    bool m_fontMappingPrompt = true;
    bool m_dontAskForClassEditor = false;
    bool m_dontPromptForScriptOpen = false;
    int m_docOnLaunch = 3;
    bool m_resetRequested = false;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PrefsPageGeneralView : public PrefsPageView {
public:
    explicit PrefsPageGeneralView(model::PrefsPageInfo* info) : PrefsPageView(info) {}
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    // The five swatches and their labels off (or on) together.
    void SetThisColorDisabled(bool disabled);

private:
    model::PrefsPageGeneralModel* Model() const { return static_cast<model::PrefsPageGeneralModel*>(m_model); }
    void UseLayerColor(bool use);

    std::shared_ptr<nubraui::controls::UI_TextButton> m_resetWarnings;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_undoLevels, m_saveMinutes;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_autoRecovery, m_autoCollapse, m_newTabGroup, m_gradients;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_useLayer, m_useOther;
    std::array<std::shared_ptr<nubraui::controls::UI_ColorSwatchButton>, 5> m_swatches;
    std::array<std::shared_ptr<nubraui::controls::UI_StaticText>, 5> m_labels;
    std::shared_ptr<nubraui::controls::UI_Popup> m_brightness;
};

} // namespace tarvel::dialogs
