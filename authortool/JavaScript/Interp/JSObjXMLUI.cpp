/*
 * Gives scripts a set of methods that read their arguments, pass them to one shared dialog host
 * and turn its answer into a script value. The host pointer lives in a single static reached
 * through Host(), so the script objects carry no state and a change of host affects them all at
 * once. Spec ties the class record to the method table, InitClass registers it on a window, and
 * CreateInstance makes objects of it. A method returns false for a failure in the engine or in
 * reading arguments, while a refusal by the host is an ordinary result.
 */
#include "JavaScript/Interp/JSObjXMLUI.h"

#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"

namespace JSObjXMLUI {

namespace {

using JSUtility::ReadArgs;

// The address of this record identifies the class: Spec, Constructor, CreateInstance and Class all
// hand out the same one.
const JSClass s_class = {"XMLUI", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// Returns a reference to the pointer so that SetDialogHost can assign through it. It is null until
// then, hence the test of Host() before each use.
DialogHost*& Host()
{
    static DialogHost* host = nullptr;
    return host;
}

bool SetText(ScriptCall& call, const CString& text)
{
    JSString* str = JSUtility::NewString(call.cx, text);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

// The entry's "label" and "value" as text (an absent one reads
// "undefined"); false when one cannot be read.
bool ReadElement(JSContext* cx, JS::HandleObject obj, CControlItemElement& element)
{
    return JSUtility::JSGetStringProperty(cx, obj, CString(u"label"), element.label) &&
           JSUtility::JSGetStringProperty(cx, obj, CString(u"value"), element.value);
}

bool Accept(ScriptCall& call)
{
    call.args.rval().setBoolean(Host() && Host()->Accept());
    return true;
}

bool Cancel(ScriptCall& call)
{
    call.args.rval().setBoolean(Host() && Host()->Cancel());
    return true;
}

// The return value is left untouched when there is no host or the host does not know the name, so
// a script can tell that from an empty string.
bool Get(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CString value;
    if (!Host() || !Host()->GetParameter(name, value))
        return true;
    return SetText(call, value);
}

bool Set(ScriptCall& call)
{
    CString name, value;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S", name, value))
        return false;
    call.args.rval().setBoolean(Host() && Host()->SetParameter(name, value));
    return true;
}

// Anything but an array as the items answers undefined at once, without
// a look at the name.
bool SetControlItemElements(ScriptCall& call)
{
    if (call.args.length() < 2 || !call.args[1].isObject())
        return true;
    JS::RootedObject array(call.cx, &call.args[1].toObject());
    bool isArray = false;
    // The return value says whether the check itself could run; the answer is in isArray. A
    // revoked proxy, for example, makes the check fail with an exception.
    if (!JS::IsArrayObject(call.cx, array, &isArray))
        return false;
    if (!isArray)
        return true;
    CString name;
    JS::RootedObject items(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%O", name, items))
        return false;
    // The length is read once. Reading an entry can run script getters, so entries appended
    // meanwhile are not visited, and removed ones read undefined and are skipped.
    uint32_t length = 0;
    if (!JS::GetArrayLength(call.cx, items, &length))
        return false;
    std::vector<CControlItemElement> elements;
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue entry(call.cx);
        if (!JS_GetElement(call.cx, items, i, &entry))
            return false;
        // Holes and plain values are dropped without an error, which shifts what follows: [{a}, 5,
        // {b}] reaches the host as two elements, with b at index 1 rather than 2.
        if (!entry.isObject())
            continue;
        JS::RootedObject entryObj(call.cx, &entry.toObject());
        CControlItemElement element;
        if (!ReadElement(call.cx, entryObj, element))
            return false;
        elements.push_back(element);
    }
    // With no usable entry the host is not called and no Boolean is set, so passing an empty array
    // does not clear a control's list.
    if (elements.empty())
        return true;
    // Addresses are taken only once the elements vector is complete, since push_back may move its
    // contents. They point into this local vector and end with the call.
    std::vector<CControlItemElement*> pointers;
    for (CControlItemElement& element : elements)
        pointers.push_back(&element);
    // Without a dialog there is nothing to fill, and nothing refused.
    call.args.rval().setBoolean(!Host() || Host()->SetControlItemElements(name, pointers));
    return true;
}

bool GetControlItemElement(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CControlItemElement element;
    // Without a host this counts as answered, and the script gets an object made from the
    // untouched element. If a host refuses, the result is left unset instead.
    const bool answered = !Host() || Host()->GetControlItemElement(name, element);
    JS::RootedObject obj(call.cx, JS_NewPlainObject(call.cx));
    if (!obj || !JSUtility::JSSetStringProperty(call.cx, obj, CString(u"label"), element.label) ||
        !JSUtility::JSSetStringProperty(call.cx, obj, CString(u"value"), element.value))
        return false;
    if (answered)
        call.args.rval().setObject(*obj);
    return true;
}

// Reads label and value from the given object before asking the host, so an unreadable property
// fails the call with nothing changed. Without a dialog the result is true, unlike set(), which
// then gives false.
bool SetControlItemElement(ScriptCall& call)
{
    CString name;
    JS::RootedObject item(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%O", name, item))
        return false;
    CControlItemElement element;
    if (!ReadElement(call.cx, item, element))
        return false;
    call.args.rval().setBoolean(!Host() || Host()->SetControlItemElement(name, element));
    return true;
}

// The flag chooses which state is asked for, enabled or visible; it is not the state itself.
// Without a host both read false.
bool GetState(ScriptCall& call, bool enabled)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    call.args.rval().setBoolean(Host() && (enabled ? Host()->GetControlItemEnabled(name)
                                                   : Host()->GetControlItemVisible(name)));
    return true;
}

// Here too the flag picks the state, while the new setting is the script's second argument.
// Without a host the result is true although a following getEnabled or getVisible reads false.
bool SetState(ScriptCall& call, bool enabled)
{
    CString name;
    bool on = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%B", name, on))
        return false;
    call.args.rval().setBoolean(!Host() || (enabled ? Host()->SetControlItemEnabled(name, on)
                                                    : Host()->SetControlItemVisible(name, on)));
    return true;
}

bool GetEnabled(ScriptCall& call)
{
    return GetState(call, true);
}
bool SetEnabled(ScriptCall& call)
{
    return SetState(call, true);
}
bool GetVisible(ScriptCall& call)
{
    return GetState(call, false);
}
bool SetVisible(ScriptCall& call)
{
    return SetState(call, false);
}

// Holds just the terminating row, which is why propsNum is 1 and Spec needs no property getter or
// setter.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {nullptr, 0, 0, ""},
};
// Eleven methods and the null row make methodsNum 12. The number in each row matches the count of
// arguments the method reads, as with 2 for the "%S%B" of SetState.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"accept", Accept, 0, "Boolean", ""},
    {"cancel", Cancel, 0, "Boolean", ""},
    {"get", Get, 1, "String", "property:String"},
    {"set", Set, 2, "Boolean", "property:String value:String"},
    {"setControlItemElements", SetControlItemElements, 2, "Boolean", "property:String, elementsArray:Array"},
    {"getControlItemElement", GetControlItemElement, 1, "Object", "property:String"},
    {"setControlItemElement", SetControlItemElement, 2, "Boolean", "property:String val:Object"},
    {"getEnabled", GetEnabled, 1, "Boolean", "name:String"},
    {"setEnabled", SetEnabled, 2, "Boolean", "name:String val:Boolean"},
    {"getVisible", GetVisible, 1, "Boolean", "name:String"},
    {"setVisible", SetVisible, 2, "Boolean", "name:String val:Boolean"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, nullptr, nullptr, nullptr, nullptr};
    return spec;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

// The pointer is kept as given and used by later script calls, so the host must outlive its
// registration; pass null before destroying it.
void SetDialogHost(DialogHost* host)
{
    Host() = host;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

// The parent only serves to find the window the object belongs to. The window is rooted because
// creating the instance can trigger garbage collection.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent)
{
    JS::RootedObject window(cx, JSUtility::WindowOfObject(parent));
    if (!window)
        return nullptr;
    return jsbinding::NewInstance(cx, window, "XMLUI", &s_class);
}

}  // namespace JSObjXMLUI
