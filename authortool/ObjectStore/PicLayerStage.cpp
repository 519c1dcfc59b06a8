// The layer's answers to the live stage: whether it shows, which mask acts
// on it, the keyframe of a frame, and the fading of onion-skin frames.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "playerengine/Geometry.h"

bool CPicLayer::stageIsVisible(bool forExport)
{
    if (forExport && (IsGuide() || IsClipper()))
        return false;
    if (!m_hidden && Page()) {
        if (!IsClipper() || !m_locked)
            return true;
        // A locked mask is drawn as a layer only while a layer under it is
        // unlocked; over locked layers alone it masks them instead. With no
        // layer under it there is nothing to mask: it is drawn.
        bool masks = false;
        for (CPicObj* row = GetParent()->GetFirstChild(); row; row = row->GetNext()) {
            const CPicLayer* layer = row->GetCPicLayerPtr();
            if (!layer || layer == this || layer->ClippedBy() != this)
                continue;
            if (!layer->m_locked)
                return true;
            masks = true;
        }
        return !masks;
    }
    if (m_hidden && forExport) {
        CDocumentModel* doc = OwnerModel();
        return !doc || doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1) != 0;
    }
    return false;
}

CPicFrame* CPicLayer::stageFrameForFrameNumber(int frame)
{
    // No keyframe while a document is read or files are imported.
    if (CDocumentModel::s_isImporting || IsFolder())
        return nullptr;
    return FindFrame(frame);
}

CPicLayer* CPicLayer::stageMaskLayer(bool force, int frame)
{
    CPicLayer* mask = ClippedBy();
    if (!mask)
        return nullptr;
    if (!force && (!m_locked || !mask->m_locked || mask->m_hidden))
        return nullptr;
    if (frame >= 0) {
        CPicFrame* key = mask->FindFrame(frame);
        if (!key || (!key->GetFirstChild() && !key->HasShapeEdges()))
            return nullptr;
    }
    return mask;
}

namespace {

// p / n as a 16.16 ratio rounded to nearest, saturating where it does not
// fit (and for an empty range).
int32_t OnionRatio(int64_t p, int64_t n)
{
    const bool negative = (p < 0) != (n < 0);
    if (n == 0)
        return negative ? INT32_MIN : INT32_MAX;
    const uint64_t q = ((static_cast<uint64_t>(std::llabs(p)) << 17) / static_cast<uint64_t>(std::llabs(n)) + 1) >> 1;
    if (q > static_cast<uint64_t>(INT32_MAX))
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}

} // namespace

void GetOnionColorTransform(const DrawContext& ctx, bool outline, ColorTransform& t)
{
    const int64_t n = static_cast<int64_t>(ctx.lastFrame) - ctx.firstFrame + 1;
    const int64_t p = static_cast<int64_t>(ctx.frame) - ctx.firstFrame + 1;
    const int64_t r = OnionRatio(p, n);
    const int64_t level = ((r * 130 + 0x8000) >> 16) + 64;
    const auto term = [](int64_t v) {
        return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
    };
    t.Clear();
    if (outline) {
        t.ra = t.ga = t.ba = term(level);
        t.rb = t.gb = t.bb = term(255 - level);
    } else {
        t.aa = term(level / 2);
    }
    t.CalcFlags();
}

// ---------------------------------------------------------------------------
// Drawing into the live stage.

namespace {

// Drawing flags the layer reads or sets.
constexpr uint32_t kCurrentFrameBits = 0x1 | 0x2000;
constexpr uint32_t kNotEditing = 0x2;
constexpr uint32_t kKeepOutlineOrForceDraw = 0x4;
constexpr uint32_t kOutlines = 0x8;
constexpr uint32_t kForExport = 0x12;
constexpr uint32_t kLockedClear = 0x20;
constexpr uint32_t kDirty = 0x40;
constexpr uint32_t kKeyByFirstFrame = 0x200;
constexpr uint32_t kLockedLayer = 0x1000;
constexpr uint32_t kDrawsMask = 0x4008;
// The whole view drawn as outlines (the view's outline draw mode).
constexpr uint32_t kViewOutlines = 0x4000;
// Drawn as outlines, by the layer's outline view or the view's.
constexpr uint32_t kDrawnAsOutlines = kOutlines | kViewOutlines;
// A layer not itself in outline view is outlined in black in a view drawn
// as outlines, the colour the renderer's outline style starts with.
constexpr uint32_t kViewOutlineColour = 0xFF000000u;

void SetBits(uint32_t& flags, uint32_t bits, bool on)
{
    flags = on ? (flags | bits) : (flags & ~bits);
}

bool HasSomethingToMaskWith(CPicLayer* mask, int frame)
{
    if (frame < 0)
        return true;
    CPicFrame* key = mask->FindFrame(frame);
    return key && (key->GetFirstChild() || key->HasShapeEdges());
}

// A mask layer is drawn only into a mask (or in outlines).
bool DrawsIntoAMask(const DrawContext& ctx)
{
    return (ctx.flags & kDrawsMask) != 0 || ctx.drawsMask;
}

} // namespace

