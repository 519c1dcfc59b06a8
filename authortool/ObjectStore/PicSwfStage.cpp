// Compiled clip instances on the live stage: a script sprite per display
// that runs the item's live-preview movie, with the instance's state.
#include <algorithm>

#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "Utility/VideoContentPathUtils.h"

namespace {

// A display in outline drawing.
bool PicSwfOutlineDisplay(const StageDisplayObject* display)
{
    return display->IsOutlineMode();
}


}  // namespace

StageDisplayObject* CPicSwf::CreateDisplayObject(DrawContext* ctx)
{
    if (!ctx || !ctx->player)
        return nullptr;
    const long long sprite = ctx->player->CreateASObject("kesto.display.Sprite", 0, nullptr);
    // 0x16 covers the bits 0x02, 0x04 and 0x10, and one of them is enough to make the leaf
    // unselectable. Flags of 0x08 leave it selectable under a parent display, 0x12 do not.
    const bool selectable = ctx->parentDisplay && !(ctx->flags & 0x16);
    StageDisplayObject* display = ctx->player->GetMemoryManager().CreateStageDisplayLeaf(this, sprite, selectable);
    // The list is what later updates, tab labels and unloading walk through, so a display missing
    // from it would never be refreshed by them.
    m_displays.push_back(display);
    return display;
}

void CPicSwf::LoadDisplayObject(StageDisplayObject* display, DrawContext* ctx)
{
    if (!display)
        return;
    m_propertyInstance.SynchronizeParameters();
    // Both stay -1 when there is no item, no preview movie or only empty bounds. In the last case
    // the key is still filled in, so a movie can be loaded without a size.
    int width = -1;
    int height = -1;
    CString key;
    if (m_item) {
        SRECT bounds;
        RectSetEmpty(&bounds);
        SafeItemBounds(m_item, &bounds);
        // The preview movie is linked from the component on first need.
        CSmartClipMovie& movie = m_item->m_linkedLivePreviewMovie;
        // The length is tested first, so the movie is built only when none is there yet. If
        // building fails, the key stays empty.
        if (movie.PeekSwfLength() > 0 || m_item->CreateBriselLivePreview(m_item->GetDocument())) {
            key = movie.GetHash();
            if (!RectIsEmpty(&bounds)) {
                // The size is that of the item's own rectangle, without the instance's matrix:
                // xmin -200 and xmax 1800 give 2000. UpdateDisplayObject applies the placement
                // afterwards.
                width = bounds.xmax - bounds.xmin;
                height = bounds.ymax - bounds.ymin;
            }
        }
    }
    CString swfPath;
    GetSwfPath(OwnerModel(), swfPath);
    // The path is set for the duration of loadInstance and emptied right after it. A return added
    // in between would leave this document's path in force for the next load.
    VideoContentPathUtils::SetSwfPath(swfPath);
    // Two strings a parameter: its identifier and its value as
    // ExternalInterface XML, which the preview movie decodes.
    std::vector<std::pair<CString, CString>> parameters;
    const CUserProps& list = m_propertyInstance.m_instanceProps;
    for (int i = 0; i < list.GetCount(); ++i)
        parameters.emplace_back(list[i].GetVariableOrName(), list[i].m_value.GetExternalInterfaceXML());
    display->loadInstance(this, width, height, key, parameters);
    VideoContentPathUtils::SetSwfPath(CString());
    UpdateDisplayObject(display, ctx);
}

void CPicSwf::ApplyDirectState(StageDisplayObject* display, DrawContext* ctx)
{
    // Without a context, as when UpdateSelf reloads the displays, the common stage player is used;
    // it may be null, hence the checks.
    IStagePlayer* player = ctx ? ctx->player : GetStagePlayer();
    if (PicSwfOutlineDisplay(display)) {
        // Outline drawing takes the blend mode, caching and filters off the display, which may
        // still carry them from normal drawing.
        display->ApplyBlendMode(1);
        display->SetContentCacheAsBitmapAndOpaqueTransform(false, 0);
        if (player) {
            player->ApplyOutlineColor(display->Atom(), ctx ? ctx->outlineColor : 0);
            player->ClearFilters(display->Atom());
        }
        return;
    }
    display->ApplyBlendMode(Supports(kSupportsBlendMode) ? GetBlendMode() : 1);
    if (player)
        player->ApplyFilters(display->Atom(), static_cast<const GraphicEffectInstance*>(this));
    display->SetContentCacheAsBitmapAndOpaqueTransform(GetCacheAsBitmap(), static_cast<long>(GetMatteColor().all));
    if (player) {
        // The display is reused between updates, so an absent or unsupported colour effect has to
        // be cleared explicitly, or the former one would stay visible.
        if (Supports(kSupportsColorEffect) && GetColorEffect().m_kind != ColorTransformExtended::kNone)
            player->ApplyColorTransform(display->Atom(), GetColorEffect());
        else
            player->ClearColorTransform(display->Atom());
    }
}

