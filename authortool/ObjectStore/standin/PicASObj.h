// The least script-backed stage object until script-backed objects exist:
// a stage object that answers that it is one, so that the operations which
// hand such objects to the live stage can be given one. The script object
// subsystem replaces this header's content; callers keep including it.
#pragma once

#include "ObjectStore/PicObj.h"

class CPicASObj : public CPicObj
{
public:
    using CPicObj::CPicObj;
    bool IsPicASObj() const override { return true; }
};
