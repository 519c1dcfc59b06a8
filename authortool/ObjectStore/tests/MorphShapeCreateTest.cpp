// Filling a shape tween from two keyframe shapes: the pairing of two
// contours (distributive and angular), the pairing of whole shapes contour
// by contour, the clean-up after pairing, and the pairing steered by hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/Path.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MorphShapeMatch.h"
#include "ObjectStore/PicShape.h"

namespace morphcreatetest {

namespace {

using Points = std::vector<SPOINT>;

SHAPE_FILL SolidFill(uint32_t colour)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = colour;
    return f;
}

uint16_t Stroke(SHAPE* shape, int16_t width = 20)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = width;
    line.fill.color.all = 0xff000000;
    return ShapeFindLine(shape, &line);
}

// Adds the polyline (twips) to the shape; closed outlines get the fill
// inside.
void AddOutline(SHAPE* shape, const Points& points, bool closed, uint16_t line, uint16_t fill)
{
    PATH path;
    PathInit(&path);
    for (const SPOINT& p : points)
        PathAddPoint(&path, &p, 0, 0, static_cast<int>(points.size()) + 1);
    if (closed)
        PathAddPoint(&path, &points.front(), 0, 0, 0);
    ASSERT_EQ(ShapeAddPath(shape, &path, line, 0, fill), 0);
    PathFree(&path);
    ShapeSimplify(shape);
}

Points Box(SCOORD x, SCOORD y, SCOORD w, SCOORD h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// A keyframe shape object holding the outlines.
struct Keyframe
{
    std::unique_ptr<CPicShape> object{new CPicShape(false)};
    SHAPE* shape() { return &object->shape; }
    void Filled(const Points& points, uint32_t colour = 0xffff0000)
    {
        const SHAPE_FILL fill = SolidFill(colour);
        AddOutline(shape(), points, true, 0, ShapeFindFill(shape(), &fill));
    }
    void Stroked(const Points& points, bool closed)
    {
        AddOutline(shape(), points, closed, Stroke(shape()), 0);
    }
};

std::vector<CMorphSegment*> Segments(const CPicMorphShape& t)
{
    std::vector<CMorphSegment*> out;
    for (POSITION pos = t.segments.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMorphSegment*>(t.segments.GetNext(pos)));
    return out;
}

std::vector<CMorphCurve*> Curves(const CMorphSegment* s)
{
    std::vector<CMorphCurve*> out;
    for (POSITION pos = s->curves.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMorphCurve*>(s->curves.GetNext(pos)));
    return out;
}

SRECT BoundsAt(const CPicMorphShape& t, int ratio)
{
    SRECT r;
    RectSetEmpty(&r);
    t.GetBounds(&r, ratio, false, nullptr);
    return r;
}

std::unique_ptr<CPicMorphShape> Tween(Keyframe& a, Keyframe& b, int blend, CObList* hints = nullptr)
{
    auto t = std::make_unique<CPicMorphShape>();
    t->blendType = static_cast<uint8_t>(blend);
    t->Create(a.object.get(), b.object.get(), hints, 0);
    return t;
}

// The first valid contour of a shape.
SHAPE_CONTOUR* FirstContour(SHAPE* shape)
{
    ShapeBuildContours(shape);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    return IterNextValidContour(&iter);
}

// The first valid contour holding a fill.
SHAPE_CONTOUR* FilledContour(SHAPE* shape)
{
    ShapeBuildContours(shape);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = IterNextValidContour(&iter))
        if ((c->fill & styleIndexMask) != 0)
            return c;
    return nullptr;
}

int ValidContours(SHAPE* shape)
{
    ShapeBuildContours(shape);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    int n = 0;
    while (IterNextValidContour(&iter))
        ++n;
    return n;
}

