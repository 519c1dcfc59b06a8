// The renderer's records: edges from curves, colours from fills, clip keys
// and blend levels, and the bitmap matrix.
#include "Renderer/Render.h"

#include <gtest/gtest.h>

#include <vector>

#include "Geometry/Curve.h"
#include "RenderTestSupport.h"
#include "playerengine/Bitmap.h"

using namespace rendertest;

namespace render_edge_tests {

using rendertest::Line;

// An edge as a test expects it. The first point is the top one whichever way the curve ran; dir
// keeps the original sense, 1 for down and -1 for up.
struct E {
    int32_t x0, y0, cx, cy, x1, y1;
    int dir;
    bool straight;
};

CURVE Curve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1)
{
    SPOINT a{x0, y0}, c{cx, cy}, b{x1, y1};
    CURVE out;
    CurveSet(&a, &c, &b, &out);
    return out;
}

// Overloads the two-argument Line of rendertest, which makes a line style: Line(20, kRed) is a
// stroke, Line(10, 20, 30, 200) a curve whose control point is the middle, 20,110.
CURVE Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    SPOINT a{x0, y0}, b{x1, y1};
    CURVE out;
    CurveSetLine(&a, &b, &out);
    return out;
}

// A curve as an edge: top first, straight when its control point lies
// near the middle of its anchors (dx + dy - min(dx, dy) / 2 under 2).
E Expected(const CURVE& c, int dir)
{
    CURVE t = c;
    // Only the points are turned round. The direction can't be worked out afterwards, so the
    // caller passes it in.
    if (t.anchor1.y > t.anchor2.y)
        CurveReverse(&t);
    // Halved as doubles, so a middle such as 128.5 keeps its half when measured against the limit.
    const double dx = std::fabs((t.anchor1.x + t.anchor2.x) / 2.0 - t.control.x);
    const double dy = std::fabs((t.anchor1.y + t.anchor2.y) / 2.0 - t.control.y);
    // The larger distance plus half the smaller stands in for the true length without a square
    // root. The limit itself counts as curved: 2 and 0 give 2, which is not under 2.
    const bool straight = dx + dy - std::min(dx, dy) / 2 < 2;
    return E{t.anchor1.x, t.anchor1.y, t.control.x, t.control.y, t.anchor2.x, t.anchor2.y, dir, straight};
}

// The parts of c split at t, as edges running top first; a part that came
// out horizontal is dropped.
std::vector<E> Split(const CURVE& c, SFIXED t, int dirFirst, int dirSecond)
{
    CURVE a, b;
    // t counts from the first anchor of c, so a caller whose curve runs up passes it already
    // reversed, top anchor first.
    CurveDivide(&c, t, &a, &b);
    std::vector<E> out;
    if (a.anchor1.y != a.anchor2.y)
        out.push_back(Expected(a, dirFirst));
    if (b.anchor1.y != b.anchor2.y)
        out.push_back(Expected(b, dirSecond));
    return out;
}


