/*
 * Implements the bitmap item of the library: its record, its pixel content, JPEG decoding, pixel
 * effects, undo of its settings and the upkeep of its uses. The record has to be read before the
 * content, because jpegDataLength decides whether the content is JPEG data with bounds or a bitmap
 * record. ParseJPEG decodes the held JPEG data into `bitmap`, and the compressed bytes stay for
 * saving. Placed instances are found through CPicBitmap::s_BitmapObjects, and fills by walking
 * pages and symbols. Such a fill holds a counted reference to the item and a pointer to its
 * bitmap, which must change together.
 */
#include "ObjectStore/MediaBits.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Geometry/Shape.h"
#include "Geometry/ShapeRecords.h"
#include "Geometry/ShapeXKS.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaInstances_p.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "History/Undo.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaText_p.h"
#include "Utility/Localizer.h"
#include "XKS/XKSIOFile.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "playerengine/JpegError.h"

IMPLEMENT_SERIAL(CMediaBits, CMediaElem, 1)

namespace {

// Target versions 5 to 9 store schema 3 and versions from 10 store schema 4, which adds the
// deblocking byte.
constexpr KsaSchemaVersion kMediaBitsSchemas[] = {{3, 5}, {4, 10}};

using mediatext::WithValues;

std::u16string Decimal(long long value)
{
    CString text;
    text.Format(u"%lld", value);
    return text.Str();
}

// ----- JPEG decoding ------------------------------------------------------

// The resolution found in an APP13 block of the JPEG being decoded; 0 for
// none. Set to 0 before every header read.
int64_t gDefaultResolution = 0;

struct MbitsSource
{
    // Has to stay the first member: the callbacks get a pointer to it from libjpeg and cast that
    // to MbitsSource.
    jpeg_source_mgr pub;
    JOCTET endOfImage[2];
};

void mbits_init_source(j_decompress_ptr) {}

// The whole stream is handed over at once, so a call here means the data ran out. Supplying an
// end-of-image marker lets a truncated picture finish with the rows it has.
boolean mbits_fill_input_buffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<MbitsSource*>(cinfo->src);
    src->endOfImage[0] = 0xFF;
    src->endOfImage[1] = JPEG_EOI;
    src->pub.next_input_byte = src->endOfImage;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

// Looks for the resolution resource ("8BIM", id 0x03ED) in the first
// `count` bytes of an APP13 marker's payload.
void ScanApp13(const JOCTET* data, size_t count)
{
    // Steps over the zero-terminated text at the start of the payload. Without a zero byte `at`
    // ends up past `count`, and the search below does not run.
    size_t at = 0;
    while (at < count && data[at] != 0)
        ++at;
    ++at;  // the text's terminator
    static const uint8_t kPattern[12] = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 0x10};
    // A match needs 16 bytes: the 12 of the pattern and the 4 of the value behind it.
    for (; at + 16 <= count; ++at) {
        if (std::memcmp(data + at, kPattern, sizeof kPattern) != 0)
            continue;
        const JOCTET* v = data + at + 12;
        // The value is big-endian 16.16 fixed point and is rounded to a whole number: 0x00480000
        // gives 72, 0x00488000 gives 73.
        const uint64_t fixed = uint64_t{v[0]} << 24 | uint64_t{v[1]} << 16 | uint64_t{v[2]} << 8 | v[3];
        const uint64_t resolution = (fixed + 0x8000) >> 16;
        // A value out of range is ignored, and the search still ends at this first match.
        if (resolution >= 1 && resolution <= 3750)
            gDefaultResolution = static_cast<int64_t>(resolution);
        return;
    }
}

void mbits_skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* src = reinterpret_cast<MbitsSource*>(cinfo->src);
    const size_t want = static_cast<size_t>(count);
    // While libjpeg skips a marker, unread_marker still names it, and the payload lies unread in
    // the buffer. The scan therefore has to come before the pointer moves on, and is limited to
    // the bytes really present.
    if (cinfo->unread_marker == JPEG_APP0 + 13)
        ScanApp13(src->pub.next_input_byte, std::min(want, src->pub.bytes_in_buffer));
    // A skip beyond the data ends the stream with the end-of-image marker instead of moving the
    // pointer past the buffer.
    if (want > src->pub.bytes_in_buffer) {
        mbits_fill_input_buffer(cinfo);
        return;
    }
    src->pub.next_input_byte += want;
    src->pub.bytes_in_buffer -= want;
}

void mbits_term_source(j_decompress_ptr) {}

// The decoder's state. Guarded steps run libjpeg only; nothing here has a
// destructor.
struct JpegDecode
{
    jpeg_decompress_struct cinfo;
    JpegErrorAdapter error;
    MbitsSource source;
    // Points into the row buffer of ParseJPEG, which sets it before the first StepReadRow.
    JSAMPROW row = nullptr;
    JDIMENSION rowsRead = 0;
};

// This step and the ones below take their state through a void pointer, the form that
// JpegRunGuarded calls.
void StepCreate(void* context)
{
    auto* d = static_cast<JpegDecode*>(context);
    jpeg_create_decompress(&d->cinfo);
}

