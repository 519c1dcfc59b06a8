// Page previews: a stage fitted into a host's area, centred, drawn through
// the renderer and copied onto a drawing surface.
#include <gtest/gtest.h>

#include "SketchView/DocumentPagePreview.h"
#include "Stage/tests/StageFixture.h"

namespace {

using namespace stagetest;

class Host : public tarvel::PreviewHost
{
public:
    nubraui::drawbot::RectT<float> GetLocalRect() const override { return rect; }
    nubraui::drawbot::RectT<float> rect{0.0f, 0.0f, 200.0f, 200.0f};
};

// Keeps the sizes and destination of each DrawPixels call in argument order. DrawImage records
// nothing, so a preview drawn through it would leave calls empty and fail the size check.
class RecordingDrawbot : public nubraui::drawbot::Drawbot
{
public:
    void DrawPixels(const uint8_t*, int32_t width, int32_t height, int32_t, const nubraui::drawbot::PixelRect& source,
                    int32_t destX, int32_t destY) override
    {
        calls.push_back({width, height, source.width, source.height, destX, destY});
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    std::vector<std::vector<int32_t>> calls;
};

TEST(DocumentPagePreview, StageFitsCentredInTheClient)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    AddFilledRect(layer->FindFrame(0), SRECT{0, 11000, 0, 8000}, kRed);
    auto host = std::make_shared<Host>();
    tarvel::CDocumentPagePreview preview(host, CStageView::kStageOnly, false);
    EXPECT_TRUE(preview.IsThumbnailPreview());
    EXPECT_TRUE(preview.IsPreview());
    preview.SetPage(&d.scene);
    const SRECT client{0, 200, 0, 200};
    const SRECT content{0, 11000, 0, 8000};
    preview.UpdateExtents(&client, &content);
    MATRIX m;
    preview.DocToDevice(&m, false, false);
    SPOINT a, b;
    const SPOINT origin{0, 0}, corner{11000, 8000};
    // The width limits the fit: 200 / 11000 scales the 8000 height to about 145, leaving some 27
    // pixels above and below. Equal margins make the top and bottom edges sum to 200.
    MatrixTransformPoint(&m, &origin, &a);
    MatrixTransformPoint(&m, &corner, &b);
    EXPECT_EQ(a.x, 0);
    EXPECT_NEAR(b.x, 200, 1);
    EXPECT_NEAR(b.y - a.y, 145, 1);
    EXPECT_NEAR(a.y + b.y, 200, 1);

    ASSERT_TRUE(preview.UpdateBuffer());
    EXPECT_EQ(preview.Bits().width(), 200);
    // Rows 100 and 40 fall inside the drawn band, roughly 27 to 173; rows 10 and 190 fall in the
    // margins and stay white.
    EXPECT_EQ(preview.Bits().Pixel(100, 100), kRed);
    EXPECT_EQ(preview.Bits().Pixel(100, 40), kRed);
    EXPECT_EQ(preview.Bits().Pixel(100, 10), kWhite);
    EXPECT_EQ(preview.Bits().Pixel(100, 190), kWhite);

    RecordingDrawbot drawbot;
    preview.CopyToDrawbot(&drawbot, nubraui::drawbot::RectT<float>{10.7f, 20.2f, 210.7f, 220.2f});
    ASSERT_EQ(drawbot.calls.size(), 1u);
    // The fractional destination 10.7, 20.2 must arrive as 10, 20: the fraction is dropped, since
    // rounding would give 11.
    EXPECT_EQ(drawbot.calls[0], (std::vector<int32_t>{200, 200, 200, 200, 10, 20}));
}

TEST(DocumentPagePreview, FitModeMapsTheContentOrASquare)
{
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    auto host = std::make_shared<Host>();
    tarvel::CDocumentPagePreview preview(host, CStageView::kFitContent, true);
    preview.SetPage(&d.scene);
    const SRECT client{0, 100, 0, 100};
    // The layer's frame is still empty, so with no content rectangle passed the extents fall back
    // to a square 2880 wide, centred on zero.
    preview.UpdateExtents(&client);
    EXPECT_EQ(preview.GetExtents().xmin, -1440);
    EXPECT_EQ(preview.GetExtents().xmax, 1440);
    AddFilledRect(layer->FindFrame(0), SRECT{1000, 3000, 0, 1000}, kRed);
    // With the rectangle added, the same call takes its extents from the page's content, 1000 to
    // 3000 across.
    preview.UpdateExtents(&client);
    EXPECT_EQ(preview.GetExtents().xmin, 1000);
    EXPECT_EQ(preview.GetExtents().xmax, 3000);
    EXPECT_EQ(preview.GetZoomLimitState(), 0);
    // A wide content in a tall client keeps the client's width.
    const SRECT tall{0, 100, 0, 300};
    const SRECT wide{0, 400, 0, 100};
    // The passed content replaces the page's own, and the passed client counts rather than the
    // host's 200 by 200 area.
    preview.UpdateExtents(&tall, &wide);
    MATRIX m;
    preview.DocToDevice(&m, false, false);
    SPOINT p;
    const SPOINT corner{400, 100};
    MatrixTransformPoint(&m, &corner, &p);
    // The scale is the smaller of 100 / 400 and 300 / 100, so 0.25. The content becomes 25 high
    // with 137.5 above it, which puts its lower edge at 162.5.
    EXPECT_EQ(p.x, 100);
    EXPECT_NEAR(p.y, 163, 1);
}

} // namespace
