/*
 * Checks GIF writing, palette building, import and export mostly by round trips. What GifWriter or
 * an exporter produces is parsed by the GIF library through Slurp, and in places also by GifReader
 * or an outside imaging library, so an error shared by writer and reader can still show. The
 * import tests run the other way: they build GIF bytes by hand, save them as scratch files and
 * look at the bitmaps, keyframes and alerts that result. Writer tests keep one order of calls:
 * EncodeHeader, for animations then transparentIndex and EncodeLoopCount, next the images or
 * frames, and last EncodeEnd.
 */
#include "ImageExport/GIFExport.h"
#include "ImportExport/GifReader.h"
#include "ImageExport/GifWriter.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

using namespace importtest;

// A GIF stream in memory.
class MemoryStream : public GifStream {
public:
    // Moves the position alone; the vector does not grow until something is written there.
    void SetPos(int64_t position) override { m_position = static_cast<size_t>(position); }
    int64_t GetPos() override { return static_cast<int64_t>(m_position); }
    bool Write(const void* data, size_t length) override
    {
        // Writing after a seek back replaces bytes in place, and the vector grows only by what
        // passes its end: with 10 bytes held, 4 bytes written at position 8 make it 12 long. A gap
        // left by seeking past the end is filled with zeros.
        if (m_position + length > bytes.size())
            bytes.resize(m_position + length);
        std::memcpy(bytes.data() + m_position, data, length);
        m_position += length;
        return true;
    }
    std::vector<uint8_t> bytes;

private:
    size_t m_position = 0;
};

// The GIF library's reading of a stream: its images' rectangles and
// indexes, their delays, and the loop count (-1 without the extension).
struct ReadBack {
    int width = 0, height = 0;
    struct Image {
        int left, top, width, height;
        std::vector<uint8_t> indexes;
        // Stays -1 when the image has no graphics control block, which sets it apart from a
        // written delay of 0.
        int delay = -1;
        // The library also reports -1 for a control block without a transparent colour, so -1
        // means no transparency in both cases.
        int transparent = -1;
    };
    std::vector<Image> images;
    int loop = -1;
    // False both when the stream cannot be opened and when reading it fails part of the way, so
    // tests check it before they trust the images.
    bool ok = false;
};

// The read callback for DGifOpen. UserData holds the bytes and the offset already reached; the
// request is cut to what is left, and the short count is how the library learns that the data has
// ended.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* source = static_cast<std::pair<const std::vector<uint8_t>*, size_t>*>(gif->UserData);
    const size_t left = source->first->size() - source->second;
    const size_t n = std::min<size_t>(static_cast<size_t>(length), left);
    std::memcpy(buffer, source->first->data() + source->second, n);
    source->second += n;
    return static_cast<int>(n);
}

ReadBack Slurp(const std::vector<uint8_t>& bytes)
{
    ReadBack back;
    // The library keeps the address of this pair and advances its offset through the callback, so
    // it has to live until DGifCloseFile.
    std::pair<const std::vector<uint8_t>*, size_t> source{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
    if (!gif)
        return back;
    back.ok = DGifSlurp(gif) == GIF_OK;
    back.width = gif->SWidth;
    back.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        ReadBack::Image image{saved.ImageDesc.Left, saved.ImageDesc.Top, saved.ImageDesc.Width,
                              saved.ImageDesc.Height, {}};
        // One byte per pixel, row after row without padding, so the image's area is the whole
        // length.
        image.indexes.assign(saved.RasterBits, saved.RasterBits + image.width * image.height);
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            image.delay = control.DelayTime;
            image.transparent = control.TransparentColor;
        }
        for (int e = 0; e < saved.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = saved.ExtensionBlocks[e];
            // The loop count is not in the block with the name but in the data block after it,
            // hence the check that another block exists. Its byte 0 is a sub-block id, and bytes 1
            // and 2 hold the count with the low byte first: 2, 0 reads as 2.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < saved.ExtensionBlockCount)
                back.loop = saved.ExtensionBlocks[e + 1].Bytes[1] | saved.ExtensionBlocks[e + 1].Bytes[2] << 8;
        }
        back.images.push_back(image);
    }
    // Closing frees the library's saved images, so everything needed has been copied into `back`
    // by now.
    DGifCloseFile(gif, &error);
    return back;
}