void CPicSwf::UpdateDisplayObject(StageDisplayObject* display, DrawContext* ctx)
{
    if (!display)
        return;
    // The frame is remembered in the display, so a later update without a context still works out
    // the tween for the same frame.
    if (ctx)
        display->FrameNumber(ctx->frame);
    const bool onFrame = GetParent() && GetParent()->IsPicFrame();
    const bool tweened = onFrame && (BelongsToMotionObject() || BelongsToNewAnimationSpan());
    // Clamped before the cast: a frame of -1 would otherwise turn into a huge unsigned number
    // instead of 0.
    const unsigned frame = static_cast<unsigned>(std::max(0L, display->FrameNumber()));
    MATRIX shown = matrix;
    MATRIX between;
    // The in-between matrix is valid only when the last call succeeds. If flag 0x80 is set, there
    // is no tween, or the call fails, the instance's own matrix and direct state are used.
    if (!(display->Flags() & 0x80) && tweened && GetAnimationXFormMatrix(&between, frame, false, true)) {
        IStagePlayer* player = ctx ? ctx->player : GetStagePlayer();
        // A tween with 3D properties places the display in 3D: the 2D
        // matrix followed by the in-between 3D matrix.
        Matrix3D placed3D;
        if (BelongsTo3DMotionObject() && GetAnimationXForm3DMatrix(&placed3D, frame, false, true))
            display->Transform(placed3D);
        if (PicSwfOutlineDisplay(display)) {
            ApplyDirectState(display, ctx);
        } else {
            CObList* filters = nullptr;
            if (player) {
                // During a tween the filters come from the motion for this frame, not from the
                // instance; without a list, those of the previous frame are cleared.
                if (GetMotionObjGraphicEffectsList(filters, frame, false) &&
                    filters)
                    player->ApplyFilters(display->Atom(), filters);
                else
                    player->ClearFilters(display->Atom());
            }
            display->SetContentCacheAsBitmapAndOpaqueTransform(GetCacheAsBitmap(),
                                                               static_cast<long>(GetMatteColor().all));
        }
        // The in-between matrix replaces the instance's matrix and is not combined with it.
        shown = between;
    } else {
        ApplyDirectState(display, ctx);
    }
    display->ClearTransform();
    display->Transform(shown);
    display->visible(GetVisible());
    UpdateTabLabel(display);
    PrepareSelectionFeedback(display);
}

bool CPicSwf::PrepareSelectionFeedback(StageDisplayObject* display)
{
    if (!CPicObj::PrepareSelectionFeedback(display))
        return false;
    IStagePlayer* player = display->Player();
    if (player && player->ViewInTransformMode(display->View()))
        return true;   // the shared step took the centre away
    // The marks lie in the parent's space: the centre of rotation first,
    // the registration cross (the matrix's origin) over it.
    if (!HasCenter())
        ResetCenter();
    // Asked again because ResetCenter may leave the instance without a centre; then only the cross
    // is drawn.
    if (HasCenter()) {
        SPOINT centre{0, 0};
        GetCenter(&centre);
        // Twips become pixels at 20 to one, so a centre of (2000, 1000) is drawn at (100, 50).
        display->DrawCenterOfRotation(centre.x / 20.0, centre.y / 20.0);
    }
    MATRIX m;
    MatrixIdentity(&m);
    GetMatrix(&m);
    display->DrawRegistrationCross(m.tx / 20.0, m.ty / 20.0, true);
    return true;
}

int CPicSwf::stageFrameType()
{
    return (IsTabOrderOn() & 1) ? 0 : GetAccRelativeTabIndexWORD();
}

void CPicSwf::UpdateTabLabel(StageDisplayObject* display)
{
    CPicBounds bounds;
    GetBounds(&bounds, true, true);
    SRECT rect = bounds.m_rect;
    MATRIX between;
    if (BelongsToMotionObject() || BelongsToNewAnimationSpan()) {
        // In a tween the label follows the box as it stands on the display's frame. An empty box,
        // or a frame without an in-between matrix, keeps the plain bounds.
        if (!RectIsEmpty(&rect) &&
            GetAnimationBetweenFrameMatrix(&between, static_cast<unsigned>(std::max(0L, display->FrameNumber())), false))
            MatrixTransformRect(&between, &bounds.m_rect, &rect);
    }
    display->TabOrder(stageFrameType(), rect);
}

void CPicSwf::stageUpdateTabOrderMode(std::vector<CPicObj*>& seen)
{
    // Once however many levels show it.
    if (std::find(seen.begin(), seen.end(), this) != seen.end())
        return;
    // One call covers the displays of this instance on all levels, so it is entered in the shared
    // list to make further visits return early.
    seen.push_back(this);
    stageUpdateTabOrderModeImpl();
}

void CPicSwf::stageUpdateTabOrderModeImpl()
{
    for (StageDisplayObject* display : m_displays)
        UpdateTabLabel(display);
}

bool CPicSwf::UpdateSelf(IStagePlayer*)
{
    // Loads every display again from the current item and parameters. The null context makes each
    // keep its remembered frame, and the result is true even with no displays.
    for (StageDisplayObject* display : m_displays)
        LoadDisplayObject(display, nullptr);
    return true;
}

void CPicSwf::UnloadDisplays()
{
    // Only the content is unloaded. The displays stay listed, so UpdateSelf can load them again.
    for (StageDisplayObject* display : m_displays)
        display->unloadInstance();
}

void CPicSwf::UnloadDisplayObject()
{
    UnloadDisplays();
}

void CPicSwf::RemoveFromStage()
{
    UnloadDisplays();
    // The order matters: UnloadDisplays walks this list, so emptying it first would leave the
    // content loaded. The pointers are dropped here without deleting the displays.
    m_displays.clear();
    CleanUpInStagePlayerForDestructor();
}
