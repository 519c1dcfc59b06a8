// Bitmap Properties of one bitmap library item: its name, smoothing and
// compression (the publish quality or the imported JPEG data, lossless, or
// photo at the item's own quality, with deblocking from player 10 on), a
// preview movie of the bitmap compressed so with the sizes before and
// after, Update from the source file and Import from another image, and on
// a second tab its linkage. The model writes into the live item while the
// dialog runs; the library panel wraps the run in one undoable step that
// it ends on OK and aborts on Cancel (LibraryPanelModel::EditBitmapProperties).
#pragma once

#include <memory>

#include "Dialogs/LinkagePropertiesDialog.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Dialogs/TarvelIlskForms.h"

class CMediaBits;
class CMediaElem;
class CSMemFile;

namespace nubraui::controls {
class UI_HotTextNumber;
class UI_Popup;
class UI_RadioButton;
class UI_TextButton;
} // namespace nubraui::controls

namespace orrin::uisupport {
class Timer;
}

namespace tarvel {
class PlayerPreview;
}

// What the library panel hands the dialog: the item and its values as they
// stand; the model reads it once.
struct BITMAP_PROP_DATA {
    CMediaElem* item = nullptr;
    CString sourcePath;
    CString name;
    int compressionType = 0;
    int quality = 50;
    bool deblocking = false;
    bool allowSmoothing = true;
    CString formatText;
    CString timeText;
};

// The record of `bits` as the dialog starts from it.
BITMAP_PROP_DATA BitmapPropDataOf(CMediaBits* bits);

namespace tarvel::model {

class BitmapPropertiesModel : public LinkagePropertiesModel {
public:
    BitmapPropertiesModel(CSketchDoc* doc, BITMAP_PROP_DATA* data);

    void Initialize() override;
    // The linkage checked (false when it fails, nothing written), then
    // linkage, name and compression written into the item; a changed
    // compression updates its instances.
    bool ValidateAndApply() override;

    // The one-frame preview movie of the bitmap compressed with the current
    // settings, written into `out` (positioned at its start afterwards), and
    // infoText. Nothing is written without pixels.
    void BuildCompress(signed char unused, CSMemFile& out);
    // Re-reads the bitmap from its source file through the active stage
    // view's document (without one: true, nothing done); false when the
    // file does not read.
    bool UpdateBitmap();
    // The image file the user picks replaces the bitmap; false when
    // cancelled or when it does not read ("Bitmap import failed.", the old
    // pixels kept).
    bool ImportBitmap();

    // The compression type the choices stand for (1 lossless, 2 custom
    // quality, else 0).
    int CompressionType() const { return lossless == 1 ? 1 : useCustomQuality ? 2 : 0; }
    // The percent of `compressed` in `original` bytes, truncated; 0 for an
    // empty original.
    static long long PercentOf(long long compressed, long long original);
    // The publish player version of a document (-1 in the profile: the
    // preference's default version).
    static int PublishPlayerVersion(CSketchDoc* doc);

    CMediaBits* bitmap = nullptr;
    CString name;
    CString sourcePath;
    CString infoText;
    CString formatText;
    CString sourceTimeText;
    int lossless = 0;
    int quality = 50;
    bool deblocking = false;
    bool deblockingUnavailable = false;
    bool allowSmoothing = true;
    bool useCustomQuality = false;
    CString publishChoiceLabel;

private:
    void AfterPixelsReplaced();
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class BitmapPropertiesDialog : public LinkagePropertiesDialog, public TabGroupManager {
public:
    explicit BitmapPropertiesDialog(model::BitmapPropertiesModel* model);
    ~BitmapPropertiesDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    // The "hot_number" kind of the layouts: a number field held to its
    // range, the quality field of the bitmap dialogs.
    static void AddQualityFieldFactory(CustomControlMap& map);
    void InitControls() override;
    void ConnectControls() override;
    int GetButtonLayout() override { return 1; }
    bool HandleTabClicked(nubraui::controls::UI_TabContainerP container, unsigned long index) override;

    void UpdatePreview(bool keepZoom);
    void UpdateControls();
    void UpdateDefaultQuality();

    void OnNameChanged();
    void OnAllowSmoothingChanged();
    void OnCompressOptionChanged();
    void OnPublishRadioChanged();
    void OnCustomRadioChanged();
    void OnCustomTextChanged();
    void OnDeblockingChanged();
    void OnUpdateBitmap();
    void OnImportBitmap();
    void OnTestBitmap();

    // Typing in the quality field rebuilds the preview at most once per
    // this many milliseconds; the last value shows when the time is up.
    static constexpr unsigned kQualityPreviewMs = 100;

private:
    std::shared_ptr<PlayerPreview> m_preview;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_name;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_path;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_time;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_format;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_smoothing;
    std::shared_ptr<nubraui::controls::UI_Popup> m_compression;
    nubraui::controls::UI_ViewP m_qualityGroup;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_usePublish;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_useCustom;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_quality;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_deblock;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_info;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_update;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_import;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_test;
    model::BitmapPropertiesModel* m_model;
    std::unique_ptr<orrin::uisupport::Timer> m_qualityTimer;
    bool m_qualityPending = false;
};

// 1 for OK, 2 otherwise.
int DoBitmapPropertiesDialog(CSketchDoc* doc, BITMAP_PROP_DATA* data);

} // namespace tarvel::dialogs
