// The shape tween at a ratio: the in-between shape, drawing, bounds, hit
// tests and path comparison.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MorphShape.h"

namespace {

// One segment's points at a ratio under a matrix: the start point, then per
// curve its control point and anchor.
struct SegmentPoints
{
    // The point is already in target space, like the steps. The curve of a step runs from the
    // anchor before it, or from start for the first step, so users of this struct carry the
    // previous anchor along.
    SPOINT start{0, 0};
    struct Step
    {
        SPOINT control;
        SPOINT anchor;
        bool line;
    };
    std::vector<Step> steps;
};

SPOINT Placed(const MATRIX& m, const SPOINT& p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// Blends the start and end forms first and places the result with the matrix afterwards. Null
// curves are skipped, so steps may hold fewer entries than the curve list.
SegmentPoints PointsAt(const CMorphSegment* segment, int ratio, const MATRIX& m)
{
    SegmentPoints out;
    out.start = Placed(m, MorphLerp(segment->originStart, segment->originEnd, ratio));
    for (POSITION pos = segment->curves.GetHeadPosition(); pos;) {
        const auto* c = static_cast<const CMorphCurve*>(segment->curves.GetNext(pos));
        if (!c)
            continue;
        out.steps.push_back({Placed(m, MorphLerp(c->controlStart, c->controlEnd, ratio)),
                              Placed(m, MorphLerp(c->anchorStart, c->anchorEnd, ratio)), c->isLine != 0});
    }
    return out;
}

// Coordinates computed from a tween's points stay within +-(2^31 - 1),
// however far a damaged tween puts them.
SCOORD Coord(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, -INT32_MAX, INT32_MAX));
}

bool SamePoint(const SPOINT& a, const SPOINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// Null entries are skipped. A return in visit moves on to the next segment, so code that must stop
// at a result, such as HitTest, runs its own loop.
template <typename Visit>
void ForEachSegment(const CObList& segments, Visit visit)
{
    for (POSITION pos = segments.GetHeadPosition(); pos;)
        if (const auto* segment = static_cast<const CMorphSegment*>(segments.GetNext(pos)))
            visit(segment);
}

// Saves the context, clears its changed-only flag and raises the
// renderer's paint depth; restores on the way out.
class MorphDrawScope
{
public:
    // The context must have a renderer, so both users test for one before they create the scope.
    // It must also outlive the scope.
    explicit MorphDrawScope(CDraw* draw) : m_draw(draw)
    {
        draw->Save(&m_state);
        draw->drawFlags &= static_cast<uint16_t>(~CDraw::kDrawChangedOnly);
        ++draw->renderer->paintDepth;
    }
    ~MorphDrawScope() { m_draw->Restore(&m_state); }
    // A copy would restore the same saved state a second time.
    MorphDrawScope(const MorphDrawScope&) = delete;
    MorphDrawScope& operator=(const MorphDrawScope&) = delete;

private:
    CDraw* m_draw;
    CDrawState m_state;
};

} // namespace

// Adds the segment to an initialised path that the caller frees. BuildShape and the fill test in
// HitTest share it, so both see the same outline.
void CPicMorphShape::SegmentPath(const CMorphSegment* segment, int ratio, const MATRIX& m, PATH* path) const
{
    const SegmentPoints pts = PointsAt(segment, ratio, m);
    // The size covers the start, two points per step and one closing point: three curves need 1 +
    // 6 + 1 = 8, which is 3 * 2 + 2.
    PathAddPoint(path, &pts.start, 0, 0, static_cast<int>(pts.steps.size()) * 2 + 2);
    SPOINT last = pts.start;
    for (const auto& step : pts.steps) {
        if (!step.line)
            PathAddPoint(path, &step.control, 1, 0, 0);
        PathAddPoint(path, &step.anchor, 0, 0, 0);
        last = step.anchor;
    }
    // A segment with a fill gets a straight line back to its start, but only if it does not end
    // there already.
    if (segment->AnyFill() && !SamePoint(last, pts.start))
        PathAddPoint(path, &pts.start, 0, 0, 0);
}