TEST(RenderEdges, ExactEdgeLists)
{
    // t = |y0 - cy| / |y0 - 2cy + y1| in 16.16 from the top anchor, rounded:
    // 103 / 106, 150 / 200, and 50 / 200 for the curve running up.
    const SFIXED t1 = static_cast<SFIXED>(std::lround(103.0 * 65536 / 106));
    // A split at the y extreme gives parts of opposite direction, 1 and -1; a split for span, at
    // 0x8000, keeps one direction. In the case running up, the extreme is at y 187.5: seen from
    // the top anchor, the first part is the short piece coming back down to 200, hence 1, and the
    // second is the long climb from 300, hence -1.
    struct Case {
        const char* name;
        CURVE curve;
        std::vector<E> edges;
    } cases[] = {
        {"horizontal line dropped", Line(10, 50, 300, 50), {}},
        {"horizontal curve within 2 dropped", Curve(10, 50, 100, 52, 300, 50), {}},
        {"line down", Line(10, 20, 30, 200), {{10, 20, 20, 110, 30, 200, 1, true}}},
        {"line up", Line(30, 200, 10, 20), {{10, 20, 20, 110, 30, 200, -1, true}}},
        {"control 2 beyond the bottom anchor: flattened", Curve(0, 0, 50, 102, 100, 100),
         {{0, 0, 50, 100, 100, 100, 1, false}}},
        {"control 2 above the top anchor: flattened", Curve(100, 100, 50, -2, 0, 0),
         {{0, 0, 50, 0, 100, 100, -1, false}}},
        {"control 3 beyond: split at the y extreme", Curve(0, 0, 60, 103, 100, 100),
         Split(Curve(0, 0, 60, 103, 100, 100), t1, 1, -1)},
        {"control 50 beyond: both halves", Curve(0, 0, 60, 150, 100, 100), Split(Curve(0, 0, 60, 150, 100, 100), 0xc000, 1, -1)},
        {"running up, control 50 above", Curve(100, 300, 60, 150, 0, 200),
         Split(Curve(0, 200, 60, 150, 100, 300), 0x4000, 1, -1)},
        {"x span 257 splits", Curve(0, 0, 128, 10, 257, 20), Split(Curve(0, 0, 128, 10, 257, 20), 0x8000, 1, 1)},
        {"x span 256 stays", Curve(0, 0, 120, 10, 256, 20), {{0, 0, 120, 10, 256, 20, 1, false}}},
        {"y span 257 splits", Curve(0, 0, 10, 128, 20, 257), Split(Curve(0, 0, 10, 128, 20, 257), 0x8000, 1, 1)},
        {"y span 256 stays", Curve(0, 0, 10, 128, 20, 256), {{0, 0, 10, 128, 20, 256, 1, true}}},
        {"control 1 off the middle: straight", Curve(0, 0, 101, 100, 200, 200), {{0, 0, 101, 100, 200, 200, 1, true}}},
        {"control 2 off the middle: curved", Curve(0, 0, 102, 100, 200, 200), {{0, 0, 102, 100, 200, 200, 1, false}}},
        {"control 1, 1 off: 1.5, straight", Curve(0, 0, 101, 101, 200, 200), {{0, 0, 101, 101, 200, 200, 1, true}}},
        {"control 2, 1 off: 2.5, curved", Curve(0, 0, 102, 101, 200, 200), {{0, 0, 102, 101, 200, 200, 1, false}}},
        {"beyond 16 bits, kept whole", Curve(20000, 100, 20100, 200, 20000, 300),
         {{20000, 100, 20100, 200, 20000, 300, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Curve coordinates count quarter pixels here, so a stage 6000 pixels wide reaches x 24000
        // and the case at 20100 still lies inside the clip.
        Stage st(6000, 200, true);
        CRender& r = *st.render;
        CURVE curve = c.curve;
        r.AddCurve(&curve);
        const std::vector<REdge> got = EdgeList(r);
        // The count must agree before the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.edges.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const REdge& g = got[i];
            const E& e = c.edges[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(g.x0, e.x0);
            EXPECT_EQ(g.y0, e.y0);
            EXPECT_EQ(g.x1, e.x1);
            EXPECT_EQ(g.y1, e.y1);
            EXPECT_EQ(g.dir, e.dir);
            EXPECT_EQ(g.isLine != 0, e.straight);
            // The control point is compared for curved edges only; the one listed for a straight
            // edge merely fills the table.
            if (!e.straight) {
                EXPECT_EQ(g.cx, e.cx);
                EXPECT_EQ(g.cy, e.cy);
            }
        }
    }
}

TEST(RenderEdges, SplitsAreBoundedInDepth)
{
    // A curve far larger than the span rule, and one whose control point
    // lies far beyond its anchors: the splits stop at depth 15.
    Stage st(64, 64, true);
    CRender& r = *st.render;
    // The x extreme lies near 537 million, so splitting down to spans of 256 would take millions
    // of pieces.
    CURVE big = Curve(0, 0, 0x3fffffff, 100, 0, 200);
    r.AddCurve(&big);
    const size_t n = EdgeList(r).size();
    EXPECT_GT(n, 0u);
    // Fifteen levels of halving give at most 2^15 = 32,768 pieces; the limit of 131,072 leaves
    // room for the split at the extreme.
    EXPECT_LE(n, size_t{1} << 17);
    CURVE wild = Curve(0, 0, 30, 0x3fffffff, 60, 0);
    r.AddCurve(&wild);
    // The render still holds the edges of the first curve, so the second one's allowance is added
    // to n.
    EXPECT_LE(EdgeList(r).size(), n + (size_t{1} << 17));
}

TEST(RenderEdges, CurvesOutsideTheClipAreDroppedOrStandLeftOfIt)
{
    Stage st(10, 10, true);
    CRender& r = *st.render;
    // The stage of 10 pixels ends at 40 in quarter pixels: the first line stays above 0, the
    // second starts at 45, beyond the right side, and the third lies wholly to the left.
    CURVE above = Line(0, -50, 10, -10), right = Line(45, 0, 60, 30), left = Line(-900, 0, -700, 30000);
    r.AddCurve(&above);
    r.AddCurve(&right);
    EXPECT_TRUE(EdgeList(r).empty());
    // A curve to the left can't be dropped like the others, because it still decides whether the
    // pixels to its right are inside the shape. It becomes an upright edge at x -1, with its
    // height cut from 30000 to 41, just past the bottom of the clip.
    r.AddCurve(&left);
    const std::vector<REdge> got = EdgeList(r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x0, -1);
    EXPECT_EQ(got[0].x1, -1);
    EXPECT_EQ(got[0].y0, 0);
    EXPECT_EQ(got[0].y1, 41);
    EXPECT_EQ(got[0].dir, 1);
}

TEST(RenderEdges, TransformsCarryOriginAndFactor)
{
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(100, 100));
    for (bool aa : {true, false}) {
        SPOINT origin{30, 40};
        SRECT clip{30, 130, 40, 140};
        CRender r(&bits, &clip, &origin, aa ? 1 : 0, 1);
        // The render holds a lock on the buffer for as long as it lives; the count is back to 0
        // after the loop because each r is destroyed at the end of its pass.
        EXPECT_EQ(bits.LockCount(), 1);
        const int S = aa ? 4 : 1;
        EXPECT_EQ(r.subPixelFactor, S);
        EXPECT_EQ(r.quality, aa ? 2 : 1);
        // The clip is given in the same space as the origin and kept relative to it: 30 to 130
        // becomes 0 to 100.
        EXPECT_EQ(r.ClipRect().xmin, 0);
        EXPECT_EQ(r.ClipRect().xmax, 100);
        // Twips to pixels; the device matrix takes the origin off.
        MATRIX view{Fx(0.05), 0, 0, Fx(0.05), 0, 0};
        MATRIX view4{Fx(0.2), 0, 0, Fx(0.2), 0, 0};
        r.SetTransform(&view, nullptr, &view4, nullptr);
        SPOINT p{1000, 2000}, q;
        MatrixTransformPoint(&r.deviceMatrix, &p, &q);
        // 1000 twips are 50 pixels, less the origin's 30 leaves 20, which is 80 in quarter pixels
        // and 20 without antialiasing. The origin comes off before the factor applies.
        EXPECT_EQ(q.x, (50 - 30) * S);
        EXPECT_EQ(q.y, (100 - 40) * S);
        EXPECT_TRUE(MatrixEqual(&r.lineMatrix, &r.deviceMatrix));
        r.SetScale(2.0);
        // Both widths are in subpixels: at scale 2 they are 8 with antialiasing and 2 without.
        EXPECT_EQ(r.pixelUnit, 2 * S);
        EXPECT_EQ(r.minWidth, 2 * S);
    }
    EXPECT_EQ(bits.LockCount(), 0);
}

TEST(RenderEdges, FillsChooseTheirRule)
{
    SHAPE_FILL red = Solid(kRed), blue = Solid(kBlue);
    SPOINT start{0, 0};
    struct Case {
        const char* name;
        SHAPE_FILL* left;
        SHAPE_FILL* right;
        int rule;
        bool active;
        int ruleAfter;
        bool secondColour;
    } cases[] = {
        {"two colours", &red, &blue, 0, true, 0, true},
        {"same colour both sides", &red, &red, 0, false, 0, false},
        {"none either side", nullptr, nullptr, 0, false, 0, false},
        {"right only", nullptr, &blue, 0, true, 1, false},
        {"left only", &red, nullptr, 0, true, 1, false},
        {"single colour path", &red, nullptr, 1, true, 1, false},
        {"single colour path without colour", nullptr, nullptr, 1, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(8, 8, true);
        CRender& r = *st.render;
        // BeginFill returns false when the path would separate nothing: no fill at all, or the
        // same fill on both sides.
        EXPECT_EQ(r.BeginFill(c.left, c.right, &start, c.rule), c.active);
        // The remaining columns of an inactive row are placeholders and are not checked.
        if (!c.active)
            continue;
        // With a fill on one side only, rule 0 turns into 1, since there is no second colour to
        // change to across an edge.
        EXPECT_EQ(r.fillRule, c.ruleAfter);
        // A lone fill ends up in color1 whichever side it was given on, as the row with only a
        // right fill shows.
        EXPECT_NE(r.color1, nullptr);
        EXPECT_EQ(r.color2 != nullptr, c.secondColour);
    }
}

TEST(RenderEdges, DegenerateInputAddsNothing)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    PATH one;
    SPOINT p{16, 16};
    // One point makes no segment, so neither the fill nor the stroke of this path has anything to
    // add.
    PathAddPoint(&one, &p, 0, 0, 4);
    SHAPE_FILL f = Solid(kRed);
    SHAPE_LINE l = Line(20, kRed);
    r.AddPath(&one, &l, &f, 1);
    EXPECT_TRUE(EdgeList(r).empty());
    // A path that paints nothing must not use up a depth either.
    EXPECT_EQ(r.paintDepth, 0);
    // A stroke piece whose points all lie on the pen.
    ASSERT_TRUE(r.BeginStroke(&l, &p, false));
    r.AddStrokeLine(&p, false);
    r.AddStrokeCurve(&p, &p, false);
    EXPECT_TRUE(EdgeList(r).empty());
    // A piece without length has no direction to offset the pen along, so the stroke is still
    // waiting for its first real piece.
    EXPECT_FALSE(r.strokeStarted);
}

TEST(RenderColors, PagesOfManyColoursStillFindEachFillsOwnRecord)
{
    // As a page of thousands of shapes asks: each depth a fill or two of
    // its own colour (some colours met again at other depths), then every
    // fill asked again finds the record it made, and only that one.
    for (int depths : {1, 300, 6000}) {
        SCOPED_TRACE(depths);
        Stage st(8, 8, true);
        CRender& r = *st.render;
        // The colours repeat every 977 depths: depths 0 and 977 ask for the same pair. A lookup by
        // colour alone would therefore find a record of the wrong depth. The two fills of one
        // depth always differ, as k shifts the value by 0x51.
        auto fillOf = [](int depth, int k) {
            return Solid(0xff000000u | static_cast<uint32_t>(((depth % 977) * 0x10307 + k * 0x51) & 0xffffff));
        };
        std::vector<RColor*> made;
        for (int d = 0; d < depths; ++d) {
            r.paintDepth = d;
            for (int k = 0; k < 2; ++k) {
                SHAPE_FILL f = fillOf(d, k);
                made.push_back(r.GetColor(&f));
            }
        }
        EXPECT_EQ(ColorCount(r), 2 * depths);
        // Asked again from the last depth back to the first, so a record must be found however
        // many were made after it. paintDepth has to be set first, since it is part of what
        // identifies a record.
        for (int d = depths - 1; d >= 0; --d) {
            r.paintDepth = d;
            for (int k = 0; k < 2; ++k) {
                SHAPE_FILL f = fillOf(d, k);
                RColor* c = r.GetColor(&f);
                // Two records were made per depth, so fill k of depth d is at 2 * d + k.
                ASSERT_EQ(c, made[static_cast<size_t>(2 * d + k)]) << "depth " << d << ", fill " << k;
                EXPECT_EQ(c->order >> 32, static_cast<uint64_t>(d));
            }
        }
        // An unchanged count shows that the second round made no new records.
        EXPECT_EQ(ColorCount(r), 2 * depths);
    }
}

TEST(RenderColors, OneFillAtOneDepthIsOneRecord)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    SHAPE_FILL red = Solid(kRed), blue = Solid(kBlue);
    RColor* a = r.GetColor(&red);
    EXPECT_EQ(r.GetColor(&red), a);
    RColor* b = r.GetColor(&blue);
    EXPECT_NE(b, a);
    EXPECT_EQ(ColorCount(r), 2);
    // Depth is part of a record's identity: the same red at the next depth is painted later and
    // needs a record that sorts later.
    ++r.paintDepth;
    RColor* c = r.GetColor(&red);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->order >> 32, 1u);
    EXPECT_EQ(ColorCount(r), 3);
    // The pattern, the kind and the colour transform make other records.
    SHAPE_FILL hatch = red;
    hatch.auxValue = 2;
    EXPECT_NE(r.GetColor(&hatch), c);
    ColorTransform half;
    half.Clear();
    half.ra = 128;
    half.CalcFlags();
    MATRIX id;
    MatrixIdentity(&id);
    // The last argument is the colour transform. A factor of 128 stands for one half: 255 * 128 >>
    // 8 = 127, so the record holds the transformed colour, not that of the fill.
    r.SetTransform(&id, nullptr, nullptr, &half);
    RColor* d = r.GetColor(&red);
    EXPECT_NE(d, c);
    EXPECT_EQ(d->red, 127);
}

