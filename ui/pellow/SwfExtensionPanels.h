// The list of the open extension movie panels (ids 64 to 103) and the
// toggling of one by name, what the application object's scripts and the
// application window ask of them: each panel keeps the path of its movie
// in its state under kPanelSWFNamePropertyKey and is found by that path.
// The panels' class (kestoauth::SWFPanel, which plays the movie and judges
// a saved state) is registered with the factory by the application; without
// it the ids build the empty stand-in and no saved one is built again.
#pragma once

#include <string>
#include <vector>

#include "ui/pellow/PellowPanel.h"

namespace pellowhost::swfextension {

constexpr ITabType kFirstSwfPanelID = 64;
constexpr ITabType kLastSwfPanelID = 103;
// The state key of the full path of a panel's movie.
constexpr const char* kPanelSWFNamePropertyKey = "SWFNamePropertyKey";

struct OpenSwfPanel {
    std::u16string name;       // the displayed name
    std::u16string moviePath;  // the movie the panel shows
    PellowPanel* panel = nullptr;
};

// The first id of the range the panel manager holds no panel for; 1024
// when every id is taken (or there is no panel manager).
ITabType GetUnusedSWFPanelID();

// Every open panel of the extension panel kind, in the panel manager's
// order.
std::vector<OpenSwfPanel> GetActiveSWFPanels();

// The panel of the movie `<name>.swf` of `movieFolder` is hidden when
// shown and shown when hidden; when there is none, one is made on the first
// free id for that movie (named `name` until the panel names itself) and
// shown. Nothing is made when that movie does not exist or every id is
// taken. The panel shown, or null.
PanelRef ToggleSWFPanel(const std::u16string& name, const std::u16string& movieFolder);

// The full path of the movie whose panel ToggleSWFPanel is making, while it
// makes it (empty at all other times): that panel plays its movie at once,
// one restored from a saved workspace only once it is first shown.
const std::u16string& GetLaunchingMoviePath();

} // namespace pellowhost::swfextension
