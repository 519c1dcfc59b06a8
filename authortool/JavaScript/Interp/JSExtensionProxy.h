// The objects of native extension classes with get or set hooks: stand-ins
// (proxies) for an object of the class, through which every read of a
// property passes the class's get hook and every write its set hook.
#pragma once

#include <jsapi.h>

namespace jsextensions {

// A stand-in of the class `proxyClass` (a proxy class) for `target`; null
// with the engine's error when it cannot be made.
JSObject* NewHookedObject(JSContext* cx, JS::HandleObject target, const JSClass* proxyClass);
// The object behind a stand-in; any other object itself.
JSObject* HookedTarget(JSObject* obj);

// The hooks, given the stand-in: the value read (the hook may change it),
// the value to be written (the same). False with an exception pending
// stops the read or write.
bool HookedPropertyGet(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::MutableHandleValue value);
bool HookedPropertySet(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::MutableHandleValue value);

} // namespace jsextensions
