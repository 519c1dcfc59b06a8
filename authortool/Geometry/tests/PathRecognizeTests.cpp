/*
 * Tests the recognition of hand-drawn strokes as rectangles, ovals, triangles and arcs, and the
 * building of clean paths from the result. Helpers generate strokes as polygons; the fit functions
 * turn a stroke into a kind with a rectangle, or into an ARC_SPEC, and the PathMake functions turn
 * those back into a path. Comparing that path with the stroke or with a plainly built figure
 * checks both halves together, including the drawing direction. Rejected strokes are tested as
 * well: scribbles, too few points, long thin shapes and nearly straight lines.
 */
#include "Geometry/PathRecognize.h"

#include "Geometry/Curve.h"
#include "Geometry/PathFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace path_recognize_tests {

constexpr uint32_t word = 0x01004000;   // 64 in 1/256 of the scale, at most a quarter of the size

// Adds steps + 1 points, both ends included, so legs drawn one after another pass their shared
// corner twice.
void Line(POLYGON& poly, SPOINT a, SPOINT b, int steps)
{
    for (int i = 0; i <= steps; ++i) {
        // Multiplying before dividing puts the last point exactly on b: 1000 * 30 / 30 is 1000,
        // while 1000 / 30 * 30 would give 990.
        SPOINT p{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps};
        PolyAddPoint(&poly, &p);
    }
}

// A hand-drawn rectangle: right along the top, down the right side, back
// along the bottom and up the left (clockwise on the stage), or the other way.
POLYGON Rect(int w, int h, bool clockwise)
{
    // The start is repeated at the end so that the loop over neighbouring pairs draws four legs
    // and closes the figure.
    std::vector<SPOINT> corners = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    if (!clockwise)
        corners = {{0, 0}, {0, h}, {w, h}, {w, 0}, {0, 0}};
    POLYGON poly;
    for (size_t i = 0; i + 1 < corners.size(); ++i)
        Line(poly, corners[i], corners[i + 1], 20);
    return poly;
}

// Angles run from +x towards +y, and a start above the end draws the arc backwards. The end point
// is reached only when the span is a multiple of 3 degrees: 0 to 180 gives 61 points.
POLYGON Arc(int rx, int ry, int fromDeg, int toDeg)
{
    POLYGON poly;
    const int step = fromDeg < toDeg ? 3 : -3;
    // The comparison has to turn with the sign of the step, or a backward arc would stop before
    // its first point.
    for (int d = fromDeg; step > 0 ? d <= toDeg : d >= toDeg; d += step) {
        double r = d * M_PI / 180;
        SPOINT p{static_cast<SCOORD>(std::lround(rx * std::cos(r))), static_cast<SCOORD>(std::lround(ry * std::sin(r)))};
        PolyAddPoint(&poly, &p);
    }
    return poly;
}

std::vector<SPOINT> Points(const PATH& p)
{
    std::vector<SPOINT> out;
    for (int i = 0; i < p.nPoints; ++i)
        out.push_back(p.points[i].pt);
    return out;
}

TEST(Recognize, TemplateTables)
{
    // Circle entries are 15 degrees apart on a radius of 100: entry 1 is 100 * cos 15 = 97 and 100
    // * sin 15 = 26, and entry 6 is at 90 degrees. The half arc uses 10 degree steps, so entry 9
    // is its middle and entry 18 its end.
    EXPECT_EQ(circleTemplatePoints[1][0], 97);
    EXPECT_EQ(circleTemplatePoints[1][1], 26);
    EXPECT_EQ(circleTemplatePoints[6][1], 100);
    EXPECT_EQ(arc180TemplatePoints[9][0], 0);
    EXPECT_EQ(arc180TemplatePoints[9][1], 100);
    EXPECT_EQ(arc180TemplatePoints[18][0], -100);
    EXPECT_EQ(arc90TemplatePoints[9][0], -100);
    EXPECT_EQ(arc90TemplatePoints[9][1], 100);
}