// Makes entries that can be told apart: entry 2 is (80, 175, 2). From entry 7 on red and green
// wrap around in their bytes, but blue is the index itself, so entries stay distinct up to 256.
SColorTable Table(int count)
{
    SColorTable table{};
    table.n = count;
    for (int i = 0; i < count; ++i) {
        table.colors[i].rgb.red = static_cast<uint8_t>(i * 40);
        table.colors[i].rgb.green = static_cast<uint8_t>(255 - i * 40);
        table.colors[i].rgb.blue = static_cast<uint8_t>(i);
        table.colors[i].rgb.alpha = 255;
    }
    return table;
}

// Expects width times height indexes in row order and does not check it. Each row is reached
// through Row8, so padding at the end of a row does not matter.
void FillIndexes(CBitBuffer& buffer, const std::vector<uint8_t>& indexes)
{
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            buffer.Row8(y)[x] = indexes[static_cast<size_t>(y * buffer.width() + x)];
}

TEST(GifWriter, ImagesWrittenPlainOrInterlacedReadBackAlike)
{
    const std::vector<uint8_t> indexes = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 1, 1, 2, 2, 3};
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        const SColorTable table = Table(5);
        CBitBuffer buffer;
        ASSERT_TRUE(buffer.CreateBits(5, 3, 8, &table));
        FillIndexes(buffer, indexes);
        MemoryStream stream;
        GifWriter writer(&stream);
        ASSERT_TRUE(writer.EncodeHeader(&buffer, interlaced, 0, false));
        // Five colours need three bits, since two bits reach only four.
        EXPECT_EQ(writer.BitsPerPixel(), 3);
        writer.EncodeImage(0, 0, 5, 3);
        ASSERT_TRUE(writer.EncodeEnd());
        // The last argument of EncodeHeader was false, which gives the older signature; the tests
        // that pass true get GIF89a.
        EXPECT_EQ(std::string(stream.bytes.begin(), stream.bytes.begin() + 6), "GIF87a");
        const ReadBack back = Slurp(stream.bytes);
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.images.size(), 1u);
        // The library puts interlaced rows back in their places.
        EXPECT_EQ(back.images[0].indexes, indexes);
        // And our reader paints the same indexes.
        const CString path = WriteScratchFile("written.gif", stream.bytes);
        std::FILE* file = std::fopen(path.ToUtf8().c_str(), "rb");
        ASSERT_NE(file, nullptr);
        SBitmap bitmap;
        {
            // The inner block ends the reader's life before the file it works on is closed. The
            // header has to be read before the image.
            GifReader reader(file, &bitmap);
            ASSERT_TRUE(reader.ReadHeader());
            ASSERT_TRUE(reader.ReadImage());
        }
        std::fclose(file);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(bitmap.GetIndexPixel(i % 5, i / 5), indexes[static_cast<size_t>(i)]) << i;
    }
}

// One bit would be enough for two colours, but GIF's LZW coding starts at a code size of 2, and
// the writer sizes the colour table to match.
TEST(GifWriter, TwoColoursTakeTwoBitsAndBlackPadding)
{
    const SColorTable table = Table(2);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(2, 2, 8, &table));
    MemoryStream stream;
    GifWriter writer(&stream);
    ASSERT_TRUE(writer.EncodeHeader(&buffer, false, 1, true));
    writer.EncodeImage(0, 0, 2, 2);
    ASSERT_TRUE(writer.EncodeEnd());
    // The signature and screen descriptor take bytes 0 to 12, so the table starts at 13. Its two
    // real entries fill 13 to 18 and the padding 19 to 24.
    const std::vector<uint8_t>& b = stream.bytes;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF89a");
    // Bit 7 says that a global table follows, and the low three bits hold n for a table of 2 to
    // the power n + 1 entries; n = 1 gives 4.
    EXPECT_EQ(b[10] & 0x87, 0x81) << "a global table of 4 entries";
    EXPECT_EQ(b[11], 1) << "the background index";
    // Entries 2 and 3 are black.
    for (int i = 19; i < 25; ++i)
        EXPECT_EQ(b[static_cast<size_t>(i)], 0) << i;
}

