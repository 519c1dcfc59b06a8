// The bitmap preview player: its host answers for the target buffer, a
// whole-target invalidation clears no more than the buffer, and the preview
// movie holds the bitmap as published and one rectangle filled with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "LiveStage/LiveStageManager.h"
#include "LiveStage/SharedQXBitmapPlayer.h"
#include "TestMovie/PlayerManager.h"
#include "TestMovie/standin/FramePlayer.h"

namespace {

// The tags of an uncompressed movie: code and body, after the header.
struct Tag {
    int code;
    std::vector<std::uint8_t> body;
};
// Walks the movie from its header to the end record. The first tag follows eight fixed bytes, a
// bit-packed rectangle and four more bytes. Input too short to hold the rectangle's first byte
// gives an empty list.
std::vector<Tag> Tags(const std::vector<std::uint8_t>& movie)
{
    std::vector<Tag> tags;
    if (movie.size() < 9)
        return tags;
    // The top five bits of byte 8 give the width of each of the rectangle's four fields, and the
    // whole is padded to a byte. With a width of 8 that is 5 + 32 = 37 bits, so 5 bytes, and the
    // first tag starts at 8 + 5 + 4 = 17.
    const int rectBits = 5 + 4 * (movie[8] >> 3);
    std::size_t at = 8 + (rectBits + 7) / 8 + 4;
    while (at + 2 <= movie.size()) {
        // The head is little-endian: the upper ten bits are the code, the lower six the length.
        // 0x0040 is therefore code 1 with an empty body.
        const int head = movie[at] | (movie[at + 1] << 8);
        at += 2;
        std::size_t length = head & 0x3F;
        // A length field with all six bits set means that the real length follows in four bytes of
        // its own.
        if (length == 0x3F) {
            if (at + 4 > movie.size())
                break;
            // The last byte is widened before the shift, since a value of 0x80 or more moved up by
            // 24 would not fit an int.
            length = movie[at] | (movie[at + 1] << 8) | (movie[at + 2] << 16) | (std::size_t(movie[at + 3]) << 24);
            at += 4;
        }
        // A body running past the end is dropped, so a cut-off movie shows as a missing code in
        // the comparison, not as a read beyond the buffer.
        if (at + length > movie.size())
            break;
        tags.push_back(Tag{head >> 6, std::vector<std::uint8_t>(movie.begin() + long(at), movie.begin() + long(at + length))});
        at += length;
        // The end tag is stored before the loop stops, which is why the expected lists finish with
        // 0.
        if ((head >> 6) == 0)
            break;
    }
    return tags;
}

// Joins the codes in file order, so one string comparison checks which tags exist, how many and in
// what sequence.
std::string Codes(const std::vector<Tag>& tags)
{
    std::string out;
    for (const Tag& t : tags)
        out += (out.empty() ? "" : " ") + std::to_string(t.code);
    return out;
}

} // namespace