// Adds the in-between form of each segment to out, which the caller has initialised. Style index 0
// stands for no fill or no line here, so g and h keep it unless a style is found. The shape is
// simplified once at the end, after all paths are in.
void CPicMorphShape::BuildShape(SHAPE* out, int ratio) const
{
    const MATRIX m = MatrixAt(ratio);
    ForEachSegment(segments, [&](const CMorphSegment* segment) {
        if (!segment->HasFills() && !segment->HasLines())
            return;
        PATH path;
        PathInit(&path);
        SegmentPath(segment, ratio, m, &path);
        uint16_t g = 0, h = 0;
        if (segment->HasFills() && segment->fillEnabled) {
            SHAPE_FILL a, b, mid;
            GetFillStyle(segment->fillIndexStart, &a);
            GetFillStyle(segment->fillIndexEnd, &b);
            Interpolate(&a, &b, ratio, &mid);
            g = ShapeFindFill(out, &mid);
        }
        if (segment->HasLines()) {
            SHAPE_LINE a, b, mid;
            GetLineStyle(segment->lineIndexStart, &a);
            GetLineStyle(segment->lineIndexEnd, &b);
            Interpolate(&a, &b, ratio, &mid);
            h = ShapeFindLine(out, &mid);
        }
        if (g != 0 || h != 0 || !segment->fillEnabled)
            ShapeAddPath(out, &path, h, g, g);
        PathFree(&path);
    });
    ShapeSimplify(out);
}

// With a renderer the segments are sent to it directly, fills before lines so that strokes lie on
// top. Without one, a temporary shape is built, drawn and freed again.
void CPicMorphShape::Draw(CDraw* draw, int ratio) const
{
    if (!draw)
        return;
    if (draw->renderer) {
        if (draw->FillsShown())
            DrawMorphFills(draw, ratio);
        DrawMorphLines(draw, ratio);
        return;
    }
    SHAPE shape;
    if (ShapeInit(&shape, nullptr) != 0) {
        // The shape is freed even after a failed ShapeInit, to release whatever it may have set
        // up.
        ShapeFree(&shape);
        return;
    }
    BuildShape(&shape, ratio);
    draw->DrawShape(&shape, draw->shapeDrawFlag);
    ShapeFree(&shape);
}

// Paints the segments in list order. A segment needs a fill at both ends of the tween, and its
// colour is worked out before its points, so skipped fills cost no geometry.
void CPicMorphShape::DrawMorphFills(CDraw* draw, int ratio) const
{
    if (!draw || !draw->renderer)
        return;
    MorphDrawScope scope(draw);
    CRender* render = draw->renderer;
    const MATRIX m = MatrixAt(ratio);
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        const auto* segment = static_cast<const CMorphSegment*>(segments.GetNext(pos));
        if (!segment)
            break;
        if (segment->fillIndexStart == -1 || segment->fillIndexEnd == -1)
            continue;
        SHAPE_FILL a, b, fill;
        GetFillStyle(segment->fillIndexStart, &a);
        GetFillStyle(segment->fillIndexEnd, &b);
        Interpolate(&a, &b, ratio, &fill);
        // Tested on the blended fill, since that is the one that would be painted.
        if (fill.style & SHAPE_FILL::fillFancyBit)
            continue;
        SegmentPoints pts = PointsAt(segment, ratio, m);
        if (!render->BeginFill(&fill, nullptr, &pts.start, 1))
            continue;
        SPOINT last = pts.start;
        for (auto& step : pts.steps) {
            if (step.line)
                render->AddFillLine(&step.anchor);
            else
                render->AddFillCurve(&step.control, &step.anchor);
            last = step.anchor;
        }
        // Open contours are filled closed.
        if (!SamePoint(last, pts.start))
            render->AddFillLine(&pts.start);
    }
}

// When fills are hidden, this draws an outline view: every segment is stroked in the context's
// outline style, even one that has no line style. Otherwise a segment needs a line style at both
// ends.
void CPicMorphShape::DrawMorphLines(CDraw* draw, int ratio) const
{
    if (!draw || !draw->renderer)
        return;
    const bool fills = draw->FillsShown();
    const bool black = draw->BlackAndWhite();
    SHAPE_LINE outline = draw->outlineStyle;
    MorphDrawScope scope(draw);
    CRender* render = draw->renderer;
    const MATRIX m = MatrixAt(ratio);
    ForEachSegment(segments, [&](const CMorphSegment* segment) {
        if (fills && (segment->lineIndexStart == -1 || segment->lineIndexEnd == -1))
            return;
        SHAPE_LINE line = outline;
        if (fills) {
            SHAPE_LINE a, b;
            GetLineStyle(segment->lineIndexStart, &a);
            GetLineStyle(segment->lineIndexEnd, &b);
            Interpolate(&a, &b, ratio, &line);
        }
        // Comes after the blending, so it overrides both the blended colour and the outline
        // colour.
        if (black)
            line.fill.color.all = 0xFF000000u;
        SegmentPoints pts = PointsAt(segment, ratio, m);
        if (!render->BeginStroke(&line, &pts.start, false))
            return;
        for (auto& step : pts.steps) {
            if (step.line)
                render->AddStrokeLine(&step.anchor, false);
            else
                render->AddStrokeCurve(&step.control, &step.anchor, false);
        }
        // Strokes are never closed.
        render->EndStroke(false);
    });
}