bool Same(const SPOINT& a, const SPOINT& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

TEST(MorphShapeCreate, FilledSquareIntoRectangleGivesExactInBetweens)
{
    for (int blend : {0, 1}) {
        Keyframe a, b;
        a.Filled(Box(0, 0, 100, 100));
        b.Filled(Box(0, 0, 200, 100), 0xff0000ff);
        auto t = Tween(a, b, blend);
        ASSERT_EQ(t->segments.GetCount(), 1) << blend;
        const CMorphSegment* s = Segments(*t)[0];
        EXPECT_NE(s->fillIndexStart, -1);
        EXPECT_NE(s->fillIndexEnd, -1);
        struct Step
        {
            int ratio;
            SCOORD width;
        };
        for (const Step& step : {Step{0, 100}, Step{0x8000, 150}, Step{21845, 133}, Step{65535, 200},
                                 Step{0x10000, 200}}) {
            const SRECT r = BoundsAt(*t, step.ratio);
            EXPECT_EQ(r.xmin, 0) << blend << " " << step.ratio;
            EXPECT_EQ(r.xmax, step.width) << blend << " " << step.ratio;
            EXPECT_EQ(r.ymin, 0);
            EXPECT_EQ(r.ymax, 100);
        }
        // The built in-between is that rectangle: four straight edges.
        SHAPE mid;
        ASSERT_EQ(ShapeInit(&mid, nullptr), 0);
        t->BuildShape(&mid, 0x8000);
        EXPECT_EQ(mid.nEdges, 4);
        SRECT tight;
        ShapeBounds(&mid, 0, &tight, nullptr);
        RectShift(&tight, -shapeUnitShift);
        EXPECT_EQ(tight.xmax - tight.xmin, 150);
        ShapeFree(&mid);
        // Interpolated fill: red into blue at the middle.
        SHAPE_FILL fa, fb, fm;
        t->GetFillStyle(s->fillIndexStart, &fa);
        t->GetFillStyle(s->fillIndexEnd, &fb);
        Interpolate(&fa, &fb, 0x8000, &fm);
        EXPECT_EQ(fm.color.rgb.red, 128);
        EXPECT_EQ(fm.color.rgb.blue, 128);
    }
}

namespace {

// The length of one side's chain of curves from its origin.
int64_t SideLength(const CMorphSegment* s, bool start)
{
    int64_t total = 0;
    SPOINT prev = start ? s->originStart : s->originEnd;
    for (const CMorphCurve* c : Curves(s)) {
        CURVE k;
        CurveSet(&prev, start ? &c->controlStart : &c->controlEnd, start ? &c->anchorStart : &c->anchorEnd, &k);
        total += CurveLength(&k);
        prev = start ? c->anchorStart : c->anchorEnd;
    }
    return total;
}

} // namespace

TEST(MorphShapeCreate, ContourPairingByArcLengthAndByCorners)
{
    // Square into rectangle, angular: the four sides pair whole, corner to
    // corner. A closed stroke has two contours, the loop inside and the one
    // outside, each paired with its like.
    for (bool filled : {true, false}) {
        Keyframe a, b;
        if (filled) {
            a.Filled(Box(0, 0, 100, 100));
            b.Filled(Box(0, 0, 200, 100));
        } else {
            a.Stroked(Box(0, 0, 100, 100), true);
            b.Stroked(Box(0, 0, 200, 100), true);
        }
        auto t = Tween(a, b, 1);
        ASSERT_EQ(t->segments.GetCount(), filled ? 1 : 2);
        for (const CMorphSegment* s : Segments(*t)) {
        const auto curves = Curves(s);
        ASSERT_EQ(curves.size(), 4u);
        EXPECT_TRUE(Same(s->originStart, SPOINT{0, 0}));
        EXPECT_TRUE(Same(s->originEnd, SPOINT{0, 0}));
        for (const CMorphCurve* c : curves) {
            EXPECT_TRUE(c->isLine);
            // Corners of the square go to the corners of the rectangle.
            EXPECT_EQ(c->anchorEnd.x, c->anchorStart.x * 2);
            EXPECT_EQ(c->anchorEnd.y, c->anchorStart.y);
        }
        EXPECT_EQ(SideLength(s, true), 400);
        EXPECT_EQ(SideLength(s, false), 600);
        }
    }
    // Square into triangle: 4 against 3 corners and no curved items, so the
    // angular blend falls back to the distributive pairing; the arc length
    // cuts give both sides the same number of curves, 4 + 3 - 1 when no
    // two cut fractions coincide.
    {
        const Points triangle{{0, 0}, {300, 150}, {0, 300}};
        std::vector<std::vector<std::pair<SPOINT, SPOINT>>> results;
        for (int blend : {1, 0}) {
            Keyframe a, b;
            a.Filled(Box(0, 0, 100, 100));
            b.Filled(triangle);
            SHAPE_CONTOUR* ca = FilledContour(a.shape());
            SHAPE_CONTOUR* cb = FilledContour(b.shape());
            ASSERT_TRUE(ca && cb);
            CPicMorphShape t;
            t.startShape = a.shape();
            t.endShape = b.shape();
            t.blendType = static_cast<uint8_t>(blend);
            std::unique_ptr<CMorphSegment> owned(
                t.SegCreateMapping(ca->firstHalf, ca->nHalves, cb->firstHalf, cb->nHalves));
            ASSERT_TRUE(owned) << blend;
            const CMorphSegment* s = owned.get();
            std::vector<std::pair<SPOINT, SPOINT>> anchors;
            for (const CMorphCurve* c : Curves(s))
                anchors.emplace_back(c->anchorStart, c->anchorEnd);
            EXPECT_EQ(anchors.size(), 6u) << blend;
            EXPECT_NEAR(static_cast<double>(SideLength(s, true)), 400.0, 3.0);
            EXPECT_NEAR(static_cast<double>(SideLength(s, false)), 300.0 + 2 * 335.4, 3.0);
            results.push_back(anchors);
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        for (size_t i = 0; i < results[0].size(); ++i) {
            EXPECT_TRUE(Same(results[0][i].first, results[1][i].first)) << i;
            EXPECT_TRUE(Same(results[0][i].second, results[1][i].second)) << i;
        }
    }
}

TEST(MorphShapeCreate, StrokesRunLeftToRightAndDotsGrowFromTheirVertex)
{
    // A stroke drawn right to left is read left to right, so it does not
    // turn over into its mirror image.
    for (int blend : {0, 1}) {
        Keyframe a, b;
        a.Stroked({{300, 0}, {200, 40}, {0, 0}}, false);
        b.Stroked({{0, 200}, {100, 160}, {300, 200}}, false);
        auto t = Tween(a, b, blend);
        ASSERT_EQ(t->segments.GetCount(), 1) << blend;
        const CMorphSegment* s = Segments(*t)[0];
        EXPECT_TRUE(Same(s->originStart, SPOINT{0, 0})) << blend;
        EXPECT_TRUE(Same(s->originEnd, SPOINT{0, 200})) << blend;
        const CMorphCurve* last = Curves(s).back();
        EXPECT_TRUE(Same(last->anchorStart, SPOINT{300, 0})) << blend;
        EXPECT_TRUE(Same(last->anchorEnd, SPOINT{300, 200})) << blend;
    }
    // A contour without length pairs every curve of the other one with the
    // point of its vertex: growing out of it (start side) or shrinking into
    // it (end side).
    Keyframe a, b;
    a.Stroked(Box(0, 0, 100, 100), true);
    b.Stroked(Box(500, 500, 100, 50), true);
    SHAPE_CONTOUR* ca = FirstContour(a.shape());
    SHAPE_CONTOUR* cb = FirstContour(b.shape());
    ASSERT_TRUE(ca && cb);
    CPicMorphShape t;
    t.startShape = a.shape();
    t.endShape = b.shape();
    for (int blend : {0, 1}) {
        t.blendType = static_cast<uint8_t>(blend);
        SPOINT vertex;
        HalfStartPoint(ca->firstHalf, &vertex);
        PointShift(&vertex, -shapeUnitShift);
        std::unique_ptr<CMorphSegment> grow(t.SegCreateMapping(ca->firstHalf, 0, cb->firstHalf, cb->nHalves));
        ASSERT_TRUE(grow) << blend;
        ASSERT_EQ(grow->curves.GetCount(), cb->nHalves);
        EXPECT_TRUE(Same(grow->originStart, vertex));
        for (const CMorphCurve* c : Curves(grow.get())) {
            EXPECT_TRUE(Same(c->anchorStart, vertex));
            EXPECT_TRUE(Same(c->controlStart, vertex));
        }
        EXPECT_EQ(SideLength(grow.get(), false), 300);
        std::unique_ptr<CMorphSegment> shrink(t.SegCreateMapping(ca->firstHalf, ca->nHalves, cb->firstHalf, 0));
        ASSERT_TRUE(shrink);
        SPOINT other;
        HalfStartPoint(cb->firstHalf, &other);
        PointShift(&other, -shapeUnitShift);
        for (const CMorphCurve* c : Curves(shrink.get()))
            EXPECT_TRUE(Same(c->anchorEnd, other));
        EXPECT_EQ(SideLength(shrink.get(), true), 400);
    }
    // Null contours pair nothing.
    EXPECT_EQ(t.SegCreateMapping(nullptr, 4, cb->firstHalf, cb->nHalves), nullptr);
}

TEST(MorphShapeCreate, SortedListsStartLeftmostAndCountCornersAndBulges)
{
    // A closed loop starts at its leftmost (then topmost) point and leaves
    // it towards the higher neighbour.
    CSortedCurves loop;
    const Points pts{{100, 100}, {200, 0}, {0, 0}, {0, 100}};
    for (size_t i = 0; i < pts.size(); ++i) {
        CURVE c;
        CurveSetLine(&pts[i], &pts[(i + 1) % pts.size()], &c);
        loop.Add(c);
    }
    loop.Sort();
    EXPECT_TRUE(Same(loop.items.front().curve.anchor1, SPOINT{0, 0}));
    EXPECT_TRUE(Same(loop.items.front().curve.anchor2, SPOINT{200, 0}));
    EXPECT_TRUE(loop.IsClosedShape());
    EXPECT_EQ(loop.GetCorners(), 4);
    EXPECT_EQ(loop.GetLocalMinimaMaxima(60 << 16), 0);   // straight items have no control angle

    // A sharp bulge: the control angle of a curve pulled far out is small.
    CSortedCurves bulge;
    CURVE sharp, flat;
    const SPOINT p0{0, 0}, c0{50, 400}, p1{100, 0}, c1{150, 10}, p2{200, 0};
    CurveSet(&p0, &c0, &p1, &sharp);
    CurveSet(&p1, &c1, &p2, &flat);
    bulge.Add(sharp);
    bulge.Add(flat);
    bulge.Sort();
    SFIXED angle = 0;
    ASSERT_TRUE(bulge.ControlAngle(0, &angle));
    EXPECT_NEAR(angle / 65536.0, 14.25, 0.1);
    EXPECT_EQ(bulge.GetLocalMinimaMaxima(25 << 16), 1);
    EXPECT_EQ(bulge.SetLocalExtrema(25 << 16), 1);
    EXPECT_EQ(bulge.items[0].extremum, 1);
    EXPECT_EQ(bulge.SetLocalExtrema(0), 0);   // below 1 clears
    EXPECT_EQ(bulge.items[0].extremum, 0);
    std::vector<SFIXED> angles;
    bulge.CreateSortedAngleArray(angles);
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_LE(angles[0], angles[1]);
    EXPECT_EQ(bulge.SetLocalExtrema(angles, 2), 2);

    // Runs: a marked extremum is split at its middle between two runs.
    bulge.SetLocalExtrema(25 << 16);
    int position = -1, count = 0, split = 0;
    const int32_t stamp = ++shapeTime;
    const int64_t first = bulge.GetSegmentLength(position, count, split, stamp);
    EXPECT_EQ(split, -1);
    EXPECT_EQ(position, 0);
    const int64_t second = bulge.GetSegmentLength(position, count, split, stamp);
    // The second half ends at a corner: its run is that half alone.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(split, 1);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(bulge.GetSegmentLength(position, count, split, stamp), CurveLength(&flat));
    EXPECT_EQ(split, 0);
    EXPECT_EQ(bulge.GetSegmentLength(position, count, split, stamp), 0);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(MorphScaleRatio(1, 3), 0x5555);
    EXPECT_EQ(MorphScaleRatio(-2, 1), -0x20000);
    EXPECT_EQ(MorphScaleRatio(5, 0), 0x7FFFFFFF);
    EXPECT_EQ(MorphScaleRatio(int64_t{1} << 40, 1), 0x7FFFFFFF);
    EXPECT_EQ(MorphScaleRatio(-(int64_t{1} << 40), 1), INT32_MIN);
}

TEST(MorphShapeCreate, ContoursPairOneToManyAndGroupByGroupLeftToRight)
{
    // One unfilled contour against three: three segments, left to right.
    {
        Keyframe a, b;
        a.Stroked({{0, 0}, {100, 50}, {200, 0}}, false);
        for (SCOORD x : {600, 0, 300})
            b.Stroked({{x, 300}, {x + 100, 350}, {x + 200, 300}}, false);
        auto t = Tween(a, b, 0);
        const auto segments = Segments(*t);
        ASSERT_EQ(segments.size(), 3u);
        EXPECT_EQ(segments[0]->originEnd.x, 0);
        EXPECT_EQ(segments[1]->originEnd.x, 300);
        EXPECT_EQ(segments[2]->originEnd.x, 600);
        for (const CMorphSegment* s : segments)
            EXPECT_TRUE(Same(s->originStart, SPOINT{0, 0}));
    }
    // Three groups against one: the one is paired with each, left to right.
    {
        Keyframe a, b;
        for (SCOORD x : {800, 0, 400})
            a.Filled(Box(x, 0, 100, 100));
        b.Filled(Box(0, 500, 300, 100));
        EXPECT_TRUE(CPicMorphShape::IsMultiShapes(a.shape()));
        EXPECT_FALSE(CPicMorphShape::IsMultiShapes(b.shape()));
        auto t = Tween(a, b, 0);
        const auto segments = Segments(*t);
        ASSERT_EQ(segments.size(), 3u);
        EXPECT_EQ(segments[0]->originStart.x, 0);
        EXPECT_EQ(segments[1]->originStart.x, 400);
        EXPECT_EQ(segments[2]->originStart.x, 800);
        for (const CMorphSegment* s : segments) {
            EXPECT_NE(s->fillIndexStart, -1);
            EXPECT_NE(s->fillIndexEnd, -1);
        }
    }
    // Specks under 5000 shape units are left out.
    {
        Keyframe a, b;
        a.Filled(Box(0, 0, 100, 100));
        b.Filled(Box(0, 0, 100, 100));
        b.Filled(Box(500, 500, 15, 15));
        EXPECT_EQ(ValidContours(b.shape()), ValidContours(a.shape()));
        auto t = Tween(a, b, 0);
        EXPECT_EQ(t->segments.GetCount(), 1);
    }
    // Two separate strokes and a third reaching into both bounds form one
    // group.
    {
        Keyframe a;
        a.Stroked({{0, 0}, {100, 0}}, false);
        a.Stroked({{300, 0}, {400, 0}}, false);
        a.Stroked({{50, -50}, {200, 50}, {350, -50}}, false);
        EXPECT_EQ(ValidContours(a.shape()), 3);
        EXPECT_FALSE(CPicMorphShape::IsMultiShapes(a.shape()));
        std::unique_ptr<CContourSegmentList> list(CPicMorphShape::CreateMultiShapeList(a.shape()));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->entries.size(), 1u);
        int chain = 0;
        for (CContourSegment* e = list->entries[0]; e; e = e->next)
            ++chain;
        EXPECT_EQ(chain, 3);
    }
    // Simple shapes: two lone strokes pair directly; a filled outline in
    // each shape does not.
    {
        Keyframe a, b, c, d;
        a.Stroked({{0, 0}, {100, 0}}, false);
        b.Stroked({{0, 0}, {0, 100}}, false);
        EXPECT_TRUE(CPicMorphShape::IsSimpleShapeMapping(a.shape(), b.shape()));
        c.Filled(Box(0, 0, 100, 100));
        d.Filled(Box(0, 0, 100, 100));
        EXPECT_FALSE(CPicMorphShape::IsSimpleShapeMapping(c.shape(), d.shape()));
    }
}

namespace {

CMorphSegment* RowSegment(const std::vector<SCOORD>& xs, int lineIndex, int fillIndex)
{
    auto* s = new CMorphSegment;
    SPOINT prev{0, 0};
    for (SCOORD x : xs) {
        const SPOINT p{x, 0};
        CURVE c;
        CurveSetLine(&prev, &p, &c);
        s->AddCurve(&c, &c);
        prev = p;
    }
    s->lineIndexStart = s->lineIndexEnd = lineIndex;
    s->fillIndexStart = s->fillIndexEnd = fillIndex;
    return s;
}

} // namespace

TEST(MorphShapeCreate, CleanUpDropsInvisibleSegmentsThinsCurvesAndClosesFills)
{
    CPicMorphShape t;
    SHAPE_LINE hairless;
    ShapeEmptyLine(&hairless);
    hairless.thickness = 0;
    SHAPE_LINE wide = hairless;
    wide.thickness = 20;
    const int zero = t.AddLineStyle(&hairless);
    const int twenty = t.AddLineStyle(&wide);
    const SHAPE_FILL red = SolidFill(0xffff0000);
    const int fill = t.AddFillStyle(&red);

    // Anchors in a row 20 twips apart: the second (20 from the first) and
    // the third (40 from it, 44 of budget left) go; the last always stays.
    CMorphSegment* row = RowSegment({20, 40, 60, 80}, twenty, -1);
    t.segments.AddTail(row);
    t.segments.AddTail(RowSegment({100, 200}, zero, -1));   // no fill, no width: goes
    t.segments.AddTail(RowSegment({100, 200}, -1, -1));     // default style has no width: goes
    CMorphSegment* open = RowSegment({100, 300}, -1, fill);  // filled, ends away from its origin
    t.segments.AddTail(open);
    auto* closed = new CMorphSegment;
    const Points tri{{0, 0}, {100, 0}, {0, 100}};
    for (size_t i = 0; i < tri.size(); ++i) {
        CURVE c;
        CurveSetLine(&tri[i], &tri[(i + 1) % 3], &c);
        closed->AddCurve(&c, &c);
    }
    closed->fillIndexStart = fill;
    t.segments.AddTail(closed);

    t.PostProcessCurveReduction();
    const auto segments = Segments(t);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0], row);
    const auto kept = Curves(row);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->anchorStart.x, 20);
    EXPECT_EQ(kept[1]->anchorStart.x, 80);

    EXPECT_EQ(segments[1], open);
    const auto openCurves = Curves(open);
    ASSERT_EQ(openCurves.size(), 3u);   // 100 and 300 are far apart; one closing line
    EXPECT_TRUE(openCurves.back()->isLine);
    EXPECT_TRUE(Same(openCurves.back()->anchorStart, SPOINT{0, 0}));
    EXPECT_TRUE(Same(openCurves.back()->controlStart, SPOINT{300, 0}));

    EXPECT_EQ(segments[2], closed);
    EXPECT_EQ(closed->curves.GetCount(), 3);   // already back at its origins
}

