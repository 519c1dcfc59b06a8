// A keyframe on the live stage: its span drawn at the frame the layer asks
// for, the drawing of an earlier frame kept while it shows the same.
#include <algorithm>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"

namespace {

constexpr uint32_t kForceRedraw = 0x40;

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
        return had;
    }
    const int32_t frame = ctx->frame;
    const int32_t local = std::max(0, frame - start);
    ctx->frame = local;
    StageDisplayObject* d = CPicShape::stageDraw(ctx);
    ctx->frame = frame;
    if (d) {
        d->SetDrawContext(ctx, (d->Flags() & StageDisplayObject::kOwnFlag) != 0);
        d->FrameNumber(local);
    }
    return d;
}
