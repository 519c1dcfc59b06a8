// Bitmap items: naming, the record, content in both forms, JPEG decoding,
// pixel operations, look-up by number and the settings' undo.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "JpegFixtures.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "RecordBytes.h"
#include "XKS/XKSIOFile.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

namespace mediabitstest {

using recordtest::Bytes;
using recordtest::Hex;

// Gives each test a document and a scratch directory. Items made by NewItem belong to m_items and
// are deleted in TearDown, so a test must not delete them itself; items declared on a test's stack
// are not listed there.
class MediaBitsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this suite that run side by side do not
        // share files.
        m_dir = std::filesystem::temp_directory_path() /
                ("media-bits-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Items are deleted before the media state of the document they were created for is
        // forgotten, and the document itself, a member, outlives both steps.
        for (CMediaBits* item : m_items)
            delete item;
        ForgetMediaDocument(&doc);
        std::filesystem::remove_all(m_dir);
    }
    CMediaBits* NewItem(CSketchDoc* owner = nullptr)
    {
        auto* item = new CMediaBits;
        // The null bitmap leaves the item without pixels from the caller; a test adds JPEG data or
        // pixels afterwards where it needs them.
        item->CreateBits(owner ? owner : &doc, nullptr, true);
        m_items.push_back(item);
        return item;
    }
    // The item owns a copy of the bytes, so the vector may be a temporary. Data and length are set
    // together because ParseJPEG has only the item to work from. Nothing is decoded here, so the
    // caller runs ParseJPEG for pixels.
    static void SetJpeg(CMediaBits& item, const std::vector<uint8_t>& jpeg)
    {
        item.jpegData.reset(new uint8_t[jpeg.size()]);
        std::memcpy(item.jpegData.get(), jpeg.data(), jpeg.size());
        item.jpegDataLength = static_cast<int32_t>(jpeg.size());
    }
    // A 32-bit bitmap of the given pixels in one row.
    static void SetPixels(CMediaBits& item, std::initializer_list<uint32_t> pixels)
    {
        // The width is the number of pixels and the height 1. With a single row, one copy of 4
        // bytes per pixel is enough, as no padding between rows has to be stepped over.
        item.bitmap.Create(SBitmapCore::format32, static_cast<int32_t>(pixels.size()), 1, nullptr);
        std::memcpy(item.bitmap.bits, std::data(pixels), pixels.size() * 4);
    }
    // The row is found through rowBytes, which may be more than 4 times the width. The bitmap must
    // be a loaded 32-bit one; neither that nor the range of x and y is checked.
    static uint32_t Pixel(const CMediaBits& item, int x, int y = 0)
    {
        return reinterpret_cast<const uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes)[x];
    }
    std::u16string PathOf(const char* name) const { return (m_dir / name).u16string(); }
    void WriteFile(const char* name, const Bytes& bytes) const
    {
        std::ofstream out(m_dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    CSketchDoc doc;
    std::vector<CMediaBits*> m_items;
    std::filesystem::path m_dir;
};

TEST_F(MediaBitsTest, ANewItemIsNamedAfterItsNumberAndCopiesThePixels)
{
    GetMediaDocumentState(&doc)->nextMediaNumber = 7;
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 3, 2, nullptr));
    // This sets the second pixel of the first row, the one compared in the item's copy below.
    reinterpret_cast<uint32_t*>(pixels.bits)[1] = 0xFF102030;
    pixels.transparent = true;
    auto* item = new CMediaBits;
    item->CreateBits(&doc, &pixels, true);
    m_items.push_back(item);
    EXPECT_EQ(item->GetLabel(), CString(u"Bitmap 7"));
    ASSERT_TRUE(item->Loaded());
    EXPECT_EQ(Pixel(*item, 1), 0xFF102030u);
    EXPECT_TRUE(item->bitmap.transparent);
    // The frame counts 20 units to a pixel: 3 pixels give 60 and 2 give 40.
    EXPECT_EQ(item->bitmap.frame.xmax, 60);
    EXPECT_EQ(item->bitmap.frame.ymax, 40);
    CString info;
    item->GetSourceFileFormat(info);
    EXPECT_EQ(info, CString(u"3 x 2 pixels at 32 bits per pixel"));
}

