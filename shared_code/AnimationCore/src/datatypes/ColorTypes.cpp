/*
 * Computes colours and gradients part-way between two others, and edits and compares a gradient's
 * stops. A gradient mix pairs the stops of both sides by index, sends each colour pair through the
 * colour mix and moves each position separately. Colours are mixed only for fractions from 0 to 1,
 * while positions also follow fractions outside that range. Stop i is colors[i] together with
 * indexes[i], so both arrays must change length together.
 */
#include "AnimationCore/src/datatypes/ColorTypes.h"

#include <algorithm>
#include <cmath>

namespace AnimationCore::DataTypes {

namespace {

bool FractionInRange(double fraction)
{
    return fraction >= 0.0 && fraction <= 1.0; // false for NaN
}

std::uint8_t InterpolateChannel(std::uint8_t from, std::uint8_t to, double fraction)
{
    const int diff = static_cast<int>(to) - static_cast<int>(from);
    const int step = static_cast<int>(std::trunc(diff * fraction));
    return static_cast<std::uint8_t>(from + step);
}

std::int32_t InterpolatePosition(std::int32_t from, std::int32_t to, double fraction)
{
    // Subtracting as doubles avoids integer overflow for positions far apart. An infinite fraction
    // times a zero distance gives NaN, which counts as no step. From 0 to 255 at 1.5 the position
    // becomes 382.
    const double step = std::trunc((static_cast<double>(to) - from) * fraction);
    const double sum = static_cast<double>(from) + (std::isnan(step) ? 0.0 : step);
    // Converting an out-of-range double to an integer is undefined behaviour, so the sum is
    // clamped first.
    return static_cast<std::int32_t>(std::clamp(sum, -2147483648.0, 2147483647.0));
}

} // namespace

bool BasicRGBAColor::GetInterpolatedValues(const BasicRGBAColor& from, const BasicRGBAColor& to,
                                           double fraction)
{
    if (!FractionInRange(fraction))
        return false;
    const BasicRGBAColor f = from, t = to; // from or to may be *this
    // Alpha is mixed like the other channels and does not weight them.
    red = InterpolateChannel(f.red, t.red, fraction);
    green = InterpolateChannel(f.green, t.green, fraction);
    blue = InterpolateChannel(f.blue, t.blue, fraction);
    alpha = InterpolateChannel(f.alpha, t.alpha, fraction);
    return true;
}

BasicColorGradient::BasicColorGradient()
{
    BasicRGBAColor white, black;
    white.SetToWhite();
    black.SetToBlack();
    SetSimpleGradient(0, white, 255, black);
}

void BasicColorGradient::SetCount(unsigned int count)
{
    colors.resize(count, BasicRGBAColor());
    indexes.resize(count, 0);
}

bool BasicColorGradient::GetColor(unsigned int index, BasicRGBAColor& color) const
{
    if (index >= colors.size())
        return false;
    color = colors[index];
    return true;
}

bool BasicColorGradient::GetPosition(unsigned int index, int& position) const
{
    if (index >= indexes.size())
        return false;
    position = indexes[index];
    return true;
}

void BasicColorGradient::SetSimpleGradient(int position1, BasicRGBAColor color1, int position2,
                                           BasicRGBAColor color2)
{
    // Replaces all earlier stops. Positions are stored as given, neither sorted nor clamped.
    colors = {color1, color2};
    indexes = {position1, position2};
}

void BasicColorGradient::SetSimpleGradient(int position1, BasicRGBAColor color1, int position2,
                                           BasicRGBAColor color2, int position3, BasicRGBAColor color3)
{
    colors = {color1, color2, color3};
    indexes = {position1, position2, position3};
}

bool BasicColorGradient::operator==(const BasicColorGradient& other) const
{
    return colors == other.colors && indexes == other.indexes;
}

bool BasicColorGradient::GetInterpolatedValues(const BasicColorGradient& fromIn,
                                               const BasicColorGradient& toIn, double fraction)
{
    // Copies: either side may be this gradient. A side without stops takes the
    // other side's stops, so the result is that gradient unchanged.
    const BasicColorGradient from = fromIn.GetCount() == 0 ? toIn : fromIn;
    const BasicColorGradient to = toIn.GetCount() == 0 ? fromIn : toIn;
    const unsigned int count = std::max(from.GetCount(), to.GetCount());
    // Resizing this gradient is harmless to the inputs only because both were copied above.
    SetCount(count);
    if (count == 0)
        return false;
    const bool inRange = FractionInRange(fraction);
    for (unsigned int i = 0; i < count; ++i) {
        // The shorter side repeats its last stop: with 2 stops against 3, stop 2 mixes stop 1 of
        // the short side with stop 2 of the long one. Both counts are at least 1 here, so the
        // subtraction cannot wrap.
        const unsigned int fi = std::min(i, from.GetCount() - 1);
        const unsigned int ti = std::min(i, to.GetCount() - 1);
        if (inRange)
            colors[i].GetInterpolatedValues(from.colors[fi], to.colors[ti], fraction);
        indexes[i] = InterpolatePosition(from.indexes[fi], to.indexes[ti], fraction);
    }
    return true;
}

} // namespace AnimationCore::DataTypes
