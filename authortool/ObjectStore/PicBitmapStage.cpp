// A bitmap instance on the live stage: the player's bitmap object, the
// display leaves of the instance and their bounds, outline state and
// transform.
#include "ObjectStore/PicBitmap.h"

#include <string_view>

#include "ObjectStore/MediaBits.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/StageUpdateSwitches.h"

namespace {

// Drawing flags that make a display that cannot be selected.
constexpr uint32_t kUnselectableDrawing = 0x16;
// Drawing-context flags of outline drawing.
constexpr uint32_t kOutlineDrawing = 0x4008;

}  // namespace

SRECT CPicBitmap::DisplayBounds() const
{
    if (const CMediaBits* item = GetBits())
        return item->bitmap.frame;
    SRECT empty;
    RectSetEmpty(&empty);
    return empty;
}

void CPicBitmap::SetDisplayBounds()
{
    SRECT bounds = DisplayBounds();
    for (StageDisplayObject* display : displayObjects)
        display->Shape().SetBounds(bounds);
}

bool CPicBitmap::BuildEdges(IStagePlayer* player, int mode, DrawContext* context)
{
    CMediaBits* item = GetBits();
    if (!player || !item || !item->Loaded())
        return false;
    if (mode < 0)
        player->BuildOutlineBitmap(this, mode, context);
    else
        player->BuildBitmap(this, context);
    return true;
}

StageDisplayObject* CPicBitmap::CreateDisplayObject(DrawContext* context)
{
    IStagePlayer* player = context && context->player ? context->player : GetStagePlayer();
    if (!player)
        return nullptr;
    StageMemoryManager& memory = player->GetMemoryManager();
    const long long shape = memory.CreateExternalShape(this);
    const bool selectable = context && context->selectionContext && !(context->flags & kUnselectableDrawing);
    StageDisplayObject* display = memory.CreateStageDisplayLeaf(this, shape, selectable);
    displayObjects.push_back(display);
    if (!m_activeDisplay)
        m_activeDisplay = display;
    return display;
}

void CPicBitmap::LoadDisplayObject(StageDisplayObject* display, DrawContext* context)
{
    if (!display)
        return;
    IStagePlayer* player = context && context->player ? context->player : GetStagePlayer();
    // Either outline flag (the layer's outline view, the view's outline
    // mode) draws the bitmap as its outline.
    const bool outlines = context && (context->flags & kOutlineDrawing) != 0;
    const bool wasOutlined = (display->Flags() & kDisplayOutlined) != 0;
    if (outlines) {
        if (player)
            player->ApplyOutlineColor(display->content(), context->outlineColor);
        display->SetFlag(kDisplayOutlined, true);
    } else {
        if (player)
            player->ClearColorTransform(display->content());
        display->SetFlag(kDisplayOutlined, false);
    }
    SRECT bounds = DisplayBounds();
    // The shape's first word asks the stage for the outline rectangle in an
    // opaque pen (the outline colour goes over it), or, cleared, for the
    // bitmap again.
    if (outlines || wasOutlined)
        display->Shape().SetFlagsAndBounds(outlines ? static_cast<long>(0xFF000000u) : 0, 0, bounds, false, 0);
    display->Shape().SetBounds(bounds);
    UpdateDisplayObject(display);
}

void CPicBitmap::UpdateDisplayObject(StageDisplayObject* display)
{
    if (!display)
        return;
    display->Transform(matrix);
    // Selected, the bitmap is framed with its centre marked, as the
    // renderer shows it.
    PrepareSelectionFeedback(display);
}

void CPicBitmap::DrawSelectionDecorators(StageDisplayObject* display, const SRECT&)
{
    if (!display)
        return;
    if (!HasCenter()) {
        // Set while drawing: the stage is told of no change.
        const StageUpdateSwitches kept;
        CPicObj::sInvalidateUpdatesZuzorArod = false;
        ResetCenter();
    }
    if (!HasCenter())
        return;
    SPOINT center;
    GetCenter(&center);
    // On the display whose selection is shown alone: another view's may be
    // under a transform tool, which draws the point itself, or hide edges.
    display->DrawCenterOfRotation(center.x / 20.0, center.y / 20.0);   // pixels, as the stage takes lengths
}

StageDisplayObject* CPicBitmap::stageDrawImpl(DrawContext* ctx, bool)
{
    bool made = false;
    StageDisplayObject* display = PlaceOwnDisplay(ctx, false, [&] { return CreateDisplayObject(ctx); }, &made);
    if (!display)
        return nullptr;
    LoadDisplayObject(display, ctx);
    return display;
}

bool CPicBitmap::ClearStage(int64_t parentId, IStagePlayer* player)
{
    StageDisplayObject* display = DisplayObjectUnder(parentId);
    if (!display)
        return false;
    std::erase(displayObjects, display);
    return CPicObj::ClearStage(parentId, player);
}

void CPicBitmap::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    displayObjects.clear();
    CPicObj::ReleaseStagePlayerDisplayObjs(player);
}

void CPicBitmap::RebuildDisplays()
{
    const SRECT bounds = DisplayBounds();
    for (StageDisplayObject* display : displayObjects) {
        const bool outlined = (display->Flags() & kDisplayOutlined) != 0;
        display->Shape().SetFlagsAndBounds(outlined ? static_cast<long>(0xFF000000u) : 0, 0, bounds, false, 0);
        display->Shape().SetBounds(bounds);
    }
}

bool CPicBitmap::UpdateSelf(IStagePlayer*)
{
    SetDisplayBounds();
    // Each display takes the instance's matrix again (moved, nudged or
    // undone) with the selection's feedback.
    for (StageDisplayObject* display : displayObjects)
        UpdateDisplayObject(display);
    return true;
}
