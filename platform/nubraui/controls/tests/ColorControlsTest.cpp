/*
 * Checks colour conversion, the draggable number field, the radio group and the lookup of controls
 * by id. The conversion and display tests run tables of cases, while the interaction tests share a
 * fixture whose field starts at 50 in a range of 0 to 100 and records its change messages. Those
 * tests compare both the resulting value and the exact sequence of reports, since a missing or
 * extra report is as much a failure as a wrong number.
 */
#include "nubraui/controls/ColorControls.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nubraui::controls;
using nubraui::drawbot::ColorRGBA;

namespace {

// One row serves both directions: rgb must give the three HSB values, and these must give rgb
// back. Hue is in degrees, the other two run from 0 to 1.
struct HsbConversionCase {
    ColorRGBA rgb;
    double hue, saturation, brightness;
};

TEST(ColorConversionTest, RgbAndHsbConvertBothWaysGreysHaveHueZero)
{
    // For (0.5, 0.25, 0.25) brightness is the largest part, 0.5, and saturation is (0.5 - 0.25) /
    // 0.5 = 0.5. For (1, 0, 0.5) the hue comes out 30 degrees below red, which wraps to 330. Greys
    // have no hue of their own and must report 0.
    const HsbConversionCase cases[] = {
        {{1, 0, 0, 1}, 0, 1, 1},       {{0, 1, 0, 1}, 120, 1, 1},   {{0, 0, 1, 1}, 240, 1, 1},
        {{1, 1, 0, 1}, 60, 1, 1},      {{0, 1, 1, 1}, 180, 1, 1},   {{1, 0, 1, 1}, 300, 1, 1},
        {{1, 0, 0.5f, 1}, 330, 1, 1},  {{0.5f, 0.25f, 0.25f, 1}, 0, 0.5, 0.5},
        {{0, 0, 0, 1}, 0, 0, 0},       {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5}, {{1, 1, 1, 1}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue);
        const ColorHSB hsb = RGBToHSB(c.rgb);
        // Hue runs up to 360 rather than 1, so its tolerance is wider.
        EXPECT_NEAR(hsb.hue, c.hue, 1e-4);
        EXPECT_NEAR(hsb.saturation, c.saturation, 1e-6);
        EXPECT_NEAR(hsb.brightness, c.brightness, 1e-6);
        const ColorRGBA back = HSBToRGB(c.hue, c.saturation, c.brightness);
        EXPECT_NEAR(back.red, c.rgb.red, 1e-6);
        EXPECT_NEAR(back.green, c.rgb.green, 1e-6);
        EXPECT_NEAR(back.blue, c.rgb.blue, 1e-6);
        EXPECT_EQ(back.alpha, 1.0f);
    }
}

TEST(ColorConversionTest, OutOfRangeInputIsClampedAndHueWraps)
{
    // Clamping turns the input into (1, 0, 0.5), the 330 degree row of the table above; unclamped,
    // brightness would be 1.2.
    const ColorHSB hsb = RGBToHSB({1.2f, -0.1f, 0.5f, 1});
    EXPECT_NEAR(hsb.hue, 330, 1e-4);
    EXPECT_NEAR(hsb.saturation, 1, 1e-6);
    EXPECT_NEAR(hsb.brightness, 1, 1e-6);
    // 360 and 720 are red again, as is -360; a NaN hue gives red too.
    for (double hue : {360.0, 720.0, -360.0, std::nan("")}) {
        SCOPED_TRACE(hue);
        // The saturation of 2 has to count as 1, or green and blue would fall below 0.
        const ColorRGBA rgb = HSBToRGB(hue, 2, 1);
        EXPECT_FLOAT_EQ(rgb.red, 1);
        EXPECT_FLOAT_EQ(rgb.green, 0);
        EXPECT_FLOAT_EQ(rgb.blue, 0);
    }
}

// Field settings and a number, with the exact text the field must show for them.
struct HotTextShownCase {
    unsigned flags;
    int decimals;
    double value;
    const char16_t* unit;
    const char16_t* shown;
};

TEST(HotTextNumberTest, TheTextShowsDecimalsUnitOrHexadecimal)
{
    // The row with flags 4 has a unit but must not show it, unlike the rows with 12. The rows with
    // 0x80 show six hexadecimal digits, padded with zeros on the left. A value of -0.2 must read
    // as 0%, without a minus sign.
    const HotTextShownCase cases[] = {
        {12, 0, 127.5, u"", u"128"},
        {12, 0, 359.5, u"\u00B0", u"360\u00B0"},
        {12, 4, 0.5, u"", u"0.5000"},
        {12, 0, -0.2, u"%", u"0%"},
        {4, 0, 42, u"%", u"42"},
        {12 | 0x80, 0, 0xff0080, u"", u"ff0080"},
        {12 | 0x80, 0, 0xff, u"", u"0000ff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " flags " << c.flags);
        UI_HotTextNumber field(c.flags);
        // The range has to hold -0.2 as well as 0xff0080, because each number is expected back
        // unchanged.
        field.SetMinimum(-1);
        field.SetMaximum(0xffffff);
        field.SetDecimalPlaces(c.decimals);
        field.SetUnitLabel(c.unit);
        field.SetNumber(c.value);
        EXPECT_EQ(field.GetDisplayText(), c.shown);
        EXPECT_EQ(field.GetNumber(), c.value); // kept unrounded
    }
    UI_HotTextNumber unknown;
    unknown.SetValueUnknown();
    EXPECT_EQ(unknown.GetDisplayText(), u"");
}

struct HotTextRecordedChange {
    int kind;
    double value;
};

// A field with step 1 and a log of its reports. The callback captures this and writes to changes,
// both of which live as long as the fixture.
class HotTextInteractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        field.SetMinimum(0);
        field.SetMaximum(100);
        field.SetIncrement(1);
        field.SetNumber(50);
        // Registered last, so nothing the setup calls do ends up in the log.
        field.NotifyWhenChanged([this](UI_ControlChangedMessage* m) { changes.push_back({m->kind, m->value}); });
    }
    UI_HotTextNumber field;
    std::vector<HotTextRecordedChange> changes;
};

