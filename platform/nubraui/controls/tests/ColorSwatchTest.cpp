// The toolkit's colour swatch button and its shared popup, headless: the
// default swatch set, the grid's hit testing, placement under (or above)
// the button, previews and commits.
#include "nubraui/controls/ColorSwatch.h"

#include "nubraui/drawbot/RasterDrawbot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace nubraui::controls;
using nubraui::drawbot::ColorRGBA;
using nubraui::ui::MouseEvent;

// Formats a colour as six upper-case hex digits, rounding each part: 0.5 × 255 = 127.5 becomes
// 128, or 80. Parts must lie between 0 and 1 to fit two digits each.
std::string SwatchHex(const ColorRGBA& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", static_cast<int>(std::lround(c.red * 255)),
                  static_cast<int>(std::lround(c.green * 255)), static_cast<int>(std::lround(c.blue * 255)));
    return text;
}

// A button at (100, 100) in a 1400 by 900 host, with a count of its change messages. The popup and
// the swatch callback are shared by all tests, so SetUp installs the callback and TearDown closes
// the one and removes the other.
class ColorSwatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ColorPickerSwatchView::InstallSwatchListCallback(
            std::make_shared<std::function<void(std::vector<ColorRGBA>&)>>([](std::vector<ColorRGBA>& colors) {
                // Three bytes make one opaque colour, so the set's 252 colours take 756 bytes.
                for (size_t i = 0; i < defaultSwatchSet.size(); i += 3)
                    colors.push_back({defaultSwatchSet[i] / 255.0f, defaultSwatchSet[i + 1] / 255.0f,
                                      defaultSwatchSet[i + 2] / 255.0f, 1});
            }));
        host = std::make_shared<UI_View>();
        host->SetFrame({0, 0, 1400, 900});
        button = std::make_shared<UI_ColorSwatchButton>(UI_ColorSwatchButton::kShowNone);
        button->SetFrame({100, 100, 30, 20});
        host->AppendChild(button);
        button->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ++messages; });
    }
    void TearDown() override
    {
        // The popup outlives the fixture's button, so it is closed before the next test starts.
        ColorSwatchPopup::Shared().Hide();
        ColorPickerSwatchView::InstallSwatchListCallback(nullptr);
    }
    void Open(const std::shared_ptr<UI_ColorSwatchButton>& b)
    {
        // The point is in the button's own coordinates. A failed ASSERT here leaves only this
        // helper, and the calling test goes on.
        ASSERT_TRUE(b->UI_DoMouseEvent(b.get(), MouseEvent(MouseEvent::kPress, 1, 1, {5, 5}, 0)));
    }
    // Sends a mouse event to the middle of one swatch. Cells are 14 apart after a border of 1, so
    // index 129 (row 6, column 3) is hit at (49, 91).
    static void SwatchMouse(int action, int index)
    {
        // The centre of swatch `index` of the 21-column grid.
        const PointF p{1 + static_cast<float>(index % 21) * 14 + 6, 1 + static_cast<float>(index / 21) * 14 + 6};
        ColorPickerSwatchView& grid = ColorSwatchPopup::Shared().GetSwatchView();
        grid.UI_DoMouseEvent(&grid, MouseEvent(action, action == MouseEvent::kMove ? 0 : 1, 1, p, 0));
    }
    static std::string FieldText()
    {
        // Copying unit by unit is enough because the expected texts are plain ASCII.
        const std::u16string t = ColorSwatchPopup::Shared().GetColorField().GetText();
        return std::string(t.begin(), t.end());
    }

    std::shared_ptr<UI_View> host;
    std::shared_ptr<UI_ColorSwatchButton> button;
    int messages = 0;
};

