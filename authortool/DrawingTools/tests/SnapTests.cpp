// Snapping: ranks of candidates (guides over vertices over edges), axis
// candidates, the grid with a hidden grid, the override keys, DoSnap's
// handle codes, paths and bounds, the constraints, pixel snapping of
// objects and of points, and the drawing assistant's tolerances.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "DrawingAssistant/Assistant.h"
#include "Geometry/RectSnapAspect.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/tests/ToolFixture.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicShape.h"
#include "orrin/IdleTasks.h"

namespace {

using namespace tooltest;

std::string Text(const SRECT& r)
{
    return std::to_string(r.xmin) + ".." + std::to_string(r.xmax) + " x " + std::to_string(r.ymin) + ".." +
           std::to_string(r.ymax);
}

// A scene at 100 % with a filled square 1000..2000 twips in its keyframe.
struct SnapFixture : ToolFixture {
    SnapFixture()
    {
        AddFilledRect(layer->FindFrame(0), SRECT{1000, 2000, 1000, 2000}, kRed);
        StageOf(doc.doc).SnapToGrid(false);
        StageOf(doc.doc).SnapToGuides(false);
        StageOf(doc.doc).SnapToObjects(false);
        StageOf(doc.doc).SetSnapToPixels(0);
        StageOf(doc.doc).SetSnapAlign(false);
    }
    SPOINT Snap(SPOINT target, int distance = 200)
    {
        SNAP_CONTEXT c;
        SnapInit(&c, &target, distance);
        SnapTestView(&c, view.get());
        rank = c.bestRank;
        return c.bestPoint;
    }
    int rank = 0;
};

TEST(Snap, StrongerKindsBeatNearerWeakerOnes)
{
    struct Case {
        const char* name;
        bool guide;
        SPOINT target;
        SPOINT result;
        int rank;
    } cases[] = {
        {"a vertex beats a nearer edge point", false, {1030, 1060}, {1000, 1000}, kSnapRankVertex},
        {"an edge point without a vertex near", false, {1030, 1300}, {1000, 1300}, kSnapRankEdge},
        {"the midpoint of a straight edge", false, {1030, 1520}, {1000, 1500}, kSnapRankMidpoint},
        {"a guide beats a nearer vertex", true, {1010, 1030}, {1050, 1030}, kSnapRankGuide},
        {"nothing in reach", false, {5000, 5000}, {5000, 5000}, kSnapRankNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapFixture f;
        StageOf(f.doc.doc).SnapToObjects(true);
        CGuideLine guide(true, 1050);
        if (c.guide) {
            StageOf(f.doc.doc).SnapToGuides(true);
            f.doc.content->AddGuide(guide);
        }
        EXPECT_EQ(f.Snap(c.target), c.result);
        EXPECT_EQ(f.rank, c.rank);
    }
}

TEST(Snap, AxisCandidatesCombineAndEqualOffsetsSnapY)
{
    SPOINT target{0, 0};
    SNAP_CONTEXT c;
    SnapInit(&c, &target, 100);
    SPOINT diagonal{50, 50};
    SnapTestAxis(&c, kSnapRankAlign, &diagonal);
    EXPECT_EQ(c.bestPoint, (SPOINT{0, 50}));
    EXPECT_EQ(c.axisRankX, kSnapRankNone);
    EXPECT_EQ(c.axisRankY, kSnapRankAlign);
    SPOINT nearX{-30, 90};
    SnapTestAxis(&c, kSnapRankAlign, &nearX);
    EXPECT_EQ(c.bestPoint, (SPOINT{-30, 50}));
    EXPECT_EQ(c.bestRank, kSnapRankAlign);
    // A forced candidate is taken at the axis rank whatever its distance.
    SPOINT far{9000, 9000};
    EXPECT_TRUE(SnapTestPoint(&c, kSnapRankForced, &far));
    EXPECT_EQ(c.bestRank, kSnapRankAlign);
    // An empty rectangle offers nothing.
    SRECT empty;
    RectSetEmpty(&empty);
    SnapTestRect(&c, kSnapRankVertex, &empty);
    EXPECT_EQ(c.bestPoint, far);
}

TEST(Snap, AHiddenGridSnapsBothAxesAndThePaperTypeComesBack)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToGrid(true);
    StageOf(f.doc.doc).ShowGrid(false);
    // Grid of 200 twips from the stage's corner; tolerance 10 px of 20 twips.
    EXPECT_EQ(f.Snap(SPOINT{5390, 3010}), (SPOINT{5400, 3000}));
    EXPECT_EQ(f.rank, kSnapRankGrid);
    EXPECT_EQ(StageOf(f.doc.doc).GetPaperType(), 0);
    // The accuracy widens the reach: 3 is 100 px.
    StageOf(f.doc.doc).SetGridSnapAccuracy(0);   // 4 px: 80 twips
    EXPECT_EQ(f.Snap(SPOINT{5390, 3090}, 2000), (SPOINT{5400, 3090}));
    StageOf(f.doc.doc).ShowGrid(true);
    StageOf(f.doc.doc).SetPaperType(1);   // lines that snap x only
    EXPECT_EQ(f.Snap(SPOINT{5390, 3010}), (SPOINT{5400, 3010}));
    EXPECT_EQ(StageOf(f.doc.doc).GetPaperType(), 1);
}

TEST(Snap, HeldKeysOverrideTheDocument)
{
    struct Case {
        const char* keys;
        int docPixels;
        bool command;
        bool pixelSnapping;
        bool pixelGrid;
    } cases[] = {
        {"", 1, false, true, true},    {"X", 1, false, false, false}, {"X", 0, false, true, true},
        {"XC", 1, false, true, false}, {"C", 0, false, true, false},  {"X", 1, true, false, true},
        {"G", 1, false, false, false}, {"G", 1, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.command ? " with Command" : "") + " doc " +
                     std::to_string(c.docPixels));
        SnapFixture f;
        StageOf(f.doc.doc).SetSnapToPixels(c.docPixels);
        for (const char* k = c.keys; *k; ++k)
            ScriptedKeyState::Get().SetCharDown(static_cast<char16_t>(*k), true);
        ScriptedKeyState::Get().SetModifiers(c.command ? kModCommand : 0);
        EXPECT_EQ(DoPixelSnapping(f.view.get()), c.pixelSnapping);
        EXPECT_EQ(ShowPixelGrid(f.view.get()), c.pixelGrid);
        EXPECT_EQ(f.view->ShowPixelGrid(), c.pixelGrid);
    }
}

