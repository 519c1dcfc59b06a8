/*
 * Copies the values of a linkage dialog model into a symbol page or a library item. Both entry
 * points share WriteLinkage, which sets the linkage fields one by one. TransferLinkageChanges
 * opens no step of its own, while ApplyLinkageChanges wraps the write in an undoable step and then
 * updates the descriptor by which the step can be repeated.
 */
#include "Dialogs/SketchControllerLinkage.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "Dialogs/LinkagePropertiesModel.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "mivrel/Time.h"

namespace tarvel::sketch_controller {

namespace {

// The step is recorded under this type and looked up by it again afterwards, so both uses must
// keep the same number.
constexpr int kEditLinkageProperties = 215;

void WriteLinkage(const model::LinkagePropertiesModel& model, CLinkageProps& linkage)
{
    linkage.SetDocument(model.GetDocument());
    linkage.SetLinkageType(model.linkageType);
    linkage.SetIdentifier(model.identifier);
    linkage.SetClassname(model.className);
    linkage.SetBaseClassname(model.baseClass);
    linkage.SetExportType(model.GetSymbolExportFlags());
    linkage.SetURL(model.url, true);
}

} // namespace

void TransferLinkageChanges(model::LinkagePropertiesModel* model, CDocumentPage* page)
{
    CLinkageProps* linkage = page ? page->GetLinkageProps() : nullptr;
    if (!model || !linkage)
        return;
    // Read before WriteLinkage replaces the stored name; afterwards the comparison below could no
    // longer show a change.
    const CString before = linkage->StoredClassname();
    WriteLinkage(*model, *linkage);
    page->SetIsPlyxComponent(model->isPlyxComponent);
    page->SetIsSpriteSubclass(model->isSpriteSubclass);
    // The script class follows a changed class name; a component's own
    // class stays while the linkage's is left alone.
    if (!(before == model->className))
        page->GetPropertySymbol().m_actionScriptClass = model->className;
}

// The model, item, linkage and document are resolved first, so a missing one answers false before
// a step is opened.
bool ApplyLinkageChanges(model::LinkagePropertiesModel* model)
{
    CLibraryItem* item = model ? model->GetLibraryItem() : nullptr;
    CSketchDoc* doc = model ? model->GetDocument() : nullptr;
    CLinkageProps* linkage = item ? item->GetLinkageProps() : nullptr;
    if (!linkage || !doc)
        return false;
    // Asked before the step, because the step writes the model's values into the very item they
    // may be compared with.
    const bool changed = model->SomethingChanged();
    const bool done = TryAsUndoStep(
        HistoryOf(*doc).GetUndoContext(), TransactionDescriptor(kEditLinkageProperties),
        [&] {
            // The item's own state and its library state (the linkage),
            // which a symbol page's own undo leaves out.
            item->SaveUndo();
            item->SaveUndo(CLibraryUndoItem::kChanged);
            // Comes after both saves, so that undo holds the old values.
            WriteLinkage(*model, *linkage);
        },
        CDocumentPage::kTransEdit);
    if (!done)
        return false;
    // Reached only when the step succeeded, so a rolled back edit leaves the date alone.
    if (changed && model->symbolType != model::LinkagePropertiesModel::kBitmapKind &&
        model->symbolType != model::LinkagePropertiesModel::kSoundKind)
        item->SetModDateForLibrary(CTime::GetCurrentTime());
    // The step can be repeated and written as script with the item's
    // linkage.
    if (const TransactionDescriptor* found = HistoryOf(*doc).GetNextRepeatDescriptorForType(kEditLinkageProperties)) {
        // Filled from the linkage and not from the model, so the descriptor describes what the
        // item now holds.
        LinkageValues values;
        values.exported = linkage->IsExported();
        values.imported = linkage->IsImported();
        values.exportType = linkage->GetExportType();
        values.className = linkage->GetClassname();
        values.url = linkage->GetURL();
        TransactionDescriptor::UpdateLinkagePropertiesDescriptor(values, const_cast<TransactionDescriptor&>(*found));
    }
    return true;
}

} // namespace tarvel::sketch_controller
