// What the stage tests of Effects' box clip share: a new layer holding a new
// instance of the example's clip placed in 3D, shown alone.
#pragma once

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"

namespace placedboxtest {

// In `doc` (Effects, open on `view`, scripts of version 3): a new layer
// "Placed" on the view's page, shown alone, holding a new instance of the
// clip the example places in 3D (the box). Answers the instance, its
// symbol in `symbol`; null where the example has no such clip.
inline CPicSymbol* NewBoxAlone(CSketchView& view, CSketchDoc& doc, CDocumentPage*& symbol)
{
    symbol = nullptr;
    VersionsOf(doc).SetASVersionCache(3);
    view.DeselectAll();
    view.SelectAll(true, false, false, nullptr, false);
    CPicSymbol* box = nullptr;
    for (CPicObj* object : view.GetSelectedStageObjects())
        if (object->IsPicSymbol() && object->HasMatrix3D())
            box = static_cast<CPicSymbol*>(object);
    view.DeselectAll();
    if (!box || !box->GetLibraryPage())
        return nullptr;
    symbol = box->GetLibraryPage();
    auto* layer = new CPicLayer;
    view.PageObj()->AddChild(layer, CPicObj::kLast);
    layer->Create();
    layer->SetName(CString(u"Placed"), false);
    CPicFrame* key = layer->FindFrame(0);
    if (!key)
        return nullptr;
    auto* instance = new CPicSymbol(false);
    key->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    livestagetest::ShowOnly(view.PageObj(), "Placed");
    return instance;
}

} // namespace placedboxtest
