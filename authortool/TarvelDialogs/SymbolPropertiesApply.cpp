/*
 * Carries what the symbol dialogs collected in their model over to library pages, for creating,
 * converting, duplicating and changing a symbol. Each of these writes the settings through
 * TransferSymbolPropertyChanges and may then bring the symbol up to date from a source file,
 * through an updater installed from outside. That update can put another page in the symbol's
 * place, so later work has to go on with the page it returns. Changes run inside undo steps, and a
 * step that fails gives null or false to the caller.
 */
#include "TarvelDialogs/SymbolPropertiesApply.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "AppFramework/FileKinds.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "SketchView/SymbolEditing.h"
#include "Dialogs/SketchControllerApply.h"
#include "Dialogs/SketchControllerLinkage.h"
#include "Dialogs/MoveToFolderDialog.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "Utility/PathUtilities.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Time.h"

namespace tarvel::sketch_controller {

namespace {

// These are the edit types of the undo steps. They are also compared and searched for below, so a
// step and its lookup must use the same constant.
constexpr int kEditSymbolProperties = 219;
constexpr int kEditCreateSymbol = 232;
constexpr int kEditModifyLibrary = 249;
constexpr int kEditDuplicate = 204;

using Model = model::SymbolPropertiesModel;

// Guides belong to movie clips only: with scale9 set and another type chosen the answer is false,
// so changing a movie clip's type also removes its guides.
bool GuidesWanted(const Model& model)
{
    return model.scale9 && model.typeIndex == Model::kMovieClipIndex;
}

void TellGuidesReplaced()
{
    ksadocmodel::messaging::GetGuideMovedMessageBroadcaster().BroadcastMessage({nullptr, true});
}

// The single updater, shared by all callers and empty until SetSymbolUpdater installs one.
SymbolUpdater& Updater()
{
    static SymbolUpdater updater;
    return updater;
}

// What the step descriptors read of a page: its kind, registration point,
// guides, linkage and source.
SymbolPageValues ValuesOf(CDocumentPage* page, CSketchDoc* doc)
{
    SymbolPageValues values;
    values.symbolType = page->GetSymbolType();
    values.regPoint = page->GetCenter();
    values.scale9 = page->GetScale9();
    // The source is reached through the linkage. Without either, the matching values keep their
    // defaults.
    if (const CLinkageProps* linkage = page->GetLinkageProps()) {
        values.linkage.exported = linkage->IsExported();
        values.linkage.imported = linkage->IsImported();
        values.linkage.exportType = linkage->GetExportType();
        values.linkage.className = linkage->GetClassname();
        values.linkage.url = linkage->GetURL();
        if (const CLibraryItemSourceInfo* source = linkage->GetSourceInfo()) {
            values.sourceFilePath = source->GetFilePath();
            values.sourceLibraryName = source->GetLibraryPath();
            values.sourceAutoUpdate = source->GetAutoUpdate() != 0;
        }
    }
    if (doc)
        values.documentPath = doc->GetPathName();
    return values;
}

// The canonical form of an existing regular document file other than
// `own`, or empty.
CString UsableSourceFile(const CString& path, const CString& own)
{
    if (path.IsEmpty() || !IsAbsolutePath(path))
        return CString();
    std::error_code error;
    // canonical fails for a path that does not exist and resolves links, so the same file reached
    // by two spellings compares equal below.
    const std::filesystem::path file = std::filesystem::canonical(std::filesystem::path(path.ToUtf8()), error);
    if (error || !std::filesystem::is_regular_file(file, error) || error)
        return CString();
    const CString canonical = CString::FromUtf8(file.string());
    if (!IsKsaFile(canonical) && !IsXksFile(canonical))
        return CString();
    if (!own.IsEmpty()) {
        // The document's own path may not exist on disk, so the weak form is used, which accepts
        // that. A link that leads back to the document resolves to the same path and is refused.
        const std::filesystem::path ownFile =
            std::filesystem::weakly_canonical(std::filesystem::path(own.ToUtf8()), error);
        if (!error && ownFile == file)
            return CString();
    }
    return canonical;
}

} // namespace

// Returns the updater that was installed before, so that a caller can put it back later.
SymbolUpdater SetSymbolUpdater(SymbolUpdater updater)
{
    return std::exchange(Updater(), std::move(updater));
}

void TransferSliceGuidesChanges(Model* model, CDocumentPage* page)
{
    CPicPage* content = page ? page->GetContent() : nullptr;
    if (!model || !content)
        return;
    const bool wanted = GuidesWanted(*model);
    // An existing symbol is touched only when the setting really changes. With guides wanted and
    // already there nothing is called, which keeps the positions the user gave them.
    if (model->mode == Model::kProperties) {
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
    // In the other modes the flag is set without comparing, and neither the broadcast nor the
    // update of instances on stage is made.
    page->SetScale9(wanted);
    if (wanted)
        content->InitScale9Guides();
}

void TransferSymbolPropertyChanges(Model* model, CDocumentPage* page)
{
    if (!model || !page)
        return;
    // A negative registration point means no choice was made, and the page keeps its centre.
    if (model->registrationPoint >= 0)
        page->SetCenter(model->registrationPoint);
    CString name = model->pendingName;
    // A slash may not stay in an item name: "ui/button" becomes "ui-button" before the page cleans
    // the rest. If nothing is left after that, the old label stays.
    name.Replace(u"/", u"-");
    page->SanitizeItemName(name);
    if (!name.IsEmpty())
        page->SetLabel(name.GetString());
    page->SetSymbolType(model->GetSymbolType());
    // The link to a source is stored only where the page has both linkage properties and source
    // info; otherwise it is passed over without an error.
    if (CLinkageProps* linkage = page->GetLinkageProps())
        if (CLibraryItemSourceInfo* source = linkage->GetSourceInfo()) {
            source->SetLibraryPath(model->sourceLibraryPath);
            source->SetFilePath(model->sourceFilePath);
            source->SetAutoUpdate(model->autoUpdate ? 1 : 0);
            source->SetID(model->sourceID);
        }
    page->SetModified(true);
    TransferSliceGuidesChanges(model, page);
    TransferLinkageChanges(model, page);
}

// An update needs a document, a source file other than the document itself, and an item in it.
// Beyond that one reason is enough: a changed file, a changed item, automatic update or an update
// asked for now. An unchanged link with both flags off gives false.
bool SourceUpdateWanted(const Model* model)
{
    CSketchDoc* doc = model ? model->GetDocument() : nullptr;
    if (!doc)
        return false;
    const CString& own = doc->GetPathName();
    if (model->sourceFilePath.IsEmpty() || model->sourceFilePath == own || model->sourceLibraryPath.IsEmpty())
        return false;
    return !(model->sourceFilePath == model->initialSourceFilePath) ||
           !(model->sourceLibraryPath == model->initialSourceLibraryPath) || model->autoUpdate || model->updateNow;
}

CDocumentPage* UpdateSymbolFromExternalSymbol(Model* model, CDocumentPage* page)
{
    CSketchDoc* doc = model ? model->GetDocument() : nullptr;
    // SourceUpdateWanted is false without a document, so doc can be used freely after this line.
    if (!page || !SourceUpdateWanted(model))
        return page;
    const CString& own = doc->GetPathName();
    CString relative = model->sourceFilePath;
    // Backslashes are turned round first, so that a stored path such as "lib\shapes" is resolved
    // against the document as "lib/shapes".
    relative.Replace(u"\\", u"/");
    CString full;
    CreateFullPath(&full, own, relative);
    const CString file = UsableSourceFile(full, own);
    if (file.IsEmpty() || !Updater())
        return page;
    // The updater may return a different page, and callers must use the result in place of the
    // page they passed. Null means no replacement, and the given page is kept.
    CDocumentPage* updated = Updater()(file, page);
    return updated ? updated : page;
}

void CommitFolderMove(Model* model, CDocumentPage* page)
{
    if (!model || !page)
        return;
    // Without a choice from the folder dialog the page simply goes under the model's folder.
    if (!model->folderMove || !model->folderChoice) {
        page->SetParentID(model->folderID);
        return;
    }
    // The choice moves this one page, whatever it listed before.
    model::MoveToFolderModel& choice = *model->folderChoice;
    // The list is set aside and put back after the move, so the choice looks the same to its other
    // users. It is assigned afresh because a list that was moved from is not sure to be empty.
    TVectorOfLibraryItems listed = std::move(choice.m_items);
    choice.m_items = TVectorOfLibraryItems();
    choice.m_items.push_back(page);
    ApplyMoveToFolderChanges(model->GetDocument(), &choice);
    choice.m_items = std::move(listed);
}

CDocumentPage* ApplyCreateSymbolChanges(Model* model)
{
    CSketchView* view = model ? model->GetView() : nullptr;
    CSketchDoc* doc = model ? model->GetDocument() : nullptr;
    if (!view || !doc)
        return nullptr;
    const bool convert = model->mode == Model::kConvert;
    // Converting records the step on the page shown in the view, creating on the history's undo
    // context.
    CDocumentPage* stepPage = convert ? view->GetPage() : HistoryOf(*doc).GetUndoContext();
    if (!stepPage)
        return nullptr;
    const bool wasModified = doc->IsModified();
    CDocumentPage* result = nullptr;
    const bool done = TryAsUndoStep(
        stepPage, TransactionDescriptor(convert ? kEditModifyLibrary : kEditCreateSymbol),
        [&] {
            if (!wasModified)
                doc->SetModifiedFlag(false, true);
            auto* page = new CDocumentPage(doc);
            page->Create(doc, true);
            // The settings go in before AddSymbol, so the symbol enters the library with its name
            // and type, and the step descriptor below reads the final values.
            TransferSymbolPropertyChanges(model, page);
            // theUndo can be null or carry another edit type, and then its descriptor must not be
            // filled with these values.
            if (!convert)
                if (CUndoTransaction* step = CUndoTransaction::theUndo;
                    step && step->m_descriptor.GetEditType() == kEditCreateSymbol)
                    TransactionDescriptor::UpdateCreateSymbolDescriptor(ValuesOf(page, doc), step->m_descriptor);
            doc->AddSymbol(page, nullptr, true);
            // Undoing the step takes the symbol to the trash.
            page->SaveUndo(CLibraryUndoItem::kAdded);
            CDocumentPage* used = UpdateSymbolFromExternalSymbol(model, page);
            CommitFolderMove(model, used);
            // This is the page now standing for the symbol, which need not be the one created
            // above.
            result = used;
        },
        CDocumentPage::kTransEdit);
    // result may already be set when the step fails, so it is handed out only for a step that
    // succeeded.
    return done ? result : nullptr;
}

CDocumentPage* ApplyDuplicateSymbolChanges(Model* model)
{
    CDocumentPage* source = model ? model->duplicateOf : nullptr;
    if (!source)
        return nullptr;
    const auto duplicate = [model, source]() -> CDocumentPage* {
        // The copy is made under the name given: an unnamed item would
        // stand in the library for the length of the step.
        CDocumentPage* copy = CDocumentPage::MakeDuplicate(source, model->pendingName, nullptr, -1);
        if (!copy)
            return nullptr;
        // The copy's settings are recorded after its own step has ended, as
        // the copy was made.
        try {
            TransferSymbolPropertyChanges(model, copy);
            // The update may put another page in the copy's place (the copy
            // going to the trash): that page is the one filed.
            CDocumentPage* used = UpdateSymbolFromExternalSymbol(model, copy);
            CommitFolderMove(model, used);
            return used;
        } catch (...) {
            // A failure while the settings are applied does not lose the duplicate: the copy is
            // returned with what was set so far.
            return copy;
        }
    };
    CSketchDoc* doc = model->GetDocument();
    // Without a source update no enclosing step is opened here.
    if (!doc || !SourceUpdateWanted(model))
        return duplicate();
    // A copy brought up to date from a source: the copy's step holds the
    // update too, so that Undo takes back the copy and what came with it.
    CDocumentPage* result = nullptr;
    const bool done = TryAsUndoStep(
        HistoryOf(*doc).GetUndoContext(), TransactionDescriptor(kEditDuplicate), [&] { result = duplicate(); },
        CDocumentPage::kTransEdit);
    return done ? result : nullptr;
}

bool ApplySymbolPropertiesChanges(Model* model)
{
    CDocumentPage* page = model ? model->page : nullptr;
    CSketchDoc* doc = model ? model->GetDocument() : nullptr;
    if (!page || !doc)
        return false;
    // OK with nothing changed leaves no empty step behind; an update from
    // the source is a change of its own.
    const bool changed = model->SomethingChanged() || (!model->editAfter && SourceUpdateWanted(model));
    // Starts as true so that OK without changes passes the test below and can still open the
    // symbol for editing.
    bool done = true;
    if (changed)
        done = TryAsUndoStep(
            HistoryOf(*doc).GetUndoContext(), TransactionDescriptor(kEditSymbolProperties),
            [&] {
                // The page's own state and its library state (name,
                // linkage), which the page's own undo leaves out.
                page->SaveUndo();
                page->SaveUndo(CLibraryUndoItem::kChanged);
                // Both saves above must come first, since this overwrites the values they record.
                TransferSymbolPropertyChanges(model, page);
                if (CSketchView* view = model->GetView())
                    view->UpdateTracks(0, 0);
                page->SetModDateForLibrary(CTime::GetCurrentTime());
                // The update from the source belongs to the same step, so
                // that Undo takes back the link and what it brought alike.
                if (!model->editAfter)
                    page = UpdateSymbolFromExternalSymbol(model, page);
            },
            CDocumentPage::kTransEdit);
    if (!done)
        return false;
    // Editing starts after the step has ended and also when nothing was changed. In this case the
    // source update was neither run nor counted as a change.
    if (model->editAfter)
        symbolediting::EditSymbol(page, false, 0, false, 0, model->GetView());
    if (!changed)
        return true;
    // The step's replay script reads the values the page has now.
    if (const TransactionDescriptor* found = HistoryOf(*doc).GetNextRepeatDescriptorForType(kEditSymbolProperties)) {
        // The history hands out its descriptor as const. It is changed in place, and the broadcast
        // follows once the new values are in.
        auto* step = const_cast<TransactionDescriptor*>(found);
        // The step's lambda captured page by reference, so after a source update this reads the
        // page that took the old one's place.
        const SymbolPageValues values = ValuesOf(page, doc);
        TransactionDescriptor::UpdateSymbolPropertiesDescriptor(&values, *step);
        ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster().BroadcastMessage({});
    }
    return true;
}

} // namespace tarvel::sketch_controller
