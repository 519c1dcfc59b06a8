/*
 * Builds the fixtures that the import and export tests run on: a held document with its first
 * scene, layer and frame looked up, files in a scratch folder, and PNG, JPEG and GIF pictures
 * assembled in memory. The PNG and GIF builders append to byte vectors in file order, so a GIF
 * needs GifHeader first, then GifControl and GifImage for a frame, then GifTrailer. The JPEG
 * builders only prepare pixels and share one libjpeg routine. AlertLog swaps itself in as the
 * master alert handler and puts the earlier one back when destroyed.
 */
#include "ImportExport/tests/ImportTestSupport.h"
#include "AppFramework/SketchDocModel.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <jpeglib.h>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDocPages.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace importtest {

// The initializers follow the order of declaration, so m_held already exists when doc takes its
// pointer. The lookups below need OnNewDocument to have run, since they expect a first page with a
// layer 0 and a frame 0.
ImportDocument::ImportDocument() : m_held(MakeHeldDocument()), doc(m_held.get())
{
    ObjectStoreClassInit();
    DocumentOf(*doc).OnNewDocument();
    scene = PagesOf(*doc).GetFirstPage();
    layer = scene->GetContent()->GetLayerFromIndex(0);
    frame = layer->FindFrame(0);
}

ImportDocument::~ImportDocument() = default;

std::vector<CMediaElem*> ImportDocument::Media() const
{
    // A snapshot of the linked list: items imported later don't appear in it, so tests call this
    // again after each import.
    std::vector<CMediaElem*> items;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(ModelOf(doc)); item; item = item->nextMedia)
        items.push_back(item);
    return items;
}

std::vector<CMediaBits*> ImportDocument::Bitmaps() const
{
    // Unlike Sounds, this doesn't look at the parent folder, so bitmaps in the trash are counted
    // too.
    std::vector<CMediaBits*> items;
    for (CMediaElem* item : Media())
        if (item->IsMediaBits())
            items.push_back(static_cast<CMediaBits*>(item));
    return items;
}

std::vector<CMediaSound*> ImportDocument::Sounds() const
{
    std::vector<CMediaSound*> items;
    for (CMediaElem* item : Media())
        if (item->IsMediaSound() && item->GetParentID() != kTrashFolderID)
            items.push_back(static_cast<CMediaSound*>(item));
    return items;
}

std::string ScratchPath(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // Without the variable the system's temporary folder serves. The same name gives the same path
    // within a run, so a later write replaces the earlier file.
    const std::filesystem::path folder = root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

CString WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ScratchPath(name);
    // The stream is a temporary, destroyed at the end of this statement. The file is therefore
    // flushed and closed before the caller gets its path.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return CString::FromUtf8(path);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    // A file that can't be opened reads as an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Most significant byte first, as PNG stores integers: 0x00000110 becomes 00 00 01 10.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    // The length counts the data alone, while the checksum below also covers the four type
    // letters. That is why type and data are first joined in one body.
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

int ChannelsOf(int colorType)
{
    // Samples per pixel for the PNG colour types: grey, RGB, palette index, grey with alpha; RGBA
    // takes the default.
    switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return 4;
    }
}

// One row (or pass row) of packed samples.
void PackRow(std::vector<uint8_t>& raw, const PngSpec& spec, int y, const std::vector<int>& columns)
{
    const int channels = ChannelsOf(spec.colorType);
    // Every row starts with its filter type; 0 means the samples follow unfiltered.
    raw.push_back(0);
    // Depths below 8 exist only for grey and palette pictures, so this branch reads one sample per
    // pixel and needs no channel count.
    if (spec.bitDepth < 8) {
        int bits = 0;
        uint8_t byte = 0;
        for (int x : columns) {
            // The first pixel ends up in the highest bits. The mask keeps an oversized sample from
            // spilling into its neighbours: at depth 4, 0x1F is packed as 0xF.
            byte = static_cast<uint8_t>(byte << spec.bitDepth |
                                        (spec.samples[static_cast<size_t>(y * spec.width + x)] & ((1 << spec.bitDepth) - 1)));
            bits += spec.bitDepth;
            if (bits == 8) {
                raw.push_back(byte);
                bits = 0;
                byte = 0;
            }
        }
        // A row ends on a byte boundary, with its last samples moved to the top. Ten 1-bit pixels
        // give one full byte, then two bits shifted left by 6.
        if (bits > 0)
            raw.push_back(static_cast<uint8_t>(byte << (8 - bits)));
        return;
    }
    for (int x : columns)
        for (int c = 0; c < channels; ++c) {
            // samples always holds the whole picture row by row, also when columns names just the
            // pixels of one interlace pass.
            const uint16_t v = spec.samples[static_cast<size_t>((y * spec.width + x) * channels + c)];
            if (spec.bitDepth == 16)
                raw.push_back(static_cast<uint8_t>(v >> 8));
            raw.push_back(static_cast<uint8_t>(v));
        }
}

} // namespace

