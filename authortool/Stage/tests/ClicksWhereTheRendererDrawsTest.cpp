// Clicks and box selections on a clip placed in 3D in a view the renderer
// draws (the live stage off): the clip is hit where the renderer draws it
// projected, at its keyframe and at a classic tween's in-betweens, and
// missed beside it; a clip without its symbol is boxed by its handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "LiveStage/LiveStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace clickswhererendererdraws {

using livestagetest::ExampleOnView;
using livestagetest::SelectionsOnStage;
using livestagetest::TurnedClipAtKeyframe;
using View = livestagetest::SizedView<1120, 840>;

// Path comparison answers: the object inside the path, and apart from it.
constexpr int kInside = 2;
constexpr int kOutside = 1;

// How a view comes to be drawn by the renderer: the live stage draws no
// views, or the view does not use it (none: the live stage draws it).
enum class Off { kViewsOnStage, kStageInView, kNone };

// Tween on a view the renderer draws, its ball a movie clip placed in 3D at
// both keyframes, the end keyframe 80 px lower.
struct TweenedClipDrawn {
    TweenedClipDrawn(Off off, double rx, double ry, const SPOINT3D& move) : inView("Tween"), view(inView.view)
    {
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        if (!livestagetest::BallTweenEndLowered(view.PageObj(), 1600, span, clip, endKey))
            return;
        for (CPicObj* key : {clip, endKey})
            TurnedClipAtKeyframe(key, rx, ry, 0, move);
        Retween();
        // The view's first drawing makes the document's stage player, which
        // draws the views unless they are off; a view turned off it later.
        if (off == Off::kViewsOnStage)
            CStagePlayer::SetViewsOnStage(false);
        CBitBuffer first;
        DrawAt(0, first);
        if (off == Off::kStageInView)
            view.SetUseZuzorArod(false);
        IStagePlayer* player = clip->GetStagePlayer();
        const bool drawnAsAsked = off == Off::kViewsOnStage ? !player || !player->PagesOnStage()
                                  : off == Off::kStageInView ? !view.GetUseZuzorArod()
                                                             : player && player->PagesOnStage() && view.DrawsOnStage();
        ready = !::testing::Test::HasFatalFailure() && player && drawnAsAsked;
    }
    ~TweenedClipDrawn() { CStagePlayer::SetViewsOnStage(viewsWere); }
    TweenedClipDrawn(const TweenedClipDrawn&) = delete;
    TweenedClipDrawn& operator=(const TweenedClipDrawn&) = delete;
    void Retween() { livestagetest::Retween(span); }
    // The view drawn by the renderer at `frame` into `into`.
    void DrawAt(int frame, CBitBuffer& into)
    {
        view.SetActiveFrame(frame);
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        livestagetest::Copy(view.Bits(), into);
    }
    const bool viewsWere = CStagePlayer::ViewsOnStage();
    ExampleOnView<View> inView;
    View& view;
    CPicFrame* span = nullptr;
    CPicObj* clip = nullptr;
    CPicObj* endKey = nullptr;
    bool ready = false;
};

// The box (pixels) of what `a` inks apart from `b`; empty (xmin > xmax)
// when nothing differs.
SRECT InkBox(CBitBuffer& a, CBitBuffer& b)
{
    const std::vector<bool> differs = livestagetest::Differences(a, b);
    SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (differs[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) + static_cast<std::size_t>(x)]) {
                box.xmin = std::min(box.xmin, x), box.xmax = std::max(box.xmax, x);
                box.ymin = std::min(box.ymin, y), box.ymax = std::max(box.ymax, y);
            }
    return box;
}

bool Hits(View& view, const SPOINT& at, CPicObj* clip)
{
    CSketchViewTarget target;
    target.point = at;
    return view.FindTarget(&target) && target.obj == clip;
}

int ComparedWithBox(CPicFrame* span, const SRECT& r, int frame)
{
    PATH path{};
    PathMakeRect(&path, &r);
    const int answer = span->PathCompare(&path, frame, false);
    PathFree(&path);
    return answer;
}

