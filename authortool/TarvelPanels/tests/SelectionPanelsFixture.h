// What the tests of the selection panels share: a panel's layout text from
// the application's resources, and a selected drawing object filled over a
// rectangle of the stage test document.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "Geometry/ShapeSelect.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "AppResources/ResourceManager.h"

namespace selectionpanelstest {

inline std::string PanelLayout(const char* file)
{
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A drawing object over `r` (twips), blue, selected.
inline CPicShape* SelectedBox(CPicFrame* frame, SRECT r)
{
    auto* object = new CPicShape(false);
    object->SetObjectBits(CPicShape::kDrawingObject);
    sketchviewtest::AddFilledRect(object, r, 0xff0000ffu);
    ShapeSimplify(&object->shape);
    SRECT changed;
    ShapeCalcUpdate(&object->shape, &changed);
    frame->AddChild(object, CPicObj::kLast);
    object->Select(true, true);
    return object;
}

inline SRECT BoundsOf(CPicObj* object)
{
    SRECT r;
    object->GetExtents(&r);
    return r;
}

// A view whose host has a timeline: its frame selection is `selection`.
class TimelineSketchView : public sketchviewtest::TestSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &selection; }
    CFrameSelectionList selection;
};

// A scene whose keyframe of 10 frames holds one symbol instance, made a
// motion tween; `target` is the tween's target (null when none was made).
struct MotionTweenScene {
    MotionTweenScene()
    {
        d.key->SetDuration(10);
        instance->Select(true, false);
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.selection.AddItem(CFrameSelection(layer, 0, 1));
        view.CreateNewMotionTween(true, false);
        if (d.key->IsMotionObject(true))
            target = d.key->GetMotionTargetObject();
    }
    // The playhead at the last frame, where the target stands 2000 twips
    // further right; the target selected.
    void MoveRightAtTheEnd()
    {
        view.SetActiveFrame(9);
        view.DeselectAll();
        target->Select(true, false);
        MATRIX right;
        MatrixIdentity(&right);
        right.tx = 2000;
        view.TransformSelection(&right, false, false, false, true, true);
        view.DeselectAll();
        target->Select(true, false);
    }

    symboltest::SymbolDocument d;
    CDocumentPage* symbol = d.AddSymbol(1, {1});
    CPicSymbol* instance = d.Place(symbol);
    CPicLayer* layer = d.key->GetParent()->GetCPicLayerPtr();
    TimelineSketchView view;
    CPicFrame* span = d.key;
    CPicObj* target = nullptr;
};

}  // namespace selectionpanelstest
