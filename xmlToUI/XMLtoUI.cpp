/*
 * Keeps the list of running dialogs and routes script calls to the current one, and implements the
 * window such a dialog shows. Most XMLtoUI methods fetch the current dialog and forward to it,
 * doing nothing when there is none. CMainDialogBox works the other way round: it asks its owner to
 * validate on OK and takes the button positions from the owner's layout items.
 */
#include "xmlToUI/XMLtoUI.h"

#include <algorithm>

#include "Utility/CStringZ.h"
#include "Utility/StringUtilities.h"

// Allocated once and never deleted, so it remains usable while other static objects are destroyed
// at exit.
XMLtoUI* XMLtoUI::GetInstance()
{
    static XMLtoUI* instance = new XMLtoUI;
    return instance;
}

// The list does not own the dialogs: each must be popped before it is destroyed, or later calls
// would reach a dead object.
void XMLtoUI::Push(CRuntimeDialog* dialog)
{
    if (dialog)
        m_dialogs.push_back(dialog);
}

void XMLtoUI::Pop(CRuntimeDialog* dialog)
{
    const auto it = std::find(m_dialogs.rbegin(), m_dialogs.rend(), dialog);
    // Removes the latest entry for the dialog, wherever it stands. A reverse iterator's base() is
    // one past its element, hence the step first: with A, B, A, popping A erases index 2 and
    // leaves A, B.
    if (it != m_dialogs.rend())
        m_dialogs.erase(std::next(it).base());
}

bool XMLtoUI::GetParameter(const CString& name, CString& value) const
{
    CRuntimeDialog* dialog = GetCurrentDialog();
    if (!dialog)
        return false;
    const auto& map = dialog->GetControlMap();
    const auto it = map.find(name);
    if (it == map.end())
        return false;
    value = it->second;
    return true;
}

// Changes existing entries only; an unknown name returns false and never adds an id to the map.
bool XMLtoUI::SetParameter(const CString& name, const CString& value)
{
    CRuntimeDialog* dialog = GetCurrentDialog();
    if (!dialog || !dialog->GetControlMap().count(name))
        return false;
    dialog->UpdateWindowControl(name, value);
    auto& map = dialog->GetControlMap();
    map.erase(name);
    // The control was given the plain value; the map gets the quoted form when the item is a
    // literal.
    map[name] = dialog->ControlItemIsLiteral(name) ? SketchUtilities::QuoteScriptLiteral(value) : value;
    return true;
}

bool XMLtoUI::Accept()
{
    CRuntimeDialog* dialog = GetCurrentDialog();
    return dialog && dialog->EndDialog(CRuntimeDialog::kAccepted);
}

bool XMLtoUI::Cancel()
{
    CRuntimeDialog* dialog = GetCurrentDialog();
    return dialog && dialog->EndDialog(CRuntimeDialog::kCancelled);
}

// True even without an open dialog, like the other element, enabled and visible setters, so the
// result is no sign of success.
bool XMLtoUI::SetControlItemElements(const CString& name, const std::vector<CControlItemElement*>& elements)
{
    if (CRuntimeDialog* dialog = GetCurrentDialog())
        dialog->SetControlItemElementsByControlStringID(name, elements);
    return true;
}

// Without an open dialog the caller's element stays as it was, and the answer is still true.
bool XMLtoUI::GetControlItemElement(const CString& name, CControlItemElement& element) const
{
    if (CRuntimeDialog* dialog = GetCurrentDialog())
        dialog->GetControlItemElementByControlStringID(name, &element);
    return true;
}

bool XMLtoUI::SetControlItemElement(const CString& name, const CControlItemElement& element)
{
    if (CRuntimeDialog* dialog = GetCurrentDialog())
        dialog->SetControlItemElementByControlStringID(name, &element);
    return true;
}

// Without an open dialog this is false, the same as for a disabled control.
bool XMLtoUI::GetControlItemEnabled(const CString& name) const
{
    CRuntimeDialog* dialog = GetCurrentDialog();
    return dialog && dialog->GetControlItemEnabledByControlStringID(name);
}

