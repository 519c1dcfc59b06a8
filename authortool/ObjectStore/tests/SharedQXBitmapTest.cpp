// The player's shared bitmaps: lock counts, the bounded list of released
// library bitmaps and its preference bounds, pixels copied and previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "Preferences/KSPreferences.h"

namespace {

using kestoprocore::KSPreferences;

// The bounds preferences set for one test and put back after it.
class ReleasedBounds
{
public:
    ReleasedBounds(int max, int min)
    {
        KSPreferences::WriteProfileInt(u"ZuzorArod", u"Max in free bitmap list", max);
        KSPreferences::WriteProfileInt(u"ZuzorArod", u"Min in free bitmap list", min);
        SharedQXBitmap::ResetReleasedBounds();
    }
    ~ReleasedBounds()
    {
        KSPreferences::WriteProfileInt(u"ZuzorArod", u"Max in free bitmap list", 100);
        KSPreferences::WriteProfileInt(u"ZuzorArod", u"Min in free bitmap list", 90);
        SharedQXBitmap::ResetReleasedBounds();
    }
};

std::unique_ptr<CMediaBits> Item(int width = 3, int height = 2, uint32_t pixel = 0xFF102030u)
{
    auto item = std::make_unique<CMediaBits>();
    item->bitmap.Create(SBitmapCore::format32, width, height, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(item->bitmap.bits + y * item->bitmap.rowBytes)[x] = pixel + x + 16 * y;
    return item;
}

bool Released(SharedQXBitmap* b)
{
    const auto& list = SharedQXBitmap::Released();
    return std::find(list.begin(), list.end(), b) != list.end();
}

// A library bitmap used by the player once: the item's lock, the player's
// lock and unlock leave it waiting on the released list.
SharedQXBitmap* UseOnce(CMediaBits& item)
{
    SharedQXBitmap* shared = item.GetSharedBitmap();
    shared->LockBitmap();
    shared->UnlockBitmap();
    return shared;
}

} // namespace

TEST(SharedQXBitmap, TheBoundsOfTheReleasedListComeFromThePreferences)
{
    ObjectStoreClassInit();
    struct Case {
        int max, min;
        int32_t wantMax, wantMin;
    } cases[] = {
        {100, 90, 100, 90},
        {100, 200, 100, 100},   // a minimum above the maximum becomes the maximum
        {100, -5, 100, 0},      // a negative minimum is 0
        {5, 2, 5, 2},
    };
    for (const Case& c : cases) {
        ReleasedBounds bounds(c.max, c.min);
        EXPECT_EQ(SharedQXBitmap::MaxReleased(), -1) << "not read before the first unlock";
        auto item = Item();
        UseOnce(*item);
        EXPECT_EQ(SharedQXBitmap::MaxReleased(), c.wantMax) << c.max << " " << c.min;
        EXPECT_EQ(SharedQXBitmap::MinReleased(), c.wantMin) << c.max << " " << c.min;
    }
}

TEST(SharedQXBitmap, TheReleaseAfterTheMaximumTrimsTheOldestDownToTheMinimum)
{
    ObjectStoreClassInit();
    ReleasedBounds bounds(100, 90);
    ASSERT_TRUE(SharedQXBitmap::Released().empty());
    const int live = SharedQXBitmap::LiveCount();
    std::vector<std::unique_ptr<CMediaBits>> items;
    for (int i = 0; i < 100; ++i) {
        items.push_back(Item());
        UseOnce(*items.back());
    }
    EXPECT_EQ(SharedQXBitmap::Released().size(), 100u);
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live + 100);

    // The 101st: the 11 oldest go back to their items and are deleted.
    items.push_back(Item());
    SharedQXBitmap* newest = UseOnce(*items.back());
    EXPECT_EQ(SharedQXBitmap::Released().size(), 90u);
    EXPECT_EQ(SharedQXBitmap::Released().back(), newest);
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live + 90);
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(items[i]->sharedBitmap == nullptr, i < 11) << i;

    // A bitmap the player uses again leaves the list; one still in use is
    // not released by a trim, yet the trim stops at the minimum.
    SharedQXBitmap* again = items[20]->sharedBitmap;
    again->LockBitmap();
    EXPECT_FALSE(Released(again));
    EXPECT_EQ(SharedQXBitmap::Released().size(), 89u);
    again->UnlockBitmap();
    EXPECT_TRUE(Released(again));

    // Items that go take their bitmaps off the list.
    items.clear();
    EXPECT_TRUE(SharedQXBitmap::Released().empty());
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);
}

