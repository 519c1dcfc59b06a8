// Artistic strokes: dashed, dotted, ragged, stipple and hatched lines, made
// again at every redraw from generators seeded with the path's start.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Curve.h"
#include "Renderer/Draw.h"
#include "Renderer/FancyStrokeTables.h"
#include "Renderer/DrawStrokes.h"
#include "Renderer/Render.h"
#include "playerengine/Randomizer.h"

namespace fancystroke {

// Ragged looks up both the dash and the gap of a pattern word here. From entry 2 up the value is
// scaled by a quarter of the stroke's size, while a dash of entry 1 is 5 units at any thickness.
const int32_t kDistTable[8] = {0, 1, 4, 6, 16, 32, 64, 8000};
// A pattern is a list of packed words ended by 0, so no real entry may be 0: Ragged starts again
// from the first word when it meets one. The fields are unpacked there.
const uint32_t kPatSolid[] = {0x70000000, 0};
const uint32_t kPatSimple[] = {0x63440000, 0};
const uint32_t kPatRandom[] = {0x66440000, 0};
const uint32_t kPatDotted[] = {0x63310000, 0x10310000, 0x00447200, 0};
const uint32_t kPatDottedRandom[] = {0x66310000, 0x10310000, 0x00447200, 0};
const uint32_t kPatTripleDotted[] = {0x63320000, 0x10227100, 0x10227100, 0x10327100, 0};
const uint32_t kPatTripleDottedRandom[] = {0x66320000, 0x10227100, 0x27227200, 0x10327100, 0};
// Indexed by param1 after clamping to 0..6, so the bound in Ragged must change along with the
// number of patterns.
const uint32_t* const kPatterns[7] = {kPatSolid,        kPatSimple,       kPatRandom,           kPatDotted,
                                      kPatDottedRandom, kPatTripleDotted, kPatTripleDottedRandom};
const int32_t kAmplitudeTable[4] = {0, 1, 2, 4};
const int32_t kPeriodTable[4] = {1, 2, 4, 6};
const int32_t kAngleTable[4] = {0, 20, 60, 180};
const int32_t kPeriodTable1[4] = {20, 30, 40, 80};

}  // namespace fancystroke

