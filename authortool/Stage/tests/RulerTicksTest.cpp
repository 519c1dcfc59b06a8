// The tick tables and the ticks of a ruler span: which row a zoom and unit
// choose, where ticks fall, how long they are, and which carry labels.
#include <gtest/gtest.h>

#include <limits>

#include "Stage/RulerTicks.h"

namespace {

using namespace rulerticks;

// Multiplying count by step gives the sub-units one pass through a row's pattern covers, and that
// must be a whole number of periods. The decimal row of period 50 and step 500 has 10 entries,
// since 10 * 500 = 50 * 100. Were it uneven, labels would drift off the units as the pattern
// repeats.
TEST(RulerTicks, EveryRowRepeatsOnceAPeriodAndLabelsItsStart)
{
    for (bool decimal : {true, false}) {
        const std::vector<Row>& table = Table(decimal);
        ASSERT_EQ(table.size(), 11u);
        uint16_t previousStep = 0;
        for (const Row& row : table) {
            SCOPED_TRACE(testing::Message() << (decimal ? "decimal " : "fractional ") << row.step);
            EXPECT_EQ(int64_t{row.count} * row.step, int64_t{row.period} * SubUnits(decimal));
            // Starting from 0, this also rules out a step of zero. Steps must rise strictly down
            // the table, so that going down it means coarser ticks.
            EXPECT_GT(row.step, previousStep);
            previousStep = row.step;
            EXPECT_EQ(row.pattern[0], 33);
            // The low bit goes with a label, so entry 0 is the one place in a period that has it.
            for (uint32_t i = 1; i < row.count; ++i)
                EXPECT_EQ(row.pattern[i] & 1, 0) << "entry " << i;
        }
    }
    // The halving ruler of sixty-fourths.
    const uint8_t* halving = Table(false).front().pattern;
    // The value grows with the power of two that divides the index: 2 at odd entries, 4 at 2, 6 at
    // 4, 8 at 8 and 12 at 16.
    const uint8_t expected[17] = {33, 2, 4, 2, 6, 2, 4, 2, 8, 2, 4, 2, 6, 2, 4, 2, 12};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(halving[i], expected[i]) << i;
    EXPECT_EQ(halving[32], 16);
    EXPECT_EQ(halving[48], 12);
    EXPECT_EQ(Table(true).front().pattern[25], 10);
}

TEST(RulerTicks, ZoomAndUnitChooseTheRowOfTicksAtLeastThreePixelsApart)
{
    struct Case {
        const char* name;
        int32_t twipsPerUnit;
        int32_t scale;
        bool decimal;
        int32_t j;
        int32_t minStep;
        uint16_t period, step;
    };
    // j is pixels per sub-unit in 65536ths, cut off rather than rounded: 1440 * 3277 / 64 =
    // 73732.5 gives 73732. The least step is then 3 * 65536 / 73732 = 2.67, rounded to 3, and the
    // row of step 4 is the first to reach it.
    const Case cases[] = {
        {"pixels 100 %", 20, 3277, true, 655, 300, 50, 500},
        {"points 100 %", 20, 3277, true, 655, 300, 50, 500},
        {"inches 100 %", 1440, 3277, false, 73732, 3, 1, 4},
        {"decimal inches 100 %", 1440, 3277, true, 47188, 4, 1, 5},
        {"centimetres 100 %", 570, 3277, true, 18678, 11, 2, 20},
        {"millimetres 100 %", 57, 3277, true, 1867, 105, 20, 200},
        {"inches 400 %", 1440, 13107, false, 294907, 1, 1, 1},
        {"pixels 2000 %", 20, 65536, true, 13107, 15, 2, 20},
        {"pixels at the least zoom", 20, 128, true, 25, 7864, 1000, 10000},
        {"millimetres at the least zoom", 57, 128, true, 72, 2731, 500, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t j = PixelsPerSubUnit(c.twipsPerUnit, c.scale, c.decimal);
        EXPECT_EQ(j, c.j);
        EXPECT_EQ(RoundedQuotient(3, j), c.minStep);
        const Row& row = ChooseRow(c.decimal, RoundedQuotient(3, j));
        EXPECT_EQ(row.period, c.period);
        EXPECT_EQ(row.step, c.step);
    }
    // No row reaches the step: the last one.
    EXPECT_EQ(ChooseRow(true, 20000).step, 10000);
    EXPECT_EQ(ChooseRow(false, 20000).step, 6400);
}

TEST(RulerTicks, RoundedQuotientRoundsHalfAwayAndSaturates)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int64_t numerator;
        int32_t j;
        int32_t quotient;
    };
    // The quotient is numerator * 65536 / j, so 1 / 131072 is exactly one half and 1 / 131073
    // falls just short of it. A zero divisor saturates by the numerator's sign.
    const Case cases[] = {
        {0, 655, 0},          {3, 655, 300},        {-3, 655, -300},      {3, -655, -300},
        {1, 131072, 1},       // one half rounds up
        {-1, 131072, -1},     {1, 131073, 0},       {5, 0, kMax},         {-5, 0, kMin},
        {int64_t{1} << 40, 1, kMax}, {-(int64_t{1} << 40), 1, kMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundedQuotient(c.numerator, c.j), c.quotient) << c.numerator << " / " << c.j;
}

TEST(RulerTicks, PixelsAtFullSizeTickEveryFivePixelsAndLabelEveryFifty)
{
    const std::vector<Tick> ticks = Ticks(20, 3277, true, 0, 100);
    // Stops here on an empty result, because front() and back() below need an element.
    ASSERT_FALSE(ticks.empty());
    // The margin of 16 pixels before the span, from a multiple of the period.
    EXPECT_EQ(ticks.front().position, -50);
    EXPECT_GT(ticks.back().position, 110);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].position - ticks[i - 1].position, 5);
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.position);
        const bool label = tick.position % 50 == 0;
        EXPECT_EQ(tick.label, label);
        if (label) {
            EXPECT_EQ(tick.length, 15);
            // The unit is 20 twips, one pixel at this scale, so the label's value and the position
            // agree.
            EXPECT_EQ(tick.labelValue, tick.position);
        } else {
            EXPECT_EQ(tick.length, tick.position % 10 == 0 ? 4 : 2);
        }
    }
}

