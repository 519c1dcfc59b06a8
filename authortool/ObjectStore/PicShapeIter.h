// CPicShapeIter: a walk over a set of stage objects that the caller defines
// (the selection, the objects of a frame); derived iterators give Reset and
// Next.
#pragma once

#include "playerengine/Geometry.h"

class CPicObj;

class CPicShapeIter
{
public:
    virtual ~CPicShapeIter() = default;

    // Starts the walk again from the first object.
    virtual void Reset() = 0;
    // The next object, or null at the end.
    virtual CPicObj* Next() = 0;

    // The union of the bounds of every object of the walk (centres
    // included), empty when there is none. The walk starts again before and
    // after.
    void GetExtents(SRECT* extents);
};
