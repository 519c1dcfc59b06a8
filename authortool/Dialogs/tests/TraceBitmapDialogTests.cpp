// The Trace Bitmap form: it starts from the preferences (a stored choice
// outside its list shows the default), and OK stores only settings the
// tracer's tables hold.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Dialogs/standin/TraceBitmapIlskDialog.h"
#include "Preferences/KSPreferences.h"

namespace {

using kestoprocore::KSPreferences;
using tarvel::model::TraceBitmapModel;

// The parameter names differ from two of the keys: minimumArea goes to "MinPixels" and curveFit to
// "Smoothing". Nothing is checked here, so a test can plant values that the form itself would
// refuse.
void TraceFormStore(int threshold, int minimumArea, int curveFit, int corners)
{
    KSPreferences::WriteProfileInt(u"Trace", u"Threshold", threshold);
    KSPreferences::WriteProfileInt(u"Trace", u"MinPixels", minimumArea);
    KSPreferences::WriteProfileInt(u"Trace", u"Smoothing", curveFit);
    KSPreferences::WriteProfileInt(u"Trace", u"Corners", corners);
}

TEST(TraceBitmapModel, StartsFromThePreferencesAndStoresOnlyWhatTheTablesHold)
{
    TraceFormStore(40, 12, 5, 2);
    {
        TraceBitmapModel model;
        EXPECT_EQ(model.m_thresholdText.ToUtf8(), "40");
        EXPECT_EQ(model.m_minimumAreaText.ToUtf8(), "12");
        EXPECT_EQ(model.m_curveFit, 5);
        EXPECT_EQ(model.m_corners, 2);
    }
    // 9 and -1 lie outside their lists, so the model starts from the defaults 3 and 1. The two
    // numbers beside them are not affected.
    TraceFormStore(40, 12, 9, -1);
    {
        TraceBitmapModel model;
        EXPECT_EQ(model.m_curveFit, 3);
        EXPECT_EQ(model.m_corners, 1);
    }

    struct Case {
        const char* threshold;
        const char* minimumArea;
        int curveFit, corners;
        bool accepted;
    };
    // The accepted rows mark the limits: threshold 1 to 500, area 1 to 1000, curve fit 0 to 5,
    // corners 0 to 2. Each refused row breaks one value and keeps the others good, so a refusal
    // points at a single check.
    const Case cases[] = {
        {"100", "8", 3, 1, true},   {"1", "1", 0, 0, true},     {"500", "1000", 5, 2, true},
        {"0", "8", 3, 1, false},    {"501", "8", 3, 1, false},  {"100", "0", 3, 1, false},
        {"100", "1001", 3, 1, false}, {"abc", "8", 3, 1, false}, {"10.5", "8", 3, 1, false},
        {"100", "8", 6, 1, false},  {"100", "8", -1, 1, false}, {"100", "8", 3, 3, false},
        {"100", "8", 3, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << ", " << c.minimumArea << ", " << c.curveFit << ", "
                                        << c.corners);
        // As a set, 77, 7, 4 and 0 match no case, so it shows whether OK wrote anything.
        TraceFormStore(77, 7, 4, 0);
        TraceBitmapModel model;
        model.m_thresholdText = CString::FromUtf8(c.threshold);
        model.m_minimumAreaText = CString::FromUtf8(c.minimumArea);
        model.m_curveFit = c.curveFit;
        model.m_corners = c.corners;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        // The fallback of -1 is never an accepted setting, so a key that has gone missing fails
        // the comparison.
        const int threshold = KSPreferences::GetProfileInt(u"Trace", u"Threshold", -1);
        const int minimumArea = KSPreferences::GetProfileInt(u"Trace", u"MinPixels", -1);
        const int curveFit = KSPreferences::GetProfileInt(u"Trace", u"Smoothing", -1);
        const int corners = KSPreferences::GetProfileInt(u"Trace", u"Corners", -1);
        if (c.accepted) {
            EXPECT_EQ(threshold, std::atoi(c.threshold));
            EXPECT_EQ(minimumArea, std::atoi(c.minimumArea));
            EXPECT_EQ(curveFit, c.curveFit);
            EXPECT_EQ(corners, c.corners);
        } else {
            // A refusal stores nothing at all. With "100", "8", 6 and 1 the good threshold of 100
            // is not written either, and 77 stays.
            EXPECT_EQ(threshold, 77);
            EXPECT_EQ(minimumArea, 7);
            EXPECT_EQ(curveFit, 4);
            EXPECT_EQ(corners, 0);
        }
    }
}

} // namespace
