#include "Dialogs/SharedLibraryURLDialog.h"

#include <memory>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Utility/MasterHandlers.h"

namespace tarvel::model {

SharedLibraryURLModel::SharedLibraryURLModel(CSketchDoc* document)
{
    m_document = document;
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
    if (m_text.Str() == m_initialURL.Str())
        return true;
    // The address is written into the movie and the profile.
    for (char16_t c : m_text.Str())
        if (c < 0x20 || c == 0x7f) {
            SketchUtilities::DisplayMessageBox(
                "$$$/IDS_LINKAGE_NO_URL=You must specify the URL to export for run-time sharing.^n^nThe URL "
                "should be the http:// path to this movie's SWF file.",
                0, false);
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
    dialog.reset();
    model.reset();
}

} // namespace tarvel::dialogs
