/*
 * Stores and evaluates time-varying values once for several value kinds, leaving interpolation and
 * limits to virtual hooks. A tweenable read goes from GetValueAtTime through the time maps to
 * GetValueAtPropertyTime, which returns a stored value, holds an end value, or calls
 * InterpolateValue and then LegalizeValue. Edits mostly follow one pattern: check m_readOnly,
 * change m_keyframes, then call NotifyCoreOfChanges. Lookups by time rely on the collection being
 * in time order while binary searches are on, so a bulk move must turn them off, sort, and turn
 * them on again.
 */
#pragma once
// A property whose value changes over time: it owns a keyframe collection and
// answers its value at any time, holding keyframe values (not tweenable) or
// interpolating between the neighbouring keyframes after running the time through
// its ease (tweenable).

#include "AnimationCore/src/keyframes/KeyframeCollection.h"
#include "AnimationCore/src/properties/AnimationPropertyBase.h"
#include "AnimationCore/src/properties/PropertyValueText.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include <memory>
#include <optional>

namespace AnimationCore::Properties {

// KeyT and Value must be default constructible, since reads fill local copies, and Value needs
// operator!= for the equality tests. A tweenable kind must override InterpolateValue, as
// CubicBezierProperty does, because the default one fails.
template <class Collection, class KeyT, class Value>
class KeyframedAnimationProperty : public AnimationPropertyBase {
public:
    using ValueType = Value;
    using KeyframeType = KeyT;

    KeyframedAnimationProperty() { m_supportsKeyframes = true; }
    ~KeyframedAnimationProperty() override = default;

    // ------------------------------------------------------------ overrides of the base

    bool ChangeTimeScale(std::uint64_t newScale) override
    {
        // Scale zero is refused before it reaches the collection, and an empty collection reports
        // false because there is nothing to convert.
        if (newScale == 0 || !m_supportsKeyframes || m_keyframes.Count() == 0)
            return false;
        return m_keyframes.ChangeTimeScale(newScale);
    }

    unsigned int GetTotalKeyframes() const override { return m_keyframes.Count(); }

    // Multiplies each keyframe time in place and keeps snapped keyframes at least one frame apart.
    // With a frame of 10 ticks and a factor of 0.1, keyframes at 0, 100 and 110 first become 0, 10
    // and 11; the last snaps to 10, falls below the minimum of 10 + 10, and ends at 20.
    bool ScaleKeyframeTimes(CRationalTime factor) override
    {
        if (!m_supportsKeyframes || factor.IsZero() || m_readOnly)
            return false;
        typename Collection::Position pos = m_keyframes.GetStartPos();
        const KeyT* previous = nullptr;
        while (pos != 0) {
            KeyT* k = m_keyframes.GetNextPtr(pos);
            if (!k)
                break;
            CRationalTime t = k->GetTime();
            if (!t.IsZero()) {
                t *= factor;
                // Roving keyframes keep their exact scaled time, neither snapped nor pushed, yet
                // they still serve as the previous keyframe that the next one is measured against.
                if (!k->GetIsRoving()) {
                    Utilities::SnapTimeToFrameBoundry(t);
                    if (previous) {
                        const CRationalTime minimum =
                            previous->GetTime() + Utilities::GetFrameDuration(t.GetScale());
                        if (t < minimum)
                            t = minimum;
                    }
                }
                k->SetTime(t);
            }
            previous = k;
        }
        NotifyCoreOfChanges();
        return true;
    }

