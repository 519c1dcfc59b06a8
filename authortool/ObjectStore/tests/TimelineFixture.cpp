/*
 * Sets up a document with one scene and its page, tears them down in order, and counts undo and
 * redo steps along their m_older chains.
 */
#include "ObjectStore/tests/TimelineFixture.h"

#include "AppFramework/SketchDoc.h"

TimelineDocument::TimelineDocument() : m_heldDoc(std::make_unique<CSketchDoc>()), doc(*m_heldDoc)
{
    doc.SetFirstPage(&scene);
    content = new CPicPage;
    scene.SetContent(content);
}

TimelineDocument::~TimelineDocument()
{
    // Transactions still open are ended first, then the history is freed ahead of the contents.
    while (CUndoTransaction::theUndo && scene.GetTransactionDepth() > 0)
        scene.EndTransaction();
    doc.FreeTransactions(0);
    scene.FreeContents();
}

int TimelineDocument::UndoCount() const
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

int TimelineDocument::RedoCount() const
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentRedo(); t; t = t->m_older)
        ++n;
    return n;
}
