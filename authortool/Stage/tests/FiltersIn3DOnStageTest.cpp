// Filters on a clip placed in 3D: the live stage draws the filtered clip as
// the renderer draws it (a drop shadow, a glow, a blur), turned about an
// axis, moved in depth, and at a 3D tween's in-between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/FilterReachTestSupport.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace filtersin3d {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;

// Both drawings written as raw pixels to the folder the variable names.
void Dump(const std::string& name, CBitBuffer& stage, CBitBuffer& drawn)
{
    const char* dump = std::getenv("KESTO_FILTERS_IN_3D_DUMP");
    if (!dump)
        return;
    for (auto [bits, kind] : {std::pair{&stage, "stage"}, std::pair{&drawn, "draw"}}) {
        const std::string path = std::string(dump) + "/" + name + "-" + kind + "-" + std::to_string(bits->width()) +
                                 "x" + std::to_string(bits->height()) + ".raw";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            for (int32_t y = 0; y < bits->height(); ++y)
                std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
            std::fclose(f);
        }
    }
}

bool Inked(uint32_t c)
{
    return (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
}

// The pixels inked: their extent, [xmin, xmax) × [ymin, ymax), and count.
struct Ink {
    SRECT extent{0, 0, 0, 0};
    long count = 0;
};
Ink InkOf(CBitBuffer& bits)
{
    Ink ink;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            if (!Inked(bits.Row(y)[x]))
                continue;
            SRECT& r = ink.extent;
            if (ink.count++ == 0)
                r = SRECT{x, x + 1, y, y + 1};
            r = SRECT{std::min(r.xmin, x), std::max(r.xmax, x + 1), std::min(r.ymin, y), std::max(r.ymax, y + 1)};
        }
    return ink;
}

// A 3D matrix turned about `axis` by `turn` radians, then moved `depth`
// pixels away from the eye.
Matrix3D Turned(int axis, float turn, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(axis, turn);
    m.m[14] = depth * 20;
    return m;
}

enum class Filter { kDropShadow, kGlow, kBlur };

const char* NameOf(Filter f)
{
    return f == Filter::kDropShadow ? "drop shadow" : f == Filter::kGlow ? "glow" : "blur";
}

// The filter list of one filter: a drop shadow 10 px down and right, a
// red glow, or a blur, each blurred 8 px.
CObList* FiltersOf(Filter f)
{
    auto* filters = new CObList;
    if (f == Filter::kDropShadow) {
        auto* drop = static_cast<CDropShadowEffect*>(NewGraphicEffect(kDropShadowEffectID));
        drop->SetDistance(10);
        drop->SetBlurX(8);
        drop->SetBlurY(8);
        filters->AddTail(drop);
    } else if (f == Filter::kGlow) {
        auto* glow = static_cast<CDropShadowEffect*>(NewGraphicEffect(kGlowEffectID));
        glow->SetBlurX(8);
        glow->SetBlurY(8);
        glow->SetStrength(200);
        filters->AddTail(glow);
    } else {
        auto* blur = static_cast<CDropShadowEffect*>(NewGraphicEffect(kBlurEffectID));
        blur->SetBlurX(8);
        blur->SetBlurY(8);
        filters->AddTail(blur);
    }
    return filters;
}

// A clip with a filter placed in 3D, shown alone on a view drawn through
// the live stage: a new instance of Effects' box clip on a new layer of its
// own at (160, 120) px, placed by a 3D matrix; or Motion's box at frame 5,
// an in-between of its motion tween made 3D and turned 60 degrees about y
// towards the span's end.
struct FilteredClip {
    FilteredClip(bool tweened, const Matrix3D& placed)
        : inView(tweened ? "Motion" : "Effects")
    {
        OnStageView& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        if (tweened) {
            livestagetest::ShowOnly(view.PageObj(), "Box");
            CPicFrame* span = nullptr;
            CPicObj* key = livestagetest::KeyOn(view.PageObj(), "Box", &span);
            if (!key || !key->IsPicSymbol() || !span || !livestagetest::TurnedIn3D(span, 0, 60, 0) ||
                !key->BelongsTo3DMotionObject())
                return;
            clip = static_cast<CPicSymbol*>(key);
            view.SetActiveFrame(5);
            ready = true;
            return;
        }
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        CPicSymbol* box = placedin3dinstancetest::PlacedIn3DInstance(view);
        if (!box || !box->GetLibraryPage())
            return;
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* key = layer->FindFrame(0);
        if (!key)
            return;
        clip = new CPicSymbol(false);
        key->AddChild(clip, CPicObj::kLast);
        clip->Attach(box->GetLibraryPage());
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        MATRIX flat{fixed1, 0, 0, fixed1, 160 * 20, 120 * 20};
        clip->SetMatrix(&flat);
        clip->SetMatrix3D(placed, false);
        clip->Invalidate(CPicObj::kInvalidateSelf);
        ready = clip->HasMatrix3D() == !placed.isIdentity();
    }

    // The clip's filters: `filter`'s alone, or none.
    void Filter(const Filter* filter)
    {
        OwnedGraphicEffectList list(filter ? FiltersOf(*filter) : new CObList);
        clip->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
        clip->Invalidate(CPicObj::kInvalidateSelf);
    }

    ExampleOnView<OnStageView> inView;
    CPicSymbol* clip = nullptr;
    bool ready = false;
};

