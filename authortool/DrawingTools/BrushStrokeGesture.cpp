/*
 * Turns a brush drag into painted or erased areas of shapes. Pointer positions are mapped to a
 * finer region space, where the nib is swept along the drag into one region that holds the whole
 * stroke so far. A merge step traces the region's outlines, smooths them into a stroke shape and
 * merges that into the target shapes inside an undo transaction. As a step repaints the whole
 * stroke, the step before it is undone first; DragFinished forces the last merge, and DragAborted
 * takes back the standing one.
 */
#include "DrawingTools/BrushStrokeGesture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/CurveFitShape.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "SketchView/ShapePaint.h"

namespace {

constexpr int kBrushPaintEdit = 157;
constexpr int kBrushEraserEdit = 158;
constexpr int kBrushStepFlags = 256;
// Outlines smaller than this (region units) are left out.
constexpr SCOORD kSmallestOutline = 13;
// Rows the region keeps beyond the rows a stroke has reached.
constexpr int kRowMargin = 160;

// A null matrix counts as identity, so callers pass null for a target that lies in the stroke's
// own space.
bool BrushIsIdentity(const MATRIX* m) { return !m || MatrixIsIdentity(m); }

// Exchanges two regions' rows and spans.
void SwapRegions(REGION& a, REGION& b)
{
    // Rows are indexed by `row - top`, so the row table and its range must change hands together;
    // swapping one without the other would misplace every span.
    std::swap(a.rows, b.rows);
    std::swap(a.top, b.top);
    std::swap(a.bottom, b.bottom);
    std::swap(a.freeSpans, b.freeSpans);
    std::swap(a.blocks, b.blocks);
    std::swap(a.bounds, b.bounds);
    std::swap(a.drawnBounds, b.drawnBounds);
}

// The fill a stroke's areas carry (a stroke has one paint); 0 for none.
uint16_t StrokePaintIndex(SHAPE* stroke)
{
    // Contours whose masked fill index is 0 are passed over; the first one that carries a fill
    // decides.
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, stroke);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter))
        if (c->fill & styleIndexMask)
            return static_cast<uint16_t>(c->fill & styleIndexMask);
    return 0;
}

} // namespace

PATH_SMOOTH_INFO BrushSmoothWords(int64_t smoothness)
{
    const int64_t s = std::clamp<int64_t>(smoothness, 0, 100);
    // k runs from 0 to 2. At smoothness 50 it is 1, and the tolerance packs 128 and 255 into
    // 0x80FF00; at 0 every word becomes zero.
    const double k = static_cast<double>(s) / 10 / 10 * 2;
    auto t = [k](double factor) { return static_cast<uint32_t>(std::trunc(factor * k)); };
    const uint32_t tolerance = (t(128) << 16) | (t(255) << 8);
    PATH_SMOOTH_INFO info{};
    info.lineError = 0;
    info.curveError = tolerance;
    info.cornerScale = static_cast<int32_t>(tolerance);
    info.cornerAngle = static_cast<SFIXED>(t(1966080));
    info.curveSpan = (t(7680) << 16) | (t(255) << 8);
    info.maxGap = 0;
    return info;
}

BrushSmoothing BrushSmoothingFor(int64_t smoothness)
{
    const int64_t s = std::clamp<int64_t>(smoothness, 0, 100);
    BrushSmoothing out;
    // The middle band from 40 to 60 uses the curve fit, with a level from 0 to 30: 40 gives 0, 50
    // gives 15 and 60 gives 30. At 39 or 61 the path smoother's words are filled in instead.
    out.curveFit = s >= 40 && s <= 60;
    if (out.curveFit)
        out.level = static_cast<int>((3 * s - 120) / 2);
    else
        out.info = BrushSmoothWords(s);
    return out;
}

