// A document's stage player, started for rich texts at script version 3,
// for the stage tests that build scenes on an example's view.
#pragma once

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/StagePlayer.h"

namespace startedplayertest {

// `doc` at script version 3 and its stage player with rich texts started;
// nullptr when the document has no player.
inline CStagePlayer* StartedPlayer(CSketchDoc& doc)
{
    VersionsOf(doc).SetASVersionCache(3);
    auto* player = static_cast<CStagePlayer*>(doc.GetStagePlayerManager().GetPlayer(true));
    if (player) {
        player->InitializeVeldspar(true);
    }
    return player;
}

} // namespace startedplayertest
