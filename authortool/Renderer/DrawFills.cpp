// Fills the edge renderer does not take directly: gradients as flat bands,
// repeating bitmaps as tiles, and the special fills 0x20 to 0x23 (a
// background covered by hatching, wavy lines, crossed wavy lines or dots).
#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Renderer/ShapeDraw.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeLoops.h"
#include "Renderer/Draw.h"
#include "Renderer/DrawStrokes.h"
#include "Renderer/Render.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Randomizer.h"

namespace {

// Upper limit on the tiles DrawBitmapFillContents lays for one fill. Above it the fill is dropped
// as a whole, not cut short.
constexpr int32_t kMaxTiles = 10000;

// Plain division truncates toward zero, which would give tile 0 to coordinates on both sides of
// the origin. The quotient is lowered by one when there is a remainder and the signs differ: for
// -30 and 100, q is 0 with remainder -30, so the result is -1. b must not be 0. A quotient beyond
// 32 bits is clamped, not wrapped.
int32_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// Rounded toward zero to a multiple of m.
int32_t TowardZero(int32_t v, int32_t m)
{
    // The grids start at a multiple of their spacing and not at the bounds, so marks stay on the
    // same grid points when a shape is resized. With m = 160, 170 gives 160 and -170 gives -160.
    return v / m * m;
}

// How many device pixels one unit of the space `m` maps to, through the
// view, along the direction it shrinks most (the smaller singular value of
// the linear part): two lines one unit apart in that space are at least so
// far apart on the device, whatever their direction. The lengths of the
// matrix columns would not do: a nearly flat matrix keeps both long.
double DevicePixelsPerUnit(const MATRIX& m, const MATRIX& view)
{
    MATRIX both;
    MatrixConcat(&m, &view, &both);
    const double a = both.a / 65536.0, b = both.b / 65536.0, c = both.c / 65536.0, d = both.d / 65536.0;
    const double sum = a * a + b * b + c * c + d * d;
    // A matrix scaling by 2 across and 0.5 down has sum = 4.25 and det = 1, so larger = (2.5 +
    // 1.5) / 2 = 2 and the result is 1 / 2 = 0.5.
    const double det = std::abs(a * d - b * c);
    // sum = s1^2 + s2^2 and det = s1 s2, so s1 = (sqrt(sum + 2 det) + sqrt(sum - 2 det)) / 2.
    const double larger = (std::sqrt(sum + 2 * det) + std::sqrt(std::max(0.0, sum - 2 * det))) / 2;
    // A matrix that collapses everything to a point has larger = 0. It reports 0 and so fails the
    // spacing tests in DrawSpecialFill.
    return larger > 0 ? det / larger : 0.0;
}

// The grid points a special fill visits over the bounds, and the most it may.
constexpr int64_t kMaxGrid = 4 * int64_t{kMaxMarks};
// An upper estimate of the visits: bounds of 400 by 400 with dy = 160 and dx = 80 give (2 + 2) *
// (5 + 2) = 28. Callers compare it with kMaxGrid before they loop, so a huge shape gets no marks
// instead of a very long run. The sides are widened first, because ymax - ymin can overflow 32
// bits.
int64_t GridCells(const SRECT& b, int64_t dy, int64_t dx)
{
    return ((int64_t{b.ymax} - b.ymin) / dy + 2) * ((int64_t{b.xmax} - b.xmin) / dx + 2);
}

// The copied fill brings its colour, but its style must be replaced, since here it is one of the
// special styles. highlight takes only the low 16 bits of auxValue.
SHAPE_LINE Hairline(const SHAPE_FILL& fill)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 1;
    line.fill = fill;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.highlight = static_cast<uint16_t>(fill.auxValue);
    return line;
}

} // namespace

GradColorRamp FillRamp(const SHAPE_FILL* fill)
{
    GradColorRamp ramp{};
    ramp.focal = fill->focalPoint;
    // The count is held to the sizes of both the ramp's and the fill's arrays, because the loop
    // reads one and writes the other. Entries past the count stay zero.
    ramp.count = std::min<uint8_t>(fill->gradCount, GradColorRamp::maxEntries);
    ramp.count = std::min<uint8_t>(ramp.count, SHAPE_FILL::maxGradient);
    for (int i = 0; i < ramp.count; ++i) {
        ramp.ratio[i] = fill->posArray[i];
        ramp.color[i] = fill->colorArray[i];
    }
    return ramp;
}

