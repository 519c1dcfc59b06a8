// The Optimize Curves form: it starts from the preferences, OK stores a
// strength of 0 to 100 only; and the totals message.
#include <gtest/gtest.h>

#include "Dialogs/standin/OptimizeCurvesIlskDialog.h"
#include "Preferences/KSPreferences.h"

namespace {

using kestoprocore::KSPreferences;
using tarvel::model::OptimizeCurvesModel;

TEST(OptimizeCurvesModel, StartsFromThePreferencesAndStoresAStrength)
{
    struct Case {
        const char* text;
        bool accepted;
        int stored;
    };
    // Blanks around a number are accepted and both ends of the range count as valid. The refused
    // rows expect 30, the strength written before each case, so a refused text must leave the
    // stored value alone.
    const Case cases[] = {{"0", true, 0}, {" 100 ", true, 100}, {"64", true, 64},
                          {"101", false, 30}, {"-1", false, 30}, {"5x", false, 30}, {"", false, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both keys are written again for each case because an accepted one changes them, and
        // before the model is built because its constructor reads them.
        KSPreferences::WriteProfileInt(u"Optimize Curves", u"Smoothing", 30);
        KSPreferences::WriteProfileInt(u"Optimize Curves", u"ShowTotals", 1);
        OptimizeCurvesModel model;
        EXPECT_EQ(model.m_smoothingText.ToUtf8(), "30");
        EXPECT_TRUE(model.m_showTotals);
        model.m_smoothingText = CString::FromUtf8(c.text);
        model.m_showTotals = false;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Optimize Curves", u"Smoothing", -1), c.stored);
        // The two settings are stored together or not at all: the cleared check box arrives as 0
        // only with an accepted strength, otherwise the 1 from above stays.
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Optimize Curves", u"ShowTotals", -1), c.accepted ? 0 : 1);
    }
}

TEST(OptimizeCurvesModel, TotalsMessageGivesCountsAndReduction)
{
    // 30 of 40 curves are gone, and 30 / 40 is 75%.
    EXPECT_EQ(tarvel::dialogs::OptimizeTotalsMessage(40, 10),
              u"The original shapes had 40 curves.\n\nThe optimized shape has 10 curves.\n\nThis is a 75% reduction.");
    // Nothing to count: no division.
    EXPECT_NE(tarvel::dialogs::OptimizeTotalsMessage(0, 0).find(u"a 0% reduction"), std::u16string::npos);
}

} // namespace
