// The stage views' side of the live stage: which view shows a display
// object, and its view matrix. The stage view installs the look-up; without
// one no view shows anything.
#pragma once

#include "playerengine/Geometry.h"

class StageDisplayObject;

// Fills `matrix` with the view matrix of the stage view that shows the
// display object and answers true; false when no view shows it.
using StageViewMatrixLookup = bool (*)(const StageDisplayObject* display, MATRIX* matrix);
void SetStageViewMatrixLookup(StageViewMatrixLookup lookup);
bool GetStageViewMatrix(const StageDisplayObject* display, MATRIX* matrix);
