/*
 * Finds native libraries in the configuration folders, gives each a table of C callbacks into the
 * JavaScript engine, and puts their objects and classes on the windows passed in. The first
 * AttachInstances discovers and loads them; later calls only define what was found on another
 * window. Script reaches a library through trampolines that raise a shared depth count, and the
 * values and strings made for it stay alive until that count is back at zero. PreGCShutdown must
 * run while the engine's context still exists, PostGCShutdown after its last collection.
 */
#include "JavaScript/Interp/JSExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <js/Array.h>
#include <js/Object.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/Equality.h>
#include <js/PropertyDescriptor.h>
#include <js/GCVector.h>
#include <js/GlobalObject.h>
#include <js/Proxy.h>
#include <js/Realm.h>
#include <jsfriendapi.h>

#include "JavaScript/Interp/ExtensionAPI.h"
#include "JavaScript/Interp/JSExtensionFiles.h"
#include "JavaScript/Interp/JSExtensionProxy.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/TraceHost.h"
#include "Utility/HarrowbyIdler.h"
#include "services/pluginhost/edge/SharedLibrary.h"

// Libraries are compiled separately against these layouts, so a change of size or offset must stop
// the build. The static methods pointer at offset 96 is the last eight bytes of a 104-byte class
// record, and a value must have the engine's own size because its raw bits are passed across.
static_assert(sizeof(HVCallbacks) == kHVTableSize && kHVTableSize == 416);
static_assert(sizeof(JS_ClassSpec) == 104 && offsetof(JS_ClassSpec, staticMethods) == 96);
static_assert(sizeof(HVValue) == sizeof(JS::Value) && sizeof(HVChar) == sizeof(char16_t));

namespace jsextensions {

namespace {

namespace fs = std::filesystem;

// The address of this record also marks a library's own object: ExecuteScript compares against it
// to see that a scope is no window.
const JSClass kExtensionClass = {"Extension", 0, nullptr};

// An opened library. The path is the one found in the folder, not the resolved one, and the handle
// stays open until PostGCShutdown.
struct Library {
    CString path;
    MSharedLibrary* handle = nullptr;
};

// One found library with the object scripts see. The table's address is handed to the library, so
// the extension owns it until PostGCShutdown; the object's root goes earlier, in PreGCShutdown,
// because it must not outlive the context.
struct Extension {
    std::u16string name;
    CString path;
    bool loaded = false;  // a load was tried
    std::unique_ptr<JS::PersistentRootedObject> object;
    // Each library's own table, so that its slot 0 stays its object.
    std::unique_ptr<HVCallbacks> table;
};

// What all functions here share. PreGCShutdown empties the parts that root engine objects, and
// PostGCShutdown replaces the whole with a fresh state, so that discovery can run again.
struct State {
    bool attached = false;
    std::vector<std::unique_ptr<Extension>> extensions;
    std::vector<Library> libraries;
    // Values and strings made for natives, kept until the outermost native
    // call returns.
    std::unique_ptr<JS::PersistentRooted<JS::GCVector<JS::Value>>> kept;
    // A deque, because adding to its end never moves the strings already in it. Natives hold
    // pointers into these strings, and a short string stores its text inside itself, so a vector
    // that grew would leave those pointers dangling.
    std::deque<std::u16string> strings;
    // Natives can nest: one runs a script, which calls another. The count then goes 1, 2, 1, 0,
    // and only the last step lets the kept values go, so the inner return does not take away what
    // the outer native still uses.
    int nativeDepth = 0;
    // One buffer for all type names: a pointer from ObjectType holds its text only until the next
    // type name is asked for, which GetArrayLength does too. It takes 255 units and the closing
    // zero.
    char16_t typeName[256] = {};
    // Classes libraries registered on the host's global while they were
    // set up: put on every window with the extension objects.
    struct HostClass {
        std::string name;
        std::unique_ptr<JS::PersistentRootedObject> constructor;
    };
    std::vector<HostClass> hostClasses;
};

// Made once and kept to the end of the process: the engine may end in an
// exit handler, after the statics made later than it went.
State& TheState()
{
    static State* state = new State;
    return *state;
}

void Output(const std::u16string& text)
{
    kestoprocore::trace::TraceHost::Get().AppendLine(text);
}

// A library may pass a null context; the interpreter's own one is used then.
JSContext* Cx(JSContext* cx)
{
    return cx ? cx : jsinterp::Context();
}

// The table's opaque types are the engine's own behind the C interface.
JSContext* EngineCx(HVContext* cx)
{
    return reinterpret_cast<JSContext*>(cx);
}

JSObject* EngineObject(HVObject* obj)
{
    return reinterpret_cast<JSObject*>(obj);
}

HVObject* HostObject(JSObject* obj)
{
    return reinterpret_cast<HVObject*>(obj);
}

const char16_t* EngineText(const HVChar* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

const HVChar* HostText(const char16_t* text)
{
    return reinterpret_cast<const HVChar*>(text);
}

// The bits of an object or string are its address, and the collector does not see them in an
// HVValue. Code that holds only bits therefore depends on a root elsewhere, such as the list Keep
// fills or an argument vector.
JS::Value ValueOf(HVValue bits)
{
    return JS::Value::fromRawBits(bits);
}

HVValue BitsOf(const JS::Value& value)
{
    return value.asRawBits();
}

// Keeps a value made for a native alive until the native returns.
HVValue Keep(JSContext* cx, const JS::Value& value)
{
    State& state = TheState();
    // Numbers, booleans, null and undefined are complete in their bits and need no root. The list
    // is made on first use because a persistent root needs a context.
    if (value.isGCThing()) {
        if (!state.kept)
            state.kept = std::make_unique<JS::PersistentRooted<JS::GCVector<JS::Value>>>(cx, JS::GCVector<JS::Value>(cx));
        // A value that could not be rooted is not handed out: the native gets undefined in its
        // place.
        if (!state.kept->append(value))
            return BitsOf(JS::UndefinedValue());
    }
    return BitsOf(value);
}

// Takes over the text and returns a pointer that holds until the outermost native call ends. A
// text kept while no native is running stays until the next one returns.
const char16_t* KeepString(std::u16string text)
{
    State& state = TheState();
    state.strings.push_back(std::move(text));
    return state.strings.back().c_str();
}

// Drops the kept values and strings once no native is running. Callers lower the depth first and
// move the native's result into a rooted place before calling this, because the result may be
// rooted by nothing but the kept list.
void EndOfNativeCall()
{
    State& state = TheState();
    if (state.nativeDepth > 0)
        return;
    state.strings.clear();
    if (state.kept)
        state.kept->clear();
}

// Converts by the script rules, so an object's own toString may run and may throw. On false the
// exception is still pending and `out` is unchanged.
bool ToText(JSContext* cx, HVValue value, std::u16string& out)
{
    JS::RootedValue v(cx, ValueOf(value));
    JS::RootedString str(cx, JS::ToString(cx, v));
    if (!str)
        return false;
    out = jsinterp::StringToText(cx, str).Str();
    return true;
}

// ---- the table's entries

bool Trampoline(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // DefineNative put the library's function into this slot; the one trampoline serves all
    // functions defined that way.
    auto native = reinterpret_cast<HVNative>(js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
    JS::RootedValueVector argv(cx);
    // At least one element, so that a native called without arguments still gets a readable array:
    // with argc 0 it holds a single undefined, while the count passed on stays 0.
    if (!argv.resize(std::max<unsigned>(argc, 1)))
        return false;
    for (unsigned i = 0; i < argc; ++i)
        argv[i].set(args[i]);
    // The library works on raw copies. What it writes into them does not reach the script's
    // arguments, and `argv` keeps the same values rooted while it runs.
    std::vector<HVValue> bits(argv.length());
    for (std::size_t i = 0; i < argv.length(); ++i)
        bits[i] = BitsOf(argv[i]);
    JSObject* self = args.thisv().isObject() ? &args.thisv().toObject() : nullptr;
    HVValue rval = BitsOf(JS::UndefinedValue());
    State& state = TheState();
    ++state.nativeDepth;
    const HVBool ok = native(reinterpret_cast<HVContext*>(cx), reinterpret_cast<HVObject*>(self), argc, bits.data(),
                             &rval);
    --state.nativeDepth;
    // The result must be in the rooted return place before the next line empties the kept list; a
    // string just made by StringToValue has no other root.
    args.rval().set(ValueOf(rval));
    EndOfNativeCall();
    // To the engine, false without a pending exception means a termination that script cannot
    // catch. A native that merely answers 0 therefore gets an ordinary error reported for it.
    if (!ok && !JS_IsExceptionPending(cx))
        JS_ReportErrorASCII(cx, "A native extension call failed.");
    return ok != 0;
}

// Defines a function on `obj` that enters through Trampoline and carries the native's address in
// reserved slot 0. It works in the realm of `obj`, whichever realm is current, and answers 0 if
// the object, name, native or context is missing.
HVBool DefineNative(JSObject* obj, const char16_t* name, HVNative native, uint32_t argc)
{
    JSContext* cx = jsinterp::Context();
    if (!cx || !obj || !name || !native)
        return 0;
    JS::RootedObject target(cx, obj);
    JSAutoRealm realm(cx, target);
    const std::string utf8 = CString(name).ToUtf8();
    JSFunction* fun = js::DefineFunctionWithReserved(cx, target, utf8.c_str(), &Trampoline, argc, 0);
    if (!fun)
        return 0;
    js::SetFunctionNativeReserved(JS_GetFunctionObject(fun), 0,
                                  JS::PrivateValue(reinterpret_cast<void*>(native)));
    return 1;
}

HVBool DefineFunction(HVObject* obj, const HVChar* name, HVNative native, uint32_t argc)
{
    return DefineNative(EngineObject(obj), EngineText(name), native, argc);
}

// The length counts only up to the first zero unit, although the whole text is in the buffer: for
// "ab", a zero and "cd" it is 2, where ValueToUCString gives 5. The pointer holds until the
// outermost native call ends.
const HVChar* ValueToString(HVContext* hostCx, HVValue value, uint32_t* length)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    std::u16string text;
    if (!cx || !ToText(cx, value, text))
        return nullptr;
    const std::size_t zero = text.find(u'\0');
    if (length)
        *length = static_cast<uint32_t>(zero == std::u16string::npos ? text.size() : zero);
    return HostText(KeepString(std::move(text)));
}

// Gives the UTF-16 units as plain memory and counts bytes, two for each unit: "abc" gives 6.
// BytesToValue turns the same bytes back into the same string.
const void* ValueToBytes(HVContext* hostCx, HVValue value, uint32_t* count)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    std::u16string text;
    if (!cx || !ToText(cx, value, text))
        return nullptr;
    if (count)
        *count = static_cast<uint32_t>(text.size() * 2);
    return KeepString(std::move(text));
}

// Counts all units, zeros included, so a library can carry binary data in a string.
const HVChar* ValueToUCString(HVContext* hostCx, HVValue value, uint32_t* length)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    std::u16string text;
    if (!cx || !ToText(cx, value, text))
        return nullptr;
    if (length)
        *length = static_cast<uint32_t>(text.size());
    return HostText(KeepString(std::move(text)));
}

// Integers are taken directly. Anything else is converted by the script rules and rounded with
// halves away from zero: 2.5 gives 3, "-2.5" gives -3, undefined gives 0. The conversion may run
// script; when it throws, the answer is 0 and `out` is not written.
HVBool ValueToInteger(HVContext* hostCx, HVValue value, int64_t* out)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    const JS::Value v = ValueOf(value);
    if (v.isInt32()) {
        if (out)
            *out = v.toInt32();
        return 1;
    }
    double number = 0;
    JS::RootedValue rooted(cx, v);
    if (!cx || !JS::ToNumber(cx, rooted, &number))
        return 0;
    if (out)
        *out = RoundToInteger(number);
    return 1;
}

