// Stand-in for the undo subsystem: undo items, undo transactions and the
// transaction block of every edit, holding what the object tree uses. The
// undo subsystem replaces this header's content; callers keep including it.
//
// A transaction owns its items; AddItem puts an item in front, so Apply runs
// the newest item first. Every item's Apply first records the object's
// current state in whatever transaction is open (theUndo), then restores the
// saved state: replaying an undo step records its redo step.
#pragma once

#include <memory>

#include "ObjectStore/standin/TransactionDescriptor.h"

class CDocumentPage;
class CException;
class CSketchDoc;

namespace ksadocmodel {
class DeferClose;
}

class CUndoItem
{
public:
    CUndoItem() = default;
    CUndoItem(const CUndoItem&) = delete;
    CUndoItem& operator=(const CUndoItem&) = delete;
    virtual ~CUndoItem() = default;
    virtual void Apply() = 0;

    CUndoItem* m_next = nullptr;  // the next older item of the transaction
};

class CUndoTransaction
{
public:
    // A transaction of `page` (may be null); its document is the page's.
    explicit CUndoTransaction(CDocumentPage* page);
    CUndoTransaction(const CUndoTransaction&) = delete;
    CUndoTransaction& operator=(const CUndoTransaction&) = delete;
    // Deletes every item, newest first.
    virtual ~CUndoTransaction();

    // Replays the items, newest first.
    void Apply();
    // Takes ownership of the item and puts it in front of the list.
    void AddItem(CUndoItem* item);
    // True when no item was recorded.
    bool IsEmpty() const { return m_items == nullptr; }

    CSketchDoc* GetDocument() const { return m_doc; }
    CDocumentPage* GetPage() const { return m_page; }

    CUndoTransaction* m_older = nullptr;
    CUndoTransaction* m_newer = nullptr;
    CUndoItem* m_items = nullptr;
    int m_kind = 0;
    TransactionDescriptor m_descriptor;
    bool m_holdsMedia = false;
    int m_id = 0;
    CDocumentPage* m_page = nullptr;
    CSketchDoc* m_doc = nullptr;

    // The transaction being recorded (null when no edit is open) and its page.
    static CUndoTransaction* theUndo;
    static CDocumentPage* theCurrentPage;
    // Number of the newest transaction; only grows.
    static int theUndoId;
    // While true nothing is recorded.
    static bool m_undoDisabled;
};

// Trims a list of transactions (newest first through m_older) to its `keep`
// newest steps; the list pointer becomes null when the whole list goes.
void DeleteTransactions(CUndoTransaction*& newest, int keep);

// The scope of one edit on a document page. It holds a deferred-close guard
// for the page's document for its lifetime; blocks nest on the caller's stack.
class TransactionBlock
{
public:
    explicit TransactionBlock(CDocumentPage* page);
    TransactionBlock(const TransactionBlock&) = delete;
    TransactionBlock& operator=(const TransactionBlock&) = delete;
    ~TransactionBlock();

    // The innermost live block, or null.
    static TransactionBlock* GetCurrentTransBlock() { return s_curTransactionBlock; }
    CDocumentPage* GetPage() const { return m_page; }

    // Opens the page's transaction (nested blocks join the open one); the
    // block ends it when it ends, unless ended or aborted before.
    int BeginTransaction(int type, const TransactionDescriptor& descriptor);
    void EndTransaction();
    // Rolls the edit back (see CDocumentPage::AbortTransaction).
    void AbortTransaction(CException* e);

private:
    CDocumentPage* m_page;
    TransactionBlock* m_previous;
    bool m_open = false;
    std::unique_ptr<ksadocmodel::DeferClose> m_deferClose;

    static TransactionBlock* s_curTransactionBlock;
};