TEST(Snap, GTurnsEverySnapQueryFalse)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToGrid(true);
    StageOf(f.doc.doc).SnapToGuides(true);
    StageOf(f.doc.doc).SnapToObjects(true);
    StageOf(f.doc.doc).SetSnapToPixels(1);
    StageOf(f.doc.doc).SetSnapAlign(true);
    EXPECT_TRUE(SnapOn() && SnapOnGrid() && SnapOnObjects() && DoSnapAlign(f.view.get()) &&
                ShowSnapAlignGuides(f.view.get()));
    ScriptedKeyState::Get().SetCharDown(u'g', true);
    EXPECT_FALSE(SnapOn());
    EXPECT_FALSE(SnapOnGrid());
    EXPECT_FALSE(SnapOnObjects());
    EXPECT_FALSE(DoPixelSnapping(f.view.get()));
    EXPECT_FALSE(DoSnapAlign(f.view.get()));
    EXPECT_FALSE(ShowSnapAlignGuides(f.view.get()));
    EXPECT_FALSE(ShowPixelGrid(f.view.get()));
    // Everything snaps nothing while G is held.
    EXPECT_EQ(f.Snap(SPOINT{1010, 1010}), (SPOINT{1010, 1010}));
    ScriptedKeyState::Get().Reset();
    // Y and U flip snap align; Y flips its guides unless text is edited.
    ScriptedKeyState::Get().SetCharDown(u'Y', true);
    EXPECT_FALSE(DoSnapAlign(f.view.get()));
    EXPECT_FALSE(ShowSnapAlignGuides(f.view.get()));
    ScriptedKeyState::Get().SetCharDown(u'U', true);
    EXPECT_TRUE(DoSnapAlign(f.view.get()));
    ScriptedKeyState::Get().SetModifiers(kModShift);
    EXPECT_TRUE(ConstrainKeyIsDown());
}

TEST(Snap, DoSnapHandleCodes)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToGrid(true);
    SPOINT reference{0, 0}, anchor{0, 0};
    SNAP_CONTEXT c;
    // Low bits 2: no snapping, distance 0.
    SPOINT point{5390, 3010};
    EXPECT_EQ(DoSnap(0x12, point, &reference, &anchor, &c, f.view.get(), 0, 0, nullptr, 0), point);
    EXPECT_EQ(c.snapDistance, 0);
    // Snap to objects off: the grid still snaps; no centre test.
    EXPECT_EQ(DoSnap(16, point, &reference, &anchor, &c, f.view.get(), 0, 0, nullptr, 0), (SPOINT{5400, 3000}));
    EXPECT_EQ(c.snapDistance, 200);
    // Objects on: the centre of the moved object (rank 2) beats the grid.
    StageOf(f.doc.doc).SnapToObjects(true);
    CPicFrame* frame = f.layer->FindFrame(0);
    auto* object = new CPicShape(false);
    frame->AddChild(object);
    object->matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    PATH path;
    SRECT square{5000, 5780, 3000, 3780};
    PathMakeRect(&path, &square);
    ASSERT_EQ(0, ShapeAddPath(&object->shape, &path, 0, 0, 0));
    object->Invalidate(CPicObj::kInvalidateSelf);
    const SPOINT nearCentre{5380, 3400};
    EXPECT_EQ(DoSnap(16, nearCentre, &reference, &anchor, &c, f.view.get(), 0, 0, object, 1), (SPOINT{5390, 3390}));
    EXPECT_EQ(c.bestRank, kSnapRankCentre);
    // Without an object the selection proxy moves: the centre of its bounds
    // (6000..6400 x 1000..1200) under its matrix (moved by 100, 50).
    f.view->ClearSelProxy();
    const SRECT proxyBounds{6000, 6400, 1000, 1200};
    f.view->SetProxyBounds(&proxyBounds);
    const MATRIX moved{fixed1, 0, 0, fixed1, 100, 50};
    f.view->SetSelProxyMat(&moved);
    EXPECT_EQ(DoSnap(16, SPOINT{6310, 1140}, &reference, &anchor, &c, f.view.get(), 0, 0, nullptr, 1),
              (SPOINT{6300, 1150}));
    EXPECT_EQ(c.bestRank, kSnapRankCentre);
    // Nothing near: the reference point aligns on one axis.
    StageOf(f.doc.doc).SnapToGrid(false);
    SPOINT ref{9000, 7005};
    EXPECT_EQ(DoSnap(0, SPOINT{8000, 7100}, &ref, &anchor, &c, f.view.get(), 0, 0, nullptr, 0),
              (SPOINT{8000, 7005}));
    EXPECT_EQ(c.bestRank, kSnapRankAlign);
}

TEST(Snap, PathPointsMeetTheSnappedEarlierOnes)
{
    SnapFixture f;
    PATH path;
    const SPOINT pts[] = {{0, 0}, {5000, 10}, {5005, 5000}, {7000, 7000}, {20, 15}};
    for (const SPOINT& p : pts)
        PathAddPoint(&path, &p, 0, 0, 0);
    SPOINT control{5001, 5001};
    // A control point between two anchors is neither snapped nor offered.
    path.points[3].isControl = 1;
    path.points[3].pt = control;
    SnapPath(&path, f.view.get(), 100);
    EXPECT_EQ(path.points[1].pt, (SPOINT{5000, 0}));     // aligned with the point before
    EXPECT_EQ(path.points[2].pt, (SPOINT{5000, 5000}));  // aligned with the (snapped) point before
    EXPECT_EQ(path.points[3].pt, control);
    EXPECT_EQ(path.points[4].pt, (SPOINT{0, 0}));        // onto an earlier anchor
}

TEST(Snap, PathsLongerThan65535PointsSnapToTheirEnd)
{
    SnapFixture f;
    PATH path;
    const int count = 65539;
    for (int i = 0; i < count; ++i) {
        const SPOINT p{100000 + 3 * i, 50000};
        PathAddPoint(&path, &p, 0, 0, 0);
    }
    ASSERT_EQ(path.nPoints, count);
    // Only the first and the last point are anchors to snap.
    for (int i = 1; i < count - 1; ++i)
        path.points[i].isControl = 1;
    path.points[0].pt = SPOINT{0, 0};
    path.points[count - 1].pt = SPOINT{10, 10};
    SnapPath(&path, f.view.get(), 100);
    EXPECT_EQ(path.points[count - 1].pt, (SPOINT{0, 0}));
}

TEST(Snap, BoundsTakeTheBetterCornerAndSquareWhatFoundNothing)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    // The top left corner lands on the square's corner; the rest finds
    // nothing and the nearly square rectangle is squared outwards.
    SRECT r{1010, 1500, 1020, 1520};
    SnapBounds(&r, f.view.get(), 100);
    EXPECT_EQ(r.xmin, 1000);
    EXPECT_EQ(r.ymin, 1000);
    EXPECT_EQ(r.xmax - r.xmin, r.ymax - r.ymin);
    // Far from square: the sides stand.
    SRECT wide{1010, 3000, 1020, 1200};
    SnapBounds(&wide, f.view.get(), 100);
    EXPECT_EQ(Text(wide), Text(SRECT{1000, 3000, 1000, 1200}));
}

