// Smooth, Straighten and Optimize Curves on the stage's selection: the quick
// refit's repeats, what each command reaches, one undo step each, and
// Optimize undoing itself when it would add curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "DrawingTools/GESTURE.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// A black polyline (twips) added to a shape.
void CurveCmdPolyline(SHAPE* shape, const std::vector<SPOINT>& twips)
{
    // The line style has to be registered with this shape first, because ShapeAddPath takes the
    // index that ShapeFindLine returns and not the style itself.
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000u;
    const uint16_t index = ShapeFindLine(shape, &line);
    PATH path;
    for (const SPOINT& p : twips)
        PathAddPoint(&path, &p, 0, 0, 0);
    ASSERT_EQ(ShapeAddPath(shape, &path, index, 0, 0), 0);
    ShapeSimplify(shape);
}

// A wobbly rectangle outline drawn by hand, steps of 50 twips.
std::vector<SPOINT> CurveCmdHandRectangle(SCOORD x, SCOORD y, SCOORD w, SCOORD h)
{
    // The start corner is listed again as the fifth entry, so corners[side + 1] stays in range for
    // the last side and the outline closes.
    const SPOINT corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    std::vector<SPOINT> out;
    int k = 0;
    for (int side = 0; side < 4; ++side) {
        const SPOINT a = corners[side], b = corners[side + 1];
        // The longer of the two differences is the side's length, as one of them is zero here. A
        // 2000 by 1000 rectangle gets 40 + 20 + 40 + 20 = 120 steps, and a side shorter than 50
        // would get none.
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 50;
        for (int j = 0; j < steps; ++j, ++k) {
            // The offset cycles through -4, 0 and 4 as k runs on across the sides. Corners (j ==
            // 0) stay exact, so the four sides still meet where a refit should find them. The
            // offset goes across the side: to y on horizontal sides, to x on vertical ones.
            const int wobble = j == 0 ? 0 : 4 * ((k % 3) - 1);
            SPOINT p{a.x + (b.x - a.x) * j / steps, a.y + (b.y - a.y) * j / steps};
            (a.y == b.y ? p.y : p.x) += wobble;
            out.push_back(p);
        }
    }
    // Ending on the exact start point closes the outline: 121 points and 120 segments for the 2000
    // by 1000 case.
    out.push_back(corners[0]);
    return out;
}

std::vector<CURVE> CurveCmdCurves(SHAPE* shape)
{
    // The curves are copied out by value, so a list taken before a command can still be compared
    // after the command or an undo has rebuilt the edges.
    std::vector<CURVE> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e->curve);
    return out;
}

