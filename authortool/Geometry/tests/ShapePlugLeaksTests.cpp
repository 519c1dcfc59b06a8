#include "Geometry/ShapeLeak.h"

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace plug_leaks_tests {

constexpr SCOORD T = 256;

struct PlugShape {
    SHAPE s;
    PlugShape() { ShapeInit(&s, nullptr); }
    ~PlugShape() { ShapeFree(&s); }
};

// An open polyline (twips) added as unfilled edges with line 1.
void Polyline(SHAPE* s, const std::vector<SPOINT>& pts)
{
    PATH p;
    PathInit(&p);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        CURVE c;
        CurveSetLine(&pts[i], &pts[i + 1], &c);
        PathAddCurve(&p, &c, 8);
    }
    ASSERT_EQ(0, ShapeAddPath(s, &p, 1, 0, 0));
    PathFree(&p);
}

// A square outline 0..1000 twips whose left side has a gap from y 490 to
// 510 (20 twips).
void GappedSquare(SHAPE* s)
{
    Polyline(s, {{0, 510}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}, {0, 490}});
    ShapeSimplify(s);
}

bool HasPlugAcrossGap(SHAPE* s)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SRECT b;
        CurveTightBounds(&e->curve, &b);
        if (e->line == 0 && b.xmin == 0 && b.xmax == 0 && b.ymin >= 490 * T && b.ymax <= 510 * T)
            return true;
    }
    return false;
}

bool Encloses(SHAPE* s)
{
    SPOINT p = {500 * T, 500 * T};
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    return c && (c->flags & SHAPE_CONTOUR::contourEnclosesFill);
}

TEST(ShapePlugLeaks, GapNarrowerThanGapSizeIsPlugged)
{
    PlugShape s;
    GappedSquare(&s.s);
    ASSERT_FALSE(Encloses(&s.s));
    ASSERT_EQ(0, ShapePlugLeaks(&s.s, nullptr, 40 * T, nullptr));
    EXPECT_TRUE(HasPlugAcrossGap(&s.s));
    EXPECT_TRUE(Encloses(&s.s));
    EXPECT_EQ("", PlanarMapCheck(&s.s));
    // No position key is left behind in the area fields.
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s.s.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        EXPECT_EQ(nullptr, e->half[0].area);
        EXPECT_EQ(nullptr, e->half[1].area);
    }
}

TEST(ShapePlugLeaks, GapWiderThanGapSizeIsLeft)
{
    PlugShape s;
    GappedSquare(&s.s);
    int before = s.s.nEdges;
    ASSERT_EQ(0, ShapePlugLeaks(&s.s, nullptr, 10 * T, nullptr));
    EXPECT_FALSE(HasPlugAcrossGap(&s.s));
    EXPECT_FALSE(Encloses(&s.s));
    EXPECT_EQ(before, s.s.nEdges);
}

TEST(ShapePlugLeaks, ClipAwayFromTheGapPlugsNothing)
{
    PlugShape s;
    GappedSquare(&s.s);
    SRECT clip = {5000 * T, 6000 * T, 5000 * T, 6000 * T};
    ASSERT_EQ(0, ShapePlugLeaks(&s.s, nullptr, 40 * T, &clip));
    EXPECT_FALSE(HasPlugAcrossGap(&s.s));
}

TEST(ShapePlugLeaks, TinyGapSizesDoNotDivideByZero)
{
    // Gap sizes below eight units once gave a position unit of 0.
    for (int gap : {0, 1, 7}) {
        SCOPED_TRACE(gap);
        PlugShape s;
        GappedSquare(&s.s);
        int before = s.s.nEdges;
        ASSERT_EQ(0, ShapePlugLeaks(&s.s, nullptr, gap, nullptr));
        EXPECT_EQ(before, s.s.nEdges);
    }
}

TEST(ShapePlugLeaks, NearbyStretchesAlongTheOutlineAreNotPlugged)
{
    // A hairpin: the two long sides are 10 twips apart but close along the
    // outline through the short side.
    PlugShape s;
    Polyline(&s.s, {{0, 0}, {60, 0}, {60, 10}, {0, 10}});
    ShapeSimplify(&s.s);
    int before = s.s.nEdges;
    ASSERT_EQ(0, ShapePlugLeaks(&s.s, nullptr, 40 * T, nullptr));
    EXPECT_EQ(before, s.s.nEdges);
}

TEST(ShapePlugLeaks, ManyContoursKeepTheirOwnNumbers)
{
    // More than 4095 top-level contours once overflowed the contour number
    // of the position key; far apart little squares must stay unplugged and
    // the gapped square beyond them still gets its plug.
    PlugShape s;
    for (int i = 0; i < 4100; ++i) {
        SCOORD x = 2000 + (i % 100) * 30;
        SCOORD y = 2000 + (i / 100) * 30;
        Polyline(&s.s, {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}, {x, y}});
    }
    GappedSquare(&s.s);
    ASSERT_EQ(0, ShapePlugLeaks(&s.s, nullptr, 40 * T, nullptr));
    EXPECT_TRUE(HasPlugAcrossGap(&s.s));
}

} // namespace plug_leaks_tests
