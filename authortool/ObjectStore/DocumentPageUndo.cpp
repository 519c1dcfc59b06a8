// What undo transactions and transaction blocks need of a document page.
#include "History/UndoPage.h"

#include "ObjectStore/DocumentPage.h"

namespace undopage {

CSketchDoc* GetDocument(CDocumentPage* page)
{
    return page->GetSketchDoc();
}

CDocumentModel* GetDocModel(CDocumentPage* page)
{
    return page->GetDocModel();
}

void AddRef(CDocumentPage* page)
{
    page->AddRef();
}

void Release(CDocumentPage* page)
{
    page->Release();
}

int BeginTransaction(CDocumentPage* page, int kind, const TransactionDescriptor& descriptor)
{
    return page->BeginTransaction(kind, descriptor);
}

void EndTransaction(CDocumentPage* page, int id)
{
    page->EndTransaction(id);
}

void AbortTransaction(CDocumentPage* page, CException* e)
{
    page->AbortTransaction(e);
}

} // namespace undopage
