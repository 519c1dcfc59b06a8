// JPEG files written through libjpeg: one frame of a page, a library item
// (a bitmap that keeps imported JPEG data may be written as those bytes
// unchanged) or a bit buffer the sprite sheet composed. Baseline JPEG at a
// quality of 0 to 100, or progressive, with the resolution as JFIF density.
//
// Settings live in the preference section "JPEG". libjpeg's errors leave
// through the player engine's error adapter; files are written beside the
// target and moved over it only when complete.
#pragma once

#include <cstdio>
#include <cstdint>
#include <vector>

#include "ImageExport/Exporter.h"

class JPEGExport : public CImageExporter {
public:
    static constexpr int kMaxSide = 8000;

    // Quality 50, the stored JPEG data written when there is some.
    JPEGExport();
    JPEGExport(int quality, bool useStoredData);

    void LoadProfile() override;
    void WriteProfile() override;
    bool EditOptions() override;
    // One frame; width and height at least 2 and at most 8000.
    bool ExportImage(CDocumentPage* page, int frame, bool flag) override;
    bool ExportFromLibrary(CPicObj* object) override;
    // Width and height, progressive off, 72 dots per inch, size option 0;
    // false.
    bool SetOptionsFromFile(const CString& path, int width, int height) override;
    // A 32-bit buffer without alpha only.
    bool ExportFromBitBuffer(CBitBuffer* buffer, const CString& path) override;
    // The same bytes into memory.
    bool EncodeBitBuffer(CBitBuffer* buffer, std::vector<uint8_t>& out) override;
    CString FileExtension() override { return CString(u"jpg"); }
    int ColorDepth() override { return 32; }
    SRGB BackgroundColor() override { return background; }
    bool UseAlphaChannel() override { return false; }

    // The JFIF density (dots per inch) written for a resolution in 16.16
    // dots per inch: 96 for none, else the resolution rounded by way of a
    // 16.16 pixels-per-twip value.
    static int JfifDensity(int32_t resolution);

    SRGB background{};
    int32_t resolution = 0;
    bool progressive = false;
    int quality = 50;
    int size = 0;
    int width = 0;
    int height = 0;
    bool useStoredData = true;

private:
    bool Compress(const CBitBuffer& buffer, const CString& path);
    // Compresses into an open file, or into `out` without one.
    bool Encode(const CBitBuffer& buffer, std::FILE* file, std::vector<uint8_t>* out);
};
