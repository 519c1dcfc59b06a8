// A keyframe on the live stage: its span drawn at the frame the layer asks
// for, the drawing of an earlier frame kept while it shows the same. A shape
// tween's later frames are one display shape that draws the tween at the
// frame; a classic tween, a motion span and a pose draw their content with
// the in-between state; a motion span's path is shown by a shape of its own,
// the last child of the keyframe's display object, which builds the path's
// edges when the player asks.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/QXScripting.h"

namespace {

constexpr uint32_t kForceRedraw = 0x40;
constexpr uint32_t kDrawsSelection = 0x1;
constexpr uint32_t kHighlightChildren = 0x20;
constexpr uint32_t kPoseOrTween = 0x400;
// Display-shape words: drawn as outlines; hidden for the drawing; the
// shape is drawn flattened with its children; the shape shows the motion
// path.
constexpr long kShapeOutline = static_cast<long>(0x80000000u);
constexpr long kShapeClearOutline = 0x46000000L;
constexpr long kShapeClearFilled = static_cast<long>(0xC6000000u);
constexpr long kShapeFlattened = 0x800000L;
constexpr long kShapeShowsPath = 0x400000L;
// The path's shape is built in colours of its own (the path's line, the
// layer's markers), never as white outlines: with the view or the layer in
// outlines it is painted under the colours before the outline colour.
constexpr long kPathShapeFlags = kShapeShowsPath | long{kQXBuildOwnOutlineColours};
// The path shape's bounds of no width or height are widened by this on
// each side, so the player has an area to draw the stroke in.
constexpr SCOORD kFlatPathMargin = 10;
// Mode bits of BuildEdges: outlines, the motion path, the frame asked for.
constexpr uint32_t kBuildOutline = 0x80000000u;
constexpr uint32_t kBuildMotionPath = 0x400000u;
constexpr uint32_t kBuildFrameMask = 0xFFFFu;
constexpr uint32_t kBuildChildren = 0x800000u;

constexpr int kSymbolTypeAlwaysUpdated = 5;

bool AlwaysShowMotionPaths()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Always Show Motion Paths", 0) != 0;
}

bool OnCurrentLayer(CPicFrame* frame)
{
    CPicLayer* layer = frame->Layer();
    if (!layer)
        return false;
    CPicPage* page = dynamic_cast<CPicPage*>(layer->GetParent());
    return layer->IsCurrent() || (page && page->GetCurrentLayer() == layer);
}

// Whether the view shows the span's page on a level dimmed around an edit
// in place: the renderer draws no motion paths there.
bool OnDimmedLevel(CPicFrame* frame, StageDisplayObject* d)
{
    IStagePlayer* player = d ? d->Player() : nullptr;
    CPicLayer* layer = frame->Layer();
    return player && layer && player->DimsTimeline(d->View(), layer->GetParent());
}

// The path shape's bounds as its display shape shows them.
SRECT PathBounds(CMotionPathShape* path)
{
    if (!path->boundsValid)
        path->CalculateCurrentBounds();
    SRECT b = path->strokeBounds;
    if (RectIsEmpty(&b))
        return b;
    if (b.xmax == b.xmin) {
        b.xmin -= kFlatPathMargin;
        b.xmax += kFlatPathMargin;
    }
    if (b.ymax == b.ymin) {
        b.ymin -= kFlatPathMargin;
        b.ymax += kFlatPathMargin;
    }
    return b;
}

// One frame marker of a motion path as the view draws it: a diamond of
// `half` device pixels about the marker's whole device pixel, filled and
// edged with a hairline in the layer's colour; built in the shape's own
// space, where `toDevice` places it.
void AddFrameMarker(SHAPE* shape, const MATRIX& toDevice, const MATRIX& fromDevice, SPOINT at, int half,
                    uint16_t line, uint16_t fill)
{
    SPOINT device;
    MatrixTransformPoint(&toDevice, &at, &device);
    const SPOINT corners[5] = {{device.x - half, device.y},
                               {device.x, device.y - half},
                               {device.x + half, device.y},
                               {device.x, device.y + half},
                               {device.x - half, device.y}};
    PATH path;
    PathInit(&path);
    for (const SPOINT& corner : corners)
        PathAddPoint(&path, &corner, 0, 0, 5);
    PathTransform(&path, &fromDevice);
    ShapeAddPath(shape, &path, line, 0, fill);
    PathFree(&path);
}