TEST(SharedQXBitmapPlayer, TheHostAnswersForItsTargetAndClearsNoMoreThanItsPixels)
{
    SharedQXBitmapPlayer player;
    // Starting at -1 shows that GetWindowSize writes zeros when there is no target and does not
    // just leave its arguments alone.
    std::int32_t w = -1, h = -1;
    player.GetWindowSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(player.lastWindowSizeResult, 1) << "no target";
    EXPECT_TRUE(player.AskToKillScript());

    auto* target = new SharedQXBitmap(4, 3);
    // Four pixels of 4 bytes make a 16-byte row, and three rows make 48 bytes. The 32 bytes behind
    // them reveal a clear that runs too far.
    std::vector<std::uint8_t> memory(16 * 3 + 32, 0xAB);   // the pixels, then guard bytes
    // The pixels belong to the vector; the target merely points at them, so the vector has to
    // outlive this use.
    target->bits = memory.data();
    player.SetTarget(target);
    player.GetWindowSize(w, h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(player.lastWindowSizeResult, 0);
    void* bits = nullptr;
    EXPECT_EQ(player.QXA_LockBits(&bits), 0);
    EXPECT_EQ(bits, memory.data());

    // Only the whole target clears, and never past height × row bytes.
    struct Case {
        const char* name;
        int left, top, right, bottom;
        bool clears;
    } cases[] = {
        {"part of it", 0, 0, 2, 3, false},
        {"one pixel short", 0, 0, 3, 2, false},
        {"past its bottom", 0, 0, 4, 30, false},
        {"moved", 1, 0, 4, 3, false},
        {"the whole target", 0, 0, 4, 3, true},
    };
    for (const Case& c : cases) {
        std::fill(memory.begin(), memory.end(), 0xAB);
        // InvalidateRect takes top, left, bottom, right, while the table lists left, top, right,
        // bottom. The whole 4 × 3 target is thus passed as (0, 0, 3, 4).
        player.InvalidateRect(c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(memory[0], c.clears ? 0 : 0xAB) << c.name;
        // Bytes 0 and 47 are the ends of the pixel data and byte 48 is the first guard byte, so a
        // clear that stops early or late is caught.
        EXPECT_EQ(memory[16 * 3 - 1], c.clears ? 0 : 0xAB) << c.name;
        EXPECT_EQ(memory[16 * 3], 0xAB) << c.name << ": the byte after the pixels";
    }
    // Without pixels nothing happens.
    std::fill(memory.begin(), memory.end(), 0xAB);
    target->bits = nullptr;
    player.InvalidateRect(0, 0, 3, 4);
    EXPECT_EQ(memory[0], 0xAB);
    player.SetTarget(nullptr);
    target->LockBitmap();
    target->UnlockBitmap();

    // Without a movie nothing is drawn and the target is let go.
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 2, 2, nullptr));
    auto* buffer = new SharedQXBitmap(&pixels);
    EXPECT_FALSE(player.DrawIntoBitmap(buffer, nullptr, 0));
    // The failing path has to drop the target as well, or the player would go on pointing at a
    // buffer its caller may release.
    EXPECT_EQ(player.Target(), nullptr);
    buffer->LockBitmap();
    buffer->UnlockBitmap();
}

TEST(SharedQXBitmapPlayer, ThePreviewMovieHoldsTheBitmapAsPublishedInOneFilledRectangle)
{
    ObjectStoreClassInit();
    CSketchDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.EnsurePublishProfile();
    struct Case {
        const char* name;
        int kind;
        bool transparent, jpeg, smoothing;
        // The tags before "2 26 1 0" are the bitmap's. kPhotoImported has three outcomes: usable
        // JPEG data gives 21, no such data gives 35 with transparency, and 8 followed by 6 without
        // it.
        const char* codes;   // after the header: bitmap tags, shape, place, frame, end
    } cases[] = {
        {"lossless", CMediaBits::kLossless, false, false, true, "20 2 26 1 0"},
        {"lossless with alpha", CMediaBits::kLossless, true, false, true, "36 2 26 1 0"},
        {"the item's quality", CMediaBits::kPhotoQuality, false, false, false, "21 2 26 1 0"},
        {"imported JPEG data", CMediaBits::kPhotoImported, false, true, true, "21 2 26 1 0"},
        {"document quality with alpha", CMediaBits::kPhotoImported, true, false, true, "35 2 26 1 0"},
        {"document quality", CMediaBits::kPhotoImported, false, false, true, "8 6 2 26 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaBits item;
        item.CreateBits(&doc, nullptr, false);
        ASSERT_TRUE(item.bitmap.Create(SBitmapCore::format32, 5, 4, nullptr));
        // Rows are reached through rowBytes, not width × 4, so padding at a row's end does no
        // harm. In the transparent cases the first column, 4 of the 20 pixels, gets an alpha of
        // 0x80.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                reinterpret_cast<std::uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes)[x] =
                    c.transparent && x == 0 ? 0x80400000u : 0xFF804020u;
        item.bitmap.transparent = c.transparent;
        item.compressionKind = c.kind;
        item.allowSmoothing = c.smoothing;
        if (c.jpeg) {
            // These eight bytes are passed through, not decoded, so they need not form a complete
            // picture.
            static const std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 0xFF, 0xD9};
            item.jpegData = std::make_unique<std::uint8_t[]>(sizeof kJpeg);
            std::memcpy(item.jpegData.get(), kJpeg, sizeof kJpeg);
            item.jpegDataLength = sizeof kJpeg;
            item.jpegUsable = true;
        }
        const std::vector<std::uint8_t> movie = WriteBitmapPreviewMovie(&item);
        // Stops here on an empty or stunted movie, before the header bytes are indexed.
        ASSERT_GT(movie.size(), 20u);
        EXPECT_EQ(std::string(movie.begin(), movie.begin() + 3), "FWS");
        EXPECT_EQ(movie[3], 9);
        const std::vector<Tag> tags = Tags(movie);
        EXPECT_EQ(Codes(tags), c.codes);
        for (const Tag& t : tags) {
            // These tags start with a little-endian character number. Code 8 is left out because
            // its data belongs to no single character.
            if (t.code == 20 || t.code == 36 || t.code == 21 || t.code == 35 || t.code == 6) {
                ASSERT_GE(t.body.size(), 2u);
                EXPECT_EQ(t.body[0] | (t.body[1] << 8), 1) << "the bitmap is character 1";
            }
            if (t.code == 21 && c.jpeg) {
                // Two bytes of character number plus the eight given bytes; re-encoding the
                // picture would change the size.
                EXPECT_EQ(t.body.size(), 2u + 8u) << "the imported bytes as they are";
            }
            if (t.code == 2) {
                ASSERT_GE(t.body.size(), 8u);
                EXPECT_EQ(t.body[0] | (t.body[1] << 8), 2);
                // The shape's bounds are packed like the header's rectangle. If they take 5 bytes,
                // the fill count is at byte 7, the fill type at 8 and the bitmap's character
                // number at 9 and 10.
                const std::size_t rect = (5 + 4 * (t.body[2] >> 3) + 7) / 8;
                ASSERT_GT(t.body.size(), 2 + rect + 2);
                EXPECT_EQ(t.body[2 + rect], 1) << "one fill";
                // The fill type carries the item's smoothing setting. "the item's quality" is the
                // one case with smoothing off, and so the one that expects 0x43.
                EXPECT_EQ(t.body[3 + rect], c.smoothing ? 0x41 : 0x43);
                EXPECT_EQ(t.body[4 + rect] | (t.body[5 + rect] << 8), 1) << "of character 1";
            }
        }
    }
}

