// The arrow on a motion tween's unselected path: a corner drag moves the
// path point under it (the start takes the tweened object along), an edge
// drag bends the curve under it; each drag is one "Reshape" step that
// undoes to the tween as it was and redoes. A double click on it changes
// nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/ShapeReshaper.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"

namespace {

using namespace tooltest;

// A clip tweened over ten frames; `moves` are (frame, dx, dy) stage moves
// of the clip, each making a position keyframe. The view shows frame 5,
// where the path is hit before the clip.
struct MotionReshapeScene {
    ToolFixture f;
    CPicFrame* key = nullptr;
    CPicSymbol* clip = nullptr;

    explicit MotionReshapeScene(const std::vector<std::array<int, 3>>& moves)
    {
        f.layer->SetCurrent();
        key = f.layer->FindFrame(0);
        clip = new CPicSymbol(false);
        MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
        clip->SetMatrix(&at);
        key->AddChild(clip, CPicObj::kLast);
        int last = 0;
        CFrameSelection selection;
        EXPECT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
        for (const auto& m : moves) {
            f.doc.content->SetCurrentFrame(m[0]);
            f.doc.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
            MATRIX move{fixed1, 0, 0, fixed1, m[1], m[2]};
            clip->Transform(&move);
            f.doc.scene.EndTransaction();
        }
        key->CalcMotionObjectBetween(0, -1);
        f.view->SetActiveFrame(5);
        f.doc.content->SetCurrentFrame(5);
    }

    SPOINT Marker(unsigned frame)
    {
        key->CalcMotionObjectBetween(0, -1);
        return key->GetFramePositionMarker(frame);
    }
    std::vector<SPOINT> Markers()
    {
        std::vector<SPOINT> out;
        for (unsigned i = 0; i < 10; ++i)
            out.push_back(Marker(i));
        return out;
    }
    unsigned PathPoints() { return key->GetAnimationCore()->GetTotalPathBezierPoints(); }
    SPOINT Start() { return Marker(0); }

    // A drag of the tool (the arrow for null) from `from` by `by` in four
    // updates.
    void Drag(SPOINT from, SPOINT by, TOOL* tool = nullptr)
    {
        if (!tool)
            tool = f.Manager()->Gesture();
        tool->DragStarted(f.view.get(), from, from, 0, 0, 0);
        SPOINT previous = from;
        for (int k = 1; k <= 4; ++k) {
            const SPOINT p{from.x + by.x * k / 4, from.y + by.y * k / 4};
            tool->DragUpdate(f.view.get(), p, previous, from, 0, 0, 0);
            previous = p;
        }
        tool->DragFinished(f.view.get(), previous, from, 0, 0, 0);
    }
    // The reshape steps the drags left.
    int ReshapeSteps()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(f.doc.doc).GetUndoDescriptors(undo, redo, out);
        int n = 0;
        for (const TransactionDescriptor& d : undo)
            n += d.GetEditType() == ReshapeDragGesture::kEditReshape;
        return n;
    }
};

void ExpectMarkersNear(const std::vector<SPOINT>& got, const std::vector<SPOINT>& want, int reach)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR(got[i].x, want[i].x, reach);
        EXPECT_NEAR(got[i].y, want[i].y, reach);
    }
}

// Whether the path's edges are exactly its curves' pieces (no edge of an
// old curve left behind).
void ExpectEdgesAreTheCurves(CMotionPathShape* path)
{
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->shape.bezierList, nullptr);
    long pieces = 0;
    for (CBezierCurveDef* def : path->shape.bezierList->curves)
        if (PATH* p = def ? def->GetPath() : nullptr)
            pieces += PathNCurves(p);
    long edges = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &path->shape.qtree, 0, nullptr);
    while (ShapeEdgeIterNext(&iter))
        ++edges;
    EXPECT_EQ(edges, pieces);
}

