// The shape module and its records: line and fill styles, rectangle and
// oval descriptions, paths and edge paths, and the shapes, contour shapes
// and groups made from them on keyframes and in groups.
#include <cstring>
#include <vector>

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/PathFit.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

using LineStyle = ZNXShapeModule::ZNXLineStyle;
using FillStyle = ZNXShapeModule::ZNXFillStyle;

// Shapes hold twips shifted left by 8 bits in 32-bit numbers: coordinates
// beyond coordHuge twips cannot be held.
bool InShapeRange(const ZNXPoint& p)
{
    // The test looks at the low 32 bits alone, as Clamped and ShapePoint do, so checking a point
    // here and storing it later work on the same numbers.
    const int32_t x = Low32(p.x);
    const int32_t y = Low32(p.y);
    return x >= -coordHuge && x <= coordHuge && y >= -coordHuge && y <= coordHuge;
}

// The cut to 32 bits comes before the clamp, so where long is 64 bits wide, 2^32 + 5 becomes 5 and
// not coordHuge.
int32_t Clamped(long value)
{
    const int32_t v = Low32(value);
    return v < -coordHuge ? -coordHuge : (v > coordHuge ? coordHuge : v);
}

// A path point: the low 32 bits, kept within what a shape can hold.
void ShapePoint(SPOINT& out, const ZNXPoint& in)
{
    out.x = Clamped(in.x);
    out.y = Clamped(in.y);
}

// The ramp's count, fifteen ratios and fifteen colours into the fill's
// gradient (the model's fill record holds them itself).
void CopyRamp(SHAPE_FILL& fill, const ZNXGradientColorRamp15& ramp)
{
    // The count is capped at the fifteen slots, yet the loop copies all fifteen entries whatever
    // the count, so entries past it are carried along too.
    fill.gradCount = ramp.count > 15 ? 15 : ramp.count;
    for (int i = 0; i < 15; ++i) {
        fill.posArray[i] = ramp.ratios[i];
        CopyColor(fill.colorArray[i], ramp.colors[i]);
    }
}

// Gradients from a rectangle: the gradient square mapped onto it, a linear
// one turned by `angle` about its centre.
void GradientFromRect(SHAPE_FILL& fill, uint8_t kind, const ZNXGradientColorRamp15& ramp, const ZNXRect& rect,
                      long angle)
{
    fill.style = kind;
    CopyRamp(fill, ramp);
    SRECT to;
    CopyRect(to, rect);
    // SRECT lists xmin, xmax, ymin, ymax. The gradient square runs from -16384 to 16384 both ways,
    // and MatrixMap puts into the fill's matrix what takes it onto the rectangle.
    SRECT square{-16384, 16384, -16384, 16384};
    MatrixIdentity(&fill.matrix);
    MatrixMap(&square, &to, &fill.matrix);
    // An angle given with another kind is ignored, and a zero angle keeps the plain mapping and
    // skips the matrix work.
    if (kind == SHAPE_FILL::fillLinearGradient && Low32(angle) != 0) {
        // The sum is made in 64 bits because two large 32-bit edges could overflow. With xmin 100
        // and xmax 301 the sum is 401 and the centre 200.
        const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(to.xmin) + to.xmax) >> 1);
        const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(to.ymin) + to.ymax) >> 1);
        MATRIX turn;
        MatrixIdentity(&turn);
        // The order matters: the centre is moved to the origin, the turn is made there, and the
        // centre is moved back. For a rectangle from 0 to 200 the centre 100 goes to 0, is not
        // moved by the turn, and returns to 100.
        MatrixTranslate(&turn, -cx, -cy);
        MatrixRotate(&turn, Low32(angle));
        MatrixTranslate(&turn, cx, cy);
        MATRIX out;
        // The mapping comes first and the turn second, since the turn is about a centre given in
        // the rectangle's coordinates. A separate result matrix keeps the input from being
        // overwritten while it is read.
        MatrixConcat(&fill.matrix, &turn, &out);
        fill.matrix = out;
    }
}

// The caller's matrix already places the gradient square, so there is no rectangle to map and no
// angle to apply. The focal point of a radial fill is left to the caller here, as in
// GradientFromRect.
void GradientFromMatrix(SHAPE_FILL& fill, uint8_t kind, const ZNXGradientColorRamp15& ramp, const ZNXMatrix& m)
{
    fill.style = kind;
    CopyRamp(fill, ramp);
    CopyMatrix(fill.matrix, m);
}

// A bitmap fill of a library bitmap: 9 null, 5 not a bitmap item.
int BitmapFill(SHAPE_FILL& fill, void* bitmap, bool repeat, const MATRIX* matrix, const ZNXRect* rect)
{
    if (!bitmap)
        return kZNXNullArgument;
    // The returns are written as int{...} so that they all deduce to one type, which a lambda
    // without a stated return type needs.
    return Guarded([&] {
        auto* item = ResolveAs<CMediaBits>(bitmap);
        if (!item)
            return int{kZNXWrongKind};
        // The low bit tells a bitmap that is not repeated from one that is, and the next bit marks
        // an item that disallows smoothing: repeated gives 0x40 or 0x42, not repeated 0x41 or
        // 0x43.
        fill.style = repeat ? 0x40 : 0x41;
        if (!item->allowSmoothing)
            fill.style = repeat ? 0x42 : 0x43;
        // The fill points into the library item and holds no copy of the bitmap, so the item has
        // to outlive the use of the fill.
        fill.bits = &item->bitmap;
        fill.media = item;
        // A caller passes either a matrix or a rectangle. The rectangle is dereferenced when the
        // matrix is null, so both must not be null together.
        if (matrix) {
            fill.matrix = *matrix;
        } else {
            const SRECT& frame = item->bitmap.frame;
            // The frame is in twips, 20 to a pixel, and the fill's matrix works from pixels. A
            // frame from 0 to 2000 is 100 pixels wide; mapped onto a rectangle 4000 twips wide,
            // each pixel covers 40 twips.
            SRECT pixels{frame.xmin / 20, frame.xmax / 20, frame.ymin / 20, frame.ymax / 20};
            SRECT to;
            CopyRect(to, *rect);
            MatrixIdentity(&fill.matrix);
            MatrixMap(&pixels, &to, &fill.matrix);
        }
        return int{kZNXOk};
    });
}

