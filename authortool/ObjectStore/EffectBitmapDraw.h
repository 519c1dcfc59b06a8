// Drawing an owner's effect bitmap back onto the stage.
#pragma once

class CDraw;
struct SBitmap;

// Draws `bitmap` (an effect bitmap, not null) pixel for pixel: its
// rectangle is in device twips on whole pixels. The context's matrices are
// left identity; the caller puts its own back.
void DrawEffectBitmapOnPixels(CDraw* draw, SBitmap* bitmap);
