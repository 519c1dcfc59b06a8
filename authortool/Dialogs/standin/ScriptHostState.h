// Stand-ins for what the warnings need of the script host and the publish
// settings until those exist: the host's no-interaction flag (true while
// the built-in tests and panel call-outs run scripts) and the player-version
// warning, which answers 0 (no publish settings to open yet).
#pragma once

class CSketchDoc;

namespace JSInterp {
bool GetNoInteraction();
// Answers the flag it replaces.
bool SetNoInteraction(bool on);
} // namespace JSInterp

bool PostAlternatePlayerDisableWarning(int, signed char, int, signed char, const char* featureKey,
                                       const char* messageKey, signed char, int mode, CSketchDoc* doc);
