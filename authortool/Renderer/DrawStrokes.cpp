/*
 * Walks paths by distance to lay marks along them, and batches those marks for the renderer or,
 * where there is none, for the drawing's own path calls. CWalkSteps hands out a path's curves,
 * halving long ones, and CPathMover cuts them to the requested distances, leaving the section just
 * covered in `passed` and the rest in `current`. CStrokeHelper joins touching curves into strokes
 * and CFillPathHelper gathers filled figures; both skip what is out of reach and stop at a mark
 * limit. CCurveTree sorts an outline's curves into horizontal bands, tells inside from outside by
 * counting crossings, and passes the inside parts of a curve to a stroke helper.
 */
#include "Renderer/DrawStrokes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "playerengine/Randomizer.h"

namespace {

constexpr int kHelperPathPoints = 80;
constexpr int kClipDepth = 24;

SCOORD Clamp32(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The sum is taken in 64 bits, so two far coordinates cannot overflow. The shift rounds down: 3
// and 4 give 3, -3 and 0 give -2.
SPOINT Mid(const SPOINT& a, const SPOINT& b)
{
    return SPOINT{Clamp32((int64_t{a.x} + b.x) >> 1), Clamp32((int64_t{a.y} + b.y) >> 1)};
}

double Dist(const SPOINT& a, const SPOINT& b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

SCOORD Span(SCOORD a, SCOORD b)
{
    return static_cast<SCOORD>(std::min<int64_t>(std::llabs(int64_t{a} - b), INT32_MAX));
}

// The y of a monotone quadratic at t, and the t where it reaches y.
double YAt(const CURVE& c, double t)
{
    const double u = 1 - t;
    return u * u * c.anchor1.y + 2 * u * t * c.control.y + t * t * c.anchor2.y;
}

double XAt(const CURVE& c, double t)
{
    const double u = 1 - t;
    return u * u * c.anchor1.x + 2 * u * t * c.control.x + t * t * c.anchor2.x;
}

// Bisection, which needs a curve monotone in y. `down` turns the comparison round for curves whose
// y decreases, and a y outside the curve's range converges on the nearer end.
double TAtY(const CURVE& c, double y)
{
    double lo = 0, hi = 1;
    const bool down = c.anchor2.y >= c.anchor1.y;
    for (int i = 0; i < 48; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((YAt(c, mid) < y) == down)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

void Bounds(const CURVE& c, SRECT* r)
{
    CurveTightBounds(&c, r);
}

// The document bounds grown by `twips` and two device pixels.
SRECT Reach(const CDraw* draw, int64_t twips)
{
    const SRECT& c = draw->clipRect;
    // An empty clip is returned as it is; growing it would turn it into a small area that marks
    // could reach.
    if (RectIsEmpty(&c))
        return c;
    const int64_t grow = std::min<int64_t>(twips + MatrixTransformThickness(&draw->invViewMatrix, 2), INT32_MAX);
    return SRECT{Clamp32(c.xmin - grow), Clamp32(c.xmax + grow), Clamp32(c.ymin - grow), Clamp32(c.ymax + grow)};
}

// The marks one helper may send: half the device pixels of the drawing
// area, at least kMinMarks and at most kMaxMarks.
int32_t MarkLimit(const CDraw* draw)
{
    const SRECT& d = draw->deviceBounds;
    if (RectIsEmpty(&d))
        return kMinMarks;
    // A device area of 800 by 600 gives 480000 pixels and so 240000 marks before the clamp. The
    // product is taken in 64 bits.
    const int64_t area = (int64_t{d.xmax} - d.xmin) * (int64_t{d.ymax} - d.ymin);
    return static_cast<int32_t>(std::clamp<int64_t>(area / 2, kMinMarks, kMaxMarks));
}

} // namespace

// The low bound is applied last and wins if the bounds are crossed: low 5, value 7, high 3 gives
// 5.
int CheckRange(int low, int value, int high)
{
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

// Returns the curve parameter, 0 to 0x10000, at which `distance` along the curve is reached, and
// stores the whole rounded length if asked. The length is stored even for a distance of 0, which
// CPathMover::Enter relies on. On a line of length 200, distance 50 gives 50 * 65536 / 200 =
// 0x4000.
SFIXED CurveFindLengthX(const CURVE* c, int distance, int* length)
{
    if (c->isLine) {
        const double len = Dist(c->anchor1, c->anchor2);
        const int whole = static_cast<int>(std::min(std::lround(len), long{INT32_MAX}));
        if (length)
            *length = whole;
        if (distance <= 0)
            return 0;
        // This also catches a line of zero length, so the division below never has a zero divisor.
        if (distance >= len)
            return 0x10000;
        return static_cast<SFIXED>(std::clamp<long>(std::lround(distance * 65536.0 / len), 0, 0x10000));
    }
    // Sixteen chords.
    SPOINT prev = c->anchor1;
    double covered = 0;
    double found = -1;
    for (int i = 1; i <= 16; ++i) {
        SPOINT p;
        CurveCalcPoint(c, static_cast<SFIXED>(i << 12), &p);
        const double chord = Dist(prev, p);
        // Only the first chord that reaches the distance sets `found`, while the loop runs on to
        // complete the length. Halfway through the fifth chord gives (4 + 0.5) / 16 = 0.28125.
        if (found < 0 && covered + chord >= distance && distance > 0) {
            const double within = chord > 0 ? (distance - covered) / chord : 0;
            found = ((i - 1) + within) / 16.0;
        }
        covered += chord;
        prev = p;
    }
    if (length)
        *length = static_cast<int>(std::min(std::lround(covered), long{INT32_MAX}));
    if (distance <= 0)
        return 0;
    // The distance was not reached within the chords, so the answer is the end of the curve.
    if (found < 0)
        return 0x10000;
    return static_cast<SFIXED>(std::clamp<long>(std::lround(found * 65536.0), 0, 0x10000));
}

// ---------------------------------------------------------------------------
// Movers.

CWalkSteps::CWalkSteps(PATH* path)
{
    if (path && path->nPoints >= 2)
        PathInitStepper(path, &stepper_);
    else
        ended_ = true;
}

// Hands out the next curve in path order, none longer than kWalkLength. Pending halves wait on a
// stack and are used up before the path is stepped again. A straight line three times kWalkLength
// long is halved twice and arrives as four quarters. halved_ tells the caller whether the curve it
// got came from such a division.
bool CWalkSteps::Next(CURVE* c)
{
    if (halves_.empty()) {
        halved_ = false;
        if (ended_ || !PathStep(&stepper_, c)) {
            ended_ = true;
            return false;
        }
        if (CurveLength(c) <= kWalkLength)
            return true;
        halves_.assign(1, *c);
    }
    halved_ = true;
    for (;;) {
        *c = halves_.back();
        halves_.pop_back();
        if (CurveLength(c) <= kWalkLength)
            return true;
        CURVE first, second;
        CurveDivide(c, 0x8000, &first, &second);
        // The second half goes in first, so that the first one is popped next and path order is
        // kept.
        halves_.push_back(second);
        halves_.push_back(first);
    }
}

// Gives the helper everything not yet handed out: pending halves from the top of the stack, which
// is path order, then the remaining curves undivided. Nothing is left for Next afterwards.
void CWalkSteps::StrokeRest(CStrokeHelper* helper)
{
    while (!halves_.empty()) {
        helper->AddCurve(&halves_.back());
        halves_.pop_back();
    }
    CURVE c;
    while (!ended_ && PathStep(&stepper_, &c))
        helper->AddCurve(&c);
    ended_ = true;
}

CPathMover::CPathMover(PATH* path) : steps_(path)
{
    if (!path || path->nPoints < 2) {
        done = true;
        return;
    }
    if (!steps_.Next(&current))
        done = true;
    else
        Enter();
    // Before the first move the covered section is a line of no length at the start of the path.
    passed = current;
    CurveSetLine(&current.anchor1, &current.anchor1, &passed);
}

// Measures a fresh half once. Move then counts along_ against that length instead of measuring the
// shrinking rest again, so the lengths used up add up to halfLength_.
void CPathMover::Enter()
{
    if (!steps_.Halved())
        return;
    ++halves_;
    halfStart_ = current.anchor1;
    CurveFindLengthX(&current, 0, &halfLength_);
    along_ = 0;
}

bool CPathMover::StepOn()
{
    CURVE next;
    if (!steps_.Next(&next)) {
        done = true;
        // At the end `current` shrinks to the last anchor, so it still gives a valid position once
        // `done` is set.
        CurveSetLine(&current.anchor2, &current.anchor2, &current);
        return false;
    }
    current = next;
    Enter();
    return true;
}

// Advances by d, carrying what a curve cannot cover into the next one. With d = 10, an undivided
// curve of length 4 is used up, then `passed` becomes the first 6 units of the next curve and
// `current` its rest. So after crossing a joint, `passed` holds only the last section, not the
// whole distance.
void CPathMover::Move(int d)
{
    while (d > 0 && !done) {
        int len = 0;
        const SFIXED t = CurveFindLengthX(&current, d, &len);
        if (steps_.Halved()) {
            // Within a half, by what is left of its whole length.
            const int64_t left = halfLength_ - along_;
            if (d < left) {
                CURVE first, rest;
                CurveDivide(&current, t, &first, &rest);
                passed = first;
                current = rest;
                along_ += d;
                return;
            }
            passed = current;
            // When nothing is left of the half, d stays the same, but StepOn moves to the next
            // curve or sets `done`, so the loop still ends.
            d -= static_cast<int>(std::max<int64_t>(left, 0));
            if (!StepOn())
                return;
            continue;
        }
        if (t < 0x10000) {
            CURVE first, rest;
            CurveDivide(&current, t, &first, &rest);
            passed = first;
            current = rest;
            return;
        }
        passed = current;
        // At least 1 is taken off, so even a curve of zero length uses up some of the distance.
        d -= std::max(len, 1);
        if (!StepOn())
            return;
    }
}

// True only for halves whose bounds miss `reach`. Undivided curves are never reported, so PassOver
// stops at the first of them.
bool CPathMover::Beyond(const SRECT& reach) const
{
    if (done || !steps_.Halved())
        return false;
    SRECT b;
    CurveBounds(&current, &b);
    return !RectTestIntersect(&b, &reach);
}

void CPathMover::PassOver(const SRECT& reach, int step)
{
    while (step > 0 && Beyond(reach)) {
        // Whole steps across the rest of the half carry this far into the
        // next curve.
        const int64_t left = std::max<int64_t>(halfLength_ - along_, 0);
        // Keeps the marks in the places that moving step by step would give. With 25 left and a
        // step of 10, three steps cover 30, so the walk goes on 5 into the next curve.
        const int64_t over = (left + step - 1) / step * step - left;
        passed = current;
        if (!StepOn())
            return;
        Move(static_cast<int>(over));
    }
}

// Draws the untravelled rest of the path as one plain stroke run and ends the walk. The last
// stroke is sent when `solid` is destroyed.
void CPathMover::StrokeRest(CDraw* draw, const SHAPE_LINE& line)
{
    if (done)
        return;
    CStrokeHelper solid(draw, &line);
    solid.AddCurve(&current);
    steps_.StrokeRest(&solid);
    done = true;
}

// ---------------------------------------------------------------------------
// Stroke and fill batches.

CStrokeHelper::CStrokeHelper(CDraw* draw, const SHAPE_LINE* line) : draw_(draw), render_(draw->renderer)
{
    reach_ = Reach(draw, std::abs(int64_t{line->thickness}));
    limit_ = MarkLimit(draw);
    // Only thickness, highlight, flags and fill are taken over from the line; the other style
    // fields keep what ShapeEmptyLine gives them.
    ShapeEmptyLine(&style_);
    style_.thickness = line->thickness;
    style_.highlight = line->highlight;
    style_.lineFlags = line->lineFlags;
    style_.fill = line->fill;
    if (render_)
        ++render_->paintDepth;
}

CStrokeHelper::~CStrokeHelper()
{
    Flush();
    if (render_)
        ++render_->paintDepth;
}

bool CStrokeHelper::Reaches(const CURVE& c) const
{
    SRECT b;
    CurveBounds(&c, &b);
    return RectTestIntersect(&b, &reach_);
}

// Appends the curve to the open stroke if it starts exactly where the last one ended, and
// otherwise begins a new stroke. marks_ counts strokes begun, not curves, and once it reaches
// limit_ every further curve is dropped.
void CStrokeHelper::AddCurve(const CURVE* c)
{
    if (marks_ >= limit_)
        return;
    if (!Reaches(*c)) {
        // Closing the stroke here makes the next curve within reach start a new one, so the
        // skipped stretch is not bridged.
        Flush();
        return;
    }
    // Without a renderer the points pile up in path_, so a long run is also cut once it has more
    // than kHelperPathPoints points.
    if (!started_ || c->anchor1 != last_ || (!render_ && path_.nPoints > kHelperPathPoints)) {
        Flush();
        started_ = true;
        ++marks_;
        if (render_) {
            SPOINT start = c->anchor1;
            render_->BeginStroke(&style_, &start, false);
        } else {
            PathAddPoint(&path_, &c->anchor1, 0, 0, 32);
        }
    }
    if (render_) {
        SPOINT control = c->control, anchor = c->anchor2;
        if (c->isLine)
            render_->AddStrokeLine(&anchor, false);
        else
            render_->AddStrokeCurve(&control, &anchor, false);
    } else {
        PathAddCurve(&path_, c, 32);
    }
    last_ = c->anchor2;
}

// Sends the open stroke, if there is one. Clearing started_ makes a second call do nothing and
// makes the next curve begin a new stroke.
void CStrokeHelper::Flush()
{
    if (!started_)
        return;
    started_ = false;
    if (render_) {
        render_->EndStroke(false);
    } else {
        if (path_.nPoints >= 2)
            draw_->DrawPath(&path_, &style_, nullptr);
        PathFlushTree(&path_);
        path_.nPoints = 0;
    }
}

CFillPathHelper::CFillPathHelper(CDraw* draw, const SHAPE_FILL* fill)
    : fill_(*fill), draw_(draw), render_(draw->renderer), reach_(Reach(draw, 0)), limit_(MarkLimit(draw))
{
    if (render_) {
        ++render_->paintDepth;
        // The fill is begun once here; DrawPath then adds its figures to it without beginning
        // another.
        SPOINT origin{0, 0};
        render_->BeginFill(&fill_, nullptr, &origin, 2);
    }
}

void CFillPathHelper::DrawPath(PATH* path, const MATRIX* matrix)
{
    if (!path || path->nPoints <= 2 || marks_ >= limit_)
        return;
    // Counted before the reach test, so figures out of view use up the limit too.
    ++marks_;
    MATRIX m;
    if (matrix)
        m = *matrix;
    else
        MatrixIdentity(&m);
    SRECT b;
    PathXBounds(path, &m, &b);
    if (!RectTestIntersect(&b, &reach_))
        return;
    if (render_) {
        PATH_STEPPER st;
        PathInitStepper(path, &st);
        CURVE c;
        bool first = true;
        while (PathStep(&st, &c)) {
            // The renderer gets points already placed by the matrix, whereas the path call further
            // down needs the matrix set on the drawing, with the state saved and restored around
            // it.
            CurveTransform(&c, &m);
            if (first) {
                render_->FillMoveTo(&c.anchor1);
                first = false;
            }
            if (c.isLine)
                render_->AddFillLine(&c.anchor2);
            else
                render_->AddFillCurve(&c.control, &c.anchor2);
        }
        return;
    }
    CDrawState state;
    draw_->Save(&state);
    draw_->Concat(&m);
    draw_->DrawPath(path, nullptr, &fill_);
    draw_->Restore(&state);
}

void CFillPathHelper::Flush()
{
    if (render_)
        ++render_->paintDepth;
}

// Builds a closed blob around the origin. The lobe points lie on a circle, are jiggled, and become
// the control points of curves that join at the midpoints between neighbours, which keeps the
// joints smooth. Four lobes start at 13, 103, 193 and 283 degrees and give 9 points: the start and
// two per lobe. With no lobes the path is a single point.
void PathMakeDot(PATH* path, Randomizer* random, int radius, int lobes, int jiggle)
{
    PathFree(path);
    if (lobes <= 0) {
        SPOINT origin{0, 0};
        PathAddPoint(path, &origin, 0, 0, 1);
        return;
    }
    std::vector<SPOINT> pts(static_cast<size_t>(lobes));
    const SPOINT centre{0, 0};
    for (int i = 0; i < lobes; ++i) {
        const SFIXED angle = static_cast<SFIXED>((13 << 16) + static_cast<int64_t>(360 << 16) * i / lobes);
        PointPolar(radius, angle, &centre, &pts[static_cast<size_t>(i)]);
        random->JigglePoint(&pts[static_cast<size_t>(i)], jiggle);
    }
    SPOINT start = Mid(pts.back(), pts.front());
    PathAddPoint(path, &start, 0, 0, 2 * lobes + 2);
    for (int i = 0; i < lobes; ++i) {
        const SPOINT& p = pts[static_cast<size_t>(i)];
        SPOINT end = i + 1 < lobes ? Mid(p, pts[static_cast<size_t>(i + 1)]) : start;
        PathAddPoint(path, &p, 1, 0, 0);
        PathAddPoint(path, &end, 0, 0, 0);
    }
}

// ---------------------------------------------------------------------------
// The curve index.

void CurveDivideAtY(const CURVE* c, int y, CURVE* first, CURVE* second)
{
    // Expects a curve monotone in y. A line is solved directly, or cut in the middle if it is
    // level; a curve is searched by halving steps.
    SFIXED t;
    const int64_t dy = int64_t{c->anchor2.y} - c->anchor1.y;
    if (c->isLine) {
        t = dy == 0 ? 0x8000 : static_cast<SFIXED>(std::clamp<int64_t>(((int64_t{y} - c->anchor1.y) << 16) / dy, 0, 0x10000));
    } else {
        t = 0x8000;
        SFIXED step = 0x4000;
        const bool down = dy >= 0;
        for (;;) {
            SPOINT p;
            CurveCalcPoint(c, t, &p);
            // Ends within 4 units of y, or when the step has shrunk to 16, after at most ten
            // moves.
            if (std::llabs(int64_t{p.y} - y) <= 4 || step < 18)
                break;
            if ((p.y < y) == down)
                t += step;
            else
                t -= step;
            step >>= 1;
        }
    }
    CURVE a, b;
    CurveDivide(c, t, &a, &b);
    // The search is only close, so both ends are set to y exactly. AddMonotone needs this: the
    // lower piece must start on the band boundary to be filed in the next band.
    a.anchor2.y = y;
    b.anchor1.y = y;
    auto clampControl = [](CURVE* k) {
        const SCOORD lo = std::min(k->anchor1.y, k->anchor2.y);
        const SCOORD hi = std::max(k->anchor1.y, k->anchor2.y);
        // Rounding in the division could leave the control outside its ends; the clamp keeps each
        // piece monotone in y.
        k->control.y = std::clamp(k->control.y, lo, hi);
        if (k->isLine)
            k->control = Mid(k->anchor1, k->anchor2);
    };
    clampControl(&a);
    clampControl(&b);
    *first = a;
    *second = b;
}

CCurveTree::CCurveTree(SHAPE_CONTOUR* contour, PATH* path, int grow, const SRECT* clip, const MATRIX* matrix)
{
    // The source's curves, in the tree's space.
    std::vector<CURVE> curves;
    if (contour) {
        auto addLoop = [&](SHAPE_CONTOUR* c) {
            SHAPE_EDGE_HALF* first = c->firstHalf;
            // The loop is bounded by the contour's own count of halves where it has one, so a ring
            // that does not close cannot run on past it.
            int32_t guard = c->nHalves > 0 ? c->nHalves : INT32_MAX;
            for (SHAPE_EDGE_HALF* h = first; h && guard-- > 0;) {
                CURVE k;
                HalfDirectedCurve(h, &k);
                CurveShift(&k, -shapeUnitShift);
                if (matrix)
                    CurveTransform(&k, matrix);
                curves.push_back(k);
                SHAPE_EDGE_HALF* p = HalfPartner(h);
                if (!p->vertex)
                    break;
                // The partner sits at the far end of the curve; the next half around that vertex,
                // wrapping to the first, continues the loop.
                h = p->next ? p->next : p->vertex->halves;
                if (h == first)
                    break;
            }
        };
        addLoop(contour);
        // Child contours go into the same index, so that crossing both outlines gives an even
        // count and their inside counts as outside.
        for (SHAPE_CONTOUR* k = contour->children; k; k = k->next)
            if (!(k->flags & SHAPE_CONTOUR::contourDegenerate))
                addLoop(k);
    } else if (path) {
        PATH_STEPPER st;
        PathInitStepper(path, &st);
        CURVE k;
        while (PathStep(&st, &k)) {
            if (matrix)
                CurveTransform(&k, matrix);
            curves.push_back(k);
        }
    }
    RectSetEmpty(&sourceBounds);
    for (const CURVE& k : curves) {
        SRECT b;
        CurveBounds(&k, &b);
        RectUnion(&sourceBounds, &b, &sourceBounds);
    }
    if (RectIsEmpty(&sourceBounds)) {
        RectSetEmpty(&bounds);
        return;
    }
    bounds = sourceBounds;
    // The clip narrows only `bounds`, which the queries test first. All curves are still indexed,
    // because leaving out those beyond the clip would upset the crossing counts.
    if (clip && !RectIntersect(&sourceBounds, clip, &bounds)) {
        RectSetEmpty(&bounds);
        return;
    }
    RectInset(-grow, &bounds);

    // Bands: a power of two at least c high; taller sources get taller
    // bands, so that every band index stays within the table.
    const int64_t height = int64_t{sourceBounds.ymax} - sourceBounds.ymin;
    const size_t n = curves.size();
    // With 50 curves and a height of 3200, c is 200 and the bands become 256 high, a shift of 8.
    int64_t c = height / (n < 100 ? 16 : n < 200 ? 24 : 36);
    c = std::clamp<int64_t>(c, 100, 20000);
    shift = 0;
    while ((int64_t{1} << shift) < c)
        ++shift;
    while (shift < 31 && (sourceBounds.ymax >> shift) - (sourceBounds.ymin >> shift) >= kBands)
        ++shift;
    firstBand = sourceBounds.ymin >> shift;
    lastBand = sourceBounds.ymax >> shift;
    for (const CURVE& k : curves)
        AddCurve(&k);
}

CCurveTree::~CCurveTree()
{
    for (Piece* b : blocks_)
        delete[] b;
}

// Clamps to the first and last band, so curves reaching above or below the source still search
// valid bands.
int CCurveTree::BandOf(SCOORD y) const
{
    return std::clamp((y >> shift) - firstBand, 0, lastBand - firstBand);
}

void CCurveTree::AddCurve(const CURVE* curve)
{
    if (lastBand < firstBand)
        return;
    CURVE c = *curve;
    const SCOORD lo = std::min(c.anchor1.y, c.anchor2.y);
    const SCOORD hi = std::max(c.anchor1.y, c.anchor2.y);
    if (c.isLine || (c.control.y >= lo && c.control.y <= hi)) {
        AddMonotone(c);
        return;
    }
    // The distances are taken in 64 bits: coordinates may lie near the
    // limits of the 32-bit range.
    if (c.control.y < lo && int64_t{lo} - c.control.y <= 2) {
        c.control.y = lo;
        AddMonotone(c);
        return;
    }
    if (c.control.y > hi && int64_t{c.control.y} - hi <= 2) {
        c.control.y = hi;
        AddMonotone(c);
        return;
    }
    // Divide at the y extreme.
    const double den = double(c.anchor1.y) - 2.0 * c.control.y + c.anchor2.y;
    // The parameter where the y slope is zero. Ends at y 0 with a control at y 100 give -100 /
    // -200 = 0.5.
    double t = den != 0 ? (double(c.anchor1.y) - c.control.y) / den : 0.5;
    t = std::clamp(t, 0.0, 1.0);
    CURVE a, b;
    CurveDivide(&c, static_cast<SFIXED>(std::lround(t * 65536)), &a, &b);
    const SCOORD ey = a.anchor2.y;
    // The tangent is level at the extreme, so each half's control takes that y, which makes both
    // halves monotone.
    a.control.y = ey;
    b.control.y = ey;
    AddMonotone(a);
    AddMonotone(b);
}

// Files a monotone curve as one piece per band. With a shift of 8 and firstBand 0, a curve from y
// 100 to 600 is cut at 256 and 512 and lands in bands 0, 1 and 2. A piece that only touches the
// boundary below stays in its own band.
void CCurveTree::AddMonotone(const CURVE& c0)
{
    CURVE c = c0;
    // Cut at every band boundary it crosses, from the top.
    const bool down = c.anchor2.y >= c.anchor1.y;
    for (int guard = 0; guard <= kBands; ++guard) {
        const SCOORD top = std::min(c.anchor1.y, c.anchor2.y);
        const SCOORD bottom = std::max(c.anchor1.y, c.anchor2.y);
        const int band = BandOf(top);
        const int64_t boundary = (int64_t{band + firstBand} + 1) << shift;
        if (band >= lastBand - firstBand || boundary >= bottom) {
            Insert(c);
            return;
        }
        CURVE first, second;
        CurveDivideAtY(&c, static_cast<SCOORD>(boundary), &first, &second);
        // The topmost piece is filed first in either direction; on a curve running upwards that is
        // the second part.
        if (down) {
            Insert(first);
            c = second;
        } else {
            Insert(second);
            c = first;
        }
    }
    Insert(c);
}

// Pieces live in blocks of 100 that never move, so the links between them stay valid until the
// destructor frees the blocks. Each band list runs from the largest xmax to the smallest, which
// lets searches stop at the first piece too far left: 40 goes between 50 and 30.
void CCurveTree::Insert(const CURVE& c)
{
    if (used_ == capacity_) {
        Piece* block = new Piece[100];
        blocks_.push_back(block);
        used_ = 0;
        capacity_ = 100;
    }
    Piece* p = &blocks_.back()[used_++];
    p->curve = c;
    Bounds(c, &p->bounds);
    Piece** at = &bands_[BandOf(p->bounds.ymin)];
    while (*at && (*at)->bounds.xmax > p->bounds.xmax)
        at = &(*at)->next;
    p->next = *at;
    *at = p;
}

// Counts the pieces to the right of the point within its band; an odd count means inside. Points
// within the grown bounds but outside the bands are outside, as no curve runs there.
bool CCurveTree::PointIn(const SPOINT* p) const
{
    if (RectIsEmpty(&bounds) || !RectPointIn(&bounds, p) || lastBand < firstBand)
        return false;
    const int band = (p->y >> shift) - firstBand;
    if (band < 0 || band > lastBand - firstBand)
        return false;
    int count = 0;
    for (const Piece* q = bands_[band]; q && q->bounds.xmax >= p->x; q = q->next) {
        const SCOORD top = std::min(q->curve.anchor1.y, q->curve.anchor2.y);
        const SCOORD bottom = std::max(q->curve.anchor1.y, q->curve.anchor2.y);
        // The lower end is left out, so a joint shared by two pieces counts once and level pieces
        // never count.
        if (p->y < top || p->y >= bottom)
            continue;
        // A piece wholly to the right is counted without solving for its x.
        if (q->bounds.xmin > p->x) {
            ++count;
            continue;
        }
        const double x = XAt(q->curve, TAtY(q->curve, p->y));
        if (x > p->x)
            ++count;
    }
    return (count & 1) != 0;
}

// Any intersection found with an indexed piece makes it a crossing. Without one the whole curve
// lies on one side, so testing its first anchor is enough.
int CCurveTree::CurveIn(const CURVE* curve) const
{
    SRECT cb;
    CurveBounds(curve, &cb);
    if (RectIsEmpty(&bounds) || !RectTestIntersect(&cb, &bounds))
        return kOutside;
    const int b0 = BandOf(cb.ymin), b1 = BandOf(cb.ymax);
    for (int b = b0; b <= b1; ++b) {
        for (const Piece* q = bands_[b]; q && q->bounds.xmax >= cb.xmin; q = q->next) {
            if (!RectTestIntersect(&q->bounds, &cb))
                continue;
            CURVE_SECT_LIST list{};
            if (CurveIntersectionPoints(curve, &q->curve, &list, 1) > 0)
                return kCrossing;
        }
    }
    return PointIn(&curve->anchor1) ? kInside : kOutside;
}

int CCurveTree::PathIn(PATH* path, const MATRIX* matrix) const
{
    if (!path || path->nPoints < 1)
        return kOutside;
    SRECT pb;
    MATRIX m;
    if (matrix)
        m = *matrix;
    else
        MatrixIdentity(&m);
    PathXBounds(path, &m, &pb);
    if (RectIsEmpty(&bounds) || !RectTestIntersect(&pb, &bounds))
        return kOutside;
    // A path of one point, such as PathMakeDot leaves for no lobes, has no curves to step through
    // and is tested as a point.
    if (path->nPoints == 1) {
        SPOINT p;
        MatrixTransformPoint(&m, &path->points[0].pt, &p);
        return PointIn(&p) ? kInside : kOutside;
    }
    bool anyIn = false, anyOut = false;
    PATH_STEPPER st;
    PathInitStepper(path, &st);
    CURVE c;
    while (PathStep(&st, &c)) {
        CurveTransform(&c, &m);
        const int r = CurveIn(&c);
        if (r == kCrossing)
            return kCrossing;
        (r == kInside ? anyIn : anyOut) = true;
        // Curves on both sides make the path a crossing even if no single curve was found to
        // intersect the outline.
        if (anyIn && anyOut)
            return kCrossing;
    }
    return anyIn ? kInside : kOutside;
}

void CCurveTree::StrokeClipped(const CURVE* curve, CStrokeHelper* helper) const
{
    Clip(*curve, helper, 0);
}

// Divides the curve at the first usable crossing and treats both parts the same way, in order, so
// the helper can join neighbouring inside parts into one stroke. A part with no usable crossing
// left, or at kClipDepth, is kept or dropped whole.
void CCurveTree::Clip(const CURVE& c, CStrokeHelper* helper, int depth) const
{
    if (helper->Full())
        return;
    SRECT cb;
    CurveBounds(&c, &cb);
    if (RectIsEmpty(&bounds) || !RectTestIntersect(&cb, &bounds))
        return;
    // Crossings are searched 256 times finer, where the coordinates allow.
    const bool fine = std::max({std::abs(int64_t{cb.xmin}), std::abs(int64_t{cb.xmax}), std::abs(int64_t{cb.ymin}),
                                std::abs(int64_t{cb.ymax})}) < (int64_t{1} << 22);
    if (depth < kClipDepth) {
        CURVE cs = c;
        // Coordinates below 2^22 stay below 2^30 after the shift and fit 32 bits. Scaling does not
        // alter the parameter, so t found on `cs` divides the unscaled `c`.
        if (fine)
            CurveShift(&cs, 8);
        const int b0 = BandOf(cb.ymin), b1 = BandOf(cb.ymax);
        for (int b = b0; b <= b1; ++b) {
            for (const Piece* q = bands_[b]; q && q->bounds.xmax >= cb.xmin; q = q->next) {
                if (!RectTestIntersect(&q->bounds, &cb))
                    continue;
                CURVE qs = q->curve;
                if (fine)
                    CurveShift(&qs, 8);
                CURVE_SECT_LIST list{};
                const int n = CurveIntersectionPoints(&cs, &qs, &list, 1);
                for (int i = 0; i < n; ++i) {
                    const SFIXED t = list.sect[i].t1;
                    if (t < 1 || t > 0xffff)
                        continue;
                    CURVE a, rest;
                    CurveDivide(&c, t, &a, &rest);
                    const bool firstBig = Span(a.anchor1.x, a.anchor2.x) > 4 || Span(a.anchor1.y, a.anchor2.y) >= 5;
                    const bool secondBig =
                        Span(rest.anchor1.x, rest.anchor2.x) > 4 || Span(rest.anchor1.y, rest.anchor2.y) > 4;
                    // Both parts must span more than 4 units in x or y between their ends.
                    // Otherwise the crossing is passed over and the next one tried, so a crossing
                    // right at an end does not split off slivers again and again.
                    if (firstBig && secondBig) {
                        Clip(a, helper, depth + 1);
                        Clip(rest, helper, depth + 1);
                        return;
                    }
                }
            }
        }
    }
    // The middle decides for the whole part, being less likely than the ends to lie on the outline
    // itself.
    SPOINT mid;
    CurveCalcPoint(&c, 0x8000, &mid);
    if (PointIn(&mid))
        helper->AddCurve(&c);
}
