// What undo transactions and transaction blocks need of a document page. The
// page (which files transactions into the document's undo and redo lists)
// defines these; the undo code reaches the page only through them.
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

} // namespace undopage
