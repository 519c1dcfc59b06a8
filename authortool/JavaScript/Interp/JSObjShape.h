// The members of "Shape": a shape element (a group, a drawing object, an
// oval or rectangle object, or a frame's own drawing). It tells its kind,
// the parameters of oval and rectangle objects and its cubic outline, gives
// its edge graph as Edge, Vertex and Contour objects (JSObjShapeTopology.h)
// and its members, applies a stroke and a fill to the whole shape, and
// opens and ends the edit mode in which scripts reshape its edges
// (JSObjShapeEdit.h). The engine class and the making of objects are the
// element kinds' (JSObjTimeline.h).
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjShape {
constexpr int propsNum = 22;
constexpr int methodsNum = 9;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
// The rows and hooks (no engine class record).
const ScriptClassSpec& Members();
}  // namespace JSObjShape