bool CPicLayer::MaskActsOnStage(CPicLayer* mask, const DrawContext& ctx, long frame) const
{
    // Whenever the drawing is not for editing (a symbol's contents, an
    // export, a thumbnail) the mask masks, as it does in the published
    // movie; while editing only over locked layers.
    return mask && ((ctx.flags & kForExport) != 0 || (m_locked && mask->m_locked && !mask->m_hidden)) &&
           HasSomethingToMaskWith(mask, static_cast<int>(frame));
}

void CPicLayer::ClearKeyframeSymbolStages(int64_t parentId, IStagePlayer* player, const CPicObj* kept)
{
    for (CPicObj* key = GetFirstChild(); key; key = key->GetNext())
        if (key != kept)
            key->ClearSymbolStage(parentId, player);
}

void CPicLayer::stageDrawSymbol(DrawContext* ctx)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return;
    const int64_t parent = ctx->parentKey;
    if (IsClipper()) {
        if (DrawsIntoAMask(*ctx))
            stageDraw(ctx);
        else
            ClearSymbolStage(parent, player);
        return;
    }
    if (!stageIsVisible(true)) {
        ClearSymbolStage(parent, player);
        return;
    }
    if (MaskActsOnStage(ClippedBy(), *ctx, ctx->frame)) {
        // Drawn with the mask over it into its mask sprite.
        ClearKeyframeSymbolStages(parent, player, nullptr);
        stageDraw(ctx);
        return;
    }
    // The keyframe at the frame is drawn in the layer's frame sprite; what
    // the others left in the contents goes.
    ClearKeyframeSymbolStages(parent, player, FindFrame(ctx->frame));
    stageDraw(ctx);
}

StageDisplayObject* CPicLayer::stageDrawImpl(DrawContext* ctx, bool)
{
    IStagePlayer* player = ctx->player;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    if (!display) {
        display = player->GetMemoryManager().CreateStageDisplayLayer(this);
        if (!display)
            return nullptr;
        HoldStageDisplayUnder(ctx->parentKey, display);
    }
    // What a redraw of this display object draws again.
    display->FrameNumber(ctx->frame);
    display->SymbolFrameNumber(ctx->firstFrame);
    display->SetLastOnion(ctx->lastFrame);
    display->SetOnionMode(ctx->onionMode);
    display->SetView(ctx->view);
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    stageDrawImpl2(ctx, display);
    ++ctx->childIndex;
    return display;
}

void CPicLayer::stageRedraw(bool force)
{
    std::vector<std::pair<int64_t, StageDisplayObject*>> shown(m_displayObjects.begin(), m_displayObjects.end());
    for (const auto& [parentId, display] : shown) {
        if (!display)
            continue;
        // The context the display object was last drawn with.
        DrawContext ctx;
        ctx.player = display->Player();
        ctx.view = display->View();
        ctx.parentKey = parentId;
        ctx.flags = display->Flags() & 0x00FFFFFFu;
        ctx.drawsMask = display->DrawsMask();
        SetBits(ctx.flags, kDirty, force);
        ctx.frame = static_cast<int32_t>(display->FrameNumber());
        ctx.firstFrame = static_cast<int32_t>(display->SymbolFrameNumber());
        ctx.lastFrame = static_cast<int32_t>(display->LastOnion());
        ctx.onionMode = display->OnionMode();
        stageDrawImpl2(&ctx, display);
    }
}