TEST(MorphShapeCreate, GroupsOfDrawingObjectsAreMergedUnderTheirMatrices)
{
    Keyframe a, b;
    a.Filled(Box(0, 0, 100, 100));
    auto* member = new CPicShape(false);
    const SHAPE_FILL blue = SolidFill(0xff0000ff);
    AddOutline(&member->shape, Box(0, 0, 50, 50), true, 0, ShapeFindFill(&member->shape, &blue));
    member->SetFloater(true);
    MATRIX move{fixed1, 0, 0, fixed1, 1000, 0};
    member->matrix = move;
    a.object->AddChild(member, CPicObj::kLast);
    auto* plain = new CPicShape(false);   // not a drawing object: left out
    AddOutline(&plain->shape, Box(3000, 0, 50, 50), true, 0, ShapeFindFill(&plain->shape, &blue));
    a.object->AddChild(plain, CPicObj::kLast);

    SHAPE merged;
    ASSERT_EQ(ShapeInit(&merged, nullptr), 0);
    ConstructShape(a.object.get(), &merged);
    SRECT r;
    ShapeBounds(&merged, 0, &r, nullptr);
    RectShift(&r, -shapeUnitShift);
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.xmax, 1050);
    EXPECT_EQ(r.ymax, 100);
    ShapeFree(&merged);

    b.Filled(Box(0, 0, 200, 100));
    b.Filled(Box(1000, 0, 100, 100));
    auto t = Tween(a, b, 0);
    EXPECT_EQ(t->segments.GetCount(), 2);
    const SRECT at0 = BoundsAt(*t, 0);
    EXPECT_EQ(at0.xmax, 1050);
    EXPECT_EQ(t->startShape, nullptr);   // the working shapes are gone after creation
    EXPECT_EQ(t->endShape, nullptr);
}