    bool TrimKeyframesAfterTime(CRationalTime time) override
    {
        if (!m_supportsKeyframes)
            return false;
        bool removed = false;
        typename Collection::Position pos = m_keyframes.GetEndPos();
        while (pos != 0) {
            KeyT* k = m_keyframes.GetPrevPtr(pos);
            if (!k)
                break;
            // The comparison is strict, so a keyframe exactly at the given time stays.
            if (k->GetTime() > time) {
                // GetPrevPtr has already stepped pos back, so pos + 1 is the position of the
                // keyframe just examined. Walking from the end means a removal doesn't disturb the
                // positions still to be visited.
                m_keyframes.RemoveKeyframe(pos + 1);
                removed = true;
            }
        }
        if (m_keyframes.Count() > 0) {
            KeyT* last = m_keyframes.GetKeyframePtrByIndex(m_keyframes.Count() - 1);
            // Whichever keyframe now ends the list becomes a fixed one, even if nothing was
            // removed.
            last->SetIsRoving(false);
            // Only Bezier keyframes have handles, so the test is made at compile time and other
            // key types need no handle methods. After a removal the last keyframe has no following
            // segment, so its next handle is pulled in.
            if constexpr (std::is_same_v<KeyT, AnimationCore::Keyframe::CubicBezierKeyframe>) {
                if (removed && !last->NextHandleIsIn())
                    last->Value().PullNextHandleIn();
            }
        }
        NotifyCoreOfChanges();
        return true;
    }

    bool InsertKeyframe(const CRationalTime& time) override
    {
        if (!m_supportsKeyframes || m_keyframes.KeyframeExistsAtTime(time, false) || m_readOnly)
            return false;
        // The value is evaluated before the keyframe is added, so the new keyframe takes what the
        // property already gives at this time. On an empty property the evaluation fails and
        // nothing is inserted.
        Value v{};
        if (!GetValueAtTime(time, v, false))
            return false;
        if (!m_keyframes.AddKeyframe(v, time, false))
            return false;
        NotifyCoreOfChanges();
        return true;
    }

    bool RemoveKeyframeAtTime(const CRationalTime& time, bool wholeFrame) override
    {
        if (m_readOnly)
            return false;
        if (!wholeFrame) {
            if (KeyframeExistsAtTime(time, false) && m_keyframes.RemoveKeyframe(time)) {
                NotifyCoreOfChanges();
                return true;
            }
            return false;
        }
        // The range covers one frame and stops a tick before the next one starts: with a frame of
        // 10 ticks, time 30 gives 30 to 39, which leaves a keyframe at 40 alone.
        CRationalTime end = time + Utilities::GetFrameDuration(time.GetScale());
        end.SetValue(end.GetValue() - 1);
        m_keyframes.RemoveKeyframesInRange(time, end, false);
        return false;
    }

    bool OffsetKeyframeTimes(const CRationalTime& from, const CRationalTime& offset) override
    {
        if (!m_supportsKeyframes || m_readOnly || m_keyframes.Count() == 0)
            return false;
        // Moves are made without resorting, so the list can be out of order midway, for example
        // when a negative offset carries a keyframe past one that lies before from. Binary
        // searches would miss keyframes then, so they stay off until the order is restored.
        m_keyframes.binaryKeyframeSearches = false;
        const unsigned int count = m_keyframes.Count();
        auto visit = [&](unsigned int i) {
            // The count was taken before the first move, so the index is checked against the
            // current count in case the list has become shorter.
            if (i >= m_keyframes.Count())
                return;
            const CRationalTime t = m_keyframes.GetKeyframePtrByIndex(i)->GetTime();
            if (t >= from)
                m_keyframes.MoveKeyframe(t, t + offset, false, false);
        };
        // A later shift starts with the last keyframe and an earlier shift with the first, so a
        // keyframe doesn't land on a neighbour still waiting to move. With keyframes at 0, 10 and
        // 20 and an offset of 10, 20 goes to 30 first, then 10 to 20, then 0 to 10.
        if (offset.GetValue() > 0) {
            for (unsigned int i = count; i-- > 0;)
                visit(i);
        } else {
            for (unsigned int i = 0; i < count; ++i)
                visit(i);
        }
        // Sorting must come before binary searches are turned on again, since they depend on time
        // order.
        m_keyframes.EnsureProperTimeOrder();
        m_keyframes.binaryKeyframeSearches = true;
        NotifyCoreOfChanges();
        return true;
    }