void StepReadHeader(void* context)
{
    auto* d = static_cast<JpegDecode*>(context);
    jpeg_read_header(&d->cinfo, TRUE);
}

void StepStart(void* context)
{
    auto* d = static_cast<JpegDecode*>(context);
    jpeg_start_decompress(&d->cinfo);
}

void StepReadRow(void* context)
{
    auto* d = static_cast<JpegDecode*>(context);
    d->rowsRead = jpeg_read_scanlines(&d->cinfo, &d->row, 1);
}

void StepFinish(void* context)
{
    auto* d = static_cast<JpegDecode*>(context);
    jpeg_finish_decompress(&d->cinfo);
}

// The byte stream of a content file.
class XksFileRecordIO : public SBitmapRecordIO
{
public:
    explicit XksFileRecordIO(CXksIoFile& file) : m_file(file) {}
    bool Read(void* buffer, size_t count) override
    {
        // A short read counts as failure. The size test comes first because the cast would cut a
        // larger count to 32 bits.
        return count <= UINT32_MAX && m_file.Read(buffer, static_cast<unsigned>(count)) == count;
    }
    bool Write(const void* buffer, size_t count) override
    {
        return count <= UINT32_MAX && m_file.Write(buffer, static_cast<unsigned>(count));
    }

private:
    CXksIoFile& m_file;
};

uint32_t Channel(uint32_t pixel, int shift)
{
    // Pixels are laid out as alpha, red, green, blue from the top byte, so a shift of 16 takes
    // 0x33 from 0xFF336699.
    return (pixel >> shift) & 0xFF;
}

}  // namespace

const KsaSchemaTable CMediaBits::verArray = kMediaBitsSchemas;

CMediaBits::CMediaBits() = default;

CMediaBits::~CMediaBits()
{
    ReleaseSharedBitmap();
    bitmap.Free();
}

void CMediaBits::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCMediaBits(this);
}

void CMediaBits::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCMediaBits(this);
}

// ----- The record ------------------------------------------------------------

void CMediaBits::Serialize(CArchive& ar)
{
    CMediaElem::Serialize(ar);
    if (ar.IsStoring()) {
        // The schema is 3 or 4 here, so storing has no branches for the older layouts that loading
        // still accepts.
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema;
        // The JPEG length travels in the record, ahead of the content, because SerializeContent
        // chooses its way of reading by it.
        ar << static_cast<uint8_t>(compressionKind) << static_cast<uint8_t>(quality)
           << static_cast<uint8_t>(allowSmoothing ? 1 : 0) << jpegDataLength;
        if (schema == 4)
            ar << static_cast<uint8_t>(useDeblocking ? 1 : 0);
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    CKsaVersion::CheckSchema(verArray, schema);
    // Schemas 0 and 1 begin with a source path, whose backslashes are turned into slashes.
    if (schema <= 1) {
        CString path;
        ar >> path;
        path.Replace(u'\\', u'/');
        m_sourcePath = path;
    }
    // Each schema from here on adds to the one before, so the tests are independent: schema 1
    // reads path, kind and quality, schema 3 reads kind, quality, smoothing and length. Fields the
    // record lacks keep their present values.
    if (schema >= 1) {
        uint8_t kind = 0;
        uint8_t q = 0;
        ar >> kind >> q;
        compressionKind = kind;
        quality = q;
    }
    if (schema >= 2) {
        uint8_t smoothing = 0;
        ar >> smoothing;
        allowSmoothing = smoothing != 0;
    }
    if (schema >= 3)
        ar >> jpegDataLength;
    if (schema >= 4) {
        uint8_t deblocking = 0;
        ar >> deblocking;
        useDeblocking = deblocking != 0;
    }
}

// ----- Content -----------------------------------------------------------------

int32_t CMediaBits::JpegLengthOfContent(const uint8_t* head, size_t headBytes, uint64_t size, bool binary)
{
    // The bytes FF D8 FF mark JPEG data; `binary` merely raises the least size from 4 to 5 bytes.
    // A result of 0 means that the content is not taken as JPEG.
    const size_t need = binary ? 5 : 4;
    if (headBytes < need || size < need || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF)
        return 0;
    // Some content of JPEG data and the 16 bounds bytes after it.
    if (size <= 16 || size - 16 > static_cast<uint64_t>(kMaxJpegBytes))
        return 0;
    // A content of 1016 bytes holds 1000 bytes of JPEG data and the 16 of the bounds.
    return static_cast<int32_t>(size - 16);
}

// Fills jpegData from a source whose `read` returns the number of bytes it delivered. The members
// change after the last byte has arrived, so a failed read leaves them as the caller set them.
template <class Reader>
bool CMediaBits::ReadJpegData(int32_t length, Reader read)
{
    if (length <= 0 || length > kMaxJpegBytes)
        return false;
    // Grown as the bytes arrive, so that a length the content does not
    // hold claims no memory.
    std::vector<uint8_t> data;
    // Steps of 1 MiB: a length of 2.5 MiB is read as 1, 1 and 0.5.
    constexpr size_t kStep = 1 << 20;
    while (data.size() < static_cast<size_t>(length)) {
        const size_t at = data.size();
        const size_t count = std::min(kStep, static_cast<size_t>(length) - at);
        data.resize(at + count);
        if (read(data.data() + at, count) != count)
            return false;
    }
    jpegData.reset(new uint8_t[data.size()]);
    std::memcpy(jpegData.get(), data.data(), data.size());
    jpegDataLength = length;
    return true;
}

void CMediaBits::SetFrameFromBounds(const int32_t bounds[4])
{
    // The stored order is both x bounds, then both y bounds. GetBoundsFromFrame has to keep the
    // same order, or a saved frame would come back mixed up.
    bitmap.frame.xmin = bounds[0];
    bitmap.frame.xmax = bounds[1];
    bitmap.frame.ymin = bounds[2];
    bitmap.frame.ymax = bounds[3];
}

void CMediaBits::GetBoundsFromFrame(int32_t bounds[4]) const
{
    bounds[0] = bitmap.frame.xmin;
    bounds[1] = bitmap.frame.xmax;
    bounds[2] = bitmap.frame.ymin;
    bounds[3] = bitmap.frame.ymax;
}

void CMediaBits::SerializeContent(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Held JPEG data is written back byte for byte, so saving does not compress the picture
        // again.
        if (jpegDataLength > 0 && jpegData) {
            ar.Write(jpegData.get(), static_cast<size_t>(jpegDataLength));
            int32_t bounds[4];
            GetBoundsFromFrame(bounds);
            for (int32_t bound : bounds)
                ar << bound;
            return;
        }
        bitmap.Serialize(ar, theClipContext != nullptr);
        return;
    }
    // The length was set by the record read earlier; 0 means that the content is a bitmap record.
    if (jpegDataLength == 0) {
        bitmap.Serialize(ar, false);
        return;
    }
    const int32_t length = jpegDataLength;
    // Cleared until the data is really there, so a failed read leaves no length without its bytes.
    // ReadJpegData sets it again.
    jpegDataLength = 0;
    if (!ReadJpegData(length, [&](uint8_t* buffer, size_t count) { return ar.Read(buffer, count); }))
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
    int32_t bounds[4];
    for (int32_t& bound : bounds)
        ar >> bound;
    ParseJPEG();
    // Comes after ParseJPEG, which frees and creates the bitmap anew and would lose a frame set
    // earlier.
    SetFrameFromBounds(bounds);
}