namespace {

// The context comes back as it went in however the drawing ends.
class RestoredContext
{
public:
    explicit RestoredContext(DrawContext* ctx) : m_ctx(ctx), m_saved(*ctx) {}
    ~RestoredContext() { *m_ctx = m_saved; }
    RestoredContext(const RestoredContext&) = delete;
    RestoredContext& operator=(const RestoredContext&) = delete;

private:
    DrawContext* m_ctx;
    DrawContext m_saved;
};

// The stage empties a frame sprite given another keyframe (or none): the
// keyframe the sprite showed leaves the stage first, or its records would
// keep a display object the sprite no longer holds (and its presence).
void ShowKeyframeIn(CPicLayer* layer, IStagePlayer* player, int64_t sprite, CPicFrame* key)
{
    const long shown = player->ChildCount(sprite);
    const StageDisplayObject* own = key ? key->DisplayObjectUnder(sprite) : nullptr;
    if (shown > 0 && !(own && shown == 1 && DisplayObject(player, sprite).getChildAt(0) == own->Atom()))
        for (CPicObj* other = layer->GetFirstChild(); other; other = other->GetNext())
            if (other != key && !other->StageDisplayHeldElsewhere(sprite))
                other->ClearStage(sprite, player);
    player->ValidateFrameSprite(sprite, key);
}

} // namespace

void CPicLayer::stageDrawImpl2(DrawContext* ctx, StageDisplayObject* display)
{
    IStagePlayer* player = ctx->player;
    if (!player || !display)
        return;
    const RestoredContext restored(ctx);

    const bool visible = (IsClipper() && (ctx->flags & kNotEditing) && (ctx->flags & kDrawsMask))
                             ? true
                             : stageIsVisible((ctx->flags & kForExport) != 0);
    display->visible(visible);
    display->SetDrawContext(ctx, false);
    display->SetLayerColour(m_layerColor);
    if (!visible && !(ctx->flags & kKeepOutlineOrForceDraw))
        return;

    const long count = m_locked ? 1 : std::max<long>(0, static_cast<long>(ctx->lastFrame) - ctx->firstFrame + 1);
    if (m_locked)
        ctx->firstFrame = ctx->lastFrame = ctx->frame;
    const int64_t content = display->contentSprite();
    player->ValidateFrameCountForLayer(content, count);
    ctx->childIndex = 0;

    if (!(ctx->flags & kNotEditing)) {
        if (!(ctx->flags & kKeepOutlineOrForceDraw))
            SetBits(ctx->flags, kOutlines, m_outlineView != 0);
        ctx->outlineColor =
            (ctx->flags & kDrawnAsOutlines) == kViewOutlines ? kViewOutlineColour : stageOutlineColor();
        SetBits(ctx->flags, kLockedLayer, m_locked);
    }
    if ((ctx->flags & kLockedClear) && m_locked)
        ctx->flags &= ~kLockedClear;
    if (!(ctx->flags & kDirty))
        SetBits(ctx->flags, kDirty, display->OutlineModeChanged(ctx));

    const int first = ctx->firstFrame;
    const int last = ctx->lastFrame;
    const long current = ctx->frame;
    DisplayObject frames(player, content);
    const DrawContext range = *ctx;
    for (int i = first; i <= last;) {
        CPicFrame* key = FindFrame(i);
        const int64_t sprite = frames.getChildAt(i - first);
        ShowKeyframeIn(this, player, sprite, key);
        *ctx = range;
        ctx->parentKey = sprite;
        ctx->parentDisplay = nullptr;
        ctx->childIndex = 0;
        ctx->frame = i;
        if (key)
            DrawFrame(ctx, key, current);
        if (key && key->GetSpanType() == CPicFrame::kStatic && key->GetDuration() > 1) {
            // One drawing serves the whole span: its other frames stay empty.
            const int spanEnd = key->FrameNum() + key->GetDuration() - 1;
            for (int j = i + 1; j <= std::min(spanEnd, last); ++j)
                ShowKeyframeIn(this, player, frames.getChildAt(j - first), nullptr);
            i = std::max(spanEnd, i) + 1;
        } else {
            ++i;
        }
    }
    *ctx = range;

    CPicLayer* mask = ClippedBy();
    const bool maskApplies = (ctx->flags & kDrawsMask) != kDrawsMask && MaskActsOnStage(mask, *ctx, current);
    if (maskApplies) {
        CPicObj* previous = display->MaskObject();
        display->Mask(true);
        const int64_t maskSprite = display->MaskSprite();
        if (previous && previous != mask)
            if (CPicLayer* old = previous->GetCPicLayerPtr())
                old->ClearStage(maskSprite, player);
        ctx->parentKey = maskSprite;
        ctx->parentDisplay = nullptr;
        ctx->childIndex = 0;
        ctx->flags = (ctx->flags & ~0x402Cu) | kKeepOutlineOrForceDraw;
        ctx->found = false;
        ctx->drawsMask = true;
        mask->stageDraw(ctx);
    } else if (CPicObj* held = display->Mask(false)) {
        if (CPicLayer* old = held->GetCPicLayerPtr())
            old->ClearStage(display->MaskSprite(), player);
    }
}

