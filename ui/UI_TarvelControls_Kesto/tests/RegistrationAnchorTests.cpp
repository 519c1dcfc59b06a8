// The registration point control (nine squares, value, hover and press)
// and the anchor mode button group (layout, grid lines, clicks).
#include "ui/UI_TarvelControls_Kesto/AnchorModeButtonGroup.h"
#include "ui/UI_TarvelControls_Kesto/RegistrationControl.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using testing::DrawCall;
using testing::RecordingDrawbot;
namespace ui = nubraui::ui;

// Feeds values and synthetic mouse events to the two controls and checks the results through their
// getters, their change messages and the draw calls kept by a RecordingDrawbot. In the
// registration tests the fixture's listener collects message kinds, while DrawnSquares draws the
// control and BlackCells turns the fills into cell numbers. Cells count from 1 and values from 0,
// so value 4 is drawn as cell 5, and -1 stands for no point. The anchor tests work on a whole
// button group, whose positions run from 0 to 8, row by row.
struct Squares {
    std::vector<DrawCall> fills;
    std::vector<DrawCall> frames;   // the outline first, then one per square
};

// Draws into a fresh recorder on every call, so the lists show the control's state at that moment
// and hold nothing from an earlier draw.
Squares DrawnSquares(UI_RegistrationControl_Kesto& control)
{
    RecordingDrawbot drawbot;
    control.UI_Draw(drawbot);
    return {drawbot.Of(DrawCall::kFill), drawbot.Of(DrawCall::kRect)};
}

// The squares drawn black (their cell numbers, 1 to 9).
std::vector<int> BlackCells(const Squares& squares)
{
    std::vector<int> black;
    // Relies on the fills coming in cell order with nothing filled before them: fill 0 is cell 1
    // and fill 8 is cell 9. Looking at red alone is enough to tell black from white.
    for (size_t i = 0; i < squares.fills.size(); ++i) {
        if (squares.fills[i].color.red == 0)
            black.push_back(static_cast<int>(i) + 1);
    }
    return black;
}

class RegistrationControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    }
    // Sends the event with the control itself as the target and returns whether it was handled.
    // Actions 1, 2 and 3 are used as press, release and move; a move passes 0 where the others
    // pass 1.
    bool Mouse(int action, float x, float y)
    {
        return control.UI_DoMouseEvent(&control, ui::MouseEvent(action, action == 3 ? 0 : 1, 1, {x, y}, 0));
    }
    UI_RegistrationControl_Kesto control;
    // Message kinds in the order they arrived: 1 for the continue sent by a move, 2 for the finish
    // sent by a press.
    std::vector<int> kinds;
};

TEST_F(RegistrationControlTest, ANewControlHasNoPointAndNineWhiteSquares)
{
    EXPECT_EQ(control.GetValue(), -1);
    const Squares squares = DrawnSquares(control);
    // An assertion that stops the test, because the fifth fill is read by index below.
    ASSERT_EQ(squares.fills.size(), 9u);
    EXPECT_TRUE(BlackCells(squares).empty());
    ASSERT_EQ(squares.frames.size(), 10u);
    const auto outline = squares.frames[0].rect;
    // Comparing the four edges as one vector shows them all when one is wrong. The outline is 16
    // on a side, from 4 to 20.
    EXPECT_EQ((std::vector<float>{outline.left, outline.top, outline.right, outline.bottom}),
              (std::vector<float>{4, 4, 20, 20}));
    // Cell 5 (the centre) is the square (10, 10, 4, 4).
    const DrawCall centre = squares.fills[4];
    // The fill is recorded as a rectangle plus a translation, so its place is the sum of both. The
    // width needs no translation, as it cancels out.
    EXPECT_FLOAT_EQ(centre.rect.left + centre.tx, 10);
    EXPECT_FLOAT_EQ(centre.rect.top + centre.ty, 10);
    EXPECT_FLOAT_EQ(centre.rect.right - centre.rect.left, 4);
}

