/*
 * Edits a document's shared library address in a one-field dialog: the model loads the address
 * and, on OK, stores it only if it has changed and can be stored.
 */
#include "Dialogs/SharedLibraryURLDialog.h"

#include <memory>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "Utility/MasterHandlers.h"

namespace tarvel::model {

SharedLibraryURLModel::SharedLibraryURLModel(CSketchDoc* document)
{
    m_document = document;
    // Named with its class because a virtual call made in a constructor would not reach a derived
    // override anyway.
    SharedLibraryURLModel::Initialize();
}

void SharedLibraryURLModel::Initialize()
{
    if (!m_document)
        return;
    m_text = LibraryOf(*m_document).GetExportURL();
    m_initialURL = m_text;
}

bool SharedLibraryURLModel::ValidateAndApply()
{
    if (!m_document)
        return true;
    // An unchanged address skips the check below, so a value already in the document never blocks
    // OK, and the document is not marked as modified.
    if (m_text.Str() == m_initialURL.Str())
        return true;
    // The address is written into the movie and the profile.
    if (!LinkagePropertiesModel::IsStorableURL(m_text)) {
        SketchUtilities::DisplayMessageBox(LinkagePropertiesModel::NoURLMessage(false), 0, false);
        return false;
    }
    LibraryOf(*m_document).SetSharedLibURL(m_text);
    // Not an undoable step; the document still has changes to save.
    DocumentOf(*m_document).SetModifiedFlag(true);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

void SharedLibraryURLDialog::OnTextEditChanged(nubraui::controls::UI_ControlChangedMessage* message)
{
    TextEditDialog::OnTextEditChanged(message);
}

void DoSharedLibraryURLDialog(CSketchDoc* document)
{
    auto model = std::make_unique<model::SharedLibraryURLModel>(document);
    auto dialog = std::make_unique<SharedLibraryURLDialog>(model.get());
    dialog->Launch(u"SharedLibraryURL", u"", nullptr);
    // The dialog goes first because it was given a pointer to the model.
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
