#include "nubraui/controls/ColorControls.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace nubraui::controls {

namespace {

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

ColorHSB RGBToHSB(const drawbot::ColorRGBA& rgb)
{
    const double r = Clamp01(rgb.red), g = Clamp01(rgb.green), b = Clamp01(rgb.blue);
    const double maxC = std::max({r, g, b});
    const double minC = std::min({r, g, b});
    const double delta = maxC - minC;
    ColorHSB hsb;
    hsb.brightness = maxC;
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
    double h = std::isfinite(hue) ? std::fmod(hue, 360.0) : 0.0;
    if (h < 0)
        h += 360;
    const double sector = h / 60;
    const int i = std::min(5, static_cast<int>(std::floor(sector)));
    const double f = sector - i;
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

double UI_HotTextNumber::Constrain(double value) const
{
    if (!std::isfinite(value))
        value = m_minimum;
    if ((m_formatFlags & kFormatClampToRange) && m_minimum <= m_maximum)
        value = std::clamp(value, m_minimum, m_maximum);
    return value;
}

void UI_HotTextNumber::SetNumber(double value)
{
    m_unknown = false;
    SetValue(Constrain(value));
    Changed();
}

std::u16string UI_HotTextNumber::GetDisplayText() const
{
    if (m_unknown)
        return {};
    char buffer[64];
    if (m_formatFlags & kFormatHexadecimal) {
        const double v = std::clamp(std::floor(GetValue() + 0.5), 0.0, 4294967295.0);
        std::snprintf(buffer, sizeof buffer, "%06lx", static_cast<unsigned long>(v));
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", m_decimals, GetValue());
        const std::string_view shown(buffer);
        if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string_view::npos)
            std::memmove(buffer, buffer + 1, shown.size()); // no "-0"
    }
    std::u16string text;
    for (const char* c = buffer; *c; ++c)
        text.push_back(static_cast<char16_t>(*c));
    if ((m_formatFlags & kFormatShowUnit) && !(m_formatFlags & kFormatHexadecimal))
        text += m_unit;
    return text;
}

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
    UserSet(GetValue() + pixels * step, modifiers);
}

void UI_HotTextNumber::EndScrub()
{
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    FinishInteractiveChange();
}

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
    while (*begin == ' ' || (hex && *begin == '#'))
        ++begin;
    char* end = nullptr;
    const double value = hex ? static_cast<double>(std::strtoul(begin, &end, 16)) : std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return false;
    if (hex && (narrow.find('-') != std::string::npos))
        return false;
    if (IsEnabled() && UpdateValueFromEdit(value))
        FinishInteractiveChange();
    return true;
}

bool UI_HotTextNumber::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (key.GetAction() != ui::KeyboardEvent::kPress || m_editing)
        return false;
    const double step = m_increment * ((key.GetModifiers() & ui::kModShift) ? 10 : 1);
    switch (key.GetKeyCode()) {
    case ui::kKeyUp:
    case ui::kKeyRight:
        UserSet(GetValue() + step, key.GetModifiers());
        FinishInteractiveChange();
        return true;
    case ui::kKeyDown:
    case ui::kKeyLeft:
        UserSet(GetValue() - step, key.GetModifiers());
        FinishInteractiveChange();
        return true;
    default:
        return false;
    }
}

bool UI_HotTextNumber::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled())
        return false;
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress:
        if (mouse.GetButton() != 1 || m_editing)
            return false;
        BeginScrub();
        m_scrubX = mouse.GetPosition().x;
        return true;
    case ui::MouseEvent::kMove: {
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
        if (!m_scrubbing)
            return false;
        EndScrub();
        return true;
    default:
        return false;
    }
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
    drawbot.DrawText(text.c_str(), 0, GetFrame().height / 2 + size * 0.35f, TextPointsOfPixels(size), ink);
}

// ----- UI_RadioGroup

void UI_RadioGroup::AddRadioButton(std::shared_ptr<UI_RadioButton> button)
{
    AppendChild(std::move(button));
}

UI_RadioButton* UI_RadioGroup::GetButton(size_t index) const
{
    return index < GetChildren().size() ? dynamic_cast<UI_RadioButton*>(GetChildren()[index].get()) : nullptr;
}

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
    m_content->SetFrame({0, 0, GetFrame().width, GetFrame().height});
}

namespace {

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
