/*
 * Checks the text helpers for property values, from number conversion to wildcard matching and
 * look-up with defaults. Most tests walk a table of literal inputs and print the input of a row
 * that fails. One format runs through them: "|" joins the parts of a composite, a tab separates
 * the values of a mixed property, and "*" answers for a value that cannot be given. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TarvelPanels/ASPropUtils.h"
#include "mivrel/String.h"

namespace tarvel {
namespace {

TEST(ASPropValueText, IntegersAndColoursFromText)
{
    // Digits after 0x or # are hexadecimal in either case: "#FF8000" is 255 * 65536 + 128 * 256 =
    // 16744448. A negative number gives 0 instead of wrapping round.
    const struct {
        const char* text;
        unsigned expected;
    } cases[] = {
        {"0xFF00", 65280}, {"#ff00", 65280}, {"#FF8000", 16744448}, {"0xff8000", 16744448}, {"255", 255},
        {"12abc", 12},     {"-1", 0},        {"-3", 0},             {"word", 0},           {"0x", 0},
        {"#", 0},          {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueStringToUINT(c.text), c.expected) << c.text;
}

TEST(ASPropValueText, NumbersToText)
{
    EXPECT_EQ(NumberToHexString(65280), "0xff00");
    EXPECT_EQ(NumberToHexString(16744448), "0xff8000");
    EXPECT_EQ(NumberToHexString(0), "0x0");
    EXPECT_EQ(NumberToValueString(6), "6");
    EXPECT_EQ(NumberToValueString(0.5), "0.5");
    for (double v : {0.0, 1.25, -3.5, 720.0, 0.01, 99.99})
        EXPECT_DOUBLE_EQ(ValueStringToNumber(NumberToValueString(v)), v) << v;
    EXPECT_EQ(ValueStringToNumber("no number"), 0);
}

TEST(ASPropValueText, NumbersWithUnits)
{
    // Blanks between number and unit are dropped, yet blanks with nothing after them stay as the
    // unit. An exponent is not read, so "1e3" is 1 with the unit "e3".
    const struct {
        const char* text;
        double number;
        const char* unit;
    } cases[] = {
        {"  12  pt", 12, "pt"}, {"12   ", 12, "   "}, {"12pt", 12, "pt"}, {"150 %", 150, "%"}, {"-3.5", -3.5, ""},
        {"auto", 0, "auto"},    {"", 0, ""},         {"1,5em", ValueStringToNumber("1,5"), "em"},
        {"+4", 0, "+4"},        {"1e3", 1, "e3"},
    };
    for (const auto& c : cases) {
        // No row expects these start values, so a row passes only if both outputs are written,
        // even for empty text.
        double number = -99;
        std::string unit = "x";
        ParseNumberWithUnits(c.text, number, unit);
        EXPECT_DOUBLE_EQ(number, c.number) << '"' << c.text << '"';
        EXPECT_EQ(unit, c.unit) << '"' << c.text << '"';
    }
}

TEST(ASPropValueText, SplittingKeepsEmptyParts)
{
    const struct {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a||b", {"a", "", "b"}}, {"a|b|", {"a", "b", ""}}, {"", {""}}, {"|", {"", ""}}, {"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        // The old content must be replaced, not appended to.
        std::vector<std::string> parts{"stale"};
        SplitString(c.text, ASPROP_PROP_DELIM, parts);
        EXPECT_EQ(parts, c.parts) << c.text;
    }

    std::string text = "a\tb\tc";
    EXPECT_EQ(ParseToDelimiter(text, ASPROP_VALUE_DELIM), "a");
    EXPECT_EQ(text, "b\tc");
    std::string single = "abc";
    // Without a delimiter the result is empty and the text stays whole, so a caller has to take
    // the last part from the text itself.
    EXPECT_EQ(ParseToDelimiter(single, ASPROP_VALUE_DELIM), "");
    EXPECT_EQ(single, "abc");
}

TEST(ASPropValueText, MatchingWithWildcards)
{
    // A "*" part matches on either side, but the part counts must agree, and a lone "*" does not
    // match "x".
    const struct {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"a|*", "a|b", true},  {"a|b", "a|*", true},      {"*", "*", true},   {"*", "x", false},
        {"a|b", "a", false},   {"tb|ltr", "tb|ltr", true}, {"tb|*", "tb|rtl", true},
        {"tb|ltr", "rl|ltr", false}, {"x", "x|y", false},  {"a|b|c", "a|b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PropertyValuesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
}

TEST(ASPropValueText, LookUpPlainCompositeAndMixed)
{
    const PropertyMap values{
        {"mixed", {"a\tb", true}},
        {"mixedNoTab", {"a", true}},
        {"plain", {"7", false}},
        {"y", {"why", false}},
    };
    const PropertyDefaults defaults{{"fallback", "d"}};

    EXPECT_EQ(GetPropertyValue(values, defaults, "mixed", true), "a");
    EXPECT_EQ(GetPropertyValue(values, defaults, "mixed", false), "*");
    // Marked as mixed but without a tab, the value has no first part to cut off, so the result is
    // empty, not "a".
    EXPECT_EQ(GetPropertyValue(values, defaults, "mixedNoTab", true), "");
    EXPECT_EQ(GetPropertyValue(values, defaults, "plain", false), "7");
    EXPECT_EQ(GetPropertyValue(values, defaults, "fallback", false), "d");
    EXPECT_EQ(GetPropertyValue(values, defaults, "absent", true), "*");

    EXPECT_EQ(GetCompositePropertyValue(values, defaults, "x|y", true), "*|why");
    EXPECT_EQ(GetCompositePropertyValue(values, defaults, "plain|mixed|fallback", true), "7|a|d");
    // Aliases are not resolved by the look-up.
    EXPECT_EQ(GetCompositePropertyValue(values, defaults, "plain#alias", true), "*");
}

TEST(ASPropValueText, StringConversions)
{
    const std::string text = "Caf\xc3\xa9 \xe2\x82\xac";
    EXPECT_EQ(ToUTF8String(ToCString(text)), text);
    EXPECT_EQ(ToCString("ab").Str(), u"ab");
}

} // namespace
} // namespace tarvel