TEST_F(HotTextInteractionTest, ScrubbingStepsReportKindOneAndTheEndKindTwoWithinTheRange)
{
    field.ScrubBy(5); // not scrubbing: nothing
    EXPECT_TRUE(changes.empty());
    // The steps add up from 50: 53, then 53 + 2 × 10 = 73, then 173 held at 100. The step at the
    // maximum leaves no record, so the fourth one comes from EndScrub.
    field.BeginScrub();
    field.ScrubBy(3);
    field.ScrubBy(2, nubraui::ui::kModShift); // ten times: 20
    field.ScrubBy(100);                        // clamped at 100
    field.ScrubBy(1);                          // no change at the maximum: no report
    field.EndScrub();
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].kind, kChangeEditing);
    EXPECT_EQ(changes[0].value, 53);
    EXPECT_EQ(changes[1].value, 73);
    EXPECT_EQ(changes[2].value, 100);
    EXPECT_EQ(changes[3].kind, kChangeCommitted);
    EXPECT_FALSE(field.IsScrubbing());
}

TEST_F(HotTextInteractionTest, InPlaceEditsAreReadClampedAndTextThatIsNoNumberChangesNothing)
{
    field.SetUnitLabel(u"%");
    field.BeginInPlaceEdit();
    // Refused text must leave both the number and the log alone; the next commit shows that spaces
    // and the unit label around a number are accepted.
    EXPECT_FALSE(field.UI_UserCommittedText(u"abc"));
    EXPECT_EQ(field.GetNumber(), 50);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(field.UI_UserCommittedText(u" 75%"));
    EXPECT_EQ(field.GetNumber(), 75);
    EXPECT_TRUE(field.UI_UserCommittedText(u"250"));
    EXPECT_EQ(field.GetNumber(), 100);
    // Each accepted commit leaves two records, an editing one and then a committed one, so 75 and
    // 250 make four.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].kind, kChangeEditing);
    EXPECT_EQ(changes[1].kind, kChangeCommitted);
    EXPECT_FALSE(field.IsEditing());

    UI_HotTextNumber hex(12 | UI_HotTextNumber::kFormatHexadecimal);
    hex.SetMaximum(0xffffff);
    // A leading # is allowed in hexadecimal, a minus sign is not.
    EXPECT_TRUE(hex.UI_UserCommittedText(u"#FF0000"));
    EXPECT_EQ(hex.GetNumber(), 0xff0000);
    EXPECT_FALSE(hex.UI_UserCommittedText(u"-1"));
}

TEST_F(HotTextInteractionTest, ArrowKeysStepAndADisabledFieldIgnoresTheUser)
{
    using nubraui::ui::KeyboardEvent;
    // Up adds one step, 50 to 51, and Down with Shift takes ten, 51 to 41.
    EXPECT_TRUE(field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyUp, false)));
    EXPECT_EQ(field.GetNumber(), 51);
    EXPECT_TRUE(field.UI_DoKeyboardEvent(
        nullptr, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyDown, false, false, nubraui::ui::kModShift)));
    EXPECT_EQ(field.GetNumber(), 41);
    field.SetEnabled(false);
    // Emptied so that the last check sees only what happens while the field is disabled.
    changes.clear();
    field.BeginScrub();
    field.ScrubBy(4);
    field.UI_UserCommittedText(u"10");
    EXPECT_EQ(field.GetNumber(), 41);
    EXPECT_TRUE(changes.empty());
}

