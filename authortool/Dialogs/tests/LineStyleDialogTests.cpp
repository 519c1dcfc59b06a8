// The stroke style form: it starts from the record, and OK takes a kind,
// a thickness of 0.1 to 200 pixels, a cap and a join, or nothing at all.
#include <gtest/gtest.h>

#include "Dialogs/standin/LineStyleIlskDialog.h"

namespace {

using tarvel::model::LineStyleModel;

SHAPE_LINE LineFormDashed()
{
    SHAPE_LINE line{};
    line.style = SHAPE_LINE::lineDashed;
    line.thickness = 50;
    line.param1 = 120;
    line.param2 = 60;
    line.capType = 1;
    line.joinType = 1;
    return line;
}

TEST(LineStyleModel, StartsFromTheRecordAndTakesOnlyValuesInRange)
{
    {
        LineStyleModel model(LineFormDashed());
        EXPECT_EQ(model.m_thicknessText.ToUtf8(), "2.5");
        EXPECT_EQ(model.m_kind, SHAPE_LINE::lineDashed);
    }
    struct Case {
        const char* thickness;
        int kind, cap, join;
        bool accepted;
        int16_t twips;
    };
    const Case cases[] = {
        {"3", 1, 2, 0, true, 60},     {"0.1", 1, 0, 2, true, 2},     {"200", 1, 1, 1, true, 4000},
        {"1.337", 1, 1, 1, true, 26}, {"0.05", 1, 1, 1, false, 50},  {"201", 1, 1, 1, false, 50},
        {"nan", 1, 1, 1, false, 50},  {"inf", 1, 1, 1, false, 50},   {"", 1, 1, 1, false, 50},
        {"2 px", 1, 1, 1, false, 50}, {"3", 6, 1, 1, false, 50},     {"3", 1, 3, 1, false, 50},
        {"3", 1, 1, -1, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.thickness << "\" kind " << c.kind << " cap " << c.cap << " join "
                                        << c.join);
        LineStyleModel model(LineFormDashed());
        model.m_thicknessText = CString::FromUtf8(c.thickness);
        model.m_kind = c.kind;
        model.m_cap = c.cap;
        model.m_join = c.join;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(model.m_line.thickness, c.twips);
        if (c.accepted) {
            EXPECT_EQ(model.m_line.capType, c.cap);
            EXPECT_EQ(model.m_line.joinType, c.join);
            EXPECT_EQ(model.m_line.param1, 120) << "the same kind keeps its dashes";
        }
    }
    // Another kind starts without the dashes.
    LineStyleModel dotted(LineFormDashed());
    dotted.m_kind = SHAPE_LINE::lineDotted;
    ASSERT_TRUE(dotted.ValidateAndApply());
    EXPECT_EQ(dotted.m_line.style, SHAPE_LINE::lineDotted);
    EXPECT_EQ(dotted.m_line.param1, 0);
}

} // namespace