void CMediaBits::PrepareToSerializeXKSContent(CXksIoFile& file)
{
    // A length already known from the record is kept, and a file under 4 bytes cannot show the
    // JPEG mark.
    if (jpegDataLength != 0 || file.GetSize() < 4)
        return;
    uint8_t head[4] = {};
    if (file.Read(head, 4) == 4)
        jpegDataLength = JpegLengthOfContent(head, 4, file.GetSize(), false);
    // Goes back to the start so that ReadXKSContent sees the whole content, including the bytes
    // looked at here.
    file.SetPos(0);
}

bool CMediaBits::ReadXKSContent(CXksIoFile& file)
{
    if (jpegDataLength == 0) {
        XksFileRecordIO io(file);
        const SBitmap::RecordResult result = bitmap.ReadRecord(io);
        // Running out of memory is raised as an exception, whereas other bad records free the
        // bitmap and return false.
        if (result == SBitmap::RecordResult::zlibMemory)
            AfxThrowMemoryException();
        if (result != SBitmap::RecordResult::ok) {
            bitmap.Free();
            return false;
        }
        return true;
    }
    const int32_t length = jpegDataLength;
    jpegDataLength = 0;
    // The JPEG data and the 16 bounds bytes must lie within the file.
    if (length < 0 || static_cast<uint64_t>(length) + 16 > file.GetSize())
        return false;
    if (!ReadJpegData(length, [&](uint8_t* buffer, size_t count) {
            return static_cast<size_t>(file.Read(buffer, static_cast<unsigned>(count)));
        }))
        return false;
    ParseJPEG();
    // The bounds are read as one block of 16 bytes, in the same memory layout that WriteXKSContent
    // writes.
    int32_t bounds[4];
    if (file.Read(bounds, sizeof bounds) != sizeof bounds)
        return false;
    SetFrameFromBounds(bounds);
    // Success depends on there being pixels; JPEG data that gave none is still held in jpegData.
    return bitmap.bits != nullptr;
}

bool CMediaBits::WriteXKSContent(CXksIoFile& file)
{
    if (jpegDataLength > 0 && jpegData) {
        int32_t bounds[4];
        GetBoundsFromFrame(bounds);
        return file.Write(jpegData.get(), static_cast<unsigned>(jpegDataLength)) && file.Write(bounds, sizeof bounds);
    }
    // Without JPEG data and without pixels there is nothing to write, which is reported as
    // failure.
    if (!bitmap.bits)
        return false;
    XksFileRecordIO io(file);
    return bitmap.WriteRecord(io, false) == SBitmap::RecordResult::ok;
}

void CMediaBits::FreeContents()
{
    bitmap.Free();
    jpegData.reset();
    // The length has to go with the data, since loading and storing pick the JPEG form by it.
    jpegDataLength = 0;
}

