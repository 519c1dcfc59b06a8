/*
 * Answers questions about a tween's target object by asking the CPicFrame that is its parent.
 * Calls go through one replaceable MotionTransform, whose default methods forward to the span;
 * those given a target first check that it is the span's own. ClassicTweenMatrixAt stands apart
 * and reads the classic tween's records directly.
 */
#include "ObjectStore/MotionTransform.h"

#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/PicFrame.h"

namespace {

MotionTransform& DefaultMotionTransform()
{
    static MotionTransform frames;
    return frames;
}

MotionTransform* g_motionTransform = nullptr;

// The motion tween span whose target `object` is, or null.
CPicFrame* SpanOfMotionTarget(CPicObj* object)
{
    CPicObj* parent = object ? object->GetParent() : nullptr;
    CPicFrame* span = parent ? parent->GetCPicFramePtr() : nullptr;
    return span && span->IsMotionObject(true) && span->GetKeyObject() == object ? span : nullptr;
}

} // namespace

bool MotionTransform::IsApplyingMotionObjectTransform(CPicFrame* span)
{
    return span && span->IsApplyingMotionObjectTransform();
}

bool MotionTransform::ApplyTransformToMotionObject(CPicFrame* span, CPicObj* target, MATRIX* m, bool pre)
{
    if (!span || !m || SpanOfMotionTarget(target) != span)
        return false;
    span->ApplyTransformToMotionObject(m, pre, false, true, -1, true, false, false);
    return true;
}

bool MotionTransform::GetAnimationXFormMatrix(CPicObj* target, MATRIX* out, unsigned frameOffset, bool current)
{
    CPicFrame* span = SpanOfMotionTarget(target);
    if (!span || !out)
        return false;
    // A span starting at frame 10 with duration 5 and the playhead at 14 gives offset 4, the last
    // one accepted; 15 gives 5 and is refused.
    const int offset = current ? span->GetPlayheadFrame() - span->FrameNum() : static_cast<int>(frameOffset);
    if (offset < 0 || offset >= span->GetDuration())
        return false;
    span->CalcMotionObjectBetween(0, -1);
    MATRIX own;
    target->GetMatrix(&own);
    *out = own;
    // Offset 0, or a frame without a record, leaves the target's own matrix as the answer, still
    // with true.
    if (CBetweenInfo* record = span->GetBetweenInfo(static_cast<unsigned>(offset), 0))
        if (offset > 0)
            MatrixConcat(&own, &record->m_matrix, out);
    return true;
}

bool MotionTransform::Has3DMotionProperties(CPicFrame* span)
{
    return span && span->Has3DMotionProperties();
}

MotionTransform& GetMotionTransform()
{
    return g_motionTransform ? *g_motionTransform : DefaultMotionTransform();
}

MotionTransform* SetMotionTransform(MotionTransform* motion)
{
    MotionTransform* previous = g_motionTransform;
    // The pointer is not owned, so the installed object must outlive its use. A null answer means
    // the default was active, and passing it back restores that.
    g_motionTransform = motion;
    return previous;
}

MATRIX ClassicTweenMatrixAt(CPicObj* object, int frame)
{
    MATRIX own{fixed1, 0, 0, fixed1, 0, 0};
    if (!object)
        return own;
    object->GetMatrix(&own);
    CPicObj* parent = object->GetParent();
    CPicFrame* span = parent ? parent->GetCPicFramePtr() : nullptr;
    if (!span || span->GetSpanType() != CPicFrame::kClassicTween)
        return own;
    const int local = frame - span->FrameNum();
    CBetweenInfo* record = nullptr;
    // The keyframe itself is no in-between: with a start at 10 and duration 5, only frames 11 to
    // 14 can use a record.
    if (local <= 0 || local >= span->GetDuration() || !span->InBetween(local, record) || !record ||
        span->GetKeyObject() != object)
        return own;
    MATRIX shown;
    MatrixConcat(&own, &record->m_matrix, &shown);
    return shown;
}