// In a view the renderer draws, Tween's ball placed in 3D (turned about y,
// about x, both, or only moved into depth) at its keyframe and at in-betweens
// of its classic tween: a click in the middle of the ball where the renderer
// inks it finds it; clicks 15 px beyond each side of the ink miss. The clip
// keeps its own 3D placement after the clicks.
TEST(ClicksWhereTheRendererDraws, AClipPlacedIn3DIsHitWhereItIsDrawnAndMissedBesideIt)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        Off off;
        double rx, ry;  // degrees, of both keyframes
        SPOINT3D move;  // twips
    } rows[] = {{"turned about y, moved into depth", Off::kViewsOnStage, 0, 50, {200, 200, 3000}},
                {"turned about x, moved into depth", Off::kViewsOnStage, 55, 0, {0, 0, 3000}},
                {"turned about x and y", Off::kViewsOnStage, -35, -40, {0, 0, 2000}},
                {"moved far into depth alone", Off::kViewsOnStage, 0, 0, {0, 0, 8000}},
                {"turned about y, the view not using the stage", Off::kStageInView, 0, 50, {200, 200, 3000}},
                {"turned about x and y, the view not using the stage", Off::kStageInView, -35, -40, {0, 0, 2000}}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TweenedClipDrawn tween(row.off, row.rx, row.ry, row.move);
        ASSERT_TRUE(tween.ready);
        livestagetest::ShowOnly(tween.view.PageObj(), "");
        CBitBuffer empty;
        tween.DrawAt(0, empty);
        livestagetest::ShowOnly(tween.view.PageObj(), "Ball");
        Matrix3D own3D;
        tween.clip->GetMatrix3D(&own3D);
        for (const int frame : {0, 3, 6, 9}) {
            SCOPED_TRACE(frame);
            CBitBuffer drawn;
            tween.DrawAt(frame, drawn);
            const SRECT ink = InkBox(drawn, empty);
            ASSERT_LE(ink.xmin, ink.xmax) << "the renderer draws the ball";
            ASSERT_GT(ink.xmax - ink.xmin, 10);
            ASSERT_GT(ink.ymax - ink.ymin, 10);
            // Pixels of the view at 100 %: 20 twips each, from the page's origin.
            const auto twips = [](double px) { return static_cast<SCOORD>(px * 20 + 10); };
            const SCOORD beside = 15;
            const SPOINT middle{twips((ink.xmin + ink.xmax) / 2.0), twips((ink.ymin + ink.ymax) / 2.0)};
            EXPECT_TRUE(Hits(tween.view, middle, tween.clip)) << "a click in the middle of the drawn ball";
            const SPOINT besides[] = {{twips(ink.xmin - beside), middle.y},
                                      {twips(ink.xmax + beside), middle.y},
                                      {middle.x, twips(ink.ymin - beside)},
                                      {middle.x, twips(ink.ymax + beside)}};
            for (const SPOINT& at : besides) {
                EXPECT_FALSE(Hits(tween.view, at, tween.clip))
                    << "a click beside the drawn ball at " << at.x / 20 << ", " << at.y / 20 << " px";
            }
            EXPECT_TRUE(livestagetest::Has3DMatrix(tween.clip, own3D))
                << "clicked, the clip keeps its own 3D placement";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 24);
}

