/*
 * Turns mouse positions into values within a range and reports each drag through a handler, for a
 * plain slider and for one that a button opens. Mouse events drive BeginDrag, DragTo and EndDrag,
 * while Escape or a lost focus leads to CancelDrag; m_dragging gates them, so a move or release
 * without a press does nothing. The button sets itself as its inner slider's handler, copies the
 * value, passes the message on and closes when the drag is over.
 */
#include "nubraui/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"

namespace nubraui::controls {

double UI_Slider::Clamp(double value) const
{
    // std::clamp would hand NaN back unchanged, since its comparisons fail; NaN and both
    // infinities become the minimum, even positive infinity.
    if (!std::isfinite(value))
        return m_minimum;
    return std::clamp(value, m_minimum, m_maximum);
}

void UI_Slider::SetRange(double minimum, double maximum)
{
    // A reversed or non-finite range is ignored whole, which also keeps the bounds in the order
    // std::clamp requires.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || maximum < minimum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    SetValue(Clamp(GetValue()));
    Changed();
}

void UI_Slider::SetSliderValue(double value)
{
    m_unknown = false;
    SetValue(Clamp(value));
    Changed();
}

double UI_Slider::ValueAt(float x) const
{
    // The thumb's centre travels the width less one thumb, so half a thumb is taken off x. With a
    // width of 108 and a range of 0 to 100, x 54 gives (54 - 4) / 100 = 0.5 and so 50; x below 4
    // gives 0.
    const float track = GetFrame().width - kThumbWidth;
    if (track <= 0)
        return m_minimum;
    const double t = std::clamp((x - kThumbWidth / 2) / track, 0.0f, 1.0f);
    return m_minimum + t * (m_maximum - m_minimum);
}

void UI_Slider::Send(int phase)
{
    if (m_interactive)
        m_interactive(UI_SliderChangedMessage{this, phase});
}

void UI_Slider::BeginDrag(float x)
{
    if (!IsEnabled() || m_dragging)
        return;
    m_dragging = true;
    // Kept before DragTo moves the thumb to the press, or CancelDrag would restore the pressed
    // position.
    m_dragStart = GetValue();
    Send(UI_SliderChangedMessage::kStart);
    DragTo(x);
}

void UI_Slider::DragTo(float x)
{
    if (!m_dragging)
        return;
    const double v = ValueAt(x);
    // In the mixed state even an equal value counts as a change, so that the thumb turns solid and
    // the handler hears of it.
    if (v == GetValue() && !m_unknown)
        return;
    m_unknown = false;
    SetValue(v);
    Changed();
    Send(UI_SliderChangedMessage::kChange);
}

void UI_Slider::EndDrag()
{
    if (!m_dragging)
        return;
    // Cleared before the handler runs: if the handler makes the slider lose the focus, CancelDrag
    // finds no drag and the value stays.
    m_dragging = false;
    Send(UI_SliderChangedMessage::kEnd);
}

void UI_Slider::CancelDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    SetValue(m_dragStart);
    Changed();
    Send(UI_SliderChangedMessage::kCancel);
}

bool UI_Slider::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress:
        if (!IsEnabled() || mouse.GetButton() != 1)
            return false;
        UI_GainKeyboardFocus(2);
        BeginDrag(mouse.GetPosition().x);
        return true;
    case ui::MouseEvent::kMove:
        if (!m_dragging)
            return false;
        DragTo(mouse.GetPosition().x);
        return true;
    case ui::MouseEvent::kRelease:
        if (!m_dragging)
            return false;
        // The release point counts as a last move, so a kChange may still come just before kEnd.
        DragTo(mouse.GetPosition().x);
        EndDrag();
        return true;
    default:
        return false;
    }
}

bool UI_Slider::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (!m_dragging || key.GetAction() != ui::KeyboardEvent::kPress || key.GetKeyCode() != ui::kKeyEscape)
        return false;
    CancelDrag();
    return true;
}

