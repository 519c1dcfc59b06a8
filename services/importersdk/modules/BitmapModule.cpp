// The bitmap module: bitmap items from image files or from pixels a
// plug-in writes row by row, their instances, settings and pixel effects.
// Every size is checked against the bitmap limits before pixel memory is
// claimed, and every row a plug-in reaches lies inside the pixels.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ImportExport/GifReader.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/JPEGImport.h"
#include "ImportExport/PNGImport.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/SRECORD.h"
#include "Utility/CSMemFile.h"
#include "playerengine/Bitmap.h"
#include "services/importersdk/include/ZNXBitmapModule.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

// Pixel format numbers as SBitmap::Create takes them and GetMediaBitsInfo reports them.
// GetARGBScanLine also compares by order, treating a number above the 32-bit one as a format it
// does not convert.
constexpr int kFormat8 = 3;
constexpr int kFormat16 = 4;
constexpr int kFormat32 = 5;

// 5-bit channels widened to 8 bits: 0 stays 0, v becomes 8v + 7.
uint8_t Widen5(unsigned value)
{
    // The mask lets callers pass a shifted pixel with higher bits still in it. 1 gives 15, 16
    // gives 135 and 31 gives 255, so full intensity stays full.
    value &= 0x1F;
    return value == 0 ? 0 : static_cast<uint8_t>(8 * value + 7);
}

// The model keeps no 16-bit pixels: an item made 16-bit holds 32-bit
// pixels and, until its edit ends, the 16-bit rows the plug-in writes.
struct Rows16 {
    // Compared with the item's current pixel address to tell whether these rows still belong to
    // it; the pixels are never read or written through this pointer.
    const uint8_t* pixels32 = nullptr; // the item's pixels they go into
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    std::vector<uint8_t> pixels;
};
// Keyed by item address and shared by all calls. The map does not own the items, so code that
// deletes an item or remakes its pixels has to drop the entry too. An entry lives from MakePixels
// with a 16-bit format until EndEditMediaBits.
std::map<const CMediaBits*, Rows16>& PendingRows16()
{
    static std::map<const CMediaBits*, Rows16> rows;
    return rows;
}
// Rows kept for an item whose pixels were since made again, or for an
// item deleted whose address a new one took, are dropped.
Rows16* Rows16Of(const CMediaBits* item)
{
    // The pointer returned points into the map and holds until that entry is erased; adding other
    // items does not move it. Null means the item is to be handled through its own bitmap.
    auto found = PendingRows16().find(item);
    if (found == PendingRows16().end())
        return nullptr;
    if (found->second.pixels32 != item->bitmap.bits) {
        PendingRows16().erase(found);
        return nullptr;
    }
    return &found->second;
}

// The 16-bit pixel (big-endian in the row) as alpha, red, green, blue.
void Argb16(const uint8_t* pixel, uint8_t* out)
{
    // The first byte is the high one: the bytes 7C 00 make 0x7C00, which gives 255, 255, 0, 0, an
    // opaque red. The top bit of the pixel is masked away by Widen5 and so has no effect on alpha.
    const unsigned value = (unsigned{pixel[0]} << 8) | pixel[1];
    out[0] = 255;
    out[1] = Widen5(value >> 10);
    out[2] = Widen5(value >> 5);
    out[3] = Widen5(value);
}

int MediaItem(const void* handle, CMediaBits*& item)
{
    // Answers 9 for a null handle and 5 for one that does not resolve to a bitmap item. Callers
    // return any status other than 0 at once, so `item` is set whenever they go on.
    if (!handle)
        return kZNXNullArgument;
    item = ResolveAs<CMediaBits>(handle);
    return item ? int{kZNXOk} : int{kZNXWrongKind};
}

