/*
 * Brings files chosen in a dialog onto the stage or into the library, as one undoable step per
 * batch. FileImportProc asks for the files and hands them to ImportFiles, unless a single image is
 * to come in as a numbered series. ImportFiles opens the transaction, imports file by file,
 * settles name clashes and then ends or aborts the step; messages wait until the step is closed.
 * Library imports go through a temporary symbol page for each file, which is afterwards kept or
 * dropped. ImportBitmapToLibrary uses that same path for one file, but opens no step and shows no
 * messages itself.
 */
#include "AppFramework/standin/FileImport.h"

#include <algorithm>
#include <exception>
#include <new>

#include "AppFramework/ImportConflict.h"
#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ImportExport/ImportFile.h"
#include "ImportExport/LibraryFiles.h"
#include "Library/LibraryItem.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/FileOperations.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "nubraui/dialogs/FileDialogs.h"

using kestoprocore::KSPreferences;

namespace fileimport {
namespace {

constexpr int kEditImport = 273;
constexpr int kEditImportToLibrary = 243;
constexpr unsigned kWarningIcon = 48;

// Takes what follows the last slash: "art/cat.png" gives "cat.png". A path without a slash is
// returned whole, one that ends in a slash gives an empty name.
CString ImportFileNameOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// A fresh temporary symbol page of the document that receives one file.
CDocumentPage* NewHolderPage(CSketchDoc* doc)
{
    auto* page = new CDocumentPage(doc);
    page->SetTemporary(true);
    page->Create(doc, true);
    doc->AddSymbol(page, nullptr, true);
    return page;
}

// Keeps the holder page as a symbol named after the file when the import
// made more than one keyframe or more than library instances; else it goes
// and the imported media stay in the library on their own.
void KeepOrDeleteHolder(CSketchDoc* doc, CDocumentPage* page, const CString& path)
{
    // A dropped page goes straight into the trash, still temporary: it never
    // took part in the step, so undoing the import must not bring it back.
    // A kept one is part of the import's step from here on: undoing it takes
    // the symbol to the trash with the imported items.
    if (KeepOrDropImportPage(doc, page, ImportFileNameOf(path)))
        page->SaveUndo(CLibraryUndoItem::kAdded);
}

// The new bitmap items of the document since `known` (the media list's
// items before the import).
std::vector<CMediaBits*> NewBitmaps(CSketchDoc* doc, const std::vector<CMediaElem*>& known)
{
    std::vector<CMediaBits*> found;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        if (item->IsMediaBits() && std::find(known.begin(), known.end(), item) == known.end())
            found.push_back(static_cast<CMediaBits*>(item));
    return found;
}

// A snapshot of the media list as plain pointers. It serves only for comparison with the list
// after an import and keeps no item alive.
std::vector<CMediaElem*> MediaOf(CSketchDoc* doc)
{
    std::vector<CMediaElem*> items;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(doc); item; item = item->nextMedia)
        items.push_back(item);
    return items;
}

std::vector<CLibraryItem*> LibraryItemsOf(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 47);
    return items;
}

// The tally of one batch, passed by reference from file to file. A file that runs out of memory
// counts in both memoryFailures and failures, so it can raise both messages at the end.
struct BatchResult {
    int imported = 0;
    int failures = 0;
    int memoryFailures = 0;
    bool cancelled = false;
    bool plugInAccepted = false;
};

// Imports one file into the library through a holder page; false when it
// was not imported (the page goes).
bool ImportOneToLibrary(CSketchDoc* doc, const CString& path, BatchResult& result, bool first)
{
    CDocumentPage* page = NewHolderPage(doc);
    bool stop = false;
    bool imported = false;
    try {
        // The handlers only take note of cancelling and lack of memory; a plain CException leaves
        // no mark here and is counted as a failure below. Exceptions of other types pass through
        // to the caller.
        imported = ImportFile(path, 2, page, page->DefaultLayer(), nullptr, nullptr, nullptr, first, stop,
                              result.plugInAccepted);
    } catch (const CUserCanceledException&) {
        result.cancelled = true;
    } catch (const CMemoryException&) {
        ++result.memoryFailures;
    } catch (const std::bad_alloc&) {
        ++result.memoryFailures;
    } catch (const CException&) {
    }
    if (!imported) {
        // Straight into the trash, as a dropped holder goes: through the
        // library's undo, the batch's cancelled step would put it back.
        page->SetParentID(kTrashFolderID);
        // The file at which the user cancelled is not a failure, so it does not lead to a message
        // about unreadable files.
        if (!result.cancelled)
            ++result.failures;
        return false;
    }
    KeepOrDeleteHolder(doc, page, path);
    ++result.imported;
    return true;
}

