/*
 * Imports a GIF file into a document, either as a run of keyframes with one bitmap each or as a
 * single bitmap item. GifReader keeps one 8-bit bitmap between images and draws each image over
 * it, so later images build on earlier ones unless the bitmap is freed or filled again. ReadHeader
 * has to succeed first; after it, each ReadImage call delivers the next image and returns false at
 * the end of the stream. Damage inside the stream is thrown and becomes a false result in
 * ImportGIF. GifDelayFrames converts the delays into timeline frames.
 */
#include "ImportExport/GifReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ImportExport/ImportedItems.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

// Starts from an empty table, so a missing map gives no colours. Copied entries are opaque;
// transparency is marked later by setting an entry's alpha to 0.
void ColoursFrom(const ColorMapObject* map, SColorTable& table)
{
    table = SColorTable{};
    if (!map || !map->Colors)
        return;
    const int count = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < count; ++i) {
        SRGB& c = table.colors[i];
        c.rgb.red = map->Colors[i].Red;
        c.rgb.green = map->Colors[i].Green;
        c.rgb.blue = map->Colors[i].Blue;
        c.rgb.alpha = 255;
    }
    table.n = count;
}

} // namespace

GifReader::GifReader(std::FILE* file, SBitmap* bitmap) : m_file(file), m_bitmap(bitmap) {}

// Closes only the giflib handle. The FILE and the bitmap belong to the caller and must outlive the
// reader.
GifReader::~GifReader()
{
    if (m_gif) {
        int error = 0;
        DGifCloseFile(m_gif, &error);
    }
}

bool GifReader::ReadOK(void* buffer, size_t length)
{
    return m_file && std::fread(buffer, 1, length, m_file) == length;
}

// giflib's read callback. It first replays the signature that ReadHeader has already taken from
// the file, then goes on with the file itself.
int GifReader::InputFunc(GifFileType* gif, uint8_t* buffer, int length)
{
    auto* reader = static_cast<GifReader*>(gif->UserData);
    if (!reader || length <= 0)
        return 0;
    int given = 0;
    while (reader->m_prefixLeft > 0 && given < length) {
        // m_prefixLeft starts at the array's size, so the index runs 0, 1, 2 and onwards.
        buffer[given++] = reader->m_prefix[sizeof reader->m_prefix - reader->m_prefixLeft];
        --reader->m_prefixLeft;
    }
    if (given < length) {
        // After a short read only the replayed bytes are reported, and giflib treats the short
        // count as a failure.
        if (!reader->ReadOK(buffer + given, static_cast<size_t>(length - given)))
            return given;
        given = length;
    }
    return given;
}

void GifReader::Fail()
{
    AfxThrowNotSupportedException();
}

// False means the file is not a GIF at all; a GIF signature with another version, or a header
// giflib rejects, throws instead.
bool GifReader::ReadHeader()
{
    if (!ReadOK(m_prefix, sizeof m_prefix) || std::memcmp(m_prefix, "GIF", 3) != 0)
        return false;
    if (std::memcmp(m_prefix + 3, "87a", 3) != 0 && std::memcmp(m_prefix + 3, "89a", 3) != 0)
        Fail();
    // Must be set before DGifOpen, which asks InputFunc for the signature straight away.
    m_prefixLeft = sizeof m_prefix;
    int error = 0;
    m_gif = DGifOpen(this, InputFunc, &error);
    if (!m_gif)
        Fail();
    m_screenWidth = m_gif->SWidth;
    m_screenHeight = m_gif->SHeight;
    m_background = m_gif->SBackGroundColor;
    m_aspect = m_gif->AspectByte;
    ColoursFrom(m_gif->SColorMap, m_global);
    return true;
}

// Takes the settings for the images that follow. They are members, so an image without a control
// block of its own keeps the previous delay and disposal.
void GifReader::DoExtension(int label, uint8_t* block)
{
    if (label == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 1) {
        const uint8_t* bytes = block + 1;
        const int length = block[0];
        // The first byte packs several fields: 0x09 gives disposal 2, no user input, and a set
        // transparency flag in bit 0.
        m_disposal = (bytes[0] >> 2) & 7;
        m_userInput = (bytes[0] >> 1) & 1;
        // Low byte first, in hundredths of a second: 2C 01 is 300, or three seconds. The length
        // tests keep short blocks from being read past their end.
        if (length >= 3)
            m_delay = bytes[1] | bytes[2] << 8;
        // A transparent index, once declared, stays for the later images.
        if ((bytes[0] & 1) && length >= 4)
            m_transparent = bytes[3];
    }
    for (;;) {
        uint8_t* next = nullptr;
        if (DGifGetExtensionNext(m_gif, &next) == GIF_ERROR)
            Fail();
        if (!next)
            break;
    }
}

