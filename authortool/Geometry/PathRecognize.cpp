/*
 * Recognizes a drawn stroke as a triangle, oval, rectangle or arc, and builds the clean path for
 * the result. Templates are point lists in a square from -100 to 100, mapped onto the stroke's
 * bounds; TemplateCompare walks the stroke along one and returns the mean distance, and
 * PolyMatchTemplate keeps the better of the two directions. PolyFitTemplate and PolyFitArc choose
 * among the templates by that score, and their results feed PathMakeTemplate and PathMakeArc,
 * which also restore the direction in which the stroke was drawn.
 */
#include "Geometry/PathRecognize.h"

#include "Geometry/PathFit.h"

#include <algorithm>
#include <cstdlib>

// The order of the points in these tables matters: it defines direction 1, and in the open
// templates the first and last entries are the ends a stroke has to reach.
const int8_t circleTemplatePoints[24][2] = {
    {100, 0},   {97, 26},    {87, 50},    {71, 71},    {50, 87},    {26, 97},   {0, 100},   {-26, 97},
    {-50, 87},  {-71, 71},   {-87, 50},   {-97, 26},   {-100, 0},   {-97, -26}, {-87, -50}, {-71, -71},
    {-50, -87}, {-26, -97},  {0, -100},   {26, -97},   {50, -87},   {71, -71},  {87, -50},  {97, -26},
};
const int8_t isoTriangleTemplatePoints[3][2] = {{0, 100}, {-100, -100}, {100, -100}};
const int8_t rectTemplatePoints[4][2] = {{-100, 100}, {-100, -100}, {100, -100}, {100, 100}};
const int8_t arc180TemplatePoints[19][2] = {
    {100, -100}, {98, -65}, {94, -32}, {87, 0},   {77, 29},   {64, 53},   {50, 73},   {34, 88},   {17, 97},   {0, 100},
    {-17, 97},   {-34, 88}, {-50, 73}, {-64, 53}, {-77, 29}, {-87, 0},   {-94, -32}, {-98, -65}, {-100, -100},
};
const int8_t notArc180TemplatePoints[4][2] = {{100, -100}, {100, 100}, {-100, 100}, {-100, -100}};
const int8_t notArc180TemplatePoints2[3][2] = {{100, -100}, {0, 100}, {-100, -100}};
const int8_t arc90TemplatePoints[10][2] = {
    {100, -100}, {97, -65}, {88, -32}, {73, 0}, {53, 29}, {29, 53}, {0, 73}, {-32, 88}, {-65, 97}, {-100, 100},
};
const int8_t notArc90TemplatePoints[3][2] = {{100, -100}, {100, 100}, {-100, 100}};

namespace {

constexpr SFIXED deg90 = 90 << 16;
constexpr SFIXED deg180 = 180 << 16;
constexpr SFIXED deg360 = 360 << 16;
constexpr int32_t noLimit = 0x7FFFFFFF;

template <size_t N>
TEMPLATE MakeTemplate(const int8_t (&points)[N][2], bool closed, const MATRIX& map)
{
    TEMPLATE t;
    t.points = points;
    t.closed = closed ? 1 : 0;
    t.nPoints = static_cast<int32_t>(N);
    t.map = map;
    t.score = 0;
    t.direction = 0;
    return t;
}

// Closed templates wrap in both directions, so index -1 of 4 points is point 3. Open ones clamp,
// so a walk past an end keeps getting the end point and needs no bounds check.
SPOINT TemplatePoint(const TEMPLATE* t, int64_t i)
{
    const int64_t n = t->nPoints;
    if (t->closed) {
        i %= n;
        if (i < 0)
            i += n;
    } else {
        i = std::clamp<int64_t>(i, 0, n - 1);
    }
    SPOINT p{t->points[i][0], t->points[i][1]};
    MatrixTransformPoint(&t->map, &p, &p);
    return p;
}

int64_t Dist(const SPOINT& p, const SPOINT& a, const SPOINT& b)
{
    return PointNearestLine(&a, &b, &p);
}

bool StrokeBounds(const POLYGON* stroke, SRECT* r)
{
    RectSetEmpty(r);
    for (int32_t i = 0; i < stroke->nPoints; ++i)
        RectUnionPoint(&stroke->points[i], r);
    return !RectIsEmpty(r);
}

void MapOnto(const SRECT* target, MATRIX* m)
{
    // The fields of SRECT run xmin, xmax, ymin, ymax.
    const SRECT square{-100, 100, -100, 100};
    MatrixMap(&square, target, m);
}

void ReversePath(PATH* path)
{
    std::reverse(path->points, path->points + path->nPoints);
    // The index was built over the old order of the points, so it must not outlive the reversal.
    PathFlushTree(path);
}

// The smaller side is the size, so a long thin stroke gets no extra allowance from its length. A
// side of 0 selects the word's absolute allowance.
int32_t ToleranceOf(const SRECT& box, uint32_t word, int scale, int64_t& w, int64_t& h)
{
    w = int64_t{box.xmax} - box.xmin;
    h = int64_t{box.ymax} - box.ymin;
    return ErrorCalcFunc(word, scale, static_cast<int>(std::min<int64_t>(std::min(w, h), INT32_MAX)));
}

} // namespace