TEST(Snap, Constraints)
{
    const SPOINT origin{0, 0};
    struct Case {
        SPOINT point, result;
    } cases[] = {
        {{100, 30}, {100, 0}},     {{100, 40}, {100, 100}},   {{30, 100}, {0, 100}},
        {{-100, 40}, {-100, 100}}, {{-40, -100}, {-100, -100}}, {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SPOINT out;
        ConstrainPoint45(&origin, &c.point, &out);
        EXPECT_EQ(out, c.result) << c.point.x << "," << c.point.y;
    }
    SPOINT p{100, -30};
    EXPECT_EQ(Text(ConstrainSquare(&origin, &p)), Text(SRECT{0, 100, -100, 0}));
    SPOINT zero{0, 0};
    EXPECT_EQ(Text(ConstrainSquare(&origin, &zero)), Text(SRECT{0, 0, 0, 0}));
    // Far corners beyond the coordinate range are kept at its edge.
    SPOINT low{INT_MIN + 10, 0}, high{INT_MAX, 5};
    const SRECT huge = ConstrainSquare(&low, &high);
    EXPECT_EQ(huge.xmin, INT_MIN + 10);
    EXPECT_EQ(huge.xmax, INT_MAX);
    EXPECT_EQ(huge.ymax, INT_MAX);

    SRECT nearSquare{0, 100, 0, 104};
    EXPECT_TRUE(RectSnapAspect(&nearSquare, 5));
    EXPECT_EQ(Text(nearSquare), Text(SRECT{-1, 101, 1, 103}));
    SRECT kept{0, 100, 0, 104};
    EXPECT_FALSE(RectSnapAspect(&kept, 4));
    EXPECT_EQ(Text(kept), Text(SRECT{0, 100, 0, 104}));
}

TEST(Snap, SnapToPixelRoundsHalvesAwayFromZero)
{
    struct Case {
        bool centre;
        int pixel;
        SPOINT in, out;
    } cases[] = {
        {false, 20, {29, -29}, {20, -20}}, {true, 20, {29, -29}, {30, -30}}, {false, 20, {10, 0}, {20, 0}},
        {false, 20, {-10, 30}, {-20, 40}}, {false, 0, {29, -29}, {29, -29}}, {true, -5, {7, 7}, {7, 7}},
        {false, 20, {INT_MAX, INT_MIN}, {INT_MAX - 7, INT_MIN + 8}},
    };
    for (const Case& c : cases) {
        SPOINT in = c.in, out{};
        SnapToPixel(c.centre, c.pixel, &in, &out);
        EXPECT_EQ(out, c.out) << c.in.x << "," << c.in.y << " pixel " << c.pixel << (c.centre ? " centred" : "");
    }
}

TEST(PixelSnap, RecordsFindCornersThenSidesAndShapeEdges)
{
    SnapRecord rect;
    SRECT r{0, 1000, 0, 400};
    rect.SnapToRect(&r);   // no reference point: nothing
    EXPECT_FALSE(rect.found);
    rect.referencePoint = SPOINT{990, 30};
    rect.maxDistance = 100;
    rect.SnapToRect(&r);
    EXPECT_TRUE(rect.found);
    EXPECT_EQ(rect.snappedPoint, (SPOINT{1000, 0}));
    EXPECT_EQ(rect.rank, 3);
    SnapRecord side;
    side.referencePoint = SPOINT{500, 390};
    side.maxDistance = 100;
    const MATRIX shift{fixed1, 0, 0, fixed1, 100, 0};
    side.Concat(&shift);
    side.SnapToRect(&r);
    EXPECT_EQ(side.snappedPoint, (SPOINT{600, 400}));   // mapped by the record's matrix
    EXPECT_EQ(side.rank, 6);
    EXPECT_TRUE(side.horizontal);
    EXPECT_FALSE(side.vertical);

    SnapFixture f;
    SnapRecord edge;
    edge.referencePoint = SPOINT{1030, 1500};
    edge.maxDistance = 100;
    SnapToObjects(f.view.get(), &edge, false);   // the frame's children: none
    EXPECT_FALSE(edge.found);
    f.layer->FindFrame(0)->Snap(&edge);
    EXPECT_TRUE(edge.found);
    EXPECT_EQ(edge.snappedPoint, (SPOINT{1000, 1500}));
    EXPECT_EQ(edge.rank, 6);
    EXPECT_TRUE(edge.vertical);
    MATRIX saved;
    edge.Save(&saved);
    edge.Concat(&saved);
    edge.Restore(&saved);
    EXPECT_TRUE(MatrixIsIdentity(&edge.matrix));
}

TEST(Assistant, LevelsGiveTolerancesAndAccuraciesGiveDistances)
{
    ASSISTANT a;
    a.connect = 9;   // out of range counts as the top level
    a.Update();
    EXPECT_EQ(a.drag, 16);
    a.connect = a.tap = 2;
    a.Update();
    EXPECT_EQ(a.draw, 6);
    EXPECT_EQ(a.drag, 10);
    EXPECT_EQ(a.hitMin, 2);
    EXPECT_EQ(a.hitMax, 4);
    EXPECT_EQ(a.hitHandle, 7);
    EXPECT_EQ(a.ConnectErr(), 10);
    EXPECT_EQ(ASSISTANT::GridErr(nullptr), 0);
    EXPECT_EQ(ASSISTANT::GuidesErr(nullptr), 0);
    StageDocument d;
    const int grid[] = {4, 10, 16, 100, 10, 10};
    const int guides[] = {4, 10, 16, 10, 10, 10};
    const int accuracy[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i) {
        StageOf(d.doc).SetGridSnapAccuracy(accuracy[i]);
        StageOf(d.doc).SetGuidesSnapAccuracy(accuracy[i]);
        EXPECT_EQ(ASSISTANT::GridErr(&d.doc), grid[i]) << accuracy[i];
        EXPECT_EQ(ASSISTANT::GuidesErr(&d.doc), guides[i]) << accuracy[i];
    }
}

} // namespace

namespace {

// Everything a snap query leaves in its context.
std::string SnapOutcome(const SNAP_CONTEXT& c)
{
    return std::to_string(c.bestRank) + " " + std::to_string(c.bestPoint.x) + "," + std::to_string(c.bestPoint.y) +
           " d" + std::to_string(c.bestDistance) + " axis " + std::to_string(c.axisRankX) + "/" +
           std::to_string(c.axisRankY) + " " + std::to_string(c.axisDistanceX) + "/" +
           std::to_string(c.axisDistanceY) + " " + std::to_string(c.axisPoint.x) + "," +
           std::to_string(c.axisPoint.y);
}

} // namespace

