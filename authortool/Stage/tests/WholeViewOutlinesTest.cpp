// The whole view in outlines, drawn through the live stage and by the
// renderer: the stage shows the outlines, in the colour the renderer draws
// them in (black, or the layer's colour for a layer in outline view), with
// and without onion skins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "LiveStage/LiveStage.h"
#include "StageView/StageView.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace wholeviewoutlines {

using View = livestagetest::SizedView<>;

// The pixels of a drawing that are not white (any channel below 250).
long Inked(CBitBuffer& bits)
{
    long inked = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t p = bits.Row(y)[x];
            inked += (p & 0xFF) < 250 || ((p >> 8) & 0xFF) < 250 || ((p >> 16) & 0xFF) < 250;
        }
    return inked;
}

struct Case {
    const char* example;
    int frame;
    int onionMode;      // the view's onion mode (0: none)
    bool layersOutlined;  // every layer in outline view too
    const char* hidden;   // a layer hidden ("": none)
    const char* current;  // the layer made current ("": as opened)
    bool ownColours = false;  // each layer given a colour of its own
    long apartAtMost = 10;    // pixels allowed to stand apart
    bool pathSelected = false;  // the current layer's motion path selected
};

// The motion tween span at `frame` of the layer named `name` (null when
// there is none).
CPicFrame* MotionSpanOn(CPicPage* page, const char* name, int frame)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr(); layer && layer->GetName().ToUtf8() == name) {
            CPicFrame* span = layer->FindFrame(frame);
            return span && span->GetSpanType() == CPicFrame::kMotionSpan ? span : nullptr;
        }
    return nullptr;
}

// Layer colours given in turn, bottom layer first.
constexpr uint32_t kLayerColours[] = {0xFF00A000u, 0xFF0000FFu, 0xFFC000C0u, 0xFF008080u};

// Each example's page at a frame with the view in outlines (with every layer
// in outline view too, and with onion skins filled or as outlines): the
// stage's drawing inks about as many pixels as the renderer's, in its
// colours, within a few pixels of it. Motion's "Glow" is hidden (in outlines
// the renderer keeps an instance's filters, the stage drops them). With its
// "Actions" current no motion path is shown; with "Ball" or "Box" current
// that layer's path is: its markers in the layer's colour, its line over
// them as an outline in the outline colour (black, or the layer's colour
// with the layer in outline view). Those rows allow no pixel apart: where
// the line crosses a marker, the line is drawn. A selected path is drawn
// so too (its line opaque); and a span's path shown again without a
// drawing context (as a change of the span refreshes it) is drawn as the
// drawing showed it.
TEST(WholeViewOutlines, TheStageDrawsTheWholeViewInOutlinesAsTheRendererDoes)
{
    livestagetest::ViewsOnStage on;
    const Case cases[] = {
        {"Shapes", 0, 0, false, "", ""},
        {"Shapes", 0, 0, true, "", ""},
        {"Shapes", 0, 0, true, "", "", true},
        {"Motion", 0, 0, false, "Glow", "Actions"},
        {"Motion", 12, 0, false, "Glow", "Actions"},
        {"Motion", 12, 0, true, "Glow", "Actions"},
        {"Motion", 12, 0, true, "Glow", "Actions", true},
        {"Motion", 0, 0, false, "Glow", "Ball", false, 0},
        {"Motion", 12, 0, false, "Glow", "Ball", false, 0},
        {"Motion", 12, 0, false, "Glow", "Box", false, 0},
        {"Motion", 12, 0, true, "Glow", "Ball", false, 0},
        {"Motion", 12, 0, true, "Glow", "Box", true, 0},
        {"Motion", 6, 0, false, "Glow", "Ball", false, 0},
        {"Motion", 6, 0, false, "Glow", "Ball", false, 0, true},
        {"Motion", 0, 0, false, "Glow", "Box", false, 0, true},
        {"Motion", 6, 0, true, "Glow", "Ball", false, 0, true},
        {"Motion", 6, 0, true, "Glow", "Box", true, 0, true},
        {"Tween", 6, CSketchView::kShowBetween, false, "", ""},
        {"Tween", 6, CSketchView::kShowBetween, true, "", ""},
        {"Tween", 6, CSketchView::kShowBetween, false, "", "", true},
        {"Tween", 6, CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines, false, "", ""},
        {"Tween", 6, CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + " at frame " + std::to_string(c.frame) + ", onion mode " +
                     std::to_string(c.onionMode) + (c.layersOutlined ? ", layers outlined" : "") + (c.ownColours ? " in colours of their own" : "") +
                     (*c.current ? std::string(", current ") + c.current : std::string()) +
                     (c.pathSelected ? ", its path selected" : ""));
        livestagetest::ExampleOnView<View> inView(c.example);
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        view.SetActiveFrame(c.frame);
        if (c.onionMode) {
            view.SetOnionMarkers(2, 9);
            view.SetOnionMode(c.onionMode);
        }
        std::size_t nth = 0;
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* layer = row->GetCPicLayerPtr()) {
                if (c.ownColours)
                    layer->SetLayerColor(kLayerColours[nth++ % std::size(kLayerColours)]);
                const std::string name = layer->GetName().ToUtf8();
                if (name == c.hidden)
                    layer->SetHidden(true, false);
                if (name == c.current)
                    layer->SetCurrent();
                if (c.layersOutlined)
                    layer->SetOutlineViewMode(true);
            }
        CPicFrame* span = *c.current ? MotionSpanOn(view.PageObj(), c.current, c.frame) : nullptr;
        if (c.pathSelected) {
            ASSERT_TRUE(span);
            span->UpdateMotionPathFromMotionObject(false, false);
            CMotionPathShape* path = span->GetMotionPathShape();
            ASSERT_TRUE(path);
            path->Select(true, false);
        }
        view.SetDrawMode(CStageView::kDrawOutlines);
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged, drawn;
        const double outliers = livestagetest::DrawBothWaysInto(view, staged, drawn);
        const long stageInk = Inked(staged), rendererInk = Inked(drawn);
        const long apart = std::lround(outliers * staged.width() * staged.height());
        std::printf("%-7s frame %2d onion %d%s%s%s%s: stage inks %6ld px, renderer %6ld px, %ld px apart\n", c.example,
                    c.frame, c.onionMode, c.layersOutlined ? " outlined" : "", c.ownColours ? " in own colours" : "", *c.current ? ", current " : "", c.current, stageInk, rendererInk, apart);
        EXPECT_GT(rendererInk, 300) << "the renderer draws the outlines";
        EXPECT_GT(stageInk, rendererInk * 9 / 10) << "the stage shows them";
        EXPECT_LT(stageInk, rendererInk * 11 / 10);
        EXPECT_LE(apart, c.apartAtMost) << "and draws them where and as the renderer does";
        if (span && span->GetMotionPathShape()) {
            // Shown again with no drawing context, from what its display
            // objects hold, then the view drawn again (the span's drawing
            // kept).
            span->ShowMotionPathOnStage();
            const double again = livestagetest::DrawBothWaysInto(view, staged, drawn);
            const long apartAgain = std::lround(again * staged.width() * staged.height());
            std::printf("        its path shown again alone: %ld px apart\n", apartAgain);
            EXPECT_LE(apartAgain, c.apartAtMost) << "the path shown again is drawn as the drawing showed it";
        }
        view.SetOnionMode(0);
    }
}

} // namespace wholeviewoutlines