TEST(RenderColors, SolidRecords)
{
    struct Case {
        const char* name;
        uint32_t argb;
        int pattern;
        bool transparent;
        uint16_t a, r, g, b;
    } cases[] = {
        {"opaque", 0xff804020u, 0, false, 255, 0x80, 0x40, 0x20},
        {"half: premultiplied by (alpha + 1) >> 8", 0x80ff8040u, 0, true, 128, 128, 64, 32},
        {"alpha 254", 0xfeffffffu, 0, true, 254, 254, 254, 254},
        {"alpha 1: 255 x 2 >> 8", 0x01ffffffu, 0, true, 1, 1, 1, 1},
        {"a pattern is opaque", 0x40ff0000u, 3, false, 255, 255, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(8, 8, true);
        SHAPE_FILL f = Solid(c.argb);
        f.auxValue = static_cast<int16_t>(c.pattern);
        f.auxKind = 0x5a;
        RColor* col = st.render->GetColor(&f);
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->kind, RColor::kindSolid);
        EXPECT_EQ(col->transparent != 0, c.transparent);
        // For alpha 128 the factor is 129: 255 * 129 >> 8 = 128, 128 * 129 >> 8 = 64 and 64 * 129
        // >> 8 = 32. Adding one lets alpha 255 multiply by 256 and leave a colour unchanged.
        EXPECT_EQ(col->alpha, c.a);
        EXPECT_EQ(col->red, c.r);
        EXPECT_EQ(col->green, c.g);
        EXPECT_EQ(col->blue, c.b);
        EXPECT_EQ(col->options, 0x5a);
        EXPECT_EQ(col->pattern, c.pattern);
        const SRGB rgb{.all = c.argb};
        // The low half of the order packs the pattern into bits 14 and 15, the top three bits of
        // red into 9 to 11, the top three of green into 4 to 6 and the top four of blue into 0 to
        // 3. The opaque row gives 0x800 | 0x20 | 0x02 = 0x822. The fill's own colour counts,
        // before premultiplying, and at depth 0 the upper half is zero.
        const uint32_t low = ((c.pattern * 0x4000) & 0xffff) | ((rgb.rgb.red << 4) & 0xe00) | (rgb.rgb.blue >> 4) |
                             ((rgb.rgb.green >> 1) & 0x70);
        EXPECT_EQ(col->order, low);
    }
}

