// The position section's number conversions: typed values to twips (NaN,
// infinities and values past 32 bits are saturated so the range tests
// refuse them) and twips to the document's units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Units.h"

namespace {

using tarvel::TruncTwips;

TEST(PIPositionValues, TypedValuesBecomeTruncatedOrSaturatedTwips)
{
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    struct Case {
        double value;
        int factor;
        int32_t twips;
    };
    const Case cases[] = {
        {1.999, 570, 1139},  // centimetres, toward zero
        {1.0, 57, 57},       // millimetres
        {-0.99, 20, -19},    // toward zero on the negative side too
        {150, 20, 3000},
        {std::nan(""), 20, lo},
        {std::numeric_limits<double>::infinity(), 20, hi},
        {-std::numeric_limits<double>::infinity(), 20, lo},
        {2e9, 20, hi},
        {-2e9, 20, lo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TruncTwips(c.value, c.factor), c.twips);
    }
}

TEST(PIPositionValues, TwipsShowInTheUnitsOfTheDocumentAndPointsWithoutOne)
{
    struct Case {
        int unitType;
        int twips;
        double shown;
    };
    const Case cases[] = {{3, 570, 1.0}, {4, 57, 1.0}, {5, 2000, 100.0}, {2, 20, 1.0}, {0, 1440, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitType);
        EXPECT_DOUBLE_EQ(c.twips / static_cast<double>(UnitFactor(c.unitType)), c.shown);
    }
    tarvel::PIPositionModel model;
    model.unitType = 5;
    model.RefreshUnitType();
    EXPECT_EQ(model.unitType, 2) << "no document: points";
    EXPECT_EQ(model.Factor(), 20);
}

TEST(PIPositionValues, TheSectionServesStageObjectsOnly)
{
    tarvel::PIPositionSection section;
    for (int type : {1, 2, 3, 4, 7, 8, 9, 10, 12, 13, 14, 15, 16, 19, 20, 26})
        EXPECT_TRUE(section.SectionSupportsSelectionType(type)) << type;
    for (int type : {0, 5, 6, 11, 21, 25, 27, 28, 32, 34})
        EXPECT_FALSE(section.SectionSupportsSelectionType(type)) << type;
    EXPECT_EQ(section.GetSectionType(), 2);
    EXPECT_EQ(section.GetModelID(), 1);
    EXPECT_EQ(std::u16string(section.GetLayoutName()), u"piSymbolPosition");
}

} // namespace
