// Stand-in for what the live stage offers video instances: its player
// builds a video object over the frame picture an instance shares with it,
// and a display is told which video frame it shows. The stage subsystem
// takes these into its player and display classes; callers keep including
// this header. Each call is recorded as one line of text, the player's in
// its log and the display's in its calls.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class CPicObj;
class IStagePlayer;
class SharedQXBitmap;
class StageDisplayObject;

// The player builds a video object over the picture (none: not yet).
void StageBuildVideo(IStagePlayer* player, CPicObj* object, SharedQXBitmap* picture);
// "SetVideoFrameAndBounds <frame> <outline colour> <bounds>"; the display's
// content keeps the bounds.
void StageSetVideoFrameAndBounds(StageDisplayObject* display, int frame, uint32_t outlineColor, const SRECT& bounds);