// Follows the stroke along the template from edge A-B, with B-C the next edge. `start` names an
// edge by its lower index in both directions: start 2 with step -1 begins at point 3 and heads for
// point 2. The result is the mean of all measured distances, or a failure code in the same
// integer, so callers tell success only by comparing with their limit.
int32_t TemplateCompare(TEMPLATE* t, const POLYGON* stroke, int start, int step, int limit)
{
    int64_t idx = int64_t{start} + (step == -1 ? 1 : 0);
    SPOINT A = TemplatePoint(t, idx), B = TemplatePoint(t, idx + step);
    int64_t cIdx = idx + 2 * int64_t{step};
    SPOINT C = TemplatePoint(t, cIdx);
    int64_t sum = 0, count = 0, worst = 0, advances = 0;
    if (stroke->nPoints <= 0)
        return templateTooFewSteps;
    SPOINT prev = stroke->points[0];
    for (int32_t i = 0; i < stroke->nPoints; ++i) {
        const SPOINT p = stroke->points[i];
        int64_t d = Dist(p, A, B);
        // Moves on while the next edge is nearer. Each corner passed is measured against the
        // stroke's last step, so a stroke that cuts a corner pays for it even when its own points
        // lie close to the edges.
        for (int64_t dc = Dist(p, B, C); dc < d; dc = Dist(p, B, C)) {
            const int64_t e = PointNearestLine(&prev, &p, &B);
            worst = std::max(worst, e);
            if (worst > limit)
                return templateCornerMissed;
            sum += e;
            ++count;
            d = dc;
            A = B;
            B = C;
            cIdx += step;
            C = TemplatePoint(t, cIdx);
            if (++advances > 2 * int64_t{t->nPoints})
                return templateTooManySteps;
        }
        worst = std::max(worst, d);
        if (worst > limit)
            return templateTooFar;
        sum += d;
        ++count;
        prev = p;
    }
    // A stroke that went round more than once has no meaningful closing gap, so the end test is
    // skipped.
    if (advances > t->nPoints)
        return static_cast<int32_t>(sum / count);
    if (advances < t->nPoints / 2)
        return templateTooFewSteps;
    const SPOINT last = stroke->points[stroke->nPoints - 1];
    int64_t extra;
    // A closed shape has to come back to its first point; an open one has to finish at the
    // template's far end, which is point 0 when walking backwards.
    if (t->closed) {
        extra = PointDistance(&stroke->points[0], &last);
    } else {
        const SPOINT end = TemplatePoint(t, step == 1 ? t->nPoints - 1 : 0);
        extra = PointDistance(&end, &last);
    }
    worst = std::max(worst, extra);
    if (worst > limit)
        return templateEndTooFar;
    sum += extra;
    ++count;
    return static_cast<int32_t>(sum / count);
}

