// Bitmap previews of every shape drawn by the stage core: the core reports
// its invalid rectangle top, left, bottom, right; the preview host clears
// the whole target only for a rectangle that really is the whole target,
// and the picture is painted after the clearing, so that no preview (a
// square one included) comes out empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "LiveStage/LiveStageManager.h"
#include "LiveStage/SharedQXBitmapPlayer.h"

namespace {

int WidestChannelGap(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

} // namespace

// Whatever its shape, an item compressed as a photo shows the bitmap as the
// published movie shows it: near its own pixels everywhere.
TEST(BitmapPreviewShapes, EveryShapeOfPreviewShowsTheBitmap)
{
    ObjectStoreClassInit();
    CStagePlayerManager::Startup();
    SharedQXBitmapPlayer* player = CStagePlayerManager::GetBitmapPreviewPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetPlayer(), nullptr);
    CSketchDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.EnsurePublishProfile();
    struct Case {
        int width, height;
        bool transparent;
        std::uint32_t pixel;
    };
    const Case cases[] = {
        {16, 12, false, 0xFF3080C0u}, {12, 16, false, 0xFF3080C0u}, {16, 16, false, 0xFF3080C0u},
        {1, 1, false, 0xFF3080C0u},   {9, 9, true, 0x80184060u},    {40, 40, true, 0x80184060u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.transparent ? " transparent" : ""));
        CMediaBits item;
        item.CreateBits(&doc, nullptr, false);
        ASSERT_TRUE(item.bitmap.Create(SBitmapCore::format32, c.width, c.height, nullptr));
        for (int y = 0; y < c.height; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes), c.width,
                        c.pixel);
        item.bitmap.transparent = c.transparent;
        item.compressionKind = CMediaBits::kPhotoQuality;
        item.quality = 100;
        SharedQXBitmap* shared = item.GetSharedBitmap();
        ASSERT_NE(shared->bits, nullptr);
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                worst = std::max(worst,
                                 WidestChannelGap(
                                     static_cast<std::uint32_t*>(shared->bits)[y * (shared->rowBytes / 4) + x], c.pixel));
        EXPECT_LE(worst, 8);
        item.ReleaseSharedBitmap();
    }
    CStagePlayerManager::Shutdown();
}

// The host reads the rectangle in the core's order (top, left, bottom,
// right): only the whole target clears, and never past height × row bytes.
TEST(BitmapPreviewShapes, TheHostReadsTheRectangleInTheCoresOrder)
{
    SharedQXBitmapPlayer player;
    auto* target = new SharedQXBitmap(4, 3);
    std::vector<std::uint8_t> memory(16 * 3 + 32, 0xAB);   // the pixels, then guard bytes
    target->bits = memory.data();
    player.SetTarget(target);
    struct Case {
        const char* name;
        int top, left, bottom, right;
        bool clears;
    };
    const Case cases[] = {
        {"the whole target", 0, 0, 3, 4, true},
        {"width and height swapped", 0, 0, 4, 3, false},
        {"a row short", 0, 0, 2, 4, false},
        {"a column short", 0, 0, 3, 3, false},
        {"past its bottom", 0, 0, 30, 4, false},
        {"moved down", 1, 0, 3, 4, false},
        {"moved right", 0, 1, 3, 4, false},
    };
    for (const Case& c : cases) {
        std::fill(memory.begin(), memory.end(), 0xAB);
        player.InvalidateRect(c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(memory[0], c.clears ? 0 : 0xAB) << c.name;
        EXPECT_EQ(memory[16 * 3 - 1], c.clears ? 0 : 0xAB) << c.name;
        EXPECT_EQ(memory[16 * 3], 0xAB) << c.name << ": the byte after the pixels";
    }
    player.SetTarget(nullptr);
    target->LockBitmap();
    target->UnlockBitmap();
}