bool XMLtoUI::GetControlItemVisible(const CString& name) const
{
    CRuntimeDialog* dialog = GetCurrentDialog();
    return dialog && dialog->GetControlItemVisibleByControlStringID(name);
}

bool XMLtoUI::SetControlItemEnabled(const CString& name, bool enabled)
{
    if (CRuntimeDialog* dialog = GetCurrentDialog())
        dialog->SetControlItemEnabledByControlStringID(name, enabled);
    return true;
}

bool XMLtoUI::SetControlItemVisible(const CString& name, bool visible)
{
    if (CRuntimeDialog* dialog = GetCurrentDialog())
        dialog->SetControlItemVisibleByControlStringID(name, visible);
    return true;
}

namespace {

std::u16string ButtonText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

}  // namespace

CMainDialogBox::CMainDialogBox(CRuntimeDialog* owner, const std::u16string& title, const std::u16string& message,
                               unsigned buttons, Button defaultButton, Icon icon, void* parentWindow, float width,
                               float height)
    : UI_MessageBox(title, message, buttons, defaultButton, icon, parentWindow), m_owner(owner), m_width(width),
      m_height(height)
{
    SetNodeID("UI_KestoXMLDialog");
    SetPostCloseCallback([this](unsigned response) { return HandlePostCloseCallback(response); });
    // Escape and the close box cancel, also in a dialog with OK alone.
    SetCancelRequestHandler([this] {
        // A request before the box runs or after it has closed is ignored, so it cannot overwrite
        // a response already given.
        if (!IsRunning() || IsClosed())
            return;
        SetResponse(kButtonCancel);
        PostClose();
    });
    if (nubraui::controls::UI_TextButton* cancel = GetSpecificButton(kButtonCancel))
        cancel->SetText(ButtonText("$$$/XMLToUI/dialogs/Cancel=Cancel"));
    if (nubraui::controls::UI_TextButton* ok = GetSpecificButton(kButtonOK))
        ok->SetText(ButtonText("$$$/XMLToUI/dialogs/OK=OK"));
}

CMainDialogBox::~CMainDialogBox()
{
    // Both callbacks capture this, so they are cleared before the base class is torn down.
    SetPostCloseCallback(nullptr);
    SetCancelRequestHandler(nullptr);
}

// True only when OK was chosen and the owner's validation failed. Cancel never runs the
// validation.
bool CMainDialogBox::HandlePostCloseCallback(unsigned response)
{
    return m_owner && response == kButtonOK && !m_owner->ExecuteOnOKValidation();
}

// Closing without any button counts as cancel: OK gives 1, cancel or no response 2, any other
// button 0.
int CMainDialogBox::GetResponse() const
{
    const unsigned response = UI_MessageBox::GetResponse();
    if (response == kButtonOK)
        return 1;
    if (response == kButtonCancel || response == kButtonNone)
        return 2;
    return 0;
}

void CMainDialogBox::Layout()
{
    // The window's own buttons where the standard buttons were laid out.
    for (const Button which : {kButtonCancel, kButtonOK}) {
        nubraui::controls::UI_TextButton* button = GetSpecificButton(which);
        if (!button || !m_owner)
            continue;
        const unsigned id = which == kButtonOK ? layoutkind::kOkId : layoutkind::kCancelId;
        bool placed = false;
        // No break at a match: if several button items share the id, the last one's frame stands.
        for (const LayoutItem& item : m_owner->GetLayoutItems()) {
            if (item.itemClass == BUTTON && item.controlId == id) {
                button->SetFrame({item.x, item.y, item.width, item.height});
                placed = true;
            }
        }
        // The box's own OK of a description without standard buttons.
        button->SetVisible(placed);
    }
    // Content and window get the same size from the constructor. Centering comes last, once that
    // size is set.
    if (nubraui::controls::UI_ViewP content = GetContent())
        content->SetFrame({0, 0, m_width, m_height});
    SetFrame({0, 0, m_width, m_height});
    Center();
}