// Enlarges rect by the bounds of each segment and does not clear it. For the bounds of this tween
// alone the caller must pass an empty rectangle.
void CPicMorphShape::GetBounds(SRECT* rect, int ratio, bool withStrokes, const MATRIX* extra) const
{
    if (!rect)
        return;
    MATRIX m = MatrixAt(ratio);
    // The extra matrix is folded in before the points are computed, so the boxes are measured in
    // the final space and not transformed afterwards, which could make them looser.
    if (extra)
        MatrixConcat(&m, extra, &m);
    ForEachSegment(segments, [&](const CMorphSegment* segment) {
        const SegmentPoints pts = PointsAt(segment, ratio, m);
        SRECT r;
        RectSetEmpty(&r);
        std::vector<CURVE> curves;
        SPOINT previous = pts.start;
        for (const auto& step : pts.steps) {
            CURVE c;
            CurveSet(&previous, &step.control, &step.anchor, &c);
            SRECT cb;
            CurveTightBounds(&c, &cb);
            RectUnion(&r, &cb, &r);
            curves.push_back(c);
            previous = step.anchor;
        }
        if (withStrokes && segment->AnyLine() && !RectIsEmpty(&r)) {
            SHAPE_LINE a, b, line;
            GetLineStyle(segment->lineIndexStart, &a);
            GetLineStyle(segment->lineIndexEnd, &b);
            Interpolate(&a, &b, ratio, &line);
            // The points already carry the extra matrix, but the blended thickness does not, so it
            // is adjusted separately.
            if (extra)
                line.thickness = GetLineThickness(extra, &line);
            // A negative inset grows the box: a thickness of 40 adds 20 on each side.
            RectInset(-(line.thickness / 2), &r);
            if (line.joinType == 0 || line.capType == 2) {
                const bool closed = !curves.empty() && SamePoint(curves.back().anchor2, curves.front().anchor1);
                const size_t n = curves.size();
                // Four curves have three inner joints when open and four when closed; the fourth
                // pairs the last curve with the first through the modulo below.
                const size_t joints = closed ? n : (n > 0 ? n - 1 : 0);
                for (size_t i = 0; i < joints && line.joinType == 0; ++i) {
                    const CURVE& before = curves[i];
                    const CURVE& after = curves[(i + 1) % n];
                    CalculateMiterLimit(&r, &before.anchor2, &before.control, &after.control, &line);
                }
                if (!closed && n > 0 && line.capType == 2) {
                    // Extends the box past an open end, away from the neighbouring control point.
                    // For an end at 100, 0 with the neighbour at 0, 0 and a thickness of 20, d is
                    // 20, 0 and turned is 0, 20, so the points 120, 20 and 120, -20 are added. If
                    // both points coincide there is no direction and nothing is added.
                    auto cap = [&](const SPOINT& end, const SPOINT& neighbour) {
                        SPOINT d{Coord(int64_t{end.x} - neighbour.x), Coord(int64_t{end.y} - neighbour.y)};
                        if (d.x == 0 && d.y == 0)
                            return;
                        PointNormalize(&d, line.thickness);
                        const SPOINT turned{-d.y, d.x};
                        const SPOINT p1{Coord(int64_t{end.x} + d.x + turned.x), Coord(int64_t{end.y} + d.y + turned.y)};
                        const SPOINT p2{Coord(int64_t{end.x} + d.x - turned.x), Coord(int64_t{end.y} + d.y - turned.y)};
                        RectUnionPoint(&p1, &r);
                        RectUnionPoint(&p2, &r);
                    };
                    cap(curves.front().anchor1, curves.front().control);
                    cap(curves.back().anchor2, curves.back().control);
                }
            }
        }
        RectUnion(rect, &r, rect);
    });
}

