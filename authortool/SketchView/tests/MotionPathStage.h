// A stage with one motion tween span whose path shows: the fixture of the
// stage's motion path tests.
#pragma once

#include "DrawingTools/ToolManager.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchViewFixture.h"

namespace sketchviewtest {

// A span of 20 frames whose instance moves 200 pixels right and 100 down.
struct MotionPathStage {
    MotionPathStage()
    {
        layer->SetCurrent();
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 1000};
        clip->SetMatrix(&m);
        key->AddChild(clip, CPicObj::kLast);
        int last = 0;
        CFrameSelection selection;
        created = key->CreateNewMotionObject(nullptr, last, selection);
        d.content->SetCurrentFrame(19);
        MATRIX move{fixed1, 0, 0, fixed1, 4000, 2000};
        d.scene.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
        clip->Transform(&move);
        d.scene.EndTransaction();
        key->CalcMotionObjectBetween(0, -1);
        view.SetPage(&d.scene);
        view.SetActiveFrame(10);
    }
    // A case may have chosen another tool (Distort chooses Free
    // Transform): the next one starts with the arrow again.
    ~MotionPathStage()
    {
        CKestoToolManager* tools = CKestoToolManager::GetInstance();
        tools->SetTool(tools->Gesture(), 0, 0, 0);
    }
    MotionPathStage(const MotionPathStage&) = delete;
    MotionPathStage& operator=(const MotionPathStage&) = delete;
    StageDocument d;
    CPicLayer* layer = d.AddLayer({20});
    CPicFrame* key = layer->FindFrame(0);
    CPicSymbol* clip = new CPicSymbol(false);
    bool created = false;
    TestSketchView view;
};

} // namespace sketchviewtest