// Gives the colour at a ratio from 0 to 256 by mixing the two stops around it. A missing or empty
// ramp gives opaque black, and a ratio past the last stop gives the last colour.
SRGB CalcRampColor(const GradColorRamp* ramp, int ratio)
{
    SRGB out;
    out.all = 0xff000000u;
    if (!ramp || ramp->count == 0)
        return out;
    ratio = std::clamp(ratio, 0, 256);
    int i = 0;
    // Finds the first stop at or above the ratio, so the stops must be in ascending order. Two
    // stops at the same ratio make a hard edge: with both at 100, ratio 100 takes the first and
    // ratio 101 starts from the second.
    while (i < ramp->count && ramp->ratio[i] < ratio)
        ++i;
    SRGB c;
    if (i >= ramp->count) {
        c = ramp->color[ramp->count - 1];
    } else {
        const SRGB c2 = ramp->color[i];
        const int r2 = ramp->ratio[i];
        // Before the first stop both ends are that stop's colour, so the mix below stays flat
        // there.
        const SRGB c1 = i > 0 ? ramp->color[i - 1] : ramp->color[0];
        const int r1 = i > 0 ? ramp->ratio[i - 1] : 0;
        // Keeps the mix from dividing by zero, which a first stop at ratio 0 would cause when
        // ratio 0 is asked for.
        if (r2 <= r1) {
            c = i > 0 ? c1 : c2;
        } else {
            // Red going from 0 at r1 = 0 to 200 at r2 = 200 gives (0 * 150 + 200 * 50) / 200 = 50
            // at ratio 50.
            auto lerp = [&](int a, int b) { return (a * (r2 - ratio) + b * (ratio - r1)) / (r2 - r1); };
            c.rgb.red = static_cast<uint8_t>(lerp(c1.rgb.red, c2.rgb.red));
            c.rgb.green = static_cast<uint8_t>(lerp(c1.rgb.green, c2.rgb.green));
            c.rgb.blue = static_cast<uint8_t>(lerp(c1.rgb.blue, c2.rgb.blue));
        }
    }
    // The alpha of the stops is not used: a band is opaque whatever they hold.
    c.rgb.alpha = 255;
    return c;
}

// Chooses a band count from the steepest colour change in the ramp, limited by the gradient's size
// on the device and by gradMaxBands. The result can be below 1 when gradMaxBands is, so
// DrawGradientClipped raises it to 1.
int CDraw::CalcGradSteps(SHAPE_FILL* fill)
{
    const GradColorRamp ramp = FillRamp(fill);
    const int stepDivisor = gradStepDivisor != 0 ? gradStepDivisor : 1;
    const int bandDivisor = gradBandDivisor != 0 ? gradBandDivisor : 1;
    int steps = 1;
    for (int i = 1; i < ramp.count; ++i) {
        const SRGB a = ramp.color[i - 1], b = ramp.color[i];
        const int diff = std::max({std::abs(a.rgb.red - b.rgb.red), std::abs(a.rgb.green - b.rgb.green),
                                   std::abs(a.rgb.blue - b.rgb.blue)});
        int distance = ramp.ratio[i] - ramp.ratio[i - 1];
        if (distance <= 0)
            distance = 1;
        // Bands are equally wide, so the steepest pair of stops decides for the whole ramp. With
        // stepDivisor 4, a change of 255 over a distance of 255 gives 63 * 256 / 255 = 63 steps;
        // over a distance of 51 it gives 316.
        steps = std::max(steps, diff / stepDivisor * 256 / distance);
    }
    MATRIX both;
    MatrixConcat(&fill->matrix, &viewMatrix, &both);
    int64_t length;
    if (fill->style == SHAPE_FILL::fillLinearGradient) {
        // The gradient square runs from -16384 to 16384, so this vector is its full width. Only
        // its length on the device counts, hence the transform without translation.
        const SPOINT v{32768, 0};
        SPOINT d;
        MatrixDeltaTransformPoint(&both, &v, &d);
        length = PointLength(&d);
    } else {
        length = MatrixTransformThickness(&both, 32768);
    }
    int64_t bands = std::max<int64_t>(8, length / bandDivisor);
    // DrawGradientClipped makes bands 16384 / n wide. That is half the linear span but the whole
    // radius of a radial one, so a radial fill needs twice the steps for equally fine colours.
    if (fill->style != SHAPE_FILL::fillLinearGradient)
        steps *= 2;
    return static_cast<int>(std::min<int64_t>(gradMaxBands, std::min<int64_t>(bands, steps)));
}

