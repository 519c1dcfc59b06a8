// The distance-field text renderer's process-wide state.
#pragma once

#include "playerengine/Geometry.h"

class CTextStyle;

class VArovezu {
public:
    // Forgets every cached glyph rendering and distance field; called when
    // the installed fonts change. The renderer keeps no caches yet.
    static void ClearCaches();
    // Whether text of the style drawn through the matrix (device fonts
    // asked for or not) is drawn with distance-field anti-aliasing. The
    // renderer is not built yet: always false, so advances are never
    // grid-fitted.
    static bool UseDodidov(const MATRIX* matrix, const CTextStyle* style, bool deviceFonts);
};
