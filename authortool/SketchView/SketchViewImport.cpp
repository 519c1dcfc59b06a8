// The stage's Import to Stage and Import to Library: the import dialog, the
// import of the chosen files (several in one undo step, or a numbered
// series), one file into a library folder, and the settling of library
// name clashes afterwards.
#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "SketchView/ImportConflict.h"
#include "SketchView/ImportDialogFilter.h"
#include "SketchView/ImportMessages.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/ImportVideoView_p.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/ExternalImportManager.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "Utility/DialogHandler.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "orrin/AppBase.h"
#include "revozodod/FileSupport.h"

using kestoprocore::KSPreferences;

namespace {

constexpr int kEditImportToLibrary = 243;
constexpr int kEditImport = 273;
constexpr int kEditUndefinedStep = 275;
constexpr unsigned kProgressOptions = 39;

CString FileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

std::vector<CLibraryItem*> ImportLibraryItems(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> items;
    if (doc)
        doc->BuildLibraryItemList(items, 15);
    return items;
}

std::vector<CLibraryItem*> NewItems(const std::vector<CLibraryItem*>& before, const std::vector<CLibraryItem*>& after)
{
    std::vector<CLibraryItem*> added;
    for (CLibraryItem* item : after)
        if (std::find(before.begin(), before.end(), item) == before.end())
            added.push_back(item);
    return added;
}

// Whether the library holds no item outside the trash that was not there
// before (holder pages that were not kept lie in the trash).
bool NoNewItems(CSketchDoc* doc, const std::vector<CLibraryItem*>& before)
{
    for (CLibraryItem* item : NewItems(before, ImportLibraryItems(doc)))
        if (!(item->GetParentID() == kTrashFolderID))
            return false;
    return true;
}

size_t UndoDepth(CSketchDoc* doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t position = 0;
    if (doc)
        doc->GetUndoDescriptors(undo, redo, position);
    return undo.size();
}

// A fresh temporary symbol page that receives one file.
CDocumentPage* NewHolderPage(CSketchDoc* doc)
{
    auto* page = new CDocumentPage(doc);
    page->SetTemporary(true);
    page->Create(doc, true);
    doc->AddSymbol(page, nullptr, true);
    return page;
}

// A holder page that is not kept goes straight into the trash, still
// temporary: it never took part in the step, so an undo of the import does
// not bring it back.
void DeleteHolderPage(CDocumentPage* page)
{
    if (page)
        page->SetParentID(kTrashFolderID);
}

bool MediaNameTaken(CSketchDoc* doc, const CString& name)
{
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if ((item->IsMediaBits() || item->IsMediaSound() || item->IsMediaVideoStream()) &&
            !(item->GetParentID() == kTrashFolderID) && item->GetLabel() == name)
            return true;
    return false;
}

// Keeps the holder page as a symbol named after the file when the import
// filled more than one frame, left artwork that is no library instance, or
// (`plugInRule`) a plug-in handled the file and left something; otherwise
// the page goes and the imported media stay in the library on their own.
void KeepOrDeleteHolderPage(CSketchDoc* doc, CDocumentPage* page, const CString& path, bool plugInRule,
                            const TLibraryItemID& folder)
{
    const bool multiFrame = page->IsMultiFrame();
    if (!multiFrame && !page->ContainsNonLibraryItems() && !(plugInRule && !page->IsEmpty())) {
        DeleteHolderPage(page);
        return;
    }
    const CString name = FileNameOf(path);
    if (!MediaNameTaken(doc, name))
        page->SetLabel(name.GetString());
    page->SetSymbolType(multiFrame ? CDocumentPage::kMovieClip : CDocumentPage::kGraphic);
    page->SetParentID(folder);
    if (CPicPage* content = page->GetContent())
        content->CalcUpdateSelf();
    page->SetTemporary(false);
    // From here on the symbol is part of the import's step: an undo takes it
    // to the trash with the imported items.
    page->SaveUndo(CLibraryUndoItem::kAdded);
}

} // namespace

