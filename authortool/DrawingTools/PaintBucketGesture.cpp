/*
 * Fills or clears enclosed areas and restyles strokes, recording each action as one step on the
 * undo list. A bucket gesture fills as soon as it is constructed; a further drag update takes that
 * step back and fills again, and an abort takes it back for good. Both tools open a transaction,
 * merge the selection, look up what lies under the point and change it, then compare the top of
 * the undo list with what it was to tell whether anything was recorded. Points arrive in root
 * twips and are converted to the space of the shape being painted, where outlines are in shape
 * units and fill matrices in twips. The bucket writes its fitted fill back to the tool, so later
 * areas of the same action start from that fill.
 */
#include "DrawingTools/PaintBucketGesture.h"

#include <cmath>

#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BrushTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"
#include "SketchView/ShapePaint.h"

namespace {

constexpr int kBucketStepFlags = 256;
constexpr int kInkBottleEdit = 159;

// Root twips to the edited symbol's twips.
SPOINT ShapeTwips(CSketchView* view, SPOINT root)
{
    const MATRIX inPlace = view->GetInPlaceMatrix();
    SPOINT p = root;
    // The inversion is needed only while a symbol is edited in place; with an identity matrix the
    // point is already in the right space.
    if (!MatrixIsIdentity(&inPlace)) {
        MATRIX inverse;
        MatrixInvert(&inPlace, &inverse);
        MatrixTransformPoint(&inverse, &root, &p);
    }
    return p;
}

// Root twips to the edited symbol's shape units.
SPOINT ShapePoint(CSketchView* view, SPOINT root)
{
    SPOINT p = ShapeTwips(view, root);
    PointShift(&p, shapeUnitShift);
    return p;
}

// A drawing object, a primitive or a group of drawing objects: objects the
// bucket paints in their own space.
bool PaintsInOwnSpace(CPicObj* object)
{
    return object && ((object->IsPicShape() && object->GetObjectBits() != 0) || object->GetMultiPicObj());
}

// Root twips to the object's own twips.
SPOINT ObjectTwips(CPicObj* object, SPOINT root)
{
    MATRIX m, inverse;
    object->GetMatrix(&m);
    MatrixInvert(&m, &inverse);
    SPOINT p;
    MatrixTransformPoint(&inverse, &root, &p);
    return p;
}

// The press point in the object's shape units.
SPOINT ObjectPoint(CPicObj* object, SPOINT root)
{
    SPOINT p = ObjectTwips(object, root);
    PointShift(&p, shapeUnitShift);
    return p;
}

// The fill an area gets: the tool's, keeping the area's gradient placement
// when the area has a gradient of the same kind in other colours (and the
// fill was not placed by a drag or locked).
uint16_t ReplacementIndex(SHAPE* shape, SHAPE_CONTOUR* area, const SHAPE_FILL& tool, bool lock, bool dragged,
                          bool erase)
{
    // Index 0 stands for no fill, so erasing needs no lookup in the shape's table.
    if (erase)
        return 0;
    SHAPE_FILL next = tool;
    SHAPE_FILL old{};
    ShapeGetFill(shape, area->fill, &old);
    // Example: a linear gradient in new colours put over an area with a linear gradient takes over
    // that area's matrix, so the placement survives a recolouring. Over a radial gradient, or over
    // the same colours, the tool's own matrix is used.
    if (!lock && !dragged && (next.style & SHAPE_FILL::fillGradientBit) && old.style == next.style &&
        !ShapeColorEqual(&next, &old))
        next.matrix = old.matrix;
    // The index belongs to this shape's table, so it has to be looked up again for another shape.
    return ShapeFindFill(shape, &next);
}

void SetAreaFill(SHAPE* shape, SHAPE_CONTOUR* area, uint16_t index)
{
    // The selection bit shares the word with the index. Index 3 on a selected area is written as 3
    // with that bit set; without it the area would drop out of the selection. An unchanged word is
    // not written at all.
    const uint16_t word = static_cast<uint16_t>(index | (area->fill & styleSelectBit));
    if (word != area->fill)
        ShapeContourSetFill(shape, area, word);
}

// The tool fill as the primitive fill of a painted primitive.
void SetPrimitivePaint(CPicObj* object, const SHAPE_FILL& fill, bool erase)
{
    // Groups also count as painting in their own space but are not CPicShape, so this test has to
    // come before the cast.
    if (!object || !object->IsPicShape())
        return;
    SHAPE_FILL paint = fill;
    if (erase)
        paint = SHAPE_FILL{};
    static_cast<CPicShape*>(object)->SetPrimitiveFill(paint);
}

} // namespace