namespace {

// A frame shown as it is (not as an onion skin): no colour transform, and
// drawn as outlines (the layer in outline view or the whole view in
// outlines) the context's outline colour for everything on it, since
// outlines are built in white.
void ShowAsDrawn(IStagePlayer* player, int64_t sprite, const DrawContext& ctx)
{
    player->ClearColorTransform(sprite);
    if (ctx.flags & kDrawnAsOutlines)
        player->ApplyOutlineColor(sprite, ctx.outlineColor);
}

} // namespace

void CPicLayer::DrawFrame(DrawContext* ctx, CPicFrame* keyframe, long current)
{
    IStagePlayer* player = ctx->player;
    const int64_t sprite = ctx->parentKey;
    if (ctx->firstFrame == ctx->lastFrame && ctx->onionMode == 0) {
        ShowAsDrawn(player, sprite, *ctx);
        keyframe->stageDraw(ctx);
        return;
    }
    const int start = keyframe->FrameNum();
    const bool isCurrent = (ctx->flags & kKeyByFirstFrame) ? start == ctx->frame
                                                           : (current == start && current == ctx->frame);
    const bool staticOverCurrent = keyframe->GetSpanType() == CPicFrame::kStatic && current >= start &&
                                   current < static_cast<long>(start) + keyframe->GetDuration();
    if (staticOverCurrent || isCurrent) {
        if (staticOverCurrent)
            ctx->frame = static_cast<int32_t>(current);
        ShowAsDrawn(player, sprite, *ctx);
        keyframe->stageDraw(ctx);
        return;
    }

    // An onion-skin frame.
    const uint32_t flags = ctx->flags;
    const uint32_t colour = ctx->outlineColor;
    ctx->flags &= ~kLockedClear;
    SetBits(ctx->flags, kCurrentFrameBits, ctx->frame == current);
    ColorTransform t;
    switch (ctx->onionMode) {
    case 2:
        // Outlined skins in the layer's colour, along the ramp.
        GetOnionColorTransform(*ctx, true, t);
        player->ApplyColorTransform(sprite, t);
        player->ApplyOutlineColor(sprite, stageOutlineColor());
        ctx->flags |= kOutlines;
        ctx->outlineColor = stageOutlineColor();
        keyframe->stageDraw(ctx);
        break;
    case 1:
        // Skins drawn as outlines (the layer in outline view, or the whole
        // view in outlines) fade as outlines, in the layer's colour.
        GetOnionColorTransform(*ctx, (ctx->flags & kDrawsMask) != 0, t);
        player->ClearColorTransform(sprite);
        player->ApplyColorTransform(sprite, t);
        if (ctx->flags & kDrawnAsOutlines) {
            ctx->outlineColor = stageOutlineColor();
            player->ApplyOutlineColor(sprite, ctx->outlineColor);
        }
        keyframe->stageDraw(ctx);
        break;
    default:
        // A range drawn without onion skins shows its other frames empty:
        // the keyframe's display object there leaves the stage.
        if (player->ChildCount(sprite) == 1)
            keyframe->ClearStage(sprite, player);
        break;
    }
    ctx->flags = flags;
    ctx->outlineColor = colour;
}

namespace {

// The keyframes' display objects in the layer's frame sprites leave the
// stage before the sprites do.
void ClearKeyframesIn(CPicLayer* layer, int64_t content, IStagePlayer* player)
{
    DisplayObject frames(player, content);
    const long count = player->ChildCount(content);
    for (long i = 0; i < count; ++i) {
        const int64_t sprite = frames.getChildAt(i);
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext())
            key->ClearStage(sprite, player);
    }
}

} // namespace