// The span's bounds at one timeline frame.
SRECT BoundsAt(CPicFrame* frame, int timelineFrame)
{
    CPicBounds bounds;
    bounds.m_windowFirst = timelineFrame;
    bounds.m_windowLast = timelineFrame;
    frame->GetBounds(&bounds);
    return bounds.m_rect;
}

} // namespace

namespace {

// The rich text containers among the objects drawn under `key` (on the
// frame, inside its groups) name the frame `ctx` shows: a static span's
// one drawing serves all its frames and is not drawn again for each.
void NameFrameShown(CPicObj* parent, int64_t key, const DrawContext& ctx, int depth)
{
    if (depth > 64)
        return;
    for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
        StageDisplayObject* d = child->DisplayObjectUnder(key);
        if (!d)
            continue;
        if (child->IsPicVeldsparText()) {
            d->SymbolFrameNumber(static_cast<CPicVeldsparText*>(child)->stageSymbolFrame(&ctx));
        } else if (child->GetFirstChild()) {
            // A shape's children lie under its display object, others'
            // under its content.
            NameFrameShown(child, d->Atom(), ctx, depth + 1);
            NameFrameShown(child, d->contentSprite(), ctx, depth + 1);
        }
    }
}

} // namespace

StageDisplayObject* CPicFrame::stageDraw(DrawContext* ctx)
{
    if (!ctx || !ctx->player || ctx->excluded == this)
        return nullptr;
    const int start = FrameNum();
    StageDisplayObject* had = DisplayObjectUnder(ctx->parentKey);
    if (had && !(ctx->flags & kForceRedraw) && had->FrameNumber() >= 0 &&
        FrameEqual(start + static_cast<int>(had->FrameNumber()), ctx->frame) && !had->OutlineModeChanged(ctx)) {
        // The frame sprite may have been emptied for another keyframe since.
        ctx->player->AddChildToParentAt(had->Atom(), ctx->parentKey, ctx->childIndex);
        ++ctx->childIndex;
        if (ctx->timeline && GetFirstChild()) {
            DrawContext shown = *ctx;
            shown.frame = std::max(0, ctx->frame - start);
            NameFrameShown(this, had->Atom(), shown, 0);
        }
        return had;
    }
    const int32_t frame = ctx->frame;
    const int32_t local = std::max(0, frame - start);
    ctx->frame = local;
    StageDisplayObject* d = nullptr;
    switch (GetSpanType()) {
    case kShapeTween:
        d = stageDrawMorph(ctx, had);
        break;
    case kPose:
        d = stageDrawIK(ctx, had);
        break;
    case kClassicTween:
    case kMotionSpan:
        d = stageDrawMotion(ctx, had);
        break;
    default:
        d = CPicShape::stageDraw(ctx);
        break;
    }
    ctx->frame = frame;
    if (d) {
        d->SetDrawContext(ctx, (d->Flags() & StageDisplayObject::kOwnFlag) != 0);
        d->FrameNumber(local);
    }
    return d;
}

void CPicFrame::stageUpdateTabOrderMode(std::vector<CPicObj*>& seen)
{
    if (std::find(seen.begin(), seen.end(), this) != seen.end())
        return;
    seen.push_back(this);
    CPicObj::stageUpdateTabOrderMode(seen);
}