void ShowImportFailure(ImportFailure failure, unsigned flags, bool force, const std::u16string& reason)
{
    std::u16string text = LoadLocalizedText(
        failure == ImportFailure::kNoMemory
            ? "$$$/IDS_IMPORTFILE_NOMEM=One or more files could not be imported because there was not enough memory."
            : "$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because there were problems reading "
              "them.");
    if (!reason.empty())
        text += u" (" + reason + u")";
    SketchUtilities::DisplayMessageBox(text.c_str(), flags, force);
}

void ShowImportMessages(int memoryFailures, int failures, bool cancelled)
{
    if (memoryFailures > 0)
        ShowImportFailure(ImportFailure::kNoMemory, alertstyle::kIconWarning, false);
    if (failures > 0 && !cancelled && ZNXKestoApplication::GetInstance()->GetShowUI())
        ShowImportFailure(ImportFailure::kUnreadable, alertstyle::kIconWarning, false);
}

namespace {

// While the pending import runs: pages read only mark themselves for a later
// update, the document knows it is importing, the library panel waits.
class ImportingScope {
public:
    explicit ImportingScope(CSketchDoc* doc)
        : m_doc(doc), m_immediate(doc->WantsImmediateUpdates()), m_importing(CSketchDoc::s_isImporting)
    {
        doc->SetImmediateUpdates(false);
        CSketchDoc::s_isImporting = true;
        doc->EnableLibraryRefresh(false);
    }
    ~ImportingScope()
    {
        CSketchDoc::s_isImporting = m_importing;
        m_doc->EnableLibraryRefresh(true);
        m_doc->SetImmediateUpdates(m_immediate);
    }
    ImportingScope(const ImportingScope&) = delete;
    ImportingScope& operator=(const ImportingScope&) = delete;

private:
    CSketchDoc* m_doc;
    bool m_immediate;
    bool m_importing;
};

} // namespace

bool ResolveImportConflict(const std::vector<CLibraryItem*>& newItems, const std::vector<CLibraryItem*>& allItems,
                           CSketchView* view, const std::function<void()>& undoImport)
{
    if (!view)
        view = GetActiveSketchView();
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return true;
    const importconflict::Outcome outcome =
        importconflict::ResolveImportConflict(doc, newItems, allItems, 2, undoImport);
    view->InvalidateDocRect(nullptr, false, false);
    return outcome != importconflict::Outcome::Cancelled;
}

void SetParentOfImportedLibraryItems(CDocumentPage* page, const TLibraryItemID& folderID)
{
    CPicPage* root = page ? page->GetContent() : nullptr;
    CSketchDoc* doc = page ? page->GetSketchDoc() : nullptr;
    CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr;
    if (!root || !controller)
        return;
    TVectorOfLibraryItems saved;
    controller->SaveAndClearSelectedLibraryItems(saved);
    TVectorOfLibraryItems used;
    root->SelectLibraryItemsUsedInTree(&used, nullptr, kNoParentID);
    controller->RestoreSelectedLibraryItems(saved);
    for (CLibraryItem* item : used)
        if (item->GetParentID() == kNoParentID)
            item->SetParentID(folderID);
}

