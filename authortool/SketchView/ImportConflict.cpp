#include "SketchView/ImportConflict.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/MediaElem.h"
#include "Utility/DialogHandler.h"

namespace importconflict {
namespace {

bool Holds(const std::vector<CLibraryItem*>& items, const CLibraryItem* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

CString NameOf(CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return name;
}

// Whether `from`'s instances can show `to`: symbols by symbols, bitmaps by
// bitmaps, sounds by sounds and so on.
bool SameKind(CLibraryItem* from, CLibraryItem* to)
{
    if (from->GetWantType() != to->GetWantType())
        return false;
    auto* a = dynamic_cast<CMediaElem*>(from);
    auto* b = dynamic_cast<CMediaElem*>(to);
    if (!a || !b)
        return !a && !b;
    return a->IsMediaBits() == b->IsMediaBits() && a->IsMediaSound() == b->IsMediaSound() &&
           a->IsMediaVideoStream() == b->IsMediaVideoStream() && a->IsMediaSwfPage() == b->IsMediaSwfPage();
}

// The library items now, trash left out.
std::vector<CLibraryItem*> ItemsNow(CSketchDoc* doc)
{
    std::vector<CLibraryItem*> items;
    doc->BuildLibraryItemList(items, 47);
    return items;
}

void DeleteFromLibrary(CSketchDoc* doc, const std::vector<CLibraryItem*>& doomed)
{
    CLibraryController* controller = doc->GetLibraryController();
    if (!controller)
        return;
    for (CLibraryItem* item : doomed)
        if (!CSketchDoc::IsInTrash(item))
            controller->DeleteItem(item);
}

} // namespace

Outcome ResolveImportConflict(CSketchDoc* doc, const std::vector<CLibraryItem*>& added,
                              const std::vector<CLibraryItem*>& all, int choices,
                              const std::function<void()>& undoImport)
{
    if (!doc || added.empty())
        return Outcome::NoClash;
    TVectorOfLibraryItems items;
    items.assign(all.begin(), all.end());
    const bool clash = std::any_of(added.begin(), added.end(), [&](CLibraryItem* item) {
        CString name = NameOf(item);
        return !TVectorOfLibraryItems::NewNameIsOK(name, item->GetParentID(), items, false, item);
    });
    Outcome outcome = Outcome::NoClash;
    if (clash) {
        bool keep = true, replace = false, intoFolder = false;
        kestoprocore::ui::KestoDialogHandler* dialogs = kestoprocore::ui::GetMasterKestoDialogHandler();
        const int answer = dialogs ? dialogs->DoResolveLibraryConflictAlert(keep, replace, intoFolder, false, 0, choices)
                                   : 1;
        if (answer != 1) {
            if (undoImport)
                undoImport();
            // Only what the library still lists is touched: the undo may have
            // taken the new items away.
            const std::vector<CLibraryItem*> now = ItemsNow(doc);
            std::vector<CLibraryItem*> left;
            for (CLibraryItem* item : now)
                if (Holds(added, item))
                    left.push_back(item);
            DeleteFromLibrary(doc, left);
            doc->RefreshLibraryWindoid();
            return Outcome::Cancelled;
        }
        outcome = replace ? Outcome::ReplacedExisting : Outcome::KeptExisting;
    }
    if (outcome == Outcome::ReplacedExisting) {
        // Each new item takes over the first existing item of its name in its
        // folder that is of its kind (the only one whose instances can show
        // it); that item goes.
        std::vector<CLibraryItem*> doomed;
        for (CLibraryItem* item : added) {
            const CString name = NameOf(item);
            for (CLibraryItem* other : all) {
                if (other == item || Holds(added, other) || Holds(doomed, other) ||
                    !(other->GetParentID() == item->GetParentID()) || !SameKind(other, item) ||
                    !TVectorOfLibraryItems::NamesMatch(name, NameOf(other)))
                    continue;
                other->ReplaceInstances(item);
                doomed.push_back(other);
                break;
            }
        }
        DeleteFromLibrary(doc, doomed);
    }
    // What still clashes gets a free name, as a copy's is made.
    const std::vector<CLibraryItem*> now = ItemsNow(doc);
    TVectorOfLibraryItems left;
    left.assign(now.begin(), now.end());
    for (CLibraryItem* item : added)
        if (Holds(now, item))
            left.ResolveNameConflict(item);
    doc->RefreshLibraryWindoid();
    return outcome;
}

} // namespace importconflict
