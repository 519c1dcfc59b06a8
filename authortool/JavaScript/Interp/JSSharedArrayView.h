// A read of an array that the host keeps between reads (the library's item
// list): the view reads through to the kept array, and the first change a
// script makes to it gives the view a copy of its own, so no read sees
// what a script did to another.
#pragma once

#include <js/RootingAPI.h>
#include <js/TypeDecls.h>

namespace JSSharedArrayView {

// A new view of the array; null (with the engine's error) when the engine
// cannot make it.
JSObject* Make(JSContext* cx, JS::HandleObject kept);

// Whether the object is a view that still reads through to its kept array.
bool IsShared(JSObject* obj);

}  // namespace JSSharedArrayView