void UI_Slider::UI_FocusChanged(bool focused)
{
    UI_InteractiveControlView::UI_FocusChanged(focused);
    if (!UI_HasKeyboardFocus())
        CancelDrag();
}

void UI_Slider::UI_Draw(drawbot::Drawbot& drawbot)
{
    const RectF frame = GetFrame();
    const float alpha = IsEnabled() ? 1.0f : 0.4f;
    const float mid = frame.height / 2;
    drawbot::ColorRGBA ink = ui::GetColor(ui::kListText);
    ink.alpha *= alpha;
    drawbot::ColorRGBA track = ui::GetColor(ui::kGridLineColor);
    track.alpha *= alpha;
    drawbot.FillRect({kThumbWidth / 2, mid - 1.5f, frame.width - kThumbWidth / 2, mid + 1.5f}, track);
    const double span = m_maximum - m_minimum;
    const float t = span > 0 ? static_cast<float>((GetValue() - m_minimum) / span) : 0.0f;
    const float x = t * (frame.width - kThumbWidth);
    const drawbot::RectT<float> thumb{x, 1, x + kThumbWidth, frame.height - 1};
    if (m_unknown)
        drawbot.StrokeRect(thumb, ink, 1);
    else
        drawbot.FillRect(thumb, ink);
}

namespace {

UI_PopupSlider::Presenter& SliderPresenter()
{
    static UI_PopupSlider::Presenter presenter;
    return presenter;
}

} // namespace

UI_PopupSlider::UI_PopupSlider(int sliderWidth, int buttonWidth)
    : m_slider(std::make_shared<UI_Slider>()), m_sliderWidth(std::max(1, sliderWidth))
{
    SetFrame({0, 0, static_cast<float>(std::max(1, buttonWidth)), 16});
    m_slider->SetFrame({0, 0, static_cast<float>(m_sliderWidth), 22});
    m_slider->NotifyWhenChangedInteractively([this](const UI_SliderChangedMessage& message) {
        // Copied first, so that the button already holds the new value when its own handler runs;
        // message.control still points to the inner slider.
        SetValue(m_slider->GetSliderValue());
        if (m_interactive)
            m_interactive(message);
        if (message.phase == UI_SliderChangedMessage::kEnd || message.phase == UI_SliderChangedMessage::kCancel)
            OpenSlider(false);
    });
}

void UI_PopupSlider::SetPresenter(Presenter presenter)
{
    SliderPresenter() = std::move(presenter);
}

void UI_PopupSlider::OpenSlider(bool open)
{
    if (open && !IsEnabled())
        return;
    if (m_open == open)
        return;
    m_open = open;
    if (SliderPresenter())
        SliderPresenter()(*this, open);
    Changed();
}

bool UI_PopupSlider::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (mouse.GetAction() != ui::MouseEvent::kPress || mouse.GetButton() != 1 || !IsEnabled())
        return false;
    UI_GainKeyboardFocus(2);
    Press();
    return true;
}

SizeF UI_PopupSlider::GetPreferredSize() const
{
    return {GetFrame().width, GetFrame().height};
}

void UI_PopupSlider::UI_Draw(drawbot::Drawbot& drawbot)
{
    // A small downward triangle in the button's middle.
    const RectF frame = GetFrame();
    drawbot::ColorRGBA ink = ui::GetColor(ui::kListText);
    if (!IsEnabled())
        ink.alpha *= 0.4f;
    const float cx = frame.width / 2;
    const float cy = frame.height / 2;
    for (int row = 0; row < 4; ++row) {
        // Half widths of 3.5, 2.5, 1.5 and 0.5 give rows 7, 5, 3 and 1 wide.
        const float half = 3.5f - static_cast<float>(row);
        const float y = cy - 2 + static_cast<float>(row);
        drawbot.FillRect({cx - half, y, cx + half, y + 1}, ink);
    }
}

} // namespace nubraui::controls