    bool RemoveKeyframesBetweenTimes(const CRationalTime& start, const CRationalTime& end) override
    {
        // A reversed range is refused. Both ends are inclusive, and a valid range that happens to
        // hold no keyframe still returns true.
        if (!(end >= start) || m_readOnly || m_keyframes.Count() == 0)
            return false;
        // Going backwards keeps the lower indexes valid after a removal.
        for (unsigned int i = m_keyframes.Count(); i-- > 0;) {
            const CRationalTime t = m_keyframes.GetKeyframePtrByIndex(i)->GetTime();
            if (start <= t && t <= end)
                m_keyframes.RemoveKeyframeByIndex(i);
        }
        NotifyCoreOfChanges();
        return true;
    }

    bool ReverseKeyframes() override
    {
        if (m_readOnly || !m_keyframes.ReverseKeyframes())
            return false;
        NotifyCoreOfChanges();
        return true;
    }

    // Adds the source's keyframes shifted by offset, through SetValueAtTime, so their values are
    // legalized, a keyframe already at a target time gets the new value, and newly added ones are
    // not roving.
    bool AppendKeyframes(const AnimationPropertyBase* sourceBase, const CRationalTime& offset) override
    {
        if (!m_core || m_readOnly || !sourceBase)
            return false;
        // Both properties must share the same template arguments; a source of another value kind
        // is refused.
        const auto* source = dynamic_cast<const KeyframedAnimationProperty*>(sourceBase);
        if (!source)
            return false;
        const std::uint64_t scale = CoreTimeScale();
        // The join is the last frame before the appended part begins. A keyframe there keeps the
        // earlier part from blending into the appended one.
        const CRationalTime join = offset - Utilities::GetFrameDuration(scale);
        const bool spatial = CoreSaysSpatial();
        // If both sides hold one and the same value, no keyframes are needed and the property
        // stays constant. Two empty properties also count as single valued, but their values can't
        // be read, so they fall through to the loop.
        if (!spatial && IsSingleValue() && source->IsSingleValue()) {
            Value mine{}, theirs{};
            if (GetValueAtTime(join, mine, true) &&
                source->GetValueAtTime(CRationalTime(0, scale), theirs, true) && ValuesEqual(mine, theirs)) {
                NotifyCoreOfChanges();
                return true;
            }
        }
        for (unsigned int i = 0; i < source->m_keyframes.Count(); ++i) {
            KeyT k;
            if (!source->m_keyframes.GetKeyframeByIndex(i, k))
                continue;
            // The insertion is asked for on every pass, but InsertKeyframe refuses a time that is
            // already taken, so at most one keyframe is added at the join.
            if (spatial) {
                InsertKeyframe(join);
            } else if (i == 0 && join.GetValue() >= 0) {
                // A join keyframe is added only if the value really changes. Say the last keyframe
                // has value 5 at tick 10, the offset is 100, a frame is 10 ticks and the source
                // starts with 8: a 5 goes in at 90, so the change to 8 takes one frame instead of
                // spreading from 10 to 100.
                Value here{};
                if (!KeyframeExistsAtTime(join, false) && GetValueAtTime(join, here, true) &&
                    !ValuesEqual(here, k.Value()))
                    InsertKeyframe(join);
            }
            SetValueAtTime(k.GetTime() + offset, k.Value(), false);
        }
        NotifyCoreOfChanges();
        return true;
    }

    bool MoveKeyframes(const CRationalTime& start, const CRationalTime& end, const CRationalTime& offset,
                       bool removeSource) override
    {
        if (m_readOnly || !m_keyframes.MoveKeyframes(start, end, offset, removeSource))
            return false;
        NotifyCoreOfChanges();
        return true;
    }