// A corner drag on the path's end or start: the point moves by the drag,
// the rest of the path stays; the start takes the clip along.
TEST(ArrowMotionPathReshape, ACornerDragMovesThePathPointAndTheStartTakesTheClipAlong)
{
    struct Case {
        const char* name;
        unsigned frame;   // the frame whose path point is grabbed
    };
    for (const Case& c : {Case{"end", 9}, Case{"start", 0}}) {
        SCOPED_TRACE(c.name);
        MotionReshapeScene s({{9, 4000, 2000}});
        const std::vector<SPOINT> before = s.Markers();
        const SPOINT grab = before[c.frame];
        const SPOINT by{600, -400};
        s.Drag(grab, by);
        const std::vector<SPOINT> after = s.Markers();
        EXPECT_EQ(s.PathPoints(), 2u);
        const unsigned still = c.frame == 0 ? 9 : 0;
        EXPECT_NEAR(after[still].x, before[still].x, 2);
        EXPECT_NEAR(after[still].y, before[still].y, 2);
        EXPECT_NEAR(after[c.frame].x, grab.x + by.x, 2);
        EXPECT_NEAR(after[c.frame].y, grab.y + by.y, 2);
        if (c.frame == 0) {
            SPOINT centre{0, 0};
            s.clip->GetCenter(&centre);
            EXPECT_NEAR(centre.x, grab.x + by.x, 2);
            EXPECT_NEAR(centre.y, grab.y + by.y, 2);
        }
        EXPECT_EQ(s.ReshapeSteps(), 1);
        EXPECT_EQ(s.f.Manager()->Gesture()->motionPathShape, nullptr);
        ExpectEdgesAreTheCurves(s.key->GetMotionPathShape());

        HistoryOf(s.f.doc.doc).Undo();
        ExpectMarkersNear(s.Markers(), before, 1);
        HistoryOf(s.f.doc.doc).Redo();
        ExpectMarkersNear(s.Markers(), after, 1);
    }
}

// An edge drag bends the curve under the press; the path's ends and the
// clip stay. The free transform tool hands the press to the arrow alike.
TEST(ArrowMotionPathReshape, AnEdgeDragBendsThePathBetweenItsEnds)
{
    for (const bool freeTransform : {false, true}) {
        SCOPED_TRACE(freeTransform ? "free transform" : "arrow");
        MotionReshapeScene s({{9, 4000, 2000}});
        const std::vector<SPOINT> before = s.Markers();
        const SPOINT middle{(before[0].x + before[9].x) / 2, (before[0].y + before[9].y) / 2};
        s.Drag(middle, SPOINT{-500, 1000}, freeTransform ? static_cast<TOOL*>(s.f.Manager()->FreeXform()) : nullptr);
        const std::vector<SPOINT> after = s.Markers();
        EXPECT_EQ(s.ReshapeSteps(), 1);
        for (unsigned end : {0u, 9u}) {
            EXPECT_NEAR(after[end].x, before[end].x, 2);
            EXPECT_NEAR(after[end].y, before[end].y, 2);
        }
        // Away from the straight line between the ends, toward the drag.
        EXPECT_GT(after[5].y - before[5].y, 400);
        EXPECT_LT(after[5].x - before[5].x, -150);
        CMotionPathShape* path = s.key->GetMotionPathShape();
        ASSERT_NE(path, nullptr);
        ASSERT_NE(path->shape.bezierList, nullptr);
        EXPECT_FALSE(path->IsSelected());
        ExpectEdgesAreTheCurves(path);

        HistoryOf(s.f.doc.doc).Undo();
        ExpectMarkersNear(s.Markers(), before, 1);
        HistoryOf(s.f.doc.doc).Redo();
        ExpectMarkersNear(s.Markers(), after, 1);
    }
}

// On a path of two curves the grabbed curve alone bends; its corner, the
// ends and the other curve stay.
TEST(ArrowMotionPathReshape, OnAPathOfSeveralCurvesOnlyTheGrabbedOneBends)
{
    MotionReshapeScene s({{4, 4000, 0}, {9, 0, 4000}});
    const std::vector<SPOINT> before = s.Markers();
    ASSERT_GE(s.PathPoints(), 3u);
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    const long curves = path->shape.bezierList->GetNumCurves();
    ASSERT_GE(curves, 2);
    // The middle of the second leg (from the corner at frame 4 down).
    const SPOINT grab{before[4].x, (before[4].y + before[9].y) / 2};
    s.Drag(grab, SPOINT{800, 0});
    const std::vector<SPOINT> after = s.Markers();
    EXPECT_EQ(s.ReshapeSteps(), 1);
    for (unsigned i : {0u, 1u, 2u, 3u, 4u, 9u}) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR(after[i].x, before[i].x, 3);
        EXPECT_NEAR(after[i].y, before[i].y, 3);
    }
    EXPECT_GT(after[6].x - before[6].x, 300);
    ExpectEdgesAreTheCurves(s.key->GetMotionPathShape());

    HistoryOf(s.f.doc.doc).Undo();
    ExpectMarkersNear(s.Markers(), before, 1);
    EXPECT_EQ(s.key->GetMotionPathShape()->shape.bezierList->GetNumCurves(), curves);
    HistoryOf(s.f.doc.doc).Redo();
    ExpectMarkersNear(s.Markers(), after, 1);
}