TEST(GifWriter, AnimationsLoopAndMergeUnchangedFrames)
{
    struct Case {
        int loop;
        int expected;  // -1: no looping extension
    };
    // The caller counts plays and the file counts repeats: 3 plays are stored as 2, one play needs
    // no extension, and 0 stays 0, which means endless.
    for (const Case& c : {Case{1, -1}, Case{0, 0}, Case{3, 2}}) {
        SCOPED_TRACE(c.loop);
        const SColorTable table = Table(4);
        CBitBuffer first, second, third;
        for (CBitBuffer* b : {&first, &second, &third})
            ASSERT_TRUE(b->CreateBits(6, 4, 8, &table));
        FillIndexes(first, std::vector<uint8_t>(24, 1));
        FillIndexes(second, std::vector<uint8_t>(24, 1));
        std::vector<uint8_t> changed(24, 1);
        // Six pixels make a row, so positions 8 and 9 are 1 * 6 + 2 and 1 * 6 + 3.
        changed[8] = changed[9] = 2;  // row 1, columns 2 and 3
        FillIndexes(third, changed);
        MemoryStream stream;
        GifWriter writer(&stream);
        ASSERT_TRUE(writer.EncodeHeader(&first, false, 0, true));
        // Index 3 is in the table but in none of the frames, so it can stand for transparency
        // without hiding a real pixel.
        writer.transparentIndex = 3;
        writer.EncodeLoopCount(c.loop);
        writer.WriteOpaqueFrame(&first, 5);
        writer.WriteOpaqueFrame(&second, 5);
        writer.WriteOpaqueFrame(&third, 7);
        ASSERT_TRUE(writer.EncodeEnd());
        const ReadBack back = Slurp(stream.bytes);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.loop, c.expected);
        ASSERT_EQ(back.images.size(), 2u) << "the unchanged frame lengthens the first";
        // The first two frames hold the same pixels, so their delays add up: 5 + 5.
        EXPECT_EQ(back.images[0].delay, 10);
        EXPECT_EQ(back.images[1].delay, 7);
        // The second image covers just the box around the pixels that changed, here the two at row
        // 1, columns 2 and 3.
        EXPECT_EQ(back.images[1].left, 2);
        EXPECT_EQ(back.images[1].top, 1);
        EXPECT_EQ(back.images[1].width, 2);
        EXPECT_EQ(back.images[1].height, 1);
        EXPECT_EQ(back.images[1].indexes, (std::vector<uint8_t>{2, 2}));
    }
}

TEST(GifWriter, AClearTransparentFrameIsTwoByTwo)
{
    const SColorTable table = Table(4);
    CBitBuffer first, clear;
    ASSERT_TRUE(first.CreateBits(8, 8, 8, &table));
    ASSERT_TRUE(clear.CreateBits(8, 8, 8, &table));
    FillIndexes(first, std::vector<uint8_t>(64, 1));
    // Each pixel has the transparent index, so this frame shows nothing at all.
    FillIndexes(clear, std::vector<uint8_t>(64, 3));
    MemoryStream stream;
    GifWriter writer(&stream);
    ASSERT_TRUE(writer.EncodeHeader(&first, false, 3, true));
    writer.transparentIndex = 3;
    writer.EncodeLoopCount(0);
    writer.WriteTransparentFrame(&first, 4);
    writer.WriteTransparentFrame(&clear, 4);
    ASSERT_TRUE(writer.EncodeEnd());
    const ReadBack back = Slurp(stream.bytes);
    ASSERT_EQ(back.images.size(), 2u);
    // With nothing to show, a 2 x 2 image stands in for the 8 x 8 frame. It is still written,
    // because the frame's delay has to be played.
    EXPECT_EQ(back.images[1].width, 2);
    EXPECT_EQ(back.images[1].height, 2);
    EXPECT_EQ(back.images[1].transparent, 3);
}

TEST(GifWriter, ManyDistinctStringsSurviveTheCodeTableResets)
{
    const SColorTable table = Table(200);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 120, 8, &table));
    std::vector<uint8_t> indexes(200 * 120);
    // The index moves on by 119 modulo 200 from one pixel to the next, and by 120 at each 13th, so
    // neighbours are never equal: 0, 119, 38 and so on. GIF codes have at most 12 bits, so the
    // encoder's table ends at 4096 codes, and 24,000 such pixels press it towards that limit.
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<uint8_t>((i * 7919 + i / 13) % 200);
    FillIndexes(buffer, indexes);
    MemoryStream stream;
    GifWriter writer(&stream);
    ASSERT_TRUE(writer.EncodeHeader(&buffer, false, 0, false));
    writer.EncodeImage(0, 0, 200, 120);
    ASSERT_TRUE(writer.EncodeEnd());
    const ReadBack back = Slurp(stream.bytes);
    ASSERT_TRUE(back.ok);
    // The checked access throws when no image was read, so the test fails instead of reading
    // outside the vector.
    EXPECT_EQ(back.images.at(0).indexes, indexes);
}