    bool KeyframeExistsAtTime(const CRationalTime& time, bool ignoreRoving) const override
    {
        return m_supportsKeyframes && m_keyframes.Count() > 0 && m_keyframes.KeyframeExistsAtTime(time, ignoreRoving);
    }
    bool KeyframeExistsAfterTime(const CRationalTime& time) const override
    {
        return m_supportsKeyframes && m_keyframes.Count() > 0 && m_keyframes.KeyframeExistsAfterTime(time);
    }
    bool KeyframeExistsBeforeTime(const CRationalTime& time) const override
    {
        return m_supportsKeyframes && m_keyframes.Count() > 0 && m_keyframes.KeyframeExistsBeforeTime(time);
    }
    bool GetTimeOfKeyframePrior(const CRationalTime& time, CRationalTime& out) const override
    {
        KeyT k;
        if (!m_keyframes.GetKeyframeBefore(time, k))
            return false;
        out = k.GetTime();
        return true;
    }
    bool GetTimeOfKeyframeAfter(const CRationalTime& time, CRationalTime& out) const override
    {
        KeyT k;
        if (!m_keyframes.GetKeyframeAfter(time, k))
            return false;
        out = k.GetTime();
        return true;
    }
    bool GetKeyframeIndex(const CRationalTime& time, unsigned int& index) const override
    {
        return m_keyframes.GetKeyframeIndex(time, index);
    }
    bool GetTimeRangeOfKeyframes(CRationalTime& first, CRationalTime& last, bool selectedOnly) const override
    {
        return m_keyframes.GetTimeRangeOfKeyframes(first, last, selectedOnly);
    }
    bool KeyframeAtTimeIsSelected(const CRationalTime& time) const override
    {
        return m_keyframes.IsKeyframeSelected(time);
    }
    void SelectKeyframeAtTime(const CRationalTime& time, bool select) override
    {
        m_keyframes.SelectKeyframe(time, select);
    }
    void SelectAllKeyframes(bool select) override { m_keyframes.SelectAllKeyframes(select); }
    unsigned int GetNumSelectedKeyframes() const override { return m_keyframes.GetNumSelectedKeyframes(); }
    bool AnyKeyframesSelected() const override { return m_keyframes.AnyKeyframesSelected(); }
    void RemoveSelectedKeyframes() override
    {
        m_keyframes.RemoveSelectedKeyframes();
        NotifyCoreOfChanges();
    }
    bool GetKeyframeTime(unsigned int index, CRationalTime& out) const override
    {
        if (!m_supportsKeyframes || index >= m_keyframes.Count())
            return false;
        out = m_keyframes.GetKeyframePtrByIndex(index)->GetTime();
        return true;
    }
    bool SetKeyframeTime(unsigned int index, const CRationalTime& time, bool resort, bool failIfOccupied) override
    {
        if (!m_supportsKeyframes || m_readOnly || index >= m_keyframes.Count())
            return false;
        // The collection moves keyframes by time, so the index is first turned into the keyframe's
        // current time.
        const CRationalTime from = m_keyframes.GetKeyframePtrByIndex(index)->GetTime();
        if (!m_keyframes.MoveKeyframe(from, time, resort, failIfOccupied))
            return false;
        NotifyCoreOfChanges();
        return true;
    }
    bool SetKeyframeTime(const CRationalTime& oldTime, const CRationalTime& newTime, bool resort,
                         bool failIfOccupied) override
    {
        if (!m_supportsKeyframes || m_readOnly || !m_keyframes.KeyframeExistsAtTime(oldTime, false))
            return false;
        if (!m_keyframes.MoveKeyframe(oldTime, newTime, resort, failIfOccupied))
            return false;
        NotifyCoreOfChanges();
        return true;
    }
    void EnsureKeyframeTimeOrder() override { m_keyframes.EnsureProperTimeOrder(); }
    bool KeyframeIsRoving(const CRationalTime& time) const override
    {
        if (!m_supportsKeyframes || !m_supportsRoving || m_keyframes.Count() == 0)
            return false;
        return m_keyframes.IsKeyframeRoving(time);
    }
    bool SetKeyframeIsRoving(const CRationalTime& time, bool roving) override
    {
        if (!m_supportsKeyframes || !m_supportsRoving || m_keyframes.Count() == 0)
            return false;
        return m_keyframes.SetKeyframeRoving(time, roving);
    }

