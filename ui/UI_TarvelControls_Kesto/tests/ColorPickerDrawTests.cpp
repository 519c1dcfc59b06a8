// The colour square, slider and chip drawn on the raster drawbot, and the
// drag captures that follow the mouse and the arrow keys.
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"

#include "nubraui/drawbot/RasterDrawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kestopro;
using nubraui::drawbot::RasterDrawbot;
using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::UI_NodeManager;

namespace {

// Packs an opaque pixel with alpha in the top byte: (128, 255, 0) gives 0xFF80FF00. Red and green
// are widened to 32 bits before the shift, so no bits are lost.
uint32_t PickerOpaque(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// Gives the frame colour as the drawbot stores it. The alpha is reduced before premultiplying,
// because the colour channels have to shrink with it to match a pixel exactly.
uint32_t PickerFrameColour(bool disabled)
{
    ColorRGBA c = nubraui::ui::GetColor(nubraui::ui::kPopupFrameColor);
    if (disabled)
        c.alpha *= 0.25f;
    return nubraui::drawbot::PremultipliedARGB(c);
}

// Pixels of exactly `argb` within `reach` of a point.
int PickerPixelsNear(const RasterDrawbot& bot, float cx, float cy, int reach, uint32_t argb)
{
    // The rectangle is given as corner and size; a reach of 7 makes a window of 15 x 15 pixels
    // around the point, whose fractions are cut off.
    return bot.CountPixels(argb, {static_cast<int32_t>(cx) - reach, static_cast<int32_t>(cy) - reach, 2 * reach + 1,
                                  2 * reach + 1});
}

// Drives one picker without a window: views are drawn straight into a drawbot, and mouse and key
// events are dispatched by hand. A drag's capture lives in the node manager, which the tests
// share, and not in the picker. The installed callback counts the changes reported to a client.
class ColorPickerDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        picker = std::make_unique<UI_ColorPickerControlsContainer_Kesto>(ColorRGBA{1, 0, 0, 1}, kPickerHue, 255, false,
                                                                         nullptr);
        picker->InstallColorChangedFunction(std::make_shared<std::function<void()>>([this] { ++changes; }));
    }
    // Cancels a capture that a test left running. This happens before the picker member is
    // destroyed, so the capture ends while its view still exists, and the next test starts with
    // none.
    void TearDown() override { UI_NodeManager::Get()->EndInputCapture(true); }

    // 114 is the 110 pixel image plus a frame of 2 pixels on both sides, so image pixel (0, 0) is
    // found at (2, 2).
    RasterDrawbot DrawSquare()
    {
        RasterDrawbot bot(114, 114);
        picker->GetSquareView().UI_Draw(bot);
        return bot;
    }
    // The point is in view coordinates, frame included. A click count of 1 goes with a press, and
    // 0 with moves and releases.
    void Mouse(nubraui::ui::UI_SubView& view, int action, float x, float y, int button = 1, uint8_t mods = 0)
    {
        view.UI_DispatchMouseEvent(MouseEvent(action, button, action == MouseEvent::kPress ? 1 : 0, {x, y}, mods));
    }
    // Names no target view; during a drag the tests see these keys reach the running capture. The
    // result tells whether the key was used.
    static bool Key(int16_t code, uint8_t mods = 0)
    {
        return nubraui::ui::UI_SubView::UI_DispatchKeyboardEvent(
            nullptr, KeyboardEvent(KeyboardEvent::kPress, 0, code, false, false, mods));
    }
    // Null when nothing is captured, and also when the capture is not one of the picker's.
    ColorPickerCaptureBase* Capture() const
    {
        return dynamic_cast<ColorPickerCaptureBase*>(UI_NodeManager::Get()->GetInputCapture());
    }

    std::unique_ptr<UI_ColorPickerControlsContainer_Kesto> picker;
    int changes = 0;
};