TEST(GCalcPalette, BucketsKeepTheMostUsedColours)
{
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(10, 1));
    const uint32_t pixels[10] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFFF0F0F0, 0xFFFFFFFF,
                                 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF112233};
    for (int x = 0; x < 10; ++x)
        buffer.Row(0)[x] = pixels[x];
    GCalcPalette palette;
    // The rectangle gives both x bounds first and then both y bounds: 0 to 10 across, 0 to 1 down.
    palette.AddPixels(&buffer, SRECT{0, 10, 0, 1}, false, nullptr);
    SColorTable table{};
    palette.CalcPalette(&table, 255);
    // Three buckets: black (4), the bucket of 0x102030 and 0x112233 (4, the
    // two colours merged to their high bits), white and near white (2).
    // Black and 0x102030 share a block of the cube, whose first bucket
    // (black) takes its boost: black 32, white 8, 0x102030 4.
    ASSERT_EQ(table.n, 3);
    // The pixels carried 0xFF in their top byte, but palette entries come out with 0 there.
    EXPECT_EQ(table.colors[0].all, 0x00000000u);
    EXPECT_EQ(table.colors[1].all, 0x00FFFFFFu) << "full high bits are written as 255";
    // 0x112233 loses its low bits and becomes 0x102030, so both colours are counted under one
    // entry.
    EXPECT_EQ(table.colors[2].all, 0x00102030u);
    // Fewer entries asked than buckets: the first ones.
    SColorTable two{};
    // The counts survive the first call, so a second palette can be drawn from the same pixels
    // with another limit.
    palette.CalcPalette(&two, 2);
    EXPECT_EQ(two.n, 2);
    // An empty rectangle adds nothing.
    GCalcPalette none;
    // The marker in the first field makes the rectangle empty, whatever the other fields hold.
    none.AddPixels(&buffer, SRECT{rectEmptyValue, 0, 0, 0}, false, nullptr);
    SColorTable empty{};
    none.CalcPalette(&empty, 255);
    EXPECT_EQ(empty.n, 0);
}

// Makes one full-screen 4 x 4 image for each delay, in hundredths of a second. Image i is filled
// with index i % 3, so a decoded pixel tells which of the first three images it came from. With a
// single colour per image the order of rows makes no difference, and the same data serves for
// `interlaced`.
std::vector<uint8_t> AnimatedGif(const std::vector<int>& delays, bool interlaced = false)
{
    const std::vector<std::array<uint8_t, 3>> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<uint8_t> gif = GifHeader(4, 4, colours, 3);
    for (size_t i = 0; i < delays.size(); ++i) {
        GifControl(gif, delays[i], -1, 1);
        GifImage(gif, 0, 0, 4, 4, std::vector<uint8_t>(16, static_cast<uint8_t>(i % 3)), 2, interlaced);
    }
    GifTrailer(gif);
    return gif;
}