// Each record class repeats its number as kKind. The edge path asks IsLiveRecord for these numbers
// before it casts a style to its definition class, so a class and its number must stay paired.
enum RecordKind { kLineRecord = 1, kFillRecord, kDescriptionRecord, kPathRecord, kEdgePathRecord };

// The setters write straight into one SHAPE_LINE, which the shape-making code hands to
// ShapeFindLine to get the line's index in a given shape. The record itself belongs to no shape
// and can serve several.
class ZNXLineStyleDefinition final : public LineStyle {
public:
    static constexpr int kKind = kLineRecord;
    ZNXLineStyleDefinition()
    {
        // The zeroing must come before the defaults that are not zero. It also requires SHAPE_LINE
        // to stay plain data, since a member with a constructor would be overwritten.
        std::memset(&line, 0, sizeof line);
        line.capType = 1;
        line.joinType = 1;
        line.miterLimit = 0x300;
    }
    // The style number alone changes; the parameters, thickness and colour keep what earlier calls
    // gave them.
    void SetSolid() override { line.style = 0; }
    // The model's stroke record keeps the six parameters of its kind and no
    // pattern word of its own.
    void SetPattern(unsigned short, unsigned short* params) override
    {
        // With no parameters the line is left as it was. Otherwise six values are read, so the
        // caller's array must hold at least six.
        if (!params)
            return;
        // The model has six named fields and no array, so a table of their addresses lets the loop
        // fill them in order.
        int16_t* fields[] = {&line.param1, &line.param2, &line.param3, &line.param4, &line.param5, &line.param6};
        for (int i = 0; i < 6; ++i)
            *fields[i] = static_cast<int16_t>(params[i]);
    }
    void SetColor(const ZNXColor& color) override { CopyColor(line.fill.color, color); }
    void SetThickness(unsigned short thickness) override
    {
        // The value is read as a signed 16-bit number and kept at 1 or more: 20 stays 20, 0
        // becomes 1, and 40000 turns into -25536 and so also becomes 1.
        const auto t = static_cast<int16_t>(thickness);
        line.thickness = t <= 0 ? 1 : t;
    }
    // The type, cap and join are stored by their number with no translation, so the enumerators
    // have to keep the values the model uses.
    void SetType(StyleType kind) override { line.style = static_cast<uint8_t>(kind); }
    void SetCapStyle(CapStyle cap) override { line.capType = static_cast<uint8_t>(cap); }
    void SetJoinStyle(JoinStyle join) override { line.joinType = static_cast<uint8_t>(join); }
    void SetMiterLimit(unsigned short limit) override { line.miterLimit = limit; }
    void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, long angle) override
    {
        GradientFromRect(line.fill, SHAPE_FILL::fillLinearGradient, ramp, rect, angle);
        // The line's plain colour follows the first colour of the ramp, as in the other gradient
        // setters of this class, so the line has a plain colour beside its gradient.
        CopyColor(line.fill.color, ramp.colors[0]);
    }
    void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix) override
    {
        GradientFromMatrix(line.fill, SHAPE_FILL::fillLinearGradient, ramp, matrix);
        CopyColor(line.fill.color, ramp.colors[0]);
    }
    void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, short focal) override
    {
        // The angle is 0 because GradientFromRect turns linear gradients alone; the focal point is
        // what varies here, and it is set afterwards.
        GradientFromRect(line.fill, SHAPE_FILL::fillRadialGradient, ramp, rect, 0);
        line.fill.focalPoint = focal;
        CopyColor(line.fill.color, ramp.colors[0]);
    }
    void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix, short focal) override
    {
        GradientFromMatrix(line.fill, SHAPE_FILL::fillRadialGradient, ramp, matrix);
        line.fill.focalPoint = focal;
        CopyColor(line.fill.color, ramp.colors[0]);
    }
    int SetBitmapFill(void* bitmap, const ZNXMatrix& matrix, bool repeat) override
    {
        MATRIX m;
        CopyMatrix(m, matrix);
        // The work is done on a copy, so a null or wrong bitmap leaves the line's earlier fill
        // untouched.
        SHAPE_FILL fill = line.fill;
        const int status = BitmapFill(fill, bitmap, repeat, &m, nullptr);
        if (status == kZNXOk) {
            line.fill = fill;
            // A bitmap has no ramp to take the plain colour from, so a fixed one is stored in its
            // place.
            line.fill.color.rgb = {255, 0, 0, 255};
        }
        return status;
    }

    SHAPE_LINE line;
};