// A curve of the path's shape that its run of curves does not reach
// cannot be reshaped: the drag stops at once and changes nothing.
TEST(ArrowMotionPathReshape, AGrabbedCurveOffThePathStopsTheDrag)
{
    MotionReshapeScene s({{9, 4000, 2000}});
    const std::vector<SPOINT> before = s.Markers();
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    CBezierCurveList* list = path->shape.bezierList;
    const SPOINT pts[4] = {{2000, 8000}, {2000, 8000}, {6000, 8000}, {6000, 8000}};
    auto* stray = new CBezierCurveDef;
    stray->SetNewCurveBCPS(pts);
    stray->lineStyle = list->GetCurveSegment(0)->lineStyle;
    stray->BuildPathFromBCP(nullptr, nullptr, 1, 16);
    list->InsertBezierCurveAt(stray, -1);
    BezierShapeAddPath(&path->shape, stray, list->GetNumCurves() - 1);
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(0, &path->shape, 0);
    ASSERT_EQ(list->GetNumCurves(), 2);

    GESTURE* arrow = s.f.Manager()->Gesture();
    const SPOINT press{4000, 8000}, to{4000, 8600};
    arrow->DragStarted(s.f.view.get(), press, press, 0, 0, 0);
    ASSERT_NE(dynamic_cast<ReshapeEdgeDragGesture*>(arrow->GetGesture()), nullptr);
    arrow->DragUpdate(s.f.view.get(), to, press, press, 0, 0, 0);
    EXPECT_EQ(arrow->GetGesture(), nullptr);
    EXPECT_FALSE(arrow->DragInProgress(s.f.view.get()));
    EXPECT_EQ(s.ReshapeSteps(), 0);
    ExpectMarkersNear(s.Markers(), before, 0);
}

// A curve of no length where the path ends (another tool's edit) is left
// out of the reshape and moves along with the end.
TEST(ArrowMotionPathReshape, ACurveOfNoLengthAtTheGrabbedCornerMovesAlong)
{
    MotionReshapeScene s({{9, 4000, 2000}});
    const std::vector<SPOINT> before = s.Markers();
    CMotionPathShape* path = s.key->GetMotionPathShape();
    ASSERT_NE(path, nullptr);
    CBezierCurveList* list = path->shape.bezierList;
    const SPOINT end = before[9];
    const SPOINT pts[4] = {end, end, end, end};
    auto* point = new CBezierCurveDef;
    point->SetNewCurveBCPS(pts);
    point->lineStyle = list->GetCurveSegment(0)->lineStyle;
    list->InsertBezierCurveAt(point, -1);
    std::vector<int32_t> order;
    ASSERT_TRUE(s.key->GetMotionPathCurvesInOrder(list, order, false));
    ASSERT_EQ(order.size(), 2u);

    const SPOINT by{-600, 600};
    s.Drag(end, by);
    const std::vector<SPOINT> after = s.Markers();
    EXPECT_EQ(s.ReshapeSteps(), 1);
    EXPECT_NEAR(after[9].x, end.x + by.x, 2);
    EXPECT_NEAR(after[9].y, end.y + by.y, 2);
    EXPECT_NEAR(after[0].x, before[0].x, 2);
    EXPECT_NEAR(after[0].y, before[0].y, 2);
    HistoryOf(s.f.doc.doc).Undo();
    ExpectMarkersNear(s.Markers(), before, 1);
}

