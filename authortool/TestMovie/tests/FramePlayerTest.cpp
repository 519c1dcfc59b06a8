// The stand-in player: a movie's stage size and background colour, the
// stage drawn into the host's bitmap, and bytes that are no movie refused.
#include "TestMovie/standin/FramePlayer.h"
#include "TestMovie/tests/TestPlayers.h"
#include "orrin/Timers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A movie of 550 by 400 pixels, background #336699, one frame.
const std::vector<std::uint8_t> kFramePlayerMovie = {
    0x46, 0x57, 0x53, 0x06, 0x1e, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5f, 0x00, 0x00, 0x0f,
    0xa0, 0x00, 0x00, 0x0c, 0x01, 0x00, 0x43, 0x02, 0x33, 0x66, 0x99, 0x40, 0x00, 0x00, 0x00};

using FramePlayerHost = kestotest::TestPlayerHost;

// A cut movie has to be told from a whole one by the size argument alone. The array holds 30
// bytes, so each of the four cuts ends inside it.
TEST(FramePlayerTest, AMovieGivesItsStageAndBackground)
{
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(kFramePlayerMovie.data(), kFramePlayerMovie.size(), info));
    EXPECT_EQ(info.width, 550);
    EXPECT_EQ(info.height, 400);
    // The colour comes back as one word with full alpha in the top byte, then red, green and blue:
    // #336699 becomes 0xFF336699.
    EXPECT_EQ(info.background, 0xFF336699u);
    // Damaged or truncated bytes are refused, never read past.
    for (std::size_t cut : {0u, 3u, 8u, 12u}) {
        SCOPED_TRACE(cut);
        // A fresh MovieInfo for each cut, so nothing read from the whole movie or an earlier cut
        // can carry over.
        FramePlayer::MovieInfo partial;
        // The bytes after the cut are still there in memory, so a reader that ignored the size
        // would succeed and fail this line.
        EXPECT_FALSE(FramePlayer::ReadMovie(kFramePlayerMovie.data(), cut, partial));
    }
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    EXPECT_FALSE(FramePlayer::ReadMovie(text.data(), text.size(), info));
}

// The whole path through the host: a bitmap is set first, then a file is loaded, and the load
// itself must fill the pixels without a separate call to draw. The bounds then report the stage's
// own size, not the bitmap's 8 by 4.
TEST(FramePlayerTest, ALoadedMovieFillsTheHostsBitmapWithItsStage)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The directory must come from the environment. The test stops here without it, since a path
    // can't be built from a null pointer.
    ASSERT_NE(root, nullptr);
    const std::filesystem::path path = std::filesystem::path(root) / "stage.swf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the player opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(kFramePlayerMovie.data()), static_cast<std::streamsize>(kFramePlayerMovie.size()));
    FramePlayerHost host;
    ASSERT_TRUE(host.CreatePlayer(CString())) << "the frame player is this program's own player library";
    // Zero is no colour the movie holds, so a pixel that was left undrawn shows up in the checks
    // below.
    std::vector<std::uint32_t> pixels(8 * 4, 0);
    QXBitmap bits;
    bits.bits = pixels.data();
    bits.width = 8;
    bits.height = 4;
    // Bytes in a row, not pixels: 8 pixels of 4 bytes each.
    bits.rowBytes = 32;
    // The function is fetched from the player's slot and called directly, with 0 for success. The
    // bitmap refers to the memory of the vector, which has to stay in place and keep its size
    // while the player draws into it.
    ASSERT_EQ(host.Slot<qxp::SetBitmap>(kQXP_SetBitmap)(host.GetPlayer(), &bits), 0);
    std::int32_t width = -1, height = -1;
    EXPECT_FALSE(host.QXP_GetMovieBounds(width, height)) << "no movie yet";
    // A failed load must leave the player usable, as the next line loads into the same one.
    EXPECT_FALSE(host.QXP_LoadMovie(0, (std::filesystem::path(root) / "missing.swf").string().c_str(), true));
    EXPECT_TRUE(host.QXP_LoadMovie(0, path.string().c_str(), true));
    ASSERT_TRUE(host.QXP_GetMovieBounds(width, height));
    EXPECT_EQ(width, 550);
    EXPECT_EQ(height, 400);
    // The first and last of the 32 pixels are opposite corners. At its own proportions the stage
    // would cover 5.5 of the 8 columns, so the background has to reach the bitmap's edges and not
    // just the stage's.
    EXPECT_EQ(pixels.front(), 0xFF336699u);
    EXPECT_EQ(pixels.back(), 0xFF336699u);
    // The load must have asked the host to redraw at least once; how often is left open.
    EXPECT_GT(host.invalidations, 0);
    // Locals go in reverse order, which would end the pixels before the host. Deleting the player
    // here ends it while its bitmap still exists.
    host.DeletePlayer();
    EXPECT_EQ(host.GetPlayer(), nullptr);
}

