/*
 * Converts colours between RGB and hue, saturation and brightness, and runs the number field, the
 * radio group and the controls container. In the number field, scrubs and arrow keys change the
 * value through UserSet, while typed text gathers in m_buffer until CommitTyping passes it to
 * UI_UserCommittedText. UserSet reports each step with ContinueInteractiveChange, and its callers'
 * gesture ends with FinishInteractiveChange. The flags m_inPlace, m_replace and m_scrubbing decide
 * how the next key or mouse event is read.
 */
#include "nubraui/controls/ColorControls.h"

#include "nubraui/clipboard/Clipboard.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace nubraui::controls {

namespace {

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// The value with that many decimals, never "-0".
void FormatDecimal(char* buffer, size_t size, int decimals, double value)
{
    std::snprintf(buffer, size, "%.*f", decimals, value);
    const std::string_view shown(buffer);
    // Rounding can leave a bare sign: -0.004 to two places prints "-0.00". The text then moves one
    // place left, and shown.size() bytes take the ending null along.
    if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string_view::npos)
        std::memmove(buffer, buffer + 1, shown.size());
}

// For ASCII text such as the formatted numbers: each byte becomes one UTF-16 unit without
// decoding.
std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<char16_t>(*c));
    return wide;
}

// Pixels the mouse moves before a press becomes a scrub.
constexpr float kScrubDistance = 2;

} // namespace

// The largest channel picks a base of 0, 2 or 4, and the difference of the other two shifts it;
// one unit is 60 degrees. Red 1, green 0, blue 0.5 gives -0.5, so -30 degrees, which is turned
// into 330. The channels are clamped to 0..1 first, and alpha is dropped.
ColorHSB RGBToHSB(const drawbot::ColorRGBA& rgb)
{
    const double r = Clamp01(rgb.red), g = Clamp01(rgb.green), b = Clamp01(rgb.blue);
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    ColorHSB hsb;
    hsb.brightness = maxC;
    // This also keeps the divisions by maxC and delta below from dividing by zero.
    if (maxC <= 0 || delta <= 0)
        return hsb; // black or grey: hue 0, saturation 0
    hsb.saturation = delta / maxC;
    double hue;
    if (maxC == r)
        hue = (g - b) / delta;
    else if (maxC == g)
        hue = 2 + (b - r) / delta;
    else
        hue = 4 + (r - g) / delta;
    hue *= 60;
    if (hue < 0)
        hue += 360;
    hsb.hue = hue;
    return hsb;
}

drawbot::ColorRGBA HSBToRGB(double hue, double saturation, double brightness)
{
    const double s = Clamp01(saturation), v = Clamp01(brightness);
    // The hue wraps round the circle: 370 counts as 10 and -30 as 330. One that is not finite
    // counts as 0, since fmod would make it NaN.
    double h = std::isfinite(hue) ? std::fmod(hue, 360.0) : 0.0;
    if (h < 0)
        h += 360;
    const double sector = h / 60;
    // A tiny negative hue plus 360 can round to exactly 360, which would be sector 6. Held at 5, f
    // becomes 1 and the colour is the same as for hue 0.
    const int i = std::min(5, static_cast<int>(std::floor(sector)));
    const double f = sector - i;
    // Hue 90 at full saturation and brightness has sector 1.5, so i is 1 and f is 0.5: p is 0, q
    // is 0.5, and the result is (0.5, 1, 0).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = v, b = v;
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f};
}

// ----- UI_HotTextNumber

UI_HotTextNumber::UI_HotTextNumber(unsigned formatFlags) : m_formatFlags(formatFlags) {}

void UI_HotTextNumber::SetDecimalPlaces(int places)
{
    m_decimals = std::clamp(places, 0, 10);
    Changed();
}

// A value that is not finite becomes the minimum, even without kFormatClampToRange. A range whose
// minimum lies above its maximum is not applied, because std::clamp needs ordered bounds.
double UI_HotTextNumber::Constrain(double value) const
{
    if (!std::isfinite(value))
        value = m_minimum;
    if ((m_formatFlags & kFormatClampToRange) && m_minimum <= m_maximum)
        value = std::clamp(value, m_minimum, m_maximum);
    return value;
}

// Sets the value for the program: unlike UserSet it also works on a disabled control and does not
// call ContinueInteractiveChange.
void UI_HotTextNumber::SetNumber(double value)
{
    m_unknown = false;
    SetValue(Constrain(value));
    Changed();
}