// The same curves, in any order (an undo rebuilds the shape's tree).
bool CurveCmdSame(std::vector<CURVE> a, std::vector<CURVE> b)
{
    // Equal sizes are required first, as the loop below indexes b by a's length.
    if (a.size() != b.size())
        return false;
    // The order covers both anchors and the control point, in that sequence. A curve stored with
    // its ends swapped therefore has another key and does not count as the same.
    auto key = [](const CURVE& c) {
        return std::tuple(c.anchor1.x, c.anchor1.y, c.control.x, c.control.y, c.anchor2.x, c.anchor2.y);
    };
    auto less = [&](const CURVE& x, const CURVE& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    for (size_t i = 0; i < a.size(); ++i)
        if (!CurveEqual(&a[i], &b[i]))
            return false;
    return true;
}

// A keyframe drawing with a hand-drawn rectangle and a wavy stroke, all
// selected; beside them two drawing objects holding hand-drawn rectangles,
// the first selected.
struct CurveCmdScene {
    // Members are initialised in this order and depend on it: the layer comes from the document
    // and the frame from the layer. The view is declared last, so it is destroyed before the
    // document it shows.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicShape* chosen = new CPicShape(false);
    CPicShape* other = new CPicShape(false);
    TestSketchView view;
    CurveCmdScene()
    {
        layer->SetCurrent();
        CurveCmdPolyline(&frame->shape, CurveCmdHandRectangle(0, 0, 2000, 1000));
        // The wave has 76 points with y between 2700 and 3300, well below the rectangle's 0 to
        // 1000, so the two strokes in the frame's shape never touch or split each other.
        std::vector<SPOINT> wave;
        for (int x = 0; x <= 3000; x += 40)
            wave.push_back({x, static_cast<SCOORD>(3000 + std::lround(300 * std::sin(x / 400.0)))});
        CurveCmdPolyline(&frame->shape, wave);
        // Selection is set after both strokes are in, since it has to reach the edges of the
        // rectangle and of the wave.
        ShapeSelectAll(&frame->shape, 1);
        for (CPicShape* drawing : {chosen, other}) {
            drawing->SetObjectBits(CPicShape::kDrawingObject);
            // Both objects hold the same rectangle at the same place. They keep separate shapes,
            // so their edges do not merge, and a difference after a command comes from the
            // selection alone.
            CurveCmdPolyline(&drawing->shape, CurveCmdHandRectangle(0, 5000, 2000, 1000));
            frame->AddChild(drawing, CPicObj::kLast);
        }
        chosen->Select(true, true);
        for (CPicShape* object : {static_cast<CPicShape*>(frame), chosen, other}) {
            SRECT changed;
            ShapeCalcUpdate(&object->shape, &changed);
        }
        view.SetPage(&d.scene);
    }
};

TEST(SketchViewCurveCommands, QuickRefitGrowsWithRepeatsAndRestartsAfterOtherEdits)
{
    CurveCmdScene s;
    const int32_t frameEdges = s.frame->shape.nEdges;
    const std::vector<CURVE> untouched = CurveCmdCurves(&s.other->shape);
    CString text;
    struct Press {
        void (CSketchView::*command)();
        int repeat;
        const char* undo;
    };
    // The old and new entry points share one count: OldSmooth after two OnSmooth presses gives 2,
    // and the next OnSmooth gives 3. Changing from Smooth to Straighten starts the count at 0
    // again.
    const Press presses[] = {
        {&CSketchView::OnSmooth, 0, "Undo Smooth"},     {&CSketchView::OnSmooth, 1, "Undo Smooth"},
        {&CSketchView::OldSmooth, 2, "Undo Smooth"},    {&CSketchView::OnSmooth, 3, "Undo Smooth"},
        {&CSketchView::OnStraighten, 0, "Undo Straighten"}, {&CSketchView::OldStraighten, 1, "Undo Straighten"},
    };
    int steps = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE(steps);
        (s.view.*p.command)();
        ++steps;
        EXPECT_EQ(s.view.RefitRepeat(), p.repeat);
        // CanEditUndo also fills in the text compared next, so the test stops here when there is
        // nothing to undo.
        ASSERT_TRUE(s.view.CanEditUndo(text));
        EXPECT_EQ(text.ToUtf8(), p.undo);
    }
    // The frame's rectangle has four sides now; the selected drawing object
    // was refitted whole, the other left alone.
    EXPECT_LT(s.frame->shape.nEdges, frameEdges / 4);
    // The rectangle starts with about 120 short segments, and the repeated refits bring it down to
    // one edge per side.
    EXPECT_EQ(s.chosen->shape.nEdges, 4);
    EXPECT_TRUE(CurveCmdSame(CurveCmdCurves(&s.other->shape), untouched));

    // Another edit in between (here an undo) starts again at 0.
    s.view.HandleEditUndo();
    // The undo took one step away and this press adds one, so the list again holds as many steps
    // as the loop counted, and the undo loop below can still use that number.
    s.view.OnStraighten();
    EXPECT_EQ(s.view.RefitRepeat(), 0);

    // One step each: undoing every press gives back the drawing.
    for (int i = 0; i < steps; ++i)
        s.view.HandleEditUndo();
    // The edge counts are compared with the state before the first press. The frame must match
    // exactly, while for the selected object it is enough that it has more than its four refitted
    // sides.
    EXPECT_EQ(s.frame->shape.nEdges, frameEdges);
    EXPECT_GT(s.chosen->shape.nEdges, 4);
}

