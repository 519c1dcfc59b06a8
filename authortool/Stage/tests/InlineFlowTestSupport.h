// A rich text holding one inline clip of a red rectangle, placed in 3D
// either as a whole or by the clip alone, and the red it shows on the live
// stage and through the renderer, for the stage tests of inline clips.
#pragma once

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace inlineflowtest {

// The count and the box (px) of the strongly red pixels of a drawing.
struct Red {
    long count = 0;
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
inline Red RedPixels(CBitBuffer& bits)
{
    Red red;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = p[x];
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (r > 200 && g < 60 && b < 60) {
                ++red.count;
                red.left = std::min(red.left, x), red.right = std::max(red.right, x);
                red.top = std::min(red.top, y), red.bottom = std::max(red.bottom, y);
            }
        }
    }
    return red;
}

// The red `player` shows of `page` on a `width` by 200 px view at 20 twips
// a pixel.
inline Red StagedRed(CStagePlayer& player, CPicPage* page, int32_t width = 500)
{
    CBitBuffer bits;
    EXPECT_TRUE(bits.CreateBits(width, 200));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    MATRIX identity;
    MatrixIdentity(&identity);
    player.DrawPage(page, &identity, &bits, white, 0, false);
    return RedPixels(bits);
}

// The red the renderer draws of `page` on a 500 by 200 px view at 20 twips
// a pixel.
inline Red RenderedRed(CPicPage* page)
{
    CBitBuffer bits;
    EXPECT_TRUE(bits.CreateBits(500, 200));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    const SRECT twips{0, 10000, 0, 4000}, pixels{0, 500, 0, 200};
    MATRIX toPixels;
    MatrixMap(&twips, &pixels, &toPixels);
    livestagetest::DrawByRenderer(page, toPixels, bits, white);
    return RedPixels(bits);
}

// What the placement in 3D is given to: the rich text or its inline clip.
enum class Placed { Text, Clip };

// A rich text's box at 50, 50 px moved by `moved`, holding after "ab" an
// inline clip of a red rectangle 40 px wide and `tall` twips tall, with
// `inThreeD` given to the text or to the clip, on a document with a live
// stage.
struct InlineFlow {
    InlineFlow(const MATRIX& moved, const Matrix3D& inThreeD, Placed placed, SCOORD tall = 800)
    {
        livestagetest::PrepareLiveStage();
        GiveLiveStage(d.doc);
        CPicObj* frame = d.AddLayer({1})->GetFirstChild();
        auto* symbol = new CDocumentPage(ModelOf(&d.doc));
        symbol->Create(ModelOf(&d.doc), true);
        symbol->SetLabel(u"dot");
        PagesOf(d.doc).AddSymbol(symbol, PagesOf(d.doc).GetFirstSymbol(), false);
        picshapetest::AddFilledRect(symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 800, 0, tall},
                                    0xFFFF0000u);
        const SRECT box{1000, 9000, 1000, 3000};
        text = new CPicVeldsparText(&box,
                                    CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p><span>ab</span>"
                                            u"<img source=\"3\"/><span>cd</span></p></TextFlow>"),
                                    false);
        frame->AddChild(text, CPicObj::kLast);
        instance = new CPicSymbol(false);
        text->AddChild(instance);
        instance->Attach(symbol);
        instance->SetBehavior(2);
        text->SetChildID(instance, 3);
        MATRIX where = moved;
        text->SetMatrix(&where);
        if (placed == Placed::Text) {
            text->SetMatrix3D(inThreeD, false);
        } else {
            instance->SetMatrix3D(inThreeD, false);
        }
        player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (player) {
            player->InitializeVeldspar(true);
        }
    }
    // The red the live stage shows on a 500 x 200 px view at 20 twips a pixel.
    Red Staged()
    {
        return StagedRed(*player, d.content);
    }
    // The red the renderer draws on the same view.
    Red Rendered()
    {
        return RenderedRed(d.content);
    }
    TimelineDocument d;
    CPicVeldsparText* text = nullptr;
    CPicSymbol* instance = nullptr;
    CStagePlayer* player = nullptr;
};

} // namespace inlineflowtest
