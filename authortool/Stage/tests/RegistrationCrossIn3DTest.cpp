// The registration cross of a selected clip placed in 3D: drawn by the
// stage and by the renderer where the clip's origin is drawn, which its
// 3D placement (a 3D tween's in-between included) carries away from its
// flat matrix's translation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace registrationcross {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::DrawBothWays;
using livestagetest::ExampleOnView;
using livestagetest::KeyOn;
using livestagetest::ProjectedByHand;
using livestagetest::SelectionsOnStage;
using livestagetest::ShowOnly;

// Where `bits` shows a registration cross: the pixel at which its two
// black bars cross, for each. Its arms are black three and four pixels out
// from there and the white bars under them show beside the arms' ends (a
// motion path's dot drawn over its middle tints those pinkish), which a
// centre point's rings alone, white inside a black outline, never give.
std::vector<SPOINT> CrossesIn(CBitBuffer& bits)
{
    auto channels = [&](int32_t x, int32_t y, bool lowest) {
        const uint32_t p = bits.Row(y)[x];
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return lowest ? std::min({r, g, b}) : std::max({r, g, b});
    };
    auto black = [&](int32_t x, int32_t y) { return channels(x, y, false) <= 64; };
    auto light = [&](int32_t x, int32_t y) { return channels(x, y, true) >= 160; };
    std::vector<SPOINT> found;
    for (int32_t y = 5; y + 5 < bits.height(); ++y)
        for (int32_t x = 5; x + 5 < bits.width(); ++x) {
            bool cross = true;
            for (const int k : {3, 4})
                cross = cross && black(x - k, y) && black(x + k, y) && black(x, y - k) && black(x, y + k);
            for (const int side : {-1, 1})
                for (const int end : {-3, 3})
                    cross = cross && light(x + end, y + side) && light(x + side, y + end);
            if (cross)
                found.push_back(SPOINT{x, y});
        }
    return found;
}

// The clip's origin (twips) where its flat matrix, a tween's in-between
// matrix after it and its 3D matrix (when it has one) place it, drawn
// through the document's perspective.
SPOINT OriginByHand(CSketchDoc& doc, const MATRIX& flat, const Matrix3D* m)
{
    if (!m)
        return SPOINT{flat.tx, flat.ty};
    const SRECT origin{0, 0, 0, 0};
    const SRECT at = ProjectedByHand(doc, origin, flat, *m);
    return SPOINT{at.xmin, at.ymin};
}

