// The Timeline's guide, playback and bounds methods (JSObjTimelineGuides.cpp).
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjTimeline {
bool GetGuidelines(ScriptCall& call);
bool SetGuidelines(ScriptCall& call);
bool StartPlayback(ScriptCall& call);
bool StopPlayback(ScriptCall& call);
bool GetBounds(ScriptCall& call);
}  // namespace JSObjTimeline
