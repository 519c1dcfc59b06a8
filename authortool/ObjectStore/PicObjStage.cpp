// The life of an object's display objects on the live stage: drawn under a
// parent display object (made once per parent, taken again on the next
// drawing), cleared from a parent, and forgotten when the player goes; the
// selection shown on them; and what the live stage reads of an object (its
// key, kind, place in the tree, matrix, points, bounds, colour transform,
// blend mode, 3D matrix and the rest), as every object answers unless its
// class answers otherwise.
#include <algorithm>
#include <exception>
#include <vector>

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Utility/Colors.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

// Uses find and not the index operator, so that asking for an unknown parent adds no empty entry
// to the map.
StageDisplayObject* CPicObj::DisplayObjectUnder(int64_t parentId) const
{
    auto it = m_displayObjects.find(parentId);
    return it != m_displayObjects.end() ? it->second : nullptr;
}

void CPicObj::HoldStageDisplayUnder(int64_t parentId, StageDisplayObject* display)
{
    // A null display is ignored and so cannot clear an entry; ForgetStageDisplayUnder does that,
    // dropping the entry without destroying the display object.
    if (display)
        m_displayObjects[parentId] = display;
}

void CPicObj::ForgetStageDisplayUnder(int64_t parentId)
{
    m_displayObjects.erase(parentId);
}

// True when the display object listed under this parent is hidden for editing in place and now
// sits under another one. stageDraw then leaves it alone, because drawing would add it back under
// the listed parent.
bool CPicObj::StageDisplayHeldElsewhere(int64_t parentId) const
{
    StageDisplayObject* display = DisplayObjectUnder(parentId);
    return display && (display->Flags() & StageDisplayObject::kHiddenForInPlaceEdit) &&
           display->parent() != parentId;
}

StageDisplayObject* CPicObj::stageDraw(DrawContext* ctx)
{
    if (!ctx || !ctx->player || ctx->excluded == this || StageDisplayHeldElsewhere(ctx->parentKey))
        return nullptr;
    if (ctx->redrawnAlone == this) {
        // Drawn again on its own: only a display object it has is updated.
        StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
        // Only a change of the outline mode bit leads to an update; with equal bits the display
        // object is returned untouched. Its present own flag is handed back to SetDrawContext,
        // where stageDrawImpl would work it out from the context's highlight parent.
        if (display && (display->Flags() & StageDisplayObject::kOutlineMode) !=
                           (ctx->flags & StageDisplayObject::kOutlineMode)) {
            display->SetDrawContext(ctx, (display->Flags() & StageDisplayObject::kOwnFlag) != 0);
            UpdateDisplayObject(display, ctx);
        }
        return display;
    }
    StageDisplayObject* display = nullptr;
    try {
        display = stageDrawImpl(ctx, true);
    } catch (const std::exception&) {
        // The object stays off the stage; the rest of the drawing goes on.
        display = nullptr;
    }
    // Runs after a failed drawing as well, and once for each nested child, since children are
    // drawn through stageDraw too.
    ctx->player->FlushStageCache();
    return display;
}

