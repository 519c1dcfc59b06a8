// Helpers shared by the movie builder's sources.
#pragma once

#include "ObjectStore/KestoObject.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"

namespace moviebuild {

// The object as a stage object (a node of a page's tree), or null for pages
// and library items.
inline CPicObj* StageObject(CKestoObject* object) {
  return object && object->IsPicObj() ? object->GetCPicObjPtr() : nullptr;
}

// The layer's keyframe that starts at frame f, or null.
inline CPicFrame* KeyframeStartingAt(CPicLayer* layer, int f) {
  CPicFrame* key = layer->FindFrame(f);
  return key && key->FrameNum() == f ? key : nullptr;
}

}  // namespace moviebuild
