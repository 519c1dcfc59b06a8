// The colour effect of an instance: the player's colour transform together
// with how it was made (alpha, brightness, tint or advanced), the
// percentage it was made from and the tint colour; and the formulas that
// turn the panel's percentages into multipliers and offsets.
//
// Multipliers are in 1/256, offsets in colour units. R(x) below is 256x/100
// rounded half away from zero.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class CArchive;

class ColorTransformExtended : public ColorTransform
{
public:
    enum Kind : int32_t { kNone = 0, kBrightness = 1, kTint = 2, kAdvanced = 3, kAlpha = 4 };

    // The identity, kind none, percent 0, colour white.
    ColorTransformExtended();

    // Record: version byte (1), the eight terms (int16: alpha multiplier and
    // offset, then red, green, blue), kind (uint16), percent (uint16, read
    // back signed), colour in the archive's colour form.
    void Serialize(CArchive& ar);

    bool operator==(const ColorTransformExtended& other) const;

    int32_t m_kind = kNone;
    int32_t m_percent = 0;
    SRGB m_color;
};

// Each leaves the target unchanged when the percentage is out of range or
// the target is null.
// Alpha 0..100: alpha multiplier R(a), colours unchanged.
void SetColorMatrixForAlpha(int alpha, ColorTransformExtended* target);
// Brightness -100..100: towards white (offsets) or black.
void SetColorMatrixForBrightness(int brightness, ColorTransformExtended* target);
// Tint 0..100 of the colour (r, g, b).
void SetColorMatrixForTint(int tint, uint8_t r, uint8_t g, uint8_t b, ColorTransformExtended* target);
// Percentages and offsets of the advanced panel; no range check.
void SetColorMatrixForAdvanced(int aPct, int rPct, int gPct, int bPct, int aOff, int rOff, int gOff, int bOff,
    ColorTransformExtended* target);

// a * b / c rounded half away from zero, in integers.
int CalculateXFormValHelper(int a, int b, int c);
// The inverse conversion: ((a - 0.5) * c / b + 0.5), truncated.
int ExtractXFormValHelper(int a, int b, int c);
