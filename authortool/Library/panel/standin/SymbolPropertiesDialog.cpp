/*
 * Edits a symbol's name and type on values held by the model, which reach the page only in
 * ValidateAndApply. InitControls fills the controls from the model, and a change in a control is
 * written straight back, so applying reads the model and not the controls. The launching function
 * returns the dialog's response unchanged, or 2 without a document or page.
 */
#include "Library/panel/standin/SymbolPropertiesDialog.h"

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Library/panel/LibraryItemModel.h"
#include "Library/panel/LibraryPanelModel.h"
#include "ObjectStore/DocumentPage.h"

namespace tarvel::model {

SymbolPropertiesModel::SymbolPropertiesModel(CSketchDoc* document, CDocumentPage* page)
    : DialogModel(document), m_page(page)
{
    if (page) {
        page->GetNameForLibrary(m_name);
        m_type = page->GetSymbolType();
    }
}

bool SymbolPropertiesModel::ValidateAndApply()
{
    if (!m_page || !m_document)
        return false;
    CString current;
    m_page->GetNameForLibrary(current);
    // An unchanged name skips the rename and so makes no step. A failed rename returns before the
    // type is touched.
    if (!(m_name == current) &&
        LibraryItemModel::SetLibraryItemName(m_document, m_page, m_name) != LibraryItemModel::kRenamed)
        return false;
    if (m_type != m_page->GetSymbolType() && m_type >= 0 && m_type <= 2)
        LibraryPanelModel::ChangeItemsToSymbolType(m_document, TVectorOfLibraryItems(m_page), m_type);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void SymbolPropertiesIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_type = GetNode<UI_Popup>("UI_TYPE");
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
    // Value and type map by 2 - n, which is its own inverse, so one function serves both
    // directions: type 2 shows as entry 0.
    if (m_type)
        m_type->SetValue(static_cast<double>(TypeOfPopupValue(m_model->m_type)));
}

void SymbolPropertiesIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_name); });
    if (m_type)
        m_type->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // Adding 0.5 before the cast rounds instead of truncating: 0.9999 becomes entry 1, not
            // 0.
            m_model->m_type = TypeOfPopupValue(static_cast<int>(m_type->GetValue() + 0.5));
        });
}

int DoSymbolPropertiesDialog(CSketchDoc* document, CDocumentPage* page)
{
    if (!document || !page)
        return 2;
    auto model = std::make_unique<model::SymbolPropertiesModel>(document, page);
    auto dialog = std::make_unique<SymbolPropertiesIlskDialog>(model.get());
    dialog->Launch(u"SymbolProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
