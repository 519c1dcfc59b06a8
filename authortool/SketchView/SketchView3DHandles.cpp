// The 3D handle of one selected object while a 3D tool is active: its
// point sets, which part of it a point hits, its drawing with the parts not
// being dragged dimmed, and the sector a ring drag has swept.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "SketchView/SketchView.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Renderer/Draw.h"
#include "mivrel/Collections.h"

namespace {

// Angles are degrees in 16.16 fixed point: 0x5A is 90, so 0x5A0000 is 90.0. The angles that
// H3Angle returns are added to these constants directly, so both must stay in this unit.
constexpr SFIXED kH3Deg90 = 0x5A0000;
constexpr SFIXED kH3Deg180 = 0xB40000;
constexpr SFIXED kH3Deg360 = 0x1680000;
constexpr int kH3CentreHandle = 258;
constexpr int kH3DotHandle = 2;

// Each colour a drag can dim has a Dim partner whose top byte is 0x7f instead of 0xff and whose
// lower bytes differ too. Draw3DHandle picks between the two, so a new draggable part needs both
// values.
enum : uint32_t {
    kH3X = 0xffff0000u,
    kH3XDim = 0x7fff8000u,
    kH3Y = 0xff00ff00u,
    kH3YDim = 0x7f807f80u,
    kH3Z = 0xff0000ffu,
    kH3ZDim = 0x7f80007fu,
    kH3Outer = 0xffff8000u,
    kH3OuterDim = 0x7fffc000u,
    kH3Inner = 0xff808080u,
    kH3InnerDim = 0x7fc04040u,
    kH3Centre = 0xff000000u,
    kH3Feedback = 0x809c9c9cu,
};

// Callers pass a negative radius to get the point on the opposite side of the origin. That is how
// both ends of a ring or of an arrow's base come from a single angle.
SPOINT H3Polar(SCOORD radius, SFIXED angle, const SPOINT& origin)
{
    SPOINT out;
    PointPolar(radius, angle, &origin, &out);
    return out;
}

SFIXED H3Angle(const SPOINT& p, const SPOINT& centre)
{
    return PointAngle(&p, &centre);
}

SCOORD H3Distance(const SPOINT& a, const SPOINT& b)
{
    return PointDistance(&a, &b);
}

bool H3Same(const SPOINT& a, const SPOINT& b)
{
    return a.x == b.x && a.y == b.y;
}

SPOINT H3Mapped(const MATRIX& m, const SPOINT& p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

CURVE H3Curve(const SPOINT& a, const SPOINT& control, const SPOINT& b)
{
    CURVE c{};
    c.anchor1 = a;
    c.control = control;
    c.anchor2 = b;
    // A control point lying on either end gives no bend, so the curve is flagged as a line.
    // Edge-on rings and flat arrow bases rely on this: their control and middle points are set to
    // the same place.
    c.isLine = H3Same(control, a) || H3Same(control, b) ? 1 : 0;
    return c;
}

// The overlay line in a colour.
SHAPE_LINE H3Line(uint32_t colour)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 1;
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 768;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = colour;
    return line;
}

SHAPE_FILL H3Fill(uint32_t colour)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = colour;
    return fill;
}

// 1 and 2 translate, 3 and 4 rotate (in the stage's axes, then the
// object's own), 5 only shows the axes; 0 no handle.
// The key object of a motion tween without 3D, at an in-between: the
// stage draws it by its own matrix followed by the in-between's, which
// KeyPlacedAtPlayhead leaves to 3D tweens. Inside this it is lent that
// placement, its 3D centre (and its transformation point) carried there
// from the keyframe's placement, so that its handles stand on it; it gets
// its own back at the end.
class FlatTweenPlacedAtPlayhead
{
public:
    // Takes effect only when there is an in-between record, the other guard has not placed the key
    // already, and the key's span is a motion span. Otherwise m_record stays null, which tells the
    // destructor that there is nothing to put back.
    FlatTweenPlacedAtPlayhead(ThreeDInstance* record, const CPicFrame::KeyPlacedAtPlayhead& placed)
    {
        CPicObj* key = record ? record->GetOwner() : nullptr;
        CPicFrame* span = key ? key->GetFrameFromPicObj() : nullptr;
        const CBetweenInfo* between = placed.Record();
        if (!between || placed.Placed() || !span || span->GetSpanType() != CPicFrame::kMotionSpan)
            return;
        m_key = key;
        m_record = record;
        // The matrix and both centres have to be read before PlaceKeyInBetween, or the destructor
        // would restore the lent placement instead of the key's own. If no carried centre comes
        // back, the transformation point is not lent, yet all three values are still restored.
        m_matrix = record->Get2DMatrix();
        m_centre3D = record->GetStoredCenter3D();
        m_centre = key->GetStoredCenter();
        if (const std::optional<SPOINT3D> carried = CPicFrame::PlaceKeyInBetween(key, record, *between, false))
            key->LendCenter(SPOINT{carried->x, carried->y});
    }
    ~FlatTweenPlacedAtPlayhead()
    {
        if (!m_record)
            return;
        m_record->Set2DMatrix(m_matrix);
        m_record->SetCenter3D(m_centre3D, false);
        m_key->LendCenter(m_centre);
    }
    // A copy would run the restoring destructor a second time, so exactly one object may own the
    // loan.
    FlatTweenPlacedAtPlayhead(const FlatTweenPlacedAtPlayhead&) = delete;
    FlatTweenPlacedAtPlayhead& operator=(const FlatTweenPlacedAtPlayhead&) = delete;

private:
    CPicObj* m_key = nullptr;
    ThreeDInstance* m_record = nullptr;
    MATRIX m_matrix{};
    SPOINT3D m_centre3D{};
    SPOINT m_centre{};
};

