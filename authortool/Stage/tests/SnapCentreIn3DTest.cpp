// The drags' snapping to the centre of a clip placed in 3D: the point its
// 3D axes start from, where the stage marks it, not its flat
// transformation point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/SnapNearTestSupport.h"

namespace snapcentrein3d {

using View = livestagetest::SizedView<1120, 840>;

using snapneartest::SnappedNear;

bool SnappedOntoCentre(const SNAP_CONTEXT& c, const SPOINT& p)
{
    return c.bestRank == kSnapRankCentre && std::abs(c.bestPoint.x - p.x) <= 2 && std::abs(c.bestPoint.y - p.y) <= 2;
}

// Where the document's perspective shows the point `local` (a rect of no
// size, twips) placed by `flat` and then `m`, worked out by hand.
SPOINT ProjectedPoint(CSketchDoc& doc, const SRECT& local, const MATRIX& flat, const Matrix3D& m)
{
    const SRECT box = livestagetest::ProjectedByHand(doc, local, flat, m);
    return SPOINT{box.xmin, box.ymin};
}

struct Row {
    const char* what;
    const char* example;
    const char* layer;
    double rx, ry;     // its turn (degrees) about the middle of its frame, at its keyframe
    SPOINT3D move;     // then its move (twips), its 3D centre carried alike
    int frame;         // the view's frame
};

// A clip placed in 3D (Tween's ball made a clip, turned about x or y and
// moved in depth, its 3D centre carried as the 3D tools carry it; Motion's
// box at its 3D motion's in-betweens, lent the span's placement there) is
// marked at its 3D centre, projected: a point 60 twips from that point,
// worked out by hand, snaps onto it as a centre, by the walk and over
// gathered targets, and a point near its flat transformation point, which
// lies away from everything drawn of it, does not snap onto that point as
// a centre. (Its flat transformation point was offered, moved flat at an
// in-between, wherever it was drawn.)
TEST(SnapCentreIn3D, AClipPlacedIn3DOffersItsCentreWhereItsMarkIsProjected)
{
    livestagetest::SelectionsOnStage on;
    const Row rows[] = {{"turned about x and 2000 twips back", "Tween", "Ball", 50, 0, {0, 0, 2000}, 0},
                        {"turned about y and 4000 twips back", "Tween", "Ball", 0, 50, {0, 0, 4000}, 0},
                        {"moved 6000 twips back", "Tween", "Ball", 0, 0, {0, 0, 6000}, 0},
                        {"moved 3000 twips nearer and aside", "Tween", "Ball", 0, 0, {1000, 600, -3000}, 0},
                        {"Motion's box at 3D in-between 6", "Motion", "Box", 0, 0, {}, 6},
                        {"Motion's box at 3D in-between 3", "Motion", "Box", 0, 0, {}, 3}};
    int asked = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        livestagetest::ExampleOnView<View> inView(r.example);
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        CPicObj* key = livestagetest::KeyOn(view.PageObj(), r.layer, &span);
        ASSERT_TRUE(key && key->IsPicSymbol() && span);
        auto* clip = static_cast<CPicSymbol*>(key);
        livestagetest::ShowOnly(view.PageObj(), r.layer);
        SPOINT flatCentre;
        key->GetCenter(&flatCentre);
        const MATRIX identity{fixed1, 0, 0, fixed1, 0, 0};
        SPOINT expected;
        if (r.frame == 0) {
            SRECT frame;
            key->GetFrame(&frame, kLastFrame);
            SPOINT middle;
            RectGetPoint(&frame, 8, &middle);
            livestagetest::TurnedClipAtKeyframe(key, r.rx, r.ry, 0, r.move);
            const SPOINT3D centre{middle.x + r.move.x, middle.y + r.move.y, r.move.z};
            key->GetThreeDInstance()->SetCenter3D(centre, false);
            Matrix3D deep;
            deep.m[14] = static_cast<float>(centre.z);
            expected = ProjectedPoint(inView.example.doc, SRECT{centre.x, centre.x, centre.y, centre.y}, identity,
                                      deep);
        }
        view.SetActiveFrame(r.frame);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        if (r.frame != 0) {
            livestagetest::InBetweenIn3D at;
            ASSERT_TRUE(livestagetest::PlacedInBetweenIn3D(span, clip, r.frame, at));
            SPOINT middle;
            RectGetPoint(&at.contents, 8, &middle);
            expected = ProjectedPoint(inView.example.doc, SRECT{middle.x, middle.x, middle.y, middle.y}, at.flat,
                                      *at.m);
        }
        ASSERT_TRUE(key->HasMatrix3D());
        EXPECT_GT(std::abs(expected.x - flatCentre.x) + std::abs(expected.y - flatCentre.y), 400)
            << "its mark is projected away from its flat transformation point";
        for (const bool gathered : {false, true}) {
            SCOPED_TRACE(gathered ? "over gathered targets" : "walking the view");
            const SNAP_CONTEXT near = SnappedNear(view, SPOINT{expected.x + 60, expected.y - 60}, gathered);
            EXPECT_TRUE(SnappedOntoCentre(near, expected))
                << "near its mark at " << expected.x << ", " << expected.y << ": snapped to " << near.bestPoint.x
                << ", " << near.bestPoint.y << " at rank " << near.bestRank;
            const SNAP_CONTEXT flat = SnappedNear(view, SPOINT{flatCentre.x + 60, flatCentre.y - 60}, gathered);
            EXPECT_FALSE(SnappedOntoCentre(flat, flatCentre)) << "near its flat transformation point";
            asked += 2;
        }
    }
    EXPECT_EQ(asked, 6 * 4);
}

} // namespace snapcentrein3d