// Cuts the contour into faces along the lines or circles where the band colour changes, gives each
// face a solid fill and draws the result as one shape. A matrix without an inverse, an empty
// bounding box or a failing shape call leaves the fill undrawn.
void CDraw::DrawGradientClipped(SHAPE_CONTOUR* contour, SHAPE_FILL* fill)
{
    MATRIX inverse;
    if (!contour || !fill || !MatrixInvert(&fill->matrix, &inverse))
        return;
    SRECT gb;
    ShapeContourXBounds(contour, &inverse, &gb);
    if (RectIsEmpty(&gb))
        return;
    // Grows the bounds so that the band lines run past the contour on both sides and cut right
    // through it instead of ending on its edge.
    RectInset(-80, &gb);
    const GradColorRamp ramp = FillRamp(fill);
    const int n = std::max(1, CalcGradSteps(fill));
    // Must stay at least 1: the loops below advance by w and would not end with 0.
    const int64_t w = std::max(1, 16384 / n);
    const bool radial = fill->style != SHAPE_FILL::fillLinearGradient;
    auto colourAt = [&](int64_t ratio) { return CalcRampColor(&ramp, static_cast<int>(std::clamp<int64_t>(ratio, 0, 256))); };

    SHAPE temp;
    if (ShapeInit(&temp, nullptr) != 0)
        return;
    // Frees the temporary shape on each of the returns below. It is declared only after ShapeInit
    // has succeeded.
    struct Freer {
        SHAPE* s;
        ~Freer() { ShapeFree(s); }
    } freer{&temp};

    // The contour and its holes.
    auto addLoop = [&](SHAPE_CONTOUR* c) {
        PATH p;
        // Stops the walk on a loop that does not lead back to its first half. Without a stored
        // count only the return to firstHalf or a null ends it.
        int32_t guard = c->nHalves > 0 ? c->nHalves : INT32_MAX;
        for (SHAPE_EDGE_HALF* h = c->firstHalf; h && guard-- > 0;) {
            CURVE k;
            HalfDirectedCurve(h, &k);
            // Brings the curve from the shape's units to twips, the same step the sample points
            // take further down.
            CurveShift(&k, -shapeUnitShift);
            if (PathAddCurve(&p, &k, 16) != 0)
                return false;
            h = ShapeLoopNext(h);
            if (h == c->firstHalf)
                break;
        }
        return ShapeAddPath(&temp, &p, 0, 0, 0) == 0;
    };
    if (!addLoop(contour))
        return;
    for (SHAPE_CONTOUR* k = contour->children; k; k = k->next)
        if (!(k->flags & SHAPE_CONTOUR::contourDegenerate) && !addLoop(k))
            return;

    // Band edges where the colour changes.
    if (!radial) {
        uint32_t current = colourAt(0).all;
        for (int64_t x = -16384 + w; x < gb.xmax && x <= 16383; x += w) {
            // Samples the middle of the band that starts at x. Dividing by 128 and adding 128 maps
            // -16384 to ratio 0 and 16384 to 256: with w = 1024 and x = -15360 it gives -116 + 128
            // = 12. Neighbouring bands of one colour get no edge between them.
            const uint32_t c = colourAt((x + w / 2) / 128 + 128).all;
            if (c == current)
                continue;
            // Updated before the bounds test, so that edges left of the contour still count in the
            // next comparison.
            current = c;
            if (x <= gb.xmin)
                continue;
            PATH line;
            const SPOINT a{static_cast<SCOORD>(x), gb.ymin}, b{static_cast<SCOORD>(x), gb.ymax};
            PathAddPoint(&line, &a, 0, 0, 2);
            PathAddPoint(&line, &b, 0, 0, 2);
            PathTransform(&line, &fill->matrix);
            if (ShapeAddPath(&temp, &line, 0, 0, 0) != 0)
                return;
        }
    } else {
        // No circle beyond the farthest corner of the bounds can cut the contour, and past 16384
        // the ramp has ended, since 16384 / 64 = 256.
        double outer = 0;
        for (int i = 0; i < 4; ++i) {
            SPOINT corner;
            RectGetPoint(&gb, i, &corner);
            outer = std::max(outer, std::hypot(double(corner.x), double(corner.y)));
        }
        outer = std::min(outer, 16384.0);
        uint32_t previous = colourAt(0).all;
        for (int64_t r = w; r < outer; r += w) {
            // A ring takes the colour at its inner radius. The face sampling below must use the
            // same rule, or faces would not match the circles cut here.
            const uint32_t c = colourAt(r / 64).all;
            if (c == previous)
                continue;
            previous = c;
            SRECT ring{static_cast<SCOORD>(-r), static_cast<SCOORD>(r), static_cast<SCOORD>(-r), static_cast<SCOORD>(r)};
            if (!RectTestIntersect(&ring, &gb))
                continue;
            PATH circle;
            PathMakeCircle(&circle, &ring);
            PathTransform(&circle, &fill->matrix);
            if (ShapeAddPath(&temp, &circle, 0, 0, 0) != 0)
                return;
        }
    }

    // Each face inside the contour takes the band colour at a point inside it.
    if (ShapeBuildContours(&temp) != 0)
        return;
    // Built from the original contour, because the lines and circles also enclose faces outside it
    // and in its holes. Those must stay unfilled.
    CCurveTree inside(contour, nullptr, 0, nullptr, nullptr);
    struct Face {
        SHAPE_CONTOUR* contour;
        SRGB colour;
    };
    // The faces are gathered first and filled afterwards, so the iterator walks a shape that is
    // not being changed.
    std::vector<Face> faces;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, &temp);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill) || (c->flags & SHAPE_CONTOUR::contourDegenerate) ||
            !c->firstHalf)
            continue;
        CURVE k;
        HalfDirectedCurve(c->firstHalf, &k);
        SPOINT mid;
        CurveCalcPoint(&k, 0x8000, &mid);
        const double dx = double(k.anchor2.x) - k.anchor1.x, dy = double(k.anchor2.y) - k.anchor1.y;
        const double len = std::hypot(dx, dy);
        // A first curve that ends where it starts has no direction to step away from, and len is a
        // divisor below.
        if (len <= 0)
            continue;
        const double step = std::min(64.0, len / 4);
        // Steps off the middle of the face's first edge at right angles to its chord, and to the
        // other side if that misses the face. For an edge from (0, 0) to (400, 0) the step is 64,
        // so (200, 64) is tried and then (200, -64). Short edges use a quarter of their length, to
        // stay within narrow faces.
        SPOINT sample{static_cast<SCOORD>(mid.x - dy / len * step), static_cast<SCOORD>(mid.y + dx / len * step)};
        if (!ShapeContourPointIn(c, &sample))
            sample = SPOINT{static_cast<SCOORD>(mid.x + dy / len * step), static_cast<SCOORD>(mid.y - dx / len * step)};
        SPOINT twips{sample.x >> shapeUnitShift, sample.y >> shapeUnitShift};
        if (!inside.PointIn(&twips))
            continue;
        SPOINT g;
        MatrixTransformPoint(&inverse, &twips, &g);
        int64_t ratio;
        if (radial) {
            const int64_t d = static_cast<int64_t>(std::hypot(double(g.x), double(g.y)));
            // Rounds the distance down to its ring: with w = 1024, d = 2500 gives 2048 / 64 = 32,
            // the ratio used for the circle at 2048.
            ratio = d / w * w / 64;
        } else {
            // Finds the left edge of the band holding the point, then its middle as in the line
            // loop. With w = 1024 and g.x = 100, start is 0 and the ratio 512 / 128 + 128 = 132.
            // Points left of the square take band -1, whose negative ratio colourAt clamps to 0.
            const int64_t start = -16384 + ((int64_t{g.x} + 16384) >= 0 ? (int64_t{g.x} + 16384) / w : -1) * w;
            ratio = (start + w / 2) / 128 + 128;
        }
        faces.push_back({c, colourAt(ratio)});
    }
    for (const Face& f : faces) {
        SHAPE_FILL solid{};
        solid.style = SHAPE_FILL::fillSolid;
        solid.color = f.colour;
        solid.auxValue = fill->auxValue;
        const uint16_t index = ShapeFindFill(&temp, &solid);
        if (index == 0)
            return;
        ShapeContourSetFill(&temp, f.contour, index);
    }
    DrawShape(&temp, true);
}

