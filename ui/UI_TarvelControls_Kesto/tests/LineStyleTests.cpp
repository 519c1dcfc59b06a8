// Line-style entries and the stroke preview, through a renderer context
// that records the paths; the popup's selection by stroke.
#include "ui/UI_TarvelControls_Kesto/LineStylePopup.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvel {
namespace {

using testing::DrawCall;
using testing::MakeLine;
using testing::RecordingDraw;
using testing::RecordingDrawbot;

// Twips of a pixel position of the entry sample (one twentieth scale).
double Px(SCOORD twips)
{
    // 3277 is 65536 / 20 rounded up from 3276.8, so results come out slightly large: 1200 twips
    // give 60.004 and 3960 give 198.012. The comparisons therefore allow 0.05.
    return static_cast<double>(twips) * 3277.0 / 65536.0;
}

TEST(LineStyleSampleTest, AHairlineAndOneTwipDrawAlikeInTheTextColour)
{
    std::vector<RecordingDraw::Stroke> strokes;
    for (int16_t thickness : {0, 1}) {
        RecordingDraw draw;
        DrawLineStyleSample(draw, {0, 0, 200, 20}, 0, MakeLine(0, thickness), {0, 0, 1, 1});
        ASSERT_EQ(draw.strokes.size(), 1u);
        strokes.push_back(draw.strokes[0]);
    }
    // Thickness 0 is raised to 1 before the stroke is made, which is why both passes must record
    // equal lines.
    EXPECT_EQ(strokes[0].line.thickness, 1);
    EXPECT_TRUE(ShapeLineEqual(&strokes[0].line, &strokes[1].line));
    EXPECT_EQ(strokes[0].points.size(), strokes[1].points.size());
    // The text colour comes in as fractions and leaves as bytes: blue 1 and alpha 1 become 255.
    EXPECT_EQ(strokes[0].line.fill.color.rgb.blue, 255);
    EXPECT_EQ(strokes[0].line.fill.color.rgb.alpha, 255);

    // A negative thickness is not raised to 1 like zero; it draws no stroke at all.
    RecordingDraw negative;
    DrawLineStyleSample(negative, {0, 0, 200, 20}, 0, MakeLine(0, -5), {0, 0, 0, 1});
    EXPECT_TRUE(negative.strokes.empty());
}

TEST(LineStyleSampleTest, TheSampleStartsAtSixtyOrAfterALongName)
{
    struct Case {
        float textWidth;
        double startX;
    };
    // The start is the larger of 60 and the name's width: 0 and 40 give 60, 150 gives 150. The end
    // stays at 198, ten short of the 208 width, and y is half of the height 20.
    for (const Case& c : {Case{0, 60}, Case{40, 60}, Case{150, 150}}) {
        SCOPED_TRACE(c.textWidth);
        RecordingDraw draw;
        DrawLineStyleSample(draw, {0, 0, 208, 20}, c.textWidth, MakeLine(1, 40, 120, 60), {0, 0, 0, 1});
        ASSERT_EQ(draw.strokes.size(), 1u);
        const auto& points = draw.strokes[0].points;
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(Px(points[0].x), c.startX, 0.05);
        EXPECT_NEAR(Px(points[1].x), 198, 0.05);
        EXPECT_NEAR(Px(points[0].y), 10, 0.05);
        EXPECT_EQ(points[0].y, points[1].y);
    }
}

TEST(LineStyleSampleTest, TheEntryDrawsItsBitsAndNameOnTheSurface)
{
    UI_LineStyleItem_Kesto entry;
    entry.InitLabel(u"Dashed");
    entry.SetLocalRect({0, 0, 208, 20});
    entry.m_lineStyle = MakeLine(1, 20, 120, 60);
    // The entry keeps its 208 width at both scales, while the bits it puts on the surface must be
    // 208 and then 416 wide.
    for (double scale : {1.0, 2.0}) {
        RecordingDrawbot drawbot(scale);
        entry.DrawItem(drawbot, 0);
        ASSERT_EQ(drawbot.Of(DrawCall::kPixels).size(), 1u);
        EXPECT_FLOAT_EQ(drawbot.Of(DrawCall::kPixels)[0].rect.right, static_cast<float>(208 * scale));
        ASSERT_EQ(drawbot.Of(DrawCall::kText).size(), 1u);
        EXPECT_EQ(drawbot.Of(DrawCall::kText)[0].text, u"Dashed");
    }
}

TEST(LineStylePreviewTest, ZoomDrawsOneStraightStrokeFourTimesAsLargeInsetByHalfTheThicknessAndEightPixels)
{
    // Thickness 60 gives the half thickness of 30 twips used in both end checks below.
    const SHAPE_LINE line = MakeLine(1, 60, 120, 60);
    RecordingDraw plain;
    DrawLineStylePreview(plain, {0, 0, 300, 80}, line, false);
    RecordingDraw zoomed;
    DrawLineStylePreview(zoomed, {0, 0, 300, 80}, line, true);
    EXPECT_EQ(zoomed.viewMatrix.a, 4 * plain.viewMatrix.a);
    ASSERT_EQ(zoomed.strokes.size(), 1u);
    const auto& points = zoomed.strokes[0].points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].y, points[1].y);
    MATRIX inverse{};
    MatrixInvert(&zoomed.viewMatrix, &inverse);
    // The inset is eight pixels at the zoomed scale, so it is taken back to twips through the
    // inverse matrix, whose a is 16.16 fixed point.
    const SCOORD eight = static_cast<SCOORD>(std::lround(inverse.a / 65536.0 * 8));
    EXPECT_EQ(points[0].x, 0 + 30 + eight);
    SPOINT right{300, 0};
    SPOINT twips;
    MatrixTransformPoint(&inverse, &right, &twips);
    // The right edge is pixel 300 mapped back to twips, less the same two insets. The inverse and
    // the transform both round, hence the tolerance of 2.
    EXPECT_NEAR(points[1].x, twips.x - 30 - eight, 2);
    EXPECT_EQ(zoomed.fills, 1) << "the white background";
}

