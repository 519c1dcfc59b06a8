// The library part of a drawing document: the library controller in use,
// the shared library URL, the list of folders, the items awaiting
// destruction and the document's file path as the library sees them. Each
// document holds one (CDocumentModel::LibraryState; the state itself is the
// library model's, Library/LibraryDocumentState.h); the functions below reach
// it from a document and answer null or nothing for a document that is null
// or no longer alive. They are defined with the library model
// (Library/LibraryDocument.cpp).
#pragma once

#include <vector>

#include "mivrel/String.h"

class CDocumentModel;
class CLibraryController;
class CLibraryItem;
struct CLibraryDocumentState;

// Null (or a document no longer alive): null.
CLibraryDocumentState* GetLibraryDocumentState(CDocumentModel* doc);
CLibraryDocumentState* FindLibraryDocumentState(CDocumentModel* doc);
// Puts the document's library state back to its initial values.
void ForgetLibraryDocument(CDocumentModel* doc);

CLibraryController* GetLibraryController(CDocumentModel* doc);
// The document's file path as the library sees it ("" without a document).
CString GetLibraryDocumentPath(CDocumentModel* doc);
// Every folder of the document, trash included (null without a document).
const std::vector<CLibraryItem*>* GetLibraryFolders(CDocumentModel* doc);
// The document's ActionScript version (0 without a document).
int GetASVersion(CDocumentModel* doc);
CString GetExportURL(CDocumentModel* doc);
void SetSharedLibURL(CDocumentModel* doc, const CString& url);

// Queues (add true) or unqueues the directory of a library path.
void DeleteXKSFolderOnNextSave(CDocumentModel* doc, bool add, const CString& path);

// The queued directories as relative file paths below the LIBRARY
// directory (MakeSafeXksLibraryPath): what the writer deletes.
std::vector<CString> XKSFolderPathsToDelete(CDocumentModel* doc);

// Destroys (slot Destroy) every item awaiting destruction, once each.
void DestroyAwaitingLibraryItems(CDocumentModel* doc);