std::vector<uint8_t> PngBytes(const PngSpec& spec)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(spec.width));
    Put32(header, static_cast<uint32_t>(spec.height));
    header.push_back(static_cast<uint8_t>(spec.bitDepth));
    header.push_back(static_cast<uint8_t>(spec.colorType));
    header.push_back(0);
    header.push_back(0);
    header.push_back(spec.interlace ? 1 : 0);
    Chunk(out, "IHDR", header);
    if (!spec.palette.empty()) {
        std::vector<uint8_t> palette;
        for (const auto& entry : spec.palette)
            palette.insert(palette.end(), entry.begin(), entry.end());
        Chunk(out, "PLTE", palette);
    }
    // Transparency has to come after PLTE and before IDAT, so the order of these blocks matters.
    if (!spec.trnsAlphas.empty())
        Chunk(out, "tRNS", spec.trnsAlphas);
    if (spec.trnsColour) {
        std::vector<uint8_t> colour;
        // Grey has one transparent value, RGB three. Each takes two bytes, high byte first, even
        // when the picture's depth is 8.
        const int count = spec.colorType == 0 ? 1 : 3;
        for (int i = 0; i < count; ++i) {
            colour.push_back(static_cast<uint8_t>((*spec.trnsColour)[static_cast<size_t>(i)] >> 8));
            colour.push_back(static_cast<uint8_t>((*spec.trnsColour)[static_cast<size_t>(i)]));
        }
        Chunk(out, "tRNS", colour);
    }
    std::vector<uint8_t> raw;
    if (!spec.interlace) {
        std::vector<int> all;
        for (int x = 0; x < spec.width; ++x)
            all.push_back(x);
        for (int y = 0; y < spec.height; ++y)
            PackRow(raw, spec, y, all);
    } else {
        // Adam7: the first column and row of each of the seven passes, and the steps between them.
        static constexpr int kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
        static constexpr int kY0[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int pass = 0; pass < 7; ++pass) {
            std::vector<int> columns;
            for (int x = kX0[pass]; x < spec.width; x += kDx[pass])
                columns.push_back(x);
            // A pass without pixels must not leave even filter bytes behind. At width 4, the
            // second pass starts at column 4 and is skipped whole.
            if (columns.empty())
                continue;
            for (int y = kY0[pass]; y < spec.height; y += kDy[pass])
                PackRow(raw, spec, y, columns);
        }
    }
    // size goes in as the room available and comes back from compress2 as the length used, hence
    // the resize afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(size);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

namespace {

std::vector<uint8_t> CompressJpeg(int width, int height, int unit, int xDensity, int yDensity,
                                  const std::vector<uint8_t>& rgb)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    // The error manager must be in place before the compressor is created, as creation can already
    // report through it. The standard one ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 libjpeg allocates the memory itself and leaves it to the
    // caller to free.
    jpeg_mem_dest(&cinfo, &memory, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also reset the density
    // fields, so those are filled in afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.density_unit = static_cast<UINT8>(unit);
    cinfo.X_density = static_cast<UINT16>(xDensity);
    cinfo.Y_density = static_cast<UINT16>(yDensity);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // memory and size are final only after jpeg_finish_compress; the copy has to be taken before
    // the free.
    std::vector<uint8_t> bytes(memory, memory + size);
    std::free(memory);
    jpeg_destroy_compress(&cinfo);
    return bytes;
}

} // namespace

std::vector<uint8_t> JpegBytes(int width, int height, int unit, int xDensity, int yDensity, uint32_t rgb)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        // Red, green, blue from the top down: 0xCC8844 gives CC, 88, 44.
        pixels.push_back(static_cast<uint8_t>(rgb >> 16));
        pixels.push_back(static_cast<uint8_t>(rgb >> 8));
        pixels.push_back(static_cast<uint8_t>(rgb));
    }
    return CompressJpeg(width, height, unit, xDensity, yDensity, pixels);
}

std::vector<uint8_t> NoiseJpegBytes(int width, int height)
{
    // The fixed seed makes the pixels, and so the picture, repeatable from run to run.
    std::mt19937 random(7);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (uint8_t& v : pixels)
        v = static_cast<uint8_t>(random());
    return CompressJpeg(width, height, 1, 72, 72, pixels);
}