TEST_F(HotTextInteractionTest, ADragAcrossTheFieldScrubsByItsHorizontalDistance)
{
    using nubraui::ui::MouseEvent;
    // A move with no press before it is not taken.
    EXPECT_FALSE(field.UI_DoMouseEvent(&field, MouseEvent(MouseEvent::kMove, 0, 0, {30, 5}, 0)));
    EXPECT_TRUE(field.UI_DoMouseEvent(&field, MouseEvent(MouseEvent::kPress, 1, 1, {10, 5}, 0)));
    // Each move counts from the one before: x from 10 to 14 gives 54, and 14 to 8 gives 48. The
    // purely vertical move is handled but not reported, and the release adds only the commit.
    EXPECT_TRUE(field.UI_DoMouseEvent(&field, MouseEvent(MouseEvent::kMove, 1, 0, {14, 9}, 0)));
    EXPECT_TRUE(field.UI_DoMouseEvent(&field, MouseEvent(MouseEvent::kMove, 1, 0, {14, 2}, 0))); // no x change
    EXPECT_TRUE(field.UI_DoMouseEvent(&field, MouseEvent(MouseEvent::kMove, 1, 0, {8, 2}, 0)));
    EXPECT_TRUE(field.UI_DoMouseEvent(&field, MouseEvent(MouseEvent::kRelease, 1, 1, {8, 2}, 0)));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].value, 54);
    EXPECT_EQ(changes[1].value, 48);
    EXPECT_EQ(changes[2].kind, kChangeCommitted);
    EXPECT_FALSE(field.IsScrubbing());
}

TEST(RadioGroupTest, OneButtonIsOnAndOnlyTheUsersChoiceOfAnotherReports)
{
    UI_RadioGroup group;
    std::vector<std::shared_ptr<UI_RadioButton>> buttons;
    std::vector<int> reported;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(std::make_shared<UI_RadioButton>(u"x"));
        UI_RadioButton* raw = buttons.back().get();
        // The callback takes a raw pointer, since a shared one stored in the button itself would
        // keep the button alive for good.
        buttons.back()->NotifyWhenChanged([&, raw](UI_ControlChangedMessage*) { reported.push_back(group.IndexOf(raw)); });
        group.AddRadioButton(buttons.back());
    }
    EXPECT_EQ(group.GetSelectedIndex(), -1);
    group.SetSelectedIndex(1);
    EXPECT_EQ(group.GetSelectedIndex(), 1);
    EXPECT_TRUE(reported.empty());
    // Of the three choices only index 2 is both valid and new, so it alone is reported;
    // SetSelectedIndex above reported nothing.
    group.UI_UserChose(1); // already on
    group.UI_UserChose(2);
    group.UI_UserChose(7); // no such button
    EXPECT_EQ(reported, std::vector<int>{2});
    EXPECT_EQ(group.GetSelectedIndex(), 2);
    EXPECT_EQ(buttons[1]->GetValue(), 0);
    EXPECT_EQ(group.IndexOf(&group), -1);
}

TEST(ControlsContainerTest, ChildrenAreFoundByIdAtAnyDepthOfTheContentView)
{
    UI_ControlsContainer container;
    container.SetNodeID("Hue"); // the container itself is not searched
    // The button named Hue sits one level down inside the group, so finding it proves that the
    // search goes deeper than direct children.
    auto group = std::make_shared<UI_RadioGroup>();
    group->SetNodeID("radio_group");
    auto hue = std::make_shared<UI_RadioButton>(u"H:");
    hue->SetNodeID("Hue");
    group->AddRadioButton(hue);
    container.AddToContent(group);
    auto field = std::make_shared<UI_HotTextNumber>();
    field->SetNodeID("HotText_Hue");
    container.AddToContent(field);

    EXPECT_EQ(container.FindChildById("Hue"), hue.get());
    EXPECT_EQ(container.FindChildAs<UI_HotTextNumber>("HotText_Hue"), field.get());
    // The id exists here but belongs to another type, which must give null just as a missing id
    // does.
    EXPECT_EQ(container.FindChildAs<UI_HotTextNumber>("radio_group"), nullptr);
    EXPECT_EQ(container.FindChildById("Missing"), nullptr);
    container.SetFrame({5, 6, 70, 80}); // the content view follows
    // The content view's frame is in the container's own coordinates, so it starts at 0 rather
    // than 5 and takes over only the size.
    EXPECT_EQ(container.GetContentView().GetFrame().x, 0);
    EXPECT_EQ(container.GetContentView().GetFrame().width, 70);
    EXPECT_EQ(container.GetContentView().GetFrame().height, 80);
}

} // namespace
