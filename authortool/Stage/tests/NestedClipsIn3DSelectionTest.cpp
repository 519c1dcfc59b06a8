// A clip placed in 3D, on the page, inside a moved clip, inside a clip
// edited in place and inside a clip at a classic or motion tween's
// in-between: the selection tool's marquee compares it by the turned
// quadrilateral its plane shows, and a click hits it inside that
// quadrilateral, both projected in the root's space through the clips round
// it, on the live stage and in a view the renderer draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/SelectionGestures.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/ProjectedCornersTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace nestedclipsin3dselection {

using livestagetest::SelectionsOnStage;
using projectedcornerstest::Around;
using projectedcornerstest::ClicksByTheQuad;
using View = livestagetest::SizedView<1120, 840>;

// Where the clip placed in 3D stands.
enum class Where { kOnThePage, kInAMovedClip, kInAClipEditedInPlace, kInATweenedClip, kInAMotionTweenedClip };

const char* NameOf(Where w)
{
    switch (w) {
    case Where::kOnThePage:
        return "on the page";
    case Where::kInAMovedClip:
        return "in a moved clip";
    case Where::kInAClipEditedInPlace:
        return "in a moved clip edited in place";
    case Where::kInATweenedClip:
        return "in the ball at its classic tween's in-between";
    case Where::kInAMotionTweenedClip:
        return "in the ball at its motion tween's in-between";
    }
    return "";
}

using newcliptest::NewClip;

// The contents of the clip placed in 3D: a blue 120 by 80 px rectangle.
constexpr SRECT kContents{0, 2400, 0, 1600};

