/*
 * Checks number formatting and parsing, first in the neutral form with a point and then with the
 * separator of the current locale. Expected texts are exact, so rounding, the sign of zero and the
 * switch to an exponent are all fixed here. The last test changes the process-wide locale and has
 * to reset it.
 */
#include "revozodod/NumberText.h"

#include "revozodod/Locale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace revozodod::utility;

namespace {

TEST(NumberText, WritesRoundedFractionsWithinTheirDigitRange)
{
    // Ties round away from zero: 0.125 with two digits gives 0.13, and 2.5 with none gives 3. A
    // value that rounds to zero loses its minus sign, as -0.001 does. When the minimum exceeds the
    // maximum, as with 2 and 1, 1.5 is still written with one digit.
    const struct {
        double value;
        int minFraction, maxFraction;
        const char16_t* text;
    } cases[] = {
        {150, 1, 2, u"150.0"},       {1.999, 1, 2, u"2.0"},      {0.125, 0, 2, u"0.13"},
        {-0.125, 0, 2, u"-0.13"},    {2.5, 0, 0, u"3"},          {-0.001, 0, 2, u"0"},
        {-0.0, 2, 2, u"0.00"},       {1.5, 2, 1, u"1.5"},        {100, 2, 2, u"100.00"},
        {1.0 / 3, 0, 15, u"0.333333333333333"},
        {1e40, 0, 2, u"1e+40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberToString(c.value, c.minFraction, c.maxFraction, 0, 31), c.text);
    }
    EXPECT_EQ(NumberToString(std::nan(""), 0, 2, 0, 31), u"NaN");
    EXPECT_EQ(NumberToString(-HUGE_VAL, 0, 2, 0, 31), u"-Infinity");
}

TEST(NumberText, ReadsDecimalFormsOnly)
{
    const struct {
        const char16_t* text;
        unsigned flags;
        bool read;
        double value;
    } cases[] = {
        {u"150.25", 0, true, 150.25}, {u"-3", 0, true, -3},       {u"+2e3", 0, true, 2000},
        {u" 7 ", 0, false, 0},        {u" 7 ", kAllowBlanks, true, 7}, {u"7px", 0, false, 0},
        {u"", 0, false, 0},           {u"0x10", 0, false, 0},     {u"inf", 0, false, 0},
        {u"1,5", 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // No case parses to -99, so finding it afterwards proves that a refused text leaves the
        // output alone.
        double value = -99;
        EXPECT_EQ(StringToNumber(c.text, value, c.flags), c.read);
        EXPECT_EQ(value, c.read ? c.value : -99);
    }
    double value = 0;
    ASSERT_TRUE(StringToNumber(u"Infinity", value));
    EXPECT_TRUE(std::isinf(value));
}

TEST(NumberText, LocalisesTheDecimalSeparator)
{
    revozodod::config::SetCurrentLocaleName("de_DE");
    EXPECT_EQ(InternationalizeNum(u"1.50"), u"1,50");
    double value = 0;
    EXPECT_TRUE(StringToNumber(u"1,5", value, kAllowLocaleSeparator));
    EXPECT_EQ(value, 1.5);
    revozodod::config::SetCurrentLocaleName("en_GB");
    EXPECT_EQ(InternationalizeNum(u"1.50"), u"1.50");
    EXPECT_FALSE(StringToNumber(u"1,5", value, kAllowLocaleSeparator));
    // The checks above are EXPECT, which do not leave the test on failure, so this reset is still
    // reached.
    revozodod::config::SetCurrentLocaleName("");
}

} // namespace
