/*
 * Fits gradient and bitmap fills to a shape's geometry and repaints its faces and strokes. The
 * setters pick faces or edges by their select bits or by an `all` flag, build the new fill or line
 * as a copy, turn it into a table index with ShapeFindFill or ShapeFindLine, and write that index
 * back with the select bit. New placements come from one set of helpers that measure the chosen
 * edges in twips and map the gradient square or the bitmap onto the result. A style index of 0
 * means no paint throughout, and select bits share the word with the index, so both masks matter
 * wherever a word is read or written.
 */
#include "SketchView/ShapePaint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ColorManagement/ColorDef.h"
#include "SketchView/SketchView.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"
#include "playerengine/Bitmap.h"
#include "revozodod/Locale.h"

namespace {

// Points taken along a curved edge when looking for its farthest point.
constexpr int kCurveSteps = 32;

// The edges are copied out before anything is changed, so a caller can restyle them one after
// another without an iterator open over the tree.
std::vector<SHAPE_EDGE*> PaintShapeEdges(SHAPE* shape)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

// Edges are stored in finer units than twips; the shift is made on a copy, and the edge keeps its
// stored curve.
CURVE EdgeCurveInTwips(const SHAPE_EDGE* edge)
{
    CURVE c;
    CurveShift(&edge->curve, -shapeUnitShift, &c);
    return c;
}

// The gradient's own space: a square centred on the origin, with kGradientSquare as half its side.
// A fill matrix carries this square onto the shape.
SRECT GradientSquare()
{
    SRECT r;
    RectSet(-kGradientSquare, -kGradientSquare, kGradientSquare, kGradientSquare, &r);
    return r;
}

// The gradient square mapped onto r; the identity for an empty r.
MATRIX MapGradientSquare(const SRECT& r)
{
    MATRIX m;
    MatrixIdentity(&m);
    if (!RectIsEmpty(&r)) {
        const SRECT square = GradientSquare();
        MatrixMap(&square, &r, &m);
    }
    return m;
}

MATRIX RotationBy(SFIXED angle)
{
    MATRIX m;
    MatrixIdentity(&m);
    MatrixRotate(&m, angle);
    return m;
}

// Reads the angle from where the matrix sends the x axis. Only a and b count, so scale, position
// and any skew in c and d have no say.
SFIXED MatrixAngle(const MATRIX& m)
{
    return _FPATan2(m.b, m.a);
}

// The range is symmetric, so a clamped value can also be negated. Callers do their sums in 64 bits
// and narrow them here, at the end.
SCOORD ClampToCoord(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, -int64_t{0x7fffffff}, 0x7fffffff));
}

// The edges a fitting reads, with `every` overriding the choice; or, when
// `list` is given, exactly those (already chosen) edges.
struct ChosenEdges {
    // `every` wins over `contour`, and `contour` wins over `selected`; a null contour sets no
    // limit.
    SHAPE* shape;
    SHAPE_CONTOUR* contour;
    bool selected;
    bool every;
    // Borrowed, not owned: the vector must outlive this object. Null means "walk the tree", which
    // differs from an empty list, which means "no edges".
    const std::vector<SHAPE_EDGE*>* list = nullptr;

    template <class Visit>
    void ForEach(Visit visit) const
    {
        if (list) {
            for (SHAPE_EDGE* e : *list)
                visit(e);
            return;
        }
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            if (every || GradChooseEdge(e, contour, selected ? 1 : 0))
                visit(e);
    }

    // Union of the tight bounds of the curves (twips) carried through m.
    SRECT Bounds(const MATRIX* m) const
    {
        // Each curve is transformed before it is measured, which keeps a rotated fit tight. A line
        // from (0,0) to (100,100) turned by 45 degrees measures about 141 by 0, while turning its
        // upright box would give 141 by 141. With no edge chosen the result stays empty, which
        // callers test for.
        SRECT out;
        RectSetEmpty(&out);
        ForEach([&](SHAPE_EDGE* e) {
            CURVE c = EdgeCurveInTwips(e);
            if (m)
                CurveTransform(&c, m);
            SRECT b;
            CurveTightBounds(&c, &b);
            RectUnion(&out, &b, &out);
        });
        return out;
    }

    // The widest stroke among the chosen edges, twips.
    SCOORD WidestStroke() const
    {
        // Edges with index 0 have no stroke and are passed over, so a shape without strokes gives
        // 0 and adds no widening.
        SCOORD widest = 0;
        ForEach([&](SHAPE_EDGE* e) {
            if (!(e->line & styleIndexMask))
                return;
            SHAPE_LINE line;
            ShapeGetLine(shape, e->line & styleIndexMask, &line);
            widest = std::max<SCOORD>(widest, line.thickness);
        });
        return widest;
    }