// Finds or makes the display object under the context's parent, places it, gives it context, view
// and frame, loads or updates it, then draws the children into its content sprite. A display
// object that cannot be made ends the drawing before the children are reached.
StageDisplayObject* CPicObj::stageDrawImpl(DrawContext* ctx, bool withChildren)
{
    IStagePlayer* player = ctx->player;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    const bool made = display == nullptr;
    if (made) {
        display = CreateDisplayObject(ctx);
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
    }
    // The low three bits of the flags must be exactly 1 for this to become the active display
    // object, the one hit testing and selection updates work on: flags of 1 or 9 pass, 3 does not.
    if ((ctx->flags & 7) == 1)
        m_activeDisplay = display;
    // Done for a display object taken again as well, so that its place under the parent follows
    // the context's present child index.
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    // Whichever object this one's drawing names the highlight parent (a
    // shape inside it taking the highlight for its own parts), the objects
    // drawn after it see the one the drawing came with.
    CPicObj* const highlightParent = ctx->highlightParent;
    SetHighlightParent(ctx, display);
    // Dirty as the display object stood before this drawing's context.
    const bool load = made || DisplayObjectDirty(display, ctx);
    display->SetDrawContext(ctx, GetParent() && GetParent() == ctx->highlightParent);
    display->SetView(ctx->view);
    display->FrameNumber(ctx->frame);
    if (load)
        LoadDisplayObject(display, ctx);
    else
        UpdateDisplayObject(display, ctx);

    // A probe stops at the first thing drawn: the object's own path, else
    // the first child that draws something.
    const bool probe = (ctx->flags & kDrawProbe) != 0 && !ctx->drawsMask;
    if (withChildren && GetFirstChild()) {
        const int64_t content = display->contentSprite();
        // The children get a copy of the context, so their parent key, child index and highlight
        // parent do not reach the caller's. Only the probe's finding is carried back, below.
        DrawContext inner = *ctx;
        inner.parentKey = content;
        inner.parentDisplay = display;
        // A path of the object's own settles the probe before the loop starts, so no child is
        // drawn at all.
        if (probe)
            inner.found = !stageHasEmptyPath();
        // The children's places in the content sprite count from the
        // object's first entry, one per child: a child that draws nothing
        // this time (left out, or failed) still takes its place.
        long index = GetFirstEntryInContentSprite();
        for (CPicObj* child = GetFirstChild(); child && !(probe && inner.found); child = child->GetNext()) {
            inner.childIndex = index++;
            child->stageDraw(&inner);
        }
        if (probe)
            ctx->found = inner.found;
    } else if (probe && !ctx->found) {
        // Also reached when the caller asked for no children. An earlier finding stands and is
        // never turned back to false.
        ctx->found = !stageHasEmptyPath();
    }
    ctx->highlightParent = highlightParent;
    // Advances the place for a caller that passes the same context on to the next sibling; the
    // loop above sets the index itself for each child.
    ++ctx->childIndex;
    // Comes after SetView and FrameNumber, because the selection is worked out from the display
    // object's view and frame.
    PrepareSelectionFeedback(display);
    return display;
}

StageDisplayObject* CPicObj::CreateDisplayObject(DrawContext* ctx)
{
    return ctx && ctx->player ? ctx->player->GetMemoryManager().CreateStageDisplayObject(this) : nullptr;
}

// The answer for a plain object: only a changed outline mode calls for a full load, and other
// changes go through UpdateDisplayObject.
bool CPicObj::DisplayObjectDirty(StageDisplayObject* display, DrawContext* ctx)
{
    return display && display->OutlineModeChanged(ctx);
}

// An ordinary object is no highlight target and leaves the context's highlight parent as it came.
void CPicObj::SetHighlightParent(DrawContext*, StageDisplayObject* display)
{
    if (display)
        display->SetFlag(StageDisplayObject::kHighlightTarget, false);
}

// Takes down what the object shows under one parent, children first. The answer tells whether an
// entry existed, even one holding null, and ClearSymbolStage relies on it to decide whether to
// look further down.
bool CPicObj::ClearStage(int64_t parentId, IStagePlayer* player)
{
    auto it = m_displayObjects.find(parentId);
    if (it == m_displayObjects.end())
        return false;
    StageDisplayObject* display = it->second;
    // The entry and the active pointer go before any call on the player or the display object, so
    // nothing reached from those calls can find the display object through this object.
    m_displayObjects.erase(it);
    if (m_activeDisplay == display)
        m_activeDisplay = nullptr;
    if (!display)
        return true;
    if (!player)
        player = display->Player();
    // The children are listed under the content sprite's id, which has to be read while the
    // display object still exists.
    if (GetFirstChild() && player) {
        const int64_t content = display->contentSprite();
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            child->ClearStage(content, player);
    }
    // Detached from its parent before it is destroyed, since the player needs the atom of a living
    // display object.
    if (player)
        player->RemoveFromParent(display->Atom());
    display->Destroy();
    return true;
}

