/*
 * Exercises the envelope that bends a shape through a ring of 25 points, first its parts and then
 * the whole sequence. SetupEnvelopeEdges moves the shape's edges into an array, DoEnvelope puts
 * their bent and possibly split pieces into the shape, ResetupEnvelopeEdges takes these out again,
 * and ClearEnvelopeEdges empties the array. Coordinates here are twips, while the shape stores
 * finer units, so results are shifted back before they are compared. Several tests also compare
 * the number of edges in use in the shared pool before and after, to show that none is left
 * behind.
 */
#include "Geometry/Envelope.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace envelope_tests {

using mergetest::LineTw;
using mergetest::MergeCurve;

// The untouched ring of a rectangle as the stage view makes it: from the
// bounds' (xmin, ymax) along ymax, up the xmax side, back along ymin.
void EnvRing(const SRECT& r, SPOINT out[25])
{
    // Corners and side middles alternate, so the ring is eight cubic segments sharing their ends:
    // 8 * 3 + 1 = 25 points, with each side taking two segments, or 7 points.
    const SCOORD cx = (r.xmin + r.xmax) / 2, cy = (r.ymin + r.ymax) / 2;
    const SPOINT anchors[8] = {{r.xmin, r.ymax}, {cx, r.ymax}, {r.xmax, r.ymax}, {r.xmax, cy},
                               {r.xmax, r.ymin}, {cx, r.ymin},  {r.xmin, r.ymin}, {r.xmin, cy}};
    for (int i = 0; i < 8; ++i)
        out[3 * i] = anchors[i];
    // The last segment ends on the first point. This has to be set before the next loop, which
    // reads out[24] when i is 7.
    out[24] = out[0];
    for (int i = 0; i < 8; ++i)
        for (int k = 1; k <= 2; ++k) {
            // Handles at one and two thirds make each cubic a straight run at even speed. For xmin
            // 0 and xmax 2000 the first segment ends at 1000, and its handles fall at 333 and 666
            // after truncation.
            const SPOINT a = out[3 * i], b = out[3 * i + 3];
            out[3 * i + k] = SPOINT{static_cast<SCOORD>(a.x + (double(b.x) - a.x) * k / 3.0),
                                    static_cast<SCOORD>(a.y + (double(b.y) - a.y) * k / 3.0)};
        }
}

// Owns a shape with one solid fill. Tests that count pool edges keep it in an inner block, so that
// its destructor has run before the final count.
struct EnvShape {
    SHAPE s;
    EnvShape()
    {
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, 1, 0xffff0000u);
    }
    ~EnvShape() { ShapeFree(&s); }
    // A filled square of 0..2000 twips.
    void Square()
    {
        // The four sides run head to tail with the same arguments, so the fill lies on the same
        // side of each. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(0, MergeCurve(&s, LineTw(0, 0, 2000, 0), 0, 0, 1));
        ASSERT_EQ(0, MergeCurve(&s, LineTw(2000, 0, 2000, 2000), 0, 0, 1));
        ASSERT_EQ(0, MergeCurve(&s, LineTw(2000, 2000, 0, 2000), 0, 0, 1));
        ASSERT_EQ(0, MergeCurve(&s, LineTw(0, 2000, 0, 0), 0, 0, 1));
    }
    // Copies the curves now in the shape, converted to twips. It is empty while the envelope array
    // holds the edges, which the tests use to see where the edges are.
    std::vector<CURVE> Curves()
    {
        std::vector<CURVE> out;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            CURVE c;
            CurveShift(&e->curve, -shapeUnitShift, &c);
            out.push_back(c);
        }
        return out;
    }
};

TEST(Envelope, SidesHandlesAndThePatchFollowTheRing)
{
    // Ring indices 3, 9, 15 and 21 are the side middles; the multiples of 6 are corners.
    for (int h : {3, 9, 15, 21})
        EXPECT_TRUE(HandleIsEnvelopeEdge(h)) << h;
    for (int h : {0, 6, 12, 18, 22, -1, 24})
        EXPECT_FALSE(HandleIsEnvelopeEdge(h)) << h;

    SPOINT ring[25];
    // Each point's x is its own index, so an output shows which ring point it came from.
    for (int i = 0; i < 25; ++i)
        ring[i] = SPOINT{i, 100 + i};
    SPOINT out[7];
    // This side is read against the ring's direction, from 18 down to 12, so that it runs from
    // xmin to xmax like the side opposite.
    GetCurvePoints(ring, kEnvelopeBottom, out);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i].x, 18 - i);
    SPOINT untouched[7] = {};
    // A side number outside 0..3 must leave the output array as it was.
    GetCurvePoints(ring, 4, untouched);
    GetCurvePoints(ring, -1, untouched);
    for (const SPOINT& p : untouched)
        EXPECT_EQ(p.x, 0);

    // An untouched ring: the patch is the rectangle.
    const SRECT box{0, 2000, 0, 1000};
    EnvRing(box, ring);
    EnvelopeSurface sides[4];
    for (int i = 0; i < 4; ++i) {
        GetCurvePoints(ring, i, out);
        sides[i].Reset(out);
    }
    // u runs from xmin to xmax and v from ymax to ymin, so (0.25, 1) gives (500, 0). Parameters
    // outside 0..1 are held to the range: (-3, 7) acts as (0, 1) and gives (0, 0).
    struct UV {
        double u, v;
        SCOORD x, y;
    };
    for (const UV& c : {UV{0, 0, 0, 1000}, UV{1, 0, 2000, 1000}, UV{0.5, 0.5, 1000, 500}, UV{0.25, 1, 500, 0},
                        UV{-3, 7, 0, 0}}) {
        SPOINT p;
        EvalSurface(sides[0], sides[1], sides[2], sides[3], c.u, c.v, &p);
        EXPECT_NEAR(p.x, c.x, 1) << c.u << "," << c.v;
        EXPECT_NEAR(p.y, c.y, 1) << c.u << "," << c.v;
    }
}

