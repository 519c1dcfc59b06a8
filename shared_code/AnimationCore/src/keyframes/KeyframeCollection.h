/*
 * Keeps keyframes in a time-sorted vector and answers lookups at, before or after a time. Nearly
 * every time-based call goes through SearchForKeyframe, which picks a shortcut, a linear scan or a
 * binary search and yields an index that the caller then reads, changes, erases or inserts beside.
 * Those answers depend on the vector's order, so changes either insert in place or end with
 * EnsureProperTimeOrder. Non-const calls that can alter keyframes first take a fresh revision
 * stamp, which lets readers compare stamps instead of contents.
 */
#pragma once
// The keyframes of one keyframed property, held by value in time order.
//
// Indexes are 0-based; positions (used for iteration) are 1-based and position 0
// names no keyframe. No two keyframes share a time (tick count and scale). The
// owner keeps a keyframe at time zero first in a non-empty collection, gives every
// time the motion's time scale, and clears binaryKeyframeSearches only during a
// batch of changes that may break the time order.

#include "AnimationCore/src/keyframes/TypedKeyframe.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace AnimationCore::Keyframe {

// A stamp no keyframe collection of any kind has had before (never 0).
std::uint64_t NextKeyframeRevision();

// K is the stored keyframe type and V the type of its value. K must be default-constructible,
// copyable, constructible from a value and a time, and offer the time, roving, selection and time
// scale accessors of TypedKeyframe.
template <class K, class V>
class CKeyframeCollectionType {
public:
    enum KeyframeSearchMode { kSearchAtTime, kSearchBefore, kSearchAfter };
    using Position = std::uint64_t;

    CKeyframeCollectionType() = default;
    virtual ~CKeyframeCollectionType() = default;
    // Declaring the copy operations leaves the class without move operations, so std::move on a
    // collection copies. A moved-from vector would be emptied while m_revision kept its old
    // number, which would break the rule that one stamp means one set of keyframes.
    CKeyframeCollectionType(const CKeyframeCollectionType&) = default;
    CKeyframeCollectionType& operator=(const CKeyframeCollectionType&) = default;

    unsigned int Count() const { return static_cast<unsigned int>(m_keyframes.size()); }
    void ClearKeyframes()
    {
        Touch();
        m_keyframes.clear();
    }

    // A stamp of the keyframes' contents: every call that may change them
    // (including the ones handing out writable keyframes) takes a stamp no
    // collection had before, and copies keep the stamp with the contents,
    // so two collections of one stamp hold the same keyframes. Readers keep
    // values derived from the keyframes as long as the stamp stays.
    std::uint64_t Revision() const { return m_revision; }

    Position GetStartPos() const { return m_keyframes.empty() ? 0 : 1; }
    Position GetEndPos() const { return m_keyframes.size(); }

    // Returns the keyframe at pos and steps pos forward, to 0 after the last one, so a loop can
    // run while pos is not 0. With three keyframes pos goes 1, 2, 3, 0. An invalid pos yields a
    // default K and stays unchanged.
    K GetNext(Position& pos) const
    {
        if (!ValidPos(pos))
            return K();
        K k = m_keyframes[pos - 1];
        pos = pos < m_keyframes.size() ? pos + 1 : 0;
        return k;
    }
    K GetPrev(Position& pos) const
    {
        if (!ValidPos(pos))
            return K();
        K k = m_keyframes[pos - 1];
        // Position 1 steps down to 0, which ends a backward walk without a special case.
        --pos;
        return k;
    }
    // Like GetNext, but hands out the stored keyframe itself. The stamp is taken here and not when
    // the caller writes, so finish writing before anyone reads Revision. Inserting or erasing
    // keyframes can invalidate the pointer.
    K* GetNextPtr(Position& pos)
    {
        Touch();
        if (!ValidPos(pos))
            return nullptr;
        K* k = &m_keyframes[pos - 1];
        pos = pos < m_keyframes.size() ? pos + 1 : 0;
        return k;
    }
    K* GetPrevPtr(Position& pos)
    {
        Touch();
        if (!ValidPos(pos))
            return nullptr;
        K* k = &m_keyframes[pos - 1];
        --pos;
        return k;
    }
    bool GetKeyframeByIndex(unsigned int index, K& out) const
    {
        if (index >= m_keyframes.size())
            return false;
        out = m_keyframes[index];
        return true;
    }
    K* GetKeyframePtrByIndex(unsigned int index)
    {
        Touch();
        return index < m_keyframes.size() ? &m_keyframes[index] : nullptr;
    }
    // Takes no new stamp, so read through a const collection when nothing will be changed; the
    // non-const overload makes values cached by Revision stale.
    const K* GetKeyframePtrByIndex(unsigned int index) const
    {
        return index < m_keyframes.size() ? &m_keyframes[index] : nullptr;
    }