// Searches the subtree for objects shown directly under this parent. The search stops at an object
// that had an entry, because ClearStage has already cleared its children under their own content
// sprite.
void CPicObj::ClearSymbolStage(int64_t parentId, IStagePlayer* player)
{
    if (ClearStage(parentId, player))
        return;
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->ClearSymbolStage(parentId, player);
}

void CPicObj::ReleaseStagePlayerDisplayObjs(IStagePlayer* player)
{
    // The mapping is removed while the object still holds its id; an id of 0 or below counts as
    // having no mapping. The -1 set afterwards keeps a second release from removing it again.
    if (m_stagePlayerId > 0 && player)
        player->GetMemoryManager().RemoveStagePlayerIDMappingForPicObj(this);
    m_stagePlayerId = -1;
    // The player frees the display objects with its memory.
    m_displayObjects.clear();
    m_activeDisplay = nullptr;
    // The walk covers the whole subtree, whether or not this object had anything on the stage,
    // because each child keeps its own id and its own map.
    for (CPicObj* child = GetLastChild(); child; child = child->GetPrev())
        child->ReleaseStagePlayerDisplayObjs(player);
    // The exported bitmap's object lets go of its display objects too (they
    // went with the player's memory).
    if (m_effects)
        if (CPicBitmap* bitmap = m_effects->CurrentBitmapObject())
            bitmap->ReleaseStagePlayerDisplayObjs(player);
}

// Makes the display objects under the given parent the active ones without drawing anything. The
// walk follows the same keys as the drawing, each level looked up under the content sprite of the
// one above, and ends where an object has no display object.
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

// Marks the display objects of this object and of its ancestors up to the root with frame -1. A
// layer is passed over, but the climb goes on through it. StageInBetween and StageShowTabLabel
// read a negative frame as frame 0.
void CPicObj::DirtyDisplayObjectsForAdd()
{
    // A layer draws its frames afresh every time; its display objects keep
    // the frame they show, which its redraw draws again.
    if (!GetCPicLayerPtr())
        for (auto& [parent, display] : m_displayObjects)
            if (display)
                display->FrameNumber(-1);
    if (CPicObj* parent = GetParent())
        parent->DirtyDisplayObjectsForAdd();
}

// Queues the object's new transform with the document's player manager and, while
// sTransformUpdatesZuzorArod is set, also moves the given display objects at once. An object
// outside a document model does neither.
void CPicObj::QueueMovedOnStage(const std::vector<StageDisplayObject*>& displays,
                                const std::function<void(StageDisplayObject*)>& move)
{
    CDocumentModel* doc = OwnerModel();
    if (!doc)
        return;
    doc->GetStagePlayerManager().CacheUpdateTransform(this);
    if (sTransformUpdatesZuzorArod)
        for (StageDisplayObject* display : displays)
            move(display);
}

void CPicObj::RemoveStageDisplays()
{
    // The parents are listed first because ClearStage erases entries from m_displayObjects, which
    // would break a loop running over the map itself.
    std::vector<std::pair<int64_t, IStagePlayer*>> shown;
    for (const auto& [parent, display] : m_displayObjects)
        shown.emplace_back(parent, display ? display->Player() : nullptr);
    for (const auto& [parent, player] : shown)
        ClearStage(parent, player);
}

// ---------------------------------------------------------------------------
// Selection feedback and transforms

namespace {

// Null for null and for objects that are not shapes; the kind is tested first, so the static cast
// holds.
CPicShape* StageShapeOf(CPicObj* object)
{
    return object && object->IsPicShape() ? static_cast<CPicShape*>(object) : nullptr;
}

} // namespace