HVBool ValueToNumber(HVContext* hostCx, HVValue value, double* out)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    JS::RootedValue v(cx, ValueOf(value));
    double number = 0;
    if (!cx || !JS::ToNumber(cx, v, &number))
        return 0;
    if (out)
        *out = number;
    return 1;
}

// Truth conversion runs no script and cannot fail, so the answer is 1 for every value.
HVBool ValueToBoolean(HVContext*, HVValue value, HVBool* out)
{
    JS::RootedValue v(jsinterp::Context(), ValueOf(value));
    if (out)
        *out = JS::ToBoolean(v) ? 1 : 0;
    return 1;
}

// Null and undefined succeed with a null object, and other primitives are wrapped, so a library
// must test the object as well as the answer. Only a failed conversion answers 0.
HVBool ValueToObject(HVContext* hostCx, HVValue value, HVObject** out)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    JS::RootedValue v(cx, ValueOf(value));
    JSObject* obj = nullptr;
    if (v.isObject())
        obj = &v.toObject();
    else if (!v.isNullOrUndefined())
        obj = JS::ToObject(cx, v);
    if (!obj && !v.isNullOrUndefined())
        return 0;
    // A wrapper just made for a primitive has no other root; without this the next allocation
    // could collect it while the library uses it.
    if (obj)
        Keep(cx, JS::ObjectValue(*obj));
    if (out)
        *out = HostObject(obj);
    return 1;
}

// The common end of the text entries: copies the units, keeps the new string for the native and
// answers 0 for null text.
HVBool MakeString(JSContext* cx, const char16_t* text, std::size_t length, HVValue* out)
{
    cx = Cx(cx);
    if (!cx || !text)
        return 0;
    // A string is allocated in the current realm's zone. When a library calls with no realm
    // entered, the host's global supplies one for the length of this call.
    std::optional<JSAutoRealm> realm;
    if (!JS::GetCurrentRealmOrNull(cx) && jsinterp::HostGlobal())
        realm.emplace(cx, jsinterp::HostGlobal());
    JSString* str = JS_NewUCStringCopyN(cx, text, length);
    if (!str)
        return 0;
    if (out)
        *out = Keep(cx, JS::StringValue(str));
    return 1;
}

// The length argument is not used: the text ends at its first zero unit. UCStringToValue is the
// entry for text with zeros inside.
HVBool StringToValue(HVContext* cx, const HVChar* hostText, uint32_t, HVValue* out)
{
    const char16_t* text = EngineText(hostText);
    return text ? MakeString(EngineCx(cx), text, std::char_traits<char16_t>::length(text), out) : 0;
}

// A length of 0 means the text runs to its zero unit, so an empty text still becomes an empty
// string. With another length exactly that many units are read, zeros included.
HVBool UCStringToValue(HVContext* cx, const HVChar* hostText, uint32_t length, HVValue* out)
{
    const char16_t* text = EngineText(hostText);
    if (!text)
        return 0;
    return MakeString(EngineCx(cx), text, length ? length : std::char_traits<char16_t>::length(text), out);
}