// ----- JPEG --------------------------------------------------------------------

void CMediaBits::ParseJPEG()
{
    // Decodes jpegData into 32-bit pixels and notes colour space and density. It returns no
    // result, so ReadXKSContent looks at bitmap.bits afterwards. The libjpeg steps that can fail
    // run through JpegRunGuarded, and a failed one ends in `fail`, which releases the decoder.
    if (!jpegData || jpegDataLength <= 0)
        return;
    JpegDecode d{};
    d.cinfo.err = jpeg_afx_error_exception(&d.error);
    bool created = JpegRunGuarded(&d.error, StepCreate, &d);
    auto fail = [&]() {
        if (created)
            jpeg_destroy_decompress(&d.cinfo);
        // JpegThrowError turns the noted error into an exception. CNotSupportedException stops
        // here and other types go on to the caller, by which time the decoder is already
        // destroyed.
        try {
            JpegThrowError(d.error);
        } catch (const CNotSupportedException&) {
            // Undecodable data: keep what was decoded.
        }
    };
    if (!created) {
        fail();
        return;
    }
    // libjpeg's own buffers (the coefficients of a progressive image) stay
    // within twice the largest pixel memory of a bitmap.
    d.cinfo.mem->max_memory_to_use = static_cast<long>(2 * kSBitmapMaxPixelBytes);
    // The source is attached after the create step because jpeg_create_decompress clears the
    // structure apart from its error manager.
    d.source.pub.init_source = mbits_init_source;
    d.source.pub.fill_input_buffer = mbits_fill_input_buffer;
    d.source.pub.skip_input_data = mbits_skip_input_data;
    d.source.pub.resync_to_restart = jpeg_resync_to_restart;
    d.source.pub.term_source = mbits_term_source;
    d.source.pub.next_input_byte = jpegData.get();
    d.source.pub.bytes_in_buffer = static_cast<size_t>(jpegDataLength);
    d.cinfo.src = &d.source.pub;

    gDefaultResolution = 0;
    if (!JpegRunGuarded(&d.error, StepReadHeader, &d)) {
        fail();
        return;
    }
    jpeg_decompress_struct& cinfo = d.cinfo;
    // libjpeg can turn YCCK into CMYK but not CMYK into RGB, so those pictures arrive with four
    // components and the row loop converts them.
    switch (cinfo.jpeg_color_space) {
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        break;
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    default:
        cinfo.out_color_space = JCS_RGB;
        break;
    }
    // Within the bitmap buffer's limits before the decoder claims memory
    // for the image.
    const int64_t width = cinfo.image_width;
    // The sides are held in 64 bits because the product may exceed 32: 65535 * 65535 * 4 is about
    // 17 thousand million.
    const int64_t height = cinfo.image_height;
    if (width <= 0 || height <= 0 || width > kSBitmapMaxSide || height > kSBitmapMaxSide ||
        width * height * 4 > kSBitmapMaxPixelBytes) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    if (!JpegRunGuarded(&d.error, StepStart, &d)) {
        fail();
        return;
    }
    // Progressive, arithmetic-coded and grayscale data clear the flag; CMYK data passes.
    jpegUsable = !cinfo.progressive_mode && !cinfo.arith_code && cinfo.jpeg_color_space != JCS_GRAYSCALE;

    // The old pixels go once header and start have succeeded, so an earlier failure leaves them in
    // place.
    bitmap.Free();
    if (!bitmap.Create(SBitmapCore::format32, static_cast<int32_t>(cinfo.output_width),
                       static_cast<int32_t>(cinfo.output_height), nullptr)) {
        jpeg_destroy_decompress(&cinfo);
        return;
    }
    const int components = cinfo.output_components;
    std::vector<JSAMPLE> row(static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(components));
    d.row = row.data();
    bool ok = true;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const JDIMENSION y = cinfo.output_scanline;
        // An error in the middle keeps the rows decoded so far; `ok` delays the failure until the
        // details below are copied.
        if (!JpegRunGuarded(&d.error, StepReadRow, &d)) {
            ok = false;
            break;
        }
        // A read without a row would not advance output_scanline, so the loop has to end here.
        if (d.rowsRead != 1)
            break;
        auto* out = reinterpret_cast<uint32_t*>(bitmap.bits + static_cast<int64_t>(y) * bitmap.rowBytes);
        const JSAMPLE* in = row.data();
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x, in += components) {
            uint32_t r, g, b;
            if (components == 1) {
                r = g = b = in[0];
            } else if (components == 4) {
                // The samples count as inverted, with 255 meaning no ink, so multiplying by k
                // darkens: 200 with k at 128 gives 100, and k at 0 gives black.
                const uint32_t k = in[3];
                r = in[0] * k / 255;
                g = in[1] * k / 255;
                b = in[2] * k / 255;
            } else {
                r = in[0];
                g = in[1];
                b = in[2];
            }
            // JPEG data has no alpha, so each pixel is made opaque.
            out[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    jpegColorSpace = static_cast<uint16_t>(cinfo.jpeg_color_space);
    densityUnit = cinfo.density_unit;
    xDensity = cinfo.X_density;
    yDensity = cinfo.Y_density;
    // Units 1 and 2 are dots per inch and per centimetre; with another unit the densities state
    // just a ratio. The resolution from the APP13 block then takes their place as dots per inch.
    if (densityUnit != 1 && densityUnit != 2 && gDefaultResolution != 0) {
        densityUnit = 1;
        xDensity = yDensity = static_cast<uint16_t>(gDefaultResolution & 0xFFFF);
    }
    // Waits until here because `fail` destroys the decoder that the colour space and densities are
    // copied from.
    if (!ok) {
        fail();
        return;
    }
    if (!JpegRunGuarded(&d.error, StepFinish, &d)) {
        fail();
        return;
    }
    jpeg_destroy_decompress(&cinfo);
}

// ----- Making and comparing --------------------------------------------------

void CMediaBits::CreateBits(CDocumentModel* doc, const SBitmapCore* pixels, bool addToDocument)
{
    Create(doc, addToDocument);
    // An item that already has a label keeps it; otherwise the media number goes into the text, as
    // in "Bitmap 3".
    if (GetLabel().IsEmpty())
        SetLabel(WithValues("$$$/IDS_BITMAP_PAGE_S55=Bitmap @0", {Decimal(mediaNumber)}).c_str());
    if (pixels)
        SetBits(pixels);
}

void CMediaBits::SetBits(const SBitmapCore* pixels)
{
    bitmap.Free();
    // A null source just empties the bitmap.
    if (!pixels)
        return;
    bitmap.Create(pixels->format, pixels->width, pixels->height, pixels->colorTable);
    bitmap.transparent = pixels->transparent;
    MATRIX scale;
    MatrixIdentity(&scale);
    // 0x140000 is 20 in 16.16 fixed point and turns the frame from pixels into twips: a width of
    // 100 becomes 2000.
    scale.a = scale.d = 0x140000;
    SRECT frame = bitmap.frame;
    MatrixTransformRect(&scale, &frame, &bitmap.frame);
    if (bitmap.bits && pixels->bits) {
        // The block copy is bounded by the smaller of the two pixel sizes.
        const int64_t bytes = std::min(bitmap.PixelBytes(), static_cast<int64_t>(pixels->rowBytes) * pixels->height);
        std::memcpy(bitmap.bits, pixels->bits, static_cast<size_t>(bytes));
    }
}

bool CMediaBits::Equal(CMediaElem* other)
{
    // The labels have to match as well, so the same picture under two names is not equal.
    if (!other || !other->IsMediaBits() || other->GetLabel() != GetLabel())
        return false;
    auto* bits = static_cast<CMediaBits*>(other);
    // Both items stay referenced during the comparison. There is no early return after this point,
    // so that both Release calls are reached.
    AddRef();
    bits->AddRef();
    bool equal = Loaded() && bits->Loaded() && bitmap.format == bits->bitmap.format &&
                 bitmap.width == bits->bitmap.width && bitmap.height == bits->bitmap.height;
    // Indexed bitmaps need the same colour table too: equal pictures whose tables are ordered
    // differently count as different. The clamp keeps the comparison within 256 entries.
    if (equal && bitmap.IsIndexed()) {
        const SColorTable* a = bitmap.colorTable;
        const SColorTable* b = bits->bitmap.colorTable;
        equal = a && b && a->n == b->n &&
                std::memcmp(a->colors, b->colors, sizeof(SRGB) * static_cast<size_t>(std::clamp(a->n, 0, 256))) == 0;
    }
    // Pixels are compared without their alpha, so 0x80112233 equals 0xFF112233.
    for (int32_t y = 0; equal && y < bitmap.height; ++y)
        for (int32_t x = 0; equal && x < bitmap.width; ++x)
            equal = (bitmap.GetRGBPixel(x, y) & 0xFFFFFF) == (bits->bitmap.GetRGBPixel(x, y) & 0xFFFFFF);
    bits->Release();
    Release();
    return equal;
}

void CMediaBits::GetKindForLibrary(CString& kind, bool english)
{
    kind = english ? CString(u"Bitmap") : CString(LoadLocalizedText("$$$/IDS_SYMCTRL_BITMAP=Bitmap"));
}

void CMediaBits::GetSourceFileFormat(CString& text)
{
    text = WithValues("$$$/IDS_BM_INFO=@0 x @1 pixels at @2 bits per pixel",
                      {Decimal(bitmap.width), Decimal(bitmap.height), Decimal(SBitmapBitsPerPixel(bitmap.format))});
}

// ----- Pixel operations ---------------------------------------------------------

namespace {

template <class Change>
void ForEachPixel(SBitmap& bitmap, Change change)
{
    // Formats other than 32-bit are left alone, so the three effects below do nothing to them.
    if (bitmap.format != SBitmapCore::format32 || !bitmap.bits)
        return;
    bitmap.LockBits();
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // Rows are found through rowBytes, not the width, and the offset is computed in 64 bits.
        auto* row = reinterpret_cast<uint32_t*>(bitmap.bits + static_cast<int64_t>(y) * bitmap.rowBytes);
        for (int32_t x = 0; x < bitmap.width; ++x)
            row[x] = change(row[x]);
    }
    bitmap.UnlockBits();
}

}  // namespace