StageDisplayObject* CPicFrame::stageDrawMorph(DrawContext* ctx, StageDisplayObject* d)
{
    IStagePlayer* player = ctx->player;
    const int local = ctx->frame;
    if (local == 0) {
        d = CPicShape::stageDraw(ctx);
        if (d)
            d->Shape().DrawFrame(0);
    } else {
        if (!d) {
            d = CreateDisplayObject(ctx);
            if (!d)
                return nullptr;
            m_displayObjects[ctx->parentKey] = d;
        }
        if (!m_activeDisplay || (ctx->flags & 7) == kDrawActiveView)
            m_activeDisplay = d;
        d->SetDrawContext(ctx, (d->Flags() & StageDisplayObject::kOwnFlag) != 0);
        d->SetView(ctx->view);
        player->AddChildToParentAt(d->Atom(), ctx->parentKey, ctx->childIndex);
        ++ctx->childIndex;
        DisplayShape shape = d->Shape();
        shape.DrawFrame(local);
        const bool outline = d->IsOutlineMode();
        long set = outline ? kShapeOutline : 0;
        long clear = outline ? kShapeClearOutline : kShapeClearFilled;
        if ((ctx->flags & 6) == 2 && GetNonShapeChildCount() == 0)
            set |= kShapeFlattened;
        else
            clear |= kShapeFlattened;
        shape.SetFlagsAndBounds(set, clear, BoundsAt(this, FrameNum() + local), false, static_cast<long>(d->Atom()));
        // The tween is drawn by the shape alone: the keyframe's objects go.
        d->RemoveChildrenFromContentSprite();
        d->ShowSelectionSprite(false);
    }
    if (d) {
        player->ClearTransform(d->Atom());
        player->ClearColorTransform(d->Atom());
        player->ClearFilters(d->Atom());
    }
    return d;
}

StageDisplayObject* CPicFrame::stageDrawIK(DrawContext* ctx, StageDisplayObject* d)
{
    const uint32_t flags = ctx->flags;
    ctx->flags |= kPoseOrTween;
    if (ctx->frame == 0) {
        d = CPicShape::stageDraw(ctx);
    } else {
        ctx->flags = (flags & ~kDrawPass) | kPoseOrTween;
        try {
            d = StageDrawImpl(ctx, false);
        } catch (const std::exception&) {
            d = nullptr;
        }
        if (d) {
            // The pose's bones are shown inside the frame's display object,
            // which may take the highlight for them; the objects drawn after
            // the frame see the highlight parent the drawing came with.
            const int64_t parent = ctx->parentKey;
            const long index = ctx->childIndex;
            CPicObj* const highlightParent = ctx->highlightParent;
            ctx->parentKey = d->contentSprite();
            ctx->childIndex = 0;
            SetHighlightParent(ctx, d);
            ctx->parentKey = parent;
            ctx->childIndex = index;
            ctx->highlightParent = highlightParent;
        }
    }
    ctx->flags = flags;
    return d;
}

StageDisplayObject* CPicFrame::stageDrawMotion(DrawContext* ctx, StageDisplayObject* d)
{
    const uint32_t flags = ctx->flags;
    const int local = ctx->frame;
    const bool withMotion = GetSpanType() == kMotionSpan && IsMotionObject(true);
    ctx->flags |= kPoseOrTween;
    if (local > 0) {
        CalcBetween();
        ctx->flags &= ~kDrawPass;
        if (!withMotion)
            ctx->flags &= ~kHighlightChildren;
    }
    try {
        d = StageDrawImpl(ctx, true);
    } catch (const std::exception&) {
        d = nullptr;
    }
    ctx->flags = flags;
    if (!d)
        return nullptr;
    if (GetSpanType() == kClassicTween && local > 0) {
        d->FrameNumber(local);
        ShowKeyObjectAlone(d, ctx->player);
        ApplyBetweenToKeyObject(d, ctx->player);
    }
    if (withMotion) {
        // The frame shown is set first: the keyframe's shape leaves out its
        // drawing at an in-between alone; the path's shape lies over all.
        d->FrameNumber(local);
        ShowKeyObjectAlone(d, ctx->player);
        UpdateMotionPathFromMotionObject(false, false, 1);
        ShowMotionPath(d, GetMotionPathShape(), MotionPathShownIn(d, flags));
    }
    return d;
}