// A "file://" address that names no file takes the movie in pieces pushed
// by the host, an empty piece ending it; damaged bytes are refused then.
TEST(FramePlayerTest, AMoviePushedUnderAFileAddressLoadsWhenItEnds)
{
    FramePlayerHost host;
    ASSERT_TRUE(host.CreatePlayer(CString()));
    std::vector<std::uint32_t> pixels(8 * 4, 0);
    QXBitmap bits;
    bits.bits = pixels.data();
    bits.width = 8;
    bits.height = 4;
    bits.rowBytes = 32;
    ASSERT_EQ(host.Slot<qxp::SetBitmap>(kQXP_SetBitmap)(host.GetPlayer(), &bits), 0);
    std::vector<std::uint8_t> movie = kFramePlayerMovie;
    // Pushed data is taken between a load and its end. This call comes before the load, and the
    // one after the closing empty piece is refused the same way.
    EXPECT_FALSE(host.QXP_PushDataBuf(movie.data(), 4)) << "no load waits for data";
    // True here means that the load has begun, not that a movie is there: the bounds still fail
    // just below.
    ASSERT_TRUE(host.QXP_LoadMovie(0, "file://test.swf", false));
    std::int32_t width = -1, height = -1;
    EXPECT_FALSE(host.QXP_GetMovieBounds(width, height)) << "nothing shown before the end";
    // Ten bytes are fewer than the 12 that ReadMovie refuses above, so a piece is accepted without
    // being a movie by itself. This one and the next, of 20 bytes, make up the 30.
    EXPECT_TRUE(host.QXP_PushDataBuf(movie.data(), 10));
    EXPECT_TRUE(host.QXP_PushDataBuf(movie.data() + 10, static_cast<std::int32_t>(movie.size()) - 10));
    // The empty piece closes the load, and its result tells whether the collected bytes were a
    // movie.
    EXPECT_TRUE(host.QXP_PushDataBuf(nullptr, 0));
    ASSERT_TRUE(host.QXP_GetMovieBounds(width, height));
    EXPECT_EQ(width, 550);
    EXPECT_EQ(pixels.front(), 0xFF336699u);
    EXPECT_FALSE(host.QXP_PushDataBuf(movie.data(), 4)) << "the movie ended";
    // Bytes that are no movie leave the one shown.
    ASSERT_TRUE(host.QXP_LoadMovie(0, "file://test.swf", false));
    std::uint8_t text[] = {'n', 'o', 'p', 'e'};
    // Taken although it is no movie, because the bytes are judged at the end; the refusal comes
    // from the empty piece on the next line.
    EXPECT_TRUE(host.QXP_PushDataBuf(text, 4));
    EXPECT_FALSE(host.QXP_PushDataBuf(nullptr, 0));
    EXPECT_TRUE(host.QXP_GetMovieBounds(width, height));
    host.DeletePlayer();
}

// 200 by 200 pixels on white: a 100-pixel square of #CC2222 placed at
// (50, 50).
const std::vector<std::uint8_t> kFramePlayerSquare = {
    0x46, 0x57, 0x53, 0x06, 0x4e, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x03, 0xe8,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0xa0, 0x00, 0x00, 0x07, 0xb0, 0xfa, 0x1d, 0xa7, 0xd0, 0xec,
    0xc1, 0x87, 0x6e, 0x0c, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x81, 0xf4, 0x00, 0x40, 0x00,
    0x00, 0x00};

