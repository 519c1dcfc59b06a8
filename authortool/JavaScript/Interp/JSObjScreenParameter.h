// "Parameter": one parameter of a component or compiled clip instance, or
// one element of a parameter that holds several values. Through it scripts
// read and change the parameter's name, value, type and selected list
// entry, and insert and remove elements; changes go straight into the
// instance's own parameter records (no undo step, no modified mark: only
// the list's change counter). The objects and the records they reach are
// linked in JSParameterLists.cpp; an object whose record is gone is dead.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjScreenParameter {
constexpr int propsNum = 7;
constexpr int methodsNum = 3;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];

const JSClass* Class();
// Registers the class on the window (no parent prototype); its prototype.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object of the class on the window, holding `target` in its private
// slot; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, void* target);
}  // namespace JSObjScreenParameter
