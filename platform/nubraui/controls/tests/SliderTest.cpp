// The slider: a drag reports start, change and end, Escape or the focus
// leaving gives it up and
// puts the value back, values stay within the range, and a disabled slider
// ignores the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nubraui/controls/Slider.h"
#include "nubraui/ui/Input.h"

namespace {

using nubraui::controls::UI_Slider;
using nubraui::controls::UI_SliderChangedMessage;
using nubraui::ui::MouseEvent;

// Each message adds one entry to both vectors, so phases[i] and values[i] describe the same
// message. The handler holds a pointer to the scene, so a scene must not be copied or moved once
// built.
struct SliderScene {
    SliderScene()
    {
        slider.SetFrame({0, 0, 108, 16});
        slider.SetRange(0, 100);
        slider.NotifyWhenChangedInteractively([this](const UI_SliderChangedMessage& m) {
            phases.push_back(m.GetChangeMessage());
            values.push_back(m.control->GetSliderValue());
        });
    }
    // Only x matters to these tests; y stays at 8, halfway down the 16 high frame.
    void Mouse(int action, float x) { slider.UI_DoMouseEvent(nullptr, MouseEvent(action, 1, 1, {x, 8}, 0)); }
    UI_Slider slider;
    std::vector<int> phases;
    std::vector<double> values;
};

TEST(UISlider, ADragReportsItsPhasesAndEscapePutsTheValueBack)
{
    SliderScene s;
    // Setting the value from code sends no message: the first entry recorded below is the start of
    // the drag, still at 10.
    s.slider.SetSliderValue(10);
    // The track runs from 4 to 104: x 54 is the middle.
    s.Mouse(MouseEvent::kPress, 54);
    // 75 of the track's 100 units lie left of x 79, so the value becomes 75.
    s.Mouse(MouseEvent::kMove, 79);
    s.Mouse(MouseEvent::kMove, 79);   // no change: nothing sent
    // The release moves the value to its own position first, so it sends a change to 100 and then
    // the end, also at 100.
    s.Mouse(MouseEvent::kRelease, 104);
    EXPECT_EQ(s.phases, (std::vector<int>{0, 1, 1, 1, 2}));
    EXPECT_EQ(s.values, (std::vector<double>{10, 50, 75, 100, 100}));
    EXPECT_FALSE(s.slider.IsDragging());

    // Only the phases start afresh; values keeps growing and is not compared again.
    s.phases.clear();
    s.Mouse(MouseEvent::kPress, 4);
    EXPECT_EQ(s.slider.GetSliderValue(), 0);
    const nubraui::ui::KeyboardEvent escape(nubraui::ui::KeyboardEvent::kPress, 0, nubraui::ui::kKeyEscape, false);
    EXPECT_TRUE(s.slider.UI_DoKeyboardEvent(nullptr, escape));
    EXPECT_EQ(s.slider.GetSliderValue(), 100) << "back to the start of the drag";
    // Start, change to 0, cancel: putting 100 back is reported by the 3 alone, with no further
    // change message.
    EXPECT_EQ(s.phases, (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(s.slider.UI_DoKeyboardEvent(nullptr, escape)) << "no drag to give up";
    s.Mouse(MouseEvent::kRelease, 50);
    EXPECT_EQ(s.phases.back(), 3) << "the release after a cancel sends nothing";
}

TEST(UISlider, TheFocusLeavingMidDragGivesItUpLikeEscape)
{
    SliderScene s;
    UI_Slider other;
    other.SetFrame({0, 20, 108, 16});
    s.slider.SetSliderValue(10);
    s.Mouse(MouseEvent::kPress, 54);
    // The press itself must have taken the focus, or the step below would have none to take away.
    ASSERT_TRUE(s.slider.UI_HasKeyboardFocus());
    s.Mouse(MouseEvent::kMove, 79);
    other.UI_GainKeyboardFocus(2);
    EXPECT_FALSE(s.slider.IsDragging());
    EXPECT_EQ(s.slider.GetSliderValue(), 10);
    // Start, change to 50, change to 75, cancel. The value returns to 10, which it had before the
    // press, not to the 50 the press set.
    EXPECT_EQ(s.phases, (std::vector<int>{0, 1, 1, 3}));
    // The release that follows reports nothing; focus lost outside a drag
    // neither.
    s.Mouse(MouseEvent::kRelease, 79);
    s.slider.UI_GainKeyboardFocus(2);
    s.slider.UI_LoseKeyboardFocus();
    EXPECT_EQ(s.phases.size(), 4u);
}

TEST(UISlider, ValuesStayInTheRangeAndADisabledSliderIgnoresTheMouse)
{
    SliderScene s;
    // NaN fails both comparisons below, so the checks also prove that it is never kept as the
    // value.
    for (double v : {-5.0, 150.0, std::nan("")}) {
        s.slider.SetSliderValue(v);
        EXPECT_GE(s.slider.GetSliderValue(), 0);
        EXPECT_LE(s.slider.GetSliderValue(), 100);
    }
    s.slider.SetRange(10, 5);   // refused
    EXPECT_EQ(s.slider.GetMaximum(), 100);
    s.slider.SetValueUnknown();
    EXPECT_TRUE(s.slider.IsValueUnknown());
    s.slider.SetSliderValue(20);
    EXPECT_FALSE(s.slider.IsValueUnknown());
    s.slider.SetEnabled(false);
    s.Mouse(MouseEvent::kPress, 54);
    // This also shows that none of the calls above, which set values and the range from code,
    // reached the interactive handler.
    EXPECT_TRUE(s.phases.empty());
    EXPECT_FALSE(s.slider.IsDragging());
}

} // namespace

TEST(UIPopupSlider, APressOpensTheSliderWhoseDragReportsAndWhoseEndClosesIt)
{
    using nubraui::controls::UI_PopupSlider;
    std::vector<std::pair<UI_PopupSlider*, bool>> shown;
    // The presenter belongs to the class, not to one popup, and refers to a local vector; it has
    // to be replaced before this test returns, as the last line does.
    UI_PopupSlider::SetPresenter([&](UI_PopupSlider& popup, bool open) { shown.emplace_back(&popup, open); });
    // 108 is the width of the slider that opens; the closed control is only 16 wide.
    UI_PopupSlider popup(108, 16);
    EXPECT_EQ(popup.GetFrame().width, 16);
    EXPECT_EQ(popup.GetSliderWidth(), 108);
    popup.SetRange(0, 100);
    popup.SetSliderValue(250);
    EXPECT_EQ(popup.GetSliderValue(), 100) << "kept in the range";
    std::vector<int> phases;
    popup.NotifyWhenChangedInteractively(
        [&](const UI_SliderChangedMessage& m) { phases.push_back(m.GetChangeMessage()); });

    EXPECT_TRUE(popup.UI_DoMouseEvent(nullptr, MouseEvent(MouseEvent::kPress, 1, 1, {8, 8}, 0)));
    EXPECT_TRUE(popup.IsSliderOpen());
    popup.Press();  // already open: not shown twice
    UI_Slider& slider = *popup.GetSlider();
    // The opened slider has the same 4 to 104 track, so 54 gives 50 and 79 gives 75.
    slider.BeginDrag(54);
    slider.DragTo(79);
    EXPECT_EQ(popup.GetValue(), 75);
    EXPECT_TRUE(popup.IsSliderOpen());
    slider.EndDrag();
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_FALSE(popup.IsSliderOpen());
    EXPECT_EQ(shown, (std::vector<std::pair<UI_PopupSlider*, bool>>{{&popup, true}, {&popup, false}}));

    // A disabled popup slider stays shut.
    popup.SetEnabled(false);
    popup.Press();
    EXPECT_FALSE(popup.IsSliderOpen());
    UI_PopupSlider::SetPresenter({});
}
