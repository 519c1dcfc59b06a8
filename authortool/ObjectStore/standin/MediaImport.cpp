/*
 * Moves bitmap items between the library and PNG files or memory through libpng's simplified API.
 * Bitmaps hold premultiplied colour while PNG holds straight colour, so decoding multiplies each
 * row by its alpha and both encoders divide it out again into a tightly packed buffer. The library
 * functions at the end check the item and the extension, then call this codec. Imports decode into
 * a local bitmap first, so a file that cannot be read never touches an item.
 */
#include "ObjectStore/standin/MediaImport.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ObjectStore/MediaBits.h"
#include "Utility/FileOperations.h"
#include "mivrel/File.h"

namespace {

bool PngHasExtension(const CString& path, const char16_t* extension)
{
    const int slash = path.ReverseFind(u'/');
    const int dot = path.ReverseFind(u'.');
    // A dot inside a folder name does not count: "a.b/c" has its dot at 1 and its slash at 3. With
    // neither present both are -1, which also fails.
    return dot > slash && path.Mid(dot + 1).CompareNoCase(extension) == 0;
}

CString PngFileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Straight 8-bit blue, green, red, alpha bytes to the premultiplied pixel
// words of format 5, in place.
void PngPremultiply(uint8_t* pixels, size_t count, bool& transparent)
{
    // Adding 127 before the division rounds to nearest: colour 100 at alpha 128 gives 12927 / 255
    // = 50. Opaque pixels stay as they are. The flag is only ever raised, so one variable can
    // gather the answer over many rows.
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        const unsigned a = p[3];
        if (a == 255)
            continue;
        transparent = true;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
}

// One premultiplied pixel as four straight bytes: its colour channels in
// the order given, then the alpha.
void PngUnpremultiply(uint8_t* p, const unsigned (&colours)[3], unsigned a)
{
    // Undoes the multiplication, rounded: 50 at alpha 128 gives 12814 / 128 = 100. Alpha 0 has no
    // colour to recover and would divide by zero, so it gives 0. The cap handles a colour greater
    // than its alpha, which would otherwise wrap in the byte.
    for (int c = 0; c < 3; ++c)
        p[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (colours[c] * 255u + a / 2) / a));
    p[3] = static_cast<uint8_t>(a);
}

}  // namespace