void CPicFrame::ApplyBetweenToKeyObject(StageDisplayObject* d, IStagePlayer* player)
{
    const long local = d->FrameNumber();
    CBetweenInfo* record = local > 0 ? GetBetweenInfo(static_cast<unsigned>(local), 0) : nullptr;
    CPicObj* key = GetKeyObject();
    if (!record || !key || !player)
        return;
    StageDisplayObject* shown = key->DisplayObjectUnder(d->Atom());
    if (!shown)
        shown = key->DisplayObjectUnder(d->contentSprite());
    if (!shown)
        return;
    if (!d->IsOutlineMode()) {
        player->ApplyColorTransform(shown->Atom(), record->m_colorTransform);
        if (const CObList* filters = record->GetFilters())
            player->ApplyFilters(shown->Atom(), filters);
        else
            player->ClearFilters(shown->Atom());
    }
    // A key object placed in 3D keeps its 3D placement, the in-between's
    // matrix after it in the parent's space; it is projected where it is
    // shown (a flat matrix alone would show it unturned).
    if (key->HasMatrix3D() && !key->IsMatrix3DIdentity()) {
        Matrix3D placed;
        key->GetAdjustedMatrix3D(&placed, true);
        ThenInBetween(placed, record->m_matrix);
        shown->Transform(placed);
        return;
    }
    // The key's matrix followed by the in-between's, drawn in those two
    // steps as the renderer draws them.
    MATRIX m;
    key->GetMatrix(&m);
    shown->Transform(m, record->m_matrix);
}

bool CPicFrame::ShowsKeyObjectAlone(const StageDisplayObject* d)
{
    const long local = d ? d->FrameNumber() : 0;
    CBetweenInfo* record = nullptr;
    const int type = GetSpanType();
    return (type == kClassicTween || type == kMotionSpan) && local > 0 && InBetween(static_cast<int>(local), record);
}

void CPicFrame::ShowKeyObjectAlone(StageDisplayObject* d, IStagePlayer* player)
{
    if (!player || !ShowsKeyObjectAlone(d))
        return;
    const long local = d->FrameNumber();
    CPicObj* key = local < m_betweenCount ? GetKeyObject() : nullptr;
    // A motion tween span's path has a shape of its own; the keyframe's
    // edges leave out the keyframe's drawing.
    if (GetSpanType() != kMotionSpan) {
        SRECT none;
        RectSetEmpty(&none);
        d->Shape().SetFlagsAndBounds(0, 0, none, false, 0);
    }
    const int64_t inside[2] = {d->Atom(), d->contentSprite()};
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        if (child == key)
            continue;
        for (const int64_t parent : inside)
            if (StageDisplayObject* shown = parent ? child->DisplayObjectUnder(parent) : nullptr)
                player->RemoveFromParent(shown->Atom());
    }
}

bool CPicFrame::UpdateSelf(IStagePlayer* player)
{
    const bool base = CPicShape::UpdateSelf(player);
    switch (GetSpanType()) {
    case kClassicTween:
        CalcMotionBetween();
        for (const auto& [parent, d] : m_displayObjects)
            if (d && d->FrameNumber() > 0) {
                ShowKeyObjectAlone(d, player);
                ApplyBetweenToKeyObject(d, player);
            }
        break;
    case kMotionSpan:
        for (const auto& [parent, d] : m_displayObjects)
            if (d && d->FrameNumber() > 0)
                ShowKeyObjectAlone(d, player);
        ShowMotionPathOnStage();
        break;
    case kShapeTween:
        for (const auto& [parent, d] : m_displayObjects)
            if (d && d->FrameNumber() > 0)
                d->Shape().SetBounds(BoundsAt(this, FrameNum() + static_cast<int>(d->FrameNumber())));
        break;
    default:
        break;
    }
    CDocumentPage* page = OwnerPage();
    return base || (page && page->GetSymbolType() == kSymbolTypeAlwaysUpdated);
}

bool CPicFrame::MotionPathShownIn(StageDisplayObject* d, uint32_t flags)
{
    return (AlwaysShowMotionPaths() || OnCurrentLayer(this)) && (flags & kDrawsSelection) && !OnDimmedLevel(this, d);
}

std::int64_t CPicFrame::MotionPathShapeOn(const StageDisplayObject* d) const
{
    auto it = m_pathShapes.find(const_cast<StageDisplayObject*>(d));
    return it != m_pathShapes.end() ? it->second : 0;
}

namespace {

// Whether `shape` is still a child of `parent`.
bool ChildOf(IStagePlayer* player, std::int64_t shape, std::int64_t parent)
{
    DisplayObject holder(player, parent);
    const long count = player->ChildCount(parent);
    for (long i = 0; i < count; ++i)
        if (holder.getChildAt(i) == shape)
            return true;
    return false;
}

} // namespace

