// A layer added while a masked layer is current joins that layer's mask,
// unlocked. While a layer under it is unlocked, a locked mask is drawn as a
// layer of its own and masks only its locked layers: the live stage then
// shows the mask's black circle over the stripes (which it clips), and the
// new layer's drawing unclipped, as the renderer does. Locked too, the new
// layer leaves the circle masking again, and the stripes come back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace newlayerundermaskonstage {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::InkedApart;

// The Mask example: a black circle on the mask "Window" over the blue and
// yellow stripes of the masked layer "Stripes".
constexpr uint32_t kBlue = 0x3366cc, kYellow = 0xffcc33, kBlack = 0x000000, kOrange = 0xc06020;
constexpr EDIT_TYPE kNewLayerEdit = 127, kLockLayersEdit = 141;

// Pixels of `rgb` in `bits`, read in either byte order.
long InkedIn(CBitBuffer& bits, uint32_t rgb)
{
    const uint32_t swapped = ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t p = bits.Row(y)[x] & 0xFFFFFFu;
            n += p == rgb || p == swapped;
        }
    return n;
}

struct Counts {
    long blue, yellow, black, orange;
};

Counts CountsIn(CBitBuffer& bits)
{
    return Counts{InkedIn(bits, kBlue), InkedIn(bits, kYellow), InkedIn(bits, kBlack), InkedIn(bits, kOrange)};
}

struct Drawn {
    Counts staged, drawn;
    long stageApart, drawnApart;
};

Drawn DrawBoth(OnStageView& view)
{
    CBitBuffer staged, drawn;
    livestagetest::DrawBothWaysInto(view, staged, drawn);
    return Drawn{CountsIn(staged), CountsIn(drawn), InkedApart(staged, drawn), InkedApart(drawn, staged)};
}

CPicLayer* LayerNamed(CPicPage* page, const char* name)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr(); layer && layer->GetName().ToUtf8() == name)
            return layer;
    return nullptr;
}

// A new layer above the current one, as the timeline's New Layer adds it.
CPicLayer* NewLayer(OnStageView& view)
{
    CPicPage* page = view.PageObj();
    TransactionBlock block(view.GetPage());
    block.BeginTransaction(0x100, TransactionDescriptor(kNewLayerEdit));
    CPicLayer* made = page->AddNewLayer(page->GetCurrentLayer(), true, false, CString());
    block.EndTransaction();
    return made;
}

// A 60 by 40 pixel orange rectangle on `layer`'s first keyframe, as one
// step: 200 pixels left of the view's middle, over the stripes but outside
// the circle.
void DrawRect(OnStageView& view, CPicLayer* layer)
{
    const MATRIX& zoom = view.ZoomMatrix();
    const SCOORD x = (OnStageView::kWidth / 2 - 200 - zoom.tx) * 20, y = (OnStageView::kHeight / 2 - zoom.ty) * 20;
    TransactionBlock block(view.GetPage());
    block.BeginTransaction(0x100, TransactionDescriptor(kNewLayerEdit));
    picshapetest::AddFilledRect(layer->FindFrame(0), SRECT{x - 600, x + 600, y - 400, y + 400}, 0xffc06020u);
    block.EndTransaction();
}

void ExpectStageAsRenderer(const Drawn& d, const char* when)
{
    SCOPED_TRACE(when);
    std::printf("%s: stage blue %ld yellow %ld black %ld orange %ld; renderer %ld %ld %ld %ld; %ld and %ld apart\n",
                when, d.staged.blue, d.staged.yellow, d.staged.black, d.staged.orange, d.drawn.blue, d.drawn.yellow,
                d.drawn.black, d.drawn.orange, d.stageApart, d.drawnApart);
    EXPECT_EQ(d.staged.blue, d.drawn.blue);
    EXPECT_EQ(d.staged.yellow, d.drawn.yellow);
    EXPECT_EQ(d.staged.black, d.drawn.black);
    EXPECT_EQ(d.staged.orange, d.drawn.orange);
    EXPECT_EQ(d.stageApart, 0);
    EXPECT_EQ(d.drawnApart, 0);
}

// `layer` locked, as one step.
void Lock(OnStageView& view, CPicLayer* layer)
{
    TransactionBlock block(view.GetPage());
    block.BeginTransaction(0x100, TransactionDescriptor(kLockLayersEdit));
    layer->SetLocked(true, true);
    block.EndTransaction();
}

TEST(NewLayerUnderMaskOnStage, ANewLayerInALockedMaskShowsTheMaskAsALayerUntilItIsLockedToo)
{
    livestagetest::ViewsOnStage on;
    ExampleOnView<OnStageView> inView{"Mask"};
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    CPicPage* page = view.PageObj();
    ASSERT_NE(page, nullptr);
    CPicLayer* window = LayerNamed(page, "Window");
    CPicLayer* stripes = LayerNamed(page, "Stripes");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(stripes, nullptr);
    ASSERT_EQ(stripes->GetParentLayer(), window);
    ASSERT_TRUE(window->IsLayerLocked());
    ASSERT_TRUE(stripes->IsLayerLocked());
    stripes->SetCurrent();

    // The view shows the scene on the stage first, as the window does: the
    // stripes through the circle, the circle itself unseen.
    const Drawn before = DrawBoth(view);
    ExpectStageAsRenderer(before, "before");
    ASSERT_GT(before.drawn.blue, 0);
    ASSERT_GT(before.drawn.yellow, 0);
    EXPECT_EQ(before.drawn.black, 0);

    CPicLayer* layer = NewLayer(view);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetParentLayer(), window) << "the new layer joins the mask";
    EXPECT_FALSE(layer->IsLayerLocked());
    const Drawn added = DrawBoth(view);
    ExpectStageAsRenderer(added, "layer added");
    // The circle (radius 125 px) drawn as a layer, over the stripes it clips.
    EXPECT_NEAR(added.drawn.black, 49087, 500);
    EXPECT_EQ(added.drawn.blue, 0);
    EXPECT_EQ(added.drawn.yellow, 0);

    // The unlocked new layer is not clipped: a rectangle outside the circle
    // shows whole.
    ASSERT_TRUE(layer->FindFrame(0));
    DrawRect(view, layer);
    const Drawn drawnOn = DrawBoth(view);
    ExpectStageAsRenderer(drawnOn, "drawn on");
    EXPECT_EQ(drawnOn.drawn.orange, 60 * 40);
    EXPECT_EQ(drawnOn.drawn.black, added.drawn.black);

    // Locked, it is masked with the stripes: the circle unseen, the stripes
    // back as they were, the rectangle outside the circle gone.
    Lock(view, layer);
    const Drawn locked = DrawBoth(view);
    ExpectStageAsRenderer(locked, "locked");
    EXPECT_EQ(locked.drawn.black, 0);
    EXPECT_EQ(locked.drawn.orange, 0);
    EXPECT_EQ(locked.drawn.blue, before.drawn.blue);
    EXPECT_EQ(locked.drawn.yellow, before.drawn.yellow);
}

} // namespace newlayerundermaskonstage
