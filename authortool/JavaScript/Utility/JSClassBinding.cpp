/*
 * Builds script classes from tables of properties and methods. InitScriptClass makes the prototype
 * and stores, in two reserved slots of each function, its table row and the class's spec. When
 * script calls one, PropertyGetter, PropertySetter or MethodTrampoline reads them back, checks
 * `this` and passes a ScriptCall to the class's own code. The slots hold bare pointers, so rows
 * and specs must outlive the functions made from them.
 */
#include "JavaScript/Utility/JSClassBinding.h"

#include <map>
#include <memory>
#include <string>

#include <jsfriendapi.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/Warnings.h>

#include "JavaScript/Utility/JSUtilities.h"

namespace jsbinding {

namespace {

// For getters and setters only: in a method's function the same slot holds a JSFunctionExtraSpec.
const JSPropertyExtraSpec* PropertyRowOf(JSObject* callee)
{
    return static_cast<const JSPropertyExtraSpec*>(js::GetFunctionNativeReserved(callee, 0).toPrivate());
}

const ScriptClassSpec* SpecOf(JSObject* callee)
{
    return static_cast<const ScriptClassSpec*>(js::GetFunctionNativeReserved(callee, 1).toPrivate());
}

// `this` of the call, checked: an object of the class, alive. False after
// the invalid-object message otherwise.
bool CheckedThis(JSContext* cx, const JS::CallArgs& args, const ScriptClassSpec& spec, JS::MutableHandleObject obj)
{
    if (!args.computeThis(cx, obj))
        return false;
    // The class is checked first, so isAlive is asked only about objects the spec accepts.
    if (!IsInstance(obj, spec) || (spec.isAlive && !spec.isAlive(obj))) {
        JSUtility::ReportInvalidObject(cx);
        return false;
    }
    return true;
}

// Runs a native in a catch-all: an exception of ours never crosses the
// engine's frames; it ends the call without a message.
template <class F>
bool Guarded(JSContext* cx, F&& f)
{
    try {
        return f();
    } catch (...) {
        // Returning false with no exception pending stops the script in a way its own catch does
        // not see.
        JS_ClearPendingException(cx);
        return false;
    }
}

bool PropertyGetter(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const JSPropertyExtraSpec* row = PropertyRowOf(&args.callee());
    const ScriptClassSpec* spec = SpecOf(&args.callee());
    // The return value shares its slot with the callee, so the row and the spec have to be read
    // before this.
    args.rval().setUndefined();
    JS::RootedObject obj(cx);
    if (!CheckedThis(cx, args, *spec, &obj))
        return false;
    // A class without a getProperty hook reads as undefined, not as an error.
    if (!spec->getProperty)
        return true;
    ScriptCall call{cx, args, obj, RowName(row->name), spec};
    return Guarded(cx, [&] { return spec->getProperty(call, row->tinyid, args.rval()); });
}

bool PropertySetter(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const JSPropertyExtraSpec* row = PropertyRowOf(&args.callee());
    const ScriptClassSpec* spec = SpecOf(&args.callee());
    // get(0) gives undefined when the setter is called with no argument.
    JS::RootedValue value(cx, args.get(0));
    args.rval().setUndefined();
    JS::RootedObject obj(cx);
    if (!CheckedThis(cx, args, *spec, &obj))
        return false;
    // Without a setProperty hook the assignment is accepted and dropped.
    if (!spec->setProperty)
        return true;
    ScriptCall call{cx, args, obj, RowName(row->name), spec};
    return Guarded(cx, [&] { return spec->setProperty(call, row->tinyid, value); });
}

bool MethodTrampoline(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const auto* row = static_cast<const JSFunctionExtraSpec*>(js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
    const ScriptClassSpec* spec = SpecOf(&args.callee());
    args.rval().setUndefined();
    JS::RootedObject obj(cx);
    if (!CheckedThis(cx, args, *spec, &obj))
        return false;
    ScriptCall call{cx, args, obj, RowName(row->name), spec};
    return Guarded(cx, [&] { return row->call(call); });
}

// Stands in when a class has no constructor: the name must still exist on the global, since
// NewInstance finds the prototype through it.
bool RefusingConstructor(JSContext* cx, unsigned, JS::Value*)
{
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

JSObject* MakeAccessor(JSContext* cx, JSNative native, unsigned nargs, const char* name,
                       const JSPropertyExtraSpec& row, const ScriptClassSpec& spec)
{
    JSFunction* fun = js::NewFunctionWithReserved(cx, native, nargs, 0, name);
    if (!fun)
        return nullptr;
    JSObject* obj = JS_GetFunctionObject(fun);
    // The const_cast is there because PrivateValue takes a plain void pointer; the row and spec
    // are read back as const.
    js::SetFunctionNativeReserved(obj, 0, JS::PrivateValue(const_cast<JSPropertyExtraSpec*>(&row)));
    js::SetFunctionNativeReserved(obj, 1, JS::PrivateValue(const_cast<ScriptClassSpec*>(&spec)));
    return obj;
}

}  // namespace

// The cache is keyed by the pointer, not the text, so a name must keep its address and contents.
// Map nodes do not move, so a returned pointer stays valid when later names are added.
const char16_t* RowName(const char* name)
{
    static std::map<const char*, std::u16string> names;
    if (!name)
        return u"";
    auto found = names.find(name);
    if (found == names.end())
        found = names.emplace(name, CString::FromUtf8(name).Str()).first;
    return found->second.c_str();
}

// Classes are compared by address, not by name; accepts can admit further ones. A null object is
// no instance.
bool IsInstance(JSObject* obj, const ScriptClassSpec& spec)
{
    if (!obj)
        return false;
    const JSClass* cls = JS::GetClass(obj);
    return cls == spec.cls || (spec.accepts && spec.accepts(cls));
}

// The reserved slots stay undefined, so the object has neither model nor window, unlike one from
// NewInstance.
bool ConstructWithoutModel(JSContext* cx, unsigned argc, JS::Value* vp, const JSClass* cls)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, cls, args));
    if (!obj)
        return false;
    args.rval().setObject(*obj);
    return true;
}

