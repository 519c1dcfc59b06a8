// Filters in the document folder. The writer of one filter is
// CPicObj::WriteXKSGraphicEffect; WriteXKSInstanceEffects writes an
// instance's filters, colour effect and matte colour. A reader hands the filter elements of an
// element it reads to a CXKSFilterReader and, at the element's end, hands
// the collected filters to the object.
#pragma once

#include <cstdint>

#include "mivrel/Collections.h"

class CGraphicEffect;
class ColorTransformExtended;
class CGradientGlowEffect;
class CPicObj;
class GraphicEffectInstance;

namespace wadr {
class CKSColor;
class CKSReal;
class CXKSFilterCommon;
class CXKGradientFilterExtras;
class IXKSHandler;
} // namespace wadr

// Writes the effects of an instance element through its owner: the filter
// list (property `filtersProperty`, nothing when empty), the colour effect
// (property `colorProperty`, nothing when none) and, when `writeMatte` and
// the effects are not 32-bit, the matte colour. An absent filter entry is
// skipped when `skipAbsentFilters`, else refused like a filter the writer
// refuses: by throwing 1. Fatal answers of the writer are thrown as
// CPicObj::CheckXKSResult does.
void WriteXKSInstanceEffects(CPicObj& owner, wadr::IXKSHandler* handler, const GraphicEffectInstance& effects,
                             int filtersProperty, int colorProperty, bool skipAbsentFilters, bool writeMatte);
// The same for a filter list and a colour effect that need not be the
// owner's own (a motion tween's at a frame); no matte colour.
void WriteXKSEffects(CPicObj& owner, wadr::IXKSHandler* handler, const CObList* filters,
                     const ColorTransformExtended& colour, int filtersProperty, int colorProperty,
                     bool skipAbsentFilters);
// The matte colour alone, unless the effects are 32-bit.
void WriteXKSMatteColor(wadr::IXKSHandler* handler, const GraphicEffectInstance& effects);

// The filters of one element as they arrive. Every Add/Start/End answers
// false when the event is refused (a kind that cannot be made, a gradient
// end without its gradient filter); nothing is added then. Numbers outside
// a filter's ranges leave its default, as the setters do.
class CXKSFilterReader
{
public:
    CXKSFilterReader();
    ~CXKSFilterReader();
    CXKSFilterReader(const CXKSFilterReader&) = delete;
    CXKSFilterReader& operator=(const CXKSFilterReader&) = delete;

    bool AddDropShadowFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& color,
                             const wadr::CKSReal& alpha, const wadr::CKSReal& angle, const wadr::CKSReal& distance,
                             bool hideObject, bool inner);
    bool AddBlurFilter(const wadr::CXKSFilterCommon& common);
    bool AddGlowFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& color, const wadr::CKSReal& alpha,
                       bool inner);
    bool AddBevelFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& highlight,
                        const wadr::CKSColor& shadow, const wadr::CKSReal& angle, const wadr::CKSReal& distance,
                        const wadr::CKSReal& highlightAlpha, const wadr::CKSReal& shadowAlpha, int type);
    bool AddAdjustColorFilter(const wadr::CKSReal& brightness, const wadr::CKSReal& contrast,
                              const wadr::CKSReal& saturation, const wadr::CKSReal& hue);
    // Gradient glow (id 4) or gradient bevel (id 7); the entries that
    // follow belong to it until its end.
    bool StartGradientFilter(int id, const wadr::CXKSFilterCommon& common,
                             const wadr::CXKGradientFilterExtras& extras);
    // One entry of the open gradient filter (ratio and alpha 0 to 1); at
    // most 15 are kept. False when no gradient filter is open.
    bool AddGradientEntry(const wadr::CKSReal& ratio, const wadr::CKSColor& color, const wadr::CKSReal& alpha);
    // The collected entries become the last filter's stops.
    bool EndGradientFilter();

    // The filters read so far, in arrival order; owned by the reader.
    const CObList& Pending() const { return m_filters; }
    // Frees the pending filters.
    void Release();
    // Gives an object the pending filters (undoable, only when they differ
    // from its own) and releases them; an object without an effect
    // instance, or no pending filter, changes nothing.
    void HandTo(CPicObj* object);

    // The model's colour of a folder colour with its alpha fraction.
    static uint32_t PackColor(const wadr::CKSColor& color, const wadr::CKSReal& alpha);

private:
    CGraphicEffect* Append(int id);

    CObList m_filters;
    bool m_gradientOpen = false;
    int m_entryCount = 0;
    int32_t m_entryRatios[15] = {};
    uint32_t m_entryColors[15] = {};
};
