// Value helpers of the shared panel controls that dialogs use, until the
// property inspector framework brings its own.
#pragma once

#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"

#include <string>

namespace tarvel::utils {

void SetStringValue(const nubraui::controls::UI_TextEditP& edit, const CString& value);
void GetStringValue(const nubraui::controls::UI_TextEditP& edit, CString& value);
void ShowCtrl(const nubraui::controls::UI_ViewP& control, bool show);
void EnableCtrl(const nubraui::controls::UI_ViewP& control, bool enable);
// 1 when the triangle is open.
int GetDisclosureValue(const std::shared_ptr<nubraui::controls::UI_DisclosureTriangleButton>& triangle);
// A whole number in [low, high] (blanks around it allowed) into `out`, or
// false with `out` untouched.
bool ParseWholeNumber(const CString& text, int low, int high, int& out);

} // namespace tarvel::utils

namespace tarvel {

std::u16string CString_to_UTF16String(const CString& text);

} // namespace tarvel
