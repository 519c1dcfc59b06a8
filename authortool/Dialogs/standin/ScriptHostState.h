// Stand-in for what the warnings need of the script host until it exists:
// the host's no-interaction flag (true while the built-in tests and panel
// call-outs run scripts).
#pragma once

namespace JSInterp {
bool GetNoInteraction();
// Answers the flag it replaces.
bool SetNoInteraction(bool on);
} // namespace JSInterp
