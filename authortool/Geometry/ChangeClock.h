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
inline std::atomic<std::uint64_t> gPlaceTicks{0};

// Above zero while a rebuild that changes places and sizes alone runs on
// this thread (see PlaceOnly).
inline thread_local int tPlaceOnly = 0;

// Notes a change.
inline void Tick()
{
    if (tPlaceOnly > 0)
        gPlaceTicks.fetch_add(1, std::memory_order_relaxed);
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

// While one lives, every change noted on this thread counts as a change of
// places and sizes alone. For the rebuild of a part drawn from other data
// (a motion path from its tween's motion) that no object's selection and
// no frame's list of objects reads: the edits of its curves go through the
// same calls as any shape's and would otherwise tick as such. Whoever opens
// one ticks plainly after it (Close, then Tick) if the rebuild changed
// what is selected.
class PlaceOnly
{
public:
    PlaceOnly() { ++tPlaceOnly; }
    ~PlaceOnly() { Close(); }
    PlaceOnly(const PlaceOnly&) = delete;
    PlaceOnly& operator=(const PlaceOnly&) = delete;
    // Ends it before it goes out of scope.
    void Close()
    {
        if (open_) {
            open_ = false;
            --tPlaceOnly;
        }
    }

private:
    bool open_ = true;
};

} // namespace changeclock