// The document's JPEG settings (publish profile, "Vector": "Quality",
// "DeblockingFilter") reach the movie of a bitmap that follows them; the
// item's own settings reach one of its own quality.
TEST(SharedQXBitmapPlayer, ThePreviewMovieTakesTheDocumentsOrTheItemsJpegSettings)
{
    ObjectStoreClassInit();
    CSketchDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.EnsurePublishProfile();
    CMediaBits item;
    item.CreateBits(&doc, nullptr, false);
    ASSERT_TRUE(item.bitmap.Create(SBitmapCore::format32, 32, 32, nullptr));
    // A fixed seed gives the same noise on every run. Noise is used because a flat picture would
    // compress to much the same size at any quality, leaving nothing to compare.
    std::uint32_t noise = 12345;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Unsigned arithmetic wraps by definition here. The upper 24 bits become the colour,
            // under a full alpha.
            noise = noise * 1103515245u + 12345u;
            reinterpret_cast<std::uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes)[x] = 0xFF000000u | (noise >> 8);
        }
    // The bytes of the bitmap's tags (a deblocking marker adds some).
    auto bitmapBytes = [&] {
        // The movie is written afresh on each call, so it picks up whatever settings stand at that
        // moment. Sizes are summed because a bitmap at the document's quality is split over two
        // tags.
        std::size_t bytes = 0;
        for (const Tag& t : Tags(WriteBitmapPreviewMovie(&item)))
            if (t.code == 6 || t.code == 8 || t.code == 21 || t.code == 35)
                bytes += t.body.size();
        return bytes;
    };
    item.compressionKind = CMediaBits::kPhotoImported;
    doc.WritePublishProfileInt(u"Vector", u"Quality", 10);
    const std::size_t low = bitmapBytes();
    doc.WritePublishProfileInt(u"Vector", u"Quality", 95);
    const std::size_t high = bitmapBytes();
    EXPECT_LT(low, high) << "the document's quality";
    // Quality stays at 95, so the growth over `high` can come from this setting alone.
    doc.WritePublishProfileInt(u"Vector", u"DeblockingFilter", 1);
    EXPECT_GT(bitmapBytes(), high) << "the deblocking marker";
    // Switched off again so that it cannot play a part in the comparisons of the item's own
    // settings.
    doc.WritePublishProfileInt(u"Vector", u"DeblockingFilter", 0);

    item.compressionKind = CMediaBits::kPhotoQuality;
    item.quality = 10;
    // The document's quality is still 95 here, so a small result shows that the item's 10 was
    // used.
    const std::size_t own = bitmapBytes();
    item.quality = 95;
    EXPECT_LT(own, bitmapBytes()) << "the item's quality, whatever the document's";
    item.useDeblocking = true;
    // Both sizes are taken at the item's quality of 95, with the deblocking flag as the one
    // difference.
    const std::size_t deblocked = bitmapBytes();
    item.useDeblocking = false;
    EXPECT_GT(deblocked, bitmapBytes());
}

