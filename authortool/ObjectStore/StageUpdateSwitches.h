// Puts the two live-stage update switches of the object tree
// (CPicObj::sInvalidateUpdatesZuzorArod, sTransformUpdatesZuzorArod) back
// as they were when it was made: an object that turns them off for one of
// its own edits holds one for the edit's duration.
#pragma once

#include "ObjectStore/PicObj.h"

class StageUpdateSwitches
{
public:
    StageUpdateSwitches()
        : m_invalidate(CPicObj::sInvalidateUpdatesZuzorArod), m_transform(CPicObj::sTransformUpdatesZuzorArod)
    {
    }
    ~StageUpdateSwitches()
    {
        CPicObj::sInvalidateUpdatesZuzorArod = m_invalidate;
        CPicObj::sTransformUpdatesZuzorArod = m_transform;
    }
    StageUpdateSwitches(const StageUpdateSwitches&) = delete;
    StageUpdateSwitches& operator=(const StageUpdateSwitches&) = delete;
    // The transform switch as it was.
    bool Transform() const { return m_transform; }

private:
    bool m_invalidate;
    bool m_transform;
};