HVBool BytesToValue(HVContext* cx, const void* bytes, uint32_t count, HVValue* out)
{
    if (!bytes && count)
        return 0;
    // An odd count is rounded up and the missing byte is zero: 5 bytes make 3 units. With a count
    // of 0 the buffer still gives a non-null pointer, so MakeString makes an empty string where it
    // would refuse null.
    std::u16string units((count + 1) / 2, u'\0');
    if (count)
        std::memcpy(units.data(), bytes, count);
    return MakeString(EngineCx(cx), units.data(), units.size(), out);
}

// The text must end in a zero byte; the length argument is not used.
HVBool UTFStringToValue(HVContext* cx, const char* text, uint32_t, HVValue* out)
{
    if (!text)
        return 0;
    const CString wide = CString::FromUtf8(text);
    return MakeString(EngineCx(cx), wide.Str().data(), wide.Str().size(), out);
}

// A number that is exactly a 32-bit integer is stored as one: 3.0 becomes the integer 3, 3.5 stays
// a double. Neither belongs to the collector, so nothing is kept.
HVBool DoubleToValue(HVContext*, double number, HVValue* out)
{
    if (out)
        *out = BitsOf(JS::NumberValue(number));
    return 1;
}

const char16_t* TypeName(JSObject* obj)
{
    State& state = TheState();
    const char* name = obj ? JS::GetClass(obj)->name : "";
    const CString wide = CString::FromUtf8(name ? name : "");
    const std::size_t n = std::min<std::size_t>(wide.Str().size(), 255);
    std::copy_n(wide.Str().data(), n, state.typeName);
    state.typeName[n] = 0;
    return state.typeName;
}

const HVChar* ObjectType(HVObject* obj)
{
    return HostText(TypeName(EngineObject(obj)));
}

// A null `values` gives an empty array, whatever the count. The values are rooted in `items`
// before the array is allocated, as that may collect.
HVObject* NewArrayObject(HVContext* hostCx, uint32_t count, HVValue* values)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    JS::RootedValueVector items(cx);
    for (uint32_t i = 0; i < count && values; ++i)
        if (!items.append(ValueOf(values[i])))
            return nullptr;
    JSObject* array = JS::NewArrayObject(cx, items);
    if (array)
        Keep(cx, JS::ObjectValue(*array));
    return HostObject(array);
}

// Answers -1 for anything whose class is not named "Array", and also for a length above
// 2147483647, which the engine no longer stores as a 32-bit integer.
int64_t GetArrayLength(HVContext* hostCx, HVObject* hostObj)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    JSObject* obj = EngineObject(hostObj);
    if (!cx || !obj)
        return -1;
    if (std::u16string(TypeName(obj)) != u"Array")
        return -1;
    JS::RootedObject array(cx, obj);
    JS::RootedValue length(cx);
    if (!JS_GetProperty(cx, array, "length", &length) || !length.isInt32())
        return -1;
    return length.toInt32();
}

// Reading can run a getter or a class's get hook, so the value may be new and is kept for the
// native. On failure `out` is not written.
HVBool GetElement(HVContext* hostCx, HVObject* hostObj, uint32_t index, HVValue* out)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    JSObject* obj = EngineObject(hostObj);
    if (!cx || !obj)
        return 0;
    JS::RootedObject target(cx, obj);
    JS::RootedValue value(cx);
    if (!JS_GetElement(cx, target, index, &value))
        return 0;
    if (out)
        *out = Keep(cx, value);
    return 1;
}

HVBool SetElement(HVContext* hostCx, HVObject* hostObj, uint32_t index, HVValue* value)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    JSObject* obj = EngineObject(hostObj);
    if (!cx || !obj || !value)
        return 0;
    JS::RootedObject target(cx, obj);
    JS::RootedValue v(cx, ValueOf(*value));
    return JS_SetElement(cx, target, index, v) ? 1 : 0;
}

// The window of the run that called the native: a library's own object as
// the scope stands for it.
JSObject* CallingScope(JSContext* cx)
{
    // The calling script's global comes first, as the nearest match. If no script is on the stack,
    // as when a library calls while it is being loaded, the host's current document supplies its
    // window, and failing that the realm in force. The answer may be null.
    if (JSObject* caller = JS::GetScriptedCallerGlobal(cx))
        return caller;
    if (JSInterp* host = JSInterp::GetInstance())
        if (JsksDoc* scope = host->GetCurrentScope())
            if (JSObject* window = scope->GetJavaScriptRoot())
                return window;
    return JS::CurrentGlobalOrNull(cx);
}

// Runs text for a library and hands back the value of the script. It fills both the plain and the
// UC slot of the table, since both take UTF-16 text. A length of 0 means the text runs to its zero
// unit.
HVBool ExecuteScript(HVContext* hostCx, HVObject* hostScope, const HVChar* hostText, uint32_t length,
                     const HVChar* fileName, uint32_t line, HVValue* out)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    JSObject* scope = EngineObject(hostScope);
    const char16_t* text = EngineText(hostText);
    if (!cx || !text)
        return 0;
    if (!length)
        length = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
    // A library often passes the object from its slot 0, which is no global and cannot hold a
    // script's variables, so the caller's window takes its place, as it does for null.
    if (!scope || JS::GetClass(scope) == &kExtensionClass)
        scope = CallingScope(cx);
    if (!scope)
        return 0;
    JS::RootedObject target(cx, scope);
    JS::RootedValue value(cx);
    // `value` starts as undefined and is handed out even when the script failed, so a library has
    // to look at the answer first.
    const bool ok = JSInterp::EvaluateScript(cx, target, text, length, EngineText(fileName), line, &value);
    if (out)
        *out = Keep(cx, value);
    return ok ? 1 : 0;
}

// The length can only shorten the message: "failure" with 4 is reported as "fail", and a length
// beyond the closing zero changes nothing. A null message is reported as an empty one.
HVBool ReportError(HVContext* hostCx, const HVChar* hostMessage, uint32_t length)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    const char16_t* message = EngineText(hostMessage);
    if (!cx)
        return 1;
    std::u16string text = message ? std::u16string(message) : std::u16string();
    if (length && length < text.size())
        text.resize(length);
    // The text is taken literally, never as a format.
    JSInterp::ReportError(cx, CString(text));
    return 1;
}

HVBool ReportErrorByStringID(HVContext* hostCx, const HVChar*, uint32_t)
{
    JSContext* cx = Cx(EngineCx(hostCx));
    if (cx)
        JSInterp::ReportError(cx, CString(u"error occurred"));
    return 1;
}

int64_t GetJavaVM(void**, void**)
{
    return 0;
}

// A class a library registered: the class record made from its JS_ClassSpec, and
// its constructor and finalizer. Records live until the process ends.
// A property of a class's property tables: its accessors call the
// library's getter and setter with the property's tiny id; the value last
// set is kept for the next read (in the object's second slot, or in the
// accessors' own slot for a static property).
struct ExtensionProperty {
    std::string name;
    // The getter and setter receive this number as the id instead of the name, so one library
    // function can serve several properties.
    int8_t tinyid = 0;
    HVPropertyOp getter = nullptr;
    HVPropertyOp setter = nullptr;
    bool isStatic = false;
};

// The engine keeps pointers to the class records, the hook table and the name for as long as
// objects of the class exist. The record therefore lives on the heap, owned by Classes(), and must
// never be moved or copied once registered.
struct ExtensionClass {
    std::string name;
    JSClassOps ops{};
    JSClass clasp{};
    HVNative constructor = nullptr;
    HVFinalizeOp finalize = nullptr;
    HVPropertyOp addProperty = nullptr;
    HVPropertyOp delProperty = nullptr;
    // With a get or set hook, the class's objects are proxies of this class
    // around an object of `clasp`, which keeps the class data.
    HVPropertyOp getProperty = nullptr;
    HVPropertyOp setProperty = nullptr;
    JSClass proxyClass{};
    // The accessor functions hold the addresses of these entries. A deque leaves them in place as
    // more are added.
    std::deque<ExtensionProperty> properties;
};

