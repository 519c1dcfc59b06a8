// What a walk of a view's frames for its selection reads, kept with what
// the walk found: the document through the change clock
// (Geometry/ChangeClock.h), and the view's page, group, frames and
// playback state. The same key, the same frames met and the same found.
#pragma once

#include <cstdint>

class CPicObj;
class CPicPage;

struct SketchSelectionWalkKey {
    std::uint64_t clock = 0;
    CPicPage* page = nullptr;
    CPicObj* group = nullptr;
    int firstFrame = 0;
    int lastFrame = 0;
    bool editMultiple = false;
    bool playbackLocked = false;
    bool playing = false;
    bool operator==(const SketchSelectionWalkKey&) const = default;
};
