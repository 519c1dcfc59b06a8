// What the colour manager reads of a stage view's selection: the fills and
// strokes of the selected drawing parts of each editable frame, and of
// every selected shape object, primitive and group (whole, groups within
// groups included) — the objects a change of paint reaches.
#include <cstring>
#include <functional>
#include <utility>

#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/standin/ColorManager.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"

namespace {

// Each visitor answers false to stop the walk.
using ShapeVisitor = std::function<bool(SHAPE*, bool whole)>;

// Walks depth first, a member before its own members, and always passes true for whole, since
// membership of the selected group selects them all. A child without a shape is skipped together
// with whatever lies under it. The false of a stopped visit passes up through each level of the
// recursion, so callers must test it and stop too.
bool VisitGroupShapes(CPicObj* group, const ShapeVisitor& visit)
{
    for (CPicObj* child = group->GetFirstChild(); child; child = child->GetNext()) {
        CPicShape* shape = child->GetCPicShapePtr();
        if (!shape)
            continue;
        if (!visit(&shape->shape, true) || !VisitGroupShapes(child, visit))
            return false;
    }
    return true;
}

// `symbols`: a selected drawing held as a symbol is read whole through its
// artwork (the fill, stroke and colour queries).
void VisitSelectedShapes(CSketchView* view, const ShapeVisitor& visit, bool symbols)
{
    if (!view)
        return;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        // A frame's own shape mixes selected and unselected parts, so it is passed with whole as
        // false and the visitor must test the select bit on each edge or contour. Objects further
        // down carry no such bits of their own and go in whole.
        if (ShapeHasSelection(&frame->shape) && !visit(&frame->shape, false))
            return;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsSelected())
                continue;
            // Tested before the plain shape case and ended with continue either way, so a drawing
            // held as a symbol never reaches the code below. With `symbols` false, or with no
            // artwork, it adds nothing.
            if (auto* drawing = dynamic_cast<CPicShapeObj*>(child)) {
                CPicFrame* art = symbols ? drawing->GetTheParent() : nullptr;
                if (art && !visit(&art->shape, true))
                    return;
                continue;
            }
            CPicShape* shape = child->GetCPicShapePtr();
            if (!shape)
                continue;
            if (!visit(&shape->shape, true))
                return;
            // Members are read only after the object's own shape. A stop from inside the group
            // returns from here, ending the walk over the remaining frames as well.
            if (!child->IsFloater() && child->GetObjectBits() == 0 && !VisitGroupShapes(child, visit))
                return;
        }
    }
}

// Every selected stroke record, in edge order; consecutive edges of one
// style are read once.
void VisitSelectedLines(CSketchView* view, const std::function<bool(const SHAPE_LINE&)>& visit, bool symbols = true)
{
    VisitSelectedShapes(view, [&](SHAPE* shape, bool whole) {
        // Style indexes belong to one shape's tables, so `last` starts afresh for each shape. Zero
        // can serve as the start value because index 0 means no style and is skipped anyway.
        uint16_t last = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            const uint16_t index = e->line & styleIndexMask;
            // Skipped edges leave `last` alone: selected edges of styles 2, 2, 3, 2 give three
            // visits (2, 3, 2), but an unselected 3 between two selected 2s gives just one. A
            // visitor can therefore see a style twice and must not count visits.
            if (index == 0 || (!whole && !(e->line & styleSelectBit)) || index == last)
                continue;
            last = index;
            SHAPE_LINE line;
            ShapeGetLine(shape, index, &line);
            if (!visit(line))
                return false;
        }
        return true;
    }, symbols);
}

void VisitSelectedFills(CSketchView* view, const std::function<bool(const SHAPE_FILL&)>& visit, bool symbols = true)
{
    VisitSelectedShapes(view, [&](SHAPE* shape, bool whole) {
        uint16_t last = 0;
        SHAPE_CONTOUR_ITER iter;
        ShapeContourIterInit(&iter, shape);
        while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
            // Only contours flagged as enclosing a fill are considered; the others are passed over
            // before their style index is looked at.
            if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill))
                continue;
            const uint16_t index = c->fill & styleIndexMask;
            if (index == 0 || (!whole && !(c->fill & styleSelectBit)) || index == last)
                continue;
            last = index;
            SHAPE_FILL fill;
            ShapeGetFill(shape, index, &fill);
            if (!visit(fill))
                return false;
        }
        return true;
    }, symbols);
}

// Answering false after the first record ends the whole walk, so `out` holds the first selected
// stroke found. It stays untouched when the result is false.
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

// A null `fill` turns this into a plain test for a selected fill. The walk ends at the first one,
// without comparing it to the rest.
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
    // Read into a local so that `line` may be null and is written only on success.
    SHAPE_LINE first;
    if (!FirstLine(view, &first))
        return false;
    if (line)
        *line = first;
    return true;
}

