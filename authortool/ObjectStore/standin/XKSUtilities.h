// Stand-in for the folder-format binding's utilities, holding what the
// shape objects use. The binding replaces this header's content; callers
// keep including it.
#pragma once

#include <cmath>
#include <cstdint>

class CSketchDoc;
struct SHAPE_FILL;
struct SHAPE_LINE;
namespace wadr {
class IXKSHandler;
}
namespace xqelt {
class QELTError;
}

// One fill style (property 13) or one stroke style (property 31) element;
// the writer's error record or null.
xqelt::QELTError* WriteXKSFill(wadr::IXKSHandler* handler, CSketchDoc* doc, SHAPE_FILL& fill, signed char flag);
xqelt::QELTError* WriteXKSStroke(wadr::IXKSHandler* handler, CSketchDoc* doc, SHAPE_LINE& line, signed char flag);

namespace XKSUtilities {

// Pixels to twips: 0.005 added away from zero, times 20, truncated. Values
// beyond the 32-bit range (and NaN, as 0) are held at its ends.
inline int32_t PixelToTwipsRounded(double pixels)
{
    if (std::isnan(pixels))
        return 0;
    const double twips = (pixels + (pixels < 0 ? -0.005 : 0.005)) * 20.0;
    if (twips >= 2147483647.0)
        return INT32_MAX;
    if (twips <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(twips);
}

} // namespace XKSUtilities