    // The largest distance from the centre to the ends of the curves and
    // to points along the curved ones.
    SCOORD Farthest(SPOINT centre) const
    {
        SCOORD far = 0;
        ForEach([&](SHAPE_EDGE* e) {
            const CURVE c = EdgeCurveInTwips(e);
            far = std::max(far, PointDistance(&centre, &c.anchor1));
            far = std::max(far, PointDistance(&centre, &c.anchor2));
            if (c.isLine)
                return;
            // The ends were measured above, so only the 31 inner points are sampled. i = 16 gives
            // half of fixed1, the middle of the curve's parameter.
            for (int i = 1; i < kCurveSteps; ++i) {
                SPOINT p;
                CurveCalcPoint(&c, static_cast<SFIXED>(i * fixed1 / kCurveSteps), &p);
                far = std::max(far, PointDistance(&centre, &p));
            }
        });
        return far;
    }
};

// halfSide is 64 bits wide so that a large radius plus the centre cannot overflow before the
// clamp. Centre (100,100) with 50 gives 50 to 150 on both axes.
SRECT SquareAround(SPOINT centre, int64_t halfSide)
{
    SRECT r;
    RectSet(ClampToCoord(centre.x - halfSide), ClampToCoord(centre.y - halfSide), ClampToCoord(centre.x + halfSide),
            ClampToCoord(centre.y + halfSide), &r);
    return r;
}

// The linear fit shared by the setters and the tools: the edges carried
// through `toFit`, bounded (x extent from `range` when given, grown by
// `widen`), carry the square, and the map is carried back by `back`.
void FitLinear(const ChosenEdges& edges, const MATRIX& toFit, const MATRIX& back, const SRECT* range,
               SCOORD widen, SHAPE_FILL& fill)
{
    SRECT b = edges.Bounds(&toFit);
    // The range replaces only the x extent, the direction a linear gradient runs in. An empty
    // bound is left alone here and below, so that a fit without edges ends as the identity map and
    // not as a box made from the range.
    if (range && !RectIsEmpty(&b)) {
        b.xmin = range->xmin;
        b.xmax = range->xmax;
    }
    if (widen > 0 && !RectIsEmpty(&b))
        RectInset(-widen, &b);
    const MATRIX map = MapGradientSquare(b);
    // The square is first mapped onto the box in the turned frame, then `back` turns it into the
    // shape's own frame. `back` therefore has to undo `toFit`.
    MatrixConcat(&map, &back, &fill.matrix);
}

// The square reaches the farthest point of the edges. For a line from (0,0) to (300,400) and a
// centre at (0,0) the distance is 500, so the square spans -500 to 500, plus `widen` on each side.
void FitRadial(const ChosenEdges& edges, SPOINT centre, SCOORD widen, SHAPE_FILL& fill)
{
    const int64_t radius = int64_t{edges.Farthest(centre)} + widen;
    fill.matrix = MapGradientSquare(SquareAround(centre, radius));
}

// Fills of these kinds take no size or position from the shape; a fit reduces their matrix to its
// rotation.
bool IsRotationOnlyKind(uint8_t kind)
{
    return kind >= 0x20 && kind <= 0x22;
}

bool IsBitmapKind(uint8_t kind)
{
    return kind >= SHAPE_FILL::fillBitmap && kind <= SHAPE_FILL::fillBitmap + 3;
}

// 16.16 aspect ratio of an extent: |w| / |h| rounded, with the sign of
// w × h; a zero height gives the largest value of that sign.
int64_t AspectRatio(int64_t w, int64_t h)
{
    const bool negative = (w < 0) != (h < 0);
    if (h == 0)
        return negative ? INT32_MIN : INT32_MAX;
    // Adding half the divisor rounds to nearest. 200 by 100 gives (200 * 65536 + 50) / 100 =
    // 131072, which is 2.0. The sign was taken beforehand, so the rounding is the same for both
    // signs.
    const int64_t q = (std::llabs(w) * 65536 + std::llabs(h) / 2) / std::llabs(h);
    const int64_t ratio = std::min<int64_t>(q, INT32_MAX);
    return negative ? -ratio : ratio;
}

// The current stroke (the colour manager's), the start of a stroke given to
// an edge that has none; an empty line without a colour manager.
SHAPE_LINE CurrentStroke()
{
    const CSketchView::PaintState state = CSketchView::GetPaintState();
    return state.strokeLine ? *state.strokeLine : SHAPE_LINE{};
}

// The edges a stroke setting changes: with `all` every stroked edge (every
// edge of a shape without strokes), and always the selected strokes.
bool StrokeSettingReaches(const SHAPE_EDGE* e, bool all, bool shapeHasStroke)
{
    if (e->line & styleSelectBit)
        return true;
    return all && ((e->line & styleIndexMask) != 0 || !shapeHasStroke);
}

