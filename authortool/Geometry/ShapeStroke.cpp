/*
 * Turns centre lines and contours into new filled outlines inside a shape. ShapeStroke feeds the
 * pieces of a path to an FStroker, which emits an offset edge on either side of each piece, joins
 * it to the previous piece, and closes or caps the stroke once the path ends. ShapeInset walks the
 * filled contours of a source shape with one SInset each and emits a single offset side into the
 * target. Both send their round corners through RoundJoin and their edges through EmitPiece. The
 * offset code relies on state left by the previous piece, so pieces must arrive in path order.
 */
#include "Geometry/ShapeStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"

namespace {

constexpr SFIXED fullTurn = 0x1680000;     // 360 degrees
constexpr SFIXED oneDegree = 0x10000;
constexpr SFIXED halfTurn = 0xB40000;      // 180 degrees
constexpr SFIXED arcPieceMax = 0x2D0000;   // 45 degrees
// Added before dividing by 45 degrees so that whole degrees round up: 46 gives 90 / 45 = 2 pieces,
// 45 gives 89 / 45 = 1.
constexpr SFIXED arcPieceRound = 0x2C0000; // 44 degrees
// Depths 0 to 4 all divide, so there are five levels of halving and one curve yields at most 32
// pieces.
constexpr int maxHalvings = 4;             // extreme curves are halved while depth <= this
// A join value of 0 is round, and anything that is neither 0 nor miter is drawn as a bevel.
constexpr uint8_t joinMask = 0x30, joinMiter = 0x20;   // 0x10 bevel
// Cap bits other than these two values give a round cap.
constexpr uint8_t capMask = 0xC0, capNone = 0x40, capSquare = 0x80;

// Saturates, because converting a double outside the int32 range is undefined in C++.
SCOORD Clamp32(double v)
{
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<SCOORD>(v);
}

// The normal (dy, -dx) of a direction, scaled to `length` (rounded).
SPOINT Normal(int64_t dx, int64_t dy, SCOORD length)
{
    // For direction (3, 4) and length 10 the result is (8, -6). A direction of zero length has no
    // normal and yields (0, 0), which leaves the offset point on the curve.
    const double len = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    if (len == 0)
        return SPOINT{0, 0};
    return SPOINT{Clamp32(std::nearbyint(static_cast<double>(dy) * length / len)),
                  Clamp32(std::nearbyint(static_cast<double>(-dx) * length / len))};
}

SPOINT StartNormal(const CURVE& c, SCOORD length)
{
    // With the control point on the first anchor the tangent there vanishes, so the chord to the
    // other anchor supplies the direction. EndNormal does the same at its end.
    const SPOINT& to = (c.isLine || c.control == c.anchor1) ? c.anchor2 : c.control;
    return Normal(int64_t{to.x} - c.anchor1.x, int64_t{to.y} - c.anchor1.y, length);
}

SPOINT EndNormal(const CURVE& c, SCOORD length)
{
    if (c.isLine)
        return StartNormal(c, length);
    const SPOINT& from = c.control == c.anchor2 ? c.anchor1 : c.control;
    return Normal(int64_t{c.anchor2.x} - from.x, int64_t{c.anchor2.y} - from.y, length);
}

SPOINT Add(const SPOINT& p, const SPOINT& v, int sign)
{
    // Unsigned addition wraps at the coordinate limits, where signed overflow would be undefined.
    // Sign -1 gives the point on the opposite side of the curve.
    return SPOINT{static_cast<SCOORD>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(sign * int64_t{v.x})),
                  static_cast<SCOORD>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(sign * int64_t{v.y}))};
}

bool Degenerate(const CURVE& c)
{
    // All three points must coincide; a curve that returns to its start by way of a distant
    // control point is still drawn.
    return c.anchor1 == c.control && c.control == c.anchor2;
}