// A clip placed in 3D, selected, at 100 and 200 %: Effects' box turned
// about x and about y at its keyframe, and Motion's box in its motion tween
// made 3D and turned towards the span's end, at an in-between frame. The
// stage and the renderer each draw one registration cross, where the
// clip's origin is drawn (worked out by hand through its placement and
// the document's perspective), not at its flat matrix's translation. Motion's
// box at the same in-between of its tween left flat is the control: its
// cross stands where its matrix and the in-between's place its origin.
TEST(RegistrationCrossIn3D, StandsWhereTheClipsOriginIsDrawnOnTheStageAndByTheRenderer)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        const char* example;
        const char* layer;  // Motion's: the tweened clip's
        int axis;          // Effects' box: turned about x (0) or y (1) by `turn` radians
        float turn;
        double x, y;       // Motion's box: degrees at the span's end
        bool threeD;       // Motion's box: its tween made 3D
        bool at200 = true; // (Motion's ball lies below the view at 200 %)
    } cases[] = {
        {"Effects' box turned about x", "Effects", "", 0, 0.6f, 0, 0, true},
        {"Effects' box turned about y", "Effects", "", 1, 0.7f, 0, 0, true},
        {"Motion's box at a 3D in-between turned about y", "Motion", "Box", 0, 0, 0, 60, true},
        {"Motion's box at a 3D in-between turned about x", "Motion", "Box", 0, 0, 70, 0, true},
        {"Motion's ball at a flat in-between", "Motion", "Ball", 0, 0, 0, 0, false, false},
    };
    const int frame = 5;
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExampleOnView<OnStageView> inView(c.example);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        CSketchDoc& doc = inView.example.doc;
        view.DeselectAll();
        CPicObj* clip = nullptr;
        CPicFrame* span = nullptr;
        const bool tweened = std::string(c.example) == "Motion";
        if (tweened) {
            ShowOnly(view.PageObj(), c.layer);
            clip = KeyOn(view.PageObj(), c.layer, &span);
            ASSERT_TRUE(clip && clip->IsPicSymbol() && span);
            if (c.threeD) {
                span->ConvertMotionObject2Dto3D(false);
                ASSERT_TRUE(span->GetAnimationCore()->Set3DRotation(span->MotionTimeOfFrame(9), c.x, c.y, 0));
                span->RecalculateMotionObjectFrames(true);
                ASSERT_TRUE(clip->BelongsTo3DMotionObject());
            }
            view.SetActiveFrame(frame);
        } else {
            view.SelectAll(true, false, false, nullptr, false);
            for (CPicObj* object : view.GetSelectedStageObjects())
                if (object->IsPicSymbol() && object->HasMatrix3D())
                    clip = object;
            view.DeselectAll();
            ASSERT_TRUE(clip) << "the example's box is placed in 3D";
            CPicFrame* key = clip->GetParent() ? clip->GetParent()->GetCPicFramePtr() : nullptr;
            CPicLayer* layer = key && key->GetParent() ? key->GetParent()->GetCPicLayerPtr() : nullptr;
            ASSERT_TRUE(layer);
            ShowOnly(view.PageObj(), layer->GetName().ToUtf8().c_str());
            Matrix3D turned;
            clip->GetMatrix3D(&turned);
            turned.preRotateAboutAxis(c.axis, c.turn);
            clip->SetMatrix3D(turned, false);
            clip->Invalidate(CPicObj::kInvalidateSelf);
        }
        // (The records of a span in 3D are made once the stage shows it.)
        CBitBuffer shown;
        DrawBothWays(view, shown);

        MATRIX flat;
        clip->GetMatrix(&flat);
        Matrix3D own3D;
        const Matrix3D* m = nullptr;
        if (tweened) {
            CBetweenInfo* record = nullptr;
            ASSERT_TRUE(span->InBetween(frame - span->FrameNum(), record) && record) << "an in-between";
            ASSERT_EQ(span->InBetween3D(clip, *record), c.threeD);
            MATRIX own = flat;
            MatrixConcat(&own, &record->m_matrix, &flat);
            if (c.threeD)
                m = &record->m_matrix3D;
        } else {
            clip->GetMatrix3D(&own3D);
            m = &own3D;
        }
        const SPOINT origin = OriginByHand(doc, flat, m);
        MATRIX plain;
        clip->GetMatrix(&plain);
        if (c.threeD) {
            EXPECT_GT(std::hypot(origin.x - plain.tx, origin.y - plain.ty), 5 * 20.0)
                << "its origin is drawn away from its flat matrix's translation";
        }

        clip->Select(true, false);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            if (zoom > 3277 && !c.at200)
                continue;
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            const double scale = zoom / 3277.0 / 20.0;
            CBitBuffer staged;
            DrawBothWays(view, staged);
            for (auto [bits, who] : {std::pair{&staged, "the stage"}, {&view.Bits(), "the renderer"}}) {
                SCOPED_TRACE(who);
                const std::vector<SPOINT> crosses = CrossesIn(*bits);
                std::printf("%-46s at %3d %%, %-12s: origin by hand %.1f %.1f px, %zu cross(es)", c.what,
                            zoom * 100 / 3277, who, origin.x * scale, origin.y * scale, crosses.size());
                for (const SPOINT& at : crosses)
                    std::printf(" at %d %d", at.x + 1, at.y + 1);
                std::printf("\n");
                EXPECT_EQ(crosses.size(), 1u) << "one registration cross";
                if (crosses.size() != 1)
                    continue;
                // The black bars cross a pixel above and left of the
                // handle's point.
                EXPECT_NEAR(crosses[0].x + 1, origin.x * scale, 1.0) << "where the clip's origin is drawn";
                EXPECT_NEAR(crosses[0].y + 1, origin.y * scale, 1.0);
            }
            ++checked;
        }
        clip->Select(false, false);
    }
    EXPECT_EQ(checked, 9);
}

} // namespace registrationcross