// Tween on a view, with a clip of `kContents` placed at 150, 100 px and then
// turned about z and y and pushed back 30 px, standing `where`: on a new
// layer "Placed" (only that shown), alone or inside an outer clip scaled 1.5
// and moved (edited in place for kInAClipEditedInPlace); or inside
// a clip shown by the ball's key (only its layer shown), the view at an
// in-between of its tween: Tween's classic tween, or Motion's motion tween
// (flat). The
// view draws through the live stage, or by the renderer with the stage
// drawing no views (`onStage` false).
struct Scene {
    Scene(Where where, bool onStage) : viewsOff(!onStage), where(where)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        CPicFrame* innerKey = nullptr;
        CDocumentPage* innerClip = NewClip(view, innerKey);
        if (!innerClip)
            return;
        picshapetest::AddFilledRect(innerKey, kContents, 0xff2040c0u);
        inner = new CPicSymbol(false);
        inner->Attach(innerClip);
        inner->SetMatrix(&own);
        inner->SetBehavior(2);
        Matrix3D m;
        m.preRotateAboutAxis(2, 0.5f);
        m.preRotateAboutAxis(1, 0.6f);
        m.m[14] = 30 * 20;
        inner->SetMatrix3D(m, false);
        CPicFrame* home = nullptr;
        if (where == Where::kInATweenedClip || where == Where::kInAMotionTweenedClip) {
            CPicFrame* span = nullptr;
            CPicObj* key = livestagetest::KeyOn(view.PageObj(), "Ball", &span);
            CDocumentPage* holder = NewClip(view, home);
            const int type = where == Where::kInATweenedClip ? CPicFrame::kClassicTween : CPicFrame::kMotionSpan;
            if (!key || !key->IsPicSymbol() || !holder || span->GetSpanType() != type)
                return;
            // The ball's key shows a clip holding only the clip placed in 3D.
            auto* ball = static_cast<CPicSymbol*>(key);
            home->AddChild(inner, CPicObj::kLast);
            ball->Attach(holder);
            if (type == CPicFrame::kClassicTween)
                livestagetest::Retween(span);
            else
                span->RecalculateMotionObjectFrames(true);
            CBetweenInfo* record = nullptr;
            if (!span->InBetween(kFrame - span->FrameNum(), record) || !record)
                return;
            // The ball's symbol in the root's space there: its matrix, then
            // the in-between's.
            MATRIX ballMatrix;
            ball->GetMatrix(&ballMatrix);
            MatrixConcat(&ballMatrix, &record->m_matrix, &toRoot);
            found = ball;
            view.SetActiveFrame(kFrame);
            livestagetest::ShowOnly(view.PageObj(), "Ball");
        } else {
            auto* layer = new CPicLayer;
            view.PageObj()->AddChild(layer, CPicObj::kLast);
            layer->Create();
            layer->SetName(CString(u"Placed"), false);
            home = layer->FindFrame(0);
            if (!home)
                return;
            found = inner;
            if (where == Where::kOnThePage) {
                toRoot = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
                home->AddChild(inner, CPicObj::kLast);
            } else {
                CPicFrame* outerKey = nullptr;
                CDocumentPage* outerClip = NewClip(view, outerKey);
                if (!outerClip)
                    return;
                outerKey->AddChild(inner, CPicObj::kLast);
                outer = new CPicSymbol(false);
                home->AddChild(outer, CPicObj::kLast);
                outer->Attach(outerClip);
                outer->SetMatrix(&toRoot);
                found = outer;
            }
            livestagetest::ShowOnly(view.PageObj(), "Placed");
        }
        view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(view.UpdateBuffer());
        if (where == Where::kInAClipEditedInPlace) {
            view.EditSymbolInPlace(outer);
            view.DeselectAll();
            if (!view.InSymbolInPlace())
                return;
            found = inner;
        }
        IStagePlayer* player = inner->GetStagePlayer();
        ready = player && player->PagesOnStage() == onStage;
        EXPECT_TRUE(ready) << (player ? "" : "no stage player; ") << "views on stage " << onStage << ", pages "
                           << (player && player->PagesOnStage()) << ", view draws on stage " << view.DrawsOnStage();
    }
    ~Scene()
    {
        if (where == Where::kInAClipEditedInPlace && inView.view.InSymbolInPlace()) {
            inView.view.DeselectAll();
            inView.view.ExitSymbolInPlace();
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The quadrilateral the document's perspective shows of the clip's
    // rectangle (the root's twips), worked out by hand.
    std::vector<SPOINT> Quad()
    {
        Matrix3D adjusted;
        inner->GetMatrix3D(&adjusted);
        const Matrix3D m = livestagetest::FollowedBy(adjusted, toRoot);
        return projectedcornerstest::ProjectedCorners(inView.example.doc, kContents, own, m);
    }
    // A point of the root's space in the space the view edits.
    SPOINT Edited(const SPOINT& root)
    {
        return projectedcornerstest::InEditedSpace(inView.view, root);
    }

    static constexpr int kFrame = 6;
    projectedcornerstest::ViewsOff viewsOff;
    Where where;
    livestagetest::ExampleOnView<View> inView{where == Where::kInAMotionTweenedClip ? "Motion" : "Tween"};
    MATRIX own = picshapetest::Translation(3000, 2000);
    // The space the clip stands in, placed in the root's.
    MATRIX toRoot{fixed1 * 3 / 2, 0, 0, fixed1 * 3 / 2, -40 * 20, 30 * 20};
    CPicSymbol* inner = nullptr;
    CPicSymbol* outer = nullptr;
    // What a click or a marquee finds: the clip, or what holds it.
    CPicObj* found = nullptr;
    bool ready = false;
};

struct Case {
    Where where;
    bool onStage;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (Where w : {Where::kOnThePage, Where::kInAMovedClip, Where::kInAClipEditedInPlace, Where::kInATweenedClip,
                    Where::kInAMotionTweenedClip})
        for (bool onStage : {true, false})
            cases.push_back({w, onStage});
    return cases;
}

std::string Named(const Case& c)
{
    return std::string(NameOf(c.where)) + (c.onStage ? ", on the live stage" : ", in a view the renderer draws");
}

// The distance (twips) of `p` from the segment a b.
double FromSegment(const SPOINT& p, const SPOINT& a, const SPOINT& b)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double length2 = ex * ex + ey * ey;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey));
}

