// The movie page's switch of the SWF settings to a target player by name,
// which the Properties panel's target popup uses too.
#pragma once

#include "mivrel/String.h"

class CPubSwfProperties;

namespace tarvel::dialogs {

// A player library of that name gives its identifier and version; the
// names "Kesto Player 5" to "Kesto Player 9" the built-in player of that
// version; any other name is kept as the identifier. The script version is
// then brought into the range the target takes (a library takes 3 and
// later; player 5 and older only 1). Nothing without settings.
void SwitchToPlayerTarget(CPubSwfProperties* settings, const CString& name);

} // namespace tarvel::dialogs