TEST(Envelope, AnUntouchedEnvelopeMapsTheSquareOntoItselfWithoutSplits)
{
    EnvShape shape;
    shape.Square();
    CObArray edges;
    SetupEnvelopeEdges(&shape.s, &edges);
    ASSERT_EQ(edges.GetSize(), 4);
    // Setup has taken the edges out of the shape; they come back only with DoEnvelope.
    EXPECT_TRUE(shape.Curves().empty());
    const SRECT box{0, 2000, 0, 2000};
    SPOINT ring[25];
    EnvRing(box, ring);
    DoEnvelope(&edges, ring, &box);
    for (int i = 0; i < edges.GetSize(); ++i)
        EXPECT_EQ(static_cast<EnvelopeEdge*>(edges.GetAt(i))->CountLeaves(), 1);
    const std::vector<CURVE> curves = shape.Curves();
    ASSERT_EQ(curves.size(), 4u);
    for (const CURVE& c : curves) {
        // A straight edge became a curve whose control is its midpoint.
        EXPECT_NEAR(c.control.x, (c.anchor1.x + c.anchor2.x) / 2, 2);
        EXPECT_NEAR(c.control.y, (c.anchor1.y + c.anchor2.y) / 2, 2);
        // Either coordinate of an end must be within one twip of 0 or 2000, which keeps the ends
        // on the square's corners.
        for (const SPOINT& p : {c.anchor1, c.anchor2}) {
            EXPECT_TRUE(std::abs(p.x) <= 1 || std::abs(p.x - 2000) <= 1) << p.x;
            EXPECT_TRUE(std::abs(p.y) <= 1 || std::abs(p.y - 2000) <= 1) << p.y;
        }
    }
    PlanarCheckOptions strict;
    strict.noEmptyVertices = true;
    EXPECT_EQ(PlanarMapCheck(&shape.s, strict), "");
    ClearEnvelopeEdges(&edges);
    EXPECT_EQ(edges.GetSize(), 0);
}

TEST(Envelope, ABentSideSplitsItsEdgesAtMostFourLevelsAndResetupDropsTheSplits)
{
    // Taken before the shape exists, so the final count must return to exactly this number.
    const long edgesInUse = ShapeEdgePool().InUse();
    {
        EnvShape shape;
        shape.Square();
        CObArray edges;
        SetupEnvelopeEdges(&shape.s, &edges);
        const SRECT box{0, 2000, 0, 2000};
        SPOINT ring[25];
        EnvRing(box, ring);
        // The first side's tangent handles pulled far out: the side bows.
        ring[1].y += 3000;
        // Points 1, 2, 4 and 5 are the handles of the side's two cubics. The anchors 0, 3 and 6
        // stay, so the side bows twice and returns to y = 2000 in its middle.
        ring[2].y += 3000;
        ring[4].y += 3000;
        ring[5].y += 3000;
        DoEnvelope(&edges, ring, &box);
        int most = 0;
        for (int i = 0; i < edges.GetSize(); ++i)
            most = std::max(most, static_cast<EnvelopeEdge*>(edges.GetAt(i))->CountLeaves());
        EXPECT_GT(most, 1);
        // Each level halves a piece, so four levels give at most 2^4 = 16 leaves.
        EXPECT_LE(most, 16);
        // The bowed side reaches 3/4 of the pull beyond the old one.
        SCOORD lowest = 0;
        // Halfway along a cubic each handle weighs 3/8, hence 2 * 3/8 * 3000 = 2250. Only the
        // middles of pieces are sampled: with pieces a sixteenth of the edge long, the nearest
        // sample is 1/16 off the peak and reaches about 9000 * (0.25 - 0.0039) = 2215, within the
        // 40 allowed.
        for (const CURVE& c : shape.Curves()) {
            SPOINT mid;
            CurveCalcPoint(&c, 0x8000, &mid);
            lowest = std::max(lowest, mid.y);
        }
        EXPECT_NEAR(lowest, 2000 + 2250, 40);

        // Re-armed: the shape's edges go, each root shows its source again.
        ResetupEnvelopeEdges(&shape.s, &edges);
        for (int i = 0; i < edges.GetSize(); ++i)
            EXPECT_EQ(static_cast<EnvelopeEdge*>(edges.GetAt(i))->CountLeaves(), 1);
        EXPECT_TRUE(shape.Curves().empty());
        // The same array is applied again with a straight ring. Four curves, not more, show that
        // no piece of the earlier bend survived.
        EnvRing(box, ring);
        DoEnvelope(&edges, ring, &box);
        EXPECT_EQ(shape.Curves().size(), 4u);
        ClearEnvelopeEdges(&edges);
    }
    // Every edge that splits and re-arming dropped went back to the pool.
    EXPECT_EQ(ShapeEdgePool().InUse(), edgesInUse);
}

