/*
 * Turns a libpng error into a false return by jumping out of the step that raised it.
 */
#include "ImageExport/PngRun_p.h"

#include <csetjmp>

void PngErrorJump(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

bool PngRunGuarded(png_structp png, void (*step)(void*), void* context)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    step(context);
    return true;
}
