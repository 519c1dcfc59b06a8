// The Soften Fill Edges form: its texts start from the preferences, and OK
// stores whole numbers in range only (the distance in twips).
#include <gtest/gtest.h>

#include "Dialogs/standin/SoftenEdgesIlskDialog.h"
#include "Preferences/KSPreferences.h"

namespace {

using kestoprocore::KSPreferences;
using tarvel::model::SoftenEdgesModel;

struct SoftenFormPrefs {
    int expand, steps, distance;
};

// The fallback of -1 is a value that no case writes, so a key that is missing shows up as a
// mismatch instead of passing for a stored 0.
SoftenFormPrefs SoftenFormRead()
{
    return {KSPreferences::GetProfileInt(u"Soften Edges", u"Expand", -1),
            KSPreferences::GetProfileInt(u"Soften Edges", u"Steps", -1),
            KSPreferences::GetProfileInt(u"Soften Edges", u"Distance", -1)};
}

TEST(SoftenEdgesModel, StartsFromThePreferencesAndStoresWholeNumbers)
{
    // The keys must be written before the model is constructed, because its texts are expected to
    // be filled already. The distance is kept in twips, 20 to the pixel, so the stored 80 appears
    // as "4".
    KSPreferences::WriteProfileInt(u"Soften Edges", u"Expand", 0);
    KSPreferences::WriteProfileInt(u"Soften Edges", u"Steps", 4);
    KSPreferences::WriteProfileInt(u"Soften Edges", u"Distance", 80);
    {
        SoftenEdgesModel model;
        EXPECT_EQ(model.m_distanceText.ToUtf8(), "4");
        EXPECT_EQ(model.m_stepsText.ToUtf8(), "4");
        EXPECT_FALSE(model.m_expand);
    }

    struct Case {
        const char* distance;
        const char* steps;
        bool accepted;
    };
    // 1 to 144 pixels (20 to 2880 twips) and 1 to 50 steps.
    const Case cases[] = {
        {"6", "3", true}, {" 2 ", "10", true}, {"1", "1", true}, {"144", "50", true},
        {"0", "1", false}, {"145", "3", false}, {"4", "51", false},
        {"abc", "3", false}, {"4", "0", false}, {"-1", "3", false}, {"4.5", "3", false}, {"", "3", false},
        {"4", "99999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.distance << "\", \"" << c.steps << '"');
        // Put back for each case, since an accepted one leaves its own values in the preferences
        // and would spoil the next refusal check.
        KSPreferences::WriteProfileInt(u"Soften Edges", u"Expand", 0);
        KSPreferences::WriteProfileInt(u"Soften Edges", u"Steps", 4);
        KSPreferences::WriteProfileInt(u"Soften Edges", u"Distance", 80);
        SoftenEdgesModel model;
        model.m_distanceText = CString::FromUtf8(c.distance);
        model.m_stepsText = CString::FromUtf8(c.steps);
        model.m_expand = true;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        const SoftenFormPrefs after = SoftenFormRead();
        // A refusal must store nothing at all: even the valid change of Expand to true stays out,
        // and 0, 4 and 80 remain.
        if (!c.accepted) {
            EXPECT_EQ(after.expand, 0);
            EXPECT_EQ(after.steps, 4);
            EXPECT_EQ(after.distance, 80);
            continue;
        }
        EXPECT_EQ(after.expand, 1);
        // std::stoi runs for accepted texts only; "99999999999" would make it throw. It skips
        // leading blanks and stops at trailing ones, so " 2 " gives 2 and a distance of 40 twips.
        EXPECT_EQ(after.steps, std::stoi(c.steps));
        EXPECT_EQ(after.distance, 20 * std::stoi(c.distance));
    }
}

} // namespace