TEST_F(ColorPickerDrawTest, TheRgbSquareIsDrawnInsideItsFrameAndRefilledOnlyWhenItsGradientChanges)
{
    picker->SetMode(kPickerRed);
    // Red mode holds red at 0.5, which is 128 in every pixel of the gradient. Blue grows to the
    // right and green upwards, so the corners checked below are (128, 255, 0), (128, 255, 255) and
    // (128, 0, 0).
    picker->SetColor({0.5f, 0.2f, 0.7f, 1});
    ColorPickerSquareView& square = picker->GetSquareView();
    const RasterDrawbot bot = DrawSquare();
    EXPECT_EQ(bot.Pixel(2, 2), PickerOpaque(128, 255, 0));
    EXPECT_EQ(bot.Pixel(111, 2), PickerOpaque(128, 255, 255));
    EXPECT_EQ(bot.Pixel(2, 111), PickerOpaque(128, 0, 0));
    // Green falls by about 255 / 109 = 2.3 per row, so even neighbouring rows must differ.
    EXPECT_NE(bot.Pixel(2, 2), bot.Pixel(2, 3));
    for (auto [x, y] : {std::pair{0, 0}, {1, 50}, {112, 113}, {60, 113}, {113, 1}})
        EXPECT_EQ(bot.Pixel(x, y), PickerFrameColour(false)) << x << "," << y;
    // The count is taken after the first drawing, so the checks below measure refills and not the
    // initial fill.
    const int fills = square.GetFillCount();
    DrawSquare();
    EXPECT_EQ(square.GetFillCount(), fills) << "an unchanged redraw refills nothing";
    picker->SetMode(kPickerHue);
    DrawSquare();
    EXPECT_EQ(square.GetFillCount(), fills + 1);
    picker->SetMode(kPickerRed);
    DrawSquare();
    EXPECT_EQ(square.GetFillCount(), fills + 2) << "an RGB and an HSB mode refill each other";
}

TEST_F(ColorPickerDrawTest, TheMarkerRingIsDarkOnLightColoursAndLightOnDarkOnes)
{
    // With red held at 0.9 the gradient contains no pure black, and at 0.1 no pure white. Pixels
    // of exactly these colours can thus be told from the image behind the ring.
    picker->SetMode(kPickerRed);
    struct RingCase {
        ColorRGBA colour;
        uint32_t ring, other;
    };
    const uint32_t black = PickerOpaque(0, 0, 0), white = PickerOpaque(255, 255, 255);
    for (const RingCase& c : {RingCase{{0.9f, 0.9f, 0.5f, 1}, black, white}, RingCase{{0.1f, 0.5f, 0.5f, 1}, white, black}}) {
        SCOPED_TRACE(c.colour.red);
        picker->SetColor(c.colour);
        const PointF m = picker->GetSquareView().GetMarkerPosition();
        const RasterDrawbot bot = DrawSquare();
        // The marker position is relative to the image, so the frame's 2 pixels are added to find
        // it in the drawing. The wide window has to contain the ring, while the 5 x 5 window at
        // its centre must be free of it.
        EXPECT_GT(PickerPixelsNear(bot, m.x + 2.5f, m.y + 3, 7, c.ring), 12);
        EXPECT_EQ(PickerPixelsNear(bot, m.x + 2.5f, m.y + 3, 7, c.other), 0);
        EXPECT_EQ(PickerPixelsNear(bot, m.x + 2.5f, m.y + 3, 2, c.ring), 0) << "a ring, not a disc";
    }
}

TEST_F(ColorPickerDrawTest, ADisabledSquareSliderAndChipDrawAtAQuarterOfTheirOpacity)
{
    picker->SetMode(kPickerRed);
    picker->SetColor({0.5f, 0.2f, 0.7f, 1});
    ColorPickerSquareView& square = picker->GetSquareView();
    square.SetEnabled(false);
    const RasterDrawbot bot = DrawSquare();
    // A quarter of 255 is 63.75, rounded to 64.
    EXPECT_EQ(bot.Pixel(2, 2) >> 24, 64u);
    EXPECT_EQ(bot.Pixel(0, 0), PickerFrameColour(true));
    // The quarter-opaque ring over the quarter-opaque image: coverage 7/16.
    const PointF m = square.GetMarkerPosition();
    // Two layers of a quarter leave 3/4 x 3/4 = 9/16 uncovered; 255 x 7/16 is 111.6, hence an
    // alpha of 112 with a tolerance of 2. Each matching pixel adds 1 to the count.
    int ring = 0;
    for (int y = static_cast<int>(m.y) - 5; y <= static_cast<int>(m.y) + 11; ++y)
        for (int x = static_cast<int>(m.x) - 6; x <= static_cast<int>(m.x) + 10; ++x)
            ring += std::abs(static_cast<int>(bot.Pixel(x, y) >> 24) - 112) <= 2;
    EXPECT_GT(ring, 12);

    ColorPickerSliderView& slider = picker->GetSliderView();
    slider.SetEnabled(false);
    RasterDrawbot bar(24, 126);
    slider.UI_Draw(bar);
    EXPECT_EQ(bar.Pixel(8, 8) >> 24, 64u);
    EXPECT_EQ(bar.Pixel(6, 6), PickerFrameColour(true));

    // This chip belongs to no picker: setting its colour and drawing it need no container, unlike
    // a press on it.
    ColorPickerChipView chip(20, 10);
    chip.SetEnabled(false);
    chip.SetNewColor({0, 0, 1, 1});
    RasterDrawbot chipBot(24, 14);
    chip.UI_Draw(chipBot);
    EXPECT_EQ(chipBot.Pixel(5, 3), nubraui::drawbot::PremultipliedARGB({0, 0, 1, 0.25f}));
}