DragGestureBrushStroke::DragGestureBrushStroke(BRUSH* tool, CSketchView* view, SPOINT, SPOINT startPoint)
    : DragGesture(view, tool), nibDef(tool->nibDef), constrainer(startPoint)
{
    view->DeviceToDoc(&deviceToDoc, true, false);
    // One region unit is a quarter of a device unit, so the nib's edge is kept finer than a pixel.
    // `docToRegion` is the inverse and must be built after `regionToDoc`.
    MATRIX quarter;
    MatrixIdentity(&quarter);
    quarter.a = quarter.d = fixed1 / 4;
    MatrixConcat(&quarter, &deviceToDoc, &regionToDoc);
    MatrixInvert(&regionToDoc, &docToRegion);
    // 0x40000 is 4.0 in 16.16 fixed point, which sizes the nib for the quarter-unit region at full
    // pressure.
    CreateNib(&nib, nibDef, 0x40000);
    lastPoint = ToRegion(startPoint);
    // The rows follow the stroke (GrowRegionFor), so that no part of a
    // stroke is lost below a fixed range.
    regionReady = RegionInit(&region, lastPoint.y - kRowMargin, lastPoint.y + kRowMargin) == 0;
    // With Shift from the press on, the direction is taken from the start.
    constrainer.ConstrainPoint(startPoint, true);
    // The two vectors run in parallel: entry i of `fittedCurves` belongs to entry i of
    // `tracedOutlines`, so both must grow together.
    tracedOutlines.reserve(1000);
    fittedCurves.reserve(1000);
}

DragGestureBrushStroke::~DragGestureBrushStroke() = default;

SPOINT DragGestureBrushStroke::ToRegion(SPOINT doc) const
{
    SPOINT out;
    MatrixTransformPoint(&docToRegion, &doc, &out);
    return out;
}

// Makes sure the rows cover the segment from `lastPoint` to `p` including the nib's reach. It has
// to run before the segment is stroked and before `lastPoint` moves on.
void DragGestureBrushStroke::GrowRegionFor(SPOINT p)
{
    if (!regionReady)
        return;
    const int reach = std::max<int>(std::abs(nib.first), std::abs(nib.last)) + 2;
    // Worked in 64 bits so that a far point cannot overflow. With rows 840 to 1160, a reach of 10
    // and a move from y 1000 to 1155, the segment needs 990 to 1165; the region grows to 830 to
    // 1325.
    const int64_t lo = std::min<int64_t>(p.y, lastPoint.y) - reach;
    const int64_t hi = std::max<int64_t>(p.y, lastPoint.y) + reach;
    if (lo >= region.top && hi <= region.bottom)
        return;
    const int top = static_cast<int>(std::max<int64_t>(INT32_MIN / 2, std::min<int64_t>(region.top, lo - kRowMargin)));
    const int bottom =
        static_cast<int>(std::min<int64_t>(INT32_MAX / 2, std::max<int64_t>(region.bottom, hi + kRowMargin)));
    REGION grown;
    // If the larger region cannot be set up, the old one stays in use with its spans untouched.
    if (RegionInit(&grown, top, bottom) != 0)
        return;
    for (int row = region.top; row <= region.bottom; ++row)
        for (REGION_SPAN* span = region.rows[row - region.top]; span; span = span->next)
            RegionAddSpan(&grown, row, span->xmin, span->xmax);
    SwapRegions(region, grown);
}

// Rebuilds the nib for the segments still to come; what is already in the region keeps its width.
// Pressure 1.0 gives the constructor's scale 0x40000, and 0.5 gives 0x20000. With neither pressure
// nor tilt in use, the nib stays as it was.
void DragGestureBrushStroke::DragPressure(double value, double angle)
{
    int32_t scale = 0x40000;
    if (nibDef.usePressure) {
        pressure = static_cast<float>(std::clamp(value, 0.0, 1.0));
        scale = static_cast<int32_t>(std::trunc(static_cast<double>(static_cast<float>(pressure * 4.0)) * 65536.0));
    } else {
        pressure = 1.0f;
    }
    if (nibDef.useTilt)
        nibDef.tiltAngle = angle;
    if (nibDef.usePressure || nibDef.useTilt)
        CreateNib(&nib, nibDef, scale);
}