namespace {

struct HintList
{
    CObList list;
    ~HintList()
    {
        for (POSITION pos = list.GetHeadPosition(); pos;)
            delete static_cast<CMorphHintItem*>(list.GetNext(pos));
    }
    CMorphHintItem* Add(SPOINT start, SPOINT end)
    {
        auto* h = new CMorphHintItem;
        h->startPoint = start;
        h->endPoint = end;
        list.AddTail(h);
        return h;
    }
    CMorphHintItem* At(int i) { return static_cast<CMorphHintItem*>(list.GetAt(list.FindIndex(i))); }
};

} // namespace

TEST(MorphShapeHints, UsableHintsAreValidAndTheLaterOfTwoAtOnePlace)
{
    Keyframe a, b;
    a.Stroked(Box(0, 0, 100, 100), true);
    b.Stroked(Box(0, 0, 200, 100), true);
    HintList hints;
    hints.Add({0, 0}, {0, 0});          // 0: shadowed by hint 2 (same start point)
    hints.Add({100, 0}, {200, 0});      // 1: usable
    hints.Add({0, 0}, {0, 100});        // 2: usable
    hints.Add({50, 50}, {100, 50});     // 3: inside, on no outline
    hints.Add({100, 100}, {999, 999});  // 4: misses the end shape
    CPicMorphShape t;
    EXPECT_TRUE(CPicMorphShape::AreHintsValid(a.shape(), b.shape(), &hints.list));
    EXPECT_FALSE(CPicMorphShape::AreHintsValid(a.shape(), nullptr, &hints.list));
    CObList empty;
    EXPECT_FALSE(CPicMorphShape::AreHintsValid(a.shape(), b.shape(), &empty));

    // Without working shapes every hint is usable.
    t.SetHintsUseablity(&hints.list);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(hints.At(i)->usable) << i;
    t.startShape = a.shape();
    t.endShape = b.shape();
    t.SetHintsUseablity(&hints.list);
    const bool want[] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hints.At(i)->usable, want[i]) << i;
}

