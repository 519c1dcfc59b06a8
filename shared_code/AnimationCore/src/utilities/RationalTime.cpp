/*
 * Arithmetic and second-based ordering for tick-over-scale times. Sums and differences meet in
 * Combine, which stays in integers and widens to 128 bits where 64 could overflow. Products and
 * ratios of two times, and scaling by a double, go through double and TruncateToTicks, so tick
 * counts above 2^53 can lose their low digits. Results that do not fit are clamped to the ends of
 * the 64-bit range instead of wrapping. The constructor turns a scale of 0 into 1, but SetScale
 * can store 0, so the operations here cope with that case themselves.
 */
#include "AnimationCore/src/utilities/RationalTime.h"

#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <cmath>
#include <limits>

namespace AnimationCore::Utilities {

namespace {

constexpr std::int64_t kTicksPerFrame = 1000;

std::int64_t SaturateWide(__int128 v)
{
    if (v > static_cast<__int128>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (v < static_cast<__int128>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Truncates toward zero; NaN gives 0 and values beyond 64 bits saturate.
std::int64_t TruncateToTicks(double v)
{
    if (std::isnan(v))
        return 0;
    // As a double this literal is 2^63, the first value a 64-bit integer cannot hold. Casting it
    // or anything larger would be undefined, hence >= and not >.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::uint64_t NonZeroScale(std::uint64_t scale)
{
    return scale == 0 ? 1 : scale;
}

// Sum (sign +1) or difference (sign -1) in the left operand's scale.
CRationalTime Combine(const CRationalTime& left, const CRationalTime& right, int sign)
{
    const std::uint64_t a_scale = left.GetScale();
    const std::uint64_t b_scale = right.GetScale();
    // A scale of 0 on either side drops the left value as well: the result is zero ticks at scale
    // 1.
    if (a_scale == 0 || b_scale == 0)
        return CRationalTime(0, 1);
    if (a_scale == b_scale) {
        std::int64_t v;
        const bool over = sign > 0 ? __builtin_add_overflow(left.GetValue(), right.GetValue(), &v)
                                   : __builtin_sub_overflow(left.GetValue(), right.GetValue(), &v);
        if (!over)
            return CRationalTime(v, a_scale);
        // Reached only after a 64-bit overflow; the exact sum is formed in 128 bits so that its
        // sign picks the end to clamp to.
        const __int128 wide = static_cast<__int128>(left.GetValue()) + sign * static_cast<__int128>(right.GetValue());
        return CRationalTime(SaturateWide(wide), a_scale);
    }
    // (a*B +- b*A) / B, truncated toward zero, computed as a +- (b*A) / B with the
    // remainder's sign correcting the truncation, so that no intermediate needs
    // more than 128 bits (b*A is below 2^127 in magnitude).
    const __int128 b = sign > 0 ? static_cast<__int128>(right.GetValue()) : -static_cast<__int128>(right.GetValue());
    // Worked example: 1000 ticks at 24000 plus 1001 at 30000 gives 1001 * 24000 / 30000 = 800 with
    // a remainder, so the sum is 1800 at 24000.
    const __int128 product = b * static_cast<__int128>(a_scale);
    __int128 quotient = product / static_cast<__int128>(b_scale);
    const __int128 remainder = product % static_cast<__int128>(b_scale);
    // Beyond 2^100 the result saturates whatever a is; bounding keeps the sum exact.
    const __int128 limit = static_cast<__int128>(1) << 100;
    quotient = quotient > limit ? limit : quotient < -limit ? -limit : quotient;
    __int128 v = static_cast<__int128>(left.GetValue()) + quotient;
    // The quotient was truncated on its own, which can miss the truncation of the whole sum. 5 at
    // scale 1 minus 1 at scale 2 has quotient 0 and remainder -1; the exact 4.5 must become 4, so
    // 5 is lowered by one.
    if (remainder != 0) {
        if (v > 0 && remainder < 0)
            --v;
        else if (v < 0 && remainder > 0)
            ++v;
    }
    return CRationalTime(SaturateWide(v), a_scale);
}

} // namespace

CRationalTime::CRationalTime(std::int64_t value, std::uint64_t scale)
    : m_value(value), m_scale(NonZeroScale(scale))
{
}

double CRationalTime::GetTime() const
{
    if (m_scale == 0)
        return 0.0;
    return static_cast<double>(m_value) / static_cast<double>(m_scale);
}

// Both parts carry the sign of the value: -1500 ticks gives frame -1 and -500 ticks.
void CRationalTime::GetTime(std::int64_t& frames, std::int64_t& ticks) const
{
    if (m_value == 0 || m_scale == 0) {
        frames = 0;
        ticks = 0;
        return;
    }
    frames = m_value / kTicksPerFrame;
    ticks = m_value % kTicksPerFrame;
}

CRationalTime CRationalTime::operator+(const CRationalTime& other) const
{
    return Combine(*this, other, +1);
}

CRationalTime CRationalTime::operator-(const CRationalTime& other) const
{
    return Combine(*this, other, -1);
}

CRationalTime& CRationalTime::operator+=(const CRationalTime& other)
{
    *this = Combine(*this, other, +1);
    return *this;
}

CRationalTime& CRationalTime::operator-=(const CRationalTime& other)
{
    *this = Combine(*this, other, -1);
    return *this;
}

CRationalTime CRationalTime::operator/(const CRationalTime& other) const
{
    const std::uint64_t scale = NonZeroScale(m_scale);
    if (other.m_value == 0)
        return CRationalTime(0, scale);
    // The ratio (a/s) / (b/o) in ticks of scale s is a * o / b. 500 at 1000 divided by 2000 at
    // 1000 gives 250 ticks, which GetTime reads as 0.25.
    const double v = static_cast<double>(other.m_scale) * static_cast<double>(m_value) /
                     static_cast<double>(other.m_value);
    return CRationalTime(TruncateToTicks(v), scale);
}

CRationalTime& CRationalTime::operator*=(const CRationalTime& other)
{
    m_scale = NonZeroScale(m_scale);
    if (other.m_scale == 0) {
        m_value = 0;
        return *this;
    }
    // Only the other time is turned into seconds, so this scale is kept: 48000 ticks at 24000
    // times half a second gives 24000 ticks.
    const double v = static_cast<double>(m_value) * static_cast<double>(other.m_value) /
                     static_cast<double>(other.m_scale);
    m_value = TruncateToTicks(v);
    return *this;
}

CRationalTime CRationalTime::operator*(double factor) const
{
    return CRationalTime(TruncateToTicks(static_cast<double>(m_value) * factor + 0.5), m_scale);
}

CRationalTime CRationalTime::operator*(std::int64_t factor) const
{
    return CRationalTime(SaturateWide(static_cast<__int128>(m_value) * factor), m_scale);
}

CRationalTime& CRationalTime::operator*=(std::int64_t factor)
{
    *this = *this * factor;
    return *this;
}

bool CRationalTime::LessBySeconds(const CRationalTime& other) const
{
    // operator< comes here when the scales differ or the ticks are outside the range it can
    // compare directly.
    return FloatingPointCompare(GetTime(), other.GetTime()) == -1;
}

bool CRationalTime::GreaterBySeconds(const CRationalTime& other) const
{
    return FloatingPointCompare(GetTime(), other.GetTime()) == 1;
}

} // namespace AnimationCore::Utilities