// The control radius of an arc of radius h whose pieces span twice
// halfStep: h / cos(halfStep), rounded.
SCOORD ArcControlRadius(SCOORD h, SFIXED halfStep)
{
    const SFIXED c = _QXCos(halfStep);
    if (c == 0)
        return h;
    const int64_t ah = std::llabs(int64_t{h});
    const int64_t ac = std::llabs(int64_t{c});
    // The cosine is 16.16 fixed point. Shifting by 17 instead of 16 keeps one extra bit for
    // rounding: h = 100 with cosine 0x8000 (0.5) gives 400, then 401 >> 1 = 200.
    int64_t r = ((ah << 17) / ac + 1) >> 1;
    if ((h < 0) != (c < 0))
        r = -r;
    return static_cast<SCOORD>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// A round join or cap: the arc of radius h around centre from `from` to
// `to`, in at most one quadratic piece per 45 degrees. With reverse the arc
// is built from `to` to `from` and every piece is reversed; straight
// connectors always run from `from` to `to`.
template <class Sink>
void RoundJoin(Sink& sink, const SPOINT* from, const SPOINT* to, const SPOINT* centre, SCOORD h, bool reverse)
{
    CURVE c;
    // Points this close need no arc; a straight connector still closes the gap in the outline.
    if (PointFastDistance(from, to) < strokeJoinMinGap) {
        CurveSetLine(from, to, &c);
        sink.Emit(&c);
        return;
    }
    const SPOINT* a = reverse ? to : from;
    const SPOINT* b = reverse ? from : to;
    int64_t alpha = PointAngle(a, centre);
    const int64_t beta = PointAngle(b, centre);
    // The arc runs towards falling angles, so the start angle is lifted by full turns until the
    // sweep is not negative.
    while (alpha < beta)
        alpha += fullTurn;
    const int64_t sweep = alpha - beta;
    // A sweep above half a turn means the arc would go the long way round, as on the inner side of
    // a bend, so a straight connector is used there.
    if (sweep <= oneDegree || sweep > halfTurn) {
        CurveSetLine(from, to, &c);
        sink.Emit(&c);
        return;
    }
    // At most (180 + 44) / 45 = 4 pieces, well within k. A sweep of 90 degrees gives n = 2, a step
    // of -45 and control points at 22.5 and 67.5 degrees past the start.
    const int64_t n = std::max<int64_t>(1, (sweep + arcPieceRound) / arcPieceMax);
    const int64_t step = -sweep / n;
    const int64_t halfStep = step >> 1;
    const SCOORD r = ArcControlRadius(h, static_cast<SFIXED>(halfStep));
    SPOINT k[8];
    for (int64_t i = 0; i < n; ++i)
        PointPolar(r, static_cast<SFIXED>(alpha + halfStep + i * step), centre, &k[i]);
    SPOINT start = *a;
    for (int64_t i = 0; i < n; ++i) {
        SPOINT end;
        // The last piece ends on the given point itself, not on a computed one, so rounding cannot
        // leave a gap. Inner ends are midpoints of neighbouring control points, which makes the
        // pieces meet smoothly.
        if (i + 1 == n)
            end = *b;
        else
            PointAverage(&k[i], &k[i + 1], &end);
        CurveSet(&start, &k[i], &end, &c);
        if (reverse)
            CurveReverse(&c);
        sink.Emit(&c);
        start = end;
    }
}

// Emits one piece into a shape with the fill on the given half.
int EmitPiece(SHAPE* shape, const CURVE* curve, uint16_t fill, int half)
{
    SHAPE_EDGE* e = nullptr;
    if (int err = ShapeEdgeCreate(curve, &e))
        return err;
    // The half chosen here fixes which side of the directed piece is painted, so callers must emit
    // their pieces in a consistent direction.
    e->half[half].fill = fill;
    return ShapeMergeEdge(shape, e, 0, 3);
}

} // namespace

// ---------------------------------------------------------------------------
// Stroke expansion.

void FStrokerInit(FStroker* s, SHAPE* shape, const SHAPE_LINE* line)
{
    *s = FStroker{};
    s->shape = shape;
    SHAPE_FILL paint = line->fill;
    s->fill = ShapeFindFill(shape, &paint);
    // Lines thinner than the minimum, including thickness 0, are widened to it before conversion
    // to the finer shape units.
    const int32_t twips = std::max<int32_t>(line->thickness, strokeMinWidth);
    s->width = twips << shapeUnitShift;
    s->style = ConvertLineParameterToFlag(line);
    s->miterLimit = line->miterLimit;
    s->lastEnd = SPOINT{rectEmptyValue, rectEmptyValue};
}

