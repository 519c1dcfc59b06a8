// Undo items, undo transactions and the transaction block of every edit.
//
// Every change of the document model is one transaction: a list of undo
// items, each able to put one object back into the state it had before the
// change. A transaction owns its items; AddItem puts an item in front, so
// Apply runs the newest item first. Every item's Apply first records the
// object's current state in whatever transaction is open (theUndo), then
// restores the saved state: replaying an undo step records its redo step.
#pragma once

#include "History/TransactionDescriptor.h"

#include <memory>

class CDocumentPage;
class CException;
class CDocumentModel;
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
    // A transaction of `page` (may be null), holding a reference to it; its
    // document is the page's.
    explicit CUndoTransaction(CDocumentPage* page);
    CUndoTransaction(const CUndoTransaction&) = delete;
    CUndoTransaction& operator=(const CUndoTransaction&) = delete;
    // Deletes every item, newest first, and releases the page.
    virtual ~CUndoTransaction();

    // Replays the items, newest first; passes the media mark on to the
    // transaction that records the replay.
    void Apply();
    // Takes ownership of the item and puts it in front of the list.
    void AddItem(CUndoItem* item);
    // True when the step recorded nothing that matters: no item, unless it
    // is a Copy, entering or leaving edit mode or a document change, which
    // stay in the history without items.
    bool IsEmpty() const;

    CSketchDoc* GetDocument() const { return m_doc; }
    CDocumentModel* GetDocModel() const { return m_model; }
    CDocumentPage* GetPage() const { return m_page; }
    const TransactionDescriptor& GetDescriptor() const { return m_descriptor; }

    CUndoTransaction* m_older = nullptr;
    CUndoTransaction* m_newer = nullptr;
    CUndoItem* m_items = nullptr;
    int m_kind = 0;
    bool m_holdsMedia = false;
    TransactionDescriptor m_descriptor;
    int m_id = 0;
    CDocumentPage* m_page = nullptr;
    CSketchDoc* m_doc = nullptr;
    CDocumentModel* m_model = nullptr;  // m_doc as the object tree reaches it

    // The transaction being recorded (null when no edit is open) and its page.
    static CUndoTransaction* theUndo;
    static CDocumentPage* theCurrentPage;
    // Number of the newest transaction; only grows.
    static int theUndoId;
    // While true nothing is recorded.
    static bool m_undoDisabled;
};

// Trims a list of transactions (newest first through m_older) to its `keep`
// newest plain steps; phantom steps among them are kept without being
// counted. The list pointer becomes null when the whole list goes.
void DeleteTransactions(CUndoTransaction*& newest, int keep);

// No transaction records for the scope (CUndoTransaction::theUndo is null
// and comes back on leaving it): for work the history must not hold, such as
// filling in a detached copy or reading a clipboard document.
class UndoSuspended
{
public:
    UndoSuspended() : m_saved(CUndoTransaction::theUndo) { CUndoTransaction::theUndo = nullptr; }
    ~UndoSuspended() { CUndoTransaction::theUndo = m_saved; }
    UndoSuspended(const UndoSuspended&) = delete;
    UndoSuspended& operator=(const UndoSuspended&) = delete;

private:
    CUndoTransaction* m_saved;
};

// The scope of one edit on a document page. It holds a deferred-close guard
// for the page's document for its lifetime; blocks nest on the caller's
// stack. Destroying a block neither ends nor aborts its transaction.
class TransactionBlock
{
public:
    explicit TransactionBlock(CDocumentPage* page);
    TransactionBlock(const TransactionBlock&) = delete;
    TransactionBlock& operator=(const TransactionBlock&) = delete;
    ~TransactionBlock();

    // Opens (or, nested, joins) the page's transaction of `kind`.
    void BeginTransaction(int kind, const TransactionDescriptor& descriptor);
    // Ends the page's current level.
    void EndTransaction();
    // Rolls the edit back; a null exception cancels it without a message.
    void AbortTransaction(CException* e);

    // The innermost live block, or null.
    static TransactionBlock* GetCurrentTransBlock() { return s_curTransactionBlock; }
    CDocumentPage* GetPage() const { return m_page; }

    // Receives one event of category "Command" for each begun edit whose
    // edit type asks for it (the opt-in usage report installs it).
    using UsageLogProc = void (*)(const char* category, const CString& eventName);
    static void SetUsageLogProc(UsageLogProc proc);

private:
    CDocumentPage* m_page;
    TransactionBlock* m_previous;
    std::unique_ptr<ksadocmodel::DeferClose> m_deferClose;

    static TransactionBlock* s_curTransactionBlock;
};