    bool WriteXml(XML::CAnimCoreXmlWriter& writer, XML::DOMElement* parent) const override
    {
        if (!parent)
            return false;
        XML::DOMElement* element = writer.CreateElement(u"Property");
        if (!element)
            return false;
        writer.SetElementAttribute(element, u"id", m_id);
        // An index of -1 means no time map and is left out of the element; ReadXml then leaves the
        // current index unchanged.
        if (m_timeMapIndex != -1)
            writer.SetElementAttribute(element, u"TimeMapIndex", m_timeMapIndex);
        writer.SetElementAttribute(element, u"ignoreTimeMap", m_ignoreTimeMap);
        writer.SetElementAttribute(element, u"visible", m_visible);
        writer.SetElementAttribute(element, u"readonly", m_readOnly);
        writer.SetElementAttribute(element, u"enabled", m_enabled);
        if (m_userProperty) {
            writer.SetElementAttribute(element, u"userProperty", true);
            UTF16String type;
            GetPropertyTypeString(type);
            writer.SetElementAttribute(element, u"type", type);
        }
        for (unsigned int i = 0; i < m_keyframes.Count(); ++i)
            m_keyframes.GetKeyframePtrByIndex(i)->WriteXml(writer, element);
        return writer.AppendChild(parent, element);
    }

    bool ReadXml(XML::CAnimCoreXmlNode& node, unsigned int version) override
    {
        bool flag = false;
        if (node.GetElementAttrValue(u"visible", flag))
            m_visible = flag;
        if (node.GetElementAttrValue(u"enabled", flag))
            m_enabled = flag;
        int index = -1;
        if (node.GetElementAttrValue(u"TimeMapIndex", index))
            SetTimeMapIndex(index);
        if (node.GetElementAttrValue(u"ignoreTimeMap", flag))
            SetIgnoreTimeMap(flag);
        UTF16String text;
        // The presence of the attribute is what counts: its text is read but not examined. This
        // matches WriteXml, which writes the attribute only for user properties.
        if (node.GetElementAttrValueHelper(u"userProperty", text))
            m_userProperty = true;
        bool result = false;
        // Without a core there is no time scale to read keyframes in, so the attributes above
        // still take effect but the result is false.
        if (m_core) {
            // Read every keyframe first and add them in time order, so that a long
            // or shuffled list costs n log n; the first keyframe read is put at time
            // zero and a time already taken keeps the keyframe read first.
            std::vector<KeyT> read;
            KeyT scratch;
            scratch.SetTimeScale(CoreTimeScale());
            const unsigned int count = node.GetTotalChildren(u"Keyframe");
            for (unsigned int i = 0; i < count; ++i) {
                XML::CAnimCoreXmlNode* child = node.GetChildNode(u"Keyframe", i);
                if (!child || !scratch.ReadXml(*child, version))
                    continue;
                if (i == 0 && !scratch.GetTime().IsZero()) {
                    CRationalTime t = scratch.GetTime();
                    t.SetValue(0);
                    scratch.SetTime(t);
                }
                // A keyframe with a negative time is dropped; the rest are still loaded.
                if (scratch.GetTime().GetValue() < 0)
                    continue;
                read.push_back(scratch);
            }
            // The sort must be stable: keyframes sharing a time keep their reading order, which
            // lets the one read first be added first.
            std::stable_sort(read.begin(), read.end(), Collection::KeyframeTimeSortCompare);
            for (const KeyT& k : read)
                m_keyframes.AddKeyframe(k.Value(), k.GetTime(), k.GetIsRoving());
            m_keyframes.EnsureProperTimeOrder();
            m_keyframes.binaryKeyframeSearches = true;
            NotifyCoreOfChanges();
            result = true;
        }
        // Keyframes were added straight to the collection, so neither an earlier read-only state
        // nor the one loaded here blocks them.
        if (node.GetElementAttrValue(u"readonly", flag))
            m_readOnly = flag;
        return result;
    }

    // ------------------------------------------------------------ the family's own

    virtual bool IsSingleValue() const
    {
        // An empty property and one with a single keyframe both count as single valued, so true
        // doesn't promise that a value can be read.
        if (!m_supportsKeyframes || m_keyframes.Count() < 2)
            return true;
        const Value& first = m_keyframes.GetKeyframePtrByIndex(0)->Value();
        for (unsigned int i = 1; i < m_keyframes.Count(); ++i)
            if (!ValuesEqual(m_keyframes.GetKeyframePtrByIndex(i)->Value(), first))
                return false;
        return true;
    }

