// Drawing an owner's effect bitmap back onto the stage.
#pragma once

#include "playerengine/Geometry.h"

class CDraw;
struct CDrawState;
struct SBitmap;

// For its lifetime the view and line matrices of a saved drawing state (the
// ones an owner is placed with) stand on the context; the matrices it had
// come back at the end.
class PlacedMatrices
{
public:
    PlacedMatrices(CDraw* draw, const CDrawState* placed);
    ~PlacedMatrices();
    PlacedMatrices(const PlacedMatrices&) = delete;
    PlacedMatrices& operator=(const PlacedMatrices&) = delete;

private:
    CDraw* m_draw;
    MATRIX m_view;
    MATRIX m_view4;
    MATRIX m_line;
};

// Draws `bitmap` (an effect bitmap, not null) pixel for pixel: its
// rectangle is in device twips on whole pixels. The context's view and
// line matrices are the same after it as before.
void DrawEffectBitmapOnPixels(CDraw* draw, SBitmap* bitmap);
