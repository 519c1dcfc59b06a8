// Clicks and box selections at a classic tween's in-between of a clip
// placed in 3D: the clip is hit where the in-between shows it turned, and
// not where its keyframe's projected picture moved by the in-between's
// matrix would lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace clicksatinbetween {

using livestagetest::ExampleOnView;
using livestagetest::FollowedBy;
using livestagetest::ProjectedByHand;
using livestagetest::SelectionsOnStage;
using livestagetest::TurnedClipAtKeyframe;
using View = livestagetest::SizedView<1120, 840>;

// A path comparison's answer when the object lies inside the path.
constexpr int kInside = 2;

// Tween opened on a view with its ball a movie clip placed in 3D at both
// keyframes (turned `ry` degrees about y and moved `move`; left a flat
// graphic, with `flat`), its end keyframe 80 px lower so that the
// in-betweens move it across and down.
struct TweenedClipIn3D {
    TweenedClipIn3D(double ry, const SPOINT3D& move, bool flat = false) : inView("Tween"), view(inView.view)
    {
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        if (!livestagetest::BallTweenEndLowered(view.PageObj(), 1600, span, clip, endKey))
            return;
        for (CPicObj* key : {clip, endKey})
            if (!flat)
                TurnedClipAtKeyframe(key, 0, ry, 0, move);
        Retween();
        ready = !::testing::Test::HasFatalFailure();
    }
    // The in-betweens worked out again and the stage told.
    void Retween() { livestagetest::Retween(span); }
    // The in-between's matrix at `frame` (the identity at the keyframe).
    MATRIX BetweenAt(int frame)
    {
        MATRIX between;
        MatrixIdentity(&between);
        CBetweenInfo* record = nullptr;
        if (frame > span->FrameNum() && span->InBetween(frame - span->FrameNum(), record) && record)
            between = record->m_matrix;
        return between;
    }
    ExampleOnView<View> inView;
    View& view;
    CPicFrame* span = nullptr;
    CPicObj* clip = nullptr;
    CPicObj* endKey = nullptr;
    bool ready = false;
};

// Whether a click at `at` (page twips) finds `clip` at the view's frame.
bool Hits(View& view, const SPOINT& at, CPicObj* clip)
{
    CSketchViewTarget target;
    target.point = at;
    return view.FindTarget(&target) && target.obj == clip;
}

// What `span` answers for a box path round `box` grown by `margin` at
// `frame`: 2 when the key object lies inside it.
int ComparedWithBoxRound(CPicFrame* span, const SRECT& box, SCOORD margin, int frame)
{
    SRECT r{box.xmin - margin, box.xmax + margin, box.ymin - margin, box.ymax + margin};
    PATH path{};
    PathMakeRect(&path, &r);
    const int answer = span->PathCompare(&path, frame, false);
    PathFree(&path);
    return answer;
}

