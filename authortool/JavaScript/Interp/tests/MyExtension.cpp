// A native extension library for the tests, built as "My-Ext.so": add(a, b)
// of two integers, and calls that show what the host's table answers. Its
// HV_RegisterClasses registers the classes Box (property tables, add and
// delete hooks) and Hooked (get and set hooks) on the global it is given. Its HV_Terminate writes "terminated" and whether the host could still make a
// string then to the file $KESTO_TEST_EXTENSION_LOG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "JavaScript/Interp/ExtensionAPI.h"

namespace {

HVCallbacks* g_host = nullptr;

template <class F>
F Host(int slot)
{
    return reinterpret_cast<F>(g_host->slots[slot]);
}

using DefineFunction = HVBool (*)(HVObject*, const HVChar*, HVNative, uint32_t);
using ValueToInteger = HVBool (*)(HVContext*, HVValue, int64_t*);
using ValueToString = const HVChar* (*)(HVContext*, HVValue, uint32_t*);
using StringToValue = HVBool (*)(HVContext*, const HVChar*, uint32_t, HVValue*);
using DoubleToValue = HVBool (*)(HVContext*, double, HVValue*);
using ReportError = HVBool (*)(HVContext*, const HVChar*, uint32_t);
using ExecuteScript = HVBool (*)(HVContext*, HVObject*, const HVChar*, uint32_t, const HVChar*, uint32_t, HVValue*);
using GetArrayLength = int64_t (*)(HVContext*, HVObject*);
using ValueToObject = HVBool (*)(HVContext*, HVValue, HVObject**);
using RegisterClass = HVObject* (*)(HVContext*, HVObject*, HVObject*, JS_ClassSpec*);

HVBool Report(HVContext* cx, const char16_t* text, uint32_t length)
{
    Host<ReportError>(kHV_ReportError)(cx, reinterpret_cast<const HVChar*>(text), length);
    return 0;
}

HVBool Add(HVContext* cx, HVObject*, uint32_t argc, HVValue* argv, HVValue* rval)
{
    if (argc < 2)
        return Report(cx, u"My.add needs two numbers (100% of them).", 0);
    int64_t a = 0, b = 0;
    if (!Host<ValueToInteger>(kHV_ValueToInteger)(cx, argv[0], &a) ||
        !Host<ValueToInteger>(kHV_ValueToInteger)(cx, argv[1], &b))
        return 0;
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, static_cast<double>(a + b), rval);
}

// round(x): ValueToInteger of x.
HVBool Round(HVContext* cx, HVObject*, uint32_t argc, HVValue* argv, HVValue* rval)
{
    int64_t n = 0;
    if (argc < 1 || !Host<ValueToInteger>(kHV_ValueToInteger)(cx, argv[0], &n))
        return 0;
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, static_cast<double>(n), rval);
}

// echo(x): x as a string, with its length before a colon.
HVBool Echo(HVContext* cx, HVObject*, uint32_t argc, HVValue* argv, HVValue* rval)
{
    uint32_t length = 0;
    const HVChar* text = argc ? Host<ValueToString>(kHV_ValueToString)(cx, argv[0], &length) : nullptr;
    if (!text)
        return 0;
    HVChar out[256] = {};
    int n = 0;
    for (char c : std::to_string(length))
        out[n++] = static_cast<HVChar>(c);
    out[n++] = ':';
    for (uint32_t i = 0; i < length && n < 255; ++i)
        out[n++] = text[i];
    return Host<StringToValue>(kHV_StringToValue)(cx, out, 0, rval);
}

// cut(n): ReportError("abcdef", n).
HVBool Cut(HVContext* cx, HVObject*, uint32_t argc, HVValue* argv, HVValue*)
{
    int64_t n = 0;
    if (argc)
        Host<ValueToInteger>(kHV_ValueToInteger)(cx, argv[0], &n);
    return Report(cx, u"abcdef", static_cast<uint32_t>(n));
}

// run(text): the text run in the calling script's scope (the library's own
// object as the scope).
HVBool Run(HVContext* cx, HVObject*, uint32_t argc, HVValue* argv, HVValue* rval)
{
    uint32_t length = 0;
    const HVChar* text = argc ? Host<ValueToString>(kHV_ValueToString)(cx, argv[0], &length) : nullptr;
    if (!text)
        return 0;
    auto* self = static_cast<HVObject*>(g_host->slots[kHV_Object]);
    return Host<ExecuteScript>(kHV_ExecuteScript)(cx, self, text, length, nullptr, 1, rval);
}