// The placing step alone, for objects that draw no children through it: it sets neither view nor
// frame and loads nothing. The made flag tells the caller which comes next, as PlaceLoadedDisplay
// loads a new display object and updates one taken again.
StageDisplayObject* CPicObj::PlaceOwnDisplay(DrawContext* ctx, bool mayHighlight,
                                             const std::function<StageDisplayObject*()>& make, bool* made)
{
    *made = false;
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    if (!display) {
        display = make();
        // Without a display object no entry is kept and the child index stands, so the next
        // sibling takes this place.
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
        *made = true;
    }
    if ((ctx->flags & 7) == 1)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;
    display->SetDrawContext(ctx, mayHighlight && GetParent() && GetParent() == ctx->highlightParent);
    return display;
}

// Shows or hides the selection on one display object and answers whether it is shown. It needs a
// player and a view that let selections be seen, a selected object that is no floater, and a
// selectable display object. If one of these fails, the selection sprite is hidden, so calling
// this after a deselection clears the old outline.
bool CPicObj::PrepareSelectionFeedback(StageDisplayObject* display)
{
    if (!display)
        return false;
    IStagePlayer* player = display->Player();
    CStagePlayerView* view = display->View();
    if (player && view && !player->ViewHidesEdges(view) && !player->SuppressesSelectionFeedback() &&
        IsSelected() && !IsFloater() && player->DrawsSelections() && display->IsSelectable()) {
        SRECT rect;
        bool flag = false;
        // The bounds are taken for the frame this display object shows, which may differ between
        // parents.
        GetSelectionBounds(display->FrameNumber(), rect, flag);
        display->Select(true, stageOutlineColor(), &rect, flag);
        // The transform tools draw their own handles and transformation
        // point over the selection: a centre drawn under another tool
        // would stay behind at the old point.
        if (!player->ViewInTransformMode(view))
            DrawSelectionDecorators(display, rect);
        else
            display->ClearCenterOfRotation();
        return true;
    }
    display->ShowSelectionSprite(false);
    return false;
}

// Only the active display object is refreshed; those under other parents keep what they show until
// they are drawn or moved.
void CPicObj::UpdateSelectionForHideEdgesAndDisplayBezierCurveHandles()
{
    if (IsSelected() && m_activeDisplay)
        PrepareSelectionFeedback(m_activeDisplay);
}

// Pushes the object's present matrix to its display objects under every parent, refreshes the
// selection there, and goes on to the children, each of which reads its own matrix.
void CPicObj::UpdateDisplayMatrix(bool prepare)
{
    MATRIX m;
    MatrixIdentity(&m);
    GetMatrix(&m);
    for (const auto& [parent, display] : m_displayObjects) {
        if (!display)
            continue;
        display->Transform(m);
        PrepareSelectionFeedback(display);
    }
    // Tab labels stand at the object's bounds: they move with it.
    stageUpdateTabOrderModeImpl();
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        // A shape is called through its own type, so the call is looked up in CPicShape first.
        if (CPicShape* shape = StageShapeOf(child))
            shape->UpdateDisplayMatrix(prepare);
        else
            child->UpdateDisplayMatrix(prepare);
    }
}

// Shows the given matrix on every display object without writing it to the object or passing it to
// the children. Only mode 0 redraws the selection, and only on the active display object.
void CPicObj::UpdateDisplayTransform(MATRIX* m, int mode)
{
    if (!m)
        return;
    for (const auto& [parent, display] : m_displayObjects)
        if (display)
            display->Transform(*m);
    if (mode == 0 && m_activeDisplay)
        PrepareSelectionFeedback(m_activeDisplay);
}

// The 3D form works on the active display object alone. A null player is replaced by the display
// object's own, and without either nothing happens.
void CPicObj::UpdateDisplayTransform(const double elements[16], IStagePlayer* player)
{
    StageDisplayObject* display = m_activeDisplay;
    if (!display || !elements)
        return;
    if (!player)
        player = display->Player();
    if (!player)
        return;
    player->Apply3DTransform(display->Atom(), elements);
    PrepareSelectionFeedback(display);
}

