// The Generate Sprite Sheet dialog: the collected items with a check box
// each, the sheet and image settings, the packed sheet and the selected
// item's frames, the counts and the estimated file size, and Export. Every
// change goes to the model or its packer at once.
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogModel.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/PictureControls.h"

namespace tarvel {
class KestoColorSwatchButton;
class UI_KestoListBox;
}

namespace SpriteSheet {
class UI_TexturePacker_Preview;
}

namespace tarvel::dialogs {

class GenerateSpriteSheetDialog : public TarvelIlskDialog {
public:
    GenerateSpriteSheetDialog(model::GenerateSpriteSheetDialogModel* model, bool transparentBackground,
                              float rememberedAlpha);
    ~GenerateSpriteSheetDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void ChangeInitialFocus() override;

    void UpdateSizeControls();
    void UpdateSymbolInfoControls();
    void UpdateWarnings();
    void UpdateColorControls();
    void EnableControls();
    void ValidateFileName();

    // The size estimate's text for a number of bytes.
    static CString FileSizeText(uint64_t bytes);

private:
    void SetupControls();
    // Lines up the image settings' labels and controls in one column each.
    void AlignImageLabels();
    // Size, counts, warnings, colour and enabled states after a change of
    // the sheet's settings.
    void RefreshAfterSheetChange();
    // The model's image name, relative to the document, in the field.
    void ShowFileName();
    void PopulateList();
    long SelectedRow() const;
    void ShowSelectedSprite();
    void OnBackgroundColorChanged();
    void OnExport();
    void OnBrowse();

    model::GenerateSpriteSheetDialogModel* m_model;
    bool m_transparentBackground;
    float m_rememberedAlpha;
    std::shared_ptr<UI_KestoListBox> m_list;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_selectedSymbols, m_frames, m_frameRate, m_duration, m_total,
        m_fileSize, m_symbolInfo;
    std::shared_ptr<nubraui::controls::UI_Popup> m_imageFormat, m_imageSize, m_dataFormat, m_algorithm;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_jpegQuality, m_width, m_height, m_borderPad, m_shapePad;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_rotate, m_trim, m_stack;
    std::shared_ptr<KestoColorSwatchButton> m_swatch;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_fileName;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_browse, m_export;
    std::shared_ptr<nubraui::controls::UI_StaticImage> m_overflowWarning, m_duplicateWarning;
    std::shared_ptr<SpriteSheet::UI_TexturePacker_Preview> m_sheetPreview, m_animationPreview;
};

} // namespace tarvel::dialogs
