// The path of a motion tween span on the stage: the destination of the
// curve tools, hit, selected, deselected and deleted like an object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/FMatrix.h"
#include "MotionPathStage.h"

namespace {

using namespace sketchviewtest;

TEST(SketchViewMotionPath, TheCurveToolsEditThePathAndTheArrowSelectsIt)
{
    MotionPathStage s;
    ASSERT_TRUE(s.created);
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(s.view.DestParent(false, true), path);
    EXPECT_EQ(s.view.DestParent(false, false), s.key);
    EXPECT_EQ(s.view.DestShape(false, true), &path->shape);

    // Halfway along the path.
    SPOINT centre{0, 0};
    s.clip->GetCenter(&centre);
    CSketchViewTarget target;
    target.point = SPOINT{centre.x + 2000, centre.y + 1000};
    ASSERT_TRUE(s.view.FindTarget(&target));
    EXPECT_TRUE(target.onMotionPath);
    EXPECT_EQ(target.obj, path);

    EXPECT_FALSE(s.view.HasSelection(CSketchView::kSelMotionPath, false));
    path->Select(true, false);
    EXPECT_TRUE(s.view.HasSelection(CSketchView::kSelMotionPath, false));
    EXPECT_TRUE(s.view.HasSelection(CSketchView::kSelShapeOrDrawing, false));
    s.view.SelectAll(false, false, true, nullptr, false);
    EXPECT_FALSE(path->IsSelected());

    // Deleting a selected path leaves the target at its start.
    path->Select(true, false);
    s.view.DeleteSelection(false);
    EXPECT_FALSE(s.key->HasAMotionPath());
}

TEST(SketchViewMotionPath, AMarqueeSelectsThePathAndItCountsAsAnObject)
{
    MotionPathStage s;
    ASSERT_TRUE(s.created);
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    CPicBounds b;
    path->GetBounds(&b);
    SRECT around = b.m_rect;
    RectInset(-200, &around);
    // The path is taken when nothing else of its frame was, or when paths
    // are kept.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        s.view.SelectAll(false, false, true, nullptr, false);
        PATH marquee;
        PathMakeRect(&marquee, &around);
        s.view.SelectArea(&marquee, false, false, keep);
        PathFree(&marquee);
        EXPECT_EQ(path->IsSelected(), keep || !s.clip->IsSelected());
    }
    // The path alone is the single selected object when paths count.
    s.view.SelectAll(false, false, true, nullptr, false);
    path->Select(true, false);
    EXPECT_EQ(s.view.GetSingleSelectedObject(true), path);
    EXPECT_EQ(s.view.GetSingleSelectedObject(false), nullptr);
    // It is listed with the selected objects: no symbol to swap.
    const std::vector<CPicObj*> listed = s.view.GetSelectedObjects();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], path);
    EXPECT_FALSE(s.view.CanSwapSymbol());
    s.clip->Select(true, false);
    EXPECT_EQ(s.view.GetSingleSelectedObject(true), nullptr);
    // The pair parts: the object stays selected, the path does not.
    s.view.DeselectMotionTweenPairs();
    EXPECT_FALSE(path->IsSelected());
    EXPECT_TRUE(s.clip->IsSelected());
}

TEST(SketchViewMotionPath, DeletingTheTargetTakesThePathShapeAlong)
{
    MotionPathStage s;
    ASSERT_NE(s.key->GetMotionPathShape(), nullptr);
    s.clip->Select(true, false);
    s.view.DeleteSelection(false);
    EXPECT_EQ(s.key->GetMotionPathShape(), nullptr);
    EXPECT_EQ(s.key->GetFirstChild(), nullptr);
}

TEST(SketchViewMotionPath, ASelectedPathMovesWithItsTween)
{
    MotionPathStage s;
    ASSERT_TRUE(s.created);
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    const SPOINT start = s.key->GetFramePositionMarker(0);
    const SPOINT end = s.key->GetFramePositionMarker(19);
    // The path alone, as a tap on it leaves the selection: a selected
    // target would move the whole tween as well.
    s.view.SelectAll(false, false, true, nullptr, false);
    path->Select(true, false);
    const SPOINT pivot{5000, 5000};
    path->SetCenter(&pivot);
    SRECT bounds;
    s.view.SelectionBounds(&bounds, false);
    EXPECT_FALSE(RectIsEmpty(&bounds));
    MATRIX move{fixed1, 0, 0, fixed1, 200, -100};
    s.view.TransformSelection(&move, false, false, false, true, true, false, nullptr, nullptr);
    s.key->CalcMotionObjectBetween(0, -1);
    const SPOINT movedStart = s.key->GetFramePositionMarker(0);
    const SPOINT movedEnd = s.key->GetFramePositionMarker(19);
    EXPECT_NEAR(movedStart.x, start.x + 200, 2);
    EXPECT_NEAR(movedStart.y, start.y - 100, 2);
    EXPECT_NEAR(movedEnd.x, end.x + 200, 2);
    EXPECT_NEAR(movedEnd.y, end.y - 100, 2);
    // The path's own transformation point went along.
    SPOINT movedPivot{0, 0};
    path->GetCenter(&movedPivot);
    EXPECT_EQ(movedPivot.x, pivot.x + 200);
    EXPECT_EQ(movedPivot.y, pivot.y - 100);
    // One step takes it back.
    s.d.scene.Undo();
    s.key->CalcMotionObjectBetween(0, -1);
    EXPECT_NEAR(s.key->GetFramePositionMarker(19).x, end.x, 2);
}