TEST_F(ColorPickerDrawTest, TheSliderShowsItsBarTrianglesAtTheMarkerAndIgnoresTheColourInHueMode)
{
    // The drawing is 24 x 126 pixels. The bar covers rows 8 to 117, with a 2 pixel frame around it
    // whose outer corners are (6, 6) and (17, 119). Columns 1 and 23 lie outside that frame, where
    // the triangles are.
    ColorPickerSliderView& slider = picker->GetSliderView();
    RasterDrawbot red(24, 126);
    slider.UI_Draw(red);
    EXPECT_EQ(red.Pixel(8, 8), PickerOpaque(255, 0, 0)); // hue 360 at the top
    EXPECT_EQ(red.Pixel(6, 6), PickerFrameColour(false));
    EXPECT_EQ(red.Pixel(17, 119), PickerFrameColour(false));
    // The marker position counts from the top of the bar; the offset turns it into a row of the
    // view.
    const float y = slider.GetMarkerPosition() + slider.GetOffset(); // hue 0: the bottom
    EXPECT_EQ(red.Pixel(1, static_cast<int>(y)), PickerFrameColour(false));
    EXPECT_EQ(red.Pixel(23, static_cast<int>(y)), PickerFrameColour(false));
    // A hue bar shows the whole range of hues, so its pixels must be the same for red and for this
    // green.
    picker->SetColor({0.2f, 0.6f, 0.3f, 1});
    RasterDrawbot green(24, 126);
    slider.UI_Draw(green);
    for (int row = 8; row < 118; row += 9)
        EXPECT_EQ(green.Pixel(10, row), red.Pixel(10, row)) << row;
}

TEST_F(ColorPickerDrawTest, TheChipShowsTheNewColourAboveTheClampedInitialOneAndReportsPresses)
{
    ColorPickerChipView& chip = picker->GetChipView();
    // The picker was made with its chip hidden.
    chip.SetVisible(true);
    // Red 2 is out of range and must show as 255 in the chip's lower half.
    picker->SetInitColor({2, 0, 0, 1});
    picker->SetColor({0, 0, 1, 1});
    RasterDrawbot bot(200, 44);
    chip.UI_Draw(bot);
    EXPECT_EQ(bot.Pixel(10, 10), PickerOpaque(0, 0, 255));
    EXPECT_EQ(bot.Pixel(10, 30), PickerOpaque(255, 0, 0));
    EXPECT_EQ(bot.Pixel(0, 0), PickerFrameColour(false));

    changes = 0;
    // Row 32 less the 2 pixel frame is 30, which is past the middle of the 40 pixel chip.
    Mouse(chip, MouseEvent::kPress, 20, 32);
    EXPECT_EQ(picker->GetConstModel().chipCoords.y, 30);
    EXPECT_EQ(picker->GetColorRGB().blue, 0) << "the lower half restores the initial colour";
    EXPECT_EQ(changes, 1);
    // The colour is changed from outside while the model keeps the chip point (y = 30). The next
    // press there brings equal coordinates, so it counts as no change and green stays.
    picker->SetColor({0, 1, 0, 1});
    Mouse(chip, MouseEvent::kPress, 20, 32);
    EXPECT_EQ(picker->GetColorRGB().green, 1) << "the same point again reports no change";
    Mouse(chip, MouseEvent::kPress, 20, 8);
    EXPECT_EQ(picker->GetColorRGB().green, 1) << "the upper half does nothing";
    // A press has to be reported to the container, and a chip outside any picker has none.
    ColorPickerChipView lonely(20, 10);
    EXPECT_THROW(Mouse(lonely, MouseEvent::kPress, 1, 1), revozodod::Exception);
}