// Refined alone (not handed to the shape), every piece above the last
// level lies within 40 twips of the bent curve.
TEST(Envelope, RefinementStopsWithinFortyTwipsOrAtSixteenPieces)
{
    const long edgesInUse = ShapeEdgePool().InUse();
    {
        EnvShape shape;
        const SRECT box{0, 2000, 0, 2000};
        SPOINT ring[25];
        struct Pull {
            const char* name;
            SCOORD by;
        };
        for (const Pull& pull : {Pull{"gentle", 300}, Pull{"strong", 3000}, Pull{"extreme", 60000}}) {
            SCOPED_TRACE(pull.name);
            EnvRing(box, ring);
            // One handle goes up and one in the other half goes down, so the side bends in an S.
            ring[1].y += pull.by;
            ring[5].y -= pull.by;
            EnvelopeSurface sides[4];
            SPOINT side[7];
            for (int i = 0; i < 4; ++i) {
                GetCurvePoints(ring, i, side);
                sides[i].Reset(side);
            }
            const EnvelopeEdge::Sides s{sides[0], sides[1], sides[2], sides[3], box};
            EnvelopeEdge root;
            root.shape = &shape.s;
            root.source = LineTw(0, 2000, 2000, 2000);
            // The source is kept in twips, like the box and the ring, so the shape units of LineTw
            // are shifted back.
            CurveShift(&root.source, -shapeUnitShift);
            // Refine is given a curve here, so the straight line is written as one with its
            // control at the midpoint.
            root.source.isLine = 0;
            root.source.control = SPOINT{1000, 2000};
            root.RestoreOriginalEdge();
            root.Refine(s, 0);
            EXPECT_LE(root.CountLeaves(), 16);
            if (pull.by > 10000) {
                EXPECT_EQ(root.CountLeaves(), 16);   // four levels deep
            }
            // Walks the split tree down to its leaves. Leaves at depth 4 are exempt from the
            // tolerance, since no further split is allowed there.
            std::function<void(const EnvelopeEdge*, unsigned)> check = [&](const EnvelopeEdge* node, unsigned depth) {
                if (node->left || node->right) {
                    check(node->left, depth + 1);
                    check(node->right, depth + 1);
                } else if (depth < 4) {
                    // The error is sampled at one and two thirds of the piece (0x5555 and 0xAAAA
                    // of 0x10000). An S-shaped bend can meet its approximation in the middle,
                    // where a single sample would show nothing.
                    EXPECT_LT(std::max(node->EstimateError(0x5555, s), node->EstimateError(0xAAAA, s)), 40)
                        << depth;
                }
            };
            check(&root, 0);
            // The gentle pull may stay in one piece, so only the stronger two must split.
            if (pull.by > 1000) {
                EXPECT_GT(root.CountLeaves(), 1);
            }
        }
    }
    EXPECT_EQ(ShapeEdgePool().InUse(), edgesInUse);
}

TEST(Envelope, BoundsOfNoExtentGiveNoNaNAndHeldEdgesAreFreed)
{
    EnvShape shape;
    ASSERT_EQ(0, MergeCurve(&shape.s, LineTw(500, 0, 500, 2000), 0, 0, 1));
    CObArray edges;
    SetupEnvelopeEdges(&shape.s, &edges);
    // The box has no width, so a position across it cannot be found by dividing by xmax - xmin.
    const SRECT thin{500, 500, 0, 2000};
    SPOINT ring[25];
    EnvRing(thin, ring);
    // Point 9 is the middle of the xmax side, moved here from 500 to 900.
    ring[9].x += 400;
    DoEnvelope(&edges, ring, &thin);
    // A NaN turned into a coordinate would be expected to land far outside this range.
    for (const CURVE& c : shape.Curves())
        for (const SPOINT& p : {c.anchor1, c.control, c.anchor2}) {
            EXPECT_GT(p.x, -5000);
            EXPECT_LT(p.x, 5000);
        }
    // Set up and never applied: the held edges go with the array.
    const long edgesInUse = ShapeEdgePool().InUse();
    {
        EnvShape other;
        other.Square();
        CObArray held;
        SetupEnvelopeEdges(&other.s, &held);
        ClearEnvelopeEdges(&held);
    }
    EXPECT_EQ(ShapeEdgePool().InUse(), edgesInUse);
    ClearEnvelopeEdges(&edges);
    // A null array is accepted and does nothing.
    ClearEnvelopeEdges(nullptr);
}

} // namespace envelope_tests