std::vector<uint8_t> GifHeader(int width, int height, const std::vector<std::array<uint8_t, 3>>& table,
                               int background)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(width),
                                static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
                                static_cast<uint8_t>(height >> 8)};
    // The table size must be a power of two, at least 2 and at most 256. Five colours give bits =
    // 3, a size field of 2 (flag byte 0xA2) and three black entries as padding.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(table.size()))
        ++bits;
    out.push_back(static_cast<uint8_t>(0x80 | (bits - 1) << 4 | (bits - 1)));
    out.push_back(static_cast<uint8_t>(background));
    out.push_back(0);
    for (int i = 0; i < (1 << bits); ++i) {
        const std::array<uint8_t, 3> c = i < static_cast<int>(table.size()) ? table[static_cast<size_t>(i)]
                                                                             : std::array<uint8_t, 3>{0, 0, 0};
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

void GifControl(std::vector<uint8_t>& out, int delay, int transparent, int disposal)
{
    // A negative transparent index clears the flag and writes 0 in its place. Disposal 2 with
    // transparent index 5 gives the flags 2 << 2 | 1 = 9. The delay is in hundredths of a second,
    // low byte first.
    out.insert(out.end(), {0x21, 0xF9, 0x04,
                           static_cast<uint8_t>((disposal & 7) << 2 | (transparent >= 0 ? 1 : 0)),
                           static_cast<uint8_t>(delay), static_cast<uint8_t>(delay >> 8),
                           static_cast<uint8_t>(transparent >= 0 ? transparent : 0), 0});
}

void GifImage(std::vector<uint8_t>& out, int left, int top, int width, int height,
              const std::vector<uint8_t>& indexes, int minCodeSize, bool interlaced)
{
    // interlaced sets only the flag: the indexes are coded in the order given, so the caller
    // supplies the rows already in interlaced order. No local table is announced, so the global
    // one applies.
    out.insert(out.end(), {0x2C, static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8),
                           static_cast<uint8_t>(top), static_cast<uint8_t>(top >> 8), static_cast<uint8_t>(width),
                           static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height),
                           static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(interlaced ? 0x40 : 0)});
    out.push_back(static_cast<uint8_t>(minCodeSize));
    // Root codes only, at the first code width: a clear code before the
    // decoder's table would make the width grow.
    const int clear = 1 << minCodeSize;
    const int bits = minCodeSize + 1;
    // After a clear code the decoder adds an entry for each code but the first. With minCodeSize
    // 2, codes are 3 bits wide and 6 is the first free entry; two pixels fill just that one, and
    // the clear code comes before the table reaches 8.
    const int perClear = std::max(1, clear - 2);
    std::vector<uint8_t> data;
    uint32_t accumulator = 0;
    int count = 0;
    auto emit = [&](int code) {
        // Codes are packed from the lowest bit up, and one may straddle two bytes. Each index must
        // be below clear, or it would no longer be a root code.
        accumulator |= static_cast<uint32_t>(code) << count;
        count += bits;
        while (count >= 8) {
            data.push_back(static_cast<uint8_t>(accumulator));
            accumulator >>= 8;
            count -= 8;
        }
    };
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (i % static_cast<size_t>(perClear) == 0)
            emit(clear);
        emit(indexes[i]);
    }
    // The end code follows the clear code in numbering; leftover bits are then flushed as a last
    // partial byte.
    emit(clear + 1);
    if (count > 0)
        data.push_back(static_cast<uint8_t>(accumulator));
    // Sub-blocks carry at most 255 bytes behind a length byte: 600 bytes go out as 255, 255 and
    // 90. The zero length after the loop ends the image.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
}

void GifTrailer(std::vector<uint8_t>& out)
{
    out.push_back(0x3B);
}

std::string DescribeWithPil(const std::string& path, const std::string& pixels)
{
    // Probing for the module first lets callers take an empty answer as a reason to skip their
    // checks.
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        return {};
    // The path is quoted, but pixels is not, so the shell splits it at spaces into separate
    // arguments.
    const std::string command = "/usr/bin/python3 " KESTO_PIL_IMAGE_SCRIPT " '" + path + "' " + pixels;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char line[256];
    // Lines longer than the buffer arrive in pieces and are joined again here. If popen failed,
    // the loop doesn't run and the result stays empty.
    while (pipe && std::fgets(line, sizeof line, pipe))
        out += line;
    if (pipe)
        pclose(pipe);
    return out;
}

AlertLog::AlertLog() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}

AlertLog::~AlertLog()
{
    // Logs that overlap must be destroyed in reverse order of creation, otherwise a handler that
    // is already gone would be installed again.
    kestoprocore::alerts::InstallMasterAlertHandler(m_previous);
}

int AlertLog::ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags)
{
    // Only the text and flags are kept, not the title. Answering OK at once lets the code that
    // raised the alert carry on without a user.
    alerts.push_back({CString(text).ToUtf8(), flags});
    return alertstyle::kAnswerOk;
}

} // namespace importtest