int PaintBucketEditType(const SHAPE_FILL& fill)
{
    // Solid is compared as a whole value and the other kinds by their bits. Gradient and fancy are
    // tested before bitmap, so a style with bits of both gets 171; a style matching none gets 1.
    if (fill.style == SHAPE_FILL::fillSolid)
        return 170;
    if (fill.style & (SHAPE_FILL::fillGradientBit | SHAPE_FILL::fillFancyBit))
        return 171;
    if (fill.style & SHAPE_FILL::fillBitmapBit)
        return 172;
    return 1;
}

void CalGradientFill(SHAPE_LINE* stroke, SRECT bounds)
{
    if (!stroke || (stroke->fill.style != SHAPE_FILL::fillLinearGradient &&
                    stroke->fill.style != SHAPE_FILL::fillRadialGradient))
        return;
    // SRECT lists xmin, xmax, ymin, ymax. The bounds go from shape units back to twips and grow by
    // half the stroke's thickness, so the paint reaches the stroke's outer edge. With x from 0 to
    // 200 twips and a thickness of 40, the target runs from -20 to 220, and the gradient square's
    // -16384 and 16384 land on those two ends.
    SPOINT a{bounds.xmin, bounds.ymin}, b{bounds.xmax, bounds.ymax};
    PointShift(&a, -shapeUnitShift);
    PointShift(&b, -shapeUnitShift);
    const SCOORD grow = stroke->thickness / 2;
    const SRECT to{a.x - grow, b.x + grow, a.y - grow, b.y + grow};
    const SRECT square{-16384, 16384, -16384, 16384};
    MatrixMap(&square, &to, &stroke->fill.matrix);
}

// ---------------------------------------------------------------------------

DragGesturePaintBucket::DragGesturePaintBucket(BRUSH* tool, CSketchView* view, SPOINT press, SPOINT current)
    : DragGesture(view, tool)
{
    m_recorded = DoPaintBucket(press, current);
}

BRUSH* DragGesturePaintBucket::Brush() const { return static_cast<BRUSH*>(m_tool); }

// Levels 0 to 3 come from the table. With level 2 and both sizes 20 the distance is 6 and the
// result 20 * 256 * 6 = 30720; with both sizes 10 it is 12 and again 30720. FloodFill passes the
// pixel size for both, so the gap closed does not change with the zoom.
int DragGesturePaintBucket::PlugDistance(int gapLevel, int pixelSize, int hitUnit)
{
    static const double kLevels[] = {0, 2, 6, 10};
    double distance = gapLevel >= 0 && gapLevel <= 3 ? kLevels[gapLevel] : gapLevel;
    if (distance > 0 && pixelSize > 0)
        distance *= 20.0 / pixelSize;
    // Levels set from outside the table are taken as distances, held to
    // what a shape coordinate can span.
    const double units = std::trunc(static_cast<double>(hitUnit) * 256.0 * distance);
    // Level 0 and negative levels end here as no plugging. The upper limit is applied before the
    // cast because a double too large for int has no defined conversion.
    if (!(units > 0))
        return 0;
    return units >= 0x3fffffff ? 0x3fffffff : static_cast<int>(units);
}

void DragGesturePaintBucket::DragUpdate(SPOINT current, SPOINT, SPOINT start, signed char, signed char,
                                        signed char)
{
    // Each update replaces the previous fill by a fresh one of its own,
    // so that the step left at the end restores the drawing exactly.
    if (m_recorded) {
        // Runs only when the last fill recorded a step; otherwise it would take back something the
        // user did before this gesture. The undone fill is then dropped from the redo list.
        DragUpdateUndoPrev();
        DropRedoSteps(m_view);
    }
    m_recorded = DoPaintBucket(start, current);
}