// This is the fill's counterpart of the line record. Its gradient and bitmap setters leave the
// plain colour alone, where those of the line style also set it.
class ZNXFillStyleDefinition final : public FillStyle {
public:
    static constexpr int kKind = kFillRecord;
    ZNXFillStyleDefinition() { std::memset(&fill, 0, sizeof fill); }
    void SetSolidFill(const ZNXColor& color) override
    {
        fill.style = SHAPE_FILL::fillSolid;
        CopyColor(fill.color, color);
    }
    void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, long angle) override
    {
        GradientFromRect(fill, SHAPE_FILL::fillLinearGradient, ramp, rect, angle);
    }
    void SetLinearFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix) override
    {
        GradientFromMatrix(fill, SHAPE_FILL::fillLinearGradient, ramp, matrix);
    }
    void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXRect& rect, short focal) override
    {
        GradientFromRect(fill, SHAPE_FILL::fillRadialGradient, ramp, rect, 0);
        fill.focalPoint = focal;
    }
    void SetRadialFill(const ZNXGradientColorRamp15& ramp, const ZNXMatrix& matrix, short focal) override
    {
        GradientFromMatrix(fill, SHAPE_FILL::fillRadialGradient, ramp, matrix);
        fill.focalPoint = focal;
    }
    int SetBitmapFill(void* bitmap, const ZNXRect& rect, bool repeat) override
    {
        // As with the line, a failed bitmap leaves the earlier fill in place. Passing a rectangle
        // and no matrix makes BitmapFill stretch the whole bitmap over that rectangle.
        SHAPE_FILL next = fill;
        const int status = BitmapFill(next, bitmap, repeat, nullptr, &rect);
        if (status == kZNXOk)
            fill = next;
        return status;
    }
    int SetBitmapFill(void* bitmap, const ZNXMatrix& matrix, bool repeat) override
    {
        // The matrix is converted first and passed by address, which makes BitmapFill take it as
        // given and ignore the bitmap's own size.
        MATRIX m;
        CopyMatrix(m, matrix);
        SHAPE_FILL next = fill;
        const int status = BitmapFill(next, bitmap, repeat, &m, nullptr);
        if (status == kZNXOk)
            fill = next;
        return status;
    }

    SHAPE_FILL fill;
};

// The description holds numbers and no geometry; CreateShape turns them into a path. Untouched, it
// describes a rectangle with empty bounds.
class ZNXShapeDescriptionDefinition final : public ZNXShapeModule::ZNXShapeDescription {
public:
    static constexpr int kKind = kDescriptionRecord;
    void SetRectangle() override { kind = 0; }
    void SetOval() override { kind = 1; }
    void SetBounds(const ZNXRect& rect) override
    {
        // The order is left, right, top, bottom, to match SRECT, and not the left, top, right,
        // bottom of many other rectangles. Each edge is clamped by itself.
        bounds = SRECT{Clamped(rect.left), Clamped(rect.right), Clamped(rect.top), Clamped(rect.bottom)};
    }

    SRECT bounds{0, 0, 0, 0};
    int32_t kind = 0;
};

// The points run anchor, handle, handle, anchor, in the caller's coordinates. They are clamped
// later, when they are turned into shape points.
struct ZNXCubic {
    ZNXPoint points[4];
};

// The halves lose the odd units, which the remainders bring back: for 3 and 5 that is 1 + 2 + (1 +
// 1) / 2 = 4, and for 3 and 4 it is 1 + 2 + (1 + 0) / 2 = 3.
ZNXPoint Midpoint(const ZNXPoint& a, const ZNXPoint& b)
{
    // Halves of each, so that no sum overflows.
    return ZNXPoint{a.x / 2 + b.x / 2 + (a.x % 2 + b.x % 2) / 2, a.y / 2 + b.y / 2 + (a.y % 2 + b.y % 2) / 2};
}

// The quadratic curves (twips) that stand for a cubic.
int CubicCurves(const ZNXPoint* points, CURVE* curves)
{
    // The caller's array must have room for 16 curves. The points are clamped before the
    // conversion, and its count is held between 0 and 16, so a negative result reads as no curves.
    SPOINT pts[4];
    for (int i = 0; i < 4; ++i)
        ShapePoint(pts[i], points[i]);
    const int count = BCubicToQuadratic(pts, curves, 16);
    return count < 0 ? 0 : (count > 16 ? 16 : count);
}

// The shape's cubic curve list, made empty when it has none (the shape's
// edges are not turned into curves of their own).
CBezierCurveList* CurveList(SHAPE* shape)
{
    // A new list is hung on the shape and not freed here. The back pointer is set on each call,
    // for a list that was already there too.
    if (!shape->bezierList)
        shape->bezierList = new CBezierCurveList;
    shape->bezierList->shape = shape;
    return shape->bezierList;
}

// Appends a cubic (anchor, handle, handle, anchor) to the list as a curve
// of its own; the curve, or null.
CBezierCurveDef* AddCurveTo(CBezierCurveList* list, const ZNXPoint* points)
{
    // The count before the points go in is what shows that they began a new curve. If they were
    // joined to an existing one, the count does not grow and the result is null.
    const long before = list->GetNumCurves();
    for (int i = 0; i < 4; ++i) {
        SPOINT pt;
        ShapePoint(pt, points[i]);
        // The flag is 1 for the handles, at index 1 and 2, and 0 for the anchors at 0 and 3.
        list->AddPoint(pt, static_cast<int8_t>(i == 1 || i == 2), nullptr);
    }
    CBezierCurveDef* def = list->GetCurrentBezierCurve();
    return list->GetNumCurves() > before && def && def->bcpCount == 4 ? def : nullptr;
}

