/*
 * Gathers one rectangle by passing the same CPicBounds to each object's GetBounds in turn.
 */
#include "ObjectStore/PicShapeIter.h"

#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicUpdate.h"

void CPicShapeIter::GetExtents(SRECT* extents)
{
    Reset();
    CPicBounds bounds;   // empty
    while (CPicObj* object = Next())
        object->GetBounds(&bounds, false, true);
    Reset();
    *extents = bounds.m_rect;
}