// Applies `change` to a copy of each reached edge's line and points the edge at the matching table
// entry. The table entry itself is not edited, because other edges may share it. An edge without a
// stroke starts from the current stroke.
template <class Change>
void RestyleEdges(SHAPE* shape, bool all, Change change)
{
    // Asked once, before the loop. In a shape without strokes the first restyled edge would turn
    // the answer to true, and the remaining bare edges would then be skipped.
    const bool hasStroke = ShapeHasStroke(shape);
    for (SHAPE_EDGE* e : PaintShapeEdges(shape)) {
        if (!StrokeSettingReaches(e, all, hasStroke))
            continue;
        SHAPE_LINE line;
        const uint16_t index = e->line & styleIndexMask;
        if (index)
            ShapeGetLine(shape, index, &line);
        else
            line = CurrentStroke();
        change(line);
        const uint16_t next = ShapeFindLine(shape, &line);
        // When no index comes back the whole word becomes 0, select bit included, so no edge is
        // left marked as having a selected stroke it does not have.
        const uint16_t word = next ? static_cast<uint16_t>((e->line & styleSelectBit) | next) : uint16_t{0};
        if (word == e->line)
            continue;
        // Called while the edge still holds its old word, and only when the word really changes;
        // the other stroke setters keep the same order.
        ShapeEdgeChange(shape, e);
        e->line = word;
    }
}

// CalcGradient on the given edges.
bool FitGradient(SHAPE_FILL* fill, const ChosenEdges& edges, const SPOINT* centre, bool wholeShape, bool keepRotation)
{
    if (fill->style == SHAPE_FILL::fillLinearGradient) {
        // The rotation is taken from the fill's matrix before that matrix is overwritten. Without
        // keepRotation the gradient runs along the x axis.
        const SFIXED angle = keepRotation ? MatrixAngle(fill->matrix) : 0;
        // A stroke reaches half its thickness to each side of its edge, so a widest stroke of 40
        // twips grows the box by 20 on every side.
        const SCOORD widen = wholeShape ? edges.WidestStroke() / 2 : 0;
        FitLinear(edges, RotationBy(-angle), RotationBy(angle), nullptr, widen, *fill);
        return true;
    }
    if (fill->style == SHAPE_FILL::fillRadialGradient) {
        SPOINT middle;
        SCOORD widen = 0;
        // A given centre is used as it stands and adds no stroke widening, even for the whole
        // shape.
        if (centre) {
            middle = *centre;
        } else {
            const SRECT b = edges.Bounds(nullptr);
            if (RectIsEmpty(&b))
                PointSet(0, 0, &middle);
            else
                RectGetPoint(&b, 8, &middle);
            widen = wholeShape ? edges.WidestStroke() / 2 : 0;
        }
        FitRadial(edges, middle, widen, *fill);
        return true;
    }
    if (IsRotationOnlyKind(fill->style)) {
        // Scale and translation are dropped; the angle is all that remains of the old matrix.
        fill->matrix = RotationBy(MatrixAngle(fill->matrix));
        return true;
    }
    return false;
}

// CalcDefaultBitmapFillMatrix on the given edges.
bool FitBitmap(SHAPE_FILL* fill, const ChosenEdges& edges, bool fit);

// The edges bordering each contour, gathered in one walk.
using EdgesByContour = std::unordered_map<SHAPE_CONTOUR*, std::vector<SHAPE_EDGE*>>;
// One walk serves all faces, where choosing by contour would walk the whole tree again for each
// face. An edge between two faces is listed under both. The map holds raw pointers into the shape,
// so it is good only while those contours and edges exist.
EdgesByContour GatherEdgesByContour(SHAPE* shape)
{
    EdgesByContour out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SHAPE_CONTOUR* a = e->half[0].contour;
        SHAPE_CONTOUR* b = e->half[1].contour;
        if (a)
            out[a].push_back(e);
        // An edge with the same contour on both sides is listed once, not twice.
        if (b && b != a)
            out[b].push_back(e);
    }
    return out;
}

CString Localized(const char* literal)
{
    return CString(revozodod::config::Localizer::Get().GetLocalizedString(literal).c_str());
}

// The position in the table is the scaleType value. SetDescriptorForStroke and
// StrokeScaleModeFromText both index it, so the order must hold, and must match the plain texts in
// the latter.
constexpr const char* kScaleTexts[] = {"$$$/IDS_SCALE_NORMAL=normal", "$$$/IDS_SCALE_HORI=horizonal",
                                       "$$$/IDS_SCALE_VERT=vertical", "$$$/IDS_SCALE_NONE=none"};

} // namespace

// Tests in order of precedence: a contour decides alone, whatever `selected` says; then the select
// bit of the fill on either side; with neither given, each edge is taken.
bool GradChooseEdge(SHAPE_EDGE* edge, SHAPE_CONTOUR* contour, signed char selected)
{
    if (!edge)
        return false;
    if (contour)
        return edge->half[0].contour == contour || edge->half[1].contour == contour;
    if (selected)
        return ((edge->half[0].fill | edge->half[1].fill) & styleSelectBit) != 0;
    return true;
}

// Looks at the fills on both sides only. A selected stroke, marked in edge->line, does not count
// here.
bool EdgeFillSelected(SHAPE*, SHAPE_EDGE* edge)
{
    return edge && ((edge->half[0].fill | edge->half[1].fill) & styleSelectBit) != 0;
}