// The outline is kept in two forms: path holds points and quadratic curves, cubics holds the
// cubics as they were given. PathAddCubic feeds both. Once there are cubics, the point count and
// indexes refer to them, and the module builds outlines from them.
class ZNXShapePathDefinition final : public ZNXShapeModule::ZNXShapePath {
public:
    static constexpr int kKind = kPathRecord;
    ZNXShapePathDefinition() { PathInit(&path); }
    ~ZNXShapePathDefinition() override { PathFree(&path); }
    void MoveTo(const ZNXPoint& p) override
    {
        // A record holds one contour, so a move on a path already begun empties it first. A
        // contour shape with several outlines takes them through several AddPathToContourShape
        // calls.
        if (path.nPoints > 0 || !cubics.empty())
            Clear();
        SPOINT pt;
        ShapePoint(pt, p);
        PathAddPoint(&path, &pt, 0, 0, 0);
    }
    void LineTo(const ZNXPoint& p) override
    {
        // On an empty path a line has nowhere to start from, so its point becomes the start, as
        // with MoveTo.
        const unsigned long count = GetNumberOfPoints();
        if (count == 0) {
            SPOINT pt;
            ShapePoint(pt, p);
            PathAddPoint(&path, &pt, 0, 0, 0);
            return;
        }
        ZNXPoint last{};
        GetPointAt(count - 1, last);
        const ZNXPoint mid = Midpoint(last, p);
        // The line becomes a cubic with both handles at its middle, which is still straight: from
        // (0, 0) to (200, 100) the points are (0, 0), (100, 50), (100, 50), (200, 100).
        const ZNXPoint cubic[4] = {last, mid, mid, p};
        PathAddCubic(cubic);
    }
    void AddCurve(const ZNXPoint& anchor1, const ZNXPoint& anchor2, const ZNXPoint& control, bool) override
    {
        SPOINT a, b, c;
        ShapePoint(a, anchor1);
        ShapePoint(b, anchor2);
        ShapePoint(c, control);
        CURVE curve;
        // The curve takes its points in drawing order, with the control point between the anchors,
        // unlike this method's parameters.
        CurveSet(&a, &c, &b, &curve);
        PathAddCurve(&path, &curve, 0);
    }
    void PathAddCubic(const ZNXPoint* points) override
    {
        if (!points)
            return;
        // The cubic is kept as given, while the curves added to path come from its clamped points.
        // A null pointer adds nothing to either form.
        ZNXCubic cubic;
        for (int i = 0; i < 4; ++i)
            cubic.points[i] = points[i];
        cubics.push_back(cubic);
        CURVE curves[16];
        const int count = CubicCurves(points, curves);
        for (int i = 0; i < count; ++i)
            PathAddCurve(&path, &curves[i], 0);
    }
    void Close() override
    {
        const unsigned long count = GetNumberOfPoints();
        // The second test protects the read of points[0] below: the count can come from the cubics
        // while path itself holds no points.
        if (count == 0 || path.nPoints == 0)
            return;
        ZNXPoint last{};
        GetPointAt(count - 1, last);
        const ZNXPoint first{path.points[0].pt.x, path.points[0].pt.y};
        const ZNXPoint mid = Midpoint(last, first);
        // The closing edge is a straight cubic like those of LineTo, running back to the first
        // point of path.
        const ZNXPoint cubic[4] = {last, mid, mid, first};
        PathAddCubic(cubic);
    }
    void Clear() override
    {
        // Freeing and then initialising again leaves the path ready for new points, and the cubics
        // go with it so that the two forms stay in step.
        PathFree(&path);
        PathInit(&path);
        cubics.clear();
    }
    unsigned long GetNumberOfPoints() override
    {
        // Each cubic counts all four of its points, so an anchor shared by two neighbours is
        // counted twice: two joined cubics give 8 points and not 7.
        return cubics.empty() ? static_cast<unsigned long>(path.nPoints) : 4 * cubics.size();
    }
    bool GetPointAt(unsigned long index, ZNXPoint& out) override
    {
        if (!cubics.empty() && index < 4 * cubics.size()) {
            // Index 5 is point 1 of cubic 1, since 5 / 4 = 1 and 5 % 4 = 1.
            out = cubics[index / 4].points[index % 4];
            return true;
        }
        if (index < static_cast<unsigned long>(path.nPoints)) {
            out = ZNXPoint{path.points[index].pt.x, path.points[index].pt.y};
            return true;
        }
        return false;
    }
    void GetBounds(ZNXRect& out) override
    {
        SRECT bounds;
        // The bounds are those of the path form, so they follow the quadratic curves and not the
        // stored cubics.
        PathBounds(&path, &bounds);
        CopyRect(out, bounds);
    }
    // A path of at least 8 points, none of them on a curve, becomes the
    // model's smoothed stroke through them; the cubics stay as they are.
    int MakeSmooth() override
    {
        if (path.nPoints < 8)
            return 0;
        // One control or join point is enough to leave the path as it is; the result is 0 then as
        // well, so a caller cannot tell from it whether smoothing was done.
        for (int32_t i = 0; i < path.nPoints; ++i)
            if (path.points[i].isControl != 0 || path.points[i].joinPoint != 0)
                return 0;
        POLYGON polygon;
        PolyInit(&polygon);
        // A result of 0 means the polygon was made. It is shifted up by 8 bits for the smoothing
        // and the smoothed path is shifted back down, so 100 twips are worked on as 25600.
        if (PathToPolygon(&path, &polygon) == 0) {
            PolyShift(&polygon, 8);
            const PATH_SMOOTH_INFO smoothing{0x0010FF00, 0x0040FF00, 0x0010FF00, 0x001E0000, 0xAA00FF00, 0x0000A000};
            PathSmooth(&path, &smoothing, 320, 320, &polygon);
            PathShift(&path, -8);
        }
        // The polygon is freed whether or not the path could be turned into one.
        PolyFree(&polygon);
        return 0;
    }