TEST(RenderColors, GradientAndBitmapRecords)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    SHAPE_FILL g{};
    g.style = SHAPE_FILL::fillRadialGradient;
    g.matrix = MATRIX{Fx(0.01), 0, 0, Fx(0.01), 100, 100};
    g.gradCount = 2;
    g.posArray[0] = 0;
    g.posArray[1] = 255;
    g.colorArray[0].all = 0xffff0000u;
    g.colorArray[1].all = 0xff0000ffu;
    g.gradFlags = SHAPE_FILL::gradReflect;
    g.focalPoint = 128;
    RColor* a = r.GetColor(&g);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, RColor::kindGradient);
    EXPECT_FALSE(a->transparent);
    EXPECT_EQ(a->ramp.count, 2);
    EXPECT_EQ(a->ramp.spread, GradColorRamp::spreadReflect);
    EXPECT_EQ(a->ramp.focal, 128);
    EXPECT_NE(a->cache, nullptr);
    // Gradients are matched by their contents: an equal fill finds the record, while moving one
    // stop from 255 to 254 makes another.
    EXPECT_EQ(r.GetColor(&g), a);
    SHAPE_FILL g2 = g;
    g2.posArray[1] = 254;
    EXPECT_NE(r.GetColor(&g2), a);
    g2 = g;
    // One stop that is not opaque is enough to make the whole record transparent.
    g2.colorArray[1].all = 0x800000ffu;
    RColor* t = r.GetColor(&g2);
    EXPECT_TRUE(t->transparent);

    SBitmap bm;
    ASSERT_TRUE(bm.Create(SBitmapCore::format32, 4, 4, nullptr));
    SHAPE_FILL b{};
    b.style = 0x41;
    b.bits = &bm;
    b.matrix = MATRIX{Fx(2), 0, 0, Fx(2), 0, 0};
    RColor* c = r.GetColor(&b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, RColor::kindBitmap);
    // Having 32 bits per pixel doesn't make a bitmap transparent; the bitmap's own flag does.
    EXPECT_FALSE(c->transparent);
    EXPECT_EQ(r.GetColor(&b), c);
    bm.transparent = true;
    // The matrix moves together with the flag, so the fill no longer matches the record c and a
    // new one is made that takes up the flag.
    b.matrix.tx = 16;
    RColor* d = r.GetColor(&b);
    EXPECT_NE(d, c);
    EXPECT_TRUE(d->transparent);
}