TEST(RulerTicks, InchesAtFullSizeTickEverySixteenthAndLabelEveryInch)
{
    const std::vector<Tick> ticks = Ticks(1440, 3277, false, 0, 150);
    std::vector<int32_t> labelled;
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].subUnit % 4, 0);
        if (i > 0) {
            const int32_t gap = ticks[i].position - ticks[i - 1].position;
            // Four sixty-fourths of a 72-pixel inch are 4.5 pixels, so whole-pixel positions
            // alternate between gaps of 4 and 5.
            EXPECT_TRUE(gap == 4 || gap == 5) << gap;
        }
        if (ticks[i].label)
            labelled.push_back(ticks[i].position);
    }
    // An inch is 72 pixels; the half inch has the longest unlabelled tick.
    EXPECT_EQ(labelled, (std::vector<int32_t>{-72, 0, 72, 144}));
    for (const Tick& tick : ticks) {
        // Sub-units before zero are negative, and % keeps their sign; adding 64 brings them into 0
        // to 63. Sub-unit -16 becomes 48, a quarter-inch mark of length 4.
        const int32_t within = ((tick.subUnit % 64) + 64) % 64;
        const int32_t expected = within == 0 ? 15 : within == 32 ? 6 : within % 16 == 0 ? 4 : within % 8 == 0 ? 3 : 2;
        EXPECT_EQ(tick.length, expected) << tick.subUnit;
    }
}

TEST(RulerTicks, NegativePositionsKeepTheirSign)
{
    const std::vector<Tick> ticks = Ticks(20, 3277, true, -120, -10);
    std::vector<int32_t> labels;
    for (const Tick& tick : ticks) {
        EXPECT_LT(tick.position, 10);
        if (tick.label)
            labels.push_back(tick.labelValue);
    }
    // The margin moves the start to -136, which must go down to -150; division truncating toward
    // zero would start at -100 and lose a label. At the other end -10 + 16 = 6 takes in the label
    // 0.
    EXPECT_EQ(labels, (std::vector<int32_t>{-150, -100, -50, 0}));
    // A scale without size gives no ticks rather than endless ones.
    EXPECT_TRUE(Ticks(20, 0, true, 0, 100).empty());
    // A unit of no twips also makes the pixels per sub-unit zero, so the ticks could never advance
    // along the span.
    EXPECT_TRUE(Ticks(0, 3277, true, 0, 100).empty());
}

} // namespace