TEST_F(ColorPickerDrawTest, ASquareDragIsClampedToTheImageAndAClickPicksAtTheRelease)
{
    ColorPickerSquareView& square = picker->GetSquareView();
    // Press and release at the same point: the press starts the capture, and the release applies
    // the position once. The stored coordinates are those of the mouse less the frame, 30 - 2 and
    // 40 - 2.
    Mouse(square, MouseEvent::kPress, 30, 40);
    ASSERT_NE(Capture(), nullptr);
    Mouse(square, MouseEvent::kRelease, 30, 40);
    EXPECT_EQ(Capture(), nullptr);
    EXPECT_EQ(picker->GetConstModel().squareCoords.x, 28);
    EXPECT_EQ(picker->GetConstModel().squareCoords.y, 38);
    EXPECT_EQ(changes, 1) << "a click without motion applies once";

    changes = 0;
    Mouse(square, MouseEvent::kPress, 50, 50);
    // x = 500 is cut to 2 + 110 - 1 = 111, the last image column; less the frame this is 109, the
    // marker's full extent.
    Mouse(square, MouseEvent::kMove, 500, 50);
    EXPECT_EQ(Capture()->GetLastPosition().x, 111) << "frameOffset + width - 1";
    EXPECT_EQ(square.GetMarkerPosition().x, square.GetImageExtent());
    Mouse(square, MouseEvent::kMove, -20, -20);
    EXPECT_EQ(Capture()->GetLastPosition().x, 2);
    EXPECT_EQ(Capture()->GetLastPosition().y, 2);
    // The position is already clamped to (2, 2), so neither this move nor the release changes it.
    // The two changes counted are the first two moves; the press adds none.
    Mouse(square, MouseEvent::kMove, -20, -20);
    Mouse(square, MouseEvent::kRelease, -20, -20);
    EXPECT_EQ(changes, 2) << "repeated and released positions that did not move apply nothing";
}

TEST_F(ColorPickerDrawTest, ArrowKeysStepTheCapturedPositionByTheModifiers)
{
    ColorPickerSquareView& square = picker->GetSquareView();
    Mouse(square, MouseEvent::kPress, 50, 50);
    Mouse(square, MouseEvent::kMove, 50, 60);
    struct StepCase {
        int16_t key;
        uint8_t mods;
        float x, y;
    };
    // The rows depend on each other, since each step starts from the position the previous one
    // left. From (50, 60), Shift steps by 10, Command by 0.1 and no modifier by 1: x goes 60, 60,
    // 59, 59 and y goes 60, 60.1, 60.1, 50.1.
    const StepCase steps[] = {
        {nubraui::ui::kKeyRight, nubraui::ui::kModShift, 60, 60},
        {nubraui::ui::kKeyDown, nubraui::ui::kModCommand, 60, 60.1f},
        {nubraui::ui::kKeyLeft, 0, 59, 60.1f},
        {nubraui::ui::kKeyUp, nubraui::ui::kModShift, 59, 50.1f},
    };
    for (const StepCase& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(Key(s.key, s.mods));
        EXPECT_FLOAT_EQ(Capture()->GetLastPosition().x, s.x);
        EXPECT_FLOAT_EQ(Capture()->GetLastPosition().y, s.y);
        EXPECT_FLOAT_EQ(picker->GetConstModel().squareCoords.x, s.x - 2);
    }
    EXPECT_FALSE(Key(nubraui::ui::kKeyA)) << "other keys are left to others";
    // Ends the square's drag without cancelling it, so that the slider's press can start a capture
    // of its own.
    UI_NodeManager::Get()->EndInputCapture(false);

    ColorPickerSliderView& slider = picker->GetSliderView();
    Mouse(slider, MouseEvent::kPress, 10, 40);
    Mouse(slider, MouseEvent::kMove, 10, 50);
    // The slider moves vertically, so its capture leaves the horizontal arrows unused and the
    // position unchanged.
    EXPECT_FALSE(Key(nubraui::ui::kKeyLeft));
    EXPECT_FALSE(Key(nubraui::ui::kKeyRight));
    EXPECT_EQ(Capture()->GetLastPosition().y, 50);
    EXPECT_TRUE(Key(nubraui::ui::kKeyUp, nubraui::ui::kModShift));
    EXPECT_EQ(Capture()->GetLastPosition().y, 40);
    // The slider's offset is 8 and not 2: captured row 40 is row 32 of the bar.
    EXPECT_EQ(picker->GetConstModel().sliderCoords.y, 32);
}