// The reserved slots of a registered class's objects.
enum { kClassDataSlot = 0, kPropertyStoreSlot = 1, kClassSlotCount = 2 };

std::vector<std::shared_ptr<ExtensionClass>>& Classes()
{
    static std::vector<std::shared_ptr<ExtensionClass>> classes;
    return classes;
}

// The registered classes by their class record: every finalized object
// asks, so the look-up must not grow with the number of classes.
std::unordered_map<const JSClass*, const ExtensionClass*>& ClassIndex()
{
    static std::unordered_map<const JSClass*, const ExtensionClass*> index;
    return index;
}

// Null for a class not registered here, which is how the hooks and data entries tell other objects
// apart. The look-up is by address, so two classes of the same name stay distinct.
const ExtensionClass* ClassOf(const JSClass* clasp)
{
    const auto& index = ClassIndex();
    const auto it = index.find(clasp);
    return it == index.end() ? nullptr : it->second;
}

// The object of the class behind one of its stand-ins (a class with get or
// set hooks); the object itself otherwise.
JSObject* Unhooked(JSObject* obj)
{
    return HookedTarget(obj);
}

const ExtensionClass* ClassOfObject(JSObject* obj)
{
    obj = Unhooked(obj);
    return obj ? ClassOf(JS::GetClass(obj)) : nullptr;
}

void FinalizeHook(JS::GCContext*, JSObject* obj)
{
    if (const ExtensionClass* c = ClassOf(JS::GetClass(obj)); c && c->finalize)
        c->finalize(reinterpret_cast<HVContext*>(jsinterp::Context()), reinterpret_cast<HVObject*>(obj));
}

// Calls a library's property hook or accessor; its answer is in `value`.
// False (an exception pending) when the library answered 0.
bool CallPropertyOp(JSContext* cx, HVPropertyOp op, JS::HandleObject obj, JS::HandleValue id,
                    JS::MutableHandleValue value)
{
    // The value travels both ways: the library finds the current one in `bits` and may overwrite
    // it. As in Trampoline, the answer goes into a rooted place before the kept values are
    // dropped.
    HVValue bits = BitsOf(value);
    State& state = TheState();
    ++state.nativeDepth;
    const HVBool ok = op(reinterpret_cast<HVContext*>(cx), HostObject(obj), BitsOf(id), &bits);
    --state.nativeDepth;
    value.set(ValueOf(bits));
    EndOfNativeCall();
    if (!ok && !JS_IsExceptionPending(cx))
        JS_ReportErrorASCII(cx, "A native extension's property hook failed.");
    return ok != 0;
}

// Set while the value an add hook answered is written (the engine tells
// the hook of that write again).
bool g_writingAddedValue = false;

// The engine calls this when a property is added to an object of a class with an add hook. The
// library sees the value and may answer another, which is then written over the new property with
// its attributes unchanged.
bool AddPropertyHook(JSContext* cx, JS::HandleObject obj, JS::HandleId id, JS::HandleValue v)
{
    const ExtensionClass* c = ClassOf(JS::GetClass(obj));
    if (!c || !c->addProperty || g_writingAddedValue)
        return true;
    JS::RootedValue idValue(cx, js::IdToValue(id));
    JS::RootedValue value(cx, v);
    if (!CallPropertyOp(cx, c->addProperty, obj, idValue, &value))
        return false;
    // Another value answered becomes the new property's value, when it is
    // a writable value (not an accessor).
    bool same = true;
    // This comparison counts NaN as equal to NaN, so an untouched NaN is not written again.
    if (!JS::SameValue(cx, value, v, &same))
        return false;
    if (same)
        return true;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    // The hook may itself have changed or deleted the property, so its present state is looked up
    // before anything is written.
    if (!JS_GetOwnPropertyDescriptorById(cx, obj, id, &desc))
        return false;
    if (desc.isNothing() || !desc->isDataDescriptor() || !desc->writable())
        return true;
    // The attributes are carried over: leaving out the enumerable bit would hide the property, and
    // leaving out the permanent bit would make a fixed property deletable. The read-only bit is
    // not needed, as only writable properties get this far.
    const unsigned attributes = (desc->enumerable() ? JSPROP_ENUMERATE : 0) | (desc->configurable() ? 0 : JSPROP_PERMANENT);
    g_writingAddedValue = true;
    const bool written = JS_DefinePropertyById(cx, obj, id, value, attributes);
    g_writingAddedValue = false;
    return written;
}

bool DelPropertyHook(JSContext* cx, JS::HandleObject obj, JS::HandleId id, JS::ObjectOpResult& result)
{
    const ExtensionClass* c = ClassOf(JS::GetClass(obj));
    if (!c || !c->delProperty)
        return result.succeed();
    // The hook gets true and may answer false: the property stays.
    JS::RootedValue idValue(cx, js::IdToValue(id));
    JS::RootedValue answer(cx, JS::TrueValue());
    if (!CallPropertyOp(cx, c->delProperty, obj, idValue, &answer))
        return false;
    // A refusal is no exception: the call itself succeeds and the result records the failure. A
    // plain `delete` then gives false, while strict code gets a TypeError from the engine.
    return JS::ToBoolean(answer) ? result.succeed() : result.failCantDelete();
}

// Where a property's last value is kept for `self`; null when `self` is no
// object of the class.
JSObject* PropertyStore(JSContext* cx, const ExtensionProperty& property, JSObject* accessor, JS::HandleObject self)
{
    // A static property has no instance to keep its value on. Its getter and setter carry the same
    // store object in slot 1, so a value set through one is read through the other.
    if (property.isStatic)
        return &js::GetFunctionNativeReserved(accessor, 1).toObject();
    JS::RootedObject object(cx, Unhooked(self));
    if (!object || !ClassOf(JS::GetClass(object)))
        return nullptr;
    const JS::Value slot = JS::GetReservedSlot(object, kPropertyStoreSlot);
    // The store is made on the first access to any accessor property of the object and then shared
    // by all of them, each under its own name.
    if (slot.isObject())
        return &slot.toObject();
    JSObject* store = JS_NewPlainObject(cx);  // may collect: the object is rooted
    if (store)
        JS::SetReservedSlot(object, kPropertyStoreSlot, JS::ObjectValue(*store));
    return store;
}

// Serves both accessors. A write lets the setter change the value before it is stored; a read
// starts from the stored value and lets the getter replace it, without storing the getter's
// answer. If a setter turns 7 into 10, the store holds 10 and the next read offers 10 to the
// getter.
bool PropertyAccess(JSContext* cx, unsigned argc, JS::Value* vp, bool isSet)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JSObject* accessor = &args.callee();
    const auto* property =
        static_cast<const ExtensionProperty*>(js::GetFunctionNativeReserved(accessor, 0).toPrivate());
    JS::RootedObject self(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);
    JS::RootedObject store(cx, PropertyStore(cx, *property, accessor, self));
    JS::RootedValue id(cx, JS::Int32Value(property->tinyid));
    JS::RootedValue value(cx);
    if (isSet) {
        value.set(args.get(0));
        if (property->setter && !CallPropertyOp(cx, property->setter, self, id, &value))
            return false;
        if (store && !JS_SetProperty(cx, store, property->name.c_str(), value))
            return false;
        args.rval().setUndefined();
        return true;
    }
    if (store && !JS_GetProperty(cx, store, property->name.c_str(), &value))
        return false;
    if (property->getter && !CallPropertyOp(cx, property->getter, self, id, &value))
        return false;
    args.rval().set(value);
    return true;
}

