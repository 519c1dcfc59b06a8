// Bitmaps, video and compiled clips inside a clip in a mask, plain or under
// a blurred clip: the renderer masks by what the live stage masks by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/MaskOverGreenTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace otherkindsinamask {

using View = livestagetest::SizedView<>;

bool Inked(uint32_t c)
{
    return (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
}

long InkOf(CBitBuffer& bits)
{
    long inked = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            inked += Inked(bits.Row(y)[x]);
    return inked;
}

MATRIX Placed(double x, double y)
{
    return MATRIX{65536, 0, 0, 65536, static_cast<SCOORD>(std::lround(x * 20)),
                  static_cast<SCOORD>(std::lround(y * 20))};
}

// A blur of 8 px.
void Blur(GraphicEffectInstance* object)
{
    auto* filters = new CObList;
    auto* effect = static_cast<CDropShadowEffect*>(NewGraphicEffect(kBlurEffectID));
    effect->SetBlurX(8);
    effect->SetBlurY(8);
    filters->AddTail(effect);
    OwnedGraphicEffectList list(filters);
    object->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
}

using newcliptest::NewClip;

enum class Kind { kBitmap, kVideo, kCompiledClip };

// The example that holds `kind` on its first page, and the test for it.
struct KindOf {
    const char* example;
    bool (*is)(CPicObj&);
};
KindOf Of(Kind kind)
{
    switch (kind) {
    case Kind::kBitmap:
        return {"Bitmap", [](CPicObj& o) { return o.IsPicBitmap(); }};
    case Kind::kVideo:
        return {"Media", [](CPicObj& o) { return o.IsPicVideoStream(); }};
    case Kind::kCompiledClip:
        break;
    }
    return {"Effects", nullptr};
}

// An example with only two new layers shown: "Masked", a large green
// rectangle, under the mask "Mask" (both locked, so the mask applies),
// which holds an instance of a new clip at (100, 80) px. That clip holds,
// 20, 10 px in, the example's first bitmap or video (moved there from its
// page) or a new compiled clip of 100 × 50 px, itself or (`blurred`) inside
// one more new clip with a blur.
struct KindInAMask {
    KindInAMask(Kind kind, bool blurred) : inView(Of(kind).example)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        CPicObj* held = nullptr;
        if (kind == Kind::kCompiledClip) {
            auto* item = new CSwfPage;
            item->Create(&inView.example.doc, true);
            item->SetLabel(u"Clip");
            item->SetMovieRect(SRECT{0, 2000, 0, 1000});
            held = item->MakeInstance();
        } else {
            view.SelectAll(true, false, false, nullptr, false);
            for (CPicObj* object : view.GetSelectedStageObjects())
                if (!held && Of(kind).is(*object))
                    held = object;
            view.DeselectAll();
            if (held)
                held->Orphan();
        }
        if (!held)
            return;
        CPicPage* page = view.PageObj();
        CPicFrame* key = maskovergreentest::AddMaskOverGreen(page).key;
        CPicFrame* clipKey = nullptr;
        CDocumentPage* clip = NewClip(view, clipKey);
        if (!key || !clip)
            return;
        CPicFrame* heldKey = clipKey;
        if (blurred) {
            CPicFrame* blurKey = nullptr;
            CDocumentPage* blurPage = NewClip(view, blurKey);
            if (!blurPage)
                return;
            auto* blur = new CPicSymbol(false);
            clipKey->AddChild(blur, CPicObj::kLast);
            blur->Attach(blurPage);
            MATRIX none = Placed(0, 0);
            blur->SetMatrix(&none);
            Blur(blur);
            heldKey = blurKey;
        }
        heldKey->AddChild(held, CPicObj::kLast);
        MATRIX in = Placed(20, 10);
        held->SetMatrix(&in);
        held->Invalidate(CPicObj::kInvalidateSelf);
        instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(clip);
        MATRIX at = Placed(100, 80);
        instance->SetMatrix(&at);
        ready = true;
    }
    livestagetest::ExampleOnView<View> inView;
    CPicSymbol* instance = nullptr;
    bool ready = false;
};

// A bitmap, a video or a compiled clip inside a clip in a mask, itself or
// inside a blurred clip, the holding clip flat or turned in depth, at 100
// and 200 %: the masked rectangle shows through where the stage lets it,
// unblurred (a mask takes no filter), in the renderer as on the stage.
TEST(OtherKindsInAMask, ABitmapVideoOrCompiledClipInAClipInAMaskMasksInTheRendererAsOnTheStage)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Kind kind;
        bool blurred;
        bool letsThrough;   // (a compiled clip's movie masks nothing on the stage)
    } kinds[] = {{"a bitmap", Kind::kBitmap, false, true},
                 {"a bitmap in a blurred clip", Kind::kBitmap, true, true},
                 {"a video", Kind::kVideo, false, true},
                 {"a video in a blurred clip", Kind::kVideo, true, true},
                 {"a compiled clip", Kind::kCompiledClip, false, false},
                 {"a compiled clip in a blurred clip", Kind::kCompiledClip, true, false}};
    int compared = 0;
    for (const auto& k : kinds) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (turned ? ", turned about y" : ", flat"));
            KindInAMask scene(k.kind, k.blurred);
            ASSERT_TRUE(scene.ready);
            if (turned) {
                Matrix3D m;
                m.preRotateAboutAxis(1, 0.5f);
                m.m[12] = 100 * 20, m.m[13] = 80 * 20, m.m[14] = 30 * 20;
                MATRIX none = Placed(0, 0);
                scene.instance->SetMatrix(&none);
                scene.instance->SetMatrix3D(m, false);
                scene.instance->Invalidate(CPicObj::kInvalidateSelf);
                ASSERT_TRUE(scene.instance->HasMatrix3D());
            }
            View& view = scene.inView.view;
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                view.Zoom(zoom, nullptr);
                CBitBuffer staged, drawn;
                livestagetest::DrawBothWaysInto(view, staged, drawn);
                const long s = InkOf(staged), d = InkOf(drawn);
                const long stageApart = livestagetest::InkedApart(staged, drawn);
                const long drawnApart = livestagetest::InkedApart(drawn, staged);
                std::printf("%-34s %s %3d %%: stage %6ld px, renderer %6ld px, apart %ld / %ld\n", k.what,
                            turned ? "turned" : "flat  ", zoom * 100 / 3277, s, d, stageApart, drawnApart);
                if (k.letsThrough) {
                    EXPECT_GT(s, 200) << "the masked rectangle shows through it on the stage";
                } else {
                    EXPECT_EQ(s, 0) << "nothing shows through it on the stage";
                }
                EXPECT_LE(stageApart, 10 + s / 100) << "the renderer masks each pixel the stage masks";
                EXPECT_LE(drawnApart, 10 + d / 100) << "and nothing else";
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 6 * 2 * 2);
}

} // namespace otherkindsinamask
