// What the project's own reader finds in a movie of the Components example:
// the main timeline's code with gauge1's parameter setters, the symbol class
// ui.Gauge naming the Gauge clip and gauge1's placement of that clip.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace componentsmovie {

// Reads the movie at `path` with CSwfReader and fails the running test
// (non-fatally) for each of these the movie lacks: a DoABC tag (82) whose
// bytes hold the generated setter function "__setProp_gauge1_…" and the
// "componentInspectorSetting" flag; a SymbolClass (76) naming the clip
// "ui.Gauge"; a PlaceObject2 (26) or PlaceObject3 (70) of that clip named
// "gauge1".
void ExpectTheComponentsMovie(const std::filesystem::path& path);

// The classes the movie's SymbolClass tags bind to characters (character
// id, class name; 0 is the main timeline) and the characters its top-level
// placements place, read with CSwfReader; empty when the movie cannot be read.
struct MovieBindings {
    std::vector<std::pair<int, std::string>> classes;
    std::vector<int> placed;
    bool Binds(int id, const std::string& className) const;
};
MovieBindings ReadBindings(const std::filesystem::path& path);

}  // namespace componentsmovie
