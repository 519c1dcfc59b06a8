#include "ObjectStore/standin/StageVideo.h"

#include <cstdio>
#include <string>

#include "ObjectStore/standin/SharedQXBitmap.h"
#include "ObjectStore/standin/StagePlayer.h"

void StageBuildVideo(CStagePlayer* player, CPicObj* object, SharedQXBitmap* picture)
{
    if (!player)
        return;
    char text[96];
    if (picture)
        std::snprintf(text, sizeof text, "BuildVideo %p %dx%d", static_cast<void*>(object), picture->Width(),
                      picture->Height());
    else
        std::snprintf(text, sizeof text, "BuildVideo %p none", static_cast<void*>(object));
    player->m_log.push_back(text);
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