// A closed template may be entered anywhere, so the walk starts at the edge nearest to the
// stroke's first point; an open one starts at either end. On a tie, including two equal failure
// codes, direction is -1.
int32_t PolyMatchTemplate(const POLYGON* stroke, TEMPLATE* t, int limit)
{
    int start = 0;
    int back;
    if (t->closed) {
        int64_t best = -1;
        const SPOINT first = stroke->nPoints > 0 ? stroke->points[0] : SPOINT{0, 0};
        for (int i = 0; i < t->nPoints; ++i) {
            const int64_t d = Dist(first, TemplatePoint(t, i), TemplatePoint(t, i + 1));
            if (best < 0 || d < best) {
                best = d;
                start = i;
            }
        }
        back = start;
    } else {
        back = t->nPoints - 2;
    }
    const int32_t forward = TemplateCompare(t, stroke, start, 1, limit);
    const int32_t backward = TemplateCompare(t, stroke, back, -1, limit);
    if (forward < backward) {
        t->score = forward;
        t->direction = 1;
    } else {
        t->score = backward;
        t->direction = -1;
    }
    return t->score;
}

// Estimates the rectangle meant by a wobbly outline. Each point counts towards its nearest side,
// and each side ends halfway between the outer box and the deepest point counted there: with the
// box at x = 0 and left-hand points reaching x = 6, xmin becomes 3.
void PolyRectSize(const POLYGON* stroke, SRECT* out)
{
    SRECT box;
    if (!StrokeBounds(stroke, &box)) {
        *out = box;
        return;
    }
    int64_t innerLeft = box.xmin, innerTop = box.ymin, innerRight = box.xmax, innerBottom = box.ymax;
    for (int32_t i = 0; i < stroke->nPoints; ++i) {
        const SPOINT p = stroke->points[i];
        const int64_t dl = int64_t{p.x} - box.xmin, dr = int64_t{box.xmax} - p.x;
        const int64_t dt = int64_t{p.y} - box.ymin, db = int64_t{box.ymax} - p.y;
        if (db < dl && db < dr && db < dt)
            innerBottom = std::min<int64_t>(innerBottom, p.y);
        else if (dr < dl && dr < dt)
            innerRight = std::min<int64_t>(innerRight, p.x);
        else if (dt < dl)
            innerTop = std::max<int64_t>(innerTop, p.y);
        else
            innerLeft = std::max<int64_t>(innerLeft, p.x);
    }
    out->xmin = static_cast<SCOORD>((box.xmin + innerLeft) >> 1);
    out->ymin = static_cast<SCOORD>((box.ymin + innerTop) >> 1);
    out->xmax = static_cast<SCOORD>((box.xmax + innerRight) >> 1);
    out->ymax = static_cast<SCOORD>((box.ymax + innerBottom) >> 1);
}

int PolyFitTemplate(const POLYGON* stroke, SRECT* out, uint32_t toleranceWord, int scale)
{
    if (!stroke || stroke->nPoints < 4)
        return templateNone;
    SRECT box;
    StrokeBounds(stroke, &box);
    int64_t w, h;
    const int32_t limit = ToleranceOf(box, toleranceWord, scale, w, h);
    // Sides may differ by a factor of 4 at most: 100 by 25 passes, 100 by 24 does not. A box with
    // one side of 0 is turned down here too.
    if (limit == 0 || w > 4 * h || h > 4 * w)
        return templateNone;
    MATRIX boxMap, rectMap;
    MapOnto(&box, &boxMap);
    SRECT rect;
    PolyRectSize(stroke, &rect);
    MapOnto(&rect, &rectMap);
    TEMPLATE circle = MakeTemplate(circleTemplatePoints, true, boxMap);
    TEMPLATE triangle = MakeTemplate(isoTriangleTemplatePoints, true, boxMap);
    // Only the rectangle uses the averaged bounds; the circle and the triangle are fitted to the
    // outer box.
    TEMPLATE rectangle = MakeTemplate(rectTemplatePoints, true, rectMap);
    const int32_t sc = PolyMatchTemplate(stroke, &circle, limit);
    const int32_t st = PolyMatchTemplate(stroke, &triangle, limit);
    const int32_t sr = PolyMatchTemplate(stroke, &rectangle, limit);
    int kind;
    const TEMPLATE* winner;
    // The comparisons are strict, so a rectangle that ties for the best score loses to the other
    // shape, and an oval loses a tie to the triangle. `out` is written only when a shape is found.
    if (sr < limit && sr < sc && sr < st) {
        *out = rect;
        kind = templateRect;
        winner = &rectangle;
    } else if (sc < limit && sc < st) {
        *out = box;
        kind = templateOval;
        winner = &circle;
    } else if (st < limit) {
        *out = box;
        kind = templateTriangle;
        winner = &triangle;
    } else {
        return templateNone;
    }
    return winner->direction == -1 ? kind + templateReversed : kind;
}

