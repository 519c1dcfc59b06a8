// A layer added to a timeline the view shows on the live stage: what is
// then drawn on it shows on the stage as the renderer draws it, in a symbol
// just made and opened for editing as on the scene. (The new layer had no
// display objects, and what its keyframes drew never reached the stage.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace newlayerinsymbolonstage {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::InkedApart;

constexpr uint32_t kOrange = 0xc06020;
constexpr EDIT_TYPE kNewLayerEdit = 127;

long InkedIn(CBitBuffer& bits, uint32_t rgb)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            n += (bits.Row(y)[x] & 0xFFFFFFu) == rgb;
    return n;
}

struct Drawn {
    long staged, drawn, stageApart, drawnApart;
};

Drawn DrawBoth(OnStageView& view)
{
    CBitBuffer staged, drawn;
    livestagetest::DrawBothWaysInto(view, staged, drawn);
    return Drawn{InkedIn(staged, kOrange), InkedIn(drawn, kOrange), InkedApart(staged, drawn),
                 InkedApart(drawn, staged)};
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

// A rectangle of 60 by 40 pixels in the middle of the view drawn on
// `layer`'s first keyframe, as one step.
void DrawRect(OnStageView& view, CPicLayer* layer)
{
    // The view's zoom maps twips to pixels, 1 to 20, with no turn.
    const MATRIX& zoom = view.ZoomMatrix();
    const SCOORD x = (OnStageView::kWidth / 2 - zoom.tx) * 20, y = (OnStageView::kHeight / 2 - zoom.ty) * 20;
    TransactionBlock block(view.GetPage());
    block.BeginTransaction(0x100, TransactionDescriptor(kNewLayerEdit));
    picshapetest::AddFilledRect(layer->FindFrame(0), SRECT{x - 600, x + 600, y - 400, y + 400}, 0xffc06020u);
    block.EndTransaction();
}

TEST(NewLayerInSymbolOnStage, WhatIsDrawnOnANewLayerShowsOnTheStageAsTheRendererDrawsIt)
{
    livestagetest::ViewsOnStage on;
    // Opens the timeline to draw on; false where it could not.
    using Open = bool (*)(OnStageView& view);
    const Open symbolMadeAnew = [](OnStageView& view) {
        CString name;
        CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
        if (!symbol)
            return false;
        view.FinishSymbolCreate(symbol, kNoParentID, false, false, nullptr);
        return view.GetPage() == symbol;
    };
    const Open scene = [](OnStageView& view) { return view.PageObj() != nullptr; };
    const struct {
        const char* what;
        const char* example;
        Open open;
    } rows[] = {
        {"Mask, a symbol made anew and opened", "Mask", symbolMadeAnew},
        {"Hello, a symbol made anew and opened", "Hello", symbolMadeAnew},
        // (In Mask the current layer is a masked one: a new layer joins it
        // under the mask.)
        {"Hello, the scene", "Hello", scene},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ExampleOnView<OnStageView> inView{row.example};
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        ASSERT_TRUE(row.open(view));
        // The view shows the timeline on the stage first, as the window does.
        const Drawn before = DrawBoth(view);
        CPicLayer* layer = NewLayer(view);
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->FindFrame(0));
        DrawRect(view, layer);
        const Drawn after = DrawBoth(view);
        std::printf("%s: orange %ld staged / %ld drawn before, %ld / %ld after; %ld and %ld inked apart\n", row.what,
                    before.staged, before.drawn, after.staged, after.drawn, after.stageApart, after.drawnApart);
        EXPECT_EQ(before.drawn, 0);
        EXPECT_EQ(after.drawn, 60 * 40) << "the renderer draws the rectangle";
        EXPECT_EQ(after.staged, after.drawn) << "the stage draws it as the renderer does";
        EXPECT_EQ(after.stageApart, 0);
        EXPECT_EQ(after.drawnApart, 0);
    }
}

} // namespace newlayerinsymbolonstage
