#include "ImportExport/PNGImport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/mman.h>

#include "ImportExport/BitmapCompression.h"
#include "ImportExport/ImportedItems.h"
#include "ImageExport/PngRun_p.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicObj.h"
#include "Utility/FileOperations.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// The largest ancillary chunk libpng keeps in memory.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;

// Where the bytes come from: a C file or the caller's memory. Plain data:
// the read callback runs inside libpng.
struct PngSource {
    std::FILE* file = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;

    size_t Read(void* buffer, size_t count)
    {
        if (file)
            return std::fread(buffer, 1, count, file);
        const size_t left = size - position;
        const size_t taken = count < left ? count : left;
        std::memcpy(buffer, data + position, taken);
        position += taken;
        return taken;
    }
};

// Everything the guarded steps read and write: plain data only, since a
// libpng error jumps out of the step.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource* source = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    // What the transformations make.
    bool indexed = false;
    SColorTable table{};
    bool rgbTransparent = false;
    PngTransparentColour transparent{};
    png_size_t rowBytes = 0;
    int passes = 1;
    // The rows, and what makes each final once read: a 32-bit bitmap's
    // tRNS colour cleared and its pixels premultiplied.
    png_bytepp rows = nullptr;
    int32_t rowCount = 0;
    int32_t rowPixels = 0;
    bool finishRows = false;
    uint32_t transparentOpaque = 0;
    bool anyTransparent = false;
    // Told of each final row (may be null); `withdrawn` once it needs no more.
    bitmapcompression::RowProgress* progress = nullptr;
    bool withdrawn = false;
};

void ReadPNGFunc(png_structp png, png_bytep buffer, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (!source || source->Read(buffer, length) != length)
        png_error(png, "the PNG data ends early");
}

void StepHeader(void* context)
{
    auto* r = static_cast<PngRead*>(context);
    png_set_read_fn(r->png, r->source, ReadPNGFunc);
    png_set_sig_bytes(r->png, 4);
    png_set_user_limits(r->png, static_cast<png_uint_32>(kSBitmapMaxSide), static_cast<png_uint_32>(kSBitmapMaxSide));
    png_set_chunk_malloc_max(r->png, kMaxChunkBytes);
    png_read_info(r->png, r->info);
    png_get_IHDR(r->png, r->info, &r->width, &r->height, &r->bitDepth, &r->colorType, &r->interlace, nullptr,
                 nullptr);
}

