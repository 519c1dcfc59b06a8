// Recalculation of a motion tween span's in-between records: the whole span,
// a range, or the runs of records marked invalid by a property edit (on
// spans of 20 frames or more); and the undo item that recomputes a span on
// undo and redo.
#include "ObjectStore/PicFrame.h"

#include <cmath>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "Utility/RPoint2.h"

namespace AU = AnimationCore::Utilities;
using AnimationCore::Properties::AnimationPropertyBase;
using KestoMotion::CKestoAnimationCore;

namespace {

// The count follows the motion's own duration rather than the span's m_duration. The functions
// below use it as the limit when they walk the in-between records.
unsigned MotionFrames(const CKestoAnimationCore* motion)
{
    return AU::GetTotalFramesForDuration(motion->GetDuration());
}

void MarkTargetFilterBitmapDirty(CPicFrame* frame, CKestoAnimationCore* motion)
{
    if (!motion->HasFilters())
        return;
    if (CPicObj* target = frame->GetKeyObject())
        if (GraphicEffectInstance* effects = target->GetGraphicEffect())
            effects->SetEffectBitmapDirty(true);
}

} // namespace

// Recomputes the whole span. The `recalculating` flag turns a nested call, made while the records
// are being computed, into a no-op instead of endless recursion.
void CPicFrame::RecalculateMotionObjectFrames(bool refreshPath)
{
    if (!m_motionData || m_motionData->recalculating)
        return;
    m_motionData->recalculating = true;
    if (CKestoAnimationCore* motion = GetAnimationCore()) {
        // The changed mark has to be set before the invalidation, so that the old records are
        // dropped and the whole span is computed afresh. RecalculateMotionObjectFrameRange leaves
        // the mark out to keep them.
        motion->SetHasChanges();
        Invalidate(kInvalidateSelf);
        InvalidateFlag(2);
        MarkTargetFilterBitmapDirty(this, motion);
        // The request is only ever raised here: passing false does not cancel one left by an
        // earlier call.
        if (refreshPath)
            m_motionData->refreshPath = true;
        CalcMotionObjectBetween(0, -1);
    }
    m_motionData->recalculating = false;
}

// Recomputes frames `first` to `last`, both included and counted from the span's start. Without
// existing records there is nothing to update in part, so the whole span is computed instead.
void CPicFrame::RecalculateMotionObjectFrameRange(unsigned first, unsigned last)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || m_betweenCount <= 0) {
        RecalculateMotionObjectFrames(true);
        return;
    }
    const unsigned frames = MotionFrames(motion);
    const unsigned m = frames > 0 ? frames - 1 : 0;
    // The records stay: the motion is not marked changed here, and the mark
    // an edit left does not drop them either.
    const bool partial = m_motionData->partialRecalculation;
    m_motionData->partialRecalculation = true;
    Invalidate(kInvalidateSelf);
    InvalidateFlag(2);
    m_motionData->partialRecalculation = partial;
    MarkTargetFilterBitmapDirty(this, motion);
    // Bad limits widen the range instead of failing. In a span of 30 frames (m is 29), 5 to 50
    // becomes 5 to 29, and 40 to 35 becomes 0 to 29.
    const unsigned start = first == 0 || first > m ? 0 : first;
    const unsigned end = last > m || last < start ? m : last;
    CalcMotionObjectBetween(static_cast<int>(start), static_cast<int>(end));
}

void CPicFrame::RecalcInvalidMotionObjectFrames(bool refreshPath)
{
    if (m_betweenCount <= 0) {
        RecalculateMotionObjectFrames(refreshPath);
        return;
    }
    if (refreshPath && m_motionData)
        m_motionData->refreshPath = true;
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion)
        return;
    const unsigned n = MotionFrames(motion);
    // Adjacent invalid records are gathered into one run so that each run costs one recalculation.
    // With frames 4, 5, 6 and 12 marked, the calls are 4 to 6 and 12 to 12.
    for (unsigned i = 0; i < n; ++i) {
        CBetweenInfo* record = GetBetweenInfo(i, 0);
        if (!record || !record->m_invalid)
            continue;
        unsigned end = i;
        for (unsigned j = i + 1; j < n; ++j) {
            CBetweenInfo* next = GetBetweenInfo(j, 0);
            // A missing record does not end the run, but `end` moves on only at a marked one. With
            // 4 marked, 5 missing and 6 marked, the run is 4 to 6.
            if (!next)
                continue;
            if (!next->m_invalid)
                break;
            end = j;
        }
        RecalculateMotionObjectFrameRange(i, end);
        i = end;
    }
}