TEST_F(ColorPickerDrawTest, CancellingAMovedDragRestoresTheMarkerAndTheColour)
{
    // In red mode the square changes green and blue while the slider changes red. The sum of green
    // and red checked below therefore moves in both passes.
    picker->SetMode(kPickerRed);
    picker->SetColor({0.4f, 0.6f, 0.2f, 1});
    for (bool slider : {false, true}) {
        SCOPED_TRACE(slider ? "slider" : "square");
        // The two views have different types, so one branch is cast to the common base to give the
        // conditional expression a single type.
        nubraui::ui::UI_SubView& view = slider ? static_cast<nubraui::ui::UI_SubView&>(picker->GetSliderView())
                                               : picker->GetSquareView();
        // Both markers and the colour are recorded whichever view is dragged, because a cancel has
        // to bring back the whole state. The second pass starts from what the first one restored.
        const PointF marker = picker->GetSquareView().GetMarkerPosition();
        const float bar = picker->GetSliderView().GetMarkerPosition();
        const ColorRGBA before = picker->GetColorRGB();
        Mouse(view, MouseEvent::kPress, 20, 20);
        Mouse(view, MouseEvent::kMove, 70, 90);
        EXPECT_NE(picker->GetColorRGB().green + picker->GetColorRGB().red, before.green + before.red);
        EXPECT_TRUE(Key(nubraui::ui::kKeyEscape));
        EXPECT_EQ(Capture(), nullptr);
        EXPECT_NEAR(picker->GetSquareView().GetMarkerPosition().x, marker.x, 1e-3);
        EXPECT_NEAR(picker->GetSquareView().GetMarkerPosition().y, marker.y, 1e-3);
        EXPECT_NEAR(picker->GetSliderView().GetMarkerPosition(), bar, 1e-3);
        EXPECT_NEAR(picker->GetColorRGB().red, before.red, 1e-5);
        EXPECT_NEAR(picker->GetColorRGB().green, before.green, 1e-5);
        EXPECT_NEAR(picker->GetColorRGB().blue, before.blue, 1e-5);
        // The cast down is valid because both views of the loop derive from ColorPickerViewBase.
        EXPECT_FALSE(static_cast<ColorPickerViewBase&>(view).IsChangePending());
    }
    // Cancelled before any motion: nothing happens.
    changes = 0;
    Mouse(picker->GetSquareView(), MouseEvent::kPress, 20, 20);
    // No position was applied after the press, so the cancel has nothing to restore and must not
    // call back.
    UI_NodeManager::Get()->EndInputCapture(true);
    EXPECT_EQ(changes, 0);
}

TEST_F(ColorPickerDrawTest, OnlyAPrimaryPressOnTheViewItselfStartsACapture)
{
    ColorPickerSquareView& square = picker->GetSquareView();
    Mouse(square, MouseEvent::kPress, 30, 30, 2);
    EXPECT_EQ(Capture(), nullptr);
    // The event is aimed at another view, so the square has to leave it alone although the button
    // and the point would fit.
    EXPECT_FALSE(square.UI_DoMouseEvent(&picker->GetSliderView(), MouseEvent(MouseEvent::kPress, 1, 1, {30, 30}, 0)));
    EXPECT_EQ(Capture(), nullptr);
    Mouse(picker->GetSliderView(), MouseEvent::kPress, 10, 30);
    ASSERT_NE(Capture(), nullptr);
    EXPECT_EQ(&dynamic_cast<ColorPickerSliderCapture&>(*Capture()).GetColorPickerSliderView(),
              &picker->GetSliderView());
    // A square capture can be built on a slider view; the mismatch is raised when the typed view
    // is asked for.
    ColorPickerSquareCapture wrong(&picker->GetSliderView(), MouseEvent(MouseEvent::kPress, 1, 1, {0, 0}, 0));
    EXPECT_THROW(wrong.GetColorPickerSquareView(), revozodod::Exception);
}

TEST_F(ColorPickerDrawTest, TheSquareAsksForCursor21OverItsImageOnly)
{
    ColorPickerSquareView& square = picker->GetSquareView();
    auto& cursors = nubraui::ui::GetAppResourceManager();
    // The resource manager is shared, so the cursor is set to 0 before each check. A 21 read
    // afterwards can then come from the call under test alone.
    cursors.SetStandardCursor(0);
    EXPECT_FALSE(square.UI_DoCursor(&square, {1, 50}, 0));
    EXPECT_FALSE(square.UI_DoCursor(&square, {112, 50}, 0));
    // The image covers 2 to 111 in both directions, so its bottom left corner still counts, while
    // columns 1 and 112 belong to the frame.
    EXPECT_TRUE(square.UI_DoCursor(&square, {2, 111}, 0));
    EXPECT_EQ(cursors.GetShown().id, 21u);
    cursors.SetStandardCursor(0);
    square.SetEnabled(false);
    EXPECT_FALSE(square.UI_DoCursor(&square, {50, 50}, 0));
    square.SetEnabled(true);
    Mouse(square, MouseEvent::kPress, 30, 30);
    EXPECT_TRUE(Capture()->DoCursor({500, 500}, 0)) << "the capture keeps the cursor outside the image";
    EXPECT_EQ(cursors.GetShown().id, 21u);
    cursors.SetStandardCursor(0);
}

} // namespace