void CPicFrame::DropMotionPathShape(StageDisplayObject* d)
{
    auto it = m_pathShapes.find(d);
    if (it == m_pathShapes.end())
        return;
    const std::int64_t shape = it->second;
    m_pathShapes.erase(it);
    IStagePlayer* player = d->Player();
    // Elsewhere, the shape went with a removed view's objects and may serve
    // another object now: it is no longer the frame's to free.
    if (!player || !ChildOf(player, shape, d->Atom()))
        return;
    player->RemoveFromParent(shape);
    player->GetMemoryManager().FreeExternalShape(shape);
}

void CPicFrame::ShowMotionPath(StageDisplayObject* d, CMotionPathShape* path, bool shown)
{
    IStagePlayer* player = d->Player();
    SRECT none;
    RectSetEmpty(&none);
    // The keyframe's own shape draws its drawing alone, under the children.
    d->Shape().SetFlagsAndBounds(0, kShapeShowsPath, none, false, static_cast<long>(d->Atom()));
    if (!shown || !path || !player) {
        DropMotionPathShape(d);
        return;
    }
    std::int64_t shape = MotionPathShapeOn(d);
    if (shape && !ChildOf(player, shape, d->Atom())) {
        DropMotionPathShape(d);
        shape = 0;
    }
    if (!shape) {
        shape = player->GetMemoryManager().CreateExternalShape(this);
        if (!shape)
            return;
        m_pathShapes[d] = shape;
    }
    // Added again as the last child, over the children added since.
    player->AddChildToParentAt(shape, d->Atom(), player->ChildCount(d->Atom()));
    DisplayShape(player, shape).SetFlagsAndBounds(kPathShapeFlags, 0, PathBounds(path), false,
                                                  static_cast<long>(d->Atom()));
}

void CPicFrame::ForgetStageDisplays()
{
    // The player frees its shapes with its memory.
    m_pathShapes.clear();
    CPicShape::ForgetStageDisplays();
}

void CPicFrame::ForgetStageDisplay(StageDisplayObject* d)
{
    DropMotionPathShape(d);
    CPicShape::ForgetStageDisplay(d);
}

void CPicFrame::ShowMotionPathOnStage()
{
    if (GetSpanType() != kMotionSpan)
        return;
    UpdateMotionPathFromMotionObject(false, false, 1);
    CMotionPathShape* path = GetMotionPathShape();
    const bool shown = AlwaysShowMotionPaths() || OnCurrentLayer(this);
    for (const auto& [parent, d] : m_displayObjects)
        if (d && (d->Flags() & StageDisplayObject::kRedrawPass))
            ShowMotionPath(d, path, shown && !OnDimmedLevel(this, d));
}

bool CPicFrame::BuildMotionPathMarkers(IStagePlayer* player)
{
    MATRIX toDevice, fromDevice;
    double pixelScale = 1;
    if (!player || !player->BuildingShapeToDevice(toDevice, pixelScale) || !MatrixInvert(&toDevice, &fromDevice))
        return false;
    // Every frame up to 100 frames, otherwise about twenty and the last one;
    // none while a path drag of the subselection tool runs, and no position
    // key's marker while its path is selected for the pen or subselection.
    const int frames = static_cast<int>(GetTotalMotionObjectFrames());
    kestoprocore::toolmanager::ToolManagerHandler* tools = kestoprocore::toolmanager::GetMasterToolManagerHandler();
    const bool subselectActive = tools && tools->TheBezierSelectToolIsActive();
    const bool subselectDrag = subselectActive && tools->TheBezierSelectToolIsInsideDrag();
    const bool gestureDrag = tools && tools->TheGestureIsActive() && tools->TheGestureIsInsideDrag();
    const bool penActive = tools && tools->TheBezierPenToolIsActive();
    CMotionPathShape* path = GetMotionPathShape();
    const bool pathSelected = path && path->IsSelected();
    if (frames <= 0 || (subselectDrag && gestureDrag))
        return false;
    CPicLayer* layer = Layer();
    const uint32_t colour = layer ? (layer->GetLayerColor() | 0xFF000000u) : 0xFF000000u;
    // The markers are built afresh at every draw and handed to the player
    // alone: no walk of the document reads them, so building them leaves the
    // change clock as it stands.
    SHAPE markers;
    ShapeInit(&markers, nullptr);
    markers.flags |= SHAPE::shapeScratch;
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = colour;
    SHAPE_LINE edge;
    ShapeEmptyLine(&edge);
    edge.thickness = 20;
    edge.scaleType = 3;
    edge.fill = fill;
    const uint16_t f = ShapeFindFill(&markers, &fill);
    const uint16_t l = ShapeFindLine(&markers, &edge);
    const int step = frames < 101 ? 1 : frames / 20;
    for (int t = 0; t < frames;) {
        const CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(t), 0);
        if (record && !record->m_invalid) {
            const bool positionKey = (record->m_keyframeFlags & 2) != 0;
            if (!(positionKey && (subselectActive || penActive) && pathSelected))
                AddFrameMarker(&markers, toDevice, fromDevice, record->m_positionMarker,
                               static_cast<int>((positionKey ? 3 : 2) * pixelScale), l, f);
        }
        if (t + step > frames && t != frames - 1)
            t = frames - 1 - step;
        t += step;
    }
    const bool any = markers.nEdges > 0;
    if (any) {
        MATRIX identity;
        MatrixIdentity(&identity);
        SRECT none;
        RectSetEmpty(&none);
        player->BuildShape(nullptr, &markers, identity, 0, none);
    }
    ShapeFree(&markers);
    return any;
}

