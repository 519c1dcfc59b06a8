// The skin chooser's preview scripts a player preview: installed with the
// placeholder's player preview.
#pragma once

namespace tarvel {

void InstallSkinPreviewPlayer();

} // namespace tarvel
