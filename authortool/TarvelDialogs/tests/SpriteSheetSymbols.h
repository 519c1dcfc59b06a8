// A symbol for sprite sheet tests and the settings fuzz target: a 20 by 10
// pixel rectangle filled 0xFF336699, held for a number of frames.
#pragma once

#include "AppFramework/SketchDoc.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace spritesheettest {

inline CDocumentPage* AddRectangleSymbol(CSketchDoc& doc, const char16_t* name, int type, int frames)
{
    auto* page = new CDocumentPage(&doc);
    page->Create(&doc, true);
    page->SetSymbolType(type);
    page->SetLabel(name);
    doc.AddSymbol(page, doc.GetFirstSymbol(), false);
    CPicLayer* layer = page->GetContent()->GetLayerFromIndex(0);
    layer->FindFrame(0)->SetDuration(frames);
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    PATH path;
    PathInit(&path);
    const SRECT r{0, 400, 0, 200};
    PathMakeRect(&path, &r);
    ShapeAddPath(&temp, &path, 0, 0, 0);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xFF336699;
    ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
    ShapeMerge(&temp, &layer->FindFrame(0)->shape, 3);
    ShapeFree(&temp);
    PathFree(&path);
    return page;
}

} // namespace spritesheettest
