// Merging many child shapes into one large shape: while the target is
// large, small shapes are first gathered in an accumulator that then goes
// into the target in one merge, so each small shape is not cut against the
// whole target. Edge counts decide: a shape of at most 19 edges meeting a
// target of at least 151 starts the accumulator; the accumulator takes
// shapes of at most 35 edges while it holds at most 150.
#pragma once

#include "Geometry/Shape.h"

struct MergeContext {
    SHAPE* target = nullptr;   // not owned
    SHAPE accumulator;         // owned; initialised while accumulating
    bool accumulating = false;

    explicit MergeContext(SHAPE* into) : target(into) {}
    ~MergeContext();
    MergeContext(const MergeContext&) = delete;
    MergeContext& operator=(const MergeContext&) = delete;

    // Merges s (left unchanged) into the target, directly or through the
    // accumulator; 0 or the merge's failure.
    int MergeOne(SHAPE* s);
    // Moves what the accumulator holds into the target.
    int Flush();
};
