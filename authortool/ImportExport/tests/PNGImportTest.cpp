/*
 * Checks PNG decoding into bitmaps and the choice between lossless and photo storage. PNG bytes
 * are built from a spec and imported from memory into a loose item, or from a file into a
 * document's frame. For the choice, a lossless and a JPEG tag are measured, possibly in bands and
 * while the rows still arrive, and the smaller wins. The tests hold those measures against tags
 * really written by the recorder, and against each other for different band counts, shortcuts and
 * ways of filling. Failing input must leave an item as it was, and a failing filler must end the
 * measuring.
 */
#include "ImportExport/PNGImport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>

#include "ImportExport/BitmapCompression.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "SWFExport/SRECORD.h"
#include "Utility/CSMemFile.h"

namespace {

using namespace importtest;

// Reads PNG bytes into a fresh, unregistered item; false when refused.
bool ReadInto(CMediaBits& item, const std::vector<uint8_t>& bytes)
{
    // The kind is set before the import because it steers it: a lossless item is read without the
    // size trials, so tests using this helper see plain decoding.
    item.compressionKind = CMediaBits::kLossless;
    return ImportPNG(CString(), nullptr, &item, false, nullptr, false, bytes.data(), bytes.size(), true);
}

// The size of the tag `write` puts into a movie of the trials' settings.
size_t WrittenTag(const std::function<void(ScriptRecorder&)>& write)
{
    // Declared before the recorder that is attached to it, so it is destroyed after the recorder.
    CSMemFile memory;
    ScriptRecorder recorder;
    recorder.Attach(&memory);
    const SRECT stage{0, 1000, 0, 1000};
    recorder.Create(&stage, 0xA0000, 4, kSwfCompressionNone);
    // The position is taken after Create, so what Create wrote is not counted and the difference
    // is the tag alone.
    const int before = recorder.GetPos();
    write(recorder);
    return static_cast<size_t>(recorder.GetPos() - before);
}

// Gives a palette entry as one number with alpha in the top byte. Valid just for indexed bitmaps,
// whose colour table exists.
uint32_t TableEntry(const CMediaBits& item, int index)
{
    return item.bitmap.colorTable->colors[index].all;
}

TEST(PNGImport, ColourTypesAndDepthsBecomeTheirBitmaps)
{
    // 1-bit grey: an indexed bitmap with the two-entry grey ramp.
    {
        PngSpec spec;
        spec.width = 3;
        spec.colorType = 0;
        spec.bitDepth = 1;
        // Three samples for a width of 3 make a single row. This and the other small specs leave
        // the height at its default.
        spec.samples = {0, 1, 0};
        CMediaBits item;
        ASSERT_TRUE(ReadInto(item, PngBytes(spec)));
        EXPECT_EQ(item.bitmap.format, SBitmapCore::format8);
        ASSERT_EQ(item.bitmap.colorTable->n, 2);
        EXPECT_EQ(TableEntry(item, 0), 0xFF000000u);
        EXPECT_EQ(TableEntry(item, 1), 0xFFFFFFFFu);
        EXPECT_EQ(item.bitmap.GetIndexPixel(1, 0), 1);
        EXPECT_EQ(item.bitmap.frame.xmax, 60) << "20 twips per pixel";
    }
    // 16-bit RGB: 32 bits, each channel its high byte, opaque.
    {
        PngSpec spec;
        spec.colorType = 2;
        spec.bitDepth = 16;
        // The low bytes are dropped: 0x1234 becomes 0x12, 0xABCD becomes 0xAB and 0xFFFF becomes
        // 0xFF, which with full alpha reads 0xFF12ABFF.
        spec.samples = {0x1234, 0xABCD, 0xFFFF};
        CMediaBits item;
        ASSERT_TRUE(ReadInto(item, PngBytes(spec)));
        EXPECT_EQ(item.bitmap.format, SBitmapCore::format32);
        EXPECT_EQ(item.bitmap.GetRGBPixel(0, 0), 0xFF12ABFFu);
    }
    // Grey with alpha: a 32-bit colour bitmap, premultiplied.
    {
        PngSpec spec;
        spec.width = 2;
        spec.colorType = 4;
        // The samples are pairs of grey and alpha. Grey 200 is 0xC8; at alpha 255 it stays, at
        // alpha 0 premultiplying turns the whole pixel to 0.
        spec.samples = {200, 255, 200, 0};
        CMediaBits item;
        ASSERT_TRUE(ReadInto(item, PngBytes(spec)));
        EXPECT_EQ(item.bitmap.format, SBitmapCore::format32);
        EXPECT_EQ(item.bitmap.GetRGBPixel(0, 0), 0xFFC8C8C8u);
        EXPECT_EQ(item.bitmap.GetRGBPixel(1, 0), 0u);
        EXPECT_TRUE(item.bitmap.transparent);
    }
    // An interlaced RGBA image reads as its plain twin.
    {
        PngSpec spec;
        // PNG interlacing works in tiles of 8 by 8 pixels. A side of 9 leaves a column and a row
        // beyond the first tile, so partly filled passes are read too.
        spec.width = 9;
        spec.height = 9;
        spec.colorType = 6;
        // The red sample i * 3 is different for each of the 81 pixels and reaches 240 at most, so
        // a pixel put in the wrong place cannot match by chance.
        for (int i = 0; i < 81; ++i)
            spec.samples.insert(spec.samples.end(), {static_cast<uint16_t>(i * 3), static_cast<uint16_t>(255 - i), 7, 255});
        CMediaBits plain, interlaced;
        ASSERT_TRUE(ReadInto(plain, PngBytes(spec)));
        spec.interlace = true;
        ASSERT_TRUE(ReadInto(interlaced, PngBytes(spec)));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(plain.bitmap.GetRGBPixel(x, y), interlaced.bitmap.GetRGBPixel(x, y)) << x << "," << y;
    }
}

TEST(PNGImport, TransparencyChunksApply)
{
    // A palette with tRNS (0, 128, 255): those alphas on entries 0-2, the
    // rest opaque.
    {
        PngSpec spec;
        spec.width = 4;
        spec.colorType = 3;
        spec.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
        // The alpha list is one shorter than the palette of four, so the last entry must default
        // to 255.
        spec.trnsAlphas = {0, 128, 255};
        spec.samples = {0, 1, 2, 3};
        CMediaBits item;
        ASSERT_TRUE(ReadInto(item, PngBytes(spec)));
        ASSERT_EQ(item.bitmap.format, SBitmapCore::format8);
        EXPECT_EQ(item.bitmap.colorTable->colors[0].rgb.alpha, 0);
        EXPECT_EQ(item.bitmap.colorTable->colors[1].rgb.alpha, 128);
        EXPECT_EQ(item.bitmap.colorTable->colors[2].rgb.alpha, 255);
        EXPECT_EQ(item.bitmap.colorTable->colors[3].rgb.alpha, 255);
        EXPECT_TRUE(item.bitmap.transparent);
    }
    // RGB with a transparent colour (green): only the green pixels clear.
    {
        PngSpec spec;
        spec.width = 3;
        spec.colorType = 2;
        spec.samples = {0, 255, 0, 255, 0, 0, 0, 255, 0};
        // The colour is compared as a whole: red at (1, 0) shares a zero blue with it and must
        // stay opaque.
        spec.trnsColour = std::array<uint16_t, 3>{0, 255, 0};
        CMediaBits item;
        ASSERT_TRUE(ReadInto(item, PngBytes(spec)));
        EXPECT_EQ(item.bitmap.GetRGBPixel(0, 0) >> 24, 0u);
        EXPECT_EQ(item.bitmap.GetRGBPixel(1, 0), 0xFFFF0000u);
        EXPECT_EQ(item.bitmap.GetRGBPixel(2, 0) >> 24, 0u);
    }
    // Grey with a transparent grey value: that entry clear.
    {
        PngSpec spec;
        spec.width = 2;
        spec.colorType = 0;
        spec.bitDepth = 4;
        spec.samples = {3, 9};
        // For a grey image the first value alone counts. Sample 9 becomes table entry 9, in a ramp
        // of 16 entries for 4 bits.
        spec.trnsColour = std::array<uint16_t, 3>{9, 0, 0};
        CMediaBits item;
        ASSERT_TRUE(ReadInto(item, PngBytes(spec)));
        ASSERT_EQ(item.bitmap.colorTable->n, 16);
        EXPECT_EQ(item.bitmap.colorTable->colors[9].rgb.alpha, 0);
        EXPECT_EQ(item.bitmap.colorTable->colors[3].rgb.alpha, 255);
        // The clear entry reads as 0 in full: its grey is gone too, not just its alpha.
        EXPECT_EQ(item.bitmap.GetRGBPixel(1, 0), 0u);
    }
}

TEST(PNGImport, DamagedAndOversizedFilesAreRefusedUntouched)
{
    PngSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.colorType = 2;
    spec.samples.assign(8 * 8 * 3, 77);
    const std::vector<uint8_t> good = PngBytes(spec);
    // Input shorter than the signature, a file that breaks off halfway after a good header, bytes
    // of another kind, and no bytes at all.
    const std::vector<std::vector<uint8_t>> refused = {
        {good.begin(), good.begin() + 3},
        {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
        {},
    };
    for (const std::vector<uint8_t>& bytes : refused) {
        SCOPED_TRACE(bytes.size());
        CMediaBits item;
        // The item is filled first, so a refused import has something to spoil. Its width of 8
        // must still be there afterwards.
        ASSERT_TRUE(ReadInto(item, good));
        EXPECT_FALSE(ImportPNG(CString(), nullptr, &item, false, nullptr, false, bytes.data(), bytes.size(), true));
        EXPECT_EQ(item.bitmap.width, 8) << "the item keeps what it had";
    }
    // Headers beyond the bitmap limits are refused before any pixel.
    for (const auto& [w, h] : {std::pair{40000, 2}, std::pair{32767, 32767}}) {
        std::vector<uint8_t> bytes = good;
        // After the 8-byte signature come the chunk's length and type, so the width stands at byte
        // 16 and the height at byte 20, both with the high byte first.
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
        }
        // The checksum covers the chunk's type and its 13 bytes of data, 17 bytes from offset 12,
        // and is stored right after them at 29. Without the new value the file would be refused
        // for a bad checksum and the size limits would go untested.
        const uLong crc = crc32(0, bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        CMediaBits item;
        EXPECT_FALSE(ReadInto(item, bytes)) << w << "x" << h;
        // No pixel memory was claimed for the oversized image.
        EXPECT_EQ(item.bitmap.bits, nullptr);
    }
    // The signature test: true only for PNG bytes, files and nothing else.
    const CString file = WriteScratchFile("three.png", {0x89, 'P', 'N'});
    // With no frame, no item and no bytes, the call only answers whether the file is a PNG. Three
    // bytes of the signature are not enough.
    EXPECT_FALSE(ImportPNG(file, nullptr, nullptr, false, nullptr, false, nullptr, 0, true));
    EXPECT_TRUE(ImportPNG(WriteScratchFile("good.png", good), nullptr, nullptr, false, nullptr, false, nullptr, 0,
                          true));
}

TEST(PNGImport, NewItemsChooseLosslessOrPhotoByTheSmallerTag)
{
    struct Case {
        const char* name;
        int side;
        bool noise;
        int32_t kind;
    };
    // One colour throughout deflates to very little, so lossless wins. Random samples hardly
    // deflate at all, so the JPEG tag is smaller.
    const Case cases[] = {
        {"flat.png", 64, false, CMediaBits::kLossless},
        {"noise.png", 256, true, CMediaBits::kPhotoImported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDocument d;
        PngSpec spec;
        spec.width = spec.height = c.side;
        spec.colorType = 2;
        // A fixed seed gives the same noise on each run, so the outcome of the comparison cannot
        // change between runs.
        std::mt19937 random(3);
        for (int i = 0; i < c.side * c.side; ++i)
            for (int k = 0; k < 3; ++k)
                spec.samples.push_back(c.noise ? static_cast<uint16_t>(random() & 0xFF) : static_cast<uint16_t>(40 * k));
        const CString path = WriteScratchFile(c.name, PngBytes(spec));
        CPicBitmap* placed = nullptr;
        // Given a frame and no item, the import makes the library item itself, places an instance
        // of it on the frame and returns that instance in `placed`.
        ASSERT_TRUE(ImportPNG(path, d.frame, nullptr, true, &placed, true, nullptr, 0, true));
        ASSERT_EQ(d.Bitmaps().size(), 1u);
        CMediaBits* item = d.Bitmaps()[0];
        EXPECT_EQ(item->compressionKind, c.kind);
        EXPECT_EQ(item->GetLabel(), CString::FromUtf8(c.name)) << "named after the file";
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->GetBits(), item);
        EXPECT_TRUE(placed->IsSelected());
        EXPECT_EQ(d.frame->GetFirstChild(), placed);
        // In twips: 64 pixels give 1280, 256 pixels give 5120.
        EXPECT_EQ(item->bitmap.frame.xmax, c.side * 20);
    }
    // A refilled lossless item is not compared again; the pasted file's
    // name is not taken.
    ImportDocument d;
    PngSpec spec;
    spec.width = spec.height = 4;
    spec.colorType = 2;
    spec.samples.assign(4 * 4 * 3, 10);
    const CString pasted = WriteScratchFile("KestoPNG", PngBytes(spec));
    ASSERT_TRUE(ImportPNG(pasted, d.frame, nullptr, true, nullptr, true, nullptr, 0, true));
    ASSERT_EQ(d.Bitmaps().size(), 1u);
    // The seven characters are "Bitmap " with its space. The number after them is left open.
    EXPECT_EQ(d.Bitmaps()[0]->GetLabel().Left(7), CString(u"Bitmap "));
}

TEST(PNGImport, TheBandedLosslessMeasureMatchesTheTagWriter)
{
    // One band measures the stream exactly; four come within a few bytes a
    // band of it.
    SBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(SBitmapCore::format32, 300, 200, nullptr));
    // Stripes of eight colours: far smaller lossless than as JPEG data.
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 300; ++x)
            reinterpret_cast<uint32_t*>(bitmap.bits + y * bitmap.rowBytes)[x] =
                0xFF000000u | static_cast<uint32_t>(((x / 7 + y / 5) % 8) * 0x1F2F3F);
    const size_t tag = WrittenTag([&](ScriptRecorder& recorder) { recorder.DefineBitsLossless(1, &bitmap, 1); });
    const bitmapcompression::TagSizes one = bitmapcompression::MeasureTags(bitmap, 1);
    ASSERT_TRUE(one.losslessComplete);
    // A single band must match the writer to the byte. With four bands 64 bytes of difference are
    // allowed, since each band is deflated on its own.
    EXPECT_EQ(one.lossless, tag);
    const bitmapcompression::TagSizes four = bitmapcompression::MeasureTags(bitmap, 4);
    ASSERT_TRUE(four.losslessComplete);
    EXPECT_NEAR(static_cast<double>(four.lossless), static_cast<double>(tag), 64.0);
    // The number of bands concerns the lossless stream; the JPEG size must not depend on it.
    EXPECT_EQ(one.jpeg, four.jpeg);
}

