// A compiled clip instance drawn on the live stage: one display per parent,
// made and loaded with the item's live-preview movie the first time, then
// updated; the instance's list of displays follows the displays it has.
#include <algorithm>

#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

StageDisplayObject* CPicSwf::stageDrawImpl(DrawContext* ctx, bool)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    const bool made = display == nullptr;
    if (made) {
        display = CreateDisplayObject(ctx);
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
    }
    if ((ctx->flags & 7) == 1)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;
    display->SetDrawContext(ctx, GetParent() && GetParent() == ctx->highlightParent);
    display->SetView(ctx->view);
    if (made)
        LoadDisplayObject(display, ctx);
    else
        UpdateDisplayObject(display, ctx);
    PrepareSelectionFeedback(display);
    return display;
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
