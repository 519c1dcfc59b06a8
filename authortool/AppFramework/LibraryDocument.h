// The library part of a drawing document: the library controller in use,
// the shared library URL, the list of folders, the items awaiting
// destruction and the document's file path as the library sees them. Each
// document holds one (CSketchDoc::LibraryState); the functions below reach
// it from a document pointer and answer null or nothing for a document that
// is null or no longer alive.
#pragma once

#include "Library/LibraryItem.h"
#include <vector>

#include "mivrel/String.h"

class CDocumentPage;
class CLibraryController;
class CSketchDoc;

struct CLibraryDocumentState
{
    CLibraryController* controller = nullptr;  // not owned
    CString sharedLibURL;
    TVectorOfLibraryItems folders;  // every folder of the document, trash included
    TVectorOfLibraryItems awaitingDestruction;
    CString documentPath;
    // Library paths whose LIBRARY directories go at the next save.
    std::vector<CString> xksFoldersToDelete;
    // True when the document was last read or written in the form it is
    // saved in now; otherwise every folder's directory is added afresh.
    bool xksFormInStep = false;
};

// Null (or a document no longer alive): null.
CLibraryDocumentState* GetLibraryDocumentState(CSketchDoc* doc);
CLibraryDocumentState* FindLibraryDocumentState(CSketchDoc* doc);
// Puts the document's library state back to its initial values.
void ForgetLibraryDocument(CSketchDoc* doc);

CLibraryController* GetLibraryController(CSketchDoc* doc);
// The document's ActionScript version (0 without a document).
int GetASVersion(CSketchDoc* doc);
CString GetExportURL(CSketchDoc* doc);
void SetSharedLibURL(CSketchDoc* doc, const CString& url);

// Queues (add true) or unqueues the directory of a library path.
void DeleteXKSFolderOnNextSave(CSketchDoc* doc, bool add, const CString& path);

// The queued directories as relative file paths below the LIBRARY
// directory (MakeSafeXksLibraryPath): what the writer deletes.
std::vector<CString> XKSFolderPathsToDelete(CSketchDoc* doc);

// Destroys (slot Destroy) every item awaiting destruction, once each.
void DestroyAwaitingLibraryItems(CSketchDoc* doc);