// How far a filter reaches past the clip's own blue. (A motion path drawn
// beside the clip counts in neither drawing.)
using filterreachtest::Blue;
using filterreachtest::ExtentOf;
using filterreachtest::Reach;
using filterreachtest::ReachPast;

// A clip with a drop shadow, a glow or a blur, turned in depth about y or
// about x (further away and nearer), moved in depth facing the eye, at a 3D
// tween's in-between, and turned or facing cached as a bitmap too, at 100
// and 200 %: the live stage draws the filter as the renderer does, worked
// on the clip's plane and turned with it. Each pixel either inks has one the other inks within a pixel; the
// shadow reaches past the clip right and down, the glow and the blur past
// it on every side, by a few pixels in both drawings; and all the stage
// draws lies inside the clip's measure seen in perspective with its
// filters' area, which the clip's PNG sequence is framed by.
TEST(FiltersIn3DOnStage, AFilterOnAClipPlacedIn3DIsDrawnOnItsPlaneByTheStageAsByTheRenderer)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool tweened;
        Matrix3D placed;
        bool cached = false;   // cached as a bitmap too
    } rows[] = {
        {"turned about y, further", false, Turned(1, 0.7f, 60)},
        {"turned about x, nearer", false, Turned(0, -0.6f, -80)},
        {"moved in depth, facing the eye", false, Turned(1, 0, 150)},
        {"at a 3D tween's in-between", true, Matrix3D{}},
        {"turned about y, further, cached", false, Turned(1, 0.7f, 60), true},
        {"moved in depth, facing, cached", false, Turned(1, 0, 150), true},
    };
    int compared = 0;
    for (const auto& row : rows)
        for (const Filter filter : {Filter::kDropShadow, Filter::kGlow, Filter::kBlur}) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(NameOf(filter));
            FilteredClip scene(row.tweened, row.placed);
            ASSERT_TRUE(scene.ready);
            if (row.cached) {
                scene.clip->SetCacheAsBitmap(true);
                scene.clip->Invalidate(CPicObj::kInvalidateSelf);
            }
            OnStageView& view = scene.inView.view;
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                view.Zoom(zoom, nullptr);
                scene.Filter(nullptr);
                CBitBuffer plainStaged, plainDrawn, staged, drawn;
                livestagetest::DrawBothWaysInto(view, plainStaged, plainDrawn);
                scene.Filter(&filter);
                livestagetest::DrawBothWaysInto(view, staged, drawn);
                const std::string shot = std::string(row.what) + "-" + NameOf(filter) + "-" +
                                         std::to_string(zoom * 100 / 3277);
                Dump(shot, staged, drawn);
                const Ink plain = InkOf(plainStaged), s = InkOf(staged), d = InkOf(drawn);
                const long stageApart = livestagetest::InkedApart(staged, drawn);
                const long drawnApart = livestagetest::InkedApart(drawn, staged);
                const Reach onStage = ReachPast(staged, plainStaged), byRenderer = ReachPast(drawn, plainDrawn);
                std::printf("%-32s %-11s %3d %%: stage %5ld px, renderer %5ld px, apart %ld / %ld; past the clip "
                            "%d %d %d %d (stage), %d %d %d %d (renderer)\n",
                            row.what, NameOf(filter), zoom * 100 / 3277, s.count, d.count, stageApart, drawnApart,
                            onStage.left, onStage.right, onStage.top, onStage.bottom, byRenderer.left,
                            byRenderer.right, byRenderer.top, byRenderer.bottom);
                ASSERT_GT(plain.count, 500) << "the stage draws the clip";
                // (Smoothing of the faced plane's edge differs by a pixel
                // here and there.)
                EXPECT_LE(stageApart, s.count / 200) << "the renderer draws each pixel the stage draws";
                EXPECT_LE(drawnApart, d.count / 200) << "and nothing else";
                for (const auto& [reach, who] : {std::pair{onStage, "the stage"}, std::pair{byRenderer, "the renderer"}}) {
                    SCOPED_TRACE(who);
                    if (filter == Filter::kDropShadow) {
                        EXPECT_GE(std::min(reach.right, reach.bottom), 4) << "the shadow shows right and down";
                    } else {
                        EXPECT_GE(std::min({reach.left, reach.right, reach.top, reach.bottom}), 2)
                            << "the filter reaches past the clip on every side";
                    }
                }
                if (!row.tweened) {
                    // The clip's measure seen in perspective, with its
                    // filters' area, in the view's pixels.
                    CPicBounds seen;
                    seen.m_includeCenters = false;
                    scene.clip->GetPerspectiveBounds(&seen, nullptr, nullptr);
                    ASSERT_FALSE(seen.IsEmpty());
                    scene.clip->AddGraphicEffectBbox(&seen, nullptr);
                    const double k = zoom / 3277.0 / 20.0;
                    const SRECT& r = seen.m_rect;
                    EXPECT_GE(s.extent.xmin, std::floor(r.xmin * k) - 1);
                    EXPECT_GE(s.extent.ymin, std::floor(r.ymin * k) - 1);
                    EXPECT_LE(s.extent.xmax, std::ceil(r.xmax * k) + 1) << "all the stage draws inside the measure";
                    EXPECT_LE(s.extent.ymax, std::ceil(r.ymax * k) + 1);
                }
                ++compared;
            }
        }
    EXPECT_EQ(compared, 6 * 3 * 2);
}

} // namespace filtersin3d
