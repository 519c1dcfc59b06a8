// Snapping to a classic tween's ball at its in-betweens: a point near the
// ball snaps to it where the view shows it (a clip placed in 3D, where it
// is projected), and never to where the ball would lie placed flat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/TweenedBallTestSupport.h"

namespace snapatinbetween {

using livestagetest::ExampleOnView;
using livestagetest::SelectionsOnStage;
using View = livestagetest::SizedView<1120, 840>;

// Tween's ball at its classic tween on a view drawn through the live stage
// (see TweenedBallTestSupport.h: turned about y and moved into depth when a
// clip), and its in-between's matrix at a frame.
struct TweenedBall : tweenedballtest::TweenedBall {
    explicit TweenedBall(bool flat) : tweenedballtest::TweenedBall(flat, false) {}
    MATRIX BetweenAt(int frame)
    {
        MATRIX between;
        MatrixIdentity(&between);
        CBetweenInfo* record = nullptr;
        if (frame > span->FrameNum() && span->InBetween(frame - span->FrameNum(), record) && record)
            between = record->m_matrix;
        return between;
    }
};

// The points `local` of the symbol's space placed by `flat` and then the 3D
// matrix `m`, projected by hand through the document's perspective (each
// moved towards the vanishing point by focal / (focal + depth), the focal
// length making the field of view span the stage).
std::vector<SPOINT> ProjectedByHand(CSketchDoc& doc, const std::vector<SPOINT>& local, const MATRIX& flat,
                                    const Matrix3D& m)
{
    const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
    const double focal = width / 2 / std::tan(doc.GetViewAngle3D() * M_PI / 360);
    const SPOINT vanish = doc.GetVanishingPoint();
    const double vx = vanish.x / 20.0, vy = vanish.y / 20.0;
    std::vector<SPOINT> seen;
    for (const SPOINT c : local) {
        const double fx = c.x * (flat.a / 65536.0) + c.y * (flat.c / 65536.0) + flat.tx;
        const double fy = c.x * (flat.b / 65536.0) + c.y * (flat.d / 65536.0) + flat.ty;
        const double X = (fx * m.m[0] + fy * m.m[4] + m.m[12]) / 20;
        const double Y = (fx * m.m[1] + fy * m.m[5] + m.m[13]) / 20;
        const double Z = (fx * m.m[2] + fy * m.m[6] + m.m[14]) / 20;
        const double s = focal / (focal + Z);
        seen.push_back(SPOINT{static_cast<SCOORD>(std::lround((vx + (X - vx) * s) * 20)),
                              static_cast<SCOORD>(std::lround((vy + (Y - vy) * s) * 20))});
    }
    return seen;
}

// Four anchors of the ball's outline in its symbol's space: the middles of
// the sides of the contents' box `local`, half the outline's 2 px stroke
// inside it.
std::vector<SPOINT> SideMiddles(const SRECT& local)
{
    const SCOORD mx = (local.xmin + local.xmax) / 2, my = (local.ymin + local.ymax) / 2, in = 20;
    return {SPOINT{local.xmin + in, my}, SPOINT{local.xmax - in, my}, SPOINT{mx, local.ymin + in},
            SPOINT{mx, local.ymax - in}};
}

std::vector<SPOINT> Placed(const std::vector<SPOINT>& points, const MATRIX& m)
{
    std::vector<SPOINT> placed;
    for (SPOINT p : points) {
        MatrixTransformPoint(&m, &p, &p);
        placed.push_back(p);
    }
    return placed;
}

// Where a snap is asked: of the span's layer at a frame (as inside a
// symbol), or of the view's editable frames at its active frame (the
// tools' snap to objects).
struct Snapper {
    CPicFrame* span;
    View* view;  // null: the layer
};

// A snap of the page's point `at` to what is shown at `frame`, within 300
// twips.
SnapRecord SnappedAt(const Snapper& through, const SPOINT& at, int frame)
{
    SnapRecord record;
    record.referencePoint = at;
    record.maxDistance = 300;
    if (through.view) {
        through.view->SetActiveFrame(frame);
        SnapToObjects(through.view, &record, false);
    } else {
        record.frame = frame;
        through.span->Layer()->Snap(&record);
    }
    return record;
}

// The same of a point near `at`.
SnapRecord SnappedNear(const Snapper& through, const SPOINT& at, int frame)
{
    return SnappedAt(through, SPOINT{at.x + 50, at.y + 30}, frame);
}

double Apart(const SPOINT& a, const SPOINT& b)
{
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Tween's ball, a flat graphic or a clip placed in 3D, at its keyframe and
// at in-betweens of its classic tween: a point 3 px from each of four
// anchors of the ball's outline where the ball is shown snaps onto it (the
// flat ball's where the in-between's matrix carries them; the clip's where
// its 3D placement followed by the in-between's matrix projects them), and
// a point near where the clip's anchors would lie placed flat by the
// in-between's matrix never snaps onto them.
TEST(SnapAtClassicInBetween, APointNearTheBallSnapsWhereTheBallIsShown)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        bool flat;
        int frame;
    } rows[] = {{"a flat graphic at an in-between", true, 6},
                {"a flat graphic at a later in-between", true, 12},
                {"a clip in 3D at its keyframe", false, 0},
                {"a clip in 3D at an in-between", false, 6},
                {"a clip in 3D at a later in-between", false, 12}};
    int checked = 0;
    for (const auto& row : rows) {
        for (const bool byView : {false, true}) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(byView ? "the view's snap to objects" : "the layer's snap");
            TweenedBall tween(row.flat);
            ASSERT_TRUE(tween.ready);
            const Snapper through{tween.span, byView ? &tween.view : nullptr};
            CSketchDoc& doc = tween.inView.example.doc;
            const SRECT contents = livestagetest::ContentsOf(static_cast<CPicSymbol*>(tween.clip));
            MATRIX own2D;
            tween.clip->GetMatrix(&own2D);
            Matrix3D own3D;
            tween.clip->GetMatrix3D(&own3D);
            const MATRIX between = tween.BetweenAt(row.frame);
            MATRIX flatShown;
            MatrixConcat(&own2D, &between, &flatShown);
            const std::vector<SPOINT> anchors = SideMiddles(contents);
            const std::vector<SPOINT> flatPlaces = Placed(anchors, flatShown);
            const std::vector<SPOINT> shown =
                row.flat ? flatPlaces : ProjectedByHand(doc, anchors, own2D, livestagetest::FollowedBy(own3D, between));
            for (const SPOINT& at : shown) {
                const SnapRecord snap = SnappedNear(through, at, row.frame);
                std::printf("%s, %s: %d, %d twips snapped to %d, %d (found %d)\n", row.what, byView ? "view" : "layer",
                            at.x, at.y, snap.snappedPoint.x, snap.snappedPoint.y, snap.found ? 1 : 0);
                EXPECT_TRUE(snap.found) << "near the ball where it is shown";
                EXPECT_LE(Apart(snap.snappedPoint, at), 3.0) << "snapped to the ball where it is shown";
                ++checked;
            }
            if (!row.flat) {
                for (const SPOINT& at : flatPlaces) {
                    const SnapRecord snap = SnappedNear(through, at, row.frame);
                    EXPECT_FALSE(snap.found && Apart(snap.snappedPoint, at) <= 40.0)
                        << "snapped onto the outline placed flat, " << at.x << ", " << at.y << " twips";
                }
                EXPECT_TRUE(livestagetest::Has3DMatrix(tween.clip, own3D)) << "snapped, the clip keeps its placement";
            }
        }
    }
    EXPECT_EQ(checked, 40);
}

