/*
 * Turns a glyph outline made of pen commands into segments scaled and centred in the unit square,
 * then answers signed distance and inside queries on it. PrepareInternPath builds everything in a
 * fixed order: segments and contour ends, then the box tree over the segments, then sections and
 * corners. DistFrom2DPath searches the tree for the nearest point and takes its sign from
 * InternPathInside, while DistFrom2DPathSection measures one section only and takes the sign from
 * the side of the curve. Queries write to the path as well: crossing rows are cached on first use
 * and the tree nodes hold the search queue, so two queries must not run on one path at the same
 * time.
 */
#include "Dodidov/source/ADFInternPath.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>

namespace {

// Path coordinates beyond this many twips are not a glyph (the em of the
// 1024-point outline is 20480).
constexpr double kMaxPathCoordinate = 16777216.0;
// Section ids stay below the generator's cell markers.
constexpr uint32_t kMaxSectionId = 0xFFF8;

// Joins are tested with the backward tangent of one segment against the forward tangent of the
// next, so a straight join gives -1 and a sharper turn gives a larger cosine.
constexpr double kCornerCos = -0.9980267284283844;    // a turn of more than 3.6 degrees
constexpr double kSectionTurnCos = 0.7071067811389274;  // a section turning by more than 135 degrees

// Positive when v lies counterclockwise from u with y pointing up. The side tests and corner kinds
// below depend on this sign.
double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// The forward tangent at a segment's start and the backward one at its end;
// a curve whose control point sits on an end point falls back to its chord.
void StartTangent(const InternPathElm& s, double& x, double& y)
{
    x = s.a[0];
    y = s.a[1];
    if (x == 0 && y == 0) {
        x = double(s.x1) - s.x0;
        y = double(s.y1) - s.y0;
    }
}

void EndBackTangent(const InternPathElm& s, double& x, double& y)
{
    x = s.b[0];
    y = s.b[1];
    if (x == 0 && y == 0) {
        x = double(s.x0) - s.x1;
        y = double(s.y0) - s.y1;
    }
}

// Cosine of the angle between two vectors of any length. The negated comparison also catches a NaN
// length, so a join without a usable direction never becomes a corner.
double Cos(double ux, double uy, double vx, double vy)
{
    const double n = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    if (!(n > 0))
        return -1;  // no direction: treat the join as straight
    return (ux * vx + uy * vy) / n;
}

// One hit of a horizontal line on the path: direction is 1 where the segment rises and -1 where it
// falls, so summing directions from the left gives the winding number. The segment index lets
// BuildSections tell which contour was hit.
struct Crossing {
    float x;
    int8_t direction;
    uint32_t segment;
};

// The crossings of the horizontal line y with every segment, sorted by x. A
// line counts its lower end and not its upper one, so a vertex on the line
// is counted once; horizontal lines never cross.
void RowCrossings(const InternPath& path, float y, std::vector<Crossing>& out)
{
    out.clear();
    for (uint32_t i = 0; i < path.segmentCount; ++i) {
        const InternPathElm& s = path.segments[i];
        if (y < s.yMin || y > s.yMax)
            continue;
        if (s.type == 0) {
            // Both ends on the same side, with "on the line" counted as below, means no crossing.
            // For y = 0.5 a segment from 0.5 to 0.8 counts and one from 0.2 to 0.5 does not, so a
            // contour rising through that vertex adds 1 and not 2.
            if (s.y0 == s.y1 || (s.y0 <= y) == (s.y1 <= y))
                continue;
            const double t = (double(y) - s.y0) / (double(s.y1) - s.y0);
            out.push_back({float(s.x0 + t * (double(s.x1) - s.x0)), int8_t(s.y1 > s.y0 ? 1 : -1), i});
            continue;
        }
        // y(t) = y0 + 2t a.y + t^2 c.y
        const double coeffs[3] = {double(s.y0) - y, 2 * s.a[1], s.c[1]};
        double roots[2];
        const int n = ADFGetRealQuadraticRoots(coeffs, roots);
        for (int k = 0; k < n; ++k) {
            const double t = roots[k];
            // The range is half open so that a join at t = 1 is left to the next segment, where it
            // is t = 0.
            if (!(t >= 0 && t < 1))
                continue;
            const double dy = 2 * s.a[1] + 2 * t * s.c[1];
            // A zero slope means the curve only touches the line there and does not pass through
            // it, so the winding does not change.
            if (dy == 0)
                continue;
            const double x = s.x0 + 2 * t * s.a[0] + t * t * s.c[0];
            out.push_back({float(x), int8_t(dy > 0 ? 1 : -1), i});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
}

// Copies crossings into the row cache, in the sorted order that InternPathInside relies on. A row
// with no crossings is still marked known, so it is not computed again; a row number out of range
// is ignored.
void StoreRow(InternPath& path, long row, const std::vector<Crossing>& crossings)
{
    if (row < 0 || row >= long(path.rows.size()))
        return;
    InternPath::Row& r = path.rows[size_t(row)];
    r.known = true;
    r.xs.resize(crossings.size());
    r.directions.resize(crossings.size());
    for (size_t i = 0; i < crossings.size(); ++i) {
        r.xs[i] = crossings[i].x;
        r.directions[i] = crossings[i].direction;
    }
}

// The sample row whose crossing cache serves height y: only a y that is the
// row's own height shares the row's crossings; -1 for any other.
long RowOf(const InternPath& path, float y)
{
    if (path.gridSize < 2)
        return -1;
    // With gridSize 5 the rows stand at 0, 0.25, 0.5, 0.75 and 1. For y = 0.5 this gives row 2,
    // and 2 / 4 equals y, so the cache applies; y = 0.6 also floors to row 2 but fails the
    // comparison below and returns -1.
    const double r = std::floor(double(path.gridSize - 1) * y);
    if (!(r >= 0 && r < double(path.rows.size())))
        return -1;
    if (float(r / double(path.gridSize - 1)) != y)
        return -1;
    return long(r);
}

// The limit also keeps the later float arithmetic far from overflow. NaN and infinity are refused
// by the first test.
bool Finite(float v) { return std::isfinite(v) && std::fabs(double(v)) <= kMaxPathCoordinate; }

void UnionBox(InternBoxNode& into, const InternBoxNode& box)
{
    into.xMin = std::min(into.xMin, box.xMin);
    into.yMin = std::min(into.yMin, box.yMin);
    into.xMax = std::max(into.xMax, box.xMax);
    into.yMax = std::max(into.yMax, box.yMax);
}

// Squared distance from a point to a box, 0 inside it. It never exceeds the squared distance to
// anything the box contains, which is what lets the search skip whole boxes.
float BoxDistance2(const InternBoxNode& n, float x, float y)
{
    const float dx = x < n.xMin ? n.xMin - x : x > n.xMax ? x - n.xMax : 0.f;
    const float dy = y < n.yMin ? n.yMin - y : y > n.yMax ? y - n.yMax : 0.f;
    return dx * dx + dy * dy;
}

float SegmentBoxDistance2(const InternPathElm& s, float x, float y)
{
    const float dx = x < s.xMin ? s.xMin - x : x > s.xMax ? x - s.xMax : 0.f;
    const float dy = y < s.yMin ? s.yMin - y : y > s.yMax ? y - s.yMax : 0.f;
    return dx * dx + dy * dy;
}

// Clusters the root's children (two passes at most) so that the root's
// fan-out stays near 6.
void BuildHierarchy(InternPath& path)
{
    const uint32_t n = path.segmentCount;
    // Each merge shortens the root's child list by one and adds at most one group, so leaves,
    // groups and the root fit in this reservation and the array does not move while the tree is
    // built.
    path.nodes.reserve(3 * size_t(n) + 1);
    path.nodes.resize(1);
    InternBoxNode& root0 = path.nodes[0];
    root0.isGroup = 1;
    double extent = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const InternPathElm& s = path.segments[i];
        InternBoxNode leaf;
        leaf.xMin = s.xMin;
        leaf.yMin = s.yMin;
        leaf.xMax = s.xMax;
        leaf.yMax = s.yMax;
        leaf.segment = int32_t(i);
        // Each leaf is put at the head of the root's list, so the children end up in reverse
        // segment order. Leaf i is node i + 1, because node 0 is the root.
        leaf.nextSibling = path.nodes[0].firstChild;
        path.nodes.push_back(leaf);
        InternBoxNode& root = path.nodes[0];
        root.firstChild = int32_t(path.nodes.size() - 1);
        if (i == 0) {
            root.xMin = leaf.xMin;
            root.yMin = leaf.yMin;
            root.xMax = leaf.xMax;
            root.yMax = leaf.yMax;
        } else {
            UnionBox(root, leaf);
        }
        extent += double(s.xMax) - s.xMin + double(s.yMax) - s.yMin;
    }
    auto childCount = [&] {
        size_t count = 0;
        for (int32_t c = path.nodes[0].firstChild; c >= 0; c = path.nodes[size_t(c)].nextSibling)
            ++count;
        return count;
    };
    // Walks the links themselves rather than the nodes, so the first child needs no special case.
    // The node's own link is cleared last, after its successor has been handed to the predecessor.
    auto removeFromRoot = [&](int32_t node) {
        int32_t* link = &path.nodes[0].firstChild;
        while (*link >= 0 && *link != node)
            link = &path.nodes[size_t(*link)].nextSibling;
        if (*link == node)
            *link = path.nodes[size_t(node)].nextSibling;
        path.nodes[size_t(node)].nextSibling = -1;
    };
    auto inRoot = [&](int32_t node) {
        for (int32_t c = path.nodes[0].firstChild; c >= 0; c = path.nodes[size_t(c)].nextSibling)
            if (c == node)
                return true;
        return false;
    };
    // With six segments or fewer the root keeps the leaves directly; grouping would add box tests
    // without saving much.
    if (n <= 6)
        return;
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2 && childCount() <= 6)
            break;
        // The limit is a third of the mean width plus height of a segment box, doubled in the
        // second pass, and it is compared with squared centre distances. With a mean of 0.03 the
        // first pass joins centres closer than 0.1, since 0.1 squared is 0.01.
        const double threshold = pass * extent / (3.0 * n);
        // The children are listed beforehand because the loop relinks them. Groups made during a
        // pass can still be chosen as partners in it, but are visited themselves only in the next
        // pass.
        std::vector<int32_t> visit;
        for (int32_t c = path.nodes[0].firstChild; c >= 0; c = path.nodes[size_t(c)].nextSibling)
            visit.push_back(c);
        for (int32_t v : visit) {
            // An earlier step may already have moved this node into a group.
            if (!inRoot(v))
                continue;
            const InternBoxNode& vn = path.nodes[size_t(v)];
            const double vx = (double(vn.xMin) + vn.xMax) / 2, vy = (double(vn.yMin) + vn.yMax) / 2;
            int32_t partner = -1;
            double best = threshold;
            for (int32_t c = path.nodes[0].firstChild; c >= 0; c = path.nodes[size_t(c)].nextSibling) {
                if (c == v)
                    continue;
                const InternBoxNode& cn = path.nodes[size_t(c)];
                const double dx = (double(cn.xMin) + cn.xMax) / 2 - vx, dy = (double(cn.yMin) + cn.yMax) / 2 - vy;
                const double d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    partner = c;
                }
            }
            if (partner < 0)
                continue;
            removeFromRoot(v);
            // A partner that is a group takes the node in and grows its box. Otherwise both leave
            // the root and a new group takes their place, so every box still encloses everything
            // below it.
            if (path.nodes[size_t(partner)].isGroup) {
                InternBoxNode& p = path.nodes[size_t(partner)];
                path.nodes[size_t(v)].nextSibling = p.firstChild;
                p.firstChild = v;
                UnionBox(p, path.nodes[size_t(v)]);
            } else {
                removeFromRoot(partner);
                InternBoxNode group;
                group.isGroup = 1;
                group.xMin = path.nodes[size_t(v)].xMin;
                group.yMin = path.nodes[size_t(v)].yMin;
                group.xMax = path.nodes[size_t(v)].xMax;
                group.yMax = path.nodes[size_t(v)].yMax;
                UnionBox(group, path.nodes[size_t(partner)]);
                group.firstChild = v;
                path.nodes[size_t(v)].nextSibling = partner;
                path.nodes[size_t(partner)].nextSibling = -1;
                group.nextSibling = path.nodes[0].firstChild;
                path.nodes.push_back(group);
                path.nodes[0].firstChild = int32_t(path.nodes.size() - 1);
            }
        }
    }
}

