/*
 * Hands video pictures and per-frame display state to the live stage, the latter by packing the
 * values into atoms and invoking a script method on the display's content.
 */
#include "ObjectStore/standin/StageVideo.h"


#include "ObjectStore/standin/SharedQXBitmap.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

void StageBuildVideo(IStagePlayer* player, CPicObj* object, SharedQXBitmap* picture)
{
    if (player)
        player->BuildVideo(object, picture);
}

void StageSetVideoFrameAndBounds(StageDisplayObject* display, int frame, uint32_t outlineColor, const SRECT& bounds)
{
    if (!display)
        return;
    IStagePlayer* player = display->Player();
    const std::int64_t shape = display->content();
    const bool has = !RectIsEmpty(&bounds);
    // Slot 0 repeats the object the method is invoked on, and the count of 7 below leaves it out.
    // Bounds are divided by 20 and sent as left, top, width and height: xmin 200 and xmax 600 give
    // 10 and 20. Empty bounds send four zeros and a false flag.
    std::int64_t a[8] = {shape,
                         player->IntToAtom(frame),
                         player->IntToAtom(outlineColor),
                         player->DoubleToAtom(has ? bounds.xmin / 20.0 : 0.0),
                         player->DoubleToAtom(has ? bounds.ymin / 20.0 : 0.0),
                         player->DoubleToAtom(has ? (bounds.xmax - bounds.xmin) / 20.0 : 0.0),
                         player->DoubleToAtom(has ? (bounds.ymax - bounds.ymin) / 20.0 : 0.0),
                         player->BoolToAtom(has)};
    player->InvokeMethod(shape, "SetVideoFrameAndBounds", 7, a);
}
