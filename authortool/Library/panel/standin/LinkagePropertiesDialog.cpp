/*
 * Shows a few values of an item's linkage and turns them back into the full set that
 * ApplyLinkageChanges works from. The model loads name and flags and remembers them as opened, the
 * controls write into it, and OK compares, checks and fills the inherited fields before applying
 * them. One name field serves for two: NamesClassName decides whether it means the class name or
 * the identifier, on loading and on applying alike.
 */
#include "Library/panel/standin/LinkagePropertiesDialog.h"

#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocVersions.h"
#include "Dialogs/SketchControllerLinkage.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/panel/LibraryItemModel.h"
#include "Utility/MasterHandlers.h"

namespace tarvel::model {

LinkageDialogModel::LinkageDialogModel(CSketchDoc* document, CLibraryItem* item)
    : LinkagePropertiesModel(document, nullptr, item)
{
    const CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
    if (!linkage)
        return;
    m_name = NamesClassName() ? linkage->GetClassname() : linkage->GetIdentifier();
    m_exportForScript = linkage->IsExportedForAS();
    // An item that is not exported keeps the default true, so the first-frame box is already
    // checked when export is turned on.
    if (linkage->IsExported())
        m_exportInFirstFrame = linkage->IsExportedInFirstFrame();
    m_openedName = m_name;
    m_openedExportForScript = m_exportForScript;
    m_openedExportInFirstFrame = m_exportInFirstFrame;
}

// Relies on m_item and its linkage being there; both callers test this first. Without a linkage
// document the name is an identifier.
bool LinkageDialogModel::NamesClassName() const
{
    // The same rule as the tree's linkage cell.
    CSketchDoc* linkageDoc = m_item->GetLinkageProps()->GetDocument();
    return linkageDoc && VersionsOf(*linkageDoc).GetASVersion() == 3;
}

bool LinkageDialogModel::ValidateAndApply()
{
    CLinkageProps* linkage = m_item ? m_item->GetLinkageProps() : nullptr;
    CLibraryController* library = m_document ? LibraryOf(*m_document).GetLibraryController() : nullptr;
    if (!linkage || !library)
        return false;
    CString name = m_name;
    name.Trim(u' ');
    // Compared after trimming, so adding spaces around "Hero" is no change.
    if (name == m_openedName && m_exportForScript == m_openedExportForScript &&
        m_exportInFirstFrame == m_openedExportInFirstFrame)
        return true;
    // Only the field chosen here is written below; the other one keeps what the base model loaded.
    const bool classes = NamesClassName();
    if (!m_exportForScript) {
        // Not linked: nothing to check; an unlinked item stays as it is.
        if (linkage->IsNoLinkage())
            return true;
        // ApplyLinkageChanges gets nothing but this model, so type, flags and name must all be set
        // before the call.
        linkageType = kNoLinkage;
        exportFlags = 0;
        (classes ? className : identifier).Empty();
        return sketch_controller::ApplyLinkageChanges(this);
    }
    // Export for runtime sharing is not on this dialog: it is kept.
    const bool shared = linkage->IsExported() && (linkage->GetExportType() & CLinkageProps::kExportShared);
    // An empty name, or one another item already carries, is refused; the
    // check says nothing about an empty one, the dialog does.
    if (name.IsEmpty()) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_LINKAGE_NO_ID=You must specify a unique identifier to export or import this symbol.", 0, false);
        return false;
    }
    // The item itself is passed along because its own present name must not count as taken.
    if (!TVectorOfLibraryItems::LinkageIDIsOK(name, library->GetItems(), true, m_item, classes))
        return false;
    linkageType = kExport;
    exportFlags = GetSymbolExportFlags(true, shared, m_exportInFirstFrame);
    (classes ? className : identifier) = name;
    return sketch_controller::ApplyLinkageChanges(this);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void LinkagePropertiesIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_IDENTIFIER");
    m_exportForScript = GetNode<UI_Checkbox>("UI_EXPORT_FOR_SCRIPT");
    m_exportInFirstFrame = GetNode<UI_Checkbox>("UI_EXPORT_IN_FIRST_FRAME");
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
    // Checkbox values are doubles: written as 1.0 or 0.0, and read back in ConnectControls with
    // 0.5 as the dividing line.
    if (m_exportForScript)
        m_exportForScript->SetValue(m_model->m_exportForScript ? 1.0 : 0.0);
    if (m_exportInFirstFrame)
        m_exportInFirstFrame->SetValue(m_model->m_exportInFirstFrame ? 1.0 : 0.0);
}

void LinkagePropertiesIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_name); });
    if (m_exportForScript)
        m_exportForScript->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_exportForScript = m_exportForScript->GetValue() >= 0.5; });
    if (m_exportInFirstFrame)
        m_exportInFirstFrame->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->m_exportInFirstFrame = m_exportInFirstFrame->GetValue() >= 0.5;
        });
}

int DoLinkagePropertiesDialog(CSketchDoc* document, CLibraryItem* item)
{
    // The linkage is tested here because the model's constructor leaves its defaults in place
    // without one, and OK could then never succeed.
    if (!document || !item || !item->GetLinkageProps())
        return 2;
    auto model = std::make_unique<model::LinkageDialogModel>(document, item);
    auto dialog = std::make_unique<LinkagePropertiesIlskDialog>(model.get());
    dialog->Launch(u"LinkageProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
