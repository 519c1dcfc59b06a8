/*
 * Keeps library state beside each document in one map keyed by the document's address, rather than
 * in the document itself. The getters and setters go through GetLibraryDocumentState, which
 * creates the state on first use, so even a read can add an entry. An entry lasts until
 * ForgetLibraryDocument erases it, which must happen before another document can reuse the
 * address.
 */
#include "Library/standin/LibraryDocument.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

std::map<CSketchDoc*, std::unique_ptr<CLibraryDocumentState>>& LibraryDocumentStates()
{
    static std::map<CSketchDoc*, std::unique_ptr<CLibraryDocumentState>> states;
    return states;
}

}  // namespace

CLibraryDocumentState* GetLibraryDocumentState(CSketchDoc* doc)
{
    if (!doc)
        return nullptr;
    // operator[] inserts an empty slot for an unknown document, filled just below.
    auto& slot = LibraryDocumentStates()[doc];
    if (!slot)
        slot = std::make_unique<CLibraryDocumentState>();
    return slot.get();
}

// Lookup that never creates an entry; null yields nullptr because null is never stored as a key.
CLibraryDocumentState* FindLibraryDocumentState(CSketchDoc* doc)
{
    auto& states = LibraryDocumentStates();
    auto it = states.find(doc);
    return it == states.end() ? nullptr : it->second.get();
}

void ForgetLibraryDocument(CSketchDoc* doc)
{
    // Frees the state too, so pointers obtained earlier dangle.
    LibraryDocumentStates().erase(doc);
}

CLibraryController* GetLibraryController(CSketchDoc* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    return state ? state->controller : nullptr;
}

int GetASVersion(CSketchDoc* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    return state ? state->asVersion : 0;
}

CString GetExportURL(CSketchDoc* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    return state ? state->sharedLibURL : CString();
}

void SetSharedLibURL(CSketchDoc* doc, const CString& url)
{
    if (CLibraryDocumentState* state = GetLibraryDocumentState(doc))
        state->sharedLibURL = url;
}

void DeleteXKSFolderOnNextSave(CSketchDoc* doc, bool add, const CString& path)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    if (!state)
        return;
    auto& queue = state->xksFoldersToDelete;
    auto it = std::find(queue.begin(), queue.end(), path);
    // Keeps paths unique: adding one twice leaves one entry, and a single remove then clears it.
    if (add && it == queue.end())
        queue.push_back(path);
    else if (!add && it != queue.end())
        queue.erase(it);
}

std::vector<CString> XKSFolderPathsToDelete(CSketchDoc* doc)
{
    std::vector<CString> paths;
    if (CLibraryDocumentState* state = GetLibraryDocumentState(doc)) {
        // Iterates by copy so the queue keeps the original spelling, which later removals must
        // match.
        for (CString path : state->xksFoldersToDelete) {
            MakeSafeXksLibraryPath(path);
            paths.push_back(path);
        }
    }
    return paths;
}

void DestroyAwaitingLibraryItems(CSketchDoc* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    if (!state)
        return;
    TVectorOfLibraryItems items;
    // Emptying the queue first means anything queued during Destroy cannot disturb this loop and
    // waits for the next call.
    items.swap(state->awaitingDestruction);
    for (CLibraryItem* item : items)
        item->Destroy();
}