void DragGestureBrushStroke::DragUpdate(SPOINT current, SPOINT previous, SPOINT pressPoint, signed char,
                                        signed char shift, signed char)
{
    BRUSH* tool = Brush();
    if (!tool || !m_view)
        return;
    current = constrainer.ConstrainPoint(current, shift != 0);
    SRECT at;
    RectSetPoint(&current, &at);
    kestopro::messaging::BroadcastToolCreatingObject(at, current);
    const SPOINT p = ToRegion(current);
    // Growing comes first so that the sweep finds its rows. `lastPoint` is replaced after the
    // sweep, because it is the start of this segment.
    GrowRegionFor(p);
    if (regionReady)
        RegionStrokeNib(&region, &nib, &lastPoint, &p);
    lastPoint = p;

    // Between merge steps the region alone takes up the new segment and the document is left as it
    // is. The margin is the nib's height in device units (region rows divided by 4) plus 4.
    if (!((tool->UseLiveDrawing() && limiter.BeginFrame()) || finishing)) {
        InvalidateDragArea(previous, current, 4 + (nib.last - nib.first) / 4);
        return;
    }
    CSketchDoc* doc = m_view->GetDocument();
    CDocumentPage* page = m_view->GetPage();
    if (!doc || !page)
        return;
    // The region still holds all earlier segments, so merging on top of the last step would paint
    // them twice. The undone step is also dropped from the redo list, or each live step would
    // leave one behind.
    if (!firstStep) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
    }
    CUndoTransaction* before = HistoryOf(*doc).GetCurrentUndo();
    TransactionBlock block(page);
    block.BeginTransaction(kBrushStepFlags, TransactionDescriptor(tool->GetErase() ? kBrushEraserEdit : kBrushPaintEdit));
    try {
        MergeRegionIntoShape(pressPoint);
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    // When the transaction left nothing in the history, for example after an empty stroke or an
    // abort, there is no step to take back. The next update must then skip its undo, or it would
    // undo the edit made before this drag.
    firstStep = HistoryOf(*doc).GetCurrentUndo() == before;
    limiter.EndFrame();
}

void DragGestureBrushStroke::DragFinished(SPOINT current, SPOINT pressPoint, signed char option, signed char shift,
                                          signed char command)
{
    // Set before the update so that it merges whatever live drawing or the frame limiter says.
    finishing = true;
    DragUpdate(current, current, pressPoint, option, shift, command);
    NibFree(&nib);
    RegionFree(&region);
    // Clearing the flag keeps Draw and later merges away from the freed rows.
    regionReady = false;
}

void DragGestureBrushStroke::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // Undoes only when a step of this drag stands in the history; resetting `firstStep` keeps a
    // repeated abort from undoing an older edit.
    if (!firstStep && m_view) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
        firstStep = true;
    }
    NibFree(&nib);
    RegionFree(&region);
    regionReady = false;
}

// Previews the region in the paint's plain colour when live drawing is off; with it on, the merged
// shape itself shows the stroke.
void DragGestureBrushStroke::Draw(CDraw* draw)
{
    BRUSH* tool = Brush();
    if (!draw || !tool || tool->UseLiveDrawing() || !regionReady)
        return;
    SHAPE_FILL paint{};
    tool->GetColor(&paint);
    SHAPE_FILL flat{};
    flat.style = SHAPE_FILL::fillSolid;
    flat.color = paint.color;
    // Every fourth row (one screen pixel) as a band of the document.
    for (int row = region.top - (((region.top % 4) + 4) % 4); row <= region.bottom; row += 4) {
        if (row < region.top)
            continue;
        for (REGION_SPAN* span = region.rows[row - region.top]; span; span = span->next) {
            // `xmax` is the last unit inside the span, hence the + 1. The loop below runs to 4 and
            // returns to corner 0 to close the band.
            const SPOINT corners[4] = {{span->xmin, row}, {span->xmax + 1, row}, {span->xmax + 1, row + 4},
                                       {span->xmin, row + 4}};
            PATH path;
            for (int i = 0; i <= 4; ++i) {
                SPOINT doc;
                MatrixTransformPoint(&regionToDoc, &corners[i % 4], &doc);
                PathAddPoint(&path, &doc, 0, 0, 5);
            }
            draw->DrawPathPlain(&path, nullptr, &flat, false);
        }
    }
}

bool DragGestureBrushStroke::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    BRUSH* tool = Brush();
    if (!tool || !(nibDef.usePressure || nibDef.useTilt))
        return false;
    // The cursor is drawn at pixel size, so full pressure is 0x10000 here and not the region's
    // 0x40000.
    const int32_t scale = nibDef.usePressure ? static_cast<int32_t>(pressure * 65536.0f) : 0x10000;
    tool->SetCursor(BRUSH::MakeCursor(nibDef, scale));
    return true;
}