TEST(LineStylePreviewTest, BreakingAtCornersStrokesEachSegmentByItself)
{
    for (bool breakAtCorners : {false, true}) {
        SCOPED_TRACE(breakAtCorners);
        SHAPE_LINE line = MakeLine(2, 40, 80);
        line.lineFlags = breakAtCorners ? 2 : 0;
        RecordingDraw draw;
        DrawLineStylePreview(draw, {0, 0, 300, 80}, line, false);
        // Broken at its corners the path becomes three straight strokes of two points and a curve
        // of three, 9 points in all; in one piece it has 6.
        ASSERT_EQ(draw.strokes.size(), breakAtCorners ? 4u : 1u);
        size_t points = 0;
        for (const auto& stroke : draw.strokes)
            points += stroke.points.size();
        // Start, three corners, the curve's control and end; each break
        // restarts at its corner.
        EXPECT_EQ(points, breakAtCorners ? 9u : 6u);
        // A 1 marks the curve's control point. The last broken stroke is the curve alone, so its
        // list is start, control, end.
        EXPECT_EQ(draw.strokes.back().controls, breakAtCorners ? (std::vector<int>{0, 1, 0})
                                                              : (std::vector<int>{0, 0, 0, 0, 1, 0}));
    }
}

// The popup with its seven standard styles.
class LineStylePopupTest : public ::testing::Test {
protected:
    // Hairline and Solid share kind 0, so from Dashed on an entry's position is its kind plus one:
    // Dotted is kind 2 at position 3.
    void SetUp() override
    {
        popup.SetFrame({0, 0, 150, 20});
        const struct {
            uint8_t kind;
            int16_t thickness;
            const char* key;
        } styles[] = {{0, 0, "$$$/Line/Hairline=Hairline"}, {0, 20, "$$$/Line/Solid=Solid"},
                      {1, 20, "$$$/Line/Dashed=Dashed"},   {2, 20, "$$$/Line/Dotted=Dotted"},
                      {3, 20, "$$$/Line/Ragged=Ragged"},   {4, 20, "$$$/Line/Stippled=Stippled"},
                      {5, 20, "$$$/Line/Hatched=Hatched"}};
        for (const auto& s : styles) {
            SHAPE_LINE line = MakeLine(s.kind, s.thickness, 120, 60);
            popup.AddItem(&line, s.key, false);
        }
    }
    SHAPE_LINE Selected()
    {
        // Starts from a thickness no entry has, so a call that writes nothing shows up in the
        // result.
        SHAPE_LINE out = MakeLine(5, 999);
        popup.GetLineStyle(&out);
        return out;
    }
    UI_LineStylePopup_Kesto popup;
};

