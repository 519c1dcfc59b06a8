// The scope of one library edit: opens an undo transaction on the document
// (or joins the one already open) and, when it opened one, files it as the
// newest undo step when the scope ends; an empty transaction is dropped.
// Abort rolls back what was recorded so far.
#pragma once

#include <memory>

class CDocumentModel;
class CUndoTransaction;
class TransactionBlock;

class CLibraryTransaction
{
public:
    // Edit type of library changes ("Modify Library").
    static const int kModifyLibrary = 249;

    CLibraryTransaction(CDocumentModel* doc, int kind = kModifyLibrary);
    CLibraryTransaction(const CLibraryTransaction&) = delete;
    CLibraryTransaction& operator=(const CLibraryTransaction&) = delete;
    ~CLibraryTransaction();

    void Abort();

private:
    CDocumentModel* m_doc;
    std::unique_ptr<TransactionBlock> m_block;
    CUndoTransaction* m_transaction = nullptr;  // set when this scope opened it
};

// Files a finished transaction as the newest undo step of its document and
// drops the redo steps (an empty one is deleted).
void FileLibraryTransaction(CDocumentModel* doc, CUndoTransaction* transaction);
