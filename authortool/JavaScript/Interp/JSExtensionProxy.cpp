#include "JavaScript/Interp/JSExtensionProxy.h"

#include <js/Proxy.h>
#include <js/Wrapper.h>

namespace jsextensions {
namespace {

// Everything goes to the object behind; reads and writes pass the hooks
// first.
class HookedObjectHandler final : public js::ForwardingProxyHandler {
public:
    static const char family;
    constexpr HookedObjectHandler() : js::ForwardingProxyHandler(&family) {}
    bool get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue receiver, JS::HandleId id,
             JS::MutableHandleValue vp) const override
    {
        // The hook runs after the read, on the value found; a failed read skips it.
        return js::ForwardingProxyHandler::get(cx, proxy, receiver, id, vp) && HookedPropertyGet(cx, proxy, id, vp);
    }
    bool set(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue v, JS::HandleValue receiver,
             JS::ObjectOpResult& result) const override
    {
        // The handle is read-only, so the hook changes this rooted copy, which is then written.
        JS::RootedValue value(cx, v);
        return HookedPropertySet(cx, proxy, id, &value) &&
               js::ForwardingProxyHandler::set(cx, proxy, id, value, receiver, result);
    }
};

// Only its address matters.
const char HookedObjectHandler::family = 0;
const HookedObjectHandler theHandler;

} // namespace

JSObject* NewHookedObject(JSContext* cx, JS::HandleObject target, const JSClass* proxyClass)
{
    JS::RootedValue priv(cx, JS::ObjectValue(*target));
    js::ProxyOptions options;
    options.setClass(proxyClass);
    options.setLazyProto(true);
    return js::NewProxyObject(cx, &theHandler, priv, nullptr, options);
}

JSObject* HookedTarget(JSObject* obj)
{
    // Null and foreign proxies come back unchanged.
    if (obj && js::IsProxy(obj) && js::GetProxyHandler(obj) == &theHandler)
        return js::GetProxyTargetObject(obj);
    return obj;
}

} // namespace jsextensions