// Objects whose bounds lie out of the snap distance, and a drawing's
// vertices out of it, are passed over: over a scene of shape objects (plain,
// moved, turned and scaled, one selected) and a drawing (part selected), at targets on, near and between them, with and without the
// selected ones skipped, the query finds what asking every object finds.
TEST(Snap, PassingOverFarObjectsFindsWhatAskingEveryOneFinds)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    CPicFrame* frame = f.layer->FindFrame(0);
    std::vector<CPicShape*> objects;
    for (int i = 0; i < 12; ++i) {
        auto* object = new CPicShape(false);
        const SCOORD x = 3000 + (i % 4) * 1700, y = 2500 + (i / 4) * 1500;
        AddFilledRect(object, SRECT{x, x + 600 + 50 * i, y, y + 400 + 30 * i}, kRed);
        frame->AddChild(object, CPicObj::kLast);
        objects.push_back(object);
    }
    // Moved, turned 30 degrees and scaled: their bounds come through the
    // matrix as their points do.
    MATRIX moved = picshapetest::Translation(250, -130);
    objects[1]->SetMatrix(&moved);
    MATRIX turned{56756, 32768, -32768, 56756, 4000, -900};
    objects[5]->SetMatrix(&turned);
    MATRIX scaled{98304, 0, 0, 45875, -1500, 1200};
    objects[9]->SetMatrix(&scaled);
    objects[6]->Select(true, true);
    // A second square in the keyframe's drawing, selected: its vertices are
    // skipped or not.
    AddFilledRect(frame, SRECT{500, 1400, 6000, 7000}, kRed);
    SPOINT inSquare{700 << shapeUnitShift, 6500 << shapeUnitShift};
    if (SHAPE_CONTOUR* contour = ShapeFindContour(&frame->shape, &inSquare))
        ShapeContourSelect(contour, 1);
    f.doc.content->Resolve();
    f.doc.content->CalcUpdate(nullptr);

    int checked = 0, found = 0;
    for (bool skipSelected : {false, true})
        for (int distance : {40, 200, 900})
            for (SCOORD y = 500; y < 8000; y += 97)
                for (SCOORD x = 500; x < 10500; x += 131) {
                    SPOINT target{x, y};
                    SNAP_CONTEXT culled, asked;
                    SnapInit(&culled, &target, distance);
                    culled.skipSelected = skipSelected;
                    asked = culled;
                    SnapTestView(&culled, f.view.get());
                    SnapSetFarObjectCulling(false);
                    SnapTestView(&asked, f.view.get());
                    SnapSetFarObjectCulling(true);
                    ++checked;
                    if (asked.bestRank != kSnapRankNone)
                        ++found;
                    if (SnapOutcome(culled) != SnapOutcome(asked)) {
                        ADD_FAILURE() << "at " << x << "," << y << " distance " << distance << ": "
                                      << SnapOutcome(culled) << " for " << SnapOutcome(asked);
                        return;
                    }
                }
    // The targets met the objects often enough to show something.
    EXPECT_GT(found, checked / 20);
}

namespace {

// Everything a snap-align query gives: its answer, the correction and the
// guide lines it leaves shown.
std::string AlignOutcome(CSketchView& view, bool found, const SPOINT& delta)
{
    const SnapAlignGuide& g = view.GetSnapAlignGuide();
    std::string s = std::string(found ? "found " : "none ") + std::to_string(delta.x) + "," + std::to_string(delta.y);
    if (view.SnapAlignGuideVisible()) {
        if (g.hasVertical)
            s += " v" + std::to_string(g.vx) + ":" + std::to_string(g.vy1) + ".." + std::to_string(g.vy2);
        if (g.hasHorizontal)
            s += " h" + std::to_string(g.hy) + ":" + std::to_string(g.hx1) + ".." + std::to_string(g.hx2);
    }
    return s;
}

} // namespace

// What a drag gathers once (each object's centre and bounds, each frame
// drawing's reach, the rectangles lined up with) answers as walking the
// frames at every move does: two layers of shape objects (plain, moved,
// turned, scaled, one selected) and drawings (a square of one selected),
// a third layer hidden, at a table of targets and snap distances, and for
// snap-align a table of moving rectangles with spacings and centres. A step
// done on the document makes them gathered again.
TEST(Snap, GatheredTargetsFindWhatWalkingTheFramesFinds)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    StageOf(f.doc.doc).SetSnapAlign(true);
    CPicLayer* second = f.doc.AddLayer({10});
    CPicLayer* hidden = f.doc.AddLayer({10});
    std::vector<CPicShape*> objects;
    for (int i = 0; i < 16; ++i) {
        auto* object = new CPicShape(false);
        const SCOORD x = 3000 + (i % 4) * 1700, y = 2500 + (i / 4) * 1500;
        AddFilledRect(object, SRECT{x, x + 600 + 50 * i, y, y + 400 + 30 * i}, kRed);
        CPicLayer* layer = i % 3 == 0 ? second : (i % 7 == 0 ? hidden : f.layer);
        layer->FindFrame(0)->AddChild(object, CPicObj::kLast);
        objects.push_back(object);
    }
    MATRIX moved = picshapetest::Translation(250, -130);
    objects[1]->SetMatrix(&moved);
    MATRIX turned{56756, 32768, -32768, 56756, 4000, -900};
    objects[5]->SetMatrix(&turned);
    MATRIX scaled{98304, 0, 0, 45875, -1500, 1200};
    objects[9]->SetMatrix(&scaled);
    objects[6]->Select(true, true);
    objects[3]->Select(true, true);
    AddFilledRect(f.layer->FindFrame(0), SRECT{500, 1400, 6000, 7000}, kRed);
    AddFilledRect(second->FindFrame(0), SRECT{8200, 9100, 600, 1500}, kRed);
    AddFilledRect(second->FindFrame(0), SRECT{2600, 2900, 7100, 7700}, kRed);
    AddFilledRect(hidden->FindFrame(0), SRECT{5000, 5600, 5000, 5600}, kRed);
    hidden->SetHidden(true, false);
    SPOINT inSquare{700 << shapeUnitShift, 6500 << shapeUnitShift};
    if (SHAPE_CONTOUR* contour = ShapeFindContour(&f.layer->FindFrame(0)->shape, &inSquare))
        ShapeContourSelect(contour, 1);
    f.doc.content->Resolve();
    f.doc.content->CalcUpdate(nullptr);

    SnapGatheredTargets gathered;
    SnapAlignTargets alignTargets;
    f.view->GatherSnapAlignTargets(&alignTargets);
    auto compare = [&](const char* when) {
        int checked = 0, found = 0;
        for (bool skipSelected : {true, false})
            for (int distance : {40, 200, 900})
                for (SCOORD y = 300; y < 8200; y += 89)
                    for (SCOORD x = 300; x < 10500; x += 127) {
                        SPOINT target{x, y};
                        SNAP_CONTEXT fromGathered, walked, wholeDrawings;
                        SnapInit(&fromGathered, &target, distance);
                        fromGathered.skipSelected = skipSelected;
                        walked = fromGathered;
                        wholeDrawings = fromGathered;
                        SnapTestViewGathered(&fromGathered, f.view.get(), &gathered);
                        SnapTestView(&walked, f.view.get());
                        // Each drawing near as a whole asked, not only those
                        // with a part near.
                        SnapSetGatheredPartCulling(false);
                        SnapTestViewGathered(&wholeDrawings, f.view.get(), &gathered);
                        SnapSetGatheredPartCulling(true);
                        ++checked;
                        if (walked.bestRank != kSnapRankNone)
                            ++found;
                        if (SnapOutcome(fromGathered) != SnapOutcome(walked) ||
                            SnapOutcome(wholeDrawings) != SnapOutcome(walked)) {
                            ADD_FAILURE() << when << " at " << x << "," << y << " distance " << distance << ": "
                                          << SnapOutcome(fromGathered) << " (" << SnapOutcome(wholeDrawings)
                                          << " asking whole drawings) for " << SnapOutcome(walked);
                            return;
                        }
                    }
        EXPECT_GT(found, checked / 20) << when;
        int aligned = 0;
        for (int spacing : {0, 10})
            for (bool centres : {false, true}) {
                StageOf(f.doc.doc).SetSnapAlignSpacings(spacing, spacing, spacing);
                StageOf(f.doc.doc).SetSnapAlignCenters(centres, centres);
                for (SCOORD y = 0; y < 8000; y += 173)
                    for (SCOORD x = 0; x < 10500; x += 211) {
                        const SRECT moving{x, x + 300 + x % 700, y, y + 200 + y % 500};
                        const SPOINT offset{(x % 5) * 7 - 14, (y % 3) * 9 - 9};
                        SPOINT a{1, 1}, b{2, 2};
                        const bool foundWalked = f.view->GetSnapAlignDelta(moving, offset, &a);
                        const std::string walkedText = AlignOutcome(*f.view, foundWalked, a);
                        const bool foundGathered = f.view->GetSnapAlignDelta(moving, offset, &b, &alignTargets);
                        const std::string gatheredText = AlignOutcome(*f.view, foundGathered, b);
                        // Every gathered target asked, not only those the
                        // targets' index finds near.
                        CSketchView::SetIndexesSnapAlignTargets(false);
                        SPOINT c{3, 3};
                        const bool foundScanned = f.view->GetSnapAlignDelta(moving, offset, &c, &alignTargets);
                        CSketchView::SetIndexesSnapAlignTargets(true);
                        const std::string scannedText = AlignOutcome(*f.view, foundScanned, c);
                        aligned += foundWalked ? 1 : 0;
                        if (gatheredText != walkedText || scannedText != walkedText) {
                            ADD_FAILURE() << when << " aligning " << Text(moving) << ": " << gatheredText << " ("
                                          << scannedText << " asking every target) for " << walkedText;
                            return;
                        }
                    }
            }
        EXPECT_GT(aligned, 20) << when;
    };
    compare("first");
    EXPECT_TRUE(gathered.Holds(f.view.get()));
    EXPECT_FALSE(gathered.Refresh(f.view.get()));
    // A change of the selection (the change clock) does not let them stand.
    objects[4]->Select(true, true);
    EXPECT_FALSE(gathered.Holds(f.view.get()));
    objects[4]->Select(false, true);

    // A step on the document: what was gathered no longer stands.
    f.doc.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
    MATRIX shift = picshapetest::Translation(-900, 700);
    objects[2]->Transform(&shift);
    f.doc.scene.EndTransaction();
    f.doc.content->CalcUpdate(nullptr);
    EXPECT_FALSE(gathered.Holds(f.view.get()));
    f.view->GatherSnapAlignTargets(&alignTargets);
    compare("after a step");
    EXPECT_TRUE(gathered.Holds(f.view.get()));
}