int PathMakeTemplate(PATH* path, int kind, const SRECT* r)
{
    // The low four bits hold the shape and templateReversed is tested apart from them. An unknown
    // shape leaves the path as it was.
    switch (kind & 0xF) {
    case templateTriangle: {
        PathFree(path);
        SPOINT bottom, topLeft{r->xmin, r->ymin}, topRight{r->xmax, r->ymin};
        RectGetPoint(r, 4, &bottom);   // the middle of the bottom side (ymax)
        // Same order as the triangle template, so a stroke matched in direction 1 needs no
        // reversal. The first point is repeated to close the outline.
        for (const SPOINT& p : {bottom, topLeft, topRight, bottom})
            PathAddPoint(path, &p, 0, 0, 0);
        break;
    }
    case templateOval:
        PathMakeCircle(path, r);
        break;
    case templateRect:
        PathMakeRect(path, r);
        break;
    default:
        return 0;
    }
    if (kind & templateReversed)
        ReversePath(path);
    return 0;
}

int8_t PolyFitArc(const POLYGON* stroke, ARC_SPEC* spec, uint32_t toleranceWord, int scale)
{
    if (!stroke || stroke->nPoints < 4)
        return 0;
    SRECT box;
    StrokeBounds(stroke, &box);
    int64_t w, h;
    const int32_t limit = ToleranceOf(box, toleranceWord, scale, w, h);
    if (limit == 0 || w > 2 * h || h > 2 * w)
        return 0;
    const SPOINT first = stroke->points[0], last = stroke->points[stroke->nPoints - 1];
    // A stroke that stays within the limit of its own chord is a line, not an arc.
    bool straight = true;
    for (int32_t i = 0; i + 1 < stroke->nPoints && straight; ++i)
        straight = PointNearestLine(&first, &last, &stroke->points[i]) <= limit;
    if (straight)
        return 0;

    MATRIX map;
    MapOnto(&box, &map);
    // best is both the score to beat and the limit passed on, so later candidates give up as soon
    // as one distance exceeds it.
    int32_t best = limit;
    int32_t bestDirection = 0;
    for (int j = 0; j < 4; ++j) {
        TEMPLATE half = MakeTemplate(arc180TemplatePoints, false, map);
        int32_t s = PolyMatchTemplate(stroke, &half, best);
        if (s < best) {
            // The arc must also fit better than a squared and a pointed shape with the same ends;
            // otherwise a boxy or angular stroke would pass as round. These rivals run without a
            // distance limit so that their mean can be compared.
            TEMPLATE squared = MakeTemplate(notArc180TemplatePoints, false, map);
            TEMPLATE pointed = MakeTemplate(notArc180TemplatePoints2, false, map);
            const int32_t s2 = PolyMatchTemplate(stroke, &squared, noLimit);
            const int32_t s3 = PolyMatchTemplate(stroke, &pointed, noLimit);
            if (s < s2 && s < s3) {
                spec->startAngle = j * deg90;
                spec->sweep = deg180;
                // The height of the arch: the box's h when it stands upright or upside down, its w
                // when it lies on its side. Quarter arcs leave size unset, and PathMakeArc reads
                // it only for half arcs.
                spec->size = static_cast<int32_t>(j % 2 == 0 ? h : w);
                best = s;
                bestDirection = half.direction;
            }
        }
        TEMPLATE quarter = MakeTemplate(arc90TemplatePoints, false, map);
        s = PolyMatchTemplate(stroke, &quarter, best);
        if (s < best) {
            TEMPLATE squared = MakeTemplate(notArc90TemplatePoints, false, map);
            if (s < PolyMatchTemplate(stroke, &squared, noLimit)) {
                spec->startAngle = j * deg90;
                spec->sweep = deg90;
                best = s;
                bestDirection = quarter.direction;
            }
        }
        MATRIX rotate;
        MatrixIdentity(&rotate);
        MatrixRotate(&rotate, deg90);
        // Turns the templates by another quarter for the next j, in step with the start angle j *
        // 90.
        MatrixConcat(&rotate, &map, &map);
    }
    // start and end follow the template's direction, not the pen's. A stroke drawn from A to B
    // against the template is stored as B to A with reversed set, and PathMakeArc flips the
    // finished path back to A to B. These fields are written even when the result is 0.
    if (bestDirection == 1) {
        spec->start = first;
        spec->end = last;
        spec->reversed = 0;
    } else {
        spec->start = last;
        spec->end = first;
        spec->reversed = 1;
    }
    return best < limit ? 1 : 0;
}