TEST(MorphShapeHints, HintsCutCurvesOrderListsAndCountRuns)
{
    gAssistant.Update();
    HintList hints;
    hints.Add({50, 0}, {50, 0});     // inside the top side
    hints.Add({100, 100}, {0, 0});   // at a corner
    for (int i = 0; i < 2; ++i)
        hints.At(i)->usable = true;

    // The closed square, drawn clockwise: the hint in the top side cuts it,
    // and the list begins at hint 0 and meets hint 1 after it.
    CSortedCurves square;
    const Points pts = Box(0, 0, 100, 100);
    for (size_t i = 0; i < 4; ++i) {
        CURVE c;
        CurveSetLine(&pts[i], &pts[(i + 1) % 4], &c);
        square.Add(c);
    }
    square.Sort();
    int count = 0;
    square.CreateSortedHintsList(count, &hints.list, 1);
    EXPECT_EQ(square.GetCount(), 5);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(Same(square.items.front().curve.anchor1, SPOINT{50, 0}));
    int marked = 0;
    for (const CCurveItem& item : square.items)
        marked += item.extremum;
    EXPECT_EQ(marked, 2);
    size_t pos = 0;
    std::vector<CURVE> cuts;
    int64_t length = 0;
    ASSERT_TRUE(square.NextHintRun(pos, cuts, length));
    EXPECT_EQ(length, 150);   // from hint 0 to hint 1
    ASSERT_TRUE(square.NextHintRun(pos, cuts, length));
    EXPECT_EQ(length, 250);
    EXPECT_FALSE(square.NextHintRun(pos, cuts, length));

    // Placed the other way round (decreasing along the loop) the list is
    // reversed so that the runs still follow the hint numbers upwards.
    HintList backwards;
    backwards.Add({100, 100}, {0, 0});
    backwards.Add({50, 0}, {0, 0});
    for (int i = 0; i < 2; ++i)
        backwards.At(i)->usable = true;
    CSortedCurves again;
    for (size_t i = 0; i < 4; ++i) {
        CURVE c;
        CurveSetLine(&pts[i], &pts[(i + 1) % 4], &c);
        again.Add(c);
    }
    again.Sort();
    again.CreateSortedHintsList(count, &backwards.list, 1);
    EXPECT_TRUE(Same(again.items.front().curve.anchor1, SPOINT{100, 100}));
    pos = 0;
    ASSERT_TRUE(again.NextHintRun(pos, cuts, length));
    EXPECT_EQ(length, 150);   // the short way round, against the drawing
    EXPECT_TRUE(Same(cuts.back().anchor2, SPOINT{50, 0}));
    EXPECT_EQ(again.reversed, 1);

    // Hint counts that differ give no segment.
    CPicMorphShape t;
    CSortedCurves one, other;
    CURVE top, side;
    const SPOINT p0{0, 0}, p1{100, 0}, p2{0, 300};
    CurveSetLine(&p0, &p1, &top);
    CurveSetLine(&p0, &p2, &side);
    one.Add(top);
    other.Add(side);
    HintList onTop;
    onTop.Add({50, 0}, {500, 500});
    onTop.At(0)->usable = true;
    EXPECT_EQ(t.SegCreateFromSortedCurves(&one, &other, &onTop.list), nullptr);
}