TEST(RenderColors, OrdersAndClipKeysDoNotWrap)
{
    // After 70,000 depth raises, and with the clip key at 10,000, orders
    // still grow with the depth.
    Stage st(8, 8, true);
    CRender& r = *st.render;
    SHAPE_FILL red = Solid(kRed);
    uint64_t last = 0;
    // The depths sit on both sides of 2^13, 2^15 and 2^16, where a depth kept in fewer bits would
    // wrap and make a later shape sort before an earlier one.
    for (int32_t depth : {1, 8191, 8192, 32767, 32768, 65535, 65536, 70000, 1000000}) {
        r.paintDepth = depth;
        RColor* c = r.GetColor(&red);
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->order, last) << depth;
        EXPECT_EQ(c->order >> 32, static_cast<uint64_t>(depth));
        last = c->order;
    }
    r.paintDepth = 10000;
    r.DefineClip();
    RColor* clip = r.GetColor(&red);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->kind, RColor::kindClip);
    // A clip record keeps the depth in the upper half, like any other, but the lower half holds
    // the clip key in place of pattern and colour.
    EXPECT_EQ(clip->order, (uint64_t{10000} << 32) | 10000);
    // The outermost clip has no parent record; its chain ends in the marker that ClipChainEnd
    // returns.
    EXPECT_EQ(clip->clipParent, ClipChainEnd());
}