// Made by another tool, a corner drag reshapes the path's own shape and
// the tween takes the reshaped path as its new one.
TEST(ArrowMotionPathReshape, WithoutTheArrowTheTweenTakesTheReshapedPath)
{
    MotionReshapeScene s({{9, 4000, 2000}});
    const std::vector<SPOINT> before = s.Markers();
    CSketchViewTarget target;
    target.point = before[9];
    s.f.view->FindTarget(&target);
    ASSERT_TRUE(target.onMotionPath);
    ASSERT_NE(target.vertex, nullptr);
    MATRIX identity;
    MatrixIdentity(&identity);
    ReshapeVertexDragGesture drag(nullptr, s.f.view.get(), target, identity, s.key);
    const SPOINT grab = before[9], by{-1000, 800};
    const SPOINT mid{grab.x + by.x / 2, grab.y + by.y / 2}, end{grab.x + by.x, grab.y + by.y};
    drag.DragUpdate(mid, grab, grab, 0, 0, 0);
    drag.DragUpdate(end, mid, grab, 0, 0, 0);
    drag.DragFinished(end, grab, 0, 0, 0);
    EXPECT_FALSE(drag.WasDragAbortedInternally());
    const std::vector<SPOINT> after = s.Markers();
    EXPECT_EQ(s.ReshapeSteps(), 1);
    EXPECT_NEAR(after[0].x, before[0].x, 2);
    EXPECT_NEAR(after[0].y, before[0].y, 2);
    EXPECT_NEAR(after[9].x, end.x, 2);
    EXPECT_NEAR(after[9].y, end.y, 2);
    HistoryOf(s.f.doc.doc).Undo();
    ExpectMarkersNear(s.Markers(), before, 1);
}

// The cursor over the path tells what a press would do; Option on its edge
// reshapes the edge (no corner is put on a motion path).
TEST(ArrowMotionPathReshape, TheCursorAndOptionOnThePath)
{
    MotionReshapeScene s({{9, 4000, 2000}});
    const SPOINT end = s.Marker(9), start = s.Marker(0);
    const SPOINT middle{(start.x + end.x) / 2, (start.y + end.y) / 2};
    GESTURE* arrow = s.f.Manager()->Gesture();
    struct Case {
        SPOINT point;
        unsigned cursor;
    };
    for (const Case& c : {Case{middle, GESTURE::kCursorReshape}, Case{end, GESTURE::kCursorReshapeCorner}}) {
        SPOINT p = c.point;
        EXPECT_TRUE(arrow->SetCursor(s.f.view.get(), &p));
        EXPECT_EQ(GetAppResourceManager().GetShown().id, c.cursor);
    }
    arrow->DragStarted(s.f.view.get(), middle, middle, 1, 0, 0);
    EXPECT_NE(dynamic_cast<ReshapeEdgeDragGesture*>(arrow->GetGesture()), nullptr);
    arrow->DragAborted(s.f.view.get(), middle, middle, 1, 0, 0);
    EXPECT_EQ(s.ReshapeSteps(), 0);

    // A selected path moves whole.
    arrow->Tap(s.f.view.get(), middle, 0, 0, 0);
    ASSERT_TRUE(s.key->GetMotionPathShape()->IsSelected());
    SPOINT p = middle;
    EXPECT_TRUE(arrow->SetCursor(s.f.view.get(), &p));
    EXPECT_EQ(GetAppResourceManager().GetShown().id, GESTURE::kCursorSelectMove);
}

// A double click on the path, at a point or on an edge between, changes
// nothing: the document is left unmodified, with no step to undo, the path
// as it was and no level entered.
TEST(ArrowMotionPathReshape, ADoubleClickOnThePathChangesNothing)
{
    MotionReshapeScene s({{9, 4000, 2000}});
    const SPOINT end = s.Marker(9), start = s.Marker(0);
    const SPOINT middle{(start.x + end.x) / 2, (start.y + end.y) / 2};
    GESTURE* arrow = s.f.Manager()->Gesture();
    const auto steps = [&s] {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        HistoryOf(s.f.doc.doc).GetUndoDescriptors(undo, redo, out);
        return undo.size();
    };
    for (const bool selected : {false, true}) {
        if (selected)
            arrow->Tap(s.f.view.get(), middle, 0, 0, 0);
        ASSERT_EQ(s.key->GetMotionPathShape()->IsSelected(), selected);
        for (const SPOINT at : {end, middle, start}) {
            SCOPED_TRACE(std::to_string(selected) + ": " + std::to_string(at.x) + ", " + std::to_string(at.y));
            s.f.doc.doc.SetModifiedFlag(false);
            const size_t before = steps();
            const std::vector<SPOINT> markers = s.Markers();
            EXPECT_EQ(arrow->DoLButtonDblClk(s.f.view.get(), at, false, false, false, false), 1);
            EXPECT_FALSE(s.f.doc.doc.IsModified());
            EXPECT_EQ(steps(), before);
            ExpectMarkersNear(s.Markers(), markers, 0);
            EXPECT_FALSE(s.f.view->InGroup());
            EXPECT_EQ(s.key->GetMotionPathShape()->IsSelected(), selected);
        }
    }
}

} // namespace
