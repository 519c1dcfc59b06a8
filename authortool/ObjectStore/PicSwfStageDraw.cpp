// A compiled clip instance drawn on the live stage: one display per parent,
// made and loaded with the item's live-preview movie the first time, then
// updated; the instance's list of displays follows the displays it has.
#include <algorithm>

#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicObjLoadedDisplay.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

StageDisplayObject* CPicSwf::stageDrawImpl(DrawContext* ctx, bool)
{
    return PlaceLoadedDisplay(this, ctx);
}

bool CPicSwf::ClearStage(int64_t parentId, IStagePlayer* player)
{
    if (StageDisplayObject* display = DisplayObjectUnder(parentId)) {
        display->unloadInstance();
        std::erase(m_displays, display);
    }
    return CPicObj::ClearStage(parentId, player);
}

void CPicSwf::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    m_displays.clear();
    CPicObj::ReleaseStagePlayerDisplayObjs(player);
}
