// What the import and export tests share: a new document with its first
// scene, files in the case's scratch folder, PNG, JPEG and GIF files built
// byte by byte (independently of the code under test), and recorders of
// alerts and usage events.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ObjectStore/tests/HeldDocument.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/String.h"

class CDocumentPage;
class CMediaBits;
class CMediaElem;
class CMediaSound;
class CPicFrame;
class CPicLayer;
class CSketchDoc;

namespace importtest {

// A new document (OnNewDocument) and its first scene's first keyframe.
class ImportDocument {
public:
    ImportDocument();
    ~ImportDocument();
    ImportDocument(const ImportDocument&) = delete;
    ImportDocument& operator=(const ImportDocument&) = delete;

    // The media items of the document, in list order.
    std::vector<CMediaElem*> Media() const;
    std::vector<CMediaBits*> Bitmaps() const;
    // The sound items outside the library's trash.
    std::vector<CMediaSound*> Sounds() const;

private:
    HeldDocument m_held;

public:
    CSketchDoc* doc;
    CDocumentPage* scene;
    CPicLayer* layer;
    CPicFrame* frame;
};

// A path in the case's scratch folder.
std::string ScratchPath(const std::string& name);
// Writes the bytes; the path as a CString.
CString WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// A PNG file: signature, IHDR, optional gAMA, PLTE and tRNS, one IDAT of
// the rows (filter 0; samples packed at the depth, 16-bit ones big-endian),
// IEND; zlib only for the compressed data and the checksums.
struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = 6;
    int bitDepth = 8;
    // Row-major samples, `channels` per pixel.
    std::vector<uint16_t> samples;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> trnsAlphas;
    // RGB (or grey in [0]) transparent colour.
    std::optional<std::array<uint16_t, 3>> trnsColour;
    bool interlace = false;
};
std::vector<uint8_t> PngBytes(const PngSpec& spec);

// A baseline JPEG of `width` by `height` pixels of one colour with a JFIF
// header of the density unit and densities, through libjpeg.
std::vector<uint8_t> JpegBytes(int width, int height, int unit, int xDensity, int yDensity, uint32_t rgb = 0xCC8844);
// A noisy JPEG (a photo's sizes).
std::vector<uint8_t> NoiseJpegBytes(int width, int height);

// GIF pieces: the header and screen with a global table, one image of
// 8-bit indexes (LZW coded here with fixed 12-bit-free codes: every pixel a
// root code, a clear code every 250 pixels), a graphic control extension.
std::vector<uint8_t> GifHeader(int width, int height, const std::vector<std::array<uint8_t, 3>>& table,
                               int background = 0);
void GifControl(std::vector<uint8_t>& out, int delay, int transparent = -1, int disposal = 0);
void GifImage(std::vector<uint8_t>& out, int left, int top, int width, int height,
              const std::vector<uint8_t>& indexes, int minCodeSize, bool interlaced = false);
void GifTrailer(std::vector<uint8_t>& out);

// What Debian's python3-pil reads of an image file (tests/pil_image.py:
// format, mode, size and frames, the RGBA of the "x,y" pixels asked for,
// an animation's durations and loop), or empty when it is not installed.
std::string DescribeWithPil(const std::string& path, const std::string& pixels = "");

// Records the alerts shown while it lives.
class AlertLog : public kestoprocore::alerts::AlertHandler {
public:
    AlertLog();
    ~AlertLog() override;
    AlertLog(const AlertLog&) = delete;
    AlertLog& operator=(const AlertLog&) = delete;
    struct Alert {
        std::string text;
        unsigned flags;
    };
    std::vector<Alert> alerts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned flags) override;

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

} // namespace importtest
