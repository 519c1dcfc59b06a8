// How a script class is put on the engine. Each property of a class's rows
// becomes an accessor on the class's prototype (a getter, and a setter
// unless the row is read-only) made with the row and the class in its
// slots; each method row becomes a function on the prototype with its row
// in a slot. Every call goes through one trampoline: the result starts
// undefined, `this` must be an object of the class (checked by its engine
// class record before anything is read from it) and alive, then the
// class's hook or the row's native runs with the row's name, and no C++
// exception leaves it.
//
// The three ways a native ends:
//   fails:                 ReportText (or the reader's messages), false;
//   fails without message: false with nothing pending;
//   reports and goes on:   ReportAndGoOn, true.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSDOMReflection.h"
#include "mivrel/String.h"

struct ScriptClassSpec;

struct ScriptCall {
    JSContext* cx;
    const JS::CallArgs& args;
    JS::HandleObject obj;
    const char16_t* name;  // the method's or property's script name
    const ScriptClassSpec* spec;
};

struct ScriptClassSpec {
    // The engine class record; its name is the script class name.
    const JSClass* cls;
    const JSPropertyExtraSpec* props;
    const JSFunctionExtraSpec* methods;
    // The property hooks, dispatching on the row's tiny id (null: the
    // property reads undefined, the write is ignored).
    bool (*getProperty)(ScriptCall& call, int tinyid, JS::MutableHandleValue value) = nullptr;
    bool (*setProperty)(ScriptCall& call, int tinyid, JS::HandleValue value) = nullptr;
    // Whether an object of the class still stands for something (null:
    // always). A dead object reports the invalid-object message.
    bool (*isAlive)(JSObject* obj) = nullptr;
    // Whether an object of another engine class is one of this class too
    // (a derived class); null: only `cls` itself.
    bool (*accepts)(const JSClass* cls) = nullptr;
};

namespace jsbinding {

// The script names of the class's rows as UTF-16, kept for the process.
const char16_t* RowName(const char* name);

// Registers the class on the global: the constructor (`constructor`, or one
// that refuses to make objects), the prototype (inheriting `parentProto`)
// with the members of the rows, and the class's record in the reflection
// map. Null when the engine fails.
JSObject* InitScriptClass(JSContext* cx, JS::HandleObject global, JS::HandleObject parentProto,
                          const ScriptClassSpec& spec, JSNative constructor);

// A new object of the class registered on the window under `className`,
// made on that constructor's prototype, holding `model` (may be null) and
// the window in its reserved slots. Null when the window has no such
// constructor or the engine fails.
JSObject* NewInstance(JSContext* cx, JS::HandleObject window, const char* className, const JSClass* cls,
                      void* model = nullptr);

// A constructor's work for a class whose objects hold no model: a new
// object of `cls` on the prototype `new` was called with.
bool ConstructWithoutModel(JSContext* cx, unsigned argc, JS::Value* vp, const JSClass* cls);

// Whether `obj` is an object of the class (or of one it accepts).
bool IsInstance(JSObject* obj, const ScriptClassSpec& spec);

// A message a native reports and goes on after: an engine warning, which
// the host's reporter adds to the run's errors.
void ReportAndGoOn(JSContext* cx, const CString& text);

}  // namespace jsbinding
