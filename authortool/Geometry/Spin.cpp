/*
 * Keeps one process-wide callback, its context and a call counter in globals; calls are counted
 * even with no procedure installed.
 */
#include "Geometry/Spin.h"

namespace {
SpinProc gSpinProc = nullptr;
void* gSpinContext = nullptr;
unsigned long gSpinCount = 0;
} // namespace

void Spin()
{
    ++gSpinCount;
    if (gSpinProc)
        gSpinProc(gSpinContext);
}

void SetSpinProc(SpinProc proc, void* context)
{
    gSpinProc = proc;
    gSpinContext = context;
}

unsigned long SpinCount()
{
    return gSpinCount;
}