// A kind other than 0 hides the selection sprite for the drag; kind 0 does not bring it back here.
// The list of shapes is only passed down, and nothing is added to it at this level.
void CPicObj::SetInTransformDrag(int kind, std::list<CPicShape*>& shapes)
{
    if (kind != 0 && m_activeDisplay)
        m_activeDisplay->ShowSelectionSprite(false);
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->SetInTransformDrag(kind, shapes);
}

void CPicObj::RecordSelf(IStagePlayer* player)
{
    // The previous sibling gives the place in the order; it is null for a first child.
    if (player)
        player->AddChild(GetParent(), this, GetPrev());
}

void CPicObj::ForceRender(IStagePlayer* player)
{
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->ForceRender(player);
}

void CPicObj::UpdateSymbolBitmapObject()
{
    // Only an object that is exported as a bitmap and belongs to a document has a bitmap to mark
    // as out of date.
    if (m_effects && m_effects->ExportsAsBitmap() && OwnerModel())
        m_effects->SetBitmapObjectDirty(true);
}

// Tests against the active display object only, so an object that has none is never hit. The point
// is first adjusted for editing in place, which needs both a view and a player; without them it is
// used as given.
bool CPicObj::stageHitTest(const SPOINT& point)
{
    StageDisplayObject* display = m_activeDisplay;
    if (!display)
        return false;
    SPOINT p = point;
    if (display->View())
        if (IStagePlayer* player = display->Player())
            p = player->AdjustPointForInPlaceEditMatrix(display->View(), point);
    return display->HitTest(p);
}

// Refreshes this object's tab label, then those below it. The list is handed on unread at this
// level.
void CPicObj::stageUpdateTabOrderMode(std::vector<CPicObj*>& seen)
{
    stageUpdateTabOrderModeImpl();
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        child->stageUpdateTabOrderMode(seen);
}

// ---------------------------------------------------------------------------
// What the live stage reads

namespace {

// Divides the object's coordinates into the pixels given for points: 50 becomes 2.5. The division
// is in floating point, so parts of a pixel are kept.
constexpr double kStageTwipsPerPixel = 20.0;

// Restores the live-stage notification of Invalidate when a scope ends.
class StageInvalidationOff
{
public:
    // Keeps the earlier value and does not assume it was true, so that scopes may nest: an inner
    // one ending leaves the notification off for the outer one.
    StageInvalidationOff() : m_saved(CPicObj::sInvalidateUpdatesZuzorArod)
    {
        CPicObj::sInvalidateUpdatesZuzorArod = false;
    }
    ~StageInvalidationOff() { CPicObj::sInvalidateUpdatesZuzorArod = m_saved; }
    StageInvalidationOff(const StageInvalidationOff&) = delete;
    StageInvalidationOff& operator=(const StageInvalidationOff&) = delete;

private:
    bool m_saved;
};

} // namespace

// The values go out as the object stores them; nothing is converted to pixels here, unlike the
// point methods below.
void CPicObj::stageObjMatrix(long& a, long& b, long& c, long& d, long& tx, long& ty)
{
    MATRIX m;
    MatrixIdentity(&m);
    GetMatrix(&m);
    a = m.a;
    b = m.b;
    c = m.c;
    d = m.d;
    tx = m.tx;
    ty = m.ty;
}

bool CPicObj::stageCenterPoint(double& x, double& y)
{
    if (Has3DInside(true, false))
        return false;
    if (!HasCenter()) {
        // Setting a missing centre is a side effect of a mere read, so the live stage is not told
        // of it. The block ends the silence as soon as the centre is reset.
        StageInvalidationOff quiet;
        ResetCenter();
    }
    if (!HasCenter())
        return false;
    SPOINT p{0, 0};
    GetXformCenter(&p);
    x = p.x / kStageTwipsPerPixel;
    y = p.y / kStageTwipsPerPixel;
    return true;
}