// The JPEG tag of `bitmap` as the movie's writer makes it.
size_t WrittenJpegTag(SBitmap& bitmap)
{
    // The settings must agree with those of the JPEG trial, because the tests expect equal sizes,
    // not close ones.
    return WrittenTag([&](ScriptRecorder& recorder) { recorder.DefineBitsJPEG(2, &bitmap, 80, 1, 0); });
}

// Bitmaps large enough to be measured in several bands.
enum class Sample { Flat, Noise, HalfTransparent, IndexedWithAlpha };

// Fills `bitmap` with one of the patterns, the same on each call because the seed is fixed. It
// returns nothing since ASSERT_TRUE needs a void function; a failed assertion leaves this helper
// but not the test that called it.
void MakeSample(SBitmap& bitmap, Sample sample)
{
    std::mt19937 random(11);
    if (sample == Sample::IndexedWithAlpha) {
        SColorTable table{};
        table.n = 16;
        // Entry i has alpha 16i and the colour 15i, 13i, 11i, so no channel exceeds its alpha and
        // the entries are validly premultiplied. Entry 15 has alpha 240 with 225, 195, 165.
        for (int i = 0; i < 16; ++i)
            table.colors[i].all = static_cast<uint32_t>(i * 16) << 24 | static_cast<uint32_t>(i) * 0x0F0D0B;
        ASSERT_TRUE(bitmap.Create(SBitmapCore::format8, 1200, 1000, &table));
        for (int32_t y = 0; y < bitmap.height; ++y)
            for (int32_t x = 0; x < bitmap.width; ++x)
                bitmap.bits[y * bitmap.rowBytes + x] = static_cast<uint8_t>((x / 9 + y / 13) % 16);
        return;
    }
    ASSERT_TRUE(bitmap.Create(SBitmapCore::format32, 600, 600, nullptr));
    for (int32_t y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap.bits + y * bitmap.rowBytes);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            if (sample == Sample::Flat)
                row[x] = 0xFF3366CCu;
            else if (sample == Sample::Noise)
                row[x] = 0xFF000000u | (random() & 0xFFFFFFu);
            else
                row[x] = y < 300 ? 0xFF204080u : 0x80102040u; // the lower half at alpha 128, premultiplied
        }
    }
    // Writing rows directly does not tell the bitmap that it holds alpha, so the flag is set by
    // hand. Without it the half-transparent sample would pass for an opaque one.
    bitmap.transparent = sample == Sample::HalfTransparent;
}

