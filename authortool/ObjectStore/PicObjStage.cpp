// The life of an object's display objects on the live stage: drawn under a
// parent display object (made once per parent, taken again on the next
// drawing), cleared from a parent, and forgotten when the player goes.
#include <exception>
#include <vector>

#include "ObjectStore/PicObj.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

StageDisplayObject* CPicObj::DisplayObjectUnder(int64_t parentId) const
{
    auto it = m_displayObjects.find(parentId);
    return it != m_displayObjects.end() ? it->second : nullptr;
}

StageDisplayObject* CPicObj::stageDraw(DrawContext* ctx)
{
    if (!ctx || !ctx->player || ctx->excluded == this)
        return nullptr;
    try {
        return stageDrawImpl(ctx, true);
    } catch (const std::exception&) {
        // The object stays off the stage; the rest of the drawing goes on.
        return nullptr;
    }
}

StageDisplayObject* CPicObj::stageDrawImpl(DrawContext* ctx, bool withChildren)
{
    IStagePlayer* player = ctx->player;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    const bool made = display == nullptr;
    if (made) {
        display = player->GetMemoryManager().CreateStageDisplayObject(this);
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
    }
    if ((ctx->flags & 7) == 1)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    display->SetFlag(StageDisplayObject::kHighlightTarget, false);
    display->SetDrawContext(ctx, GetParent() && GetParent() == ctx->highlightParent);
    display->SetView(ctx->view);
    display->FrameNumber(ctx->frame);

    if (withChildren && GetFirstChild()) {
        const int64_t content = display->contentSprite();
        DrawContext inner = *ctx;
        inner.parentKey = content;
        inner.parentDisplay = display;
        long index = 0;
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
            inner.childIndex = index;
            if (child->stageDraw(&inner))
                ++index;
        }
        ctx->highlightParent = inner.highlightParent;
    }
    ++ctx->childIndex;
    return display;
}

bool CPicObj::ClearStage(int64_t parentId, IStagePlayer* player)
{
    auto it = m_displayObjects.find(parentId);
    if (it == m_displayObjects.end())
        return false;
    StageDisplayObject* display = it->second;
    m_displayObjects.erase(it);
    if (m_activeDisplay == display)
        m_activeDisplay = nullptr;
    if (!display)
        return true;
    if (!player)
        player = display->Player();
    if (GetFirstChild() && player) {
        const int64_t content = display->contentSprite();
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            child->ClearStage(content, player);
    }
    if (player)
        player->RemoveFromParent(display->Atom());
    display->Destroy();
    return true;
}

void CPicObj::ClearSymbolStage(int64_t parentId, IStagePlayer* player)
{
    if (ClearStage(parentId, player))
        return;
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->ClearSymbolStage(parentId, player);
}

void CPicObj::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    if (m_stagePlayerId > 0 && player)
        player->GetMemoryManager().RemoveStagePlayerIDMappingForPicObj(this);
    m_stagePlayerId = -1;
    // The player frees the display objects with its memory.
    m_displayObjects.clear();
    m_activeDisplay = nullptr;
    for (CPicObj* child = GetLastChild(); child; child = child->GetPrev())
        child->ReleaseStagePlayerDisplayObjs(player);
}

void CPicObj::stageSetActiveObjects(DrawContext* ctx)
{
    if (!ctx)
        return;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    if (!display)
        return;
    m_activeDisplay = display;
    if (!GetFirstChild())
        return;
    DrawContext inner = *ctx;
    inner.parentKey = display->contentSprite();
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->stageSetActiveObjects(&inner);
}

void CPicObj::DirtyDisplayObjectsForAdd()
{
    for (CPicObj* object = this; object; object = object->GetParent())
        for (auto& [parent, display] : object->m_displayObjects)
            if (display)
                display->FrameNumber(-1);
}

void CPicObj::RemoveStageDisplays()
{
    std::vector<std::pair<int64_t, IStagePlayer*>> shown;
    for (const auto& [parent, display] : m_displayObjects)
        shown.emplace_back(parent, display ? display->Player() : nullptr);
    for (const auto& [parent, player] : shown)
        ClearStage(parent, player);
}