    // ------------------------------------------------------------ lookups

    bool SearchForKeyframe(const CRationalTime& t, KeyframeSearchMode mode, unsigned int& index) const
    {
        // A failed search leaves 0 here, which is also a valid index, so callers must test the
        // return value before using it.
        index = 0;
        const unsigned int count = Count();
        if (count == 0)
            return false;
        // Time zero is answered from the first slot alone, before binaryKeyframeSearches is looked
        // at. The keyframe at zero must therefore sit at index 0 even while the rest is out of
        // order. Nothing is taken to lie before zero, and the next keyframe is index 1.
        if (t.IsZero()) {
            switch (mode) {
            case kSearchAtTime:
                return m_keyframes[0].GetTime() == t;
            case kSearchBefore:
                return false;
            case kSearchAfter:
                if (count < 2)
                    return false;
                index = 1;
                return true;
            }
            return false;
        }
        // Without a dependable order neither the first and last times nor a binary search mean
        // anything, so the whole vector is scanned.
        if (!binaryKeyframeSearches)
            return SearchForKeyframeHelperLinear(t, mode, index);
        const CRationalTime first = m_keyframes.front().GetTime();
        const CRationalTime last = m_keyframes.back().GetTime();
        if (t >= first && t <= last) {
            // Below four keyframes a scan costs no more than halving.
            if (count < 4)
                return SearchForKeyframeHelperLinear(t, mode, index);
            return SearchForKeyframeHelperBinary(t, mode, index);
        }
        // Outside the covered range only two questions have an answer: the last keyframe lies
        // before a later t, and the first lies after an earlier t. With times 10 to 40, t = 50
        // gives the last index for kSearchBefore and false for the other modes.
        if (mode == kSearchBefore && t > last) {
            index = count - 1;
            return true;
        }
        if (mode == kSearchAfter && t < first) {
            index = 0;
            return true;
        }
        return false;
    }

    // kSearchAtTime works in any order. The other modes return the first later keyframe from the
    // front or the first earlier one from the back, which is the nearest one only if the vector is
    // sorted. index is written only on success.
    bool SearchForKeyframeHelperLinear(const CRationalTime& t, KeyframeSearchMode mode,
                                       unsigned int& index) const
    {
        const unsigned int count = Count();
        switch (mode) {
        case kSearchAtTime:
            for (unsigned int i = 0; i < count; ++i)
                if (m_keyframes[i].GetTime() == t) {
                    index = i;
                    return true;
                }
            return false;
        case kSearchAfter:
            for (unsigned int i = 0; i < count; ++i)
                if (m_keyframes[i].GetTime() > t) {
                    index = i;
                    return true;
                }
            return false;
        case kSearchBefore:
            // The test comes before the decrement, so the unsigned counter visits count - 1 down
            // to 0 and an empty collection never enters the body.
            for (unsigned int i = count; i-- > 0;)
                if (m_keyframes[i].GetTime() < t) {
                    index = i;
                    return true;
                }
            return false;
        }
        return false;
    }