TEST(SketchViewCurveCommands, DialogCommandsAreOneStepEach)
{
    struct Case {
        const char* undo;
        void (*run)(CSketchView&);
        bool changes;   // the polylines are straight already
    };
    // Straighten leaves these curves as they are and must still record a named undo step. Optimize
    // is called with null totals, so a caller that does not want the counts may leave them out.
    const Case cases[] = {
        {"Undo Smooth", [](CSketchView& v) { v.SmoothCurves(100, 0, 360); }, true},
        {"Undo Straighten", [](CSketchView& v) { v.StraightenCurves(100); }, false},
        {"Undo Optimize Curves", [](CSketchView& v) { EXPECT_TRUE(v.OptimizeCurves(100, nullptr, nullptr, true)); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.undo);
        // A new scene for each case starts with an empty undo list, which the check after the
        // single undo relies on.
        CurveCmdScene s;
        const std::vector<CURVE> frameBefore = CurveCmdCurves(&s.frame->shape);
        const std::vector<CURVE> chosenBefore = CurveCmdCurves(&s.chosen->shape);
        const std::vector<CURVE> otherBefore = CurveCmdCurves(&s.other->shape);
        c.run(s.view);
        CString text;
        ASSERT_TRUE(s.view.CanEditUndo(text));
        EXPECT_EQ(text.ToUtf8(), c.undo);
        // The frame's edges and the selected object must both change, or both stay, as the case
        // says. The unselected object is compared separately and must stay the same in all three
        // cases.
        EXPECT_EQ(CurveCmdSame(CurveCmdCurves(&s.frame->shape), frameBefore), !c.changes);
        EXPECT_EQ(CurveCmdSame(CurveCmdCurves(&s.chosen->shape), chosenBefore), !c.changes);
        EXPECT_TRUE(CurveCmdSame(CurveCmdCurves(&s.other->shape), otherBefore));
        s.view.HandleEditUndo();
        // Nothing may be left after one undo: the change to the frame and the change to the
        // drawing object belong to the same step.
        EXPECT_FALSE(s.view.CanEditUndo(text)) << text.ToUtf8();
        EXPECT_TRUE(CurveCmdSame(CurveCmdCurves(&s.frame->shape), frameBefore));
        EXPECT_TRUE(CurveCmdSame(CurveCmdCurves(&s.chosen->shape), chosenBefore));
    }
}

TEST(SketchViewCurveCommands, OptimizeUndoesItselfWhenItWouldAddCurves)
{
    // A single quadratic arch selected alone: the cubic fit gives two curves.
    CurveCmdScene s;
    // The scene comes with its object and the frame's edges selected. Both are cleared so that the
    // arch added below is the whole selection and the totals start from one curve.
    s.chosen->Select(false, true);
    ShapeSelectAll(&s.frame->shape, 0);
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000u;
    const uint16_t index = ShapeFindLine(&s.frame->shape, &line);
    PATH arch;
    const SPOINT a{0, 9000}, control{1000, 11000}, b{2000, 9000};
    PathAddPoint(&arch, &a, 0, 0, 0);
    // The middle point is passed with 1 where the anchors pass 0, which makes the path one
    // quadratic curve from a to b instead of two straight lines.
    PathAddPoint(&arch, &control, 1, 0, 0);
    PathAddPoint(&arch, &b, 0, 0, 0);
    // With styleSelectBit in the style index the arch arrives already selected, while the
    // rectangle and the wave stay unselected.
    ASSERT_EQ(ShapeAddPath(&s.frame->shape, &arch, static_cast<uint16_t>(index | styleSelectBit), 0, 0), 0);
    ShapeSimplify(&s.frame->shape);
    SRECT changed;
    ShapeCalcUpdate(&s.frame->shape, &changed);   // as the end of the edit that drew it
    const std::vector<CURVE> dump = CurveCmdCurves(&s.frame->shape);
    CString text;
    ASSERT_FALSE(s.view.CanEditUndo(text));
    {
        // At strength 0 nothing is redrawn: the curves after are the curves
        // before (the totals tell no reduction).
        int before = -1, after = -1;
        EXPECT_TRUE(s.view.OptimizeCurves(0, &before, &after, true));
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, 1);
        EXPECT_TRUE(CurveCmdSame(CurveCmdCurves(&s.frame->shape), dump));
        // This clears the step of the strength 0 run. The cases below read CanEditUndo as the sign
        // that a result was kept, so the list must be empty before them.
        s.view.HandleEditUndo();
        ASSERT_FALSE(s.view.CanEditUndo(text));
    }

    struct Case {
        bool undoIfWorse;
        bool kept;
        int after;
    };
    // The order matters. The first run turns 1 curve into 2, takes that back, returns false and
    // reports 1, leaving the shape as it was. The second run therefore also starts from 1, but
    // keeps its 2 curves and their undo step.
    for (const Case& c : {Case{true, false, 1}, Case{false, true, 2}}) {
        SCOPED_TRACE(c.undoIfWorse);
        int before = -1, after = -1;
        EXPECT_EQ(s.view.OptimizeCurves(50, &before, &after, c.undoIfWorse), c.kept);
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(CurveCmdSame(CurveCmdCurves(&s.frame->shape), dump), !c.kept);
        EXPECT_EQ(s.view.CanEditUndo(text), c.kept);
    }
}

} // namespace