TEST_F(RegistrationControlTest, SetValueStoresMinusOneToEightAndIgnoresTheRest)
{
    struct Step {
        int set;
        int value;
        std::vector<int> black;
    };
    // The steps share one control and their order matters: 9 and -2 must leave the 4 set before
    // them. The closing -1 is accepted and clears the black square again.
    const Step steps[] = {{4, 4, {5}}, {9, 4, {5}}, {-2, 4, {5}}, {0, 0, {1}}, {8, 8, {9}}, {-1, -1, {}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        control.SetValue(s.set);
        EXPECT_EQ(control.GetValue(), s.value);
        EXPECT_EQ(BlackCells(DrawnSquares(control)), s.black);
    }
    EXPECT_TRUE(kinds.empty()) << "SetValue sends nothing";
}

TEST_F(RegistrationControlTest, MovesReportAContinueEachAndGreyTheHoveredBorder)
{
    // The point lies above the outline, which starts at 4, and still hits cell 3 at the top right.
    // A move returns false even though it sends a message.
    EXPECT_FALSE(Mouse(3, 19, 3));
    EXPECT_FALSE(Mouse(3, 20, 4));   // the same cell
    EXPECT_EQ(kinds, (std::vector<int>{1, 1}));
    EXPECT_EQ(control.GetGrid()->GetHoverCell(), 3);
    const Squares squares = DrawnSquares(control);
    // Starts at 1 to skip the outline, which makes the index in frames equal to the cell number:
    // the hovered cell 3 is frames[3].
    for (size_t i = 1; i < squares.frames.size(); ++i)
        EXPECT_FLOAT_EQ(squares.frames[i].color.red, i == 3 ? 0.5f : 0.0f) << "square " << i;
    EXPECT_EQ(control.GetValue(), -1) << "moving selects nothing";
}

TEST_F(RegistrationControlTest, APressOnACellSelectsItAndFinishesAPressElsewhereKeepsThePoint)
{
    // A point is set first so that a press outside can be seen to keep it, not merely to select
    // nothing.
    control.SetValue(2);
    EXPECT_FALSE(Mouse(1, 30, 30));   // outside every cell
    EXPECT_EQ(control.GetValue(), 2);
    EXPECT_TRUE(kinds.empty());
    EXPECT_FALSE(Mouse(1, 2, 18));    // bottom left
    EXPECT_EQ(control.GetValue(), 6);
    // One message in all: the press outside sent none, and the press on the bottom left cell sent
    // a single finish.
    EXPECT_EQ(kinds, (std::vector<int>{2}));
    // The release takes the cell under the pointer, not the one pressed, so the value goes from 6
    // to 4. It also ends the hover, which goes back to -1.
    EXPECT_FALSE(Mouse(2, 12, 12));   // released over the centre
    EXPECT_EQ(control.GetValue(), 4);
    EXPECT_EQ(control.GetGrid()->GetHoverCell(), -1);
}

TEST_F(RegistrationControlTest, ADisabledControlDrawsAtHalfAlphaWithCrispLines)
{
    control.SetEnabled(false);
    RecordingDrawbot drawbot;
    control.UI_Draw(drawbot);
    for (const DrawCall& call : drawbot.calls)
        EXPECT_FLOAT_EQ(call.color.alpha, 0.5f);
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE(drawbot.antialiasCalls.empty());
    for (bool on : drawbot.antialiasCalls)
        EXPECT_FALSE(on);
}

TEST(AnchorModeButtonGroupTest, ButtonsSitAtOneTwentySixAndFiftyOneWhateverTheRectangle)
{
    AnchorModeButtonGroup group;
    EXPECT_EQ(group.GetNodeID(), "AnchorModeButtonGroup");
    // The rectangles differ in origin and size, one being empty, yet the same button frames are
    // expected each time: the group keeps its own fixed layout.
    for (nubraui::controls::RectF rect : {nubraui::controls::RectF{0, 0, 80, 80}, {5, 7, 300, 20}, {0, 0, 0, 0}}) {
        group.UI_SetLocalRectF(rect);
        for (int i = 0; i < 9; ++i) {
            const auto f = group.GetButtons()[static_cast<size_t>(i)]->GetFrame();
            // The remainder gives the column and the quotient the row, so button 5 sits at x = 51,
            // y = 26. Buttons are 28 wide at a spacing of 25, so neighbours overlap by 3.
            EXPECT_FLOAT_EQ(f.x, 1 + 25 * (i % 3)) << i;
            EXPECT_FLOAT_EQ(f.y, 1 + 25 * (i / 3)) << i;
            EXPECT_FLOAT_EQ(f.width, 28);
        }
    }
    RecordingDrawbot drawbot;
    group.UI_Draw(drawbot);
    std::vector<DrawCall> lines = drawbot.Of(DrawCall::kLine);
    ASSERT_EQ(lines.size(), 8u);
    // Lines lie 1.5 inside the start of each column or row (1 + 1.5 = 2.5, 26 + 1.5 = 27.5), with
    // a last one 25 further on at 77.5. They are drawn here after the empty rectangle was set, so
    // they don't depend on it either.
    const float at[] = {2.5f, 27.5f, 52.5f, 77.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(lines[static_cast<size_t>(i)].rect.top, at[i]);        // horizontal
        EXPECT_FLOAT_EQ(lines[static_cast<size_t>(i)].rect.left, 2.5f);
        EXPECT_FLOAT_EQ(lines[static_cast<size_t>(i)].rect.right, 77.5f);
        EXPECT_FLOAT_EQ(lines[static_cast<size_t>(i + 4)].rect.left, at[i]);   // vertical
        EXPECT_FLOAT_EQ(lines[static_cast<size_t>(i + 4)].rect.bottom, 77.5f);
        EXPECT_FLOAT_EQ(lines[static_cast<size_t>(i)].width, 0.5f);
    }
}

TEST(AnchorModeButtonGroupTest, OneHandlerHearsEveryButtonAndFindsItsPosition)
{
    AnchorModeButtonGroup group;
    // A second group with the same layout shows that the lookup goes by the button itself: its
    // button 4 is not found in the first group.
    AnchorModeButtonGroup other;
    EXPECT_EQ(group.FindClickedButtonPos(group.GetButtons()[4]), 4);
    EXPECT_EQ(group.FindClickedButtonPos(other.GetButtons()[4]), -1);
    EXPECT_EQ(group.FindClickedButtonPos(std::shared_ptr<UI_PictureButton_Kesto>()), -1);

    std::vector<int> clicked;
    group.NotifyWhenButtonClick(std::make_shared<std::function<void(nubraui::controls::UI_ControlChangedMessage*)>>(
        [&](nubraui::controls::UI_ControlChangedMessage* m) {
            // The message carries the button that was clicked, which is how one handler can tell
            // nine buttons apart.
            clicked.push_back(group.FindClickedButtonPos(m->control));
        }));
    // A click in the middle of each cell of the grid.
    for (int i = 0; i < 9; ++i) {
        // Button 5 gives (64, 39). These points also stay clear of the strips where neighbouring
        // buttons overlap, such as 26 to 29, so one button alone can be hit.
        const ui::PointF p{14.0f + 25 * static_cast<float>(i % 3), 14.0f + 25 * static_cast<float>(i / 3)};
        group.UI_DoMouseEvent(&group, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, p, 0));
        group.UI_DoMouseEvent(&group, ui::MouseEvent(ui::MouseEvent::kRelease, 1, 1, p, 0));
    }
    EXPECT_EQ(clicked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    // A press on one button released over another presses neither, and
    // leaves neither drawn pressed; moving off a button clears its hover.
    clicked.clear();
    // Pressed on button 0 and released on button 8.
    group.UI_DoMouseEvent(&group, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {14, 14}, 0));
    group.UI_DoMouseEvent(&group, ui::MouseEvent(ui::MouseEvent::kRelease, 1, 1, {64, 64}, 0));
    EXPECT_TRUE(clicked.empty());
    group.UI_DoMouseEvent(&group, ui::MouseEvent(ui::MouseEvent::kMove, 0, 0, {14, 14}, 0));
    EXPECT_NE(group.GetButtons()[0]->GetStateFlags() & nubraui::controls::kStateMouseOver, 0u);
    group.UI_DoMouseEvent(&group, ui::MouseEvent(ui::MouseEvent::kMove, 0, 0, {64, 64}, 0));
    EXPECT_EQ(group.GetButtons()[0]->GetStateFlags() & nubraui::controls::kStateMouseOver, 0u);
    EXPECT_NE(group.GetButtons()[8]->GetStateFlags() & nubraui::controls::kStateMouseOver, 0u);
    RecordingDrawbot drawbot;
    group.UI_Draw(drawbot);
    EXPECT_TRUE(drawbot.Of(DrawCall::kFill).size() == 1u) << "only the hovered button is shaded";
}

TEST(AnchorModeButtonGroupTest, SetButtonImageShowsTheImageDownAndIgnoresOtherPositions)
{
    AnchorModeButtonGroup group;
    // The second argument sets the down state, 1 for down and 0 for up, independently of the image
    // name, which is the same in both calls.
    group.SetButtonImage(4, 1, "AnchorCenter", kestopro::kIconSm);
    EXPECT_EQ(group.GetButtons()[4]->GetImageBaseName(), "AnchorCenter");
    EXPECT_TRUE(group.GetButtons()[4]->IsDown());
    group.SetButtonImage(4, 0, "AnchorCenter", kestopro::kIconSm);
    EXPECT_FALSE(group.GetButtons()[4]->IsDown());
    // Just outside the valid range 0 to 8 on both sides, and far beyond it. All nine buttons are
    // looked at after each call, so a write to a wrong button would show.
    for (int pos : {-1, 9, 1000}) {
        group.SetButtonImage(pos, 1, "Bad", kestopro::kIconSm);
        for (const auto& button : group.GetButtons())
            EXPECT_NE(button->GetImageBaseName(), "Bad");
    }
}

} // namespace
} // namespace tarvel
