// Whether a component may be used by a document that publishes for a given
// player (by version and by name) and script version.
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CSwfPage;

// A symbol component: a minimum player named by the definition must be the
// document's player by name; otherwise a minimum version above 0 must be
// reached. Minimum script version 3 needs 3; 1 or 2 needs between it and 2.
bool DoesDocPageMatchVersionReq(CDocumentPage* page, int playerVersion, const CString& playerName,
                                int scriptVersion);

// A compiled clip component: a named minimum player must match by name;
// otherwise the required version is the definition's minimum, raised to the
// clip's own player version. A script version of 1 or more must be the
// clip's own.
bool DoesSwfPageMatchVersionReq(CSwfPage* page, int playerVersion, const CString& playerName, int scriptVersion);