namespace {
// The installed callback captures nothing and finds the test's player through this pointer. It is
// null except while that test runs.
SharedQXBitmapPlayer* s_framePreviews = nullptr;
}

// End to end on the frame player: an item's shared bitmap shows the item
// as published (JPEG at its quality: close to its pixels), drawn through
// the preview movie.
TEST(SharedQXBitmapPlayer, APreviewShowsTheBitmapAsThePlayerDrawsThePublishedMovie)
{
    ObjectStoreClassInit();
    PlayerManager manager;
    const CString id(u"bitmap-preview-frames");
    // The library is registered before the player is built, because the constructor is given the
    // manager and the identifier to find it by.
    manager.AddLinkedPlayerLibrary(id, CString(u"Frames"), &KestoFramePlayer_Initialize);
    SharedQXBitmapPlayer player(&manager, &id);
    ASSERT_NE(player.GetPlayer(), nullptr);
    s_framePreviews = &player;
    InstallBitmapPreviews([]() { return s_framePreviews; });
    CSketchDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.EnsurePublishProfile();
    CMediaBits item;
    item.CreateBits(&doc, nullptr, false);
    ASSERT_TRUE(item.bitmap.Create(SBitmapCore::format32, 8, 6, nullptr));
    // One flat colour loses little in JPEG, which allows a tolerance of 8 per channel below.
    for (int y = 0; y < 6; ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes), 8, 0xFF3080C0u);
    item.compressionKind = CMediaBits::kPhotoQuality;
    item.quality = 100;
    SharedQXBitmap* shared = item.GetSharedBitmap();
    ASSERT_NE(shared->bits, nullptr);
    EXPECT_EQ(shared->pixelFormat, 7);
    EXPECT_EQ(player.Target(), nullptr) << "the target is let go after the drawing";
    // Two opposite corners and a pixel near the middle; a shifted or partly drawn picture would
    // miss at least one of them if it left that pixel blank.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{4, 3}, std::pair{7, 5}}) {
        // rowBytes counts bytes and the pixels are read as 32-bit words, hence the division by 4.
        const std::uint32_t p = static_cast<std::uint32_t*>(shared->bits)[y * (shared->rowBytes / 4) + x];
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((p >> shift) & 0xFF), int((0xFF3080C0u >> shift) & 0xFF), 8)
                << std::hex << p << " at " << x << ", " << y;
    }
    // Given back before the item changes; the next request has to reflect the new pixels and the
    // transparency flag.
    item.ReleaseSharedBitmap();

    // A player that cannot draw on a transparent background does not draw
    // a bitmap with transparency: its pixels are copied as they are.
    reinterpret_cast<std::uint32_t*>(item.bitmap.bits)[0] = 0x80100000u;
    item.bitmap.transparent = true;
    shared = item.GetSharedBitmap();
    EXPECT_EQ(shared->pixelFormat, 8);
    // Exact equality tells a copy from a drawing, which is held just to a tolerance above.
    EXPECT_EQ(std::memcmp(shared->bits, item.bitmap.bits, std::size_t(item.bitmap.rowBytes) * 6), 0);
    item.ReleaseSharedBitmap();
    // Callback and pointer are both reset before `player`, a local, goes out of scope.
    InstallBitmapPreviews(nullptr);
    s_framePreviews = nullptr;
}


namespace {

// An item of w × h pixels given by `pixel(x, y)` (premultiplied words).
template <class F>
void FillItem(CMediaBits& item, int width, int height, bool transparent, F pixel)
{
    // ASSERT_TRUE needs a function returning void, and a failure leaves FillItem but not the test
    // that called it.
    ASSERT_TRUE(item.bitmap.Create(SBitmapCore::format32, width, height, nullptr));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes)[x] = pixel(x, y);
    item.bitmap.transparent = transparent;
}

// Compares two pixels byte by byte and returns the largest gap. 0xFF3080C0 against 0xFF3284BF
// differs by 0, 2, 4 and 1, giving 4. The bytes become ints first so that a negative difference
// does not wrap.
int LargestChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

} // namespace

