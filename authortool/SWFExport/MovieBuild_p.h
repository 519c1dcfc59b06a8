// Helpers shared by the movie builder's sources.
#pragma once

#include "ObjectStore/KestoObject.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"

class CMediaVideoStream;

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

// Sound format codes combined: the larger (or smaller) rate, and stereo
// and 16-bit samples when either (or both) has them; a negative code stands
// for no format.
int MaxSoundFormat(int a, int b);
int MinSoundFormat(int a, int b);

// The video item an embedded video instance (or the item itself) shows.
CMediaVideoStream* VideoStreamOf(CKestoObject* object);

}  // namespace moviebuild
