/*
 * Holds a single process-wide callback, so a caller that swaps in its own can put back the
 * returned one.
 */
#include "ui/pellow/DebugSessionQuery.h"

namespace pellowhost {

namespace {

DebugSessionQuery s_query = nullptr;

} // namespace

DebugSessionQuery SetDebugSessionQuery(DebugSessionQuery query)
{
    const DebugSessionQuery previous = s_query;
    s_query = query;
    return previous;
}

bool IsDebugSessionRunning()
{
    return s_query && s_query();
}

} // namespace pellowhost