bool CPicFrame::BuildEdges(IStagePlayer* player, uint32_t bits, void* target, SRECT* rect)
{
    if (!player)
        return false;
    // The keyframe's own drawing is not shown where the span shows its key
    // object alone.
    bool alone = false;
    if (GetSpanType() == kClassicTween || GetSpanType() == kMotionSpan)
        for (const auto& [parent, d] : m_displayObjects)
            if (d && d->Atom() == static_cast<int64_t>(reinterpret_cast<intptr_t>(target)))
                alone = alone || ShowsKeyObjectAlone(d);
    if (alone && !(bits & kBuildMotionPath))
        return true;
    const int frame = static_cast<int>(bits & kBuildFrameMask);
    if (GetSpanType() == kShapeTween && frame != 0) {
        BuildMorphShape();
        if (CPicMorphShape* morph = GetMorphShape()) {
            const int ratio = MorphRatio(frame);
            if (bits & kBuildOutline)
                player->BuildOutlineMorphShape(morph, ratio);
            else
                player->BuildMorphShape(morph, ratio);
            return true;
        }
        return CPicShape::BuildEdges(player, bits | kBuildChildren, target, rect);
    }
    if (bits & kBuildMotionPath) {
        UpdateMotionPathFromMotionObject(false, false, 1);
        if (CMotionPathShape* path = GetMotionPathShape()) {
            // The path's own shape: the path alone, the keyframe's drawing
            // being in the keyframe's shape under its children.
            // Drawn as outlines, the line is an outline like the rest, opaque
            // in the outline colour; the markers keep the layer's colour.
            // (The shape asked for is the path's shape under a keyframe's
            // display object, which carries the outline mode and colour.)
            const auto asked = static_cast<std::int64_t>(reinterpret_cast<intptr_t>(target));
            const StageDisplayObject* shown = nullptr;
            for (const auto& [d, shape] : m_pathShapes)
                if (d && shape == asked)
                    shown = d;
            SHAPE& line = path->shape;
            std::vector<SRGB> colours;
            if (shown && shown->IsOutlineMode() && line.lines) {
                SRGB outline;
                outline.all = shown->OutlineColor() | 0xFF000000u;
                for (int i = 0; i < line.nLines; ++i) {
                    colours.push_back(line.lines[i].fill.color);
                    line.lines[i].fill.color = outline;
                }
            }
            // An outline line lies over the markers, as the view draws it
            // after them; the faint filled line lies under them.
            const bool under = !colours.empty() && BuildMotionPathMarkers(player);
            const bool built = path->BuildEdges(player, bits & ~(kBuildOutline | kQXBuildOwnOutlineColours), target, rect);
            for (std::size_t i = 0; i < colours.size(); ++i)
                line.lines[i].fill.color = colours[i];
            if (!colours.empty())
                return under || built;
            // The frame markers over the path, as the view draws them.
            return BuildMotionPathMarkers(player) || built;
        }
    }
    return CPicShape::BuildEdges(player, bits, target, rect);
}
