// A mask drawn again after a change inside it: the live stage draws the
// layer or the instance that changed again from what it recorded of its last
// drawing, and a mask's drawing must then still draw all of the mask, not
// stop at its first thing as a probe drawing does. Each case is compared
// with the renderer's drawing of the same view.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace maskredrawonstage {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::InkedApart;

constexpr uint32_t kGreen = 0x30a040;

long InkedIn(CBitBuffer& bits, uint32_t rgb)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            n += (bits.Row(y)[x] & 0xFFFFFFu) == rgb;
    return n;
}

CPicLayer* NewLayer(CPicPage* page, const char* name)
{
    auto* layer = new CPicLayer;
    page->AddChild(layer, CPicObj::kLast);
    layer->Create();
    layer->SetName(CString::FromUtf8(name), false);
    return layer;
}

CPicSymbol* PlaceInstance(CPicFrame* frame, CDocumentPage* symbol, SCOORD x, SCOORD y)
{
    auto* instance = new CPicSymbol(false);
    frame->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    MATRIX at = picshapetest::Translation(x, y);
    instance->SetMatrix(&at);
    instance->Invalidate(CPicObj::kInvalidateSelf);
    return instance;
}

// A symbol of `type` (0 graphic, 2 clip) whose keyframes hold a rectangle
// each, `size` twips wide and two thirds of it high, one keyframe a frame.
CDocumentPage* NewHole(OnStageView& view, int type, const std::vector<SCOORD>& sizes)
{
    CString name;
    CDocumentPage* hole = view.CreateNewSymbolNoDialog(type, name, 0, kNoParentID);
    CPicLayer* layer = hole && hole->GetContent() ? hole->GetContent()->GetFirstChild()->GetCPicLayerPtr() : nullptr;
    if (!layer || !layer->FindFrame(0))
        return nullptr;
    for (size_t i = 0; i < sizes.size(); ++i) {
        CPicFrame* key = i == 0 ? layer->FindFrame(0) : layer->Create();
        if (!key)
            return nullptr;
        picshapetest::AddFilledRect(key, SRECT{0, sizes[i], 0, sizes[i] * 2 / 3}, 0xffc06020u);
    }
    return hole;
}

// Effects' example with only a new layer shown. The mask scene: a green
// rectangle of 11000 by 8000 twips on "Masked" under the locked mask "Mask",
// whose keyframe holds an instance of the symbol "hole" at (1000, 1000)
// twips. The scene lies on the shown layer's page itself or inside a clip
// placed there at (600, 400).
struct MaskedScene {
    MaskedScene(bool inAClip, int holeType)
    {
        OnStageView& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        // A graphic shows its 1200-twip rectangle, then a 1800-twip one.
        hole = NewHole(view, holeType, {1200, 1800});
        other = NewHole(view, 2, {2400});
        CString holderName;
        CDocumentPage* holder = inAClip ? view.CreateNewSymbolNoDialog(2, holderName, 0, kNoParentID) : nullptr;
        CPicLayer* shown = NewLayer(view.PageObj(), "Shown");
        if (!hole || !other || !shown->FindFrame(0) || (inAClip && (!holder || !holder->GetContent())))
            return;
        CPicPage* scene = inAClip ? holder->GetContent() : view.PageObj();
        CPicLayer* masked = NewLayer(scene, "Masked");
        CPicLayer* mask = NewLayer(scene, "Mask");
        if (!masked->FindFrame(0) || !mask->FindFrame(0))
            return;
        picshapetest::AddFilledRect(masked->FindFrame(0), SRECT{0, 11000, 0, 8000}, 0xff30a040u);
        instance = PlaceInstance(mask->FindFrame(0), hole, 1000, 1000);
        mask->SetClipper(true, true);
        if (masked->ClippedBy() != mask || !masked->IsLayerLocked() || !mask->IsLayerLocked())
            return;
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* layer = row->GetCPicLayerPtr())
                layer->SetHidden(layer != shown && (inAClip || (layer != masked && layer != mask)), false);
        if (inAClip)
            PlaceInstance(shown->FindFrame(0), holder, 600, 400);
        ready = true;
    }

    ExampleOnView<OnStageView> inView{"Effects"};
    CDocumentPage* hole = nullptr;
    CDocumentPage* other = nullptr;
    CPicSymbol* instance = nullptr;
    bool ready = false;
};

// Pixels of the view: the green shown through the mask by the stage and by
// the renderer, and what each inks that the other does not.
struct Drawn {
    long stagedGreen, drawnGreen, stageApart, drawnApart;
};

Drawn DrawBoth(OnStageView& view)
{
    CBitBuffer staged, drawn;
    livestagetest::DrawBothWaysInto(view, staged, drawn);
    return Drawn{InkedIn(staged, kGreen), InkedIn(drawn, kGreen), InkedApart(staged, drawn), InkedApart(drawn, staged)};
}

TEST(MaskRedrawOnStage, AMaskChangedInsideIsDrawnAgainWholeAsTheRendererDrawsIt)
{
    livestagetest::ViewsOnStage on;
    // The hole, 60 by 40 px.
    constexpr long kHole = 60 * 40;
    const struct {
        const char* what;
        int holeType;
        // The change inside the mask, and the green the renderer shows
        // afterwards.
        void (*change)(MaskedScene&);
        long green;
    } changes[] = {
        {"a layer added under the clip's own in its symbol", 2,
         [](MaskedScene& s) {
             auto* layer = new CPicLayer;
             s.hole->GetContent()->AddChild(layer, CPicObj::kFirst);
             CPicFrame* key = layer->Create();
             picshapetest::AddFilledRect(key, SRECT{0, 2400, 0, 1600}, 0xffc06020u);
         },
         120 * 80},
        {"the clip in the mask given another symbol", 2,
         [](MaskedScene& s) {
             s.instance->Detach();
             s.instance->Attach(s.other);
         },
         120 * 80},
        {"the graphic in the mask shown from its second frame", 0,
         [](MaskedScene& s) {
             s.instance->SetFrameOffset(1);
             s.instance->Invalidate(CPicObj::kInvalidateSelf);
         },
         90 * 60},
    };
    const struct {
        const char* where;
        bool inAClip;
    } places[] = {{"on the page", false}, {"in a clip", true}};
    for (const auto& place : places)
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(place.where) + ", " + change.what);
            MaskedScene scene(place.inAClip, change.holeType);
            ASSERT_TRUE(scene.ready);
            const Drawn before = DrawBoth(scene.inView.view);
            EXPECT_EQ(before.drawnGreen, kHole) << "the renderer shows the green through the hole";
            EXPECT_EQ(before.stagedGreen, before.drawnGreen);
            change.change(scene);
            const Drawn after = DrawBoth(scene.inView.view);
            std::printf("%s, %s: green %ld staged / %ld drawn before, %ld / %ld after; %ld and %ld inked apart\n",
                        place.where, change.what, before.stagedGreen, before.drawnGreen, after.stagedGreen,
                        after.drawnGreen, after.stageApart, after.drawnApart);
            EXPECT_EQ(after.drawnGreen, change.green);
            EXPECT_EQ(after.stagedGreen, after.drawnGreen) << "the stage shows the green through all of the mask";
            EXPECT_EQ(after.stageApart, 0);
            EXPECT_EQ(after.drawnApart, 0);
        }
}

} // namespace maskredrawonstage
