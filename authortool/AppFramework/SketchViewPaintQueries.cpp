// What the colour manager reads of a stage view's selection: the fills and
// strokes of the selected drawing parts of each editable frame, and of
// every selected shape object, primitive and group (whole, groups within
// groups included) — the objects a change of paint reaches.
#include <cstring>
#include <functional>

#include "AppFramework/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/standin/ColorManager.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicShape.h"

namespace {

// Each visitor answers false to stop the walk.
using ShapeVisitor = std::function<bool(SHAPE*, bool whole)>;

// Depth first: each shape is visited before the shapes inside it, and all are passed as whole, so
// the callers don't look at select bits on their edges or contours. A false from the visitor
// travels up through every level of the recursion and ends the entire walk.
bool VisitGroupShapes(CPicObj* group, const ShapeVisitor& visit)
{
    for (CPicObj* child = group->GetFirstChild(); child; child = child->GetNext()) {
        CPicShape* shape = child->GetCPicShapePtr();
        // A child without a shape is passed over together with anything below it.
        if (!shape)
            continue;
        if (!visit(&shape->shape, true) || !VisitGroupShapes(child, visit))
            return false;
    }
    return true;
}

// For each frame the iterator gives, the frame's own drawing comes first, with whole false so that
// only its parts carrying the select bit count, then its selected children with whole true. This
// order decides which style the queries below treat as the first one.
void VisitSelectedShapes(CSketchView* view, const ShapeVisitor& visit)
{
    if (!view)
        return;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        if (ShapeHasSelection(&frame->shape) && !visit(&frame->shape, false))
            return;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected())
                continue;
            CPicShape* shape = child->GetCPicShapePtr();
            if (!shape)
                continue;
            if (!visit(&shape->shape, true))
                return;
            // The object's own shape has been visited by now; the descent is only for a child that
            // is no floater and has no object bits set. Other kinds contribute just their own
            // shape.
            if (!child->IsFloater() && child->GetObjectBits() == 0 && !VisitGroupShapes(child, visit))
                return;
        }
    }
}

// Every selected stroke record, in edge order; consecutive edges of one
// style are read once.
void VisitSelectedLines(CSketchView* view, const std::function<bool(const SHAPE_LINE&)>& visit)
{
    VisitSelectedShapes(view, [&](SHAPE* shape, bool whole) {
        // Kept per shape, because a style index only has meaning in the shape it is looked up in:
        // index 2 of the next shape may be a different stroke.
        uint16_t last = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            const uint16_t index = e->line & styleIndexMask;
            // Index 0 has no record to read and is also the start value of last, so it can never
            // hide a real style. Selected edges with the indexes 2, 2, 3, 2 give visits for 2, 3
            // and 2: a style that returns later is reported again, so visitors must accept
            // repeats.
            if (index == 0 || (!whole && !(e->line & styleSelectBit)) || index == last)
                continue;
            last = index;
            SHAPE_LINE line;
            ShapeGetLine(shape, index, &line);
            if (!visit(line))
                return false;
        }
        return true;
    });
}

void VisitSelectedFills(CSketchView* view, const std::function<bool(const SHAPE_FILL&)>& visit)
{
    VisitSelectedShapes(view, [&](SHAPE* shape, bool whole) {
        uint16_t last = 0;
        SHAPE_CONTOUR_ITER iter;
        ShapeContourIterInit(&iter, shape);
        while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
            // Contours without this flag are dropped before their fill index is read.
            if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill))
                continue;
            const uint16_t index = c->fill & styleIndexMask;
            // As with strokes, an unselected contour is skipped without touching last, so two
            // selected contours of one fill on either side of it still count as one run.
            if (index == 0 || (!whole && !(c->fill & styleSelectBit)) || index == last)
                continue;
            last = index;
            SHAPE_FILL fill;
            ShapeGetFill(shape, index, &fill);
            if (!visit(fill))
                return false;
        }
        return true;
    });
}

// Returning false from the visitor ends the walk at the first stroke. With no selected stroke, out
// is left unwritten.
bool FirstLine(CSketchView* view, SHAPE_LINE* out)
{
    bool found = false;
    VisitSelectedLines(view, [&](const SHAPE_LINE& line) {
        *out = line;
        found = true;
        return false;
    });
    return found;
}

} // namespace

// With a null fill this is a plain test for whether any selected fill exists; on false the
// caller's record is unchanged.
bool ColorManager::GetSelectedFill(CSketchView* view, SHAPE_FILL* fill)
{
    bool found = false;
    VisitSelectedFills(view, [&](const SHAPE_FILL& f) {
        if (fill)
            *fill = f;
        found = true;
        return false;
    });
    return found;
}

