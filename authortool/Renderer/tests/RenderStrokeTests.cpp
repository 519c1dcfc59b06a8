// Strokes: widths, hinting, thin bands, joins, caps and dots.
#include "Renderer/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

using namespace rendertest;

namespace render_stroke_tests {

// Style copies these numbers unchanged into capType and joinType, so they must equal the values
// the renderer reads there. The enums are unscoped, so they convert to the uint8_t parameters and
// loop variables below without a cast.
enum Caps : uint8_t { capNone = 0, capRound = 1, capSquare = 2 };
enum Joins : uint8_t { joinMiter = 0, joinRound = 1, joinBevel = 2 };

// Starts from the support code's plain black line and overrides the fields that shape the outline.
// The thickness is in document units, so its size in pixels depends on the Stage's view: 20 is 1
// px at 20 units per pixel, and 48 is 3 px at 16.
SHAPE_LINE Style(int16_t thickness, uint8_t caps, uint8_t joins, bool hinted = false, double miter = 3.0)
{
    SHAPE_LINE l = Line(thickness, kBlack);
    l.capType = caps;
    l.joinType = joins;
    l.strokeHinting = hinted ? 1 : 0;
    // The limit is stored as fixed point with 8 fraction bits: 3.0 becomes 768 and 10.0 becomes
    // 2560. The 16-bit field holds limits below 256.
    l.miterLimit = static_cast<uint16_t>(std::lround(miter * 256));
    return l;
}

// Strokes a polyline (document units).
void Stroke(CRender& r, SHAPE_LINE* line, const std::vector<SPOINT>& pts)
{
    // The list must not be empty. Its first point opens the stroke and the rest become lines; a
    // list of one point would give a dot.
    SPOINT start = pts.front();
    // Gives the stroke a paint depth of its own, above whatever was drawn before it. It has to
    // happen before BeginStroke.
    ++r.paintDepth;
    // A failed ASSERT leaves this helper, not the test that called it, so the caller still goes on
    // to Paint and its own checks.
    ASSERT_TRUE(r.BeginStroke(line, &start, false));
    for (size_t i = 1; i < pts.size(); ++i) {
        SPOINT p = pts[i];
        r.AddStrokeLine(&p, false);
    }
    r.EndStroke(false);
}

// Distance of a point from a segment.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // Projects the point on the segment's line, as a fraction t of its length. The clamp turns
    // points beyond an end into the distance from that end. A segment of no length would divide by
    // zero, so t is 0 there and the result is the distance from a: (3, 4) against (0, 0)-(0, 0)
    // gives 5.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}


TEST(RenderStrokes, HintedLinesFillWholeColumns)
{
    // A vertical line at x = 10 px plus every quarter pixel, 1 px (20
    // twips) and 2 px wide, flat ends.
    for (int widthPx : {1, 2}) {
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE("width " + std::to_string(widthPx) + ", offset " + std::to_string(q) + "/4");
            Stage st(20, 16, true, 0, 20.0);
            SHAPE_LINE l = Style(static_cast<int16_t>(20 * widthPx), capNone, joinRound, true);
            // At 20 units per pixel, x runs through 10, 10.25, 10.5 and 10.75 px as q goes from 0
            // to 3, and y goes from 2 px to 12 px.
            Stroke(*st.render, &l, {{200 + 5 * q, 40}, {200 + 5 * q, 240}});
            // With antialiasing strokeWidth counts sub-pixels, four to a pixel, so 1 px is 4 and 2
            // px is 8.
            EXPECT_EQ(st.render->strokeWidth, 4 * widthPx);
            st.Paint();
            WriteBuffer(st.bits, "hinted-" + std::to_string(widthPx) + "-" + std::to_string(q));
            // The columns: 10 for 1 px; 9 and 10, or 10 and 11, for 2 px.
            int first = 10;
            // Two whole columns centre on a pixel boundary, so the line moves to the nearer one:
            // 10.25 goes to 10 and fills columns 9 and 10, while 10.5 already goes to 11 and fills
            // 10 and 11. One column centres on 10.5, and the four offsets all land in column 10.
            if (widthPx == 2)
                first = q < 2 ? 9 : 10;
            const int last = first + widthPx - 1;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const int a = A(st.bits.Pixel(x, y));
                    // Outside the columns even a trace of alpha fails, in all 16 rows: an unhinted
                    // line at a quarter offset would leave partial coverage there. Inside, rows 3
                    // to 11 must be solid; rows 2 and 12, where the flat ends lie, are left
                    // unchecked.
                    if (x < first || x > last) {
                        EXPECT_EQ(a, 0) << x << "," << y;
                    } else if (y >= 3 && y <= 11) {
                        EXPECT_EQ(a, 255) << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(RenderStrokes, ThinLinesWithoutAntialiasingAreOnePixelBands)
{
    // 1 px without antialiasing is a thin stroke: one pixel in every column
    // of a wide line and in every row of a steep one, next to the line.
    struct Case {
        // The lines come in pairs that differ in direction alone, since the band must be one pixel
        // thick whichever end the pen starts from.
        SPOINT a, b;
    } cases[] = {{{2, 3}, {30, 12}}, {{30, 12}, {2, 3}}, {{5, 1}, {11, 22}}, {{11, 22}, {5, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.x) + "," + std::to_string(c.a.y) + " to " + std::to_string(c.b.x) + "," +
                     std::to_string(c.b.y));
        Stage st(34, 26, false, 0, 1.0);
        SHAPE_LINE l = Style(1, capRound, joinRound);
        Stroke(*st.render, &l, {c.a, c.b});
        // Without antialiasing the factor is 1 and the view maps one unit to one pixel, so the
        // width is 1 rather than 4.
        EXPECT_EQ(st.render->strokeWidth, 1);
        st.Paint();
        WriteBuffer(st.bits, "thin");
        // The band is counted across the longer direction: per column when the line is at least as
        // wide as it is high, per row otherwise. Counted the other way, a shallow line would show
        // several pixels in one row.
        const bool wide = std::abs(c.b.x - c.a.x) >= std::abs(c.b.y - c.a.y);
        const int lo = wide ? std::min(c.a.x, c.b.x) : std::min(c.a.y, c.b.y);
        const int hi = wide ? std::max(c.a.x, c.b.x) : std::max(c.a.y, c.b.y);
        // The far end is left out because the coordinate hi is the near edge of pixel hi, where
        // the line stops. From (2, 3) to (30, 12) columns 2 to 29 are counted, 28 in number.
        for (int m = lo; m < hi; ++m) {
            int painted = 0;
            for (int k = 0; k < (wide ? 26 : 34); ++k) {
                const int x = wide ? m : k, y = wide ? k : m;
                if (A(st.bits.Pixel(x, y)) == 0)
                    continue;
                ++painted;
                // Measured from the pixel's centre. The limit is wider than half a pixel because
                // the band may lie beside the line instead of being centred on it.
                EXPECT_LT(SegmentDistance(x + 0.5, y + 0.5, c.a.x, c.a.y, c.b.x, c.b.y), 1.5) << x << "," << y;
            }
            EXPECT_EQ(painted, 1) << m;
        }
    }
}

TEST(RenderStrokes, RoundJoinArcs)
{
    // Arcs span about 45 degrees at most, so 90 degrees takes two and 180 takes four. A turn of a
    // degree or less, or one on the inner side of the corner, is closed with a straight edge,
    // given here as 0 arcs.
    struct Case {
        const char* name;
        double fromDeg, toDeg;   // angles of the two points about the centre
        size_t arcs;             // 0: one straight edge
    } cases[] = {
        {"90 degrees: 2 arcs", 0, -90, 2},
        {"45 degrees: 1 arc", 0, -45, 1},
        {"180 degrees: 4 arcs", 90, -90, 4},
        {"1 degree: straight", 0, -1, 0},
        {"1.5 degrees: 1 arc", 0, -1.5, 1},
        {"270 degrees (inner side): straight", 0, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(200, 200, true);
        CRender& r = *st.render;
        SHAPE_LINE l = Style(16 * 100, capRound, joinRound);
        SPOINT start{0, 0};
        // BeginStroke is needed for the stroke width that the join uses; the start point plays no
        // part in the check. EndStroke is not called, so no caps are added and the edge list holds
        // the join's edges alone.
        ASSERT_TRUE(r.BeginStroke(&l, &start, false));
        ASSERT_EQ(r.strokeWidth, 400);   // 100 px at factor 4: radius 200 sub-pixels
        const double rad = 200, cx = 400, cy = 400;
        // Angles grow towards larger y: 0 degrees is (600, 400), and -90 is (400, 200). Rounding
        // to whole sub-pixels moves a point by up to half a unit on each axis, hence the
        // tolerances below.
        auto at = [&](double deg) {
            return SPOINT{static_cast<SCOORD>(std::lround(cx + rad * std::cos(deg * M_PI / 180))),
                          static_cast<SCOORD>(std::lround(cy + rad * std::sin(deg * M_PI / 180)))};
        };
        SPOINT from = at(c.fromDeg), to = at(c.toDeg), centre{400, 400};
        r.StrokeJoin(&from, &to, &centre);
        // No arc crosses a y extreme here: one edge per arc, or one straight
        // edge from `from` to `to`.
        const std::vector<REdge> edges = EdgeList(r);
        ASSERT_EQ(edges.size(), std::max<size_t>(c.arcs, 1));
        const double step = std::fabs(c.toDeg - c.fromDeg) / std::max<size_t>(c.arcs, 1);
        // The control point of a quadratic arc lies where the tangents at its two ends meet, at
        // radius / cos(half the step) from the centre. For 90 degrees in two arcs the step is 45,
        // so the distance is 200 / cos(22.5), about 216.5.
        const double rc = rad / std::cos(step / 2 * M_PI / 180);
        for (const REdge& e : edges) {
            // A straight edge carries a control point as well, and it must be the middle of its
            // two ends to within a sub-pixel.
            if (c.arcs == 0)
                EXPECT_NEAR(std::hypot(e.cx - (e.x0 + e.x1) / 2.0, e.cy - (e.y0 + e.y1) / 2.0), 0, 1);
            else
                EXPECT_NEAR(std::hypot(e.cx - cx, e.cy - cy), rc, 1.5);
        }
        bool fromFound = false, toFound = false;
        for (const REdge& e : edges) {
            // Both ends of an edge are tried, so the check does not depend on which way the edge
            // is stored. The join must begin and end exactly on the given points, or the outline
            // would not close.
            for (SPOINT p : {SPOINT{e.x0, e.y0}, SPOINT{e.x1, e.y1}}) {
                fromFound |= p == from;
                toFound |= p == to;
            }
        }
        EXPECT_TRUE(fromFound);
        EXPECT_TRUE(toFound);
    }
}

TEST(RenderStrokes, MiterJoinsAreCutAtHalfTheLimit)
{
    // A corner of `angle` degrees between two strokes 40 sub-pixels wide
    // meeting at C: the outline reaches along the outer bisector to the
    // tip, or to limit / 2 when the tip lies farther.
    struct Case {
        // At limit 3 and width 40 the cut lies at 60. The 30-degree corner's tip at 77 is beyond
        // it, while the 90-degree tip at 28 is kept. At 10 degrees the tip is at 229, cut to 60
        // with limit 3 and to 200 with limit 10. At 60 degrees and limit 1 the tip at 40 is cut to
        // 20.
        double angle;
        double limit;
    } cases[] = {{10, 3.0}, {30, 3.0}, {90, 3.0}, {10, 10.0}, {60, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " degrees, limit " + std::to_string(c.limit));
        Stage st(300, 200, true);
        CRender& r = *st.render;
        SHAPE_LINE l = Style(16 * 10, capNone, joinMiter, false, c.limit);
        // Units of 1/16 px at factor 4: sub-pixels are units / 4.
        const double len = 16 * 100;
        const SPOINT a{160, 1600}, C{160 + static_cast<SCOORD>(len), 1600};
        // The first leg leaves C at 180 degrees, so the second, at 180 less the angle, makes that
        // angle with it. For 90 degrees, b lies straight along y from C, at (1760, 3200).
        const double back = (180 - c.angle) * M_PI / 180;
        const SPOINT b{C.x + static_cast<SCOORD>(std::lround(len * std::cos(back))),
                       C.y + static_cast<SCOORD>(std::lround(len * std::sin(back)))};
        Stroke(r, &l, {a, C, b});
        // 160 units are 10 px, so 40 sub-pixels; half of that is the h used below.
        ASSERT_EQ(r.strokeWidth, 40);
        // Outer bisector: away from both legs.
        const double ux = 1 - std::cos(back), uy = -std::sin(back);
        const double un = std::hypot(ux, uy);
        const double cx = C.x / 4.0, cy = C.y / 4.0;
        // The farthest projection of an edge end on the bisector is how far the corner sticks out.
        // The start value lies below whatever an edge can give, so an empty edge list fails the
        // comparison instead of passing.
        double reach = -1e9;
        for (const REdge& e : EdgeList(r)) {
            for (auto [x, y] : {std::pair<double, double>{e.x0, e.y0}, {e.x1, e.y1}})
                reach = std::max(reach, ((x - cx) * ux + (y - cy) * uy) / un);
        }
        const double w = 40, h = w / 2;
        const double tip = h / std::sin(c.angle / 2 * M_PI / 180);
        const double limit = c.limit * w;
        // Limit and tip are compared in full widths, hence 2 * tip. At 90 degrees 120 >= 56.6
        // keeps the tip; at 30 degrees 120 < 154.5 cuts it at 60.
        const double expected = limit >= 2 * tip ? tip : limit / 2;
        EXPECT_NEAR(reach, expected, 1.5);
        st.Paint();
        WriteBuffer(st.bits, "miter-" + std::to_string(static_cast<int>(c.angle)));
    }
}

// A closed rectangle along the axes, 3 pixels wide, whose corners lie off the
// stroke's sub-pixel rows: its sides are moved onto those rows, so its last
// end no longer is its first start, but the pen came back to where it
// began. Its first corner is joined as the others are, whatever the caps
// and joins: stroked from any of its corners (either way round), it paints
// the same pixels. (Capped there, its first corner would show a notch
// without caps and a bump with round or square caps.)
TEST(RenderStrokes, AClosedRectangleMovedOntoTheStrokesRowsIsJoinedAtItsFirstCorner)
{
    // Twips: the rectangle (10, 10)-(40, 40) pixels.
    const std::vector<SPOINT> corners = {{200, 200}, {200, 800}, {800, 800}, {800, 200}};
    for (const uint8_t caps : {capNone, capRound, capSquare})
        for (const uint8_t joins : {joinMiter, joinRound, joinBevel})
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE("caps " + std::to_string(caps) + ", joins " + std::to_string(joins) +
                             (reversed ? ", the other way round" : ""));
                std::vector<std::vector<uint32_t>> pictures;
                for (size_t first = 0; first < corners.size(); ++first) {
                    Stage st(50, 50, true, kWhite, 20.0);
                    SHAPE_LINE line = Style(60, caps, joins);
                    std::vector<SPOINT> loop;
                    // Visits five points, the last being the first again, which closes the loop
                    // without a close call. Backwards from corner 1, k runs 5, 4, 3, 2, 1, so the
                    // corners are 1, 0, 3, 2, 1; counting down from first + 4 keeps k from going
                    // below zero.
                    for (size_t i = 0; i <= corners.size(); ++i) {
                        const size_t k = first + (reversed ? corners.size() - i : i);
                        loop.push_back(corners[k % corners.size()]);
                    }
                    Stroke(*st.render, &line, loop);
                    st.Paint();
                    std::vector<uint32_t> pixels;
                    for (int32_t y = 0; y < 50; ++y)
                        for (int32_t x = 0; x < 50; ++x)
                            pixels.push_back(st.bits.Pixel(x, y));
                    pictures.push_back(pixels);
                }
                for (size_t first = 1; first < pictures.size(); ++first) {
                    long off = 0;
                    // The four pictures are compared with one another rather than with a fixed
                    // image, so the check is about equality whatever the caps, joins and
                    // direction. Counting the differing pixels gives one failure with a number
                    // instead of one per pixel.
                    for (size_t i = 0; i < pictures[0].size(); ++i)
                        off += pictures[first][i] != pictures[0][i];
                    EXPECT_EQ(off, 0) << "from corner " << first << " against corner 0";
                }
            }
}

TEST(RenderStrokes, DotsOfZeroLength)
{
    struct Case {
        const char* name;
        bool antialias;
        int16_t thickness;   // twips at 20 per pixel
        uint8_t caps;
        // The dot's exact area. At 20 twips per pixel, thickness 400 is a disc of radius 10,
        // 314.16 px, or a square of side 20, 400 px. Without antialiasing 40 twips make a square
        // of 2 by 2 pixels.
        double area;         // px
        // A fraction of the area: the disc may be off by 3 percent, about 9.4 px, because its edge
        // is made of arcs and sampled. The thin square and the empty cases must be exact.
        double tolerance;
    } cases[] = {
        {"round cap: a disc", true, 400, capRound, M_PI * 100, 0.03},
        {"square cap: a square", true, 400, capSquare, 400, 0.01},
        {"no caps: nothing", true, 400, capNone, 0, 0},
        {"thin, round caps: a square", false, 40, capRound, 4, 0},
        {"thin, no caps: nothing", false, 40, capNone, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(40, 40, c.antialias, 0, 20.0);
        SHAPE_LINE l = Style(c.thickness, c.caps, joinRound);
        SPOINT p{400, 400};
        ++st.render->paintDepth;
        // Beginning and ending with no line between them is what makes a dot: the caps are the
        // whole shape, and without caps nothing is painted.
        ASSERT_TRUE(st.render->BeginStroke(&l, &p, false));
        st.render->EndStroke(false);
        st.Paint();
        WriteBuffer(st.bits, std::string("dot-") + std::to_string(&c - cases));
        // The tiny constant leaves room for floating-point error in the sum where the tolerance is
        // 0.
        EXPECT_NEAR(AlphaSum(st.bits), c.area, c.area * c.tolerance + 1e-9);
    }
}

TEST(RenderStrokes, OutlinesHaveNoHoles)
{
    // Sharp and gentle turns, open and closed, with every join: every pixel
    // within the half width (less a pixel) of the centre line is painted
    // whole, and nothing lies farther than the joins can reach.
    const std::vector<SPOINT> zigzag = {{40, 40}, {500, 60}, {120, 200}, {560, 330}, {300, 560}, {330, 120}};
    const std::vector<SPOINT> closed = {{100, 100}, {560, 140}, {420, 560}, {100, 100}};
    for (uint8_t joins : {joinRound, joinBevel, joinMiter}) {
        for (uint8_t caps : {capRound, capNone, capSquare}) {
            for (bool isClosed : {false, true}) {
                SCOPED_TRACE("joins " + std::to_string(joins) + ", caps " + std::to_string(caps) +
                             (isClosed ? ", closed" : ", open"));
                const std::vector<SPOINT>& pts = isClosed ? closed : zigzag;
                Stage st(40, 40, true, 0);
                SHAPE_LINE l = Style(48, caps, joins);   // 3 px at 16 units per pixel
                Stroke(*st.render, &l, pts);
                st.Paint();
                WriteBuffer(st.bits, "outline-" + std::to_string(joins) + std::to_string(caps) + (isClosed ? "c" : "o"));
                // Inside for sure: within the half width, less 3/4 px, of a
                // segment beside it, of a round join's vertex or of a round
                // cap's end. Outside for sure: farther than the half width
                // and a pixel from the whole line (not for miters and square
                // caps, which reach farther).
                const double h = 1.5, px = 16;
                for (int y = 0; y < 40; ++y) {
                    for (int x = 0; x < 40; ++x) {
                        const double qx = (x + 0.5) * px, qy = (y + 0.5) * px;
                        double inner = 1e9, outer = 1e9;
                        // Goes over the segments to find the pixel centre's least distance from
                        // the line, in pixels. Neighbouring points must differ, since the
                        // segment's length is a divisor below.
                        for (size_t i = 0; i + 1 < pts.size(); ++i) {
                            const SPOINT& a = pts[i];
                            const SPOINT& b = pts[i + 1];
                            outer = std::min(outer, SegmentDistance(qx, qy, a.x, a.y, b.x, b.y) / px);
                            const double dx = b.x - a.x, dy = b.y - a.y;
                            const double len = std::hypot(dx, dy);
                            // How far along the segment the pixel centre projects, in document
                            // units, so that it can be compared with from and to.
                            const double along = ((qx - a.x) * dx + (qy - a.y) * dy) / len;
                            // Near a flat open end the pixel may be cut by it.
                            const bool flatEnds = !isClosed && caps != capRound;
                            // Keeps pixels near a flat end out of the inner test: 0.75 px is 12
                            // units, so on an open line without round caps the first segment
                            // counts from 12 on, and the last one up to 12 before its end.
                            const double from = (flatEnds && i == 0) ? 0.75 * px : 0;
                            const double to = (flatEnds && i + 2 == pts.size()) ? len - 0.75 * px : len;
                            if (along >= from && along <= to)
                                inner = std::min(inner, std::fabs((qx - a.x) * dy - (qy - a.y) * dx) / std::hypot(dx, dy) / px);
                            const bool end = !isClosed && (i == 0);
                            // Point i is a cap's centre when it starts an open line and a join's
                            // vertex otherwise. A round shape there covers a full disc, so plain
                            // distance from the point counts. On a closed line the first point is
                            // a join as well.
                            const bool roundHere = end ? caps == capRound : joins == joinRound;
                            if (roundHere)
                                inner = std::min(inner, std::hypot(qx - a.x, qy - a.y) / px);
                        }
                        // The loop looks at the start of each segment, so the end of an open line
                        // is added here. A closed line's last point equals its first and needs
                        // nothing more.
                        if (!isClosed && caps == capRound)
                            inner = std::min(inner, std::hypot(qx - pts.back().x, qy - pts.back().y) / px);
                        const int a = A(st.bits.Pixel(x, y));
                        // A pixel's corner is at most 0.71 px from its centre. A centre within
                        // 0.75 px of the line therefore has its whole pixel within 1.46 px, inside
                        // the half width of 1.5, and must be solid. In the same way a centre
                        // farther than 2.5 px leaves even the nearest corner 1.79 px away.
                        if (inner < h - 0.75) {
                            EXPECT_EQ(a, 255) << x << "," << y;
                        }
                        if (outer > h + 1 && joins != joinMiter && caps != capSquare) {
                            EXPECT_EQ(a, 0) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(RenderStrokes, Widths)
{
    // The width is in sub-pixels, four to a pixel. With the view at zoom / 20, thickness 20 is 1
    // px at zoom 1: zoom 2 both ways gives 8, and 3 by 1 gives 12 or 4 depending on scaleType.
    // Type 3 ignores the zoom, so 40 twips stay 2 px, or 8. The large case is 32000 / 20 * 11 * 4
    // = 70400, more than 16 bits hold.
    struct Case {
        const char* name;
        uint8_t scaleType;
        int16_t thickness;
        double zoomX, zoomY;
        uint16_t pattern;
        uint8_t options;
        int32_t width;
    } cases[] = {
        {"normal: the mean scale", 0, 20, 2, 2, 0, 0, 8},
        {"horizontal only", 1, 20, 3, 1, 0, 0, 12},
        {"vertical only", 2, 20, 3, 1, 0, 0, 4},
        {"none: a pixel per 20 twips", 3, 40, 5, 5, 0, 0, 8},
        {"hairline: at least a pixel", 0, 0, 1, 1, 0, 0, 4},
        {"vertical only beyond 16 bits: kept", 2, 32000, 1, 11, 0, 0, 70400},
        {"highlight: at most 2, at least a pixel", 0, 200, 1, 1, 3, 0, 4},
        {"wide highlight: at least three pixels", 0, 20, 1, 1, 3, 0x04, 12},
        {"huge: clamped", 0, 32000, 4000, 4000, 0, 0, CRender::kMaxStrokeWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(8, 8, true);
        MATRIX view{Fx(c.zoomX / 20), 0, 0, Fx(c.zoomY / 20), 0, 0};
        st.SetView(view);
        SHAPE_LINE l = Line(c.thickness, kBlack);
        l.scaleType = c.scaleType;
        l.highlight = c.pattern;
        l.lineFlags = c.options;
        SPOINT p{0, 0};
        ASSERT_TRUE(st.render->BeginStroke(&l, &p, false));
        // A scale such as 1/20 has no exact binary fraction, and the error grows with the width,
        // so the tolerance does too: 1 for the small cases, 70 for 70400.
        EXPECT_NEAR(st.render->strokeWidth, c.width, std::max(1, c.width / 1000));
        st.render->EndStroke(false);
    }
}

TEST(RenderStrokes, PathsFillThenStrokeAtTheirOwnDepths)
{
    Stage st(30, 30, true);
    CRender& r = *st.render;
    PATH p;
    Rect(&p, 5 * 16, 5 * 16, 25 * 16, 25 * 16);
    SHAPE_FILL f = Solid(kRed);
    // 32 units are 2 px, so the stroke lies 1 px to either side of the rectangle's edge at 5 and
    // 25 px.
    SHAPE_LINE l = Style(32, capRound, joinRound);
    l.fill.color.all = kBlue;
    r.AddPath(&p, &l, &f, 1);
    // One call takes two depths, fill first and stroke after it. If both had the same depth, the
    // stroke would not be sure to cover the fill's edge.
    EXPECT_EQ(r.paintDepth, 2);
    int fills = 0, strokes = 0;
    for (RColor* c = r.Colors(); c; c = c->nextColor) {
        // The depth is in the upper 32 bits of a colour's order, so a plain comparison of orders
        // sorts by depth first.
        fills += (c->order >> 32) == 1;
        strokes += (c->order >> 32) == 2;
    }
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(strokes, 1);
    st.Paint();
    WriteBuffer(st.bits, "path");
    EXPECT_EQ(st.bits.Pixel(15, 15), kRed);
    // This pixel spans 5 to 6 px, the inner half of the stroke, where the fill lies underneath.
    // Red here would mean that the fill was painted last.
    EXPECT_EQ(st.bits.Pixel(5, 15), kBlue);    // the stroke covers the fill's edge
    EXPECT_EQ(st.bits.Pixel(24, 24), kBlue);
    EXPECT_EQ(st.bits.Pixel(1, 1), kWhite);
}

// ---------------------------------------------------------------------------
// Outlines pinned: the edges and pixels of a table of strokes, and of many
// strokes of random styles and shapes in several views, each hashed. The
// values are those of the present code: any change of a computed point
// (join and cap arcs, offsets, splits, hinting, thin bands) changes them.

struct Segment {
    bool curve;
    SPOINT control;
    SPOINT anchor;
};

// FNV-1a over the eight bytes of v, lowest first. Taking bytes by shifting makes the result
// independent of the machine's byte order, and negative values go in as two's complement: -1 is
// eight bytes of 0xff. The result depends on the order of the calls.
uint64_t Mix(uint64_t h, int64_t v)
{
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}

// Continues from h, so calls can be chained over several strokes; an empty list returns h as it
// came. The order of the edges and of the fields below is part of the pinned values: adding,
// dropping or moving a field changes them. Colours are left out.
uint64_t EdgeHash(const CRender& r, uint64_t h)
{
    for (const REdge& e : EdgeList(r)) {
        for (int64_t v : {int64_t{e.x0}, int64_t{e.y0}, int64_t{e.cx}, int64_t{e.cy}, int64_t{e.x1}, int64_t{e.y1},
                          int64_t{e.isLine}, int64_t{e.fillRule}, int64_t{e.dir}, int64_t{e.strokeWidth}})
            h = Mix(h, v);
    }
    return h;
}

uint64_t PixelHash(const CBitBuffer& bits)
{
    // Starts afresh, unlike EdgeHash, because a buffer is hashed once when its drawing is
    // finished. Pixels go in row by row, and the buffer's size is not mixed in.
    uint64_t h = 14695981039346656037ull;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            h = Mix(h, bits.Pixel(x, y));
    return h;
}

void StrokeSegments(CRender& r, SHAPE_LINE* line, SPOINT start, const std::vector<Segment>& segments,
                    bool joinedStart = false, bool joinedEnd = false)
{
    ++r.paintDepth;
    // A refused stroke is skipped without a failure, unlike in Stroke above: it adds no lines, and
    // the caller's hash or edge comparison shows the outcome. The depth has been raised by then,
    // so later strokes get the same depths either way.
    if (!r.BeginStroke(line, &start, joinedStart))
        return;
    for (const Segment& s : segments) {
        // The renderer takes pointers to points it may change, so it gets copies and the table's
        // segments stay as they are.
        SPOINT c = s.control, a = s.anchor;
        if (s.curve)
            r.AddStrokeCurve(&c, &a, false);
        else
            r.AddStrokeLine(&a, false);
    }
    r.EndStroke(joinedEnd);
}

Segment L(SCOORD x, SCOORD y)
{
    // The control point is a filler: StrokeSegments reads curve first and does not pass it on for
    // a line.
    return Segment{false, {0, 0}, {x, y}};
}

Segment Q(SCOORD cx, SCOORD cy, SCOORD x, SCOORD y)
{
    return Segment{true, {cx, cy}, {x, y}};
}

TEST(RenderStrokes, OutlinesOfATableOfStrokesArePinned)
{
    struct Case {
        const char* name;
        bool antialias;
        int16_t thickness;
        uint8_t caps, joins;
        bool hinted;
        double miter;
        SPOINT start;
        std::vector<Segment> segments;
        // Two hashes tell where a change lies: if edges differs, the outline itself changed; if
        // pixels alone differs, the outline is the same and its painting changed.
        uint64_t edges, pixels;
    };
    const std::vector<Case> cases = {
        {"round joins and caps, zigzag", true, 48, capRound, joinRound, false, 3,
         {40, 40}, {L(500, 60), L(120, 200), L(560, 330), L(300, 560), L(330, 120)},
         0x1be8e7ee1676737dull, 0x81364f97643ade2eull},
        {"miter joins, sharp and gentle", true, 64, capNone, joinMiter, false, 3,
         {40, 500}, {L(300, 80), L(560, 500), L(600, 420), L(900, 460)},
         0x93f8ccc33af64ffaull, 0xd229a498b35142b3ull},
        {"miter joins, long limit", true, 80, capSquare, joinMiter, false, 10,
         {60, 900}, {L(400, 100), L(740, 900)},
         0xb6c16e486fd915b6ull, 0xb105fc718a404285ull},
        {"bevel joins, square caps", true, 96, capSquare, joinBevel, false, 3,
         {100, 100}, {L(800, 120), L(820, 800), L(140, 760)},
         0xc4c7f8356fbaac8eull, 0x4ecf7a3ef83eac9aull},
        {"closed polygon, round joins", true, 40, capRound, joinRound, false, 3,
         {100, 100}, {L(560, 140), L(420, 560), L(100, 100)},
         0xfaf37e9ccaedd50dull, 0xab771f60bc0db15cull},
        {"closed polygon, miter joins", true, 40, capNone, joinMiter, false, 2,
         {100, 100}, {L(560, 140), L(420, 560), L(100, 100)},
         0xba81beb085daaddcull, 0x7afee827268e2821ull},
        {"gentle curves, round", true, 56, capRound, joinRound, false, 3,
         {80, 500}, {Q(300, 100, 520, 500), Q(740, 900, 960, 500)},
         0x8705d67ab3f95b18ull, 0x20b1b4a0bd2fd0f7ull},
        {"sharp curve, split before offsetting", true, 120, capRound, joinRound, false, 3,
         {100, 900}, {Q(500, -300, 900, 900)},
         0x345c4a88d942a57bull, 0xd78be4386b4d8d07ull},
        {"curve and lines, miter", true, 72, capNone, joinMiter, false, 4,
         {100, 100}, {L(500, 100), Q(900, 100, 900, 500), L(900, 900), Q(100, 900, 100, 100)},
         0x97ece09e83e9e7efull, 0xc7ab2ad1e340ace7ull},
        {"wide stroke, round caps", true, 1600, capRound, joinRound, false, 3,
         {300, 300}, {L(700, 650)},
         0x621ca2d7b8b9d90eull, 0xcf762ecc02af2325ull},
        {"hairline curves", true, 0, capRound, joinRound, false, 3,
         {30, 30}, {Q(900, 30, 900, 900), Q(30, 900, 500, 400), L(1000, 100)},
         0x5bfb6fdc08b562ddull, 0xc3d7d4827a92afbull},
        {"thin curves without antialiasing", false, 1, capRound, joinRound, false, 3,
         {3, 3}, {Q(60, 3, 60, 60), Q(3, 60, 30, 20), L(62, 8)},
         0x476d73cbbe914137ull, 0xaeee2a3d4f6d1785ull},
        {"two pixel curves without antialiasing", false, 2, capRound, joinRound, false, 3,
         {5, 40}, {Q(20, -10, 35, 40), Q(50, 70, 60, 10)},
         0x94198217f545c0acull, 0x6f898e474c9fe885ull},
        {"hinted lines and curve", true, 40, capNone, joinRound, true, 3,
         {205, 40}, {L(205, 800), L(700, 803), Q(900, 400, 700, 50)},
         0xb4c4e6f98e860899ull, 0xb75faf1d26cec05ull},
        {"hinted odd width", true, 60, capSquare, joinBevel, true, 3,
         {110, 110}, {L(110, 900), L(905, 900), L(905, 110)},
         0x616be6260ce7fe0dull, 0x3d2376c5c10ab125ull},
        {"round dot", true, 400, capRound, joinRound, false, 3, {500, 500}, {},
         0x430d4e37d09cf155ull, 0xb9b7c429d80ba26full},
        {"square dot", true, 400, capSquare, joinRound, false, 3, {500, 500}, {},
         0xaa4308016fc555b8ull, 0x75a6a2efba7a0798ull},
        {"reversal: a half turn", true, 64, capRound, joinRound, false, 3,
         {100, 500}, {L(800, 500), L(200, 500)},
         0x339ccb624de28905ull, 0x9c3a316fe68b7fb2ull},
        {"tiny segments", true, 48, capRound, joinRound, false, 3,
         {500, 500}, {L(502, 501), L(503, 503), L(500, 505), Q(498, 506, 497, 503)},
         0x2ff2916de47b58dfull, 0x4babdc77e4b82516ull},
        {"partly outside the buffer", true, 200, capRound, joinRound, false, 3,
         {-300, 200}, {L(500, -400), Q(1600, 300, 600, 1500), L(-200, 900)},
         0x843f02e861d97001ull, 0xb90833b11bc01693ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(64, 64, c.antialias, 0);
        // The cases without antialiasing are written in pixels, roughly 0 to 64, so they get a
        // view of one unit per pixel. The others keep the Stage's 16 units per pixel, where the
        // buffer is 1024 units wide.
        if (!c.antialias)
            st.SetView(MATRIX{fixed1, 0, 0, fixed1, 0, 0});
        SHAPE_LINE l = Style(c.thickness, c.caps, c.joins, c.hinted, c.miter);
        StrokeSegments(*st.render, &l, c.start, c.segments);
        // Hashed before Paint, so that the value covers the edges as stroking left them.
        const uint64_t edges = EdgeHash(*st.render, 14695981039346656037ull);
        st.Paint();
        WriteBuffer(st.bits, "pinned-" + std::to_string(&c - cases.data()));
        // On a failure the computed hash is printed in the form the table uses.
        EXPECT_EQ(edges, c.edges) << std::hex << "0x" << edges;
        EXPECT_EQ(PixelHash(st.bits), c.pixels) << std::hex << "0x" << PixelHash(st.bits);
    }
}

TEST(RenderStrokes, OutlinesOfManyRandomStrokesArePinned)
{
    // Strokes of random widths, caps, joins, hinting and miter limits, of
    // lines and curves (some of no length, some closed), in views that
    // scale, stretch and turn, with and without antialiasing.
    struct View {
        const char* name;
        bool antialias;
        // The scale and rotation part of the view. The turned view has cos(30) / 16 = 0.0541 and
        // sin(30) / 16 = 0.03125, a pure rotation at the plain scale. The stretched one scales x
        // five times as much as y, and the zoomed one enlarges about 4.6 times compared with the
        // plain view.
        double a, b, c, d;
        uint64_t edges, pixels;
    } views[] = {
        {"plain", true, 1.0 / 16, 0, 0, 1.0 / 16,
         0x664516967c6994ebull, 0x75360bd9fb0dab20ull},
        {"turned 30 degrees", true, 0.0541266, 0.03125, -0.03125, 0.0541266,
         0x45e406068b893e42ull, 0x30f8b2213e1f0822ull},
        {"stretched", true, 1.0 / 8, 0, 0, 1.0 / 40,
         0x5671eab141f92e97ull, 0x83f656ad2cafda2ull},
        {"turned and zoomed in", true, 0.17, -0.23, 0.23, 0.17,
         0x5839fb11c21faac7ull, 0x9975fa683a7b9113ull},
        {"no antialiasing", false, 1.0 / 16, 0, 0, 1.0 / 16,
         0xfbfff2a966832abfull, 0xb40bc5f3c78c6362ull},
        {"no antialiasing, turned", false, 0.05, 0.04, -0.04, 0.05,
         0x8dd7845f0d9d8e6eull, 0x1318940c29240397ull},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        Stage st(96, 96, v.antialias, 0);
        st.SetView(MATRIX{Fx(v.a), Fx(v.b), Fx(v.c), Fx(v.d), 8, 8});
        // Set again for each view, so the six views draw the same 120 strokes and differ by view
        // and antialiasing alone.
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t range) {
            // A linear congruential generator with 32-bit wraparound, used so that the sequence is
            // the same on each platform. The low bits of such a generator repeat after short
            // periods, so the lowest 8 are dropped; the 24 left are enough for the largest range
            // used, 0xFFFFFF.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int32_t>((seed >> 8) % range);
        };
        const int16_t widths[] = {0, 1, 8, 16, 20, 24, 33, 40, 48, 64, 100, 333, 800, 1600};
        const double miters[] = {1, 2, 3, 10};
        uint64_t edges = 14695981039346656037ull;
        for (int i = 0; i < 120; ++i) {
            // One draw a statement: the order of a call's arguments is the
            // compiler's, and these were drawn last to first.
            const double miter = miters[next(4)];
            const bool hinted = next(4) == 0;
            const auto joins = static_cast<uint8_t>(next(3));
            const auto caps = static_cast<uint8_t>(next(3));
            SHAPE_LINE l = Style(widths[next(14)], caps, joins, hinted, miter);
            // Translucent colours: what lies under a stroke still shows.
            l.fill = Solid(0x30000000u | static_cast<uint32_t>(next(0xFFFFFF)));
            // Braces evaluate their elements from left to right, so x is drawn before y with any
            // compiler. Coordinates run from -150 to 1549.
            auto point = [&]() { return SPOINT{next(1700) - 150, next(1700) - 150}; };
            const SPOINT start = point();
            std::vector<Segment> segments;
            // From 0 to 5 segments; with 0 the stroke is a dot at the start point.
            const int n = next(6);
            for (int k = 0; k < n; ++k) {
                // One time in eight the anchor repeats the point before it, giving a line of no
                // length, or a curve that returns to where it began. No point is drawn in that
                // case, so the later draws move up.
                SPOINT a = next(8) == 0 ? (segments.empty() ? start : segments.back().anchor) : point();
                // The last segment returns to the start one time in four, for closed strokes. The
                // && keeps this draw from being made for earlier segments.
                if (k + 1 == n && next(4) == 0)
                    a = start;
                if (next(2) == 0) {
                    segments.push_back(L(a.x, a.y));
                } else {
                    const SPOINT ctl = point();
                    segments.push_back(Q(ctl.x, ctl.y, a.x, a.y));
                }
            }
            const bool joinedEnd = next(5) == 0;
            const bool joinedStart = next(5) == 0;
            StrokeSegments(*st.render, &l, start, segments, joinedStart, joinedEnd);
            edges = EdgeHash(*st.render, edges);
            // Strokes are painted one by one into the same buffer, so the pixel hash at the end
            // covers the 120 laid over one another, while the edge hash is carried on from stroke
            // to stroke.
            st.Paint();
        }
        WriteBuffer(st.bits, std::string("pinned-random-") + std::to_string(&v - views));
        EXPECT_EQ(edges, v.edges) << std::hex << "0x" << edges;
        EXPECT_EQ(PixelHash(st.bits), v.pixels) << std::hex << "0x" << PixelHash(st.bits);
    }
}

TEST(RenderStrokes, JoinsAndCapsAtEveryTurnArePinned)
{
    // Two-segment strokes turning by every 1.5 degrees (plus a quarter)
    // from 0.25 to 179.5, each facing another way: the arcs' count and
    // size change at turns of 1, 46, 91 and 136 degrees, and the caps point
    // every way. Round joins and caps, then miter joins and square caps.
    struct Pass {
        uint8_t caps, joins;
        uint64_t edges, pixels;
    } passes[] = {{capRound, joinRound, 0x854623d099bf9907ull, 0x18a6b5e8e6f410f4ull},
                  {capSquare, joinMiter, 0x1f8efb26805e3611ull, 0x90df755b77492b6aull}};
    for (const Pass& p : passes) {
        SCOPED_TRACE(std::to_string(p.joins));
        Stage st(256, 256, true, 0);
        uint64_t edges = 14695981039346656037ull;
        for (int k = 0; k < 120; ++k) {
            // The quarter keeps the turns off the limits themselves, with neighbours on either
            // side: k = 30 turns by 45.25 degrees and k = 31 by 46.75, around the change at 46.
            // Rounding then cannot tip a turn onto the other side. The 17-degree steps give the
            // strokes differing directions.
            const double turn = (0.25 + 1.5 * k) * M_PI / 180, facing = 17.0 * k * M_PI / 180;
            // A grid of 11 columns and 11 rows, 360 units apart. The last column is centred at
            // 3780, inside the 4096 units that 256 px cover. Wide strokes can overlap their
            // neighbours, which the translucent colours keep visible.
            const double cx = 180 + 360 * (k % 11), cy = 180 + 360 * (k / 11), len = 120;
            auto at = [](double x, double y) {
                return SPOINT{static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y))};
            };
            const SPOINT a = at(cx - len * std::cos(facing), cy - len * std::sin(facing));
            const SPOINT b = at(cx, cy);
            const SPOINT c = at(cx + len * std::cos(facing + turn), cy + len * std::sin(facing + turn));
            // Five widths in turn: 120, 157, 194, 231 and 268 units.
            SHAPE_LINE l = Style(static_cast<int16_t>(120 + k % 5 * 37), p.caps, p.joins);
            // The colour differs for each stroke. At k = 119 the product is still below 0x1000000,
            // so it does not spill into the alpha byte.
            l.fill = Solid(0x60000000u | static_cast<uint32_t>(k * 0x020305));
            StrokeSegments(*st.render, &l, a, {L(b.x, b.y), L(c.x, c.y)});
            edges = EdgeHash(*st.render, edges);
            st.Paint();
        }
        WriteBuffer(st.bits, "pinned-turns-" + std::to_string(p.joins));
        EXPECT_EQ(edges, p.edges) << std::hex << "0x" << edges;
        EXPECT_EQ(PixelHash(st.bits), p.pixels) << std::hex << "0x" << PixelHash(st.bits);
    }
}

// The edges' geometry, field by field (the colours are each renderer's own).
void ExpectSameEdges(const std::vector<REdge>& got, const std::vector<REdge>& want)
{
    // Stops here when the counts differ, since the loop indexes both lists by the size of the
    // first. The lists are compared in order, so the same edges in another order count as a
    // difference.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const REdge& a = got[i];
        const REdge& b = want[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.cx == b.cx && a.cy == b.cy && a.x1 == b.x1 && a.y1 == b.y1 &&
                    a.isLine == b.isLine && a.fillRule == b.fillRule && a.dir == b.dir &&
                    a.strokeWidth == b.strokeWidth && a.reserved == 0);
    }
}

TEST(RenderStrokes, JoinsAndCapsAskedAgainGiveTheEdgesOfAFirstDrawing)
{
    // A renderer keeps what its last round joins and caps made, by their
    // points less the centre and the width: one asked again about another
    // centre, after others of other widths, must give the edges a renderer
    // drawing it first gives.
    const SPOINT turns[][2] = {{{0, -200}, {200, 0}},   {{-2, -1}, {1, 2}},       {{-141, 141}, {141, 141}},
                               {{0, 200}, {0, -200}},   {{3, -150}, {-150, -2}},  {{200, 1}, {-200, 0}}};
    const int16_t thicknesses[] = {1600, 1604, 32};     // 400, 401 and 8 sub-pixels wide
    const SPOINT centres[] = {{400, 400}, {1001, 1377}, {1534, 611}};   // inside the buffer's 2048 sub-pixels
    // Draws one round join by itself: BeginStroke sets the width, and without EndStroke no caps
    // are added. The turn's points are offsets from the centre, so one turn can be asked about
    // several centres.
    auto join = [](CRender& r, int16_t thickness, SPOINT centre, const SPOINT* turn) {
        SHAPE_LINE l = Style(thickness, capRound, joinRound);
        SPOINT start{0, 0};
        ++r.paintDepth;
        ASSERT_TRUE(r.BeginStroke(&l, &start, false));
        SPOINT from{centre.x + turn[0].x, centre.y + turn[0].y}, to{centre.x + turn[1].x, centre.y + turn[1].y};
        r.StrokeJoin(&from, &to, &centre);
    };
    // One renderer lives through the loops and keeps what it has made, while a new one is built
    // for each comparison to show what a first drawing gives.
    Stage warm(512, 512, true);
    for (const auto& turn : turns) {
        for (const int16_t thickness : thicknesses) {
            for (const SPOINT centre : centres) {
                SCOPED_TRACE(std::to_string(thickness) + " at " + std::to_string(centre.x));
                Stage first(512, 512, true);
                join(*first.render, thickness, centre, turn);
                // Asks for the 18 pairs of turn and width about a centre other than the one under
                // test. The pair to be tested is among them, so a kept result that still held its
                // old centre would give edges in the wrong place, and one found by points without
                // width would give the wrong shape.
                for (const auto& other : turns)
                    for (const int16_t t : thicknesses)
                        join(*warm.render, t, SPOINT{centre.x == 400 ? 1001 : 400, 400}, other);
                // Empties the edge list, so that what is compared next is the tested join without
                // the 18 before it.
                warm.render->Clear();
                join(*warm.render, thickness, centre, turn);
                // Two empty lists would compare equal, so the reference must be shown to hold
                // something.
                ASSERT_FALSE(EdgeList(*first.render).empty());
                ExpectSameEdges(EdgeList(*warm.render), EdgeList(*first.render));
                warm.render->Clear();
            }
        }
    }

    // Whole strokes with round caps and joins (the caps of both ends are
    // asked the same way), drawn elsewhere first, then where a fresh
    // renderer draws them.
    const std::vector<SPOINT> polylines[] = {{{100, 100}, {900, 100}, {900, 700}, {100, 700}},
                                             {{50, 400}, {450, 37}, {830, 391}},
                                             {{300, 300}, {300, 1100}}};
    for (const auto& points : polylines) {
        for (const int16_t thickness : {int16_t{160}, int16_t{40}, int16_t{333}}) {
            SHAPE_LINE l = Style(thickness, capRound, joinRound);
            auto draw = [&](CRender& r, SCOORD dx, SCOORD dy) {
                std::vector<Segment> segments;
                for (size_t i = 1; i < points.size(); ++i)
                    segments.push_back(L(points[i].x + dx, points[i].y + dy));
                StrokeSegments(r, &l, SPOINT{points[0].x + dx, points[0].y + dy}, segments);
            };
            Stage first(256, 256, true);
            draw(*first.render, 0, 0);
            Stage again(256, 256, true);
            // 48 by 80 sub-pixels away (the same rounding), then 29 by -13.
            draw(*again.render, 64 * 3, 64 * 5);
            draw(*again.render, 4 * 29, -4 * 13);
            again.render->Clear();
            draw(*again.render, 0, 0);
            ExpectSameEdges(EdgeList(*again.render), EdgeList(*first.render));
        }
    }
}

} // namespace render_stroke_tests