// The square covers pixels 50 to 149 both ways: its left and top edges belong to it, while column
// 150 is white again. At scale 2 that becomes 100 to 299, so (99, 99) is still outside and (299,
// 299) is the last pixel inside.
TEST(FramePlayerTest, TheFirstFrameShowsItsShapesFillsWhereTheyArePlaced)
{
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(kFramePlayerSquare.data(), kFramePlayerSquare.size(), info));
    EXPECT_EQ(info.width, 200);
    EXPECT_EQ(info.height, 200);
    // The position is in pixels of the drawn bitmap, not of the stage, so it has to grow with the
    // scale.
    struct Probe {
        int scale, x, y;
        std::uint32_t colour;
    };
    // At scale 2 the same places hold twice the pixels.
    for (const Probe& probe : {Probe{1, 100, 100, 0xFFCC2222u}, Probe{1, 50, 50, 0xFFCC2222u},
                               Probe{1, 149, 149, 0xFFCC2222u}, Probe{1, 49, 100, 0xFFFFFFFFu},
                               Probe{1, 150, 100, 0xFFFFFFFFu}, Probe{2, 100, 100, 0xFFCC2222u},
                               Probe{2, 99, 99, 0xFFFFFFFFu}, Probe{2, 299, 299, 0xFFCC2222u}}) {
        SCOPED_TRACE(std::to_string(probe.scale) + ": " + std::to_string(probe.x) + ", " + std::to_string(probe.y));
        const int side = 200 * probe.scale;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side, 0);
        FramePlayer::DrawFrame(info, pixels.data(), side, side, side * 4);
        // Rows follow each other without padding, so a pixel's index is y times side plus x. The
        // last probe, with a side of 400, reads index 299 * 400 + 299 = 119899.
        EXPECT_EQ(pixels[static_cast<std::size_t>(probe.y) * side + probe.x], probe.colour);
    }
}

// The same square with a black outline 5 pixels wide.
const std::vector<std::uint8_t> kFramePlayerOutlined = {
    0x46, 0x57, 0x53, 0x06, 0x54, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00,
    0x0c, 0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa8, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00,
    0x03, 0xe8, 0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x01, 0x64, 0x00, 0x00, 0x00, 0x00, 0x11, 0x35, 0xa0, 0x00,
    0x00, 0x07, 0xd8, 0x7d, 0x0e, 0xd3, 0xe8, 0x76, 0x60, 0xc3, 0xb7, 0x06, 0x00, 0x00, 0x8a, 0x06, 0x06, 0x01,
    0x00, 0x01, 0x00, 0x1a, 0x3e, 0x81, 0xf4, 0x00, 0x40, 0x00, 0x00, 0x00};

// The outline is centred on the edge, 2.5 pixels to each side. About the left edge at 50 it runs
// from 47.5 to 52.5, so column 48 is black outside the square, column 51 is black over the fill,
// and column 45 is background.
TEST(FramePlayerTest, OutlinesAreDrawnOverTheFillAcrossTheEdge)
{
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(kFramePlayerOutlined.data(), kFramePlayerOutlined.size(), info));
    std::vector<std::uint32_t> pixels(200 * 200, 0);
    FramePlayer::DrawFrame(info, pixels.data(), 200, 200, 200 * 4);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 200 + x]; };
    EXPECT_EQ(at(100, 100), 0xFFCC2222u) << "inside";
    // One point outside the left edge, one inside it, one on the bottom edge and one close to the
    // top right corner, so a missing side is noticed.
    for (auto [x, y] : {std::pair{48, 100}, {51, 100}, {100, 150}, {149, 51}})
        EXPECT_EQ(at(x, y), 0xFF000000u) << x << ", " << y;
    EXPECT_EQ(at(45, 100), 0xFFFFFFFFu) << "beyond the outline";
}

// The square filled with a linear gradient from black at its left to white.
const std::vector<std::uint8_t> kFramePlayerGradient = {
    0x46, 0x57, 0x53, 0x06, 0x5d, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xb1, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x03, 0xe8,
    0x00, 0x01, 0x10, 0xc0, 0x3e, 0x80, 0x3e, 0x80, 0xd1, 0xf4, 0x0f, 0xa0, 0x02, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff,
    0xff, 0xff, 0x00, 0x10, 0x15, 0xa0, 0x00, 0x00, 0x07, 0xb0, 0xfa, 0x1d, 0xa7, 0xd0, 0xec, 0xc1, 0x87, 0x6e, 0x0c,
    0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x81, 0xf4, 0x00, 0x40, 0x00, 0x00, 0x00};

// The ramp gains 255 over the square's 100 columns, about 2.55 a pixel. Measured at pixel centres
// that gives roughly 1 at column 50, 129 at column 100 and 254 at column 149, and the limits below
// leave a little room for rounding.
TEST(FramePlayerTest, ALinearGradientRunsAcrossItsShape)
{
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(kFramePlayerGradient.data(), kFramePlayerGradient.size(), info));
    std::vector<std::uint32_t> pixels(200 * 200, 0);
    FramePlayer::DrawFrame(info, pixels.data(), 200, 200, 200 * 4);
    // Reads row 100, through the middle of the square. The lowest byte is enough, as the channels
    // of a grey are equal.
    auto grey = [&](int x) { return static_cast<int>(pixels[100 * 200 + x] & 0xFF); };
    EXPECT_LE(grey(50), 4) << "black at the left";
    EXPECT_GE(grey(149), 250) << "white at the right";
    EXPECT_NEAR(grey(100), 128, 4);
    EXPECT_LT(grey(75), grey(125));
    // The helper above drops the alpha byte, so it is checked separately: the gradient must be
    // opaque.
    EXPECT_EQ(pixels[100 * 200 + 100] >> 24, 0xFFu);
}