// The format of a depth, with the colour table it needs: 13 for 8-bit
// indexed without one.
int FormatOf(ZNXBitmapModule::_colorDepth depth, const ZNXColorTable* table, int& format, SColorTable& colours)
{
    // The check comes first, so a refused call leaves `format` and `colours` as they were.
    if (depth == ZNXBitmapModule::kZNX8BitIndexed && !table)
        return kZNXNoColorTable;
    // Any depth that is neither 8-bit indexed nor 16-bit is made 32-bit.
    format = depth == ZNXBitmapModule::kZNX8BitIndexed ? kFormat8
             : depth == ZNXBitmapModule::kZNX16Bit     ? kFormat16
                                                       : kFormat32;
    // Without a table the count stays 0. A table given with another depth is copied here too, but
    // MakePixels passes it on for 8-bit pixels only.
    colours.n = 0;
    if (table) {
        colours.n = table->count;
        for (int i = 0; i < table->count; ++i)
            CopyColor(colours.colors[i], table->colors[i]);
    }
    return kZNXOk;
}

// Width and height inside the bitmap limits for 32-bit pixels (the
// largest the model makes of any depth).
bool WithinLimits(unsigned long width, unsigned long height)
{
    // The sides are tested as unsigned long before anything is narrowed, so the casts to int32_t
    // here and in the callers cannot lose bits.
    if (width == 0 || height == 0 || width > static_cast<unsigned long>(kSBitmapMaxSide) ||
        height > static_cast<unsigned long>(kSBitmapMaxSide))
        return false;
    // The product is formed in 64 bits, since two sides that are each within their limit could
    // overflow 32 bits when multiplied. A size that exactly meets the byte limit passes.
    const int64_t bytes = int64_t{SBitmapCalcRowbytes(kFormat32, static_cast<int32_t>(width))} *
                          static_cast<int64_t>(height);
    return bytes <= kSBitmapMaxPixelBytes;
}

// Makes the item's pixels: false when they could not be had.
bool MakePixels(CMediaBits& item, int format, int32_t width, int32_t height, const SColorTable& colours)
{
    // Rows left from an earlier edit of this item, or from a deleted item at the same address,
    // must not survive into the new pixels, whatever their format.
    PendingRows16().erase(&item);
    if (format == kFormat16) {
        if (!item.bitmap.Create(kFormat32, width, height, nullptr))
            return false;
        Rows16 rows;
        // Taken after Create, because this address is what Rows16Of later compares with the item's
        // pixels.
        rows.pixels32 = item.bitmap.bits;
        rows.width = width;
        rows.height = height;
        // Two bytes a pixel, rounded up to a multiple of 4: a width of 3 needs 6 bytes and gets 8,
        // a width of 4 gets exactly 8.
        rows.rowBytes = ((width * 2) + 3) / 4 * 4;
        // Rows the plug-in never writes stay zero and so expand to opaque black.
        rows.pixels.assign(static_cast<size_t>(rows.rowBytes) * static_cast<size_t>(height), 0);
        PendingRows16()[&item] = std::move(rows);
    } else if (!item.bitmap.Create(format, width, height, format == kFormat8 ? &colours : nullptr)) {
        return false;
    }
    // The frame goes from pixels to twips, 20 to the pixel, so a width of 200 becomes 4000.
    // GetMediaBitsBoundingRect divides by the same 20. A failed Create returns before this point.
    item.bitmap.frame.xmax *= 20;
    item.bitmap.frame.ymax *= 20;
    return true;
}

// The 16-bit rows into the item's 32-bit pixels (opaque).
void Expand16(CMediaBits& item, const Rows16& rows)
{
    // Both sizes bound the loops, so neither the rows nor the bitmap is passed even if they
    // differ.
    for (int32_t y = 0; y < rows.height && y < item.bitmap.height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(item.bitmap.bits + static_cast<size_t>(y) * item.bitmap.rowBytes);
        const uint8_t* in = rows.pixels.data() + static_cast<size_t>(y) * rows.rowBytes;
        for (int32_t x = 0; x < rows.width && x < item.bitmap.width; ++x) {
            uint8_t argb[4];
            Argb16(in + 2 * x, argb);
            // Each pixel is stored as one native 32-bit word with alpha in the top byte, the
            // layout GetARGBScanLine takes apart again with shifts.
            out[x] = (uint32_t{argb[0]} << 24) | (uint32_t{argb[1]} << 16) | (uint32_t{argb[2]} << 8) | argb[3];
        }
    }
}

