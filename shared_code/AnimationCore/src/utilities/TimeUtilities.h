#pragma once
// Conversions between frames, frame rates, seconds and rational times. Every frame
// operation looks at the tick count only (1000 ticks a frame).

#include "AnimationCore/src/utilities/RationalTime.h"

namespace AnimationCore::Utilities {

std::uint64_t GetTimeScaleMultiplier();
std::uint64_t GetTimeScaleForFrameRate(double rate);
// The frame rate of a time scale: 29970 gives 29.97.
double GetFrameRateForTimeScale(std::uint64_t scale);
CRationalTime ConvertFrameIndexToRationalTime(unsigned int frame, double rate);
std::int64_t ConvertTimeToFrameIndex(const CRationalTime& time);
CRationalTime ConvertTimeToRationalTime(double seconds, std::uint64_t scale);
CRationalTime ConvertTotalFramesToRationalTime(unsigned int frames, std::uint64_t scale);
CRationalTime GetFrameDuration(std::uint64_t scale);
unsigned int GetTotalFramesForDuration(const CRationalTime& duration);
bool DurationIsSingleFrame(const CRationalTime& duration);
void SnapTimeToFrameBoundry(CRationalTime& time);
// False when either duration is zero, the scales differ, or the old duration is a
// single frame (there is no span to scale).
bool GetDurationScaleFactor(const CRationalTime& oldDuration, const CRationalTime& newDuration,
                            CRationalTime& factor);
double GetNormalizedTimeForFrameTime(const CRationalTime& time, const CRationalTime& duration);
double CalculatePercentBetweenTimes(const CRationalTime& start, const CRationalTime& end,
                                    const CRationalTime& time);

} // namespace AnimationCore::Utilities