void DragGesturePaintBucket::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (!m_recorded || !m_view)
        return;
    // The flag is cleared after the undo, so a second abort cannot take back an older step.
    m_view->HandleEditUndo();
    DropRedoSteps(m_view);
    m_recorded = false;
}

bool DragGesturePaintBucket::DoPaintBucket(SPOINT press, SPOINT current)
{
    BRUSH* tool = Brush();
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    CSketchDoc* doc = m_view ? m_view->GetDocument() : nullptr;
    if (!tool || !page || !doc)
        return false;
    TransactionDescriptor descriptor(PaintBucketEditType(tool->fill));
    if (descriptor.GetEditType() == 170)
        descriptor.SetArguments(1, tool->fill.color);
    m_view->EditFill(nullptr, 0, nullptr, nullptr);
    // Read after EditFill and before the transaction, so that only a step recorded by the block
    // makes the comparison at the end differ.
    CUndoTransaction* before = HistoryOf(*doc).GetCurrentUndo();
    TransactionBlock block(page);
    block.BeginTransaction(kBucketStepFlags, descriptor);
    try {
        // Merged inside the block, so one undo takes back the merge together with the fill.
        m_view->MergeSelection(true, false);
        FloodFill(press, current);
        block.EndTransaction();
    } catch (...) {
        // An exception ends here: the block is aborted and the caller learns of it only through
        // the result of the comparison.
        block.AbortTransaction(nullptr);
    }
    return HistoryOf(*doc).GetCurrentUndo() != before;
}

