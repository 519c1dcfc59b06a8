#pragma once
// A time of the motion model: a signed tick count over a time scale in ticks per
// second. A motion's time scale is its frame rate times 1000, so frame n always
// starts at tick n * 1000 whatever the frame rate; frame arithmetic is integer
// arithmetic on the tick count.
//
// Equality is representational: (1000, 24000) and (2000, 48000) are the same
// instant but not equal under ==. Ordering compares seconds with the model's
// absolute tolerance (1e-8 s).

#include <cstdint>

namespace AnimationCore::Utilities {

class CRationalTime {
public:
    CRationalTime() = default;
    // A scale of 0 becomes 1.
    CRationalTime(std::int64_t value, std::uint64_t scale);

    void SetToZero() { m_value = 0; m_scale = 1; }
    bool IsZero() const { return m_value == 0; }

    std::int64_t GetValue() const { return m_value; }
    void SetValue(std::int64_t value) { m_value = value; }
    std::uint64_t GetScale() const { return m_scale; }
    // Relabels: the tick count is not converted. A scale of 0 is stored as given.
    void SetScale(std::uint64_t scale) { m_scale = scale; }

    // Seconds; 0 for a scale of 0.
    double GetTime() const;
    // Whole frames and the ticks into the frame (1000 ticks a frame).
    void GetTime(std::int64_t& frames, std::int64_t& ticks) const;

    // Sums and differences are expressed in the left operand's scale; the right
    // operand is converted and truncated toward zero. Results that do not fit in
    // 64 bits saturate.
    CRationalTime operator+(const CRationalTime& other) const;
    CRationalTime operator-(const CRationalTime& other) const;
    CRationalTime& operator+=(const CRationalTime& other);
    CRationalTime& operator-=(const CRationalTime& other);

    // The ratio of two lengths, as a time in this time's scale. Dividing by a time
    // of zero ticks gives zero ticks.
    CRationalTime operator/(const CRationalTime& other) const;
    // Multiplies by the other time's length in seconds.
    CRationalTime& operator*=(const CRationalTime& other);
    // Value * factor, rounded half up and truncated toward zero.
    CRationalTime operator*(double factor) const;
    CRationalTime operator*(std::int64_t factor) const;
    CRationalTime& operator*=(std::int64_t factor);

    bool operator==(const CRationalTime& other) const
    {
        return m_value == other.m_value && m_scale == other.m_scale;
    }
    bool operator!=(const CRationalTime& other) const { return !(*this == other); }
    bool operator<(const CRationalTime& other) const
    {
        if (m_scale == other.m_scale && TicksCompareAsSeconds(m_value, other.m_value))
            return m_value < other.m_value;
        return LessBySeconds(other);
    }
    bool operator>(const CRationalTime& other) const
    {
        if (m_scale == other.m_scale && TicksCompareAsSeconds(m_value, other.m_value))
            return m_value > other.m_value;
        return GreaterBySeconds(other);
    }
    bool operator<=(const CRationalTime& other) const { return *this == other || *this < other; }
    bool operator>=(const CRationalTime& other) const { return *this == other || *this > other; }

    bool TimeIsOnFrameBoundary() const { return m_value % 1000 == 0; }

private:
    // Times of this scale whose ticks compare as their seconds do under the
    // tolerance: one tick is at least ten times the tolerance, and the times
    // are small enough (at most 1e8 seconds) that converting them to seconds
    // cannot move them by more than a fraction of a tick. Such times are
    // ordered by their ticks alone, exactly as by the seconds.
    bool TicksCompareAsSeconds(std::int64_t a, std::int64_t b) const
    {
        constexpr std::uint64_t kMaxScale = 10000000;
        constexpr std::int64_t kMaxSeconds = 100000000;
        if (m_scale == 0 || m_scale > kMaxScale)
            return false;
        const std::int64_t limit = static_cast<std::int64_t>(m_scale) * kMaxSeconds;
        return a <= limit && a >= -limit && b <= limit && b >= -limit;
    }
    bool LessBySeconds(const CRationalTime& other) const;
    bool GreaterBySeconds(const CRationalTime& other) const;

    std::int64_t m_value = 0;
    std::uint64_t m_scale = 1;
};

} // namespace AnimationCore::Utilities
