// The members of "CompiledClipInstance": a compiled clip instance on the
// stage with its colour effect, filters, blend mode, bitmap caching and
// background, visibility, accessibility and parameters. The engine class
// record and the prototype chain (CompiledClipInstance > Instance >
// Element) are the element kinds' (JSObjTimeline.h).
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CUserProps;

namespace JSObjSwfSymbol {
constexpr int propsNum = 32;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
const ScriptClassSpec& Members();
}  // namespace JSObjSwfSymbol

namespace jsinterp {
// The parameters as an array of "Parameter" objects in list order, each
// also under its name; false (nothing reported) when an object cannot be
// made. The objects belong to the window of `owner`.
bool ParametersArray(JSContext* cx, JS::HandleObject owner, CUserProps& props, JS::MutableHandleValue value);
}  // namespace jsinterp
