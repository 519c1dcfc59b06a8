/*
 * Implements the colour field, the check box and the link button. The field holds hue and
 * brightness beside its number, the scaled saturation: SetValue splits a packed colour into the
 * three, and GetValue joins them again for display and for comparing edits. The check box and the
 * button draw or supply their look from their current value, so a toggle needs no stored picture.
 */
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"

#include "ui/UI_TarvelControls_Kesto/Buttons.h"

#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvel {

using namespace nubraui::controls;

namespace {

long RoundHalfAway(double v)
{
    return std::lround(v);
}

} // namespace

UI_HotTextColor_Kesto::UI_HotTextColor_Kesto() : UI_HotTextNumber(kFormatClampToRange | kFormatHexadecimal)
{
    SetMinimum(0);
    // The range is that of a typed packed colour, not of the saturation number, which SetValue
    // keeps within 0..255 and GetValue caps at 255.
    SetMaximum(16777215);
}

void UI_HotTextColor_Kesto::SetValue(double rgb)
{
    // Infinite and not-a-number input becomes black, fractions are cut off and the rest is
    // clamped, so the cast below stays in range and the shifts see 24 bits.
    const double whole = std::isfinite(rgb) ? std::clamp(std::trunc(rgb), 0.0, 16777215.0) : 0.0;
    const auto packed = static_cast<unsigned long>(whole);
    const nubraui::drawbot::ColorRGBA color{static_cast<float>((packed >> 16) & 255) / 255.0f,
                                            static_cast<float>((packed >> 8) & 255) / 255.0f,
                                            static_cast<float>(packed & 255) / 255.0f, 1.0f};
    const ColorHSB hsb = RGBToHSB(color);
    mHue = static_cast<float>(hsb.hue);
    mBrightness = static_cast<float>(hsb.brightness);
    SetNumber(static_cast<double>(RoundHalfAway(hsb.saturation * 255)));
}

double UI_HotTextColor_Kesto::GetValue() const
{
    // With hue 0, brightness 1 and the number 128, saturation is about 0.502; green and blue come
    // to 127, and the result is 0xff7f7f.
    const double s = std::min(GetNumber(), 255.0) / 255;
    const nubraui::drawbot::ColorRGBA c = HSBToRGB(mHue, s, mBrightness);
    return static_cast<double>(RoundHalfAway(c.red * 255.0) * 65536 + RoundHalfAway(c.green * 255.0) * 256 +
                               RoundHalfAway(c.blue * 255.0));
}

std::u16string UI_HotTextColor_Kesto::GetDisplayText() const
{
    if (IsValueUnknown())
        return {};
    char buffer[16];
    // Padded with zeros to six digits, so pure blue reads "0000ff".
    std::snprintf(buffer, sizeof buffer, "%06lx", static_cast<unsigned long>(GetValue()));
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

bool UI_HotTextColor_Kesto::UpdateValueFromEdit(double typed)
{
    const double remembered = GetValue();
    // Read before SetValue, which makes the value known. An edit of an unknown value counts as a
    // change even when it gives the colour held before.
    const bool wasUnknown = IsValueUnknown();
    SetValue(typed);
    if (!wasUnknown && GetValue() == remembered)
        return false;
    ContinueInteractiveChange(0);
    return true;
}

void UI_Checkbox_Kesto::SetupUIEnabler(const char* featureNameKey, int minPlayerVersion, int minScriptVersion)
{
    SetupPlayerVersionEnabler(*this, this, featureNameKey, minPlayerVersion, minScriptVersion);
}

void UI_Checkbox_Kesto::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const nubraui::ui::RectF frame = GetFrame();
    const float alpha = IsEnabled() ? 1.0f : 0.45f;
    nubraui::drawbot::ColorRGBA ink = nubraui::ui::GetColor(nubraui::ui::kListText);
    ink.alpha *= alpha;
    // Centres a box 12 high: in a frame of 20 the top is 4. The half-unit offsets let the one-unit
    // outline cover whole pixels.
    const float top = frame.height / 2 - 6;
    drawbot.StrokeRect({1.5f, top + 0.5f, 12.5f, top + 11.5f}, ink, 1);
    const double value = GetValue();
    if (value == 1) {
        drawbot.StrokeLine(3.5f, top + 6, 6, top + 9, ink, 1.5f);
        drawbot.StrokeLine(6, top + 9, 11, top + 2.5f, ink, 1.5f);
    } else if (value != 0) {
        drawbot.StrokeLine(4, top + 6, 10, top + 6, ink, 1.5f);
    }
    const float size = GetFontSize();
    drawbot.DrawText(GetText().c_str(), 18, frame.height / 2 + size * 0.35f, nubraui::controls::TextPointsOfPixels(size),
                     ink);
}

bool UI_Checkbox_Kesto::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse)
{
    if (!IsEnabled() || mouse.GetButton() != 1)
        return false;
    // The press is claimed without a change; the release toggles. A mixed value goes to 1, as 0
    // does, and 1 goes to 0.
    if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress)
        return true;
    if (mouse.GetAction() != nubraui::ui::MouseEvent::kRelease)
        return false;
    UI_UserChangedValue(GetValue() == 1 ? 0 : 1);
    return true;
}

bool UI_Checkbox_Kesto::HandleControlActivateViaKeyboard(const nubraui::ui::KeyboardEvent& key)
{
    if ((key.GetModifiers() & nubraui::ui::kModCommand) != 0)
        return false;
    return UI_Checkbox::HandleControlActivateViaKeyboard(key);
}

UI_LockButton_Kesto::UI_LockButton_Kesto()
{
    SetNodeID("LockButton");
    SetImageSupplyFunction([this](UI_PictureSupplyMessage* message) { GetLockImage(message); });
    // Not spring-loaded, the button stays down after a click, which is what lets IsDown carry the
    // linked state.
    SetSpringLoaded(false);
}

void UI_LockButton_Kesto::GetLockImage(UI_PictureSupplyMessage* message)
{
    SupplyIcon(message, IsDown() ? "LinkHori" : "UnLinkHori", kestopro::kIconSm);
}

bool UI_LockButton_Kesto::UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF, uint8_t)
{
    if (node != this || !IsEnabled())
        return false;
    nubraui::ui::GetAppResourceManager().SetStandardCursor(17);
    return true;
}

} // namespace tarvel