    // The two kinds differ before the first keyframe. With the first keyframe at 10, a read at 5
    // fails if the property is not tweenable, but gives the value at 10 if it is. Only tweenable
    // reads use the time maps, and rawTime skips them.
    virtual bool GetValueAtTime(const CRationalTime& time, Value& out, bool rawTime) const
    {
        if (!m_supportsKeyframes)
            return false;
        if (!m_tweenable) {
            if (m_keyframes.KeyframeExistsAtTime(time, false))
                return m_keyframes.GetKeyframeValue(time, out);
            if (m_keyframes.Count() == 0)
                return false;
            KeyT before;
            if (!m_keyframes.GetKeyframeBefore(time, before))
                return false;
            out = before.Value();
            return true;
        }
        CRationalTime t = time;
        if (!rawTime)
            GetTimeAsAffectedByTimeMap(time, t);
        return GetValueAtPropertyTime(t, out);
    }

    // GetValueAtTime of a tweenable property once the time has been through
    // the time maps.
    bool GetValueAtPropertyTime(const CRationalTime& t, Value& out) const
    {
        // An exact hit returns the stored value without interpolating, so InterpolateValue only
        // sees times between two keyframes.
        if (m_keyframes.KeyframeExistsAtTime(t, false))
            return m_keyframes.GetKeyframeValue(t, out);
        if (m_keyframes.Count() == 0)
            return false;
        KeyT before, after;
        bool hasBefore = false, hasAfter = false;
        m_keyframes.GetKeyframesBeforeAndAfter(t, before, after, hasBefore, hasAfter);
        if (hasBefore && !hasAfter) {
            out = before.Value();
            return true;
        }
        if (!hasBefore && hasAfter) {
            out = after.Value();
            return true;
        }
        if (!hasBefore)
            return false;
        const bool ok = InterpolateValue(before, after, t, out);
        // Interpolation can overshoot the limits even when both keyframes are within them, as a
        // Bezier curve may, so the result is legalized as well.
        LegalizeValue(out);
        return ok;
    }

    virtual bool SetValueAtTime(const CRationalTime& time, Value value, bool onlyIfChanged)
    {
        if (m_readOnly)
            return false;
        Value legal = value;
        LegalizeValue(legal);
        if (!m_supportsKeyframes)
            return false;
        bool write = true;
        // The comparison uses the evaluated value, not just stored keyframes. If the curve already
        // gives 5 at a time between two keyframes, setting 5 there adds no keyframe, yet the call
        // still returns true and notifies the core.
        if (onlyIfChanged) {
            Value current{};
            GetValueAtTime(time, current, false);
            write = !ValuesEqual(value, current);
        }
        if (write) {
            const bool ok = KeyframeExistsAtTime(time, false) ? m_keyframes.SetKeyframeValue(time, legal)
                                                              : m_keyframes.AddKeyframe(legal, time, false);
            if (!ok)
                return false;
        }
        NotifyCoreOfChanges();
        return true;
    }

    // Values are appended to whatever text already holds, with commas only between the new ones.
    // If no sample can be taken, text is left as it was.
    virtual bool GetValues(const CRationalTime& start, const CRationalTime& end, const CRationalTime& step,
                           UTF16String& text) const
    {
        std::vector<Value> values;
        if (!GetValues(start, end, step, values))
            return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                text += u",";
            text += PropertyValueText(values[i]);
        }
        return !text.empty();
    }

    // Samples from start to end. A step that is not positive gives no samples.
    virtual bool GetValues(const CRationalTime& start, const CRationalTime& end, const CRationalTime& step,
                           std::vector<Value>& values) const
    {
        values.clear();
        if (step.GetValue() <= 0 || step.GetScale() == 0)
            return false;
        // The end time is included, but sampling stops early once no later keyframe can change the
        // value. With keyframes at 0 and 15, a range of 0 to 40 and a step of 10, the samples are
        // taken at 0, 10 and 20 only. A time map may still lead elsewhere, so with one set the
        // whole range is sampled. Failed reads are skipped, so callers shouldn't derive a sample's
        // time from its index.
        for (CRationalTime t = start; t <= end;) {
            Value v{};
            if (GetValueAtTime(t, v, false))
                values.push_back(v);
            if (!KeyframeExistsAfterTime(t) && m_timeMapIndex < 0)
                break;
            const CRationalTime nextTime = t + step;
            if (!(nextTime > t))
                break; // saturated: the sum no longer moves
            t = nextTime;
        }
        return !values.empty();
    }