// length(x): GetArrayLength of the object x.
HVBool Length(HVContext* cx, HVObject*, uint32_t argc, HVValue* argv, HVValue* rval)
{
    HVObject* obj = nullptr;
    if (argc < 1 || !Host<ValueToObject>(kHV_ValueToObject)(cx, argv[0], &obj))
        return 0;
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, static_cast<double>(Host<GetArrayLength>(kHV_GetArrayLength)(cx, obj)),
                                                rval);
}

// spec(size): whether a class spec of that size gives a prototype.
HVBool Spec(HVContext* cx, HVObject*, uint32_t argc, HVValue* argv, HVValue* rval)
{
    int64_t size = 0;
    if (argc)
        Host<ValueToInteger>(kHV_ValueToInteger)(cx, argv[0], &size);
    JS_ClassSpec spec{};
    spec.size = static_cast<uint32_t>(size);
    spec.name = "Thing";
    HVObject* proto = Host<RegisterClass>(kHV_RegisterClassJSAPI)(cx, nullptr, nullptr, &spec);
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, proto ? 1 : 0, rval);
}

// The class Counter: next() counts from 1; the count lives in the object's
// class data and goes with the object.
using SetClassData = HVBool (*)(HVContext*, HVObject*, void*);
using GetClassData = void* (*)(HVContext*, HVObject*);

HVBool CounterNew(HVContext* cx, HVObject* obj, uint32_t, HVValue*, HVValue*)
{
    return Host<SetClassData>(kHV_SetClassData)(cx, obj, new int(0));
}

void CounterEnd(HVContext* cx, HVObject* obj)
{
    delete static_cast<int*>(Host<GetClassData>(kHV_GetClassData)(cx, obj));
}

HVBool CounterNext(HVContext* cx, HVObject* obj, uint32_t, HVValue*, HVValue* rval)
{
    auto* count = static_cast<int*>(Host<GetClassData>(kHV_GetClassData)(cx, obj));
    if (!count)
        return Report(cx, u"not a Counter", 0);
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, ++*count, rval);
}

HVBool CounterKind(HVContext* cx, HVObject*, uint32_t, HVValue*, HVValue* rval)
{
    return Host<StringToValue>(kHV_StringToValue)(cx, reinterpret_cast<const HVChar*>(u"counter"), 0, rval);
}

HVFunctionSpec g_counterMethods[] = {{"next", &CounterNext, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};
HVFunctionSpec g_counterStatics[] = {{"kind", &CounterKind, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};

// makeClass(): registers Counter on the calling script's window.
HVBool MakeClass(HVContext* cx, HVObject*, uint32_t, HVValue*, HVValue* rval)
{
    JS_ClassSpec spec{};
    spec.size = sizeof spec;
    spec.name = "Counter";
    spec.constructor = &CounterNew;
    spec.finalize = &CounterEnd;
    spec.methods = g_counterMethods;
    spec.staticMethods = g_counterStatics;
    HVObject* proto = Host<RegisterClass>(kHV_RegisterClassJSAPI)(cx, nullptr, nullptr, &spec);
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, proto ? 1 : 0, rval);
}

// slots(): how many of the table's entries 1 to 51 are there.
HVBool Slots(HVContext* cx, HVObject*, uint32_t, HVValue*, HVValue* rval)
{
    int count = 0;
    for (int slot = 1; slot < kHVSlotCount; ++slot)
        count += g_host->slots[slot] != nullptr;
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, count, rval);
}

// The class Box: "value" keeps what is set, rounded by its setter; "tiny"
// is read-only and reads its own tiny id; the static "count" has neither
// getter nor setter. A property named "bad" cannot be added, one named
// "twice" is added with twice its value, one named "keep" cannot be
// deleted.
bool IdIs(HVContext* cx, HVValue id, const char* name)
{
    uint32_t length = 0;
    const HVChar* text = Host<ValueToString>(kHV_ValueToString)(cx, id, &length);
    uint32_t i = 0;
    for (; text && name[i] && i < length; ++i)
        if (text[i] != static_cast<HVChar>(name[i]))
            return false;
    return text && !name[i] && i == length;
}

HVBool BoxSetValue(HVContext* cx, HVObject*, HVValue, HVValue* vp)
{
    int64_t n = 0;
    if (!Host<ValueToInteger>(kHV_ValueToInteger)(cx, *vp, &n))
        return 0;
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, static_cast<double>(n), vp);
}

HVBool BoxGetTiny(HVContext*, HVObject*, HVValue id, HVValue* vp)
{
    *vp = id;
    return 1;
}

