// What the tests of the selection panels share: a panel's layout text from
// the application's resources, and a selected drawing object filled over a
// rectangle of the stage test document.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "Geometry/ShapeSelect.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "shell/ResourceManager.h"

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

}  // namespace selectionpanelstest
