// PNG files written through libpng: one frame of a page (Export Image,
// image sequences through the exporter base, the frames of a symbol as a
// PNG sequence), a library item, or a bit buffer the sprite sheet composed.
// 32-bit images with alpha, 24-bit images and 8-bit palette images (with
// transparency entries), interlaced or not, with a fixed choice of row
// filter.
//
// Settings live in the preference section "PNG". Files are written beside
// the target and moved over it only when complete.
#pragma once

#include <cstdint>
#include <vector>

#include "ImageExport/Exporter.h"

class PNGExport : public CImageExporter {
public:
    // The largest width or height of an image, pixels.
    static constexpr int kMaxSide = 8000;

    // Depth formats.
    enum : int { kDepth8 = 0, kDepth24 = 1, kDepth32 = 2 };

    PNGExport();

    void LoadProfile() override;
    void WriteProfile() override;
    // The master dialog handler's PNG options; false without a handler.
    bool EditOptions() override;
    // One frame; with `shrink` the drawing is one pixel smaller each way
    // inside the export bounds. A width or height of 0 is taken from the
    // page's content (and kept for the following frames).
    bool ExportImage(CDocumentPage* page, int frame, bool shrink) override;
    bool ExportFromLibrary(CPicObj* object) override;
    // Width and height, everything else as a fresh profile; false.
    bool SetOptionsFromFile(const CString& path, int width, int height) override;
    bool ExportFromBitBuffer(CBitBuffer* buffer, const CString& path) override;
    bool EncodeBitBuffer(CBitBuffer* buffer, std::vector<uint8_t>& out) override;
    CString FileExtension() override { return CString(u"png"); }
    int ColorDepth() override { return depthFormat == kDepth8 ? 8 : 32; }
    SRGB BackgroundColor() override { return background; }
    bool UseAlphaChannel() override;

    // The file of a frame of the single page in a sequence: the output path
    // with the frame's number (frame + 1, four digits) before its extension,
    // or the path itself for a timeline of fewer than two frames.
    CString FramePath(int frame) const;

    // The PNG of a 32-bit buffer (straight RGBA, filtered as libpng likes)
    // into memory, as the clipboard takes images. The buffer is not changed.
    static bool WriteToMemory(const CBitBuffer& buffer, std::vector<uint8_t>& out);

    int depthFormat = kDepth32;
    bool smooth = true;
    bool dither = false;
    SRGB background{};
    // Dots per inch, 16.16; 0 none.
    int32_t resolution = 0;
    int colorType = 6;
    int interlaceType = 0;
    int filterType = 0;
    // The export dialog's size choice, not read here.
    int size = 0;
    int width = 0;
    int height = 0;
    // 0: the document's background at every frame; else the profile's.
    int backgroundType = 0;
    // The frames of a sequence that have content (the caller's count).
    int frameCount = 0;
    // Set up for a sequence of frames (its options show the frame count
    // instead of the area choice).
    bool sequence = false;
};