    virtual bool InterpolateValue(const KeyT&, const KeyT&, const CRationalTime&, Value&) const
    {
        return false;
    }
    virtual void LegalizeValue(Value&) const {}

    // ------------------------------------------------------------ non-virtual

    bool GetValidMinValue(Value& out) const
    {
        if (!m_min)
            return false;
        out = *m_min;
        return true;
    }
    bool GetValidMaxValue(Value& out) const
    {
        if (!m_max)
            return false;
        out = *m_max;
        return true;
    }
    void SetValidMinValue(Value v) { m_min = v; }
    void SetValidMaxValue(Value v) { m_max = v; }

    // Replaces the whole animation with one legalized keyframe at time zero. If keyframes are
    // unsupported or the core's scale is zero, the keyframes stay as they are, but the core is
    // still notified.
    void Reset(Value value)
    {
        if (!m_core || m_readOnly)
            return;
        const std::uint64_t scale = CoreTimeScale();
        if (m_supportsKeyframes && scale != 0) {
            m_keyframes.ClearKeyframes();
            LegalizeValue(value);
            m_keyframes.AddKeyframe(value, CRationalTime(0, scale), false);
        }
        NotifyCoreOfChanges();
    }

    // Unlike SetValueAtTime, this stores the value without passing it through LegalizeValue, so
    // the caller must supply one within the limits.
    bool AddKeyframe(const CRationalTime& time, Value value)
    {
        if (m_readOnly || !m_keyframes.AddKeyframe(value, time, false))
            return false;
        NotifyCoreOfChanges();
        return true;
    }
    bool GetKeyframe(unsigned int index, KeyT& out) const { return m_keyframes.GetKeyframeByIndex(index, out); }
    // Writing through this pointer bypasses the read-only check, the limits and the change
    // notification, so the caller has to take care of them.
    KeyT* GetKeyframePtr(unsigned int index) { return m_keyframes.GetKeyframePtrByIndex(index); }
    bool RemoveKeyframe(unsigned int index)
    {
        if (index >= m_keyframes.Count() || m_readOnly)
            return false;
        return m_keyframes.RemoveKeyframeByIndex(index);
    }
    // Callers that turn binary searches off must call EnsureKeyframeTimeOrder before turning them
    // on again if they disturbed the order, since enabling them doesn't sort.
    void DisableBinaryKeyframeSearches() { m_keyframes.binaryKeyframeSearches = false; }
    void EnableBinaryKeyframeSearches() { m_keyframes.binaryKeyframeSearches = true; }
    bool HasRovingKeyframes() const
    {
        for (unsigned int i = 0; i < m_keyframes.Count(); ++i)
            if (m_keyframes.GetKeyframePtrByIndex(i)->GetIsRoving())
                return true;
        return false;
    }

    const Collection& Keyframes() const { return m_keyframes; }

protected:
    static bool ValuesEqual(const Value& a, const Value& b) { return !(a != b); }

    Collection m_keyframes;
    // An empty optional means there is no limit on that side. Setting a limit doesn't change
    // keyframes already stored.
    std::optional<Value> m_min;
    std::optional<Value> m_max;
};

// Numeric clamp of the keyframed and constant number kinds: the minimum first,
// then the maximum (so a maximum below the minimum wins). NaN passes unchanged.
template <class Value>
void ClampToBounds(Value& value, const std::optional<Value>& minimum, const std::optional<Value>& maximum)
{
    // With a minimum of 10 and a maximum of 5, a value of 7 is first raised to 10 and then lowered
    // to 5. A missing bound skips its step.
    if (minimum && value < *minimum)
        value = *minimum;
    if (maximum && value > *maximum)
        value = *maximum;
}

} // namespace AnimationCore::Properties