    PATH path;
    std::vector<ZNXCubic> cubics;
};

// Edges go straight into a shape that the record owns and that is not yet in the document.
// CreateShape takes that shape away with Take, after which the pointer is null; the next edge
// added starts a new, empty shape.
class ZNXShapeEdgePathDefinition final : public ZNXShapeModule::ZNXShapeEdgePath {
public:
    static constexpr int kKind = kEdgePathRecord;
    ZNXShapeEdgePathDefinition() : shape(new CPicShape(true)) {}
    ~ZNXShapeEdgePathDefinition() override { delete shape; }
    int AddCurve(const ZNXPoint& anchor1, const ZNXPoint& anchor2, const ZNXPoint& control, bool isLine,
                 const LineStyle* line, const FillStyle* fill0, const FillStyle* fill1) override
    {
        int status = kZNXOk;
        if (!Styles(line, fill0, fill1, status))
            return status;
        // Points out of range are refused here, where the path record clamps them. The control
        // point does not shape a straight line, so it is not tested for one.
        if (!InShapeRange(anchor1) || !InShapeRange(anchor2) || (!isLine && !InShapeRange(control)))
            return int{kZNXNotCreated};
        return Guarded([&] {
            SPOINT a, b, c;
            CopyPoint(a, anchor1);
            CopyPoint(b, anchor2);
            CopyPoint(c, control);
            CURVE curve;
            if (isLine)
                CurveSetLine(&a, &b, &curve);
            else
                CurveSet(&a, &c, &b, &curve);
            EditWrapping edit(shape->OwnerPage());
            return AddEdges(&curve, 1, line, fill0, fill1);
        });
    }
    int AddCubic(const ZNXPoint* points, const LineStyle* line, const FillStyle* fill0,
                 const FillStyle* fill1) override
    {
        int status = kZNXOk;
        if (!points)
            return kZNXNullArgument;
        if (!Styles(line, fill0, fill1, status))
            return status;
        // All four points are tested before anything is added, so a refused cubic leaves the
        // shape's edges as they were.
        for (int i = 0; i < 4; ++i)
            if (!InShapeRange(points[i]))
                return int{kZNXNotCreated};
        return Guarded([&] {
            CURVE curves[16];
            const int count = CubicCurves(points, curves);
            if (count == 0)
                return int{kZNXNotCreated};
            EditWrapping edit(shape->OwnerPage());
            // A failure returns before the cubic is recorded, so the list does not gain a curve
            // whose edges are incomplete.
            if (const int status = AddEdges(curves, count, line, fill0, fill1))
                return status;
            // The cubic itself stays with the shape, so that it is edited
            // as the curve it was.
            SHAPE* s = &shape->shape;
            if (CBezierCurveDef* def = AddCurveTo(CurveList(s), points)) {
                // The edges are already in the shape, so no path and no bounds are asked back from
                // the curve.
                def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
                ShapeBezierInvalidate(s, 0);
                ShapeBezierRevalidate(s, 2);
            }
            return int{kZNXOk};
        });
    }
    void Clear() override
    {
        // All edges so far are dropped. After Take the pointer is null and the delete does
        // nothing, which lets Styles use this method to start again.
        delete shape;
        shape = new CPicShape(true);
    }

    // The shape, which the record no longer owns.
    CPicShape* Take()
    {
        // The caller must put the shape into the document or delete it; the destructor then finds
        // a null pointer and deletes nothing.
        CPicShape* taken = shape;
        shape = nullptr;
        return taken;
    }

    CPicShape* shape;

private:
    // 9 for a missing style, 5 for one the module did not make.
    bool Styles(const LineStyle* line, const FillStyle* fill0, const FillStyle* fill1, int& status)
    {
        if (!line || !fill0 || !fill1) {
            status = kZNXNullArgument;
            return false;
        }
        // AddEdges casts the styles to the definition classes without a further test, so this
        // check has to come before it.
        if (!IsLiveRecord(line, kLineRecord) || !IsLiveRecord(fill0, kFillRecord) ||
            !IsLiveRecord(fill1, kFillRecord)) {
            status = kZNXWrongKind;
            return false;
        }
        // The shape is null after Take, and the callers use it as soon as this method returns
        // true.
        if (!shape)
            Clear();
        return true;
    }
    int AddEdges(const CURVE* curves, int count, const LineStyle* line, const FillStyle* fill0,
                 const FillStyle* fill1)
    {
        SHAPE* s = &shape->shape;
        // The indexes belong to this one shape and must not be used with another. They are looked
        // up once, since all the curves of a call share the same styles.
        const uint16_t lineIndex = ShapeFindLine(s, &static_cast<const ZNXLineStyleDefinition*>(line)->line);
        const uint16_t fill0Index = ShapeFindFill(s, &static_cast<const ZNXFillStyleDefinition*>(fill0)->fill);
        const uint16_t fill1Index = ShapeFindFill(s, &static_cast<const ZNXFillStyleDefinition*>(fill1)->fill);
        for (int i = 0; i < count; ++i) {
            // The curve arrives in twips and is shifted to the shape's finer units. A copy is
            // shifted, so the caller's array is not changed.
            CURVE curve = curves[i];
            CurveShift(&curve, shapeUnitShift);
            SHAPE_EDGE* edge = nullptr;
            if (ShapeEdgeCreate(&curve, &edge) != 0 || !edge)
                return kZNXNotCreated;
            edge->line = lineIndex;
            // The two halves are the two sides of the edge, and each has its own fill.
            edge->half[0].fill = fill0Index;
            edge->half[1].fill = fill1Index;
            ShapeMergeEdge(s, edge, 0, 3);
        }
        return kZNXOk;
    }
};

