#include "ObjectStore/PicShapeObj.h"

#include "ColorManagement/ColorDef.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

IMPLEMENT_SERIAL(CPicShapeObj, CPicSymbol, 1)

namespace {

const SHAPE_LINE* EdgeLine(const SHAPE* shape, const SHAPE_EDGE* edge)
{
    const uint16_t index = edge->line & styleIndexMask;
    return index >= 1 && index <= shape->nLines ? &shape->lines[index - 1] : nullptr;
}

const SHAPE_FILL* ContourFill(const SHAPE* shape, const SHAPE_CONTOUR* contour)
{
    const uint16_t index = contour->fill & styleIndexMask;
    return index >= 1 && index <= shape->nFills ? &shape->fills[index - 1] : nullptr;
}

}  // namespace

CPicFrame* CPicShapeObj::GetTheParent() const
{
    CPicPage* content = Symbol();
    CPicLayer* layer = content ? content->GetLayerFromIndex(0) : nullptr;
    return layer ? layer->FindFrame(0) : nullptr;
}

SHAPE* CPicShapeObj::Shape() const
{
    CPicFrame* frame = GetTheParent();
    return frame ? &frame->shape : nullptr;
}

bool CPicShapeObj::GetStroke(SHAPE_LINE* line) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        if (const SHAPE_LINE* found = EdgeLine(shape, edge)) {
            if (line)
                *line = *found;
            return true;
        }
    }
    return false;
}

bool CPicShapeObj::GetStrokeColor(CColorDef* colour) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    const SHAPE_LINE* first = nullptr;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        const SHAPE_LINE* line = EdgeLine(shape, edge);
        if (!line)
            continue;
        if (!first)
            first = line;
        else if (!ShapeColorEqual(&first->fill, &line->fill))
            return false;
    }
    if (first && colour)
        colour->SetShapeFill(first->fill);
    return true;
}

bool CPicShapeObj::GetFill(SHAPE_FILL* fill) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&iter)) {
        if (const SHAPE_FILL* found = ContourFill(shape, contour)) {
            if (fill)
                *fill = *found;
            return true;
        }
    }
    return false;
}

bool CPicShapeObj::GetFillColor(CColorDef* colour, bool* uniform) const
{
    SHAPE* shape = Shape();
    if (!shape)
        return false;
    const SHAPE_FILL* first = nullptr;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* contour = ShapeContourIterNext(&iter)) {
        const SHAPE_FILL* fill = ContourFill(shape, contour);
        if (!fill)
            continue;
        if (!first)
            first = fill;
        else if (uniform && !ShapeColorEqual(first, fill))
            *uniform = false;
    }
    if (!first)
        return false;
    if (colour && (!uniform || *uniform))
        colour->SetShapeFill(*first);
    return true;
}

void CPicShapeObj::ClearForUndo()
{
    SHAPE* shape = Shape();
    if (!shape)
        return;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeChanged);
    shape->flags &= static_cast<uint16_t>(~(SHAPE::shapeChangeNotified | SHAPE::shapeSelectionValid));
}