namespace {

// An object moved and moved back outside any step, as the selection's
// panels measure a drag's move (the change clock counts both).
void MeasuredThereAndBack(CPicObj* object, SCOORD dx, SCOORD dy)
{
    MATRIX there = picshapetest::Translation(dx, dy), back = picshapetest::Translation(-dx, -dy);
    object->Transform(&there);
    SRECT ignored;
    object->GetFrame(&ignored, 0);
    object->Transform(&back);
}

// The fixture's layer and `more` layers added above it, in order.
std::vector<CPicLayer*> LayersWithMore(SnapFixture& f, int more)
{
    std::vector<CPicLayer*> layers{f.layer};
    for (int i = 0; i < more; ++i)
        layers.push_back(f.doc.AddLayer({10}));
    return layers;
}

// The fixture's layer and `more` layers above it, each with a filled
// rectangle in its drawing and a drawing object below it, `step` twips
// further right layer by layer; the document brought up to date.
std::vector<CPicLayer*> LayersWithDrawingsAndObjects(SnapFixture& f, int more, SCOORD step)
{
    const std::vector<CPicLayer*> layers = LayersWithMore(f, more);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const SCOORD x = 2500 + static_cast<SCOORD>(i) * step;
        AddFilledRect(layers[i]->FindFrame(0), SRECT{x, x + 900, 2400, 3100 + 90 * static_cast<SCOORD>(i)}, kRed);
        auto* object = new CPicShape(false);
        AddFilledRect(object, SRECT{x + 200, x + 700, 4000, 4600}, kRed);
        layers[i]->FindFrame(0)->AddChild(object, CPicObj::kLast);
    }
    f.doc.content->Resolve();
    f.doc.content->CalcUpdate(nullptr);
    return layers;
}

// `change` made as one edit of the document, brought up to date after.
void InStep(SnapFixture& f, const std::function<void()>& change)
{
    f.doc.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
    change();
    f.doc.scene.EndTransaction();
    f.doc.content->CalcUpdate(nullptr);
}

// The drawing of `layer`'s first frame moved by 130, -70 twips: as many
// edges as before, all of them elsewhere.
void MoveDrawing(CPicLayer* layer)
{
    CPicShape* frame = layer->FindFrame(0);
    frame->SaveUndo();
    MATRIX shift = picshapetest::Translation(130, -70);
    ShapeTransform(&frame->shape, &shift, true);
    frame->Invalidate(CPicObj::kInvalidateSelf);
}

// A case of gathering again: a change (or none), the keeping of drawings
// on or off, and how many drawings the gathering walks.
struct GatheringCase {
    const char* what;
    std::function<void()> change;
    bool keeping;
    int walked;   // -1: every drawing
};

// Everything a gathering holds, in order: its frames, parts and objects.
std::string GatheredText(const SnapGatheredTargets& g)
{
    std::string out;
    for (const SnapGatheredTargets::Frame& fr : g.frames)
        out += "frame " + std::to_string(reinterpret_cast<uintptr_t>(fr.frame)) + " " + Text(fr.reach) +
               (fr.hasPoints ? " points " : " none ") + std::to_string(fr.firstObject) + "+" +
               std::to_string(fr.objectCount) + "\n";
    for (const SnapGatheredTargets::Part& p : g.parts)
        out += "part " + Text(p.rect) + " of " + std::to_string(p.frame) + "\n";
    for (const SnapGatheredTargets::Object& o : g.objects)
        out += "object " + Text(o.bounds) + "\n";
    return out;
}

} // namespace