// wholeShape does two things: it overrides the contour and selection choice, and it widens the fit
// by half the widest stroke. Bitmap and solid fills answer false with the matrix untouched.
bool CalcGradient(SHAPE_FILL* fill, SHAPE* shape, SHAPE_CONTOUR* contour, bool selectedOnly, const SPOINT* centre,
                  bool* outFlag, bool wholeShape, bool keepRotation)
{
    // Cleared ahead of the argument checks, so the caller reads a defined value even when the call
    // fails.
    if (outFlag)
        *outFlag = false;
    if (!fill || !shape)
        return false;
    return FitGradient(fill, ChosenEdges{shape, contour, selectedOnly, wholeShape}, centre, wholeShape, keepRotation);
}

bool CalcPathGradient(SHAPE* shape, PATH* path, SHAPE_FILL* fill, const SRECT* bounds, MATRIX* matrix)
{
    if (!fill)
        return false;
    if (fill->style == SHAPE_FILL::fillLinearGradient) {
        SRECT b;
        // Without bounds the rectangle stays empty and the map becomes the identity.
        if (bounds)
            b = *bounds;
        else
            RectSetEmpty(&b);
        const MATRIX map = MapGradientSquare(b);
        if (matrix) {
            MATRIX inverse;
            // `matrix` is both input and output: the caller gets its inverse back, and that
            // inverse is what carries the fitted square into place.
            MatrixInvert(matrix, &inverse);
            *matrix = inverse;
            MatrixConcat(&map, matrix, &fill->matrix);
        } else {
            fill->matrix = map;
        }
        return true;
    }
    if (IsBitmapKind(fill->style)) {
        if (shape) {
            // The contours have to be built first, since shape->contours is read on the next line.
            ShapeBuildContours(shape);
            CalcDefaultBitmapFillMatrix(fill, shape, shape->contours, false, true);
        }
        return false;
    }
    if (fill->style == SHAPE_FILL::fillRadialGradient && path) {
        SRECT b;
        PathBounds(path, &b);
        // An empty path leaves the fill's matrix as it was.
        if (RectIsEmpty(&b))
            return false;
        SPOINT centre;
        RectGetPoint(&b, 8, &centre);
        SCOORD far = 0;
        PATH_STEPPER stepper;
        PathInitStepper(path, &stepper);
        CURVE c;
        while (PathStep(&stepper, &c)) {
            // The same measure as ChosenEdges::Farthest, taken over the path's curves in the
            // path's own coordinates, with no unit shift.
            far = std::max(far, PointDistance(&centre, &c.anchor1));
            far = std::max(far, PointDistance(&centre, &c.anchor2));
            if (c.isLine)
                continue;
            for (int i = 1; i < kCurveSteps; ++i) {
                SPOINT p;
                CurveCalcPoint(&c, static_cast<SFIXED>(i * fixed1 / kCurveSteps), &p);
                far = std::max(far, PointDistance(&centre, &p));
            }
        }
        fill->matrix = MapGradientSquare(SquareAround(centre, far));
        return true;
    }
    return false;
}

namespace {

bool FitBitmap(SHAPE_FILL* fill, const ChosenEdges& edges, bool fit)
{
    if (!fill->bits)
        return false;
    // Bitmap pixels become twips, 20 to a pixel: a bitmap 100 pixels wide measures 2000. The sums
    // stay in 64 bits until ClampToCoord.
    const int64_t sw = int64_t{fill->bits->width} * 20;
    const int64_t sh = int64_t{fill->bits->height} * 20;
    SRECT source;
    RectSet(0, 0, ClampToCoord(sw), ClampToCoord(sh), &source);
    SRECT target = edges.Bounds(nullptr);
    if (RectIsEmpty(&target))
        return false;
    const int64_t tw = int64_t{target.xmax} - target.xmin;
    const int64_t th = int64_t{target.ymax} - target.ymin;
    int64_t left = target.xmin, right = target.xmax, top = target.ymin, bottom = target.ymax;
    // Natural size, centred on the edges' bounds. For a target 3000 wide and a bitmap of 2000 the
    // left side moves in by (3000 - 2000) >> 1 = 500; for a larger bitmap the offset is negative
    // and it overhangs evenly.
    if (!fit) {
        left = target.xmin + ((tw - sw) >> 1);
        top = target.ymin + ((th - sh) >> 1);
        right = left + sw;
        bottom = top + sh;
    } else {
        const int64_t aT = AspectRatio(tw, th);
        const int64_t aS = AspectRatio(sw, sh);
        // 0x10000 is a ratio of 1.0, so a square counts as landscape. When only one of the two is
        // landscape, the target keeps the edges' bounds.
        const bool bothLandscape = aS >= 0x10000 && aT > 0xFFFF;
        const bool neitherLandscape = aS <= 0xFFFF && aT <= 0xFFFF;
        if (bothLandscape || neitherLandscape) {
            if (aS > aT) {
                const int64_t grow = ((aS * th + 0x8000) >> 16) / 2;
                left -= grow;
                right += grow;
            } else if (aS != 0) {
                const int64_t grow = ((tw * 65536 + aS / 2) / aS) / 2;
                top -= grow;
                bottom += grow;
            }
        }
    }
    RectSet(ClampToCoord(left), ClampToCoord(top), ClampToCoord(right), ClampToCoord(bottom), &target);
    MATRIX m;
    MatrixMapAspect(&source, &target, &m);
    // The map was made from twips to twips, but the fill matrix starts from bitmap pixels, so the
    // scales grow by 20. At natural size 1.0 (0x10000) becomes 20.0 (0x140000): one pixel covers
    // 20 twips.
    m.a = ClampToCoord(int64_t{m.a} * 20);
    m.d = ClampToCoord(int64_t{m.d} * 20);
    fill->matrix = m;
    return true;
}

} // namespace

