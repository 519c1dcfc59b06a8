/*
 * Each question here is a UI_MessageBox on the stack: it is built, adjusted and run modally, and
 * its response is compared with the OK bit. Closing without a button gives 0 and so counts as not
 * OK. The changes to a box come before RunModal, because that call lays out the parts and shows
 * them.
 */
#include "nubraui/dialogs/SimpleDialogs.h"

namespace nubraui::dialogs {

bool SimpleInputBox(const std::u16string& title, const std::u16string& label, std::u16string& value,
                    void* parentWindow)
{
    UI_MessageBox box(title, label, UI_MessageBox::kButtonOK | UI_MessageBox::kButtonCancel, UI_MessageBox::kButtonOK,
                      UI_MessageBox::kIconNone, parentWindow);
    box.GetMessageView()->SetNodeID("InputLabel");
    auto field = std::make_shared<controls::UI_TextEdit>();
    field->SetNodeID("InputField");
    field->SetCharacters(30);
    field->SetText(value);
    field->SetSelection(0, -1);
    // The field goes in twice: AddToContent makes it part of the box, and the decorator gives it
    // its place, 8 below the label.
    box.AddToContent(field);
    box.GetIconLayoutDecorator().AddSpacerOnTheBottom(8);
    box.GetIconLayoutDecorator().AddBelow(field, {0, 0});
    box.RegisterForKeyboardFocus(field, 0, true);
    if (box.RunModal() != UI_MessageBox::kButtonOK)
        return false;
    value = field->GetText();
    return true;
}

bool SimpleConfirmationBox(const std::u16string& title, const std::u16string& text, void* parentWindow,
                           const std::u16string& confirmText, const std::u16string& cancelText)
{
    UI_MessageBox box(title, text, UI_MessageBox::kButtonOK | UI_MessageBox::kButtonCancel, UI_MessageBox::kButtonOK,
                      UI_MessageBox::kIconCaution, parentWindow);
    // Both buttons exist because both bits went to the constructor, so neither lookup gives null.
    // A new caption leaves the button's response bit as it was.
    if (!confirmText.empty())
        box.GetSpecificButton(UI_MessageBox::kButtonOK)->SetText(confirmText);
    if (!cancelText.empty())
        box.GetSpecificButton(UI_MessageBox::kButtonCancel)->SetText(cancelText);
    return box.RunModal() == UI_MessageBox::kButtonOK;
}

namespace messagebox {

void ShowNote(const std::u16string& title, const std::u16string& text, void* parentWindow)
{
    UI_MessageBox box(title, text, UI_MessageBox::kButtonOK, UI_MessageBox::kButtonOK, UI_MessageBox::kIconCaution,
                      parentWindow);
    box.RunModal();
}

} // namespace messagebox

} // namespace nubraui::dialogs