void DragGestureBrushStroke::MergeRegionIntoShape(SPOINT pressPoint)
{
    BRUSH* tool = Brush();
    CSketchView* view = m_view;
    const bool erase = tool->GetErase();
    const int mode = tool->paintMode;
    SHAPE* target = view->DestShape(false, false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // In object drawing the stroke goes into a new drawing object of its own instead of the
    // destination shape. This applies to normal painting only, and needs a destination shape to
    // exist.
    const bool objectDrawing =
        tools && tools->useObjectDrawingModel && target && mode == BRUSH::kPaintNormal && !erase;
    CPicShape* drawing = nullptr;
    if (!regionReady)
        return;
    SRECT regionBounds, docBounds;
    RegionBounds(&region, &regionBounds);
    MatrixTransformRect(&regionToDoc, &regionBounds, &docBounds);
    InvalidateDragRect(docBounds, 4);

    SHAPE stroke;
    ShapeInit(&stroke, nullptr);
    uint16_t fillIndex = kEraseMarker;
    if (!erase) {
        SHAPE_FILL paint = tool->fill;
        fillIndex = ShapeFindFill(&stroke, &paint);
        tool->SetFill(paint);
    }
    // The outline has the paint on one side and nothing on the other. A matrix that mirrors a
    // single axis reverses the outline's direction, so the sides are exchanged; mirroring both
    // axes is a half turn and keeps them.
    uint16_t fill0 = 0, fill1 = fillIndex;
    if ((regionToDoc.a > 0 && regionToDoc.d < 0) || (regionToDoc.a < 0 && regionToDoc.d > 0))
        std::swap(fill0, fill1);

    const BrushSmoothing smoothing = BrushSmoothingFor(tool->GetSmoothness());
    MATRIX outlineMatrix = regionToDoc;
    int tolerance = 256;
    if (!smoothing.curveFit) {
        MATRIX shift;
        MatrixIdentity(&shift);
        // Smoothing works on coordinates scaled by 256 to keep fractions of a document unit, and
        // the tolerance is scaled alike: a thickness of 3 gives 768, and one below 1 still gives
        // 256.
        shift.a = shift.d = fixed1 * 256;
        MatrixConcat(&regionToDoc, &shift, &outlineMatrix);
        const SCOORD thickness = MatrixTransformThickness(&deviceToDoc, 4);
        tolerance = thickness < 1 ? 256 : 256 * thickness;
    }
    const int pixelSize = std::max<int>(1, view->GetPixelSize());

    bool nonEmpty = false;
    REGION_TRACE trace;
    RegionTraceInit(&trace, &region);
    for (size_t i = 0;; ++i) {
        POLYGON outline;
        if (RegionTraceNext(&trace, &outline) != 0)
            break;
        SRECT b;
        PolyBounds(&outline, &b);
        // An outline equal to the one traced at the same index in the last merge reuses its fitted
        // curves, so a long stroke refits just the outlines that changed.
        const bool cached = i < tracedOutlines.size() && PolyEqual(&tracedOutlines[i], &outline);
        if (i >= tracedOutlines.size()) {
            tracedOutlines.push_back(outline);
            fittedCurves.emplace_back();
        } else if (!cached) {
            tracedOutlines[i] = outline;
            fittedCurves[i].clear();
        }
        // A skipped outline still keeps its entry, so the indexes of those after it hold. A size
        // of 12 is dropped and 13 is kept.
        if (RectSize(&b) < kSmallestOutline) {
            fittedCurves[i].clear();
            continue;
        }
        POLYGON mapped = outline;
        PolyTransform(&mapped, &outlineMatrix);
        if (smoothingSpy)
            smoothingSpy(smoothing);
        if (smoothing.curveFit) {
            if (!cached || fittedCurves[i].empty()) {
                fittedCurves[i].clear();
                CubicCurveFit(&mapped, pixelSize, smoothing.level, fittedCurves[i], false, true);
            }
            AddCubicCurveToShape(fittedCurves[i], &stroke, nullptr, 0, fill0, fill1);
        } else {
            PATH path;
            PathSmooth(&path, &smoothing.info, tolerance, tolerance, &mapped);
            PathShift(&path, -shapeUnitShift);
            ShapeAddPath(&stroke, &path, 0, fill0, fill1);
        }
        nonEmpty = true;
    }
    // The region lives on for the next step, which strokes into it and traces it afresh.
    RegionTraceReset(&region);
    ShapeSimplify(&stroke);

    // A symbol edited in place draws in its own space.
    const MATRIX inPlace = view->GetInPlaceMatrix();
    if (!MatrixIsIdentity(&inPlace)) {
        MATRIX inverse;
        MatrixInvert(&inPlace, &inverse);
        ShapeTransform(&stroke, &inverse, true);
        ShapeSimplify(&stroke);
    }

    // A stroke that leaves no outline changes nothing, the selection
    // included.
    if (!nonEmpty) {
        ShapeFree(&stroke);
        return;
    }
    if (objectDrawing) {
        // Owned by this method until AddChild takes it at the end; `target` points into it
        // meanwhile.
        drawing = new CPicShape(true);
        drawing->SetObjectBits(CPicShape::kDrawingObject);
        target = &drawing->shape;
    }
    if (mode == BRUSH::kPaintSelection)
        view->MergeSelection(true, false);
    else if (finishing)
        view->SelectAll(false, false, true, nullptr, false);

    if (erase) {
        EraseShapesOnActiveLayers(&stroke, pressPoint, kEraseMarker);
    } else if (target) {
        SPOINT start = pressPoint;
        // Looks for a drawing object with a contour under the press point; the first found
        // replaces the target. The stroke and the start point are moved into that object's space
        // here, since PaintOneShape gets no matrix below.
        if (mode == BRUSH::kPaintInside && !drawing) {
            CViewParentIter iter(view, 0);
            bool found = false;
            while (CPicShape* frame = iter.NextFrame()) {
                for (CPicObj* child = frame->GetFirstChild(); child && !found; child = child->GetNext()) {
                    if (!child->IsPicShape() || !(child->GetObjectBits() & CPicShape::kDrawingObject))
                        continue;
                    MATRIX m, inverse;
                    child->GetMatrix(&m);
                    MatrixInvert(&m, &inverse);
                    SPOINT local;
                    MatrixTransformPoint(&inverse, &pressPoint, &local);
                    SPOINT units = local;
                    PointShift(&units, shapeUnitShift);
                    SHAPE* s = &static_cast<CPicShape*>(child)->shape;
                    if (!ShapeFindContour(s, &units))
                        continue;
                    target = s;
                    start = local;
                    if (!MatrixIsIdentity(&inverse)) {
                        ShapeTransform(&stroke, &inverse, true);
                        ShapeSimplify(&stroke);
                    }
                    found = true;
                }
                if (found)
                    break;
            }
        }
        // A copy is requested for selection mode because the clip there alters the stroke, and the
        // loop below still needs it whole for the selected drawing objects.
        PaintOneShape(&stroke, target, start, fillIndex, mode == BRUSH::kPaintSelection, nullptr);
        if (mode == BRUSH::kPaintSelection) {
            CViewParentIter iter(view, 0);
            while (CPicShape* frame = iter.NextFrame()) {
                for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
                    if (!child->IsPicShape() || !child->IsSelected() ||
                        !(child->GetObjectBits() & CPicShape::kDrawingObject))
                        continue;
                    SHAPE* s = &static_cast<CPicShape*>(child)->shape;
                    // Selecting the object's whole shape makes the clip to selected areas cover
                    // all of it.
                    ShapeSelectAll(s, 1);
                    MATRIX m;
                    child->GetMatrix(&m);
                    PaintOneShape(&stroke, s, pressPoint, fillIndex, true, &m);
                }
            }
        }
    }
    ShapeFree(&stroke);

    if (drawing) {
        CPicObj* parent = view->DestParent(false, false);
        // Without edges the new object is deleted rather than added, so no empty object is left in
        // the drawing. It becomes selected at the finishing step alone, as a live step's object is
        // undone by the next step.
        const bool painted = nonEmpty && drawing->shape.nEdges > 0;
        if (parent && painted) {
            parent->AddChild(drawing, CPicObj::kLast, nullptr);
            if (finishing)
                drawing->Select(true, false);
        } else {
            delete drawing;
        }
    }
}