bool PropertyGet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return PropertyAccess(cx, argc, vp, false);
}

bool PropertySet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return PropertyAccess(cx, argc, vp, true);
}

// Defines a property table's entries on `target` as accessors; a read-only
// property has no setter.
bool DefineProperties(JSContext* cx, ExtensionClass& c, JS::HandleObject target, const HVPropertySpec* specs,
                      bool isStatic)
{
    constexpr unsigned kReadOnly = 0x02;
    // The table ends at the first entry without a name; a null table defines nothing.
    for (const HVPropertySpec* p = specs; p && p->name; ++p) {
        ExtensionProperty& property = c.properties.emplace_back();
        property.name = p->name;
        property.tinyid = p->tinyid;
        property.getter = p->getter;
        property.setter = p->setter;
        property.isStatic = isStatic;
        // One store for each static property, made before its accessors so that both can carry it.
        // An instance property leaves the slot undefined and uses the store on its object.
        JS::RootedObject store(cx);
        if (isStatic) {
            store = JS_NewPlainObject(cx);
            if (!store)
                return false;
        }
        auto accessor = [&](JSNative native, unsigned nargs) -> JSObject* {
            JSFunction* fun = js::NewFunctionWithReserved(cx, native, nargs, 0, p->name);
            if (!fun)
                return nullptr;
            JSObject* obj = JS_GetFunctionObject(fun);
            js::SetFunctionNativeReserved(obj, 0, JS::PrivateValue(&property));
            js::SetFunctionNativeReserved(obj, 1, store ? JS::ObjectValue(*store) : JS::UndefinedValue());
            return obj;
        };
        // The getter is rooted before the setter is made, because making a second function may
        // collect the first.
        JS::RootedObject getter(cx, accessor(&PropertyGet, 0));
        JS::RootedObject setter(cx, (p->flags & kReadOnly) ? nullptr : accessor(&PropertySet, 1));
        if (!getter || (!setter && !(p->flags & kReadOnly)))
            return false;
        // Of the table's flags only these two are passed on. Read-only has no meaning for an
        // accessor in the engine and is expressed by the missing setter.
        const unsigned attributes = p->flags & (JSPROP_ENUMERATE | JSPROP_PERMANENT);
        if (!JS_DefineProperty(cx, target, p->name, getter, setter, attributes))
            return false;
    }
    return true;
}

// Runs when script calls a registered class's constructor, with `new` or without. It makes the
// object, wraps it if the class has a get or set hook, and lets the library's constructor fill it
// in.
bool ConstructTrampoline(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    auto* c = static_cast<ExtensionClass*>(js::GetFunctionNativeReserved(&args.callee(), 0).toPrivate());
    JS::RootedObject self(cx, args.isConstructing() ? JS_NewObjectForConstructor(cx, &c->clasp, args)
                                                    : JS_NewObject(cx, &c->clasp));
    if (!self)
        return false;
    // A fresh slot holds undefined, which cannot be read as a pointer. With a null pointer in it,
    // GetClassData answers null until the library sets its data.
    JS::SetReservedSlot(self, kClassDataSlot, JS::PrivateValue(nullptr));
    if (c->getProperty || c->setProperty) {
        self = NewHookedObject(cx, self, &c->proxyClass);
        if (!self)
            return false;
    }
    if (c->constructor) {
        JS::RootedValueVector argv(cx);
        if (!argv.resize(std::max<unsigned>(argc, 1)))
            return false;
        std::vector<HVValue> bits(argv.length(), BitsOf(JS::UndefinedValue()));
        for (unsigned i = 0; i < argc; ++i) {
            argv[i].set(args[i]);
            bits[i] = BitsOf(argv[i]);
        }
        // The constructor must have a place for an answer, but the answer is not used: script gets
        // `self`.
        HVValue rval = BitsOf(JS::UndefinedValue());
        ++TheState().nativeDepth;
        const HVBool ok = c->constructor(reinterpret_cast<HVContext*>(cx), reinterpret_cast<HVObject*>(self.get()),
                                         argc, bits.data(), &rval);
        --TheState().nativeDepth;
        EndOfNativeCall();
        if (!ok) {
            if (!JS_IsExceptionPending(cx))
                JS_ReportErrorASCII(cx, "A native extension's constructor failed.");
            return false;
        }
    }
    args.rval().setObject(*self);
    return true;
}

// The table ends at the first entry without a name. An entry without a function fails the whole
// registration, though methods defined before it stay on the object.
bool DefineMethods(JSObject* target, const HVFunctionSpec* methods)
{
    for (const HVFunctionSpec* m = methods; m && m->name; ++m)
        if (!m->call || !DefineNative(target, CString::FromUtf8(m->name).GetString(), m->call, m->nargs))
            return false;
    return true;
}

// Registers a class and returns its prototype, or null on failure. The record's own size must
// match exactly, so a library built against another layout is refused before any further field is
// read.
JSObject* RegisterSpecClass(JSContext* cx, JSObject* obj, JSObject* parentProto, const JS_ClassSpec* spec)
{
    // Classes are registered with their constructor, finalizer, methods,
    // static methods, property tables and property hooks.
    if (!cx || !spec || spec->size != sizeof(JS_ClassSpec) || !spec->name || !spec->name[0])
        return nullptr;
    auto c = std::make_shared<ExtensionClass>();
    // The class records below take their name from this copy, not from the library's memory, which
    // goes when the library is unloaded.
    c->name = spec->name;
    c->constructor = spec->constructor;
    c->finalize = spec->finalize;
    c->addProperty = spec->addProperty;
    c->delProperty = spec->delProperty;
    c->getProperty = spec->getProperty;
    c->setProperty = spec->setProperty;
    const JSClass proxyClass = PROXY_CLASS_DEF(c->name.c_str(), JSCLASS_HAS_RESERVED_SLOTS(1));
    c->proxyClass = proxyClass;
    c->ops.finalize = &FinalizeHook;
    if (spec->addProperty)
        c->ops.addProperty = &AddPropertyHook;
    if (spec->delProperty)
        c->ops.delProperty = &DelPropertyHook;
    // Foreground finalizing keeps FinalizeHook, and so the library's finalizer, on the engine's
    // main thread instead of a background sweep.
    c->clasp = {c->name.c_str(), JSCLASS_HAS_RESERVED_SLOTS(kClassSlotCount) | JSCLASS_FOREGROUND_FINALIZE, &c->ops};
    // Both entries must exist before the first object of the class, since hooks and finalizer find
    // the record through the index. They stay even if a later step fails, because the prototype
    // may exist by then and still has to be finalized.
    Classes().push_back(c);
    ClassIndex()[&c->clasp] = c.get();
    JS::RootedObject target(cx, obj ? obj : CallingScope(cx));
    if (!target)
        return nullptr;
    JSAutoRealm realm(cx, target);
    JS::RootedObject parent(cx, parentProto);
    // The prototype is itself an object of the class, so its data slot needs a null pointer like
    // that of any instance.
    JS::RootedObject proto(cx, JS_NewObjectWithGivenProto(cx, &c->clasp, parent));
    if (!proto)
        return nullptr;
    JS::SetReservedSlot(proto, kClassDataSlot, JS::PrivateValue(nullptr));
    JSFunction* ctorFun = js::NewFunctionWithReserved(cx, &ConstructTrampoline, spec->nargs, JSFUN_CONSTRUCTOR, spec->name);
    if (!ctorFun)
        return nullptr;
    JS::RootedObject ctor(cx, JS_GetFunctionObject(ctorFun));
    js::SetFunctionNativeReserved(ctor, 0, JS::PrivateValue(c.get()));
    // The steps stop at the first failure. The constructor goes onto the target last, so scripts
    // can reach the class by name only when its methods and properties are complete.
    if (!JS_LinkConstructorAndPrototype(cx, ctor, proto) || !DefineMethods(proto, spec->methods) ||
        !DefineMethods(ctor, spec->staticMethods) || !DefineProperties(cx, *c, proto, spec->properties, false) ||
        !DefineProperties(cx, *c, ctor, spec->staticProperties, true) ||
        !JS_DefineProperty(cx, target, spec->name, ctor, 0))
        return nullptr;
    // Scripts run in windows, not in the host's global.
    if (target == jsinterp::HostGlobal())
        TheState().hostClasses.push_back({spec->name, std::make_unique<JS::PersistentRootedObject>(cx, ctor)});
    return proto;
}