// The square inside a sprite, each placed 25 pixels on, the sprite with a
// colour transform that takes the red out.
const std::vector<std::uint8_t> kFramePlayerSprite = {
    0x46, 0x57, 0x53, 0x06, 0x6a, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x03, 0xe8,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0xa0, 0x00, 0x00, 0x07, 0xb0, 0xfa, 0x1d, 0xa7, 0xd0, 0xec,
    0xc1, 0x87, 0x6e, 0x0c, 0x00, 0xd4, 0x09, 0x02, 0x00, 0x01, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a,
    0x1f, 0x40, 0xfa, 0x00, 0x40, 0x00, 0x00, 0x00, 0x90, 0x06, 0x0e, 0x01, 0x00, 0x02, 0x00, 0x1a, 0x1f, 0x40, 0xfa,
    0x00, 0x68, 0x00, 0x40, 0x10, 0x04, 0x00, 0x40, 0x00, 0x00, 0x00};

// The two placements add up, 25 + 25 = 50, so the square lands where the plain one did. With one
// of them lost it would start at 25 and cover (30, 30), which must stay white. The transform turns
// #CC2222 into #002222.
TEST(FramePlayerTest, ASpriteShowsItsFirstFrameThroughItsPlacementAndColourTransform)
{
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(kFramePlayerSprite.data(), kFramePlayerSprite.size(), info));
    std::vector<std::uint32_t> pixels(200 * 200, 0);
    FramePlayer::DrawFrame(info, pixels.data(), 200, 200, 200 * 4);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * 200 + x]; };
    EXPECT_EQ(at(100, 100), 0xFF002222u) << "the square, its red taken out";
    EXPECT_EQ(at(50, 50), 0xFF002222u);
    EXPECT_EQ(at(30, 30), 0xFFFFFFFFu) << "the sprite's own placement is not drawn again at the root";
    EXPECT_EQ(at(160, 160), 0xFFFFFFFFu);
}

// Two frames: a 50-pixel square at (50, 90), then moved to (100, 90).
const std::vector<std::uint8_t> kFramePlayerTwoFrames = {
    0x46, 0x57, 0x53, 0x06, 0x5a, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x02, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0x7d, 0x00, 0x00, 0x01, 0xf4,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0x80, 0x00, 0x00, 0x1e, 0x83, 0xe8, 0xe9, 0x3e, 0x8e, 0x8c,
    0x18, 0xe9, 0xc1, 0x80, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x83, 0x84, 0x00, 0x40, 0x00,
    0x88, 0x06, 0x05, 0x01, 0x00, 0x1a, 0x7d, 0x03, 0x84, 0x00, 0x40, 0x00, 0x00, 0x00};

