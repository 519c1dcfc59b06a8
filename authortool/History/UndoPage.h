// What undo transactions and transaction blocks need of a document page. The
// object tree (which files transactions into the document's undo and redo
// lists) installs the page's side with SetProcs before it makes its first
// page; the undo code reaches the page only through these functions. Without
// installed procedures there is no page to reach: the functions answer null
// or 0 and do nothing.
#pragma once

class CDocumentModel;
class CDocumentPage;
class CException;
class CSketchDoc;
class TransactionDescriptor;

namespace undopage {

CSketchDoc* GetDocument(CDocumentPage* page);
// The same document as the object tree reaches it.
CDocumentModel* GetDocModel(CDocumentPage* page);
void AddRef(CDocumentPage* page);
void Release(CDocumentPage* page);
// The page's engine: begin (returns the transaction id), end, abort.
int BeginTransaction(CDocumentPage* page, int kind, const TransactionDescriptor& descriptor);
void EndTransaction(CDocumentPage* page, int id);
void AbortTransaction(CDocumentPage* page, CException* e);

// The page's side of the functions above.
struct Procs
{
    CSketchDoc* (*getDocument)(CDocumentPage* page) = nullptr;
    CDocumentModel* (*getDocModel)(CDocumentPage* page) = nullptr;
    void (*addRef)(CDocumentPage* page) = nullptr;
    void (*release)(CDocumentPage* page) = nullptr;
    int (*beginTransaction)(CDocumentPage* page, int kind, const TransactionDescriptor& descriptor) = nullptr;
    void (*endTransaction)(CDocumentPage* page, int id) = nullptr;
    void (*abortTransaction)(CDocumentPage* page, CException* e) = nullptr;
};
// Replaces the installed procedures.
void SetProcs(const Procs& procs);

} // namespace undopage
