// Paths added to shapes as the drawing tools add them.
#include "ObjectStore/DocumentPage.h"

#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"

void CDocumentPage::CreatePath(SHAPE* target, SRECT& bounds, PATH& path, SHAPE_LINE* line, SHAPE_FILL* fill)
{
    // The scratch shape's tree covers the bounds when they fit in shape
    // units; otherwise it takes the default area.
    SRECT units = bounds;
    const bool fits = !RectIsEmpty(&units) && units.xmin >= -coordHuge && units.xmax <= coordHuge &&
                      units.ymin >= -coordHuge && units.ymax <= coordHuge && units.xmin < units.xmax &&
                      units.ymin < units.ymax;
    RectShift(&units, shapeUnitShift);
    SHAPE scratch;
    ShapeInit(&scratch, fits ? &units : nullptr);
    const uint16_t stroke = line ? ShapeFindLine(&scratch, line) : 0;
    ShapeAddPath(&scratch, &path, stroke, 0, 0);
    if (fill)
        ShapePathFill(&scratch, ShapeFindFill(&scratch, fill), 1);
    ShapeMerge(&scratch, target, 3);
    ShapeFree(&scratch);
}