void CMediaBits::ApplyGrayRamp(const uint8_t ramp[256])
{
    // One ramp serves all three colours and alpha is kept: with ramp[i] = 255 - i, 0xFF102030
    // becomes 0xFFEFDFCF.
    ForEachPixel(bitmap, [ramp](uint32_t p) {
        return (p & 0xFF000000u) | uint32_t{ramp[Channel(p, 16)]} << 16 | uint32_t{ramp[Channel(p, 8)]} << 8 |
               ramp[Channel(p, 0)];
    });
}

void CMediaBits::Colorize(SRGB colour)
{
    ForEachPixel(bitmap, [colour](uint32_t p) {
        const uint32_t alpha = p & 0xFF000000u;
        // Fully transparent pixels become plain 0, so no colour is left in them.
        if (!alpha)
            return uint32_t{0};
        // Black takes on the colour, white stays white, and values between are lifted: c = 100 and
        // v = 51 give (25500 + 7905) / 255 = 131.
        auto mix = [](uint32_t c, uint32_t v) { return (c * 255 + v * (255 - c)) / 255; };
        return alpha | mix(colour.rgb.red, Channel(p, 16)) << 16 | mix(colour.rgb.green, Channel(p, 8)) << 8 |
               mix(colour.rgb.blue, Channel(p, 0));
    });
}

