// Every frame of every shipped example, not only the one a document opens
// on: the view drawn through the live stage and by the renderer agrees
// (a pixel counts apart when a channel differs by more than 2) at 100 % and
// 200 %, nothing selected, at most 0.1 % of the view apart; and a few
// examples at zooms off those steps. The figures are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "LiveStage/LiveStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "playerengine/BitBuffer.h"
#include "testing/ShippedExamples.h"

namespace exampleframesonstage {

namespace fs = std::filesystem;
using livestagetest::Copy;
using livestagetest::OpenExample;
using livestagetest::Outliers;
using livestagetest::ViewsOnStage;
using OnStageView = livestagetest::SizedView<>;

// Every frame of the page drawn on a view at `zoom` through the live stage
// and by the renderer, each within `most` outliers; the worst share and its
// frame (from 0).
struct Worst {
    double outliers = 0;
    int frame = 0;
};
Worst EveryFrameAgainstTheRenderer(CDocumentPage* page, SFIXED zoom, double most)
{
    Worst worst;
    const int frames = std::max(1, page->GetContent()->GetNumFrames());
    OnStageView view;
    view.SetPage(page);
    view.Zoom(zoom, nullptr);
    EXPECT_EQ(view.GetScale(), zoom);
    for (int frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        view.SetActiveFrame(frame);
        view.DeselectAll();
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        EXPECT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        Copy(view.Bits(), staged);
        view.SetUseZuzorArod(false);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        view.SetUseZuzorArod(true);
        const double outliers = Outliers(view.Bits(), staged);
        if (outliers > worst.outliers)
            worst = Worst{outliers, frame};
        EXPECT_LE(outliers, most);
    }
    return worst;
}

TEST(ExampleFramesOnStage, EveryFrameOfEveryExampleDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    const std::vector<std::string> names = kestotest::ShippedExampleNames(KESTO_EXAMPLES_DIR);
    ASSERT_GE(names.size(), 10u);
    int framesSeen = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        OpenExample example(name);
        ASSERT_TRUE(example.opened);
        CDocumentPage* page = example.doc.GetFirstPage();
        ASSERT_TRUE(page && page->GetContent());
        const int frames = std::max(1, page->GetContent()->GetNumFrames());
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            const Worst worst = EveryFrameAgainstTheRenderer(page, zoom, 0.001);
            framesSeen += frames;
            std::printf("%-12s %3d %%, %3d frames: at most %.4f %% outliers (frame %d)\n", name.c_str(),
                        zoom * 100 / 3277, frames, worst.outliers * 100, worst.frame + 1);
        }
    }
    EXPECT_GT(framesSeen, 2 * static_cast<int>(names.size())) << "some examples have more than one frame";
}

// A zoom off the whole steps of 100 %, where the view's scale puts edges
// on fractions of a pixel: every frame of the example drawn both ways
// within `most` outliers; the figures are printed.
struct ZoomRow {
    const char* example;
    SFIXED zoom;
    double most;
};
void EveryFrameAtTheZooms(const std::vector<ZoomRow>& rows)
{
    ViewsOnStage on;
    for (const ZoomRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.example << " at " << row.zoom * 100.0 / 3276.8 << " %");
        OpenExample example(row.example);
        ASSERT_TRUE(example.opened);
        CDocumentPage* page = example.doc.GetFirstPage();
        ASSERT_TRUE(page && page->GetContent());
        const int frames = std::max(1, page->GetContent()->GetNumFrames());
        const Worst worst = EveryFrameAgainstTheRenderer(page, row.zoom, row.most);
        std::printf("%-12s %7.3f %%, %3d frames: at most %.4f %% outliers (frame %d)\n", row.example,
                    row.zoom * 100.0 / 3276.8, frames, worst.outliers * 100, worst.frame + 1);
    }
}

// Text at 300 %, within 1 % for the texts' glyph edges.
TEST(ExampleFramesOnStage, TextAtThreeHundredPercentDrawsOnTheStageAsTheRendererDrawsIt)
{
    EveryFrameAtTheZooms({{"Text", SFIXED{3 * 3277}, 0.01}});   // 300.02 %
}

// Tween a step of the view's scale either side of 200 % (the nearest scales
// to 199.97 % and 200.03 %), within 0.1 %. Off: the ball's rim at some
// in-betweens lies a quarter pixel apart (0.29 % of the view at frame 5 at
// 199.98 %, 0.21 % and 0.14 % at frames 12 and 13 at 200.04 %). The
// renderer places a classic in-between through the span's matrix and then
// the instance's own, each on the device's quarter pixels (frame 5: 1719
// and 1200 twips, 688 + 480 quarters); the stage places the two at once
// (2919 twips, 1167 quarters).
TEST(ExampleFramesOnStage, TweenJustOffTwoHundredPercentDrawsOnTheStageAsTheRendererDrawsIt)
{
    EveryFrameAtTheZooms({{"Tween", SFIXED{6553}, 0.001},     // 199.98 %
                          {"Tween", SFIXED{6555}, 0.001}});   // 200.04 %
}

} // namespace exampleframesonstage
