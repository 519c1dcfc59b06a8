// GIF files (87a and 89a) read into one 8-bit indexed bitmap: each image of
// the stream is painted over what the previous ones left, as the GIF's
// graphic control extensions say (transparent index, disposal), so that the
// bitmap shows the composed picture after every image. An animated GIF
// imported onto a timeline frame becomes a run of keyframes, one bitmap
// item per image, spaced by the images' delays; any other import takes the
// first image into one bitmap item.
//
// The LZW data is decoded by the GIF library (giflib); this reader walks
// the records, keeps the graphic control state and places the pixels. The
// canvas (the larger of the logical screen and each image) is checked
// against the bitmap limits before pixel memory is claimed. Damaged data,
// an unknown version or a stream that ends early raise the class library's
// not-supported exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "mivrel/String.h"
#include "playerengine/Bitmap.h"

class CMediaBits;
class CPicBitmap;
class CPicObj;
struct GifFileType;

class GifReader {
public:
    // Reads from `file` (not owned) into `bitmap` (not owned).
    GifReader(std::FILE* file, SBitmap* bitmap);
    virtual ~GifReader();
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

    // Reads exactly `length` bytes; false when fewer were there.
    virtual bool ReadOK(void* buffer, size_t length);

    // The header, the logical screen and the global colour table. False
    // when the stream does not start with "GIF"; an unknown version or a
    // short header raise the not-supported exception.
    bool ReadHeader();
    // Reads records up to and including the next image and paints it into
    // the bitmap; false at the trailer.
    bool ReadImage();

    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    int BackgroundIndex() const { return m_background; }
    const SColorTable& GlobalTable() const { return m_global; }
    // The graphic control state of the last extension read: -1 until set.
    int TransparentIndex() const { return m_transparent; }
    int Delay() const { return m_delay; }
    int UserInput() const { return m_userInput; }
    int Disposal() const { return m_disposal; }
    int ImagesRead() const { return m_images; }

private:
    static int InputFunc(GifFileType* gif, uint8_t* buffer, int length);
    void DoExtension(int label, uint8_t* firstBlock);
    void ReadImage(int left, int top, int width, int height, const SColorTable& table, bool interlaced);
    [[noreturn]] void Fail();

    std::FILE* m_file;
    SBitmap* m_bitmap;
    GifFileType* m_gif = nullptr;
    // The signature bytes read by ReadHeader, handed to the GIF library first.
    uint8_t m_prefix[6]{};
    size_t m_prefixLeft = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_background = 0;
    int m_aspect = 0;
    SColorTable m_global{};
    int m_transparent = -1;
    int m_delay = -1;
    int m_userInput = -1;
    int m_disposal = 0;
    int m_images = 0;
};

// Imports a GIF: onto a timeline frame `target` as one keyframe per image
// (new bitmap items, the first one selected with `select`), into a group or
// other target as one new item of the first image, or into `item`
// (refilled with the first image). With both target and item null only
// the header is read. False for files that are no GIF or are damaged
// (what was already placed stays).
bool ImportGIF(const CString& path, CPicObj* target, CMediaBits* item, CPicBitmap** placed, bool select);

// The frames of a timeline import that an image of `delay` hundredths of a
// second takes at a frame rate of `frameRate` (16.16): at least 1.
int GifDelayFrames(int delay, int32_t frameRate);
