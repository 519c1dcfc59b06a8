/*
 * Gives the rest of the program access to a document's library state by way of plain functions
 * that take the document. Access to the state goes through GetLibraryDocumentState, which answers
 * null unless the document model is still live, so callers get null, zero or an empty string for a
 * dead one. The state itself sits inside the document, so pointers handed out here must not
 * outlive it.
 */
#include "Library/LibraryDocumentState.h"

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaDocument.h"
#include "Utility/FileOperations.h"

#include <algorithm>
#include <map>
#include <memory>

CLibraryDocumentState* GetLibraryDocumentState(CDocumentModel* doc)
{
    return IsLiveDocumentModel(doc) ? &doc->LibraryState() : nullptr;
}

CLibraryDocumentState* FindLibraryDocumentState(CDocumentModel* doc)
{
    return GetLibraryDocumentState(doc);
}

void ForgetLibraryDocument(CDocumentModel* doc)
{
    // The assignment resets every field, so the controller pointer is carried across it; otherwise
    // GetLibraryController would answer null for a document that is still live.
    if (CLibraryDocumentState* state = GetLibraryDocumentState(doc)) {
        CLibraryController* controller = state->controller;
        *state = CLibraryDocumentState();
        state->controller = controller;
    }
}

CLibraryController* GetLibraryController(CDocumentModel* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    return state ? state->controller : nullptr;
}

CString GetLibraryDocumentPath(CDocumentModel* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    return state ? state->documentPath : CString();
}

const std::vector<CLibraryItem*>* GetLibraryFolders(CDocumentModel* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    return state ? &state->folders : nullptr;
}

int GetASVersion(CDocumentModel* doc)
{
    return IsLiveDocumentModel(doc) ? doc->GetASVersion() : 0;
}

CString GetExportURL(CDocumentModel* doc)
{
    return IsLiveDocumentModel(doc) ? doc->GetExportURL() : CString();
}

void SetSharedLibURL(CDocumentModel* doc, const CString& url)
{
    if (IsLiveDocumentModel(doc))
        doc->SetSharedLibURL(url);
}

void DeleteXKSFolderOnNextSave(CDocumentModel* doc, bool add, const CString& path)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    if (!state)
        return;
    doc->DeleteXKSFolderOnNextSave(add, path.GetString());
    auto& queue = state->xksFoldersToDelete;
    // The queue holds a path at most once: adding it again changes nothing, and withdrawing one
    // that is not queued is harmless.
    auto it = std::find(queue.begin(), queue.end(), path);
    if (add && it == queue.end())
        queue.push_back(path);
    else if (!add && it != queue.end())
        queue.erase(it);
}

std::vector<CString> XKSFolderPathsToDelete(CDocumentModel* doc)
{
    std::vector<CString> paths;
    if (CLibraryDocumentState* state = GetLibraryDocumentState(doc)) {
        // Iterates by value because the path is rewritten in place; the queue keeps the original
        // spelling, which a later withdrawal must match.
        for (CString path : state->xksFoldersToDelete) {
            MakeSafeXksLibraryPath(path);
            paths.push_back(path);
        }
    }
    return paths;
}

void DestroyAwaitingLibraryItems(CDocumentModel* doc)
{
    CLibraryDocumentState* state = GetLibraryDocumentState(doc);
    if (!state)
        return;
    TVectorOfLibraryItems items;
    // Emptied before the loop, so a change to the waiting list during Destroy cannot disturb the
    // iteration.
    items.swap(state->awaitingDestruction);
    for (CLibraryItem* item : items)
        item->Destroy();
}

void check_for_read_only_file_in_exploded_XKS_package(const CString& folder, int kind, const CString& name,
                                                       std::vector<CString>* list)
{
    static const char16_t* const kFolders[] = {u"bin", u"LIBRARY", u"META-INF"};
    if (!list || kind < 1 || kind > 3 || name.IsEmpty() || !IsSafeLibraryPath(name))
        return;
    CString path = folder;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != u'/')
        path += u"/";
    // Kinds count from 1: folder "a/b", kind 2 and name "x" give "a/b/LIBRARY/x".
    path += kFolders[kind - 1];
    path += u"/";
    path += name;
    if (SketchUtilities::FileExists(path) && SketchUtilities::IsFileLocked(path))
        list->push_back(path);
}
