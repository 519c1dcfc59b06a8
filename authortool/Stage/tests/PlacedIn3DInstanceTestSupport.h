// The instance a view's page places in 3D (as Effects' box), for the stage
// tests that reuse an example's clip.
#pragma once

#include "SketchView/SketchView.h"
#include "ObjectStore/PicSymbol.h"

namespace placedin3dinstancetest {

// The last instance placed in 3D among what a select-all on `view`
// selects, nullptr when there is none; the view is left with nothing
// selected.
inline CPicSymbol* PlacedIn3DInstance(CSketchView& view)
{
    view.SelectAll(true, false, false, nullptr, false);
    CPicSymbol* found = nullptr;
    for (CPicObj* object : view.GetSelectedStageObjects()) {
        if (object->IsPicSymbol() && object->HasMatrix3D()) {
            found = static_cast<CPicSymbol*>(object);
        }
    }
    view.DeselectAll();
    return found;
}

} // namespace placedin3dinstancetest