TEST(RenderColors, ClipDefinitions)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    SHAPE_FILL red = Solid(kRed);
    r.paintDepth = 5;
    r.DefineClip();
    SPOINT p{0, 0};
    SHAPE_LINE line = Line(20, kRed);
    EXPECT_FALSE(r.BeginStroke(&line, &p, false));   // strokes are refused
    RColor* mask = r.GetColor(&red);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(r.GetColor(&red), mask);               // the same fill again
    // Raising the depth stands for the next shape of the same clip definition.
    ++r.paintDepth;
    RColor* more = r.GetColor(&red);                 // a later shape joins a colour of its own
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->clipParent, mask);
    // From here on fills make visible content again. It is clipped by the newest record of the
    // definition, through which the chain leads back to mask.
    r.BeginClip();
    ++r.paintDepth;
    RColor* content = r.GetColor(&red);
    EXPECT_EQ(content->clipParent, more);
    // A nested clip chains to the outer one.
    r.DefineClip();
    ++r.paintDepth;
    RColor* inner = r.GetColor(&red);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->clipParent, more);
    r.BeginClip();
    // Closing the inner clip puts the outer one back in force, so content that follows is clipped
    // by more again.
    r.EndClip();
    EXPECT_EQ(r.clipColor, more);
    EXPECT_EQ(inner->order >> 32, static_cast<uint64_t>(r.paintDepth));
    r.EndClip();
    EXPECT_EQ(r.clipColor, nullptr);
    // mask was made at depth 5, so this holds only because EndClip rewrites its order with the
    // depth reached by then, beyond all the content it clips.
    EXPECT_EQ(mask->order >> 32, static_cast<uint64_t>(r.paintDepth));
    EXPECT_EQ(r.clipTop, -1);
    r.EndClip();   // nothing open: ignored
    EXPECT_EQ(r.clipTop, -1);
}

