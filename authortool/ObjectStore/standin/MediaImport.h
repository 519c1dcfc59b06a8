// Stand-in for media import and export, holding what media items use: a
// bitmap item written as a PNG file, a PNG file read into a bitmap item,
// and the import of a media file into a document's library. PNG files
// stand for every image kind here; other files answer false. The import
// and export subsystem replaces this header's content; callers keep
// including it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mivrel/String.h"

class CMediaBits;
class CMediaElem;
class CPicBitmap;
class CPicObj;
class CSketchDoc;
struct SBitmap;
struct SBitmapCore;

// Writes the item's media to `path` in the form its extension names:
// bitmap items as PNG (".png"). Answers success.
bool DoFileExportFromLibrary(CMediaElem* item, const CString& path, int);

// Imports a PNG file (from `path`, or from `data` of `size` bytes when
// given) into the bitmap item: its pixels (32-bit, alpha repaired), its
// bounds in twips and its source path (`path`) are replaced. Nothing is
// placed. Answers success; a damaged file changes nothing.
bool ImportPNG(const CString& path, CPicObj* parent, CMediaBits* item, bool, CPicBitmap** placed, bool,
               const void* data, size_t size, bool);

// Imports a media file into the document's library as a new item named
// after the file; answers success and the new item's name.
bool DoFileImportToLibraryForXKS(CSketchDoc* doc, const CString& path, CString& name);

namespace pngcodec {

// Reads a PNG file (from `data` of `size` bytes when given, else from
// `path`) into 32-bit premultiplied pixels. Images beyond the bitmap
// buffer's limits and damaged files answer false before pixel memory is
// claimed or with `out` freed.
bool DecodePNG(const void* data, size_t size, const CString& path, SBitmap& out);
// Writes the pixels as a PNG file; the file at `path` is replaced only by a
// complete one.
bool EncodePNG(const SBitmapCore& bitmap, const CString& path);
// Premultiplied 0xAARRGGBB pixel words (rows `rowBytes` apart) as PNG
// bytes with straight alpha; false for an empty image.
bool EncodePNGToMemory(const uint32_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                       std::vector<uint8_t>& out);

}  // namespace pngcodec
