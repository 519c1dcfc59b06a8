// Whether a debug session of the movie runs. The debugger does not exist
// yet: no session is ever active in the application; tests set the flag to
// see what the workspace commands do during one.
#pragma once

namespace pellowhost::standin {

bool IsDebugSessionActive();
void SetDebugSessionActive(bool active);

} // namespace pellowhost::standin
