// The bitmap properties dialog until its own exists: name, smoothing,
// compression (imported photo data, lossless, photo at a quality) and the
// quality (0 to 100), on the layout "BitmapProperties". OK with a taken or
// unusable name reports it and the dialog stays; otherwise a new name is one
// "Rename Library Item" step and the other settings one "Bitmap Properties"
// step (none when nothing changed).
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

class CMediaBits;

namespace tarvel::model {

class BitmapPropertiesModel : public DialogModel {
public:
    BitmapPropertiesModel(CSketchDoc* document, CMediaBits* bits);
    bool ValidateAndApply() override;

    CString m_name;
    bool m_smoothing = true;
    int m_compression = 0;
    CString m_qualityText;

private:
    CMediaBits* m_bits;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class BitmapPropertiesIlskDialog : public TarvelIlskDialog {
public:
    explicit BitmapPropertiesIlskDialog(model::BitmapPropertiesModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::BitmapPropertiesModel* m_model;
    nubraui::controls::UI_TextEditP m_name;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_smoothing;
    std::shared_ptr<nubraui::controls::UI_Popup> m_compression;
    nubraui::controls::UI_TextEditP m_quality;
};

// 1 when it closed with OK.
int DoBitmapPropertiesDialog(CSketchDoc* document, CMediaBits* bits);

} // namespace tarvel::dialogs
