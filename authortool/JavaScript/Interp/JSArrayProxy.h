// A script array made from an integer array, for the script classes that
// answer with lists of indices. The array stays rooted while the proxy
// lives; the proxy must go before the engine ends.
#pragma once

#include <js/RootingAPI.h>
#include <js/Value.h>

#include "mivrel/Collections.h"

class JSArrayProxy {
public:
    // Element i of the array is the integer at position i; the array is
    // null when the engine cannot make it.
    JSArrayProxy(JSContext* cx, const CArray<int>& values);
    ~JSArrayProxy() = default;
    JSArrayProxy(const JSArrayProxy&) = delete;
    JSArrayProxy& operator=(const JSArrayProxy&) = delete;

    // The array as a script value (null when it could not be made).
    operator JS::Value() const { return JS::ObjectOrNullValue(m_array); }

private:
    JS::PersistentRootedObject m_array;
};
