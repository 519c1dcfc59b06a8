/*
 * Turns a page frame, a library item or a finished 32-bit bit buffer into a JPEG file or into JPEG
 * bytes in memory. The export methods draw into a bit buffer, and Compress hands it to Encode,
 * which runs libjpeg in small guarded steps (create, start, one call per row, finish), all sharing
 * one JpegWrite. A bitmap's stored JPEG data bypasses drawing and compression. Size, bounds and
 * output path must be set before an export method is called.
 */
#include "ImageExport/JPEGExport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/JpegError.h"

using kestoprocore::KSPreferences;

namespace {

constexpr const char16_t* kJpegSection = u"JPEG";

// One compression: plain data for the guarded libjpeg steps.
struct JpegWrite {
    jpeg_compress_struct cinfo{};
    JpegErrorAdapter error{};
    std::FILE* file = nullptr;
    // Without a file the bytes go to memory that libjpeg allocates.
    unsigned char* memory = nullptr;
    // Starting at null and zero makes libjpeg allocate the block; pointer and size are final only
    // once the finish step has run.
    unsigned long memorySize = 0;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int quality = 50;
    bool progressive = false;
    UINT16 density = 96;
    JSAMPROW row = nullptr;
};

void JpegWriteCreate(void* context)
{
    auto* w = static_cast<JpegWrite*>(context);
    jpeg_create_compress(&w->cinfo);
}

void JpegWriteStart(void* context)
{
    auto* w = static_cast<JpegWrite*>(context);
    j_compress_ptr cinfo = &w->cinfo;
    if (w->file)
        jpeg_stdio_dest(cinfo, w->file);
    else
        jpeg_mem_dest(cinfo, &w->memory, &w->memorySize);
    cinfo->image_width = w->width;
    cinfo->image_height = w->height;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // jpeg_set_defaults picks its values from the input colour space, so that must be set first.
    // It also resets quality, scan script and density, so those must be set after it.
    jpeg_set_defaults(cinfo);
    // TRUE keeps the quantization values within the 8 bits that baseline JPEG allows, even at very
    // low quality.
    jpeg_set_quality(cinfo, w->quality, TRUE);
    if (w->progressive)
        jpeg_simple_progression(cinfo);
    cinfo->write_JFIF_header = TRUE;
    // Unit 1 declares the two densities as dots per inch.
    cinfo->density_unit = 1;
    cinfo->X_density = w->density;
    cinfo->Y_density = w->density;
    // From here on the parameters are fixed; TRUE writes complete tables, so that the stream can
    // be decoded on its own.
    jpeg_start_compress(cinfo, TRUE);
}

void JpegWriteRow(void* context)
{
    auto* w = static_cast<JpegWrite*>(context);
    // The row pointer stays the same for the whole image: Encode refills the one row before each
    // call.
    jpeg_write_scanlines(&w->cinfo, &w->row, 1);
}

void JpegWriteFinish(void* context)
{
    auto* w = static_cast<JpegWrite*>(context);
    // libjpeg raises an error here unless image_height rows were written, so this step runs only
    // after the last row succeeded.
    jpeg_finish_compress(&w->cinfo);
}

// Writes the bytes unchanged to `path` through a sibling file.
bool WriteBytes(const CString& path, const uint8_t* data, size_t size)
{
    return exporterfiles::WriteReplacing(path, [&](const CString& partial) {
        std::FILE* file = std::fopen(partial.ToUtf8().c_str(), "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(data, 1, size, file) == size;
        // fclose comes first in the condition so that the file is closed even after a short write,
        // and a failure to flush counts as a failure.
        return std::fclose(file) == 0 && written;
    });
}

} // namespace

JPEGExport::JPEGExport() : JPEGExport(50, true) {}

JPEGExport::JPEGExport(int q, bool stored) : quality(q), useStoredData(stored)
{
    background.all = 0xFFFFFFFF;
}

void JPEGExport::LoadProfile()
{
    progressive = KSPreferences::GetProfileInt(kJpegSection, u"Progressive", 0) != 0;
    resolution = KSPreferences::GetProfileInt(kJpegSection, u"DPI", 0x480000);
    size = KSPreferences::GetProfileInt(kJpegSection, u"Size", 0);
    quality = KSPreferences::GetProfileInt(kJpegSection, u"Quality", 50);
}

void JPEGExport::WriteProfile()
{
    KSPreferences::WriteProfileInt(kJpegSection, u"Progressive", progressive ? 1 : 0);
    KSPreferences::WriteProfileInt(kJpegSection, u"DPI", resolution);
    KSPreferences::WriteProfileInt(kJpegSection, u"Size", size);
    KSPreferences::WriteProfileInt(kJpegSection, u"Quality", quality);
}

bool JPEGExport::EditOptions()
{
    return kestoprocore::ui::GetMasterKestoDialogHandler()->DoExportJPEGDialog(document, this);
}

bool JPEGExport::SetOptionsFromFile(const CString&, int w, int h)
{
    // The path is not read. Quality and useStoredData keep their values.
    width = w;
    height = h;
    progressive = false;
    resolution = 0x480000;
    size = 0;
    return false;
}

int JPEGExport::JfifDensity(int32_t r)
{
    if (r <= 0)
        return 96;
    // Doubling before the division and halving after it rounds to nearest. For 72 dpi, 0x480000
    // gives 6553, then 3277 per twip; 3277 * 1440 plus one half, shifted down, is 72 again. The
    // 64-bit operands keep large resolutions from overflowing.
    const int64_t perTwip = ((int64_t{r} * 131072 / (int64_t{1440} * 65536)) + 1) >> 1;
    return static_cast<int>((perTwip * 1440 + 0x8000) >> 16);
}

bool JPEGExport::Encode(const CBitBuffer& buffer, std::FILE* file, std::vector<uint8_t>* out)
{
    JpegWrite w;
    // The error handler must be in place before the create step, which may already report through
    // it.
    w.cinfo.err = jpeg_afx_error_exception(&w.error);
    if (!JpegRunGuarded(&w.error, JpegWriteCreate, &w))
        return false;
    w.file = file;
    w.width = static_cast<JDIMENSION>(buffer.width());
    w.height = static_cast<JDIMENSION>(buffer.height());
    w.quality = std::clamp(quality, 0, 100);
    w.progressive = progressive;
    // JFIF stores the density in 16 bits, and a tiny resolution can round to 0, which is raised to
    // 1.
    w.density = static_cast<UINT16>(std::clamp(JfifDensity(resolution), 1, 65535));
    std::vector<JSAMPLE> row(static_cast<size_t>(buffer.width()) * 3);
    w.row = row.data();
    bool ok = JpegRunGuarded(&w.error, JpegWriteStart, &w);
    for (int32_t y = 0; ok && y < buffer.height(); ++y) {
        const uint32_t* pixels = buffer.Row(y);
        for (int32_t x = 0; x < buffer.width(); ++x) {
            // A pixel is one word with red above green above blue: 0x00336699 becomes the bytes
            // 33, 66, 99 (hex). The top byte is dropped.
            row[static_cast<size_t>(x) * 3] = static_cast<JSAMPLE>((pixels[x] >> 16) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>((pixels[x] >> 8) & 0xFF);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(pixels[x] & 0xFF);
        }
        ok = JpegRunGuarded(&w.error, JpegWriteRow, &w);
    }
    ok = ok && JpegRunGuarded(&w.error, JpegWriteFinish, &w);
    // Reached after success and after a failed step alike. It leaves the memory destination's
    // block alone, so the bytes can still be copied out below.
    jpeg_destroy_compress(&w.cinfo);
    if (ok && out)
        out->assign(w.memory, w.memory + w.memorySize);
    std::free(w.memory);
    return ok;
}

bool JPEGExport::Compress(const CBitBuffer& buffer, const CString& path)
{
    // Encode reads each row as 32-bit words, so other depths are turned away here.
    if (!buffer.BitsValid() || buffer.depth() != 32)
        return false;
    return exporterfiles::WriteReplacing(path, [&](const CString& partial) {
        std::FILE* file = std::fopen(partial.ToUtf8().c_str(), "wb");
        if (!file)
            return false;
        const bool encoded = Encode(buffer, file, nullptr);
        return std::fclose(file) == 0 && encoded;
    });
}

bool JPEGExport::ExportImage(CDocumentPage* page, int frame, bool)
{
    CPicPage* timeline = page ? page->GetContent() : nullptr;
    if (!timeline)
        return false;
    // Without a document the background set earlier stays in use.
    if (document)
        background = exportrender::BackgroundOf(document);
    const int w = std::max(width, 2);
    const int h = std::max(height, 2);
    if (w > kMaxSide || h > kMaxSide) {
        exporterfiles::ShowBitmapTooLarge();
        return false;
    }
    CBitBuffer buffer;
    if (!buffer.CreateBits(w, h))
        AfxThrowMemoryException();
    if (IStagePlayer* player = exportrender::PlayerOf(document)) {
        // The stage player draws in twips, 20 to a pixel, so a width of 550 maps to 11000; the
        // direct drawing below maps to plain pixels.
        const SRECT pixels{0, w * 20, 0, h * 20};
        MATRIX matrix;
        MatrixMap(&exportBounds, &pixels, &matrix);
        player->DrawPage(timeline, &matrix, &buffer, background, frame, true);
    } else {
        const SRECT pixels{0, w, 0, h};
        MATRIX matrix;
        MatrixMap(&exportBounds, &pixels, &matrix);
        exportrender::Draw(buffer, timeline, nullptr, frame, {&matrix}, background, true);
    }
    return Compress(buffer, outputPath);
}

bool JPEGExport::ExportFromLibrary(CPicObj* item)
{
    if (!item)
        return false;
    auto* instance = item->IsPicBitmap() ? static_cast<CPicBitmap*>(item) : nullptr;
    CMediaBits* bits = instance ? instance->GetBits() : nullptr;
    if (bits && useStoredData) {
        // The reference keeps the media bits alive while their data is written. It is given back
        // on every way out, including an exception. Size, quality and background have no effect on
        // this route.
        bits->AddRef();
        if (bits->jpegData && bits->jpegDataLength > 0) {
            bool written = false;
            try {
                written = WriteBytes(outputPath, bits->jpegData.get(), static_cast<size_t>(bits->jpegDataLength));
            } catch (...) {
                bits->Release();
                throw;
            }
            bits->Release();
            return written;
        }
        bits->Release();
    }
    background = exportrender::BackgroundOf(document);
    // Unlike ExportImage, this does not raise small sizes to 2: anything below 1 is refused.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        exporterfiles::ShowBitmapTooLarge();
        return false;
    }
    CBitBuffer buffer;
    if (!buffer.CreateBits(width, height))
        AfxThrowMemoryException();
    const SRECT pixels{0, width, 0, height};
    MATRIX matrix;
    MatrixMap(&exportBounds, &pixels, &matrix);
    exportrender::Draw(buffer, nullptr, item, 0, {&matrix}, background, true);
    return Compress(buffer, outputPath);
}

bool JPEGExport::ExportFromBitBuffer(CBitBuffer* buffer, const CString& path)
{
    // JPEG has no alpha channel, so a buffer with alpha is refused rather than flattened.
    if (!buffer || !buffer->BitsValid() || buffer->depth() != 32 || buffer->HasAlpha())
        return false;
    return Compress(*buffer, path);
}

bool JPEGExport::EncodeBitBuffer(CBitBuffer* buffer, std::vector<uint8_t>& out)
{
    // Cleared before the checks, so a refused buffer leaves no old bytes behind.
    out.clear();
    if (!buffer || !buffer->BitsValid() || buffer->depth() != 32 || buffer->HasAlpha())
        return false;
    if (!Encode(*buffer, nullptr, &out)) {
        out.clear();
        return false;
    }
    return true;
}
