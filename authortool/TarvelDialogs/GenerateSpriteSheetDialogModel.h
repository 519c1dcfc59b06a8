// What the Generate Sprite Sheet dialog edits: the symbols and bitmaps
// collected from the stage selection of a view or from the library
// selection, the packer they go onto, the image settings the packer does
// not hold (image format, background, JPEG quality, sheet size choice) and
// the image's file name. Every setting is kept in the preference section
// "SpriteSheet"; Export writes the image and the data file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Dialogs/DialogModel.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogData.h"

class CPicObj;
class JPEGExport;
class PNGExport;

namespace nubraui::ui {
class UI_Node;
}

namespace tarvel::model {

class GenerateSpriteSheetDialogModel : public DialogModel {
public:
    enum ImageSize : int {
        kImageSizeAuto = 0,
        kImageSize64 = 1,
        kImageSize128 = 2,
        kImageSize256 = 3,
        kImageSize512 = 4,
        kImageSize1024 = 5,
        kImageSize2048 = 6,
        kImageSize4096 = 7,
        kImageSize8192 = 8,
        kImageSizeCustom = 9,
    };
    enum ImageFormat : int { kImageFormatPng8 = 0, kImageFormatPng24 = 1, kImageFormatPng32 = 2, kImageFormatJpeg = 3 };

    // Without a view the library selection is collected.
    GenerateSpriteSheetDialogModel(CSketchDoc* document, CSketchView* view);
    ~GenerateSpriteSheetDialogModel() override;

    // Items of the stage objects that give one, each unnamed one named
    // apart from the items before it, all on the sheet.
    void AddStageObjects(const std::vector<CPicObj*>& objects);

    // Export: true when the dialog may close.
    bool ValidateAndApply() override;

    void LoadSettings();
    void SaveSettings();

    void SetImageSize(ImageSize size);
    void SetSheetWidth(uint64_t width);
    void SetSheetHeight(uint64_t height);
    void SetImageFormat(int format);
    void SetBackgroundColor(uint32_t argb);
    void SetJpegQuality(int quality);
    void SetImageExporter();

    void GetLayoutFormatNames(std::vector<CString>& names) const;
    void GetLayoutFormatName(CString& name) const;
    void SetLayoutFormatName(const CString& name);

    bool HasDuplicateNames() const;
    // An index outside the list does nothing.
    void SelectSymbolItem(int index, bool include);
    void GetSymbolInfo(unsigned index, uint64_t& frames, float& frameRate, float& duration) const;
    size_t IncludedCount() const;
    int64_t IncludedFrames() const;

    // The image's path with the format's extension; in the relative form
    // relative to the document's folder.
    void GetVisibleFileName(CString& name, bool relative) const;
    // Trimmed, without extension, "://" made "_".
    void SetImageFileName(const CString& path);
    // The folder choice of Browse; false when cancelled.
    bool DoFileBrowseDialog(CString& path, nubraui::ui::UI_Node* parent);
    // The first image name: the last export folder, the saved document's
    // own path, the last folder a document was opened from or the user's
    // Documents folder.
    CString InitialImageFileName(bool skipExportFolder) const;
    // A name typed into the dialog's field made a full path (an empty text
    // is the first name; a bare name goes into the first name's folder and
    // never out of it).
    CString ResolveTypedFileName(const CString& typed) const;

    TexturePacker& Packer() { return packer; }
    const std::vector<std::shared_ptr<GenerateSpriteSheetDialogData>>& Items() const { return items; }
    int GetImageFormat() const { return imageFormat; }
    ImageSize GetImageSize() const { return imageSize; }
    uint32_t GetBackgroundColor() const { return backgroundColor; }
    int GetJpegQuality() const { return jpegQuality; }
    const CString& GetImageFileName() const { return imageFileName; }
    PNGExport* GetPngExporter() const { return pngExporter.get(); }
    JPEGExport* GetJpegExporter() const { return jpegExporter.get(); }

private:
    // The packer's sheet size, packed first when the size is automatic and
    // out of date.
    uint64_t CurrentWidth();
    uint64_t CurrentHeight();

    std::vector<std::shared_ptr<GenerateSpriteSheetDialogData>> items;
    CString imageFileName;
    TexturePacker packer;
    std::vector<SpriteSheet::IExport*> plugins;
    std::shared_ptr<PNGExport> pngExporter;
    std::shared_ptr<JPEGExport> jpegExporter;
    int imageFormat = kImageFormatPng32;
    uint32_t backgroundColor = 0xFFFFFFFF;
    ImageSize imageSize = kImageSizeAuto;
    int jpegQuality = 80;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// Modify > Generate Sprite Sheet (with the view: its stage selection) and
// the Library panel's command (no view: the library selection).
void DoGenerateSpriteSheetDialog(CSketchDoc* document, CSketchView* view);

} // namespace tarvel::dialogs
