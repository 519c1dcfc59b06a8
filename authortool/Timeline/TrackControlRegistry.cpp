// The track control of the Timeline panel, as the timeline commands find it.
#include "Timeline/TrackControl.h"

namespace tarvel {

namespace {
TarvelTrackControl* s_trackControl = nullptr;
}

TarvelTrackControl* FindTimelineTrackControl()
{
    return s_trackControl;
}

void SetTimelineTrackControl(TarvelTrackControl* control)
{
    s_trackControl = control;
}

} // namespace tarvel