TEST_F(MediaBitsTest, RecordSchemasByVersion)
{
    CMediaBits item;
    item.streamName = u"M 1 2";
    item.compressionKind = CMediaBits::kPhotoQuality;
    item.quality = 100;
    item.allowSmoothing = false;
    item.jpegDataLength = 1234;
    item.useDeblocking = true;
    for (int version : {9, 10, 130}) {
        SCOPED_TRACE(version);
        const Bytes bytes = recordtest::Store(version, [&](CArchive& ar) { item.Serialize(ar); });
        // The tail reads as schema, kind 2, quality 64 hex (100), smoothing 0, then the length
        // 1234 as d2 04 00 00, low byte first. Version 9 gets schema 3, which ends there; versions
        // 10 and 130 get schema 4, with one more byte for deblocking.
        const Bytes tail = version == 9 ? Hex("03 02 64 00 d2 04 00 00") : Hex("04 02 64 00 d2 04 00 00 01");
        ASSERT_GE(bytes.size(), tail.size());
        // Only the end of the record is compared, since the base class writes its own fields in
        // front of it.
        EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
        CMediaBits read;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }), 0);
        EXPECT_EQ(read.compressionKind, CMediaBits::kPhotoQuality);
        EXPECT_EQ(read.quality, 100);
        EXPECT_FALSE(read.allowSmoothing);
        EXPECT_EQ(read.jpegDataLength, 1234);
        // Schema 3 has no place for the deblocking flag, so a version 9 record loses it and the
        // reader is left with false.
        EXPECT_EQ(read.useDeblocking, version >= 10);
    }
}

TEST_F(MediaBitsTest, ASchemaOneRecordReadsThePathKindAndQualityOnly)
{
    CMediaElem base;
    base.streamName = u"M 1 2";
    // Schema 1: the source path, kind 1, quality 40.
    const Bytes bytes = recordtest::Store(130, [&](CArchive& ar) {
        base.Serialize(ar);
        // The old record is put together by hand after the base part: schema, path, kind, quality.
        // The backslash in the path comes back as a slash below.
        ar << uint8_t{1} << CString(u"a\\b.") << uint8_t{1} << uint8_t{40};
    });
    CMediaBits read;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }), 0);
    EXPECT_EQ(read.GetSourcePath(), CString(u"a/b."));
    EXPECT_EQ(read.compressionKind, CMediaBits::kLossless);
    EXPECT_EQ(read.quality, 40);
    // Smoothing and the JPEG length are not in a schema 1 record, so they must hold their
    // defaults: on, and 0.
    EXPECT_TRUE(read.allowSmoothing);
    EXPECT_EQ(read.jpegDataLength, 0);

    Bytes newer = recordtest::Store(130, [&](CArchive& ar) { base.Serialize(ar); });
    // Schema 5 is one above the 4 written for version 130, and no bytes follow it. The load has to
    // end with the end-of-file cause.
    newer.push_back(5);
    EXPECT_EQ(recordtest::Load(newer, [&](CArchive& ar) { read.Serialize(ar); }), CArchiveException::endOfFile);
}

// One kind of JPEG and what ParseJPEG must make of it. The pixel is alpha, red, green, blue from
// the high byte down; usable and colorSpace are the values expected in the item's fields.
struct JpegCase
{
    const char* name;
    jpegfixture::Kind kind;
    bool usable;
    uint16_t colorSpace;
    uint32_t pixel;
};

TEST_F(MediaBitsTest, JpegDecodingAndUsability)
{
    // Decoding and usability are separate results: each row must give pixels, yet the progressive
    // and greyscale ones leave jpegUsable false. The CMYK row is usable and keeps its own colour
    // space although its pixels come out as RGB.
    const JpegCase cases[] = {
        {"baseline", jpegfixture::Kind::rgb, true, JCS_YCbCr, 0xFFC86432},
        {"progressive", jpegfixture::Kind::progressive, false, JCS_YCbCr, 0xFFC86432},
        {"greyscale", jpegfixture::Kind::grey, false, JCS_GRAYSCALE, 0xFF787878},
        {"cmyk", jpegfixture::Kind::cmyk, true, JCS_CMYK, 0xFFC86432},
    };
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        jpegfixture::Options options;
        options.kind = c.kind;
        CMediaBits item;
        SetJpeg(item, jpegfixture::Make(options));
        item.ParseJPEG();
        ASSERT_TRUE(item.Loaded());
        EXPECT_EQ(item.bitmap.format, SBitmapCore::format32);
        EXPECT_EQ(item.bitmap.width, 8);
        EXPECT_EQ(item.bitmap.height, 4);
        EXPECT_EQ(item.jpegUsable, c.usable);
        EXPECT_EQ(item.jpegColorSpace, c.colorSpace);
        const uint32_t p = Pixel(item, 3, 2);
        EXPECT_EQ(p >> 24, 0xFFu);
        // JPEG is lossy, so each colour channel may be off by up to 3. Alpha does not come from
        // the JPEG and must be exactly FF.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((c.pixel >> shift) & 0xFF), 3)
                << "shift " << shift;
    }
}