namespace {

using namespace fancystroke;

// The value of SHAPE_LINE::highlight at which DrawFancyStroke replaces dots, stipple and hatching
// with a plain stroke; dashed and ragged lines keep their look.
constexpr uint16_t kHighlight = 3;

// The sum is made in 64 bits so that two large coordinates can't overflow. The shift rounds down,
// also below zero: -3 and 0 give -2.
SPOINT PointMid(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{static_cast<SCOORD>((int64_t{a.x} + b.x) >> 1), static_cast<SCOORD>((int64_t{a.y} + b.y) >> 1)};
}

double Chord(const CURVE& c)
{
    return std::hypot(double(c.anchor2.x) - c.anchor1.x, double(c.anchor2.y) - c.anchor1.y);
}

// The plain stroke that stands for an artistic one.
SHAPE_LINE PlainStyle(const SHAPE_LINE& line)
{
    SHAPE_LINE plain;
    ShapeEmptyLine(&plain);
    plain.thickness = line.thickness;
    plain.highlight = line.highlight;
    plain.lineFlags = line.lineFlags;
    plain.fill = line.fill;
    return plain;
}

// Dots and blobs are drawn as filled paths rather than strokes, so the line's highlight has to
// travel in the fill's auxValue.
SHAPE_FILL StrokeFill(const SHAPE_LINE& line)
{
    SHAPE_FILL fill = line.fill;
    fill.auxValue = static_cast<int16_t>(line.highlight);
    return fill;
}

// Where the dashes stand after `length` more twips of the path.
void DashAdvance(int64_t length, int32_t dash, int32_t gap, bool* drawing, int32_t* remaining)
{
    // Dash and gap must not both be zero, or the remainder below would divide by zero; Dashed
    // returns early unless both are positive. With dash 60, gap 40 and 10 left of a dash, the
    // place in the period is 50; 75 further on it is 125 % 100 = 25, so a dash is being drawn with
    // 35 left.
    const int64_t period = int64_t{dash} + gap;
    int64_t at = (*drawing ? dash : period) - *remaining;   // into the period
    at = (at + length) % period;
    *drawing = at < dash;
    *remaining = static_cast<int32_t>(*drawing ? dash - at : period - at);
}

// Cuts the path into alternate dashes and gaps by measured length, starting with a full dash. The
// state (drawing, remaining) carries over from curve to curve, so a dash can run round a corner.
void Dashed(CDraw* draw, PATH* path, const SHAPE_LINE& line)
{
    CStrokeHelper helper(draw, &line);
    const int32_t dash = line.param1, gap = line.param2;
    if (dash <= 0 || gap <= 0)
        return;
    bool drawing = true;
    int32_t remaining = dash;
    // Cuts c into dashes and gaps; false, with c the part not walked, once
    // the helper takes no more dashes.
    auto walk = [&](CURVE* c) {
        for (int guard = 0; guard < kMaxMarks; ++guard) {
            if (helper.Full())
                return false;
            // A curve that ends within the current dash or gap is used whole and only shortens
            // what remains. A longer one is divided where the dash or gap ends, and the loop goes
            // on with the rest.
            const SCOORD len = CurveLength(c);
            if (len <= remaining) {
                if (drawing && len > 0)
                    helper.AddCurve(c);
                remaining -= len;
                break;
            }
            const SFIXED t = CurveFindLength(c, remaining);
            CURVE first, rest;
            CurveDivide(c, t, &first, &rest);
            if (drawing)
                helper.AddCurve(&first);
            *c = rest;
            drawing = !drawing;
            remaining = drawing ? dash : gap;
            // A gap has just ended, so what was gathered for the dash before it is flushed before
            // the next dash begins.
            if (drawing)
                helper.Flush();
        }
        return true;
    };
    CWalkSteps steps(path);
    CURVE c;
    bool more = true;
    while (more && steps.Next(&c)) {
        if (!steps.Halved()) {
            more = walk(&c);
            continue;
        }
        // The dashes after a half stand where its length puts them,
        // whether it is drawn or, lying beyond the drawing, passed over:
        // a partial redraw puts them where a full one does.
        bool drawingAfter = drawing;
        int32_t remainingAfter = remaining;
        // The length must be taken before walk runs, because walk cuts c down as it goes. The
        // result then replaces walk's own state, so that rounding in the cuts can't shift the
        // dashes that follow.
        DashAdvance(CurveLength(&c), dash, gap, &drawingAfter, &remainingAfter);
        if (helper.Reaches(c))
            more = walk(&c);
        else
            helper.Flush();
        if (more) {
            drawing = drawingAfter;
            remaining = remainingAfter;
        }
    }
    if (more)
        return;
    // More dashes than the drawing takes: the rest of the path is drawn as
    // a solid line, so that the stroke goes on to its end.
    helper.Flush();
    // Here c holds the part of the curve that walk left over, so the solid line takes up where the
    // dashes stopped and StrokeRest adds the curves after it.
    CStrokeHelper solid(draw, &line);
    solid.AddCurve(&c);
    steps.StrokeRest(&solid);
}

// Stamps one circle along the path at even spacing. param1 is the space between the edges of
// neighbouring dots: thickness 40 and param1 30 give radius 20 and a spacing of 70 from centre to
// centre. The lower bound of 5 keeps every move going forward.
void Dotted(CDraw* draw, PATH* path, const SHAPE_LINE& line)
{
    const int r = CheckRange(5, line.thickness / 2, 2000);
    const int spacing = CheckRange(5, line.param1 + 2 * r, 4000);
    PATH circle;
    SRECT box{-r, r, -r, r};
    PathMakeCircle(&circle, &box);
    SHAPE_FILL fill = StrokeFill(line);
    CFillPathHelper helper(draw, &fill);
    SRECT grown = draw->clipRect;
    // The clip is widened by the radius, so a dot centred just outside it still shows the part
    // that reaches in.
    RectInset(-r, &grown);
    CPathMover mover(path);
    for (int32_t steps = 0; !mover.done && !helper.Full() && steps < helper.MaxSteps(); ++steps) {
        mover.PassOver(grown, spacing);
        if (mover.done)
            break;
        const SPOINT pos = mover.Position();
        if (RectPointIn(&grown, &pos)) {
            MATRIX m{fixed1, 0, 0, fixed1, pos.x, pos.y};
            helper.DrawPath(&circle, &m);
        }
        mover.Move(spacing);
    }
    helper.Flush();
    // The loop can stop at the helper's limits before the path ends; the mover then still knows
    // where it stood and StrokeRest takes over from there.
    mover.StrokeRest(draw, line);
}

// Walks the path in steps of at most one period, moves the middle of longer steps at random and
// draws a smooth curve through the result. The moved middles serve as control points, and the
// curves meet halfway between two successive ones. A pattern decides where the line breaks off and
// how wide each dash is.
void Ragged(CDraw* draw, PATH* path, const SHAPE_LINE& line)
{
    CPathMover mover(path);
    Randomizer random(&path->points[0].pt);
    int32_t seeded = 0;   // the halves of a long curve the generator was seeded for
    CStrokeHelper helper(draw, &line);
    const int32_t f = CheckRange(20, line.thickness, 4000);
    const uint32_t* pattern = kPatterns[CheckRange(0, line.param1, 6)];
    // With thickness 40, param3 = 1 gives a period of 80 and param2 = 3 an amplitude of 80. The
    // limit is then 60, since a middle may not be moved by more than three quarters of the period.
    const int32_t period = f * kPeriodTable[CheckRange(0, line.param3, 3)];
    const int32_t amplitude = f * kAmplitudeTable[CheckRange(0, line.param2, 3)] / 2;
    const int32_t jiggleLimit = std::min(period * 3 / 4, amplitude);
    int32_t remaining = 0;
    int32_t carriedGap = 0;
    int index = 0;
    bool pending = false;
    SPOINT curveStart{0, 0}, control{0, 0}, end{0, 0};
    // Closes the curve in progress at the given point. A curve stays pending until the next step
    // supplies its joint, so this has to run before the mover jumps over a gap or an unseen
    // stretch, or the stroke would be drawn across it.
    auto finish = [&](const SPOINT& to) {
        if (!pending)
            return;
        CURVE c;
        CurveSet(&curveStart, &control, &to, &c);
        helper.AddCurve(&c);
        pending = false;
    };
    SRECT near = draw->clipRect;
    RectInset(-(amplitude + period + line.thickness), &near);
    for (int32_t steps = 0; !mover.done && !helper.Full() && steps < helper.MaxSteps(); ++steps) {
        if (mover.Halves() != 0) {
            // A run of the stroke ends where it leaves the drawing.
            if (mover.Beyond(near)) {
                finish(end);
                mover.PassOver(near, 1);
                if (mover.done)
                    break;
            }
            if (mover.Halves() != seeded) {
                seeded = mover.Halves();
                // Seeding again from the start of the half makes its wobble independent of how
                // many random numbers were used before it, and so of which halves were passed
                // over.
                random = Randomizer(&mover.HalfStart());
            }
        }
        if (remaining <= period) {
            // The next dash of the pattern.
            remaining = 0;
            int32_t skippedGaps = 0;
            int32_t gap = 0;
            int32_t eighths = 0;
            // Entries can be skipped or have no length, so the search is bounded; if no dash turns
            // up, the loop over the path ends below.
            for (int guard = 0; guard < 64 && remaining <= 0; ++guard) {
                uint32_t e = pattern[index++];
                if (e == 0) {
                    index = 0;
                    e = pattern[index++];
                }
                // From the top: dash length, its spread in eighths, gap, gap spread in eighths,
                // then width in eighths and the chance of skipping. For 0x63440000 and f = 40 the
                // dash is 64 * 10 = 640 plus Normal(240), and the gap 16 * 40 / 4 = 160 plus
                // Normal(80).
                const int i = (e >> 28) & 7, spread = (e >> 24) & 7, j = (e >> 20) & 7, gapSpread = (e >> 16) & 7;
                const int skip = (e >> 8) & 7;
                if (skip && random.Normal(128) < skip * 16)
                    continue;
                int32_t length = kDistTable[i] * (i > 1 ? f / 4 : 5);
                length += random.Normal(length * spread / 8);
                int32_t g = kDistTable[j] * f / 4;
                g += random.Normal(gapSpread * g / 8);
                // An entry without a dash only adds to the gap before the next one, as the last
                // word of the dotted patterns does.
                if (length <= 0) {
                    skippedGaps += g;
                    continue;
                }
                remaining = length;
                gap = g;
                eighths = (e >> 12) & 7;
            }
            if (remaining <= 0)
                break;
            finish(end);
            carriedGap += skippedGaps;
            if (carriedGap != 0) {
                mover.Move(std::min(carriedGap, 5) + line.thickness);
                if (mover.done)
                    break;
            }
            // Zero eighths stands for the full thickness; 2 eighths of 40 give 10.
            const int16_t width = eighths ? static_cast<int16_t>(line.thickness * eighths / 8) : line.thickness;
            if (width != helper.Thickness()) {
                // Curves already gathered belong to the dash before, so they are flushed before
                // the width changes.
                helper.Flush();
                helper.SetThickness(width);
            }
            // The gap after this dash is held back until the next dash has been chosen, so that
            // gaps of skipped entries can be added to it.
            carriedGap = gap;
        }
        const int32_t step = std::min(remaining, period);
        if (step <= 0)
            break;
        const SPOINT start = mover.Position();
        mover.Move(step);
        const SPOINT stepEnd = mover.Position();
        SPOINT mid = PointMid(start, stepEnd);
        // Steps under 20 stay straight. One shorter than a period is moved by at most three
        // quarters of its own length, so that short dashes don't fold over.
        if (step > 19)
            random.JigglePoint(&mid, step < period ? step * 3 / 4 : jiggleLimit);
        if (!pending) {
            curveStart = start;
            pending = true;
        } else {
            // Middles at (0, 10) and (100, -10) meet at (50, 0). As the joint lies on the line
            // between both control points, the two curves share a tangent there.
            const SPOINT joint = PointMid(control, mid);
            CURVE c;
            CurveSet(&curveStart, &control, &joint, &c);
            helper.AddCurve(&c);
            curveStart = joint;
        }
        control = mid;
        end = stepEnd;
        remaining -= step;
    }
    finish(mover.Position());
    helper.Flush();
    mover.StrokeRest(draw, line);
}

// Scatters four random blob shapes in turn around points spaced evenly along the path. param1 sets
// the size, param2 its spread and param3 the spacing; the scatter follows half the thickness.
void Stipple(CDraw* draw, PATH* path, const SHAPE_LINE& line)
{
    const int a = CheckRange(10, line.thickness / 2, 200);
    const int b = CheckRange(10, line.thickness / 2, 2000);
    const int top = std::max(a, 40);
    // param1 from 0 to 3 goes from 13 up to top: with thickness 200, top is 100 and param1 = 1
    // gives 87 / 3 + 13 = 42.
    const int size = CheckRange(13, (top - 13) * line.param1 / 3 + 13, top);
    const int sizeSpread = CheckRange(0, line.param2 * size / 4, a);
    const int step = CheckRange(10, line.param3 * 15 + 15, 80);
    const int scatter = CheckRange(10, b, 2000);
    Randomizer random(&path->points[0].pt);
    PATH blobs[4];
    // The blobs come from the generator just seeded with the path's start, so a redraw of the same
    // path gets the same four shapes. They must be made before the loop, which may seed it again.
    for (PATH& blob : blobs)
        PathMakeDot(&blob, &random, 1024, 4, 256);
    SHAPE_FILL fill = StrokeFill(line);
    CFillPathHelper helper(draw, &fill);
    CPathMover mover(path);
    int count = 0;
    int32_t seeded = 0;   // the halves of a long curve the generator was seeded for
    SRECT near = draw->clipRect;
    RectInset(-(scatter + 2 * top + a), &near);
    for (int32_t steps = 0; !mover.done && !helper.Full() && steps < helper.MaxSteps(); ++steps) {
        if (mover.Halves() != 0) {
            mover.PassOver(near, step);
            if (mover.done)
                break;
            if (mover.Halves() != seeded) {
                seeded = mover.Halves();
                random = Randomizer(&mover.HalfStart());
                count = 0;
            }
        }
        // Size and position are drawn from the generator before the clip is tested, so a blob
        // outside the clip uses up the same random numbers as one inside and the later ones keep
        // their places.
        const int s = random.Normal(sizeSpread) + size;
        if (s > 4) {
            SPOINT pos = mover.Position();
            random.JigglePoint(&pos, scatter);
            SRECT grown = draw->clipRect;
            RectInset(-s, &grown);
            if (RectPointIn(&grown, &pos)) {
                // The blobs are made at 1024, so a scale of s * 64 in 16.16 brings them to s: for
                // s = 42, 1024 * 2688 / 65536 = 42.
                const SFIXED k = static_cast<SFIXED>(int64_t{s} * 64);
                MATRIX m{k, 0, 0, k, pos.x, pos.y};
                helper.DrawPath(&blobs[count & 3], &m);
                ++count;
            } else if (seeded != 0) {
                ++count;   // on a half, the blobs go by the steps along it
            }
        }
        mover.Move(step);
    }
    helper.Flush();
    mover.StrokeRest(draw, line);
}

// Draws separate short marks across the path, reaching about half the thickness to either side.
// The params set, in order, the marks' width, spacing, spread of angle, shift, bend and spread of
// length.
void Hatched(CDraw* draw, PATH* path, const SHAPE_LINE& line)
{
    const int h = CheckRange(10, line.thickness / 2, 2000);
    SHAPE_LINE mark = line;
    mark.thickness = static_cast<int16_t>(CheckRange(1, h * line.param1 / 8, 800));
    CStrokeHelper helper(draw, &mark);
    const int spacing = kPeriodTable1[CheckRange(0, line.param2, 3)];
    const int angleSpread = kAngleTable[CheckRange(0, line.param3, 3)];
    const int posJiggle = CheckRange(0, h * line.param4 / 5, h);
    const int bend = CheckRange(0, h * line.param5 / 3, h);
    const int lengthSpread = CheckRange(0, h * line.param6 / 3, h);
    Randomizer random(&path->points[0].pt);
    int32_t seeded = 0;   // the halves of a long curve the generator was seeded for
    SRECT near = draw->clipRect;
    // The margin covers a mark at its longest, shifted and bent, so that PassOver doesn't leave
    // out one that reaches into the clip.
    RectInset(-(2 * h + posJiggle + bend + mark.thickness), &near);
    CPathMover mover(path);
    for (int32_t steps = 0; !mover.done && !helper.Full() && steps < helper.MaxSteps(); ++steps) {
        if (mover.Halves() != 0) {
            mover.PassOver(near, spacing);
            if (mover.done)
                break;
            if (mover.Halves() != seeded) {
                seeded = mover.Halves();
                random = Randomizer(&mover.HalfStart());
            }
        }
        const double chord = Chord(mover.current);
        // When little is left of the current curve its direction is unreliable, so the end of the
        // part already passed is used instead, provided that part is longer.
        const SFIXED direction = (chord > 19 || chord >= Chord(mover.passed)) ? CurveTangentAngle(&mover.current, 0)
                                                                                : CurveTangentAngle(&mover.passed, 0x10000);
        const int length = h + random.Noise(lengthSpread);
        // Degrees in 16.16, turned by 90 to lie across the path. The sum is made in 64 bits and
        // brought back within a full turn: 350 + 90 = 440 becomes 80.
        const int64_t angle = int64_t{direction} + (int64_t{random.Noise(angleSpread)} + 90) * 65536;
        SPOINT vec;
        const SPOINT origin{0, 0};
        PointPolar(length, static_cast<SFIXED>(angle % (int64_t{360} << 16)), &origin, &vec);
        SPOINT centre = mover.Position();
        random.JigglePoint(&centre, posJiggle);
        const SPOINT from{centre.x + vec.x, centre.y + vec.y};
        const SPOINT to{centre.x - vec.x, centre.y - vec.y};
        CURVE c;
        if (bend == 0) {
            CurveSetLine(&from, &to, &c);
        } else {
            SPOINT control = centre;
            random.JigglePoint(&control, bend);
            CurveSet(&from, &control, &to, &c);
        }
        // Flushing before each mark keeps it from being gathered together with the one before.
        helper.Flush();
        helper.AddCurve(&c);
        mover.Move(spacing);
    }
    helper.Flush();
    mover.StrokeRest(draw, line);
}

} // namespace

