// Enabling and showing a section's control only when its state changes, so
// that an unchanged refresh redraws nothing.
#pragma once

#include "nubraui/controls/Controls.h"

namespace tarvel {

inline void EnableControl(nubraui::controls::UI_View* control, bool enable)
{
    if (control && control->IsEnabled() != enable)
        control->SetEnabled(enable);
}

inline void ShowControl(nubraui::controls::UI_View* control, bool show)
{
    if (control && control->IsVisible() != show)
        control->SetVisible(show);
}

} // namespace tarvel