TEST_F(MediaBitsTest, App13GivesTheResolutionWhenTheHeaderHasNone)
{
    struct Case
    {
        uint8_t unit;
        uint32_t app13Dpi;
        uint8_t wantUnit;
        uint16_t wantDensity;
    };
    const Case cases[] = {
        {0, 300, 1, 300},   // no unit: APP13 decides
        {0, 4000, 0, 1},    // beyond 3,750: ignored
        {1, 300, 1, 96},    // the header's unit wins
        {0, 0, 0, 1},       // no APP13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app13Dpi);
        jpegfixture::Options options;
        options.densityUnit = c.unit;
        // In a JFIF header unit 0 means that the densities give only an aspect ratio, hence 1.
        // That is also the pair, 0 and 1, that must remain when APP13 is absent or ignored.
        options.density = c.unit ? 96 : 1;
        if (c.app13Dpi)
            options.app13 = jpegfixture::App13Resolution(c.app13Dpi);
        CMediaBits item;
        SetJpeg(item, jpegfixture::Make(options));
        item.ParseJPEG();
        ASSERT_TRUE(item.Loaded());
        EXPECT_EQ(item.densityUnit, c.wantUnit);
        EXPECT_EQ(item.xDensity, c.wantDensity);
        EXPECT_EQ(item.yDensity, c.wantDensity);
    }
}

TEST_F(MediaBitsTest, DamagedJpegDataDecodesQuietlyOrNotAtAll)
{
    jpegfixture::Options big;
    // The default picture is only 8 by 4. A larger one has a scan long enough that losing the last
    // 40 bytes still leaves rows to decode.
    big.width = big.height = 64;
    const std::vector<uint8_t> jpeg = jpegfixture::Make(big);
    // Cut inside the scan: the rows that are there are kept.
    CMediaBits cut;
    SetJpeg(cut, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() - 40)));
    cut.ParseJPEG();
    EXPECT_TRUE(cut.Loaded());
    // Not a JPEG at all: no pixels, no exception.
    CMediaBits junk;
    // The bytes begin with the JPEG start marker FF D8, so a test of the first two bytes alone
    // would let them through; the failure has to be caught later in the decoding.
    SetJpeg(junk, {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02});
    junk.ParseJPEG();
    EXPECT_FALSE(junk.Loaded());
}