TEST(SharedQXBitmap, ABufferWithoutOwnerNeverWaitsAndGoesWithItsLastLock)
{
    ObjectStoreClassInit();
    const int live = SharedQXBitmap::LiveCount();
    auto item = Item(4, 3);
    // Made from a bitmap: its own copy of the pixels.
    auto* copy = new SharedQXBitmap(&item->bitmap);
    EXPECT_EQ(copy->LockCount(), 0);
    EXPECT_TRUE(copy->OwnsBits());
    EXPECT_EQ(copy->rowBytes, item->bitmap.rowBytes);
    EXPECT_EQ(copy->pixelFormat, 7) << "an opaque source";
    EXPECT_EQ(std::memcmp(copy->bits, item->bitmap.bits, size_t(item->bitmap.rowBytes) * 3), 0);
    copy->LockBitmap();
    copy->LockBitmap();
    copy->UnlockBitmap();
    EXPECT_FALSE(Released(copy));
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live + 1);
    copy->UnlockBitmap();
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);

    // Made from a size: no pixels, format 8, bits it does not own are not
    // freed with it.
    std::vector<uint8_t> borrowed(16 * 2, 0xAB);
    auto* sized = new SharedQXBitmap(4, 2);
    EXPECT_EQ(sized->rowBytes, 16);
    EXPECT_EQ(sized->pixelFormat, 8);
    EXPECT_EQ(sized->bits, nullptr);
    sized->bits = borrowed.data();
    sized->LockBitmap();
    sized->UnlockBitmap();
    EXPECT_EQ(SharedQXBitmap::LiveCount(), live);
    EXPECT_EQ(borrowed[31], 0xAB);
}

TEST(SharedQXBitmap, PixelsAreCopiedWithinBothSizesAndLosslessPreviewsAreCopiedAsTheyAre)
{
    ObjectStoreClassInit();
    // A next frame of another size copies only the rows and columns both
    // have; an 8-bit frame is converted.
    auto item = Item(4, 3);
    SharedQXBitmap* frame = new SharedQXBitmap(&item->bitmap);
    auto small = Item(2, 2, 0xFF0000F0u);
    frame->UpdateBits(&small->bitmap);
    auto* px = static_cast<uint32_t*>(frame->bits);
    EXPECT_EQ(px[0], 0xFF0000F0u);
    EXPECT_EQ(px[1], 0xFF0000F1u);
    EXPECT_EQ(px[2], 0xFF102032u) << "beyond the smaller frame the old pixels stay";
    auto large = Item(40, 30, 0xFF000000u);
    frame->UpdateBits(&large->bitmap);
    EXPECT_EQ(px[3], 0xFF000003u);
    SColorTable table{};
    table.n = 2;
    table.colors[1].all = 0xFF00FF00u;
    SBitmap indexed;
    ASSERT_TRUE(indexed.Create(SBitmapCore::format8, 4, 3, &table));
    indexed.bits[0] = 1;
    frame->UpdateBits(&indexed);
    EXPECT_EQ(px[0], indexed.GetRGBPixel(0, 0));
    frame->LockBitmap();
    frame->UnlockBitmap();

    // The preview of a lossless 32-bit item is its pixels as they are, in
    // the item's row bytes, whatever the preview drawer would draw.
    static int drawn = 0;
    SharedQXBitmap::SetPreviewDrawer([](SharedQXBitmap* target, CMediaBits*) {
        ++drawn;
        std::memset(target->bits, 0x11, size_t(target->rowBytes) * target->height);
        return true;
    });
    item->compressionKind = CMediaBits::kLossless;
    item->bitmap.transparent = true;
    SharedQXBitmap* lossless = item->GetSharedBitmap();
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(lossless->pixelFormat, 8);
    EXPECT_EQ(std::memcmp(lossless->bits, item->bitmap.bits, size_t(item->bitmap.rowBytes) * 3), 0);
    item->ReleaseSharedBitmap();

    // Any other kind is drawn by the drawer (copied as it is without one).
    item->compressionKind = CMediaBits::kPhotoQuality;
    item->bitmap.transparent = false;
    SharedQXBitmap* photo = item->GetSharedBitmap();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(photo->pixelFormat, 7);
    EXPECT_EQ(static_cast<uint8_t*>(photo->bits)[5], 0x11);
    item->ReleaseSharedBitmap();
    SharedQXBitmap::SetPreviewDrawer(nullptr);
    photo = item->GetSharedBitmap();
    EXPECT_EQ(std::memcmp(photo->bits, item->bitmap.bits, size_t(item->bitmap.rowBytes) * 3), 0);
    item->ReleaseSharedBitmap();
}