bool CSketchView::FileImportProc(bool toLibrary, bool imagesOnly)
{
    ZNXKestoApplication::GetInstance()->SetIsImportToLibrary(toLibrary);
    using namespace nubraui::dialogs;
    FileDialogRequest request;
    request.filters = BuildImportDialogRows(imagesOnly);
    const int rows = static_cast<int>(request.filters.size());
    request.title = LoadLocalizedText(toLibrary ? "$$$/IDS_IMPORT_TO_LIBRARY_TITLE=Import to Library"
                                                : "$$$/IDS_IMPORT_TITLE=Import");
    const CString folder = KSPreferences::GetProfileString(u"Import", u"Import Dir", u"");
    if (!folder.IsEmpty() && SketchUtilities::IsFolder(folder))
        request.initialFolder = folder.Str();
    const int row = imagesOnly ? 0 : KSPreferences::GetProfileInt(u"Import", u"Import Format", rows - 2);
    request.filterIndex = row >= 0 && row < rows ? row : std::max(rows - 2, 0);

    const FileDialogResult chosen = OS_FileOpenDialog(request);
    std::vector<CString> files;
    if (chosen.chosen) {
        for (const std::u16string& path : chosen.paths)
            files.emplace_back(path);
        if (!files.empty()) {
            const revozodod::filesupport::File first(files.front().Str());
            KSPreferences::WriteProfileString(u"Import", u"Import Dir", first.Parent().FullPath().c_str());
            KSPreferences::WriteProfileInt(u"Import", u"Import Format", chosen.filterIndex);
        }
        m_pendingImport = &files;
    }
    m_pendingImportToLibrary = toLibrary;
    // The list lives here: the pending state never outlives this call.
    struct PendingEnd {
        CSketchView* view;
        ~PendingEnd() { view->FileImportDone(); }
    } end{this};
    bool imported = false;
    if (m_bitmapFillImport) {
        if (chosen.chosen)
            imported = DoFileImport();
    } else if (chosen.chosen && !files.empty()) {
        imported = DoFileImport();
    }
    return imported;
}

bool CSketchView::DoFileImport()
{
    ZNXKestoApplication::GetInstance()->SetIsImportToLibrary(m_pendingImportToLibrary);
    if (!m_pendingImport || m_pendingImport->empty()) {
        FileImportDone();
        return false;
    }
    const std::vector<CString> files = *m_pendingImport;
    bool toLibrary = m_pendingImportToLibrary;
    const CString& path = files.front();
    bool asSequence = false;
    bool cancel = false;
    if (files.size() < 2 && !toLibrary)
        ShouldImportAsSequence(path, asSequence, cancel);
    KSPreferences::WriteProfileInt(u"BexleyPNGVectorImport", u"RetainSettings", 0);
    CSketchDoc* doc = GetDocument();
    CDocumentPage* page = GetPage();
    bool imported = false;
    const bool wasModified = doc && doc->IsModified();
    bool leftNothing = false;
    if (doc && page && !cancel) {
        {
            ImportingScope importing(doc);
            try {
                if (asSequence) {
                    // The series settles its name clashes inside its own step.
                    imported = DoFileImport(path, true, true);
                } else {
                    // The import and the settling of its name clashes are one
                    // step: an undo takes a replacement back with the import.
                    const std::vector<CLibraryItem*> before = ImportLibraryItems(doc);
                    const size_t depth = UndoDepth(doc);
                    bool cancelled = false;
                    bool aborted = false;
                    const bool ownStep = TransactionBlock::GetCurrentTransBlock() == nullptr;
                    {
                        TransactionBlock block(page);
                        block.BeginTransaction(
                            256, TransactionDescriptor(toLibrary ? kEditImportToLibrary : kEditImport));
                        try {
                            cancelled = DoNonSequentialMultipleFileImportWithoutUndo(files, toLibrary);
                            if (!cancelled && m_importedCount > 0) {
                                const std::vector<CLibraryItem*> after = ImportLibraryItems(doc);
                                std::function<void()> undoImport;
                                if (ownStep)
                                    undoImport = [&] {
                                        block.AbortTransaction(nullptr);
                                        aborted = true;
                                    };
                                if (!ResolveImportConflict(NewItems(before, after), after, this, undoImport))
                                    aborted = true;
                            }
                        } catch (...) {
                            if (!aborted)
                                block.AbortTransaction(nullptr);
                            throw;
                        }
                        if (ownStep && !aborted && m_importedCount == 0 && !cancelled)
                            block.AbortTransaction(nullptr);  // nothing imported: no step
                        else if (!aborted || !ownStep)
                            block.EndTransaction();
                    }
                    if (cancelled)
                        UndoCancelledImportLater(depth);
                    imported = !cancelled && !aborted && m_importedCount == static_cast<int>(files.size());
                    leftNothing = !cancelled && m_importedCount == 0 && NoNewItems(doc, before) &&
                                  UndoDepth(doc) == depth;
                }
            } catch (...) {
                // An importer's failure ends the import; what it left stays
                // in its step.
                imported = false;
            }
        }
        // A batch that left nothing, not even a step, leaves the document
        // unchanged: the mark its holder pages and deselection set goes.
        if (leftNothing && !wasModified)
            doc->SetModifiedFlag(false, true);
        if (IStagePlayer* player = GetStagePlayer(false))
            player->RedrawStage();
    }
    if (doc && cancel)
        doc->RefreshLibraryWindoid();
    InvalidateDocRect(nullptr, false, false);
    FileImportDone();
    return imported;
}