// Returns 0 for a missing record or owner, an unselected owner or a disabled handle. An active
// translation tool gives 1 or 2 and a rotation tool 3 or 4, the lower number of each pair being
// the global setting. With neither tool active, an object that has a 3D matrix gets 5.
int Get3DHandleMode(ThreeDInstance* record)
{
    CPicObj* owner = record ? record->GetOwner() : nullptr;
    if (!owner || !owner->IsSelected() || !record->Is3DHandleEnabled())
        return 0;
    ViewTools* tools = GetViewTools();
    if (!tools)
        return owner->HasMatrix3D() ? 5 : 0;
    const bool global = tools->Setting(ViewToolSetting::kGlobal3DTransform);
    if (tools->IsActive(ViewTool::kThreeDTranslation, true))
        return global ? 1 : 2;
    if (tools->IsActive(ViewTool::kThreeDRotation, true))
        return global ? 3 : 4;
    return owner->HasMatrix3D() ? 5 : 0;
}

// 50 view pixels in twips (through the matrix of a symbol edited in place).
int32_t H3Size(int32_t devicePixelSize, const MATRIX* matrix)
{
    // Thickness 20 is the unscaled reference, so without a matrix the result is devicePixelSize *
    // 50. If the matrix turns 20 into 40, a pixel size of 20 gives 20 * 1000 / 40 = 500 instead of
    // 1000. The lower limit of 1 prevents a division by zero under a matrix that shrinks the
    // thickness to nothing.
    int32_t t = 20;
    if (matrix)
        t = std::max<int32_t>(1, MatrixTransformThickness(matrix, 20));
    return devicePixelSize * 1000 / t;
}

// Stops at the first curve of the circle that comes within tolerance, so the point written to
// nearest belongs to that curve and need not be the closest on the whole circle. Pass null when
// only the yes or no matters.
bool OnNearestCircle(const SPOINT* point, const SPOINT* centre, int radius, int tolerance, SPOINT* nearest)
{
    SRECT square{centre->x - radius, centre->x + radius, centre->y - radius, centre->y + radius};
    PATH path;
    PathMakeCircle(&path, &square);
    PATH_STEPPER stepper;
    PathInitStepper(&path, &stepper);
    CURVE c;
    SPOINT found;
    while (PathStep(&stepper, &c))
        if (CurveNearestPoint(&c, point, tolerance, nearest ? nearest : &found) >= 0)
            return true;
    return false;
}

void DrawRotateCircle(CDraw* draw, const SPOINT* centre, int radius, uint32_t colour, const MATRIX* matrix)
{
    SRECT square{centre->x - radius, centre->x + radius, centre->y - radius, centre->y + radius};
    PATH path;
    PathMakeCircle(&path, &square);
    if (matrix) {
        PathTransform(&path, matrix);
        // Transforming the path also moves its centre, so the second transform shifts it back.
        // Only the scaling, rotation and skew of the matrix remain visible, and the circle stays
        // round the given centre.
        const SPOINT moved = H3Mapped(*matrix, *centre);
        const MATRIX back{fixed1, 0, 0, fixed1, centre->x - moved.x, centre->y - moved.y};
        PathTransform(&path, &back);
    }
    SHAPE_LINE line = H3Line(colour);
    draw->DrawPath(&path, &line, nullptr);
}

// Where a point meets the ring's ellipse: the curve and its parameter.
struct H3OnEllipse {
    // A curve of -1 means that the point met no part of the ellipse. Callers must test it before
    // using it as an index.
    int curve = -1;
    SFIXED t = 0;
};

H3OnEllipse H3Locate(const CURVE* ellipse, const SPOINT& p, const SPOINT& o)
{
    H3OnEllipse found;
    // The search starts from the distance to the centre, so a curve counts only if it lies closer
    // to the point than the centre does. A point exactly on the centre therefore finds nothing.
    SCOORD best = H3Distance(p, o);
    for (int i = 0; i < 4; ++i) {
        SPOINT nearest;
        const SFIXED t = CurveNearestPoint(&ellipse[i], &p, H3Distance(p, o), &nearest);
        if (t < 0)
            continue;
        const SCOORD d = H3Distance(nearest, p);
        if (d < best) {
            best = d;
            found.curve = i;
            found.t = t;
        }
    }
    return found;
}

