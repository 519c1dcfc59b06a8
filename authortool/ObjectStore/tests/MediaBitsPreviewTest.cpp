// Toolkit images of bitmap items: the item's own size for a zero size, the
// asked size otherwise, grey images, and nothing without pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "ObjectStore/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaBitsPreview.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace {

using nubraui::drawbot::BufferImage;
using nubraui::drawbot::BufferImageP;
using nubraui::drawbot::DataDeleter;
using nubraui::drawbot::DrawSupplier;

// The image keeps the caller's buffer without copying it, so the pixels must stay valid until the
// destructor hands them to the deleter that came with them.
class PlainImage : public BufferImage
{
public:
    PlainImage(int32_t w, int32_t h, int32_t rb, uint8_t* d, DataDeleter del)
        : w_(w), h_(h), rb_(rb), d_(d), del_(std::move(del))
    {
    }
    ~PlainImage() override { del_(d_); }
    int32_t Width() const override { return w_; }
    int32_t Height() const override { return h_; }
    int32_t RowBytes() const override { return rb_; }
    const uint8_t* Data() const override { return d_; }

private:
    int32_t w_, h_, rb_;
    uint8_t* d_;
    DataDeleter del_;
};

// The fifth argument is left unnamed and ignored, so an image from here records size, row length
// and data but no trace of that value.
class PlainSupplier : public DrawSupplier
{
public:
    BufferImageP NewBufferImage(int32_t w, int32_t h, int32_t rb, int, uint8_t* d, DataDeleter del) override
    {
        return std::make_shared<PlainImage>(w, h, rb, d, std::move(del));
    }
};

// Rows are stepped by RowBytes and not by 4 times the width, so padded rows read correctly. The
// copy through memcpy avoids an unaligned or wrongly typed read. Pixel (2, 1) starts at RowBytes +
// 8.
uint32_t PixelAt(const BufferImage& image, int x, int y)
{
    uint32_t p;
    std::memcpy(&p, image.Data() + y * image.RowBytes() + 4 * x, 4);
    return p;
}

TEST(MediaBitsPreview, ImagesTakeTheItemsSizeForAZeroSizeAndHoldNoUseAfterwards)
{
    ObjectStoreClassInit();
    PlainSupplier supplier;
    nubraui::drawbot::SetDrawSupplier(&supplier);
    CSketchDoc doc;
    {
        CMediaBits item;
        item.CreateBits(&doc, nullptr, false);
        ASSERT_TRUE(item.bitmap.Create(SBitmapCore::format32, 6, 3, nullptr));
        // One colour fills the bitmap, so a sample does not depend on where scaling takes it from.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                reinterpret_cast<uint32_t*>(item.bitmap.bits + y * item.bitmap.rowBytes)[x] = 0xff20a060u;
        SRGB white;
        white.all = 0xffffffffu;
        const int uses = item.useCount;

        BufferImageP own = tarvel::NewImageFromMediaBits(&item, white, 0, false, 0, 0, false);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->Width(), 6);
        EXPECT_EQ(own->Height(), 3);
        EXPECT_EQ(PixelAt(*own, 2, 1), 0xff20a060u);

        // A single zero is enough to drop the asked size: 12 by 0 gives a width of 6, not 12.
        BufferImageP sized = tarvel::NewImageFromMediaBits(&item, white, 7, false, 12, 0, false);
        ASSERT_TRUE(sized);
        EXPECT_EQ(sized->Width(), 6) << "a zero height takes the item's whole size";

        BufferImageP grey = tarvel::NewImageFromMediaBits(&item, white, 0, false, 12, 6, true);
        ASSERT_TRUE(grey);
        EXPECT_EQ(grey->Width(), 12);
        EXPECT_EQ(grey->Height(), 6);
        // Grey is checked as three equal colour bytes, which leaves the weighting of the channels
        // open.
        const uint32_t g = PixelAt(*grey, 6, 3);
        EXPECT_EQ(g & 0xff, (g >> 8) & 0xff);
        EXPECT_EQ((g >> 8) & 0xff, (g >> 16) & 0xff);
        EXPECT_EQ(item.useCount, uses) << "the item's content is held for the call only";

        CMediaBits empty;
        EXPECT_FALSE(tarvel::NewImageFromMediaBits(&empty, white, 0, false, 0, 0, false));
        EXPECT_FALSE(tarvel::NewImageFromMediaBits(nullptr, white, 0, false, 4, 4, false));
    }
    // The inner block has ended, so its items are destroyed before the document's media state is
    // dropped.
    ForgetMediaDocument(&doc);
    // The supplier is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    nubraui::drawbot::SetDrawSupplier(nullptr);
}

} // namespace