TEST(PNGImport, TheTrialsWhileRowsComeMeasureWhatTheFinishedBitmapMeasures)
{
    for (Sample sample : {Sample::Flat, Sample::Noise, Sample::HalfTransparent, Sample::IndexedWithAlpha}) {
        SCOPED_TRACE(static_cast<int>(sample));
        SBitmap done;
        // The finished bitmap is the reference: measured whole here, and again below while its
        // rows are copied into another bitmap.
        MakeSample(done, sample);
        // The JPEG trial's tag is the writer's, with or without alpha plane.
        const bitmapcompression::TagSizes whole = bitmapcompression::MeasureTags(done, 4);
        EXPECT_EQ(whole.jpeg, WrittenJpegTag(done));
        EXPECT_EQ(bitmapcompression::MeasureTags(done, 1).jpeg, whole.jpeg);

        // The same rows handed over one at a time, as a decoder fills them;
        // the transparency is known at the end only.
        SBitmap filling;
        ASSERT_TRUE(filling.Create(done.format, done.width, done.height, done.colorTable));
        const bool transparent = done.transparent;
        // The filler runs inside FillAndMeasure and captures by reference, so both bitmaps have to
        // outlive that call.
        const bitmapcompression::RowFiller fill = [&](bitmapcompression::RowProgress& progress) {
            // The flag is cleared at the start and set just before returning true, as with a
            // decoder that learns about transparency from the last pixels. The trials must cope
            // with its coming late.
            if (filling.format == SBitmapCore::format32)
                filling.transparent = false;
            for (int32_t y = 0; y < done.height; ++y) {
                std::memcpy(filling.bits + y * filling.rowBytes, done.bits + y * done.rowBytes,
                            static_cast<size_t>(done.rowBytes));
                // Ready takes the number of finished rows, so it is y + 1 and comes after the
                // copy: rows reported as ready may be read at once by the trials. When it returns
                // false the filler stops and passes the failure on.
                if (!progress.Ready(y + 1))
                    return false;
            }
            filling.transparent = transparent;
            return true;
        };
        bitmapcompression::TagSizes streamed;
        ASSERT_TRUE(bitmapcompression::FillAndMeasure(filling, fill, streamed, 4));
        EXPECT_EQ(streamed.jpeg, whole.jpeg);
        EXPECT_EQ(streamed.losslessComplete, whole.losslessComplete);
        // A lossless trial that was given up has no size to compare, but both ways must agree on
        // whether it was given up.
        if (whole.losslessComplete) {
            EXPECT_EQ(streamed.lossless, whole.lossless);
        }
        EXPECT_EQ(bitmapcompression::LosslessIsSmaller(streamed), bitmapcompression::LosslessIsSmaller(whole));
        // The measuring must leave the rows as the filler wrote them.
        EXPECT_EQ(std::memcmp(filling.bits, done.bits, static_cast<size_t>(done.rowBytes) * done.height), 0);
    }
}