TEST_F(ColorSwatchTest, TheDefaultSetHoldsGreysPrimariesAndTheWebColoursInRowsOf21)
{
    // Reads a swatch straight from the byte table by row and column: row 11, column 20 is swatch
    // 251, whose bytes start at 753.
    auto at = [](int row, int column) {
        const size_t i = static_cast<size_t>(row * 21 + column) * 3;
        char text[8];
        std::snprintf(text, sizeof text, "%02X%02X%02X", defaultSwatchSet[i], defaultSwatchSet[i + 1],
                      defaultSwatchSet[i + 2]);
        return std::string(text);
    };
    EXPECT_EQ(at(0, 4), "003300");
    EXPECT_EQ(at(0, 20), "66FF00");
    const char* row6[] = {"000000", "FF0000", "000000", "990000"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(at(6, c), row6[c]);
    EXPECT_EQ(at(5, 1), "FFFFFF");
    EXPECT_EQ(at(11, 1), "FF00FF");
    EXPECT_EQ(at(11, 20), "FFFFFF");
    // Twelve rows of 21; this separate view gets its colours through the callback that SetUp
    // installed.
    EXPECT_EQ(ColorPickerSwatchView().Colors().size(), 252u);
}

TEST_F(ColorSwatchTest, SetColorClampsAndTheWebTextIsUpperCaseHex)
{
    button->SetColor({1.5f, -0.2f, 0.5f, 2});
    EXPECT_EQ(button->GetColor().red, 1);
    EXPECT_EQ(button->GetColor().green, 0);
    EXPECT_EQ(button->GetColor().blue, 0.5f);
    EXPECT_EQ(button->GetColor().alpha, 1);
    ColorSwatchPopup& popup = ColorSwatchPopup::Shared();
    popup.SetInitialColor({1, 0.5f, 0, 1});
    // The half green rounds up to 80, and an alpha of 1 shows as 100.
    EXPECT_EQ(FieldText(), "#FF8000");
    EXPECT_EQ(popup.GetAlphaField().GetNumber(), 100);
}

TEST_F(ColorSwatchTest, TheGridOf252ColoursOpensUnderTheButtonAndAboveItWhenThereIsNoRoom)
{
    Open(button);
    ColorSwatchPopup& popup = ColorSwatchPopup::Shared();
    EXPECT_TRUE(popup.IsShown());
    EXPECT_EQ(popup.GetSwatchView().Colors().size(), 252u);
    RectF placed = popup.UI_GetGlobalStructureRect();
    EXPECT_EQ(placed.x, 100);
    // The popup's top is the button's bottom edge, 100 + 20, and their left edges line up.
    EXPECT_EQ(placed.y, 120);
    EXPECT_EQ(placed.width, 303);
    EXPECT_EQ(placed.height, 198);
    EXPECT_TRUE(popup.GetNoneButton().IsVisible());
    EXPECT_EQ(popup.GetAlphaField().GetFrame().x, 303 - 84);
    EXPECT_EQ(popup.GetSwatchView().PointToIndex({1 + 20 * 14 + 6, 1 + 11 * 14 + 6}), 251);
    // The point lies in row 0, where simply counting on would give 21, the first swatch of the
    // next row. The answer is 252 instead, the number of colours and so no valid index.
    EXPECT_EQ(popup.GetSwatchView().PointToIndex({1 + 21 * 14 + 6, 7}), 252) << "past the last column";

    popup.Hide();
    // Below the button the popup would reach 820 + 198 = 1018, past the host's 900, so it must end
    // at the button's top instead.
    button->SetFrame({100, 800, 30, 20});
    Open(button);
    placed = popup.UI_GetGlobalStructureRect();
    EXPECT_EQ(placed.y, 800 - 198) << "above the button";
    popup.Hide();
    // On a monitor 300 high neither side has room for 198: there are 150 above and 130 below. The
    // popup then stays below, from 170 to 300.
    SetMonitorRectSource([](const RectF&) { return RectF{0, 0, 1400, 300}; });
    button->SetFrame({100, 150, 30, 20});
    Open(button);
    placed = popup.UI_GetGlobalStructureRect();
    // The source is not tied to the fixture, so the test has to reset it itself.
    SetMonitorRectSource(nullptr);
    EXPECT_EQ(placed.y, 170);
    EXPECT_EQ(placed.height, 130) << "cut at the monitor's bottom";
}

TEST_F(ColorSwatchTest, HoveringPreviewsAndAClickCommitsOnlyAnotherColour)
{
    button->SetColor({1, 0, 0, 1}); // FF0000 is swatch 6 x 21 + 1
    Open(button);
    ColorSwatchPopup& popup = ColorSwatchPopup::Shared();
    // Swatch 4 is 003300. Hovering changes the popup's text, but the button keeps its red and
    // sends nothing.
    SwatchMouse(MouseEvent::kMove, 4);
    EXPECT_EQ(FieldText(), "#003300");
    EXPECT_EQ(messages, 0) << "live steps stay in the popup";
    EXPECT_EQ(button->GetColor().red, 1);
    SwatchMouse(MouseEvent::kPress, 6 * 21 + 1);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(messages, 0) << "the initial colour closes silently";

    Open(button);
    SwatchMouse(MouseEvent::kMove, 6 * 21 + 3);
    // Swatch 129 is 990000, which differs from the button's red, so this click sends the one
    // message.
    SwatchMouse(MouseEvent::kPress, 6 * 21 + 3);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(SwatchHex(button->GetColor()), "990000");
}

TEST_F(ColorSwatchTest, TheHexFieldReadsLiveTextUnpaddedAndCommitsPaddedAndCut)
{
    // Each row types a text, commits it or not, and names the colour the popup must then hold. A
    // live F already counts as 00000F, and a commit of seven digits keeps the first six.
    ColorSwatchPopup& popup = ColorSwatchPopup::Shared();
    const struct {
        const char16_t* typed;
        bool commit;
        const char* shows;
    } cases[] = {
        {u"F", false, "#00000F"},
        {u"#zz", false, "#FF8000"}, // no value yet: the preview stays
        {u"ff", true, "#0000FF"},
        {u"1234567", true, "#123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FieldText());
        Open(button);
        // Every round starts from FF8000, so text without a value has a known colour to leave in
        // place.
        popup.SetInitialColor({1, 0.5f, 0, 1});
        popup.GetColorField().UI_UserEditedText(c.typed);
        if (c.commit)
            popup.GetColorField().UI_UserCommitted();
        EXPECT_EQ("#" + SwatchHex(popup.GetCurrentColor()), c.shows);
        if (c.commit) {
            EXPECT_EQ(FieldText(), c.shows);
        }
        EXPECT_EQ(popup.IsShown(), !c.commit);
    }
    // The last committed row must also have reached the button.
    EXPECT_EQ(SwatchHex(button->GetColor()), "123456");
}

TEST_F(ColorSwatchTest, TheAlphaFieldCommitsOnlyAChangedAlpha)
{
    Open(button);
    ColorSwatchPopup& popup = ColorSwatchPopup::Shared();
    UI_HotTextNumber& alpha = popup.GetAlphaField();
    alpha.BeginInPlaceEdit();
    // 100 equals the alpha the popup opened with, so nothing is committed; 50 differs, closes the
    // popup and reaches the button as 0.5.
    alpha.UI_UserCommittedText(u"100");
    EXPECT_TRUE(popup.IsShown()) << "the initial alpha leaves it open";
    alpha.BeginInPlaceEdit();
    alpha.UI_UserCommittedText(u"50");
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(button->GetColor().alpha, 0.5f);
    EXPECT_EQ(messages, 1);
}

TEST_F(ColorSwatchTest, DisplayOnlyOrDisabledButtonsIgnoreClicksAndAGoneButtonIsNotCalled)
{
    auto display = std::make_shared<UI_ColorSwatchButton>(UI_ColorSwatchButton::kDisplayOnly);
    EXPECT_FALSE(display->UI_DoMouseEvent(display.get(), MouseEvent(MouseEvent::kPress, 1, 1, {1, 1}, 0)));
    button->SetEnabled(false);
    EXPECT_FALSE(button->UI_DoMouseEvent(button.get(), MouseEvent(MouseEvent::kPress, 1, 1, {1, 1}, 0)));
    button->SetEnabled(true);
    // The button is enabled again here, so it is the press of mouse button 2 that gets refused.
    EXPECT_FALSE(button->UI_DoMouseEvent(button.get(), MouseEvent(MouseEvent::kPress, 2, 1, {1, 1}, 0)));

    auto gone = std::make_shared<UI_ColorSwatchButton>(0);
    Open(gone);
    // This button was never added to the host, so the test drops its own last reference while the
    // popup is open. The click must still close the popup.
    gone.reset();
    SwatchMouse(MouseEvent::kPress, 10); // commits to nobody
    EXPECT_FALSE(ColorSwatchPopup::Shared().IsShown());
}

TEST_F(ColorSwatchTest, ATranslucentColourDrawsOverAGreyGridAndTheMarksReplaceTheColour)
{
    auto swatch = std::make_shared<UI_ColorSwatchButton>(0);
    swatch->SetFrame({0, 0, 30, 20});
    swatch->SetColor({1, 0, 0, 0.5f});
    nubraui::drawbot::RasterDrawbot translucent(30, 20, 0xFFFFFFFFu);
    swatch->UI_Draw(translucent);
    // Red at half over the grey line, and over white.
    EXPECT_GT(translucent.CountPixels(0xFFDF5F5Fu), 10);
    // Half red over white leaves green and blue at 127, or 7F. Over a grey of about 191 the parts
    // become 223 and 95, which is DF5F5F.
    EXPECT_GT(translucent.CountPixels(0xFFFF7F7Fu), 100);
    swatch->mNoColor = true;
    nubraui::drawbot::RasterDrawbot none(30, 20);
    swatch->UI_Draw(none);
    // The swatch's own colour is still half transparent, so the solid red counted here is the
    // mark's.
    EXPECT_GT(none.CountPixels(0xFFFF0000u), 10) << "the red diagonal";
}

} // namespace