TEST(RenderColors, DeeperClipDefinitionsThanTheStackAreIgnored)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    SHAPE_FILL red = Solid(kRed);
    for (int i = 0; i < 40; ++i) {
        ++r.paintDepth;
        r.DefineClip();
        RColor* c = r.GetColor(&red);
        // Past the size of the stack GetColor returns null, so a shape of a refused clip
        // definition gets no record.
        EXPECT_EQ(c != nullptr, i < CRender::clipStackSize) << i;
        r.BeginClip();
    }
    EXPECT_EQ(r.clipTop, CRender::clipStackSize - 1);
    // Refused levels are counted so that each EndClip can be paired with its own start; otherwise
    // the surplus calls would close real clips too early.
    EXPECT_EQ(r.clipOverflow, 40 - CRender::clipStackSize);
    for (int i = 0; i < 40; ++i)
        r.EndClip();
    EXPECT_EQ(r.clipTop, -1);
    EXPECT_EQ(r.clipOverflow, 0);
    EXPECT_EQ(r.clipColor, nullptr);
}

TEST(RenderColors, BlendLevels)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    EXPECT_FALSE(r.BeginBlendLayer(0));
    EXPECT_FALSE(r.BeginBlendLayer(1));
    // A refused level takes no depth. Modes 0 and 1 are refused here because no other level is
    // open yet.
    EXPECT_EQ(r.paintDepth, 0);
    EXPECT_TRUE(r.BeginBlendLayer(blendMultiply));
    EXPECT_EQ(r.paintDepth, 1);
    EXPECT_TRUE(r.BeginBlendLayer(0));   // normal levels may nest
    // Starts at 2 because two levels are already open.
    for (int i = 2; i < BlendStack::maxLevels; ++i)
        EXPECT_TRUE(r.BeginBlendLayer(blendLayer)) << i;
    EXPECT_FALSE(r.BeginBlendLayer(blendLayer));   // a 25th level
    EXPECT_EQ(r.blend.count, BlendStack::maxLevels);
    SHAPE_FILL red = Solid(kRed);
    RColor* c = r.GetColor(&red);
    ASSERT_NE(c->blend, nullptr);
    EXPECT_EQ(c->blend->count, BlendStack::maxLevels);
    EXPECT_EQ(c->blend->mode[0], blendMultiply);
    // The level notes the depth after its own raise, so shapes from depth 1 on belong to it.
    EXPECT_EQ(c->blend->beginDepth[0], 1);
    SHAPE_FILL hatch = red;
    hatch.auxValue = 2;
    EXPECT_EQ(r.GetColor(&hatch)->blend, nullptr);   // selection patterns are not blended
    // 30 calls for 24 open levels: the surplus ones are ignored and the count does not fall below
    // 0.
    for (int i = 0; i < 30; ++i)
        r.EndBlendLayer();
    EXPECT_EQ(r.blend.count, 0);
}