// Picks the routine for the line's style and gives it a path already in the space where lengths
// are to be measured. The caller's path and style are left unchanged, as the work is done on
// copies.
void CDraw::DrawFancyStroke(PATH* pathIn, SHAPE_LINE* lineIn)
{
    // The routines read the path's first point for their seeds, so a path without points must not
    // get past here.
    if (!pathIn || pathIn->nPoints < 2 || !lineIn)
        return;
    SHAPE_LINE line = *lineIn;
    PATH copy;
    PATH* path = pathIn;
    CDrawState state;
    const bool geometry = Geometry();
    if (geometry) {
        // Lengths are measured after the geometry transform.
        if (PathCopy(pathIn, &copy) != 0)
            return;
        PathTransform(&copy, &geomMatrix);
        // A fill that isn't solid has a matrix of its own, which must follow the path through the
        // same transform or the fill would shift against the stroke.
        if (line.fill.style != SHAPE_FILL::fillSolid)
            MatrixConcat(&line.fill.matrix, &geomMatrix, &line.fill.matrix);
        Save(&state);
        // The copy already carries the geometry transform, so it is removed from the context lest
        // it be applied twice. This must come after the last use of geomMatrix above.
        RemoveGeom();
        path = &copy;
    }
    const bool highlight = line.highlight == kHighlight;
    switch (line.style) {
    case SHAPE_LINE::lineDashed:
        Dashed(this, path, line);
        break;
    case SHAPE_LINE::lineDotted:
        if (highlight) {
            SHAPE_LINE plain = PlainStyle(line);
            DrawPathPlain(path, &plain, nullptr, true);
        } else {
            Dotted(this, path, line);
        }
        break;
    case SHAPE_LINE::lineRagged:
        Ragged(this, path, line);
        break;
    case SHAPE_LINE::lineStipple:
        if (highlight) {
            SHAPE_LINE plain = PlainStyle(line);
            DrawPathPlain(path, &plain, nullptr, true);
        } else {
            Stipple(this, path, line);
        }
        break;
    case SHAPE_LINE::lineHatched:
        if (highlight) {
            SHAPE_LINE plain = PlainStyle(line);
            DrawPathPlain(path, &plain, nullptr, true);
        } else {
            Hatched(this, path, line);
        }
        break;
    default: {
        SHAPE_LINE plain = PlainStyle(line);
        DrawPathPlain(path, &plain, nullptr, true);
        break;
    }
    }
    // Undoes RemoveGeom for the caller, so no case of the switch may return early.
    if (geometry)
        Restore(&state);
}
