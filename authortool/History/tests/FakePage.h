// A small page engine for the undo tests: it files transactions into an
// undo and a redo list the way the document page does (begin, nesting,
// end, undo and redo as recorded replays), without the rest of a page.
#pragma once

#include "History/Undo.h"

class CSketchDoc;

// The undo code sees it as an opaque CDocumentPage pointer (Page()).
class FakePage
{
public:
    FakePage() = default;
    ~FakePage();
    FakePage(const FakePage&) = delete;
    FakePage& operator=(const FakePage&) = delete;

    CDocumentPage* Page() { return reinterpret_cast<CDocumentPage*>(this); }
    static FakePage* From(CDocumentPage* page) { return reinterpret_cast<FakePage*>(page); }

    int Begin(int kind, const TransactionDescriptor& descriptor);
    void End();
    void Abort();
    // Undoes or redoes the newest step; false when there is none.
    bool Undo();
    bool Redo();

    int UndoCount() const;
    int RedoCount() const;

    int refs = 0;
    int level = 0;
    CUndoTransaction* undoList = nullptr;   // newest first
    CUndoTransaction* redoList = nullptr;
    CUndoTransaction* open = nullptr;
    CSketchDoc* doc = nullptr;
    CDocumentModel* model = nullptr;

private:
    static void Push(CUndoTransaction*& list, CUndoTransaction* t);
    static CUndoTransaction* Pop(CUndoTransaction*& list);
};