// Tries the targets in order: a drawing symbol, a stroke for the eraser, the selected areas, then
// the single area under the press and the drawing objects there. The early returns matter, since a
// case handled above must not be painted again further down.
void DragGesturePaintBucket::FloodFill(SPOINT press, SPOINT current)
{
    BRUSH* tool = Brush();
    CSketchView* view = m_view;
    const bool erase = tool->GetErase();
    const bool lock = tool->lockFill;
    // Whether the last fitting placed the fill by the drag's direction and
    // extent rather than by the area.
    bool dragged = false;
    // Unless the fill is locked, the tool's gradient or bitmap is fitted to
    // the area (or the selected areas) of a shape, the points given in that
    // shape's twips, and kept by the tool.
    auto fitToolFill = [&](SHAPE* s, SHAPE_CONTOUR* c, signed char selected, SPOINT from, SPOINT to) {
        // A locked fill keeps its placement and an eraser has none to fit. Otherwise dragged is
        // set from this fitting and the result stored in the tool, so it must run before
        // ReplacementIndex, which reads both.
        if (lock || erase)
            return;
        SHAPE_FILL fitted = tool->fill;
        signed char moved = 0;
        CalcGradient(s, c, selected, &to, &from, view, &moved, fitted);
        dragged = moved != 0;
        tool->SetFill(fitted);
    };

    CSketchViewTarget target;
    target.point = press;
    view->FindTarget(&target);
    SPOINT pt = ShapePoint(view, press);
    bool inObject = false;
    CPicObj* object = target.obj;
    // The press was first converted for the edited symbol; a drawing object or group has its own
    // matrix, so the point is worked out again for it.
    if (PaintsInOwnSpace(object)) {
        pt = ObjectPoint(object, press);
        inObject = true;
    } else if (auto* drawing = dynamic_cast<CPicShapeObj*>(object); drawing && drawing->HasShapeType()) {
        // A drawing held as a symbol takes the fill as a whole.
        const SPOINT at = ShapeTwips(view, press);
        drawing->SetFillColor(tool->fill, &at);
        return;
    }

    // The faucet on a stroke: the stroke run, or every selected stroke and
    // fill when the stroke is selected.
    if (erase && target.edge && (target.edge->line & styleIndexMask)) {
        if (ShapeEdgeLineSelected(target.edge)) {
            CViewParentIter iter(view, 0);
            while (CPicShape* frame = iter.NextFrame()) {
                SHAPE_LINE noLine{};
                SHAPE_FILL noFill{};
                ShapeLineStyle(&frame->shape, 1, &noLine);
                ShapeFillStyle(&frame->shape, 1, &noFill);
            }
        } else if (target.shape) {
            ShapeSetLineStyle(target.shape, target.edge, 0);
        }
        return;
    }

    SRECT visible;
    view->ViewRect(&visible, true);
    // The visible rectangle goes along to ShapePlugLeaks, which works on the shape, so it is
    // brought to shape units first.
    RectShift(&visible, shapeUnitShift);

    SHAPE* shape = target.shape;
    SHAPE* dest = view->DestShape(false, false);
    if (!inObject && shape && dest && shape != dest && ShapeFindContour(dest, &pt)) {
        // The destination wins when its frame comes first.
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            if (&frame->shape == dest) {
                shape = dest;
                break;
            }
            if (&frame->shape == target.shape)
                break;
        }
    }
    if (!shape)
        shape = dest;
    if (!shape)
        return;

    // The press and current points in the twips of the painted shape.
    const SPOINT localPress = inObject ? ObjectTwips(object, press) : ShapeTwips(view, press);
    const SPOINT localCurrent = inObject ? ObjectTwips(object, current) : ShapeTwips(view, current);

    SHAPE_CONTOUR* area = ShapeFindContour(shape, &pt);
    if (!inObject && area && ShapeContourSelected(area)) {
        // Fitted once for the whole selection, with no single area given, so the areas below share
        // one placement unless ReplacementIndex keeps an older one.
        fitToolFill(shape, nullptr, 1, localPress, localCurrent);
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            SHAPE* s = &frame->shape;
            // The areas are gathered before their fills are set, so the iterator does not run over
            // contours while they change. Selected areas with fill index 0 are left out and stay
            // empty.
            std::vector<SHAPE_CONTOUR*> selected;
            SHAPE_CONTOUR_ITER walk;
            ShapeContourIterInit(&walk, s);
            while (SHAPE_CONTOUR* c = ShapeContourIterNext(&walk))
                if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && ShapeContourSelected(c) &&
                    (c->fill & styleIndexMask))
                    selected.push_back(c);
            for (SHAPE_CONTOUR* c : selected)
                SetAreaFill(s, c, ReplacementIndex(s, c, tool->fill, lock, dragged, erase));
            // The eraser also clears the selected strokes of the frame, not only its fills.
            if (erase) {
                SHAPE_LINE noLine{};
                ShapeLineStyle(s, 1, &noLine);
            }
        }
        return;
    }

    const int pixelSize = view->GetPixelSize();
    const int plug = PlugDistance(tool->gapSize, pixelSize, pixelSize);
    if (plug > 0)
        ShapePlugLeaks(shape, area, plug, &visible);

    // Looked up again because closing gaps can change which contour surrounds the point; the
    // pointer found earlier must not be used after the plugging.
    area = ShapeFindContour(shape, &pt);
    // When the chosen shape has no contour there, the frames are searched in the iterator's order
    // and the first one with a contour at the point is painted.
    if (!area && !inObject) {
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            if (SHAPE_CONTOUR* c = ShapeFindContour(&frame->shape, &pt)) {
                shape = &frame->shape;
                area = c;
                break;
            }
        }
    }
    if (area && (area->flags & SHAPE_CONTOUR::contourEnclosesFill)) {
        fitToolFill(shape, area, 0, localPress, localCurrent);
        SetAreaFill(shape, area, ReplacementIndex(shape, area, tool->fill, lock, dragged, erase));
        // For a drawing object the primitive's fill is set along with the area, and the action
        // ends. A press in such an object that finds no fillable area ends as well, without
        // reaching what lies below.
        if (inObject) {
            SetPrimitivePaint(object, tool->fill, erase);
            return;
        }
    } else if (inObject) {
        return;
    }

    // Drawing objects under the point.
    if (CPicObj* parent = view->DestParent(false, false)) {
        // Runs even after an area above was filled, so one click can paint the area and several
        // drawing objects over the same point. Groups are passed over, since only a CPicShape has
        // a shape to look in. The fill is fitted anew for each object hit, in that object's own
        // twips.
        for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsPicShape() || !PaintsInOwnSpace(child))
                continue;
            SHAPE* s = &static_cast<CPicShape*>(child)->shape;
            const SPOINT local = ObjectPoint(child, press);
            SHAPE_CONTOUR* c = ShapeFindContour(s, &local);
            if (!c || !(c->flags & SHAPE_CONTOUR::contourEnclosesFill))
                continue;
            fitToolFill(s, c, 0, ObjectTwips(child, press), ObjectTwips(child, current));
            SetAreaFill(s, c, ReplacementIndex(s, c, tool->fill, lock, dragged, erase));
            SetPrimitivePaint(child, tool->fill, erase);
        }
    }
}