// selectedOnly matters only when contour is null. A fill without bits, or a choice with no edges,
// answers false and leaves the matrix alone.
bool CalcDefaultBitmapFillMatrix(SHAPE_FILL* fill, SHAPE* shape, SHAPE_CONTOUR* contour, bool fit, bool selectedOnly)
{
    if (!fill || !shape)
        return false;
    return FitBitmap(fill, ChosenEdges{shape, contour, selectedOnly, false}, fit);
}

// Repaints the chosen faces in two passes: the faces are listed first, then changed, so no contour
// iterator is open while fills are set. A gradient or bitmap of the kind a face already has keeps
// its old placement unless the given matrix is wanted; other ones are fitted to that face alone.
void SetFillColor(SHAPE* shape, const SHAPE_FILL& fill, bool all, bool fillBare, bool useGivenMatrix)
{
    if (!shape)
        return;
    const bool bare = fillBare && !ShapeHasFill(shape);
    std::vector<SHAPE_CONTOUR*> faces;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill))
            continue;
        const bool filled = (c->fill & styleIndexMask) != 0;
        // A selected filled face is always taken. With `all`, empty faces are taken only if the
        // shape has no fill anywhere and fillBare is set: with one filled and one empty face, only
        // the filled one is repainted.
        if ((filled && (c->fill & styleSelectBit)) || (all && filled) || (all && bare))
            faces.push_back(c);
    }
    // The edges of each face, gathered once for the faces that are fitted.
    EdgesByContour byContour;
    // The edges are gathered on the first fit, so a solid fill or a kept matrix costs no walk.
    bool gathered = false;
    auto edgesOf = [&](SHAPE_CONTOUR* c) {
        if (!gathered) {
            byContour = GatherEdgesByContour(shape);
            gathered = true;
        }
        // A face without edges must get an empty list and not null, because a null list would make
        // ForEach walk the tree. It is static because its address leaves the lambda.
        static const std::vector<SHAPE_EDGE*> kNone;
        const auto found = byContour.find(c);
        return ChosenEdges{shape, c, true, false, found == byContour.end() ? &kNone : &found->second};
    };
    for (SHAPE_CONTOUR* c : faces) {
        SHAPE_FILL next = fill;
        SHAPE_FILL old;
        ShapeGetFill(shape, c->fill & styleIndexMask, &old);
        if (next.style & SHAPE_FILL::fillGradientBit) {
            // Same kind of gradient: the face keeps its placement, and a focal point marked unset
            // is filled in from the old fill.
            if (next.style == old.style) {
                if (!useGivenMatrix)
                    next.matrix = old.matrix;
                if (next.focalPoint == kFocalPointUnset)
                    next.focalPoint = old.focalPoint;
            } else {
                if (next.focalPoint == kFocalPointUnset)
                    next.focalPoint = 0;
                // The rotation comes from the given fill, since `next` is a copy of it; position
                // and size come from this face's edges.
                FitGradient(&next, edgesOf(c), nullptr, false, true);
            }
        } else if (next.style & SHAPE_FILL::fillBitmapBit) {
            if (next.style == old.style && next.bits == old.bits) {
                if (!useGivenMatrix)
                    next.matrix = old.matrix;
            } else if (!CSketchView::GetPaintState().swapping) {
                // While the paint state is swapping, this step is skipped and the fill keeps the
                // matrix it came with.
                FitBitmap(&next, edgesOf(c), false);
            }
        }
        // The select bit is added only to a real index, so a face that ends without a fill is not
        // left selected.
        uint16_t index = ShapeFindFill(shape, &next);
        if (index)
            index = static_cast<uint16_t>(index | (c->fill & styleSelectBit));
        if (c->fill != index)
            ShapeContourSetFill(shape, c, index);
    }
}