// Keeps the first error only and goes on with later pieces, so a failed piece does not stop the
// stroke.
void FStroker::Emit(const CURVE* curve)
{
    if (int err = EmitPiece(shape, curve, fill, 0); err != 0 && error == 0)
        error = err;
}

void FStroker::EmitLine(const SPOINT* from, const SPOINT* to)
{
    CURVE c;
    CurveSetLine(from, to, &c);
    Emit(&c);
}

void FStroker::StrokeJoin(const SPOINT* from, const SPOINT* to, const SPOINT* centre)
{
    RoundJoin(*this, from, to, centre, width / 2, false);
}

void FStroker::StrokeCapsSquare(const SPOINT* from, const SPOINT* to)
{
    // The cap edge is turned by a right angle and halved, so the cap projects by half the width.
    // From (0, -5) to (0, 5) the outer corners are (-5, -5) and (-5, 5). The order of the
    // arguments decides the direction: left to right projects backwards at the start, right to
    // left forwards at the end.
    const SCOORD e = static_cast<SCOORD>((int64_t{to->y} - from->y) / 2);
    const SCOORD f = static_cast<SCOORD>((int64_t{to->x} - from->x) / 2);
    const SPOINT from2{from->x - e, from->y + f};
    const SPOINT to2{to->x - e, to->y + f};
    EmitLine(from, &from2);
    EmitLine(&from2, &to2);
    EmitLine(&to2, to);
}

void FStroker::StrokeMiterJoin(const CURVE* prev, const CURVE* cur, const SPOINT* joint, int8_t leftSide)
{
    // The directions at the end of the previous piece and at the start of
    // the current one, from their last and first sixteenths.
    CURVE p1 = *prev;
    CURVE p2 = *cur;
    CURVE scrap;
    if (!prev->isLine)
        CurveDivide(prev, 0xF000, &scrap, &p1);
    if (!cur->isLine)
        CurveDivide(cur, 0x1000, &p2, &scrap);
    const double d1x = static_cast<double>(p1.anchor2.x) - p1.anchor1.x, d1y = static_cast<double>(p1.anchor2.y) - p1.anchor1.y;
    const double d2x = static_cast<double>(p2.anchor2.x) - p2.anchor1.x, d2y = static_cast<double>(p2.anchor2.y) - p2.anchor1.y;
    const SPOINT s1 = p1.anchor1, s2 = p2.anchor1, e1 = p1.anchor2;

    // Left sides are emitted backwards, so their joins run from the current piece to the previous
    // one; right sides run the other way. Each branch below keeps to this.
    auto bevel = [&] {
        if (leftSide)
            EmitLine(&s2, &e1);
        else
            EmitLine(&e1, &s2);
    };

    // The cross product of the two directions; zero means they are parallel and have no single
    // crossing point.
    const double m = d1x * d2y - d1y * d2x;
    if (m == 0) {
        bevel();
        return;
    }
    const double dx = static_cast<double>(s1.x) - s2.x, dy = static_cast<double>(s1.y) - s2.y;
    const double r = (dy * d2x - dx * d2y) / m;
    const double q = (dy * d1x - dx * d1y) / m;
    // r and q place the crossing along the two sides. It is a corner tip only beyond the end of
    // the previous side (r > 1) and before the start of the current one (q < 0). The inner side of
    // a bend fails this and gets the straight connector.
    if (!(r > 1 && q < 0)) {
        bevel();
        return;
    }
    const double tx = std::trunc(s1.x + r * d1x), ty = std::trunc(s1.y + r * d1y);
    const SPOINT tip{Clamp32(tx), Clamp32(ty)};
    const double ex = static_cast<double>(joint->x) - tx, ey = static_cast<double>(joint->y) - ty;
    const double reach = std::sqrt(ex * ex + ey * ey);
    // The limit is in 1/256 of the stroke width and is compared with twice the distance from joint
    // to tip. With miterLimit 768 and width 200 it is 600, so a tip up to 300 from the joint stays
    // whole.
    const double limit = static_cast<double>(miterLimit) * width / 256.0;
    if (limit >= 2 * reach) {
        if (leftSide) {
            EmitLine(&s2, &tip);
            EmitLine(&tip, &e1);
        } else {
            EmitLine(&e1, &tip);
            EmitLine(&tip, &s2);
        }
        return;
    }
    // Cut the corner at the limit: the line through M perpendicular to the
    // miter axis, M lying limit / 2 from the joint.
    const double k = 1 - limit / (2 * reach);
    const double mx = tx + k * ex, my = ty + k * ey;
    const double w1 = d1x * ex + d1y * ey;
    const double w2 = d2x * ex + d2y * ey;
    // A side perpendicular to the miter axis runs parallel to the cut and never meets it, so there
    // is no corner to compute.
    if (w1 == 0 || w2 == 0) {
        bevel();
        return;
    }
    const double u1 = ((mx - s1.x) * ex + (my - s1.y) * ey) / w1;
    const double u2 = ((mx - s2.x) * ex + (my - s2.y) * ey) / w2;
    const SPOINT c1{Clamp32(std::trunc(s1.x + u1 * d1x)), Clamp32(std::trunc(s1.y + u1 * d1y))};
    const SPOINT c2{Clamp32(std::trunc(s2.x + u2 * d2x)), Clamp32(std::trunc(s2.y + u2 * d2y))};
    if (leftSide) {
        EmitLine(&s2, &c2);
        EmitLine(&c2, &c1);
        EmitLine(&c1, &e1);
    } else {
        EmitLine(&e1, &c1);
        EmitLine(&c1, &c2);
        EmitLine(&c2, &s2);
    }
}