SPOINT Middle(const SRECT& r)
{
    return SPOINT{(r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2};
}

bool Inside(const SPOINT& p, const SRECT& r)
{
    return p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

// At in-between frames of a classic tween of a clip placed in 3D (Tween's
// ball, moved into depth, turned about y or not), through the live stage:
// a click in the middle of the ball where the in-between shows it (its 3D
// placement followed by the in-between's matrix, then projected, by hand)
// finds it, and a click in the middle of where its keyframe's projected
// picture moved by the in-between's matrix would lie misses. A box round
// the shown ball has the span's key inside it; a box round that old
// placement does not. The flat ball of a control row is hit and boxed where
// its in-between's matrix places it, not at its keyframe's placement.
TEST(ClicksAtClassicInBetween, AClipPlacedIn3DIsHitAndBoxedWhereTheInBetweenShowsItNotAtItsOldPlacement)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        double ry;      // degrees, of both keyframes
        SPOINT3D move;  // twips
        bool flat;
    } rows[] = {{"turned about y, moved into depth", 50, {200, 200, 3000}, false},
                {"moved far into depth alone", 0, {0, 0, 8000}, false},
                {"turned the other way about y, moved into depth", -40, {0, 0, 6000}, false},
                {"a flat graphic", 0, {0, 0, 0}, true}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TweenedClipIn3D tween(row.ry, row.move, row.flat);
        ASSERT_TRUE(tween.ready);
        CSketchDoc& doc = tween.inView.example.doc;
        const SRECT contents = livestagetest::ContentsOf(static_cast<CPicSymbol*>(tween.clip));
        MATRIX own2D;
        tween.clip->GetMatrix(&own2D);
        Matrix3D own3D;
        tween.clip->GetMatrix3D(&own3D);
        const SCOORD reach = 200;  // twips: beyond the hit tolerance
        for (const int frame : {6, 7, 8, 9}) {
            SCOPED_TRACE(frame);
            const MATRIX between = tween.BetweenAt(frame);
            ASSERT_GT(between.tx, 0) << "the in-between moves it across";
            SRECT shown, old;
            if (row.flat) {
                // Where its in-between's matrix places it, and its keyframe's placement.
                MatrixTransformRect(&own2D, &contents, &old);
                MatrixTransformRect(&between, &old, &shown);
            } else {
                shown = ProjectedByHand(doc, contents, own2D, FollowedBy(own3D, between));
                old = ProjectedByHand(doc, contents, own2D, own3D);
                MatrixTransformRect(&between, &old, &old);
            }
            const SRECT nearShown{shown.xmin - reach, shown.xmax + reach, shown.ymin - reach, shown.ymax + reach};
            ASSERT_FALSE(Inside(Middle(old), nearShown)) << "the old placement lies apart from the shown one";
            tween.view.SetActiveFrame(frame);
            CBitBuffer staged, drawn;
            livestagetest::DrawBothWaysInto(tween.view, staged, drawn);
            ASSERT_TRUE(tween.view.DrawsOnStage());
            EXPECT_TRUE(Hits(tween.view, Middle(shown), tween.clip)) << "a click on the ball where it shows";
            EXPECT_FALSE(Hits(tween.view, Middle(old), tween.clip)) << "a click at the old placement";
            EXPECT_EQ(ComparedWithBoxRound(tween.span, shown, reach, frame), kInside) << "a box round the ball";
            EXPECT_NE(ComparedWithBoxRound(tween.span, old, reach, frame), kInside)
                << "a box round the old placement";
            EXPECT_EQ(tween.clip->HasMatrix3D(), !row.flat);
            EXPECT_TRUE(livestagetest::Has3DMatrix(tween.clip, own3D))
                << "compared, the clip keeps its own 3D placement";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 16);
}

// The pixels of `a` more than 2 apart in a channel from `b`, boxed (empty:
// xmin > xmax).
SRECT InkBox(CBitBuffer& a, CBitBuffer& b, long& pixels)
{
    const std::vector<bool> differs = livestagetest::Differences(a, b);
    SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    pixels = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) + static_cast<std::size_t>(x)]) {
                ++pixels;
                box.xmin = std::min(box.xmin, x), box.xmax = std::max(box.xmax, x);
                box.ymin = std::min(box.ymin, y), box.ymax = std::max(box.ymax, y);
            }
    return box;
}

// A clip placed in 3D whose symbol is missing draws only its registration
// handle: at a classic tween's in-between the renderer draws it where the
// in-between's matrix carries the keyframe's registration point (nothing
// is projected), at the keyframe at that point.
TEST(ClicksAtClassicInBetween, AClipWithoutItsSymbolShowsItsHandleMovedByTheInBetween)
{
    SelectionsOnStage on;
    TweenedClipIn3D tween(50, SPOINT3D{200, 200, 3000});
    ASSERT_TRUE(tween.ready);
    for (CPicObj* key : {tween.clip, tween.endKey})
        static_cast<CPicSymbol*>(key)->SetLibraryPageLink(nullptr);
    ASSERT_EQ(static_cast<CPicSymbol*>(tween.clip)->Symbol(), nullptr);
    tween.Retween();
    MATRIX own;
    tween.clip->GetMatrix(&own);
    const SPOINT registration{own.tx, own.ty};
    auto& view = tween.view;
    view.SetActiveFrame(0);
    livestagetest::ShowOnly(view.PageObj(), "");
    CBitBuffer empty, emptyDrawn;
    livestagetest::DrawBothWaysInto(view, empty, emptyDrawn);
    livestagetest::ShowOnly(view.PageObj(), "Ball");
    int checked = 0;
    for (const int frame : {0, 3, 6, 9}) {
        SCOPED_TRACE(frame);
        SPOINT expected;
        const MATRIX between = tween.BetweenAt(frame);
        MatrixTransformPoint(&between, &registration, &expected);
        if (frame > 0) {
            ASSERT_GT(between.tx, 400) << "the in-between moves it across";
        }
        view.SetActiveFrame(frame);
        CBitBuffer staged, drawn;
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        long pixels = 0;
        const SRECT handle = InkBox(drawn, emptyDrawn, pixels);
        std::printf("frame %d: handle %d..%d x %d..%d (%ld px), the point carried %.1f, %.1f px\n", frame,
                    handle.xmin, handle.xmax, handle.ymin, handle.ymax, pixels, expected.x / 20.0,
                    expected.y / 20.0);
        ASSERT_GT(pixels, 0) << "the renderer draws the handle";
        EXPECT_NEAR((handle.xmin + handle.xmax) / 2.0, expected.x / 20.0, 2.0) << "round the carried point";
        EXPECT_NEAR((handle.ymin + handle.ymax) / 2.0, expected.y / 20.0, 2.0);
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

} // namespace clicksatinbetween