TEST_F(LineStylePopupTest, AnEqualStrokeSelectsItsEntryAnUnmatchedSolidOneTheFirst)
{
    ASSERT_EQ(popup.GetPopupList()->GetItemCount(), 7u);
    EXPECT_EQ(popup.GetEntry(2)->GetLabelText(), u"Dashed");
    popup.SetLineStyle(MakeLine(2, 20, 120, 60));
    EXPECT_EQ(popup.GetValue(), 3);
    EXPECT_EQ(Selected().style, 2);
    // No entry is solid with thickness 77, so the choice falls back to position 0, and the
    // highlight has to move there from position 3.
    popup.SetLineStyle(MakeLine(0, 77));
    EXPECT_EQ(popup.GetValue(), 0);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(popup.GetPopupList()->GetItem(i)->IsHighlighted(), i == 0) << i;
}

TEST_F(LineStylePopupTest, CustomDashesReplaceTheFirstDashedEntryAndSelectIt)
{
    // Differs from the Dashed entry in thickness and both dash lengths, so no entry equals it; the
    // kind alone leads to position 2, whose stroke is overwritten.
    const SHAPE_LINE custom = MakeLine(1, 40, 300, 90);
    popup.SetLineStyle(custom);
    EXPECT_EQ(popup.GetValue(), 2);
    SHAPE_LINE chosen = Selected();
    EXPECT_TRUE(ShapeLineEqual(&chosen, &custom));
    EXPECT_TRUE(ShapeLineEqual(&popup.GetEntry(2)->m_lineStyle, &custom)) << "the sample shows the custom dashes";
    popup.SetLineStyle(MakeLine(9, 20));
    EXPECT_EQ(popup.GetValue(), 2) << "a kind no entry has changes nothing";
}

TEST(LineStylePopupTieTest, AStyleWithoutAnEntryLeavesEveryEntryTiedToItsOwnStroke)
{
    UI_LineStylePopup_Kesto popup;
    SHAPE_LINE solid = MakeLine(0, 20);
    SHAPE_LINE hidden = MakeLine(3, 60);
    SHAPE_LINE dotted = MakeLine(2, 40, 80);
    popup.AddItem(&solid, "$$$/Line/Solid=Solid", false);
    popup.AddItem(&hidden, "", false);
    popup.AddItem(&dotted, "$$$/Line/Dotted=Dotted", false);
    // The hidden stroke is kept without a list entry: three styles, two entries. List position 1
    // therefore belongs to style 2, and using the position as a style index would answer the
    // hidden stroke.
    ASSERT_EQ(popup.GetPopupList()->GetItemCount(), 2u);
    ASSERT_EQ(popup.GetStyleItemCount(), 3u);
    popup.SetValue(1);
    SHAPE_LINE out = MakeLine(5, 1);
    popup.GetLineStyle(&out);
    EXPECT_TRUE(ShapeLineEqual(&out, &dotted)) << "the entry named Dotted answers the dotted stroke";
    // The stroke is known but has no entry to select, so the value stays at 1 instead of moving to
    // a neighbour.
    popup.SetLineStyle(hidden);
    EXPECT_EQ(popup.GetValue(), 1) << "a stroke without entry selects none of the others";

    UI_LineStylePopup_Kesto none;
    // The record still holds the dotted stroke from above, so any write by the popup without
    // entries would show.
    none.GetLineStyle(&out);
    EXPECT_TRUE(ShapeLineEqual(&out, &dotted)) << "nothing selected leaves the record alone";
}

} // namespace
} // namespace tarvel
