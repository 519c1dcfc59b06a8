// A mask layer inside a symbol: an instance of a clip or a graphic whose
// timeline holds a large rectangle under a mask of two smaller ones, locked
// or not, is drawn on the live stage as the renderer draws it, the
// rectangle shown only through the mask.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace maskinsymbolonstage {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::InkedApart;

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

// Effects' example with one new layer shown on its page, holding an
// instance of a new symbol of `type` (0 graphic, 2 clip): in the symbol, a
// green rectangle 11000 by 8000 twips on "Masked" under the mask "Mask",
// which holds two rectangles apart. Making a layer a mask locks it and the
// layer under it; `unlockMasked` and `unlockMask` unlock them again.
struct MaskInASymbol {
    explicit MaskInASymbol(int type, bool unlockMasked = false, bool unlockMask = false)
    {
        OnStageView& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        CString name;
        CDocumentPage* symbol = view.CreateNewSymbolNoDialog(type, name, 0, kNoParentID);
        CPicLayer* holder = NewLayer(view.PageObj(), "Holder");
        if (!symbol || !symbol->GetContent() || !holder->FindFrame(0))
            return;
        CPicPage* page = symbol->GetContent();
        CPicLayer* masked = NewLayer(page, "Masked");
        CPicLayer* mask = NewLayer(page, "Mask");
        if (!masked->FindFrame(0) || !mask->FindFrame(0))
            return;
        picshapetest::AddFilledRect(masked->FindFrame(0), SRECT{0, 11000, 0, 8000}, 0xff30a040u);
        picshapetest::AddFilledRect(mask->FindFrame(0), SRECT{1000, 3400, 1000, 2600}, 0xffc06020u);
        picshapetest::AddFilledRect(mask->FindFrame(0), SRECT{5000, 6000, 4000, 7000}, 0xffc06020u);
        mask->SetClipper(true, true);
        if (masked->ClippedBy() != mask || !masked->IsLayerLocked() || !mask->IsLayerLocked())
            return;
        if (unlockMasked)
            masked->SetLocked(false, false);
        if (unlockMask)
            mask->SetLocked(false, false);
        if (masked->IsLayerLocked() == unlockMasked || mask->IsLayerLocked() == unlockMask)
            return;
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* layer = row->GetCPicLayerPtr())
                layer->SetHidden(layer != holder, false);
        auto* instance = new CPicSymbol(false);
        holder->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        MATRIX at = picshapetest::Translation(1000, 600);
        instance->SetMatrix(&at);
        instance->Invalidate(CPicObj::kInvalidateSelf);
        ready = true;
    }

    ExampleOnView<OnStageView> inView{"Effects"};
    bool ready = false;
};

TEST(MaskInSymbolOnStage, AMaskLayerInsideASymbolMasksOnTheStageAsInTheRenderer)
{
    livestagetest::ViewsOnStage on;
    // The renderer masks a symbol's layers whether they are locked or not;
    // so does the stage, where only the layers of the page being edited
    // show their masks unmasked while unlocked.
    const struct {
        const char* what;
        int type;
        bool unlockMasked, unlockMask;
    } rows[] = {{"clip", 2, false, false},
                {"graphic", 0, false, false},
                {"clip, both unlocked", 2, true, true},
                {"graphic, both unlocked", 0, true, true},
                {"clip, masked unlocked", 2, true, false},
                {"clip, mask unlocked", 2, false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MaskInASymbol scene(row.type, row.unlockMasked, row.unlockMask);
        ASSERT_TRUE(scene.ready);
        // At 100 % the holes, 120 by 80 and 50 by 150 px, show in full; at
        // 200 % the view holds the first in full and some of the second.
        const struct {
            SFIXED zoom;
            long leastGreen, mostGreen;
        } zooms[] = {{3277, 120 * 80 + 50 * 150, 120 * 80 + 50 * 150}, {2 * 3277, 4 * 120 * 80, 4 * (120 * 80 + 50 * 150) - 1}};
        for (const auto& z : zooms) {
            SCOPED_TRACE(z.zoom);
            scene.inView.view.Zoom(z.zoom, nullptr);
            CBitBuffer staged, drawn;
            livestagetest::DrawBothWaysInto(scene.inView.view, staged, drawn);
            const long green = InkedIn(drawn, 0x30a040), stagedGreen = InkedIn(staged, 0x30a040);
            const long stageApart = InkedApart(staged, drawn), drawnApart = InkedApart(drawn, staged);
            std::printf("mask in a %-22s at %3d %%: %ld green drawn, %ld on the stage; %ld and %ld inked apart\n",
                        row.what, int(z.zoom * 100 / 3277), green, stagedGreen, stageApart, drawnApart);
            EXPECT_GE(green, z.leastGreen) << "the renderer shows the rectangle through the mask";
            EXPECT_LE(green, z.mostGreen) << "and only through it";
            EXPECT_EQ(stagedGreen, green);
            EXPECT_EQ(stageApart, 0) << "the renderer draws each pixel the stage draws";
            EXPECT_EQ(drawnApart, 0) << "and nothing else";
        }
    }
}

} // namespace maskinsymbolonstage
