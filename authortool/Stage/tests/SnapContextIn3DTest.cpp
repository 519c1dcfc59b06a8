// The drags' snapping (a snap context over the view's objects) near objects
// shown in 3D and at tweens' in-betweens: a point near a corner of the box
// round where an object is shown at the view's frame snaps onto it, and
// not onto the box round where its keyframe holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "playerengine/BitBuffer.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/SnapNearTestSupport.h"

namespace snapcontextin3d {

using View = livestagetest::SizedView<1120, 840>;

SRECT BoundsAt(CPicObj* object, int frame)
{
    CPicBounds b;
    b.m_windowFirst = b.m_windowLast = frame;
    object->GetBounds(&b);
    return b.m_rect;
}

using snapneartest::SnappedNear;

using snapneartest::SnappedOnto;

struct Row {
    const char* what;
    const char* layer;
    bool turned;   // its motion made 3D and turned 60 degrees about y
    int frame;
    SPOINT moved;  // its centre's move from the keyframe (twips), where known
    bool centreKnown;
};

// Motion's box (a motion tween span in 3D) and ball (a flat motion), the
// ball's motion also made 3D and turned, at in-betweens and at a keyframe,
// on the live stage: a point 40 twips out from a corner of the box round
// where the object is shown (worked out by hand for the spans in 3D: its
// flat matrix after the record's, then the record's 3D matrix, projected)
// snaps onto that corner, both by the walk and over gathered targets; a
// point near a corner of the box round where the keyframe holds it does not
// snap onto that corner; a point near the flat ball's centre, moved by the
// in-between's matrix, snaps onto it. (Spans in 3D used to offer the
// keyframe's box and nothing where they are shown, and the flat ball its
// keyframe's centre.)
TEST(SnapContextIn3D, APointNearWhereAMotionTweensTargetIsShownSnapsOntoItsBoxThere)
{
    livestagetest::SelectionsOnStage on;
    const Row rows[] = {{"Motion's box (3D properties) at in-between 6", "Box", false, 6, {}, false},
                        {"Motion's box at in-between 3", "Box", false, 3, {}, false},
                        {"Motion's ball (flat motion) at in-between 6", "Ball", false, 6, {4800, 0}, true},
                        {"Motion's ball, its motion turned in 3D, at in-between 5", "Ball", true, 5, {}, false},
                        {"Motion's box at its keyframe", "Box", false, 0, {0, 0}, true}};
    int asked = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        livestagetest::ExampleOnView<View> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        CPicObj* key = livestagetest::KeyOn(view.PageObj(), r.layer, &span);
        ASSERT_TRUE(key && key->IsPicSymbol() && span);
        livestagetest::ShowOnly(view.PageObj(), r.layer);
        if (r.turned) {
            ASSERT_TRUE(livestagetest::TurnedIn3D(span, 0, 60, 0));
        }
        const SRECT atKey = BoundsAt(key, 0);
        SPOINT keyCentre;
        key->GetCenter(&keyCentre);
        view.SetActiveFrame(r.frame);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        SRECT shown = BoundsAt(key, r.frame);
        livestagetest::InBetweenIn3D at;
        if (livestagetest::PlacedInBetweenIn3D(span, static_cast<CPicSymbol*>(key), r.frame, at))
            shown = livestagetest::ProjectedByHand(inView.example.doc, at.contents, at.flat, *at.m);
        const bool apart = std::abs(shown.xmin - atKey.xmin) > 400 || std::abs(shown.ymin - atKey.ymin) > 400;
        EXPECT_EQ(apart, r.frame != 0) << "the in-between shows it away from its keyframe";
        for (const bool gathered : {false, true}) {
            SCOPED_TRACE(gathered ? "over gathered targets" : "walking the view");
            for (const SPOINT corner : {SPOINT{shown.xmin, shown.ymin}, SPOINT{shown.xmax, shown.ymax}}) {
                const int out = corner.x == shown.xmin ? -40 : 40;
                EXPECT_TRUE(SnappedOnto(SnappedNear(view, SPOINT{corner.x + out, corner.y + out}, gathered), corner))
                    << "near the corner at " << corner.x << ", " << corner.y;
                ++asked;
            }
            if (apart) {
                const SPOINT corner{atKey.xmin, atKey.ymin};
                EXPECT_FALSE(SnappedOnto(SnappedNear(view, SPOINT{corner.x - 40, corner.y - 40}, gathered), corner))
                    << "near the keyframe's corner";
                ++asked;
            }
            if (r.centreKnown) {
                const SPOINT centre{keyCentre.x + r.moved.x, keyCentre.y + r.moved.y};
                const SNAP_CONTEXT c = SnappedNear(view, SPOINT{centre.x + 60, centre.y + 60}, gathered);
                EXPECT_TRUE(SnappedOnto(c, centre) && c.bestRank == kSnapRankCentre) << "near its centre";
                ++asked;
            }
        }
    }
    EXPECT_EQ(asked, 2 * (5 * 2 + 4 + 2));
}

// The box (twips) round the orange the view shows.
SRECT OrangeInk(View& view)
{
    CBitBuffer& bits = view.Bits();
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x) {
            // Red well above blue (bytes blue, green, red).
            if (int{p[x * 4 + 2]} <= int{p[x * 4]} + 100)
                continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        }
    }
    MATRIX device, back;
    view.DocToDevice(&device, false, true);
    MatrixInvert(&device, &back);
    const SRECT pixels{x0, x1, y0, y1};
    SRECT twips;
    MatrixTransformRect(&back, &pixels, &twips);
    return twips;
}

