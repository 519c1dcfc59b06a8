// A count of the changes to shapes, and to the documents built of them, that
// answers worked out by walking a document may depend on: what is selected
// (objects, shape parts, curves), the cubic curve lists of shapes and the
// curves they hold, which objects a frame, layer or page holds,
// the frames of a layer, layer flags, and undo and redo of any of these.
//
// Whoever keeps such an answer keeps the count it saw with it and works the
// answer out again once the count has moved. The count only goes up; every
// writer of that state ticks it (a missing tick leaves a stale answer, an
// extra one costs only a new walk). One count for the whole process: a
// change in one document also renews the answers kept for another.
#pragma once

#include <atomic>
#include <cstdint>

namespace changeclock {

inline std::atomic<std::uint64_t> gChangeClockTicks{1};

// Notes a change.
inline void Tick()
{
    gChangeClockTicks.fetch_add(1, std::memory_order_relaxed);
}

// The count now.
inline std::uint64_t Now()
{
    return gChangeClockTicks.load(std::memory_order_relaxed);
}

// Of those changes, the ones that moved or reshaped an object (its bounds
// to be worked out again) and nothing else, counted apart as well. Where
// the two counts moved by the same number since an answer was kept, only
// such changes came between: an answer that reads no place or size (which
// objects are selected, say) still holds.
inline std::atomic<std::uint64_t> gPlaceTicks{0};

// Notes a change of an object's place or size alone (the count ticks too).
inline void TickPlace()
{
    gPlaceTicks.fetch_add(1, std::memory_order_relaxed);
    gChangeClockTicks.fetch_add(1, std::memory_order_relaxed);
}

// The count of those now.
inline std::uint64_t PlaceNow()
{
    return gPlaceTicks.load(std::memory_order_relaxed);
}

} // namespace changeclock