    // Needs a sorted, non-empty vector, since Count() - 1 would wrap at zero. It narrows lo and hi
    // to neighbours around t, or stops early when mid hits t. For times 0, 10, 20, 30 and t = 25,
    // lo moves to 1 and then 2 while hi stays 3; kSearchBefore gives 2, kSearchAfter gives 3 and
    // kSearchAtTime fails.
    bool SearchForKeyframeHelperBinary(const CRationalTime& t, KeyframeSearchMode mode,
                                       unsigned int& index) const
    {
        unsigned int lo = 0, hi = Count() - 1;
        // While the gap exceeds 1, mid lies strictly between lo and hi. That guarantees progress
        // and keeps mid - 1 and mid + 1 inside the vector in the branch below.
        while (hi - lo > 1) {
            const unsigned int mid = (lo + hi) / 2;
            const CRationalTime m = m_keyframes[mid].GetTime();
            if (t < m) {
                hi = mid;
            } else if (t > m) {
                lo = mid;
            } else {
                switch (mode) {
                case kSearchAtTime:
                    // Within the tolerance but not the same representation is no match.
                    if (!(m == t))
                        return false;
                    index = mid;
                    return true;
                case kSearchBefore:
                    index = mid - 1;
                    return true;
                case kSearchAfter:
                    index = mid + 1;
                    return true;
                }
                return false;
            }
        }
        // The two ends of the vector are never chosen as mid, so lo and hi still have to be
        // compared with t here. For t equal to the first time, kSearchBefore fails because t is
        // not greater than the time at lo.
        switch (mode) {
        case kSearchAtTime:
            if (m_keyframes[hi].GetTime() == t) {
                index = hi;
                return true;
            }
            if (m_keyframes[lo].GetTime() == t) {
                index = lo;
                return true;
            }
            return false;
        case kSearchBefore:
            if (t > m_keyframes[lo].GetTime()) {
                index = lo;
                return true;
            }
            return false;
        case kSearchAfter:
            if (t < m_keyframes[hi].GetTime()) {
                index = hi;
                return true;
            }
            return false;
        }
        return false;
    }

