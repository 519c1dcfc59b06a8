/*
 * Draws a page frame, a placed instance or a library item into a bit buffer and encodes it with
 * libpng, to a file or to memory. The drawing methods choose colour type and fill from the depth
 * setting, then convert the premultiplied pixels to a palette or to straight alpha before writing.
 * Finished buffers skip the drawing, and their own depth and alpha flag decide the format. Every
 * route meets in Encode, which fills a plain PngWrite and runs WriteStep under the guard, with a
 * PngSink receiving the bytes. Exports that draw need bounds and output path set beforehand.
 */
#include "ImageExport/PNGExport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "Geometry/GraphicEffectList.h"
#include "ImageExport/PngRun_p.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "ColorReduction/BitBufferColorConversion.h"
#include "Utility/CStringZ.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

using kestoprocore::KSPreferences;

namespace {

constexpr const char16_t* kPngSection = u"PNG";

// Where the encoded bytes go: a C file or a growing block of memory. Plain
// data: the write callback runs inside libpng.
struct PngSink {
    // A file takes precedence over memory. Whoever declares the sink closes the file or releases
    // the block with free; size never exceeds capacity.
    std::FILE* file = nullptr;
    uint8_t* memory = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

void WritePNGFunc(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->file) {
        // png_error does not return, so a short write ends the encoding here.
        if (std::fwrite(data, 1, length, sink->file) != length)
            png_error(png, "the PNG file cannot be written");
        return;
    }
    if (sink->size + length > sink->capacity) {
        // Doubling keeps the number of reallocations low, and the second value covers a chunk
        // larger than that. An empty sink given 8 bytes gets 4104; one of 4104 holding 4100 and
        // given 8192 gets 16388, not 8208.
        size_t capacity = std::max<size_t>(sink->capacity * 2, sink->size + length + 4096);
        auto* grown = static_cast<uint8_t*>(std::realloc(sink->memory, capacity));
        // After a failed realloc the old block is still valid and still in the sink, so the owner
        // can free it.
        if (!grown)
            png_error(png, "out of memory");
        sink->memory = grown;
        sink->capacity = capacity;
    }
    std::memcpy(sink->memory + sink->size, data, length);
    sink->size += length;
}

void FlushPNGFunc(png_structp png)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->file)
        std::fflush(sink->file);
}

// One image to write: plain data for the guarded step.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSink* sink = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int interlace = PNG_INTERLACE_NONE;
    int filter = 0;
    // 32-bit rows whose fourth byte is dropped.
    bool dropFiller = false;
    png_color palette[256]{};
    int paletteCount = 0;
    png_byte alphas[256]{};
    int alphaCount = 0;
    // Borrowed: Encode owns the pointer array and the buffer owns the pixels, and both must
    // outlive the guarded step.
    png_bytepp rows = nullptr;
};