TEST(MorphShapeHints, BestPartnerIgnoresHintZeroAndHighHintsSteerNothing)
{
    Keyframe a;
    a.Stroked({{0, 0}, {100, 0}}, false);
    a.Stroked({{0, 300}, {100, 300}}, false);
    a.Stroked({{0, 600}, {100, 600}}, false);
    CContourSegmentList list(a.shape());
    list.CreateFromShape();
    ASSERT_EQ(list.entries.size(), 3u);
    list.entries[0]->hintMask = 0x1 | 0x4;   // hints 0 and 2
    list.entries[1]->hintMask = 0x1 | 0x2;   // hints 0 and 1
    list.entries[2]->hintMask = 0x1;         // only hint 0
    const int32_t stamp = NextContourPassStamp();
    // Hint 0 does not count: against hints 0, 1 and 2 entries 0 and 1 tie
    // with one counted hint each, and the higher lowest shared hint wins.
    EXPECT_EQ(list.GetBestClosedHintSeg(stamp, 0x7), list.entries[0]);
    EXPECT_EQ(list.GetBestClosedHintSeg(stamp, 0x3), list.entries[1]);
    EXPECT_EQ(list.GetBestClosedHintSeg(stamp, 0x1), nullptr);
    EXPECT_EQ(list.GetUnusedHintSegmentCount(stamp), 3);

    // Hints numbered 32 and up fit no mask: a long list steers nothing
    // beyond hint 31 (and shifts nothing out of range).
    Keyframe b;
    b.Stroked({{0, 0}, {100, 0}}, false);
    HintList many;
    for (int i = 0; i < 40; ++i)
        many.Add({i == 35 ? 50 : 1000, 1000}, {i == 35 ? 50 : 1000, 1000});
    CPicMorphShape t;
    t.startShape = a.shape();
    t.endShape = b.shape();
    t.SetHintsUseablity(&many.list);
    CContourSegmentList la(a.shape()), lb(b.shape());
    la.CreateFromShape();
    lb.CreateFromShape();
    t.CreateContourHintMapping(&la, &lb, &many.list);
    for (const CContourSegment* e : la.entries)
        EXPECT_EQ(e->hintMask, 0u);
    CSortedCurves line;
    CURVE c;
    const SPOINT p0{0, 0}, p1{100, 0};
    CurveSetLine(&p0, &p1, &c);
    line.Add(c);
    int count = 0;
    line.CreateSortedHintsList(count, &many.list, 1);
    EXPECT_EQ(line.GetCount(), 1);   // hint 35 lies inside but does not cut
    EXPECT_EQ(count, 0);
}

