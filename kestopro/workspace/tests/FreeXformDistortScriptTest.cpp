// Distort and envelope modes of the free transform tool driven through the
// stage node: a distort corner moves alone, shift tapers, a side moves two
// corners, a position that would fold the quadrilateral is ignored, curves
// are split at their extremes first; envelope points bend the drawing and
// carry their tangent handles, each drag one step that undoes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/ObjectDistort.h"
#include "DrawingTools/ObjectEnvelope.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/PicEnvelope.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

std::string DsRect(const SRECT& r)
{
    return "(" + std::to_string(r.xmin) + "," + std::to_string(r.ymin) + ")-(" + std::to_string(r.xmax) + "," +
           std::to_string(r.ymax) + ")";
}

std::string DsPoints(const SPOINT* p, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "(" + std::to_string(p[i].x) + "," + std::to_string(p[i].y) + ")";
    return out;
}

bool DsSame(const SRECT& a, const SRECT& b) { return RectEqual(&a, &b); }

bool DsNear(SPOINT a, SPOINT b) { return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2; }

// A drawing object holding a filled rectangle (twips), placed last or, with
// `first`, first in the stage's frame.
CPicShape* DsAddDrawing(ToolScriptStage& s, SRECT r, uint32_t argb, bool first = false)
{
    auto* drawing = new CPicShape(false);
    s.Frame()->AddChild(drawing, first ? CPicObj::kFirst : CPicObj::kLast);
    picshapetest::AddFilledRect(drawing, r, argb);
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    return drawing;
}

// The curved edges of a shape.
int DsCurves(SHAPE* shape)
{
    int n = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        n += e->curve.isLine ? 0 : 1;
    return n;
}

// A stroked curve (twips).
void DsAddCurve(SHAPE* shape, SPOINT a, SPOINT c, SPOINT b)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    const uint16_t index = ShapeFindLine(shape, &line);
    CURVE curve{};
    curve.anchor1 = a;
    curve.control = c;
    curve.anchor2 = b;
    CurveShift(&curve, shapeUnitShift);
    SHAPE_EDGE* e = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&curve, &e), 0);
    e->line = index;
    ASSERT_EQ(ShapeMergeEdge(shape, e, 0, 3), 0);
}

class DistortScript : public ::testing::Test {
protected:
    // A red square drawn into the keyframe; the click selects its fill,
    // which the first handle drag lifts into a floater.
    void SetUp() override
    {
        s.Run("snap off");
        picshapetest::AddFilledRect(s.Frame(), SRECT{0, 2000, 0, 2000}, 0xffff0000u);
        s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
        s.Doc()->FreeTransactions(0);
        s.Run("tool freeXform; click 50,50");
        ASSERT_EQ(s.View()->GetMode(), 7);
    }
    // Everything drawn in the keyframe.
    SRECT Drawn() const
    {
        CPicBounds b;
        s.Frame()->GetBounds(&b);
        return b.m_rect;
    }
    // Undoes the steps recorded since the history held `count`.
    void UndoBackTo(size_t count)
    {
        while (s.UndoTypes().size() > count)
            s.Doc()->Undo();
        s.View()->SetProxyDistortPoints(nullptr);
        s.View()->UpdateHandles();
    }
    CFreeXformTool* Tool() const { return CKestoToolManager::GetInstance()->FreeXform(); }
    DistortObjectsDragGesture* Drag() const { return dynamic_cast<DistortObjectsDragGesture*>(Tool()->GetDrag()); }
    void EnterMode(unsigned property, int mode)
    {
        ASSERT_TRUE(Tool()->GetToolPropertyEnabled(property));
        Tool()->SetToolProperty(property, 1);
        ASSERT_EQ(s.View()->GetMode(), mode);
        s.View()->UpdateHandles();
    }
    // The view's distort corners on the page: top left, top right, bottom
    // right, bottom left.
    std::vector<SPOINT> Corners() const
    {
        SPOINT q[4];
        MATRIX m;
        EXPECT_TRUE(DistortHandleFrame(s.View(), q, m));
        std::vector<SPOINT> out;
        for (SPOINT p : q) {
            SPOINT mapped;
            MatrixTransformPoint(&m, &p, &mapped);
            out.push_back(mapped);
        }
        return out;
    }

