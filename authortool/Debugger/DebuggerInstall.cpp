// What the panel host asks of the debugger, which stands above it: whether a
// debug session holds it (ui/pellow/DebugSessionQuery.h). This file is
// linked into every program that links the panel host (cmake/Kesto.cmake),
// so its installation runs before main; the session manager is still made
// on first use.
#include "ui/pellow/DebugSessionQuery.h"

#include "Debugger/vrex/VrexDebugManager.h"

namespace {

[[maybe_unused]] const bool s_installed =
    (pellowhost::SetDebugSessionQuery(&CVrexDebugManager::IsDebuggerInUse), true);

} // namespace