// The sizes of `done` measured while a copy of it is filled row by row.
bitmapcompression::TagSizes MeasureWhileFilling(const SBitmap& done, int bands, bool shortcuts)
{
    SBitmap filling;
    // EXPECT instead of ASSERT, because a function that returns a value cannot use gtest's fatal
    // assertions.
    EXPECT_TRUE(filling.Create(done.format, done.width, done.height, done.colorTable));
    const bitmapcompression::RowFiller fill = [&](bitmapcompression::RowProgress& progress) {
        for (int32_t y = 0; y < done.height; ++y) {
            std::memcpy(filling.bits + y * filling.rowBytes, done.bits + y * done.rowBytes,
                        static_cast<size_t>(done.rowBytes));
            if (!progress.Ready(y + 1))
                return false;
        }
        // The transparency is copied last, once the rows are in, and before the filler reports
        // success.
        filling.transparent = done.transparent;
        return true;
    };
    bitmapcompression::TagSizes sizes;
    EXPECT_TRUE(bitmapcompression::FillAndMeasure(filling, fill, sizes, bands, shortcuts));
    return sizes;
}

TEST(PNGImport, TheTrialsThatSaveWorkMeasureWhatThePlainTrialsMeasure)
{
    // Held back behind the JPEG trial and taking the size of a band with
    // the same input, the bands give every size and choice the plain
    // measure gives. The bitmaps: repeating quarters (every band after the
    // second the same as the one before), the same but for the last row, the
    // last two quarters alike after different ones (same rows, different 32 KB
    // before them), and the samples above.
    enum class Kind { Flat, FlatButTheLastRow, AlikeAfterDifferent, Noise, HalfTransparent, IndexedWithAlpha };
    for (Kind kind : {Kind::Flat, Kind::FlatButTheLastRow, Kind::AlikeAfterDifferent, Kind::Noise,
                      Kind::HalfTransparent, Kind::IndexedWithAlpha}) {
        SBitmap bitmap;
        switch (kind) {
        case Kind::Flat:
        case Kind::FlatButTheLastRow:
        case Kind::AlikeAfterDifferent:
            MakeSample(bitmap, Sample::Flat);
            break;
        case Kind::Noise:
            MakeSample(bitmap, Sample::Noise);
            break;
        case Kind::HalfTransparent:
            MakeSample(bitmap, Sample::HalfTransparent);
            break;
        case Kind::IndexedWithAlpha:
            MakeSample(bitmap, Sample::IndexedWithAlpha);
            break;
        }
        // Changes one pixel of the last row from blue to black. The last band then differs from
        // the one before it by four bytes at most, and taking over that band's size would be
        // wrong.
        if (kind == Kind::FlatButTheLastRow)
            reinterpret_cast<uint32_t*>(bitmap.bits + (bitmap.height - 1) * bitmap.rowBytes)[7] = 0xFF000000u;
        if (kind == Kind::AlikeAfterDifferent) {
            // Diagonal stripes above the middle, upright ones below.
            for (int32_t y = 0; y < bitmap.height; ++y)
                for (int32_t x = 0; x < bitmap.width; ++x) {
                    // Below the middle the stripe depends on x alone, so the rows there are
                    // identical, while the data before the third quarter is not that before the
                    // fourth. Deflate looks back up to 32 KB, so equal rows can still give
                    // different sizes.
                    const int32_t stripe = y < bitmap.height / 2 ? (x + y) / 3 % 7 : x / 5 % 4;
                    reinterpret_cast<uint32_t*>(bitmap.bits + y * bitmap.rowBytes)[x] =
                        0xFF000000u | static_cast<uint32_t>(stripe) * 0x3F1F0Fu;
                }
        }
        for (int bands : {2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", bands " << bands);
            // The measure without shortcuts is the reference. The others add the shortcuts, the
            // row-by-row filling, or both, and must give identical numbers for the same count of
            // bands.
            const bitmapcompression::TagSizes plain = bitmapcompression::MeasureTags(bitmap, bands, false);
            const bitmapcompression::TagSizes quick = bitmapcompression::MeasureTags(bitmap, bands, true);
            const bitmapcompression::TagSizes filled = MeasureWhileFilling(bitmap, bands, true);
            const bitmapcompression::TagSizes filledPlain = MeasureWhileFilling(bitmap, bands, false);
            for (const bitmapcompression::TagSizes* other : {&quick, &filled, &filledPlain}) {
                EXPECT_EQ(other->jpeg, plain.jpeg);
                EXPECT_EQ(other->losslessComplete, plain.losslessComplete);
                EXPECT_EQ(other->lossless, plain.lossless);
                EXPECT_EQ(bitmapcompression::LosslessIsSmaller(*other), bitmapcompression::LosslessIsSmaller(plain));
            }
            // A stream measured to its end is never past the JPEG tag.
            if (plain.losslessComplete)
                EXPECT_LE(plain.lossless, plain.jpeg);
            else
                EXPECT_EQ(plain.lossless, std::numeric_limits<size_t>::max());
        }
        // Of these bitmaps noise is the one stored smaller as JPEG. This overload takes the bitmap
        // itself and must reach the same choice.
        EXPECT_EQ(bitmapcompression::LosslessIsSmaller(bitmap), kind != Kind::Noise) << static_cast<int>(kind);
    }
}

