// The player engine's surface filters, as the filter classes build them to
// draw an instance's filters on the stage. This layer keeps each filter's
// construction arguments (what the authoring side decides); drawing the
// filters into bitmaps belongs to the raster side and is not here.
//
// Colours are 32-bit values alpha << 24 | red << 16 | green << 8 | blue.
// Blur, angle (radians) and distance are doubles in pixels; strength is
// 8.8 fixed point (0x100 is a strength of 1.0); quality is the number of
// blur passes.
#pragma once

#include <cstdint>

#include "playerengine/Raster.h"

// The kinds, as the SWF filter ids number them.
enum class SurfaceFilterKind : int {
    kDropShadow = 0,
    kBlur = 1,
    kGlow = 2,
    kBevel = 3,
    kGradientGlowOrBevel = 4,
    kColorMatrix = 6,
};

class SurfaceFilter
{
public:
    virtual ~SurfaceFilter() = default;
    SurfaceFilterKind Kind() const { return m_kind; }

protected:
    explicit SurfaceFilter(SurfaceFilterKind kind) : m_kind(kind) {}

private:
    SurfaceFilterKind m_kind;
};

class DropShadowFilter : public SurfaceFilter
{
public:
    DropShadowFilter(uint32_t color, double blurX, double blurY, int quality, double angle, double distance,
                     int strength, bool inner, bool knockout, bool compositeSource);

    uint32_t color;
    double blurX, blurY;
    int quality;
    double angle, distance;
    int strength;
    bool inner, knockout, compositeSource;
};

class BlurFilter : public SurfaceFilter
{
public:
    BlurFilter(double blurX, double blurY, int quality);

    double blurX, blurY;
    int quality;
};

class GlowFilter : public SurfaceFilter
{
public:
    GlowFilter(uint32_t color, double blurX, double blurY, int quality, int strength, bool inner, bool knockout,
               bool compositeSource);

    uint32_t color;
    double blurX, blurY;
    int quality;
    int strength;
    bool inner, knockout, compositeSource;
};

class BevelFilter : public SurfaceFilter
{
public:
    BevelFilter(uint32_t highlightColor, uint32_t shadowColor, double blurX, double blurY, int quality, double angle,
                double distance, int strength, bool inner, bool knockout, bool onTop, bool compositeSource);

    uint32_t highlightColor, shadowColor;
    double blurX, blurY;
    int quality;
    double angle, distance;
    int strength;
    bool inner, knockout, onTop, compositeSource;
};

// A gradient filter's colour ramp is the raster's (Raster.h) with up to 15
// entries in use: ratios 0 to 255, colours straight ARGB; focal and spread
// are unused and the entries past the count are zero.
class GradientGlowAndBevelFilter : public SurfaceFilter
{
public:
    static constexpr int kMaxStops = 15;

    // A count above 15 is cut to 15.
    GradientGlowAndBevelFilter(const GradColorRamp& ramp, double blurX, double blurY, int quality, double angle,
                               double distance, int strength, bool inner, bool doBevel, bool knockout, bool onTop,
                               bool compositeSource);

    GradColorRamp ramp;
    double blurX, blurY;
    int quality;
    double angle, distance;
    int strength;
    bool inner, doBevel, knockout, onTop, compositeSource;
};

// A 4 by 5 colour matrix, row by row: out[r] = m[5r] * red + m[5r + 1] *
// green + m[5r + 2] * blue + m[5r + 3] * alpha + m[5r + 4], rows red,
// green, blue, alpha, colours on the 0 to 255 scale.
class ColorMatrixFilter : public SurfaceFilter
{
public:
    ColorMatrixFilter();

    // Prepares the matrix for drawing: the 16.16 fixed-point copy of every
    // element (saturating, a NaN giving 0) and whether the matrix leaves
    // every colour as it is.
    void GenerateOptimizedMatrix();

    float matrix[20];
    int32_t fixedMatrix[20] = {};
    bool isIdentity = true;
    bool optimized = false;
};
