/*
 * Lets scripts use a kept array through a proxy that copies it only when a change is first
 * attempted. Make wraps the array, and reads are forwarded to it. The overridden operations call
 * Own first, which points the proxy at a copy of the elements, so several views can share one
 * array. IsShared tells whether a view still shows the kept array.
 */
#include "JavaScript/Interp/JSSharedArrayView.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>
#include <js/Proxy.h>
#include <js/ValueArray.h>
#include <js/Wrapper.h>

namespace JSSharedArrayView {
namespace {

// Reserved slot 0 of a view: true once it holds its own copy.
constexpr size_t kOwnSlot = 0;

// Every operation goes to the array in the private slot; the ones that
// change an object first swap the kept array for a copy.
class Handler final : public js::ForwardingProxyHandler {
public:
    // Only the address matters: it marks the handler's family for the engine.
    static const char family;
    constexpr Handler() : js::ForwardingProxyHandler(&family) {}

    bool defineProperty(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::Handle<JS::PropertyDescriptor> desc,
                        JS::ObjectOpResult& result) const override
    {
        // Own must come first, because the base class looks up the proxy's target afterwards and
        // so acts on the copy. If copying fails, nothing is changed.
        return Own(cx, proxy) && ForwardingProxyHandler::defineProperty(cx, proxy, id, desc, result);
    }
    bool delete_(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::ObjectOpResult& result) const override
    {
        return Own(cx, proxy) && ForwardingProxyHandler::delete_(cx, proxy, id, result);
    }
    bool set(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue v, JS::HandleValue receiver,
             JS::ObjectOpResult& result) const override
    {
        // The view may itself be the receiver, so this can come back through defineProperty; Own
        // then returns at once.
        return Own(cx, proxy) && ForwardingProxyHandler::set(cx, proxy, id, v, receiver, result);
    }
    bool setPrototype(JSContext* cx, JS::HandleObject proxy, JS::HandleObject proto,
                      JS::ObjectOpResult& result) const override
    {
        return Own(cx, proxy) && ForwardingProxyHandler::setPrototype(cx, proxy, proto, result);
    }
    bool setImmutablePrototype(JSContext* cx, JS::HandleObject proxy, bool* succeeded) const override
    {
        return Own(cx, proxy) && ForwardingProxyHandler::setImmutablePrototype(cx, proxy, succeeded);
    }
    bool preventExtensions(JSContext* cx, JS::HandleObject proxy, JS::ObjectOpResult& result) const override
    {
        // Freezing a view thus affects its copy, and the kept array stays extensible.
        return Own(cx, proxy) && ForwardingProxyHandler::preventExtensions(cx, proxy, result);
    }

private:
    // Gives the view a copy of the kept array (once).
    static bool Own(JSContext* cx, JS::HandleObject proxy)
    {
        // Copying again would lose named properties or a prototype set on the first copy, since
        // only elements are carried over.
        if (js::GetProxyReservedSlot(proxy, kOwnSlot).isTrue())
            return true;
        JS::RootedObject kept(cx, js::GetProxyTargetObject(proxy));
        uint32_t length = 0;
        if (!JS::GetArrayLength(cx, kept, &length))
            return false;
        JS::RootedValueVector values(cx);
        // Reserving here is what allows infallibleAppend in the loop.
        if (!values.reserve(length))
            return false;
        JS::RootedValue value(cx);
        for (uint32_t i = 0; i < length; ++i) {
            // The copy is shallow: an element that is an object is still shared with the kept
            // array.
            if (!JS_GetElement(cx, kept, i, &value))
                return false;
            values.infallibleAppend(value);
        }
        JSObject* copy = JS::NewArrayObject(cx, values);
        if (!copy)
            return false;
        // The swap waits until the copy is complete, so a failure above leaves the view on the
        // kept array and still marked as shared.
        js::SetProxyPrivate(proxy, JS::ObjectValue(*copy));
        js::SetProxyReservedSlot(proxy, kOwnSlot, JS::TrueValue());
        return true;
    }
};

const char Handler::family = 0;
// All views use this one instance, and IsShared recognises them by its address.
const Handler theHandler;

}  // namespace

JSObject* Make(JSContext* cx, JS::HandleObject kept)
{
    JS::RootedValue target(cx, JS::ObjectValue(*kept));
    // The prototype is the array's, asked for on each use.
    js::ProxyOptions options;
    options.setLazyProto(true);
    JSObject* view = js::NewProxyObject(cx, &theHandler, target, nullptr, options);
    if (view)
        js::SetProxyReservedSlot(view, kOwnSlot, JS::FalseValue());
    return view;
}

bool IsShared(JSObject* obj)
{
    // The handler is compared before the slot is read, because slot 0 of another kind of proxy
    // need not hold this flag.
    return obj && js::IsProxy(obj) && js::GetProxyHandler(obj) == &theHandler &&
           !js::GetProxyReservedSlot(obj, kOwnSlot).isTrue();
}

}  // namespace JSSharedArrayView