namespace pngcodec {

// Non-null `data` wins over `path`. Failures up to the size check leave `out` as it was; later
// ones come after its old pixels are freed.
bool DecodePNG(const void* data, size_t size, const CString& path, SBitmap& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    bool begun = false;
    if (data)
        begun = png_image_begin_read_from_memory(&image, data, size) != 0;
    else
        begun = png_image_begin_read_from_file(&image, path.ToUtf8().c_str()) != 0;
    if (!begun) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    const int64_t width = image.width;
    const int64_t height = image.height;
    // The bitmap buffer's limits hold before any memory is claimed.
    if (width < 1 || height < 1 || width > kSBitmapMaxSide || height > kSBitmapMaxSide ||
        width * height * 4 > kSBitmapMaxPixelBytes) {
        png_image_free(&image);
        return false;
    }
    out.Free();
    if (!out.Create(SBitmapCore::format32, static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr) ||
        !out.bits) {
        png_image_free(&image);
        return false;
    }
    // The stride is the bitmap's own rowBytes, which may exceed width * 4; the premultiplying
    // below therefore goes row by row and leaves any padding alone.
    if (!png_image_finish_read(&image, nullptr, out.bits, out.rowBytes, nullptr)) {
        png_image_free(&image);
        out.Free();
        return false;
    }
    bool transparent = false;
    for (int32_t y = 0; y < out.height; ++y)
        PngPremultiply(out.bits + static_cast<size_t>(y) * static_cast<size_t>(out.rowBytes),
                    static_cast<size_t>(out.width), transparent);
    out.transparent = transparent;
    return true;
}

// GetRGBPixel supplies each pixel as a colour word, so this loop does not depend on the bitmap's
// storage format.
bool EncodePNG(const SBitmapCore& bitmap, const CString& path)
{
    if (!bitmap.bits || bitmap.width < 1 || bitmap.height < 1)
        return false;
    const size_t width = static_cast<size_t>(bitmap.width);
    std::vector<uint8_t> rows(width * static_cast<size_t>(bitmap.height) * 4);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            SRGB pixel;
            pixel.all = bitmap.GetRGBPixel(x, y);
            uint8_t* p = rows.data() + (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
            PngUnpremultiply(p, {pixel.rgb.blue, pixel.rgb.green, pixel.rgb.red}, pixel.rgb.alpha);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_BGRA;
    // Written beside the target and moved over it only when complete.
    const std::string target = path.ToUtf8();
    const std::string partial = target + ".~png";
    const bool written =
        png_image_write_to_file(&image, partial.c_str(), 0, rows.data(), static_cast<png_int_32>(width * 4), nullptr) != 0;
    png_image_free(&image);
    // A failed write or rename removes the partial file and leaves an earlier file at the target
    // untouched.
    if (!written || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

// `rowBytes` counts bytes, not pixels, so rows are found through a byte pointer. Words hold alpha
// in the top byte, then red, green and blue: 0x80320000 becomes the bytes 100, 0, 0, 128.
bool EncodePNGToMemory(const uint32_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                       std::vector<uint8_t>& out)
{
    if (!pixels || width < 1 || height < 1 || rowBytes < width * 4)
        return false;
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> rows(w * static_cast<size_t>(height) * 4);
    const auto* base = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(rowBytes));
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = row[x];
            uint8_t* p = rows.data() + (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4;
            PngUnpremultiply(p, {(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF}, v >> 24);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
#ifdef PNG_IMAGE_FLAG_FAST
    // Clipboard images are written on every Copy: speed before size.
    image.flags |= PNG_IMAGE_FLAG_FAST;
#endif
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call writes the data and
    // sets `size` to the bytes really used, to which `out` is then cut.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), static_cast<png_int_32>(w * 4), nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.resize(size);
    const bool written =
        png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), static_cast<png_int_32>(w * 4), nullptr) != 0;
    png_image_free(&image);
    if (!written) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

}  // namespace pngcodec

bool DoFileExportFromLibrary(CMediaElem* item, const CString& path, int)
{
    if (!item || !item->IsMediaBits() || !PngHasExtension(path, u"png"))
        return false;
    auto* bits = static_cast<CMediaBits*>(item);
    // The reference is held while the item loads its pixels and they are encoded. The IsMediaBits
    // test above is what makes the cast valid.
    bits->AddRef();
    const bool written = bits->Loaded() && pngcodec::EncodePNG(bits->bitmap, path);
    bits->Release();
    return written;
}

// Replaces the pixels of an existing item. Nothing is put on the stage, so `placed` is always
// answered null.
bool ImportPNG(const CString& path, CPicObj*, CMediaBits* item, bool, CPicBitmap** placed, bool, const void* data,
               size_t size, bool)
{
    if (placed)
        *placed = nullptr;
    if (!item)
        return false;
    SBitmap pixels;
    if (!pngcodec::DecodePNG(data, size, path, pixels))
        return false;
    item->AddRef();
    item->FreeContents();
    item->SetBits(&pixels);
    item->contentModified = true;
    item->xksContentModified = true;
    // Pixels that came from memory without a path leave the item's file name and time unchanged.
    if (!path.IsEmpty()) {
        CFileStatus status;
        if (SketchUtilities::GetFileStatus(path, status))
            item->SetModTime(status.m_mtime, false);
        item->SetFullPathName(path, false);
    }
    item->Release();
    item->Update(CMediaElem::kUpdateContent);
    return true;
}

bool DoFileImportToLibraryForXKS(CSketchDoc* doc, const CString& path, CString& name)
{
    if (!doc || !PngHasExtension(path, u"png"))
        return false;
    SBitmap pixels;
    if (!pngcodec::DecodePNG(nullptr, 0, path, pixels))
        return false;
    auto* item = new CMediaBits;
    // `name` is written only once decoding has succeeded, so a failed import leaves the caller's
    // string alone.
    name = PngFileNameOf(path);
    item->SetLabel(name);
    item->CreateBits(doc, &pixels, true);
    CFileStatus status;
    if (SketchUtilities::GetFileStatus(path, status))
        item->SetModTime(status.m_mtime, false);
    item->SetFullPathName(path, false);
    return true;
}