// What a drag gathered stands through its own moves (the panels' measuring
// of each move, taken back, moves the change clock): gathered once, and
// answering as walking the frames. A step on the document, a frame of its
// own or the keeping turned off gather again.
TEST(Snap, GatheredTargetsStandThroughADragsOwnMovesAndNotThroughAChange)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    std::vector<CPicShape*> objects;
    for (int i = 0; i < 6; ++i) {
        auto* object = new CPicShape(false);
        const SCOORD x = 3000 + i * 1300;
        AddFilledRect(object, SRECT{x, x + 700, 2500, 3300 + 100 * i}, kRed);
        f.layer->FindFrame(0)->AddChild(object, CPicObj::kLast);
        objects.push_back(object);
    }
    objects[2]->Select(true, true);
    f.doc.content->Resolve();
    f.doc.content->CalcUpdate(nullptr);
    auto answersAsTheWalk = [&](SnapGatheredTargets& gathered) {
        for (SCOORD x = 900; x < 11000; x += 97) {
            SPOINT target{x, 2900 + (x % 7) * 61};
            SNAP_CONTEXT fromGathered, walked;
            SnapInit(&fromGathered, &target, 200);
            fromGathered.skipSelected = true;
            walked = fromGathered;
            SnapTestViewGathered(&fromGathered, f.view.get(), &gathered);
            SnapTestView(&walked, f.view.get());
            if (SnapOutcome(fromGathered) != SnapOutcome(walked))
                return "at " + std::to_string(x) + ": " + SnapOutcome(fromGathered) + " for " + SnapOutcome(walked);
        }
        return std::string();
    };
    struct Case {
        const char* what;
        bool keeping;
        std::function<void()> between;   // in the second move, besides the drag's own work
    };
    const std::vector<Case> cases = {
        {"the drag's own moves", true, nullptr},
        {"the keeping off", false, nullptr},
        {"a step on the document",
         true,
         [&] {
             f.doc.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
             MATRIX shift = picshapetest::Translation(-400, 300);
             objects[4]->Transform(&shift);
             f.doc.scene.EndTransaction();
             f.doc.content->CalcUpdate(nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnapSetGatheredKeptThroughMoves(c.keeping);
        SnapGatheredTargets gathered;
        EXPECT_TRUE(gathered.Refresh(f.view.get()));
        EXPECT_EQ(answersAsTheWalk(gathered), "");
        for (int move = 1; move <= 3; ++move) {
            MeasuredThereAndBack(objects[2], 40 * move, 25 * move);
            if (move == 2 && c.between)
                c.between();
            gathered.KeepThroughOwnMove(f.view.get());
            const bool again = !c.keeping || (move == 2 && c.between);
            EXPECT_EQ(gathered.Refresh(f.view.get()), again) << "move " << move;
            EXPECT_EQ(answersAsTheWalk(gathered), "");
        }
        SnapSetGatheredKeptThroughMoves(true);
    }
}

// The gathered drawings' parts and the snap-align targets are indexed at
// their second query, not when gathered (the first asks every drawing near
// as a whole, and every target): both queries answer as walking the
// frames; with the waiting off, both are indexed when gathered.
TEST(Snap, GatheredTargetsAreIndexedAtTheirSecondQueryAndAnswerAsTheWalkBeforeAndAfter)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    StageOf(f.doc.doc).SetSnapAlign(true);
    for (int i = 0; i < 5; ++i)
        AddFilledRect(f.layer->FindFrame(0), SRECT{3000 + i * 900, 3500 + i * 900, 2500, 2900 + 80 * i}, kRed);
    f.doc.content->Resolve();
    f.doc.content->CalcUpdate(nullptr);
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "indexed at the second query" : "indexed when gathered");
        SnapSetIndexesGatheredPartsAtSecondQuery(waits);
        CSketchView::SetIndexesSnapAlignTargetsAtSecondQuery(waits);
        // As a process starting: no grid or index an earlier gathering made.
        SnapForgetKeptDrawings();
        CSketchView::SetKeepsSnapAlignIndex(false);
        CSketchView::SetKeepsSnapAlignIndex(true);
        SnapGatheredTargets gathered;
        SnapAlignTargets alignTargets;
        EXPECT_TRUE(gathered.Refresh(f.view.get()));
        f.view->GatherSnapAlignTargets(&alignTargets);
        EXPECT_EQ(gathered.PartsIndexed(), !waits);
        EXPECT_EQ(alignTargets.indexed, !waits);
        for (int query = 1; query <= 3; ++query) {
            SCOPED_TRACE(query);
            const SPOINT target{3480 + 900 * query, 2930};
            SNAP_CONTEXT fromGathered, walked;
            SnapInit(&fromGathered, const_cast<SPOINT*>(&target), 200);
            fromGathered.skipSelected = true;
            walked = fromGathered;
            SnapTestViewGathered(&fromGathered, f.view.get(), &gathered);
            SnapTestView(&walked, f.view.get());
            EXPECT_EQ(SnapOutcome(fromGathered), SnapOutcome(walked));
            EXPECT_NE(walked.bestRank, kSnapRankNone);
            const SRECT moving{3010 + 900 * query, 3400 + 900 * query, 2490, 2800};
            SPOINT a{1, 1}, b{2, 2};
            const bool foundWalked = f.view->GetSnapAlignDelta(moving, SPOINT{0, 0}, &a);
            const bool foundGathered = f.view->GetSnapAlignDelta(moving, SPOINT{0, 0}, &b, &alignTargets);
            EXPECT_TRUE(foundWalked);
            EXPECT_EQ(AlignOutcome(*f.view, foundGathered, b), AlignOutcome(*f.view, foundWalked, a));
            EXPECT_EQ(gathered.PartsIndexed(), !waits || query >= 2);
            EXPECT_EQ(alignTargets.indexed, !waits || query >= 2);
        }
    }
    SnapSetIndexesGatheredPartsAtSecondQuery(true);
    CSketchView::SetIndexesSnapAlignTargetsAtSecondQuery(true);
}