// Changes only the fill part of each line; thickness, pattern and caps stay. Strokes that already
// have this kind of paint keep their placement, and all others share one fit to the whole shape,
// so a gradient runs across the strokes together.
void SetStrokeColor(SHAPE* shape, const CColorDef& colour, bool all, bool strokeBare, bool useGivenMatrix)
{
    if (!shape)
        return;
    const bool bare = strokeBare && !ShapeHasStroke(shape);
    // The paint fitted once to the whole shape for strokes of a new kind.
    SHAPE_FILL fitted = *colour.GetShapeFill();
    if (fitted.focalPoint == kFocalPointUnset)
        fitted.focalPoint = 0;
    // The fit is made at most once, at the first edge that needs it.
    bool fittedReady = false;
    for (SHAPE_EDGE* e : PaintShapeEdges(shape)) {
        const uint16_t index = e->line & styleIndexMask;
        const bool changes = (all && (index != 0 || bare)) || (e->line & styleSelectBit) != 0;
        if (!changes)
            continue;
        SHAPE_LINE line;
        if (index)
            ShapeGetLine(shape, index, &line);
        else
            line = CurrentStroke();
        // Saved before the new paint overwrites it, because its style decides between keeping and
        // fitting.
        const SHAPE_FILL old = line.fill;
        line.fill = *colour.GetShapeFill();
        // The index test sends an edge that had no stroke to the fitted paint even when the
        // current stroke is of the same kind, as it has no placement of its own to keep.
        if (index && old.style == line.fill.style) {
            if (!useGivenMatrix)
                line.fill.matrix = old.matrix;
            if (line.fill.focalPoint == kFocalPointUnset)
                line.fill.focalPoint = old.focalPoint;
        } else {
            if (!fittedReady) {
                // Both calls measure all edges: the bitmap one has neither contour nor selection,
                // and in the gradient one wholeShape overrides the selection flag.
                if (IsBitmapKind(fitted.style))
                    CalcDefaultBitmapFillMatrix(&fitted, shape, nullptr, false, false);
                else
                    CalcGradient(&fitted, shape, nullptr, true, nullptr, nullptr, true, true);
                fittedReady = true;
            }
            line.fill = fitted;
        }
        const uint16_t next = ShapeFindLine(shape, &line);
        const uint16_t word = next ? static_cast<uint16_t>((e->line & styleSelectBit) | next) : uint16_t{0};
        if (word == e->line)
            continue;
        ShapeEdgeChange(shape, e);
        e->line = word;
    }
}

void SetStrokeStyle(SHAPE* shape, const SHAPE_LINE& given, bool all, bool forceColour)
{
    if (!shape)
        return;
    // A solid fill with a colour word of 0 is read as "no colour given", and each line then keeps
    // its own fill. forceColour makes that value count as a colour.
    const bool keepColour = !forceColour && given.fill.style == SHAPE_FILL::fillSolid && given.fill.color.all == 0;
    RestyleEdges(shape, all, [&](SHAPE_LINE& line) {
        // Kept aside because the assignment below replaces the whole line, thickness and flags
        // included.
        const SHAPE_FILL own = line.fill;
        line = given;
        if (keepColour)
            line.fill = own;
    });
}

// A reached edge without a stroke gets the current stroke with this thickness.
void SetStrokeSize(SHAPE* shape, const SHAPE_LINE& given, bool all)
{
    if (shape)
        RestyleEdges(shape, all, [&](SHAPE_LINE& line) { line.thickness = given.thickness; });
}

void SetStrokePattern(SHAPE* shape, const SHAPE_LINE& given, bool all)
{
    if (!shape)
        return;
    // The marks belong to the line being changed and not to the pattern. A temporary stroke must
    // keep its mark, or DeleteTempStroke would no longer find it.
    constexpr uint8_t kMarks = SHAPE_LINE::specialMark | SHAPE_LINE::temporaryMark;
    RestyleEdges(shape, all, [&](SHAPE_LINE& line) {
        line.style = given.style;
        line.lineFlags = static_cast<uint8_t>((line.lineFlags & kMarks) | (given.lineFlags & ~kMarks));
        line.param1 = given.param1;
        line.param2 = given.param2;
        line.param3 = given.param3;
        line.param4 = given.param4;
        line.param5 = given.param5;
        line.param6 = given.param6;
        // Only a given thickness of exactly 1 is taken over; otherwise each line keeps its own.
        if (given.thickness == 1)
            line.thickness = given.thickness;
    });
}

// `parameter` uses the numbering of SetDescriptorForStroke, where 4 is the miter limit; here each
// value outside 0 to 3 sets the miter limit.
void SetStrokeParameters(SHAPE* shape, const SHAPE_LINE& given, int parameter, bool all)
{
    if (!shape)
        return;
    RestyleEdges(shape, all, [&](SHAPE_LINE& line) {
        switch (parameter) {
        case 0: line.strokeHinting = given.strokeHinting; break;
        case 1: line.scaleType = given.scaleType; break;
        case 2: line.capType = given.capType; break;
        case 3: line.joinType = given.joinType; break;
        default:
            // Only the bits under the mask are copied; the line's other bits in this field stay.
            line.miterLimit = static_cast<uint16_t>((line.miterLimit & ~SHAPE_LINE::miterLimitMask) |
                                                    (given.miterLimit & SHAPE_LINE::miterLimitMask));
            break;
        }
    });
}

