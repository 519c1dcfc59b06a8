/*
 * Builds a modal message box from a text, an icon and a set of button bits, and answers with the
 * bit of the button that closed it. The constructor settles which buttons exist, which one is the
 * default and which one Escape presses, and routes each button to Press. RunModal computes the
 * layout once before showing, so extra content and the optional checkbox have to be added before
 * it. The answer travels through m_response: Press stores it and ends the modal run, and RunModal
 * then returns it.
 */
#include "nubraui/dialogs/MessageBox.h"

#include <algorithm>
#include <cmath>

namespace nubraui::dialogs {

using controls::UI_TextButton;
using controls::UI_View;
using controls::UI_ViewP;

namespace {

struct ButtonKind {
    UI_MessageBox::Button bit;
    const char16_t* caption;
    const char* id;
};

// Left to right on screen.
constexpr ButtonKind kKinds[] = {
    {UI_MessageBox::kButtonOK, u"OK", "OK"},
    {UI_MessageBox::kButtonYes, u"Yes", "Yes"},
    {UI_MessageBox::kButtonNo, u"No", "No"},
    {UI_MessageBox::kButtonAbort, u"Abort", "Abort"},
    {UI_MessageBox::kButtonRetry, u"Retry", "Retry"},
    {UI_MessageBox::kButtonIgnore, u"Ignore", "Ignore"},
    {UI_MessageBox::kButtonCancel, u"Cancel", "Cancel"},
};

// Bits outside this mask are dropped from the caller's set, so a new kind of button needs its bit
// here as well as a row in the table.
constexpr unsigned kAllButtons = 0x1 | 0x10 | 0x40 | 0x100 | 0x200 | 0x400 | 0x800;

} // namespace

UI_AlertIconView::UI_AlertIconView(int icon) : m_icon(icon)
{
    SetNodeID("AlertIcon");
    SetFrame({0, 0, UI_MessageBox::kIconSize, UI_MessageBox::kIconSize});
}

UI_MessageBox::UI_MessageBox(std::u16string title, std::u16string text, unsigned buttons, Button defaultButton,
                             Icon icon, void* parentWindow)
    : m_text(std::move(text)), m_buttons(buttons & kAllButtons), m_default(defaultButton), m_icon(icon),
      m_parentWindow(parentWindow), m_body(std::make_shared<UI_View>())
{
    // A box needs at least one button to be answered: a set of 0x2 is masked to 0 and becomes a
    // lone OK.
    if (m_buttons == 0)
        m_buttons = kButtonOK;
    // The second test is true when more than one bit is set: 0x11 & 0x10 is 0x10, so such a
    // default is replaced even if the box has both buttons. With Yes and No and no default given,
    // Yes is taken.
    if ((m_buttons & m_default) == 0 || (m_default & (m_default - 1)) != 0) {
        // The first button stands in for a default the box lacks.
        for (const ButtonKind& kind : kKinds) {
            if ((m_buttons & kind.bit) != 0) {
                m_default = kind.bit;
                break;
            }
        }
    }
    UI_SetTitle(std::move(title));
    m_body->SetNodeID("MessageBoxContent");
    SetContent(m_body);
    if (m_icon != kIconNone) {
        m_iconView = std::make_shared<UI_AlertIconView>(m_icon);
        m_body->AppendChild(m_iconView);
    }
    m_message = std::make_shared<controls::UI_StaticText>(m_text);
    m_message->SetNodeID("MessageText");
    m_message->SetMultiLine(true);
    m_message->SetWrapWidth(kMessageWidth);
    m_body->AppendChild(m_message);

    // Escape presses Cancel, else No, else a lone OK.
    Button cancel = (m_buttons & kButtonCancel) ? kButtonCancel
                    : (m_buttons & kButtonNo)   ? kButtonNo
                    : (m_buttons == kButtonOK)  ? kButtonOK
                                                : kButtonNone;
    for (const ButtonKind& kind : kKinds) {
        if ((m_buttons & kind.bit) == 0)
            continue;
        auto button = std::make_shared<UI_TextButton>(kind.caption);
        button->SetNodeID(kind.id);
        button->SetDefaultButton(kind.bit == m_default);
        // A box with OK and Retry has neither Cancel, No nor a lone OK, so no button is marked for
        // Escape.
        button->SetCancelButton(kind.bit == cancel);
        const Button bit = kind.bit;
        button->NotifyWhenChanged([this, bit](controls::UI_ControlChangedMessage*) { Press(bit); });
        m_body->AppendChild(button);
        m_buttonViews.emplace_back(bit, button);
    }
}

UI_MessageBox::~UI_MessageBox()
{
    // The handlers hold a bare pointer to this box, while the buttons are shared and may outlive
    // it; clearing them keeps a late click from reaching a destroyed box.
    for (auto& [bit, button] : m_buttonViews)
        button->NotifyWhenChanged(nullptr);
}

UI_TextButton* UI_MessageBox::GetSpecificButton(Button which) const
{
    for (const auto& [bit, button] : m_buttonViews) {
        if (bit == which)
            return button.get();
    }
    return nullptr;
}

std::vector<UI_TextButton*> UI_MessageBox::GetButtonViews() const
{
    std::vector<UI_TextButton*> views;
    for (const auto& entry : m_buttonViews)
        views.push_back(entry.second.get());
    return views;
}

// Layout does not place a view added here unless it is also one of the decorator's parts.
void UI_MessageBox::AddToContent(UI_ViewP view)
{
    if (view)
        m_body->AppendChild(std::move(view));
}

void UI_MessageBox::RegisterForKeyboardFocus(UI_ViewP view, int index, bool)
{
    if (!view)
        return;
    // With two views registered, index 1 inserts between them, while -1, 2 or more appends.
    if (index < 0 || static_cast<size_t>(index) >= m_focusOrder.size())
        m_focusOrder.push_back(std::move(view));
    else
        m_focusOrder.insert(m_focusOrder.begin() + index, std::move(view));
}

// A second call replaces the earlier checkbox, and an empty text just removes it.
void UI_MessageBox::InitOptionalCheckbox(const std::u16string& text, bool state)
{
    if (m_optional) {
        m_body->RemoveChild(m_optional.get());
        m_optional.reset();
    }
    if (text.empty())
        return;
    m_optional = std::make_shared<controls::UI_Checkbox>(text);
    m_optional->SetNodeID("OptionalCheckBox");
    m_optional->SetValue(state ? 1 : 0);
    m_body->AppendChild(m_optional);
}

void UI_MessageBox::Layout()
{
    const float textLeft = m_iconView ? kMargin + kIconSize + 16 : kMargin;
    if (m_iconView)
        m_iconView->SetFrame({kMargin, kMargin, kIconSize, kIconSize});
    const controls::SizeF message = m_message->GetPreferredSize();
    m_message->SetFrame({textLeft, kMargin, std::max(message.width, kMessageWidth), message.height});
    float right = textLeft + std::max(message.width, kMessageWidth);
    float y = kMargin + message.height;
    for (const IconLayoutDecorator::Part& part : m_decorator.GetParts()) {
        // A part without a view is only a vertical gap.
        y += part.spacer;
        if (!part.view)
            continue;
        const controls::SizeF size = part.view->GetPreferredSize();
        part.view->SetFrame({textLeft + part.offset.x, y, size.width, size.height});
        right = std::max(right, textLeft + part.offset.x + size.width);
        // offset.y acts as the least height of the row: a view 20 high with an offset of 30 moves
        // the next part down by 30.
        y += std::max(size.height, part.offset.y);
    }
    // A short text may end above the bottom of the icon; what follows must start below both.
    if (m_iconView)
        y = std::max(y, kMargin + kIconSize);
    if (m_optional) {
        y += 15;
        const controls::SizeF size = m_optional->GetPreferredSize();
        m_optional->SetFrame({textLeft, y, size.width, size.height});
        right = std::max(right, textLeft + size.width);
        y += size.height;
    }
    y += 20;
    float buttonsWidth = 0;
    float buttonHeight = 0;
    for (const auto& entry : m_buttonViews) {
        const controls::SizeF size = entry.second->GetPreferredSize();
        // The gap of 10 is counted for every button but the first: widths 80 and 70 make 160.
        buttonsWidth += size.width + (buttonsWidth > 0 ? 10 : 0);
        buttonHeight = std::max(buttonHeight, size.height);
    }
    const float width = std::ceil(std::max(right + kMargin, buttonsWidth + 2 * kMargin));
    // The row is aligned right, so the last button ends kMargin from the edge.
    float x = width - kMargin - buttonsWidth;
    for (const auto& entry : m_buttonViews) {
        const controls::SizeF size = entry.second->GetPreferredSize();
        entry.second->SetFrame({x, y, size.width, buttonHeight});
        x += size.width + 10;
    }
    const float height = std::ceil(y + buttonHeight + kMargin);
    m_body->SetFrame({0, 0, width, height});
    SetFrame({0, 0, width, height});
    Center();
}

void UI_MessageBox::UI_Show(bool show)
{
    SetVisible(show);
    if (!show)
        return;
    if (UI_TextButton* button = GetSpecificButton(m_default))
        button->UI_GainKeyboardFocus(2);
}

bool UI_MessageBox::CanRunModal()
{
    // A scripted driver is enough even when unattended, since it answers in place of a user.
    return (UI_Dialog::HasPresenter() && !UI_Dialog::IsUnattended()) || UI_Dialog::HasScriptedModalDriver();
}

bool UI_MessageBox::PostClose()
{
    if (KeptOpen(m_response))
        return false;
    // A close that comes before the run is remembered, and the next RunModal returns at once.
    if (!IsRunning()) {
        m_closePending = true;
        return true;
    }
    DefaultCloseOk();
    return true;
}

unsigned UI_MessageBox::RunModal()
{
    if (m_closePending) {
        // Closed before it ran: it is not shown.
        m_closePending = false;
        return m_response;
    }
    // Clears the answer of an earlier run, so a box closed without a button press does not repeat
    // it.
    m_response = 0;
    Layout();
    // Nobody could answer, so the default stands in; the constructor made sure it is a single
    // button the box has.
    if (!CanRunModal()) {
        m_response = m_default;
        return m_response;
    }
    UI_Show(true);
    UI_Dialog::RunModal();
    return m_response;
}

void UI_MessageBox::Press(Button which)
{
    // A press after the box has closed must not change the answer.
    if (!IsRunning() || IsClosed())
        return;
    if (KeptOpen(which))
        return;
    // Stored only after KeptOpen has let the press through, and before closing, because RunModal
    // returns it once the modal run ends.
    m_response = which;
    DefaultCloseOk();
}

} // namespace nubraui::dialogs
