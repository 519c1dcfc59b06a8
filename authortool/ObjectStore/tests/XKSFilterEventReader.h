// Test helper: a folder reader that hands the filter elements it receives
// to a CXKSFilterReader, as the document's reader does, and counts the
// events the filter reader refused.
#pragma once

#include "Geometry/GraphicEffect.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "Geometry/tests/ShapeXKSCollector.h"
#include "XKS/XKSHandler.h"

namespace xkstest {

// Each filter event is passed on to `filters`, which gathers the results until a derived class or
// a test hands them to an owner. A gradient filter spans several events: its start, one event per
// entry, then its end.
class XKSFilterEventReader : public wadr::shapetest::NullHandler
{
public:
    XKSFilterEventReader() { keepCalls = false; }

    wadr::QELTErrorPtr addDropShadowFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& color,
                                           const wadr::CKSReal& alpha, const wadr::CKSReal& angle,
                                           const wadr::CKSReal& distance, bool hide, bool inner) override
    {
        return Result(filters.AddDropShadowFilter(common, color, alpha, angle, distance, hide, inner));
    }
    wadr::QELTErrorPtr addBlurFilter(const wadr::CXKSFilterCommon& common) override
    {
        return Result(filters.AddBlurFilter(common));
    }
    wadr::QELTErrorPtr addGlowFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& color,
                                     const wadr::CKSReal& alpha, bool inner) override
    {
        return Result(filters.AddGlowFilter(common, color, alpha, inner));
    }
    wadr::QELTErrorPtr addBevelFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& highlight,
                                      const wadr::CKSColor& shadow, const wadr::CKSReal& angle,
                                      const wadr::CKSReal& distance, const wadr::CKSReal& highlightAlpha,
                                      const wadr::CKSReal& shadowAlpha, wadr::CKSComplexFilterType type) override
    {
        // The filter reader takes the type as a plain int, so the enum is converted here.
        return Result(filters.AddBevelFilter(common, highlight, shadow, angle, distance, highlightAlpha, shadowAlpha,
                                             static_cast<int>(type)));
    }
    // The unnamed last flag is not passed on; AddAdjustColorFilter receives just the four amounts.
    wadr::QELTErrorPtr addAdjustColorFilter(const wadr::CKSReal& b, const wadr::CKSReal& c, const wadr::CKSReal& s,
                                            const wadr::CKSReal& h, bool) override
    {
        return Result(filters.AddAdjustColorFilter(b, c, s, h));
    }
    // Both gradient kinds share one start method and are told apart by the effect ID passed here.
    wadr::QELTErrorPtr startGradientGlowFilter(const wadr::CXKSFilterCommon& common,
                                               const wadr::CXKGradientFilterExtras& extras) override
    {
        return Result(filters.StartGradientFilter(kGradientGlowEffectID, common, extras));
    }
    wadr::QELTErrorPtr startGradientBevelFilter(const wadr::CXKSFilterCommon& common,
                                                const wadr::CXKGradientFilterExtras& extras) override
    {
        return Result(filters.StartGradientFilter(kGradientBevelEffectID, common, extras));
    }
    // The event does not say which filter it belongs to, so the entry goes to the gradient filter
    // that is open in `filters`. An entry outside a start and end pair is refused.
    wadr::QELTErrorPtr addGradientEntry(const wadr::CKSReal& ratio, const wadr::CKSColor& color,
                                        const wadr::CKSReal& alpha) override
    {
        return Result(filters.AddGradientEntry(ratio, color, alpha));
    }
    // The two end events need no effect ID, since they close whichever gradient filter was started
    // last.
    wadr::QELTErrorPtr endGradientGlowFilter() override { return Result(filters.EndGradientFilter()); }
    wadr::QELTErrorPtr endGradientBevelFilter() override { return Result(filters.EndGradientFilter()); }

    // Turns a refusal into a count and still answers null, which means no error, so parsing goes
    // on after a refused filter. A successful parse therefore does not prove that the filters were
    // accepted; tests must look at `refused` as well.
    wadr::QELTErrorPtr Result(bool ok)
    {
        if (!ok)
            ++refused;
        return nullptr;
    }

    // Public, so that derived readers can release it when an element starts and hand its filters
    // over when the element ends.
    CXKSFilterReader filters;
    // Counts over the reader's whole life and is not reset between elements.
    int refused = 0;

};

} // namespace xkstest