// The part of a curve from parameter `from` to `to` (0 to 1.0).
CURVE H3Piece(const CURVE& c, SFIXED from, SFIXED to)
{
    CURVE first, rest = c;
    if (from > 0) {
        CurveDivide(&c, from, &first, &rest);
        // After the first cut, rest runs from 0 to 1.0 again, so the end parameter must be
        // rescaled to it. For a piece from 0.25 to 0.75 it becomes 0.5 / 0.75, about 0.667. Adding
        // half the divisor rounds to nearest, and the minimum divisor of 1 covers a start at 1.0.
        if (to < fixed1)
            to = static_cast<SFIXED>(std::min<int64_t>(
                0x7fffffff, ((int64_t{to} - from) * fixed1 + (fixed1 - from) / 2) / std::max(1, fixed1 - from)));
    }
    if (to < fixed1) {
        CURVE head, tail;
        CurveDivide(&rest, to, &head, &tail);
        return head;
    }
    return rest;
}

// The curves of the ellipse from point a to point b, going forwards round it.
std::vector<CURVE> H3Arc(const CURVE* ellipse, const H3OnEllipse& a, const H3OnEllipse& b)
{
    std::vector<CURVE> arc;
    // When both points lie on one curve in forward order, a single piece is the whole arc. In the
    // reverse order the code falls through and goes all the way round: the end of that curve, the
    // three others, then its beginning.
    if (a.curve == b.curve && a.t <= b.t) {
        arc.push_back(H3Piece(ellipse[a.curve], a.t, b.t));
        return arc;
    }
    if (a.t < fixed1)
        arc.push_back(H3Piece(ellipse[a.curve], a.t, fixed1));
    // The modulo lets the walk pass from curve 3 back to curve 0. From curve 3 to curve 1 it adds
    // the rest of 3, all of 0 and the start of 1.
    for (int i = (a.curve + 1) % 4; i != b.curve; i = (i + 1) % 4)
        arc.push_back(ellipse[i]);
    if (b.t > 0)
        arc.push_back(H3Piece(ellipse[b.curve], 0, b.t));
    return arc;
}

uint32_t H3ArcLength(const std::vector<CURVE>& arc)
{
    uint32_t length = 0;
    for (const CURVE& c : arc)
        length += static_cast<uint32_t>(CurveLength(&c));
    return length;
}

// The shorter way round the ring's ellipse between the drag's two points,
// closed through the ellipse's centre.
void DrawEllipseFeedback(CDraw* draw, const SPOINT* ring, const SPOINT& p0, const SPOINT& p1)
{
    const SPOINT o{static_cast<SCOORD>((int64_t{ring[0].x} + ring[4].x) / 2),
                   static_cast<SCOORD>((int64_t{ring[0].y} + ring[4].y) / 2)};
    // The ring's five points describe only one half of the ellipse. The other half is made by
    // mirroring the middle point through the centre and placing control points four fifths of the
    // half axis to either side, as Get3DRotationPts does for the first half. The four curves then
    // join end to end in one direction, which H3Arc depends on.
    const SPOINT r6 = H3Polar(-H3Distance(o, ring[2]), H3Angle(ring[2], o), o);
    const SCOORD e = H3Distance(o, ring[0]);
    const SFIXED psi = H3Angle(ring[4], o);
    const SPOINT r6a = H3Polar(4 * e / 5, psi, r6), r6b = H3Polar(-4 * e / 5, psi, r6);
    const CURVE ellipse[4] = {H3Curve(ring[0], ring[1], ring[2]), H3Curve(ring[2], ring[3], ring[4]),
                              H3Curve(ring[4], r6a, r6), H3Curve(r6, r6b, ring[0])};
    H3OnEllipse a = H3Locate(ellipse, p0, o), b = H3Locate(ellipse, p1, o);
    if (a.curve < 0 || b.curve < 0)
        return;
    // Putting the points in order along the ellipse means that the forward arc never wraps past
    // curve 3. The back arc is then the remainder of the outline.
    if (b.curve < a.curve || (b.curve == a.curve && b.t < a.t))
        std::swap(a, b);
    const std::vector<CURVE> forward = H3Arc(ellipse, a, b), back = H3Arc(ellipse, b, a);
    // An arc can be empty when one point sits at the end of a curve and the other at the start of
    // the next. The test also guarantees that arc.front() below has a curve to read.
    if (forward.empty() || back.empty())
        return;
    // The number of curves decides first, and lengths are compared only on a tie. With the points
    // halfway along curves 0 and 1, forward takes 2 pieces and back takes 4, so forward wins. With
    // points inside curves 0 and 2 both ways take 3, and CurveLength settles it.
    const bool takeForward = forward.size() != back.size() ? forward.size() < back.size()
                                                           : H3ArcLength(forward) <= H3ArcLength(back);
    const std::vector<CURVE>& arc = takeForward ? forward : back;
    PATH path;
    for (const CURVE& c : arc)
        PathAddCurve(&path, &c, 8);
    PathAddPoint(&path, &o, 0, 0, 8);
    PathAddPoint(&path, &arc.front().anchor1, 0, 0, 8);
    SHAPE_LINE line = H3Line(kH3Feedback);
    SHAPE_FILL fill = H3Fill(kH3Feedback);
    draw->DrawPath(&path, &line, &fill);
}

} // namespace

