/*
 * Imports a JPEG in two passes: libjpeg first reads just the header, then the whole file is read
 * and decoded into a scratch item. Only when the scratch item holds pixels is the real item
 * obtained from importeditems, filled by moving bytes, pixels and density across, and finished. A
 * file that cannot be read or decoded therefore leaves the library and a refilled item as they
 * were. The libjpeg steps that can fail run under JpegRunGuarded and share their state through one
 * context struct.
 */
#include "ImportExport/JPEGImport.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "ImportExport/ImportedItems.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicObj.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "playerengine/JpegError.h"

namespace {

// Carries what the guarded steps need through their single void pointer. It lives in IsValidJPEG's
// frame, outside the jump, so the file and the decompressor can still be released after a libjpeg
// error.
struct JpegHeaderCheck {
    jpeg_decompress_struct cinfo{};
    JpegErrorAdapter error{};
    std::FILE* file = nullptr;
    int result = 0;
};

void HeaderCreate(void* context)
{
    auto* check = static_cast<JpegHeaderCheck*>(context);
    jpeg_create_decompress(&check->cinfo);
    // The cap has to wait until here, because jpeg_create_decompress makes the memory manager that
    // `mem` points to.
    check->cinfo.mem->max_memory_to_use = static_cast<long>(2 * kSBitmapMaxPixelBytes);
}

void HeaderRead(void* context)
{
    auto* check = static_cast<JpegHeaderCheck*>(context);
    jpeg_stdio_src(&check->cinfo, check->file);
    check->result = jpeg_read_header(&check->cinfo, TRUE);
}

// The whole file, or nothing when it cannot be read or is larger than an
// item keeps.
std::unique_ptr<uint8_t[]> ReadWholeFile(const CString& path, int32_t& length)
{
    length = 0;
    std::FILE* file = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!file)
        return nullptr;
    std::unique_ptr<uint8_t[]> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // An empty file, a failed ftell (-1) and a file over the limit all skip the read, so the
        // caller gets null and a length of 0.
        if (size > 0 && size <= CMediaBits::kMaxJpegBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            bytes.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
            // The allocation does not throw by itself, so that the plain FILE handle can be closed
            // before the exception leaves.
            if (!bytes) {
                std::fclose(file);
                AfxThrowMemoryException();
            }
            if (std::fread(bytes.get(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size))
                length = static_cast<int32_t>(size);
            else
                bytes.reset();
        }
    }
    std::fclose(file);
    return bytes;
}

} // namespace

bool IsValidJPEG(const CString& path)
{
    JpegHeaderCheck check;
    check.cinfo.err = jpeg_afx_error_exception(&check.error);
    if (!JpegRunGuarded(&check.error, HeaderCreate, &check))
        return false;
    check.file = std::fopen(path.ToUtf8().c_str(), "rb");
    bool valid = false;
    if (check.file) {
        valid = JpegRunGuarded(&check.error, HeaderRead, &check) && check.result == JPEG_HEADER_OK;
        std::fclose(check.file);
    }
    // Reached whether or not the file opened or its header was good, since HeaderCreate has
    // already set up the decompressor.
    jpeg_destroy_decompress(&check.cinfo);
    return valid;
}

// JFIF unit 1 is dots per inch, unit 2 dots per centimetre, and the scale brings the image to 72
// per inch. 0x480000 is 72 in 16.16, so 144 per inch gives 0x8000, half size. 118 per centimetre
// is 299.72 per inch and gives 15743, about 0.24. Other units, a zero density or an inch density
// below 5 leave both scales at 0x10000.
void JpegDensityScale(int unit, int xDensity, int yDensity, int32_t& xScale, int32_t& yScale)
{
    xScale = yScale = 0x10000;
    if (unit == 1) {
        if (xDensity == 72 && yDensity == 72)
            return;
        if (xDensity >= 5 && yDensity >= 5) {
            xScale = 0x480000 / xDensity;
            yScale = 0x480000 / yDensity;
        }
    } else if (unit == 2 && xDensity != 0 && yDensity != 0) {
        xScale = static_cast<int32_t>(4718592.0 / (xDensity * 2.54));
        yScale = static_cast<int32_t>(4718592.0 / (yDensity * 2.54));
    }
}

bool ImportJPEG(const CString& path, CPicObj* target, CMediaBits* item, CPicBitmap** placed, bool select,
                bool noScale)
{
    if (placed)
        *placed = nullptr;
    const bool valid = IsValidJPEG(path);
    if (!target && !item)
        return valid;
    if (!valid)
        return false;
    try {
        CSketchDoc* doc = item ? item->GetDocument() : target->OwnerDoc();
        if (!item && !doc)
            return false;
        int32_t length = 0;
        std::unique_ptr<uint8_t[]> bytes = ReadWholeFile(path, length);
        if (!bytes)
            return false;
        // The bytes are decoded before any item is touched.
        CMediaBits decoded;
        decoded.jpegData = std::move(bytes);
        decoded.jpegDataLength = length;
        decoded.ParseJPEG();
        if (!decoded.bitmap.bits || decoded.bitmap.width < 1 || decoded.bitmap.height < 1) {
            SketchUtilities::DisplayMessageBox("$$$/IDS_INVALID_BITMAP=Bitmap has invalid dimensions", 0, false);
            return true;
        }
        CFileStatus status;
        const bool timed = SketchUtilities::GetFileStatus(path, status);
        bool created = false;
        item = importeditems::BeginBitmap(doc, item, created);
        item->SetFullPathName(path.GetString(), created);
        if (timed)
            item->SetModTime(status.m_mtime, false);
        item->jpegData = std::move(decoded.jpegData);
        item->jpegDataLength = decoded.jpegDataLength;
        // The data pointer has just been moved out, so the length is cleared to keep the scratch
        // item consistent when it is destroyed.
        decoded.jpegDataLength = 0;
        importeditems::TakePixels(item->bitmap, decoded.bitmap);
        item->jpegUsable = decoded.jpegUsable;
        item->jpegColorSpace = decoded.jpegColorSpace;
        item->densityUnit = decoded.densityUnit;
        item->xDensity = decoded.xDensity;
        item->yDensity = decoded.yDensity;
        // The frame is in twentieths of a pixel: an image of 100 by 50 pixels gets 0 to 2000
        // across and 0 to 1000 down.
        item->bitmap.frame = SRECT{0, item->bitmap.width * 20, 0, item->bitmap.height * 20};
        // The callback runs inside FinishBitmap, before the new instance is selected, so the
        // selection sees the scaled size. It reads the density from the item, which must be filled
        // by then.
        importeditems::FinishBitmap(item, created, target, placed, select, [&](CPicBitmap* instance) {
            if (noScale)
                return;
            int32_t xScale = 0x10000, yScale = 0x10000;
            JpegDensityScale(item->densityUnit, item->xDensity, item->yDensity, xScale, yScale);
            if (xScale != 0x10000 || yScale != 0x10000) {
                MATRIX scale;
                MatrixIdentity(&scale);
                scale.a = xScale;
                scale.d = yScale;
                instance->Transform(&scale, false, false, false);
            }
        });
        item->CacheSourceFileForXKS(path.GetString());
        return true;
    } catch (const CException&) {
        // ReadWholeFile reports lack of memory as an MFC exception and the standard library as
        // bad_alloc, so both are caught and become a plain false.
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
