/*
 * Decodes the first image of an in-memory GIF into a 32-bit bitmap the size of the logical screen.
 * giflib does the parsing and pulls its bytes through a callback from a cursor over the caller's
 * buffer. The decoder walks the records, remembers the transparent index from the graphics control
 * extension, and returns as soon as one image is drawn, so whatever follows that image is not
 * looked at. The caller's bytes are not copied and must stay in place during the call.
 */
#include "ImportExport/GifFileReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "playerengine/Bitmap.h"

namespace gifcodec {

namespace {

// The cursor behind giflib's UserData. `at` never exceeds `size`, so the remaining length cannot
// wrap.
struct GifBytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* bytes = static_cast<GifBytes*>(gif->UserData);
    // Near the end fewer bytes than asked are given, and at the end 0; giflib takes the short
    // count as a read error.
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), bytes->size - bytes->at);
    std::memcpy(out, bytes->data + bytes->at, n);
    bytes->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int error = 0;
        // Reached on every way out of DecodeGIF once the file is open, and skipped when opening
        // failed.
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

bool DecodeFirstImage(GifFileType* gif, SBitmap& out)
{
    // Widened to 64 bits so that the byte count in the check below cannot overflow.
    const int64_t width = gif->SWidth;
    const int64_t height = gif->SHeight;
    if (width <= 0 || height <= 0 || width > kSBitmapMaxSide || height > kSBitmapMaxSide ||
        width * height * 4 > kSBitmapMaxPixelBytes)
        return false;
    // The value is negative, so no pixel index equals it until an extension names one.
    int transparentIndex = NO_TRANSPARENT_COLOR;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return false;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control;
                // A later control block before the image replaces an earlier one. One without the
                // transparency flag sets the index back to NO_TRANSPARENT_COLOR.
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparentIndex = control.TransparentColor;
            }
            // giflib needs an extension read to its last sub-block before the next record can be
            // asked for.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                return false;
            const GifImageDesc& image = gif->Image;
            // The image's own colours go before the screen's; with neither, the indices have no
            // meaning and decoding fails.
            const ColorMapObject* colours = image.ColorMap ? image.ColorMap : gif->SColorMap;
            if (!colours || image.Width <= 0 || image.Height <= 0 || image.Width > kSBitmapMaxSide)
                return false;
            out.Free();
            if (!out.Create(SBitmapCore::format32, static_cast<int32_t>(width), static_cast<int32_t>(height),
                            nullptr) ||
                !out.bits)
                return false;
            // Zero is a fully transparent pixel, so places that are skipped below need no writing.
            std::memset(out.bits, 0, static_cast<size_t>(out.rowBytes) * static_cast<size_t>(height));
            std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
            // Interlaced rows come in four passes.
            std::vector<int> rows;
            // Lists the target row for each row of the stream. An interlaced image of height 10
            // gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            if (image.Interlace) {
                for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                    for (int y = start; y < image.Height; y += step)
                        rows.push_back(y);
            } else {
                for (int y = 0; y < image.Height; ++y)
                    rows.push_back(y);
            }
            // An image that leaves part of the screen uncovered makes the bitmap transparent even
            // if its own pixels are all opaque.
            bool transparent = image.Left > 0 || image.Top > 0 || image.Left + image.Width < width ||
                               image.Top + image.Height < height;
            for (int row : rows) {
                // Rows outside the screen are decoded too, because the stream can only be read in
                // sequence.
                if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) {
                    out.Free();
                    return false;
                }
                const int64_t y = int64_t{image.Top} + row;
                if (y < 0 || y >= height)
                    continue;
                auto* pixels = reinterpret_cast<uint32_t*>(out.bits + y * out.rowBytes);
                for (int x = 0; x < image.Width; ++x) {
                    const int64_t at = int64_t{image.Left} + x;
                    if (at < 0 || at >= width)
                        continue;
                    const int index = line[static_cast<size_t>(x)];
                    // An index past the colour table has no colour and is left transparent like
                    // the declared index.
                    if (index == transparentIndex || index >= colours->ColorCount) {
                        transparent = true;
                        continue;
                    }
                    const GifColorType& c = colours->Colors[index];
                    // With full alpha, premultiplied and plain colours are the same: red 0x12,
                    // green 0x34 and blue 0x56 give 0xFF123456.
                    pixels[at] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
                }
            }
            out.transparent = transparent;
            return true;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    return false;
}

}  // namespace

bool LooksLikeGIF(const uint8_t* data, size_t size)
{
    return data && size >= 6 &&
           (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

bool DecodeGIF(const uint8_t* data, size_t size, SBitmap& out)
{
    // A buffer refused here leaves `out` untouched.
    if (!LooksLikeGIF(data, size))
        return false;
    // Declared before the closer, so giflib's handle is closed while its cursor still exists.
    GifBytes bytes{data, size};
    int error = 0;
    GifCloser file{DGifOpen(&bytes, ReadGifBytes, &error)};
    if (!file.gif)
        return false;
    if (!DecodeFirstImage(file.gif, out)) {
        out.Free();
        return false;
    }
    return true;
}

}  // namespace gifcodec