// Keeps the choice steady while several objects are selected: the remembered object wins as long
// as it is still selected, can take 3D and is found in the walk. Otherwise the first match met,
// going from the last child backwards, is returned and remembered. If nothing matches, the link is
// cleared.
CPicObj* CSketchView::GetSelected3DObj()
{
    CPicObj* cached = m_selected3DLink.Get();
    CPicObj* first = nullptr;
    CViewParentIter iter(this, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetLastChild(); object; object = object->GetPrev()) {
            if (!object->IsSelected() || !CanApply3D(object))
                continue;
            // Without a remembered object there is nothing further to look for, so the first match
            // ends the walk. With one, the walk must go on past other matches, because the
            // remembered object may come later.
            if (!cached) {
                m_selected3DLink.Set(object);
                return object;
            }
            if (object == cached)
                return object;
            if (!first)
                first = object;
        }
    if (first)
        m_selected3DLink.Set(first);
    else
        m_selected3DLink.Unlink();
    return first;
}

// Fills 17 entries: the centre in 0, five points for each ring from 1, 6 and 11, and in 16 the two
// radii instead of a position. A ring's points are end, control, middle, control, end of half an
// ellipse. The return value is 17 or 0, and the points may be used only after 17.
int CSketchView::Get3DRotationPts(ThreeDInstance* record, SPOINT* points, MATRIX* matrix)
{
    const int mode = Get3DHandleMode(record);
    if (!points || (mode != 3 && mode != 4))
        return 0;
    const int32_t d = H3Size(GetDevicePixelSize(), matrix);
    SPOINT axes[4];
    bool facing[3] = {false, false, false};
    {
        // The block ends both loans as soon as the axis points have been copied into axes. The
        // second guard is built from the first and declared after it, so it is undone first; keep
        // that order.
        const CPicFrame::KeyPlacedAtPlayhead placed(record->GetOwner());
        const FlatTweenPlacedAtPlayhead flat(record, placed);
        // Its centre at or behind the eye: no handles.
        if (record->Get3DAxisPts(axes, d, mode, facing) != 4)
            return 0;
    }
    const SPOINT c = axes[0];
    points[0] = c;
    for (int k = 0; k < 3; ++k) {
        SPOINT* ring = points + 5 * k + 1;
        const SPOINT& end = axes[k + 1];
        const SCOORD g = H3Distance(end, c);
        // An axis that appears shorter than a tenth of d points nearly along the line of sight, so
        // its ring is seen as a full circle. All five points are set to the centre as a sign of
        // this, and the drawing and hit code test for it with H3Same.
        if (g < d / 10) {
            for (int i = 0; i < 5; ++i)
                ring[i] = c;
            continue;
        }
        const SFIXED theta = H3Angle(end, c);
        const SFIXED phi = theta + kH3Deg90;
        ring[0] = H3Polar(d, phi, c);
        ring[4] = H3Polar(-d, phi, c);
        // The shorter the axis appears, the wider its ring opens. With d = 1000 and g = 500,
        // acos(0.5) is a third of pi, so s is 666. The test also keeps the argument of acos below
        // 1; from g = d on, the ring is edge on and collapses to a straight line through the
        // centre.
        if (g < d) {
            const double pi = 3.1415927410125732;
            const auto s = static_cast<SCOORD>(2.0 * std::acos(double(g) / double(d)) / pi * double(d));
            // The facing flag picks the side of the centre on which the half ellipse bulges, and
            // so which half of the ring is shown and can be hit.
            ring[2] = H3Polar(facing[k] ? -s : s, theta + kH3Deg180, c);
            ring[1] = H3Polar(4 * d / 5, phi, ring[2]);
            ring[3] = H3Polar(-4 * d / 5, phi, ring[2]);
        } else {
            ring[1] = ring[2] = ring[3] = c;
        }
    }
    // The inner radius d and the outer ring's radius, one fifth larger: 1000 and 1200. This entry
    // must not be transformed as a point.
    points[16] = SPOINT{d, 6 * d / 5};
    return 17;
}

