/*
 * Converts between frame numbers, frame rates, seconds and rational times, with a time scale of
 * frame rate times 1000. Divisions drop a partial frame, and values too large for the result type
 * are clamped before the cast. The functions that scale or normalise a duration take one frame off
 * it first, because they measure from the start of the first frame to the start of the last: ten
 * frames span nine.
 */
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AnimationCore::Utilities {

namespace {
constexpr std::uint64_t kMultiplier = 1000;
}

std::uint64_t GetTimeScaleMultiplier()
{
    return kMultiplier;
}

std::uint64_t GetTimeScaleForFrameRate(double rate)
{
    // NaN and negative rates give scale 1. A rate of 0 passes and gives scale 0, which the
    // CRationalTime constructor then stores as 1.
    if (std::isnan(rate) || FloatingPointCompare(rate, 0.0) < 0)
        return 1;
    const double scaled = rate * static_cast<double>(kMultiplier);
    if (scaled >= 18446744073709551615.0)
        return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(scaled);
}

double GetFrameRateForTimeScale(std::uint64_t scale)
{
    return static_cast<double>(scale) / static_cast<double>(kMultiplier);
}

CRationalTime ConvertFrameIndexToRationalTime(unsigned int frame, double rate)
{
    // Widened before multiplying, as a large frame number times 1000 does not fit in 32 bits.
    return CRationalTime(static_cast<std::int64_t>(frame) * 1000, GetTimeScaleForFrameRate(rate));
}

// Truncates toward zero: tick 1999 is still frame 1.
std::int64_t ConvertTimeToFrameIndex(const CRationalTime& time)
{
    return time.GetValue() / 1000;
}

CRationalTime ConvertTimeToRationalTime(double seconds, std::uint64_t scale)
{
    if (scale == 0)
        return CRationalTime(0, 1);
    // Truncated toward zero; a product beyond 64 bits saturates, NaN gives 0.
    CRationalTime t(0, scale);
    const double v = static_cast<double>(scale) * seconds;
    if (std::isnan(v))
        return t;
    if (v >= 9223372036854775807.0)
        t.SetValue(std::numeric_limits<std::int64_t>::max());
    else if (v <= -9223372036854775808.0)
        t.SetValue(std::numeric_limits<std::int64_t>::min());
    else
        t.SetValue(static_cast<std::int64_t>(v));
    return t;
}

CRationalTime ConvertTotalFramesToRationalTime(unsigned int frames, std::uint64_t scale)
{
    if (scale == 0)
        return CRationalTime(0, 1);
    return CRationalTime(static_cast<std::int64_t>(frames) * 1000, scale);
}

CRationalTime GetFrameDuration(std::uint64_t scale)
{
    return CRationalTime(1000, scale);
}

unsigned int GetTotalFramesForDuration(const CRationalTime& duration)
{
    const std::int64_t frames = duration.GetValue() / 1000;
    // A duration shorter than one frame, or a negative one, counts as no frames.
    if (frames <= 0)
        return 0;
    return static_cast<unsigned int>(std::min<std::int64_t>(frames, 0xFFFFFFFFLL));
}

bool DurationIsSingleFrame(const CRationalTime& duration)
{
    return duration.GetValue() == 1000;
}

// 1499 ticks snap to 1000 and 1500 ticks to 2000.
void SnapTimeToFrameBoundry(CRationalTime& time)
{
    if (time.GetValue() == 0 || time.GetScale() == 0)
        return;
    // trunc(value / 1000 + 0.5) frames, in exact integer arithmetic: halves go up,
    // and times near the ends of the 64-bit range saturate instead of overflowing.
    const __int128 frames = (static_cast<__int128>(time.GetValue()) + 500) / 1000;
    const __int128 ticks = frames * 1000;
    const __int128 maxTicks = std::numeric_limits<std::int64_t>::max();
    const __int128 minTicks = std::numeric_limits<std::int64_t>::min();
    time.SetValue(static_cast<std::int64_t>(ticks > maxTicks ? maxTicks : ticks < minTicks ? minTicks : ticks));
}

bool GetDurationScaleFactor(const CRationalTime& oldDuration, const CRationalTime& newDuration,
                            CRationalTime& factor)
{
    if (oldDuration.GetValue() == 0 || newDuration.GetValue() == 0)
        return false;
    if (oldDuration.GetScale() != newDuration.GetScale())
        return false;
    const CRationalTime frame = GetFrameDuration(oldDuration.GetScale());
    const CRationalTime oldSpan = oldDuration - frame;
    if (oldSpan.GetValue() == 0)
        return false;
    // At one scale, 10 frames to 19 frames gives 18000 / 9000, a factor of 2 held as a time of two
    // seconds, ready for CRationalTime's *=. On the false returns the factor is left untouched.
    factor = (newDuration - frame) / oldSpan;
    return true;
}

double GetNormalizedTimeForFrameTime(const CRationalTime& time, const CRationalTime& duration)
{
    // A time at or past the end gives 0, not 1.
    if (time.GetValue() == 0 || duration.GetValue() == 0 || !(time < duration))
        return 0.0;
    // For a 10-frame duration, tick 9000 gives exactly 1. Times inside the last frame go above 1,
    // since nothing is clamped here.
    const double span = (duration - GetFrameDuration(duration.GetScale())).GetTime();
    // A single-frame duration has no span, and dividing by it must be avoided.
    if (!(span > 0.0))
        return 0.0;
    return time.GetTime() / span;
}

double CalculatePercentBetweenTimes(const CRationalTime& start, const CRationalTime& end,
                                    const CRationalTime& time)
{
    // Times outside the interval give 0 on both sides, and so does an empty or reversed interval.
    if (!(end > start) || !(time >= start) || !(time <= end))
        return 0.0;
    // The quotient is a ratio stored as a time, so GetTime returns the ratio itself, in steps of
    // one tick: 1000 of 4000 ticks at 24000 becomes 6000 / 24000 = 0.25.
    const double percent = ((time - start) / (end - start)).GetTime();
    return std::clamp(percent, 0.0, 1.0);
}

} // namespace AnimationCore::Utilities