void SetFillColorForGroup(CPicObj*, const SHAPE_FILL&) {}
void SetStrokeColorForGroup(CPicObj*, const CColorDef&) {}
void SetStrokeSizeForGroup(CPicObj*, const SHAPE_LINE&) {}
void SetStrokePatternForGroup(CPicObj*, const SHAPE_LINE&) {}
void SetStrokeStyleForGroup(CPicObj*, const SHAPE_LINE&, bool) {}
void SetStrokeParametersForGroup(CPicObj*, const SHAPE_LINE&, int) {}

// Gives each edge without a stroke a marked line, which DeleteTempStroke later recognises by that
// mark. Edges that have a stroke are left alone.
void AddTempStroke(SHAPE* shape)
{
    if (!shape)
        return;
    SHAPE_LINE temp;
    // Fields not set below must be 0, not whatever was on the stack, since the whole line is
    // handed to the lookup.
    std::memset(&temp, 0, sizeof temp);
    temp.lineFlags = SHAPE_LINE::temporaryMark;
    temp.thickness = 20;
    temp.capType = 1;
    temp.joinType = 1;
    // On the 1/256 scale that SetDescriptorForStroke reads, 0x300 is a limit of 3.0.
    temp.miterLimit = 0x300;
    temp.fill.style = SHAPE_FILL::fillSolid;
    temp.fill.color.all = 0x000000FF;
    uint16_t index = 0;
    for (SHAPE_EDGE* e : PaintShapeEdges(shape)) {
        if (e->line & styleIndexMask)
            continue;
        // Looked up at the first bare edge and reused, so a fully stroked shape never asks for the
        // temporary line.
        if (!index)
            index = ShapeFindLine(shape, &temp);
        // This can only happen before the first change, so giving up here leaves the shape as it
        // was.
        if (!index)
            return;
        ShapeEdgeChange(shape, e);
        e->line = static_cast<uint16_t>((e->line & styleSelectBit) | index);
    }
}

void DeleteTempStroke(SHAPE* shape)
{
    if (!shape)
        return;
    for (SHAPE_EDGE* e : PaintShapeEdges(shape)) {
        const uint16_t index = e->line & styleIndexMask;
        if (!index)
            continue;
        SHAPE_LINE line;
        ShapeGetLine(shape, index, &line);
        // The mark on the line decides, not the index, so real strokes stay whatever their place
        // in the table.
        if (!(line.lineFlags & SHAPE_LINE::temporaryMark))
            continue;
        ShapeEdgeChange(shape, e);
        e->line = 0;
    }
}

// Edits the line and fill tables in place, so all edges and faces sharing an entry change together
// and their words stay the same. The widening adds up: each call with `widen` makes the strokes 2
// thicker.
void SetStrokeSpecialStyle(SHAPE* shape, bool widen)
{
    if (!shape)
        return;
    for (uint16_t i = 0; i < shape->nLines; ++i) {
        SHAPE_LINE& line = shape->lines[i];
        if (line.lineFlags & SHAPE_LINE::temporaryMark)
            continue;
        line.lineFlags |= SHAPE_LINE::specialMark;
        // The sum is made as int and capped at 32767, so a very thick stroke cannot wrap to a
        // negative thickness.
        if (widen)
            line.thickness = static_cast<int16_t>(std::min<int>(line.thickness + 2, INT16_MAX));
    }
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        const uint16_t index = c->fill & styleIndexMask;
        // Indexes count from 1, with 0 for no fill; checking against nFills keeps the table access
        // below in range.
        if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill) || !index || index > shape->nFills)
            continue;
        shape->fills[index - 1].auxKind |= SHAPE_FILL::specialMark;
    }
}

// Clears the object only when it has no children, holds a shape, and that shape has neither fill
// nor stroke; in each other case nothing happens.
void DeleteEmptyShapeObject(CPicObj* object, bool)
{
    if (!object || object->GetFirstChild())
        return;
    CPicShape* picture = object->GetCPicShapePtr();
    if (!picture || ShapeHasFill(&picture->shape) || ShapeHasStroke(&picture->shape))
        return;
    object->Clear();
}

// The table lookups are capped at the last entry, so an out-of-range cap, join or scale value
// still yields a text. An unknown parameter leaves the descriptor as it was.
void SetDescriptorForStroke(const SHAPE_LINE& line, int parameter, TransactionDescriptor& descriptor)
{
    static constexpr const char* kCaps[] = {"$$$/IDS_CAP_NONE=none", "$$$/private/IDS_CAP_ROUND=round",
                                            "$$$/private/IDS_CAP_SQUARE=square"};
    static constexpr const char* kJoins[] = {"$$$/private/IDS_JOIN_MITER=miter", "$$$/private/IDS_JOIN_ROUND=round",
                                             "$$$/private/IDS_JOIN_BEVEL=bevel"};
    switch (parameter) {
    case 0:
        descriptor.SetType(331);
        descriptor.SetArguments(1, line.strokeHinting != 0);
        break;
    case 1:
        descriptor.SetType(329);
        descriptor.SetArguments(1, Localized(kScaleTexts[std::min<int>(line.scaleType, 3)]));
        break;
    case 2:
        descriptor.SetType(327);
        descriptor.SetArguments(1, Localized(kCaps[std::min<int>(line.capType, 2)]));
        break;
    case 3:
        descriptor.SetType(328);
        descriptor.SetArguments(1, Localized(kJoins[std::min<int>(line.joinType, 2)]));
        break;
    case 4: {
        const double limit = (line.miterLimit & SHAPE_LINE::miterLimitMask) / 256.0;
        descriptor.SetType(330);
        // Rounded to two decimals: 0x155 is 341 / 256 = 1.332, times 100 plus 0.5 is 133.7, cut to
        // 133, giving 1.33.
        descriptor.SetArguments(1, static_cast<int>(limit * 100 + 0.5) / 100.0);
        break;
    }
    default: break;
    }
}