TEST(GIFImport, AnAnimatedGifBecomesKeyframesSpacedByItsDelays)
{
    ImportDocument d;
    StageOf(*d.doc).SetFrameRate(0x180000);
    // The rate is 24 in 16.16 fixed point. Ten hundredths of a second are 2.4 frames and take 3; 4
    // and 1 hundredths are 0.96 and 0.24 frames and take one each, so no image is lost.
    EXPECT_EQ(GifDelayFrames(10, 0x180000), 3);
    EXPECT_EQ(GifDelayFrames(4, 0x180000), 1);
    EXPECT_EQ(GifDelayFrames(1, 0x180000), 1);
    const CString path = WriteScratchFile("anim.gif", AnimatedGif({10, 4, 1}));
    CPicBitmap* placed = nullptr;
    ASSERT_TRUE(ImportGIF(path, d.frame, nullptr, &placed, true));
    const std::vector<CMediaBits*> items = d.Bitmaps();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetLabel(), CString(u"anim.gif"));
    // Keyframes at 0, 3 and 4; the last ends at 5.
    EXPECT_EQ(d.layer->FindFrame(0)->GetDuration(), 3);
    ASSERT_NE(d.layer->FindFrame(3), nullptr);
    EXPECT_EQ(d.layer->FindFrame(3)->FrameNum(), 3);
    EXPECT_EQ(d.layer->FindFrame(3)->GetDuration(), 1);
    EXPECT_EQ(d.layer->FindFrame(4)->FrameNum(), 4);
    EXPECT_EQ(d.layer->FindFrame(4)->GetDuration(), 1);
    EXPECT_EQ(d.layer->GetNumFrames(), 5);
    for (CMediaBits* item : items)
        EXPECT_EQ(item->compressionKind, CMediaBits::kLossless);
    ASSERT_TRUE(d.layer->FindFrame(4)->GetFirstChild()->IsPicBitmap());
    // Index 2 in the third item shows that the images were taken in file order.
    EXPECT_EQ(items[2]->bitmap.GetIndexPixel(1, 1), 2);
    EXPECT_FALSE(d.layer->FindFrame(0)->GetFirstChild()->IsSelected()) << "later images deselect the first";
}

TEST(GIFImport, WithoutControlBlocksEveryImageTakesOneFrame)
{
    ImportDocument d;
    const std::vector<std::array<uint8_t, 3>> colours = {{255, 0, 0}, {0, 255, 0}};
    std::vector<uint8_t> gif = GifHeader(2, 2, colours);
    for (int i = 0; i < 3; ++i)
        GifImage(gif, 0, 0, 2, 2, std::vector<uint8_t>(4, static_cast<uint8_t>(i % 2)), 2);
    GifTrailer(gif);
    ASSERT_TRUE(ImportGIF(WriteScratchFile("plain.gif", gif), d.frame, nullptr, nullptr, true));
    // Without delays there is nothing to space the images by, so the keyframes stand at frames 0,
    // 1 and 2.
    EXPECT_EQ(d.Bitmaps().size(), 3u);
    EXPECT_EQ(d.layer->GetNumFrames(), 3) << "the last keyframe is not lengthened";
}

TEST(GIFImport, TheCanvasHoldsTheScreenAndTheTransparentFill)
{
    // A 3 x 2 image at (1, 1) of a 6 x 4 screen, transparent index 0,
    // background 2: the canvas is the screen, filled with index 0.
    const std::vector<std::array<uint8_t, 3>> colours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::vector<uint8_t> gif = GifHeader(6, 4, colours, 2);
    GifControl(gif, 0, 0, 0);
    GifImage(gif, 1, 1, 3, 2, {1, 0, 3, 3, 1, 0}, 2);
    GifTrailer(gif);
    ImportDocument d;
    CMediaBits item;
    // With no frame given, the picture goes into the item passed in and nothing is placed on a
    // stage.
    ASSERT_TRUE(ImportGIF(WriteScratchFile("offset.gif", gif), nullptr, &item, nullptr, false));
    EXPECT_EQ(item.bitmap.width, 6);
    EXPECT_EQ(item.bitmap.height, 4);
    EXPECT_EQ(item.bitmap.GetIndexPixel(0, 0), 0);
    // The image's own (0, 0). Subtracting the offset (1, 1) leads back to its rows 1 0 3 and 3 1
    // 0: canvas (2, 2) is image (1, 1), index 1.
    EXPECT_EQ(item.bitmap.GetIndexPixel(1, 1), 1);
    EXPECT_EQ(item.bitmap.GetIndexPixel(2, 1), 0) << "a transparent pixel keeps the fill";
    EXPECT_EQ(item.bitmap.GetIndexPixel(2, 2), 1);
    EXPECT_EQ(item.bitmap.GetIndexPixel(3, 1), 3);
    // Transparency is carried by the colour table: the transparent entry loses its alpha, and a
    // pixel looked up through it comes back clear.
    EXPECT_EQ(item.bitmap.colorTable->colors[0].rgb.alpha, 0);
    EXPECT_EQ(item.bitmap.GetRGBPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(item.compressionKind, CMediaBits::kLossless);
}

TEST(GIFImport, InterlacedImagesDecodeAsTheirPlainTwins)
{
    const std::vector<std::array<uint8_t, 3>> colours = {{0, 0, 0}, {255, 255, 255}};
    // Nine rows are enough for each of the four passes to hold at least one row.
    std::vector<uint8_t> rows(5 * 9);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>((i / 5 + i) % 2);
    // The interlaced stream holds the rows in pass order.
    std::vector<uint8_t> passOrder;
    // The passes take rows 0 8, then 4, then 2 6, then 1 3 5 7.
    for (int pass = 0; pass < 4; ++pass) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int y = start[pass]; y < 9; y += step[pass])
            passOrder.insert(passOrder.end(), rows.begin() + y * 5, rows.begin() + y * 5 + 5);
    }
    std::vector<uint8_t> plain = GifHeader(5, 9, colours), interlaced = GifHeader(5, 9, colours);
    // The two streams differ in the interlace flag and in the order of their rows, so equal
    // bitmaps mean that the importer put the rows back.
    GifImage(plain, 0, 0, 5, 9, rows, 2, false);
    GifImage(interlaced, 0, 0, 5, 9, passOrder, 2, true);
    GifTrailer(plain);
    GifTrailer(interlaced);
    CMediaBits a, b;
    ASSERT_TRUE(ImportGIF(WriteScratchFile("plain.gif", plain), nullptr, &a, nullptr, false));
    ASSERT_TRUE(ImportGIF(WriteScratchFile("interlaced.gif", interlaced), nullptr, &b, nullptr, false));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(a.bitmap.GetIndexPixel(x, y), b.bitmap.GetIndexPixel(x, y)) << x << "," << y;
}

