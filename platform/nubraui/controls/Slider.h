// A horizontal slider: a track with a thumb at the value between a minimum
// and a maximum. A drag reports its course in four phases: 0 when the thumb
// is pressed, 1 for each move that changes the value, 2 at the release,
// 3 when Escape or the keyboard focus leaving gives the drag up (the value
// then goes back to where the drag began). Values set by code notify nobody; the mixed state shows
// the thumb hollow until a value is set.
#pragma once

#include <functional>
#include <memory>

#include "nubraui/controls/Controls.h"

namespace nubraui::controls {

class UI_Slider;

struct UI_SliderChangedMessage {
    enum Phase : int { kStart = 0, kChange = 1, kEnd = 2, kCancel = 3 };
    UI_Slider* control = nullptr;
    int phase = kStart;
    int GetChangeMessage() const { return phase; }
};

class UI_Slider : public UI_InteractiveControlView {
public:
    static constexpr float kThumbWidth = 8;

    UI_Slider() = default;

    // The range; the value is kept within it.
    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    void SetSliderValue(double value);
    double GetSliderValue() const { return GetValue(); }
    void SetValueUnknown() { m_unknown = true; Changed(); }
    bool IsValueUnknown() const { return m_unknown; }
    bool IsDragging() const { return m_dragging; }

    using InteractiveHandler = std::function<void(const UI_SliderChangedMessage&)>;
    void NotifyWhenChangedInteractively(InteractiveHandler handler) { m_interactive = std::move(handler); }

    // The drag, as the mouse drives it (x in the slider's coordinates).
    void BeginDrag(float x);
    void DragTo(float x);
    void EndDrag();
    void CancelDrag();
    // The value at a point of the track.
    double ValueAt(float x) const;

    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    // Escape gives a drag up.
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    // The focus leaving (another window or control taking it) gives a drag
    // up, as Escape does: a drag never stays open without its end.
    void UI_FocusChanged(bool focused) override;
    void UI_Draw(drawbot::Drawbot& drawbot) override;

private:
    void Send(int phase);
    double Clamp(double value) const;

    double m_minimum = 0;
    double m_maximum = 100;
    double m_dragStart = 0;
    bool m_unknown = false;
    bool m_dragging = false;
    InteractiveHandler m_interactive;
};

// A small button that opens a slider under it (the popup slider of number
// fields): the slider, made `sliderWidth` wide, holds the value and its
// range and reports the drag to the handler given to
// NotifyWhenChangedInteractively of the popup slider. A press opens the
// slider through the presenter the front installs (none: it stays shut);
// the drag's end or Escape closes it.
class UI_PopupSlider : public UI_InteractiveControlView {
public:
    UI_PopupSlider(int sliderWidth, int buttonWidth);
    const std::shared_ptr<UI_Slider>& GetSlider() const { return m_slider; }
    void SetRange(double minimum, double maximum) { m_slider->SetRange(minimum, maximum); }
    double GetSliderValue() const { return m_slider->GetSliderValue(); }
    void SetSliderValue(double value) { m_slider->SetSliderValue(value); }
    int GetSliderWidth() const { return m_sliderWidth; }

    using InteractiveHandler = UI_Slider::InteractiveHandler;
    void NotifyWhenChangedInteractively(InteractiveHandler handler) { m_interactive = std::move(handler); }

    // Opens (or closes) the slider; pressing the button opens it.
    void OpenSlider(bool open);
    bool IsSliderOpen() const { return m_open; }
    void Press() { OpenSlider(true); }
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    SizeF GetPreferredSize() const override;

    using Presenter = std::function<void(UI_PopupSlider& popup, bool open)>;
    static void SetPresenter(Presenter presenter);

private:
    std::shared_ptr<UI_Slider> m_slider;
    int m_sliderWidth;
    bool m_open = false;
    InteractiveHandler m_interactive;
};
using UI_PopupSliderP = std::shared_ptr<UI_PopupSlider>;

} // namespace nubraui::controls