TEST(Recognize, FiguresAndTheirDirection)
{
    for (bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise);
        POLYGON stroke = Rect(1000, 600, clockwise);
        SRECT r;
        int kind = PolyFitTemplate(&stroke, &r, word, 256);
        EXPECT_EQ(kind, clockwise ? templateRect : templateRect + templateReversed);
        EXPECT_EQ(r.xmin, 0);
        EXPECT_EQ(r.xmax, 1000);
        EXPECT_EQ(r.ymin, 0);
        EXPECT_EQ(r.ymax, 600);
        PATH built, plain;
        PathMakeTemplate(&built, kind, &r);
        PathMakeRect(&plain, &r);
        std::vector<SPOINT> a = Points(built), b = Points(plain);
        // A reversed kind must yield the same corners in the opposite order, starting and ending
        // at the same point.
        if (!clockwise)
            std::reverse(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
    // An ellipse and a triangle with its apex at the bottom.
    POLYGON oval = Arc(800, 500, 0, 360);
    SRECT r;
    // The mask drops the direction flag, as only the figure matters here.
    EXPECT_EQ(PolyFitTemplate(&oval, &r, word, 256) & 0xF, templateOval);
    POLYGON tri;
    Line(tri, {500, 800}, {0, 0}, 20);
    Line(tri, {0, 0}, {1000, 0}, 20);
    Line(tri, {1000, 0}, {500, 800}, 20);
    EXPECT_EQ(PolyFitTemplate(&tri, &r, word, 256) & 0xF, templateTriangle);
    // A scribble is nothing; three points are nothing; a word worth 0 is nothing.
    POLYGON zig;
    for (int i = 0; i < 40; ++i) {
        // Since 7919 leaves 119 modulo 600, y climbs by 119 and wraps: 0, 119, 238, 357, 476, 595,
        // 114. That makes a repeatable sawtooth.
        SPOINT p{i * 25, (i * 7919) % 600};
        PolyAddPoint(&zig, &p);
    }
    EXPECT_EQ(PolyFitTemplate(&zig, &r, word, 256), templateNone);
    POLYGON three;
    Line(three, {0, 0}, {500, 500}, 2);
    EXPECT_EQ(PolyFitTemplate(&three, &r, word, 256), templateNone);
    POLYGON rect = Rect(1000, 600, true);
    EXPECT_EQ(PolyFitTemplate(&rect, &r, 0x00004000, 256), templateNone);
}

TEST(Recognize, AspectLimits)
{
    // 300 by 100 may be a figure but never an arc; 500 by 100 is neither.
    for (int w : {300, 500}) {
        SCOPED_TRACE(w);
        POLYGON rect = Rect(w, 100, true);
        SRECT r;
        EXPECT_EQ(PolyFitTemplate(&rect, &r, word, 256), w == 300 ? templateRect : templateNone);
        // Half an ellipse with radii w / 2 and 100 has a box of w by 100, so the arc is tried at
        // the same proportions as the rectangle.
        POLYGON arc = Arc(w / 2, 100, 0, 180);
        ARC_SPEC spec;
        EXPECT_EQ(PolyFitArc(&arc, &spec, word, 256), 0);
    }
}

TEST(Recognize, Arcs)
{
    struct Case {
        POLYGON stroke;
        SFIXED sweep;
    };
    // Sweeps are 16.16 degrees and stay positive whichever way the stroke runs: 0 to 180 and 180
    // to 0 both expect 180 << 16. The direction shows only in the end points checked below.
    std::vector<Case> cases;
    cases.push_back({Arc(600, 600, 0, 180), 180 << 16});
    cases.push_back({Arc(600, 600, 180, 0), 180 << 16});
    cases.push_back({Arc(600, 600, 90, 270), 180 << 16});
    cases.push_back({Arc(600, 600, 0, 90), 90 << 16});
    cases.push_back({Arc(600, 600, 270, 180), 90 << 16});
    for (Case& c : cases) {
        const SPOINT first = c.stroke.points[0], last = c.stroke.points[c.stroke.nPoints - 1];
        SCOPED_TRACE(testing::Message() << first.x << "," << first.y << " -> " << last.x << "," << last.y);
        ARC_SPEC spec;
        ASSERT_EQ(PolyFitArc(&c.stroke, &spec, word, 256), 1);
        EXPECT_EQ(spec.sweep, c.sweep);
        PATH path;
        ASSERT_EQ(PathMakeArc(&path, &spec), 0);
        ASSERT_GE(path.nPoints, 3);
        // The built arc runs as the stroke ran, exactly from end to end.
        EXPECT_EQ(path.points[0].pt, first);
        EXPECT_EQ(path.points[path.nPoints - 1].pt, last);
        // Its middle lies near the stroke's middle.
        POLYGON flat;
        PathFlatten(&path, 2, 0, nullptr, &flat);
        // The ends alone cannot tell a half arc from its mirror image. For 0 to 180 the middle
        // point, index 30 of 61, is (0, 600), while a mirrored arc would pass through (0, -600).
        const SPOINT mid = c.stroke.points[c.stroke.nPoints / 2];
        int32_t best = INT32_MAX;
        for (int i = 0; i < flat.nPoints; ++i)
            best = std::min(best, PointDistance(&mid, &flat.points[i]));
        // Distance is taken to the flattened points, not to the chords between them, so the limit
        // must also allow for their spacing. If flattening gave no points, best would stay at
        // INT32_MAX and fail.
        EXPECT_LT(best, 40);
    }
    // Nearly straight: rejected before any template.
    POLYGON straight;
    // The box of 1000 by 900 is nearly square, so its proportions are not what rules the stroke
    // out.
    Line(straight, {0, 0}, {1000, 900}, 30);
    ARC_SPEC spec;
    EXPECT_EQ(PolyFitArc(&straight, &spec, word, 256), 0);
    // A squared half arc is not an arc.
    POLYGON squared;
    // It opens along y = 0 like a half arc but fills the corners at (1000, 1000) and (0, 1000),
    // which an arc would cut.
    Line(squared, {1000, 0}, {1000, 1000}, 20);
    Line(squared, {1000, 1000}, {0, 1000}, 20);
    Line(squared, {0, 1000}, {0, 0}, 20);
    EXPECT_EQ(PolyFitArc(&squared, &spec, word, 256), 0);
}

TEST(Recognize, Builders)
{
    SRECT r{0, 1000, 0, 500};
    PATH path;
    const SPOINT keep{7, 7};
    PathAddPoint(&path, &keep, 0, 0, 0);
    // Kind 0 succeeds without touching the path, so the earlier point survives. The kinds built
    // below replace the contents instead.
    EXPECT_EQ(PathMakeTemplate(&path, 0, &r), 0);
    EXPECT_EQ(Points(path), (std::vector<SPOINT>{keep}));
    PATH circle;
    PathMakeCircle(&circle, &r);
    // 18 is 16 + 2: the low four bits pick the oval, and the 16 reverses the order of its points.
    EXPECT_EQ(PathMakeTemplate(&path, 18, &r), 0);
    std::vector<SPOINT> a = Points(path), b = Points(circle);
    std::reverse(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(PathMakeTemplate(&path, templateTriangle, &r), 0);
    EXPECT_EQ(Points(path), (std::vector<SPOINT>{{500, 500}, {0, 0}, {1000, 0}, {500, 500}}));

    // A sweep of 45 degrees is refused, and the triangle left from the previous step is cleared as
    // well.
    ARC_SPEC spec{{0, 0}, {100, 100}, 0, 0, 45 << 16, 0};
    EXPECT_EQ(PathMakeArc(&path, &spec), -1);
    EXPECT_EQ(path.nPoints, 0);
}

TEST(Recognize, RectSizeAveragesWobblySides)
{
    // The top wobbles between y 0 and 20: the side lies halfway, at 10.
    POLYGON stroke;
    for (int x = 0; x <= 1000; x += 50) {
        // Odd steps lie at 20 and even ones at 0. Step 20 is even, so the wobble ends on (1000,
        // 0), where the right side begins.
        SPOINT p{x, (x / 50) % 2 ? 20 : 0};
        PolyAddPoint(&stroke, &p);
    }
    Line(stroke, {1000, 0}, {1000, 600}, 10);
    Line(stroke, {1000, 600}, {0, 600}, 10);
    Line(stroke, {0, 600}, {0, 0}, 10);
    SRECT r;
    PolyRectSize(&stroke, &r);
    // A plain bounding box would give 0 here. The other three sides are straight and keep their
    // exact positions.
    EXPECT_EQ(r.ymin, 10);
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.xmax, 1000);
    EXPECT_EQ(r.ymax, 600);
}

} // namespace path_recognize_tests