// Clips, colours and merges one stroke into one shape. `targetMatrix` takes effect only together
// with `copyFirst`, and `startPoint` must be in the target's space. Fills, lines and behind modes
// do no clipping, so with an identity matrix they use the caller's stroke directly even when a
// copy is asked for.
void DragGestureBrushStroke::PaintOneShape(SHAPE* stroke, SHAPE* target, SPOINT startPoint, uint16_t fillIndex,
                                           bool copyFirst, const MATRIX* targetMatrix)
{
    BRUSH* tool = Brush();
    const int mode = tool->paintMode;
    SHAPE copy;
    bool copied = false;
    if (copyFirst && (mode == BRUSH::kPaintNormal || mode == BRUSH::kPaintInside ||
                      mode == BRUSH::kPaintSelection || !BrushIsIdentity(targetMatrix))) {
        ShapeInit(&copy, nullptr);
        // Merging into the empty shape makes the copy; the inverse matrix then brings it into the
        // target's space.
        ShapeMerge(stroke, &copy, 0);
        if (!BrushIsIdentity(targetMatrix)) {
            MATRIX inverse;
            MatrixInvert(targetMatrix, &inverse);
            ShapeTransform(&copy, &inverse, true);
            ShapeSimplify(&copy);
        }
        stroke = &copy;
        copied = true;
    }
    uint16_t mergeMode = 3;
    switch (mode) {
    case BRUSH::kPaintNormal: mergeMode = 3; break;
    case BRUSH::kPaintFills: mergeMode = 2; break;
    case BRUSH::kEraseLines: mergeMode = 1; break;
    case BRUSH::kPaintBehind: mergeMode = 0; break;
    case BRUSH::kPaintInside: {
        SPOINT units = startPoint;
        PointShift(&units, shapeUnitShift);
        SHAPE_CONTOUR* clip = ShapeFindContour(target, &units);
        // With no contour under the start point, the contours are built and the first in the list
        // is the clip. A target without contours leaves the stroke unclipped.
        if (!clip) {
            ShapeBuildContours(target);
            clip = target->contours;
        }
        if (clip) {
            ShapeClip(stroke, clip);
            ShapeSimplify(stroke);
        }
        mergeMode = 2;
        break;
    }
    case BRUSH::kPaintSelection:
        // Once clipped to the selected areas, the stroke is itself marked selected and merged with
        // the same mode as painting fills.
        ShapeClipSelected(stroke, target);
        ShapeSelectAll(stroke, 1);
        mergeMode = 2;
        break;
    default: break;
    }
    if (!tool->GetErase()) {
        // A gradient or bitmap is fitted to the stroke (unless the fill is
        // locked) and kept, so that later merges of the same stroke carry
        // on with it.
        SHAPE_FILL paint = tool->fill;
        if (!tool->lockFill && CalcGradient(stroke, nullptr, 0, paint)) {
            // The copy has a fill table of its own, so the index is read from its contours. 0
            // means that no painted area is left, and there is nothing to recolour.
            const uint16_t from = copied ? StrokePaintIndex(stroke) : fillIndex;
            if (from)
                ShapeChangeFill(stroke, from, ShapeFindFill(stroke, &paint));
        }
        tool->SetFill(paint);
    }
    ShapeMerge(stroke, target, mergeMode);
    // The eraser merges its stroke as an ordinary fill under the marker index; turning that index
    // into 0 is what leaves the area empty.
    ShapeChangeFill(target, kEraseMarker, 0);
    ShapeSimplify(target);
    if (copied)
        ShapeFree(&copy);
}