void CSketchView::UndoCancelledImportLater(size_t undoDepthBefore)
{
    CSketchDoc* doc = GetDocument();
    if (UndoDepth(doc) <= undoDepthBefore) {
        // The cancel left no step to take back: only the mark of the
        // cancelled command.
        if (CDocumentPage* page = GetPage()) {
            TransactionBlock block(page);
            block.BeginTransaction(256, TransactionDescriptor(kEditUndefinedStep));
            // An empty step is no step: the page's state marks it.
            page->SaveUndo();
            block.EndTransaction();
        }
        return;
    }
    // After the current command has returned, not inside it.
    std::weak_ptr<int> alive = m_lifeToken;
    auto undo = [this, alive] {
        if (!alive.expired())
            OnUndoUserCancel();
    };
    if (orrin::app::AppBase* app = orrin::app::AppBase::GetAppBase())
        app->PostToEventLoop(undo);
    else
        undo();
}

void CSketchView::DoNonSequentialMultipleFileImport(const std::vector<CString>& files, bool& toLibrary)
{
    CDocumentPage* page = GetPage();
    if (!page)
        return;
    const size_t depth = UndoDepth(GetDocument());
    const bool ownStep = TransactionBlock::GetCurrentTransBlock() == nullptr;
    bool cancelled = false;
    {
        TransactionBlock block(page);
        block.BeginTransaction(256, TransactionDescriptor(toLibrary ? kEditImportToLibrary : kEditImport));
        try {
            cancelled = DoNonSequentialMultipleFileImportWithoutUndo(files, toLibrary);
        } catch (...) {
            block.AbortTransaction(nullptr);
            throw;
        }
        // A batch that imported nothing leaves no step.
        if (ownStep && m_importedCount == 0 && !cancelled)
            block.AbortTransaction(nullptr);
        else
            block.EndTransaction();
    }
    if (cancelled)
        UndoCancelledImportLater(depth);
}