// A drag's gathering takes each frame's drawing unchanged since the last
// gathering (an earlier drag's) from what that one kept, and walks only the
// changed drawings: the targets equal those of walking every drawing, part
// by part, and answer as walking the frames, after each change of a table.
TEST(Snap, DrawingsWalkedOnHelperThreadsGatherAsTheWalkOfOneFrameAfterAnother)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    // Enough layers that each of four helpers walks a stretch of them; some
    // drawings of two overlapping squares, one drawing empty.
    const std::vector<CPicLayer*> layers = LayersWithMore(f, 39);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (i == 7)
            continue;
        const SCOORD x = 2000 + static_cast<SCOORD>(i % 8) * 1300, y = 2000 + static_cast<SCOORD>(i / 8) * 1100;
        CPicShape* frame = layers[i]->FindFrame(0);
        AddFilledRect(frame, SRECT{x, x + 900, y, y + 600 + 37 * static_cast<SCOORD>(i)}, kRed);
        if (i % 3 == 0)
            AddFilledRect(frame, SRECT{x + 300, x + 1200, y + 300, y + 800}, kRed);
    }
    f.doc.content->Resolve();
    f.doc.content->CalcUpdate(nullptr);
    // The nodes' edge counts the walks leave behind.
    auto counts = [&] {
        std::string out;
        for (CPicLayer* layer : layers) {
            QTREE_ITER qi;
            QTreeIterInit(&qi, &layer->FindFrame(0)->shape.qtree, 0, nullptr);
            if (qi.node && qi.link)
                out += std::to_string(qi.node->edgeCount) + " ";
            while (QTreeIterNext(&qi))
                out += std::to_string(qi.node->edgeCount) + " ";
            out += "| ";
        }
        return out;
    };
    const std::vector<GatheringCase> cases = {
        {"the first drag", nullptr, true, -1},
        {"a square added to one drawing",
         [&] {
             f.doc.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
             AddFilledRect(layers[12]->FindFrame(0), SRECT{2100, 2500, 9000, 9400}, kRed);
             f.doc.scene.EndTransaction();
             f.doc.content->CalcUpdate(nullptr);
         },
         true, 1},
        {"the keeping off", nullptr, false, -1},
    };
    for (const GatheringCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change)
            c.change();
        // Helpers from one drawing on, against the reference.
        SnapSetKeepsGatheredDrawings(c.keeping);
        SnapSetWalksDrawingsOnHelpers(true, 1);
        SnapGatheredTargets onHelpers;
        EXPECT_TRUE(onHelpers.Refresh(f.view.get()));
        const std::string countsOnHelpers = counts();
        EXPECT_EQ(static_cast<int>(onHelpers.DrawingsWalked()),
                  c.walked < 0 ? static_cast<int>(onHelpers.frames.size()) : c.walked);
        SnapSetKeepsGatheredDrawings(false);
        SnapSetWalksDrawingsOnHelpers(false);
        SnapGatheredTargets walked;
        EXPECT_TRUE(walked.Refresh(f.view.get()));
        SnapSetKeepsGatheredDrawings(true);
        SnapSetWalksDrawingsOnHelpers(true);
        EXPECT_EQ(walked.frames.size(), layers.size());
        EXPECT_GT(walked.parts.size(), 4 * layers.size());
        EXPECT_EQ(GatheredText(onHelpers), GatheredText(walked));
        // The walks leave the nodes counted as the edge iterator does.
        EXPECT_EQ(countsOnHelpers, counts());
    }
}

TEST(Snap, KeptDrawingsGatherAsWalkingEveryDrawingAndOnlyChangedOnesAreWalked)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    const std::vector<CPicLayer*> layers = LayersWithDrawingsAndObjects(f, 3, 1600);
    auto answersAsTheWalk = [&](SnapGatheredTargets& g) {
        for (SCOORD x = 2000; x < 9000; x += 89) {
            SPOINT target{x, 2380 + (x % 11) * 73};
            SNAP_CONTEXT fromGathered, walked;
            SnapInit(&fromGathered, &target, 200);
            walked = fromGathered;
            SnapTestViewGathered(&fromGathered, f.view.get(), &g);
            SnapTestView(&walked, f.view.get());
            if (SnapOutcome(fromGathered) != SnapOutcome(walked))
                return "at " + std::to_string(x) + ": " + SnapOutcome(fromGathered) + " for " + SnapOutcome(walked);
        }
        return std::string();
    };
    const std::vector<GatheringCase> cases = {
        {"the first drag", nullptr, true, -1},
        {"nothing changed", nullptr, true, 0},
        {"a square added to one drawing",
         [&] { InStep(f, [&] { AddFilledRect(layers[1]->FindFrame(0), SRECT{3900, 4300, 5200, 5600}, kRed); }); },
         true, 1},
        {"one drawing's edges moved, as many as they were",
         [&] { InStep(f, [&] { MoveDrawing(layers[2]); }); },
         true, 1},
        {"a layer hidden", [&] { layers[3]->SetHidden(true, false); }, true, 0},
        {"the layer shown again", [&] { layers[3]->SetHidden(false, false); }, true, 1},
        {"the keeping off", nullptr, false, -1},
        {"the keeping on again, nothing changed", nullptr, true, 0},
    };
    for (const GatheringCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change)
            c.change();
        SnapSetKeepsGatheredDrawings(c.keeping);
        SnapGatheredTargets kept;
        EXPECT_TRUE(kept.Refresh(f.view.get()));
        EXPECT_EQ(static_cast<int>(kept.DrawingsWalked()),
                  c.walked < 0 ? static_cast<int>(kept.frames.size()) : c.walked);
        SnapSetKeepsGatheredDrawings(false);
        SnapGatheredTargets walked;
        EXPECT_TRUE(walked.Refresh(f.view.get()));
        SnapSetKeepsGatheredDrawings(true);
        EXPECT_EQ(walked.DrawingsWalked(), walked.frames.size());
        EXPECT_EQ(GatheredText(kept), GatheredText(walked));
        EXPECT_EQ(answersAsTheWalk(kept), "");
    }
}

// A press of the selection arrow gathers the view's snap targets at the
// next idle time: the gathering of the drag's first move then walks only
// the drawings changed since the press, and holds what walking every
// drawing holds. With the gathering after the press off, with nothing to
// snap to, or after a click (released before the idle time), the first
// move walks every drawing, as before.
TEST(Snap, APressGathersAtIdleTimeSoThatTheFirstMoveWalksOnlyDrawingsChangedSince)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    const std::vector<CPicLayer*> layers = LayersWithDrawingsAndObjects(f, 5, 1400);
    const int all = static_cast<int>(layers.size());
    struct Case {
        const char* what;
        bool afterPress;
        bool snapping;
        std::function<void()> betweenPressAndMove;
        int walked;
        bool click = false;   // released before the idle time
    };
    const std::vector<Case> cases = {
        {"nothing changed after the press", true, true, nullptr, 0},
        {"a drawing edited after the press",
         true,
         true,
         [&] { InStep(f, [&] { AddFilledRect(layers[2]->FindFrame(0), SRECT{5300, 5700, 5200, 5600}, kRed); }); },
         1},
        {"two drawings edited after the press",
         true,
         true,
         [&] {
             InStep(f, [&] {
                 for (const int i : {1, 4})
                     MoveDrawing(layers[i]);
             });
         },
         2},
        {"a layer hidden after the press", true, true, [&] { layers[3]->SetHidden(true, false); }, 0},
        {"the layer shown again", true, true, [&] { layers[3]->SetHidden(false, false); }, 1},
        {"the gathering after the press off", false, true, nullptr, all},
        {"nothing to snap to", true, false, nullptr, all},
        {"a click", true, true, nullptr, all, true},
    };
    auto& idle = orrin::uisupport::IdleTaskQueue::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As a process starting: nothing kept.
        SnapForgetKeptDrawings();
        SnapSetGathersAfterPress(c.afterPress);
        StageOf(f.doc.doc).SnapToObjects(c.snapping);
        f.Manager()->DoSetTool(f.Manager()->Gesture());
        EXPECT_TRUE(f.Manager()->Gesture()->UI_DoMouseEvent(
            f.view.get(), MouseEvent(MouseEvent::kPress, 1, 1, PointF{40, 40}, 0)));
        if (c.click)
            UI_NodeManager::Get(false)->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, PointF{40, 40}, 0));
        idle.RunAll();
        if (c.betweenPressAndMove)
            c.betweenPressAndMove();
        // The drag's first move.
        SnapGatheredTargets first;
        EXPECT_TRUE(first.Refresh(f.view.get()));
        EXPECT_EQ(static_cast<int>(first.DrawingsWalked()), c.walked);
        UI_NodeManager::Get(false)->EndInputCapture(true);
        SnapSetKeepsGatheredDrawings(false);
        SnapGatheredTargets walked;
        EXPECT_TRUE(walked.Refresh(f.view.get()));
        SnapSetKeepsGatheredDrawings(true);
        EXPECT_GE(static_cast<int>(walked.frames.size()), all - 1);
        EXPECT_GT(walked.parts.size(), 4 * walked.frames.size());
        EXPECT_EQ(GatheredText(first), GatheredText(walked));
    }
    SnapSetGathersAfterPress(true);
    StageOf(f.doc.doc).SnapToObjects(false);
}

