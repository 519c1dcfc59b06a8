/*
 * Routes the undo code's page calls to a FakePage and keeps that page's transaction lists. Begin
 * opens a transaction and publishes it through CUndoTransaction::theUndo, edits add items to it,
 * and End files or drops it. Undo and Redo pop a step and apply it inside a new transaction, so
 * the replay records its own inverse. The lists own their transactions, and the destructor deletes
 * both.
 */
#include "FakePage.h"

#include "History/UndoPage.h"

namespace {

// The fake page's side of the undo code, installed before any test runs.
[[maybe_unused]] const bool kInstalled = [] {
    undopage::Procs procs;
    procs.getDocument = [](CDocumentPage* page) { return FakePage::From(page)->doc; };
    procs.getDocModel = [](CDocumentPage* page) { return FakePage::From(page)->model; };
    procs.addRef = [](CDocumentPage* page) { ++FakePage::From(page)->refs; };
    procs.release = [](CDocumentPage* page) { --FakePage::From(page)->refs; };
    procs.beginTransaction = [](CDocumentPage* page, int kind, const TransactionDescriptor& descriptor) {
        return FakePage::From(page)->Begin(kind, descriptor);
    };
    procs.endTransaction = [](CDocumentPage* page, int) { FakePage::From(page)->End(); };
    procs.abortTransaction = [](CDocumentPage* page, CException*) { FakePage::From(page)->Abort(); };
    undopage::SetProcs(procs);
    return true;
}();

} // namespace

FakePage::~FakePage()
{
    DeleteTransactions(undoList, 0);
    DeleteTransactions(redoList, 0);
}

void FakePage::Push(CUndoTransaction*& list, CUndoTransaction* t)
{
    t->m_older = list;
    t->m_newer = nullptr;
    if (list)
        list->m_newer = t;
    list = t;
}

CUndoTransaction* FakePage::Pop(CUndoTransaction*& list)
{
    CUndoTransaction* t = list;
    if (!t)
        return nullptr;
    list = t->m_older;
    if (list)
        list->m_newer = nullptr;
    t->m_older = nullptr;
    return t;
}

// A nested call, or kind 3, opens nothing but still raises the level, so it needs its own End. It
// returns the id of the open transaction, or 0 if there is none.
int FakePage::Begin(int kind, const TransactionDescriptor& descriptor)
{
    if (CUndoTransaction::m_undoDisabled)
        return 0;
    if (level++ > 0 || kind == 3)
        return open ? open->m_id : 0;
    open = new CUndoTransaction(Page());
    open->m_kind = kind;
    open->m_descriptor = descriptor;
    CUndoTransaction::theUndo = open;
    CUndoTransaction::theCurrentPage = Page();
    return open->m_id;
}

void FakePage::End()
{
    if (CUndoTransaction::m_undoDisabled || level == 0)
        return;
    if (--level > 0 || !open)
        return;
    CUndoTransaction* t = open;
    open = nullptr;
    CUndoTransaction::theUndo = nullptr;
    CUndoTransaction::theCurrentPage = nullptr;
    // Kind 1 is an undo replay: what it recorded is the redo step.
    if (t->m_kind == 1) {
        Push(redoList, t);
        return;
    }
    // An empty step is dropped only while there is no redo list to clear and the newest undo step
    // is not a phantom.
    if (t->m_kind == 256 && t->IsEmpty() && !redoList &&
        !(undoList && undoList->m_descriptor.IsPhantomEdit())) {
        delete t;
        return;
    }
    // Kind 256 has this bit and ends the redo history. A redo replay, kind 2, lacks it, so the
    // remaining redo steps survive.
    if (t->m_kind & 0x100)
        DeleteTransactions(redoList, 0);
    Push(undoList, t);
}

void FakePage::Abort()
{
    if (level == 0 || !open)
        return;
    CUndoTransaction* t = open;
    open = nullptr;
    level = 0;
    CUndoTransaction::theUndo = nullptr;
    // With theUndo already null, rolling back records nothing.
    t->Apply();
    delete t;
}

bool FakePage::Undo()
{
    CUndoTransaction* t = Pop(undoList);
    if (!t)
        return false;
    Begin(1, t->m_descriptor);
    t->Apply();
    End();
    delete t;
    return true;
}

bool FakePage::Redo()
{
    CUndoTransaction* t = Pop(redoList);
    if (!t)
        return false;
    Begin(2, t->m_descriptor);
    t->Apply();
    End();
    delete t;
    return true;
}

int FakePage::UndoCount() const
{
    int n = 0;
    for (CUndoTransaction* t = undoList; t; t = t->m_older)
        ++n;
    return n;
}

int FakePage::RedoCount() const
{
    int n = 0;
    for (CUndoTransaction* t = redoList; t; t = t->m_older)
        ++n;
    return n;
}