TEST(GIFImport, DamagedFilesAreRefused)
{
    ImportDocument d;
    const std::vector<uint8_t> good = AnimatedGif({5});
    std::vector<uint8_t> version = good;
    version[4] = '8';  // "GIF88a"
    std::vector<uint8_t> badCodeSize = good;
    // The LZW minimum code size byte follows the image descriptor.
    for (size_t i = 0; i + 10 < badCodeSize.size(); ++i)
        if (badCodeSize[i] == 0x2C) {
            // The separator, four 16-bit fields and the flags byte take offsets 0 to 9, which
            // leaves the code size at 10. GIF codes end at 12 bits, so a minimum of 13 cannot be
            // valid.
            badCodeSize[i + 10] = 13;
            break;
        }
    // The version and code size cases each change one byte of a well-formed file, so the refusal
    // can be tied to that byte.
    const std::vector<std::vector<uint8_t>> bad = {
        {'G', 'I', 'F'}, version, badCodeSize, {good.begin(), good.end() - 6}, {'n', 'o', 't', 'g', 'i', 'f', 0}};
    for (const std::vector<uint8_t>& bytes : bad) {
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(ImportGIF(WriteScratchFile("bad.gif", bytes), d.frame, nullptr, nullptr, true));
    }
    // A 1 x 1 animation onto a frame: the message, true, nothing placed.
    AlertLog log;
    const std::vector<std::array<uint8_t, 3>> colours = {{1, 2, 3}, {4, 5, 6}};
    std::vector<uint8_t> dot = GifHeader(1, 1, colours);
    GifImage(dot, 0, 0, 1, 1, {1}, 2);
    GifTrailer(dot);
    EXPECT_TRUE(ImportGIF(WriteScratchFile("dot.gif", dot), d.frame, nullptr, nullptr, true));
    // The return value does not show that nothing was placed, so the alert is what has to be
    // checked. The log was created after the loop above, and its single entry belongs to this
    // import.
    ASSERT_EQ(log.alerts.size(), 1u);
    EXPECT_EQ(log.alerts[0].text, "Bitmap has invalid dimensions");
}