// Marks the records an edit of `property` at `time` can change, without computing them;
// RecalcInvalidMotionObjectFrames does that later. With keyframes at 0, 10, 20 and 30, an edit at
// 20 marks frames 10 to 30, since interpolation reaches no further than the neighbouring
// keyframes.
void CPicFrame::InvalidateAffectedMotionObjectFrames(AnimationPropertyBase* property, AU::CRationalTime time)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!property || !motion)
        return;
    const unsigned frames = MotionFrames(motion);
    const unsigned m = frames > 0 ? frames - 1 : 0;
    const bool flat = !motion->Has3DProperties();
    const std::u16string id = property->GetId();
    unsigned lo = 0;
    unsigned hi = m;
    const bool whole = (time.IsZero() && motion->PropertyIsSpatial(property) && flat) || id == u"Skew_X" ||
                       id == u"Skew_Y" || id == u"Scale_X" || id == u"Scale_Y" || (flat && id == u"Rotation_Z") ||
                       !property->GetSupportsKeyframes();
    if (!whole) {
        const bool roving = property->GetSupportsRovingKeyframes();
        AU::CRationalTime at = time;
        AU::CRationalTime found;
        bool haveLo = false;
        // Roving keyframes are stepped over because they do not pin the motion in time; the search
        // goes on to the nearest fixed one. If 10 is roving in the example above, the range starts
        // at 0. The loop after it does the same forwards.
        while (property->KeyframeExistsBeforeTime(at) && property->GetTimeOfKeyframePrior(at, found)) {
            at = found;
            if (!roving || !property->KeyframeIsRoving(found)) {
                haveLo = true;
                break;
            }
        }
        // `found` can hold a roving keyframe when the search runs out, so `haveLo` decides whether
        // it may be used. Without a fixed keyframe the range reaches the span's first frame.
        lo = haveLo ? static_cast<unsigned>(AU::ConvertTimeToFrameIndex(found)) : 0;
        at = time;
        bool haveHi = false;
        while (property->KeyframeExistsAfterTime(at) && property->GetTimeOfKeyframeAfter(at, found)) {
            at = found;
            if (!roving || !property->KeyframeIsRoving(found)) {
                haveHi = true;
                break;
            }
        }
        hi = haveHi ? static_cast<unsigned>(AU::ConvertTimeToFrameIndex(found)) : m;
    }
    if (m_betweenCount <= 0)
        return;
    const unsigned start = lo == 0 || lo > m ? 0 : lo;
    const unsigned end = hi < start || hi > m ? m : hi;
    for (unsigned i = start; i <= end; ++i)
        if (CBetweenInfo* record = GetBetweenInfo(i, 0))
            record->m_invalid = true;
}

void CPicFrame::SetMotionObjectBetweenFramesInvalidState(bool state)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || m_betweenCount <= 0)
        return;
    const unsigned n = MotionFrames(motion);
    for (unsigned i = 0; i < n; ++i)
        if (CBetweenInfo* record = GetBetweenInfo(i, 0))
            record->m_invalid = state;
}

void CPicFrame::UpdateMotionObjectForNewFrameRate(int oldRate, int newRate, bool defer)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion)
        return;
    // The rates are fixed-point with 16 fractional bits: 1572864 / 65536 is 24 frames a second. An
    // unchanged rate, or a new one that is not positive, is ignored below.
    const double from = oldRate / 65536.0;
    const double to = newRate / 65536.0;
    if (FPCmp(from, to) == 0 || FPSign(to) <= 0)
        return;
    motion->SetFrameRate(to);
    // With `defer` the motion has its new rate but the records are still the old ones, so the
    // caller has to recalculate the span itself.
    if (!defer)
        RecalculateMotionObjectFrames(true);
}

void CPicFrame::SaveRecalcMotionObjectFramesUndo()
{
    if (CUndoTransaction::theUndo)
        CUndoTransaction::theUndo->AddItem(new CRecalcMotionObjectFramesUndoItem(this));
}

void CPicFrame::NotifyKeyframeEditorOfChangeOnNextRecalc()
{
    // The reasons are combined as bits, so a keyframe change and an added or removed property can
    // both wait for the same recalculation.
    if (m_motionData)
        m_motionData->pendingNotifications |= CMotionObjectFrameData::kKeyframeChanged;
}

void CPicFrame::NotifyKeyframeEditorOfPropAddRemoveOnNextRecalc()
{
    if (m_motionData)
        m_motionData->pendingNotifications |= CMotionObjectFrameData::kPropertyAddedOrRemoved;
}

void CRecalcMotionObjectFramesUndoItem::Apply()
{
    if (!m_frame)
        return;
    // Saving a fresh item first puts the opposite step into the open transaction, which is how one
    // class serves undo and redo alike.
    m_frame->SaveRecalcMotionObjectFramesUndo();
    m_frame->RecalculateMotionObjectFrames(true);
    m_frame->RemoveIncompatibleMotionObjectProperties(true, nullptr);
    if (IStagePlayer* player = m_frame->GetStagePlayer())
        player->CacheChangedObjects(m_frame);
}

void CPicFrame::Transform(MATRIX* m, bool a, bool b, bool c)
{
    CMotionObjectFrameData* data = IsMotionObject(true) ? m_motionData.get() : nullptr;
    // Only the outermost call owns the flag. A transform made during this one finds it set, leaves
    // it alone and skips the recalculation, which runs once after the outer transform is complete.
    const bool guarded = data && !data->applyingTransform;
    if (guarded)
        data->applyingTransform = true;
    CPicShape::Transform(m, a, b, c);
    if (guarded) {
        data->applyingTransform = false;
        RecalculateMotionObjectFrames(true);
    }
}
