/*
 * Switches a list of cached bitmaps off and on through GraphicEffectInstance, with the dropped
 * flag turning repeated calls into no-ops.
 */
#include "DrawingTools/DraggedBitmaps.h"

#include "ObjectStore/GraphicEffectInstance.h"

void DraggedBitmaps::Collect(std::vector<CPicObj*> dragged)
{
    // Must come before the clear, because Rebuild still needs the old list.
    Rebuild();
    objects.clear();
    std::vector<CPicObj*> none;
    GraphicEffectInstance::GetSymbolBitmapObjectList(dragged, none, objects);
}

void DraggedBitmaps::Drop()
{
    if (dropped)
        return;
    GraphicEffectInstance::ResetSymbolBitmapObject(objects, false, true);
    dropped = true;
}

void DraggedBitmaps::Rebuild()
{
    if (!dropped)
        return;
    GraphicEffectInstance::ResetSymbolBitmapObject(objects, true, true);
    dropped = false;
}