// A full result is 19 points: the centre in 0, the axis tips in 1 to 3, and five points for each
// arrow head from 4, 9 and 14. In mode 5 only the axis points are fetched, at half length, and
// their own count is returned, so callers must compare the result with 19 before reading heads.
int CSketchView::Get3DTranslatePts(ThreeDInstance* record, SPOINT* points, MATRIX* matrix)
{
    const int mode = Get3DHandleMode(record);
    if (!points)
        return 0;
    const int32_t d = H3Size(GetDevicePixelSize(), matrix);
    const CPicFrame::KeyPlacedAtPlayhead placed(record->GetOwner());
    const FlatTweenPlacedAtPlayhead flat(record, placed);
    // Its centre at or behind the eye: no handles.
    if (mode == 5)
        return record->Get3DAxisPts(points, d / 2, 5, nullptr);
    if (mode != 1 && mode != 2)
        return 0;
    if (record->Get3DAxisPts(points, d, mode, nullptr) != 4)
        return 0;
    const SPOINT c = points[0];
    const int32_t q = d / 10;
    static constexpr int kPairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
    // Tips that almost coincide would hide one another, so the first of the pair is moved along
    // its own axis, away from the other. With d = 1000 the limit q is 100: a tip at distance 900
    // beside one at 850 goes out to 1000, while one at 800 comes in to 700. This must precede the
    // heads, which are built from the final tips.
    for (const auto& pair : kPairs) {
        SPOINT& moved = points[pair[0]];
        const SPOINT& other = points[pair[1]];
        if (std::abs(int64_t{moved.x} - other.x) > q || std::abs(int64_t{moved.y} - other.y) > q)
            continue;
        const SCOORD a = H3Distance(moved, c), b = H3Distance(other, c);
        const SCOORD r = a >= b ? a + q : a - q;
        if (r > 0)
            moved = H3Polar(r, H3Angle(moved, c), c);
    }
    for (int i = 1; i <= 3; ++i) {
        SPOINT* head = points + 5 * i - 1;
        const SPOINT tip = points[i];
        const SCOORD a = H3Distance(tip, c);
        // An arrow shorter than a head has no room for one. Collapsing the five points onto the
        // centre makes Draw3DHandle draw a dot there instead.
        if (a < d / 5) {
            for (int k = 0; k < 5; ++k)
                head[k] = c;
            continue;
        }
        const SFIXED theta = H3Angle(tip, c);
        const SFIXED phi = theta + kH3Deg90;
        int32_t length = d / 5;
        int32_t bulge = 0;
        // A foreshortened arrow gets a shorter head with a rounded base, as if the cone were seen
        // at a slant. With d = 1000 and a = 500, v is 0.5, the bulge 50 and the length 150, so the
        // base lies 350 from the centre and its curved middle 300.
        if (a < d) {
            const double v = double(a) / double(d);
            bulge = static_cast<int32_t>((1.0 - v) * (d / 10));
            length = static_cast<int32_t>(v * (d / 5) + (1.0 - v) * (d / 10));
        }
        const SPOINT base = H3Polar(a - length, theta, c);
        head[0] = H3Polar(length / 2, phi, base);
        head[4] = H3Polar(-(length / 2), phi, base);
        if (bulge == 0) {
            head[1] = head[2] = head[3] = base;
        } else {
            head[2] = H3Polar(a - length - bulge, theta, c);
            head[1] = H3Polar(2 * bulge / 5, phi, head[2]);
            head[3] = H3Polar(-2 * bulge / 5, phi, head[2]);
        }
    }
    return 19;
}

// Returns the object only when one of its handles was hit, so a null result covers no object, no
// 3D record and a miss alike.
CPicObj* CSketchView::Hit3DHandle(SPOINT* point, int* handle, SRECT* bounds, bool centreFirst)
{
    CPicObj* object = GetSelected3DObj();
    if (!object || !object->GetThreeDInstance())
        return nullptr;
    return Hit3DInstanceHandle(object->GetThreeDInstance(), point, handle, HitHandleErr(), bounds, centreFirst)
               ? object
               : nullptr;
}