HVBool BoxAdd(HVContext* cx, HVObject*, HVValue id, HVValue* vp)
{
    if (IdIs(cx, id, "bad"))
        return Report(cx, u"no bad", 0);
    int64_t n = 0;
    if (IdIs(cx, id, "twice") && Host<ValueToInteger>(kHV_ValueToInteger)(cx, *vp, &n))
        return Host<DoubleToValue>(kHV_DoubleToValue)(cx, static_cast<double>(2 * n), vp);
    return 1;
}

HVBool BoxDelete(HVContext* cx, HVObject*, HVValue id, HVValue* vp)
{
    // An answer of false (here 0) keeps the property.
    if (IdIs(cx, id, "keep"))
        return Host<DoubleToValue>(kHV_DoubleToValue)(cx, 0, vp);
    return 1;
}

// The class Hooked: a Counter whose reads of "answer" give 42 and whose
// writes of "x" are doubled, through its get and set hooks.
HVBool HookedGet(HVContext* cx, HVObject*, HVValue id, HVValue* vp)
{
    if (IdIs(cx, id, "answer"))
        return Host<DoubleToValue>(kHV_DoubleToValue)(cx, 42, vp);
    return 1;
}

HVBool HookedSet(HVContext* cx, HVObject*, HVValue id, HVValue* vp)
{
    int64_t n = 0;
    if (!IdIs(cx, id, "x") || !Host<ValueToInteger>(kHV_ValueToInteger)(cx, *vp, &n))
        return 1;
    return Host<DoubleToValue>(kHV_DoubleToValue)(cx, static_cast<double>(2 * n), vp);
}

HVPropertySpec g_boxProperties[] = {{"value", 3, 0x01, nullptr, &BoxSetValue},
                                    {"tiny", 9, 0x01 | 0x02, &BoxGetTiny, nullptr},
                                    {nullptr, 0, 0, nullptr, nullptr}};
HVPropertySpec g_boxStatics[] = {{"count", 1, 0, nullptr, nullptr}, {nullptr, 0, 0, nullptr, nullptr}};

} // namespace

extern "C" __attribute__((visibility("default"))) void HV_RegisterClasses(HVContext* cx, HVObject* global, HVObject*)
{
    if (!g_host)
        return;
    JS_ClassSpec spec{};
    spec.size = sizeof spec;
    spec.name = "Box";
    spec.addProperty = &BoxAdd;
    spec.delProperty = &BoxDelete;
    spec.properties = g_boxProperties;
    spec.staticProperties = g_boxStatics;
    Host<RegisterClass>(kHV_RegisterClassJSAPI)(cx, global, nullptr, &spec);
    JS_ClassSpec hooked{};
    hooked.size = sizeof hooked;
    hooked.name = "Hooked";
    hooked.constructor = &CounterNew;
    hooked.finalize = &CounterEnd;
    hooked.getProperty = &HookedGet;
    hooked.setProperty = &HookedSet;
    hooked.methods = g_counterMethods;
    Host<RegisterClass>(kHV_RegisterClassJSAPI)(cx, global, nullptr, &hooked);
}

extern "C" __attribute__((visibility("default"))) void HV_InitWrapper(HVCallbacks* table, uint32_t size)
{
    if (size != kHVTableSize)
        return;
    g_host = table;
    auto* self = static_cast<HVObject*>(table->slots[kHV_Object]);
    auto define = Host<DefineFunction>(kHV_DefineFunction);
    define(self, reinterpret_cast<const HVChar*>(u"add"), &Add, 2);
    define(self, reinterpret_cast<const HVChar*>(u"round"), &Round, 1);
    define(self, reinterpret_cast<const HVChar*>(u"echo"), &Echo, 1);
    define(self, reinterpret_cast<const HVChar*>(u"cut"), &Cut, 1);
    define(self, reinterpret_cast<const HVChar*>(u"run"), &Run, 1);
    define(self, reinterpret_cast<const HVChar*>(u"length"), &Length, 1);
    define(self, reinterpret_cast<const HVChar*>(u"spec"), &Spec, 1);
    define(self, reinterpret_cast<const HVChar*>(u"makeClass"), &MakeClass, 0);
    define(self, reinterpret_cast<const HVChar*>(u"slots"), &Slots, 0);
}

extern "C" __attribute__((visibility("default"))) void HV_Terminate()
{
    const char* log = std::getenv("KESTO_TEST_EXTENSION_LOG");
    if (!log || !g_host)
        return;
    HVValue value = 0;
    const HVBool alive = Host<StringToValue>(kHV_StringToValue)(nullptr, reinterpret_cast<const HVChar*>(u"x"), 0, &value);
    if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "terminated %s\n", alive ? "alive" : "gone");
        std::fclose(f);
    }
}
