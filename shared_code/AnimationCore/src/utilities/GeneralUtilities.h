#pragma once
// Number comparison with the model's one tolerance, distances and the tokenizer.

#include <string>
#include <vector>

namespace AnimationCore::Utilities {

// The model's strings: UTF-16, compared code unit by code unit.
using UTF16String = std::u16string;

// The absolute tolerance of every number comparison in the model.
inline constexpr double kFloatingPointTolerance = 1e-8;

int FloatingPointSign(double x);
int FloatingPointCompare(double a, double b);
int FloatingPointSign2(double x, double tolerance);
int FloatingPointCompare2(double a, double b, double tolerance);
bool IsNormalizedValue(double x);

double CalcDistance(double x1, double y1, double x2, double y2);
double CalcDistance(double x1, double y1, double z1, double x2, double y2, double z2);

// Splits text at the separator. An empty text answers false; a trailing separator
// yields no trailing empty token.
bool ParseTokenizedString(const UTF16String& text, const UTF16String& separator,
                          std::vector<UTF16String>& tokens);

} // namespace AnimationCore::Utilities
