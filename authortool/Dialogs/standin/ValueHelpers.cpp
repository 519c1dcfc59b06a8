#include "Dialogs/standin/ValueHelpers.h"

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

} // namespace tarvel::utils

namespace tarvel {

std::u16string CString_to_UTF16String(const CString& text)
{
    return text.Str();
}

} // namespace tarvel
