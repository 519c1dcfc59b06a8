/*
 * Builds a document around one scene, made both first and current page with an empty timeline, and
 * empties the history and the scene again at the end.
 */
#include "Stage/tests/StageFixture.h"

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"

namespace stagetest {

StageDocument::StageDocument(int type) : m_heldDoc(MakeHeldDocument(type)), doc(*m_heldDoc)
{
    PagesOf(doc).SetFirstPage(&scene);
    PagesOf(doc).SetCurrentPage(&scene);
    content = new CPicPage;
    scene.SetContent(content);
    StageOf(doc).SetPaperBounds(SRECT{0, 11000, 0, 8000});
    StageOf(doc).SetBackgroundColor(Argb(kWhite));
    StageOf(doc).SetGridColor(Argb(0xFF949494u));
    StageOf(doc).SetGuidesColor(Argb(0xFF58FFFFu));
}

StageDocument::~StageDocument()
{
    // Transactions a test left open on the scene are ended before the history is freed.
    while (CUndoTransaction::theUndo && scene.GetTransactionDepth() > 0)
        scene.EndTransaction();
    HistoryOf(doc).FreeTransactions(0);
    scene.FreeContents();
}

} // namespace stagetest