// A target asked again elsewhere tells of the new point only: off the
// path it is no longer on it.
TEST(SketchViewMotionPath, ATargetAskedAgainForgetsThePath)
{
    MotionPathStage s;
    ASSERT_TRUE(s.created);
    SPOINT centre{0, 0};
    s.clip->GetCenter(&centre);
    CSketchViewTarget target;
    target.point = SPOINT{centre.x + 2000, centre.y + 1000};
    ASSERT_TRUE(s.view.FindTarget(&target));
    ASSERT_TRUE(target.onMotionPath);
    ASSERT_NE(target.shapeObj, nullptr);
    target.point = SPOINT{centre.x + 2000, centre.y + 9000};
    s.view.FindTarget(&target);
    EXPECT_FALSE(target.onMotionPath);
    EXPECT_EQ(target.shapeObj, nullptr);
    EXPECT_EQ(target.obj, nullptr);
}

} // namespace

namespace {

// The anchors and handles of the motion's path points (pixels).
std::vector<double> MotionPathValues(CPicFrame* key)
{
    std::vector<double> out;
    KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
    for (unsigned i = 0; motion && i < motion->GetTotalPathBezierPoints(); ++i) {
        double v[6] = {};
        motion->Get2DBezierPointData(i, v[0], v[1], v[2], v[3], v[4], v[5]);
        out.insert(out.end(), v, v + 6);
    }
    return out;
}

bool SameValues(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 0.05)
            return false;
    return true;
}

// The stage with the path bent through a position keyframe halfway.
void BendThePath(MotionPathStage& s, bool smoothly = true)
{
    s.d.content->SetCurrentFrame(10);
    MATRIX up{fixed1, 0, 0, fixed1, 0, -1600};
    s.d.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
    s.clip->Transform(&up);
    s.d.scene.EndTransaction();
    s.key->CalcMotionObjectBetween(0, -1);
    // A smooth bend: the middle point's handles pulled out along x (else
    // a corner).
    KestoMotion::CKestoAnimationCore* motion = s.key->GetAnimationCore();
    double v[6] = {};
    motion->Get2DBezierPointData(1, v[0], v[1], v[2], v[3], v[4], v[5]);
    if (smoothly)
        motion->Set2DBezierPointData(1, v[2] - 60, v[3], v[2], v[3], v[2] + 60, v[3]);
    s.key->CalcMotionObjectBetween(0, -1);
    s.key->UpdateMotionPathFromMotionObject(true, false);
}

} // namespace

