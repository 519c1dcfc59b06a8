/*
 * Computes the tick marks of a ruler for a visible stretch, a unit and a zoom. Each unit is split
 * into 100 or 64 sub-units; Ticks works out how many pixels one takes, picks the finest table row
 * whose ticks stay far enough apart, and walks that row's repeating pattern across the stretch.
 * Positions and scales are 16.16 fixed point, with 64-bit intermediates.
 */
#include "Stage/RulerTicks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rulerticks {

namespace {

// Decimal units (hundredths).
constexpr uint8_t kDec1[50] = {33, 2, 2, 2, 2, 6, 2, 2, 2, 2, 6, 2, 2, 2, 2, 6, 2, 2, 2, 2, 6, 2, 2, 2, 2,
                               10, 2, 2, 2, 2, 6, 2, 2, 2, 2, 6, 2, 2, 2, 2, 6, 2, 2, 2, 2, 6, 2, 2, 2, 2};
constexpr uint8_t kDec5[20] = {33, 2, 6, 2, 6, 2, 6, 2, 6, 2, 10, 2, 6, 2, 6, 2, 6, 2, 6, 2};
constexpr uint8_t kTenMidSix[10] = {33, 4, 4, 4, 4, 6, 4, 4, 4, 4};
constexpr uint8_t kTenAlternate[10] = {33, 2, 6, 2, 6, 2, 6, 2, 6, 2};
constexpr uint8_t kTenLow[10] = {33, 2, 2, 2, 2, 6, 2, 2, 2, 2};

// Fractional units (sixty-fourths).
constexpr uint8_t kFract2[32] = {33, 2, 4, 2, 6, 2, 4, 2, 10, 2, 4, 2, 6, 2, 4, 2,
                                 16, 2, 4, 2, 6, 2, 4, 2, 10, 2, 4, 2, 6, 2, 4, 2};
constexpr uint8_t kFract4[16] = {33, 2, 4, 2, 6, 2, 4, 2, 10, 2, 4, 2, 6, 2, 4, 2};
constexpr uint8_t kFract8[8] = {33, 2, 4, 2, 6, 2, 4, 2};
constexpr uint8_t kFract16[8] = {33, 2, 4, 2, 8, 2, 4, 2};

// The halving ruler: the height code halves the span it marks (a label at
// the unit, 8 at the half, 6 at the quarters, 4 at the eighths, 3 at the
// sixteenths, 2 at the thirty-seconds, 1 at the sixty-fourths).
const uint8_t* HalvingPattern()
{
    // Built once and kept for the life of the program, because the fractional table stores the
    // bare pointer returned here.
    static const auto pattern = [] {
        std::vector<uint8_t> p(64);
        for (int i = 0; i < 64; ++i) {
            int code = 1;
            if (i == 0)
                code = 16;
            else if (i % 32 == 0)
                code = 8;
            else if (i % 16 == 0)
                code = 6;
            else if (i % 8 == 0)
                code = 4;
            else if (i % 4 == 0)
                code = 3;
            else if (i % 2 == 0)
                code = 2;
            // The height sits above bit 0, which marks a label: entry 0 gives 16 * 2 + 1 = 33,
            // entry 32 gives 8 * 2 = 16.
            p[static_cast<size_t>(i)] = static_cast<uint8_t>(code << 1 | (i == 0 ? 1 : 0));
        }
        return p;
    }();
    return pattern.data();
}

} // namespace

int32_t SubUnits(bool decimal)
{
    return decimal ? 100 : 64;
}

// Two rules hold for each row: the step times the entry count equals the period in sub-units (5 *
// 20 = 100 for one decimal unit, 32 * 10 = 5 * 64 for five fractional ones), and steps rise from
// row to row. Ticks relies on the first to stay in phase, ChooseRow on the second.
const std::vector<Row>& Table(bool decimal)
{
    static const std::vector<Row> decimalTable = {
        {1, 2, 50, kDec1},           {1, 5, 20, kDec5},           {1, 10, 10, kTenMidSix},
        {2, 20, 10, kTenMidSix},     {5, 50, 10, kTenAlternate},  {10, 100, 10, kTenMidSix},
        {20, 200, 10, kTenLow},      {50, 500, 10, kTenAlternate}, {100, 1000, 10, kTenMidSix},
        {500, 5000, 10, kTenAlternate}, {1000, 10000, 10, kTenMidSix},
    };
    static const std::vector<Row> fractTable = {
        {1, 1, 64, HalvingPattern()}, {1, 2, 32, kFract2},          {1, 4, 16, kFract4},
        {1, 8, 8, kFract8},           {2, 16, 8, kFract16},         {5, 32, 10, kTenAlternate},
        {10, 64, 10, kTenMidSix},     {50, 320, 10, kTenAlternate}, {100, 640, 10, kTenMidSix},
        {500, 3200, 10, kTenAlternate}, {1000, 6400, 10, kTenMidSix},
    };
    return decimal ? decimalTable : fractTable;
}

