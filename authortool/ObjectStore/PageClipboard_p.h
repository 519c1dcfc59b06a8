// Internal to the clipboards and duplication of pages: undo switched off
// while a clipboard document is read and taken apart, and the scratch
// document it is read into.
#pragma once

#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"

namespace pageclipboard {

// Undo is off while the clipboard document is read and its content taken
// apart: none of that belongs to the target's history.
class NoUndo
{
public:
    NoUndo() : m_saved(CUndoTransaction::theUndo) { CUndoTransaction::theUndo = nullptr; }
    ~NoUndo() { CUndoTransaction::theUndo = m_saved; }
    NoUndo(const NoUndo&) = delete;
    NoUndo& operator=(const NoUndo&) = delete;

private:
    CUndoTransaction* m_saved;
};

// The scratch document a clipboard document is read into. It never shows,
// computes no update regions while it is filled, and is emptied and closed
// unmodified at the end.
class ScratchDocument
{
public:
    ScratchDocument() : m_doc(CSketchDoc::kActionScript3)
    {
        m_doc.SetInvisibleDoc();
        m_savedImmediate = m_doc.WantsImmediateUpdates();
        m_doc.SetImmediateUpdates(false);
    }
    ~ScratchDocument()
    {
        NoUndo off;
        m_doc.SetImmediateUpdates(m_savedImmediate);
        m_doc.SetModifiedFlag(false, false);
        // Objects the read left for deletion go while the pages they refer
        // to are still there.
        m_doc.FreeTransactions(0);
        m_doc.DeleteContents();
        m_doc.OnCloseDocument(false);
    }
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
    CSketchDoc* Get() { return &m_doc; }

private:
    CSketchDoc m_doc;
    bool m_savedImmediate = true;
};

} // namespace pageclipboard