void StepTransforms(void* context)
{
    auto* r = static_cast<PngRead*>(context);
    png_structp png = r->png;
    png_infop info = r->info;
    const bool useTRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0 && r->bitDepth <= 8;
    const bool palette = r->colorType == PNG_COLOR_TYPE_PALETTE && r->bitDepth <= 8;
    const bool grey = r->colorType == PNG_COLOR_TYPE_GRAY && r->bitDepth <= 8;
    if (r->bitDepth > 8 || r->colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_expand(png);
    if (r->colorType == PNG_COLOR_TYPE_GRAY || r->colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        if (!grey)
            png_set_gray_to_rgb(png);
    r->indexed = palette || grey;
    r->table = SColorTable{};
    if (grey) {
        png_color ramp[256];
        const int entries = 1 << r->bitDepth;
        png_build_grayscale_palette(r->bitDepth, ramp);
        for (int i = 0; i < entries; ++i) {
            SRGB& c = r->table.colors[i];
            c.rgb.red = ramp[i].red;
            c.rgb.green = ramp[i].green;
            c.rgb.blue = ramp[i].blue;
            c.rgb.alpha = 255;
        }
        r->table.n = entries;
    } else if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != 0 && entries) {
            if (count > 256)
                count = 256;
            for (int i = 0; i < count; ++i) {
                SRGB& c = r->table.colors[i];
                c.rgb.red = entries[i].red;
                c.rgb.green = entries[i].green;
                c.rgb.blue = entries[i].blue;
                c.rgb.alpha = 255;
            }
            r->table.n = count;
        }
    }
    if (useTRNS) {
        png_bytep alphas = nullptr;
        int count = 0;
        png_color_16p colour = nullptr;
        png_get_tRNS(png, info, &alphas, &count, &colour);
        if (r->colorType == PNG_COLOR_TYPE_RGB && colour) {
            r->rgbTransparent = true;
            r->transparent.red = colour->red;
            r->transparent.green = colour->green;
            r->transparent.blue = colour->blue;
            r->transparent.gray = colour->gray;
        } else if (palette) {
            if (alphas && count > 0) {
                for (int i = 0; i < count && i < 256; ++i)
                    r->table.colors[i].rgb.alpha = alphas[i];
            } else {
                r->table.colors[0].rgb.alpha = 0;
            }
        } else if (grey && colour && colour->gray < r->table.n) {
            // The grey ramp has an entry for every grey value of the depth.
            r->table.colors[colour->gray].rgb.alpha = 0;
        }
    }
    png_set_strip_16(png);
    png_set_packing(png);
    double fileGamma = 0.45;
    if (png_get_valid(png, info, PNG_INFO_gAMA) != 0)
        png_get_gAMA(png, info, &fileGamma);
    png_set_gamma(png, 2.2, fileGamma);
    png_set_bgr(png);
    if (!r->indexed && (r->colorType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
    r->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    r->rowBytes = png_get_rowbytes(png, info);
}

// The opaque form of the tRNS colour of an RGB image, as a 32-bit pixel:
// grey colour types use the grey value for all three channels, at bit depth
// 16 the high byte of each counts.
uint32_t OpaqueTransparentPixel(int colorType, const PngTransparentColour& colour, int bitDepth)
{
    uint32_t r = colour.red, g = colour.green, b = colour.blue;
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        r = g = b = colour.gray;
    if (bitDepth == 16) {
        r >>= 8;
        g >>= 8;
        b >>= 8;
    }
    return 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Pixels equal to `opaque` become the same colour, transparent.
void ClearTransparentColour(uint32_t* row, int32_t width, uint32_t opaque)
{
    for (int32_t x = 0; x < width; ++x)
        if (row[x] == opaque)
            row[x] = opaque & 0x00FFFFFFu;
}

// PNG pixels are straight colour: every pixel that is not opaque becomes
// premultiplied (each channel c x a / 255, rounded; alpha kept). True when
// the row has such a pixel.
bool PremultiplyRow(uint32_t* row, int32_t width)
{
    // Most rows are opaque throughout: one pass that the compiler widens.
    uint32_t all = 0xFFFFFFFFu;
    for (int32_t x = 0; x < width; ++x)
        all &= row[x];
    if ((all >> 24) == 255)
        return false;
    bool transparent = false;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        const uint32_t a = p >> 24;
        if (a == 255)
            continue;
        transparent = true;
        auto times = [a](uint32_t c) { return (c * a + 127) / 255; };
        row[x] = a == 0 ? 0 : a << 24 | times((p >> 16) & 0xFF) << 16 | times((p >> 8) & 0xFF) << 8 | times(p & 0xFF);
    }
    return transparent;
}

void FinishRow(PngRead& r, int32_t y)
{
    if (!r.finishRows)
        return;
    auto* row = reinterpret_cast<uint32_t*>(r.rows[y]);
    if (r.rgbTransparent)
        ClearTransparentColour(row, r.rowPixels, r.transparentOpaque);
    if (PremultiplyRow(row, r.rowPixels))
        r.anyTransparent = true;
}

// Reads the rows. A single-pass image is read row by row, each row made
// final and reported as soon as it is read; an interlaced one is final
// only after its last pass.
void StepRows(void* context)
{
    auto* r = static_cast<PngRead*>(context);
    if (r->passes > 1) {
        png_read_image(r->png, r->rows);
        for (int32_t y = 0; y < r->rowCount; ++y)
            FinishRow(*r, y);
        if (r->progress && !r->progress->Ready(r->rowCount)) {
            r->withdrawn = true;
            return;
        }
    } else {
        for (int32_t y = 0; y < r->rowCount; ++y) {
            png_read_row(r->png, r->rows[y], nullptr);
            FinishRow(*r, y);
            if (r->progress && !r->progress->Ready(y + 1)) {
                r->withdrawn = true;
                return;
            }
        }
    }
    png_read_end(r->png, nullptr);
}

// The read and info structures, destroyed on every way out.
struct PngStructs {
    PngRead read;
    ~PngStructs()
    {
        if (read.png)
            png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr, nullptr);
    }
};

struct PngFileCloser {
    std::FILE* file = nullptr;
    ~PngFileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

// The file's title: its name without folder and extension.
CString TitleOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    CString name = slash < 0 ? path : path.Mid(slash + 1);
    const int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

// Whether the file is the temporary file that pasting writes the
// clipboard's PNG into: "KestoPNG", made private as "KestoPNG-" and six
// characters.
bool IsPasteFile(const CString& path)
{
    const CString title = TitleOf(path);
    return title == u"KestoPNG" || (title.GetLength() == 15 && title.Left(9) == u"KestoPNG-");
}

// The whole pages of a large image's pixel memory, [start, end); empty for
// images under 8 MB.
struct PixelPages {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool Empty() const { return end <= start; }
};

PixelPages LargePixelPages(const SBitmap& pixels)
{
    constexpr size_t kLarge = size_t{8} << 20;
    constexpr uintptr_t kPage = 4096;
    const size_t bytes = static_cast<size_t>(pixels.rowBytes) * static_cast<size_t>(pixels.height);
    if (!pixels.bits || bytes < kLarge)
        return {};
    return {(reinterpret_cast<uintptr_t>(pixels.bits) + kPage - 1) & ~(kPage - 1),
            (reinterpret_cast<uintptr_t>(pixels.bits) + bytes) & ~(kPage - 1)};
}

// The pixel memory of a large image is written once, row by row, right
// after it is claimed: asked to come in large pages, it takes a page fault
// for every 2 MB instead of every 4 KB (where the system offers them).
void AskForLargePages(const SBitmap& pixels)
{
    const PixelPages pages = LargePixelPages(pixels);
    if (!pages.Empty())
        madvise(reinterpret_cast<void*>(pages.start), pages.end - pages.start, MADV_HUGEPAGE);
}

// The system clears each new page of a large bitmap's pixel memory on its
// first touch, about a quarter of the decoder's time. This claims the pages
// on a thread of its own, ahead of the decoder filling the rows from the
// top, so that the clearing runs beside the decoding. Where the system
// cannot claim pages in advance, or no thread starts, the decoder's own
// writes claim them as before.
class PixelPagesAhead
{
public:
    explicit PixelPagesAhead(const SBitmap& pixels)
    {
#ifdef MADV_POPULATE_WRITE
        const PixelPages pages = LargePixelPages(pixels);
        if (pages.Empty())
            return;
        try {
            m_thread = std::thread([this, start = pages.start, end = pages.end] {
                // In steps of a large page, so that the decoder never waits
                // long behind this thread for the page it writes.
                constexpr uintptr_t kStep = uintptr_t{2} << 20;
                for (uintptr_t at = start; at < end && !m_stop.load(std::memory_order_relaxed); at += kStep) {
                    const uintptr_t length = std::min(kStep, end - at);
                    if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0)
                        return;
                }
            });
        } catch (const std::system_error&) {
        }
#else
        (void)pixels;
#endif
    }
    PixelPagesAhead(const PixelPagesAhead&) = delete;
    PixelPagesAhead& operator=(const PixelPagesAhead&) = delete;
    // Before the pixel memory is freed or handed on.
    ~PixelPagesAhead()
    {
        m_stop.store(true, std::memory_order_relaxed);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Reads the signature, the header and the transformations into `r`, and
// makes the bitmap the rows go into (its rows not read yet); false for
// damaged data or images beyond the bitmap limits (before pixel memory is
// claimed).
bool BeginPNG(PngStructs& structs, PngSource& source, SBitmap& pixels, std::vector<png_bytep>& rows)
{
    PngRead& r = structs.read;
    r.source = &source;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorJump, PngIgnoreWarning);
    if (!r.png)
        return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return false;
    if (!PngRunGuarded(r.png, StepHeader, &r) || !PngRunGuarded(r.png, StepTransforms, &r))
        return false;
    const int64_t width = r.width, height = r.height;
    const int format = r.indexed ? SBitmapCore::format8 : SBitmapCore::format32;
    if (width < 1 || height < 1 || width > kSBitmapMaxSide || height > kSBitmapMaxSide ||
        width * height * (r.indexed ? 1 : 4) > kSBitmapMaxPixelBytes)
        return false;
    const auto expectedRow = static_cast<png_size_t>(width * (r.indexed ? 1 : 4));
    if (r.rowBytes != expectedRow)
        return false;
    if (!pixels.Create(format, static_cast<int32_t>(width), static_cast<int32_t>(height), r.indexed ? &r.table : nullptr))
        AfxThrowMemoryException();
    AskForLargePages(pixels);
    rows.resize(static_cast<size_t>(height));
    for (int64_t y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = pixels.bits + y * pixels.rowBytes;
    r.rows = rows.data();
    r.rowCount = static_cast<int32_t>(height);
    r.rowPixels = static_cast<int32_t>(width);
    r.finishRows = format == SBitmapCore::format32;
    if (r.rgbTransparent)
        r.transparentOpaque = OpaqueTransparentPixel(r.colorType, r.transparent, r.bitDepth);
    return true;
}

// Reads the rows of a begun PNG, each made final as it comes, telling
// `progress` (may be null) of them; false for damaged data.
bool ReadRowsPNG(PngRead& r, SBitmap& pixels, bitmapcompression::RowProgress* progress)
{
    r.progress = progress;
    if (!PngRunGuarded(r.png, StepRows, &r) || r.withdrawn)
        return false;
    if (pixels.format == SBitmapCore::format32)
        pixels.transparent = r.anyTransparent;
    return true;
}

} // namespace

void PNG_Adjust_tRNS(CMediaBits* item, int colorType, const PngTransparentColour& colour, int bitDepth)
{
    if (!item)
        return;
    SBitmap& bitmap = item->bitmap;
    if (bitmap.format != SBitmapCore::format32 || !bitmap.bits)
        return;
    const uint32_t opaque = OpaqueTransparentPixel(colorType, colour, bitDepth);
    for (int32_t y = 0; y < bitmap.height; ++y)
        ClearTransparentColour(reinterpret_cast<uint32_t*>(bitmap.bits + static_cast<int64_t>(y) * bitmap.rowBytes),
                               bitmap.width, opaque);
}

bool ImportPNG(const CString& path, CPicObj* target, CMediaBits* item, bool recordPath, CPicBitmap** placed,
               bool select, const void* data, size_t size, bool pixelUnits)
{
    if (placed)
        *placed = nullptr;
    try {
        PngFileCloser closer;
        PngSource source;
        if (data) {
            source.data = static_cast<const uint8_t*>(data);
            source.size = size;
        } else {
            closer.file = std::fopen(path.ToUtf8().c_str(), "rb");
            if (!closer.file)
                return false;
            source.file = closer.file;
        }
        CSketchDoc* doc = item ? item->GetDocument() : (target ? target->OwnerDoc() : nullptr);
        const bool testOnly = !target && !item;
        if (!testOnly && !item && !doc)
            return false;
        uint8_t signature[4];
        if (source.Read(signature, 4) != 4 || png_sig_cmp(signature, 0, 4) != 0)
            return false;
        if (testOnly)
            return true;
        PngStructs structs;
        SBitmap pixels;
        std::vector<png_bytep> rows;
        if (!BeginPNG(structs, source, pixels, rows))
            return false;
        if (pixelUnits) {
            pixels.frame = SRECT{0, pixels.width * 20, 0, pixels.height * 20};
        } else {
            auto twips = [](int32_t n) { return static_cast<int32_t>((int64_t{n} * 4369 + 32768) >> 16); };
            pixels.frame = SRECT{0, twips(pixels.width), 0, twips(pixels.height)};
        }
        // A photo item compares its two tags; large ones do so while the
        // rows are being read.
        const int32_t kind = item ? item->compressionKind : CMediaBits::kPhotoImported;
        bool lossless = false;
        {
            const PixelPagesAhead pages(pixels);
            if (kind == CMediaBits::kPhotoImported) {
                bitmapcompression::TagSizes sizes;
                const bitmapcompression::RowFiller fill = [&](bitmapcompression::RowProgress& progress) {
                    return ReadRowsPNG(structs.read, pixels, &progress);
                };
                if (!bitmapcompression::FillAndMeasure(pixels, fill, sizes))
                    return false;
                lossless = bitmapcompression::LosslessIsSmaller(sizes);
            } else if (!ReadRowsPNG(structs.read, pixels, nullptr)) {
                return false;
            }
        }
        // The pixels are whole before the item is touched: a damaged file
        // changes nothing.
        CFileStatus status;
        const bool timed = !data && SketchUtilities::GetFileStatus(path, status);
        bool created = false;
        item = importeditems::BeginBitmap(doc, item, created);
        importeditems::TakePixels(item->bitmap, pixels);
        if (lossless)
            item->compressionKind = CMediaBits::kLossless;
        if (recordPath)
            item->SetFullPathName(path.GetString(), created && !IsPasteFile(path));
        if (timed)
            item->SetModTime(status.m_mtime, false);
        importeditems::FinishBitmap(item, created, target, placed, select);
        if (recordPath)
            item->CacheSourceFileForXKS(path.GetString());
        return true;
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::system_error&) {
        // No thread for the trials.
        return false;
    }
}

namespace {

// Component definitions read their custom icons through the PNG import.
bool ImportComponentIcon(CMediaBits* bits, const CString& path, const unsigned char* data, size_t length)
{
    bits->compressionKind = CMediaBits::kLossless;
    return ImportPNG(path, nullptr, bits, false, nullptr, false, data, length, true);
}

const bool gComponentIconImporterInstalled = (CPropertySymbol::s_iconImporter = &ImportComponentIcon, true);

} // namespace