// Returns the scaleType value, or -1 for null or unknown text. Localized texts are tried before
// the plain ones, so both are accepted in any language; the match is exact, including case.
int StrokeScaleModeFromText(const char16_t* text)
{
    if (!text)
        return -1;
    const std::u16string given(text);
    for (int mode = 0; mode < 4; ++mode)
        if (given == Localized(kScaleTexts[mode]).GetString())
            return mode;
    // The texts without a dictionary, and the horizontal mode spelled in full.
    static constexpr const char16_t* kPlain[] = {u"normal", u"horizonal", u"vertical", u"none"};
    for (int mode = 0; mode < 4; ++mode)
        if (given == kPlain[mode])
            return mode;
    return given == u"horizontal" ? 1 : -1;
}

// ---------------------------------------------------------------------------
// The tools' fitting.

bool CalcGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SHAPE_FILL& fill)
{
    if (!shape)
        return false;
    // Unlike the overload that takes the fill first, this one also fits bitmaps. It always keeps
    // the gradient's rotation and never widens for strokes.
    if (IsBitmapKind(fill.style)) {
        CalcDefaultBitmapFillMatrix(&fill, shape, contour, false, true);
        return true;
    }
    const ChosenEdges edges{shape, contour, selected != 0, false};
    if (fill.style == SHAPE_FILL::fillLinearGradient) {
        const SFIXED angle = MatrixAngle(fill.matrix);
        FitLinear(edges, RotationBy(-angle), RotationBy(angle), nullptr, 0, fill);
        return true;
    }
    if (fill.style == SHAPE_FILL::fillRadialGradient) {
        const SRECT b = edges.Bounds(nullptr);
        // With no edges chosen the centre stays at the origin.
        SPOINT centre{0, 0};
        if (!RectIsEmpty(&b))
            RectGetPoint(&b, 8, &centre);
        FitRadial(edges, centre, 0, fill);
        return true;
    }
    if (IsRotationOnlyKind(fill.style)) {
        fill.matrix = RotationBy(MatrixAngle(fill.matrix));
        return true;
    }
    return false;
}

// `rotation` carries the edges into the gradient's frame and its inverse carries the result back.
// `range` is measured in that turned frame: for edges spanning 0 to 400 and a range of 100 to 200,
// the gradient runs from 100 to 200 and the height still comes from the edges.
bool CalcLinearGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SRECT* range,
                        MATRIX& rotation, SHAPE_FILL& fill)
{
    if (!shape)
        return false;
    MATRIX back;
    MatrixInvert(&rotation, &back);
    FitLinear(ChosenEdges{shape, contour, selected != 0, false}, rotation, back, range, 0, fill);
    return true;
}

bool CalcRadialGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SPOINT centre,
                        SHAPE_FILL& fill)
{
    if (!shape)
        return false;
    FitRadial(ChosenEdges{shape, contour, selected != 0, false}, centre, 0, fill);
    return true;
}

void InstallShapeObjectPaint()
{
    // Static because its address is handed over and must stay valid after this function returns.
    // The entries are matched by position, so their order has to follow the fields of
    // ShapeObjectPaint.
    static const ShapeObjectPaint paint{
        [](SHAPE* shape, const SHAPE_FILL& fill, bool all, bool bare, bool given) {
            SetFillColor(shape, fill, all, bare, given);
        },
        [](SHAPE* shape, const CColorDef& colour, bool all, bool bare, bool given) {
            SetStrokeColor(shape, colour, all, bare, given);
        },
        [](SHAPE* shape, const SHAPE_LINE& line, bool all) { SetStrokeSize(shape, line, all); },
        [](SHAPE* shape, const SHAPE_LINE& line, bool all) { SetStrokePattern(shape, line, all); },
        [](SHAPE* shape, const SHAPE_LINE& line, bool all, bool force) { SetStrokeStyle(shape, line, all, force); },
        [](SHAPE* shape, const SHAPE_LINE& line, int which, bool all) {
            SetStrokeParameters(shape, line, which, all);
        },
        [](SHAPE_FILL* fill, SHAPE* shape, SHAPE_CONTOUR* contour, bool selectedOnly, const SPOINT* centre,
           bool* moved, bool wholeShape, bool keepRotation) {
            return CalcGradient(fill, shape, contour, selectedOnly, centre, moved, wholeShape, keepRotation);
        },
    };
    CPicShapeObj::InstallPaint(&paint);
}
