// The bitmap properties dialog until its own exists: name, smoothing,
// compression (imported photo data, lossless, photo at a quality) and the
// quality (0 to 100), on the layout "BitmapProperties". OK with a taken or
// unusable name reports it and the dialog stays; otherwise a new name is one
// "Rename Library Item" step and the other settings one "Bitmap Properties"
// step (none when nothing changed). The bitmap shows in the layout's
// preview ("kesto_player_preview"), again after Import....
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"

class CMediaBits;

namespace tarvel::model {

class BitmapPropertiesModel : public DialogModel {
public:
    BitmapPropertiesModel(CSketchDoc* document, CMediaBits* bits);
    bool ValidateAndApply() override;
    // Import...: the image of a file (PNG, JPEG or GIF) replaces the
    // bitmap's, which then takes the file as its source; false when the
    // file does not read or decode (nothing changes).
    bool ImportImage(const CString& path);

    CString m_name;
    bool m_smoothing = true;
    int m_compression = 0;
    CString m_qualityText;

    CMediaBits* GetBits() const { return m_bits; }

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
    void InitCustomControlMap(CustomControlMap& map) override;
    // Shows the bitmap in the preview; false without a preview or when the
    // movie does not load.
    bool ShowPreview();

private:
    model::BitmapPropertiesModel* m_model;
    nubraui::controls::UI_ViewP m_preview;
    nubraui::controls::UI_TextEditP m_name;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_smoothing;
    std::shared_ptr<nubraui::controls::UI_Popup> m_compression;
    nubraui::controls::UI_TextEditP m_quality;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_import;
};

// 1 when it closed with OK. The whole dialog is one "Bitmap Properties"
// step; cancelled, it takes back everything it changed
// (LibraryPanelModel::EditBitmapProperties).
int DoBitmapPropertiesDialog(CSketchDoc* document, CMediaBits* bits);

// What the dialog answers instead of running (empty: the dialog runs): the
// model the dialog would edit, 1 for OK; the answer it replaces.
using BitmapPropertiesAnswer = std::function<int(model::BitmapPropertiesModel& model)>;
BitmapPropertiesAnswer SetBitmapPropertiesAnswer(BitmapPropertiesAnswer answer);

// The preview control of the layout and how a movie loads into it: the
// application installs them with its player (without them the dialog shows
// no preview).
struct BitmapPreviewHooks {
    CustomControlFactory factory;
    std::function<bool(nubraui::controls::UI_View& preview, std::vector<std::uint8_t>& movie)> load;
};
void SetBitmapPreviewHooks(BitmapPreviewHooks hooks);

} // namespace tarvel::dialogs
