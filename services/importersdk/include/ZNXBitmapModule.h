// "ZNXBitmapModule" 6.0: bitmap items read from JPEG, PNG and GIF files or
// filled row by row by the plug-in, their instances, source path, name,
// smoothing and export compression, and a few pixel effects. Media handles
// are bitmap items; where an item is taken a bitmap instance stands for
// its item. Containers are keyframes or groups.
#pragma once

#include "ZNXTypes.h"

#pragma pack(push, 1)
// `count` colours follow the count byte directly.
struct ZNXColorTable {
    unsigned char count;
    ZNXColor colors[255];
};
#pragma pack(pop)

class ZNXBitmapModule {
public:
    enum _fileFormat : int { kZNXJPEG = 0, kZNXPNG = 1, kZNXGIF = 2 };
    // 32-bit colour with alpha, 16-bit colour (1 ignored bit, 5 bits each of
    // red, green, blue), 8-bit indexed (a colour table is required); any
    // other value is 32-bit.
    enum _colorDepth : int { kZNX32Bit = 0, kZNX16Bit = 1, kZNX8BitIndexed = 2 };
    // How EndEditMediaBits settles the alpha channel: opaque, matted against
    // a colour, straight alpha; -1 or above 2 let the pixels decide.
    enum ZNXAlphaType : int { kZNXAlphaGuess = -1, kZNXOpaque = 0, kZNXMatted = 1, kZNXStraight = 2 };

    struct MediaBitsInfo {
        unsigned long width;
        unsigned long height;
        unsigned long rowBytes;
        int format; // 0..3 indexed 1, 2, 4, 8 bits; 4 16-bit; 5 32-bit (alpha, red, green, blue)
        bool hasAlpha;
        bool hasColorTable;
        bool isGrayTable;
        bool isBlackAndWhiteTable;
    };

    // 11 for a missing file, 12 when it does not read or the format is
    // none of the three. PNG: pngPixelSize gives 20 twips per pixel, else
    // the file's resolution decides.
    virtual int LoadBitmapFromFileUC(void*& bitmap, void* container, const char16_t* path, _fileFormat format,
                                     bool pngPixelSize) = 0;
    virtual int LoadBitmapFromFile(void*& bitmap, void* container, const char* path, _fileFormat format,
                                   bool pngPixelSize) = 0;
    // A new library item of the file.
    virtual int LoadMediaBitsFromFileUC(void*& media, const char16_t* path, _fileFormat format) = 0;
    virtual int LoadMediaBitsFromFile(void*& media, const char* path, _fileFormat format) = 0;
    // In pixels.
    virtual int GetMediaBitsBoundingRect(void*& media, ZNXRect& rect) = 0;
    // A new item of that size (at most 32767 pixels a side and 256 MiB of
    // pixels, else 9); 13 for 8-bit indexed without a table.
    virtual int CreateMediaBits(void*& media, void* parentFolder, _colorDepth depth, unsigned long width,
                                unsigned long height, const ZNXColorTable* table) = 0;
    virtual int RecreateMediaBits(void* media, _colorDepth depth, unsigned long width, unsigned long height,
                                  const ZNXColorTable* table) = 0;
    virtual int GetMediaBitsInfo(void* media, MediaBitsInfo& info) = 0;
    virtual int LockMediaBits(void* media) = 0;
    // 4 × width bytes into `buffer`: alpha, red, green, blue per pixel.
    virtual int GetARGBScanLine(void* media, unsigned long row, unsigned char* buffer) = 0;
    virtual int UnlockMediaBits(void* media) = 0;
    virtual int BeginEditMediaBits(void* media) = 0;
    // The row in the item's own format (rowBytes long), valid until the
    // edit ends; 9 for a row past the last.
    virtual int GetScanLine(void* media, unsigned long row, unsigned char*& pixels) = 0;
    virtual int EndEditMediaBits(void* media, ZNXAlphaType alpha, ZNXColor matte) = 0;
    // The item's source path; it also takes the file's name.
    virtual int SetMediaBitsFilePathUC(void* item, const char16_t* path) = 0;
    virtual int SetMediaBitsFilePath(void* item, const char* path) = 0;
    // Line breaks become blanks.
    virtual int SetMediaBitsLabelUC(void* item, const char16_t* label) = 0;
    virtual int SetMediaBitsLabel(void* item, const char* label) = 0;
    virtual int SetMediaBitsSmoothing(void* item, bool smoothing) = 0;
    // Compression 0 photo at the imported data's or the document's quality,
    // 1 lossless, 2 photo at `quality` (0..100).
    virtual int SetMediaBitsExportCompression(void* media, unsigned long compression, unsigned long quality) = 0;
    // The bytes the bitmap's tag would take in a published movie: `height`
    // rows of 32-bit pixels `rowBytes` apart.
    virtual int TestCompressionSettings(unsigned char* pixels, unsigned long rowBytes, unsigned long height,
                                        unsigned long width, unsigned long compression, unsigned long quality,
                                        unsigned long& size) = 0;
    // An instance of the item in front of everything else in the container.
    virtual int CreateBitmap(void*& bitmap, void* media, void* container) = 0;
    // 256 entries; 32-bit items only, as the three effects below.
    virtual int ApplyGrayRamp(void* bitmap, const unsigned char* ramp) = 0;
    // Pixels whose red is above 128 become transparent, the others opaque
    // black.
    virtual int MakeTransparent(void* bitmap) = 0;
    virtual int Colorize(void* bitmap, const ZNXColor& color) = 0;
    virtual int ApplyTransformation(void* bitmap, ZNXMatrix& matrix) = 0;
    virtual int ColorizeMediaBits(void* media, const ZNXColor& color) = 0;
    virtual ~ZNXBitmapModule() = default;
};