// Cancelling silences the message about failed files but not the one about memory.
void ShowBatchMessages(const BatchResult& result)
{
    if (result.memoryFailures > 0)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_IMPORTFILE_NOMEM=One or more files could not be imported because there was not enough memory.",
            kWarningIcon, false);
    if (result.failures > 0 && !result.cancelled)
        SketchUtilities::DisplayMessageBox("$$$/IDS_IMPORTFILE_MISCERR=One or more files were not imported because "
                                           "there were problems reading them.",
                                           kWarningIcon, false);
}

} // namespace

bool ImportFiles(CSketchView* view, const std::vector<CString>& files, bool toLibrary)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    CDocumentPage* current = view ? view->GetPage() : nullptr;
    if (!doc || !current || files.empty())
        return false;
    BatchResult result;
    // Taken before the first holder page is made, so that whatever the import adds can be told
    // apart later by its absence from this list.
    const std::vector<CLibraryItem*> before = LibraryItemsOf(doc);
    {
        // The inner braces close the step before any message box opens or the library panel is
        // refreshed.
        TransactionBlock block(current);
        block.BeginTransaction(256, TransactionDescriptor(toLibrary ? kEditImportToLibrary : kEditImport));
        try {
            view->SelectAll(false, false, true, nullptr, false);
            auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_IMPORTING=Importing", 39);
            // Each file is worth 100 units: with three files the range is 0 to 300, and the bar
            // stands at 200 after the second.
            progress->SetRange(0, 100 * static_cast<int>(files.size()));
            for (size_t i = 0; i < files.size() && !result.cancelled; ++i) {
                if (toLibrary) {
                    ImportOneToLibrary(doc, files[i], result, i == 0);
                } else {
                    // The destination is asked for anew for each file. If there is none, or it is
                    // not a CPicShape, ImportFile is not called and the file counts as failed.
                    CPicObj* dest = view->DestParent(false, false);
                    auto* frame = dest ? dynamic_cast<CPicShape*>(dest) : nullptr;
                    bool stop = false;
                    bool imported = false;
                    try {
                        imported = frame && ImportFile(files[i], 2, current, frame, nullptr, nullptr, progress.get(),
                                                       i == 0, stop, result.plugInAccepted);
                    } catch (const CUserCanceledException&) {
                        result.cancelled = true;
                    } catch (const CMemoryException&) {
                        ++result.memoryFailures;
                    } catch (const std::bad_alloc&) {
                        ++result.memoryFailures;
                    } catch (const CException&) {
                    }
                    if (imported)
                        ++result.imported;
                    else if (!result.cancelled)
                        ++result.failures;
                    // A stop asked for by the importer counts as cancelling, even when this file
                    // succeeded. If the second of three files stops, the third is not tried and
                    // the first is taken back too.
                    result.cancelled = result.cancelled || stop;
                }
                progress->SetPos(100 * static_cast<int>(i + 1));
                if (progress->CheckCancelButton())
                    result.cancelled = true;
            }
            if (!toLibrary && result.imported > 0 && !result.plugInAccepted) {
                view->CenterSelection();
                view->ClearSelProxy();
            }
        } catch (...) {
            // The step must not stay open when an unexpected exception leaves the loop; it is
            // rolled back first and the exception then goes on to the caller.
            block.AbortTransaction(nullptr);
            throw;
        }
        // Nothing imported, or cancelled: the step leaves nothing behind.
        if (result.imported == 0 || result.cancelled) {
            // Failures alone do not lead here: with five files of which two fail, imported is 3,
            // the step is kept and the message reports the rest.
            block.AbortTransaction(nullptr);
        } else {
            // Name clashes with what the library held are settled inside the
            // step: undoing the import undoes a replacement too; cancelling
            // the question takes the whole import back.
            const std::vector<CLibraryItem*> all = LibraryItemsOf(doc);
            std::vector<CLibraryItem*> added;
            for (CLibraryItem* item : all)
                if (std::find(before.begin(), before.end(), item) == before.end())
                    added.push_back(item);
            // Records that the callback has already aborted the step, so that it is neither
            // aborted a second time in the handler nor ended afterwards.
            bool aborted = false;
            try {
                importconflict::ResolveImportConflict(doc, added, all, 2, [&] {
                    block.AbortTransaction(nullptr);
                    aborted = true;
                });
            } catch (...) {
                if (!aborted)
                    block.AbortTransaction(nullptr);
                throw;
            }
            if (aborted)
                result.cancelled = true;
            else
                block.EndTransaction();
        }
    }
    ShowBatchMessages(result);
    // The count is not reset when the step is taken back, so the panel is also refreshed after a
    // cancelled import that had already brought in files.
    if (result.imported > 0)
        doc->RefreshLibraryWindoid();
    view->InvalidateDocRect(nullptr, false, false);
    return result.imported > 0 && !result.cancelled;
}