// The low bits of mode choose the bounds: 1 raw, else 4 with effects, else 16 the shape's, else
// the ordinary ones. Bit 2 takes in the centres and bit 8 applies the tween. Mode 5 thus gives raw
// bounds, as 1 is tested first, and mode 10 gives ordinary bounds with centres, moved by the
// tween. The figures are not divided into pixels.
bool CPicObj::stageBounds(int mode, int first, int last, long& x, long& y, long& width, long& height)
{
    CPicBounds bounds;
    bounds.m_includeCenters = (mode & 2) != 0;
    bounds.m_windowFirst = first;
    bounds.m_windowLast = last;
    if (mode & 1) {
        GetRawBounds(&bounds);
        if (IsLivePreview() && !RectIsEmpty(&bounds.m_rect)) {
            // A live preview movie is shown at its raw size scaled as the
            // object's matrix scales it, from the same top-left corner.
            MATRIX m;
            MatrixIdentity(&m);
            GetMatrix(&m);
            SPOINT scale{fixed1, fixed1};
            MatrixDecompose(&m, &scale, nullptr);
            MATRIX scaling;
            MatrixIdentity(&scaling);
            MatrixScale(&scaling, scale.x, scale.y);
            SRECT sized;
            // Transforming the rectangle scales its corner as well, so only the new sizes are
            // used. Raw bounds from 10 to 110 across, scaled by 2, become 20 to 220; the width of
            // 200 is then laid from the old corner, giving 10 to 210.
            MatrixTransformRect(&scaling, &bounds.m_rect, &sized);
            const SRECT corner = bounds.m_rect;
            bounds.m_rect = SRECT{corner.xmin, corner.xmin + (sized.xmax - sized.xmin), corner.ymin,
                                  corner.ymin + (sized.ymax - sized.ymin)};
        }
    } else if (mode & 4) {
        GetEffectBounds(&bounds, nullptr);
    } else if (mode & 16) {
        // Centres are taken in here even when bit 2 of the mode is clear.
        bounds.m_includeCenters = true;
        GetShapeBounds(&bounds);
    } else {
        GetBounds(&bounds, false, true);
    }
    SRECT r = bounds.m_rect;
    MATRIX between;
    // The matrix is filled only by the last call in the test, so it may be used only inside the
    // block. Empty bounds are left out and reach the zero answer below.
    if ((mode & 8) && !RectIsEmpty(&r) && IsTweenable() && GetAnimationXFormMatrix(&between, 0, true, false)) {
        SRECT mapped;
        MatrixTransformRect(&between, &r, &mapped);
        r = mapped;
    }
    // Empty bounds are a valid answer of four zeros, so the caller never sees the coordinates an
    // empty rectangle holds.
    if (RectIsEmpty(&r)) {
        x = y = width = height = 0;
        return true;
    }
    x = r.xmin;
    y = r.ymin;
    width = static_cast<long>(r.xmax) - r.xmin;
    height = static_cast<long>(r.ymax) - r.ymin;
    return true;
}

// When the object has no registration point to give, the answer is false and x and y are left
// unwritten.
bool CPicObj::stageRegistrationPoint(double& x, double& y)
{
    SPOINT p{0, 0};
    if (!GetRegistrationPt(&p, true))
        return false;
    x = p.x / kStageTwipsPerPixel;
    y = p.y / kStageTwipsPerPixel;
    return true;
}

bool CPicObj::stageIsVisible(bool)
{
    // An object without an effect record counts as visible; the argument plays no part in this
    // answer.
    return m_effects ? m_effects->GetVisible() : true;
}

// Unless the default colour is asked for, the nearest layer above puts its colour into the shared
// static before GetHiliteColor runs; layers further up are not looked at.
uint32_t CPicObj::stageOutlineColor() const
{
    if (!CDrawSelectionBits::s_UseDefaultHiliteColor) {
        for (const CPicObj* p = GetParent(); p; p = p->GetParent()) {
            if (const CPicLayer* layer = dynamic_cast<const CPicLayer*>(p)) {
                CDrawSelectionBits::s_currentLayerColor.all = layer->GetLayerColor();
                break;
            }
        }
    }
    return GetHiliteColor();
}

