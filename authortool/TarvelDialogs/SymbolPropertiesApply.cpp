#include "TarvelDialogs/SymbolPropertiesApply.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchView.h"
#include "History/UndoStep.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Time.h"

namespace tarvel::sketch_controller {

namespace {

constexpr int kEditSymbolProperties = 219;

bool GuidesWanted(const model::SymbolPropertiesModel& model)
{
    return model.scale9 && model.typeIndex == model::SymbolPropertiesModel::kMovieClipIndex;
}

void TellGuidesReplaced()
{
    ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({nullptr, true});
}

} // namespace

void TransferSliceGuidesChanges(model::SymbolPropertiesModel* model, CDocumentPage* page)
{
    CPicPage* content = page ? page->GetContent() : nullptr;
    if (!model || !content)
        return;
    const bool wanted = GuidesWanted(*model);
    if (model->mode == model::SymbolPropertiesModel::kProperties) {
        if (wanted && !page->GetScale9()) {
            page->SetScale9(true);
            content->InitScale9Guides();
            TellGuidesReplaced();
            page->UpdateInstancesOnStage(false);
        } else if (!wanted && page->GetScale9()) {
            page->SetScale9(false);
            content->ClearScale9Guides();
            TellGuidesReplaced();
            page->UpdateInstancesOnStage(true);
        }
        return;
    }
    page->SetScale9(wanted);
    if (wanted)
        content->InitScale9Guides();
}

void TransferSymbolPropertyChanges(model::SymbolPropertiesModel* model, CDocumentPage* page)
{
    if (!model || !page)
        return;
    if (model->registrationPoint >= 0)
        page->SetCenter(model->registrationPoint);
    CString name = model->pendingName;
    name.Replace(u"/", u"-");
    page->SanitizeItemName(name);
    if (!name.IsEmpty())
        page->SetLabel(name.GetString());
    page->SetSymbolType(model->GetSymbolType());
    page->SetModified(true);
    TransferSliceGuidesChanges(model, page);
}

bool ApplySymbolPropertiesChanges(model::SymbolPropertiesModel* model)
{
    CDocumentPage* page = model ? model->page : nullptr;
    CSketchDoc* doc = model ? model->GetDocument() : nullptr;
    if (!page || !doc)
        return false;
    // OK with nothing changed leaves no empty step behind.
    if (!model->SomethingChanged())
        return true;
    // The step's replay script reads the values the page will have.
    SymbolPageValues values;
    values.symbolType = model->GetSymbolType();
    values.regPoint = page->GetCenter();
    values.scale9 = GuidesWanted(*model);
    if (const CLinkageProps* linkage = page->GetLinkageProps()) {
        values.linkage.exported = linkage->IsExported();
        values.linkage.imported = linkage->IsImported();
        values.linkage.exportType = linkage->GetExportType();
    }
    TransactionDescriptor descriptor(kEditSymbolProperties);
    TransactionDescriptor::UpdateSymbolPropertiesDescriptor(&values, descriptor);
    return TryAsUndoStep(
        HistoryOf(*doc).GetUndoContext(), descriptor,
        [&] {
            // The page's own state and its library state (name), which the
            // page's own undo leaves out.
            page->SaveUndo();
            page->SaveUndo(CLibraryUndoItem::kChanged);
            TransferSymbolPropertyChanges(model, page);
            if (CSketchView* view = model->GetView())
                view->UpdateTracks(0, 0);
            page->SetModDateForLibrary(CTime::GetCurrentTime());
        },
        CDocumentPage::kTransEdit);
}

} // namespace tarvel::sketch_controller
