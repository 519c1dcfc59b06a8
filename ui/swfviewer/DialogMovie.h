// The player view of a movie inside an XML-described dialog: a player view
// shown through a drawn node of the dialog's content, which hands it its
// size, drawing, mouse, keys and focus.
#pragma once

#include <memory>

#include "xmlToUI/SwfControl.h"

namespace kestopro::swfviewer {

// Makes the dialogs' movies play on the application's player from now on.
void InstallDialogMovies();
// One dialog movie's view (null when the player view cannot be made).
std::unique_ptr<DialogPlayerView> MakeDialogPlayerView();

} // namespace kestopro::swfviewer
