// Stand-in for the player-version warning: it records each warning asked
// for, so that the controls that post it can be checked; gone when the
// warning itself is built.
#pragma once

#include <vector>

#include "mivrel/String.h"

struct PlayerDisableWarningCall {
    int minPlayerVersion = 0;
    int maxPlayerVersion = 0;
    bool playerVersionOK = false;
    int minScriptVersion = 0;
    int maxScriptVersion = 0;
    bool scriptVersionOK = false;
    CString feature;
    bool flag1 = false;
    bool isTriStateFeature = false;
    bool flag2 = false;
    bool last = false;
};

void PostPlayerDisableWarning(int minPlayerVersion, int maxPlayerVersion, bool playerVersionOK, int minScriptVersion,
                              int maxScriptVersion, bool scriptVersionOK, const CString& feature, bool flag1,
                              bool isTriStateFeature, bool flag2, bool last);
// The warnings posted so far (tests clear it).
std::vector<PlayerDisableWarningCall>& PostedPlayerDisableWarnings();
