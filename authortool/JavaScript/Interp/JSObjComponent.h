// The members of "ComponentInstance": a movie clip instance of a component
// symbol, a SymbolInstance with its parameters. The engine class record
// and the prototype chain (ComponentInstance > SymbolInstance > Instance >
// Element) are the element kinds' (JSObjTimeline.h).
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjComponent {
constexpr int propsNum = 2;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
const ScriptClassSpec& Members();
}  // namespace JSObjComponent