TEST(PNGImport, AFillerThatFailsOrThrowsEndsTheTrials)
{
    SBitmap done;
    MakeSample(done, Sample::Noise);
    // The filler gives up before its first row, after one row, in the middle, and one row short of
    // the 600. At none of these points may the call wait for rows that will not come.
    for (int32_t failAt : {0, 1, 299, 599}) {
        SCOPED_TRACE(failAt);
        SBitmap filling;
        ASSERT_TRUE(filling.Create(done.format, done.width, done.height, nullptr));
        const bitmapcompression::RowFiller fill = [&](bitmapcompression::RowProgress& progress) {
            for (int32_t y = 0; y < failAt; ++y)
                if (!progress.Ready(y + 1))
                    break;
            // Returns false on every path, also when Ready told it to stop, so FillAndMeasure has
            // to report failure each time.
            return false;
        };
        bitmapcompression::TagSizes sizes;
        EXPECT_FALSE(bitmapcompression::FillAndMeasure(filling, fill, sizes, 4));
    }
    SBitmap filling;
    ASSERT_TRUE(filling.Create(done.format, done.width, done.height, nullptr));
    // The return type is written out because the body has no return statement and would otherwise
    // be taken as void.
    const bitmapcompression::RowFiller throwing = [](bitmapcompression::RowProgress& progress) -> bool {
        progress.Ready(10);
        throw std::runtime_error("the source went away");
    };
    bitmapcompression::TagSizes sizes;
    // The exception must reach the caller with its own type, after the trials that were started on
    // the first ten rows have ended.
    EXPECT_THROW(bitmapcompression::FillAndMeasure(filling, throwing, sizes, 4), std::runtime_error);
}