bool CPicLayer::ClearStage(int64_t parentId, IStagePlayer* player)
{
    auto it = m_displayObjects.find(parentId);
    if (it == m_displayObjects.end())
        return false;
    StageDisplayObject* display = it->second;
    if (!player && display)
        player = display->Player();
    m_displayObjects.erase(it);
    if (m_activeDisplay == display)
        m_activeDisplay = nullptr;
    if (display && player) {
        ClearKeyframesIn(this, display->contentSprite(), player);
        player->ClearLayerFrames(display->contentSprite());
        if (CPicObj* held = display->MaskObject())
            if (CPicLayer* mask = held->GetCPicLayerPtr(); mask && mask != this)
                mask->ClearStage(display->MaskSprite(), player);
        display->Destroy();
    }
    return true;
}

void CPicLayer::RemoveFromStage()
{
    for (const auto& [parentId, display] : m_displayObjects) {
        IStagePlayer* player = display ? display->Player() : nullptr;
        if (player) {
            ClearKeyframesIn(this, display->contentSprite(), player);
            player->ClearLayerFrames(display->contentSprite());
            display->Destroy();
        }
    }
    m_displayObjects.clear();
    m_activeDisplay = nullptr;
}

void CPicLayer::stageUpdateTabOrderMode(int first, int last, std::vector<CPicObj*>& seen)
{
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        CPicFrame* key = child->GetCPicFramePtr();
        if (!key)
            continue;
        const int64_t start = key->FrameNum();
        const int64_t end = start + std::max(1, key->GetDuration()) - 1;
        if (start <= last && end >= first)
            key->stageUpdateTabOrderMode(seen);
    }
}

void CPicLayer::stageUpdateTabOrderMode(std::vector<CPicObj*>& seen)
{
    // Only the frames drawn hold labels to set; a keyframe met twice is
    // passed the second time.
    std::vector<std::pair<int, int>> ranges;
    for (const auto& [parentId, display] : m_displayObjects)
        if (display)
            ranges.emplace_back(DrawnRange(display));
    for (const auto& [first, last] : ranges)
        stageUpdateTabOrderMode(first, last, seen);
}

std::pair<int, int> CPicLayer::DrawnRange(const StageDisplayObject* display) const
{
    const int frame = static_cast<int>(display->FrameNumber());
    if (m_locked)
        return {frame, frame};
    return {static_cast<int>(display->SymbolFrameNumber()), static_cast<int>(display->LastOnion())};
}

void CPicLayer::stageSetActiveObjects(DrawContext* ctx)
{
    if (!ctx || m_hidden)
        return;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    if (!display)
        return;
    IStagePlayer* player = ctx->player ? ctx->player : display->Player();
    if (!player)
        return;
    m_activeDisplay = display;
    const auto [first, last] = DrawnRange(display);
    const int current = ctx->frame;
    DisplayObject frames(player, display->contentSprite());
    DrawContext inner = *ctx;
    for (int i = first; i <= last;) {
        CPicFrame* key = FindFrame(i);
        if (key && (first == last || i == current)) {
            inner.parentKey = frames.getChildAt(i - first);
            key->stageSetActiveObjects(&inner);
        }
        if (key && key->GetSpanType() == CPicFrame::kStatic && key->GetDuration() > 1)
            i = std::max(key->FrameNum() + key->GetDuration() - 1, i) + 1;
        else
            ++i;
    }
}

void CPicPage::stageDrawSymbol(DrawContext* ctx)
{
    if (!ctx || !ctx->player || ctx->excluded == this || ctx->redrawnAlone == this ||
        StageDisplayHeldElsewhere(ctx->parentKey)) {
        CPicObj::stageDraw(ctx);
        return;
    }
    IStagePlayer* player = ctx->player;
    try {
        StageDisplayObject* display = stageDrawImpl(ctx, false);
        // A probe is answered by the page itself: it has no path of its own
        // to be empty.
        const bool probe = (ctx->flags & kDrawProbe) != 0 && !ctx->drawsMask;
        if (display && !probe) {
            DrawContext inner = *ctx;
            inner.parentKey = display->contentSprite();
            inner.parentDisplay = display;
            long index = GetFirstEntryInContentSprite();
            for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
                inner.childIndex = index++;
                if (CPicLayer* layer = child->GetCPicLayerPtr())
                    layer->stageDrawSymbol(&inner);
                else
                    child->stageDraw(&inner);
            }
        }
    } catch (const std::exception&) {
        // The page's contents stay as far as they were drawn.
    }
    player->FlushStageCache();
}