TEST(RenderBitmapMatrix, InverseOfThePlacement)
{
    struct Case {
        const char* name;
        MATRIX device;
        MATRIX bitmap;
        int factor;
        MATRIX expected;
    } cases[] = {
        {"identity at factor 4", {Fx(4), 0, 0, Fx(4), 0, 0}, {Fx(1), 0, 0, Fx(1), 0, 0}, 4, {Fx(1), 0, 0, Fx(1), 0, 0}},
        {"bitmap pixels of 2 units, moved by 10", {Fx(4), 0, 0, Fx(4), 0, 0}, {Fx(2), 0, 0, Fx(2), 10, 6}, 4,
         {Fx(0.5), 0, 0, Fx(0.5), Fx(-5), Fx(-3)}},
        {"sixteenths at factor 1", {Fx(0.0625), 0, 0, Fx(0.0625), 0, 0}, {Fx(16), 0, 0, Fx(16), 32, 48}, 1,
         {Fx(1), 0, 0, Fx(1), Fx(-2), Fx(-3)}},
        {"a quarter turn", {Fx(2), 0, 0, Fx(2), 0, 0}, {0, Fx(1), Fx(-1), 0, 0, 0}, 2, {0, Fx(-1), Fx(1), 0, 0, 0}},
        {"singular: identity", {Fx(4), 0, 0, Fx(4), 0, 0}, {0, 0, 0, 0, 5, 5}, 4, {Fx(1), 0, 0, Fx(1), 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MATRIX out;
        // The result leads from a pixel back to the bitmap. In the second row the device scale
        // over the factor is 1, so x = 2u + 10 turns into u = 0.5x - 5, and likewise v = 0.5y - 3.
        // A placement without an inverse gives the identity.
        BitmapMatrixSetup(c.device, c.bitmap, c.factor, out);
        EXPECT_EQ(out.a, c.expected.a);
        EXPECT_EQ(out.b, c.expected.b);
        EXPECT_EQ(out.c, c.expected.c);
        EXPECT_EQ(out.d, c.expected.d);
        // The offsets come out in 16.16, unlike those put in, which are whole units: 32 sixteenths
        // in the third row become Fx(-2).
        EXPECT_EQ(out.tx, c.expected.tx);
        EXPECT_EQ(out.ty, c.expected.ty);
    }
}

} // namespace render_edge_tests
