// The movie page's switch of the SWF settings to a target player by name
// (PublishPageSWFView::SwitchToPlayerTarget), for callers that do not
// include the Publish Settings pages, such as the Properties panel's target
// popup.
#pragma once

#include "mivrel/String.h"

class CPubSwfProperties;

namespace tarvel::dialogs {

// A player library of that name gives its identifier and version; the
// names "Kesto Player 5" to "Kesto Player 9" the built-in player of that
// version; any other name is kept as the identifier. The script version is
// then brought into the library's range (player 5 and older take only 1);
// player 9 and older ask about 3D motion and new-format font symbols on the
// active stage. Nothing without settings.
void SwitchToPlayerTarget(CPubSwfProperties* settings, const CString& name);

} // namespace tarvel::dialogs
