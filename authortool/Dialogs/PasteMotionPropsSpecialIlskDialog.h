// The timeline's Paste Motion Special dialog: which groups of the copied
// motion (position, rotation, scale, skew, colour transforms, filters) a
// paste onto a motion object takes. OK writes the chosen groups as a bit
// mask and keeps the choice in the preferences for the next time; colour
// transforms and filters are offered only when both the copied motion and
// the target have them. Its layout is the resource "PasteMotionPropsSpecial".
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class PasteMotionPropsSpecialIlskDialogModel : public DialogModel {
public:
    // The bits of each group in the result.
    static constexpr uint32_t kPositionBits = 0x7;
    static constexpr uint32_t kScaleBits = 0x18;
    static constexpr uint32_t kSkewBits = 0x60;
    static constexpr uint32_t kRotationBits = 0x380;
    static constexpr uint32_t kColorBits = 0x3C00;
    static constexpr uint32_t kFilterBits = 0x1FC000;

    PasteMotionPropsSpecialIlskDialogModel(uint32_t* result, bool coloursAvailable, bool filtersAvailable)
        : m_result(result), m_coloursAvailable(coloursAvailable), m_filtersAvailable(filtersAvailable)
    {
    }
    // Position, rotation, scale and skew from the preferences; colour
    // transforms and filters checked exactly when available.
    void Initialize() override;
    // The result from the checked groups; all six choices stored.
    bool ValidateAndApply() override;

    uint32_t* m_result = nullptr;
    bool m_coloursAvailable = false;
    bool m_filtersAvailable = false;
    bool m_position = true;
    bool m_rotation = true;
    bool m_scale = true;
    bool m_skew = true;
    bool m_colors = false;
    bool m_filters = false;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PasteMotionPropsSpecialIlskDialog : public TarvelIlskDialog {
public:
    explicit PasteMotionPropsSpecialIlskDialog(model::PasteMotionPropsSpecialIlskDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    void InitControls() override;
    void ConnectControls() override;

    void OnPositionChanged();
    void OnRotationChanged();
    void OnScaleChanged();
    void OnSkewChanged();
    void OnColorsChanged();
    void OnFiltersChanged();

private:
    model::PasteMotionPropsSpecialIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_position;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_rotation;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_scale;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_skew;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_colors;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_filters;
};

// Modal; 1 on OK (`mask` set to the chosen groups), 2 otherwise (`mask`
// left alone). The caller starts `mask` with every bit set.
int DoPasteMotionPropsSpecialIlskDialog(signed char filtersAvailable, signed char coloursAvailable, unsigned int& mask);

} // namespace tarvel::dialogs