// Motion's Box, whose motion tween span in 3D moves it 300 px across: at
// in-betweens a point 3 px from each corner of the box where the span
// shows it (its flat matrix followed by the in-between's, then the
// in-between's 3D matrix, projected by hand) snaps onto that corner, and a
// point near a corner where its keyframe holds it never snaps onto it.
TEST(SnapAtMotionInBetween, APointNearTheBoxSnapsWhereTheSpanShowsIt)
{
    SelectionsOnStage on;
    ExampleOnView<View> inView("Motion");
    ASSERT_TRUE(inView.example.opened);
    View& view = inView.view;
    CPicFrame* span = nullptr;
    CPicObj* box = livestagetest::KeyOn(view.PageObj(), "Box", &span);
    ASSERT_TRUE(box && box->IsPicSymbol() && span->GetSpanType() == CPicFrame::kMotionSpan);
    view.SetActiveFrame(0);
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    ASSERT_TRUE(box->GetStagePlayer());
    CSketchDoc& doc = inView.example.doc;
    const SRECT contents = livestagetest::ContentsOf(static_cast<CPicSymbol*>(box));
    // The square (a fill without an outline) has its corners at its
    // contents' box.
    const std::vector<SPOINT> corners = {{contents.xmin, contents.ymin},
                                         {contents.xmax, contents.ymin},
                                         {contents.xmax, contents.ymax},
                                         {contents.xmin, contents.ymax}};
    // A point 40 twips out from a corner on both axes: the corner is the
    // box's nearest point to it.
    const auto outFrom = [](const std::vector<SPOINT>& square, std::size_t i) {
        const SPOINT& c = square[i];
        const SPOINT& opposite = square[(i + 2) % 4];
        return SPOINT{c.x + (c.x < opposite.x ? -40 : 40), c.y + (c.y < opposite.y ? -40 : 40)};
    };
    MATRIX own;
    box->GetMatrix(&own);
    Matrix3D own3D;
    box->GetMatrix3D(&own3D);
    const std::vector<SPOINT> atKey = ProjectedByHand(doc, corners, own, own3D);
    livestagetest::ShowOnly(view.PageObj(), "Box");
    int checked = 0;
    for (const bool byView : {false, true}) {
        SCOPED_TRACE(byView ? "the view's snap to objects" : "the layer's snap");
        const Snapper through{span, byView ? &view : nullptr};
        for (const int frame : {3, 6}) {
            SCOPED_TRACE(frame);
            CBetweenInfo* record = nullptr;
            ASSERT_TRUE(span->InBetween(frame - span->FrameNum(), record) && record && span->InBetween3D(box, *record));
            MATRIX flat;
            MatrixConcat(&own, &record->m_matrix, &flat);
            const std::vector<SPOINT> shown = ProjectedByHand(doc, corners, flat, record->m_matrix3D);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const SnapRecord snap = SnappedAt(through, outFrom(shown, i), frame);
                std::printf("box at frame %d: corner %d, %d twips snapped to %d, %d (found %d)\n", frame, shown[i].x,
                            shown[i].y, snap.snappedPoint.x, snap.snappedPoint.y, snap.found ? 1 : 0);
                EXPECT_TRUE(snap.found) << "near the box where it is shown";
                EXPECT_LE(Apart(snap.snappedPoint, shown[i]), 3.0) << "snapped to the box's corner where it is shown";
                ++checked;
            }
            for (std::size_t i = 0; i < atKey.size(); ++i) {
                const SnapRecord snap = SnappedAt(through, outFrom(atKey, i), frame);
                EXPECT_FALSE(snap.found && Apart(snap.snappedPoint, atKey[i]) <= 40.0)
                    << "snapped onto the box where its keyframe holds it, " << atKey[i].x << ", " << atKey[i].y
                    << " twips";
            }
            EXPECT_TRUE(livestagetest::Has3DMatrix(box, own3D)) << "snapped, the box keeps its own placement";
        }
    }
    EXPECT_EQ(checked, 16);
}

} // namespace snapatinbetween
