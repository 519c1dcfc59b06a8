/*
 * Covers measurement text in both directions: twips to a number with a unit, and typed text back
 * to twips. A unit's factor is its size in twips, so formatting divides by it and parsing
 * multiplies. The last test runs the dialog helpers on top of these conversions and reads their
 * messages through an alert handler that it installs for its duration.
 */
#include "Utility/Units.h"

#include "Utility/MasterHandlers.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace {

TEST(Units, FactorsAndAbbreviations)
{
    const struct {
        int unit;
        int factor;
        const char16_t* abbreviation;
    } cases[] = {
        {0, 1440, u"\""}, {1, 1440, u"\""}, {2, 20, u"pt"}, {3, 570, u"cm"},
        {4, 57, u"mm"},   {5, 20, u"px"},   {9, 1440, u"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(UnitFactor(c.unit), c.factor);
        CString s;
        GetUnitString(c.unit, s);
        EXPECT_EQ(s, c.abbreviation);
    }
}

// At most two decimals are shown and trailing zeros are dropped: 210 / 20 gives "10.5", 100 / 57
// gives "1.75", and 1 / 1440 shrinks to "0".
TEST(Units, FormatTable)
{
    const struct {
        int unit, twips;
        const char16_t* text;
    } cases[] = {
        {2, 200, u"10 pt"},      {2, 210, u"10.5 pt"},    {2, 211, u"10.55 pt"}, {0, 1440, u"1 \""},
        {3, 855, u"1.5 cm"},     {4, 100, u"1.75 mm"},    {5, 0, u"0 px"},      {2, -30, u"-1.5 pt"},
        {0, 1, u"0 \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.twips);
        CString out;
        FormatUnitString(c.unit, c.twips, out);
        EXPECT_EQ(out, c.text);
    }
}

// A unit written in the text wins over the one passed in: "2.5cm" gives 2.5 * 570 = 1425 even
// though pixels are the default. A comma also works as the decimal sign, so "1,5 mm" is 1.5 * 57 =
// 85.5.
TEST(Units, ParseTable)
{
    const struct {
        int unit;
        const char16_t* text;
        bool ok;
        double twips;
    } cases[] = {
        {2, u"10", true, 200},          {2, u"10 pt", true, 200},      {2, u"1 inch", true, 1440},
        {5, u"2.5cm", true, 1425},      {2, u"1,5 mm  ", true, 85.5},  {2, u"3\"", true, 4320},
        {2, u"-4 px", true, -80},       {2, u"+2 Points", true, 40},   {2, u"", false, 0},
        {2, u"pt", false, 0},           {2, u"10 furlongs", false, 0}, {2, u"1.2.3", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        double twips = -1;
        EXPECT_EQ(GetDistanceWithUnits(c.unit, c.text, twips), c.ok);
        // The output has no promised value after a failed parse, so it is compared on success
        // alone.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(twips, c.twips);
        }
    }
}

// Answers OK at once and keeps the text, so no dialog waits for a user.
class RecordingUnitAlerts : public kestoprocore::alerts::AlertHandler {
public:
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return alertstyle::kAnswerOk;
    }
};

TEST(Units, RangeAndTransferMessages)
{
    RecordingUnitAlerts alerts;
    auto* previous = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
    EXPECT_TRUE(DDV_MinMaxUnit(100, 20, 200, 2, true, true));
    // The limits are in twips but the message shows them in the unit: 20 and 200 become 1 and 10
    // pt.
    EXPECT_FALSE(DDV_MinMaxUnit(1000, 20, 200, 2, true, true));
    EXPECT_FALSE(DDV_MinMaxUnit(0, 57, 5700, 4, true, true));
    int value = 5;
    CString text = u"12 pt";
    EXPECT_TRUE(DDX_UnitString(text, 2, value, true, true));
    EXPECT_EQ(value, 240);
    // The product is far beyond an int, so the value is capped at 2000000000 and the call still
    // succeeds.
    text = u"99999999999 in";
    EXPECT_TRUE(DDX_UnitString(text, 2, value, true, true));
    EXPECT_EQ(value, 2000000000);
    // 12.99 * 20 is 259.8, and the fraction is cut off rather than rounded.
    text = u"12.99 px";
    EXPECT_TRUE(DDX_UnitString(text, 2, value, true, true));
    EXPECT_EQ(value, 259);
    text = u"nonsense";
    EXPECT_FALSE(DDX_UnitString(text, 2, value, true, true));
    // The first false reverses the transfer, from value to text. 259 / 570 gives 0.45, which also
    // shows that the failed parse before it left the value alone.
    EXPECT_TRUE(DDX_UnitString(text, 3, value, false, false));
    EXPECT_EQ(text, u"0.45 cm");
    // The handler is a local object, so it must be uninstalled before the test ends. The checks
    // above are EXPECT, since a failing ASSERT would return before this line.
    kestoprocore::alerts::InstallMasterAlertHandler(previous);
    // Two range failures and one parse failure; the capped number raised no alert.
    ASSERT_EQ(alerts.texts.size(), 3u);
    EXPECT_EQ(alerts.texts[0], u"Please enter a number between 1 and 10 pt.");
    EXPECT_EQ(alerts.texts[1], u"Please enter a number between 1 and 100 mm.");
    EXPECT_EQ(alerts.texts[2], u"This is not a valid measurement.");
}

}  // namespace