void WriteStep(void* context)
{
    auto* w = static_cast<PngWrite*>(context);
    // Nothing with a destructor is declared in this function, so leaving it early through a libpng
    // error skips no cleanup. The structs and the row array belong to Encode.
    png_set_write_fn(w->png, w->sink, WritePNGFunc, FlushPNGFunc);
    png_set_IHDR(w->png, w->info, w->width, w->height, 8, w->colorType, w->interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (w->colorType == PNG_COLOR_TYPE_PALETTE) {
        // libpng rejects an empty palette, so a buffer without a table still gets one entry, the
        // zeroed black one.
        png_set_PLTE(w->png, w->info, w->palette, std::max(w->paletteCount, 1));
        if (w->alphaCount > 0)
            png_set_tRNS(w->png, w->info, w->alphas, w->alphaCount, nullptr);
    }
    // Palette and transparency must be set before this call, since it writes all the chunks that
    // precede the pixels.
    png_write_info(w->png, w->info);
    // 0 leaves the choice of row filter to libpng, 1 to 4 force one filter, 5 lets it choose among
    // all of them for each row, and any other value turns filtering off.
    switch (w->filter) {
    case 0: break;
    case 1: png_set_filter(w->png, 0, PNG_FILTER_SUB); break;
    case 2: png_set_filter(w->png, 0, PNG_FILTER_UP); break;
    case 3: png_set_filter(w->png, 0, PNG_FILTER_AVG); break;
    case 4: png_set_filter(w->png, 0, PNG_FILTER_PAETH); break;
    case 5: png_set_filter(w->png, 0, PNG_ALL_FILTERS); break;
    default: png_set_filter(w->png, 0, PNG_FILTER_NONE); break;
    }
    // The header announces three channels while the rows hold four bytes per pixel; this makes
    // libpng skip the last one. It depends on the colour type set above.
    if (w->dropFiller)
        png_set_filler(w->png, 0, PNG_FILLER_AFTER);
    // The rows hold blue first and PNG wants red first. Palette indices are not affected.
    png_set_bgr(w->png);
    // Takes the whole image at once, which lets libpng make the seven passes of an interlaced
    // image itself.
    png_write_image(w->png, w->rows);
    png_write_end(w->png, nullptr);
}

struct PngWriteStructs {
    PngWrite write;
    // Covers every return from Encode, including the one where the info struct could not be
    // created, and an exception while the row array is built.
    ~PngWriteStructs()
    {
        if (write.png)
            png_destroy_write_struct(&write.png, write.info ? &write.info : nullptr);
    }
};

// Encodes the buffer with the colour type: a palette buffer takes its
// table (tRNS with `transparency` when an entry is not opaque).
bool Encode(const CBitBuffer& buffer, int colorType, int interlace, int filter, bool transparency, PngSink& sink)
{
    if (!buffer.BitsValid())
        return false;
    PngWriteStructs structs;
    PngWrite& w = structs.write;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorJump, PngIgnoreWarning);
    if (!w.png)
        return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info)
        return false;
    w.sink = &sink;
    w.width = static_cast<png_uint_32>(buffer.width());
    w.height = static_cast<png_uint_32>(buffer.height());
    w.colorType = colorType;
    // Only the value 1 interlaces; any other setting writes the rows in plain order.
    w.interlace = interlace == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    w.filter = filter;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        if (buffer.depth() != 8)
            return false;
        const SColorTable* table = buffer.ColorTable();
        // Without a table the count is 0, and WriteStep then supplies the single black entry.
        w.paletteCount = table ? std::clamp(table->n, 0, 256) : 0;
        bool clear = false;
        for (int i = 0; i < w.paletteCount; ++i) {
            const SRGB c = table->colors[i];
            w.palette[i].red = c.rgb.red;
            w.palette[i].green = c.rgb.green;
            w.palette[i].blue = c.rgb.blue;
            w.alphas[i] = c.rgb.alpha;
            clear = clear || c.rgb.alpha < 255;
        }
        // The alphas are written for all entries or for none. Alphas of 255, 0, 255 give a count
        // of 3 when transparency is asked for; a fully opaque table gives 0 and no tRNS chunk.
        w.alphaCount = transparency && clear ? w.paletteCount : 0;
    } else {
        if (buffer.depth() != 32)
            return false;
        // Every other colour type that arrives here is written without alpha, so the fourth byte
        // of each pixel is dropped.
        w.dropFiller = colorType != PNG_COLOR_TYPE_RGB_ALPHA;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(buffer.height()));
    // libpng asks for writable row pointers, but it applies its transformations to its own copy of
    // a row, so the const buffer is not changed.
    for (int32_t y = 0; y < buffer.height(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(buffer.Row8(y));
    w.rows = rows.data();
    return PngRunGuarded(w.png, WriteStep, &w);
}

// Writes the buffer to `path` through a sibling file.
bool WriteFile(const CString& path, const CBitBuffer& buffer, int colorType, int interlace, int filter,
               bool transparency)
{
    return exporterfiles::WriteReplacing(path, [&](const CString& partial) {
        PngSink sink;
        sink.file = std::fopen(partial.ToUtf8().c_str(), "wb");
        if (!sink.file)
            return false;
        const bool encoded = Encode(buffer, colorType, interlace, filter, transparency, sink);
        // Closed before the results are combined, so the file is released after a failed encoding
        // too, and a late write error makes the export fail.
        const bool closed = std::fclose(sink.file) == 0;
        return encoded && closed;
    });
}

// Copies w by h 32-bit pixels of rows `stride` bytes apart into `to`, their
// top-left pixel at (x, y) there; what falls outside `to` is left out.
void CopyPixelRows(const uint8_t* from, int stride, int x, int y, int w, int h, uint8_t* to, int toStride, int toWidth,
                   int toHeight)
{
    // Clipping moves the source start along with the target. With x = -3, w = 10 and a wide
    // target, left is 0 and right is 7: seven pixels are copied, starting at source pixel 3. Rows
    // are clipped the same way by the loop limits.
    const int left = std::max(0, x), right = std::min(toWidth, x + w);
    if (!from || !to || right <= left)
        return;
    for (int row = std::max(0, y); row < std::min(toHeight, y + h); ++row)
        std::memcpy(to + static_cast<size_t>(row) * static_cast<size_t>(toStride) + static_cast<size_t>(left) * 4,
                    from + static_cast<size_t>(row - y) * static_cast<size_t>(stride) + static_cast<size_t>(left - x) * 4,
                    static_cast<size_t>(right - left) * 4);
}

// The instance's filters run over the frame as drawn, as the stage shows
// them; the image's rectangle already holds what they add, so the filtered
// pixels are put back in place within it.
void ApplyFilters(const CObList* filters, CBitBuffer& buffer)
{
    // The filters work on a bitmap of their own, so the frame is copied out, filtered and copied
    // back.
    auto image = std::make_unique<SBitmap>();
    if (!image->Create(SBitmapCore::format32, buffer.width(), buffer.height(), nullptr))
        AfxThrowMemoryException();
    image->transparent = true;
    uint8_t* bits = buffer.LockBits();
    CopyPixelRows(bits, buffer.rowBytes(), 0, 0, buffer.width(), buffer.height(), image->bits, image->rowBytes,
                  image->width, image->height);
    // The call can put another bitmap into `image`, of another size and position, so bits, size
    // and frame are read from it again below.
    GraphicEffectInstance::ApplySurfaceFilters(filters, image);
    // The filtered image need not cover the whole buffer; without clearing, the unfiltered frame
    // would show around it.
    std::memset(bits, 0, static_cast<size_t>(buffer.rowBytes()) * static_cast<size_t>(buffer.height()));
    // The frame is in twips. An xmin of -100 puts the image 5 pixels left of the buffer, and the
    // copy leaves those columns out.
    CopyPixelRows(image->bits, image->rowBytes, image->frame.xmin / 20, image->frame.ymin / 20, image->width,
                  image->height, bits, buffer.rowBytes(), buffer.width(), buffer.height());
    buffer.UnlockBits();
}

} // namespace