// Handle numbers are 0 for the centre, 1 to 3 for the axes or their rings, and 4 for the outer
// ring. On a miss the handle is left untouched, but bounds may already have been filled.
bool CSketchView::Hit3DInstanceHandle(ThreeDInstance* record, SPOINT* point, int* handle, int tol, SRECT* bounds,
                                      bool centreFirst)
{
    if (!record || !point || !handle || !record->GetOwner() ||
        !ThreeDInstance::ShouldUseMatrix3D(record->GetOwner()->OwnerDoc()))
        return false;
    MATRIX s;
    SymbolToRoot(&s);
    const bool inPlace = !MatrixIsIdentity(&s);
    MATRIX inverse;
    MatrixInvert(&s, &inverse);
    MATRIX* matrix = inPlace ? &inverse : nullptr;
    const int mode = Get3DHandleMode(record);
    SPOINT pts[19];
    int count = 0;
    if (mode == 3 || mode == 4)
        count = Get3DRotationPts(record, pts, matrix);
    else if (mode == 1 || mode == 2)
        count = Get3DTranslatePts(record, pts, matrix);
    if (count != 17 && count != 19)
        return false;
    const SPOINT c = pts[0];
    SPOINT p = *point;
    if (inPlace) {
        // This is the reverse of the mapping used for drawing: the point's offset from the centre
        // goes through the symbol's matrix while the centre stays put. If the matrix doubles
        // sizes, a point 10 to the right of the centre is tested as 20 to the right. The points in
        // pts can then be compared without being transformed.
        const SPOINT sp = H3Mapped(s, p), sc = H3Mapped(s, c);
        p = SPOINT{sp.x + c.x - sc.x, sp.y + c.y - sc.y};
    }
    auto nearCentre = [&] { return std::abs(int64_t{p.x} - c.x) <= tol && std::abs(int64_t{p.y} - c.y) <= tol; };

    if (count == 19) {
        bool hit = false;
        for (int i = 1; i <= 3; ++i) {
            const SPOINT* head = pts + 5 * i - 1;
            // The square round a point a third of the way from the base's
            // middle to the tip, reaching the tip, holds the whole head as
            // it is drawn (its base corners included).
            SPOINT middle;
            PointAverage(&head[0], &head[4], &middle);
            SPOINT h;
            PointAverage(&pts[i], &middle, 0xAAA6, &h);
            const SCOORD r = std::max<SCOORD>(H3Distance(h, pts[i]), tol / 2);
            // There is no early exit, so where the squares of two heads overlap, the axis with the
            // higher number wins.
            if (std::abs(int64_t{p.x} - h.x) <= r && std::abs(int64_t{p.y} - h.y) <= r) {
                *handle = i;
                hit = true;
            }
        }
        // An arrow head normally takes precedence over the centre; centreFirst reverses that when
        // both are under the point.
        if ((!hit || centreFirst) && nearCentre()) {
            *handle = 0;
            hit = true;
        }
        // Here the points are added to whatever bounds already holds, whereas the rotation branch
        // below replaces it. Start with a rectangle that is meant to be extended.
        if (bounds)
            for (const SPOINT& q : pts)
                RectUnionPoint(&q, bounds);
        return hit;
    }

    const int32_t d = pts[16].x, outer = pts[16].y;
    if (bounds)
        RectSet(c.x - outer, c.y - outer, c.x + outer, c.y + outer, bounds);
    // The order of the tests settles overlaps: the centre first, then the outer ring, then the
    // axis rings from 1 to 3, with the first hit taken.
    if (nearCentre()) {
        *handle = 0;
        return true;
    }
    if (OnNearestCircle(&p, &c, outer, tol, nullptr)) {
        *handle = 4;
        return true;
    }
    for (int k = 0; k < 3; ++k) {
        const SPOINT* ring = pts + 5 * k + 1;
        bool onRing = false;
        // Collapsed points mean a ring seen face on, which is tested as a circle of radius d, just
        // as it is drawn.
        if (H3Same(ring[0], c)) {
            onRing = OnNearestCircle(&p, &c, d, tol, nullptr);
        } else {
            const CURVE halves[2] = {H3Curve(ring[0], ring[1], ring[2]), H3Curve(ring[2], ring[3], ring[4])};
            SPOINT found;
            for (const CURVE& curve : halves)
                onRing = onRing || CurveNearestPoint(&curve, &p, tol, &found) >= 0;
        }
        if (onRing) {
            *handle = k + 1;
            return true;
        }
    }
    return false;
}