bool CSketchView::DoNonSequentialMultipleFileImportWithoutUndo(const std::vector<CString>& files, bool& toLibrary)
{
    m_importedCount = 0;
    CSketchDoc* doc = GetDocument();
    CDocumentPage* current = GetPage();
    if (!doc || !current)
        return false;
    if (!m_bitmapFillImport)
        SelectAll(false, false, true, nullptr, false);
    // A video imported into the library may still be placed on this stage.
    ImportVideoView stage(this);
    const CVideoImport::StageScope videoStage(&stage);
    auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_IMPORTING=Importing", kProgressOptions);
    progress->SetRange(0, 100 * static_cast<int>(files.size()));
    int failures = 0;
    int memoryFailures = 0;
    bool cancelled = false;
    bool plugInHandled = false;
    // An importer that asks the batch to stop (a plug-in that failed after
    // its own message, an MP3 file that could not be read) ends it as a
    // failure; only the user's cancel takes the import back.
    bool stopped = false;
    for (size_t i = 0; i < files.size() && !cancelled && !stopped; ++i) {
        const CString& path = files[i];
        CUndoTransaction* undo = CUndoTransaction::theUndo;
        CDocumentPage* holder = nullptr;
        try {
            CDocumentPage* page = current;
            CPicShape* target = nullptr;
            if (toLibrary) {
                holder = NewHolderPage(doc);
                page = holder;
                target = holder->DefaultLayer();
            } else {
                target = dynamic_cast<CPicShape*>(DestParent(false, false));
            }
            bool stop = false;
            const bool imported = target && ImportFile(path, kImportTryAll, page, target, nullptr, nullptr,
                                                       progress.get(), i == 0, stop, plugInHandled);
            stopped = stop;
            if (imported) {
                ++m_importedCount;
            } else {
                DeleteHolderPage(holder);
                holder = nullptr;
                ++failures;
            }
        } catch (const CUserCanceledException&) {
            cancelled = true;
            DeleteHolderPage(holder);
            holder = nullptr;
        } catch (const CMemoryException&) {
            ++memoryFailures;
            DeleteHolderPage(holder);
            holder = nullptr;
        } catch (const std::bad_alloc&) {
            ++memoryFailures;
            DeleteHolderPage(holder);
            holder = nullptr;
        } catch (const CException&) {
            ++failures;
            DeleteHolderPage(holder);
            holder = nullptr;
        }
        if (!CUndoTransaction::theUndo && undo)
            CUndoTransaction::theUndo = undo;
        progress->SetPos(100 * static_cast<int>(i + 1));
        if (progress->CheckCancelButton()) {
            cancelled = true;
            DeleteHolderPage(holder);
            break;
        }
        if (holder)
            KeepOrDeleteHolderPage(doc, holder, path, plugInHandled, kNoParentID);
    }
    progress.reset();
    ShowImportMessages(memoryFailures, failures, cancelled);
    if (!plugInHandled && !m_bitmapFillImport) {
        CenterSelection();
        ClearSelProxy();
    }
    // A batch that imported nothing leaves no step.
    if (m_importedCount > 0)
        current->SaveUndo();
    if (toLibrary && m_importedCount > 0)
        doc->RefreshLibraryWindoid();
    return cancelled;
}

