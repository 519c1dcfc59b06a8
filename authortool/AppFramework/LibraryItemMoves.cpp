/*
 * Moves library items into a folder in three passes: mark symbol uses for a fresh lookup, settle
 * the name-clash question once for the whole move, then move each item in an undo step of its own.
 * The passes share a snapshot of the library's items taken at the start, from which items deleted
 * by a replacement are taken out along the way. Name conflicts still left are resolved after the
 * last step, and a caution is shown if a wanted replacement could not be made.
 */
#include "AppFramework/LibraryItemMoves.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "Library/LibraryController.h"
#include "Library/LibraryUndo.h"
#include "ObjectStore/DocumentPage.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"

namespace tarvel::sketch_controller {

namespace {

constexpr int kEditMoveLibraryItem = 241;

} // namespace

// Climbs from parent to parent until it meets the trash or the top level; a null item ends in
// false. The guard keeps a cycle of parents from looping forever: with 3 items the loop runs at
// most 4 times.
bool LiesInTrash(const CLibraryItem* item, const TVectorOfLibraryItems& all)
{
    // A folder chain is followed at most once round the library.
    for (size_t guard = 0; item && guard <= all.size(); ++guard) {
        if (item->GetParentID() == kTrashFolderID)
            return true;
        if (item->GetParentID() == kNoParentID)
            return false;
        item = all.GetItemWithID(item->GetParentID());
    }
    return false;
}

MoveResult MoveItemsToFolderUI(CLibraryController* controller, CSketchDoc* doc, TVectorOfLibraryItems& items,
                               const TLibraryItemID& folderId, bool askOnConflict, bool replaceWhenNotAsking)
{
    if (!controller || !doc)
        return MoveResult::kFailed;
    TVectorOfLibraryItems snapshot = controller->GetItems();
    // The uses of moved symbols and media are looked up again.
    for (CLibraryItem* item : items)
        if (item && !item->CanBeParent() && !LiesInTrash(item, snapshot))
            doc->DirtySymbolReferencesFromSymDependCache(item);

    // Items whose folder moves with them stay in it.
    auto movesWithItsFolder = [&](const CLibraryItem* item) { return items.ContainsItemWithID(item->GetParentID()); };
    bool replace = false;
    // Only the first clash counts: it settles `replace` for the whole move, and the loop stops
    // there. If no name clashes, `replace` stays false and nothing is asked.
    for (CLibraryItem* item : items) {
        if (!item || movesWithItsFolder(item))
            continue;
        CString name;
        item->GetNameForLibrary(name);
        if (TVectorOfLibraryItems::NameIsUniqueAmongSiblings(name, folderId, snapshot, false, item))
            continue;
        if (askOnConflict) {
            bool keep = true;
            bool intoFolder = false;
            // Any answer other than 1 cancels; no item has been moved yet, so there is no step to
            // roll back.
            if (kestoprocore::ui::GetMasterKestoDialogHandler()->DoResolveLibraryConflictAlert(keep, replace, intoFolder,
                                                                                               false, 0, 2) != 1)
                return MoveResult::kCancelled;
        } else {
            replace = replaceWhenNotAsking;
        }
        break;
    }

    CString folderName;
    if (CLibraryItem* folder = snapshot.GetItemWithID(folderId))
        folder->GetNameForLibrary(folderName);
    bool replaceFailed = false;
    bool allDone = true;
    for (CLibraryItem* item : items) {
        if (!item || LiesInTrash(item, snapshot) || movesWithItsFolder(item) || item->GetParentID() == folderId)
            continue;
        TransactionDescriptor descriptor(kEditMoveLibraryItem);
        descriptor.SetArguments(1, folderName);
        // `&=` does not short-circuit, so after a failed step the remaining items are still tried,
        // and the result is kFailed even if others moved.
        allDone &= TryAsUndoStep(
            HistoryOf(*doc).GetUndoContext(), descriptor,
            [&] {
                CLibraryItem* existing = snapshot.GetConflictingItem(item, folderId);
                item->SaveUndo();
                item->SaveUndo(CLibraryUndoItem::kChanged);
                if (replace && existing && existing != item) {
                    // A folder is never replaced: deleting it would take its
                    // contents along.
                    if (!existing->CanBeParent() && !item->CanBeParent()) {
                        existing->ReplaceInstances(item);
                        if (controller->DeleteItem(existing)) {
                            // The snapshot holds plain pointers; leaving the entry in it would let
                            // a later conflict lookup find an item that is gone from the library.
                            auto at = std::find(snapshot.begin(), snapshot.end(), existing);
                            if (at != snapshot.end())
                                snapshot.erase(at);
                        } else {
                            replaceFailed = true;
                        }
                    } else {
                        replaceFailed = true;
                    }
                }
                const bool folder = item->CanBeParent();
                // A folder's path depends on its parent, so it is read before SetParentID for the
                // old place and again after it for the new one.
                CString oldPath;
                if (folder && item->GetLibraryPath(oldPath) && !oldPath.IsEmpty())
                    doc->DeleteXKSFolderOnNextSave(true, oldPath.GetString());
                item->SetParentID(folderId);
                CString newPath;
                if (folder && item->GetLibraryPath(newPath) && !newPath.IsEmpty())
                    doc->DeleteXKSFolderOnNextSave(false, newPath.GetString());
            },
            CDocumentPage::kTransEdit);
    }
    for (CLibraryItem* item : items)
        if (item)
            snapshot.ResolveNameConflict(item);
    if (replace && replaceFailed)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_REPLACE_LIBRARY_ITEM_FAILED=One or more items were not replaced in the destination.", 0, false);
    return allDone ? MoveResult::kMoved : MoveResult::kFailed;
}

} // namespace tarvel::sketch_controller
