/*
 * Keeps one process-wide flag that starts false and changes only through the setter.
 */
#include "ui/pellow/standin/DebugSession.h"

namespace pellowhost::standin {

namespace {
bool s_debugSessionActive = false;
}

bool IsDebugSessionActive()
{
    return s_debugSessionActive;
}

void SetDebugSessionActive(bool active)
{
    s_debugSessionActive = active;
}

} // namespace pellowhost::standin