SRECT Square(double x, double y, double half)
{
    return SRECT{static_cast<SCOORD>(std::lround(x - half)), static_cast<SCOORD>(std::lround(x + half)),
                 static_cast<SCOORD>(std::lround(y - half)), static_cast<SCOORD>(std::lround(y + half))};
}

// The marquee (drawn in the root's twips, as the selection tool draws it)
// with the touch rule on and off: round the whole clip, with room or 3 px
// to spare, it selects the clip (or what holds it) either way; across a side of its turned
// quadrilateral it selects it only with the touch rule; over the corner of
// the upright box round the quadrilateral, where the quadrilateral does not
// reach, it selects nothing either way (it used to select by the touch rule,
// the box standing for the turned clip, and inside clips the quadrilateral
// was projected as if the clip holding it were the root).
TEST(NestedClipsIn3DSelection, TheMarqueeComparesTheTurnedOutlineProjectedInTheRootsSpace)
{
    SelectionsOnStage on;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ASSERT_TRUE(tools);
    const bool touchWas = tools->useContactSensitiveSelection;
    int checked = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Named(c));
        Scene scene(c.where, c.onStage);
        ASSERT_TRUE(scene.ready);
        const std::vector<SPOINT> q = scene.Quad();
        const Around around(q);
        // The box corner farthest from the quadrilateral, and how far.
        const SPOINT corners[4] = {{around.box.xmin, around.box.ymin},
                                   {around.box.xmax, around.box.ymin},
                                   {around.box.xmax, around.box.ymax},
                                   {around.box.xmin, around.box.ymax}};
        SPOINT corner = corners[0];
        double gap = -1;
        for (const SPOINT& k : corners) {
            double nearest = 1e18;
            for (int i = 0; i < 4; ++i)
                nearest = std::min(nearest, FromSegment(k, q[i], q[(i + 1) % 4]));
            if (nearest > gap)
                gap = nearest, corner = k;
        }
        ASSERT_GT(gap, 600) << "the turned clip leaves a corner of its upright box clear";
        // A square on that corner reaching halfway to the quadrilateral.
        const double half = gap / (2 * std::sqrt(2.0));
        const SRECT overTheCorner = Square(corner.x, corner.y, half);
        const SRECT acrossASide = Square((q[0].x + q[1].x) / 2.0, (q[0].y + q[1].y) / 2.0, 200);
        SRECT withRoom = around.box, close = around.box;
        RectInset(-400, &withRoom);
        RectInset(-60, &close);
        const struct {
            const char* what;
            SRECT marquee;
            bool touching, enclosing;  // selects, by the touch rule and without it
        } marquees[] = {{"round the clip with room", withRoom, true, true},
                        {"round the clip, 3 px to spare", close, true, true},
                        {"across a side of the turned outline", acrossASide, true, false},
                        {"over a corner of the upright box, clear of the turned outline", overTheCorner, false, false}};
        for (const bool touch : {true, false}) {
            tools->useContactSensitiveSelection = touch;
            for (const auto& m : marquees) {
                SCOPED_TRACE(std::string(m.what) + (touch ? ", the touch rule on" : ", the touch rule off"));
                scene.inView.view.DeselectAll();
                SelectItemsInRect(&scene.inView.view, m.marquee, false);
                EXPECT_EQ(scene.found->IsSelected(), touch ? m.touching : m.enclosing);
                ++checked;
            }
        }
        scene.inView.view.DeselectAll();
    }
    tools->useContactSensitiveSelection = touchWas;
    EXPECT_EQ(checked, 80);
}

