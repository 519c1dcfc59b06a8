// The undo history of a drawing document: its undo and redo lists, freeing
// them, the page that takes undo items, document-level undo and the
// descriptors the History panel and the Edit menu show. CSketchDoc derives
// from CSketchDocHistory and implements it; code that only uses the history
// includes this header and uses HistoryOf, without the whole document class.
// A part of the document model (DocumentModel.h), which the object tree
// reaches; HistoryOf (AppFramework/SketchDocHistory.h) reaches it from the
// application's document.
#pragma once

#include <cstdint>
#include <vector>

class CDocumentPage;
class CUndoTransaction;
class TransactionDescriptor;

class CSketchDocHistory
{
public:
    // Undo is always document-wide.
    bool UndoModeIsDocLevel() const { return true; }
    CUndoTransaction* GetCurrentUndo() const { return m_undo; }
    CUndoTransaction* GetCurrentRedo() const { return m_redo; }
    void SetCurrentUndo(CUndoTransaction* transaction) { m_undo = transaction; }
    void SetCurrentRedo(CUndoTransaction* transaction) { m_redo = transaction; }
    // Frees the undo transactions beyond `count` and every redo transaction;
    // unless a transaction is open and `count` is non-zero, then deletes the
    // objects on the pending-deletion list (with the document as the delete
    // context of the object tree).
    virtual void FreeTransactions(int count) = 0;
    // The page that receives undo items when an edit has no page of its own:
    // the page of the open transaction when that transaction belongs to this
    // document and has a page, otherwise the first scene.
    virtual CDocumentPage* GetUndoContext() const = 0;
    // Document-level undo. SaveUndo adds an undo item of the document-wide
    // settings (stage, frame rate, background, 3D view, metadata) to the
    // open transaction. Undo undoes the newest step together with the
    // phantom steps recorded before it; Redo redoes the phantom steps in
    // front and then the next real one.
    virtual void SaveUndo() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The History panel's arrays kept in step with the lists (phantom steps
    // left out); true when an entry changed. `out` becomes 0.
    virtual bool GetUndoDescriptors(std::vector<TransactionDescriptor>& undo,
                                    std::vector<TransactionDescriptor>& redo, int32_t& out) const = 0;
    virtual bool GetNextUndoDescriptor(TransactionDescriptor& descriptor) const = 0;
    virtual bool GetNextRedoDescriptor(TransactionDescriptor& descriptor) const = 0;
    virtual bool GetNextRepeatDescriptor(TransactionDescriptor& descriptor) const = 0;
    // The newest step of the undo list of that edit type, phantom or not.
    virtual const TransactionDescriptor* GetNextRepeatDescriptorForType(int32_t editType) const = 0;

protected:
    CSketchDocHistory() = default;
    ~CSketchDocHistory() = default;
    CSketchDocHistory(const CSketchDocHistory&) = delete;
    CSketchDocHistory& operator=(const CSketchDocHistory&) = delete;

    CUndoTransaction* m_undo = nullptr;
    CUndoTransaction* m_redo = nullptr;
};