// True at the first segment that is hit. Segments with a fill are tested by their closed area
// alone, and the others by distance to their curves.
bool CPicMorphShape::HitTest(CPicHitTest* test, int ratio) const
{
    if (!test)
        return false;
    const MATRIX m = MatrixAt(ratio);
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        const auto* segment = static_cast<const CMorphSegment*>(segments.GetNext(pos));
        if (!segment)
            continue;
        if (!segment->AnyFill()) {
            // A stroke: hit within its width at the ratio.
            SHAPE_LINE a{}, b{};
            // An index outside the style table is not looked up, and its side counts as thickness
            // 0.
            const bool hasA = segment->lineIndexStart >= 0 && segment->lineIndexStart < LineStyleCount();
            const bool hasB = segment->lineIndexEnd >= 0 && segment->lineIndexEnd < LineStyleCount();
            if (hasA)
                GetLineStyle(segment->lineIndexStart, &a);
            if (hasB)
                GetLineStyle(segment->lineIndexEnd, &b);
            int32_t tolerance = 0;
            // With lines at both ends the width is blended, so 0 and 40 give 20 halfway. With a
            // line at one end only, that end's thickness applies at every ratio. Since the
            // distance must be strictly smaller, a width of 0 cannot be hit.
            if (segment->HasLines())
                tolerance = MorphLerp(hasA ? a.thickness : 0, hasB ? b.thickness : 0, ratio);
            else if (segment->lineIndexStart != -1)
                tolerance = hasA ? a.thickness : 0;
            else if (segment->lineIndexEnd != -1)
                tolerance = hasB ? b.thickness : 0;
            const SegmentPoints pts = PointsAt(segment, ratio, m);
            SPOINT previous = pts.start;
            for (const auto& step : pts.steps) {
                CURVE c;
                if (step.line) {
                    // A line is given its midpoint as control point, whatever control point is
                    // stored. The sum is formed in 64 bits so that two large coordinates cannot
                    // overflow.
                    const SPOINT mid{Coord((int64_t{previous.x} + step.anchor.x) / 2),
                                     Coord((int64_t{previous.y} + step.anchor.y) / 2)};
                    CurveSet(&previous, &mid, &step.anchor, &c);
                    c.isLine = 1;
                } else {
                    CurveSet(&previous, &step.control, &step.anchor, &c);
                }
                SPOINT nearest;
                if (CurveNearestPoint(&c, &test->point, tolerance, &nearest) >= 0 &&
                    PointDistance(&nearest, &test->point) < tolerance)
                    return true;
                previous = step.anchor;
            }
            continue;
        }
        PATH path;
        PathInit(&path);
        SegmentPath(segment, ratio, m, &path);
        const bool inside = PathPointIn(&path, &test->point) != 0;
        PathFree(&path);
        if (inside)
            return true;
    }
    return false;
}

// Sums up where the curves lie relative to path: 0 when there is nothing to compare, 1 when all
// are outside, 2 when all are inside and 3 when mixed. Only the stored curves are tested, without
// the closing line that SegmentPath adds.
int CPicMorphShape::PathCompare(PATH* path, int ratio) const
{
    if (!path)
        return 0;
    const MATRIX m = MatrixAt(ratio);
    bool inside = false, outside = false;
    for (POSITION pos = segments.GetHeadPosition(); pos;) {
        const auto* segment = static_cast<const CMorphSegment*>(segments.GetNext(pos));
        if (!segment)
            continue;
        const SegmentPoints pts = PointsAt(segment, ratio, m);
        SPOINT previous = pts.start;
        for (const auto& step : pts.steps) {
            CURVE c;
            CurveSet(&previous, &step.control, &step.anchor, &c);
            const int where = PathCurveIn(path, &c);
            // A curve that is itself mixed settles the answer. Any value other than 2 or 3 counts
            // as outside.
            if (where == 3)
                return 3;
            (where == 2 ? inside : outside) = true;
            // One curve inside and one outside also make the result mixed, even if no single curve
            // crosses, so the remaining segments need not be tested.
            if (inside && outside)
                return 3;
            previous = step.anchor;
        }
    }
    return inside ? 2 : outside ? 1 : 0;
}
