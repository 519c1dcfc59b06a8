// Colour conversions and the controls the colour pickers are built from:
// the scrubbing number field, the radio group and the controls container.
// Free of Qt like the other control nodes.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/ColorRGBA.h"

namespace nubraui::controls {

// Hue in degrees 0 to 360, saturation and brightness 0 to 1 (the standard
// HSV model). Greys have hue 0 and saturation 0.
struct ColorHSB {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
};

// Components outside 0..1 are clamped first. Alpha is not part of HSB.
ColorHSB RGBToHSB(const drawbot::ColorRGBA& rgb);
// Hue is taken modulo 360; saturation and brightness are clamped to 0..1.
// Alpha of the answer is 1.
drawbot::ColorRGBA HSBToRGB(double hue, double saturation, double brightness);

// A number shown as text that the user changes by dragging across it
// (scrubbing) or by typing into it in place. Its value is kept unrounded;
// the text shows it with the given decimal places, or in hexadecimal.
//
// Interactive changes: every scrub step and a committed edit send kind 1
// (kChangeEditing) with the new value; the end of a scrub or edit sends
// kind 2 (kChangeCommitted).
//
// Typing: the focused field takes the characters of a number (digits, the
// point, the decimal comma, the minus sign; hexadecimal digits and '#' for
// a hexadecimal field) into an edit buffer shown in place of the number;
// Return, Enter, Tab or the focus leaving commits it, Escape gives it up. A
// click that does not drag opens the shown value for typing, selected: the
// first key typed replaces it. Control (or Command) with A selects the
// value, with C, X and V copies, cuts and pastes it, with Z gives up what
// was typed: these act on the field, not on the window's menus.
class UI_HotTextNumber : public UI_InteractiveControlView {
public:
    enum FormatFlags : unsigned {
        kFormatClampToRange = 4,  // values set or entered are kept within min..max
        kFormatShowUnit = 8,      // the unit label follows the number
        kFormatHexadecimal = 0x80 // whole numbers in hexadecimal, six digits
    };
    explicit UI_HotTextNumber(unsigned formatFlags = kFormatClampToRange | kFormatShowUnit);

    void SetFormatFlags(unsigned flags) { m_formatFlags = flags; Changed(); }
    unsigned GetFormatFlags() const { return m_formatFlags; }
    void SetMinimum(double minimum) { m_minimum = minimum; Changed(); }
    void SetMaximum(double maximum) { m_maximum = maximum; Changed(); }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    void SetDecimalPlaces(int places);
    int GetDecimalPlaces() const { return m_decimals; }
    // The decimal places of the value a click opens for typing (-1: those
    // shown).
    void SetEditDecimalPlaces(int places) { m_editDecimals = places < 0 ? -1 : std::min(places, 10); }
    int GetEditDecimalPlaces() const { return m_editDecimals < 0 ? m_decimals : m_editDecimals; }
    // The step of one scrub pixel and of the arrow keys.
    void SetIncrement(double increment) { m_increment = increment; }
    double GetIncrement() const { return m_increment; }
    void SetUnitLabel(std::u16string label) { m_unit = std::move(label); Changed(); }
    const std::u16string& GetUnitLabel() const { return m_unit; }

    // Sets the value without notifying (clamped with kFormatClampToRange);
    // the value becomes known.
    void SetNumber(double value);
    double GetNumber() const { return GetValue(); }
    // The unknown (mixed) state shows no number.
    void SetValueUnknown() { m_unknown = true; Changed(); }
    bool IsValueUnknown() const { return m_unknown; }

    // The text shown: while typing, the edit buffer and the caret ('|');
    // otherwise FormatValue().
    virtual std::u16string GetDisplayText() const;
    // The number with its decimals (or hexadecimal digits), then the unit
    // label when shown; empty while unknown.
    virtual std::u16string FormatValue() const;

    // Scrubbing: the value moves by `pixels` increments (ten times as much
    // with Shift, bit 1 of the modifiers); every step that changes the value
    // reports kind 1; the end reports kind 2.
    void BeginScrub();
    void ScrubBy(float pixels, uint8_t modifiers = 0);
    void EndScrub();
    // Stops a scrub without reporting its end (the owner gives it up); the
    // mouse still held starts no new one.
    void AbandonScrub() { m_scrubbing = false; m_pressed = false; }
    bool IsScrubbing() const { return m_scrubbing; }

    // In-place edit: the user's text is read as a number (hexadecimal with
    // kFormatHexadecimal, a trailing unit label allowed); a text that is no
    // number keeps the value and reports nothing. Answers whether it was read.
    void BeginInPlaceEdit() { m_editing = true; }
    bool IsEditing() const { return m_editing; }
    bool UI_UserCommittedText(const std::u16string& text);
    void CancelInPlaceEdit() { m_editing = false; }

    // Typing in place (see the class comment): the buffer is read with
    // UI_UserCommittedText when it is committed.
    bool IsEditingInPlace() const { return m_inPlace; }
    const std::u16string& GetEditBuffer() const { return m_buffer; }
    void StartTyping(const std::u16string& text);
    // Answers whether the buffer was read as a number.
    bool CommitTyping();
    void CancelTyping();
    // Whether the shown value is selected: the next key typed replaces it.
    bool IsValueSelected() const { return m_inPlace && m_replace; }
    // Whether the character is one a number of this field is typed with.
    bool TypesCharacter(char16_t c) const;
    // The text the field's editing keys work on: the buffer while typing,
    // else the shown value.
    std::u16string GetEditedText() const { return m_inPlace ? m_buffer : FormatValue(); }