// A gathering meeting the frames an earlier gathering's parts' grid was
// made for, in the same order, takes that grid again: the drawings changed
// since are asked whenever their whole reach is near. Over targets all
// round the drawings (the added square's too), the answers equal those of
// the gathering making its own grid and those of walking the frames. A
// layer hidden or shown (other frames) makes the grid anew.
TEST(Snap, ALaterGatheringTakesTheEarlierPartsGridWhileItsFramesStandAndAnswersAsTheWalk)
{
    SnapFixture f;
    StageOf(f.doc.doc).SnapToObjects(true);
    const std::vector<CPicLayer*> layers = LayersWithDrawingsAndObjects(f, 3, 1600);
    // Every target's answer through the gathering, at most the first
    // differing from the walk's.
    auto answers = [&](SnapGatheredTargets& g, std::string* differing) {
        std::string all;
        for (SCOORD y = 800; y < 6000; y += 260)
            for (SCOORD x = 800; x < 9000; x += 97) {
                SPOINT target{x, y};
                SNAP_CONTEXT fromGathered, walked;
                SnapInit(&fromGathered, &target, 200);
                fromGathered.skipSelected = true;
                walked = fromGathered;
                SnapTestViewGathered(&fromGathered, f.view.get(), &g);
                SnapTestView(&walked, f.view.get());
                all += SnapOutcome(fromGathered) + "\n";
                if (differing->empty() && SnapOutcome(fromGathered) != SnapOutcome(walked))
                    *differing = "at " + Text(SRECT{x, x, y, y}) + ": " + SnapOutcome(fromGathered) + " for " +
                                 SnapOutcome(walked);
            }
        return all;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool keepsGrid;
        bool taken;
        std::size_t loose;
    };
    const std::vector<Case> cases = {
        {"the first gathering", nullptr, true, false, 0},
        {"nothing changed", nullptr, true, true, 0},
        {"a square added to one drawing, far from it",
         [&] { InStep(f, [&] { AddFilledRect(layers[1]->FindFrame(0), SRECT{3900, 4300, 5200, 5600}, kRed); }); },
         true, true, 1},
        {"another drawing's edges moved", [&] { InStep(f, [&] { MoveDrawing(layers[2]); }); }, true, true, 2},
        {"a layer hidden", [&] { layers[3]->SetHidden(true, false); }, true, false, 0},
        {"the layer shown again", [&] { layers[3]->SetHidden(false, false); }, true, false, 0},
        {"the grid's keeping off", nullptr, false, false, 0},
        {"on again, nothing changed", nullptr, true, true, 0},
    };
    SnapForgetKeptDrawings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.change)
            c.change();
        SnapSetKeepsPartIndex(c.keepsGrid);
        SnapGatheredTargets taking;
        EXPECT_TRUE(taking.Refresh(f.view.get()));
        EXPECT_EQ(taking.IndexTakenAgain(), c.taken);
        EXPECT_EQ(taking.PartsIndexed(), c.taken);
        EXPECT_EQ(taking.looseFrames.size(), c.loose);
        std::string differing;
        const std::string taken = answers(taking, &differing);
        EXPECT_EQ(differing, "");
        EXPECT_TRUE(taking.PartsIndexed());
        // The reference: a grid of its own, made at the second query.
        SnapSetKeepsPartIndex(false);
        SnapGatheredTargets making;
        EXPECT_TRUE(making.Refresh(f.view.get()));
        EXPECT_FALSE(making.IndexTakenAgain());
        differing.clear();
        EXPECT_TRUE(taken == answers(making, &differing)) << "answers unlike those of a grid made anew";
        EXPECT_EQ(differing, "");
    }
    SnapSetKeepsPartIndex(true);
    StageOf(f.doc.doc).SnapToObjects(false);
}

// The gathering after a press also makes the snap-align targets' index
// while none is kept, so that the drag's gathering takes it at once (its
// answers equal walking the frames); not with the keeping off, nor with
// neither snapping nor snap align on.
TEST(Snap, APressMakesTheSnapAlignIndexAtIdleTimeForTheDragToTake)
{
    SnapFixture f;
    LayersWithDrawingsAndObjects(f, 5, 1400);
    struct Case {
        const char* what;
        bool keeping;
        bool align;
        bool taken;
    };
    const Case cases[] = {
        {"snap align on", true, true, true},
        {"the keeping off", false, true, false},
        {"nothing to snap or line up to", true, false, false},
    };
    auto& idle = orrin::uisupport::IdleTaskQueue::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnapForgetKeptDrawings();
        CSketchView::SetKeepsSnapAlignIndex(false);
        CSketchView::SetKeepsSnapAlignIndex(c.keeping);
        StageOf(f.doc.doc).SetSnapAlign(c.align);
        f.Manager()->DoSetTool(f.Manager()->Gesture());
        EXPECT_TRUE(f.Manager()->Gesture()->UI_DoMouseEvent(
            f.view.get(), MouseEvent(MouseEvent::kPress, 1, 1, PointF{40, 40}, 0)));
        idle.RunAll();
        UI_NodeManager::Get(false)->EndInputCapture(true);
        SnapAlignTargets targets;
        f.view->GatherSnapAlignTargets(&targets);
        EXPECT_EQ(targets.takenAgain, c.taken);
        EXPECT_EQ(targets.indexed, c.taken);
        for (int i = 0; i < 6; ++i) {
            const SRECT moving{2490 + 1400 * i, 3380 + 1400 * i, 2410, 3000};
            SPOINT a{1, 1}, b{2, 2};
            const bool walked = f.view->GetSnapAlignDelta(moving, SPOINT{0, 0}, &a);
            const bool gathered = f.view->GetSnapAlignDelta(moving, SPOINT{0, 0}, &b, &targets);
            EXPECT_EQ(AlignOutcome(*f.view, gathered, b), AlignOutcome(*f.view, walked, a)) << i;
        }
    }
    CSketchView::SetKeepsSnapAlignIndex(true);
    StageOf(f.doc.doc).SetSnapAlign(false);
}