    bool GetKeyframeIndex(const CRationalTime& t, unsigned int& index) const
    {
        return SearchForKeyframe(t, kSearchAtTime, index);
    }
    // With ignoreRoving set, a roving keyframe at t counts as absent.
    bool KeyframeExistsAtTime(const CRationalTime& t, bool ignoreRoving) const
    {
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchAtTime, i))
            return false;
        return !(ignoreRoving && m_keyframes[i].GetIsRoving());
    }
    bool KeyframeExistsBeforeTime(const CRationalTime& t) const
    {
        unsigned int i = 0;
        return SearchForKeyframe(t, kSearchBefore, i);
    }
    bool KeyframeExistsAfterTime(const CRationalTime& t) const
    {
        unsigned int i = 0;
        return SearchForKeyframe(t, kSearchAfter, i);
    }
    bool GetKeyframeValue(const CRationalTime& t, V& value) const
    {
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchAtTime, i))
            return false;
        m_keyframes[i].GetValue(value);
        return true;
    }
    bool GetKeyframeBefore(const CRationalTime& t, K& out) const
    {
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchBefore, i))
            return false;
        out = m_keyframes[i];
        return true;
    }
    bool GetKeyframeAfter(const CRationalTime& t, K& out) const
    {
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchAfter, i))
            return false;
        out = m_keyframes[i];
        return true;
    }

    // The return value tells whether t could be placed, not whether both neighbours exist; check
    // hasBefore and hasAfter before reading before and after. A non-zero t with no earlier
    // keyframe returns false, while time zero in a non-empty collection returns true with
    // hasBefore false.
    bool GetKeyframesBeforeAndAfter(const CRationalTime& t, K& before, K& after, bool& hasBefore,
                                    bool& hasAfter) const
    {
        hasBefore = false;
        hasAfter = false;
        if (m_keyframes.empty())
            return false;
        if (t.IsZero()) {
            if (m_keyframes.size() >= 2) {
                after = m_keyframes[1];
                hasAfter = true;
            }
            return true;
        }
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchBefore, i))
            return false;
        before = m_keyframes[i];
        hasBefore = true;
        // The neighbour is simply the next slot, so it may lie at t itself. For times 0, 10, 20
        // and t = 10, before is the keyframe at 0 and after is the one at 10.
        if (i + 1 < m_keyframes.size()) {
            after = m_keyframes[i + 1];
            hasAfter = true;
        }
        return true;
    }

    // Only the Bezier member: the keyframe whose time equals t exactly.
    bool GetKeyframeAtTime(const CRationalTime& t, K& out) const
        requires std::is_same_v<V, DataTypes::CubicBezierPoint>
    {
        for (const K& k : m_keyframes)
            if (k.GetTime() == t) {
                out = k;
                return true;
            }
        return false;
    }

    bool IsKeyframeRoving(const CRationalTime& t) const
    {
        unsigned int i = 0;
        return SearchForKeyframe(t, kSearchAtTime, i) && m_keyframes[i].GetIsRoving();
    }
    bool IsKeyframeSelected(const CRationalTime& t) const
    {
        unsigned int i = 0;
        return SearchForKeyframe(t, kSearchAtTime, i) && m_keyframes[i].GetIsSelected();
    }
    unsigned int GetNumSelectedKeyframes() const
    {
        return static_cast<unsigned int>(std::count_if(
            m_keyframes.begin(), m_keyframes.end(), [](const K& k) { return k.GetIsSelected(); }));
    }
    bool AnyKeyframesSelected() const { return GetNumSelectedKeyframes() > 0; }

    // Takes the range from the outermost matching keyframes, which relies on time order. Returns
    // false and leaves first and last untouched if the collection is empty, or if selectedOnly is
    // set and nothing is selected. A single match gives first equal to last.
    bool GetTimeRangeOfKeyframes(CRationalTime& first, CRationalTime& last, bool selectedOnly) const
    {
        if (m_keyframes.empty())
            return false;
        if (!selectedOnly) {
            first = m_keyframes.front().GetTime();
            last = m_keyframes.back().GetTime();
            return true;
        }
        const K* firstSel = nullptr;
        const K* lastSel = nullptr;
        for (const K& k : m_keyframes)
            if (k.GetIsSelected()) {
                if (!firstSel)
                    firstSel = &k;
                lastSel = &k;
            }
        if (!firstSel)
            return false;
        first = firstSel->GetTime();
        last = lastSel->GetTime();
        return true;
    }

    // ------------------------------------------------------------ changes

    bool AddKeyframe(const V& value, const CRationalTime& t, bool roving)
    {
        Touch();
        unsigned int i = 0;
        if (SearchForKeyframe(t, kSearchAtTime, i))
            return false;
        K k(value, t);
        k.SetIsRoving(roving);
        if (m_keyframes.empty()) {
            if (t.IsZero())
                k.SetIsRoving(false);
            m_keyframes.push_back(k);
            return true;
        }
        // Inserting right after the nearest earlier keyframe keeps the order without a sort.
        // Adding 20 to 0, 10, 30 finds index 1 and inserts at index 2. With no earlier keyframe
        // the new one goes first.
        if (SearchForKeyframe(t, kSearchBefore, i))
            m_keyframes.insert(m_keyframes.begin() + i + 1, k);
        else
            m_keyframes.insert(m_keyframes.begin(), k);
        return true;
    }
    bool SetKeyframeValue(const CRationalTime& t, const V& value)
    {
        Touch();
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchAtTime, i))
            return false;
        m_keyframes[i].SetValue(value);
        return true;
    }
    bool SetKeyframeRoving(const CRationalTime& t, bool roving)
    {
        Touch();
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchAtTime, i))
            return false;
        m_keyframes[i].SetIsRoving(roving);
        return true;
    }
    // Selection counts as stamped content too, so a change of selection alone renews the revision.
    // A time without a keyframe is ignored.
    void SelectKeyframe(const CRationalTime& t, bool select)
    {
        Touch();
        unsigned int i = 0;
        if (SearchForKeyframe(t, kSearchAtTime, i))
            m_keyframes[i].SetIsSelected(select);
    }
    void SelectAllKeyframes(bool select)
    {
        Touch();
        for (K& k : m_keyframes)
            k.SetIsSelected(select);
    }
    bool RemoveKeyframe(const CRationalTime& t)
    {
        Touch();
        unsigned int i = 0;
        if (!SearchForKeyframe(t, kSearchAtTime, i))
            return false;
        m_keyframes.erase(m_keyframes.begin() + i);
        return true;
    }
    bool RemoveKeyframe(Position pos)
    {
        Touch();
        if (!ValidPos(pos))
            return false;
        m_keyframes.erase(m_keyframes.begin() + static_cast<std::ptrdiff_t>(pos - 1));
        return true;
    }
    // Index 2 becomes position 3. Widening to Position before adding 1 keeps the largest unsigned
    // int from wrapping to 0.
    bool RemoveKeyframeByIndex(unsigned int index) { return RemoveKeyframe(Position{index} + 1); }

    // Both ends are inclusive, and a keyframe at time zero survives unless includeTimeZero is set.
    // The result is true even if nothing was removed.
    bool RemoveKeyframesInRange(const CRationalTime& start, const CRationalTime& end, bool includeTimeZero)
    {
        Touch();
        // Going backwards means an erase shifts only slots already visited. It also allows the
        // early stop at the first time below start, which needs a sorted vector.
        for (std::size_t i = m_keyframes.size(); i-- > 0;) {
            const CRationalTime t = m_keyframes[i].GetTime();
            if (start <= t && t <= end && !(t.IsZero() && !includeTimeZero))
                m_keyframes.erase(m_keyframes.begin() + static_cast<std::ptrdiff_t>(i));
            if (t < start)
                break;
        }
        return true;
    }

    void RemoveSelectedKeyframes()
    {
        Touch();
        // The loop ends after index 1, so the first keyframe stays even when it is selected, and
        // the collection keeps its start.
        for (std::size_t i = m_keyframes.size(); i-- > 1;)
            if (m_keyframes[i].GetIsSelected())
                m_keyframes.erase(m_keyframes.begin() + static_cast<std::ptrdiff_t>(i));
    }

    bool MoveKeyframe(const CRationalTime& from, const CRationalTime& to, bool resort, bool failIfOccupied)
    {
        Touch();
        // Reports success without checking that a keyframe exists at this time.
        if (from == to)
            return true;
        unsigned int i = 0;
        const bool occupied = SearchForKeyframe(to, kSearchAtTime, i);
        if (occupied && failIfOccupied)
            return false;
        unsigned int source = 0;
        // The source is looked up before the occupant is erased, so a missing source fails without
        // losing the keyframe at the target time.
        if (!SearchForKeyframe(from, kSearchAtTime, source))
            return false;
        if (occupied) {
            m_keyframes.erase(m_keyframes.begin() + i);
            // The erase may have shifted the source. Moving 30 onto 10 in 0, 10, 20, 30 erases
            // index 1, and the source slides from index 3 to 2.
            if (!SearchForKeyframe(from, kSearchAtTime, source))
                return false;
        }
        m_keyframes[source].SetTime(to);
        // A caller that passes resort as false must call EnsureProperTimeOrder itself before
        // relying on ordered lookups again.
        if (resort)
            EnsureProperTimeOrder();
        return true;
    }

    // Moves, or with removeSource false copies, the keyframes from start to end inclusive by
    // offset, replacing what lies in the target range. Moving 10 to 20 by 10 in 0, 10, 20, 30
    // clears the sources and the old 30, then adds 20 and 30, leaving 0, 20, 30. An empty
    // selection of times counts as success.
    bool MoveKeyframes(const CRationalTime& start, const CRationalTime& end, const CRationalTime& offset,
                       bool removeSource)
    {
        Touch();
        // Copies are taken first because the removals below may erase the originals, and the
        // source and target ranges may overlap.
        std::vector<K> moved;
        for (const K& k : m_keyframes) {
            const CRationalTime t = k.GetTime();
            if (start <= t && t <= end)
                moved.push_back(k);
            if (t > end)
                break;
        }
        if (moved.empty())
            return true;
        // Passing false keeps a keyframe at time zero in place, so moving a range that includes it
        // leaves the original there.
        if (removeSource)
            RemoveKeyframesInRange(start, end, false);
        RemoveKeyframesInRange(start + offset, end + offset, false);
        for (const K& k : moved) {
            const CRationalTime t = k.GetTime() + offset;
            unsigned int i = 0;
            // The range removal spares time zero, so a keyframe landing there still finds it
            // occupied. It has to go first, or AddKeyframe would refuse the new one.
            if (SearchForKeyframe(t, kSearchAtTime, i))
                m_keyframes.erase(m_keyframes.begin() + i);
            // Only the value travels: the new keyframe is neither roving nor selected, whatever
            // the source was.
            AddKeyframe(k.Value(), t, false);
        }
        EnsureProperTimeOrder();
        return true;
    }

    // Mirrors each time around the span as last - t, while values and flags stay with their
    // keyframes. Times 0, 10, 30 become 30, 20, 0 and sort to 0, 20, 30, so the former last
    // keyframe now starts the collection. Fewer than two keyframes are left alone.
    bool ReverseKeyframes()
    {
        Touch();
        if (m_keyframes.size() < 2)
            return true;
        const CRationalTime last = m_keyframes.back().GetTime();
        for (K& k : m_keyframes)
            k.SetTime(last - k.GetTime());
        EnsureProperTimeOrder();
        return true;
    }

    // Returns false for an empty collection, where there is nothing to relabel. Tick counts stay,
    // so giving all keyframes the same scale keeps their order.
    virtual bool ChangeTimeScale(std::uint64_t scale)
    {
        Touch();
        if (m_keyframes.empty())
            return false;
        for (K& k : m_keyframes)
            k.SetTimeScale(scale);
        return true;
    }

    // A stable merge sort: it stays in bounds even for times that compare
    // inconsistently within the tolerance.
    void EnsureProperTimeOrder()
    {
        Touch();
        std::stable_sort(m_keyframes.begin(), m_keyframes.end(), KeyframeTimeSortCompare);
    }
    static bool KeyframeTimeSortCompare(const K& a, const K& b) { return a.GetTime() < b.GetTime(); }

    // While this is true, lookups at non-zero times trust the vector's order. After a batch of
    // changes, call EnsureProperTimeOrder before setting it back.
    bool binaryKeyframeSearches = true;

private:
    // Must pass before pos - 1 is used as an index, since position 0 would wrap to a huge value.
    bool ValidPos(Position pos) const { return pos != 0 && pos <= m_keyframes.size(); }
    // Callers run this before they know whether they will succeed, so a failed change also renews
    // the stamp. That costs readers a needless refresh but never leaves them with stale values.
    void Touch() { m_revision = NextKeyframeRevision(); }

    std::vector<K> m_keyframes;
    // A new collection gets its own stamp at once, so two separately built empty collections
    // differ in revision. Equal stamps prove equal contents; different stamps prove nothing.
    std::uint64_t m_revision = NextKeyframeRevision();
};

// Bezier values use the alias with CubicBezierKeyframe, whose SetTimeScale also relabels the
// point's own times; the plain keyframe type would change only the keyframe's time.
template <class V>
using TypedKeyframeCollection = CKeyframeCollectionType<TypedKeyframe<V>, V>;
using CubicBezierKeyframeCollection = CKeyframeCollectionType<CubicBezierKeyframe, DataTypes::CubicBezierPoint>;

} // namespace AnimationCore::Keyframe
