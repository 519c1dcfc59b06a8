// The fill and stroke section's conversions (stroke sizes to twips, miter
// limits to 8.8, colour kinds) and the header family: each header takes
// exactly its own selection type and shows its kind's icon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "TarvelPanels/TarvelPIHeaders.h"
#include "TarvelPanels/TarvelPIShape.h"

namespace {

using tarvel::PIShapeModel;

// Sizes are held to 0.1 to 200 pixels and stored as twips, 20 to the pixel, which gives 2 to 4000.
// A size that is no finite number is refused and not held to the range.
TEST(PIShapeValues, SizesAreHeldToTheToolRangeAndNoNumberIsRefused)
{
    struct Case {
        double pixels;
        int16_t twips;
    };
    // 1.337 pixels are 26.74 twips and end as 26, not 27. 1639 pixels would be 32780 twips, more
    // than an int16_t can hold, so the limit has to be applied before the value is narrowed.
    const Case cases[] = {{0, 2}, {-1, 2}, {0.05, 2}, {0.1, 2}, {1.337, 26}, {2, 40}, {200, 4000}, {1639, 4000},
                          {1e9, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        PIShapeModel model;
        EXPECT_EQ(PIShapeModel::SizeToTwips(c.pixels), c.twips);
        ASSERT_TRUE(model.SetStrokeSize(c.pixels));
        EXPECT_EQ(model.currentStroke.thickness, c.twips);
        // The size kept in pixels is held to the lower limit as well, not just the twips made from
        // it.
        EXPECT_GE(model.strokeSize, 0.1);
    }
    // NaN fails every comparison, so a range check alone would not catch it. Infinity is refused
    // too, although the finite 1e9 above is cut to 200.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        PIShapeModel model;
        // Three pixels are 60 twips, a known value that a refused call must leave alone.
        model.SetStrokeSize(3);
        EXPECT_FALSE(model.SetStrokeSize(bad));
        EXPECT_EQ(model.currentStroke.thickness, 60) << "unchanged";
    }
}

// Limits are held to 1 to 60 and stored times 256: 0.5 becomes 1 and so 256, 75 becomes 60 and so
// 15360. 3.3 gives 844.8 and is stored as 845, so this conversion rounds where the one for sizes
// drops the fraction.
TEST(PIShapeValues, MiterLimitsAreEightEightBetweenOneAndSixty)
{
    struct Case {
        double units;
        uint16_t fixed;
    };
    for (const Case& c : {Case{0.5, 256}, Case{75, 15360}, Case{3.3, 845}, Case{3, 0x300}}) {
        SCOPED_TRACE(c.units);
        PIShapeModel model;
        ASSERT_TRUE(model.SetMiterLimit(c.units));
        // Only the bits of the limit are compared; the mask leaves out whatever else the field may
        // hold.
        EXPECT_EQ(model.currentStroke.miterLimit & SHAPE_LINE::miterLimitMask, c.fixed);
    }
    PIShapeModel model;
    EXPECT_FALSE(model.SetMiterLimit(std::nan("")));
    // A new model starts at 0x300, a limit of 3, and the refused NaN leaves the whole field as it
    // was.
    EXPECT_EQ(model.currentStroke.miterLimit, 0x300);
}

TEST(PIShapeValues, ColourKindsFollowTheFillType)
{
    struct Case {
        uint8_t style;
        int previous, kind;
    };
    // The kind comes from the style alone for the first five cases: 0x40 and 0x41 both give 4,
    // whatever the kind before. Only 0x13 needs the previous kind and returns it.
    const Case cases[] = {{0x00, -1, 1}, {0x10, 1, 2}, {0x12, 1, 3}, {0x40, 1, 4}, {0x41, 2, 4},
                          {0x13, 3, 3} /* another gradient keeps the kind before */};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.style});
        SHAPE_FILL fill{};
        fill.style = c.style;
        EXPECT_EQ(tarvel::PIShapeDrawingController::ColourKind(fill, c.previous), c.kind);
    }
}

TEST(PIHeaderSections, EachHeaderTakesItsOwnSelectionTypeOnly)
{
    struct Case {
        tarvel::PISectionP section;
        int sectionType, modelID, selectionType;
        std::string icon;
    };
    using tarvel::PISection;
    // Icon names are compared letter for letter, so the spellings here have to equal what
    // GetIconName() returns. The shape and drawing object headers share one icon and differ in
    // their types.
    const std::vector<Case> cases = {
        {PISection::Make<tarvel::PIShapeHeaderSection>(), 23, 5, tarvel::kSelectionTypeShape, "Shape"},
        {PISection::Make<tarvel::PIGroupHeaderSection>(), 22, 6, tarvel::kSelectionTypeGroup, "Group"},
        {PISection::Make<tarvel::PIMixedHeaderSection>(), 44, 14, tarvel::kSelectionTypeMixed, "MixedSelection"},
        {PISection::Make<tarvel::PIRectangleHeaderSection>(), 36, 15, tarvel::kSelectionTypeRectanglePrimitive,
         "RectanglePrimitve"},
        {PISection::Make<tarvel::PIOvalHeaderSection>(), 39, 16, tarvel::kSelectionTypeOvalPrimitive,
         "EllipsePrimitve"},
        {PISection::Make<tarvel::PIDrawingObjHeaderSection>(), 35, 17, tarvel::kSelectionTypeDrawingObject,
         "Shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sectionType);
        auto* header = dynamic_cast<tarvel::PIIconHeaderSection*>(c.section.get());
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->IsHeader());
        EXPECT_EQ(header->GetSectionType(), c.sectionType);
        EXPECT_EQ(header->GetModelID(), c.modelID);
        EXPECT_EQ(header->GetIconName(), c.icon);
        // Going through the whole range proves both halves: the header's own type is taken and
        // each other one is refused.
        for (int type = 0; type <= tarvel::kSelectionTypeVeldsparTextTool; ++type)
            EXPECT_EQ(header->SectionSupportsSelectionType(type), type == c.selectionType) << type;
        // A copy is the same kind of header.
        const tarvel::PISectionP copy = header->NewSection();
        EXPECT_EQ(copy->GetSectionType(), c.sectionType);
        EXPECT_EQ(std::u16string(copy->GetLayoutName()), std::u16string(header->GetLayoutName()));
        // Through a reference to the base class, typeid gives the real class of the object, so a
        // copy made as some other header would fail here.
        const tarvel::PISection& copied = *copy;
        EXPECT_EQ(typeid(copied), typeid(*header));
    }
    // In contrast to the headers, the fill and stroke section takes four selection types: shapes,
    // both primitives and drawing objects. Groups and mixed selections are refused.
    auto fillAndStroke = PISection::Make<tarvel::PIShapeDrawingSection>();
    for (int type = 0; type <= tarvel::kSelectionTypeVeldsparTextTool; ++type)
        EXPECT_EQ(fillAndStroke->SectionSupportsSelectionType(type),
                  type == tarvel::kSelectionTypeShape || type == tarvel::kSelectionTypeRectanglePrimitive ||
                      type == tarvel::kSelectionTypeOvalPrimitive || type == tarvel::kSelectionTypeDrawingObject)
            << type;
}

} // namespace