void SettleAlpha(SBitmap& bitmap, int type, const ZNXColor& matte)
{
    // Types 0 to 2 are used as given, together with the matte. For any other type GuessAlpha is
    // handed the mode and background to fill in, and the matte is not read.
    int mode = type;
    SRGB background{};
    if (type < 0 || type > 2)
        bitmap.GuessAlpha(mode, background, false);
    else
        CopyColor(background, matte);
    // Mode 0 ends with an opaque bitmap. The other modes go through AdjustAlpha with the
    // background and mark the bitmap transparent.
    if (mode == 0) {
        bitmap.SetAlpha();
        bitmap.transparent = false;
        return;
    }
    bitmap.AdjustAlpha(mode, background, 0);
    bitmap.transparent = true;
}

// Undoes an item completely: its pending rows, its instances, then the item itself. The rows go
// first, while the address still belongs to this item, and the instances go before the item they
// refer to. Null is accepted, as a failed import may have produced no item.
void RemoveItem(CMediaBits* item)
{
    if (!item)
        return;
    PendingRows16().erase(item);
    item->DeleteInstances(true);
    item->Delete();
}

// Two uses share this: with a container and `placed` the reader makes an instance there, and with
// an item it fills that item. An unlisted format reads nothing and answers false. `pngPixelSize`
// reaches the PNG reader only.
bool ReadFile(int format, const CString& path, CPicObj* container, CMediaBits* item, CPicBitmap** placed,
              bool pngPixelSize)
{
    switch (format) {
    case ZNXBitmapModule::kZNXJPEG:
        return ImportJPEG(path, container, item, placed, true, true);
    case ZNXBitmapModule::kZNXPNG:
        return ImportPNG(path, container, item, true, placed, true, nullptr, 0, pngPixelSize);
    case ZNXBitmapModule::kZNXGIF:
        return ImportGIF(path, container, item, placed, true);
    default:
        return false;
    }
}

// Holds no data of its own; state lives in the items and in PendingRows16. Pixels are written in a
// fixed order: make or remake the item, BeginEditMediaBits, GetScanLine for each row, then
// EndEditMediaBits, which settles alpha and, for 16-bit items, moves the rows into the real
// pixels. The `const char*` operations convert their text and call their UTF-16 counterparts, so
// checks and statuses are kept in one place.
class ZNXBitmapModuleDefinition final : public ZNXBitmapModule {
public:
    int LoadBitmapFromFileUC(void*& out, void* containerHandle, const char16_t* path, _fileFormat format,
                             bool pngPixelSize) override
    {
        if (!path || !containerHandle)
            return kZNXNullArgument;
        CPicObj* container = nullptr;
        if (const int status = FrameOrGroup(containerHandle, container))
            return status;
        // The lambda's return type is deduced, so its returns are all spelled as int; a bare
        // status constant among them would not compile.
        return Guarded([&] {
            EditWrapping edit(container->OwnerPage());
            const CString file(path);
            // Tested before the format, so a missing file answers 11 even with an unknown format.
            // `out` is left alone in that case, while a file that fails to read sets it to null.
            if (!UImportFile::FileExists(file))
                return int{kZNXNoFile};
            CPicBitmap* placed = nullptr;
            const bool read = format >= kZNXJPEG && format <= kZNXGIF &&
                              ReadFile(format, file, container, nullptr, &placed, pngPixelSize);
            if (read && placed) {
                out = HandleOf(placed);
                return int{kZNXOk};
            }
            // A reader can have placed an instance and still report failure. Removing its item
            // with all instances takes that partial result out of the document again.
            if (placed)
                RemoveItem(placed->GetBits());
            out = nullptr;
            return int{kZNXBadFile};
        });
    }
    int LoadBitmapFromFile(void*& bitmap, void* container, const char* path, _fileFormat format,
                           bool pngPixelSize) override
    {
        // A null path is handed on unconverted, so that the UTF-16 operation answers 9 for it.
        if (!path)
            return LoadBitmapFromFileUC(bitmap, container, nullptr, format, pngPixelSize);
        const CString text = ConvertImporterToCString(path);
        return LoadBitmapFromFileUC(bitmap, container, text.GetString(), format, pngPixelSize);
    }
    // Without a page the item would belong to no document: 3.
    int LoadMediaBitsFromFileUC(void*& out, const char16_t* path, _fileFormat format) override
    {
        if (!path)
            return kZNXNullArgument;
        return Guarded([&] {
            const CString file(path);
            if (!UImportFile::FileExists(file))
                return int{kZNXNoFile};
            // Settled before an item is made, so an unknown format leaves nothing to clean up.
            if (format < kZNXJPEG || format > kZNXGIF) {
                out = nullptr;
                return int{kZNXBadFile};
            }
            CSketchDoc* doc = PageDocument();
            if (!doc)
                return int{kZNXNoPage};
            auto* item = new CMediaBits;
            // The new item may have been given the address of a deleted one whose rows are still
            // in the map.
            PendingRows16().erase(item);
            item->CreateBits(ModelOfDocument(doc), nullptr, true);
            out = HandleOf(item);
            bool read = false;
            // An exception is turned into a failed read here, so that the item already made is
            // removed below and does not stay in the document half filled.
            try {
                // A reader that reports success without leaving pixels counts as a failure too.
                read = ReadFile(format, file, nullptr, item, nullptr, true) && item->bitmap.bits;
            } catch (...) {
                read = false;
            }
            if (!read) {
                RemoveItem(item);
                out = nullptr;
                return int{kZNXBadFile};
            }
            return int{kZNXOk};
        });
    }
    int LoadMediaBitsFromFile(void*& media, const char* path, _fileFormat format) override
    {
        if (!path)
            return LoadMediaBitsFromFileUC(media, nullptr, format);
        const CString text = ConvertImporterToCString(path);
        return LoadMediaBitsFromFileUC(media, text.GetString(), format);
    }

