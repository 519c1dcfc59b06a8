// What every object the Properties panel shows answers: its inspector kind
// id and, where it has one, its instance name.
#pragma once

#include "mivrel/String.h"

class CPIInspectable
{
public:
    virtual ~CPIInspectable() = default;

    // The inspector kind id of the object's class.
    virtual int GetPIID() = 0;
    virtual bool CanHaveInstanceName() { return false; }
    // Objects that take instance names answer their own; the rest give
    // the placeholder.
    virtual void GetPIInstanceName(CString& name) { name = CString(u"InstName"); }
    virtual void SetPIInstanceName(const CString&) {}
};
