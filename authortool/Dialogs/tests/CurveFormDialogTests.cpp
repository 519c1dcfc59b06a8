// The Smooth Curves and Straighten Curves forms: they start from the
// preferences, OK stores whole numbers in range only, and the settings read
// back give the angle limits SmoothCurves takes (0 and 360 when off).
#include <gtest/gtest.h>

#include <tuple>

#include "Dialogs/standin/CurveFormIlskDialogs.h"
#include "Preferences/KSPreferences.h"

namespace {

using kestoprocore::KSPreferences;

// Both tests call this before each row, for two reasons. A refused row can be recognised because
// 40, 120 and 150 are still there afterwards, and a value accepted in one row cannot carry over
// into the next. The two UseLower and UseUpper flags start at 1, so a limit that reads back as 0
// or 360 must come from the row's own switch.
void CurveFormReset()
{
    KSPreferences::WriteProfileInt(u"Smooth Curves", u"Strength", 40);
    KSPreferences::WriteProfileInt(u"Smooth Curves", u"Lower", 120);
    KSPreferences::WriteProfileInt(u"Smooth Curves", u"Upper", 150);
    KSPreferences::WriteProfileInt(u"Smooth Curves", u"UseLower", 1);
    KSPreferences::WriteProfileInt(u"Smooth Curves", u"UseUpper", 1);
    KSPreferences::WriteProfileInt(u"Straighten Curves", u"Strength", 40);
}

TEST(CurveFormModels, SmoothCurvesStoresValuesInRangeAndTheLimitsItUses)
{
    struct Case {
        const char *strength, *lower, *upper;
        bool useLower, useUpper;
        // For a refused row the remaining expected values are those CurveFormReset wrote, not the
        // row's texts.
        bool accepted;
        int strengthAfter;
        double low, high;   // as SmoothCurves takes them
    };
    // The switches replace a limit without touching the text: row two types 100 as the lower angle
    // but reads back 0. One bad field refuses the whole form, so "x" as the upper angle leaves the
    // strength at 40 although 70 alone would pass.
    const Case cases[] = {
        {"70", "100", "170", true, true, true, 70, 100, 170},
        {"70", "100", "170", false, true, true, 70, 0, 170},
        {"70", "100", "170", true, false, true, 70, 100, 360},
        {"101", "100", "170", true, true, false, 40, 120, 150},
        {"70", "181", "170", true, true, false, 40, 120, 150},
        {"70", "100", "x", true, true, false, 40, 120, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << "/" << c.lower << "/" << c.upper << "/" << c.useLower << c.useUpper);
        CurveFormReset();
        // The model takes its texts from the preferences when it is constructed, so it has to come
        // after the reset.
        tarvel::model::SmoothCurvesModel model;
        EXPECT_EQ(model.m_strengthText.ToUtf8(), "40");
        EXPECT_EQ(model.m_lowerText.ToUtf8(), "120");
        EXPECT_EQ(model.m_upperText.ToUtf8(), "150");
        model.m_strengthText = CString::FromUtf8(c.strength);
        model.m_lowerText = CString::FromUtf8(c.lower);
        model.m_upperText = CString::FromUtf8(c.upper);
        model.m_useLower = c.useLower;
        model.m_useUpper = c.useUpper;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        // Reading through the preferences instead of the model shows what was really stored.
        const tarvel::dialogs::SmoothCurvesSettings s = tarvel::dialogs::SmoothCurvesFromPreferences();
        EXPECT_EQ(s.strength, c.strengthAfter);
        EXPECT_EQ(s.lowAngle, c.low);
        EXPECT_EQ(s.highAngle, c.high);
    }
}

TEST(CurveFormModels, StraightenCurvesStoresAStrength)
{
    // Both ends, 0 and 100, are accepted. A negative number and an empty text are refused, and the
    // 40 from the reset stays.
    for (const auto& [text, accepted, after] :
         {std::tuple{"0", true, 0}, std::tuple{"100", true, 100}, std::tuple{"-3", false, 40}, std::tuple{"", false, 40}}) {
        SCOPED_TRACE(text);
        CurveFormReset();
        tarvel::model::StraightenCurvesModel model;
        EXPECT_EQ(model.m_strengthText.ToUtf8(), "40");
        model.m_strengthText = CString::FromUtf8(text);
        EXPECT_EQ(model.ValidateAndApply(), accepted);
        EXPECT_EQ(tarvel::dialogs::StraightenStrengthFromPreferences(), after);
    }
}

} // namespace