TEST_F(MediaBitsTest, ContentRoundTripsThroughTheDocumentInBothForms)
{
    // JPEG content: bytes and bounds; the length is found again on reading.
    CMediaBits* photo = NewItem();
    SetJpeg(*photo, jpegfixture::Make({}));
    photo->ParseJPEG();
    // The frame has the 160 by 80 size that 8 by 4 pixels give at 20 units each, but is moved 20
    // to the left. Bounds worked out again from the pixel size would start at 0, so only stored
    // ones can pass.
    photo->bitmap.frame = SRECT{-20, 140, 0, 80};
    const int32_t length = photo->jpegDataLength;
    MediaDocument::WriteMedia(&doc, photo);
    const std::string& stored = GetMediaDocumentState(&doc)->storage->streams[photo->streamName.Str()];
    // The stream holds the JPEG bytes plus 16 bytes of bounds and no length of its own.
    EXPECT_EQ(stored.size(), static_cast<size_t>(length) + 16);
    photo->FreeContents();
    EXPECT_EQ(photo->jpegDataLength, 0);
    // Taking a use is what brings the freed content back from the document's stream. FreeContents
    // has set the length to 0, so the value checked next cannot be a leftover.
    photo->AddRef();
    ASSERT_TRUE(photo->Loaded());
    EXPECT_EQ(photo->jpegDataLength, length);
    EXPECT_EQ(photo->bitmap.frame.xmin, -20);
    EXPECT_EQ(photo->bitmap.frame.xmax, 140);
    EXPECT_EQ(photo->bitmap.width, 8);

    // Pixel content, and the XKS content file of both.
    CMediaBits* drawn = NewItem();
    // The pixels are opaque, half transparent and fully clear, so a form that dropped alpha would
    // fail on the second.
    SetPixels(*drawn, {0xFF112233, 0x80402010, 0});
    drawn->bitmap.frame = SRECT{0, 60, 0, 20};
    MediaDocument::WriteMedia(&doc, drawn);
    drawn->FreeContents();
    drawn->AddRef();
    ASSERT_TRUE(drawn->Loaded());
    EXPECT_EQ(Pixel(*drawn, 1), 0x80402010u);

    // Both items still hold the use taken above, so their content is in memory for writing. The
    // two passes share one file name, and the second replaces what the first wrote.
    for (CMediaBits* item : {photo, drawn}) {
        SCOPED_TRACE(item == photo ? "photo" : "drawn");
        const std::u16string path = PathOf("content.dat");
        {
            CXksIoFile out(CXksIoFile::kXksIoPlainFile);
            ASSERT_TRUE(out.Open(path.c_str(), CXksIoFile::kXksIoWrite, nullptr, 0, nullptr));
            ASSERT_TRUE(item->WriteXKSContent(out));
            // The writer is closed before the same path is opened for reading, so that its content
            // is complete on disk.
            out.Close();
        }
        CMediaBits read;
        CXksIoFile in(CXksIoFile::kXksIoPlainFile);
        ASSERT_TRUE(in.Open(path.c_str(), CXksIoFile::kXksIoRead, nullptr, 0, nullptr));
        // This call comes before the read because ReadXKSContent works with the JPEG length
        // already in the item, and a new item has 0.
        read.PrepareToSerializeXKSContent(in);
        ASSERT_TRUE(read.ReadXKSContent(in));
        EXPECT_EQ(read.jpegDataLength, item->jpegDataLength);
        EXPECT_EQ(read.bitmap.width, item->bitmap.width);
        EXPECT_EQ(read.bitmap.frame.xmax, item->bitmap.frame.xmax);
        // Pixel defaults to row 0, so this compares the first row: the whole of the drawn bitmap,
        // and one row of the photo's four.
        for (int x = 0; x < item->bitmap.width; ++x)
            EXPECT_EQ(Pixel(read, x), Pixel(*item, x));
    }
}

TEST_F(MediaBitsTest, JpegLengthsBeyondTheContentAreRefused)
{
    // A record's length beyond the stream: the archive exception, no pixels.
    CMediaBits* item = NewItem();
    GetMediaDocumentState(&doc)->storage->streams[item->streamName.Str()] = std::string("\xFF\xD8\xFF\xE0 short", 10);
    item->contentModified = false;
    // The length is close to the largest 32-bit signed value: adding the 16 bounds bytes gives
    // 0x80000000, which no longer fits. The stream holds just 10 bytes.
    item->jpegDataLength = 0x7FFFFFF0;
    CMediaBits::SerializePrologue();
    // No try block surrounds this call, so the exception must be dealt with inside AddRef; one
    // that escaped would fail the test.
    item->AddRef();
    CMediaBits::SerializeEpilogue();
    EXPECT_FALSE(item->Loaded());

    // Content files: shorter than the 16 bounds bytes, or a length that
    // reaches past the end.
    WriteFile("short.dat", Hex("ff d8 ff e0 00 10 4a 46"));
    CXksIoFile file(CXksIoFile::kXksIoPlainFile);
    const std::u16string path = PathOf("short.dat");
    ASSERT_TRUE(file.Open(path.c_str(), CXksIoFile::kXksIoRead, nullptr, 0, nullptr));
    CMediaBits read;
    read.PrepareToSerializeXKSContent(file);
    // The file has 8 bytes, and 8 less 16 for the bounds would be -8. The length must come out as
    // 0, not negative.
    EXPECT_EQ(read.jpegDataLength, 0);
    EXPECT_FALSE(read.ReadXKSContent(file));
    // The length is now forced by hand, so that the read itself has to refuse 100 bytes from a
    // file of 8.
    read.jpegDataLength = 100;
    EXPECT_FALSE(read.ReadXKSContent(file));
    EXPECT_FALSE(read.Loaded());
}