// Frames count from 0, so the two are 0 and 1. One MovieInfo serves all the steps, which makes the
// second and fourth go backwards: the square must be gone from its later place, not merely drawn
// at the earlier one too.
TEST(FramePlayerTest, GoingToAFramePlaysTheDisplayListToIt)
{
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(kFramePlayerTwoFrames.data(), kFramePlayerTwoFrames.size(), info));
    EXPECT_EQ(info.frameCount, 2);
    // The frame asked for, the frame expected after limiting it to the movie's range, and the
    // colours at columns 60 and 120. The square covers columns 50 to 99 in the first frame and 100
    // to 149 in the second.
    struct Step {
        int frame, shown;
        std::uint32_t left, right;
    };
    // Beyond the last frame the last one stays; before the first, the first.
    for (const Step& step : {Step{1, 1, 0xFFFFFFFFu, 0xFFCC2222u}, Step{0, 0, 0xFFCC2222u, 0xFFFFFFFFu},
                             Step{5, 1, 0xFFFFFFFFu, 0xFFCC2222u}, Step{-1, 0, 0xFFCC2222u, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(step.frame);
        FramePlayer::GoToFrame(info, step.frame);
        EXPECT_EQ(info.currentFrame, step.shown);
        std::vector<std::uint32_t> pixels(200 * 200, 0);
        FramePlayer::DrawFrame(info, pixels.data(), 200, 200, 200 * 4);
        // Row 100 crosses the square in both frames, since it spans rows 90 to 139.
        EXPECT_EQ(pixels[100 * 200 + 60], step.left);
        EXPECT_EQ(pixels[100 * 200 + 120], step.right);
    }
}

// Time moves by hand here, so the steps don't depend on how fast the test runs. No bitmap is set:
// the movie has to advance without one.
TEST(FramePlayerTest, APlayingMovieStepsAtItsRateAndLoops)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path path = std::filesystem::path(root) / "two.swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(kFramePlayerTwoFrames.data()),
               static_cast<std::streamsize>(kFramePlayerTwoFrames.size()));
    // The timer backend is shared by the whole process. It is reset before the player exists, so
    // that timers left from elsewhere can't tick or be counted at the end.
    orrin::uisupport::ManualTimerBackend::Get().Reset();
    FramePlayerHost host;
    ASSERT_TRUE(host.CreatePlayer(CString())) << "the frame player is this program's own player library";
    ASSERT_TRUE(host.QXP_LoadMovie(0, path.string().c_str(), true));
    EXPECT_TRUE(host.QXP_IsPlaying());
    EXPECT_TRUE(host.QXP_GetLoop());
    EXPECT_EQ(host.QXP_CurrentFrame(), 0);
    auto& clock = orrin::uisupport::ManualTimerBackend::Get();
    // Integer division makes this 83 milliseconds, a little under the exact twelfth of a second,
    // and the frame must still change within it.
    clock.Advance(1000 / 12);
    EXPECT_EQ(host.QXP_CurrentFrame(), 1);
    clock.Advance(1000 / 12);
    EXPECT_EQ(host.QXP_CurrentFrame(), 0) << "looped";
    host.QXP_SetLoop(false);
    // Two periods from frame 0: the first reaches frame 1, the second finds no next frame and
    // stops there instead of going back.
    clock.Advance(2 * (1000 / 12));
    EXPECT_EQ(host.QXP_CurrentFrame(), 1);
    EXPECT_FALSE(host.QXP_IsPlaying()) << "stopped at the end";
    host.DeletePlayer();
    // Deleting the player must leave no timer running, as a later tick would reach a player that
    // is gone.
    EXPECT_EQ(clock.GetRunningCount(), 0u);
}

TEST(FramePlayerTest, ZoomingInShowsHalfTheStageAndTheWholeStageStaysUndistorted)
{
    FramePlayer::MovieInfo info;
    ASSERT_TRUE(FramePlayer::ReadMovie(kFramePlayerSquare.data(), kFramePlayerSquare.size(), info));
    // Takes info by reference, so the zoom and scale mode set between the calls apply to the next
    // drawing.
    auto draw = [&](int width, int height) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
        FramePlayer::DrawFrame(info, pixels.data(), width, height, width * 4);
        return pixels;
    };
    // Zoomed in by two: the square (the middle half of the stage) fills the view.
    FramePlayer::Zoom(info, 0x8000);
    // The middle 100 stage pixels are spread over 200, two for each. Pixel 5 shows stage position
    // 52.5 and pixel 195 shows 147.5, both just inside the square.
    std::vector<std::uint32_t> zoomed = draw(200, 200);
    EXPECT_EQ(zoomed[5 * 200 + 5], 0xFFCC2222u);
    EXPECT_EQ(zoomed[195 * 200 + 195], 0xFFCC2222u);
    // All of it in a wide view: centred at its own proportions.
    info.zoomWidth = info.zoomHeight = 0;
    // The height allows a scale of 1, which leaves 100 pixels on each side and puts the square at
    // columns 150 to 249. Stretched to the full width it would begin at column 100, and column 140
    // would be red.
    std::vector<std::uint32_t> wide = draw(400, 200);
    EXPECT_EQ(wide[100 * 400 + 200], 0xFFCC2222u) << "the middle";
    EXPECT_EQ(wide[100 * 400 + 140], 0xFFFFFFFFu) << "left of the square";
    EXPECT_EQ(wide[100 * 400 + 160], 0xFFCC2222u);
    // At 100 percent, pixel for pixel about the centre.
    info.scaleMode = 3;
    // The view could hold the stage at twice its size, which would put the square at 100 to 299.
    // Unscaled it covers 150 to 249, so column 148 must be white.
    std::vector<std::uint32_t> actual = draw(400, 400);
    EXPECT_EQ(actual[200 * 400 + 200], 0xFFCC2222u);
    EXPECT_EQ(actual[200 * 400 + 151], 0xFFCC2222u);
    EXPECT_EQ(actual[200 * 400 + 148], 0xFFFFFFFFu);
}

} // namespace
