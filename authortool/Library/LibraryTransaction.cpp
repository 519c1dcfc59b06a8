#include "Library/LibraryTransaction.h"

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"

CLibraryTransaction::CLibraryTransaction(CDocumentModel* doc, int kind) : m_doc(doc)
{
    Open(kind, nullptr);
}

CLibraryTransaction::CLibraryTransaction(CDocumentModel* doc, const TransactionDescriptor& descriptor) : m_doc(doc)
{
    Open(CDocumentPage::kTransEdit, &descriptor);
}

void CLibraryTransaction::Open(int kind, const TransactionDescriptor* descriptor)
{
    CDocumentPage* page = m_doc ? m_doc->GetUndoContext() : nullptr;
    m_block = std::make_unique<TransactionBlock>(page);
    if (!m_doc || CUndoTransaction::theUndo || CUndoTransaction::m_undoDisabled)
        return;
    m_transaction = new CUndoTransaction(page);
    m_transaction->m_doc = SketchDocOf(m_doc);
    m_transaction->m_kind = kind;
    // A named library edit is named in the history and the Edit menu; the
    // plain library change stays unnamed (it joins the next step).
    if (descriptor)
        m_transaction->m_descriptor = *descriptor;
    else if (const EditTypeInfo* info = FindEditTypeInfo(static_cast<EDIT_TYPE>(kind));
             info && !(info->typeFlags & kEditFlagPhantom))
        m_transaction->m_descriptor = TransactionDescriptor(static_cast<EDIT_TYPE>(kind));
    CUndoTransaction::theUndo = m_transaction;
}

CLibraryTransaction::~CLibraryTransaction()
{
    if (m_transaction) {
        if (CUndoTransaction::theUndo == m_transaction)
            CUndoTransaction::theUndo = nullptr;
        FileLibraryTransaction(m_doc, m_transaction);
    }
}

void CLibraryTransaction::Abort()
{
    if (!m_transaction)
        return;
    if (CUndoTransaction::theUndo == m_transaction)
        CUndoTransaction::theUndo = nullptr;
    // Replaying the recorded items restores the state from before the edit.
    // What the replay records goes into a scratch transaction dropped at
    // once: no step is filed, and an item the edit made (deleted by the
    // replay) is handed to the document for destruction with it.
    {
        CUndoTransaction rollback(m_transaction->GetPage());
        rollback.m_doc = m_transaction->m_doc;
        rollback.m_model = m_transaction->m_model;
        CUndoTransaction::theUndo = &rollback;
        m_transaction->Apply();
        CUndoTransaction::theUndo = nullptr;
    }
    delete m_transaction;
    m_transaction = nullptr;
}

void CLibraryTransaction::Discard()
{
    if (!m_transaction)
        return;
    if (CUndoTransaction::theUndo == m_transaction)
        CUndoTransaction::theUndo = nullptr;
    delete m_transaction;
    m_transaction = nullptr;
}

void FileLibraryTransaction(CDocumentModel* doc, CUndoTransaction* transaction)
{
    if (!doc || transaction->IsEmpty()) {
        delete transaction;
        return;
    }
    CUndoTransaction* redo = doc->GetCurrentRedo();
    DeleteTransactions(redo, 0);
    doc->SetCurrentRedo(redo);
    CUndoTransaction* undo = doc->GetCurrentUndo();
    transaction->m_older = undo;
    transaction->m_newer = nullptr;
    if (undo)
        undo->m_newer = transaction;
    doc->SetCurrentUndo(transaction);
}