// Repeats the bitmap over the bounds of the path, or of the contour if there is no path. Whole
// tiles are drawn and nothing here cuts them to the outline, so that depends on the clip already
// in force.
void CDraw::DrawBitmapFillContents(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill)
{
    if (!fill || !fill->bits || fill->bits->width <= 0 || fill->bits->height <= 0)
        return;
    SBitmap* bitmap = fill->bits;
    MATRIX inverse;
    if (!MatrixInvert(&fill->matrix, &inverse))
        return;
    SRECT b;
    if (path) {
        PathXBounds(path, &inverse, &b);
    } else if (contour) {
        ShapeContourXBounds(contour, &inverse, &b);
    } else {
        return;
    }
    if (RectIsEmpty(&b))
        return;
    const int32_t w = bitmap->width, h = bitmap->height;
    // The inverse matrix has put the bounds in bitmap pixels. For a width of 100 and bounds from
    // -30 to 250, the columns run from -1 to 2.
    const int32_t k0 = FloorDiv(b.xmin, w), k1 = FloorDiv(b.xmax, w);
    const int32_t j0 = FloorDiv(b.ymin, h), j1 = FloorDiv(b.ymax, h);
    if ((int64_t{k1} - k0 + 1) * (int64_t{j1} - j0 + 1) > kMaxTiles)
        return;
    CDrawState outer;
    Save(&outer);
    const SRECT frame = bitmap->frame;
    for (int32_t j = j0; j <= j1; ++j) {
        for (int32_t k = k0; k <= k1; ++k) {
            CDrawState state;
            Save(&state);
            // The offset is applied in bitmap pixels and the fill's matrix after it, so tiles stay
            // joined when the fill is turned or skewed. The state saved for each tile keeps the
            // offsets from adding up.
            MATRIX tile{fixed1, 0, 0, fixed1, k * w, j * h};
            MatrixConcat(&tile, &fill->matrix, &tile);
            ConcatGeom(&tile);
            // The frame belongs to the shared bitmap, not to this fill. It is widened to the whole
            // bitmap for the call and put back right after.
            RectSet(0, 0, w, h, &bitmap->frame);
            DrawBitmap(bitmap);
            bitmap->frame = frame;
            Restore(&state);
        }
    }
    Restore(&outer);
}