// Mode 14 draws the translation arrows and mode 13 the rotation rings; other values draw nothing.
// Within an edited symbol the draw state is saved first, because recentre adds a shift to it that
// must not reach later drawing.
void CSketchView::Draw3DHandle(CDraw* draw, ThreeDInstance* record, int handleMode)
{
    if (!draw || !record || !record->GetOwner() || !ThreeDInstance::ShouldUseMatrix3D(record->GetOwner()->OwnerDoc()))
        return;
    MATRIX s;
    SymbolToRoot(&s);
    const bool inPlace = !MatrixIsIdentity(&s);
    MATRIX inverse;
    MatrixInvert(&s, &inverse);
    MATRIX* matrix = inPlace ? &inverse : nullptr;
    CDrawState saved;
    if (inPlace)
        draw->Save(&saved);

    const int active = record->GetActive3DHandle();
    // Handle 0, the centre, dims nothing. With handle 2 active, the Y axis keeps its full colour
    // while X, Z, the outer ring and the inner circle are dimmed.
    const bool dragging = active >= 1 && active <= 4;
    const uint32_t axisColour[3] = {dragging && active != 1 ? kH3XDim : kH3X, dragging && active != 2 ? kH3YDim : kH3Y,
                                    dragging && active != 3 ? kH3ZDim : kH3Z};
    const uint32_t outerColour = dragging && active != 4 ? kH3OuterDim : kH3Outer;
    const uint32_t innerColour = dragging ? kH3InnerDim : kH3Inner;

    SPOINT pts[19];
    // Maps the first `n` points through the inverse in-place matrix and
    // moves the drawing so that the centre keeps its place.
    auto recentre = [&](int n) {
        if (!inPlace)
            return;
        // The old centre has to be noted before the loop overwrites it, since the shift is the
        // difference between the old and the new position.
        const SPOINT before = pts[0];
        for (int i = 0; i < n; ++i)
            pts[i] = H3Mapped(inverse, pts[i]);
        const MATRIX shift{fixed1, 0, 0, fixed1, before.x - pts[0].x, before.y - pts[0].y};
        draw->Concat(&shift);
    };
    SRGB black;
    black.all = kH3Centre;
    if (handleMode == 14) {
        const int count = Get3DTranslatePts(record, pts, matrix);
        recentre(count);
        if (count == 19) {
            SPOINT c = pts[0];
            draw->DrawHandle(&c, kH3CentreHandle, &black);
            for (int i = 1; i <= 3; ++i) {
                const SPOINT* head = pts + 5 * i - 1;
                SRGB colour;
                colour.all = axisColour[i - 1];
                if (H3Same(head[0], pts[0])) {
                    SPOINT at = pts[0];
                    draw->DrawHandle(&at, kH3DotHandle, &colour);
                    continue;
                }
                SHAPE_LINE line = H3Line(axisColour[i - 1]);
                PATH shaft;
                PathAddPoint(&shaft, &pts[0], 0, 0, 2);
                PathAddPoint(&shaft, &pts[i], 0, 0, 2);
                draw->DrawPath(&shaft, &line, nullptr);
                SHAPE_FILL fill = H3Fill(axisColour[i - 1]);
                PATH arrow;
                // The outline runs from the tip to one base corner, along the two base curves to
                // the other corner and back to the tip, so that the fill has a closed shape.
                PathAddPoint(&arrow, &pts[i], 0, 0, 8);
                PathAddPoint(&arrow, &head[0], 0, 0, 8);
                const CURVE a = H3Curve(head[0], head[1], head[2]), b = H3Curve(head[2], head[3], head[4]);
                PathAddCurve(&arrow, &a, 8);
                PathAddCurve(&arrow, &b, 8);
                PathAddPoint(&arrow, &pts[i], 0, 0, 8);
                draw->DrawPath(&arrow, &line, &fill);
            }
        }
    } else if (handleMode == 13) {
        const int count = Get3DRotationPts(record, pts, matrix);
        // Only 16 of the 17 entries are positions. The radii in the last one must keep their size,
        // because DrawRotateCircle applies the matrix to the circle itself and would otherwise
        // scale it twice.
        recentre(count == 17 ? 16 : 0);
        if (count == 17) {
            SPOINT c = pts[0];
            const int32_t d = pts[16].x, outer = pts[16].y;
            draw->DrawHandle(&c, kH3CentreHandle, &black);
            DrawRotateCircle(draw, &c, outer, outerColour, matrix);
            DrawRotateCircle(draw, &c, d, innerColour, matrix);
            for (int k = 0; k < 3; ++k) {
                const SPOINT* ring = pts + 5 * k + 1;
                if (H3Same(ring[0], c)) {
                    DrawRotateCircle(draw, &c, d, axisColour[k], matrix);
                    continue;
                }
                SHAPE_LINE line = H3Line(axisColour[k]);
                PATH path;
                const CURVE a = H3Curve(ring[0], ring[1], ring[2]), b = H3Curve(ring[2], ring[3], ring[4]);
                PathAddCurve(&path, &a, 4);
                PathAddCurve(&path, &b, 4);
                draw->DrawPath(&path, &line, nullptr);
            }
            // Comes after the rings so that the swept sector lies on top of them. Handle 4, the
            // outer ring, belongs to no single axis and gets no sector.
            if (active >= 1 && active <= 3)
                DrawFeedBackPath(draw, record, pts, matrix);
        }
    }
    if (inPlace)
        draw->Restore(&saved);
}

