/*
 * Appends each posted warning, in call order, to one shared list that callers get by reference and
 * can read or empty.
 */
#include "ui/UI_TarvelControls_Kesto/standin/PlayerDisableWarning.h"

std::vector<PlayerDisableWarningCall>& PostedPlayerDisableWarnings()
{
    static std::vector<PlayerDisableWarningCall> calls;
    return calls;
}

void PostPlayerDisableWarning(int minPlayerVersion, int maxPlayerVersion, bool playerVersionOK, int minScriptVersion,
                              int maxScriptVersion, bool scriptVersionOK, const CString& feature, bool flag1,
                              bool isTriStateFeature, bool flag2, bool last)
{
    // The values fill the record by position, so their order must match the members of
    // PlayerDisableWarningCall.
    PostedPlayerDisableWarnings().push_back({minPlayerVersion, maxPlayerVersion, playerVersionOK, minScriptVersion,
                                             maxScriptVersion, scriptVersionOK, feature, flag1, isTriStateFeature,
                                             flag2, last});
}