// A click inside the turned quadrilateral the clip's plane shows, projected
// in the root's space through the clips round it, hits the clip (or what
// holds it), near the middle and near each corner and side; a click beyond a
// side, inside the upright box round the quadrilateral, misses (inside a
// clip edited in place, and inside the ball at its tween's in-between, it
// used to be projected as if the clip holding it stood at the root, the
// in-between's matrix left out).
TEST(NestedClipsIn3DSelection, AClickHitsInsideTheTurnedOutlineProjectedInTheRootsSpace)
{
    SelectionsOnStage on;
    int checked = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Named(c));
        Scene scene(c.where, c.onStage);
        ASSERT_TRUE(scene.ready);
        checked += ClicksByTheQuad(scene.inView.view, scene.found, scene.Quad(),
                                   [&](const SPOINT& p) { return scene.Edited(p); });
    }
    EXPECT_EQ(checked, 10 * 13);
}

} // namespace nestedclipsin3dselection

namespace nestedclipsin3dselection {

// Motion's ball (placed flat at its keyframe) and box (placed in 3D), their
// motion tweens made 3D (turned 60 degrees about y towards the span's end),
// in a view the renderer draws (the live stage drawing no views), at
// in-betweens: a click hits the key inside the quadrilateral the
// in-between's placement shows of it, and misses beyond its sides. Each
// keeps its own placement.
TEST(NestedClipsIn3DSelection, AKeyAtA3DMotionInBetweenIsHitInsideTheOutlineItsSpanTurnsIt)
{
    SelectionsOnStage on;
    int checked = 0;
    for (const char* name : {"Ball", "Box"}) {
        SCOPED_TRACE(name);
        projectedcornerstest::ViewsOff off(true);
        livestagetest::ExampleOnView<View> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        View& view = inView.view;
        view.DeselectAll();
        CPicFrame* span = nullptr;
        CPicObj* key = livestagetest::KeyOn(view.PageObj(), name, &span);
        ASSERT_TRUE(key && key->IsPicSymbol() && span);
        livestagetest::ShowOnly(view.PageObj(), name);
        ASSERT_TRUE(livestagetest::TurnedIn3D(span, 0, 60, 0));
        for (const int frame : {3, 5, 8}) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            view.InvalidateBufferRect(nullptr);
            EXPECT_TRUE(view.UpdateBuffer());
            MATRIX ownBefore;
            key->GetMatrix(&ownBefore);
            Matrix3D own3D;
            key->GetMatrix3D(&own3D);
            ASSERT_TRUE(key->GetStagePlayer() && !key->GetStagePlayer()->PagesOnStage());
            livestagetest::InBetweenIn3D at;
            ASSERT_TRUE(livestagetest::PlacedInBetweenIn3D(span, static_cast<CPicSymbol*>(key), frame, at));
            CSketchDoc& doc = inView.example.doc;
            std::vector<SPOINT> q;
            for (const SPOINT& c : {SPOINT{at.contents.xmin, at.contents.ymin}, SPOINT{at.contents.xmax, at.contents.ymin},
                                    SPOINT{at.contents.xmax, at.contents.ymax}, SPOINT{at.contents.xmin, at.contents.ymax}}) {
                double box[4];
                livestagetest::ProjectedByHand(doc, doc.GetViewAngle3D(), doc.GetVanishingPoint(),
                                               SRECT{c.x, c.x, c.y, c.y}, at.flat, *at.m, box);
                q.push_back(
                    SPOINT{static_cast<SCOORD>(std::lround(box[0])), static_cast<SCOORD>(std::lround(box[2]))});
            }
            checked += ClicksByTheQuad(view, key, q, [](const SPOINT& p) { return p; }, false);
            MATRIX ownAfter;
            key->GetMatrix(&ownAfter);
            EXPECT_TRUE(ownAfter.tx == ownBefore.tx && ownAfter.ty == ownBefore.ty && ownAfter.a == ownBefore.a);
            EXPECT_TRUE(livestagetest::Has3DMatrix(key, own3D)) << "clicked, it keeps its own 3D placement";
        }
    }
    EXPECT_EQ(checked, 2 * 3 * 13);
}

} // namespace nestedclipsin3dselection