int PathMakeArc(PATH* path, const ARC_SPEC* spec)
{
    PathFree(path);
    const SPOINT start = spec->start, end = spec->end;
    if (spec->sweep == deg90) {
        SPOINT centre;
        int64_t ax, ay;
        if (spec->startAngle == 0 || spec->startAngle == deg180) {
            // The centre shares one coordinate with each end. For start (40, 10) and end (10, 30)
            // it is (10, 10), the half axes are 30 and 20, and the box runs from -20 to 40 in x
            // and from -10 to 30 in y.
            centre = SPOINT{end.x, start.y};
            ax = std::llabs(int64_t{start.x} - end.x);
            ay = std::llabs(int64_t{end.y} - start.y);
        } else {
            centre = SPOINT{start.x, end.y};
            ax = std::llabs(int64_t{end.x} - start.x);
            ay = std::llabs(int64_t{start.y} - end.y);
        }
        auto clamp = [](int64_t v) { return static_cast<SCOORD>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        SRECT box{clamp(centre.x - ax), clamp(centre.x + ax), clamp(centre.y - ay), clamp(centre.y + ay)};
        PathAppendArc(path, &box, spec->startAngle, deg90);
    } else if (spec->sweep == deg180) {
        SRECT box;
        RectSetPoint2(&start, &end, &box);
        SPOINT mid;
        PathMidpoint(&start, &end, &mid);
        auto clamp = [](int64_t v) { return static_cast<SCOORD>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        if (spec->startAngle == 0 || spec->startAngle == deg180) {
            // size is a half axis here, so the box is twice the arch's height: ends at y = 50 and
            // 54 with size 30 give 22 to 82. The other axis spans the two ends.
            box.ymin = clamp(int64_t{mid.y} - spec->size);
            box.ymax = clamp(int64_t{mid.y} + spec->size);
        } else {
            box.xmin = clamp(int64_t{mid.x} - spec->size);
            box.xmax = clamp(int64_t{mid.x} + spec->size);
        }
        SPOINT centre;
        RectGetPoint(&box, 8, &centre);
        // The ends need not be level, so the sweep comes from their real angles rather than a
        // fixed 180 degrees. From 270 to 90 the difference is -180, which becomes 180.
        const SFIXED a0 = PointAngle(&start, &centre);
        SFIXED sweep = PointAngle(&end, &centre) - a0;
        if (sweep < 0)
            sweep += deg360;
        PathAppendArc(path, &box, a0, sweep);
    } else {
        return -1;
    }
    if (path->nPoints > 0) {
        // Puts the ends exactly on the stroke's ends, whatever the arc's rounding gave. This has
        // to come before the reversal, while the points still run from start to end.
        path->points[0].pt = start;
        path->points[path->nPoints - 1].pt = end;
    }
    if (spec->reversed)
        ReversePath(path);
    return 0;
}