std::u16string UI_HotTextNumber::GetDisplayText() const
{
    // The bar stands for the caret, which stays at the end: typing and pasting append there and
    // Backspace removes from there.
    if (m_inPlace)
        return m_buffer + u"|";
    return FormatValue();
}

std::u16string UI_HotTextNumber::FormatValue() const
{
    if (m_unknown)
        return {};
    char buffer[64];
    if (m_formatFlags & kFormatHexadecimal) {
        // Rounds to a whole number and holds it within 32 bits, so the cast fits even where
        // unsigned long has no more. 255 shows as "0000ff".
        const double v = std::clamp(std::floor(GetValue() + 0.5), 0.0, 4294967295.0);
        std::snprintf(buffer, sizeof buffer, "%06lx", static_cast<unsigned long>(v));
    } else {
        FormatDecimal(buffer, sizeof buffer, m_decimals, GetValue());
    }
    std::u16string text = Widen(buffer);
    if ((m_formatFlags & kFormatShowUnit) && !(m_formatFlags & kFormatHexadecimal))
        text += m_unit;
    return text;
}

// Returns false and reports nothing when the control is disabled or the constrained value is the
// current one, as when pushing against the end of a clamped range. An unknown value counts as
// different, so the first edit is reported even if the number matches.
bool UI_HotTextNumber::UserSet(double value, uint8_t modifiers)
{
    if (!IsEnabled())
        return false;
    value = Constrain(value);
    if (value == GetValue() && !m_unknown)
        return false;
    m_unknown = false;
    SetValue(value);
    Changed();
    ContinueInteractiveChange(modifiers);
    return true;
}

void UI_HotTextNumber::BeginScrub()
{
    if (IsEnabled())
        m_scrubbing = true;
}

void UI_HotTextNumber::ScrubBy(float pixels, uint8_t modifiers)
{
    if (!m_scrubbing)
        return;
    const double step = m_increment * ((modifiers & ui::kModShift) ? 10 : 1);
    // Three pixels at an increment of 0.5 add 1.5, or 15 with Shift. The step starts from the
    // constrained value, so after overshooting a clamped range, moving back takes effect at once.
    UserSet(GetValue() + pixels * step, modifiers);
}

void UI_HotTextNumber::EndScrub()
{
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    FinishInteractiveChange();
}

// Returns whether a number could be read, not whether the value changed: a disabled control still
// answers true. Text after the number is ignored, so "45.5°" reads as 45.5.
bool UI_HotTextNumber::UI_UserCommittedText(const std::u16string& text)
{
    m_editing = false;
    std::string narrow;
    for (char16_t c : text) {
        if (c > 127)
            break; // the unit label (°) or other text ends the number
        narrow.push_back(static_cast<char>(c));
    }
    const bool hex = (m_formatFlags & kFormatHexadecimal) != 0;
    const char* begin = narrow.c_str();
    // Hexadecimal text may start with '#': "#ff8000" reads as 16744448.
    while (*begin == ' ' || (hex && *begin == '#'))
        ++begin;
    char* end = nullptr;
    const double value = hex ? static_cast<double>(std::strtoul(begin, &end, 16)) : std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return false;
    // strtoul accepts a minus and wraps the number round, so "-1" would read as the largest
    // unsigned long.
    if (hex && (narrow.find('-') != std::string::npos))
        return false;
    if (IsEnabled() && UpdateValueFromEdit(value))
        FinishInteractiveChange();
    return true;
}

// Opens typing with the given text, or restarts it when already open. It clears m_replace, so a
// caller that wants the text selected must set the flag afterwards.
void UI_HotTextNumber::StartTyping(const std::u16string& text)
{
    m_inPlace = true;
    m_replace = false;
    BeginInPlaceEdit();
    m_buffer = text;
    Changed();
}

bool UI_HotTextNumber::CommitTyping()
{
    if (!m_inPlace)
        return false;
    // The field counts as typed in until its owner has heard the end of
    // the change, so a refresh on the way keeps the typed value.
    const std::u16string text = m_buffer;
    const bool read = UI_UserCommittedText(text);
    // Typing ends even when the text gave no number; the value then stays as it was.
    m_inPlace = false;
    m_replace = false;
    m_buffer.clear();
    Changed();
    return read;
}

void UI_HotTextNumber::CancelTyping()
{
    if (!m_inPlace)
        return;
    m_inPlace = false;
    m_replace = false;
    m_buffer.clear();
    CancelInPlaceEdit();
    Changed();
}