// Sends a fill to the routine for its style. If both a path and a contour are given, the path is
// used.
void CDraw::DrawFancyFill(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill)
{
    if (!fill || (!path && !contour))
        return;
    switch (fill->style) {
    case SHAPE_FILL::fillSolid:
        if (path)
            DrawPathPlain(path, nullptr, fill, true);
        else
            DrawContourFill(contour, fill);
        return;
    case SHAPE_FILL::fillLinearGradient:
    case SHAPE_FILL::fillRadialGradient:
        if (path) {
            DrawPathPlain(path, nullptr, fill, false);
        } else if (gradMaxBands > 1) {
            DrawGradientClipped(contour, fill);
        } else {
            const GradColorRamp ramp = FillRamp(fill);
            // A copy, so that the caller's fill keeps its gradient style. Without banding the
            // contour gets the single colour at ratio 0.
            SHAPE_FILL flat = *fill;
            flat.style = SHAPE_FILL::fillSolid;
            flat.color = CalcRampColor(&ramp, 0);
            DrawContourFill(contour, &flat);
        }
        return;
    case 0x40:
    case 0x41:
    case 0x42:
        if (path)
            DrawPathPlain(path, nullptr, fill, false);
        return;
    case 0x20:
    case 0x21:
    case 0x22:
    case 0x23:
        DrawSpecialFill(path, contour, fill);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Special fills.

namespace {

// Sends a mark to the helper, whole when it lies inside (keepWhole) or
// clipped exactly to the tree.
void Mark(const CCurveTree& tree, CStrokeHelper& helper, const CURVE& c, bool keepWhole)
{
    if (keepWhole) {
        if (tree.CurveIn(&c) == CCurveTree::kInside)
            helper.AddCurve(&c);
    } else {
        tree.StrokeClipped(&c, &helper);
    }
}

// Lays short crossing strokes on a grid with rows 160 and columns 80 apart. Even columns slope one
// way and odd columns the other, and the two kinds are shifted 20 up and 20 down.
void Hatching(CDraw* draw, const CCurveTree& tree, const SHAPE_FILL& fill, bool keepWhole)
{
    SHAPE_LINE line = Hairline(fill);
    CStrokeHelper helper(draw, &line);
    const SRECT& b = tree.bounds;
    if (RectIsEmpty(&b) || GridCells(b, 160, 80) > kMaxGrid)
        return;
    const int32_t y0 = TowardZero(b.ymin, 160);
    const int32_t x0 = TowardZero(b.xmin, 160);
    // The counters are 64-bit so that the step past ymax or xmax cannot overflow near the end of
    // the 32-bit range.
    for (int64_t y = y0; y <= b.ymax && !helper.Full(); y += 160) {
        int column = 0;
        for (int64_t x = x0; x <= b.xmax && !helper.Full(); x += 80, ++column) {
            const bool odd = (column & 1) != 0;
            const SPOINT p{static_cast<SCOORD>(x), static_cast<SCOORD>(y + (odd ? 20 : -20))};
            if (!tree.PointIn(&p))
                continue;
            // Seeded from the grid point, so a stroke's shape depends on its place and not on
            // which other strokes were drawn before it. Changing the order of the three jiggles
            // changes the shapes.
            Randomizer random(&p);
            const int sign = odd ? -1 : 1;
            SPOINT a{p.x - 80, p.y - sign * 80};
            SPOINT m = p;
            SPOINT e{p.x + 80, p.y + sign * 80};
            random.JigglePoint(&a, 40);
            random.JigglePoint(&m, 40);
            random.JigglePoint(&e, 40);
            CURVE c;
            CurveSet(&a, &m, &e, &c);
            if (keepWhole) {
                // Each half is tested by itself, so a stroke across the border can still show the
                // half that lies inside.
                CURVE first, second;
                CurveDivide(&c, 0x8000, &first, &second);
                Mark(tree, helper, first, true);
                Mark(tree, helper, second, true);
            } else {
                Mark(tree, helper, c, false);
            }
        }
    }
}

// Wavy lines in the space the context is in now (the fill's space).
void WavyLines(CDraw* draw, const CCurveTree& tree, const SHAPE_FILL& fill, bool keepWhole)
{
    SHAPE_LINE line = Hairline(fill);
    CStrokeHelper helper(draw, &line);
    const SRECT& b = tree.bounds;
    if (RectIsEmpty(&b))
        return;
    const int64_t rows = (int64_t{b.ymax} - b.ymin) / 80 + 1;
    const int64_t cols = (int64_t{b.xmax} - b.xmin) / 80 + 8;
    if (rows * cols > kMaxGrid)
        return;
    for (int64_t y = TowardZero(b.ymin, 80); y <= b.ymax && !helper.Full(); y += 80) {
        Randomizer rowRandom(static_cast<int32_t>(y));
        // Starts to the left of the bounds, because the first three segments only build up heights
        // and draw nothing. With the rounded edge at 0 and noise 10, x starts at -270 and the
        // first curve at -30.
        int64_t x = rowRandom.Noise(80) + TowardZero(b.xmin, 80) - 280;
        int64_t h1 = y, h2 = y;   // the previous two heights
        int segment = 0;
        for (; x + 40 < b.xmax && !helper.Full(); x += 80, ++segment) {
            Randomizer random(static_cast<int32_t>(x + 40));
            const int64_t h = y + random.Noise(20);
            if (segment >= 3) {
                // Curves meet halfway between two heights and use the height itself as control
                // point, so they join without a corner. Heights 100, 110 and 90 give a curve from
                // 105 over 110 to 100, and the next one starts at 100.
                const SPOINT from{static_cast<SCOORD>(x), static_cast<SCOORD>((h2 + h1) / 2)};
                const SPOINT control{static_cast<SCOORD>(x + 40), static_cast<SCOORD>(h1)};
                const SPOINT to{static_cast<SCOORD>(x + 80), static_cast<SCOORD>((h1 + h) / 2)};
                CURVE c;
                CurveSet(&from, &control, &to, &c);
                Mark(tree, helper, c, keepWhole);
            }
            h2 = h1;
            h1 = h;
        }
    }
}

void Dots(CDraw* draw, const CCurveTree& tree, const SHAPE_FILL& fill)
{
    // The fixed seed gives the same four dot shapes at each call.
    Randomizer shapes(123456);
    PATH dots[4];
    for (PATH& d : dots)
        PathMakeDot(&d, &shapes, 65536, 4, 16384);
    SHAPE_FILL dotFill = fill;
    dotFill.style = SHAPE_FILL::fillSolid;
    const SRECT& b = tree.bounds;
    if (RectIsEmpty(&b) || GridCells(b, 120, 120) > kMaxGrid)
        return;
    CFillPathHelper helper(draw, &dotFill);
    for (int64_t y = TowardZero(b.ymin, 120); y <= b.ymax && !helper.Full(); y += 120) {
        for (int64_t x = TowardZero(b.xmin, 120); x <= b.xmax && !helper.Full(); x += 120) {
            SPOINT p{static_cast<SCOORD>(x), static_cast<SCOORD>(y)};
            // Seeded before p is moved, so position, size and shape all follow from the grid
            // point.
            Randomizer random(&p);
            random.JigglePoint(&p, 60);
            if (!tree.PointIn(&p))
                continue;
            const int size = random.Normal(20) + 20;
            if (size <= 5)
                continue;
            const PATH& dot = dots[random.Noise(57) & 3];
            const SFIXED k = size;   // 65536-unit dots scaled to `size` twips
            MATRIX m{k, 0, 0, k, p.x, p.y};
            // Dots are not clipped: one that crosses the border is left out.
            if (tree.PathIn(const_cast<PATH*>(&dot), &m) == CCurveTree::kInside)
                helper.DrawPath(const_cast<PATH*>(&dot), &m);
        }
    }
    helper.Flush();
}

} // namespace

// Paints the background first, then the marks over it. Zooming out far enough leaves only the
// background.
void CDraw::DrawSpecialFill(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill)
{
    // The background.
    if (fill->color2.all != 0 || fill->auxValue != 0) {
        SHAPE_FILL background{};
        background.style = SHAPE_FILL::fillSolid;
        background.auxValue = fill->auxValue;
        background.color = fill->color2;
        // Reached only with a nonzero auxValue, since a zero color2 alone draws no background.
        // Crossed lines then get opaque white.
        if (fill->style == 0x22 && background.color.all == 0)
            background.color.all = 0xffffffffu;
        if (path)
            DrawPathPlain(path, nullptr, &background, true);
        else
            DrawContourFill(contour, &background);
    }
    const bool keepWhole = (fill->auxKind & 0x01) != 0;
    if (fill->style == 0x20 || fill->style == 0x23) {
        // Hatching and dots ignore the fill's matrix and are laid out in the context's current
        // space, so only the view counts here. At 0.05 pixels per unit, 80 units cover 4 pixels
        // and are drawn; at 0.01 they cover 0.8 and are not.
        MATRIX identity;
        MatrixIdentity(&identity);
        if (DevicePixelsPerUnit(identity, viewMatrix) * 80 < 1.0)
            return;
        CCurveTree tree(contour, path, 0, &clipRect, nullptr);
        if (fill->style == 0x20)
            Hatching(this, tree, *fill, keepWhole);
        else
            Dots(this, tree, *fill);
        return;
    }
    // Wavy lines are laid out in the fill's space (and, crossed, once more
    // turned by 30 degrees); spacings below one device pixel are not drawn.
    MATRIX spaces[2] = {fill->matrix, fill->matrix};
    MATRIX turn;
    MatrixIdentity(&turn);
    MatrixRotate(&turn, 30 << 16);
    MatrixConcat(&turn, &fill->matrix, &spaces[1]);
    const int passes = fill->style == 0x22 ? 2 : 1;
    for (int i = 0; i < passes; ++i) {
        MATRIX inverse;
        // A matrix that cannot be inverted skips its own pass only.
        if (!MatrixInvert(&spaces[i], &inverse))
            continue;
        if (DevicePixelsPerUnit(spaces[i], viewMatrix) * 80 < 1.0)
            continue;
        CDrawState state;
        Save(&state);
        Concat(&spaces[i]);
        {
            // The inverse takes the outline into the space just concatenated, where WavyLines
            // places its curves, so both are compared in the same units. The inner block ends the
            // tree before the state is restored.
            CCurveTree tree(contour, path, 0, &clipRect, &inverse);
            WavyLines(this, tree, *fill, keepWhole);
        }
        Restore(&state);
    }
}