TEST_F(MediaBitsTest, PixelOperations)
{
    CMediaBits item;
    SetPixels(item, {0xFF810000, 0xFF800000, 0x00000000});
    // The limit itself counts as dark: red 81 hex is 129 and turns clear, while 80 hex is 128 and
    // turns opaque black. The clear black pixel also becomes opaque, so the old alpha does not
    // survive.
    item.Cutoff(128);
    EXPECT_EQ(Pixel(item, 0), 0u);
    EXPECT_EQ(Pixel(item, 1), 0xFF000000u);
    EXPECT_EQ(Pixel(item, 2), 0xFF000000u);
    EXPECT_TRUE(item.bitmap.transparent);

    SetPixels(item, {0xFF204060, 0x00000000, 0x80402010});
    SRGB red{};
    red.all = 0xFFFF0000;
    // The red byte becomes FF while green 40 and blue 60 stay. A fully clear pixel is left at 0.
    // At alpha 80 the red is still the full FF, not scaled down, and the alpha is kept.
    item.Colorize(red);
    EXPECT_EQ(Pixel(item, 0), 0xFFFF4060u);
    EXPECT_EQ(Pixel(item, 1), 0u);
    EXPECT_EQ(Pixel(item, 2) >> 16, 0x80FFu);

    uint8_t ramp[256];
    // The ramp inverts: black, 0, maps to 255. Alpha is not run through it, so 7F stays in the
    // result.
    for (int i = 0; i < 256; ++i)
        ramp[i] = static_cast<uint8_t>(255 - i);
    SetPixels(item, {0x7F000000});
    item.ApplyGrayRamp(ramp);
    EXPECT_EQ(Pixel(item, 0), 0x7FFFFFFFu);

    // Indexed bitmaps are left alone.
    CMediaBits indexed;
    SColorTable table{};
    table.n = 2;
    // Both table entries are white, so the pixel reads white whether its index is 0 or 1. A cutoff
    // of 0 would clear white in a 32-bit bitmap, so an unchanged pixel shows that the call did
    // nothing.
    table.colors[0].all = table.colors[1].all = 0xFFFFFFFF;
    indexed.bitmap.Create(SBitmapCore::format8, 2, 1, &table);
    indexed.Cutoff(0);
    EXPECT_FALSE(indexed.bitmap.transparent);
    EXPECT_EQ(indexed.bitmap.GetRGBPixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(MediaBitsTest, FindBitsSkipsNumberZeroAndTheTrash)
{
    CMediaBits* first = NewItem();
    CMediaBits* second = NewItem();
    EXPECT_EQ(FindBits(&doc, first->mediaNumber), first);
    EXPECT_EQ(FindBits(&doc, second->mediaNumber), second);
    EXPECT_EQ(FindBits(&doc, 0), nullptr);
    EXPECT_EQ(FindBits(nullptr, first->mediaNumber), nullptr);
    // The number stays the same and only the parent folder changes, so the folder alone makes the
    // look-up fail.
    second->SetParentID(kTrashFolderID);
    EXPECT_EQ(FindBits(&doc, second->mediaNumber), nullptr);
}

TEST_F(MediaBitsTest, EqualComparesLabelsAndColoursNotAlpha)
{
    CMediaBits* a = NewItem();
    CMediaBits* b = NewItem();
    // New items are named after their own numbers, so without a shared label Equal would be false
    // whatever the pixels are.
    b->SetLabel(a->GetLabel());
    SetPixels(*a, {0xFF102030, 0xFF405060});
    // The first pixel differs from the other item's only in alpha, 80 against FF, which must not
    // count.
    SetPixels(*b, {0x80102030, 0xFF405060});
    EXPECT_TRUE(a->Equal(b));
    // One step in the blue of the last pixel is enough to make the items differ.
    reinterpret_cast<uint32_t*>(b->bitmap.bits)[1] = 0xFF405061;
    EXPECT_FALSE(a->Equal(b));
    // The counts are back at 0 after the comparisons, so a use that Equal takes to reach the
    // pixels must be given back, also when the answer is false.
    EXPECT_EQ(a->useCount, 0);
    EXPECT_EQ(b->useCount, 0);
    b->SetLabel(u"other");
    EXPECT_FALSE(a->Equal(b));
}

TEST_F(MediaBitsTest, TheSettingsUndoRestoresAllFour)
{
    CMediaBits* item = NewItem();
    // The undo item takes the settings when it is constructed, so it has to be made before they
    // change.
    CMediaBitsUndoItem undo(item);
    item->compressionKind = CMediaBits::kLossless;
    item->quality = 10;
    item->useDeblocking = true;
    item->allowSmoothing = false;
    undo.Apply();
    // These are the settings of a new item. Each was changed to another value above, so a field
    // left out of the undo would show here.
    EXPECT_EQ(item->compressionKind, CMediaBits::kPhotoImported);
    EXPECT_EQ(item->quality, 50);
    EXPECT_FALSE(item->useDeblocking);
    EXPECT_TRUE(item->allowSmoothing);
}

}  // namespace mediabitstest