    int GetMediaBitsBoundingRect(void*& media, ZNXRect& rect) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        // The frame is kept in twips and answered in whole pixels. The division drops fractions:
        // 4010 twips give 200.
        CopyRect(rect, item->bitmap.frame);
        rect.left /= 20;
        rect.top /= 20;
        rect.right /= 20;
        rect.bottom /= 20;
        return kZNXOk;
    }

    int CreateMediaBits(void*& out, void* parentFolder, _colorDepth depth, unsigned long width, unsigned long height,
                        const ZNXColorTable* table) override
    {
        ZNXLibraryItemId* folder = nullptr;
        // A null folder is allowed and leaves the item where CreateBits put it. A handle that is
        // not a library item, or is one but not a folder, answers 5.
        if (parentFolder && !((folder = ResolveAs<ZNXLibraryItemId>(parentFolder)) && folder->folder))
            return kZNXWrongKind;
        CSketchDoc* doc = PageDocument();
        if (!doc)
            return kZNXNoPage;
        int format = 0;
        auto colours = std::make_unique<SColorTable>();
        if (const int status = FormatOf(depth, table, format, *colours))
            return status;
        if (!WithinLimits(width, height))
            return kZNXNullArgument;
        return Guarded([&] {
            auto* made = new CMediaBits;
            made->CreateBits(ModelOfDocument(doc), nullptr, true);
            // Folder, document, colour table and size were all checked before the item was made,
            // so only the pixel memory can be refused here. The item is then removed, and `out` is
            // not written.
            if (!MakePixels(*made, format, static_cast<int32_t>(width), static_cast<int32_t>(height), *colours)) {
                RemoveItem(made);
                return int{kZNXNotCreated};
            }
            if (folder)
                made->SetParentID(folder->id);
            out = HandleOf(made);
            return int{kZNXOk};
        });
    }
    int RecreateMediaBits(void* media, _colorDepth depth, unsigned long width, unsigned long height,
                          const ZNXColorTable* table) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        int format = 0;
        auto colours = std::make_unique<SColorTable>();
        if (const int status = FormatOf(depth, table, format, *colours))
            return status;
        if (!WithinLimits(width, height))
            return kZNXNullArgument;
        return Guarded([&] {
            // The old pixels and the stored JPEG data are dropped before the new pixels are made,
            // as they describe the previous picture. If MakePixels then fails, the item remains
            // without pixels and the old picture is gone. The item object itself stays, so its
            // instances still refer to it.
            item->FreeContents();
            item->jpegData.reset();
            item->jpegDataLength = 0;
            return MakePixels(*item, format, static_cast<int32_t>(width), static_cast<int32_t>(height), *colours)
                       ? int{kZNXOk}
                       : int{kZNXNotCreated};
        });
    }

    int GetMediaBitsInfo(void* media, MediaBitsInfo& info) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        const SBitmap& bitmap = item->bitmap;
        info = MediaBitsInfo{};
        // During a 16-bit edit the answer describes the pending rows, not the 32-bit pixels behind
        // them. It has to agree with GetScanLine, which hands out those rows with this rowBytes.
        // The alpha and colour table fields keep their cleared values.
        if (const Rows16* rows = Rows16Of(item)) {
            info.width = static_cast<unsigned long>(rows->width);
            info.height = static_cast<unsigned long>(rows->height);
            info.rowBytes = static_cast<unsigned long>(rows->rowBytes);
            info.format = kFormat16;
            return kZNXOk;
        }
        // A negative size is raised to 0 first; converted directly to unsigned it would become a
        // huge number.
        info.width = static_cast<unsigned long>(std::max(bitmap.width, 0));
        info.height = static_cast<unsigned long>(std::max(bitmap.height, 0));
        info.rowBytes = static_cast<unsigned long>(std::max(bitmap.rowBytes, 0));
        info.format = bitmap.format;
        info.hasAlpha = bitmap.transparent;
        info.hasColorTable = bitmap.colorTable != nullptr;
        if (bitmap.colorTable) {
            // Both start true and an entry can only turn them off, so an empty table counts as
            // gray and as black and white. An entry of 128, 128, 128 keeps the table gray but ends
            // black and white.
            info.isGrayTable = info.isBlackAndWhiteTable = true;
            const int count = std::clamp(bitmap.colorTable->n, 0, 256);
            for (int i = 0; i < count; ++i) {
                const auto& c = bitmap.colorTable->colors[i].rgb;
                if (c.red != c.green || c.green != c.blue)
                    info.isGrayTable = false;
                if (!((c.red == 0 && c.green == 0 && c.blue == 0) || (c.red == 255 && c.green == 255 && c.blue == 255)))
                    info.isBlackAndWhiteTable = false;
            }
        }
        return kZNXOk;
    }

    int LockMediaBits(void* media) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        // An item without pixels answers 4 and is not locked, so the caller owes no unlock for it.
        if (!item->bitmap.bits)
            return kZNXFailed;
        item->bitmap.LockBits();
        return kZNXOk;
    }
    int GetARGBScanLine(void* media, unsigned long row, unsigned char* buffer) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        // The caller's buffer must hold 4 bytes for each pixel of the row, in the order alpha,
        // red, green, blue. Its size is not passed in and cannot be checked here.
        if (!buffer)
            return kZNXNullArgument;
        const SBitmap& bitmap = item->bitmap;
        if (!bitmap.bits)
            return kZNXFailed;
        // Before a 16-bit edit ends the 32-bit pixels do not yet hold what was written, so the row
        // is read from the pending ones.
        if (const Rows16* rows = Rows16Of(item)) {
            if (row >= static_cast<unsigned long>(rows->height))
                return kZNXNullArgument;
            const uint8_t* in = rows->pixels.data() + row * static_cast<size_t>(rows->rowBytes);
            for (int32_t x = 0; x < rows->width; ++x)
                Argb16(in + 2 * x, buffer + 4 * x);
            return kZNXOk;
        }
        if (bitmap.height < 0 || row >= static_cast<unsigned long>(bitmap.height))
            return kZNXNullArgument;
        // Such formats answer 0 and leave the buffer as it was.
        if (bitmap.format > kFormat32)
            return kZNXOk;
        const uint8_t* line = bitmap.bits + row * static_cast<size_t>(bitmap.rowBytes);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            uint8_t* out = buffer + 4 * static_cast<size_t>(x);
            if (bitmap.format == kFormat32) {
                uint32_t pixel = 0;
                // Copied as a whole word, which needs no alignment of the row. The word 0x80FF0000
                // gives 128, 255, 0, 0.
                std::memcpy(&pixel, line + 4 * static_cast<size_t>(x), 4);
                out[0] = static_cast<uint8_t>(pixel >> 24);
                out[1] = static_cast<uint8_t>(pixel >> 16);
                out[2] = static_cast<uint8_t>(pixel >> 8);
                out[3] = static_cast<uint8_t>(pixel);
                continue;
            }
            const int index = bitmap.GetIndexPixel(x, static_cast<int32_t>(row));
            SRGB colour{};
            // An index at or past the table's count, or a bitmap without a table, leaves the
            // colour at zero, so the pixel comes out as four zero bytes.
            if (bitmap.colorTable && index < bitmap.colorTable->n)
                colour = bitmap.colorTable->colors[index];
            out[0] = colour.rgb.alpha;
            out[1] = colour.rgb.red;
            out[2] = colour.rgb.green;
            out[3] = colour.rgb.blue;
        }
        return kZNXOk;
    }
    int UnlockMediaBits(void* media) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        // Only the lock is released. Pending 16-bit rows stay pending, since EndEditMediaBits
        // alone expands them.
        item->bitmap.UnlockBits();
        return kZNXOk;
    }
    // An edit starts with the same lock as a plain read; the difference lies in how it ends, so
    // pair this with EndEditMediaBits and LockMediaBits with UnlockMediaBits.
    int BeginEditMediaBits(void* media) override { return LockMediaBits(media); }
    int GetScanLine(void* media, unsigned long row, unsigned char*& pixels) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        SBitmap& bitmap = item->bitmap;
        if (!bitmap.bits)
            return kZNXFailed;
        // The plug-in gets a pointer into the pending rows and writes big-endian 16-bit pixels
        // through it. The pointer dies when EndEditMediaBits erases the rows or the pixels are
        // made again.
        if (Rows16* rows = Rows16Of(item)) {
            if (row >= static_cast<unsigned long>(rows->height))
                return kZNXNullArgument;
            pixels = rows->pixels.data() + row * static_cast<size_t>(rows->rowBytes);
            return kZNXOk;
        }
        if (bitmap.height < 0 || row >= static_cast<unsigned long>(bitmap.height))
            return kZNXNullArgument;
        // This points straight into the item's pixels, so writes take effect at once. Only the
        // bytes up to rowBytes belong to the row.
        pixels = bitmap.bits + row * static_cast<size_t>(bitmap.rowBytes);
        return kZNXOk;
    }
    int EndEditMediaBits(void* media, ZNXAlphaType alpha, ZNXColor matte) override
    {
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        return Guarded([&] {
            // A 16-bit edit always ends opaque, and `alpha` and `matte` are not read for it. Once
            // the rows are erased the item is an ordinary 32-bit one: GetMediaBitsInfo then
            // reports format 5, and a further edit gets 32-bit rows.
            if (const Rows16* rows = Rows16Of(item)) {
                if (item->bitmap.bits)
                    Expand16(*item, *rows);
                // Only after the expansion, as `rows` points into the entry erased here.
                PendingRows16().erase(item);
                item->bitmap.transparent = false;
            } else if (item->bitmap.bits) {
                SettleAlpha(item->bitmap, alpha, matte);
            }
            item->bitmap.UnlockBits();
            return int{kZNXOk};
        });
    }

    int SetMediaBitsFilePathUC(void* handle, const char16_t* path) override
    {
        if (!handle)
            return kZNXNullArgument;
        CMediaBits* item = BitmapItemOf(handle);
        if (!item)
            return kZNXWrongKind;
        return Guarded([&] {
            // A null path is stored as an empty one.
            item->SetFullPathName(path ? path : u"", true);
            return int{kZNXOk};
        });
    }
    int SetMediaBitsFilePath(void* item, const char* path) override
    {
        const CString text = ConvertImporterToCString(path);
        return SetMediaBitsFilePathUC(item, text.GetString());
    }
    int SetMediaBitsLabelUC(void* handle, const char16_t* label) override
    {
        if (!handle)
            return kZNXNullArgument;
        CMediaBits* item = BitmapItemOf(handle);
        if (!item)
            return kZNXWrongKind;
        return Guarded([&] {
            std::u16string text;
            // A label is kept on one line: a carriage return becomes a space and a line feed is
            // dropped, so "a", CR, LF, "b" becomes "a b". A null label gives an empty one.
            for (const char16_t* c = label; c && *c; ++c)
                if (*c == 13)
                    text.push_back(u' ');
                else if (*c != 10)
                    text.push_back(*c);
            item->SetLabel(text.c_str());
            return int{kZNXOk};
        });
    }
    int SetMediaBitsLabel(void* item, const char* label) override
    {
        const CString text = ConvertImporterToCString(label);
        return SetMediaBitsLabelUC(item, text.GetString());
    }
    int SetMediaBitsSmoothing(void* handle, bool smoothing) override
    {
        if (!handle)
            return kZNXNullArgument;
        CMediaBits* item = BitmapItemOf(handle);
        if (!item)
            return kZNXWrongKind;
        item->allowSmoothing = smoothing;
        return kZNXOk;
    }
    int SetMediaBitsExportCompression(void* media, unsigned long compression, unsigned long quality) override
    {
        // Compression runs from 0 to 2 and quality from 0 to 100. Both are checked before the
        // handle is resolved, so a value out of range answers 9 even for a handle of the wrong
        // kind.
        if (!media || compression > 2 || quality > 100)
            return kZNXNullArgument;
        CMediaBits* item = nullptr;
        if (const int status = MediaItem(media, item))
            return status;
        item->compressionKind = static_cast<int32_t>(compression);
        item->quality = static_cast<int32_t>(quality);
        item->useDeblocking = false;
        return kZNXOk;
    }

    // Rows shorter than the bitmap's leave the rest of each row clear;
    // longer ones are cut to it.
    int TestCompressionSettings(unsigned char* pixels, unsigned long rowBytes, unsigned long height,
                                unsigned long width, unsigned long compression, unsigned long quality,
                                unsigned long& size) override
    {
        if (!pixels || compression > 2 || quality > 100)
            return kZNXNullArgument;
        // Rows further apart than any bitmap's name no buffer of pixels.
        if (!WithinLimits(width, height) || rowBytes > 4 * static_cast<unsigned long>(kSBitmapMaxSide) + 64)
            return kZNXNullArgument;
        return Guarded([&] {
            int jpegQuality = static_cast<int>(quality);
            // Compression 0 takes the quality from the preferences, 80 if none is stored, unless
            // the document's publish profile has its own. It then goes on as JPEG, and the
            // `quality` passed in is not used.
            if (compression == 0) {
                jpegQuality = kestoprocore::KSPreferences::GetProfileInt(u"VectorDefault", u"Quality", 80);
                if (CSketchDoc* doc = PageDocument())
                    jpegQuality = doc->GetPublishProfileInt(u"Vector", u"Quality", jpegQuality);
                compression = 2;
            }
            SBitmap bitmap;
            if (!bitmap.Create(kFormat32, static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr))
                return int{kZNXNotCreated};
            bitmap.LockBits();
            // The shorter of the two row lengths is copied, so neither side is overrun: source
            // rows of 30 bytes into bitmap rows of 40 copy 30. The bytes are taken as they stand,
            // so the source must already be in the 32-bit layout of the bitmap.
            const size_t copied = std::min<size_t>(rowBytes, static_cast<size_t>(bitmap.rowBytes));
            for (unsigned long y = 0; y < height; ++y)
                std::memcpy(bitmap.bits + y * static_cast<size_t>(bitmap.rowBytes), pixels + y * rowBytes, copied);
            SettleAlpha(bitmap, kZNXAlphaGuess, ZNXColor{});
            CSMemFile memory(size_t{1} << 16);
            ScriptRecorder recorder;
            recorder.Attach(&memory);
            // The members go left, right, top, bottom, in twips: 100 by 50 pixels give 0, 2000, 0,
            // 1000.
            const SRECT frame{0, static_cast<int32_t>(width * 20), 0, static_cast<int32_t>(height * 20)};
            recorder.Create(&frame, 0xA0000, 8, kSwfCompressionNone);
            // Noted after the header is written, so that `size` counts the bitmap's own record
            // alone. The recording goes to memory and is discarded on return.
            const int before = recorder.GetPos();
            if (compression == 1)
                recorder.DefineBitsLossless(1, &bitmap, true);
            else
                recorder.DefineBitsJPEG(1, &bitmap, jpegQuality, true, false);
            size = static_cast<unsigned long>(recorder.GetPos() - before);
            bitmap.UnlockBits();
            return int{kZNXOk};
        });
    }

    int CreateBitmap(void*& out, void* media, void* containerHandle) override
    {
        if (!media || !containerHandle)
            return kZNXNullArgument;
        CPicObj* container = nullptr;
        if (const int status = FrameOrGroup(containerHandle, container))
            return status;
        // `media` must be the library item itself; the handle of a placed instance does not
        // resolve to one and answers 5.
        auto* item = ResolveAs<CMediaBits>(media);
        if (!item)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(container->OwnerPage());
            auto* bitmap = new CPicBitmap;
            bitmap->Select(true, false);
            // The instance refers to the item and does not copy its pixels, which is why a later
            // pixel effect on one instance shows in the others. It gets its item before it joins
            // the container.
            bitmap->SetBits(item);
            container->AddChild(bitmap, CPicObj::kFirst);
            out = HandleOf(bitmap);
            return int{kZNXOk};
        });
    }
    int ApplyGrayRamp(void* handle, const unsigned char* ramp) override
    {
        if (!ramp)
            return kZNXNullArgument;
        // The instance only leads to its item. The effect changes the item's pixels, and with them
        // each other instance of the same item.
        return PixelEffect(handle, false, [&](CMediaBits& item) { item.ApplyGrayRamp(ramp); });
    }
    int MakeTransparent(void* handle) override
    {
        return PixelEffect(handle, false, [](CMediaBits& item) { item.Cutoff(128); });
    }
    int Colorize(void* handle, const ZNXColor& color) override
    {
        return PixelEffect(handle, false, [&](CMediaBits& item) {
            SRGB colour{};
            CopyColor(colour, color);
            item.Colorize(colour);
        });
    }
    int ApplyTransformation(void* handle, ZNXMatrix& matrix) override
    {
        if (!handle)
            return kZNXNullArgument;
        auto* bitmap = ResolveAs<CPicBitmap>(handle);
        if (!bitmap)
            return kZNXWrongKind;
        return Guarded([&] {
            MATRIX m;
            CopyMatrix(m, matrix);
            EditWrapping edit(bitmap->OwnerPage());
            // Unlike the pixel effects, this moves only the one instance; the item and its other
            // instances keep their state.
            bitmap->Transform(&m, false, false, false);
            return int{kZNXOk};
        });
    }
    int ColorizeMediaBits(void* handle, const ZNXColor& color) override
    {
        // Takes the item's handle where Colorize takes an instance's; the effect on the pixels is
        // the same.
        return PixelEffect(handle, true, [&](CMediaBits& item) {
            SRGB colour{};
            CopyColor(colour, color);
            item.Colorize(colour);
        });
    }

