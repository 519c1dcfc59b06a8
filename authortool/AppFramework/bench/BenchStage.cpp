/*
 * Builds a document around one scene of ten layers and keeps each layer's single keyframe in
 * frames.
 */
#include "AppFramework/bench/BenchStage.h"

#include "AppFramework/SketchDoc.h"

namespace benchstage {

BenchStage::BenchStage() : heldDoc(std::make_unique<CSketchDoc>()), doc(*heldDoc)
{
    doc.SetFirstPage(&scene);
    doc.SetCurrentPage(&scene);
    scene.SetContent(content);
    doc.SetPaperBounds(SRECT{0, 25600, 0, 16000});
    for (int l = 0; l < 10; ++l) {
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        CPicFrame* frame = layer->Create();
        frame->SetDuration(1);
        frames.push_back(frame);
    }
}

BenchStage::~BenchStage()
{
    // The view goes first, while the document and the scene contents it was used with still exist.
    view.reset();
    doc.FreeTransactions(0);
    scene.FreeContents();
}

} // namespace benchstage
