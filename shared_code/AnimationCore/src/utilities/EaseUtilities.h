#pragma once
// Ease formulas: each maps a normalised time t (0..1) to a normalised property
// time. Every formula returns t unchanged when its count or strength is 0 or t lies
// outside 0..1 (beyond the model's tolerance).

namespace AnimationCore::Utilities {

double GetSimpleEaseValue(int strength, unsigned int power, double t);
double GetDualEaseValue(int strength, unsigned int power, double t);
double GetBounceValue(unsigned int bounces, double t, bool snapToFrames, double frameStep);
double GetBounceInValue(unsigned int bounces, double t, bool snapToFrames, double frameStep);
double GetDampedSineValue(unsigned int cycles, double t, double restLevel);
double GetSineValue(unsigned int halfCycles, double t);
double GetSawtoothWaveValue(unsigned int steps, double t);
double GetSquareWaveValue(unsigned int steps, double t);
double GetPseudoRandomSquareWaveValue(unsigned int steps, double t);
double GetDampedWaveValue(int cycles, double t);

} // namespace AnimationCore::Utilities
