// The Frame's custom ease and sound envelope methods (JSObjEase.cpp).
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"

class CPicFrame;

namespace JSObjFrame {
// The keyframe of a Frame object whose document is open; null otherwise
// (nothing reported).
CPicFrame* ScriptFrameOf(ScriptCall& call);
bool GetCustomEase(ScriptCall& call);
bool SetCustomEase(ScriptCall& call);
bool GetSoundEnvelope(ScriptCall& call);
bool SetSoundEnvelope(ScriptCall& call);
bool GetSoundEnvelopeLimits(ScriptCall& call);
bool SetSoundEnvelopeLimits(ScriptCall& call);
}  // namespace JSObjFrame
