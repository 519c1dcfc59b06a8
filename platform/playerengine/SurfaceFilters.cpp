#include "playerengine/SurfaceFilters.h"

#include <algorithm>
#include <cmath>

DropShadowFilter::DropShadowFilter(uint32_t color, double blurX, double blurY, int quality, double angle,
                                   double distance, int strength, bool inner, bool knockout, bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kDropShadow), color(color), blurX(blurX), blurY(blurY), quality(quality),
      angle(angle), distance(distance), strength(strength), inner(inner), knockout(knockout),
      compositeSource(compositeSource)
{
}

BlurFilter::BlurFilter(double blurX, double blurY, int quality)
    : SurfaceFilter(SurfaceFilterKind::kBlur), blurX(blurX), blurY(blurY), quality(quality)
{
}

GlowFilter::GlowFilter(uint32_t color, double blurX, double blurY, int quality, int strength, bool inner,
                       bool knockout, bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kGlow), color(color), blurX(blurX), blurY(blurY), quality(quality),
      strength(strength), inner(inner), knockout(knockout), compositeSource(compositeSource)
{
}

BevelFilter::BevelFilter(uint32_t highlightColor, uint32_t shadowColor, double blurX, double blurY, int quality,
                         double angle, double distance, int strength, bool inner, bool knockout, bool onTop,
                         bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kBevel), highlightColor(highlightColor), shadowColor(shadowColor),
      blurX(blurX), blurY(blurY), quality(quality), angle(angle), distance(distance), strength(strength),
      inner(inner), knockout(knockout), onTop(onTop), compositeSource(compositeSource)
{
}

GradientGlowAndBevelFilter::GradientGlowAndBevelFilter(const GradColorRamp& ramp, double blurX, double blurY,
                                                       int quality, double angle, double distance, int strength,
                                                       bool inner, bool doBevel, bool knockout, bool onTop,
                                                       bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kGradientGlowOrBevel), ramp(ramp), blurX(blurX), blurY(blurY),
      quality(quality), angle(angle), distance(distance), strength(strength), inner(inner), doBevel(doBevel),
      knockout(knockout), onTop(onTop), compositeSource(compositeSource)
{
    this->ramp.count = static_cast<uint8_t>(std::min<int>(this->ramp.count, kMaxStops));
    for (int i = this->ramp.count; i < GradColorRamp::maxEntries; ++i) {
        this->ramp.ratio[i] = 0;
        this->ramp.color[i].all = 0;
    }
}

ColorMatrixFilter::ColorMatrixFilter() : SurfaceFilter(SurfaceFilterKind::kColorMatrix)
{
    for (int i = 0; i < 20; ++i)
        matrix[i] = i % 6 == 0 ? 1.0f : 0.0f;
}

void ColorMatrixFilter::GenerateOptimizedMatrix()
{
    isIdentity = true;
    for (int i = 0; i < 20; ++i) {
        const double v = static_cast<double>(matrix[i]) * 65536.0;
        int32_t fixed = 0;
        if (std::isnan(v))
            fixed = 0;
        else if (v >= 2147483647.0)
            fixed = INT32_MAX;
        else if (v <= -2147483648.0)
            fixed = INT32_MIN;
        else
            fixed = static_cast<int32_t>(std::lround(v));
        fixedMatrix[i] = fixed;
        const bool diagonal = i % 6 == 0 && i < 19;
        if (fixed != (diagonal ? 0x10000 : 0))
            isIdentity = false;
    }
    optimized = true;
}
