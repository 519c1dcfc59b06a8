/*
 * Runs the generic prompt with a model that checks the length of the name first and then its use
 * in the folder, and hands the accepted text back by value. The model only points at the caller's
 * list and parent, so both must last until the dialog has closed.
 */
#include "TarvelDialogs/SymbolNameIlskDialog.h"

#include <memory>
#include <string>

#include "Alerts/Alerts.h"
#include "Utility/CStringZ.h"

namespace tarvel::model {

namespace {

CString PromptText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

} // namespace

SymbolNameIlskDialogModel::SymbolNameIlskDialogModel(const CString& proposed, const TVectorOfLibraryItems* items,
                                                     const TLibraryItemID* parent)
    : GenericPromptIlskDialogModel(PromptText("$$$/SymbolName/Prompt=Symbol name:"), proposed)
    , m_items(items)
    , m_parent(parent)
{
}

bool SymbolNameIlskDialogModel::ValidateAndApply()
{
    // A name of 64 characters passes and one of 65 is refused, with the limit put in place of @0.
    if (m_text.GetLength() > kMaxChars) {
        CString message = PromptText("$$$/IDS_MAX_CHAR_LIMIT=Please enter no more than @0 characters.");
        message.Replace(u"@0", CString::FromUtf8(std::to_string(kMaxChars)));
        alerts::ShowCaution(message, 0);
        return false;
    }
    // An empty name, or a null list or parent, ends in the same alert as a name in use.
    if (!m_text.IsEmpty() && m_items && m_parent &&
        TVectorOfLibraryItems::NewNameIsOK(m_text, *m_parent, *m_items, false, nullptr))
        return true;
    alerts::ShowCaution(
        PromptText("$$$/IDS_DUPLICATE_SYMBOL_NAME=That name is already being used. Please enter a unique name."), 0);
    return false;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

CString DoSymbolNameIlskDialog(const TVectorOfLibraryItems& items, const TLibraryItemID& parent,
                               const CString& proposed)
{
    auto model = std::make_unique<model::SymbolNameIlskDialogModel>(proposed, &items, &parent);
    auto dialog = std::make_unique<GenericPromptIlskDialog>(model.get());
    dialog->Launch(u"SymbolName", u"", nullptr);
    // The text is copied while the model still exists. An accepted name is never empty, so an
    // empty result always means that nothing was accepted.
    CString result = dialog->GetResponse() == 1 ? model->m_text : CString();
    dialog.reset();
    return result;
}

} // namespace tarvel::dialogs