// The comma is let in because the callers store it as a point, so either key types the decimal
// separator.
bool UI_HotTextNumber::TypesCharacter(char16_t c) const
{
    if (c >= u'0' && c <= u'9')
        return true;
    if (m_formatFlags & kFormatHexadecimal)
        return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'#';
    return c == u'.' || c == u'-' || c == u',';
}

char UI_HotTextNumber::EditingKey(const ui::KeyboardEvent& key) const
{
    const char letter = ui::TextEditingLetter(key);
    // Undo gives up the typing; without it the document's Undo runs.
    return letter == 'z' && !m_inPlace ? 0 : letter;
}

bool UI_HotTextNumber::DoEditingKey(char letter)
{
    switch (letter) {
    case 'a':
        if (!m_inPlace)
            StartTyping(FormatValue());
        m_replace = true;
        Changed();
        return true;
    case 'c':
        clipboard::PutText(GetEditedText());
        return true;
    case 'x':
        // The text goes out before StartTyping empties the buffer.
        clipboard::PutText(GetEditedText());
        StartTyping({});
        return true;
    case 'v': {
        std::u16string pasted;
        // Without text to paste the key still counts as handled, and a field not being typed in
        // stays closed.
        if (!clipboard::GetText(pasted))
            return true;
        if (!m_inPlace)
            StartTyping({});
        if (m_replace) {
            m_replace = false;
            m_buffer.clear();
        }
        // Characters that could not be typed are left out: in a decimal field "12,5 px" becomes
        // "12.5".
        for (char16_t c : pasted)
            if (TypesCharacter(c))
                m_buffer.push_back(c == u',' ? u'.' : c);
        Changed();
        return true;
    }
    case 'z':
        CancelTyping();
        return true;
    default:
        return false;
    }
}

// Takes editing shortcuts first, then characters to type, then the keys that end or correct
// typing, and outside typing the arrow steps. Returning m_inPlace claims leftover events while a
// number is being typed and lets them go on otherwise.
bool UI_HotTextNumber::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (!IsEnabled())
        return false;
    if (const char letter = EditingKey(key))
        return DoEditingKey(letter);
    const char16_t c = key.GetCharacter();
    const bool commanded = (key.GetModifiers() & (ui::kModControl | ui::kModCommand)) != 0;
    const bool typed = TypesCharacter(c) && !commanded;
    // A character comes as a key-down carrying it, followed by its character
    // event, or (as keys without a code of their own reach a dialog's
    // controls) as the character event alone: each is typed once.
    const bool typedByPress = key.GetAction() == ui::KeyboardEvent::kChar && m_typedByPress != 0 && c == m_typedByPress;
    // The mark serves one character event. A press of '5' and its character event add one '5', and
    // a further '5' event on its own is typed again. A release leaves the mark alone.
    if (key.GetAction() != ui::KeyboardEvent::kRelease)
        m_typedByPress = 0;
    if (key.GetAction() == ui::KeyboardEvent::kChar || (key.GetAction() == ui::KeyboardEvent::kPress && typed)) {
        // The character event of a press already typed ends here, so the buffer does not get it
        // twice.
        if (!typed || typedByPress)
            return m_inPlace;
        if (!m_inPlace)
            StartTyping({});
        if (m_replace) {
            m_replace = false;
            m_buffer.clear();
        }
        m_buffer.push_back(c == u',' ? u'.' : c);
        if (key.GetAction() == ui::KeyboardEvent::kPress)
            m_typedByPress = c;
        Changed();
        return true;
    }
    if (key.GetAction() != ui::KeyboardEvent::kPress)
        return m_inPlace;
    if (m_inPlace) {
        switch (key.GetKeyCode()) {
        case ui::kKeyReturn:
        case ui::kKeyPadEnter:
        case ui::kKeyTab:
            CommitTyping();
            return true;
        case ui::kKeyEscape:
            CancelTyping();
            return true;
        case ui::kKeyBackspace:
            // Selected text goes as a whole; otherwise only the last character does.
            if (m_replace) {
                m_replace = false;
                m_buffer.clear();
            } else if (!m_buffer.empty()) {
                m_buffer.pop_back();
            }
            Changed();
            return true;
        default:
            // Keys with a command modifier (the menus' shortcuts) go on.
            return !commanded;
        }
    }
    // Reached only outside typing, so the arrows do not step a value while its text is open. Each
    // arrow press is a complete change: begin, one step, finish.
    const double step = m_increment * ((key.GetModifiers() & ui::kModShift) ? 10 : 1);
    switch (key.GetKeyCode()) {
    case ui::kKeyUp:
    case ui::kKeyRight:
        ArrowStepBegins();
        UserSet(GetValue() + step, key.GetModifiers());
        FinishInteractiveChange();
        return true;
    case ui::kKeyDown:
    case ui::kKeyLeft:
        ArrowStepBegins();
        UserSet(GetValue() - step, key.GetModifiers());
        FinishInteractiveChange();
        return true;
    default:
        return false;
    }
}

