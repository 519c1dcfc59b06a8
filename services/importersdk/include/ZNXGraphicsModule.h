// "ZNXGraphicsModule" 6.0: filters, filter properties and blend modes by
// their script names (letter case ignored), and the drawing-object switch.
// Filters go on movie clip and button instances and classic text.
#pragma once

#include "ZNXTypes.h"

class ZNXGraphicsModule {
public:
    // A filter of that name ("dropShadowFilter", "blurFilter", ...) before
    // the filter at `index`; a negative index (as 32 bits) or one past the
    // end appends it. Another name adds nothing and answers 0.
    virtual int AddFilter(void*& object, const char* name, unsigned long index) = 0;
    // `value` points at a double (strength, blurX, blurY, distance, angle
    // in degrees, brightness, contrast, saturation, hue), a 32-bit integer
    // (knockout, inner, hideObject), a ZNXColor (color, shadowColor,
    // highlightColor) or UTF-16 text (quality, type). An index past the
    // last filter changes the last one.
    virtual int SetFilterProperty(void*& object, unsigned long filterIndex, const char* property, void* value) = 0;
    // "normal", "layer", "multiply", ... "hardLight"; another name leaves
    // the blend mode as it is.
    virtual int SetBlendMode(void*& object, const char* name) = 0;
    virtual int SetDrawingObject(void*& shape, bool drawingObject) = 0;
    virtual ~ZNXGraphicsModule() = default;
};
