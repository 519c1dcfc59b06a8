/*
 * Gives the library access to its per-document state and to a few document properties through a
 * plain document pointer. The functions check IsLiveSketchDoc first, directly or through
 * GetLibraryDocumentState, and fall back to null, 0, an empty result or no action.
 */
#include "AppFramework/LibraryDocument.h"

#include "AppFramework/SketchDoc.h"

#include <algorithm>
#include <map>
#include <memory>

CLibraryDocumentState* GetLibraryDocumentState(CSketchDoc* doc)
{
    // Points into the document itself, so it must not be kept beyond the document's life.
    return IsLiveSketchDoc(doc) ? &doc->LibraryState() : nullptr;
}

CLibraryDocumentState* FindLibraryDocumentState(CSketchDoc* doc)
{
    return GetLibraryDocumentState(doc);
}

void ForgetLibraryDocument(CSketchDoc* doc)
{
    if (CLibraryDocumentState* state = GetLibraryDocumentState(doc)) {
        CLibraryController* controller = state->controller;
        *state = CLibraryDocumentState();
        // The controller survives the reset; everything else returns to its initial value.
        state->controller = controller;
    }
}

CLibraryController* GetLibraryController(CSketchDoc* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    return state ? state->controller : nullptr;
}

int GetASVersion(CSketchDoc* doc)
{
    return IsLiveSketchDoc(doc) ? doc->GetASVersion() : 0;
}

CString GetExportURL(CSketchDoc* doc)
{
    return IsLiveSketchDoc(doc) ? doc->GetExportURL() : CString();
}

void SetSharedLibURL(CSketchDoc* doc, const CString& url)
{
    if (IsLiveSketchDoc(doc))
        doc->SetSharedLibURL(url);
}

void DeleteXKSFolderOnNextSave(CSketchDoc* doc, bool add, const CString& path)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    if (!state)
        return;
    // The document is told on each call, while the queue below ignores a repeated add and the
    // removal of a path it does not hold.
    doc->DeleteXKSFolderOnNextSave(add, path.GetString());
    auto& queue = state->xksFoldersToDelete;
    auto it = std::find(queue.begin(), queue.end(), path);
    if (add && it == queue.end())
        queue.push_back(path);
    else if (!add && it != queue.end())
        queue.erase(it);
}

std::vector<CString> XKSFolderPathsToDelete(CSketchDoc* doc)
{
    std::vector<CString> paths;
    if (CLibraryDocumentState* state = GetLibraryDocumentState(doc)) {
        // Works on copies: the queue keeps the paths as given, which a later removal has to match.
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
    // Emptying the list before the loop means that an item queued while another is destroyed
    // cannot disturb the iteration; it waits for the next call.
    items.swap(state->awaitingDestruction);
    for (CLibraryItem* item : items)
        item->Destroy();
}