// Gives numerator / j as 16.16, rounded to nearest on the magnitude so that both signs behave
// alike: 3 over 47188 is 196608 / 47188, about 4.17, hence 4. A zero divisor or a result too large
// saturates at the 32-bit limits.
int32_t RoundedQuotient(int64_t numerator, int32_t j)
{
    const bool negative = (numerator < 0) != (j < 0) && numerator != 0;
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    if (j == 0)
        return negative || numerator < 0 ? kMin : kMax;
    const uint64_t magnitude = static_cast<uint64_t>(numerator < 0 ? -numerator : numerator);
    const uint64_t divisor = static_cast<uint64_t>(j < 0 ? -int64_t{j} : int64_t{j});
    // Larger magnitudes could overflow the multiplication by 2 * 65536 below.
    if (magnitude > (std::numeric_limits<uint64_t>::max() >> 18))
        return negative ? kMin : kMax;
    const uint64_t q = (2 * 65536 * magnitude / divisor + 1) / 2;
    if (q > static_cast<uint64_t>(kMax))
        return negative ? kMin : kMax;
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

int32_t PixelsPerSubUnit(int32_t twipsPerUnit, int32_t scale, bool decimal)
{
    // For 1440 twips per unit at scale 3277, a decimal sub-unit gets 4718880 / 100 = 47188, about
    // 0.72 pixel. A result of 0 makes Ticks return nothing.
    const int64_t j = int64_t{twipsPerUnit} * scale / SubUnits(decimal);
    return static_cast<int32_t>(std::clamp<int64_t>(j, 0, std::numeric_limits<int32_t>::max()));
}

const Row& ChooseRow(bool decimal, int32_t minStep)
{
    const std::vector<Row>& table = Table(decimal);
    for (const Row& row : table)
        if (row.step >= minStep)
            return row;
    // When even the coarsest row is too fine, it is used anyway.
    return table.back();
}

int32_t TwipsToRuler(int32_t twips, int32_t scale)
{
    return static_cast<int32_t>((int64_t{twips} * scale + 32768) >> 16);
}

std::vector<Tick> Ticks(int32_t twipsPerUnit, int32_t scale, bool decimal, float start, float end, float thickness)
{
    std::vector<Tick> ticks;
    const int32_t q = SubUnits(decimal);
    const int32_t j = PixelsPerSubUnit(twipsPerUnit, scale, decimal);
    // Written as a negation so that a NaN bound also ends here.
    if (j <= 0 || twipsPerUnit <= 0 || !(end >= start))
        return ticks;
    // The stretch is widened by 16 pixels at both ends, so marks just outside it are included.
    const int64_t first = RoundedQuotient(static_cast<int64_t>(std::trunc(start)) - 16, j);
    const int64_t last = RoundedQuotient(static_cast<int64_t>(std::trunc(end + 16)), j);
    // Ticks should be about three pixels apart: at 0.72 pixel per sub-unit this gives 4, which
    // selects the decimal row with step 5, or 3.6 pixels.
    const int32_t minStep = RoundedQuotient(3, j);
    const Row& row = ChooseRow(decimal, minStep);

    const int64_t p = int64_t{row.period} * q;
    // Starts on a multiple of the period at or before `first`, so that entry 0 of the pattern
    // falls on it. With p = 100, 250 starts at 200 and -250 at -300; an exact negative multiple
    // starts one period earlier, which only adds ticks.
    int64_t t = first >= 0 ? first - first % p : first - p + (-first) % p;
    const int32_t thick = static_cast<int32_t>(thickness);
    for (uint32_t entry = 0; t <= last; t += row.step, entry = entry + 1 == row.count ? 0 : entry + 1) {
        const uint8_t code = row.pattern[entry];
        const int32_t h = code >> 1;
        Tick tick;
        tick.subUnit = static_cast<int32_t>(t);
        // Worked out from t each time instead of adding up pixel steps, so rounding errors do not
        // accumulate along the ruler.
        const int64_t twips = int64_t{twipsPerUnit} * t / q;
        tick.position = static_cast<int32_t>((twips * scale + 32768) >> 16);
        // Scales the height to the thickness, but keeps at least h + 1 and leaves one pixel free:
        // at thickness 16, height 8 gives 9 and height 16 gives 15.
        tick.length = std::min(thick - 1, std::max(h + 1, thick * h / 16));
        tick.label = (code & 1) != 0;
        const int64_t units = t / q;
        tick.labelValue = static_cast<int32_t>(units);
        ticks.push_back(tick);
    }
    return ticks;
}

} // namespace rulerticks