PNGExport::PNGExport()
{
    // All four channels at 255, opaque white, until a profile, a dialog or the document's
    // background replaces it.
    background.all = 0xFFFFFFFF;
}

void PNGExport::LoadProfile()
{
    depthFormat = KSPreferences::GetProfileInt(kPngSection, u"DepthFormat", kDepth32);
    smooth = KSPreferences::GetProfileInt(kPngSection, u"Smooth", 1) != 0;
    dither = KSPreferences::GetProfileInt(kPngSection, u"Dither", 0) != 0;
    // Each channel is stored as its own number, and the cast keeps the low 8 bits: a stored 256
    // would load as 0.
    background.rgb.blue = static_cast<uint8_t>(KSPreferences::GetProfileInt(kPngSection, u"BackgroundColorB", 255));
    background.rgb.green = static_cast<uint8_t>(KSPreferences::GetProfileInt(kPngSection, u"BackgroundColorG", 255));
    background.rgb.red = static_cast<uint8_t>(KSPreferences::GetProfileInt(kPngSection, u"BackgroundColorR", 255));
    background.rgb.alpha = static_cast<uint8_t>(KSPreferences::GetProfileInt(kPngSection, u"BackgroundColorA", 255));
    resolution = KSPreferences::GetProfileInt(kPngSection, u"DPI", 0x480000);
    // 6 is libpng's value for RGB with alpha. ExportImage sets the colour type again from the
    // three known depths, so the loaded one counts only for another depth value.
    colorType = KSPreferences::GetProfileInt(kPngSection, u"ColorType", 6);
    interlaceType = KSPreferences::GetProfileInt(kPngSection, u"InterlaceType", 0);
    filterType = KSPreferences::GetProfileInt(kPngSection, u"FilterType", 0);
    size = KSPreferences::GetProfileInt(kPngSection, u"Size", 0);
    backgroundType = KSPreferences::GetProfileInt(kPngSection, u"BackgroundType", 0);
}

