// The Layer Properties dialog of the timeline: the name, show and lock,
// the layer type, the outline colour and the outline view, and the row
// height of one layer, or of several layers at once (each value that
// differs among them shows mixed and is left alone unless changed; the
// name is one layer's only). OK applies the changes as one undoable step.
// Its layout is the resource "LayerProperties".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class CPicLayer;
class CSketchView;

namespace tarvel::model {

class LayerPropertiesDialogModel : public DialogModel {
public:
    LayerPropertiesDialogModel(CSketchView* view, CPicLayer* layer);
    LayerPropertiesDialogModel(CSketchView* view, std::vector<CPicLayer*> layers);
    // Reads the layer's values (several: the first layer's, and which of
    // them differ among the layers).
    void Initialize() override;
    // Applies the values as one step on the view's page.
    bool ValidateAndApply() override;
    // Which types the type buttons offer: every type for several layers;
    // for one layer its own type, and a normal layer also guide, mask,
    // folder, and guided under a guide or masked under a mask. A layer
    // holding 3D content cannot be a mask.
    void CheckEnableStatus();

    CPicLayer* m_layer = nullptr;
    std::vector<CPicLayer*> m_layers;
    CString m_name;
    bool m_locked = false;
    bool m_visible = true;
    int m_heightIndex = 0;   // 0 .. 2: 100, 200 or 300 percent
    bool m_outline = false;
    int m_type = 0;          // the layer types as the timeline names them; -1 mixed
    uint32_t m_colour = 0;   // 0xAARRGGBB
    // Several layers: the values that differ among them.
    bool m_mixedLocked = false;
    bool m_mixedVisible = false;
    bool m_mixedHeight = false;
    bool m_mixedOutline = false;
    bool m_mixedType = false;
    bool m_mixedColour = false;
    bool m_guideEnabled = true;
    bool m_guidedEnabled = true;
    bool m_maskEnabled = true;
    bool m_maskedEnabled = true;
    bool m_folderEnabled = true;
    // The guided button is shown only where a layer is guided already (or
    // for several layers).
    bool m_guidedShown = true;
};

} // namespace tarvel::model

namespace tarvel::sketch_controller {

// One step on the view's page ("Layer Properties" for one layer, "Multiple
// Layer Properties" for several); afterwards the view's document area is
// redrawn. Nothing without a view, a page or a model.
void ApplyLayerPropertiesChanges(CSketchView* view, model::LayerPropertiesDialogModel* model);

} // namespace tarvel::sketch_controller

namespace tarvel {
class KestoColorSwatchButton;
}

namespace tarvel::dialogs {

class LayerPropertiesIlskDialog : public TarvelIlskDialog {
public:
    explicit LayerPropertiesIlskDialog(model::LayerPropertiesDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    // The outline colour is the application's colour swatch.
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // The type buttons' visibility and enabling from the model's flags.
    void EnableControls();
    // The button of the model's type selected (none while it is mixed).
    void UpdateControls();

    // The controls' handlers: a changed value is no longer mixed.
    void OnNameChanged();
    void OnShowChanged();
    void OnLockChanged();
    void OnTypeNormal() { OnTypeChosen(0); }
    void OnTypeGuide() { OnTypeChosen(1); }
    void OnTypeGuided() { OnTypeChosen(2); }
    void OnTypeMask() { OnTypeChosen(3); }
    void OnTypeMasked() { OnTypeChosen(4); }
    void OnTypeFolder() { OnTypeChosen(5); }
    // The swatch's colour; the keyboard focus goes to the swatch's parent.
    void OnColorChanged();
    void OnViewLayerChanged();
    void OnHeightChanged();

    // Names are at most this long; a longer text cannot be typed.
    static constexpr size_t kMaxNameLength = 60;

private:
    model::LayerPropertiesDialogModel* m_model;
    void OnTypeChosen(int type);

    std::shared_ptr<nubraui::controls::UI_RadioButton> m_types[6];
    nubraui::controls::UI_TextEditP m_name;
    std::shared_ptr<KestoColorSwatchButton> m_colour;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_visible;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_locked;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_outline;
    std::shared_ptr<nubraui::controls::UI_Popup> m_height;
};

// Modal; 1 on OK (the changes applied), 2 otherwise; 2 at once, showing
// nothing, without a view or a layer.
int DoLayerPropertiesDialog(CSketchView* view, CPicLayer* layer);
int DoLayerPropertiesDialog(CSketchView* view, const std::vector<CPicLayer*>& layers);

// The timeline's Layer Properties, Paste Motion Special and Save as Motion
// Preset commands ask these dialogs.
void InstallTimelineDialogs();

} // namespace tarvel::dialogs
