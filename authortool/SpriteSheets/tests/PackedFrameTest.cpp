/*
 * Checks the packer's entry for one sprite frame: its pixel size, its offset inside the untrimmed
 * rectangle, whether it looks like another frame, and whether it falls in a tile of the sheet.
 * Fake sprites supply frames as bounds in twips, 20 to a pixel, with a fill colour. Sizes and
 * offsets follow from the bounds alone, while the comparison works on captured pixels and reads
 * its tolerance from the preferences. The tile test depends on a location having been set first.
 */
#include "SpriteSheets/src/PackedFrame.h"

#include <gtest/gtest.h>

#include "Preferences/KSPreferences.h"
#include "SpriteSheets/tests/FakeSprites.h"

namespace spritesheettest {
namespace {

// Pixel sizes round the twips rectangle outward on every side.
TEST(PackedFrame, SizesRoundOutwardToWholePixels)
{
    struct Case {
        SRECT bounds;
        int width, height;
    };
    // Bounds are xmin, xmax, ymin, ymax. For -25 to 25 the left side goes down to pixel -2 and the
    // right side up to 2, which gives 4 rather than the 3 that rounding the length of 50 twips up
    // would give.
    const Case cases[] = {
        {{-25, 25, 0, 40}, 4, 2},
        {{0, 20, 0, 20}, 1, 1},
        {{1, 19, -1, 1}, 1, 2},
        {{-40, -20, -41, -39}, 1, 2},
        {{0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bounds.xmin << " " << c.bounds.xmax << " " << c.bounds.ymin << " "
                                        << c.bounds.ymax);
        auto sprite = std::make_shared<FakeSprite>("s", std::vector<FakeFrame>{{c.bounds, 0}});
        PackedFrame packed(sprite, c.bounds, 0, true);
        // Starting from -1 shows that GetRectForPacking writes both values, even when the result
        // is 0.
        int w = -1, h = -1;
        packed.GetRectForPacking(true, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(packed.Area(true), static_cast<uint64_t>(c.width * c.height));
    }
    // Empty bounds become a 0 by 0 rectangle.
    const SRECT empty{kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty};
    auto nothing = std::make_shared<FakeSprite>("s", std::vector<FakeFrame>{});
    PackedFrame packed(nothing, empty, 0, true);
    int w = -1, h = -1;
    packed.GetRectForPacking(false, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(PackedFrame, TheSourceOffsetOfATrimmedFrame)
{
    // Frame 1 lies 60 twips right and 40 below the corner of the untrimmed
    // rectangle (frames 0 and 1).
    auto sprite = std::make_shared<FakeSprite>(
        "s", std::vector<FakeFrame>{{SRECT{0, 400, 0, 300}, 0}, {SRECT{60, 200, 40, 100}, 0}});
    SRECT page{};
    // Frame 1 lies inside frame 0, so the rectangle over both equals the bounds of frame 0.
    sprite->GetBounds(page, 0, 1);
    PackedFrame packed(sprite, page, 1, true);
    // The frame keeps a pointer to packed. Locals are destroyed in reverse order, so packed has to
    // be declared first to outlive it.
    SpriteSheetFrame frame(sprite, 1, &packed, page);
    int x = -1, y = -1;
    frame.GetSourceOffset(true, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
    frame.GetSourceOffset(false, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(packed.FrameAndPageBoundsDifferent());
    EXPECT_EQ(packed.UseCount(), 1);
}

// Two captures of 100 bytes: a few bytes differing a little are the same
// picture; more bytes, or bytes differing more, are not.
TEST(PackedFrame, CapturesCompareByTheShareAndSizeOfTheirDifferences)
{
    struct Case {
        const char* name;
        int differing;
        int by;
        bool same;
    };
    // Both limits are checked on either side of their edge: 5 bad bytes of 100 pass and 6 do not,
    // a difference of 63 passes and 64 does not. A single byte that is too far off is enough to
    // tell the pictures apart.
    const Case cases[] = {
        {"identical", 0, 0, true},
        {"5 bytes off by 63", 5, 63, true},
        {"6 bytes off by 63", 6, 63, false},
        {"5 bytes off by 64", 5, 64, false},
        {"1 byte off by 100", 1, 100, false},
    };
    // A 5 x 5 capture with 4 bytes a pixel has 100 bytes, so one differing byte is one percent.
    // The changed bytes lie 7 apart, and the largest value, 100 + 100, still fits a byte.
    const auto capture = [](int differing, int by) {
        VisualFrame v;
        v.width = 5;
        v.height = 5;
        v.pixels.assign(100, 100);
        for (int i = 0; i < differing; ++i)
            v.pixels[static_cast<size_t>(i * 7)] = static_cast<uint8_t>(100 + by);
        v.byteCount = v.pixels.size();
        v.captured = true;
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(capture(0, 0).IsVisuallyTheSame(capture(c.differing, c.by)), c.same);
    }
    // Another size, or no capture at all, is never the same.
    VisualFrame other = capture(0, 0);
    // The size, the pixels and the byte count change together: 4 x 4 x 4 is 64, so this capture is
    // consistent in itself and differs by its size.
    other.width = 4;
    other.height = 4;
    other.pixels.resize(64);
    other.byteCount = 64;
    EXPECT_FALSE(capture(0, 0).IsVisuallyTheSame(other));
    VisualFrame none;
    EXPECT_FALSE(none.IsVisuallyTheSame(none));
    // The thresholds come from the preferences.
    kestoprocore::KSPreferences::WriteProfileInt(u"SpriteSheets", u"StackingMaxPercentageBad", 6);
    EXPECT_TRUE(capture(0, 0).IsVisuallyTheSame(capture(6, 63)));
    // Puts the limit back to 5, since the preference outlives this test and the earlier table
    // depends on it.
    kestoprocore::KSPreferences::WriteProfileInt(u"SpriteSheets", u"StackingMaxPercentageBad", 5);
}

// Frames drawn: fully transparent frames with trimming are the same
// picture; frames with empty bounds are never captured, so never the same.
TEST(PackedFrame, CapturesOfDrawnFrames)
{
    auto sprite = std::make_shared<FakeSprite>(
        "s", std::vector<FakeFrame>{{SRECT{0, 200, 0, 200}, 0}, {SRECT{0, 200, 0, 200}, 0},
                                    {SRECT{0, 200, 0, 200}, 0xFFFF0000u}, {SRECT{0, 200, 0, 200}, 0xFFFF0000u},
                                    {SRECT{0, 200, 0, 200}, 0xFF00FF00u}});
    const SRECT page{0, 200, 0, 200};
    PackedFrame clear0(sprite, page, 0, true, nullptr), clear1(sprite, page, 1, true, nullptr);
    EXPECT_TRUE(clear0.IsVisuallyTheSame(&clear1));
    PackedFrame red0(sprite, page, 2, true, nullptr), red1(sprite, page, 3, true, nullptr),
        green(sprite, page, 4, true, nullptr);
    EXPECT_TRUE(red0.IsVisuallyTheSame(&red1));
    EXPECT_FALSE(red0.IsVisuallyTheSame(&green));
    EXPECT_FALSE(red0.IsVisuallyTheSame(&clear0));
    EXPECT_FALSE(red0.IsVisuallyTheSame(nullptr));
    const SRECT empty{kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty, kSpriteBoundsEmpty};
    // Frames 0 and 1 compared equal above with a real page rectangle, so the empty bounds alone
    // make the difference here.
    PackedFrame none0(sprite, empty, 0, true, nullptr), none1(sprite, empty, 1, true, nullptr);
    EXPECT_FALSE(none0.IsVisuallyTheSame(&none1));
}

TEST(PackedFrame, InTileCountsTouchingEdges)
{
    auto sprite = Sprite("s", 10, 10, {0});
    PackedFrame packed(sprite, SRECT{0, 200, 0, 200}, 0, false);
    EXPECT_FALSE(packed.InTile(0, 0, 2048, 2048)) << "not placed";
    packed.SetPackedLocation(2048, 0, 10, 10);
    EXPECT_TRUE(packed.InTile(2048, 0, 2048, 2048));
    EXPECT_TRUE(packed.InTile(0, 0, 2048, 2048)) << "its left edge on the tile's right edge";
    // The frame now spans x 2038 to 2048. With touching edges counted, one frame can belong to two
    // neighbouring tiles.
    packed.SetPackedLocation(2038, 0, 10, 10);
    EXPECT_TRUE(packed.InTile(2048, 0, 2048, 2048)) << "its right edge on the tile's left edge";
    EXPECT_FALSE(packed.InTile(0, 2059, 2048, 2048));
}

}  // namespace
}  // namespace spritesheettest