void CSketchView::DrawFeedBackPath(CDraw* draw, ThreeDInstance* record, SPOINT* points, MATRIX* matrix)
{
    if (!draw || !record || !points)
        return;
    const int k = record->GetActive3DHandle();
    if (k < 1 || k > 3)
        return;
    SPOINT p0 = record->GetFeedBackPts()[0], p1 = record->GetFeedBackPts()[1];
    // The caller has already put the ring points through this matrix, so the two stored drag
    // points need the same mapping before they can be compared with them.
    if (matrix) {
        p0 = H3Mapped(*matrix, p0);
        p1 = H3Mapped(*matrix, p1);
    }
    const SPOINT* ring = points + 5 * (k - 1) + 1;
    if (H3Same(ring[0], ring[4]) && !H3Same(ring[2], ring[0]))
        return;
    ViewTools* tools = GetViewTools();
    const bool global = tools && tools->Setting(ViewToolSetting::kGlobal3DTransform);
    SPOINT centre;
    // For the first two rings in the global setting, the sector starts at the ring end nearer to
    // the drag's start instead of at the start itself. On an edge-on ring, ring[2] is the handle's
    // centre. Face-on rings also get a pie shape, and the remaining ones are drawn along their
    // ellipse.
    if (global && (k == 1 || k == 2)) {
        p0 = H3Distance(p0, ring[0]) <= H3Distance(p0, ring[4]) ? ring[0] : ring[4];
        centre = ring[2];
    } else if (H3Same(ring[0], ring[2]) && H3Same(ring[2], ring[4])) {
        centre = ring[0];
    } else {
        DrawEllipseFeedback(draw, ring, p0, p1);
        return;
    }
    const SFIXED alpha = H3Angle(p0, centre);
    SFIXED beta = H3Angle(p1, centre) - alpha;
    // Brings the sweep into the range from -180 to 180 degrees, so the sector takes the short way
    // round. From 350 to 10 degrees the difference is -340, which becomes +20. One correction is
    // enough as long as both angles lie within the same full turn.
    if (beta > kH3Deg180)
        beta -= kH3Deg360;
    else if (beta < -kH3Deg180)
        beta += kH3Deg360;
    const int32_t d = points[16].x;
    SRECT square{centre.x - d, centre.x + d, centre.y - d, centre.y + d};
    PATH path;
    PathMakePieShape(&path, &square, 1, alpha, beta, 0);
    if (matrix) {
        PathTransform(&path, matrix);
        const SPOINT moved = H3Mapped(*matrix, points[0]);
        const MATRIX back{fixed1, 0, 0, fixed1, points[0].x - moved.x, points[0].y - moved.y};
        PathTransform(&path, &back);
    }
    SHAPE_LINE line = H3Line(kH3Feedback);
    SHAPE_FILL fill = H3Fill(kH3Feedback);
    draw->DrawPath(&path, &line, &fill);
}

// Matches are appended and the list is not emptied first. Frames come in reverse order but the
// objects of a frame run from first to last, unlike the backward walk in GetSelected3DObj. The two
// flags only narrow the result; CanApply3D is required in any case.
void CSketchView::GetMovieClipList(CObList* list, bool selectedOnly, bool with3DInside)
{
    if (!list)
        return;
    CViewParentIter iter(this, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
            if ((!selectedOnly || object->IsSelected()) && CanApply3D(object) &&
                (!with3DInside || object->Has3DInside(true, false)))
                list->AddTail(object);
}

// Returns an empty rectangle unless a handle mode is on and the full set of points is available.
// The array has room for 19 points, the larger of the two layouts.
SRECT CSketchView::Handle3DArea()
{
    SRECT area;
    RectSetEmpty(&area);
    CPicObj* object = (m_handleMode == 13 || m_handleMode == 14) ? GetSelected3DObj() : nullptr;
    ThreeDInstance* record = object ? object->GetThreeDInstance() : nullptr;
    if (!record)
        return area;
    SPOINT pts[19];
    if (m_handleMode == 13 && Get3DRotationPts(record, pts, nullptr) == 17) {
        const int32_t outer = pts[16].y;
        RectSet(pts[0].x - outer, pts[0].y - outer, pts[0].x + outer, pts[0].y + outer, &area);
    } else if (m_handleMode == 14 && Get3DTranslatePts(record, pts, nullptr) == 19) {
        for (const SPOINT& p : pts)
            RectUnionPoint(&p, &area);
    }
    // An empty area must leave before the margin is added, since the caller uses emptiness to tell
    // that no handle is shown. A negative inset enlarges the rectangle, by 200 for a device pixel
    // size of 20.
    if (RectIsEmpty(&area))
        return area;
    const int32_t margin = 10 * std::max<int32_t>(1, GetDevicePixelSize());
    RectInset(-margin, &area);
    return area;
}

void CSketchView::Refresh3DHandleArea()
{
    const SRECT area = Handle3DArea();
    MATRIX toRoot;
    SymbolToRoot(&toRoot);
    // Handle3DArea passes no matrix, so its rectangle does not match the handle as drawn in an
    // edited symbol. No limited area is given in that case, and the call is skipped when there was
    // no handle before and there is none now.
    if (!MatrixIsIdentity(&toRoot) && !(RectIsEmpty(&area) && RectIsEmpty(&m_handle3DArea))) {
        // Drawn re-centred inside the edited symbol.
        InvalidateDocRect(nullptr, false, false);
    } else {
        // Both the previous and the new area are invalidated, so that a moved or vanished handle
        // leaves no trace. The new area may be stored only afterwards, as the old one is still
        // needed here.
        InvalidateHandleArea(m_handle3DArea);
        InvalidateHandleArea(area);
    }
    m_handle3DArea = area;
}
