/*
 * Supplies the neutral answers a property without keyframes gives, plus the two services derived
 * properties share: mapping a time through an ease and reporting edits to the core. An edit ends
 * in NotifyCoreOfChanges, which flags the core and then copies its time stamp into m_lastChange.
 * The core pointer is optional, and each method that uses it tests it first, so a detached
 * property still works but leaves no change record.
 */
#include "AnimationCore/src/properties/AnimationPropertyBase.h"

#include "AnimationCore/src/core/AnimationCore.h"

namespace AnimationCore::Properties {

AnimationPropertyBase::~AnimationPropertyBase() = default;

// True means there was nothing to convert: with no keyframe times stored, a new scale cannot fail.
// ReverseKeyframes answers true on the same grounds.
bool AnimationPropertyBase::ChangeTimeScale(std::uint64_t) { return true; }
unsigned int AnimationPropertyBase::GetTotalKeyframes() const { return 0; }
bool AnimationPropertyBase::ScaleKeyframeTimes(CRationalTime) { return false; }
bool AnimationPropertyBase::TrimKeyframesAfterTime(CRationalTime) { return false; }
bool AnimationPropertyBase::InsertKeyframe(const CRationalTime&) { return false; }
bool AnimationPropertyBase::RemoveKeyframeAtTime(const CRationalTime&, bool) { return false; }
bool AnimationPropertyBase::OffsetKeyframeTimes(const CRationalTime&, const CRationalTime&) { return false; }
bool AnimationPropertyBase::RemoveKeyframesBetweenTimes(const CRationalTime&, const CRationalTime&) { return false; }
bool AnimationPropertyBase::ReverseKeyframes() { return true; }
bool AnimationPropertyBase::AppendKeyframes(const AnimationPropertyBase*, const CRationalTime&) { return false; }
bool AnimationPropertyBase::MoveKeyframes(const CRationalTime&, const CRationalTime&, const CRationalTime&, bool)
{
    return false;
}
bool AnimationPropertyBase::KeyframeExistsAtTime(const CRationalTime&, bool) const { return false; }
bool AnimationPropertyBase::KeyframeExistsAfterTime(const CRationalTime&) const { return false; }
bool AnimationPropertyBase::KeyframeExistsBeforeTime(const CRationalTime&) const { return false; }
// The output time stays untouched when the answer is false, so a caller has to test the answer
// before using it.
bool AnimationPropertyBase::GetTimeOfKeyframePrior(const CRationalTime&, CRationalTime&) const { return false; }
bool AnimationPropertyBase::GetTimeOfKeyframeAfter(const CRationalTime&, CRationalTime&) const { return false; }
bool AnimationPropertyBase::GetKeyframeIndex(const CRationalTime&, unsigned int&) const { return false; }
bool AnimationPropertyBase::GetTimeRangeOfKeyframes(CRationalTime&, CRationalTime&, bool) const { return false; }
bool AnimationPropertyBase::KeyframeAtTimeIsSelected(const CRationalTime&) const { return false; }
void AnimationPropertyBase::SelectKeyframeAtTime(const CRationalTime&, bool) {}
void AnimationPropertyBase::SelectAllKeyframes(bool) {}
unsigned int AnimationPropertyBase::GetNumSelectedKeyframes() const { return 0; }
bool AnimationPropertyBase::AnyKeyframesSelected() const { return false; }
void AnimationPropertyBase::RemoveSelectedKeyframes() {}
bool AnimationPropertyBase::GetKeyframeTime(unsigned int, CRationalTime&) const { return false; }
bool AnimationPropertyBase::SetKeyframeTime(unsigned int, const CRationalTime&, bool, bool) { return false; }
bool AnimationPropertyBase::SetKeyframeTime(const CRationalTime&, const CRationalTime&, bool, bool) { return false; }
void AnimationPropertyBase::EnsureKeyframeTimeOrder() {}
bool AnimationPropertyBase::KeyframeIsRoving(const CRationalTime&) const { return false; }
bool AnimationPropertyBase::SetKeyframeIsRoving(const CRationalTime&, bool) { return false; }
bool AnimationPropertyBase::CanCopyGraphData() const { return false; }
bool AnimationPropertyBase::CanPasteGraphData() const { return false; }
bool AnimationPropertyBase::GetGraphData(std::vector<double>&) const { return false; }
bool AnimationPropertyBase::SetGraphData(std::vector<double>&, bool) { return false; }
void AnimationPropertyBase::PreProcessTimeThroughTimeMap(CRationalTime&) const {}
void AnimationPropertyBase::PostProcessTimeThroughTimeMap(CRationalTime&) const {}

void AnimationPropertyBase::SetTimeMapIndex(int index)
{
    // Setting the same index again is not a change, so it neither flags the core nor moves
    // m_lastChange.
    if (m_readOnly || index == m_timeMapIndex)
        return;
    m_timeMapIndex = index;
    NotifyCoreOfChanges();
}

void AnimationPropertyBase::SetIgnoreTimeMap(bool ignore)
{
    m_ignoreTimeMap = ignore;
    NotifyCoreOfChanges();
}

void AnimationPropertyBase::GetTimeAsAffectedByTimeMap(const CRationalTime& time, CRationalTime& out) const
{
    // The result is built in out in three stages: the derived class's pre step, the core's ease,
    // then the derived class's post step. The post step runs even when no ease applies, which is
    // how CubicBezierProperty gets its internal time maps used with m_timeMapIndex at -1.
    out = time;
    PreProcessTimeThroughTimeMap(out);
    if (m_timeMapIndex >= 0 && !m_ignoreTimeMap && m_core) {
        // The copy keeps the input stable while the core writes its result to out.
        const CRationalTime in = out;
        m_core->GetPropertyTime(static_cast<unsigned int>(m_timeMapIndex), in, out);
    }
    PostProcessTimeThroughTimeMap(out);
}

void AnimationPropertyBase::NotifyCoreOfChanges()
{
    if (!m_core)
        return;
    // The core is flagged before its stamp is read, so m_lastChange holds the stamp as it stands
    // after this change was reported.
    m_core->SetHasChanges();
    m_lastChange = m_core->GetTimeStamp();
}

void AnimationPropertyBase::TouchLastChangeTime()
{
    // Takes the current stamp without flagging the core as changed, unlike NotifyCoreOfChanges.
    if (m_core)
        m_lastChange = m_core->GetTimeStamp();
}

std::uint64_t AnimationPropertyBase::CoreTimeScale() const
{
    return m_core ? m_core->GetTimeScale() : 0;
}

bool AnimationPropertyBase::CoreSaysSpatial() const
{
    // The core recognises the property by its address; without a core the answer is false.
    return m_core && m_core->PropertyIsSpatial(this);
}

} // namespace AnimationCore::Properties
