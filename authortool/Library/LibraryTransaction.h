// The scope of one library edit: opens an undo transaction on the document
// (or joins the one already open) and, when it opened one, files it as the
// newest undo step when the scope ends; an empty transaction is dropped.
// Abort rolls back what was recorded so far.
#pragma once

#include <memory>

class CDocumentModel;
class CUndoTransaction;
class TransactionBlock;
class TransactionDescriptor;

class CLibraryTransaction
{
public:
    // Edit type of library changes ("Modify Library").
    static const int kModifyLibrary = 249;

    CLibraryTransaction(CDocumentModel* doc, int kind = kModifyLibrary);
    // A step named by `descriptor` for an edit of several pages at once (a
    // Replace All): each page's edit inside the scope joins it.
    CLibraryTransaction(CDocumentModel* doc, const TransactionDescriptor& descriptor);
    CLibraryTransaction(const CLibraryTransaction&) = delete;
    CLibraryTransaction& operator=(const CLibraryTransaction&) = delete;
    ~CLibraryTransaction();

    void Abort();
    // Drops what was recorded without replaying it: for a scope that changed
    // nothing, whose record holds only states as they still are.
    void Discard();

private:
    void Open(int kind, const TransactionDescriptor* descriptor);

    CDocumentModel* m_doc;
    std::unique_ptr<TransactionBlock> m_block;
    CUndoTransaction* m_transaction = nullptr;  // set when this scope opened it
};

// Files a finished transaction as the newest undo step of its document and
// drops the redo steps (an empty one is deleted).
void FileLibraryTransaction(CDocumentModel* doc, CUndoTransaction* transaction);