    // The envelope points on the page.
    std::vector<SPOINT> Envelope() const
    {
        SPOINT e[25];
        MATRIX m;
        EXPECT_TRUE(EnvelopeHandleFrame(s.View(), e, m));
        std::vector<SPOINT> out;
        for (SPOINT p : e) {
            SPOINT mapped;
            MatrixTransformPoint(&m, &p, &mapped);
            out.push_back(mapped);
        }
        return out;
    }
    // A drag from one page point to another in two moves.
    void DragTw(SPOINT from, SPOINT to, const std::string& keys = "")
    {
        auto tw = [](SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw" ; };
        const SPOINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        s.Run("down " + tw(from) + keys + "; move " + tw(mid) + keys + "; move " + tw(to) + keys + "; up " + tw(to) +
              keys);
    }

    ToolScriptStage s;
};

TEST_F(DistortScript, CornersSidesAndTapersMoveTheQuadrilateralAsOneUndoableStep)
{
    EnterMode(CFreeXformTool::kPropDistort, 8);
    struct Case {
        const char* name;
        const char* script;
        SPOINT expected[4];   // top left, top right, bottom right, bottom left
    };
    const Case cases[] = {
        // The top right corner 20 pixels right: it alone moves.
        {"corner", "down 100,0; move 110,0; move 120,0; up 120,0", {{0, 0}, {2400, 0}, {2000, 2000}, {0, 2000}}},
        // Shift on the top left corner toward the top right one: the top
        // right corner comes the same way back.
        {"taper", "down 0,0 shift; move 10,0 shift; move 20,0 shift; up 20,0 shift",
         {{400, 0}, {1600, 0}, {2000, 2000}, {0, 2000}}},
        // Downward instead: the bottom left corner goes up.
        {"taper down", "down 0,0 shift; move 0,10 shift; move 0,15 shift; up 0,15 shift",
         {{0, 300}, {2000, 0}, {2000, 2000}, {0, 1700}}},
        // The top side's middle handle moves both its corners.
        {"side", "down 50,0; move 50,-10; move 55,-15; up 55,-15",
         {{100, -300}, {2100, -300}, {2000, 2000}, {0, 2000}}},
        // Across the opposite diagonal: the last convex position stays.
        {"fold", "down 0,0; move 10,10; move 125,125; up 125,125", {{200, 200}, {2000, 0}, {2000, 2000}, {0, 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SRECT before = Drawn();
        const size_t stepsBefore = s.UndoTypes().size();
        s.Run(c.script);
        const std::vector<SPOINT> corners = Corners();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(DsNear(corners[i], c.expected[i])) << i << ": " << DsPoints(corners.data(), 4);
        const std::vector<int> steps = s.UndoTypes();
        ASSERT_GT(steps.size(), stepsBefore) << s.History();
        EXPECT_EQ(steps.back(), kEditDistort) << s.History();
        EXPECT_EQ(std::count(steps.begin() + stepsBefore, steps.end(), kEditDistort), 1) << s.History();
        // The drawing went with the corners.
        SRECT quad;
        RectSetEmpty(&quad);
        for (const SPOINT& p : corners)
            RectUnionPoint(&p, &quad);
        const SRECT drawn = Drawn();
        for (SCOORD d : {drawn.xmin - quad.xmin, drawn.xmax - quad.xmax, drawn.ymin - quad.ymin,
                         drawn.ymax - quad.ymax})
            EXPECT_LE(std::abs(d), 3) << DsRect(drawn) << " " << DsRect(quad);
        UndoBackTo(stepsBefore);
        EXPECT_TRUE(DsSame(before, Drawn())) << DsRect(Drawn());
    }
}

TEST_F(DistortScript, TheNextDragStartsFromTheDistortedCornersAndACancelChangesNothing)
{
    EnterMode(CFreeXformTool::kPropDistort, 8);
    s.Run("down 100,0; move 120,0; up 120,0");
    s.Run("down 120,0; move 130,10; up 130,10");
    std::vector<SPOINT> corners = Corners();
    EXPECT_TRUE(DsNear(corners[1], SPOINT{2600, 200})) << DsPoints(corners.data(), 4);
    EXPECT_TRUE(DsNear(corners[2], SPOINT{2000, 2000})) << DsPoints(corners.data(), 4);
    const SRECT before = Drawn();
    const size_t steps = s.UndoTypes().size();
    for (const char* script : {"down 130,10; move 150,30; move 160,40; cancel", "down 130,10; cancel"}) {
        SCOPED_TRACE(script);
        s.Run(script);
        EXPECT_TRUE(DsSame(before, Drawn())) << DsRect(Drawn());
        EXPECT_EQ(s.UndoTypes().size(), steps) << s.History();
    }
}

TEST_F(DistortScript, CurvesAreSplitAtTheirExtremesBeforeTheFirstDistortion)
{
    // Left of the square: one curve whose x extreme lies at its middle, one
    // whose extreme lies a twentieth along it.
    DsAddCurve(&s.Frame()->shape, SPOINT{-100, 0}, SPOINT{-1100, 1000}, SPOINT{-100, 2000});
    DsAddCurve(&s.Frame()->shape, SPOINT{-200, 0}, SPOINT{-300, -1000}, SPOINT{1600, -2000});
    s.Frame()->Invalidate(CPicObj::kInvalidateSelf);
    s.Doc()->FreeTransactions(0);
    // Selected as Edit > Select All does, in a step of its own: undoing
    // the drag's live step leaves that selection alone.
    s.View()->SelectAll(true, true, true, nullptr, false);
    s.View()->ClearSelProxy();
    ASSERT_EQ(DsCurves(&s.Frame()->shape), 2);
    EnterMode(CFreeXformTool::kPropDistort, 8);
    const SPOINT corner = Corners()[2];
    const std::string at = std::to_string(corner.x) + "," + std::to_string(corner.y) + "tw";
    const std::string to = std::to_string(corner.x + 200) + "," + std::to_string(corner.y + 100) + "tw";
    const size_t stepsBefore = s.UndoTypes().size();
    s.Run("down " + at + "; move " + to);
    CPicObj* floater = s.Frame()->GetFirstChild();
    ASSERT_NE(floater, nullptr) << s.Objects();
    EXPECT_EQ(DsCurves(&floater->GetCPicShapePtr()->shape), 3) << s.Shapes();
    s.Run("up " + to);
    EXPECT_EQ(s.UndoTypes().back(), kEditDistort) << s.History();
    floater = s.Frame()->GetFirstChild();
    ASSERT_NE(floater, nullptr) << s.Objects();
    ASSERT_NE(floater->GetCPicShapePtr(), nullptr);
    EXPECT_EQ(DsCurves(&floater->GetCPicShapePtr()->shape), 3) << s.Shapes();
    UndoBackTo(stepsBefore);
    int curves = DsCurves(&s.Frame()->shape);
    for (CPicObj* o = s.Frame()->GetFirstChild(); o; o = o->GetNext())
        if (o->GetCPicShapePtr())
            curves += DsCurves(&o->GetCPicShapePtr()->shape);
    EXPECT_EQ(curves, 2) << s.Shapes();
}

TEST_F(DistortScript, CtrlDuringACornerScaleDistortsAndReleasingItResumesScaling)
{
    struct Case {
        const char* name;
        const char* script;
        int step;
        SRECT drawn;   // xmin, xmax, ymin, ymax
    };
    const Case cases[] = {
        // Ctrl held to the end: the top right corner alone moves.
        {"distort", "down 100,0; move 110,0 cmd; move 120,0 cmd; up 120,0 cmd", kEditDistort, {0, 2400, 0, 2000}},
        // Released: the distortion goes, the corner scales from the
        // opposite one (1.2 by 0.9).
        {"resumed", "down 100,0; move 110,0 cmd; move 120,10; up 120,10", kEditScale, {0, 2400, 200, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s.View()->GetMode(), 7);
        const SRECT before = Drawn();
        const size_t stepsBefore = s.UndoTypes().size();
        s.Run(c.script);
        const std::vector<int> steps = s.UndoTypes();
        ASSERT_GT(steps.size(), stepsBefore) << s.History();
        EXPECT_EQ(steps.back(), c.step) << s.History();
        EXPECT_EQ(std::count(steps.begin() + stepsBefore, steps.end(), kEditDistort) +
                      std::count(steps.begin() + stepsBefore, steps.end(), kEditScale),
                  1)
            << s.History();
        const SRECT drawn = Drawn();
        for (SCOORD d : {drawn.xmin - c.drawn.xmin, drawn.xmax - c.drawn.xmax, drawn.ymin - c.drawn.ymin,
                         drawn.ymax - c.drawn.ymax})
            EXPECT_LE(std::abs(d), 3) << DsRect(drawn);
        UndoBackTo(stepsBefore);
        EXPECT_TRUE(DsSame(before, Drawn())) << DsRect(Drawn());
    }
}

// The envelope ring of the square: 0 (0,2000) along the bottom to 6
// (2000,2000), up the right side to 12 (2000,0), back along the top to 18
// (0,0) and down the left side.
TEST_F(DistortScript, AnEnvelopeAnchorCarriesItsHandlesAndWithCtrlItsWholeSide)
{
    EnterMode(CFreeXformTool::kPropEnvelope, 9);
    const std::vector<SPOINT> untouched = Envelope();
    ASSERT_TRUE(DsNear(untouched[15], SPOINT{1000, 0})) << DsPoints(untouched.data(), 25);
    struct Case {
        const char* name;
        int handle;
        const char* keys;
        std::vector<int> moved;   // the points that follow, by (0, -300)
    };
    const Case cases[] = {
        {"anchor", 15, "", {14, 15, 16}},
        {"side", 15, " cmd", {11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"corner", 12, " cmd", {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SRECT before = Drawn();
        const size_t stepsBefore = s.UndoTypes().size();
        const SPOINT from = untouched[c.handle];
        s.Run("down " + std::to_string(from.x) + "," + std::to_string(from.y) + "tw" + c.keys + "; move " +
              std::to_string(from.x) + "," + std::to_string(from.y - 150) + "tw" + c.keys);
        auto* drag = dynamic_cast<EnvelopeObjectsDragGesture*>(Tool()->GetDrag());
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->GetCursor(), *c.keys ? 15812u : 14671u);
        s.Run("move " + std::to_string(from.x) + "," + std::to_string(from.y - 300) + "tw" + c.keys + "; up " +
              std::to_string(from.x) + "," + std::to_string(from.y - 300) + "tw" + c.keys);
        const std::vector<SPOINT> e = Envelope();
        for (int i = 0; i < 25; ++i) {
            const bool follows = std::count(c.moved.begin(), c.moved.end(), i) > 0 ||
                                 (i == 24 && std::count(c.moved.begin(), c.moved.end(), 0) > 0);
            const SPOINT expected{untouched[i].x, untouched[i].y - (follows ? 300 : 0)};
            EXPECT_TRUE(DsNear(e[i], expected)) << i << ": " << DsPoints(e.data(), 25);
        }
        const std::vector<int> steps = s.UndoTypes();
        ASSERT_GT(steps.size(), stepsBefore) << s.History();
        EXPECT_EQ(steps.back(), kEditEnvelope) << s.History();
        EXPECT_EQ(std::count(steps.begin() + stepsBefore, steps.end(), kEditEnvelope), 1) << s.History();
        // The drawing bent up with the points.
        EXPECT_NEAR(Drawn().ymin, -300, 25) << DsRect(Drawn());
        UndoBackTo(stepsBefore);
        EXPECT_TRUE(DsSame(before, Drawn())) << DsRect(Drawn());
        const std::vector<SPOINT> back = Envelope();
        for (int i = 0; i < 25; ++i)
            EXPECT_TRUE(DsNear(back[i], untouched[i])) << i << ": " << DsPoints(back.data(), 25);
    }
}

TEST_F(DistortScript, AnEnvelopeTangentHandleTurnsItsOppositeUnlessAltParts)
{
    EnterMode(CFreeXformTool::kPropEnvelope, 9);
    const size_t stepsBefore = s.UndoTypes().size();
    // Handle 2 (667,2000) pulled 300 down: handle 4 turns about anchor 3
    // (1000,2000), keeping its length of 333.
    DragTw(SPOINT{667, 2000}, SPOINT{667, 2300});
    std::vector<SPOINT> e = Envelope();
    EXPECT_TRUE(DsNear(e[2], SPOINT{667, 2300})) << DsPoints(e.data(), 25);
    EXPECT_TRUE(DsNear(e[4], SPOINT{1247, 1777})) << DsPoints(e.data(), 25);
    EXPECT_TRUE(DsNear(e[3], SPOINT{1000, 2000})) << DsPoints(e.data(), 25);
    UndoBackTo(stepsBefore);
    DragTw(SPOINT{667, 2000}, SPOINT{667, 2300}, " alt");
    e = Envelope();
    EXPECT_TRUE(DsNear(e[4], SPOINT{1333, 2000})) << DsPoints(e.data(), 25);

    // The opposite point: collinear through the anchor, its length kept;
    // untouched with alt or more than 10 degrees off.
    SPOINT opposite{1333, 2000};
    ObjectEnveloper::AdjustOppositePoint(SPOINT{667, 2000}, SPOINT{1000, 2000}, opposite, SPOINT{1000, 2333}, false);
    EXPECT_TRUE(DsNear(opposite, SPOINT{1000, 1667})) << DsPoints(&opposite, 1);
    opposite = SPOINT{1333, 2200};
    ObjectEnveloper::AdjustOppositePoint(SPOINT{667, 2000}, SPOINT{1000, 2000}, opposite, SPOINT{1000, 2333}, false);
    EXPECT_TRUE(DsNear(opposite, SPOINT{1333, 2200}));
}

TEST_F(DistortScript, UndoRestoresTheEnvelopeHandlesAndTheNextDragStartsFromThem)
{
    EnterMode(CFreeXformTool::kPropEnvelope, 9);
    DragTw(SPOINT{1000, 0}, SPOINT{1000, -300});
    const SRECT first = Drawn();
    DragTw(SPOINT{2000, 1000}, SPOINT{2200, 1000});
    std::vector<SPOINT> e = Envelope();
    EXPECT_TRUE(DsNear(e[9], SPOINT{2200, 1000})) << DsPoints(e.data(), 25);
    EXPECT_NEAR(Drawn().xmax, 2200, 25) << DsRect(Drawn());
    s.Doc()->Undo();
    s.View()->UpdateHandles();
    e = Envelope();
    EXPECT_TRUE(DsNear(e[9], SPOINT{2000, 1000})) << DsPoints(e.data(), 25);
    EXPECT_TRUE(DsNear(e[15], SPOINT{1000, -300})) << DsPoints(e.data(), 25);
    EXPECT_TRUE(DsSame(first, Drawn())) << DsRect(first) << " " << DsRect(Drawn());
    s.Doc()->Redo();
    e = Envelope();
    EXPECT_TRUE(DsNear(e[9], SPOINT{2200, 1000})) << DsPoints(e.data(), 25);
    s.Doc()->Undo();
    s.View()->UpdateHandles();
    // The next drag starts from the restored points.
    DragTw(SPOINT{2000, 1000}, SPOINT{2100, 1000});
    e = Envelope();
    EXPECT_TRUE(DsNear(e[9], SPOINT{2100, 1000})) << DsPoints(e.data(), 25);
    EXPECT_TRUE(DsNear(e[15], SPOINT{1000, -300})) << DsPoints(e.data(), 25);
    EXPECT_NEAR(Drawn().xmax, 2100, 25) << DsRect(Drawn());
    EXPECT_NEAR(Drawn().ymin, -300, 25) << DsRect(Drawn());
    // A cancelled drag, moved or not, leaves points, drawing and history.
    const SRECT bent = Drawn();
    const size_t steps = s.UndoTypes().size();
    for (const char* script :
         {"down 2100,1000tw; move 2300,1100tw; move 2500,1200tw; cancel", "down 2100,1000tw; cancel"}) {
        SCOPED_TRACE(script);
        s.Run(script);
        EXPECT_TRUE(DsSame(bent, Drawn())) << DsRect(Drawn());
        EXPECT_EQ(s.UndoTypes().size(), steps) << s.History();
        e = Envelope();
        EXPECT_TRUE(DsNear(e[9], SPOINT{2100, 1000})) << DsPoints(e.data(), 25);
    }
}

// A drawing object enveloped alone keeps its envelope: selected again, the
// next drag starts from the stored points and bends the stored source, not
// the bent drawing (which would bend twice); the live stage's copy of the
// shape is made from the source.
TEST(EnvelopeStoredSource, ADrawingObjectSelectedAgainBendsItsSourceFromItsStoredPoints)
{
    ToolScriptStage s;
    s.Run("snap off");
    CPicShape* drawing = DsAddDrawing(s, SRECT{0, 2000, 0, 2000}, 0xffff0000u);
    s.Doc()->FreeTransactions(0);
    s.Run("tool freeXform; click 50,50");
    ASSERT_TRUE(drawing->IsSelected());
    CFreeXformTool* tool = CKestoToolManager::GetInstance()->FreeXform();
    auto enter = [&] {
        tool->SetToolProperty(CFreeXformTool::kPropEnvelope, 1);
        ASSERT_EQ(s.View()->GetMode(), 9);
        s.View()->UpdateHandles();
    };
    auto bounds = [&] {
        CPicBounds b;
        drawing->GetBounds(&b);
        return b.m_rect;
    };
    auto drag = [&](SPOINT from, SPOINT to) {
        auto tw = [](SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; };
        const SPOINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        s.Run("down " + tw(from) + "; move " + tw(mid) + "; move " + tw(to) + "; up " + tw(to));
    };
    enter();
    // The top middle anchor 300 up.
    drag(SPOINT{1000, 0}, SPOINT{1000, -300});
    EXPECT_NEAR(bounds().ymin, -300, 25) << DsRect(bounds());
    ASSERT_NE(drawing->GetEnvelope(), nullptr);
    ASSERT_TRUE(drawing->GetEnvelope()->HasTwentyFivePoints());
    const SRECT bent = bounds();

    // Away and back: the view's envelope is gone, the object's stays.
    s.Run("click 3000,3000tw; click 50,50");
    ASSERT_TRUE(drawing->IsSelected());
    enter();
    SPOINT e[25];
    MATRIX m;
    EXPECT_FALSE(s.View()->GetProxyEnvelopePoints(e));
    ASSERT_TRUE(EnvelopeHandleFrame(s.View(), e, m));
    EXPECT_TRUE(DsNear(e[15], SPOINT{1000, -300})) << DsPoints(e, 25);
    // The top middle anchor 100 back down: the top follows it.
    const size_t steps = s.UndoTypes().size();
    drag(SPOINT{1000, -300}, SPOINT{1000, -200});
    // The stored source is still the drawing as it was first drawn.
    CPicBounds source;
    drawing->GetEnvelopeBounds(&source);
    EXPECT_TRUE(DsSame(source.m_rect, SRECT{0, 2000, 0, 2000})) << DsRect(source.m_rect);
    EXPECT_NEAR(bounds().ymin, -200, 25) << DsRect(bounds());
    EXPECT_NEAR(bounds().xmax, 2000, 25) << DsRect(bounds());
    EXPECT_NEAR(bounds().ymax, 2000, 25) << DsRect(bounds());
    EXPECT_GT(drawing->alternateShape.nEdges, 0);
    // One step, and its undo gives the once-bent drawing back.
    ASSERT_GT(s.UndoTypes().size(), steps) << s.History();
    while (s.UndoTypes().size() > steps)
        s.Doc()->Undo();
    EXPECT_TRUE(DsSame(bounds(), bent)) << DsRect(bounds()) << " " << DsRect(bent);
}

// Delete Envelope gives the drawing its shape from before the envelope
// back: a new drawing object in its place, one step that undoes to the
// bent drawing with its envelope.
TEST(EnvelopeStoredSource, DeleteEnvelopeRestoresTheUnbentShapeInOneStep)
{
    ToolScriptStage s;
    s.Run("snap off");
    CPicShape* other = DsAddDrawing(s, SRECT{4000, 5000, 0, 1000}, 0xff0000ffu);
    CPicShape* drawing = DsAddDrawing(s, SRECT{0, 2000, 0, 2000}, 0xffff0000u, true);
    s.Doc()->FreeTransactions(0);
    s.Run("tool freeXform; click 50,50");
    ASSERT_TRUE(drawing->IsSelected());
    CFreeXformTool* tool = CKestoToolManager::GetInstance()->FreeXform();
    tool->SetToolProperty(CFreeXformTool::kPropEnvelope, 1);
    ASSERT_EQ(s.View()->GetMode(), 9);
    s.View()->UpdateHandles();
    s.Run("down 1000,0tw; move 1000,-150tw; move 1000,-300tw; up 1000,-300tw");
    auto bounds = [](CPicObj* object) {
        CPicBounds b;
        object->GetBounds(&b);
        return b.m_rect;
    };
    ASSERT_NEAR(bounds(drawing).ymin, -300, 25) << DsRect(bounds(drawing));
    ASSERT_NE(drawing->GetEnvelope(), nullptr);
    // Selected again, the view shows no envelope of its own: the command
    // is open.
    s.Run("click 3000,3000tw; click 50,50");
    ASSERT_TRUE(s.View()->CanDeleteEnvelope());
    const size_t steps = s.UndoTypes().size();
    s.View()->OnDeleteEnvelope();
    ASSERT_EQ(s.UndoTypes().size(), steps + 1) << s.History();
    EXPECT_EQ(s.UndoTypes().back(), 287);
    CPicObj* restored = s.Frame()->GetFirstChild();
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored, static_cast<CPicObj*>(drawing));
    EXPECT_EQ(restored->GetEnvelope(), nullptr);
    EXPECT_NE(restored->GetObjectBits() & CPicShape::kDrawingObject, 0);
    EXPECT_TRUE(restored->IsSelected());
    EXPECT_TRUE(DsSame(bounds(restored), SRECT{0, 2000, 0, 2000})) << DsRect(bounds(restored));
    EXPECT_EQ(restored->GetNext(), static_cast<CPicObj*>(other)) << "in the old object's place";
    s.Doc()->Undo();
    EXPECT_EQ(s.Frame()->GetFirstChild(), static_cast<CPicObj*>(drawing));
    ASSERT_NE(drawing->GetEnvelope(), nullptr);
    EXPECT_NEAR(bounds(drawing).ymin, -300, 25) << DsRect(bounds(drawing));
    EXPECT_EQ(drawing->GetNext(), static_cast<CPicObj*>(other));
}

} // namespace