// ---------------------------------------------------------------------------
// The ink bottle

bool PENCIL::DoPencilBucket(CSketchView* view, SPOINT point)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!page || !doc)
        return false;
    // A copy, so placing a gradient below does not alter the pencil's own stroke style.
    SHAPE_LINE stroke = strokeStyle;
    TransactionDescriptor descriptor(kInkBottleEdit);
    // The thickness is recorded in points: 30 twips are noted as 1.5.
    descriptor.SetArguments(3, stroke.fill.color, stroke.thickness / 20.0,
                            TransactionDescriptor::ConvertStrokeTypeToString(stroke.style));
    CUndoTransaction* before = HistoryOf(*doc).GetCurrentUndo();
    TransactionBlock block(page);
    block.BeginTransaction(kBucketStepFlags, descriptor);
    try {
        view->MergeSelection(true, false);
        CSketchViewTarget target;
        target.point = point;
        view->FindTarget(&target);
        auto restyleSelected = [&] {
            CViewParentIter iter(view, 0);
            while (CPicShape* frame = iter.NextFrame())
                ShapeLineStyle(&frame->shape, 1, &stroke);
        };
        // Changes the shared stroke that the other two helpers apply, so it has to run before
        // them. Empty bounds leave the gradient where it was.
        auto placePaint = [&](SRECT bounds) {
            if (!RectIsEmpty(&bounds))
                CalGradientFill(&stroke, bounds);
        };
        auto primitive = [&] {
            if (PaintsInOwnSpace(target.obj) && target.obj->IsPicShape())
                static_cast<CPicShape*>(target.obj)->SetPrimitiveLine(stroke);
        };
        if (target.edge && target.shape) {
            // Starts empty and takes in the contours on both sides of the edge, so the gradient
            // spans the areas that the stroke borders. A side without a contour is skipped.
            SRECT b{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
            for (const SHAPE_EDGE_HALF& half : target.edge->half)
                if (half.contour)
                    RectUnion(&b, &half.contour->bounds, &b);
            placePaint(b);
            // A selected stroke stands for the whole selection, which is restyled in the frames;
            // an unselected one is changed alone, by its index in this shape's table.
            if (ShapeEdgeLineSelected(target.edge))
                restyleSelected();
            else
                ShapeSetLineStyle(target.shape, target.edge, ShapeFindLine(target.shape, &stroke));
            primitive();
        } else if (target.contour && target.shape) {
            // Here the press hit an area and not a stroke, so its outline is restyled and the
            // gradient is placed over that area's bounds alone.
            placePaint(target.contour->bounds);
            if (ShapeContourSelected(target.contour))
                restyleSelected();
            else
                ShapeContourSetLineStyle(target.contour, &stroke);
            primitive();
        } else if (auto* drawing = dynamic_cast<CPicShapeObj*>(target.obj); drawing && drawing->HasShapeType()) {
            drawing->SetStrokeStyle(stroke);
        }
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    // A click that hits nothing still opens and closes the block; the comparison then gives false
    // unless the merge recorded a step.
    return HistoryOf(*doc).GetCurrentUndo() != before;
}