// Passes over extensions until an image comes, draws it and returns true. The terminator gives
// false; a read error throws.
bool GifReader::ReadImage()
{
    if (!m_gif)
        return false;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(m_gif, &record) == GIF_ERROR)
            Fail();
        if (record == TERMINATE_RECORD_TYPE)
            return false;
        if (record == EXTENSION_RECORD_TYPE) {
            int label = 0;
            uint8_t* block = nullptr;
            if (DGifGetExtension(m_gif, &label, &block) == GIF_ERROR)
                Fail();
            DoExtension(label, block);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(m_gif) == GIF_ERROR)
            Fail();
        ++m_images;
        const GifImageDesc& image = m_gif->Image;
        // A copy, so that marking a transparent entry of an image's own table does not touch the
        // global one.
        SColorTable table = m_global;
        if (image.ColorMap) {
            ColoursFrom(image.ColorMap, table);
            if (m_transparent >= 0 && m_transparent < table.n)
                table.colors[m_transparent].rgb.alpha = 0;
            // The image gets a fresh bitmap with its own table.
            m_bitmap->Free();
        } else if (m_transparent >= 0 && m_transparent < table.n) {
            // Written into the global table itself, so the entry stays transparent for later
            // images. If index 3 is declared and later index 5, both entries end up transparent.
            m_global.colors[m_transparent].rgb.alpha = 0;
            table = m_global;
        }
        ReadImage(image.Left, image.Top, image.Width, image.Height, table, image.Interlace);
        return true;
    }
}

// Draws one image at its place on the kept bitmap. Pixels outside the bitmap are dropped.
void GifReader::ReadImage(int left, int top, int width, int height, const SColorTable& table, bool interlaced)
{
    if (width < 0 || height < 0)
        Fail();
    const bool fresh = !m_bitmap->bits;
    if (fresh) {
        // The larger of screen and image size, so an image wider or higher than the screen still
        // gets room. In 64 bits the product below cannot overflow.
        const int64_t w = std::max(m_screenWidth, width);
        const int64_t h = std::max(m_screenHeight, height);
        // Within the bitmap limits before any pixel memory is claimed.
        if (w < 1 || h < 1 || w > kSBitmapMaxSide || h > kSBitmapMaxSide || w * h > kSBitmapMaxPixelBytes)
            Fail();
        if (!m_bitmap->Create(SBitmapCore::format8, static_cast<int32_t>(w), static_cast<int32_t>(h), &table))
            AfxThrowMemoryException();
        m_bitmap->CleanUpAlpha();
    } else if (m_bitmap->colorTable) {
        // The global table as it stands now (a transparent entry may be new).
        const int32_t n = std::clamp(table.n, 0, 256);
        std::memcpy(m_bitmap->colorTable->colors, table.colors, sizeof table.colors);
        m_bitmap->colorTable->n = n;
        // Worked out again from the table, since the flag has to match the entries just copied in.
        m_bitmap->transparent = false;
        for (int32_t i = 0; i < n; ++i)
            if (table.colors[i].rgb.alpha != 255)
                m_bitmap->transparent = true;
    }
    if (m_disposal == 2 || fresh) {
        // Covers the whole bitmap, not only the image's rectangle; places that no row writes keep
        // this index. The transparent index goes before the background colour.
        const int fill = m_transparent >= 0 ? m_transparent : m_background;
        std::memset(m_bitmap->bits, fill & 0xFF, static_cast<size_t>(m_bitmap->PixelBytes()));
    }
    if (width == 0 || height == 0) {
        // No pixel to decode: the image's data blocks are passed over.
        int codeSize = 0;
        uint8_t* block = nullptr;
        if (DGifGetCode(m_gif, &codeSize, &block) == GIF_ERROR)
            Fail();
        // Leaves the stream at the next record. The bitmap has been set up by now, so an empty
        // image still counts as one.
        while (block)
            if (DGifGetCodeNext(m_gif, &block) == GIF_ERROR)
                Fail();
        return;
    }
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    // The rows in the order the stream holds them.
    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int y = 0;
    for (int line = 0; line < height; ++line) {
        // Rows outside the bitmap are decoded as well, because the stream has to be read in order.
        if (DGifGetLine(m_gif, row.data(), width) == GIF_ERROR)
            Fail();
        const int at = top + (interlaced ? y : line);
        if (at >= 0 && at < m_bitmap->height) {
            uint8_t* out = m_bitmap->bits + static_cast<int64_t>(at) * m_bitmap->rowBytes;
            for (int x = 0; x < width; ++x) {
                const int column = left + x;
                // A transparent pixel is not written, so what an earlier image or the fill left
                // there shows through.
                if (column < 0 || column >= m_bitmap->width || row[static_cast<size_t>(x)] == m_transparent)
                    continue;
                out[column] = row[static_cast<size_t>(x)];
            }
        }
        if (interlaced) {
            y += kPassStep[pass];
            // A loop, since a low image can skip whole passes. With height 3, y goes 0, then 8 and
            // 4 are too far and 2 is taken, then 6 is too far and 1 is taken: rows 0, 2, 1. The
            // limit on `pass` keeps the index inside the tables.
            while (y >= height && pass < 3) {
                ++pass;
                y = kPassStart[pass];
            }
        }
    }
}