    // Typing, Return, Tab, Escape and Backspace while typing, and the arrow
    // keys, which step by the increment (Up/Right up, Down/Left down).
    bool UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key) override;
    // A press that moves starts a scrub, moves step it by their horizontal
    // distance, the release ends it; a press released where it was opens
    // the value for typing.
    bool UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse) override;
    // The focused field takes Return, Enter, Escape, what it types and,
    // while typing, Tab and Backspace before the window's shortcuts (the
    // stage's Return plays, '-' picks a tool).
    bool UI_WantsKeyBeforeShortcuts(const ui::KeyboardEvent& key) override;
    // Typing ends with the focus, as with Return.
    void UI_FocusChanged(bool focused) override;
    // The shown text, vertically centred, in the hot-text ink (a panel of
    // another background may give its own).
    void UI_Draw(drawbot::Drawbot& drawbot) override;
    void SetInk(const drawbot::ColorRGBA& ink) { m_ink = ink; Changed(); }
    // The ink given, else the theme's hot text colour, which stands out from
    // the panels of either interface brightness.
    drawbot::ColorRGBA GetInk() const;

protected:
    // A number typed in place: by default set as the user's value (kind 1);
    // answers whether anything changed (only then kind 2 follows).
    virtual bool UpdateValueFromEdit(double typed) { return UserSet(typed, 0); }
    // Sets the value as the user's (kind 1); answers whether it changed.
    bool UserSet(double value, uint8_t modifiers);
    // A press has moved far enough to scrub, and the release that ends that
    // scrub: by default BeginScrub and EndScrub.
    virtual void MouseScrubBegins() { BeginScrub(); }
    virtual void MouseScrubEnds() { EndScrub(); }
    // An arrow key is about to step the value.
    virtual void ArrowStepBegins() {}

private:
    double Constrain(double value) const;
    // The text-editing key of a press (Control or Command with A, C, X, V,
    // and Z while typing): its letter, else 0.
    char EditingKey(const ui::KeyboardEvent& key) const;
    bool DoEditingKey(char letter);

    unsigned m_formatFlags;
    std::optional<drawbot::ColorRGBA> m_ink;
    double m_minimum = 0;
    double m_maximum = 100;
    int m_decimals = 0;
    int m_editDecimals = -1;
    double m_increment = 1;
    std::u16string m_unit;
    bool m_unknown = false;
    bool m_scrubbing = false;
    bool m_editing = false;
    float m_scrubX = 0;
    // Typing in place.
    std::u16string m_buffer;
    bool m_inPlace = false;
    bool m_replace = false;
    // The character the last key-down typed, which its character event
    // repeats (0: none).
    char16_t m_typedByPress = 0;
    // A press that has not moved far enough to scrub yet.
    bool m_pressed = false;
    ui::PointF m_pressAt{0, 0};
    int m_pressModifiers = 0;
};
using UI_HotTextNumberP = std::shared_ptr<UI_HotTextNumber>;

// A group of radio buttons, one of them on. The group's children are its
// buttons, in index order.
class UI_RadioGroup : public UI_View {
public:
    void AddRadioButton(std::shared_ptr<UI_RadioButton> button);
    size_t GetButtonCount() const { return GetChildren().size(); }
    UI_RadioButton* GetButton(size_t index) const;
    // The index of a button of this group, or -1.
    int IndexOf(const UI_View* button) const;
    // The index of the button that is on, or -1.
    int GetSelectedIndex() const;
    // Turns that button on and the others off, notifying nobody; an index
    // outside the group turns all off.
    void SetSelectedIndex(int index);
    // The user chose a button: it goes on, the others off, and the chosen
    // button reports a value change (kind 0) unless it already was on.
    void UI_UserChose(size_t index);
};
using UI_RadioGroupP = std::shared_ptr<UI_RadioGroup>;

// A container whose children live in its content view (the one child of
// the container, as large as it); children are found again by node id.
class UI_ControlsContainer : public UI_View {
public:
    UI_ControlsContainer();
    UI_View& GetContentView() const { return *m_content; }
    void AddToContent(UI_ViewP child) { m_content->AppendChild(std::move(child)); }
    // The first view in the content view (searched depth first) with the
    // id, or null.
    UI_View* FindChildById(std::string_view id) const;
    template <class T> T* FindChildAs(std::string_view id) const
    {
        return dynamic_cast<T*>(FindChildById(id));
    }
    // The content view follows the container's size.
    void UI_SizeChanged() override;

private:
    UI_ViewP m_content;
};

} // namespace nubraui::controls

namespace nubraui::sharedui {

// What the toolkit's colour dialogs offer their openers.
class ColorInterface {
public:
    virtual ~ColorInterface() = default;
    virtual drawbot::ColorRGBA GetColorRGB() const = 0;
    // The colour the dialog starts from (its initial and current colour).
    virtual void SetColor(const drawbot::ColorRGBA& color) = 0;
    // Runs the dialog; answers 1 when it ended with OK, 0 with Cancel.
    virtual int RunModal() = 0;
};

// The colour picker container the toolkit's colour dialogs hold: a
// controls container whose content view has a radio group "radio_group"
// choosing the picker's mode. The application supplies the picker.
class UI_ColorPickerControlsContainer : public controls::UI_ControlsContainer {
public:
    using ColorChangedFunction = std::shared_ptr<std::function<void()>>;
    // The colour that the picker starts from and can return to.
    virtual void SetInitColor(const drawbot::ColorRGBA& color) = 0;
    // Called after each change of the colour by the user, in install order.
    virtual void InstallColorChangedFunction(ColorChangedFunction callback) = 0;
    // The current colour (alpha 1).
    virtual drawbot::ColorRGBA GetColorRGB() const = 0;
};

} // namespace nubraui::sharedui
