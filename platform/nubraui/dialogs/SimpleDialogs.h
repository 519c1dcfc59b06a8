// Small modal questions on the toolkit's message box: a named text value
// (SimpleInputBox), a yes-or-no question with buttons of the caller's texts
// (SimpleConfirmationBox) and a note with OK (ShowNote). The caller passes
// texts already localised; empty button texts give the box's own.
#pragma once

#include <memory>
#include <string>

#include "nubraui/dialogs/MessageBox.h"

namespace nubraui::dialogs {

// A box with a label and a text field preset to `value`, OK and Cancel.
// True on OK, with the field's text in `value`; false (value unchanged) on
// Cancel. The field is the node "InputField", the label "InputLabel".
bool SimpleInputBox(const std::u16string& title, const std::u16string& label, std::u16string& value,
                    void* parentWindow = nullptr);

// True when the user confirms. Empty texts give "OK" and "Cancel".
bool SimpleConfirmationBox(const std::u16string& title, const std::u16string& text, void* parentWindow = nullptr,
                           const std::u16string& confirmText = {}, const std::u16string& cancelText = {});

namespace messagebox {

// A note with one OK button.
void ShowNote(const std::u16string& title, const std::u16string& text, void* parentWindow = nullptr);

} // namespace messagebox

} // namespace nubraui::dialogs
