// The members of "Video": a video instance on the stage, which tells what
// kind of video it shows and can be pointed at another video item. The
// engine class record and the prototype chain (Video > Instance > Element)
// are the element kinds' (JSObjTimeline.h).
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjVideo {
constexpr int propsNum = 3;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
const ScriptClassSpec& Members();
}  // namespace JSObjVideo
