#include "playerengine/NumberConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(NumberConversion, ReadsDecimalNumbersAndRefusesEverythingElse)
{
    const struct {
        const char16_t* text;
        bool number;
        double value;
    } cases[] = {
        {u"0", true, 0},           {u"12", true, 12},         {u"-3.25", true, -3.25},   {u"+7", true, 7},
        {u".5", true, 0.5},        {u"5.", true, 5},          {u"1e3", true, 1000},      {u"2.5E-2", true, 0.025},
        {u"  42\t\n", true, 42},   {u"007", true, 7},         {u"1e", false, 0},         {u"12ab", false, 0},
        {u"", false, 0},           {u"   ", false, 0},        {u"-", false, 0},          {u".", false, 0},
        {u"abc", false, 0},        {u"1 2", false, 0},        {u"0x10", false, 0},       {u"Infinity", false, 0},
        {u"1,5", false, 0},        {u"\u0661", false, 0},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        double value = -99;
        EXPECT_EQ(ConvertStringToDoubleW(c.text, &value, 1), c.number);
        if (c.number) {
            EXPECT_DOUBLE_EQ(value, c.value);
        } else {
            EXPECT_EQ(value, -99) << "a refused text leaves the value";
        }
    }
    EXPECT_FALSE(ConvertStringToDoubleW(nullptr, nullptr, 1));
    EXPECT_TRUE(ConvertStringToDoubleW(u"3", nullptr, 1));
}

TEST(NumberConversion, WithoutWholeTheNumberMayBeFollowedByOtherText)
{
    double value = 0;
    EXPECT_TRUE(ConvertStringToDoubleW(u"12ab", &value, 0));
    EXPECT_EQ(value, 12);
    EXPECT_TRUE(ConvertStringToDoubleW(u"1e+x", &value, 0));
    EXPECT_EQ(value, 1) << "an exponent without digits is not part of the number";
    EXPECT_FALSE(ConvertStringToDoubleW(u"ab12", &value, 0));
}

TEST(NumberConversion, OutOfRangeValuesReadAsInfinityOrZero)
{
    double value = 0;
    ASSERT_TRUE(ConvertStringToDoubleW(u"1e999", &value, 1));
    EXPECT_TRUE(std::isinf(value) && value > 0);
    ASSERT_TRUE(ConvertStringToDoubleW(u"-1e999", &value, 1));
    EXPECT_TRUE(std::isinf(value) && value < 0);
    ASSERT_TRUE(ConvertStringToDoubleW(u"1e-999", &value, 1));
    EXPECT_EQ(value, 0);
}