// The application's bitmap preview player, installed at start-up, draws on
// the stage core: an item compressed as a photo shows as the published
// movie shows it (close to its pixels, transparency kept), not as a copy of
// its pixels; shut down, the pixels are copied again.
TEST(SharedQXBitmapPlayer, TheStageCoreDrawsTheApplicationsBitmapPreviews)
{
    ObjectStoreClassInit();
    // Startup comes before the preview player is asked for, and is paired with the Shutdown near
    // the end.
    CStagePlayerManager::Startup();
    SharedQXBitmapPlayer* player = CStagePlayerManager::GetBitmapPreviewPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetPlayer(), nullptr) << "the stage core makes the preview player";
    CSketchDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.EnsurePublishProfile();

    struct Case {
        const char* name;
        bool transparent;
        int quality;
        std::uint32_t (*pixel)(int, int);
        int tolerance;   // per channel, at every pixel
        // No case below sets this, so alpha and all three colours are compared throughout.
        std::uint32_t channels = 0xFFFFFFFFu;   // the channels compared
    };
    // The formulas fit a 16 × 12 item. In the alpha ramp x = 8 gives 0x88442288, with no colour
    // above its alpha, as premultiplied pixels require; x = 15 reaches 255. The opaque ramp peaks
    // at 240 and 220, and from y = 13 on its 260 would spill into the next channel.
    const Case cases[] = {
        {"flat, opaque", false, 100, [](int, int) { return 0xFF3080C0u; }, 8},
        // Its colour is written multiplied by its alpha and read as it is.
        {"flat, half transparent", true, 100, [](int, int) { return 0x80184060u; }, 8},
        {"a ramp of alpha", true, 100,
         [](int x, int) { const std::uint32_t a = std::uint32_t(x * 17); return a << 24 | (a / 2) << 16 | (a / 4) << 8 | a; },
         12},
        {"a ramp, opaque", false, 100,
         [](int x, int y) { return 0xFF000000u | std::uint32_t(x * 16) << 16 | std::uint32_t(y * 20) << 8 | 0x40u; },
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaBits item;
        item.CreateBits(&doc, nullptr, false);
        FillItem(item, 16, 12, c.transparent, c.pixel);
        item.compressionKind = CMediaBits::kPhotoQuality;
        item.quality = c.quality;
        SharedQXBitmap* shared = item.GetSharedBitmap();
        ASSERT_NE(shared->bits, nullptr);
        EXPECT_EQ(shared->pixelFormat, c.transparent ? 8 : 7);
        EXPECT_EQ(player->Target(), nullptr) << "the target is let go after the drawing";
        int worst = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                worst = std::max(worst, LargestChannelDifference(
                                            static_cast<std::uint32_t*>(shared->bits)[y * (shared->rowBytes / 4) + x] &
                                                c.channels,
                                            c.pixel(x, y) & c.channels));
        EXPECT_LE(worst, c.tolerance);
        item.ReleaseSharedBitmap();
    }

    // A coarse photo of a checkerboard is drawn as the player decodes it:
    // not the item's own pixels, yet near them on the whole.
    CMediaBits item;
    item.CreateBits(&doc, nullptr, false);
    // Squares of 2 × 2 pixels: (0, 0) gives 0 and is black, (5, 2) gives 2 + 1 = 3, which is odd,
    // and is white.
    const auto checker = [](int x, int y) { return ((x / 2 + y / 2) & 1) ? 0xFFFFFFFFu : 0xFF000000u; };
    FillItem(item, 16, 16, false, checker);
    item.compressionKind = CMediaBits::kPhotoQuality;
    item.quality = 5;
    SharedQXBitmap* shared = item.GetSharedBitmap();
    ASSERT_NE(shared->bits, nullptr);
    // At quality 5 the sharp edges cannot survive compression, so identical bytes would mean that
    // the pixels were copied and not drawn.
    EXPECT_NE(std::memcmp(shared->bits, item.bitmap.bits, std::size_t(item.bitmap.rowBytes) * 16), 0);
    long total = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            total += LargestChannelDifference(static_cast<std::uint32_t*>(shared->bits)[y * (shared->rowBytes / 4) + x],
                                              checker(x, y));
    // The mean over 16 × 16 = 256 pixels. An even mid-grey would average about 127 and fail, so
    // the pattern itself has to be recognisable.
    EXPECT_LT(total / 256, 96);
    item.ReleaseSharedBitmap();

    // The earlier shared bitmap has been released by now, so the next request is met without the
    // preview player.
    CStagePlayerManager::Shutdown();
    shared = item.GetSharedBitmap();
    EXPECT_EQ(std::memcmp(shared->bits, item.bitmap.bits, std::size_t(item.bitmap.rowBytes) * 16), 0)
        << "without the preview player the pixels are copied";
    item.ReleaseSharedBitmap();
}
