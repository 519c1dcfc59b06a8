// Internal to the clipboards and duplication of pages: undo switched off
// while a clipboard document is read and taken apart, and the scratch
// document it is read into.
#pragma once

#include "ObjectStore/DocumentModel.h"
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
// unmodified at the end. The application makes and closes it
// (SetScratchDocumentProcs); without them there is none (Get answers null)
// and nothing can be read.
class ScratchDocument
{
public:
    ScratchDocument();
    ~ScratchDocument();
    ScratchDocument(const ScratchDocument&) = delete;
    ScratchDocument& operator=(const ScratchDocument&) = delete;
    CDocumentModel* Get() { return m_doc; }
    // The application's document of the scratch document (null without one).
    CSketchDoc* App() { return SketchDocOf(m_doc); }

private:
    CDocumentModel* m_doc = nullptr;
    bool m_savedImmediate = true;
};

} // namespace pageclipboard
