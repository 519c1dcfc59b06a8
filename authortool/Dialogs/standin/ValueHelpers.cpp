/*
 * Moves text and state between dialog controls and plain values, skipping null controls, and
 * parses bounded whole numbers.
 */
#include "Dialogs/standin/ValueHelpers.h"

#include <charconv>

namespace tarvel::utils {

void SetStringValue(const nubraui::controls::UI_TextEditP& edit, const CString& value)
{
    if (edit)
        edit->SetText(value.Str());
}

void GetStringValue(const nubraui::controls::UI_TextEditP& edit, CString& value)
{
    if (edit)
        value = CString(edit->GetText());
}

void ShowCtrl(const nubraui::controls::UI_ViewP& control, bool show)
{
    if (control)
        control->SetVisible(show);
}

void EnableCtrl(const nubraui::controls::UI_ViewP& control, bool enable)
{
    if (control)
        control->SetEnabled(enable);
}

int GetDisclosureValue(const std::shared_ptr<nubraui::controls::UI_DisclosureTriangleButton>& triangle)
{
    return triangle && triangle->GetValue() != 0 ? 1 : 0;
}

// Strips spaces only, then requires the digits to fill the rest: " 12 " gives 12, while "12a",
// "+5", "1.5" and a blank text fail. A number too large for int fails through the error code. The
// result is stored last, which keeps the caller's value on failure.
bool ParseWholeNumber(const CString& text, int low, int high, int& out)
{
    std::string s = text.ToUtf8();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace tarvel::utils

namespace tarvel {

std::u16string CString_to_UTF16String(const CString& text)
{
    return text.Str();
}

} // namespace tarvel