void PNGExport::WriteProfile()
{
    // Keys must match those in LoadProfile. Width and height are not kept.
    KSPreferences::WriteProfileInt(kPngSection, u"DepthFormat", depthFormat);
    KSPreferences::WriteProfileInt(kPngSection, u"Smooth", smooth ? 1 : 0);
    KSPreferences::WriteProfileInt(kPngSection, u"Dither", dither ? 1 : 0);
    KSPreferences::WriteProfileInt(kPngSection, u"BackgroundColorB", background.rgb.blue);
    KSPreferences::WriteProfileInt(kPngSection, u"BackgroundColorG", background.rgb.green);
    KSPreferences::WriteProfileInt(kPngSection, u"BackgroundColorR", background.rgb.red);
    KSPreferences::WriteProfileInt(kPngSection, u"BackgroundColorA", background.rgb.alpha);
    KSPreferences::WriteProfileInt(kPngSection, u"DPI", resolution);
    KSPreferences::WriteProfileInt(kPngSection, u"ColorType", colorType);
    KSPreferences::WriteProfileInt(kPngSection, u"InterlaceType", interlaceType);
    KSPreferences::WriteProfileInt(kPngSection, u"FilterType", filterType);
    KSPreferences::WriteProfileInt(kPngSection, u"Size", size);
    KSPreferences::WriteProfileInt(kPngSection, u"BackgroundType", backgroundType);
}

bool PNGExport::EditOptions()
{
    return kestoprocore::ui::GetMasterKestoDialogHandler()->DoExportPNGDialog(document, this);
}

bool PNGExport::UseAlphaChannel()
{
    // The 32-bit format has alpha whatever the background is. The 8-bit format has it only when
    // the background is not fully opaque, the same test ExportImage uses, and 24-bit never has it.
    if (depthFormat == kDepth32)
        return true;
    return depthFormat == kDepth8 && background.rgb.alpha < 255;
}

bool PNGExport::SetOptionsFromFile(const CString&, int w, int h)
{
    // The path is not read. With backgroundType 0, ExportImage replaces the white set here by the
    // document's background.
    width = w;
    height = h;
    depthFormat = kDepth32;
    smooth = true;
    dither = false;
    resolution = 0x480000;
    colorType = 6;
    interlaceType = 0;
    filterType = 0;
    size = 0;
    backgroundType = 0;
    background.all = 0xFFFFFFFF;
    return false;
}

CString PNGExport::FramePath(int frame) const
{
    CPicPage* content = singlePage ? singlePage->GetContent() : nullptr;
    // Numbering is only for content of two or more frames; a single frame, or no page at all,
    // keeps the path as given.
    if (!content || content->GetNumFrames(true) < 2)
        return outputPath;
    // The number goes in front of the extension and counts from 1: frame 0 of "walk.png" becomes
    // "walk0001.png". A path whose only dot is its first character is treated as having no
    // extension.
    const int dot = outputPath.ReverseFind(u'.');
    const CString base = dot >= 1 ? outputPath.Left(dot) : outputPath;
    const CString extension = dot >= 1 ? outputPath.Mid(dot) : CString();
    CString number;
    number.Format(u"%04d", frame + 1);
    CStringZ name;
    name.ReplaceInString("$$$/IDS_IMPORTEXPORT_FILEPATH=@0@1@2", base, number, extension);
    return name;
}

