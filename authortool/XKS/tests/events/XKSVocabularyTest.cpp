// The defaults declared with the handler vocabulary and the second spelling
// of its records.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <type_traits>

#include "XKS/XKSHandler.h"

namespace {

// Each row names one default, the object to look at and the number it should hold, so a new
// default needs only a new row.
TEST(XKSVocabularyTest, RealDefaultsHaveTheirValuesAndNoWrittenForm)
{
    const struct
    {
        const char* name;
        // Held by reference, so the loop looks at the declared default itself, its original string
        // included, and not at a copy made for the table.
        const wadr::CKSReal& value;
        double expected;
    } cases[] = {
        {"TextFlow paddingLeft", wadr::kVeldspar_TextFlow_paddingLeft_Default, 0},
        {"TextFlow paddingRight", wadr::kVeldspar_TextFlow_paddingRight_Default, 0},
        {"TextFlow paddingTop", wadr::kVeldspar_TextFlow_paddingTop_Default, 0},
        {"TextFlow paddingBottom", wadr::kVeldspar_TextFlow_paddingBottom_Default, 0},
        {"TextFlow columnGap", wadr::kVeldspar_TextFlow_columnGap_Default, 20},
        {"TextFlow columnWidth", wadr::kVeldspar_TextFlow_columnWidth_Default, 0},
        {"TextFlow firstBaselineOffset", wadr::kVeldspar_TextFlow_firstBaselineOffset_Default, 0},
        {"Paragraph textIndent", wadr::kVeldspar_Paragraph_textIndent_Default, 0},
        {"Paragraph paragraphStartIndent", wadr::kVeldspar_Paragraph_paragraphStartIndent_Default, 0},
        {"Paragraph paragraphEndIndent", wadr::kVeldspar_Paragraph_paragraphEndIndent_Default, 0},
        {"Paragraph paragraphSpaceBefore", wadr::kVeldspar_Paragraph_paragraphSpaceBefore_Default, 0},
        {"Paragraph paragraphSpaceAfter", wadr::kVeldspar_Paragraph_paragraphSpaceAfter_Default, 0},
        {"TextLeaf fontSize", wadr::kVeldspar_TextLeaf_fontSize_Default, 12},
        {"TextLeaf textAlpha", wadr::kVeldspar_TextLeaf_textAlpha_Default, 1},
        {"TextLeaf backgroundAlpha", wadr::kVeldspar_TextLeaf_backgroundAlpha_Default, 1},
        {"TextLeaf baselineShift", wadr::kVeldspar_TextLeaf_baselineShift_Default, 0},
        {"TextLeaf trackingLeft", wadr::kVeldspar_TextLeaf_trackingLeft_Default, 0},
        {"TextLeaf trackingRight", wadr::kVeldspar_TextLeaf_trackingRight_Default, 0},
        {"img Width", wadr::kVeldspar_img_Width_Default, 0},
        {"img Height", wadr::kVeldspar_img_Height_Default, 0},
    };
    for (const auto& c : cases) {
        // The row name is added to any failure message inside the loop. EXPECT checks do not stop
        // the test, so one wrong default still lets the later rows run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.toDouble(), c.expected);
        // The answer has to be a null pointer; a default that carried even an empty string would
        // fail here.
        EXPECT_EQ(c.value.getOrigString(), nullptr);
    }
    // A NaN compares unequal to itself, so comparing doubles would fail even for the right value.
    // The bits are compared instead: sign clear, exponent all ones and only the top fraction bit
    // set, which is the plain quiet NaN. A NaN with another sign or payload fails.
    EXPECT_EQ(std::bit_cast<uint64_t>(wadr::kNaN.toDouble()), 0x7FF8000000000000u);
    EXPECT_EQ(std::bit_cast<uint64_t>(wadr::kdouble_NaN), 0x7FF8000000000000u);
}

TEST(XKSVocabularyTest, ColourDefaults)
{
    const struct
    {
        const char* name;
        const wadr::CKSColor& value;
        uint16_t r, g, b;
    } cases[] = {
        {"glow filter", wadr::kGlowFilter_color_default, 255, 0, 0},
        {"text leaf colour", wadr::kVeldspar_TextLeaf_color_Default, 0, 0, 0},
        {"text leaf background", wadr::kVeldspar_TextLeaf_backgroundColor, 0, 0, 0},
        {"text object background", wadr::kXKS_VeldsparTextObj_backgroundColor_Default, 255, 255, 255},
        {"text object border", wadr::kXKS_VeldsparTextObj_borderColor_Default, 0, 0, 0},
    };
    // The channels are compared one by one, so a failure tells which of red, green and blue is off
    // in the named row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.m_red, c.r);
        EXPECT_EQ(c.value.m_green, c.g);
        EXPECT_EQ(c.value.m_blue, c.b);
    }
}

// A reader written with the other spelling takes the records the client makes.
bool Locked(const wadr::CXFElementAttrs& attrs, wadr::CXFSCoord x, wadr::CXFSymbolType type)
{
    // Each operand uses one parameter, so all three types must be usable under the other spelling.
    // The test below passes true, 3 and 2, which makes the whole expression true.
    return attrs.m_locked && x.m_value == 3 && type == wadr::CXKSymbolType(2);
}

TEST(XKSVocabularyTest, BothSpellingsNameTheSameTypes)
{
    // These are checked while compiling: two separate structs with equal members would break the
    // build, not just fail the run.
    static_assert(std::is_same_v<wadr::CXFElementAttrs, wadr::CXKElementAttrs>);
    static_assert(std::is_same_v<wadr::CXFAccessAttribGroup, wadr::CXKAccessAttribGroup>);
    static_assert(std::is_same_v<wadr::CXFFixedPointPoint, wadr::CXKFixedPointPoint>);
    static_assert(std::is_same_v<wadr::CXFVeldsparTextObject, wadr::CXKVeldsparTextObject>);
    static_assert(std::is_same_v<wadr::CXFMorphShapeMappingType, wadr::CXKMorphShapeMappingType>);
    wadr::CXKElementAttrs attrs;
    attrs.m_locked = true;
    wadr::CXKSCoord x;
    x.m_value = 3;
    // The objects are declared with one spelling and the parameters with the other, so this call
    // also shows that they pass without a conversion.
    EXPECT_TRUE(Locked(attrs, x, wadr::CXKSymbolType(2)));
}

}  // namespace