namespace {

// Two separate cubic S-curves of a keyframe drawing, kept in its curve list
// as the pen and subselection tools see them; nothing selected.
struct CurveCmdPickScene {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CurveCmdPickScene()
    {
        layer->SetCurrent();
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 20;
        line.fill.color.all = 0xff000000u;
        const uint16_t style = ShapeFindLine(&frame->shape, &line);
        // The list and the shape point at each other, and both links are set before curves are
        // inserted and added to the shape.
        auto* list = new CBezierCurveList;
        list->shape = &frame->shape;
        frame->shape.bezierList = list;
        // The curves span x 0 to 1500 and 4000 to 5500, which leaves a gap around x = 3000 for
        // Side to divide them by.
        for (SCOORD x : {0, 4000}) {
            const SPOINT pts[4] = {{x, 0}, {x, 1500}, {x + 1500, -1500}, {x + 1500, 0}};
            auto* def = new CBezierCurveDef;
            def->SetNewCurveBCPS(pts);
            def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
            def->lineStyle = style;
            list->InsertBezierCurveAt(def, -1);
            // The definition was just inserted at the end, so its index is the count minus one.
            // EXPECT is used because the ASSERT macros cannot be used in a constructor.
            EXPECT_EQ(0, BezierShapeAddPath(&frame->shape, def, list->GetNumCurves() - 1));
        }
        SRECT changed;
        ShapeCalcUpdate(&frame->shape, &changed);
        view.SetPage(&d.scene);
    }
    ~CurveCmdPickScene()
    {
        // The tool manager is one shared instance that outlives the scene. Putting the arrow tool
        // back here also covers a test that leaves early through a failed ASSERT.
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Gesture(), 0, 0, 0);
    }
    // The edges on either side of x = 3000 (document twips).
    std::vector<CURVE> Side(bool second)
    {
        std::vector<CURVE> out;
        // Edge coordinates carry eight more low bits than twips, hence the shift: 3000 becomes
        // 768000, and the second curve's start at 4000 is 1024000. Looking at anchor1 is enough,
        // as neither curve comes near the limit.
        for (const CURVE& c : CurveCmdCurves(&frame->shape))
            if ((c.anchor1.x >= (3000 << 8)) == second)
                out.push_back(c);
        return out;
    }
};

} // namespace

TEST(SketchViewCurveCommands, CurvesPickedWithThePenToolAreWhatTheDialogCommandsChange)
{
    struct Case {
        const char* name;
        bool pointOnly;   // the end point picked instead of the curve
        void (*run)(CSketchView&);
    };
    const Case cases[] = {
        {"straighten, curve picked", false, [](CSketchView& v) { v.StraightenCurves(100); }},
        {"straighten, point picked", true, [](CSketchView& v) { v.StraightenCurves(100); }},
        {"optimize, curve picked", false,
         [](CSketchView& v) { EXPECT_TRUE(v.OptimizeCurves(100, nullptr, nullptr, false)); }},
    };
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurveCmdPickScene s;
        // Segment 0 is the curve inserted first, at x = 0, so Side(false) holds the picked curve's
        // edges and Side(true) the other's.
        CBezierCurveDef* first = s.frame->shape.bezierList->GetCurveSegment(0);
        if (c.pointOnly)
            first->SelectCurveBCP(3, true);
        else
            first->SelectCurve(true);
        const std::vector<CURVE> picked = s.Side(false);
        const std::vector<CURVE> left = s.Side(true);
        // With an empty list the comparison under the arrow tool would pass without looking at a
        // single edge.
        ASSERT_FALSE(picked.empty());
        // Under the arrow tool the picks mean nothing: no edge is selected.
        tools->SetTool(tools->Gesture(), 0, 0, 0);
        c.run(s.view);
        EXPECT_TRUE(CurveCmdSame(s.Side(false), picked));
        s.view.HandleEditUndo();
        // The tool is changed after the undo, so the second run starts from the same curves and
        // differs from the first in the active tool alone.
        tools->SetTool(tools->Pen(), 0, 0, 0);
        // The menu rows ask for a picked curve, not a lone picked point.
        EXPECT_EQ(!c.pointOnly, s.view.CanModifyShapeSelection(true, true));
        // A lone picked end point is enough for the command itself to change its curve, even
        // though the menu check above says no for it.
        c.run(s.view);
        EXPECT_FALSE(CurveCmdSame(s.Side(false), picked)) << "the picked curve changed";
        EXPECT_TRUE(CurveCmdSame(s.Side(true), left)) << "the other one did not";
        s.view.HandleEditUndo();
        EXPECT_TRUE(CurveCmdSame(s.Side(false), picked));
        EXPECT_TRUE(CurveCmdSame(s.Side(true), left));
    }
}