bool PNGExport::ExportImage(CDocumentPage* page, int frame, bool shrink)
{
    CPicPage* timeline = page ? page->GetContent() : nullptr;
    if (!timeline)
        return false;
    // Any other background type keeps the colour already set in the options.
    if (backgroundType == 0)
        background = exportrender::BackgroundOf(document);
    // A side of 0 is taken from the content's bounds, in twips: 11000 becomes 550 pixels. The
    // result is stored in the member, so later calls on this object use it too. Empty bounds leave
    // the 0, which is raised to 2 below.
    if (width == 0 || height == 0) {
        CPicBounds bounds;
        timeline->GetBounds(&bounds, false, false);
        if (!bounds.IsEmpty()) {
            if (width == 0)
                width = static_cast<int>((int64_t{bounds.m_rect.xmax} - bounds.m_rect.xmin) / 20);
            if (height == 0)
                height = static_cast<int>((int64_t{bounds.m_rect.ymax} - bounds.m_rect.ymin) / 20);
        }
    }
    const int w = std::max(width, 2);
    const int h = std::max(height, 2);
    if (w > kMaxSide || h > kMaxSide) {
        exporterfiles::ShowBitmapTooLarge();
        return false;
    }
    bool alpha = false;
    // This overwrites the colorType setting, so that the file format follows the depth. An unknown
    // depth keeps the setting and goes without alpha.
    switch (depthFormat) {
    case kDepth32: colorType = PNG_COLOR_TYPE_RGB_ALPHA; alpha = true; break;
    case kDepth24: colorType = PNG_COLOR_TYPE_RGB; break;
    case kDepth8:
        colorType = PNG_COLOR_TYPE_PALETTE;
        alpha = background.rgb.alpha < 255;
        break;
    default: break;
    }
    CBitBuffer buffer;
    if (!buffer.CreateBits(w, h))
        AfxThrowMemoryException();
    SRGB fill = background;
    // A 32-bit image starts fully transparent, so the background does not appear in it. The 8-bit
    // format keeps the background as its fill, even when that is partly transparent.
    if (alpha && depthFormat == kDepth32)
        fill.all = 0;
    MATRIX placement;
    MatrixIdentity(&placement);
    if (object)
        object->GetMatrix(&placement);
    // The extra matrix is applied after the instance's own. Without an instance, `placement` ends
    // up as the extra matrix alone.
    if (extraMatrix) {
        MATRIX both;
        MatrixConcat(&placement, extraMatrix, &both);
        placement = both;
    }
    if (IStagePlayer* player = exportrender::PlayerOf(document)) {
        // The player's target is measured in twips, 20 to a pixel; the branch without a player
        // maps to pixels.
        const SRECT pixels{0, w * 20, 0, h * 20};
        MATRIX matrix;
        MatrixMap(&exportBounds, &pixels, &matrix);
        if (object) {
            // The instance draws itself as the stage shows it, its own
            // matrix, filters and 3D placement included: only the extra
            // matrix goes in front of the export's mapping.
            if (extraMatrix) {
                MATRIX both;
                MatrixConcat(extraMatrix, &matrix, &both);
                matrix = both;
            }
            // A negative frame would turn into a huge unsigned number, so it is raised to 0.
            player->DrawObjectFrame(object, static_cast<unsigned long>(std::max(0, frame)), matrix, &buffer, fill,
                                    smooth);
        } else {
            // There is no instance in this branch, so without an extra matrix `placement` is the
            // identity and can be left out.
            if (extraMatrix) {
                MATRIX both;
                MatrixConcat(&placement, &matrix, &both);
                matrix = both;
            }
            player->DrawPage(timeline, &matrix, &buffer, fill, frame, dither);
        }
    } else {
        const SRECT pixels{0, w, 0, h};
        MATRIX toPixels;
        MatrixMap(&exportBounds, &pixels, &toPixels);
        MATRIX shrinking;
        MatrixIdentity(&shrinking);
        const int64_t boundsWidth = int64_t{exportBounds.xmax} - exportBounds.xmin;
        const int64_t boundsHeight = int64_t{exportBounds.ymax} - exportBounds.ymin;
        // Scales the drawing so that it ends one pixel (20 twips) short. For bounds 11000 wide the
        // factor is 10980 * 65536 / 11000 = 65416, just under 1.0 in 16.16. Bounds of 20 twips or
        // less keep the identity, since the factor would become zero or negative.
        if (shrink && boundsWidth > 20 && boundsHeight > 20) {
            shrinking.a = static_cast<SFIXED>((boundsWidth - 20) * 65536 / boundsWidth);
            shrinking.d = static_cast<SFIXED>((boundsHeight - 20) * 65536 / boundsHeight);
        }
        exportrender::Draw(buffer, timeline, nullptr, frame,
                           {shrink ? &shrinking : nullptr, &toPixels, object || extraMatrix ? &placement : nullptr},
                           fill, smooth);
        GraphicEffectInstance* effects = object ? object->GetGraphicEffect() : nullptr;
        // Only this branch needs the step, because the player already draws an instance with its
        // filters. It must come before the pixels are converted or their alpha is made straight.
        if (effects && HasGraphicEffect(effects->GetFilters(), false))
            ApplyFilters(effects->GetFilters(), buffer);
    }
    buffer.SetHasAlpha(alpha);
    // Encode accepts a palette image only from an 8-bit buffer, so the drawn pixels are converted
    // in place first.
    if (depthFormat == kDepth8) {
        if (!BitBufferColorConversion::ConvertBitBuffer(buffer, 8, background,
                                                        BitBufferColorConversion::kDitherFloydSteinberg))
            return false;
    } else if (alpha) {
        // Drawing leaves premultiplied colours and PNG stores straight ones: half-transparent red
        // goes from red 128, alpha 128 to red 255, alpha 128.
        exportrender::Unpremultiply(buffer);
    }
    return WriteFile(outputPath, buffer, colorType, interlaceType, filterType, true);
}

