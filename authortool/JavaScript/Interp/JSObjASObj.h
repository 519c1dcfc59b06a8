// The members of "ASElement": a stage object of the script-backed kind (the
// rich text container is the only one), an Element with its own
// `elementType`, the type name its model object was made with. The engine
// class record and the prototype chain (ASElement > Element) are the
// element kinds' (JSObjTimeline.h).
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjASObj {
constexpr int propsNum = 2;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
const ScriptClassSpec& Members();
}  // namespace JSObjASObj