void CMediaBits::Cutoff(uint8_t threshold)
{
    bool transparent = false;
    ForEachPixel(bitmap, [threshold, &transparent](uint32_t p) {
        // Red stands for the brightness of the pixel. With a threshold of 128, a red of 200 turns
        // transparent and a red of 128 turns opaque black.
        if (Channel(p, 16) > threshold) {
            transparent = true;
            return uint32_t{0};
        }
        return uint32_t{0xFF000000u};
    });
    // The flag is switched on here but not off, so a bitmap that was already transparent stays so.
    if (transparent)
        bitmap.transparent = true;
}

// ----- Undo and look-up -----------------------------------------------------------

void CMediaBits::SaveUndo()
{
    CUndoTransaction* open = CUndoTransaction::theUndo;
    // One item per transaction is enough: the first call holds the settings from before the edit,
    // and later calls with the same undo id add nothing.
    if (open && !CUndoTransaction::m_undoDisabled && m_bitsUndoId != CUndoTransaction::theUndoId) {
        m_bitsUndoId = CUndoTransaction::theUndoId;
        open->AddItem(new CMediaBitsUndoItem(this));
    }
    CMediaElem::SaveUndo();
}

// Copies the four settings as they are now; pixels and JPEG data are not part of this undo item.
CMediaBitsUndoItem::CMediaBitsUndoItem(CMediaBits* item)
    : m_item(item),
      m_compressionKind(item->compressionKind),
      m_quality(item->quality),
      m_useDeblocking(item->useDeblocking),
      m_allowSmoothing(item->allowSmoothing)
{
}

void CMediaBitsUndoItem::Apply()
{
    // Has to run before the assignments, since it records the present settings for the opposite
    // step.
    m_item->SaveUndo();
    m_item->compressionKind = m_compressionKind;
    m_item->quality = m_quality;
    m_item->useDeblocking = m_useDeblocking;
    m_item->allowSmoothing = m_allowSmoothing;
    m_item->Update(CMediaElem::kUpdateContent);
}

CMediaBits* FindBits(CDocumentModel* doc, uint16_t mediaNumber)
{
    // Number 0 stands for no item.
    if (!doc || mediaNumber == 0)
        return nullptr;
    // Items in the trash are passed over, so a number that only they carry finds nothing.
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (item->IsMediaBits() && item->mediaNumber == mediaNumber && !(item->GetParentID() == kTrashFolderID))
            return static_cast<CMediaBits*>(item);
    return nullptr;
}

// ----- Instances and fills ---------------------------------------------------------

namespace {

bool IsBitmapFillOf(const SHAPE_FILL& fill, const CMediaBits* item)
{
    // Comparing pointers is enough, as a fill refers to the item itself and not to its number.
    return (fill.style & SHAPE_FILL::fillBitmapBit) != 0 && fill.media == item;
}

// Live instances showing `item` that lie on a page with an owner page.
std::vector<CPicBitmap*> PlacedInstances(const CMediaBits* item)
{
    std::vector<CPicBitmap*> found;
    // The matches are copied into a list of their own, so callers can change instances without
    // walking the shared one.
    for (CPicObj* object : CPicBitmap::s_BitmapObjects) {
        auto* instance = static_cast<CPicBitmap*>(object);
        if (instance->GetHeldBits() == item && instance->OwnerPage())
            found.push_back(instance);
    }
    return found;
}

bool PageInTrash(const CDocumentPage* page)
{
    return page && page->GetParentID() == kTrashFolderID;
}

// The placed instances outside symbols in the trash: those kept there are
// for Undo alone, neither uses nor to be moved (each would add a step to
// every later replacement).
std::vector<CPicBitmap*> LiveInstances(const CMediaBits* item)
{
    std::vector<CPicBitmap*> found = PlacedInstances(item);
    std::erase_if(found, [](CPicBitmap* instance) { return PageInTrash(instance->OwnerPage()); });
    return found;
}

// Goes depth first, children before their parent, and includes `object` itself. The next sibling
// is read after the visit, so a visit must not unlink the child it was given.
template <class Visit>
void ForEachShape(CPicObj* object, Visit visit)
{
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        ForEachShape(child, visit);
    if (object->IsPicShape())
        visit(static_cast<CPicShape*>(object));
}

// Covers both the pages and the symbols of the document; a null document or a page without content
// gives no visit.
template <class Visit>
void ForEachRoot(CDocumentModel* doc, Visit visit)
{
    if (!doc)
        return;
    for (CDocumentPage* list : {doc->GetFirstPage(), doc->GetFirstSymbol()})
        for (CDocumentPage* page = list; page; page = page->GetNextPage())
            if (CPicPage* root = page->GetContent())
                visit(root);
}

}  // namespace