bool ColorManager::GetSelectedStroke(CSketchView* view, SHAPE_LINE* line)
{
    SHAPE_LINE first;
    if (!FirstLine(view, &first))
        return false;
    if (line)
        *line = first;
    return true;
}

// The result says whether a fill was found, not whether all agree. A mixture is reported only by
// setting same to false; it is never set to true here, so the caller must do that before the call.
// colour receives the first fill either way.
bool ColorManager::GetSelectedFillColor(CSketchView* view, CColorDef* colour, bool* same)
{
    bool found = false;
    SHAPE_FILL first;
    VisitSelectedFills(view, [&](const SHAPE_FILL& f) {
        if (!found) {
            first = f;
            found = true;
            return true;
        }
        // One difference settles the answer, so the remaining fills aren't read.
        if (!ShapeColorEqual(&first, &f)) {
            if (same)
                *same = false;
            return false;
        }
        return true;
    });
    if (found && colour)
        colour->SetShapeFill(first);
    return found;
}

// Unlike the fill query, this one has no same argument and returns false for mixed colours as well
// as for no stroke. In the mixed case colour has still been set from the first stroke.
bool ColorManager::GetSelectedStrokeColor(CSketchView* view, CColorDef* colour)
{
    bool found = false, shared = true;
    SHAPE_LINE first;
    VisitSelectedLines(view, [&](const SHAPE_LINE& line) {
        if (!found) {
            first = line;
            found = true;
            return true;
        }
        // The comparison is both the answer and the signal to go on: the first differing colour
        // ends the walk with shared false.
        shared = ShapeColorEqual(&first.fill, &line.fill);
        return shared;
    });
    if (found && colour)
        colour->SetShapeFill(first.fill);
    return found && shared;
}

bool ColorManager::GetSelectedStrokeThickness(CSketchView* view, int16_t* thickness, bool* same)
{
    bool found = false;
    int16_t first = 0;
    VisitSelectedLines(view, [&](const SHAPE_LINE& line) {
        if (!found) {
            first = line.thickness;
            found = true;
            return true;
        }
        // Strokes of 20, 20 and 40 stop at the third, clear same and still hand back 20 with a
        // true result.
        if (line.thickness != first) {
            if (same)
                *same = false;
            return false;
        }
        return true;
    });
    if (found && thickness)
        *thickness = first;
    return found;
}

bool ColorManager::GetSelectedStrokeStyle(CSketchView* view, int* kind, bool* same)
{
    bool found = false;
    SHAPE_LINE first;
    VisitSelectedLines(view, [&](const SHAPE_LINE& line) {
        if (!found) {
            first = line;
            found = true;
            return true;
        }
        // Thickness matters here only as being 1 or not: strokes of 20 and 40 with equal style,
        // flags and parameters are one style, while 1 and 20 are two.
        const bool equal = line.style == first.style && line.lineFlags == first.lineFlags &&
                           line.param1 == first.param1 && line.param2 == first.param2 &&
                           line.param3 == first.param3 && line.param4 == first.param4 &&
                           line.param5 == first.param5 && line.param6 == first.param6 &&
                           (line.thickness == 1) == (first.thickness == 1);
        if (!equal) {
            if (same)
                *same = false;
            return false;
        }
        return true;
    });
    if (found && kind)
        *kind = first.style;
    return found;
}

// Each flag is only ever cleared, when some later stroke differs from the first in that property,
// so the caller must pass them in as true. Null flags are skipped.
bool ColorManager::GetSelectedStrokeParameters(CSketchView* view, bool* hinting, bool* miter, bool* scale, bool* cap,
                                               bool* join)
{
    bool found = false;
    SHAPE_LINE first;
    auto clear = [](bool* flag, bool differs) {
        if (flag && differs)
            *flag = false;
    };
    VisitSelectedLines(view, [&](const SHAPE_LINE& line) {
        if (!found) {
            first = line;
            found = true;
            return true;
        }
        clear(hinting, line.strokeHinting != first.strokeHinting);
        // Only the bits under the mask are compared, so a difference elsewhere in the field
        // doesn't count as another miter limit.
        clear(miter, (line.miterLimit & SHAPE_LINE::miterLimitMask) != (first.miterLimit & SHAPE_LINE::miterLimitMask));
        clear(scale, line.scaleType != first.scaleType);
        clear(cap, line.capType != first.capType);
        clear(join, line.joinType != first.joinType);
        // The walk goes on after a difference, since one property that differs says nothing about
        // the other four.
        return true;
    });
    return found;
}
