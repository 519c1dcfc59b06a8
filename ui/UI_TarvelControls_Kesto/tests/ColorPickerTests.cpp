/*
 * Checks the picker container as a whole, then the pixel buffers of its views and the model's
 * conversion to single precision. Container tests build a picker with two recording callbacks, act
 * through a child control, a view or a changed copy of the model, and compare the shown texts, the
 * model and the order of callbacks. Changes made by the user call the callbacks, while SetColor
 * updates the display silently. Pixel tests use views without a container, fill their buffers
 * directly and read them in both byte orders.
 */
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"

#include "revozodod/Errors.h"

#include <boost/numeric/conversion/cast.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace kestopro;
using nubraui::controls::UI_HotTextNumber;
using nubraui::controls::UI_RadioGroup;
using nubraui::controls::UI_TextEdit;

namespace {

// Supplies pickers and access to their children by id. The callbacks write into the fixture's
// list, so a picker must not outlive the fixture; the tests keep theirs as locals.
class ColorPickerContainerTest : public testing::Test {
protected:
    // Two callbacks are installed so that a test can check their order as well as their number:
    // one reported change adds "first" and then "second".
    std::unique_ptr<UI_ColorPickerControlsContainer_Kesto> MakePicker(double rgbScale = 255,
                                                                      ColorRGBA color = {1, 0, 0, 1},
                                                                      CorvaneColorPickerMode mode = kPickerHue)
    {
        auto picker = std::make_unique<UI_ColorPickerControlsContainer_Kesto>(color, mode, rgbScale, false, nullptr);
        picker->InstallColorChangedFunction(
            std::make_shared<std::function<void()>>([this] { pickerCallbacks.push_back("first"); }));
        picker->InstallColorChangedFunction(
            std::make_shared<std::function<void()>>([this] { pickerCallbacks.push_back("second"); }));
        return picker;
    }
    // A missing field throws with its id as the message, which ends the test with a readable
    // reason instead of a null access.
    static UI_HotTextNumber& PickerField(const UI_ColorPickerControlsContainer_Kesto& p, const char* id)
    {
        auto* field = p.FindChildAs<UI_HotTextNumber>(id);
        if (!field)
            throw std::runtime_error(id);
        return *field;
    }
    static UI_TextEdit& PickerHex(const UI_ColorPickerControlsContainer_Kesto& p)
    {
        return *p.FindChildAs<UI_TextEdit>("Hex");
    }
    static std::vector<std::u16string> AllPickerTexts(const UI_ColorPickerControlsContainer_Kesto& p)
    {
        std::vector<std::u16string> texts;
        for (const char* id : {"HotText_Hue", "HotText_Sat", "HotText_Bri", "HotText_Red", "HotText_Green",
                               "HotText_Blue"})
            texts.push_back(PickerField(p, id).GetDisplayText());
        texts.push_back(PickerHex(p).GetText());
        return texts;
    }
    std::vector<std::string> pickerCallbacks;
};

TEST_F(ColorPickerContainerTest, ConstructionShowsTheColourEverywhereAndFindsEveryChild)
{
    auto picker = MakePicker(255, {1, 0, 0, 1}, kPickerRed);
    EXPECT_EQ(picker->GetNodeID(), "UI_ColorPickerControlsContainer_Kesto");
    for (const char* id : {"radio_group", "Hue", "Saturation", "Brightness", "Red", "Green", "Blue", "HotText_Hue",
                           "HotText_Sat", "HotText_Bri", "HotText_Red", "HotText_Green", "HotText_Blue", "Hex",
                           "SquareView", "SliderView", "ChipView"}) {
        SCOPED_TRACE(id);
        EXPECT_NE(picker->FindChildById(id), nullptr);
    }
    EXPECT_EQ(AllPickerTexts(*picker),
              (std::vector<std::u16string>{u"0\u00B0", u"100%", u"100%", u"255", u"0", u"0", u"ff0000"}));
    // The radio buttons follow the order of the modes: hue, saturation, brightness, red, green,
    // blue. Red is therefore index 3.
    EXPECT_EQ(picker->FindChildAs<UI_RadioGroup>("radio_group")->GetSelectedIndex(), 3);
    EXPECT_EQ(picker->GetSquareView().GetMode(), kPickerRed);
    EXPECT_EQ(picker->GetConstModel().mode, kPickerRed);
    EXPECT_FALSE(picker->GetChipView().IsVisible());
    EXPECT_EQ(picker->GetSquareView().GetFrame().width, 114); // 110 + 2 x 2
    EXPECT_EQ(picker->GetSliderView().GetFrame().height, 126); // 110 + 2 x 8
    EXPECT_TRUE(pickerCallbacks.empty());
}

// An RGB scale with the decimals and the step the red field must take from it.
struct PickerShownCase {
    double rgbScale;
    int decimals;
    double increment;
};

TEST_F(ColorPickerContainerTest, FieldsRoundAndTheRgbScaleSetsDecimalsAndStep)
{
    auto picker = MakePicker();
    // Halves round up: 0.5 x 255 = 127.5 shows as 128, 359.5 as 360 and 0.005 as 1 percent. The
    // rounded hue of 360 is not wrapped to 0.
    picker->SetRedValue(0.5f);
    picker->SetHueValue(359.5);
    picker->SetSaturationValue(0.005);
    EXPECT_EQ(PickerField(*picker, "HotText_Red").GetNumber(), 128);
    EXPECT_EQ(PickerField(*picker, "HotText_Hue").GetNumber(), 360);
    EXPECT_EQ(PickerField(*picker, "HotText_Sat").GetNumber(), 1);

    const PickerShownCase cases[] = {{1, 4, 0.01}, {255, 0, 1}, {300, 0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rgbScale);
        auto scaled = MakePicker(c.rgbScale, {0.123f, 0, 0, 1});
        const UI_HotTextNumber& red = PickerField(*scaled, "HotText_Red");
        EXPECT_EQ(red.GetDecimalPlaces(), c.decimals);
        EXPECT_EQ(red.GetIncrement(), c.increment);
        EXPECT_EQ(red.GetMaximum(), c.rgbScale);
        if (c.rgbScale < 100) {
            // The expected value starts from the float 0.123f and not from the double 0.123, since
            // the colour holds floats; the two differ beyond the precision of this comparison.
            EXPECT_DOUBLE_EQ(red.GetNumber(), 0.123f * c.rgbScale); // unrounded
            EXPECT_EQ(red.GetDisplayText(), u"0.1230");
        } else {
            // 0.123 x 255 = 31.4 gives 31, and 0.123 x 300 = 36.9 gives 37.
            EXPECT_EQ(red.GetNumber(), std::floor(0.123f * c.rgbScale + 0.5));
        }
    }
}

// Typed text and caret, then the text and caret after the commit, and the blue component the text
// must produce.
struct PickerHexCase {
    const char16_t* typed;
    int caret;
    const char16_t* shown;
    int caretAfter;
    float blue;
};

TEST_F(ColorPickerContainerTest, CommittedHexTextIsFilteredPaddedCutAndSetsTheColour)
{
    // Characters that are not hex digits are dropped, short text is filled with zeros on the left
    // and long text keeps its first six digits. The caret moves with the text: 7 is cut to 6, and
    // a removed # takes it from 1 to 0. Letters keep the case they were typed in.
    const PickerHexCase cases[] = {
        {u"ff", 2, u"0000ff", 2, 1},
        {u"1234567", 7, u"123456", 6, 0x56 / 255.0f},
        {u"zz00ff", 0, u"0000ff", 0, 1}, // shorter with the caret at the start: it stays at 0
        {u"#0000FF", 1, u"0000FF", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        // Each case starts from a new red picker, so blue is 0 until the commit.
        auto picker = MakePicker();
        pickerCallbacks.clear();
        UI_TextEdit& hex = PickerHex(*picker);
        hex.UI_UserEditedText(c.typed, c.caret);
        EXPECT_EQ(picker->GetConstModel().blue, 0); // typing alone changes nothing
        hex.UI_UserCommitted();
        EXPECT_EQ(hex.GetText(), c.shown);
        EXPECT_EQ(hex.GetSelectionStart(), c.caretAfter);
        EXPECT_EQ(hex.GetSelectionEnd(), c.caretAfter);
        EXPECT_FLOAT_EQ(static_cast<float>(picker->GetConstModel().blue), c.blue);
        // One commit makes one round of callbacks, although the text is rewritten as well.
        EXPECT_EQ(pickerCallbacks, (std::vector<std::string>{"first", "second"}));
    }
    auto picker = MakePicker();
    // Components are clamped before they are written: 1.2 becomes ff and -0.1 becomes 00. 0.5 x
    // 255 = 127.5 rounds up to 128, which is 80.
    picker->SetWebText({1.2f, -0.1f, 0.5f, 1});
    EXPECT_EQ(PickerHex(*picker).GetText(), u"ff0080");
    EXPECT_EQ(picker->GetConstModel().hexString, u"ff0080");
}

TEST_F(ColorPickerContainerTest, SetColorOfTheSameColourChangesNothingAndCallsNoCallback)
{
    auto picker = MakePicker();
    PickerField(*picker, "HotText_Sat").SetNumber(37); // would be rewritten by any refresh
    picker->SetColor({1, 0, 0, 1});
    EXPECT_EQ(PickerField(*picker, "HotText_Sat").GetNumber(), 37);
    // A different colour refreshes all the texts, so the 37 planted above disappears, yet the
    // callbacks stay silent.
    picker->SetColor({0, 0, 1, 1});
    EXPECT_EQ(AllPickerTexts(*picker),
              (std::vector<std::u16string>{u"240\u00B0", u"100%", u"100%", u"0", u"0", u"255", u"0000ff"}));
    EXPECT_TRUE(pickerCallbacks.empty());
}

TEST_F(ColorPickerContainerTest, ASquareMoveKeepsTheHueThroughTheNextGreySetColorOnly)
{
    auto picker = MakePicker(255, {1, 0, 0, 1});
    picker->SetHueValue(200); // the hue the square move works at
    const float extent = picker->GetSquareView().GetImageExtent();
    // Mode 0: x is saturation, y brightness; to the left edge: grey.
    picker->GetSquareView().SetSquareViewCoords({0 + 2, extent / 2 + 2});
    EXPECT_EQ(picker->GetConstModel().saturation, 0);
    EXPECT_EQ(pickerCallbacks.size(), 2u);
    const ColorRGBA grey = picker->GetColorRGB();
    EXPECT_FLOAT_EQ(grey.red, grey.blue);
    // A grey has no hue of its own, so computing it from these components would lose the 200. The
    // picker keeps the hue for this one call, even though the grey differs from the one it
    // reported.
    picker->SetColor({0.3f, 0.3f, 0.3f, 1}); // a client's answer to the change
    EXPECT_EQ(PickerField(*picker, "HotText_Hue").GetNumber(), 200);
    picker->SetColor({0, 1, 0, 1}); // the next change shows normally
    EXPECT_EQ(PickerField(*picker, "HotText_Hue").GetNumber(), 120);
}

TEST_F(ColorPickerContainerTest, TheRadioGroupSwitchesOnlyTheViewsMode)
{
    auto picker = MakePicker();
    // The texts are recorded first, because a mode change must alter what the views show and leave
    // the colour and its fields alone.
    const auto before = AllPickerTexts(*picker);
    auto& group = *picker->FindChildAs<UI_RadioGroup>("radio_group");
    group.UI_UserChose(4);
    EXPECT_EQ(picker->GetSquareView().GetMode(), kPickerGreen);
    EXPECT_EQ(picker->GetSliderView().GetMode(), kPickerGreen);
    EXPECT_EQ(picker->GetConstModel().mode, kPickerGreen);
    EXPECT_EQ(AllPickerTexts(*picker), before);
    EXPECT_TRUE(pickerCallbacks.empty());
}

TEST_F(ColorPickerContainerTest, UserFieldChangesRecomputeTheOtherSpaceAndCallBackInOrder)
{
    auto picker = MakePicker();
    UI_HotTextNumber& hue = PickerField(*picker, "HotText_Hue");
    // The field is put into editing before text is committed to it, as a user would do.
    hue.BeginInPlaceEdit();
    ASSERT_TRUE(hue.UI_UserCommittedText(u"240"));
    EXPECT_EQ(AllPickerTexts(*picker),
              (std::vector<std::u16string>{u"240\u00B0", u"100%", u"100%", u"0", u"0", u"255", u"0000ff"}));
    EXPECT_EQ(pickerCallbacks, (std::vector<std::string>{"first", "second"}));

    UI_HotTextNumber& green = PickerField(*picker, "HotText_Green");
    // The colour is blue at this point, so adding 255 to green gives 00ffff, whose hue is 180. The
    // whole scrub adds one round of two callbacks, which makes four.
    green.BeginScrub();
    green.ScrubBy(255);
    green.EndScrub();
    EXPECT_EQ(PickerHex(*picker).GetText(), u"00ffff");
    EXPECT_EQ(PickerField(*picker, "HotText_Hue").GetNumber(), 180);
    EXPECT_EQ(pickerCallbacks.size(), 4u);
}

TEST_F(ColorPickerContainerTest, TheChipsLowerHalfRestoresTheInitialColourItsUpperHalfNothing)
{
    auto picker = MakePicker(255, {1, 0, 0, 1});
    picker->SetColor({0, 0, 1, 1});
    ColorPickerModel upper = picker->GetConstModel();
    // The point is set on a copy; the picker reacts when ModelUpdate finds it different from its
    // own. y = 5 is in the upper half of the 40 pixel chip.
    upper.SetChipViewCoords({10, 5});
    picker->ModelUpdate(upper);
    EXPECT_EQ(picker->GetConstModel().blue, 1);
    EXPECT_TRUE(pickerCallbacks.empty());
    // A fresh copy is taken, so that it carries the state after the first update and differs from
    // it in the chip point alone.
    ColorPickerModel lower = picker->GetConstModel();
    lower.SetChipViewCoords({10, 30}); // below 40 / 2
    picker->ModelUpdate(lower);
    EXPECT_EQ(picker->GetConstModel().red, 1);
    EXPECT_EQ(picker->GetConstModel().blue, 0);
    EXPECT_EQ(PickerHex(*picker).GetText(), u"ff0000");
    EXPECT_EQ(pickerCallbacks.size(), 2u);
}

TEST_F(ColorPickerContainerTest, SquareAndSliderMarkersFollowTheColourAndMode)
{
    auto picker = MakePicker(255, {1, 0, 0, 1});
    const float extent = picker->GetSquareView().GetImageExtent();
    // In hue mode x is saturation and y runs from full brightness at the top down to 0. Pure red
    // sits at the top right, and black, with both at 0, at the bottom left.
    EXPECT_EQ(picker->GetSquareView().GetMarkerPosition().x, extent);
    EXPECT_EQ(picker->GetSquareView().GetMarkerPosition().y, 0);
    picker->SetColor({0, 0, 0, 1});
    EXPECT_EQ(picker->GetSquareView().GetMarkerPosition().x, 0);
    EXPECT_EQ(picker->GetSquareView().GetMarkerPosition().y, extent);
    EXPECT_EQ(picker->GetSliderView().GetMarkerPosition(), extent); // hue 0 at the bottom
    // A view outside any picker has no container to report to.
    ColorPickerSquareView lonely(10, 10);
    EXPECT_THROW(lonely.SetSquareViewCoords({1, 1}), revozodod::Exception);
}

// One pixel without its alpha, so that buffers of different byte order can be compared with ==.
struct SquarePixel {
    uint8_t r, g, b;
    bool operator==(const SquarePixel&) const = default;
};

// Reads four bytes per pixel from rows that follow each other without padding, the top row first.
// ARGB keeps the colour in bytes 1 to 3; BGRA has blue first and red third. The row is widened to
// size_t before the multiplication. The point must lie inside an existing image.
SquarePixel SquarePixelAt(const ColorPickerViewBase& view, int x, int y, bool argb)
{
    const uint8_t* p = view.GetPixels() + (static_cast<size_t>(y) * view.GetImageWidth() + x) * 4;
    return argb ? SquarePixel{p[1], p[2], p[3]} : SquarePixel{p[2], p[1], p[0]};
}

TEST(ColorPickerPixelsTest, TheRgbSquareHoldsTheModeComponentAndSpansTheOtherTwo)
{
    for (bool argb : {true, false}) {
        SCOPED_TRACE(argb ? "ARGB" : "BGRA");
        ColorPickerSquareView square(110, 110);
        square.SetMode(kPickerRed);
        // Red is the held component: 0.5 x 255 rounds to 128 everywhere. Green 0.2 and blue 0.7
        // have no effect on the gradient, because the square spans their full ranges.
        square.SetColorRGB({0.5f, 0.2f, 0.7f, 1});
        EXPECT_TRUE(square.FillBuffer(argb));
        EXPECT_EQ(SquarePixelAt(square, 0, 0, argb), (SquarePixel{128, 255, 0}));
        EXPECT_EQ(SquarePixelAt(square, 109, 0, argb), (SquarePixel{128, 255, 255}));
        EXPECT_EQ(SquarePixelAt(square, 0, 109, argb), (SquarePixel{128, 0, 0}));
        const uint8_t* p = square.GetPixels();
        // Alpha is the first byte in ARGB and the last in BGRA.
        EXPECT_EQ(argb ? p[0] : p[3], 255); // opaque
        EXPECT_FALSE(square.FillBuffer(argb)) << "an unchanged gradient is not refilled";
        // Green and blue change while red stays, so the buffer is still right and FillBuffer
        // reports that it did no work.
        square.SetColorRGB({0.5f, 0.9f, 0.1f, 1}); // same red: the same gradient
        EXPECT_FALSE(square.FillBuffer(argb));
        square.SetMode(kPickerHue);
        EXPECT_TRUE(square.FillBuffer(argb)) << "a switch to an HSB mode refills";
        square.SetMode(kPickerRed);
        EXPECT_TRUE(square.FillBuffer(argb)) << "and back";
    }
}

TEST(ColorPickerPixelsTest, TheHueSquareAndBarsAgreeInBothByteOrders)
{
    // No mode is set, so the views work in their initial one, mode 0. One view of each pair is
    // filled as ARGB and the other as BGRA.
    ColorPickerSquareView argbSquare(40, 40), bgraSquare(40, 40);
    ColorPickerSliderView argbBar(8, 40), bgraBar(8, 40);
    argbSquare.SetColorRGB({0, 0, 1, 1});
    bgraSquare.SetColorRGB({0, 0, 1, 1});
    argbSquare.FillBuffer(true);
    bgraSquare.FillBuffer(false);
    argbBar.SetColorRGB({0, 0, 1, 1});
    bgraBar.SetColorRGB({0.3f, 0.6f, 0.2f, 1}); // mode 0: the bar ignores the colour
    argbBar.FillBuffer(true);
    bgraBar.FillBuffer(false);
    // Samples at 0, 13, 26 and 39 include both edges of the square. The bar is 8 pixels wide, so
    // it is compared in column 0.
    for (int y = 0; y < 40; y += 13)
        for (int x = 0; x < 40; x += 13) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(SquarePixelAt(argbSquare, x, y, true), SquarePixelAt(bgraSquare, x, y, false));
            if (x < 8) {
                EXPECT_EQ(SquarePixelAt(argbBar, x, y, true), SquarePixelAt(bgraBar, x, y, false));
            }
        }
    EXPECT_EQ(SquarePixelAt(argbSquare, 39, 0, true), (SquarePixel{0, 0, 255})); // pure blue at the top right
    // Top left is saturation 0 at full brightness, which is white whatever the hue.
    EXPECT_EQ(SquarePixelAt(argbSquare, 0, 0, true), (SquarePixel{255, 255, 255}));
    EXPECT_EQ(SquarePixelAt(argbBar, 0, 0, true), (SquarePixel{255, 0, 0})); // hue 360 at the top
}

TEST(ColorPickerPixelsTest, AnImageWhoseByteSizeDoesNotFitIsRefused)
{
    // 70000 x 70000 pixels of 4 bytes go far beyond the 4.29 billion that 32 bits can count. The
    // view can still be constructed; it has no image, and filling it returns false.
    ColorPickerSquareView huge(70000, 70000); // 19.6 billion bytes
    EXPECT_FALSE(huge.HasImage());
    huge.SetMode(kPickerRed);
    EXPECT_FALSE(huge.FillBuffer(true));
    // A zero width is another way to have no image.
    ColorPickerSliderView empty(0, 10);
    EXPECT_FALSE(empty.HasImage());
    empty.FillBuffer(true); // nothing to fill, no crash
    ColorPickerSquareView fits(16, 16);
    EXPECT_TRUE(fits.HasImage());
}

TEST(ColorPickerModelTest, GetColorRGBRaisesOverflowBeyondSinglePrecision)
{
    ColorPickerModel model;
    // 0.25 is exact in both precisions, so the comparison needs no tolerance. The alpha of 1 comes
    // from the model's default.
    model.red = 0.25;
    EXPECT_EQ(model.GetColorRGB().red, 0.25f);
    EXPECT_EQ(model.GetColorRGB().alpha, 1.0f);
    // The components are doubles, and the largest double lies far above the float limit of about
    // 3.4e38. The conversion throws instead of returning infinity, with a separate exception type
    // for each sign.
    model.green = std::numeric_limits<double>::max();
    EXPECT_THROW(model.GetColorRGB(), boost::numeric::positive_overflow);
    model.green = -std::numeric_limits<double>::max();
    EXPECT_THROW(model.GetColorRGB(), boost::numeric::negative_overflow);
}

} // namespace
