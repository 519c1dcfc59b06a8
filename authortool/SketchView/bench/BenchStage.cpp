/*
 * Builds the benchmark scene and takes it down in a fixed order.
 */
#include "SketchView/bench/BenchStage.h"

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"

namespace benchstage {

BenchStage::BenchStage() : heldDoc(MakeHeldDocument()), doc(*heldDoc)
{
    PagesOf(doc).SetFirstPage(&scene);
    PagesOf(doc).SetCurrentPage(&scene);
    scene.SetContent(content);
    StageOf(doc).SetPaperBounds(SRECT{0, 25600, 0, 16000});
    for (int l = 0; l < 10; ++l) {
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        CPicFrame* frame = layer->Create();
        frame->SetDuration(1);
        // Frames are kept in layer order, since AddSquare picks one by index.
        frames.push_back(frame);
    }
}

BenchStage::~BenchStage()
{
    // Members outlive the destructor's body, so the view is released by hand before the history
    // and the page contents it shows are freed.
    view.reset();
    HistoryOf(doc).FreeTransactions(0);
    scene.FreeContents();
}

} // namespace benchstage
