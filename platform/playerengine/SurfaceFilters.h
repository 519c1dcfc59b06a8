// The player engine's surface filters, as the filter classes build them to
// draw an instance's filters on the stage: each keeps its construction
// arguments, tells the rectangle its output covers for an input rectangle
// and filters the pixels of a 32-bit bitmap into another.
//
// Colours are 32-bit values alpha << 24 | red << 16 | green << 8 | blue.
// Blur, angle (radians) and distance are doubles in pixels; strength is
// 8.8 fixed point (0x100 is a strength of 1.0); quality is the number of
// blur passes.
#pragma once

#include <cstdint>

#include "playerengine/Raster.h"

struct SBitmapCore;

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

    // The rectangle the filtered image covers for an image covering
    // `input`, with blur and distance scaled by the two scales.
    virtual SRECT OutputRect(const SRECT& input, double scaleX, double scaleY) const = 0;
    // Filters `source` (lying at `sourceRect`) into `destination` (lying at
    // `destinationRect`, usually the output rectangle), at scale 1. False,
    // with the destination untouched, unless both are 32-bit bitmaps with
    // pixels whose sizes match their rectangles.
    bool Apply(const SBitmapCore& source, const SRECT& sourceRect, SBitmapCore& destination,
               const SRECT& destinationRect) const;

protected:
    explicit SurfaceFilter(SurfaceFilterKind kind) : m_kind(kind) {}

    // The filtering itself: `in` is the source laid onto the destination's
    // pixels (transparent outside it), `out` the destination, both w by h.
    virtual void Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const = 0;

private:
    SurfaceFilterKind m_kind;
};

class DropShadowFilter : public SurfaceFilter
{
public:
    DropShadowFilter(uint32_t color, double blurX, double blurY, int quality, double angle, double distance,
                     int strength, bool inner, bool knockout, bool compositeSource);
    SRECT OutputRect(const SRECT& input, double scaleX, double scaleY) const override;

protected:
    void Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const override;

public:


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
    SRECT OutputRect(const SRECT& input, double scaleX, double scaleY) const override;

protected:
    void Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const override;

public:


    double blurX, blurY;
    int quality;
};

class GlowFilter : public SurfaceFilter
{
public:
    GlowFilter(uint32_t color, double blurX, double blurY, int quality, int strength, bool inner, bool knockout,
               bool compositeSource);
    SRECT OutputRect(const SRECT& input, double scaleX, double scaleY) const override;

protected:
    void Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const override;

public:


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
    SRECT OutputRect(const SRECT& input, double scaleX, double scaleY) const override;

protected:
    void Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const override;

public:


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
    SRECT OutputRect(const SRECT& input, double scaleX, double scaleY) const override;

protected:
    void Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const override;

public:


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
    SRECT OutputRect(const SRECT& input, double scaleX, double scaleY) const override;

    // Prepares the matrix for drawing: the 16.16 fixed-point copy of every
    // element (saturating, a NaN giving 0) and whether the matrix leaves
    // every colour as it is.
    void GenerateOptimizedMatrix();

    float matrix[20];
    int32_t fixedMatrix[20] = {};
    bool isIdentity = true;
    bool optimized = false;

protected:
    void Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const override;
};
