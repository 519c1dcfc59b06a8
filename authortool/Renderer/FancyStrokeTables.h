// The tables of the artistic strokes (CDraw::DrawFancyStroke): dash lengths,
// the ragged strokes' dash patterns, and the amplitude, period and angle
// steps the stroke parameters choose from.
#pragma once

#include <cstdint>

namespace fancystroke {

// Dash and gap lengths by index.
extern const int32_t kDistTable[8];
// The ragged strokes' patterns by their first parameter (0 to 6): entries of
// dash length index (bits 28-30) and spread (24-26), gap length index (20-22)
// and spread (16-18), width eighths (12-14) and skip chance (8-10), each
// pattern ending with a 0 entry.
extern const uint32_t* const kPatterns[7];
extern const int32_t kAmplitudeTable[4];
extern const int32_t kPeriodTable[4];
// Degrees.
extern const int32_t kAngleTable[4];
// Twips.
extern const int32_t kPeriodTable1[4];

}  // namespace fancystroke
