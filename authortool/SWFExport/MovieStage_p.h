// Lookups on the stage shared by the movie builder's files.
#pragma once

#include "ObjectStore/KestoObject.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"

// The stage object a model object is, or null.
inline CPicObj* StageObject(CKestoObject* object)
{
    return object && object->IsPicObj() ? object->GetCPicObjPtr() : nullptr;
}

// The keyframe of the layer that starts at frame f, or null.
inline CPicFrame* KeyframeStartingAt(CPicLayer* layer, int f)
{
    CPicFrame* key = layer->FindFrame(f);
    return key && key->FrameNum() == f ? key : nullptr;
}
