// The export options dialogs' tests: a control of a dialog by its name, and
// whether a control holds the keyboard focus.
#pragma once

#include <gtest/gtest.h>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"

namespace exportdialogtest {

template <class T> T* Control(nubraui::controls::UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(nubraui::controls::FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

inline bool HasFocus(const nubraui::controls::UI_View* view)
{
    return view && nubraui::ui::UI_SubView::UI_GetKeyboardFocus() == view;
}

} // namespace exportdialogtest