void DragGestureBrushStroke::EraseShapesOnActiveLayers(SHAPE* stroke, SPOINT startPoint, uint16_t fillIndex)
{
    BRUSH* tool = Brush();
    const int mode = tool->paintMode;
    CViewParentIter iter(m_view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        // The same stroke is applied to many shapes, so a copy is asked for on every call. The
        // frame's own shape needs no matrix, while the drawing objects below pass theirs.
        PaintOneShape(stroke, &frame->shape, startPoint, fillIndex, true, nullptr);
        IStagePlayer* player = m_view->GetStagePlayer(false);
        if (player)
            player->CacheChangedObjects(frame);
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsPicShape() || !(child->GetObjectBits() & CPicShape::kDrawingObject))
                continue;
            if (mode == BRUSH::kPaintSelection && !child->IsSelected())
                continue;
            SHAPE* s = &static_cast<CPicShape*>(child)->shape;
            // In selection mode the object has passed the check above, and its whole shape must be
            // selected for the clip to let the eraser through.
            ShapeSelectAll(s, 1);
            MATRIX m;
            child->GetMatrix(&m);
            SPOINT point = startPoint;
            // Inside mode is the one that looks up a contour by the start point, so the point is
            // mapped into the object's space for it alone.
            if (mode == BRUSH::kPaintInside) {
                MATRIX inverse;
                MatrixInvert(&m, &inverse);
                MatrixTransformPoint(&inverse, &startPoint, &point);
            }
            PaintOneShape(stroke, s, point, fillIndex, true, &m);
            if (player)
                player->CacheChangedObjects(child);
        }
    }
}