// Converts a delay in hundredths of a second into frames, at least 1. The rate is 16.16 fixed
// point.
int GifDelayFrames(int delay, int32_t frameRate)
{
    int64_t c = 0x7FFFFFFF;
    // Hundredths of a second per frame, rounded: 24 frames a second (1572864) gives (8 + 1) / 2 =
    // 4, and a delay of 10 then gives (10 + 2) / 4 = 3 frames. Rates above 200 come out as 0 and
    // are raised to 1. A zero rate keeps the huge start value, so a GIF delay gives 1 frame.
    if (frameRate != 0)
        c = (int64_t{200} * 65536 / frameRate + 1) / 2;
    if (c < 1)
        c = 1;
    const int64_t half = c / 2;
    return static_cast<int>(std::max<int64_t>(1, (delay + half) / c));
}

namespace {

struct GifFileCloser {
    std::FILE* file = nullptr;
    ~GifFileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

} // namespace

// An item takes precedence over the target: its bits are replaced by the first image. A target
// that gives a frame on a layer gets all images as keyframes; otherwise a single bitmap is made
// for it.
bool ImportGIF(const CString& path, CPicObj* target, CMediaBits* item, CPicBitmap** placed, bool select)
{
    if (placed)
        *placed = nullptr;
    // Declared ahead of the reader, so the file is closed after giflib has let go of it.
    GifFileCloser closer;
    closer.file = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!closer.file)
        return false;
    try {
        SBitmap bitmap;
        GifReader reader(closer.file, &bitmap);
        if (!reader.ReadHeader())
            return false;
        // With neither a target nor an item the call only tells whether the file opens as a GIF.
        if (!target && !item)
            return true;
        CFileStatus status;
        const bool timed = SketchUtilities::GetFileStatus(path, status);
        CPicFrame* frame = target && !item ? target->GetCPicFramePtr() : nullptr;
        if (frame && frame->Layer()) {
            CDocumentModel* doc = target->OwnerModel();
            if (!doc)
                return false;
            CPicLayer* layer = frame->Layer();
            int position = frame->FrameNum();
            const int32_t rate = doc->GetFrameRate();
            CPicBitmap* first = nullptr;
            CMediaBits* last = nullptr;
            int placedCount = 0;
            while (reader.ReadImage()) {
                // Ends the import with true after the message, so true alone does not prove that
                // something was placed. Images placed before this one stay.
                if (bitmap.width < 2 || bitmap.height < 2) {
                    SketchUtilities::DisplayMessageBox("$$$/IDS_INVALID_BITMAP=Bitmap has invalid dimensions", 0, false);
                    return true;
                }
                auto* created = new CMediaBits;
                created->CreateBits(doc, &bitmap, true);
                created->compressionKind = CMediaBits::kLossless;
                // Only the first image's item carries the file's path and modification time; the
                // source file is cached on the last item, after the loop.
                if (!first) {
                    created->SetFullPathName(path.GetString(), true);
                    if (timed)
                        created->SetModTime(status.m_mtime, false);
                }
                importeditems::JoinLibrary(created);
                CPicFrame* key = frame;
                // The first image goes into the frame that was given. For each later one a
                // keyframe is split off at `position` and looked up again.
                if (placedCount > 0) {
                    layer->SeparateFrame(position, true, true);
                    key = layer->FindFrame(position);
                }
                if (!key)
                    return false;
                auto* instance = new CPicBitmap;
                instance->SetBits(created);
                key->AddChild(instance, CPicObj::kLast);
                if (placed)
                    *placed = instance;
                if (select) {
                    // The first instance is selected, and deselected again when a second image
                    // arrives; a selection remains only for a GIF with one image.
                    if (!first)
                        instance->Select(true, false);
                    else
                        first->Select(false, false);
                }
                if (!first)
                    first = instance;
                last = created;
                ++placedCount;
                // Moves past the time of the image just placed. From frame 0, two images of 3
                // frames each stand at 0 and 3, and `position` ends at 6.
                position += GifDelayFrames(reader.Delay(), rate);
            }
            if (placedCount >= 2 && reader.Delay() > 0)
                layer->InsertFrames(position, 0);
            if (last)
                last->CacheSourceFileForXKS(path.GetString());
            return true;
        }

        // One bitmap item of the first image.
        CSketchDoc* doc = item ? item->GetDocument() : target->OwnerDoc();
        // With no item there must be a target, as the case of neither has returned above.
        if (!item && !doc)
            return false;
        if (!reader.ReadImage() || !bitmap.bits)
            return false;
        bool created = false;
        // May replace a null `item` with a new one; `created` carries that on to the calls below.
        item = importeditems::BeginBitmap(doc, item, created);
        item->SetFullPathName(path.GetString(), created);
        if (timed)
            item->SetModTime(status.m_mtime, false);
        item->compressionKind = CMediaBits::kLossless;
        item->SetBits(&bitmap);
        importeditems::FinishBitmap(item, created, target, placed, true);
        item->CacheSourceFileForXKS(path.GetString());
        return true;
    } catch (const CException&) {
        // Covers the errors thrown by the reader. Keyframes and items added before the damage are
        // not taken back here.
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