void FStroker::AddStrokeCurve(CURVE* curve, int8_t joint)
{
    if (Degenerate(*curve))
        return;
    if (!curve->isLine && CurveIsExtreme(curve) && depth <= maxHalvings) {
        CURVE a, b;
        CurveDivide(curve, 0x8000, &a, &b);
        ++depth;
        AddStrokeCurve(&a, joint);
        // The cut between the halves is not a join point of the path, so only the first half keeps
        // the flag.
        AddStrokeCurve(&b, 0);
        --depth;
        return;
    }
    curJoint = joint;
    const SCOORD h = width / 2;
    const SPOINT n1 = StartNormal(*curve, h);
    const SPOINT n2 = EndNormal(*curve, h);
    const SPOINT startLeft = Add(curve->anchor1, n1, 1), startRight = Add(curve->anchor1, n1, -1);
    const SPOINT endLeft = Add(curve->anchor2, n2, 1), endRight = Add(curve->anchor2, n2, -1);

    CURVE left, right;
    if (curve->isLine) {
        CurveSetLine(&startLeft, &endLeft, &left);
        CurveSetLine(&startRight, &endRight, &right);
    } else {
        left = *curve;
        CurveAdjust(&left, &startLeft, &endLeft);
        right = *curve;
        CurveAdjust(&right, &startRight, &endRight);
    }
    // The left side runs backwards and the right side forwards, so the outline goes round in one
    // direction and half 0 faces the stroke body on both sides.
    CURVE leftBack;
    CurveReverse(&left, &leftBack);
    Emit(&leftBack);
    Emit(&right);
    const uint8_t join = style & joinMask;
    if (join == joinMiter) {
        curLeft = left;
        curRight = right;
    }

    // The first piece has nothing to join yet. Its start is kept for EndStroke, which either joins
    // the last piece to it or caps it.
    if (!started) {
        firstLeft = startLeft;
        firstPoint = curve->anchor1;
        firstRight = startRight;
        firstLeftCurve = curLeft;
        firstRightCurve = curRight;
        started = 1;
    } else {
        // Pieces that do not meet, and marked join points, get round joins whatever the join
        // style. The centre is the end of the previous piece.
        const bool continuous = curve->anchor1 == lastPoint;
        if (curJoint || join == 0 || !continuous) {
            StrokeJoin(&startLeft, &lastLeft, &lastPoint);
            StrokeJoin(&lastRight, &startRight, &lastPoint);
        } else if (join == joinMiter) {
            StrokeMiterJoin(&prevLeft, &curLeft, &lastPoint, 1);
            StrokeMiterJoin(&prevRight, &curRight, &lastPoint, 0);
        } else {
            EmitLine(&startLeft, &lastLeft);
            EmitLine(&lastRight, &startRight);
        }
    }
    // Must follow the joins above, which still need the sides of the previous piece.
    if (join == joinMiter) {
        prevLeft = curLeft;
        prevRight = curRight;
    }
    lastLeft = endLeft;
    lastPoint = lastEnd = curve->anchor2;
    lastRight = endRight;
}

