// What the library needs of its drawing document, kept beside the document
// until the document layer carries it: the library controller, the script
// version, the shared library URL, the list of folders, the items awaiting
// destruction and the document's file path. The state of a document is made on first use and
// dropped with ForgetLibraryDocument.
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
    int asVersion = 3;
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

// Null document: null.
CLibraryDocumentState* GetLibraryDocumentState(CSketchDoc* doc);
// The state when the document has one; never makes one.
CLibraryDocumentState* FindLibraryDocumentState(CSketchDoc* doc);
void ForgetLibraryDocument(CSketchDoc* doc);

CLibraryController* GetLibraryController(CSketchDoc* doc);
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