// Tween's ball (its classic tween's end keyframe 80 px lower) flat, or a
// clip placed in 3D (turned 50 degrees about y at both keyframes), at
// in-betweens and at its keyframe, on the live stage: a point 40 twips out
// from a corner of the box round where the ball is shown (its box through
// the in-between's matrix, or, in 3D, projected from its 3D placement
// followed by that matrix; checked against the orange the view shows) snaps
// onto that corner, by the walk and over gathered targets, and a point
// near its centre moved by the in-between's matrix onto that centre (in 3D
// only at its keyframe, where its centre is marked); a point
// near a corner of the keyframe's box does not snap onto it. (The walk
// passed over a classic tween's in-betweens: nothing snapped there.)
TEST(SnapContextIn3D, APointNearWhereAClassicTweensKeyIsShownAtAnInBetweenSnapsOntoItsBoxThere)
{
    livestagetest::SelectionsOnStage on;
    const struct {
        const char* what;
        bool threeD;
        int frame;
    } rows[] = {{"the flat ball at in-between 6", false, 6},
                {"the flat ball at in-between 12", false, 12},
                {"the ball placed in 3D at in-between 6", true, 6},
                {"the ball placed in 3D at its keyframe", true, 0}};
    int asked = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        livestagetest::ExampleOnView<View> inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        CPicObj *key = nullptr, *endKey = nullptr;
        ASSERT_TRUE(livestagetest::BallTweenEndLowered(view.PageObj(), 1600, span, key, endKey));
        if (r.threeD) {
            for (CPicObj* k : {key, endKey})
                livestagetest::TurnedClipAtKeyframe(k, 0, 50, 0, SPOINT3D{200, 200, 3000});
        }
        livestagetest::Retween(span);
        livestagetest::ShowOnly(view.PageObj(), "Ball");
        const SRECT atKey = BoundsAt(key, 0);
        SPOINT keyCentre;
        key->GetCenter(&keyCentre);
        view.SetActiveFrame(r.frame);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        CBetweenInfo* record = nullptr;
        MATRIX between{fixed1, 0, 0, fixed1, 0, 0};
        if (r.frame > 0) {
            ASSERT_TRUE(span->InBetween(r.frame - span->FrameNum(), record) && record);
            between = record->m_matrix;
        }
        SRECT shown;
        if (r.threeD) {
            // The 3D placement (own matrix, then its 3D matrix) followed by
            // the in-between's matrix, projected.
            Matrix3D m;
            key->GetMatrix3D(&m);
            MATRIX own;
            key->GetMatrix(&own);
            shown = livestagetest::ProjectedByHand(inView.example.doc,
                                                   livestagetest::ContentsOf(static_cast<CPicSymbol*>(key)), own,
                                                   livestagetest::FollowedBy(m, between));
        } else {
            MatrixTransformRect(&between, &atKey, &shown);
        }
        const SRECT ink = OrangeInk(view);
        // (A round ball turned in 3D inks less than the box round its
        // turned square: up to 3 px in.)
        for (const int inward : {ink.xmin - shown.xmin, shown.xmax - ink.xmax, ink.ymin - shown.ymin,
                                 shown.ymax - ink.ymax}) {
            EXPECT_TRUE(inward >= -30 && inward <= (r.threeD ? 60 : 30))
                << "the orange shown lies in the box worked out, " << inward << " twips in";
        }
        const bool apart = std::abs(shown.ymin - atKey.ymin) > 400;
        EXPECT_EQ(apart, r.frame != 0);
        for (const bool gathered : {false, true}) {
            SCOPED_TRACE(gathered ? "over gathered targets" : "walking the view");
            for (const SPOINT corner : {SPOINT{shown.xmin, shown.ymin}, SPOINT{shown.xmax, shown.ymax}}) {
                const int out = corner.x == shown.xmin ? -40 : 40;
                EXPECT_TRUE(SnappedOnto(SnappedNear(view, SPOINT{corner.x + out, corner.y + out}, gathered), corner))
                    << "near the corner at " << corner.x << ", " << corner.y;
                ++asked;
            }
            if (apart) {
                const SPOINT corner{atKey.xmin, atKey.ymin};
                EXPECT_FALSE(SnappedOnto(SnappedNear(view, SPOINT{corner.x - 40, corner.y - 40}, gathered), corner))
                    << "near the keyframe's corner";
                ++asked;
            }
            SPOINT centre;
            MatrixTransformPoint(&between, &keyCentre, &centre);
            const SNAP_CONTEXT c = SnappedNear(view, SPOINT{centre.x + 60, centre.y + 60}, gathered);
            // Placed in 3D, it shows no transformation point at an
            // in-between (its 3D centre is not carried there): none is
            // offered, flat or moved.
            const bool offered = !(r.threeD && r.frame != 0);
            EXPECT_EQ(SnappedOnto(c, centre) && c.bestRank == kSnapRankCentre, offered) << "near its centre";
            ++asked;
        }
    }
    EXPECT_EQ(asked, 2 * (4 * 3 + 3));
}

} // namespace snapcontextin3d
