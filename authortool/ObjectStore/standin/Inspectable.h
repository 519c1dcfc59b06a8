// Stand-in for the property inspector's mix-in of stage objects: the
// inspector type id and the instance name. The inspector framework replaces
// this header's content; callers keep including it.
#pragma once

#include "mivrel/String.h"

class CPIInspectable
{
public:
    virtual ~CPIInspectable() = default;

    // The inspector type id of the object's class.
    virtual int GetPIID() = 0;
    virtual bool CanHaveInstanceName() { return false; }
    virtual void GetPIInstanceName(CString& name) { name.Empty(); }
    virtual void SetPIInstanceName(const CString& name) {}
};