int CMediaBits::GetUsageForLibrary() const
{
    // An item in the trash reports no uses, even where instances still hold it.
    if (GetParentID() == kTrashFolderID)
        return 0;
    int count = 0;
    for (CPicBitmap* instance : LiveInstances(this))
        if (instance->GetBits() == this)
            ++count;
    return count;
}

bool CMediaBits::IsUsedForFillOrStroke()
{
    bool used = false;
    ForEachRoot(GetDocModel(), [&](CPicObj* root) {
        // The walk cannot be stopped from inside, so after a hit the remaining visits return at
        // once.
        if (used)
            return;
        ForEachShape(root, [&](CPicShape* shape) {
            if (used)
                return;
            SHAPE& s = shape->shape;
            // A style of the tables counts only when an edge draws with it:
            // the tables keep styles no edge uses any more.
            std::vector<bool> fills(size_t{s.nFills} + 1), lines(size_t{s.nLines} + 1);
            // Edges number their styles from 1 and use 0 for none, so table entry i is marked in
            // slot i + 1.
            bool any = false;
            for (uint16_t i = 0; i < s.nFills; ++i)
                any |= fills[i + 1] = IsBitmapFillOf(s.fills[i], this);
            for (uint16_t i = 0; i < s.nLines; ++i)
                any |= lines[i + 1] = IsBitmapFillOf(s.lines[i].fill, this);
            // The costlier walk over the edges is needed only when some style shows the item.
            if (!any)
                return;
            const auto marked = [](const std::vector<bool>& table, uint16_t index) {
                // The mask drops the bits that are not part of the index. An index past the table
                // counts as unmarked.
                index &= styleIndexMask;
                return index != 0 && index < table.size() && table[index];
            };
            QTREE_ITER iter;
            QTreeIterInit(&iter, &s.qtree, 0, nullptr);
            // An edge has one line style and a fill on each of its two sides, and any of the three
            // makes the item used.
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                if (marked(lines, e->line) || marked(fills, e->half[0].fill) || marked(fills, e->half[1].fill)) {
                    used = true;
                    break;
                }
        });
    });
    return used;
}

void CMediaBits::ReplaceInstances(CLibraryItem* other)
{
    auto* media = dynamic_cast<CMediaElem*>(other);
    // Nothing happens for null, for an item that is not a bitmap, or for this item itself.
    if (!media || !media->IsMediaBits() || media == this)
        return;
    auto* to = static_cast<CMediaBits*>(media);
    // The shapes whose fills or strokes show the item, each then moved onto
    // the other item as one undoable step on its page: the shape's record
    // keeps its style tables, so that Undo gives the fills this item again.
    std::vector<CPicShape*> shapes;
    // The shapes are gathered first and edited afterwards, so the tree is not being walked while a
    // step changes it.
    ForEachRoot(GetDocModel(), [&](CPicObj* root) {
        if (PageInTrash(root->OwnerPage()))
            return;
        ForEachShape(root, [&](CPicShape* shape) {
            const SHAPE& s = shape->shape;
            // Here a table entry counts even when no edge draws with it, so that no style left in
            // the tables of these shapes keeps pointing to this item.
            bool uses = false;
            for (uint16_t i = 0; i < s.nFills && !uses; ++i)
                uses = IsBitmapFillOf(s.fills[i], this);
            for (uint16_t i = 0; i < s.nLines && !uses; ++i)
                uses = IsBitmapFillOf(s.lines[i].fill, this);
            if (uses)
                shapes.push_back(shape);
        });
    });
    for (CPicShape* shape : shapes)
        mediainstances::AsLibraryStep(shape, [this, to](CPicShape* edited) {
            SHAPE& s = edited->shape;
            // Both calls come before the fills change, so that the undo record holds the old ones.
            ShapeChange(&s);
            edited->SaveUndo();
            auto retarget = [&](SHAPE_FILL& fill) {
                if (!IsBitmapFillOf(fill, this))
                    return;
                // Each fill carries one reference of its own, so it is given back here and taken
                // on the other item, once per fill.
                Release();
                to->AddRef();
                fill.media = to;
                // The bitmap pointer has to follow the media pointer, or the fill would go on
                // drawing from the old item.
                fill.bits = &to->bitmap;
            };
            for (uint16_t i = 0; i < s.nFills; ++i)
                retarget(s.fills[i]);
            for (uint16_t i = 0; i < s.nLines; ++i)
                retarget(s.lines[i].fill);
            // The edit closes here: the shape's record ends with it, so that
            // the replay of the step records the shape again.
            edited->CalcUpdateSelf();
        });
    // The instances, one undoable step each on its page.
    for (CPicBitmap* instance : LiveInstances(this))
        mediainstances::AsLibraryStep(instance, [to](CPicBitmap* i) { i->SetBits(to); });
}

