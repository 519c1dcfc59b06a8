// The path of a motion tween keyframe over the live stage: the keyframe
// draws its path shape and frame markers in its layer's colour.
#include "AppFramework/SketchView.h"

#include "ObjectStore/PicFrame.h"

void CSketchView::DrawMotionPath(CDraw* draw, CPicShape* frame)
{
    if (CPicFrame* key = frame ? frame->GetCPicFramePtr() : nullptr)
        key->DrawMotionPath(draw);
}
