// The Control menu's frame commands for the movie at the front: Rewind, Go
// to End, Step Forward and Step Backward one frame, and Test Movie reloading
// it. Without an active movie with a player they pass the command on.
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
};

} // namespace kestopro::swfviewer