// Splits every contour into sections at corners, and marks the contours
// whose filled side lies to the left of their direction.
bool BuildSections(InternPath& path)
{
    // Sections get even ids and the corner after section n gets n + 1, so one number names either
    // and corners[n / 2] holds the join that ends section n. Ids run on from contour to contour.
    uint32_t nextSection = 0;
    uint32_t first = 0;
    std::vector<Crossing> crossings;
    for (uint32_t end : path.contourEnds) {
        const uint32_t last = end;
        // Probe row: the coarsest dyadic value within the contour's height.
        float low = path.segments[first].yMin, high = path.segments[first].yMax;
        for (uint32_t i = first; i <= last; ++i) {
            low = std::min(low, path.segments[i].yMin);
            high = std::max(high, path.segments[i].yMax);
        }
        bool reversed = false;
        if (high > low) {
            // Bisects from 0.5 until the value falls inside the contour's height. For a contour
            // from 0.6 to 0.7 it tries 0.5, 0.75 and then 0.625. A contour too flat to be hit
            // before the step drops under 1/65536 stays unreversed.
            double value = 0.5, step = 0.5;
            bool found = false;
            while (true) {
                if (value >= low && value <= high) {
                    found = true;
                    break;
                }
                step /= 2;
                if (step < 1.0 / 65536)
                    break;
                value += value < low ? step : -step;
            }
            if (found) {
                RowCrossings(path, float(value), crossings);
                const long row = RowOf(path, float(value));
                // The probe covers the whole path, so when it falls on a sample row the result is
                // kept for later inside tests.
                if (row >= 0 && !path.rows[size_t(row)].known)
                    StoreRow(path, row, crossings);
                // Crossings are sorted by x, so the first one belonging to this contour is its
                // leftmost on the probe row.
                const Crossing* own = nullptr;
                for (const Crossing& c : crossings)
                    if (c.segment >= first && c.segment <= last) {
                        own = &c;
                        break;
                    }
                if (own) {
                    int sum = 0;
                    for (const Crossing& c : crossings)
                        if (c.x < own->x)
                            sum += c.direction;
                    // The sum is the winding just left of the contour. At 0 the contour borders
                    // the outside: an edge going up there has the fill on its right, one going
                    // down has it on its left and is reversed. A hole inside a falling outer edge
                    // sees -1 and is reversed too, whereas a hole inside a rising one sees 1 and
                    // is not.
                    reversed = sum < 0 || (sum == 0 && own->direction < 0);
                }
            }
        }
        // Sections and corners.
        const uint32_t firstSection = nextSection;
        uint32_t section = firstSection;
        uint32_t sectionFirst = first;
        uint32_t highest = firstSection;
        for (uint32_t i = first; i <= last; ++i) {
            InternPathElm& s = path.segments[i];
            const bool isLast = i == last;
            // The last segment is joined to the contour's first one, so the closing join is tested
            // like the others.
            InternPathElm& next = path.segments[isLast ? first : i + 1];
            s.sectionId = section;
            s.reversed = reversed ? 1 : 0;
            // The section number wraps back to the first one at the end of the contour, so the
            // highest one used is tracked separately to number the next contour.
            highest = std::max(highest, section);
            // A path with too many sections is refused as a whole; PrepareInternPath then deletes
            // it and returns null.
            if (section > kMaxSectionId)
                return false;
            if (path.corners.size() <= section / 2)
                path.corners.resize(section / 2 + 1);
            double ex, ey, sx, sy;
            EndBackTangent(s, ex, ey);
            StartTangent(next, sx, sy);
            const uint32_t following = isLast ? firstSection : section + 2;
            InternCorner& corner = path.corners[section / 2];
            if (Cos(ex, ey, sx, sy) > kCornerCos) {
                const double el = std::sqrt(ex * ex + ey * ey), sl = std::sqrt(sx * sx + sy * sy);
                const float e[2] = {float(ex / el), float(ey / el)};
                const float f[2] = {float(sx / sl), float(sy / sl)};
                corner.x = s.x1;
                corner.y = s.y1;
                // Swapping sections and directions for a reversed contour describes the corner as
                // if the fill lay on the right, so consumers need not know the drawing direction.
                corner.sectionA = int16_t(reversed ? following : section);
                corner.sectionB = int16_t(reversed ? section : following);
                const float* dirA = reversed ? f : e;
                const float* dirB = reversed ? e : f;
                corner.dirA[0] = dirA[0];
                corner.dirA[1] = dirA[1];
                corner.dirB[0] = dirB[0];
                corner.dirB[1] = dirB[1];
                // Kind 2 is a corner whose filled angle is under 180 degrees, kind 1 one whose
                // filled angle is over it. Going up and then right with the fill on the right
                // gives dirA (0, -1) and dirB (1, 0); their cross product is -1, hence kind 2.
                corner.kind = Cross(corner.dirB[0], corner.dirB[1], corner.dirA[0], corner.dirA[1]) > 0 ? 1 : 2;
                // Both segments meeting here carry the corner's odd id at the shared end, so a
                // nearest point on that end reports the corner and not a section.
                s.endId = section + 1;
                next.startId = section + 1;
                section = following;
                sectionFirst = isLast ? first : i + 1;
                continue;
            }
            double nbx, nby, fsx, fsy;
            EndBackTangent(next, nbx, nby);
            StartTangent(path.segments[sectionFirst], fsx, fsy);
            // Looks one segment ahead and breaks before the turn gets too large. For a circle of
            // quarter arcs, the section starts at 0 degrees and the next arc ends at 180; its
            // backward tangent points to 0 again, the cosine is 1, and the section ends after a
            // single quarter.
            if (isLast || Cos(nbx, nby, fsx, fsy) > kSectionTurnCos) {
                // This join is smooth, so the entry holds only the position; each segment keeps
                // its own section's id at the shared end.
                corner = InternCorner{};
                corner.x = s.x1;
                corner.y = s.y1;
                s.endId = section;
                next.startId = following;
                section = following;
                sectionFirst = isLast ? first : i + 1;
            } else {
                s.endId = section;
                next.startId = section;
            }
        }
        nextSection = highest + 2;
        first = last + 1;
    }
    return true;
}

}  // namespace