TEST(PNGImport, LargeImagesReadWhileMeasuredGiveTheSamePixelsAndChoice)
{
    // 640 x 480 pixels with alpha: a stream of more than a megabyte, read
    // row by row beside the trials; plain and interlaced.
    PngSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.colorType = 6;
    std::mt19937 random(7);
    for (int i = 0; i < spec.width * spec.height; ++i) {
        const int y = i / spec.width;
        // Rows 0 to 199 are one flat colour and deflate well, the rest is noise. The two parts
        // keep the lossless and JPEG sizes from being settled by the first rows alone.
        for (int k = 0; k < 3; ++k)
            spec.samples.push_back(static_cast<uint16_t>(y < 200 ? 90 : random() & 0xFF));
        // Rows up to 399 are opaque. After that the alpha cycles through 0, 127 and 254 by row, so
        // transparency shows only late in the read.
        spec.samples.push_back(static_cast<uint16_t>(y < 400 ? 255 : (y % 3) * 127));
    }
    for (bool interlace : {false, true}) {
        SCOPED_TRACE(interlace);
        spec.interlace = interlace;
        const std::vector<uint8_t> bytes = PngBytes(spec);
        CMediaBits plain;
        ASSERT_TRUE(ReadInto(plain, bytes)) << "no trials for a lossless item";
        CMediaBits measured;
        // This kind makes the import run the size trials while it reads, and the trials may change
        // it to lossless. The plain item above skips them and supplies the expected pixels.
        measured.compressionKind = CMediaBits::kPhotoImported;
        ASSERT_TRUE(ImportPNG(CString(), nullptr, &measured, false, nullptr, false, bytes.data(), bytes.size(), true));
        ASSERT_EQ(measured.bitmap.height, 480);
        EXPECT_TRUE(measured.bitmap.transparent);
        EXPECT_EQ(measured.bitmap.transparent, plain.bitmap.transparent);
        EXPECT_EQ(std::memcmp(measured.bitmap.bits, plain.bitmap.bits,
                              static_cast<size_t>(plain.bitmap.rowBytes) * plain.bitmap.height),
                  0);
        // 477 divides by 3, so its row has alpha 0, and the noise in its colours must be gone.
        EXPECT_EQ(measured.bitmap.GetRGBPixel(5, 477), 0u) << "alpha 0 clears the pixel";
        // The choice is worked out again from the plain item's finished pixels, so the test does
        // not assume which kind wins.
        const bool lossless = bitmapcompression::LosslessIsSmaller(bitmapcompression::MeasureTags(plain.bitmap));
        EXPECT_EQ(measured.compressionKind, lossless ? CMediaBits::kLossless : CMediaBits::kPhotoImported);

        // Cut short, the same file changes nothing and leaves no thread
        // waiting.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
        // The import goes into the item that already holds the full image, whose height must
        // survive the failure.
        EXPECT_FALSE(ImportPNG(CString(), nullptr, &measured, false, nullptr, false, cut.data(), cut.size(), true));
        EXPECT_EQ(measured.bitmap.height, 480);
    }
}

