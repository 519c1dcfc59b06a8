// A symbol instance on the live stage: its display object holds the
// symbol's timeline drawn at the frame the instance shows, placed and
// coloured as the instance is.
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "playerengine/Geometry.h"

namespace {

constexpr uint32_t kForceRedraw = 0x40;
constexpr uint32_t kNoEffects = 0x4008;
constexpr uint32_t kFramesThrough = 0x10000;
constexpr uint32_t kUnselectable = 0x16;
// A symbol placed inside itself stops drawing this deep.
constexpr int kMaxInstanceDepth = 64;
int s_instanceDepth = 0;

struct InstanceDepth
{
    InstanceDepth() { ++s_instanceDepth; }
    ~InstanceDepth() { --s_instanceDepth; }
    InstanceDepth(const InstanceDepth&) = delete;
    InstanceDepth& operator=(const InstanceDepth&) = delete;
};

} // namespace

StageDisplayObject* CPicSymbol::stageDrawImpl(DrawContext* ctx, bool)
{
    IStagePlayer* player = ctx ? ctx->player : nullptr;
    if (!player)
        return nullptr;
    StageDisplayObject* display = DisplayObjectUnder(ctx->parentKey);
    if (!display) {
        std::int64_t none[1] = {0};
        const std::int64_t content = player->CreateASObject("kesto.display.Sprite", 0, none);
        const bool selectable = ctx->view && !(ctx->flags & kUnselectable);
        display = player->GetMemoryManager().CreateStageDisplayLeaf(this, content, selectable);
        if (!display)
            return nullptr;
        m_displayObjects[ctx->parentKey] = display;
    }
    if (ctx->flags & 1)
        m_activeDisplay = display;
    player->AddChildToParentAt(display->Atom(), ctx->parentKey, ctx->childIndex);
    ++ctx->childIndex;

    const bool outlineChanged = display->OutlineModeChanged(ctx);
    if (!(ctx->flags & kForceRedraw) && display->FrameNumber() == ctx->frame && !outlineChanged &&
        display->SymbolFrameNumber() >= 0) {
        display->SetDrawContext(ctx, (display->Flags() & StageDisplayObject::kOwnFlag) != 0);
        return display;
    }
    if (outlineChanged)
        display->SymbolFrameNumber(-1);
    display->SetDrawContext(ctx, (display->Flags() & StageDisplayObject::kOwnFlag) != 0);
    display->FrameNumber(ctx->frame);

    const int symbolFrame = (ctx->flags & kFramesThrough) ? ctx->frame : CalcFrameNum(ctx->frame);
    if ((ctx->flags & kForceRedraw) || symbolFrame != display->SymbolFrameNumber()) {
        display->SymbolFrameNumber(symbolFrame);
        DrawContext inner = *ctx;
        inner.parentKey = display->content();
        inner.parentDisplay = display;
        inner.childIndex = 0;
        inner.frame = inner.firstFrame = inner.lastFrame = symbolFrame;
        inner.onionMode = 0;
        inner.flags |= 0x82;
        if (CPicPage* timeline = Symbol()) {
            if (s_instanceDepth < kMaxInstanceDepth) {
                const InstanceDepth deeper;
                timeline->stageDraw(&inner);
            }
            display->SetFlag(StageDisplayObject::kEmptySymbol, symbolFrame == 0 && FirstFrameEmpty());
        } else {
            display->DrawBrokenSymbol();
        }
    }

    // Placement, colour, filters and blend mode.
    const std::int64_t atom = display->Atom();
    const bool empty = (display->Flags() & StageDisplayObject::kEmptySymbol) != 0;
    if (empty || (display->Flags() & kNoEffects)) {
        player->ClearFilters(atom);
        if (empty)
            player->ClearColorTransform(atom);
    } else {
        player->ApplyFilters(atom, static_cast<const GraphicEffectInstance*>(this));
    }
    if (!empty) {
        int bits = 0;
        ColorTransform t;
        stageColorXFormImpl(bits, t.ra, t.ga, t.ba, t.aa, t.rb, t.gb, t.bb, t.ab);
        if (bits) {
            t.CalcFlags();
            player->ApplyColorTransform(atom, t);
        } else {
            player->ClearColorTransform(atom);
        }
    }
    MATRIX placed;
    GetMatrix(&placed);
    display->Transform(placed);
    display->ApplyBlendMode(empty || (display->Flags() & kNoEffects) ? 0 : GetBlendMode());
    return display;
}

bool CPicSymbol::ClearStage(int64_t parentId, IStagePlayer* player)
{
    StageDisplayObject* display = DisplayObjectUnder(parentId);
    if (!display)
        return false;
    IStagePlayer* shown = player ? player : display->Player();
    if (CPicPage* timeline = Symbol(); timeline && shown)
        timeline->ClearStage(display->content(), shown);
    return CPicObj::ClearStage(parentId, player);
}