bool PNGExport::ExportFromLibrary(CPicObj* item)
{
    if (!item)
        return false;
    background = exportrender::BackgroundOf(document);
    // Pixels per twip in 16.16. 4369 stands for 96 dpi, or 15 twips to a pixel, and is used when
    // no resolution is set; 72 dpi gives 3277.
    const int32_t f = resolution <= 0 ? 4369 : static_cast<int32_t>(((int64_t{resolution} * 131072 / (1440 * 65536)) + 1) >> 1);
    const int64_t boundsWidth = int64_t{exportBounds.xmax} - exportBounds.xmin;
    const int64_t boundsHeight = int64_t{exportBounds.ymax} - exportBounds.ymin;
    // The size comes from bounds and resolution, not from the width and height options. At 72 dpi,
    // 2000 twips give 3277 * 2000 plus one half, shifted down: 100 pixels.
    const int64_t w = (f * boundsWidth + 0x8000) >> 16;
    const int64_t h = (f * boundsHeight + 0x8000) >> 16;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        exporterfiles::ShowBitmapTooLarge();
        return false;
    }
    bool alpha = false;
    // A local copy, so this export leaves the colorType setting as it was, unlike ExportImage.
    int type = colorType;
    switch (depthFormat) {
    case kDepth32: type = PNG_COLOR_TYPE_RGB_ALPHA; alpha = true; break;
    case kDepth24: type = PNG_COLOR_TYPE_RGB; break;
    case kDepth8: type = PNG_COLOR_TYPE_PALETTE; break;
    default: break;
    }
    CBitBuffer buffer;
    if (!buffer.CreateBits(static_cast<int32_t>(w), static_cast<int32_t>(h)))
        AfxThrowMemoryException();
    const SRECT pixels{0, static_cast<SCOORD>(w), 0, static_cast<SCOORD>(h)};
    MATRIX toPixels;
    MatrixMap(&exportBounds, &pixels, &toPixels);
    SRGB fill = background;
    if (alpha)
        fill.all = 0;
    exportrender::Draw(buffer, nullptr, item, 0, {&toPixels}, fill, smooth);
    buffer.SetHasAlpha(alpha);
    if (depthFormat == kDepth8) {
        // The bit buffer's default table: the standard colours.
        SColorTable standard{};
        // Library items use this fixed table rather than one made from the picture, and the file
        // is written without palette transparency.
        SetStandardColors(&standard);
        CBitBuffer indexed;
        if (!indexed.CreateBits(buffer.width(), buffer.height(), 8, &standard))
            AfxThrowMemoryException();
        BitBufferColorConversion::ConvertBitBuffer(buffer, indexed,
                                                   dither ? BitBufferColorConversion::kDitherFloydSteinberg
                                                          : BitBufferColorConversion::kDitherNone);
        return WriteFile(outputPath, indexed, type, interlaceType, filterType, false);
    }
    if (alpha)
        exportrender::Unpremultiply(buffer);
    return WriteFile(outputPath, buffer, type, interlaceType, filterType, false);
}