HVObject* RegisterClassJSAPI(HVContext* cx, HVObject* obj, HVObject* parentProto, JS_ClassSpec* spec)
{
    return HostObject(RegisterSpecClass(EngineCx(cx), EngineObject(obj), EngineObject(parentProto), spec));
}

// Tells whether the object can carry class data, not whether any is set: a registered object with
// a null pointer counts too.
bool HasClassData(JSObject* obj)
{
    return ClassOfObject(obj) != nullptr;
}

HVBool SetClassData(HVContext* cx, HVObject* hostObj, void* data)
{
    JSObject* obj = Unhooked(EngineObject(hostObj));
    if (!cx || !HasClassData(obj))
        return 0;
    JS::SetReservedSlot(obj, kClassDataSlot, JS::PrivateValue(data));
    return 1;
}

// Null means either no data set yet or an object of no registered class.
void* GetClassData(HVContext* cx, HVObject* hostObj)
{
    JSObject* obj = Unhooked(EngineObject(hostObj));
    if (!cx || !HasClassData(obj))
        return nullptr;
    return JS::GetReservedSlot(obj, kClassDataSlot).toPrivate();
}

// The entries old libraries may still call: they do nothing.
HVObject* GetConfigFolderList(HVContext*, const HVChar*, const HVChar*)
{
    return nullptr;
}

HVBool OpenConfigFile(const HVChar*, const HVChar*)
{
    return 1;
}

HVBool GetConfigFileAttributes(const HVChar*, int64_t*, int64_t*, int64_t*, int64_t*)
{
    return 1;
}

HVBool SetConfigFileAttributes(const HVChar*, int64_t)
{
    return 1;
}

HVBool CreateConfigFolder(const HVChar*)
{
    return 1;
}

HVBool OpenUCConfigFile(const HVChar*, const HVChar*)
{
    return 0;
}

HVBool ResolveUCConfigFilePath(const HVChar*, const HVChar*, uint32_t)
{
    return 1;
}

const char* ValueToUTFString(HVContext*, HVValue, uint32_t*)
{
    return nullptr;
}

// Unlike the text from the other entries, this copy is not dropped when the native returns: it is
// a new array that belongs to the caller. Null means there was no memory for it.
HVChar* LoadInternalString(HVContext*, const char* key)
{
    CStringZ text;
    text.LoadString(key ? key : "");
    auto* copy = new (std::nothrow) HVChar[text.Str().size() + 1];
    if (!copy)
        return nullptr;
    std::copy(text.Str().begin(), text.Str().end(), copy);
    copy[text.Str().size()] = 0;
    return copy;
}

// A table entry; with the slot's declared type given, the function must
// have exactly that type.
template <class Signature>
void* Entry(Signature* f)
{
    return reinterpret_cast<void*>(f);
}

HVCallbacks MakeTable()
{
    using Text = const HVChar*;
    // Cleared first, so a slot that nothing fills is null. Slot kHV_Object stays null here, and
    // LoadExtension sets it for each library.
    HVCallbacks t{};
    void** s = t.slots;
    s[kHV_DefineFunction] = Entry<HVBool(HVObject*, Text, HVNative, uint32_t)>(&DefineFunction);
    s[kHV_ValueToString] = Entry<Text(HVContext*, HVValue, uint32_t*)>(&ValueToString);
    s[kHV_ValueToBytes] = Entry<const void*(HVContext*, HVValue, uint32_t*)>(&ValueToBytes);
    s[kHV_ValueToInteger] = Entry<HVBool(HVContext*, HVValue, int64_t*)>(&ValueToInteger);
    s[kHV_ValueToNumber] = Entry<HVBool(HVContext*, HVValue, double*)>(&ValueToNumber);
    s[kHV_ValueToBoolean] = Entry<HVBool(HVContext*, HVValue, HVBool*)>(&ValueToBoolean);
    s[kHV_ValueToObject] = Entry<HVBool(HVContext*, HVValue, HVObject**)>(&ValueToObject);
    s[kHV_StringToValue] = Entry<HVBool(HVContext*, Text, uint32_t, HVValue*)>(&StringToValue);
    s[kHV_BytesToValue] = Entry<HVBool(HVContext*, const void*, uint32_t, HVValue*)>(&BytesToValue);
    s[kHV_DoubleToValue] = Entry<HVBool(HVContext*, double, HVValue*)>(&DoubleToValue);
    s[kHV_ObjectType] = Entry<Text(HVObject*)>(&ObjectType);
    s[kHV_NewArrayObject] = Entry<HVObject*(HVContext*, uint32_t, HVValue*)>(&NewArrayObject);
    s[kHV_GetArrayLength] = Entry<int64_t(HVContext*, HVObject*)>(&GetArrayLength);
    s[kHV_GetElement] = Entry<HVBool(HVContext*, HVObject*, uint32_t, HVValue*)>(&GetElement);
    s[kHV_SetElement] = Entry<HVBool(HVContext*, HVObject*, uint32_t, HVValue*)>(&SetElement);
    using Execute = HVBool(HVContext*, HVObject*, Text, uint32_t, Text, uint32_t, HVValue*);
    s[kHV_ExecuteScript] = Entry<Execute>(&ExecuteScript);
    s[kHV_ReportError] = Entry<HVBool(HVContext*, Text, uint32_t)>(&ReportError);
    s[kHV_GetJavaVM] = Entry<int64_t(void**, void**)>(&GetJavaVM);
    s[kHV_ValueToUCString] = Entry<Text(HVContext*, HVValue, uint32_t*)>(&ValueToUCString);
    s[kHV_UCStringToValue] = Entry<HVBool(HVContext*, Text, uint32_t, HVValue*)>(&UCStringToValue);
    s[kHV_GetConfigFolderList] = Entry<HVObject*(HVContext*, Text, Text)>(&GetConfigFolderList);
    s[kHV_OpenConfigFile] = Entry<HVBool(Text, Text)>(&OpenConfigFile);
    s[kHV_GetConfigFileAttributes] = Entry<HVBool(Text, int64_t*, int64_t*, int64_t*, int64_t*)>(&GetConfigFileAttributes);
    s[kHV_SetConfigFileAttributes] = Entry<HVBool(Text, int64_t)>(&SetConfigFileAttributes);
    s[kHV_CreateConfigFolder] = Entry<HVBool(Text)>(&CreateConfigFolder);
    s[kHV_OpenUCConfigFile] = Entry<HVBool(Text, Text)>(&OpenUCConfigFile);
    s[kHV_ResolveUCConfigFilePath] = Entry<HVBool(Text, Text, uint32_t)>(&ResolveUCConfigFilePath);
    s[kHV_ExecuteUCScript] = Entry<Execute>(&ExecuteScript);
    s[kHV_ReportErrorByStringID] = Entry<HVBool(HVContext*, Text, uint32_t)>(&ReportErrorByStringID);
    s[kHV_RegisterClassJSAPI] = Entry<HVObject*(HVContext*, HVObject*, HVObject*, JS_ClassSpec*)>(&RegisterClassJSAPI);
    s[kHV_SetClassData] = Entry<HVBool(HVContext*, HVObject*, void*)>(&SetClassData);
    s[kHV_GetClassData] = Entry<void*(HVContext*, HVObject*)>(&GetClassData);
    s[kHV_ValueToUTFString] = Entry<const char*(HVContext*, HVValue, uint32_t*)>(&ValueToUTFString);
    s[kHV_UTFStringToValue] = Entry<HVBool(HVContext*, const char*, uint32_t, HVValue*)>(&UTFStringToValue);
    s[kHV_LoadInternalString] = Entry<HVChar*(HVContext*, const char*)>(&LoadInternalString);
    AddFileEntries(t);
    return t;
}