TEST(SketchViewMotionPath, CurveCommandsRefitASelectedPathInOneStep)
{
    const struct {
        const char* undo;
        void (*command)(CSketchView&);
        bool smoothBend; // a corner to smooth, or curves to straighten and join
    } cases[] = {
        {"Undo Smooth", [](CSketchView& v) { v.SmoothCurves(100, 0, 360); }, false},
        {"Undo Straighten", [](CSketchView& v) { v.StraightenCurves(100); }, true},
        {"Undo Optimize Curves", [](CSketchView& v) { v.OptimizeCurves(100, nullptr, nullptr, false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.undo);
        MotionPathStage s;
        ASSERT_TRUE(s.created);
        BendThePath(s, c.smoothBend);
        CMotionPathShape* path = s.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        const std::vector<double> before = MotionPathValues(s.key);
        ASSERT_EQ(before.size(), 18u);
        s.view.SelectAll(false, false, true, nullptr, false);
        path->Select(true, false);
        c.command(s.view);
        const std::vector<double> after = MotionPathValues(s.key);
        EXPECT_FALSE(SameValues(before, after));
        CString text;
        ASSERT_TRUE(s.view.CanEditUndo(text));
        EXPECT_EQ(text.ToUtf8(), c.undo);
        s.view.HandleEditUndo();
        EXPECT_TRUE(SameValues(MotionPathValues(s.key), before));
    }
    // Nothing selected: the path is left alone.
    MotionPathStage s;
    BendThePath(s, false);
    const std::vector<double> before = MotionPathValues(s.key);
    s.view.SelectAll(false, false, true, nullptr, false);
    s.view.SmoothCurves(100, 0, 360);
    EXPECT_TRUE(SameValues(MotionPathValues(s.key), before));
}

TEST(SketchViewMotionPath, ADistortedPathKeepsItsStartOnTheTarget)
{
    MotionPathStage s;
    ASSERT_TRUE(s.created);
    BendThePath(s);
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    const std::vector<double> before = MotionPathValues(s.key);
    s.view.SelectAll(false, false, true, nullptr, false);
    path->Select(true, false);
    // Stretched to one and a half times its width about the stage origin,
    // with some perspective: the start moves too.
    FMATRIX map{1.5, 0, 0, 1, 300, 200, 0.00001, 0};
    MATRIX ownBefore;
    s.clip->GetMatrix(&ownBefore);
    s.view.DistortSelection(&map);
    s.key->CalcMotionObjectBetween(0, -1);
    EXPECT_FALSE(SameValues(MotionPathValues(s.key), before));
    // The target went to the path's new start, and the path starts on it.
    MATRIX own;
    s.clip->GetMatrix(&own);
    EXPECT_NE(own.tx, ownBefore.tx);
    SPOINT centre{0, 0};
    s.clip->GetCenter(&centre);
    const SPOINT start = s.key->GetFramePositionMarker(0);
    EXPECT_NEAR(start.x, centre.x, 20);
    EXPECT_NEAR(start.y, centre.y, 20);
    s.key->UpdateMotionPathFromMotionObject(true, false);
    SPOINT anchor{0, 0};
    int index = 0;
    ASSERT_TRUE(s.key->GetMotionPathShape()->shape.bezierList->FindStartAnchor(&anchor, index));
    EXPECT_NEAR(anchor.x, centre.x, 20);
    EXPECT_NEAR(anchor.y, centre.y, 20);
    CString text;
    ASSERT_TRUE(s.view.CanEditUndo(text));
    s.view.HandleEditUndo();
    EXPECT_TRUE(SameValues(MotionPathValues(s.key), before));
    s.clip->GetMatrix(&own);
    EXPECT_EQ(own.tx, ownBefore.tx);
}

// The menu's curve commands and Distort are open to a selected path; the
// fill commands are not. The quick Smooth and Straighten rework the path
// and refit the tween, one step each that Undo takes back; with only the
// target selected they leave the path alone.
TEST(SketchViewMotionPath, TheMenusQuickCurveCommandsAndDistortReachASelectedPath)
{
    const struct {
        const char* name;
        bool straighten;
        bool smoothBend;
    } cases[] = {
        {"Smooth", false, false},
        {"Straighten", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionPathStage s;
        ASSERT_TRUE(s.created);
        BendThePath(s, c.smoothBend);
        CMotionPathShape* path = s.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        const std::vector<double> before = MotionPathValues(s.key);
        const auto press = [&] {
            if (c.straighten)
                s.view.OnStraighten();
            else
                s.view.OnSmooth();
        };

        // The target alone: the quick commands leave its path as it is.
        s.view.SelectAll(false, false, true, nullptr, false);
        s.clip->Select(true, false);
        press();
        EXPECT_TRUE(SameValues(MotionPathValues(s.key), before));
        s.view.SelectAll(false, false, true, nullptr, false);

        path->Select(true, false);
        EXPECT_TRUE(s.view.CanModifyShapeSelection(true, false));
        EXPECT_TRUE(s.view.CanModifyShapeSelection(true, true));
        EXPECT_FALSE(s.view.CanModifyShapeSelection(false, false));
        bool checked = true;
        EXPECT_TRUE(s.view.CanDistortSelection(&checked));
        EXPECT_FALSE(checked);
        EXPECT_FALSE(s.view.CanEnvelopeSelection(nullptr));
        // Distort's mode holds for the path alone.
        s.view.SetMode(7);
        s.view.OnDistort();
        s.view.UpdateHandles();
        EXPECT_EQ(s.view.GetMode(), 8);
        EXPECT_TRUE(s.view.CanDistortSelection(&checked));
        EXPECT_TRUE(checked);
        s.view.OnDistort();
        EXPECT_EQ(s.view.GetMode(), 7);

        // Pressed until it changes the path (it grows stronger each time).
        CString first;
        const bool undoable = s.view.CanEditUndo(first);
        int presses = 0;
        while (presses < 3 && SameValues(MotionPathValues(s.key), before)) {
            press();
            ++presses;
        }
        const std::vector<double> after = MotionPathValues(s.key);
        ASSERT_FALSE(SameValues(after, before)) << presses;
        // The path starts where it did, on the target.
        ASSERT_GE(after.size(), 6u);
        EXPECT_NEAR(after[2], before[2], 0.05);
        EXPECT_NEAR(after[3], before[3], 0.05);
        CString text;
        ASSERT_TRUE(s.view.CanEditUndo(text));
        EXPECT_EQ(text.ToUtf8(), std::string("Undo ") + c.name);
        for (int i = 0; i < presses; ++i)
            s.view.HandleEditUndo();
        EXPECT_TRUE(SameValues(MotionPathValues(s.key), before));
        EXPECT_EQ(s.view.CanEditUndo(text), undoable);
        EXPECT_EQ(text.ToUtf8(), first.ToUtf8());
    }
}