TEST(MorphShapeHints, FourHintsTurnTheSquareWhereverTheLoopStarts)
{
    gAssistant.Update();
    // Each corner goes to the next one clockwise: a quarter turn. The end
    // square's loop starts at its top left corner, where hint 3 ends, so
    // the hints meet it as 3, 0, 1, 2; and a list given as 2, 3, 0, 1 meets
    // the start square the same way. Either way the in-between at half is
    // the square turned by 45 degrees through the sides' middles.
    struct Case
    {
        const char* name;
        int firstCorner;  // the corner the first hint of the list starts at
    };
    const Points corners = Box(0, 0, 1000, 1000);
    for (const Case& c : {Case{"hint 0 at the top left", 0}, Case{"hint 0 at the bottom right", 2}}) {
        SCOPED_TRACE(c.name);
        Keyframe a, b;
        a.Filled(corners);
        b.Filled(corners);
        HintList hints;
        for (int i = 0; i < 4; ++i)
            hints.Add(corners[size_t((c.firstCorner + i) % 4)], corners[size_t((c.firstCorner + i + 1) % 4)]);
        auto t = Tween(a, b, 0, &hints.list);
        ASSERT_EQ(t->segments.GetCount(), 1);
        // Every hint's two points meet.
        std::vector<std::pair<SPOINT, SPOINT>> met;
        for (const CMorphSegment* s : Segments(*t)) {
            met.emplace_back(s->originStart, s->originEnd);
            for (const CMorphCurve* curve : Curves(s))
                met.emplace_back(curve->anchorStart, curve->anchorEnd);
        }
        for (int i = 0; i < 4; ++i) {
            const CMorphHintItem* h = hints.At(i);
            EXPECT_TRUE(std::any_of(met.begin(), met.end(), [&](const auto& m) {
                return Same(m.first, h->startPoint) && Same(m.second, h->endPoint);
            })) << "hint " << i;
        }
        // At half: four straight sides through the middles of the square's
        // sides, nothing collapsed.
        SHAPE mid;
        ASSERT_EQ(ShapeInit(&mid, nullptr), 0);
        t->BuildShape(&mid, 0x8000);
        EXPECT_EQ(mid.nEdges, 4);
        SRECT tight;
        ShapeBounds(&mid, 0, &tight, nullptr);
        RectShift(&tight, -shapeUnitShift);
        EXPECT_EQ(tight.xmin, 0);
        EXPECT_EQ(tight.xmax, 1000);
        EXPECT_EQ(tight.ymin, 0);
        EXPECT_EQ(tight.ymax, 1000);
        ShapeFree(&mid);
        const SRECT r = BoundsAt(*t, 0x8000);
        EXPECT_EQ(r.xmax - r.xmin, 1000);
    }
}