// The real path of the file when it lies inside the folder; empty otherwise.
fs::path InsideFolder(const CString& file, const CString& folder)
{
    std::error_code ec;
    // Both paths are resolved through links before they are compared, so a link in the folder that
    // leads elsewhere is refused: /cfg/lib/a.so linked to /opt/a.so has the parent /opt. The
    // parent must be the folder itself, so files in subfolders are refused as well. A missing file
    // fails here too.
    const fs::path realFolder = fs::canonical(fs::path(folder.ToUtf8()), ec);
    if (ec)
        return {};
    const fs::path realFile = fs::canonical(fs::path(file.ToUtf8()), ec);
    if (ec || realFile.parent_path() != realFolder || !fs::is_regular_file(realFile, ec))
        return {};
    return realFile;
}

void LoadExtension(JSContext* cx, Extension& extension, const CString& folder, JS::HandleObject global)
{
    if (extension.loaded)
        return;
    // Set before the attempt, so a library that fails is not tried again.
    extension.loaded = true;
    const fs::path real = InsideFolder(extension.path, folder);
    if (real.empty()) {
        Output(u"Native extension refused (it leads outside its folder): " + extension.path.Str());
        return;
    }
    // Opens the resolved path, the one just checked, and not the path found in the folder.
    MSharedLibrary* handle = LoadLibrary(real.u16string().c_str());
    if (!handle) {
        Output(u"Native extension could not be loaded: " + extension.path.Str());
        return;
    }
    // Recorded before any entry point is looked up, so that a library that exports neither is
    // still listed and freed at the end.
    TheState().libraries.push_back({extension.path, handle});
    Output(u"Native extension loaded: " + extension.path.Str());
    using Init = void (*)(HVCallbacks*, uint32_t);
    using Register = void (*)(HVContext*, HVObject*, HVObject*);
    auto init = reinterpret_cast<Init>(GetProcAddress(handle, "HV_InitWrapper"));
    auto registerClasses = reinterpret_cast<Register>(GetProcAddress(handle, "HV_RegisterClasses"));
    if (!init && !registerClasses)
        return;
    extension.table = std::make_unique<HVCallbacks>(MakeTable());
    // The object must be in its slot before the library's first call, since the library defines
    // its functions on it from there.
    extension.table->slots[kHV_Object] = extension.object->get();
    State& state = TheState();
    // Set-up counts as a native call. Otherwise a script run by the library could call a native
    // whose return brings the depth to zero and drops the values set-up still uses.
    ++state.nativeDepth;
    if (init)
        init(extension.table.get(), kHVTableSize);
    if (registerClasses)
        registerClasses(reinterpret_cast<HVContext*>(cx), reinterpret_cast<HVObject*>(global.get()), nullptr);
    --state.nativeDepth;
    EndOfNativeCall();
    // No script is running that could catch an error from set-up, and a pending one would disturb
    // the engine calls for the next library.
    if (JS_IsExceptionPending(cx))
        JS_ClearPendingException(cx);
}

// Collects the libraries of all configuration folders first, then makes an object for each and
// loads it. Needs a host global, which AttachInstances checks.
void Discover(JSContext* cx)
{
    constexpr const char* kFolderKey = "$$$/private/IDS_EXTERNAL_LIBRARIES_DIR=External Libraries";
    State& state = TheState();
    struct Found {
        CString path, folder;
    };
    std::vector<Found> merged;
    auto fileName = [](const CString& path) { return fs::path(path.ToUtf8()).filename().u16string(); };
    // The order decides who wins: a file name found in an earlier folder hides the same name in a
    // later one, so a user's library cannot replace the application's.
    for (auto kind : {SketchUtilities::kAppConfig, SketchUtilities::kLocAppConfig, SketchUtilities::kUserConfig}) {
        CString folder = SketchUtilities::GetConfigurationPath(kFolderKey, true, kind);
        if (folder.IsEmpty())
            continue;
        std::u16string trimmed = folder.Str();
        // Takes off closing slashes but leaves a lone one: "/a/b//" becomes "/a/b" and "/" stays.
        while (trimmed.size() > 1 && trimmed.back() == u'/')
            trimmed.pop_back();
        folder = CString(trimmed);
        std::vector<CString> files;
        GetDirectoryListing(folder, false, true, files, CString(u".so"), 500);
        // A directory gives its entries in no set order. Sorting makes the load order, and with it
        // the winner of a shared name, the same on each start.
        std::sort(files.begin(), files.end(), [](const CString& a, const CString& b) { return a.Str() < b.Str(); });
        for (const CString& file : files) {
            const bool known = std::any_of(merged.begin(), merged.end(),
                                           [&](const Found& f) { return fileName(f.path) == fileName(file); });
            if (!known)
                merged.push_back({file, folder});
        }
    }
    if (!merged.empty())
        JS_SetGCParameter(cx, JSGC_COMPACTING_ENABLED, 0);  // libraries keep object addresses
    JS::RootedObject global(cx, jsinterp::HostGlobal());
    JSAutoRealm realm(cx, global);
    for (const Found& found : merged) {
        const std::u16string name = ExtensionName(fileName(found.path));
        if (name.empty()) {
            Output(u"Native extension skipped (its name has no letters or digits first): " + found.path.Str());
            continue;
        }
        // Different files can shorten to one name: "Tool-1.so" and "Tool-2.so" both give "Tool".
        // In one folder the first in sorted order gets it, and the second is not loaded.
        auto known = std::find_if(state.extensions.begin(), state.extensions.end(),
                                  [&](const auto& e) { return e->name == name; });
        if (known != state.extensions.end())
            continue;  // a name already taken: never loaded
        auto extension = std::make_unique<Extension>();
        extension->name = name;
        extension->path = found.path;
        JSObject* obj = JS_NewObject(cx, &kExtensionClass);
        if (!obj)
            continue;
        // Rooted at once, because the strings and properties made next may collect an object that
        // only a local pointer names.
        extension->object = std::make_unique<JS::PersistentRootedObject>(cx, obj);
        JS::RootedObject object(cx, obj);
        JS::RootedValue nameValue(cx, JS::StringValue(JS_NewUCStringCopyN(cx, name.data(), name.size())));
        JS::RootedValue pathValue(cx, JS::StringValue(JS_NewUCStringCopyZ(cx, found.path.GetString())));
        JS_DefineProperty(cx, object, "name", nameValue, JSPROP_ENUMERATE);
        JS_DefineProperty(cx, object, "HV_path", pathValue, JSPROP_ENUMERATE);
        JS_DefineProperty(cx, object, "HV_loaded", JS::TrueHandleValue, JSPROP_ENUMERATE);
        // Entered before loading, so the name is taken and the object goes onto windows even when
        // the library is refused or cannot be opened.
        state.extensions.push_back(std::move(extension));
        LoadExtension(cx, *state.extensions.back(), found.folder, global);
        // The messaging library: the application's messaging pump runs from now on.
        const std::u16string stem = fs::path(found.path.ToUtf8()).stem().u16string();
        if (CString(stem).CompareNoCase(u"KSLindqvar") == 0)
            CHarrowbyIdler::Get().SetPumpEnabled(true);
    }
}

} // namespace