// Builds the measuring form of an outline, which the caller releases with DestroyInternPath.
// Returns null for a missing or empty path, a coordinate that is not finite or is too large, an
// inverted box, no segment of any length, too many sections or no memory. No closing segment is
// added, so each contour must return to its own start.
InternPath* PrepareInternPath(const ADFPath* source, uint32_t gridSize)
{
    if (!source || !source->cmds || source->cmdCount == 0)
        return nullptr;
    if (!Finite(source->xMin) || !Finite(source->yMin) || !Finite(source->xMax) || !Finite(source->yMax) ||
        source->xMax < source->xMin || source->yMax < source->yMin)
        return nullptr;
    const ADFPenCmd* cmds = source->cmds;
    // 1. Count the segments; refuse coordinates that are no glyph's.
    uint32_t count = 0;
    float px = 0, py = 0;
    for (uint32_t i = 0; i < source->cmdCount; ++i) {
        const ADFPenCmd& c = cmds[i];
        if (!Finite(c.x) || !Finite(c.y) || (c.op == ADFPenCmd::kCurveTo && (!Finite(c.cx) || !Finite(c.cy))))
            return nullptr;
        // Counts by the same rule as the conversion further down: a command ending where the
        // previous one ended gives no segment, even if it is a curve.
        if (c.op != ADFPenCmd::kMoveTo && (c.x != px || c.y != py))
            ++count;
        px = c.x;
        py = c.y;
    }
    if (count == 0)
        return nullptr;
    InternPath* path = new (std::nothrow) InternPath;
    if (!path)
        return nullptr;
    try {
        // 2. Scale and centre.
        const double width = double(source->xMax) - source->xMin, height = double(source->yMax) - source->yMin;
        const double larger = std::max(width, height);
        // The larger side fills 1 / 1.4 of the unit square and the rest is margin. A box 1000 wide
        // and 500 high is divided by 1400, so x runs from about 0.143 to 0.857 and y from about
        // 0.321 to 0.679.
        const double g = 1.4 * larger;
        const double scale = larger > 0 ? 1.0 / g : 1.0 / 1.4;
        path->scale = float(scale);
        path->offsetX = float(((g - width) / 2 - source->xMin) * scale);
        path->offsetY = float(((g - height) / 2 - source->yMin) * scale);
        path->emScaled = float(double(source->emSize) * scale);
        path->gridSize = gridSize;
        path->rows.resize(gridSize);
        auto mapX = [&](float x) { return float(double(x) * path->scale + path->offsetX); };
        auto mapY = [&](float y) {
            const double v = double(y) * path->scale + path->offsetY;
            // Heights are cut to multiples of 1/65536 and then moved up by less than one such
            // step. For heights within the unit square, an end point therefore never lies exactly
            // on a probe row of BuildSections.
            return float(std::trunc(v * 65536.0) / 65536.0 + 0.00001);
        };
        // Control points are not passed through by the curve in general, so their height needs no
        // snapping.
        auto mapControlY = [&](float y) { return float(double(y) * path->scale + path->offsetY); };
        // 3. Segments and contours.
        path->segments.reserve(count);
        path->contourEnds.reserve(source->cmdCount);
        float lastX = 0, lastY = 0;         // path coordinates
        float mx = mapX(0), my = mapY(0);  // the same, mapped
        bool contourHasSegments = false;
        for (uint32_t i = 0; i < source->cmdCount; ++i) {
            const ADFPenCmd& c = cmds[i];
            if (c.op == ADFPenCmd::kMoveTo) {
                if (contourHasSegments)
                    path->contourEnds.push_back(uint32_t(path->segments.size() - 1));
                contourHasSegments = false;
                lastX = c.x;
                lastY = c.y;
                mx = mapX(c.x);
                my = mapY(c.y);
                continue;
            }
            if (c.x == lastX && c.y == lastY)
                continue;
            InternPathElm s;
            // The start reuses the mapped end of the previous segment, so neighbours share
            // identical coordinates and no gap can open at a join.
            s.x0 = mx;
            s.y0 = my;
            s.x1 = mapX(c.x);
            s.y1 = mapY(c.y);
            if (c.op == ADFPenCmd::kCurveTo) {
                const double cx = mapX(c.cx), cy = mapControlY(c.cy);
                s.type = 1;
                // The curve is p0 + 2t a + t^2 c, where a and b run from the start and the end to
                // the control point and c = p0 - 2 control + p1.
                s.a[0] = cx - s.x0;
                s.a[1] = cy - s.y0;
                s.b[0] = cx - s.x1;
                s.b[1] = cy - s.y1;
                s.c[0] = -s.a[0] - s.b[0];
                s.c[1] = -s.a[1] - s.b[1];
                // A quarter of the derivative of the squared distance is a cubic in t. These are
                // the parts of its coefficients that don't depend on the measured point;
                // CurveInteriorMinimum adds the rest.
                s.k1 = 2 * (s.a[0] * s.a[0] + s.a[1] * s.a[1]);
                s.k2 = 3 * (s.c[0] * s.a[0] + s.c[1] * s.a[1]);
                s.k3 = s.c[0] * s.c[0] + s.c[1] * s.c[1];
                // A quadratic curve stays within the triangle of its three points, so this box
                // encloses it, though not always tightly.
                s.xMin = std::min({s.x0, s.x1, float(cx)});
                s.xMax = std::max({s.x0, s.x1, float(cx)});
                s.yMin = std::min({s.y0, s.y1, float(cy)});
                s.yMax = std::max({s.y0, s.y1, float(cy)});
            } else {
                const double dx = double(s.x1) - s.x0, dy = double(s.y1) - s.y0;
                const double length = std::sqrt(dx * dx + dy * dy);
                s.type = 0;
                // For a line, a is the unit direction and k1 the length, so a dot product with a
                // gives the position along it in path units. Two points that map to the same place
                // leave both zero.
                s.a[0] = length > 0 ? dx / length : dx;
                s.a[1] = length > 0 ? dy / length : dy;
                s.b[0] = -s.a[0];
                s.b[1] = -s.a[1];
                s.k1 = length;
                s.xMin = std::min(s.x0, s.x1);
                s.xMax = std::max(s.x0, s.x1);
                s.yMin = std::min(s.y0, s.y1);
                s.yMax = std::max(s.y0, s.y1);
            }
            path->segments.push_back(s);
            contourHasSegments = true;
            lastX = c.x;
            lastY = c.y;
            mx = s.x1;
            my = s.y1;
        }
        if (contourHasSegments)
            path->contourEnds.push_back(uint32_t(path->segments.size() - 1));
        path->segmentCount = uint32_t(path->segments.size());
        // 4. Box hierarchy; 5. sections, corners and orientation.
        BuildHierarchy(*path);
        if (!BuildSections(*path)) {
            delete path;
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        delete path;
        return nullptr;
    }
    return path;
}

void DestroyInternPath(InternPath* path)
{
    delete path;
}

// Tests for non-zero winding, counting crossings at or to the left of x. On a sample row the
// crossings are computed once and read from the cache afterwards; at other heights they are
// computed on each call.
bool InternPathInside(InternPath* path, float x, float y)
{
    const long row = RowOf(*path, y);
    int sum = 0;
    if (row >= 0) {
        InternPath::Row& r = path->rows[size_t(row)];
        if (!r.known) {
            std::vector<Crossing> crossings;
            RowCrossings(*path, y, crossings);
            StoreRow(*path, row, crossings);
        }
        for (size_t i = 0; i < r.xs.size() && r.xs[i] <= x; ++i)
            sum += r.directions[i];
    } else {
        std::vector<Crossing> crossings;
        RowCrossings(*path, y, crossings);
        for (const Crossing& c : crossings)
            if (c.x <= x)
                sum += c.direction;
    }
    return sum != 0;
}

namespace {

// Squared distance from a point to a curve at the roots of the distance's
// derivative strictly inside it; `best` and `bestT` take a nearer one.
void CurveInteriorMinimum(const InternPathElm& s, double px, double py, bool closed, double& best, double& bestT)
{
    const double qx = s.x0 - px, qy = s.y0 - py;
    // Coefficients in ascending powers of t, with q the vector from the point to the curve's
    // start: q.a, q.c + 2 a.a, 3 a.c and c.c.
    const double coeffs[4] = {s.a[0] * qx + s.a[1] * qy, s.c[0] * qx + s.c[1] * qy + s.k1, s.k2, s.k3};
    double roots[3];
    const int n = ADFGetRealCubicRoots(coeffs, roots);
    for (int k = 0; k < n; ++k) {
        const double t = roots[k];
        // The open range leaves the ends to the caller, which gives them their own ids.
        if (closed ? !(t >= 0 && t <= 1) : !(t > 0 && t < 1))
            continue;
        const double x = s.x0 + 2 * t * s.a[0] + t * t * s.c[0] - px;
        const double y = s.y0 + 2 * t * s.a[1] + t * t * s.c[1] - py;
        const double d = x * x + y * y;
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
}

}  // namespace

// Signed distance to the whole path, positive inside and negative outside, at most 2 in size.
// nearestId receives an even id for a section or an odd one for a corner, and 0 if nothing is
// nearer than 2. A null or empty path returns -1 and leaves nearestId untouched.
float DistFrom2DPath(InternPath* path, const float* point, unsigned short* nearestId)
{
    if (!path || path->segmentCount == 0)
        return -1.0f;
    const double px = point[0], py = point[1];
    double best = 4.0;
    uint32_t id = 0;
    auto measureLine = [&](const InternPathElm& s) {
        const double dx = px - s.x0, dy = py - s.y0;
        const double t = dx * s.a[0] + dy * s.a[1];
        double d;
        uint32_t feature;
        // Before the start or past the end, the nearest point is the end point itself, so its id
        // is reported. In between, the cross product with the unit direction is the distance to
        // the line.
        if (t <= 0) {
            d = dx * dx + dy * dy;
            feature = s.startId;
        } else if (t >= s.k1) {
            const double ex = px - s.x1, ey = py - s.y1;
            d = ex * ex + ey * ey;
            feature = s.endId;
        } else {
            const double c = Cross(s.a[0], s.a[1], dx, dy);
            d = c * c;
            feature = s.sectionId;
        }
        if (d < best) {
            best = d;
            id = feature;
        }
    };
    auto measureCurve = [&](const InternPathElm& s) {
        const double sx = px - s.x0, sy = py - s.y0, ex = px - s.x1, ey = py - s.y1;
        const double ds = sx * sx + sy * sy, de = ex * ex + ey * ey;
        const double d = de < ds ? de : ds;
        if (d < best) {
            best = d;
            id = de < ds ? s.endId : s.startId;
        }
        double t = -1;
        // Starting from the best distance so far means an interior point is taken only when it is
        // strictly nearer than the ends and than earlier segments.
        double inner = best;
        CurveInteriorMinimum(s, px, py, false, inner, t);
        if (inner < best) {
            best = inner;
            id = s.sectionId;
        }
    };
    std::vector<InternBoxNode>& nodes = path->nodes;
    nodes[0].bound = 0;
    nodes[0].nextInQueue = -1;
    int32_t queue = 0;
    // The queue is sorted by box distance, so once its head is no nearer than the best distance
    // found, nothing behind it can be nearer either.
    while (queue >= 0 && nodes[size_t(queue)].bound < best) {
        const int32_t current = queue;
        queue = nodes[size_t(current)].nextInQueue;
        const InternBoxNode& node = nodes[size_t(current)];
        if (!node.isGroup) {
            measureCurve(path->segments[size_t(node.segment)]);
            continue;
        }
        for (int32_t c = node.firstChild; c >= 0; c = nodes[size_t(c)].nextSibling) {
            InternBoxNode& child = nodes[size_t(c)];
            // Lines are cheap to measure, so they are done at once and tighten the limit early.
            // Curves need a cubic solved and wait in the queue, where many are never reached.
            if (!child.isGroup && path->segments[size_t(child.segment)].type == 0) {
                measureLine(path->segments[size_t(child.segment)]);
                continue;
            }
            child.bound = BoxDistance2(child, float(px), float(py));
            if (!(child.bound < best))
                continue;
            int32_t* link = &queue;
            while (*link >= 0 && nodes[size_t(*link)].bound < child.bound)
                link = &nodes[size_t(*link)].nextInQueue;
            child.nextInQueue = *link;
            *link = c;
        }
    }
    if (nearestId)
        *nearestId = static_cast<unsigned short>(id);
    const float distance = float(std::sqrt(best));
    return InternPathInside(path, point[0], point[1]) ? distance : -distance;
}

// Signed distance to one curve segment, positive when the point is on the right of its direction.
// It must not be given a line, whose a and k1 have another meaning.
float DistFromCurv(const float* point, const InternPathElm* s)
{
    const double px = point[0], py = point[1];
    const double sx = px - s->x0, sy = py - s->y0, ex = px - s->x1, ey = py - s->y1;
    double best = sx * sx + sy * sy;
    double t = 0;
    if (ex * ex + ey * ey < best) {
        best = ex * ex + ey * ey;
        t = 1;
    }
    CurveInteriorMinimum(*s, px, py, true, best, t);
    double tx, ty;
    if (t == 0) {
        tx = s->a[0];
        ty = s->a[1];
    } else if (t == 1) {
        tx = -s->b[0];
        ty = -s->b[1];
    } else {
        // The derivative of the curve at t. At the ends it would be 2a and -2b, and only the
        // direction matters for the sign.
        tx = 2 * s->a[0] + 2 * t * s->c[0];
        ty = 2 * s->a[1] + 2 * t * s->c[1];
    }
    const double qx = s->x0 + 2 * t * s->a[0] + t * t * s->c[0] - px;
    const double qy = s->y0 + 2 * t * s->a[1] + t * t * s->c[1] - py;
    const float distance = float(std::sqrt(best));
    return Cross(tx, ty, qx, qy) < 0 ? -distance : distance;
}

// Signed distance to one section, positive on the filled side. Returns -1 for a null or empty
// path, an unknown section, or one whose box centres are all 2 or more away.
float DistFrom2DPathSection(InternPath* path, const float* point, unsigned short sectionId)
{
    if (!path || path->segmentCount == 0)
        return -1.0f;
    const double px = point[0], py = point[1];
    // The section's segments lie together in one contour.
    uint32_t firstSeg = path->segmentCount, lastSeg = 0;
    for (uint32_t i = 0; i < path->segmentCount; ++i)
        if (path->segments[i].sectionId == sectionId) {
            firstSeg = std::min(firstSeg, i);
            lastSeg = i;
        }
    if (firstSeg == path->segmentCount)
        return -1.0f;
    // The segment with the closest box centre is measured first. It need not be the nearest one,
    // but it gives a good limit for skipping the others.
    uint32_t nearest = path->segmentCount;
    double nearestCentre = 4.0;
    for (uint32_t i = firstSeg; i <= lastSeg; ++i) {
        const InternPathElm& s = path->segments[i];
        if (s.sectionId != sectionId)
            continue;
        const double cx = (double(s.xMin) + s.xMax) / 2 - px, cy = (double(s.yMin) + s.yMax) / 2 - py;
        const double d = cx * cx + cy * cy;
        if (d < nearestCentre) {
            nearestCentre = d;
            nearest = i;
        }
    }
    if (nearest == path->segmentCount)
        return -1.0f;
    auto measure = [&](const InternPathElm& s) -> double {
        if (s.type == 1)
            return DistFromCurv(point, &s);
        const double dx = px - s.x0, dy = py - s.y0;
        const double t = dx * s.a[0] + dy * s.a[1];
        double d;
        if (t <= 0) {
            d = std::sqrt(dx * dx + dy * dy);
        } else if (t >= s.k1) {
            const double ex = px - s.x1, ey = py - s.y1;
            d = std::sqrt(ex * ex + ey * ey);
        } else {
            d = std::fabs(Cross(s.a[0], s.a[1], dx, dy));
        }
        // Left of the line is negative, matching DistFromCurv. Past the ends the side is judged
        // against the line's extension.
        return Cross(s.a[0], s.a[1], dx, dy) > 0 ? -d : d;
    };
    double best = measure(path->segments[nearest]);
    for (uint32_t i = firstSeg; i <= lastSeg; ++i) {
        const InternPathElm& s = path->segments[i];
        if (i == nearest || s.sectionId != sectionId)
            continue;
        // The limit is squared because best carries a sign here and box distances are squared.
        if (!(SegmentBoxDistance2(s, point[0], point[1]) < best * best))
            continue;
        const double d = measure(s);
        if (std::fabs(d) < std::fabs(best))
            best = d;
    }
    // Segments of one section belong to one contour and share this flag, so any of them can supply
    // it.
    if (path->segments[nearest].reversed)
        best = -best;
    return float(best);
}

// Solves c0 + c1 t + c2 t^2 = 0 and returns the number of roots, in no particular order. A double
// root is reported once, and a constant gives none, even when it is zero.
int ADFGetRealQuadraticRoots(const double coeffs[3], double roots[2])
{
    const double c0 = coeffs[0], c1 = coeffs[1], c2 = coeffs[2];
    if (c2 != 0) {
        const double d = c1 * c1 - 4 * c2 * c0;
        if (d == 0) {
            roots[0] = -c1 / (2 * c2);
            return 1;
        }
        if (d > 0) {
            // Adds two terms of equal sign, which avoids the cancellation of the textbook formula
            // and keeps q away from zero. For 2 - 3t + t^2, d is 1 and q is 2, giving the roots 2
            // / 1 = 2 and 2 / 2 = 1.
            const double q = -(c1 + (c1 < 0 ? -1.0 : 1.0) * std::sqrt(d)) / 2;
            roots[0] = q / c2;
            roots[1] = c0 / q;
            return 2;
        }
        return 0;
    }
    if (c1 != 0) {
        roots[0] = -c0 / c1;
        return 1;
    }
    return 0;
}

// Solves a cubic with coefficients in ascending powers and returns one to three roots, unsorted;
// with c3 zero it falls back to the quadratic, which may return none.
int ADFGetRealCubicRoots(const double coeffs[4], double roots[3])
{
    const double c0 = coeffs[0], c1 = coeffs[1], c2 = coeffs[2], c3 = coeffs[3];
    if (c3 == 0)
        return ADFGetRealQuadraticRoots(coeffs, roots);
    // Without a constant term, t = 0 is a root and the rest is a quadratic. Zero may appear twice
    // if the quadratic has it too.
    if (c0 == 0) {
        const double reduced[3] = {c1, c2, c3};
        const int n = ADFGetRealQuadraticRoots(reduced, roots);
        roots[n] = 0;
        return n + 1;
    }
    // Substituting t = z - a / 3 removes the square term and leaves z^3 + 3qz + 2r = 0; the sign
    // of d then tells how many real roots there are.
    const double a = c2 / c3;
    const double q = (a * a / -3 + c1 / c3) / 3;
    const double r = (2 * a * a * a / 27 - (c1 / c3) * a / 3 + c0 / c3) / 2;
    const double d = q * q * q + r * r;
    // Here q is negative, so the square roots are real. For t^3 - 6t^2 + 11t - 6, q is -1/3 and r
    // is 0, theta is a right angle, and the roots come out as 3, 2 and 1.
    if (d < 0) {
        const double theta = std::acos(-r / std::sqrt(-q * q * q));
        const double m = 2 * std::sqrt(-q);
        roots[0] = m * std::cos(theta / 3) - a / 3;
        roots[1] = -m * std::cos(theta / 3 + std::numbers::pi / 3) - a / 3;
        roots[2] = -m * std::cos(theta / 3 - std::numbers::pi / 3) - a / 3;
        return 3;
    }
    if (d > 0) {
        const double s = std::sqrt(d);
        // One real root. For t^3 - 8, q is 0, r is -4 and s is 4, so u is 2, v is 0 and the root
        // is 2.
        const double u = std::cbrt(s - r), v = std::cbrt(s + r);
        roots[0] = u - v - a / 3;
        return 1;
    }
    if (r != 0) {
        // One simple root and one double root, the latter reported once. With r also zero, all
        // three coincide at -a / 3.
        const double h = -std::cbrt(r);
        roots[0] = 2 * h - a / 3;
        roots[1] = -h - a / 3;
        return 2;
    }
    roots[0] = -a / 3;
    return 1;
}