private:
    // An effect on the 32-bit pixels of an instance's item (or of an item).
    template <class Effect>
    static int PixelEffect(void* handle, bool item, Effect&& effect)
    {
        if (!handle)
            return kZNXNullArgument;
        CMediaBits* bits = nullptr;
        // `item` says which kind of handle is expected. An instance that has no item answers 0, as
        // there is nothing to change, while a handle of the wrong kind leaves `bits` null and
        // answers 5 below.
        if (item) {
            bits = ResolveAs<CMediaBits>(handle);
        } else if (auto* bitmap = ResolveAs<CPicBitmap>(handle)) {
            bits = bitmap->GetBits();
            if (!bits)
                return kZNXOk;
        }
        if (!bits)
            return kZNXWrongKind;
        // Indexed pixels, missing pixels and an unfinished 16-bit edit are passed over with status
        // 0. In the last case EndEditMediaBits would overwrite the effect with the pending rows
        // anyway.
        if (bits->bitmap.format != kFormat32 || !bits->bitmap.bits || Rows16Of(bits))
            return kZNXOk;
        return Guarded([&] {
            effect(*bits);
            return int{kZNXOk};
        });
    }
};

} // namespace

ZNXBitmapModule* BitmapModule()
{
    // Made on the first call and shared by all callers, who must not delete it.
    static ZNXBitmapModuleDefinition module;
    return &module;
}

} // namespace importersdk