bool HookedPropertyGet(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::MutableHandleValue value)
{
    const ExtensionClass* c = ClassOfObject(proxy);
    if (!c || !c->getProperty || id.isSymbol())
        return true;
    JS::RootedValue idValue(cx, js::IdToValue(id));
    return CallPropertyOp(cx, c->getProperty, proxy, idValue, value);
}

// Called before a write reaches the object behind. An answer of 0 from the library stops the write
// with an exception; otherwise the value it leaves is the one written.
bool HookedPropertySet(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::MutableHandleValue value)
{
    const ExtensionClass* c = ClassOfObject(proxy);
    if (!c || !c->setProperty || id.isSymbol())
        return true;
    JS::RootedValue idValue(cx, js::IdToValue(id));
    return CallPropertyOp(cx, c->setProperty, proxy, idValue, value);
}

// Makes the script name of a library: the last ending goes, then letters, digits and underscores
// count up to the first other character. "My_Lib-2.1.so" becomes "My_Lib-2.1" and then "My_Lib";
// "-x.so" gives an empty name, which Discover skips.
std::u16string ExtensionName(const std::u16string& fileName)
{
    std::u16string stem = fileName;
    const std::size_t dot = stem.rfind(u'.');
    if (dot != std::u16string::npos)
        stem.erase(dot);
    std::size_t n = 0;
    while (n < stem.size() && ((stem[n] >= u'A' && stem[n] <= u'Z') || (stem[n] >= u'a' && stem[n] <= u'z') ||
                               (stem[n] >= u'0' && stem[n] <= u'9') || stem[n] == u'_'))
        ++n;
    return stem.substr(0, n);
}

// Appends matching entries to `out`, which is not cleared, and returns how many it added. A path
// that is no folder adds nothing. An empty extension matches all names, and a negative limit means
// no limit.
int GetDirectoryListing(const CString& folder, bool folders, bool files, std::vector<CString>& out,
                        const CString& extension, int limit)
{
    std::error_code ec;
    const fs::path root(folder.ToUtf8());
    if (!fs::is_directory(root, ec))
        return 0;
    std::u16string ending = extension.Str();
    for (char16_t& c : ending)
        c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    auto matches = [&](const fs::path& path) {
        std::u16string name = path.filename().u16string();
        for (char16_t& c : name)
            c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
        // The ending is compared after both sides are put in small ASCII letters, so ".so" finds
        // "Tool.SO". The size test comes first because a shorter name would make the start
        // position wrap around.
        return ending.empty() || (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0);
    };
    int count = 0;
    // Two passes put folders before files, and the limit covers both: with a limit of 5, three
    // folders and four files give three folders and two files.
    for (const bool wantFolders : {true, false}) {
        if ((wantFolders && !folders) || (!wantFolders && !files))
            continue;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (limit >= 0 && count >= limit)
                return count;
            // This follows links, so a link to a folder is listed among the folders.
            const bool isFolder = it->is_directory(ec);
            if (isFolder != wantFolders || !matches(it->path()))
                continue;
            out.push_back(CString(it->path().u16string()));
            ++count;
        }
    }
    return count;
}

std::int64_t RoundToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // Half is added away from zero and the fraction cut off: 2.5 becomes 3, -2.5 becomes -3 and
    // 0.4 becomes 0.
    const double rounded = value > 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    // As a double this constant is 2 to the power 63, one more than the largest 64-bit integer.
    // Casting a value that large is undefined, so it is clamped first, and so are the infinities.
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

// Puts the library objects and host classes on a window; to be called for each new one. The first
// call also finds and loads the libraries, even when no window is given.
void AttachInstances(JSContext* cx, JS::HandleObject window)
{
    State& state = TheState();
    if (!state.attached) {
        // Set before discovery, so that a library whose set-up leads back here does not start a
        // second one.
        state.attached = true;
        if (cx && jsinterp::HostGlobal())
            Discover(cx);
    }
    if (!cx || !window)
        return;
    for (const auto& extension : state.extensions) {
        // The roots are gone once PreGCShutdown has run, while the entries themselves stay until
        // PostGCShutdown.
        if (!extension->object)
            continue;
        JS::RootedObject object(cx, extension->object->get());
        JS::RootedValue value(cx, JS::ObjectValue(*object));
        const std::string name = CString(extension->name).ToUtf8();
        JS_DefineProperty(cx, window, name.c_str(), value, JSPROP_ENUMERATE);
    }
    for (const State::HostClass& c : state.hostClasses) {
        JS::RootedObject constructor(cx, c.constructor->get());
        // Without attributes the constructor does not show up when a script enumerates the window,
        // unlike the extension objects above.
        JS_DefineProperty(cx, window, c.name.c_str(), constructor, 0);
    }
}

// The first half of the shutdown: drops the roots, so that the last collection can finalize the
// objects, and tells each library to end. The libraries stay loaded, because that collection still
// calls their finalizers.
void PreGCShutdown()
{
    State& state = TheState();
    for (auto& extension : state.extensions)
        extension->object.reset();
    state.hostClasses.clear();
    JSContext* cx = jsinterp::Context();
    std::optional<JSAutoRealm> realm;
    // A library may use its table while it terminates, and most engine calls need a realm.
    if (cx && jsinterp::HostGlobal())
        realm.emplace(cx, jsinterp::HostGlobal());
    for (const Library& library : state.libraries)
        if (auto terminate = reinterpret_cast<void (*)()>(GetProcAddress(library.handle, "HV_Terminate")))
            terminate();
    // The realm has to be left while the context still exists.
    realm.reset();
    // What the libraries made goes before the context does.
    state.strings.clear();
    state.kept.reset();
}

// The second half: unloading is possible only after the last collection, since FinalizeHook jumps
// into library code.
void PostGCShutdown()
{
    State& state = TheState();
    for (const Library& library : state.libraries)
        FreeLibrary(library.handle);
    // The extensions were the ending engine's: a later engine finds and
    // loads them again.
    TheState() = State{};
}

// The same registration for callers inside the program, with the engine's own types: it returns
// the prototype, or null on failure.
JSObject* RegisterClass(JSContext* cx, JSObject* obj, JSObject* parentProto, const JS_ClassSpec* spec)
{
    return RegisterSpecClass(cx, obj, parentProto, spec);
}

// The paths as found in the folders, in load order, including libraries that export no entry
// point. Empty before the first AttachInstances and after PostGCShutdown.
std::vector<CString> LoadedLibraries()
{
    std::vector<CString> paths;
    for (const Library& library : TheState().libraries)
        paths.push_back(library.path);
    return paths;
}

} // namespace jsextensions