TEST(PNGImport, ImagesOfManyMegabytesComeWhole)
{
    // 1450 x 1450 pixels: more than 8 MB of pixel memory, whose pages are
    // claimed ahead of the decoder. Every pixel arrives, read beside the
    // trials and without them.
    PngSpec spec;
    // 1450 * 1450 * 4 = 8,410,000 bytes, just above 8 MB (8,388,608), so this size takes the path
    // meant for large images.
    spec.width = 1450;
    spec.height = 1450;
    spec.colorType = 2;
    spec.samples.reserve(static_cast<size_t>(spec.width) * spec.height * 3);
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            // Each channel follows the position, so a pixel taken from a neighbouring row or
            // column gives a different colour and lost rows show up.
            spec.samples.push_back(static_cast<uint16_t>(x & 0xFF));
            spec.samples.push_back(static_cast<uint16_t>(y & 0xFF));
            spec.samples.push_back(static_cast<uint16_t>((x ^ y) & 0xFF));
        }
    const std::vector<uint8_t> bytes = PngBytes(spec);
    // The lossless kind reads without the trials and the photo kind beside them. Both must give
    // the same pixels.
    for (int32_t kind : {CMediaBits::kLossless, CMediaBits::kPhotoImported}) {
        SCOPED_TRACE(kind);
        CMediaBits item;
        item.compressionKind = kind;
        ASSERT_TRUE(ImportPNG(CString(), nullptr, &item, false, nullptr, false, bytes.data(), bytes.size(), true));
        ASSERT_EQ(item.bitmap.width, spec.width);
        ASSERT_EQ(item.bitmap.height, spec.height);
        // Mismatches are summed up and checked once. An expectation for each of the 2,102,500
        // pixels would be slow and could flood the log.
        int64_t wrong = 0;
        for (int32_t y = 0; y < spec.height; ++y)
            for (int32_t x = 0; x < spec.width; ++x) {
                // Rebuilds the colour from the position. At x = 300, y = 2 the channels are 0x2C,
                // 0x02 and 0x2E, giving 0xFF2C022E.
                const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 |
                                          static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
                wrong += item.bitmap.GetRGBPixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