// A left press is only remembered; what it means is settled later. Moving far enough turns it into
// a scrub, and a release before that opens the value for typing.
bool UI_HotTextNumber::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled())
        return false;
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress:
        if (mouse.GetButton() != 1)
            return false;
        UI_GainKeyboardFocus();
        // A press during typing is not remembered, so moving does not scrub and the release leaves
        // the typed text alone.
        if (m_inPlace)
            return true;
        // A scrub begins once the mouse moves; a click opens the value.
        m_pressed = true;
        m_pressAt = mouse.GetPosition();
        m_pressModifiers = mouse.GetModifiers();
        return true;
    case ui::MouseEvent::kMove: {
        if (m_pressed && !m_scrubbing) {
            // Only sideways movement counts; under 2 pixels the press remains a click.
            if (std::abs(mouse.GetPosition().x - m_pressAt.x) < kScrubDistance)
                return true;
            MouseScrubBegins();
            // The scrub is measured from the press, so the distance that started it is not lost:
            // pressed at 100 and moved to 103, the first step is 3 pixels.
            m_scrubX = m_pressAt.x;
        }
        if (!m_scrubbing)
            return false;
        const float dx = mouse.GetPosition().x - m_scrubX;
        if (dx != 0) {
            m_scrubX = mouse.GetPosition().x;
            ScrubBy(dx, mouse.GetModifiers());
        }
        return true;
    }
    case ui::MouseEvent::kRelease:
        if (!m_scrubbing) {
            if (m_pressed && !m_inPlace) {
                std::u16string shown = FormatValue();
                if (m_editDecimals >= 0 && !m_unknown && !(m_formatFlags & kFormatHexadecimal)) {
                    // The value to the editing places, without the zeros
                    // that end it.
                    char buffer[64];
                    FormatDecimal(buffer, sizeof buffer, m_editDecimals, GetValue());
                    std::string_view digits(buffer);
                    // Without a point the closing zeros belong to the number: "100" must stay
                    // "100".
                    if (digits.find('.') != std::string_view::npos) {
                        // In "12.500" the last character other than '0' is at index 3, so two are
                        // cut and "12.5" stays. "3.000" is cut back to "3.", and the point goes
                        // next.
                        digits.remove_suffix(digits.size() - 1 - digits.find_last_not_of('0'));
                        if (digits.ends_with('.'))
                            digits.remove_suffix(1);
                    }
                    shown = Widen(std::string(digits).c_str());
                }
                StartTyping(shown);
                // Set after StartTyping, which clears it. The first typed character then replaces
                // the shown value.
                m_replace = true;
            }
            m_pressed = false;
            return m_inPlace;
        }
        m_pressed = false;
        MouseScrubEnds();
        return true;
    default:
        return false;
    }
}

// Claims the keys that UI_DoKeyboardEvent would otherwise lose to shortcuts. Tab and Backspace are
// claimed only while typing, but characters that can be typed also before it, because the first
// one opens the field.
bool UI_HotTextNumber::UI_WantsKeyBeforeShortcuts(const ui::KeyboardEvent& key)
{
    if (IsEnabled() && EditingKey(key))
        return true;
    if (!IsEnabled() || key.GetAction() != ui::KeyboardEvent::kPress ||
        (key.GetModifiers() & (ui::kModControl | ui::kModCommand)))
        return false;
    switch (key.GetKeyCode()) {
    case ui::kKeyReturn:
    case ui::kKeyPadEnter:
    case ui::kKeyEscape:
        return true;
    case ui::kKeyTab:
    case ui::kKeyBackspace:
        return m_inPlace;
    default:
        return TypesCharacter(key.GetCharacter());
    }
}

void UI_HotTextNumber::UI_FocusChanged(bool focused)
{
    UI_InteractiveControlView::UI_FocusChanged(focused);
    // Leaving the field keeps what was typed, as Return does; only Escape and Undo give it up.
    if (!UI_HasKeyboardFocus() && m_inPlace)
        CommitTyping();
}