bool CSketchView::DoFileImportToLibrary(const CString& path, const TLibraryItemID& folderID)
{
    CSketchDoc* doc = GetDocument();
    CDocumentPage* current = GetPage();
    if (!doc || !current) {
        FileImportDone();
        return false;
    }
    const std::vector<CLibraryItem*> before = ImportLibraryItems(doc);
    const bool wasModified = doc->IsModified();
    const size_t depth = UndoDepth(doc);
    bool failed = false;
    bool outOfMemory = false;
    bool aborted = false;
    // Inside a caller's step (the swap dialog's Browse) a cancelled clash
    // deletes the new items within that step: only a step of our own can be
    // taken back whole.
    const bool ownStep = TransactionBlock::GetCurrentTransBlock() == nullptr;
    {
        TransactionBlock block(current);
        block.BeginTransaction(256, TransactionDescriptor(kEditImportToLibrary));
        try {
            if (!m_bitmapFillImport)
                SelectAll(false, false, true, nullptr, false);
            CUndoTransaction* undo = CUndoTransaction::theUndo;
            CDocumentPage* page = nullptr;
            try {
                page = NewHolderPage(doc);
                if (!ImportFile(path, kImportTryAll, page, page->DefaultLayer(), nullptr, nullptr)) {
                    DeleteHolderPage(page);
                    page = nullptr;
                    failed = true;
                }
            } catch (const CMemoryException&) {
                outOfMemory = true;
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
            } catch (const CException&) {
                DeleteHolderPage(page);
                page = nullptr;
                failed = true;
            }
            if (!CUndoTransaction::theUndo && undo)
                CUndoTransaction::theUndo = undo;
            if (page) {
                if (!(folderID == kNoParentID))
                    SetParentOfImportedLibraryItems(page, folderID);
                KeepOrDeleteHolderPage(doc, page, path, false, folderID);
            }
            ShowImportMessages(outOfMemory ? 1 : 0, failed ? 1 : 0, false);
            if (!m_bitmapFillImport)
                CenterSelection();
            // A file that did not import leaves no step.
            if (!failed)
                current->SaveUndo();
            // The new items go into the folder, and their name clashes are
            // settled, inside the step: an undo takes a replacement back too.
            const std::vector<CLibraryItem*> after = ImportLibraryItems(doc);
            const std::vector<CLibraryItem*> added = NewItems(before, after);
            for (CLibraryItem* item : added)
                if (item->GetParentID() == kNoParentID)
                    item->SetParentID(folderID);
            if (!added.empty()) {
                std::function<void()> undoImport;
                if (ownStep)
                    undoImport = [&] {
                        block.AbortTransaction(nullptr);
                        aborted = true;
                    };
                if (!ResolveImportConflict(added, after, this, undoImport))
                    failed = true;
            }
        } catch (...) {
            if (!aborted)
                block.AbortTransaction(nullptr);
            throw;
        }
        if (ownStep && !aborted && failed && !outOfMemory) {
            block.AbortTransaction(nullptr);  // nothing imported: no step
            aborted = true;
        } else if (!aborted) {
            block.EndTransaction();
        }
    }
    // The holder page marked the document changed: a file that left nothing
    // takes the mark back.
    if (failed && !wasModified && NoNewItems(doc, before) && UndoDepth(doc) == depth)
        doc->SetModifiedFlag(false, true);
    if (!aborted)
        doc->RefreshLibraryWindoid();
    FileImportDone();
    return !failed && !outOfMemory && !aborted;
}

void CSketchView::OnUndoUserCancel()
{
    HandleEditUndo();
    if (CDocumentPage* page = GetPage()) {
        TransactionBlock block(page);
        block.BeginTransaction(256, TransactionDescriptor(kEditUndefinedStep));
        // An empty step is no step: the page's state marks it.
        page->SaveUndo();
        block.EndTransaction();
    }
}

void CSketchView::FileImportDone()
{
    m_pendingImport = nullptr;
    m_pendingImportToLibrary = false;
}

// The active stage view as importer plug-ins see it, and what an import
// puts back: the layer, the frame and, unless a symbol is edited in place,
// the page the context ends on; the document's fonts are checked again.
void InstallPlugInStageViewAccess()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    externalimport::StageViewAccess access;
    access.activeView = [] { return GetActiveSketchView(); };
    access.activeLayer = [](CSketchView* view) { return view->ActiveLayer(); };
    access.activeFrame = [](CSketchView* view) { return view->ActiveFrame(); };
    access.page = [](CSketchView* view) { return view->GetPage(); };
    access.restore = [](CSketchView* view, CPicLayer* layer, int frame, CDocumentPage* finalPage) {
        // The layer that was current is current again (a layer the plug-in
        // made does not keep the drawing that follows).
        if (layer && layer->GetParent())
            layer->SetCurrent();
        view->SetActiveFrame(frame);
        // Imported text may name fonts the document did not: the check runs
        // once more (showing the page may already run it), and counts as
        // done afterwards.
        CSketchDoc* doc = finalPage ? finalPage->GetSketchDoc() : nullptr;
        if (doc)
            doc->SetMissingFontCheckDone(false);
        if (finalPage && !view->InSymbolInPlaceOnPage())
            view->SetPage(finalPage, 0, 0, -1);
        if (doc) {
            kestoprocore::ui::GetMasterKestoDialogHandler()->DoMissingFontCheckAndShow(doc);
            doc->SetMissingFontCheckDone(true);
        }
    };
    externalimport::SetStageViewAccess(std::move(access));
}
