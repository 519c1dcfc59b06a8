/*
 * Turns a chosen player name into publish settings. A library's name wins, then the built-in
 * names; another name is kept as the external player with the version unchanged. The script
 * version is adjusted last, from the result.
 */
#include "Dialogs/standin/PlayerTargetSwitch.h"

#include "TestMovie/PlayerManager.h"
#include "Publish/PubSwfProperties.h"

namespace tarvel::dialogs {

namespace {

// The lowest script version a player library takes when its description
// names none.
constexpr int kLibraryMinimumASVersion = 3;

}  // namespace

void PublishPageSWFView::SwitchToPlayerTarget(CPubSwfProperties* settings, const CString& name)
{
    if (!settings)
        return;
    PlayerLibrary* named = nullptr;
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries())
        if (library && library->m_name == name) {
            named = library;
            break;
        }
    if (named) {
        settings->externalPlayer = named->m_id;
        settings->version = named->m_version;
    } else {
        settings->externalPlayer = name;
        for (int builtIn = 5; builtIn <= 9; ++builtIn) {
            CString text;
            text.Format(u"Kesto Player %d", builtIn);
            // "Kesto Player 8" empties externalPlayer and sets version 8; an empty externalPlayer
            // marks a built-in player.
            if (name == text) {
                settings->externalPlayer.Empty();
                settings->version = builtIn;
            }
        }
    }
    if (!name.IsEmpty() && !settings->externalPlayer.IsEmpty() &&
        PlayerManager::Instance()->GetPlayerLibraryByID(settings->externalPlayer) &&
        settings->actionScriptVersion < kLibraryMinimumASVersion)
        settings->actionScriptVersion = kLibraryMinimumASVersion;
    // Runs after the library minimum and overrides it: a library of version 5 ends with script
    // version 1.
    if (settings->version <= 5)
        settings->actionScriptVersion = 1;
}

}  // namespace tarvel::dialogs