TEST(AnimatedGIFExport, TheGifReaderOfTheImagingLibraryPlaysTheWrittenAnimation)
{
    const std::string path = ScratchPath("frames.gif");
    {
        const SColorTable table = Table(3);
        CFile file(CString::FromUtf8(path).GetString(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        GifStreamFile stream(&file);
        GifWriter writer(&stream);
        CBitBuffer frames[3];
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(frames[i].CreateBits(6, 6, 8, &table));
            FillIndexes(frames[i], std::vector<uint8_t>(36, static_cast<uint8_t>(i)));
        }
        ASSERT_TRUE(writer.EncodeHeader(&frames[0], false, 0, true));
        // No index is transparent here, although the stream is written as an animation. The three
        // frames differ in every pixel, so none is merged.
        writer.transparentIndex = -1;
        writer.EncodeLoopCount(3);
        for (CBitBuffer& frame : frames)
            writer.WriteOpaqueFrame(&frame, 4);
        ASSERT_TRUE(writer.EncodeEnd());
        // The file is closed inside the block, before the imaging library opens it by its path.
        file.Close();
    }
    const std::string pil = DescribeWithPil(path);
    if (pil.empty())
        GTEST_SKIP() << "python3-pil is not installed (scripts/install-deps installs it)";
    EXPECT_NE(pil.find("frames=3"), std::string::npos) << pil;
    // The imaging library reports milliseconds: 4 hundredths of a second are 40.
    EXPECT_NE(pil.find("durations 40 40 40"), std::string::npos) << pil;
    // Three plays are stored as two repeats.
    EXPECT_NE(pil.find("loop 2"), std::string::npos) << pil;
}

TEST(GIFExport, DelaysFollowTheFrameRate)
{
    // The delay is 100 divided by the frame rate, in whole hundredths: 24 frames a second give
    // 4.17 and so 4, 12 give 8.33 and so 8, 7 give 14.29 and so 14.
    EXPECT_EQ(GIFExport::FrameDelay(0x180000), 4);
    EXPECT_EQ(GIFExport::FrameDelay(0xC0000), 8);
    EXPECT_EQ(GIFExport::FrameDelay(0x70000), 14);
}

TEST(GIFExport, AnImageOfAFrameWithTheStandardColours)
{
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        ImportDocument d;
        const std::string path = ScratchPath("frame.gif");
        GIFExport exporter;
        // Setup comes first, then the size and transparency are set, and the export uses them.
        exporter.Setup(CString::FromUtf8(path), d.doc, false);
        exporter.width = 20;
        exporter.height = 10;
        exporter.transparent = transparent;
        ASSERT_TRUE(exporter.ExportImage(d.scene, 0, false));
        const std::vector<uint8_t> bytes = ReadFile(path);
        ASSERT_GE(bytes.size(), 13u);
        // The transparent index needs a graphics control block, which only GIF89a has.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), transparent ? "GIF89a" : "GIF87a");
        const ReadBack back = Slurp(bytes);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.width, 20);
        ASSERT_EQ(back.images.size(), 1u);
        // An empty stage: every pixel the background.
        SColorTable standard{};
        SetStandardColors(&standard);
        if (transparent) {
            // Index n is one past the last standard colour, so transparency takes no colour away
            // from the picture.
            EXPECT_EQ(back.images[0].transparent, standard.n) << "the appended entry";
            EXPECT_EQ(back.images[0].indexes[0], standard.n);
        } else {
            EXPECT_EQ(back.images[0].transparent, -1);
            // The index is looked up in the standard table, so the check does not depend on where
            // white stands in it.
            const uint8_t white = back.images[0].indexes[0];
            EXPECT_EQ(standard.colors[white].all, 0xFFFFFFFFu) << "the nearest standard colour";
        }
    }
}

TEST(AnimatedGIFExport, EveryFrameOfEveryScene)
{
    ImportDocument d;
    // Seven frames a second, for which the delay of one frame is 14 hundredths.
    StageOf(*d.doc).SetFrameRate(0x70000);
    // Three frames: the layer's keyframe lengthened.
    d.frame->SetDuration(3);
    const std::string path = ScratchPath("movie.gif");
    AnimatedGIFExport exporter;
    exporter.Setup(CString::FromUtf8(path), d.doc, false);
    exporter.width = 8;
    exporter.height = 8;
    exporter.transparent = false;
    exporter.loopCount = 3;
    ASSERT_TRUE(exporter.ExportMovie(false, nullptr));
    const ReadBack back = Slurp(ReadFile(path));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.loop, 2);
    ASSERT_EQ(back.images.size(), 1u) << "three equal frames are one image";
    // Merged frames keep their total time: three frames of 14 make 42.
    EXPECT_EQ(back.images[0].delay, 14 * 3);
    const std::string pil = DescribeWithPil(path, "4,4");
    // The outside reader is an extra here. When it is missing the checks above still count, so the
    // test is not skipped.
    if (!pil.empty()) {
        EXPECT_NE(pil.find("GIF P 8x8"), std::string::npos) << pil;
        EXPECT_NE(pil.find("4,4 255 255 255 255"), std::string::npos) << pil;
    }
}

} // namespace
