/*
 * Keeps recorded changes in linked lists: a transaction owns its undo items, and transactions link
 * to older and newer ones so that history can be trimmed from its old end. A TransactionBlock
 * opens a transaction on its page and ends it on destruction if it is still open. Blocks nest
 * through a shared pointer to the current one.
 */
#include "ObjectStore/standin/Undo.h"

#include "ObjectStore/DocumentPage.h"
#include "ksadocmodel/src/DeferClose.h"

CUndoTransaction* CUndoTransaction::theUndo = nullptr;
CDocumentPage* CUndoTransaction::theCurrentPage = nullptr;
int CUndoTransaction::theUndoId = 0;
bool CUndoTransaction::m_undoDisabled = false;

CUndoTransaction::CUndoTransaction(CDocumentPage* page)
    : m_id(++theUndoId), m_page(page), m_doc(page ? page->GetSketchDoc() : nullptr)
{
}

CUndoTransaction::~CUndoTransaction()
{
    while (CUndoItem* item = m_items) {
        m_items = item->m_next;
        delete item;
    }
}

void CUndoTransaction::Apply()
{
    if (theUndo && m_holdsMedia)
        theUndo->m_holdsMedia = true;
    // AddItem puts new items at the head, so this undoes them in reverse: recorded A then B,
    // applied B then A.
    for (CUndoItem* item = m_items; item; item = item->m_next)
        item->Apply();
}

void CUndoTransaction::AddItem(CUndoItem* item)
{
    item->m_next = m_items;
    m_items = item;
}

// Keeps the newest `keep` transactions and deletes the rest. With five and keep 2, `first` stops
// at the third newest, and the oldest three go, oldest first. With keep 0 all go and `newest`
// becomes null.
void DeleteTransactions(CUndoTransaction*& newest, int keep)
{
    if (!newest)
        return;
    CUndoTransaction* first = newest;
    for (; keep > 0; --keep) {
        first = first->m_older;
        if (!first)
            return;
    }
    // Oldest first, towards the newer ones.
    CUndoTransaction* oldest = first;
    while (oldest->m_older)
        oldest = oldest->m_older;
    while (oldest != first) {
        CUndoTransaction* newer = oldest->m_newer;
        delete oldest;
        oldest = newer;
    }
    if (first == newest)
        newest = nullptr;
    else
        first->m_newer->m_older = nullptr;
    delete first;
}

TransactionBlock* TransactionBlock::s_curTransactionBlock = nullptr;

TransactionBlock::TransactionBlock(CDocumentPage* page)
    : m_page(page), m_previous(s_curTransactionBlock),
      m_deferClose(ksadocmodel::GetDeferClose(page ? page->GetSketchDoc() : nullptr))
{
    s_curTransactionBlock = this;
}

TransactionBlock::~TransactionBlock()
{
    if (m_open)
        EndTransaction();
    // Blocks must be destroyed in reverse order of creation, or this would restore the wrong one.
    s_curTransactionBlock = m_previous;
    m_deferClose.reset();
}

int TransactionBlock::BeginTransaction(int type, const TransactionDescriptor& descriptor)
{
    if (!m_page)
        return -1;
    const int id = m_page->BeginTransaction(type, descriptor);
    m_open = true;
    return id;
}

void TransactionBlock::EndTransaction()
{
    if (!m_open)
        return;
    // Cleared before the call, so a later call or the destructor does not end the transaction
    // again.
    m_open = false;
    m_page->EndTransaction(0);
}

void TransactionBlock::AbortTransaction(CException* e)
{
    m_open = false;
    if (m_page)
        m_page->AbortTransaction(e);
}
