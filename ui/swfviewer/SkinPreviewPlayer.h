// The skin chooser's preview scripts a player preview: installed with the
// placeholder's player preview.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvel {

void InstallSkinPreviewPlayer();

// The chooser's load request as the preview's player is given it. The
// player's page reads no local files, so a skin file of one of `folders`
// (directly in it, at most 16 MiB) goes to it as a data address holding the
// file; any other address, local or not, loads no skin. Requests other than
// a load pass unchanged.
std::string SkinLoadRequestForPlayer(const std::string& request, const std::vector<std::filesystem::path>& folders);

} // namespace tarvel
