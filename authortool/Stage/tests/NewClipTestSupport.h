// A new, empty clip made on a view, for the stage tests that build clips
// inside clips.
#pragma once

#include "SketchView/SketchView.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace newcliptest {

// A new clip of the view's document; its first keyframe into `key`
// (nullptr, and no clip, when either is missing).
inline CDocumentPage* NewClip(CSketchView& view, CPicFrame*& key)
{
    CString name;
    CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
    CPicObj* top = symbol && symbol->GetContent() ? symbol->GetContent()->GetFirstChild() : nullptr;
    CPicLayer* layer = top ? top->GetCPicLayerPtr() : nullptr;
    key = layer ? layer->FindFrame(0) : nullptr;
    return key ? symbol : nullptr;
}

} // namespace newcliptest