TEST(MorphShapeHints, HintsSteerWhichPointsMeet)
{
    gAssistant.Update();
    // Without hints the squares pair corner to corner from their leftmost
    // points; a hint sends the start square's top left corner to the end
    // square's bottom right corner, and each side follows its hint run.
    Keyframe a, b;
    a.Filled(Box(0, 0, 100, 100));
    b.Filled(Box(1000, 0, 100, 100));
    HintList hints;
    hints.Add({0, 0}, {1100, 100});
    hints.Add({100, 0}, {1000, 100});
    auto t = Tween(a, b, 0, &hints.list);
    ASSERT_EQ(t->segments.GetCount(), 1);
    const CMorphSegment* s = Segments(*t)[0];
    bool first = Same(s->originStart, SPOINT{0, 0}) && Same(s->originEnd, SPOINT{1100, 100});
    bool second = false;
    for (const CMorphCurve* c : Curves(s)) {
        first = first || (Same(c->anchorStart, SPOINT{0, 0}) && Same(c->anchorEnd, SPOINT{1100, 100}));
        second = second || (Same(c->anchorStart, SPOINT{100, 0}) && Same(c->anchorEnd, SPOINT{1000, 100}));
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(SideLength(s, true), 400);
    EXPECT_EQ(SideLength(s, false), 400);
}

namespace {

// A stroked polygon of n corners round a circle, its edges selected.
void SelectedRing(SHAPE* shape, int n, SCOORD cx, SCOORD cy, double radius)
{
    Points pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        pts.push_back(SPOINT{cx + static_cast<SCOORD>(std::lround(radius * std::cos(a))),
                             cy + static_cast<SCOORD>(std::lround(radius * std::sin(a)))});
    }
    AddOutline(shape, pts, true, Stroke(shape), 0);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        e->line |= styleSelectBit;
}

int CurveCount(const CPicMorphShape& t)
{
    int n = 0;
    for (const CMorphSegment* s : Segments(t))
        n += s->curves.GetCount();
    return n;
}

} // namespace

TEST(MorphShapeCreate, OptimisingSmoothsSelectedChainsOnlyFromLevelOne)
{
    SHAPE shape;
    ASSERT_EQ(ShapeInit(&shape, nullptr), 0);
    SelectedRing(&shape, 40, 2000, 2000, 1000.0);
    ASSERT_EQ(shape.nEdges, 40);
    CPicMorphShape::OptimizeShape(0, &shape);
    EXPECT_EQ(shape.nEdges, 40);
    CPicMorphShape::OptimizeShape(64, &shape);
    EXPECT_GT(shape.nEdges, 0);
    EXPECT_LT(shape.nEdges, 40);
    SRECT r;
    ShapeBounds(&shape, 0, &r, nullptr);
    RectShift(&r, -shapeUnitShift);
    EXPECT_NEAR(r.xmin, 1000, 40);
    EXPECT_NEAR(r.xmax, 3000, 40);
    ShapeFree(&shape);

    // At level 1 with no valid hint both keyframes are rebuilt and smoothed
    // before pairing; at level 0 they are paired as they are.
    Keyframe a, b;
    SelectedRing(a.shape(), 40, 2000, 2000, 1000.0);
    SelectedRing(b.shape(), 40, 2500, 2000, 1200.0);
    CPicMorphShape plain, rebuilt;
    plain.Create(a.object.get(), b.object.get(), nullptr, 0);
    rebuilt.Create(a.object.get(), b.object.get(), nullptr, 1);
    EXPECT_EQ(CurveCount(plain), 80);   // the loop inside and the one outside
    EXPECT_GT(CurveCount(rebuilt), 0);
    EXPECT_LE(CurveCount(rebuilt), 80);
    EXPECT_EQ(a.shape()->nEdges, 40);   // the keyframes' own shapes are left alone
    EXPECT_EQ(b.shape()->nEdges, 40);
}

} // namespace morphcreatetest
