/*
 * Computes ease curves as pure functions of a normalised time, with no state kept between calls.
 * Each public function first hands t back unchanged for a zero count or strength or an
 * out-of-range time, then evaluates its formula, in most cases clamping the result to 0..1. The
 * dual ease is built from two simple eases, both bounces share FindBounce, and the stepped waves
 * share StepIndex.
 */
#include "AnimationCore/src/utilities/EaseUtilities.h"

#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace AnimationCore::Utilities {

namespace {

// pi and 2*pi as single-precision constants widened to double.
constexpr double kEasePi = 3.1415927410125732;
constexpr double kEaseTwoPi = 6.2831854820251465;

// The fixed pseudo-random levels of the random square wave.
constexpr double kRandomLevels[101] = {
    0.0,         0.316643317, 0.538181474, 0.417504443, 0.193383097, 0.530780934, 0.817446779,
    0.036203464, 0.856252608, 0.794262355, 0.30160457,  0.460313487, 0.276467506, 0.98730492,
    0.128686367, 0.715376192, 0.992227906, 0.294867161, 0.704872702, 0.392211263, 0.321904114,
    0.037044716, 0.430505014, 0.758378826, 0.74002436,  0.307335981, 0.947781457, 0.884261999,
    0.174822318, 0.367336254, 0.912648481, 0.977681052, 0.992237107, 0.29045517,  0.751222634,
    0.588399458, 0.689378799, 0.105785589, 0.53918717,  0.345979345, 0.756649194, 0.990100304,
    0.921369156, 0.48440268,  0.626574786, 0.589392472, 0.270853721, 0.745991403, 0.259847567,
    0.548627161, 0.214650545, 0.361845412, 0.784780239, 0.881944966, 0.393238872, 0.456957639,
    0.425601919, 0.5762878,   0.538833542, 0.679379723, 0.05766389,  0.877117858, 0.18829962,
    0.501835159, 0.359277899, 0.849851517, 0.5765139,   0.890217239, 0.093014633, 0.876604247,
    0.119588109, 0.625002056, 0.038598094, 0.545541959, 0.110524275, 0.859100167, 0.807873959,
    0.041601824, 0.355149947, 0.079003207, 0.454001942, 0.569591865, 0.474656397, 0.896450294,
    0.263908028, 0.040784842, 0.083360825, 0.605391092, 0.404301323, 0.434980034, 0.238265852,
    0.451967945, 0.207118896, 0.549250521, 0.041526206, 0.727309874, 0.357899991, 0.079003207,
    0.984247309, 0.43160479,  0.110524275};

bool OutsideEaseRange(double t)
{
    return FloatingPointSign(t) < 0 || FloatingPointCompare(t, 1.0) > 0;
}

double ClampEaseValue(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// The bounce that holds t and the position within it; false when no bounce holds
// t (possible only when snapping shortened the bounces).
bool FindBounce(unsigned int bounces, double t, bool snap, double step, unsigned int& index, double& local)
{
    if (bounces == 1) {
        index = 0;
        local = t;
        return true;
    }
    // Bounce widths go as 1, 1/2, 1/3 and so on, divided by their sum to fill 0..1. Three bounces
    // get about 0.545, 0.273 and 0.182.
    double harmonic = 0.0;
    for (unsigned int i = 1; i <= bounces; ++i)
        harmonic += 1.0 / i;
    std::vector<double> widths(bounces);
    for (unsigned int i = 0; i < bounces; ++i)
        widths[i] = (1.0 / (i + 1)) / harmonic;
    // Each width is rounded to a whole number of frame steps; with a step of 0.1 the three widths
    // above become 0.5, 0.3 and 0.2.
    if (snap && step > 1e-8) {
        double sum = 0.0;
        for (double& w : widths) {
            const double steps = std::trunc(w / step + 0.5);
            w = std::clamp(steps, -2147483648.0, 2147483647.0) * step;
            sum += w;
        }
        // Rounding up can make the total exceed 1; the last bounce gives up the excess if it is
        // wide enough to stay positive.
        if (sum > 1.0 && widths.back() > sum - 1.0)
            widths.back() -= sum - 1.0;
    }
    double start = 0.0;
    for (unsigned int i = 0; i < bounces; ++i) {
        // A time on the border between two bounces, within the tolerance, belongs to the earlier
        // one.
        if (!(t - (start + widths[i]) > 1e-8)) {
            index = i;
            // A bounce rounded down to no width has no inner position, so 0 stands in for the
            // division.
            local = widths[i] != 0.0 ? (t - start) / widths[i] : 0.0;
            return true;
        }
        start += widths[i];
    }
    return false;
}

// k = trunc(t / q) as an unsigned count, and the fraction within that step.
unsigned int StepIndex(unsigned int steps, double t, double& fraction)
{
    // With 4 steps and t = 0.6, q is 0.25, the index is 2 and the fraction is 0.4. The index can
    // equal steps at t = 1.
    const double q = 1.0 / steps;
    const double k = std::trunc(t / q);
    // The bounds come before the cast because converting a negative or too large double to
    // unsigned is undefined.
    const unsigned int index = k <= 0.0 ? 0u : static_cast<unsigned int>(std::min(k, 4294967295.0));
    fraction = (t - index * q) / q;
    return index;
}

} // namespace

// Blends t with a power curve, using the strength as a percentage. Negative strengths start
// slowly; positive ones apply the same blend to 1 - t, and so end slowly. At t = 0.5 with power 2,
// strength -50 gives 0.375 and 50 gives 0.625.
double GetSimpleEaseValue(int strength, unsigned int power, double t)
{
    if (strength == 0 || OutsideEaseRange(t) || power < 2 || strength < -100 || strength > 100)
        return t;
    if (strength < 0)
        return t - (t - std::pow(t, power)) * (-strength / 100.0);
    const double u = 1.0 - t;
    return 1.0 - (u - (u - std::pow(u, power)) * (strength / 100.0));
}

// Each half is a simple ease at half size, the second with the strength negated so the curve is
// symmetric about the middle. Strength -100 with power 2 gives 0.125 at t = 0.25 and 0.875 at
// 0.75.
double GetDualEaseValue(int strength, unsigned int power, double t)
{
    if (strength == 0 || OutsideEaseRange(t) || power < 2 || strength < -100 || strength > 100)
        return t;
    const int cmp = FloatingPointCompare(t, 0.5);
    if (cmp < 0)
        return 0.5 * GetSimpleEaseValue(strength, power, 2.0 * t);
    if (cmp > 0)
        return 0.5 + 0.5 * GetSimpleEaseValue(-strength, power, 2.0 * t - 1.0);
    return t;
}

double GetBounceValue(unsigned int bounces, double t, bool snapToFrames, double frameStep)
{
    if (bounces == 0 || OutsideEaseRange(t))
        return t;
    unsigned int i = 0;
    double l = 0.0;
    if (!FindBounce(bounces, t, snapToFrames, frameStep, i, l))
        return 0.0;
    // A parabola that is 0 at both ends of the bounce and peaks at e^-i in its middle: 1, then
    // about 0.368, then 0.135.
    return ClampEaseValue(std::exp(-static_cast<double>(i)) * 4.0 * l * (1.0 - l));
}

double GetBounceInValue(unsigned int bounces, double t, bool snapToFrames, double frameStep)
{
    if (bounces == 0 || OutsideEaseRange(t))
        return t;
    unsigned int i = 0;
    double l = 0.0;
    if (!FindBounce(bounces, t, snapToFrames, frameStep, i, l))
        return 1.0;
    // The first bounce is only the rising half, reaching 1 at its end; the later ones dip from 1
    // and return to it.
    if (i == 0)
        return ClampEaseValue(l * l);
    const double f = FloatingPointCompare(l, 0.5) > 0 ? 2.0 * l - 1.0 : 1.0 - 2.0 * l;
    // The dip reaches 1 - e^-i at the middle of the bounce, about 0.632 for the second one.
    const double e = std::exp(-static_cast<double>(i));
    return ClampEaseValue((1.0 - e) + f * f * e);
}

double GetDampedSineValue(unsigned int cycles, double t, double restLevel)
{
    if (cycles == 0 || OutsideEaseRange(t))
        return t;
    // The rise takes 0.4 / cycles of the time, so 0.2 for two cycles. It ends at 1, where the
    // decaying cosine also starts, so the pieces join without a jump.
    const double a = 0.4 / cycles;
    if (!(FloatingPointCompare(t, a) > 0))
        return ClampEaseValue(std::sin((t / a) * kEasePi * 0.5));
    const double u = (t - a) / (1.0 - a);
    return ClampEaseValue(std::cos(cycles * kEaseTwoPi * u) * std::exp(-u * cycles) * (1.0 - restLevel) + restLevel);
}

double GetSineValue(unsigned int halfCycles, double t)
{
    if (halfCycles == 0 || OutsideEaseRange(t))
        return t;
    // Runs between 0 and 1 once per half cycle: one half cycle ends at 1, two are back at 0.
    return ClampEaseValue((std::cos(halfCycles * (2.0 * t * kEasePi) * 0.5 + kEasePi) + 1.0) * 0.5);
}

double GetSawtoothWaveValue(unsigned int steps, double t)
{
    if (steps == 0 || OutsideEaseRange(t))
        return t;
    double f = 0.0;
    const unsigned int k = StepIndex(steps, t, f);
    // Odd steps run backwards, so the wave joins up instead of jumping: with 4 steps, t = 0.3
    // gives about 0.8 and t = 0.6 gives 0.4.
    return ClampEaseValue(k % 2 == 0 ? f : 1.0 - f);
}

double GetSquareWaveValue(unsigned int steps, double t)
{
    if (steps == 0 || OutsideEaseRange(t))
        return t;
    double f = 0.0;
    return StepIndex(steps, t, f) % 2 == 0 ? 0.0 : 1.0;
}

double GetPseudoRandomSquareWaveValue(unsigned int steps, double t)
{
    if (steps == 0 || OutsideEaseRange(t))
        return t;
    double f = 0.0;
    const unsigned int k = StepIndex(steps, t, f);
    if (k % 2 == 0)
        return 0.0;
    if (FloatingPointCompare(t, 1.0) == 0)
        return 0.0;
    // The level depends only on the step index, so it repeats from run to run. Indices past 100
    // wrap round: step 103 uses entry 2.
    return ClampEaseValue(kRandomLevels[k % 101]);
}

double GetDampedWaveValue(int cycles, double t)
{
    if (cycles == 0 || OutsideEaseRange(t))
        return t;
    // Positive counts fade the swing out towards 0.5 as t nears 1; negative counts start at 0.5
    // and let it grow.
    const double a = cycles > 0 ? 1.0 - t : t;
    // Widening to double before taking the magnitude avoids the overflow of negating the smallest
    // int.
    const double c = std::fabs(static_cast<double>(cycles));
    return ClampEaseValue((std::cos(c * (2.0 * t * kEasePi) + kEasePi) * a * a + 1.0) * 0.5);
}

} // namespace AnimationCore::Utilities