void CPicObj::stageColorXForm(int& flags, short& redMultiplier, short& greenMultiplier, short& blueMultiplier,
                              short& alphaMultiplier, short& redOffset, short& greenOffset, short& blueOffset,
                              short& alphaOffset)
{
    if (m_effects && m_effects->GetColorEffect().flags != 0) {
        m_effects->stageColorXFormImpl(flags, redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier,
                                       redOffset, greenOffset, blueOffset, alphaOffset);
        return;
    }
    // Without a colour effect all outputs are still written: multipliers of 256 and offsets of 0,
    // with flags of 0 to say that no effect is set.
    flags = 0;
    redMultiplier = greenMultiplier = blueMultiplier = alphaMultiplier = 256;
    redOffset = greenOffset = blueOffset = alphaOffset = 0;
}

int CPicObj::stageBlendMode()
{
    return m_effects ? m_effects->GetBlendMode() : 0;
}

bool CPicObj::stage3DMatrix(double* out, long count)
{
    // Needs a 3D record and room for exactly 16 values; otherwise the output is left untouched.
    return out && m_threeD && count == 16 && m_threeD->stage3DMatrixImpl(out, static_cast<int>(count));
}

// Answers for the active handle or for handle 4. Both arrays need room for four values, and they
// are written only once the 3D record has given all four points.
bool CPicObj::stage3DTranslationHandlePoints(double* xs, double* ys, long handle, long active)
{
    if (!xs || !ys || !m_threeD || (handle != active && handle != 4))
        return false;
    SPOINT points[4];
    if (m_threeD->Get3DTranslationAxisPts(points) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        xs[i] = points[i].x / kStageTwipsPerPixel;
        ys[i] = points[i].y / kStageTwipsPerPixel;
    }
    return true;
}

bool CPicObj::stageCacheAsBitmap() const
{
    return m_effects && m_effects->GetCacheAsBitmap();
}

// A matte colour is given only for an object cached as a bitmap without the 32-bit flag; in all
// other cases the answer is 0.
uint32_t CPicObj::stageOpaqueBackground()
{
    if (!m_effects || !m_effects->GetCacheAsBitmap() || m_effects->Get32BitsFlag())
        return 0;
    return m_effects->GetMatteColor().all;
}

// The tween record for the frame this display object shows, or null. Only the key object of the
// keyframe that is its direct parent has one; other objects in the same keyframe get null.
CBetweenInfo* CPicObj::StageInBetween(StageDisplayObject* display)
{
    CPicFrame* frame = GetParent() ? GetParent()->GetCPicFramePtr() : nullptr;
    if (!display || !frame || frame->GetKeyObject() != this)
        return nullptr;
    CBetweenInfo* record = nullptr;
    // A negative frame, such as the -1 left by DirtyDisplayObjectsForAdd, is read as the
    // keyframe's first.
    const int local = static_cast<int>(std::max(0L, display->FrameNumber()));
    return frame->InBetween(local, record) ? record : nullptr;
}

// Index 0 passes on an empty rectangle. Any other index places the label at the object's bounds in
// the frame shown, moved by the tween record when there is one.
void CPicObj::StageShowTabLabel(StageDisplayObject* display, int index, const CBetweenInfo* between)
{
    if (!display)
        return;
    SRECT label;
    RectSetEmpty(&label);
    if (index != 0) {
        CPicBounds bounds;
        // Both ends of the window are the same frame, so the bounds cover just what is on the
        // stage now and not the whole span.
        bounds.m_windowFirst = bounds.m_windowLast = static_cast<int32_t>(std::max(0L, display->FrameNumber()));
        GetBounds(&bounds);
        label = bounds.m_rect;
        if (between && !RectIsEmpty(&label))
            MatrixTransformRect(&between->m_matrix, &label, &label);
    }
    display->TabOrder(index, label);
}
