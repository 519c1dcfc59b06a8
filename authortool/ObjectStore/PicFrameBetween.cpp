// The in-between state of a keyframe span: its records, the key object the
// span animates, and their computation and invalidation by span type.
#include "ObjectStore/PicFrame.h"

#include "ObjectStore/PicLayer.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrameAutoExpand.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/StagePlayer.h"
#include "mivrel/Collections.h"

namespace {

CPicFrame* NextKeyframeOf(CPicFrame* frame)
{
    CPicObj* next = frame->GetNext();
    return next ? next->GetCPicFramePtr() : nullptr;
}

} // namespace

void CPicFrame::AllocateBetweenFrameData(unsigned arrays)
{
    if (!m_betweenInfo)
        m_betweenInfo = std::make_unique<CBetweenInfoCollection>();
    m_betweenInfo->clear();
    if (m_duration == 0)
        return;
    m_betweenInfo->AllocateBetweenArrays(static_cast<size_t>(m_duration), arrays);
    m_betweenCount = static_cast<int16_t>(m_duration);
}

void CPicFrame::DeleteBetweenFrameData()
{
    if (m_betweenCount <= 0)
        return;
    if (m_betweenInfo)
        m_betweenInfo->clear();
    m_betweenCount = -1;
    if (CDocumentModel* doc = OwnerModel())
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

void CPicFrame::DeallocateBetweenInfoCollection()
{
    m_betweenInfo.reset();
}

CBetweenInfo* CPicFrame::GetBetweenInfo(unsigned frameIndex, unsigned arrayIndex) const
{
    return m_betweenInfo ? m_betweenInfo->Get(frameIndex, arrayIndex) : nullptr;
}

bool CPicFrame::MotionKeyframeVisible(int i) const
{
    if (GetSpanType() != kMotionSpan || i < 0)
        return false;
    if (const CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(i), 0))
        return (record->m_keyframeFlags & 1) != 0;
    // Without the record, the motion itself.
    const KestoMotion::CKestoAnimationCore* motion = m_motionData ? m_motionData->motion.get() : nullptr;
    return motion && motion->PropertiesHaveKeyframeAtTime(m_motionFlags, MotionTimeOfFrame(static_cast<unsigned>(i)));
}

void CPicFrame::InvalidateBetween()
{
    // The evaluation of a motion tween span changes its target, which must
    // not throw away the records being computed.
    if (m_motionData && m_motionData->calculating)
        return;
    if (GetSpanType() != kStatic)
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheChangedObjects(this, true);
    CPicObj::Invalidate(kInvalidateChildren);
    // The records are redrawn; a motion tween span keeps them while its
    // motion is unchanged or only part of the span is being computed.
    if (m_betweenCount >= 0) {
        DoInvalidateBetween();
        const KestoMotion::CKestoAnimationCore* motion =
            GetSpanType() == kMotionSpan && m_motionData ? m_motionData->motion.get() : nullptr;
        if (!motion || (motion->HasChanges() && !m_motionData->partialRecalculation)) {
            if (m_betweenCount > 0)
                DeleteBetweenFrameData();
            m_betweenCount = -1;
        }
    }
    m_tweenBroken = false;
}

void CPicFrame::DoInvalidateBetween()
{
    switch (GetSpanType()) {
    case kShapeTween:
        if (m_duration > 1) {
            CPicBounds bounds;
            GetShapeBounds(&bounds);
            SRECT rect = bounds.m_rect;
            if (!RectIsEmpty(&rect))
                if (CPicFrame* next = NextKeyframeOf(this)) {
                    CPicBounds nextBounds;
                    next->GetShapeBounds(&nextBounds);
                    RectUnion(&rect, &nextBounds.m_rect, &rect);
                }
            m_update.Add(&rect, 1, m_duration - 1);
        }
        break;
    case kClassicTween:
    case kMotionSpan:
        for (int i = 1; i < m_betweenCount; ++i)
            if (CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(i), 0))
                m_update.Add(&record->m_boundsWithCenter, i, i);
        break;
    default:
        break;
    }
}

void CPicFrame::CalcBetween()
{
    switch (GetSpanType()) {
    case kClassicTween:
        CalcMotionBetween();
        break;
    case kMotionSpan:
        CalcMotionObjectBetween(0, -1);
        break;
    case kShapeTween:
        m_tweenBroken = NextKeyframeOf(this) == nullptr;
        m_morphDirty = true;
        DoInvalidateBetween();
        break;
    default:
        m_tweenBroken = false;
        break;
    }
}

CPicObj* CPicFrame::GetKeyObject()
{
    // The cached object is used only while it is still one of the children
    // (a pointer test, nothing read through it).
    if (m_keyObjectValid) {
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            if (child == m_keyObject)
                return m_keyObject;
        if (!m_keyObject)
            return nullptr;
    }
    auto area = [](CPicObj* object) {
        if (!object)
            return SCOORD{0};
        SRECT rect;
        object->GetFrame(&rect, kLastFrame);
        return RectSize(&rect);
    };
    CPicObj* candidate = GetFirstChild();
    CPicObj* c = candidate;
    while (c) {
        if (c->IsFloater()) {
            candidate = c->GetNext();
            c = c->GetNext();
            continue;
        }
        CPicObj* n = c->GetNext();
        if (n && area(n) > area(candidate))
            candidate = n;
        c = n;
    }
    m_keyObject = candidate;
    m_keyObjectValid = true;
    return candidate;
}

void CPicFrame::ChildAdded(CPicObj* child)
{
    m_keyObjectValid = false;
    CPicShape::ChildAdded(child);
    // A video longer than the span may lengthen it; only inside an edit of
    // this frame's document, so that neither reading a document nor undo
    // and redo change a span, and a clipboard's or a drop's objects read
    // into a scratch document are asked about once, where they land.
    const TransactionBlock* edit = TransactionBlock::GetCurrentTransBlock();
    if (!child || !child->IsPicVideoStream() || !edit || IsMotionObject())
        return;
    const CDocumentPage* edited = edit->GetPage();
    const CDocumentPage* owner = OwnerPage();
    if (!edited || !owner || edited->GetDocModel() != owner->GetDocModel())
        return;
    const CMediaVideoStream* video = static_cast<CPicVideoStream*>(child)->MediaVideoStream();
    const int frames = video ? video->CountFrames() : 0;
    if (frames <= GetDuration())
        return;
    const picframe::AutoExpandMode mode = picframe::CurrentAutoExpandMode();
    bool grow = mode.expand || CDocumentModel::GetActiveModelForXKS() != nullptr;
    if (!grow && !mode.never) {
        const picframe::AddFramesQuestion ask = picframe::AddFramesQuestionSlot();
        grow = ask && ask(frames);
    }
    if (grow)
        SetDuration(frames);
}

void CPicFrame::ChildRemoved(CPicObj* child)
{
    m_keyObjectValid = false;
    CPicShape::ChildRemoved(child);
}
