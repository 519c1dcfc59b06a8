#include "ObjectStore/standin/StageVideo.h"

#include <cstdio>
#include <string>

#include "ObjectStore/standin/SharedQXBitmap.h"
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
    display->content()->m_bounds = bounds;
    char text[128];
    if (RectIsEmpty(&bounds))
        std::snprintf(text, sizeof text, "SetVideoFrameAndBounds %d 0x%08x [empty]", frame, outlineColor);
    else
        std::snprintf(text, sizeof text, "SetVideoFrameAndBounds %d 0x%08x [%d,%d,%d,%d]", frame, outlineColor,
                      bounds.xmin, bounds.xmax, bounds.ymin, bounds.ymax);
    display->m_calls.push_back(text);
}