namespace {

// Encodes a rendered buffer as its depth asks (8-bit palette, 24-bit, or
// 32-bit with straight alpha, the buffer premultiplied again afterwards)
// through `write`, given the colour type and whether the palette keeps
// its transparency.
bool EncodeRendered(CBitBuffer& buffer, const std::function<bool(int colorType, bool transparency)>& write)
{
    // Refuses a buffer without pixels before any callback runs, so no file is started for it.
    if (!buffer.BitsValid() || (buffer.width() == 0 && buffer.height() == 0))
        return false;
    if (buffer.depth() == 8)
        return write(PNG_COLOR_TYPE_PALETTE, true);
    if (buffer.depth() != 32)
        return false;
    // The transparency flag matters only for a palette, so the two 32-bit cases pass false.
    if (!buffer.HasAlpha())
        return write(PNG_COLOR_TYPE_RGB, false);
    // Works on the caller's own pixels to avoid a copy, so they must be premultiplied again even
    // when `write` throws.
    exportrender::Unpremultiply(buffer);
    bool written = false;
    try {
        written = write(PNG_COLOR_TYPE_RGB_ALPHA, false);
    } catch (...) {
        exportrender::Premultiply(buffer);
        throw;
    }
    exportrender::Premultiply(buffer);
    return written;
}

} // namespace

bool PNGExport::ExportFromBitBuffer(CBitBuffer* buffer, const CString& path)
{
    // The depth setting is not used here, as the buffer decides the format; interlacing and filter
    // still come from the options.
    if (!buffer || path.IsEmpty())
        return false;
    return EncodeRendered(*buffer, [&](int colorType, bool transparency) {
        return WriteFile(path, *buffer, colorType, interlaceType, filterType, transparency);
    });
}

bool PNGExport::EncodeBitBuffer(CBitBuffer* buffer, std::vector<uint8_t>& out)
{
    out.clear();
    if (!buffer)
        return false;
    return EncodeRendered(*buffer, [&](int colorType, bool transparency) {
        PngSink sink;
        const bool encoded = Encode(*buffer, colorType, interlaceType, filterType, transparency, sink);
        if (encoded)
            out.assign(sink.memory, sink.memory + sink.size);
        // The sink's block may exist after a failed encoding too, so it is freed in both cases;
        // free accepts null if nothing was written.
        std::free(sink.memory);
        return encoded;
    });
}

bool PNGExport::WriteToMemory(const CBitBuffer& buffer, std::vector<uint8_t>& out)
{
    out.clear();
    // The alpha flag is not checked: the fourth byte of each pixel is taken as alpha.
    if (!buffer.BitsValid() || buffer.depth() != 32)
        return false;
    // The buffer is const here, so the alpha is made straight in a copy instead of in place and
    // back.
    CBitBuffer straight;
    if (!straight.CreateBits(buffer.width(), buffer.height()))
        return false;
    // Copied row by row, so the two buffers need not have the same row stride.
    for (int32_t y = 0; y < buffer.height(); ++y)
        std::memcpy(straight.Row(y), buffer.Row(y), static_cast<size_t>(buffer.width()) * 4);
    exportrender::Unpremultiply(straight);
    PngSink sink;
    // Fixed settings, no interlacing and libpng's own filter choice, so the result does not depend
    // on the export options.
    const bool encoded = Encode(straight, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, false, sink);
    if (encoded)
        out.assign(sink.memory, sink.memory + sink.size);
    std::free(sink.memory);
    return encoded;
}