// A contour shape under construction.
class ZNXContourShape : public CObject {
    // The run-time class lets ResolveAs tell a contour handle from that of a page object, so a
    // contour can be passed as a handle but not mistaken for a CPicShape.
    DECLARE_DYNAMIC(ZNXContourShape)
public:
    // The filler gathers the paths of all the AddPathToContourShape calls, because the fill can be
    // worked out only when the last outline is known.
    PathFiller filler;
    // Owned until EndCreateContourShape passes it to the parent and sets this to null.
    CPicShape* shape = nullptr;
    // Not owned, and tested again at the end before it is used.
    CPicObj* parent = nullptr;
    int position = CPicObj::kLast;
    ~ZNXContourShape() override { delete shape; }
};

IMPLEMENT_DYNAMIC(ZNXContourShape, CObject)

int ChildPosition(ZNXShapeModule::ZNXAddPosition position)
{
    // Any position other than kZNXBeforeFirst places the shape last.
    return position == ZNXShapeModule::kZNXBeforeFirst ? CPicObj::kFirst : CPicObj::kLast;
}

// The class adds no fields of its own; the state lies in the records and the document. The
// creating methods check their arguments first and change the document afterwards, and the handle
// is written on success.
class ZNXShapeModuleDefinition final : public ZNXShapeModule {
public:
    ZNXLineStyle* InitLineStyle() override { return MadeRecord(new ZNXLineStyleDefinition); }
    void DestroyLineStyle(ZNXLineStyle* style) override { DestroyRecord<ZNXLineStyleDefinition>(style); }
    ZNXFillStyle* InitFillStyle() override { return MadeRecord(new ZNXFillStyleDefinition); }
    void DestroyFillStyle(ZNXFillStyle* style) override { DestroyRecord<ZNXFillStyleDefinition>(style); }
    ZNXShapeDescription* InitShapeDescription() override { return MadeRecord(new ZNXShapeDescriptionDefinition); }
    void DestroyShapeDescription(ZNXShapeDescription* description) override
    {
        DestroyRecord<ZNXShapeDescriptionDefinition>(description);
    }
    ZNXShapePath* InitShapePath() override { return MadeRecord(new ZNXShapePathDefinition); }
    void DestroyShapePath(ZNXShapePath* path) override { DestroyRecord<ZNXShapePathDefinition>(path); }
    ZNXShapeEdgePath* InitShapeEdgePath() override { return MadeRecord(new ZNXShapeEdgePathDefinition); }
    void DestroyShapeEdgePath(ZNXShapeEdgePath* path) override { DestroyRecord<ZNXShapeEdgePathDefinition>(path); }