void FStroker::EndStroke(int8_t endJoint)
{
    // Nothing was emitted if the path was empty or held only degenerate pieces.
    if (!started)
        return;
    curJoint = endJoint;
    const uint8_t join = style & joinMask;
    // A closed path has no caps: its last piece is joined to the first as if the first came next.
    // Only exact equality of the points counts as closed.
    if (firstPoint == lastPoint) {
        if (startJoint || join == 0) {
            StrokeJoin(&firstLeft, &lastLeft, &lastPoint);
            StrokeJoin(&lastRight, &firstRight, &lastPoint);
        } else if (join == joinMiter) {
            StrokeMiterJoin(&prevLeft, &firstLeftCurve, &lastPoint, 1);
            StrokeMiterJoin(&prevRight, &firstRightCurve, &lastPoint, 0);
        } else {
            EmitLine(&firstLeft, &lastLeft);
            EmitLine(&lastRight, &firstRight);
        }
        return;
    }
    // Ends at multiple join points are round whatever the cap kind; they
    // come first, then the caps of the cap kind.
    if (startJoint)
        StrokeJoin(&firstLeft, &firstRight, &firstPoint);
    if (endJoint)
        StrokeJoin(&lastRight, &lastLeft, &lastPoint);
    const uint8_t cap = style & capMask;
    if (!startJoint) {
        if (cap == capNone)
            EmitLine(&firstLeft, &firstRight);
        else if (cap == capSquare)
            StrokeCapsSquare(&firstLeft, &firstRight);
        else
            StrokeJoin(&firstLeft, &firstRight, &firstPoint);
    }
    if (!endJoint) {
        if (cap == capNone)
            EmitLine(&lastRight, &lastLeft);
        else if (cap == capSquare)
            StrokeCapsSquare(&lastRight, &lastLeft);
        else
            StrokeJoin(&lastRight, &lastLeft, &lastPoint);
    }
}

void ShapeStroke(SHAPE* shape, PATH* path, const SHAPE_LINE* line)
{
    FStroker stroker;
    FStrokerInit(&stroker, shape, line);
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    bool first = true;
    int8_t endJoint = 0;
    while (PathStep(&stepper, &c)) {
        // Widths are already in shape units, so the path's twips must be scaled before any offset
        // is taken.
        CurveShift(&c, shapeUnitShift);
        const int8_t startFlag = (c.userFlags & SHAPE_EDGE::joinStart) ? 1 : 0;
        if (first) {
            stroker.startJoint = startFlag;
            first = false;
        }
        // Overwritten by every piece, so after the loop it holds the flag of the last one.
        endJoint = (c.userFlags & SHAPE_EDGE::joinEnd) ? 1 : 0;
        stroker.AddStrokeCurve(&c, startFlag);
    }
    stroker.EndStroke(endJoint);
    // Runs once the outline is complete, since the edges of neighbouring pieces and joins may
    // overlap until then.
    ShapeSimplify(shape);
}

// ---------------------------------------------------------------------------
// Inset and outset.