void CMediaBits::DeleteInstances(bool undoable)
{
    // Takes the placed instances, including those in symbols in the trash, which ReplaceInstances
    // leaves alone.
    mediainstances::ClearInstances(PlacedInstances(this), undoable);
}

// Carries a change of this item to its uses at and below `object`, children first. Shapes have
// their fill and line tables updated, and bitmap instances are refreshed or emptied.
void CMediaBits::UpdateObj(CPicObj* object, int flags)
{
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        UpdateObj(child, flags);
    if (object->IsPicShape()) {
        auto* shape = static_cast<CPicShape*>(object);
        SHAPE& s = shape->shape;
        bool changed = false;
        auto update = [&](SHAPE_FILL& fill) {
            if (!IsBitmapFillOf(fill, this))
                return;
            // The fills of an item that goes are part of the edit that takes
            // it away: recorded, its undo (or, replayed, its redo) gives them
            // the item again.
            if ((flags & kUpdateGone) && !changed) {
                ShapeChange(&s);
                shape->SaveUndo();
            }
            // Style bit 2 means drawing without smoothing, so it is set when allowSmoothing is
            // off.
            if (flags & kUpdateSmoothing) {
                if (allowSmoothing)
                    fill.style &= static_cast<uint8_t>(~2);
                else
                    fill.style |= 2;
            }
            // Gives back the fill's reference and replaces the whole fill by a solid one, so that
            // no pointer to the item or its bitmap remains.
            if (flags & kUpdateGone) {
                Release();
                fill = SHAPE_FILL{};
                fill.style = SHAPE_FILL::fillSolid;
                fill.color.all = 0xFFFF0000;
            }
            changed = true;
        };
        for (uint16_t i = 0; i < s.nFills; ++i)
            update(s.fills[i]);
        for (uint16_t i = 0; i < s.nLines; ++i)
            update(s.lines[i].fill);
        // One invalidation serves the shape, however many of its fills changed.
        if (changed)
            shape->Invalidate(CPicObj::kInvalidateSelf);
        return;
    }
    if (object->IsPicBitmap()) {
        auto* instance = static_cast<CPicBitmap*>(object);
        if (instance->GetHeldBits() != this)
            return;
        // Removal goes before a content change when both flags are set. A change of smoothing
        // alone goes straight to the invalidation below.
        if (flags & kUpdateGone)
            instance->SetBits(nullptr);
        else if (flags & kUpdateContent) {
            instance->SetBits(this);
            instance->RebuildDisplays();
        }
        instance->Invalidate(CPicObj::kInvalidateSelf);
    }
}

void CMediaBits::Delete()
{
    CLibraryItem::Delete();
    // The uses let go of the item here, through UpdateObj with kUpdateGone.
    Update(kUpdateGone);
    if (GetDocModel())
        MediaDocument::UpdateMedia(GetDocModel());
}

CPicObj* CMediaBits::MakePicObj()
{
    auto* instance = new CPicBitmap;
    instance->SetBits(this);
    return instance;
}

// ----- Shape hooks --------------------------------------------------------------------

void InstallShapeMediaHooks()
{
    // Lets the shape code count references on a fill's media through these two procedures.
    ShapeSetMediaRefProcs([](CMediaElem* media) { media->AddRef(); }, [](CMediaElem* media) { media->Release(); });
    // A fill is stored by its media number and looked up again in the archive's document on
    // loading. The item therefore has to be in the document's media list before the shapes that
    // use it are read.
    ShapeSetMediaArchiveProcs(
        [](CArchive&, CMediaElem* media) -> uint16_t { return media->mediaNumber; },
        [](CArchive& ar, uint16_t number, CMediaElem** media, SBitmap** bits) {
            CDocumentModel* doc = DocumentModelOf(ar);
            CMediaBits* item = FindBits(doc, number);
            if (!item)
                return false;
            // The reference belongs to the fill being loaded, and is the one that ReplaceInstances
            // or UpdateObj gives back later.
            item->AddRef();
            *media = item;
            *bits = &item->bitmap;
            return true;
        });
    ShapeSetMediaPathProc([](CMediaElem* media) -> const char* {
        // Static so that the returned pointer outlives the call; it stays valid until the next
        // call overwrites the text.
        static std::string path;
        CString text;
        if (!media->GetLibraryPath(text) || text.IsEmpty())
            return nullptr;
        path = text.ToUtf8();
        return path.c_str();
    });
}