drawbot::ColorRGBA UI_HotTextNumber::GetInk() const
{
    return m_ink ? *m_ink : ui::GetColor(ui::kHotTextColor);
}

void UI_HotTextNumber::UI_Draw(drawbot::Drawbot& drawbot)
{
    const std::u16string text = GetDisplayText();
    if (text.empty())
        return;
    const float size = GetFontSize();
    drawbot::ColorRGBA ink = GetInk();
    if (!IsEnabled())
        ink.alpha *= 0.5f;
    // The value opened for typing shows selected: the first key replaces it.
    if (IsValueSelected() && !m_buffer.empty()) {
        drawbot::ColorRGBA highlight = ui::GetColor(ui::kFocusRingColor);
        highlight.alpha *= 0.45f;
        // Measures the buffer without the caret bar, so the highlight covers the typed text alone.
        const float width = drawbot.TextWidth(m_buffer.c_str(), TextPointsOfPixels(size));
        const float middle = GetFrame().height / 2;
        drawbot.FillRect({0, middle - size * 0.6f, width + 1, middle + size * 0.6f}, highlight);
    }
    // The baseline lies below the middle by 0.35 of the font size, so that the text looks centred:
    // at height 20 and size 12 it falls at 14.2.
    drawbot.DrawText(text.c_str(), 0, GetFrame().height / 2 + size * 0.35f, TextPointsOfPixels(size), ink);
}

// ----- UI_RadioGroup

void UI_RadioGroup::AddRadioButton(std::shared_ptr<UI_RadioButton> button)
{
    AppendChild(std::move(button));
}

// Null for an index past the end and for a child that is not a radio button, so callers must test
// the result.
UI_RadioButton* UI_RadioGroup::GetButton(size_t index) const
{
    return index < GetChildren().size() ? dynamic_cast<UI_RadioButton*>(GetChildren()[index].get()) : nullptr;
}

// Counts all children, which is the numbering GetButton uses; -1 when the view is not a direct
// child.
int UI_RadioGroup::IndexOf(const UI_View* button) const
{
    const auto& children = GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == button)
            return static_cast<int>(i);
    return -1;
}

int UI_RadioGroup::GetSelectedIndex() const
{
    for (size_t i = 0; i < GetButtonCount(); ++i)
        if (UI_RadioButton* b = GetButton(i); b && b->GetValue() != 0)
            return static_cast<int>(i);
    return -1;
}

// An index that matches no button, such as -1, turns them all off. The user-change report is left
// to UI_UserChose.
void UI_RadioGroup::SetSelectedIndex(int index)
{
    for (size_t i = 0; i < GetButtonCount(); ++i)
        if (UI_RadioButton* b = GetButton(i))
            b->SetValue(static_cast<int>(i) == index ? 1 : 0);
}

void UI_RadioGroup::UI_UserChose(size_t index)
{
    UI_RadioButton* chosen = GetButton(index);
    if (!chosen || !chosen->IsEnabled() || !IsEnabled())
        return;
    // Read before the selection changes, since the chosen button is on afterwards either way.
    // Choosing the button that is already on reports nothing, and those switched off are not
    // reported.
    const bool wasOn = chosen->GetValue() != 0;
    SetSelectedIndex(static_cast<int>(index));
    if (!wasOn)
        chosen->UI_UserChangedValue(1);
}

// ----- UI_ControlsContainer

UI_ControlsContainer::UI_ControlsContainer() : m_content(std::make_shared<UI_View>())
{
    m_content->SetNodeID("content");
    AppendChild(m_content);
}

void UI_ControlsContainer::UI_SizeChanged()
{
    UI_View::UI_SizeChanged();
    // The content's frame is relative to the container, hence the origin 0, 0 wherever the
    // container lies.
    m_content->SetFrame({0, 0, GetFrame().width, GetFrame().height});
}

namespace {

// Searches depth first in child order, comparing a child before its descendants, so the first
// match wins when an id repeats. The starting view is not compared, so FindChildById does not
// return the content view itself.
UI_View* FindIn(const UI_View& view, std::string_view id)
{
    for (const UI_ViewP& child : view.GetChildren()) {
        if (child->GetNodeID() == id)
            return child.get();
        if (UI_View* found = FindIn(*child, id))
            return found;
    }
    return nullptr;
}

} // namespace

UI_View* UI_ControlsContainer::FindChildById(std::string_view id) const
{
    return FindIn(*m_content, id);
}

} // namespace nubraui::controls
