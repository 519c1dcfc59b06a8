// libpng's error handling for the PNG reader and writer: libpng reports an
// error by calling its error function, which must not return; ours jumps
// back to the guarded call that entered libpng (PngRunGuarded). A guarded
// step holds no object with a destructor in the frames the jump leaves: it
// calls libpng and writes plain data only.
#pragma once

#include <png.h>

// The error and warning functions to create the read or write structure
// with (warnings are dropped).
void PngErrorJump(png_structp png, png_const_charp message);
void PngIgnoreWarning(png_structp png, png_const_charp message);

// Runs `step(context)` with libpng's jump point set; false when libpng
// raised an error inside it.
bool PngRunGuarded(png_structp png, void (*step)(void*), void* context);
