/*
 * Stands in for the user in tests of message boxes. While a BoxDriver lives, its callback receives
 * the modal dialogs, notes how each message box looks in a Seen record and then runs the test's
 * act on it. The functions at the end build such acts, which all finish by pressing a button.
 */
#include "Alerts/tests/AlertTestSupport.h"

#include "Cursor/KsCursor.h"
#include "nubraui/ui/SubView.h"

namespace alerttest {

using nubraui::controls::UI_Checkbox;
using nubraui::controls::UI_Dialog;
using nubraui::controls::UI_RadioButton;
using nubraui::controls::UI_View;

namespace {

// Walks depth first in child order, so a radio button's index is its place in the view tree.
// Appends to the lists without clearing them.
void Collect(UI_View& view, std::vector<UI_RadioButton*>& radios, std::vector<UI_Checkbox*>& boxes)
{
    if (auto* radio = dynamic_cast<UI_RadioButton*>(&view))
        radios.push_back(radio);
    if (auto* box = dynamic_cast<UI_Checkbox*>(&view))
        boxes.push_back(box);
    for (const auto& child : view.GetChildren())
        Collect(*child, radios, boxes);
}

} // namespace

BoxDriver::BoxDriver(Act act) : m_act(std::move(act))
{
    // The callback holds this object's address, so it must not outlive the driver; the destructor
    // takes it out.
    UI_Dialog::SetScriptedModalDriver([this](UI_Dialog& dialog) {
        auto* box = dynamic_cast<UI_MessageBox*>(&dialog);
        // Other dialogs are neither recorded nor acted on.
        if (!box)
            return;
        Seen s;
        s.title = box->UI_GetTitle();
        s.text = box->GetText();
        // Captions are joined by spaces with a star on the default one, for example "OK* Cancel".
        for (auto* button : box->GetButtonViews())
            s.buttons += (s.buttons.empty() ? u"" : u" ") + button->GetText() + (button->IsDefaultButton() ? u"*" : u"");
        s.icon = box->GetIcon();
        std::vector<UI_RadioButton*> radios;
        std::vector<UI_Checkbox*> boxes;
        Collect(*box, radios, boxes);
        for (auto* radio : radios)
            s.radios.push_back(radio->GetText());
        // Gives text such as "optional:1 extra:0"; any nonzero value counts as 1.
        for (auto* check : boxes)
            s.checkBoxes += std::u16string(s.checkBoxes.empty() ? u"" : u" ") +
                            (check == box->GetOptionalCheckbox() ? u"optional:" : u"extra:") +
                            (check->GetValue() != 0 ? u"1" : u"0");
        if (auto* focus = dynamic_cast<nubraui::controls::UI_ControlView*>(nubraui::ui::UI_SubView::UI_GetKeyboardFocus()))
            s.focus = focus->GetText();
        s.busyCursorSuppressed = ks::Cursor::GetSuppressDepth() > 0;
        // Recorded before the act runs, so the entry shows the box as it opened, without the act's
        // changes.
        seen.push_back(s);
        if (m_act)
            m_act(*box);
    });
}

BoxDriver::~BoxDriver()
{
    UI_Dialog::SetScriptedModalDriver(nullptr);
}

// Does nothing when the box lacks the button.
BoxDriver::Act Press(unsigned button)
{
    return [button](UI_MessageBox& box) {
        if (auto* view = box.GetSpecificButton(static_cast<UI_MessageBox::Button>(button)))
            view->Click();
    };
}

BoxDriver::Act ChooseRadioAndPress(int radio, unsigned button)
{
    return [radio, button](UI_MessageBox& box) {
        std::vector<UI_RadioButton*> radios;
        std::vector<UI_Checkbox*> boxes;
        Collect(box, radios, boxes);
        // An index outside the list, such as -1 or 3 with three radio buttons, leaves the choice
        // as it was and the button is still pressed.
        if (radio >= 0 && static_cast<size_t>(radio) < radios.size())
            radios[static_cast<size_t>(radio)]->UI_UserChangedValue(1);
        Press(button)(box);
    };
}

BoxDriver::Act TickAndPress(bool optional, bool extra, unsigned button)
{
    return [optional, extra, button](UI_MessageBox& box) {
        std::vector<UI_RadioButton*> radios;
        std::vector<UI_Checkbox*> boxes;
        Collect(box, radios, boxes);
        for (auto* check : boxes) {
            const bool want = check == box.GetOptionalCheckbox() ? optional : extra;
            // Toggling only on a difference lets the caller name the wanted end state, whatever
            // the box started with.
            if ((check->GetValue() != 0) != want)
                check->Toggle();
        }
        Press(button)(box);
    };
}

} // namespace alerttest
