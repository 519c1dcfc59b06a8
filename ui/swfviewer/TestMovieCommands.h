// The commands for the movie at the front: View > Zoom In and Zoom Out,
// Magnification 100% and Show All, Control > Play, Loop Playback, Rewind, Go
// to End, Step Forward and Step Backward one frame, and Test Movie reloading
// it. Without an active movie with a player they pass the command on; one
// whose operation the movie's player library does not offer is disabled.
#pragma once

#include <cstdint>
#include <string>

#include "orrin/Commands.h"

namespace kestopro::swfviewer {

class KestoPlayerInstance;

class TestMovieCommandAttachment : public orrin::uisupport::CommandAttachment {
public:
    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;

    // The player of the active movie, or null.
    static KestoPlayerInstance* ActivePlayer();
    // A movie opens at the zoom the user chose last: 100 percent or all of
    // it (the preference "Settings" / "testMovieZoom", 100 or -1).
    static void ApplyZoomPreference(KestoPlayerInstance& player);
};

} // namespace kestopro::swfviewer
