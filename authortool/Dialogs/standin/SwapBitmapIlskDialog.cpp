/*
 * Lets the user pick one name from a list in a popup. The model holds the names and the chosen
 * index, the popup's handler updates that index, and the caller's index changes only on response
 * 1.
 */
#include "Dialogs/standin/SwapBitmapIlskDialog.h"

#include "Dialogs/standin/ValueHelpers.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;

void SwapBitmapIlskDialog::InitControls()
{
    m_items = GetNode<UI_Popup>("UI_ITEMS");
    if (!m_items)
        return;
    // Items are added in the order of m_names, so the popup's value is an index into that vector.
    m_items->RemoveAllItems();
    for (const CString& name : m_model->m_names)
        m_items->AddItem(tarvel::CString_to_UTF16String(name));
    m_items->SetValue(m_model->m_chosen);
}

void SwapBitmapIlskDialog::ConnectControls()
{
    if (m_items)
        m_items->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_chosen = static_cast<int>(m_items->GetValue()); });
}

int DoSwapBitmapIlskDialog(const std::vector<CString>& names, int& chosen)
{
    auto model = std::make_unique<model::SwapBitmapModel>(names, chosen);
    auto dialog = std::make_unique<SwapBitmapIlskDialog>(model.get());
    dialog->Launch(u"SwapBitmap", u"", nullptr);
    const int response = dialog->GetResponse();
    if (response == 1)
        chosen = model->m_chosen;
    dialog.reset();
    model.reset();
    return response;
}

} // namespace tarvel::dialogs