// The prototype is looked up by name through the window, so InitScriptClass must have run for that
// global first. A null result may come without a pending exception: a missing class simply reads
// as undefined.
JSObject* NewInstance(JSContext* cx, JS::HandleObject window, const char* className, const JSClass* cls, void* model)
{
    JS::RootedValue ctor(cx);
    if (!JS_GetProperty(cx, window, className, &ctor) || !ctor.isObject())
        return nullptr;
    JS::RootedObject ctorObj(cx, &ctor.toObject());
    JS::RootedValue protoValue(cx);
    if (!JS_GetProperty(cx, ctorObj, "prototype", &protoValue) || !protoValue.isObject())
        return nullptr;
    JS::RootedObject proto(cx, &protoValue.toObject());
    JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, cls, proto));
    if (!obj)
        return nullptr;
    // The engine does not trace a private pointer, so this slot does not keep the model alive; the
    // window in the next slot is kept alive.
    JS::SetReservedSlot(obj, jsslots::kPrivateSlot, model ? JS::PrivateValue(model) : JS::UndefinedValue());
    JS::SetReservedSlot(obj, jsslots::kWindowSlot, JS::ObjectValue(*window));
    return obj;
}

JSObject* InitScriptClass(JSContext* cx, JS::HandleObject global, JS::HandleObject parentProto,
                          const ScriptClassSpec& spec, JSNative constructor)
{
    // No tables are passed here because each function needs its reserved slots filled, which the
    // loops below do. If a later step fails, the class stays on the global partly filled.
    JS::RootedObject proto(cx, JS_InitClass(cx, global, parentProto, spec.cls, constructor ? constructor : RefusingConstructor,
                                            0, nullptr, nullptr, nullptr, nullptr));
    if (!proto)
        return nullptr;
    for (int i = 0; spec.props && spec.props[i].name; ++i) {
        const JSPropertyExtraSpec& row = spec.props[i];
        // Rooted because making the setter allocates and may start a collection.
        JS::RootedObject getter(cx, MakeAccessor(cx, PropertyGetter, 0, row.name, row, spec));
        JS::RootedObject setter(cx);
        if (!getter)
            return nullptr;
        // With no setter, assigning is ignored in sloppy code and throws a TypeError in strict
        // code.
        if (!(row.flags & jsreflection::kReadOnly)) {
            setter = MakeAccessor(cx, PropertySetter, 1, row.name, row, spec);
            if (!setter)
                return nullptr;
        }
        // Script can neither delete nor redefine the property. Methods are defined with no
        // attributes, so script can replace them.
        unsigned attrs = JSPROP_PERMANENT;
        if (row.flags & jsreflection::kEnumerate)
            attrs |= JSPROP_ENUMERATE;
        if (!JS_DefineProperty(cx, proto, row.name, getter, setter, attrs))
            return nullptr;
    }
    for (int i = 0; spec.methods && spec.methods[i].name; ++i) {
        const JSFunctionExtraSpec& row = spec.methods[i];
        JSFunction* fun = js::DefineFunctionWithReserved(cx, proto, row.name, MethodTrampoline, row.nargs, 0);
        if (!fun)
            return nullptr;
        JSObject* funObj = JS_GetFunctionObject(fun);
        js::SetFunctionNativeReserved(funObj, 0, JS::PrivateValue(const_cast<JSFunctionExtraSpec*>(&row)));
        js::SetFunctionNativeReserved(funObj, 1, JS::PrivateValue(const_cast<ScriptClassSpec*>(&spec)));
    }
    // Reached only when every row was defined, so a class that failed halfway is not listed.
    CJSDOMReflection::getInstance().addObjectToDOMMap(spec.cls->name, spec.props, spec.methods);
    return proto;
}

void ReportAndGoOn(JSContext* cx, const CString& text)
{
    // A warning can itself fail, as when warnings are treated as errors; clearing the exception
    // lets the script go on. The "%s" keeps percent signs in the text from being read as a format.
    if (!JS::WarnUTF8(cx, "%s", text.ToUtf8().c_str()))
        JS_ClearPendingException(cx);
}

}  // namespace jsbinding