    int CreateShape(void*& out, void* parentHandle, ZNXAddPosition position, const ZNXShapeDescription* description,
                    const ZNXLineStyle* line, const ZNXFillStyle* fill) override
    {
        CPicObj* parent = nullptr;
        if (!parentHandle || !description || !line || !fill)
            return kZNXNullArgument;
        if (const int status = FrameOrGroup(parentHandle, parent))
            return status;
        const auto* shapeDescription = LiveRecord<ZNXShapeDescriptionDefinition>(description);
        const auto* lineStyle = LiveRecord<ZNXLineStyleDefinition>(line);
        const auto* fillStyle = LiveRecord<ZNXFillStyleDefinition>(fill);
        if (!shapeDescription || !lineStyle || !fillStyle)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(parent->OwnerPage());
            auto* shape = new CPicShape(true);
            shape->Select(true, false);
            parent->AddChild(shape, ChildPosition(position));
            PATH path;
            PathInit(&path);
            // The description is const and the path makers take a plain pointer, so they get a
            // copy of the bounds.
            SRECT bounds = shapeDescription->bounds;
            if (shapeDescription->kind == 0)
                PathMakeRect(&path, &bounds);
            else if (shapeDescription->kind == 1)
                PathMakeCircle(&path, &bounds);
            SHAPE* s = &shape->shape;
            // The outline goes in with its line and no fill; the fill follows as a step of its own
            // once the edges are there.
            ShapeAddPath(s, &path, ShapeFindLine(s, &lineStyle->line), 0, 0);
            // An index of 0 stands for no fill, and the shape then stays an outline.
            if (const uint16_t fillIndex = ShapeFindFill(s, &fillStyle->fill))
                ShapePathFill(s, fillIndex, 1);
            ShapeSimplify(s);
            PathFree(&path);
            out = HandleOf(shape);
            return int{kZNXOk};
        });
    }

    int BeginCreateContourShape(void*& out, void* parentHandle, ZNXAddPosition position) override
    {
        CPicObj* parent = nullptr;
        if (const int status = FrameOrGroup(parentHandle, parent))
            return status;
        return Guarded([&] {
            auto* contour = new ZNXContourShape;
            // The shape is built outside the document and is added to the parent in
            // EndCreateContourShape, so a contour in progress is not among the parent's children.
            contour->shape = new CPicShape(true);
            contour->shape->Select(true, false);
            contour->parent = parent;
            contour->position = ChildPosition(position);
            // The contour must be registered for its handle to be found by the calls that add
            // paths and finish it.
            RegisterRecord(contour);
            out = HandleOf(contour);
            return int{kZNXOk};
        });
    }

    int AddPathToContourShape(void* handle, const ZNXShapePath* path, const ZNXLineStyle* line) override
    {
        if (!handle || !line || !path)
            return kZNXNullArgument;
        auto* contour = ResolveAs<ZNXContourShape>(handle);
        const auto* shapePath = LiveRecord<ZNXShapePathDefinition>(path);
        const auto* lineStyle = LiveRecord<ZNXLineStyleDefinition>(line);
        if (!contour || !shapePath || !lineStyle)
            return kZNXWrongKind;
        return Guarded([&] {
            SHAPE* s = &contour->shape->shape;
            const uint16_t lineIndex = ShapeFindLine(s, &lineStyle->line);
            if (!shapePath->cubics.empty()) {
                // Each cubic goes in as its own approximation and stays
                // in the shape's cubic curve list.
                CBezierCurveList* list = CurveList(s);
                for (const ZNXCubic& cubic : shapePath->cubics) {
                    SPOINT pts[4];
                    for (int i = 0; i < 4; ++i)
                        ShapePoint(pts[i], cubic.points[i]);
                    CBezierCurveDef def;
                    def.SetNewCurveBCPS(pts);
                    PATH piece;
                    PathInit(&piece);
                    SRECT bounds;
                    // The path is built from the curve definition with the same last two arguments
                    // as in the edge path's AddCubic.
                    def.BuildPathFromBCP(&piece, &bounds, 1, 16);
                    ShapeAddPath(s, &piece, lineIndex, 0, 0);
                    // The piece is added to the list when its cubic was recorded; without a new
                    // curve there is nothing for it to belong to.
                    if (AddCurveTo(list, cubic.points))
                        list->AddPath(&piece);
                    PathFree(&piece);
                }
            }
            PATH copy;
            PathInit(&copy);
            // PathCopy takes a plain pointer, hence the cast. Working on a copy leaves the record
            // free to be used for another shape.
            PathCopy(const_cast<PATH*>(&shapePath->path), &copy);
            // With cubics the outline went in piece by piece above, and adding the path as well
            // would put it in twice. The filler needs the whole path in both cases.
            if (shapePath->cubics.empty())
                ShapeAddPath(s, &copy, lineIndex, 0, 0);
            contour->filler.AddPath(&copy);
            PathFree(&copy);
            return int{kZNXOk};
        });
    }

    int EndCreateContourShape(void*& handle, const ZNXFillStyle* fill, bool useEvenOddRule) override
    {
        if (!handle || !fill)
            return kZNXNullArgument;
        auto* contour = ResolveAs<ZNXContourShape>(handle);
        const auto* fillStyle = LiveRecord<ZNXFillStyleDefinition>(fill);
        if (!contour || !fillStyle)
            return kZNXWrongKind;
        // The parent may have left the document since the contour began.
        if (!ResolveAs<CPicObj>(HandleOf(contour->parent)))
            return kZNXWrongKind;
        return Guarded([&] {
            CPicShape* shape = contour->shape;
            SHAPE* s = &shape->shape;
            EditWrapping edit(contour->parent->OwnerPage());
            const uint16_t fillIndex = ShapeFindFill(s, &fillStyle->fill);
            // The rule must be set before FillShape runs. Under the even-odd rule a point inside
            // two nested outlines lies within 2 of them, an even number, and is left empty, which
            // makes the inner outline a hole.
            contour->filler.parityRule = useEvenOddRule ? 1 : 0;
            contour->filler.FillShape(s, fillIndex);
            ShapeSimplify(s);
            // Filling and simplifying work on the edges, so the cubic curves are brought up to
            // date after both.
            ShapeBezierInvalidate(s, 0);
            ShapeBezierRevalidate(s, 2);
            contour->parent->AddChild(shape, contour->position);
            SRECT update;
            ShapeCalcUpdate(s, &update);
            // The parent has the shape now. Without this line, deleting the contour would delete
            // the shape out of the document.
            contour->shape = nullptr;
            // The contour leaves the register before it is deleted, so that its old handle does
            // not lead to freed memory.
            UnregisterRecord(contour);
            delete contour;
            // The same variable that brought in the contour's handle now returns the finished
            // shape's.
            handle = HandleOf(shape);
            return int{kZNXOk};
        });
    }

    int CreateShape(void*& out, void* parentHandle, ZNXAddPosition position, const ZNXShapePath* path,
                    const ZNXLineStyle* line, const ZNXFillStyle* fill) override
    {
        CPicObj* parent = nullptr;
        if (!parentHandle || !path || !line || !fill)
            return kZNXNullArgument;
        if (const int status = FrameOrGroup(parentHandle, parent))
            return status;
        const auto* shapePath = LiveRecord<ZNXShapePathDefinition>(path);
        const auto* lineStyle = LiveRecord<ZNXLineStyleDefinition>(line);
        const auto* fillStyle = LiveRecord<ZNXFillStyleDefinition>(fill);
        if (!shapePath || !lineStyle || !fillStyle)
            return kZNXWrongKind;
        if (!shapePath->cubics.empty()) {
            // Cubics take the route through a temporary edge path, which stays outside the
            // document until all of them are in. It is made as a registered record because the
            // overload called below tests for one.
            ZNXShapeEdgePath* edges = InitShapeEdgePath();
            // A cubic whose edges were not made fails the shape rather
            // than leaving it with a piece missing.
            int status = kZNXOk;
            for (const ZNXCubic& cubic : shapePath->cubics)
                if (status == kZNXOk)
                    status = edges->AddCubic(cubic.points, line, fill, fill);
            if (status == kZNXOk)
                status = CreateShape(out, parentHandle, position, edges);
            // This runs on failure as well. After success the shape has been taken out of the
            // record, so destroying the record does not touch it.
            DestroyShapeEdgePath(edges);
            return status;
        }
        return Guarded([&] {
            CPicShape* shape = nullptr;
            {
                // This edit ends with the inner block, before the next one opens, which is why the
                // shape's pointer is declared outside.
                EditWrapping edit(parent->OwnerPage());
                shape = new CPicShape(true);
            }
            EditWrapping edit(parent->OwnerPage());
            shape->Select(true, false);
            parent->AddChild(shape, ChildPosition(position));
            SHAPE* s = &shape->shape;
            PATH copy;
            PathInit(&copy);
            PathCopy(const_cast<PATH*>(&shapePath->path), &copy);
            ShapeAddPath(s, &copy, ShapeFindLine(s, &lineStyle->line), 0, 0);
            PathFree(&copy);
            if (const uint16_t fillIndex = ShapeFindFill(s, &fillStyle->fill))
                ShapePathFill(s, fillIndex, 0);
            // Simplifying comes after the fill is set, so that it sees the edges with their final
            // styles.
            ShapeSimplify(s);
            out = HandleOf(shape);
            return int{kZNXOk};
        });
    }

    int CreateShape(void*& out, void* parentHandle, ZNXAddPosition position, ZNXShapeEdgePath* edges) override
    {
        CPicObj* parent = nullptr;
        if (!parentHandle || !edges)
            return kZNXNullArgument;
        if (const int status = FrameOrGroup(parentHandle, parent))
            return status;
        if (!IsLiveRecord(edges, kEdgePathRecord))
            return kZNXWrongKind;
        auto* edgePath = static_cast<ZNXShapeEdgePathDefinition*>(edges);
        // The record is live but its shape was already taken by an earlier call and no edge has
        // been added since, so there is nothing to place.
        if (!edgePath->shape)
            return kZNXNullArgument;
        return Guarded([&] {
            EditWrapping edit(parent->OwnerPage());
            // The shape is taken after all the checks, so a refused call leaves the edges in the
            // record for another try.
            CPicShape* shape = edgePath->Take();
            parent->AddChild(shape, ChildPosition(position));
            ShapeSimplify(&shape->shape);
            shape->Select(true, false);
            out = HandleOf(shape);
            return int{kZNXOk};
        });
    }

    int CreateGroup(void*& out, void* parentHandle) override
    {
        CPicObj* parent = nullptr;
        if (const int status = FrameOrGroup(parentHandle, parent))
            return status;
        return Guarded([&] {
            CPicShape* group = nullptr;
            {
                EditWrapping edit(parent->OwnerPage());
                // A group is an object of the same class as a shape, with no edges of its own. It
                // goes in as the first child, as the caller has no say in the position.
                group = new CPicShape(true);
            }
            EditWrapping edit(parent->OwnerPage());
            group->Select(true, false);
            parent->AddChild(group, CPicObj::kFirst);
            out = HandleOf(group);
            return int{kZNXOk};
        });
    }

    int ApplyTransformation(void* handle, ZNXMatrix& matrix) override
    {
        if (!handle)
            return kZNXNullArgument;
        // Groups are CPicShape objects too, so they can be transformed like shapes. The handle of
        // an unfinished contour is refused as the wrong kind.
        auto* shape = ResolveAs<CPicShape>(handle);
        if (!shape)
            return kZNXWrongKind;
        return Guarded([&] {
            MATRIX m;
            CopyMatrix(m, matrix);
            EditWrapping edit(shape->OwnerPage());
            shape->Transform(&m, false, false, false);
            return int{kZNXOk};
        });
    }

    int SetDrawingObject(void*& handle, bool drawingObject) override
    {
        if (!handle)
            return kZNXNullArgument;
        auto* shape = ResolveAs<CPicShape>(handle);
        if (!shape)
            return kZNXWrongKind;
        return Guarded([&] {
            EditWrapping edit(shape->OwnerPage());
            const uint8_t bits = shape->GetObjectBits();
            // One bit is set or cleared and the others are written back as they were read.
            shape->SetObjectBits(drawingObject ? (bits | CPicShape::kDrawingObject)
                                               : (bits & ~CPicShape::kDrawingObject));
            return int{kZNXOk};
        });
    }

};

} // namespace

ZNXShapeModule* ShapeModule()
{
    // One module is made at the first call and lasts until the program ends; callers share it and
    // must not delete it.
    static ZNXShapeModuleDefinition module;
    return &module;
}

void RegisterShapeClasses()
{
    // IMPLEMENT_DYNAMIC defines the run-time class but does not add it to MFC's list of classes;
    // this call does.
    AfxClassInit(RUNTIME_CLASS(ZNXContourShape));
}

} // namespace importersdk