// Answers the first new bitmap in media list order. Null means a missing document, a failed import
// or a file that brought no bitmap, such as a sound; in that last case the imported item still
// stays in the document.
CMediaBits* ImportBitmapToLibrary(CSketchView* view, const CString& path)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return nullptr;
    const std::vector<CMediaElem*> before = MediaOf(doc);
    BatchResult result;
    if (!ImportOneToLibrary(doc, path, result, true))
        return nullptr;
    const std::vector<CMediaBits*> made = NewBitmaps(doc, before);
    return made.empty() ? nullptr : made.front();
}

bool FileImportProc(CSketchView* view, bool toLibrary)
{
    if (!view || !view->GetDocument())
        return false;
    using namespace nubraui::dialogs;
    FileDialogRequest request;
    request.title = LoadLocalizedText(toLibrary ? "$$$/IDS_IMPORT_TO_LIBRARY_TITLE=Import to Library"
                                                : "$$$/IDS_IMPORT_TITLE=Import");
    auto row = [](const char* key, const char16_t* extension) {
        return FileFilter{LoadLocalizedText(key), extension};
    };
    // The order matters twice: the saved preference is an index into this list, and the default is
    // the second last row. New rows must leave "All Openable Formats" in that place.
    request.filters = {
        row("$$$/IDS_IMPORT_FORMAT_PNG=PNG Image (*.png)", u"png"),
        row("$$$/IDS_IMPORT_FORMAT_JPG=JPEG Image (*.jpg;*.jpeg)", u"jpg;jpeg"),
        row("$$$/IDS_IMPORT_FORMAT_GIF=GIF Image (*.gif)", u"gif"),
        row("$$$/IDS_IMPORT_FORMAT_SOUND=Sound (*.wav;*.aif;*.aiff;*.mp3)", u"wav;aif;aiff;mp3"),
        row("$$$/IDS_IMPORT_FORMAT_FLV=Video (*.flv)", u"flv"),
        row("$$$/IDS_IMPORT_FORMAT_OPENABLE=All Openable Formats", u"png;jpg;jpeg;gif;wav;aif;aiff;mp3;flv"),
        row("$$$/IDS_IMPORT_FORMAT_STAR=All Files (*.*)", u"*"),
    };
    const int rows = static_cast<int>(request.filters.size());
    const int format = KSPreferences::GetProfileInt(u"Import", u"Import Format", rows - 2);
    // With seven rows the default is 5; a saved value such as -1 or 9 also falls back to it.
    request.filterIndex = format >= 0 && format < rows ? format : rows - 2;
    const CString folder = KSPreferences::GetProfileString(u"Import", u"Import Dir", u"");
    // A remembered folder that no longer exists is passed over, and the dialog gets no initial
    // folder.
    if (!folder.IsEmpty() && SketchUtilities::IsFolder(folder))
        request.initialFolder = folder.Str();
    const FileDialogResult chosen = OS_FileOpenDialog(request);
    if (!chosen.chosen || chosen.paths.empty())
        return false;
    const std::u16string& first = chosen.paths.front();
    const size_t slash = first.find_last_of(u'/');
    // Keeps the folder without its last slash: "/art/cat.png" stores "/art". A file directly in
    // the root stores an empty text, which the check above treats as no folder.
    if (slash != std::u16string::npos)
        KSPreferences::WriteProfileString(u"Import", u"Import Dir", first.substr(0, slash).c_str());
    // Folder and format are saved before the question about a series, so cancelling there still
    // keeps them for the next dialog.
    KSPreferences::WriteProfileInt(u"Import", u"Import Format", chosen.filterIndex);
    std::vector<CString> files;
    for (const std::u16string& path : chosen.paths)
        files.emplace_back(path);
    // One still image that starts a numbered series may bring the series.
    if (!toLibrary && files.size() == 1) {
        bool asSequence = false;
        bool cancel = false;
        // Only a single file bound for the stage gets this question. Cancelling it imports
        // nothing; accepting the series leaves the work to the view, and ImportFiles is not run.
        view->ShouldImportAsSequence(files.front(), asSequence, cancel);
        if (cancel)
            return false;
        if (asSequence)
            return view->DoFileImport(files.front(), true, true);
    }
    return ImportFiles(view, files, toLibrary);
}

} // namespace fileimport