void SInset::Emit(const CURVE* curve)
{
    // Half 1 instead of the stroker's half 0, because inset pieces run against the direction of
    // the contour.
    if (int err = EmitPiece(shape, curve, fill, 1); err != 0 && error == 0)
        error = err;
}

void SInset::StrokeJoin(const SPOINT* from, const SPOINT* to, const SPOINT* centre)
{
    RoundJoin(*this, from, to, centre, distance / 2, reverse != 0);
}

void SInset::AddStrokeCurve(const CURVE* curve)
{
    if (Degenerate(*curve))
        return;
    if (!curve->isLine && CurveIsExtreme(curve) && depth <= maxHalvings) {
        CURVE a, b;
        CurveDivide(curve, 0x8000, &a, &b);
        ++depth;
        AddStrokeCurve(&a);
        AddStrokeCurve(&b);
        --depth;
        return;
    }
    // The outline moves by half the distance, as a stroke of that width would reach. A non-zero
    // reverse moves it to the other side of the contour.
    SCOORD g = distance / 2;
    if (reverse)
        g = -g;
    const SPOINT n1 = StartNormal(*curve, g);
    const SPOINT n2 = EndNormal(*curve, g);
    const SPOINT startOffset = Add(curve->anchor1, n1, 1);
    const SPOINT endOffset = Add(curve->anchor2, n2, 1);
    CURVE piece;
    if (curve->isLine) {
        CurveSetLine(&endOffset, &startOffset, &piece);
    } else {
        piece = *curve;
        CurveAdjust(&piece, &startOffset, &endOffset);
        CurveReverse(&piece);
    }
    Emit(&piece);
    if (started) {
        // Runs from the new start back to the previous end, matching the reversed pieces.
        StrokeJoin(&startOffset, &lastOffset, &lastPoint);
    } else {
        firstOffset = startOffset;
        firstPoint = curve->anchor1;
        started = 1;
    }
    lastOffset = endOffset;
    lastPoint = lastEnd = curve->anchor2;
}

void ShapeInset(SHAPE* target, int distance, int8_t reverse, SHAPE* source, const ColorTransform* transform)
{
    // A fresh stamp marks the half-edges visited in this call, so marks from earlier walks need no
    // clearing. The walk writes these marks into the source.
    const int32_t stamp = ++shapeTime;
    const int32_t units = static_cast<int32_t>(static_cast<uint32_t>(distance) << shapeUnitShift);
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, source);
    while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&iter)) {
        // Fill index 0 means an unfilled contour, which has nothing to offset.
        if ((contour->fill & styleIndexMask) == 0)
            continue;
        SHAPE_FILL fill{};
        ShapeGetFill(source, contour->fill, &fill);
        if (transform && transform->flags != 0) {
            // Works on the local fill, and gradients need each of their colours transformed as
            // well as the plain one.
            transform->Apply(&fill.color);
            if (fill.style & SHAPE_FILL::fillGradientBit) {
                for (int i = 0; i < fill.gradCount && i < SHAPE_FILL::maxGradient; ++i)
                    transform->Apply(&fill.colorArray[i]);
            }
        }
        // A new state for each contour keeps joins from linking one contour to another.
        SInset inset{};
        inset.shape = target;
        inset.fill = ShapeFindFill(target, &fill);
        inset.reverse = reverse;
        inset.distance = units;
        for (SHAPE_EDGE_HALF* h = contour->firstHalf; h && h->visit != stamp;) {
            h->visit = stamp;
            CURVE c;
            HalfDirectedCurve(h, &c);
            inset.AddStrokeCurve(&c);
            SHAPE_EDGE_HALF* twin = HalfPartner(h);
            if (!twin->vertex)
                break;
            // The next edge of the loop follows the twin in the list around their shared vertex.
            // That list ends in null, so its end wraps to the vertex's first half.
            h = twin->next ? twin->next : twin->vertex->halves;
        }
        // Closes the loop, since the first piece was emitted without a join. The target is not
        // simplified here; ShapeSoftenFillEdges does that after the call.
        if (inset.started)
            inset.StrokeJoin(&inset.firstOffset, &inset.lastOffset, &inset.lastPoint);
    }
}
