// The warning shown when the user reaches for a feature the document's
// target player or script version cannot publish. Controls, tools and
// scripts below the dialogs call these; the application installs the
// warning itself (the Publish Settings dialogs). Without one installed
// nothing is shown and the answer is true, as if closed with OK.
#pragma once

#include <functional>

#include "mivrel/String.h"

class CSketchDoc;

// The required player range (a maximum below 1: no upper bound) and script
// range, whether each is already met, the feature's display name (also the
// player feature to ask about with `queryFeature`), whether to offer the
// Publish Settings button, whether the feature needs the application
// runtime target, and whether the message names the feature. True when the
// user closed the warning with OK, false when the Publish Settings were
// chosen.
bool PostPlayerDisableWarning(int minPlayer, int maxPlayer, bool playerMet, int minScript, int maxScript,
                              bool scriptMet, const CString& featureName, bool showSettingsButton, bool queryFeature,
                              bool runtimeTarget, bool nameFeature);
// The same with an alternate message (`messageKey`, filled as `mode` says:
// 1 the required target only, 2 the standard placeholders) about the
// feature of `featureKey`, for `doc` (null: the active stage's document).
bool PostAlternatePlayerDisableWarning(int minPlayer, bool playerMet, int minScript, bool scriptMet,
                                       const char* featureKey, const char* messageKey, bool showSettingsButton,
                                       int mode, CSketchDoc* doc);

namespace kestoprocore::alerts {

using PlayerDisableWarningHandler = std::function<bool(int minPlayer, int maxPlayer, bool playerMet, int minScript,
                                                       int maxScript, bool scriptMet, const CString& featureName,
                                                       bool showSettingsButton, bool queryFeature, bool runtimeTarget,
                                                       bool nameFeature)>;
using AlternatePlayerDisableWarningHandler =
    std::function<bool(int minPlayer, bool playerMet, int minScript, bool scriptMet, const char* featureKey,
                       const char* messageKey, bool showSettingsButton, int mode, CSketchDoc* doc)>;

// Each answers the handler it replaces (empty: none).
PlayerDisableWarningHandler InstallPlayerDisableWarning(PlayerDisableWarningHandler handler);
AlternatePlayerDisableWarningHandler InstallAlternatePlayerDisableWarning(AlternatePlayerDisableWarningHandler handler);

} // namespace kestoprocore::alerts
