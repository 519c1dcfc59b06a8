#include "Stage/tests/StageFixture.h"

#include "AppFramework/SketchDoc.h"

namespace stagetest {

StageDocument::StageDocument() : m_heldDoc(std::make_unique<CSketchDoc>()), doc(*m_heldDoc)
{
    doc.SetFirstPage(&scene);
    doc.SetCurrentPage(&scene);
    content = new CPicPage;
    scene.SetContent(content);
    doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
    doc.SetBackgroundColor(Argb(kWhite));
    doc.SetGridColor(Argb(0xFF949494u));
    doc.SetGuidesColor(Argb(0xFF58FFFFu));
}

StageDocument::~StageDocument()
{
    while (CUndoTransaction::theUndo && scene.GetTransactionDepth() > 0)
        scene.EndTransaction();
    doc.FreeTransactions(0);
    scene.FreeContents();
}

} // namespace stagetest