// A clip placed in 3D without its symbol shows only its handle, at its
// registration point (carried by the in-between's matrix at an in-between):
// a box round that point holds it and a box beside it does not, at the
// keyframe and at an in-between, in a view the renderer draws (which draws
// the handle there) and on the live stage.
TEST(ClicksWhereTheRendererDraws, AClipWithoutItsSymbolIsBoxedByItsHandle)
{
    SelectionsOnStage on;
    const struct {
        const char* what;
        Off off;
    } rows[] = {{"the live stage drawing no views", Off::kViewsOnStage},
                {"the view not using the stage", Off::kStageInView},
                {"on the live stage", Off::kNone}};
    int checked = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Moved 75 px across in 3D: its 3D origin lies apart from its handle.
        TweenedClipDrawn tween(row.off, 0, 50, SPOINT3D{1500, 0, 3000});
        ASSERT_TRUE(tween.ready);
        for (CPicObj* key : {tween.clip, tween.endKey})
            static_cast<CPicSymbol*>(key)->SetLibraryPageLink(nullptr);
        ASSERT_EQ(static_cast<CPicSymbol*>(tween.clip)->Symbol(), nullptr);
        tween.Retween();
        MATRIX own;
        tween.clip->GetMatrix(&own);
        const SPOINT registration{own.tx, own.ty};
        livestagetest::ShowOnly(tween.view.PageObj(), "");
        CBitBuffer empty;
        tween.DrawAt(0, empty);
        livestagetest::ShowOnly(tween.view.PageObj(), "Ball");
        for (const int frame : {0, 6}) {
            SCOPED_TRACE(frame);
            MATRIX between;
            MatrixIdentity(&between);
            CBetweenInfo* record = nullptr;
            if (frame > 0 && tween.span->InBetween(frame, record) && record)
                between = record->m_matrix;
            if (frame > 0) {
                ASSERT_GT(between.tx, 400) << "the in-between moves it across";
            }
            SPOINT at;
            MatrixTransformPoint(&between, &registration, &at);
            CBitBuffer drawn;
            tween.DrawAt(frame, drawn);
            if (row.off != Off::kNone) {
                // The renderer draws the handle there.
                const SRECT handle = InkBox(drawn, empty);
                ASSERT_LE(handle.xmin, handle.xmax) << "the handle is drawn";
                EXPECT_NEAR((handle.xmin + handle.xmax) / 2.0, at.x / 20.0, 2.0) << "the handle drawn at the point";
                EXPECT_NEAR((handle.ymin + handle.ymax) / 2.0, at.y / 20.0, 2.0);
            }
            const SCOORD margin = 200;
            EXPECT_EQ(ComparedWithBox(tween.span, SRECT{at.x - margin, at.x + margin, at.y - margin, at.y + margin},
                                      frame),
                      kInside)
                << "a box round the handle";
            EXPECT_EQ(ComparedWithBox(tween.span,
                                      SRECT{at.x + 2 * margin, at.x + 4 * margin, at.y - margin, at.y + margin},
                                      frame),
                      kOutside)
                << "a box beside the handle";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
}

// A view turned off the live stage after its first drawing: the stage still
// holds the clip where it stood then. Moved 150 px across in 3D without the
// stage being refreshed, the clip is hit where the renderer now draws it in
// that view, not where the stage last showed it.
TEST(ClicksWhereTheRendererDraws, AViewNotUsingTheStageHitsWhatTheRendererDrawsNotTheStage)
{
    SelectionsOnStage on;
    TweenedClipDrawn tween(Off::kStageInView, 0, 50, SPOINT3D{200, 200, 3000});
    ASSERT_TRUE(tween.ready);
    auto* player = dynamic_cast<CStagePlayer*>(tween.clip->GetStagePlayer());
    ASSERT_NE(player, nullptr);
    livestagetest::ShowOnly(tween.view.PageObj(), "");
    CBitBuffer empty;
    tween.DrawAt(0, empty);
    livestagetest::ShowOnly(tween.view.PageObj(), "Ball");
    CBitBuffer before;
    tween.DrawAt(0, before);
    const SRECT was = InkBox(before, empty);
    ASSERT_LE(was.xmin, was.xmax) << "the renderer draws the ball";
    TurnedClipAtKeyframe(tween.clip, 0, 50, 0, SPOINT3D{200 + 3000, 200, 3000});
    tween.Retween();
    CBitBuffer moved;
    tween.DrawAt(0, moved);
    const SRECT ink = InkBox(moved, empty);
    ASSERT_LE(ink.xmin, ink.xmax);
    ASSERT_GT(ink.xmin, was.xmax) << "drawn clear of where it was";
    const auto twips = [](double px) { return static_cast<SCOORD>(px * 20 + 10); };
    const SPOINT now{twips((ink.xmin + ink.xmax) / 2.0), twips((ink.ymin + ink.ymax) / 2.0)};
    const SPOINT then{twips((was.xmin + was.xmax) / 2.0), twips((was.ymin + was.ymax) / 2.0)};
    ASSERT_FALSE(player->HitTestObject(tween.clip, now)) << "the stage still holds the clip where it was";
    ASSERT_TRUE(player->HitTestObject(tween.clip, then));
    EXPECT_TRUE(Hits(tween.view, now, tween.clip)) << "a click where the renderer draws the clip";
    EXPECT_FALSE(Hits(tween.view, then, tween.clip)) << "a click where only the stage shows it";
}

} // namespace clickswhererendererdraws