namespace {

// The paint of the selection; the thickness, style and parameter queries
// leave drawings held as symbols out.
ColorManager::SelectionPaint SelectedPaintOf(CSketchView* view, bool symbols)
{
    ColorManager::SelectionPaint p;
    VisitSelectedFills(view, [&](const SHAPE_FILL& f) {
        if (!p.hasFill) {
            p.fill = f;
            p.hasFill = true;
        } else if (!ShapeColorEqual(&p.fill, &f)) {
            // One differing fill settles the only question asked of fills, so the walk ends here.
            // The stroke walk below has several independent answers to find and runs to the end.
            p.sameFillColour = false;
            return false;
        }
        return true;
    }, symbols);
    VisitSelectedLines(view, [&](const SHAPE_LINE& line) {
        if (!p.hasStroke) {
            p.stroke = line;
            p.hasStroke = true;
            return true;
        }
        const SHAPE_LINE& first = p.stroke;
        // Each flag is combined with its own previous value, so one differing stroke clears it for
        // good. Every stroke is compared with the first one, not with its neighbour.
        p.sameStrokeColour = p.sameStrokeColour && ShapeColorEqual(&first.fill, &line.fill);
        p.sameThickness = p.sameThickness && line.thickness == first.thickness;
        // Thickness matters to the style only in whether it equals 1: strokes of 20 and 40 can
        // still share a style, while 1 and 20 cannot.
        p.sameStyle = p.sameStyle && line.style == first.style && line.lineFlags == first.lineFlags &&
                      line.param1 == first.param1 && line.param2 == first.param2 && line.param3 == first.param3 &&
                      line.param4 == first.param4 && line.param5 == first.param5 && line.param6 == first.param6 &&
                      (line.thickness == 1) == (first.thickness == 1);
        p.sameHinting = p.sameHinting && line.strokeHinting == first.strokeHinting;
        p.sameMiter = p.sameMiter && (line.miterLimit & SHAPE_LINE::miterLimitMask) ==
                                         (first.miterLimit & SHAPE_LINE::miterLimitMask);
        p.sameScale = p.sameScale && line.scaleType == first.scaleType;
        p.sameCap = p.sameCap && line.capType == first.capType;
        p.sameJoin = p.sameJoin && line.joinType == first.joinType;
        return true;
    }, symbols);
    return p;
}

} // namespace

ColorManager::SelectionPaint ColorManager::GetSelectedPaint(CSketchView* view)
{
    return SelectedPaintOf(view, true);
}

// `same` is only ever cleared, so the caller must set it to true beforehand. The colour returned
// is that of the first fill, even when the fills differ.
bool ColorManager::GetSelectedFillColor(CSketchView* view, CColorDef* colour, bool* same)
{
    const SelectionPaint p = GetSelectedPaint(view);
    if (p.hasFill && colour)
        colour->SetShapeFill(p.fill);
    if (p.hasFill && same && !p.sameFillColour)
        *same = false;
    return p.hasFill;
}

// Unlike the fill query, a false result covers both no stroke and strokes of differing colours. In
// the second case `colour` has still been set from the first stroke.
bool ColorManager::GetSelectedStrokeColor(CSketchView* view, CColorDef* colour)
{
    const SelectionPaint p = GetSelectedPaint(view);
    if (p.hasStroke && colour)
        colour->SetShapeFill(p.stroke.fill);
    return p.hasStroke && p.sameStrokeColour;
}

// Returns whether a stroke was found, while `same` reports agreement and is only cleared here,
// never set.
bool ColorManager::GetSelectedStrokeThickness(CSketchView* view, int16_t* thickness, bool* same)
{
    const SelectionPaint p = SelectedPaintOf(view, false);
    if (p.hasStroke && thickness)
        *thickness = p.stroke.thickness;
    if (p.hasStroke && same && !p.sameThickness)
        *same = false;
    return p.hasStroke;
}

bool ColorManager::GetSelectedStrokeStyle(CSketchView* view, int* kind, bool* same)
{
    const SelectionPaint p = SelectedPaintOf(view, false);
    if (p.hasStroke && kind)
        *kind = p.stroke.style;
    if (p.hasStroke && same && !p.sameStyle)
        *same = false;
    return p.hasStroke;
}

bool ColorManager::GetSelectedStrokeParameters(CSketchView* view, bool* hinting, bool* miter, bool* scale, bool* cap,
                                               bool* join)
{
    const SelectionPaint p = SelectedPaintOf(view, false);
    // Pairing each output with its answer lets the loop treat all alike: a null pointer is passed
    // over, and a flag is written only to clear it, so callers start them at true.
    const std::pair<bool*, bool> flags[] = {
        {hinting, p.sameHinting}, {miter, p.sameMiter}, {scale, p.sameScale}, {cap, p.sameCap}, {join, p.sameJoin}};
    for (const auto& [flag, shared] : flags)
        if (flag && !shared)
            *flag = false;
    return p.hasStroke;
}
