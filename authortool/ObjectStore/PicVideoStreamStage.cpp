// Video instances in the live stage: the frame picture shared with the
// player, the video object it builds, and the displays that show it.
#include <algorithm>
#include <cstdint>

#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/StageUpdateSwitches.h"
#include "VideoPlayers/VideoPlayers.h"
#include "playerengine/Bitmap.h"

namespace {

// Tells the video display which frame it shows, in which outline colour,
// over which bounds (pixels; none when empty).
void SetVideoFrameAndBounds(StageDisplayObject* display, int frame, uint32_t outlineColor, const SRECT& bounds)
{
    IStagePlayer* player = display->Player();
    if (!player)
        return;
    const std::int64_t shape = display->content();
    const bool has = !RectIsEmpty(&bounds);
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

} // namespace

int CPicVideoStream::stageEndPosition() const
{
    return m_item ? m_item->GetFrameLength() : 0;
}

void CPicVideoStream::PrepareSharedBitmap(int frame)
{
    CVideoPlayers::CreateInstancePoster(this, VideoFrameAt(frame));
    // Without a frame picture there are no pixels to share.
    if (!m_bitmap)
        return;
    // A picture of another size takes a buffer of its own.
    if (m_shared && (m_shared->Width() != m_bitmap->width || m_shared->Height() != m_bitmap->height))
        DropSharedBitmap();
    if (!m_shared) {
        // No owner: the instance holds it, and it never waits on the
        // released list of library bitmaps.
        m_shared = new SharedQXBitmap(m_bitmap->width, m_bitmap->height);
        m_shared->LockBitmap();
    }
    m_shared->UpdateBits(m_bitmap.get());
}

void CPicVideoStream::DropSharedBitmap()
{
    if (!m_shared)
        return;
    SharedQXBitmap* held = m_shared;
    m_shared = nullptr;
    held->UnlockBitmap();
}

bool CPicVideoStream::BuildEdges(IStagePlayer* player, int frame)
{
    // No frame (outline view, or no item): no picture, the crossed box.
    const bool none = static_cast<int16_t>(frame) == -1;
    if (!none)
        PrepareSharedBitmap(frame);
    if (player)
        player->BuildVideo(this, none ? nullptr : m_shared);
    return true;
}

StageDisplayObject* CPicVideoStream::CreateDisplayObject(DrawContext* ctx)
{
    if (!ctx || !ctx->player)
        return nullptr;
    StageMemoryManager& memory = ctx->player->GetMemoryManager();
    const bool selectable = ctx->parentDisplay && !(ctx->flags & 0x16);
    StageDisplayObject* display = memory.CreateStageDisplayShape(this, selectable);
    ctx->player->AddChildToParentAt(memory.CreateExternalShape(this), display->Atom(), 0);
    m_displays.push_back(display);
    return display;
}

void CPicVideoStream::LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx, int frame)
{
    if (!display)
        return;
    // Either outline flag (the layer's or the view's) shows the outline.
    const bool outlineColors = ctx && (ctx->flags & 0x4008u) != 0;
    CPicBounds raw;
    GetRawBounds(&raw);
    SetVideoFrameAndBounds(display, !m_item || outlineColors ? -1 : frame, ctx ? ctx->outlineColor : 0,
                                raw.m_rect);
    MoveDisplay(display);
}

bool CPicVideoStream::PrepareSelectionFeedback(StageDisplayObject* display)
{
    // Selected, the video is framed round its own bounds in the highlight
    // colour, its centre marked, as the renderer shows it.
    if (!display)
        return false;
    IStagePlayer* player = display->Player();
    CStagePlayerView* view = display->View();
    if (!player || !view || player->ViewHidesEdges(view) || player->SuppressesSelectionFeedback() || !IsSelected() ||
        !player->DrawsSelections()) {
        display->ShowSelectionSprite(false);
        return false;
    }
    display->Select(true, stageOutlineColor(), nullptr, true);
    // The transform tools draw their own transformation point: a centre
    // drawn under them would stay behind at the old point.
    if (player->ViewInTransformMode(view)) {
        display->ClearCenterOfRotation();
        return true;
    }
    if (!HasCenter()) {
        // Set while drawing: the stage is told of no change.
        const StageUpdateSwitches kept;
        CPicObj::sInvalidateUpdatesZuzorArod = false;
        ResetCenter();
    }
    if (HasCenter()) {
        SPOINT centre{0, 0};
        GetCenter(&centre);
        display->DrawCenterOfRotation(centre.x / 20.0, centre.y / 20.0);
    }
    return true;
}

bool CPicVideoStream::UpdateSelf(IStagePlayer*)
{
    SRECT bounds;
    RectSetEmpty(&bounds);
    if (m_item) {
        PostInit(false);
        bounds = m_frame;
    }
    // Each display takes the instance's matrix again (moved, nudged or
    // undone) with the selection's feedback.
    for (StageDisplayObject* display : m_displays) {
        display->Shape().SetBounds(bounds);
        MoveDisplay(display);
    }
    return true;
}

void CPicVideoStream::MoveDisplay(StageDisplayObject* display)
{
    display->Transform(matrix);
    PrepareSelectionFeedback(display);
}

void CPicVideoStream::QueueMovedOnStage()
{
    CPicObj::QueueMovedOnStage(m_displays, [this](StageDisplayObject* display) { MoveDisplay(display); });
}

StageDisplayObject* CPicVideoStream::stageDrawImpl(DrawContext* ctx, bool)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    if (!display) {
        display = CreateDisplayObject(ctx);
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
    }
    if ((ctx->flags & 7) == 1 || !m_activeDisplay)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;
    display->SetDrawContext(ctx, false);
    if (m_item)
        PostInit(false);
    // A keyframe gives its children the frame counted from its start; the
    // clip's frame is found from the timeline's.
    int frame = ctx->frame;
    if (CPicFrame* keyframe = GetFrameFromPicObj())
        frame += keyframe->FrameNum();
    LoadDisplayObject(display, ctx, frame);
    return display;
}

bool CPicVideoStream::ClearStage(int64_t parentId, IStagePlayer* player)
{
    if (StageDisplayObject* display = DisplayObjectUnder(parentId))
        std::erase(m_displays, display);
    return CPicObj::ClearStage(parentId, player);
}

void CPicVideoStream::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    m_displays.clear();
    CPicObj::ReleaseStagePlayerDisplayObjs(player);
}
