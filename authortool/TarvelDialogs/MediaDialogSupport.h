// Support of the bitmap and sound dialogs: a localised text with its @0 ...
// values put in, whole numbers, and numbers with one digit after the point;
// controls shown, enabled, read and connected.
#pragma once

#include <initializer_list>
#include <string>

#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "mivrel/String.h"
#include "nubraui/controls/Controls.h"
#include "revozodod/NumberText.h"

namespace tarvel::mediatexts {

inline CString WithValues(const char* key, std::initializer_list<std::u16string> texts)
{
    CString v[10];
    size_t i = 0;
    for (const std::u16string& text : texts)
        if (i < 10)
            v[i++] = CString(text);
    CStringZ out;
    out.ReplaceInString(key, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    return out;
}

// The localised text of a key, as the file choosers take it.
inline CStringZ Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

inline std::u16string Whole(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

inline std::u16string OneDecimal(double value)
{
    return revozodod::utility::NumberToString(value, 1, 1, 2, 31);
}

// The sound dialogs' controls: shown, enabled, and a popup's chosen
// item text (empty without one).
inline void ShowControl(nubraui::controls::UI_View* view, bool show)
{
    if (view)
        view->SetVisible(show);
}

inline void EnableControl(nubraui::controls::UI_View* view, bool enable)
{
    if (view)
        view->SetEnabled(enable);
}

inline CString ChosenItemText(const nubraui::controls::UI_Popup* popup)
{
    if (!popup)
        return CString();
    const auto index = static_cast<size_t>(popup->GetValue());
    return index < popup->GetItems().size() ? CString(popup->GetItems()[index]) : CString();
}

// The control, when there is one, calls `handler` on every change.
template <class Control, class Handler>
void Connect(const Control& control, Handler handler)
{
    if (control)
        control->NotifyWhenChanged([handler](nubraui::controls::UI_ControlChangedMessage*) { handler(); });
}

} // namespace tarvel::mediatexts
