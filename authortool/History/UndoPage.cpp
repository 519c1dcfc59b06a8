/*
 * Forwards each page operation to one replaceable table of function pointers, so the undo code
 * needs no more than a declaration of the page. Every forwarder tests its own pointer, which lets
 * a partly filled table work: a missing entry answers null or 0, or does nothing.
 */
#include "History/UndoPage.h"

namespace undopage {

namespace {

Procs& Installed()
{
    // Being local to the function, the table is built on first use, so SetProcs may run during
    // another file's static initialisation.
    static Procs procs;
    return procs;
}

} // namespace

void SetProcs(const Procs& procs)
{
    Installed() = procs;
}

CSketchDoc* GetDocument(CDocumentPage* page)
{
    return Installed().getDocument ? Installed().getDocument(page) : nullptr;
}

CDocumentModel* GetDocModel(CDocumentPage* page)
{
    return Installed().getDocModel ? Installed().getDocModel(page) : nullptr;
}

void AddRef(CDocumentPage* page)
{
    if (Installed().addRef)
        Installed().addRef(page);
}

void Release(CDocumentPage* page)
{
    if (Installed().release)
        Installed().release(page);
}

int BeginTransaction(CDocumentPage* page, int kind, const TransactionDescriptor& descriptor)
{
    return Installed().beginTransaction ? Installed().beginTransaction(page, kind, descriptor) : 0;
}

void EndTransaction(CDocumentPage* page, int id)
{
    if (Installed().endTransaction)
        Installed().endTransaction(page, id);
}

void AbortTransaction(CDocumentPage* page, CException* e)
{
    if (Installed().abortTransaction)
        Installed().abortTransaction(page, e);
}

} // namespace undopage
