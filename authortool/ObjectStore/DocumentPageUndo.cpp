// What undo transactions and transaction blocks need of a document page
// (History/UndoPage.h), installed when the first page is made.
#include "ObjectStore/DocumentPageUndo.h"

#include "History/UndoPage.h"
#include "ObjectStore/DocumentPage.h"

// Gives the undo code a set of small functions through which it reaches a page's documents,
// reference count and transactions without calling the page class itself.
void InstallUndoPageProcs()
{
    // The initialiser of a static local runs on the first call, and a concurrent first call waits
    // for it, so the procedures are set once.
    static const bool installed = [] {
        undopage::Procs procs;
        procs.getDocument = [](CDocumentPage* page) { return page->GetSketchDoc(); };
        procs.getDocModel = [](CDocumentPage* page) { return page->GetDocModel(); };
        procs.addRef = [](CDocumentPage* page) { page->AddRef(); };
        procs.release = [](CDocumentPage* page) { page->Release(); };
        procs.beginTransaction = [](CDocumentPage* page, int kind, const TransactionDescriptor& descriptor) {
            return page->BeginTransaction(kind, descriptor);
        };
        procs.endTransaction = [](CDocumentPage* page, int id) { page->EndTransaction(id); };
        procs.abortTransaction = [](CDocumentPage* page, CException* e) { page->AbortTransaction(e); };
        undopage::SetProcs(procs);
        return true;
    }();
    (void)installed;
}
