/*
 * Native functions behind the script calls, in two groups. The panel functions build a
 * CRuntimeDialog, run it modally and turn the value map it was given into a plain script object.
 * The xmlui functions hold no state of their own: they convert their arguments and pass them to
 * the XMLtoUI instance, which looks up the current dialog at each call. As the engine expects of a
 * native, false means that the call failed, and a true return sets the answer through args.rval()
 * first.
 */
#include "xmlToUI/XMLUIScript.h"

#include <map>
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/standin/ScriptClasses.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/CStringZ.h"
#include "Utility/URI.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/XMLtoUI.h"

namespace xmltoui {

namespace {

// The name goes in as UTF-16 with its length, so an id need not be ASCII. The property is
// enumerable and not permanent, so defining the same name again replaces the earlier value. The
// new string is rooted because defining a property can trigger a collection.
bool DefineText(JSContext* cx, JS::HandleObject object, const CString& name, const CString& value)
{
    JS::RootedString text(cx, jsinterp::NewString(cx, value));
    if (!text)
        return false;
    JS::RootedValue textValue(cx, JS::StringValue(text));
    return JS_DefineUCProperty(cx, object, name.GetString(), name.GetLength(), textValue, JSPROP_ENUMERATE);
}

// Runs the dialog, for the document of the calling script's window, and
// answers its result object.
bool RunDialog(JSContext* cx, JS::CallArgs& args, const CString& source, bool sourceIsText)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);
    // Both outlive the block below, since they are read after the dialog has been destroyed.
    std::map<CString, CString> values;
    int result = 0;
    {
        CRuntimeDialog dialog(source, values, nullptr, doc, sourceIsText);
        // Declared after the dialog and so destroyed before it: the pause spans RunModal, but not
        // the dialog's construction or destruction.
        JSInterp::RunawayClockPause waiting;
        result = dialog.RunModal();
    }
    // Only this result becomes a script error; of the others, kAccepted reads as "accept" and
    // anything else as "cancel".
    if (result == CRuntimeDialog::kNoControls) {
        CStringZ message;
        message.LoadString("$$$/IDS_XMLTOUI_CTL_CREATE_FAILED=Creation of Dialog Box Control Failed.");
        JSInterp::ReportError(cx, message);
        return false;
    }
    JS::RootedObject object(cx, JS_NewPlainObject(cx));
    if (!object)
        return false;
    for (const auto& [id, value] : values)
        if (!DefineText(cx, object, id, value))
            return false;
    // Defined last so that the outcome wins over a control with the same id: a map entry "dismiss"
    // holding "x" is replaced by "accept" or "cancel".
    if (!DefineText(cx, object, CString(u"dismiss"), CString(result == CRuntimeDialog::kAccepted ? u"accept" : u"cancel")))
        return false;
    args.rval().setObject(*object);
    return true;
}

bool XmlPanelFromString(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!JSUtility::ReadArgs(cx, args, u"xmlPanelFromString", u"%S", text))
        return false;
    return RunDialog(cx, args, text, true);
}

// The argument must pass two steps before a dialog is made: it has to be a valid URI, and that URI
// has to convert to a file path. Each failure reports its own error.
bool XmlPanel(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!JSUtility::ReadArgs(cx, args, u"xmlPanel", u"%S", text))
        return false;
    const CURI uri(text);
    if (!uri.IsValidURI()) {
        JSInterp::ReportError(cx, CString(jsinterp::FormatKey("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", {text.Str()})));
        return false;
    }
    CString path;
    if (!SketchUtilities::ConvertURIToFilepath(text, path, true)) {
        JSUtility::ReportInvalidArgument(cx, u"xmlPanel", 1);
        return false;
    }
    return RunDialog(cx, args, path, false);
}

// Answers false both when no dialog is open and when the dialog does not accept being ended;
// neither case raises an error.
bool XmluiAccept(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setBoolean(XMLtoUI::GetInstance()->Accept());
    return true;
}

bool XmluiCancel(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setBoolean(XMLtoUI::GetInstance()->Cancel());
    return true;
}

// Undefined means no open dialog or no such id, which keeps it apart from an entry whose text is
// empty. The text is the map's own, so a value that SetParameter stored as a quoted literal comes
// back quoted.
bool XmluiGet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString id;
    if (!JSUtility::ReadArgs(cx, args, u"get", u"%S", id))
        return false;
    CString value;
    if (!XMLtoUI::GetInstance()->GetParameter(id, value)) {
        args.rval().setUndefined();
        return true;
    }
    // The bare pointer needs no root because nothing can collect between here and setString; a
    // call added in between would need one.
    JSString* text = jsinterp::NewString(cx, value);
    if (!text)
        return false;
    args.rval().setString(text);
    return true;
}

bool XmluiSet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString id, value;
    if (!JSUtility::ReadArgs(cx, args, u"set", u"%S%S", id, value))
        return false;
    args.rval().setBoolean(XMLtoUI::GetInstance()->SetParameter(id, value));
    return true;
}

// The "label" and "value" of an entry object; false when it is no object.
bool ReadElement(JSContext* cx, JS::HandleValue value, CControlItemElement& element)
{
    // This false leaves no exception pending, while a throwing property getter does. Callers tell
    // a skipped entry from a failure by that difference.
    if (!value.isObject())
        return false;
    JS::RootedObject object(cx, &value.toObject());
    JS::RootedValue label(cx), entryValue(cx);
    if (!JS_GetProperty(cx, object, "label", &label) || !JS_GetProperty(cx, object, "value", &entryValue))
        return false;
    bool ok = true;
    // A missing property becomes empty text instead of the word "undefined": {label: "Red"} gives
    // the label "Red" and an empty value.
    element.label = label.isUndefined() ? CString() : jsinterp::ValueToText(cx, label, &ok);
    if (!ok)
        return false;
    element.value = entryValue.isUndefined() ? CString() : jsinterp::ValueToText(cx, entryValue, &ok);
    return ok;
}

bool XmluiSetControlItemElements(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!JSUtility::ReadArgs(cx, args, u"setControlItemElements", u"%S", text))
        return false;
    // The answer is undefined on each path that succeeds, also when the second argument is missing
    // or no array and nothing is changed.
    args.rval().setUndefined();
    if (args.length() < 2 || !args[1].isObject())
        return true;
    JS::RootedObject array(cx, &args[1].toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, array, &isArray) || !isArray)
        return true;
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, array, &length))
        return false;
    std::vector<CControlItemElement> elements;
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue entry(cx);
        if (!JS_GetElement(cx, array, i, &entry))
            return false;
        CControlItemElement element;
        // Entries that are no objects, holes included, are dropped and the rest close up: [{label:
        // "A"}, 5, {label: "B"}] passes on two elements, A and B. An entry whose reading throws
        // ends the whole call before the dialog is touched.
        if (ReadElement(cx, entry, element))
            elements.push_back(element);
        else if (JS_IsExceptionPending(cx))
            return false;
    }
    // An empty array, or one without a usable entry, therefore does not clear the control's list.
    if (!elements.empty()) {
        // The addresses are taken only once the vector is full, since push_back may move its
        // elements. They are valid until this function returns.
        std::vector<CControlItemElement*> pointers;
        for (CControlItemElement& element : elements)
            pointers.push_back(&element);
        XMLtoUI::GetInstance()->SetControlItemElements(text, pointers);
    }
    return true;
}

// Script gets an object with both properties in any case; without an open dialog they hold the
// element as constructed.
bool XmluiGetControlItemElement(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!JSUtility::ReadArgs(cx, args, u"getControlItemElement", u"%S", text))
        return false;
    CControlItemElement element;
    XMLtoUI::GetInstance()->GetControlItemElement(text, element);
    JS::RootedObject object(cx, JS_NewPlainObject(cx));
    if (!object || !DefineText(cx, object, CString(u"label"), element.label) ||
        !DefineText(cx, object, CString(u"value"), element.value))
        return false;
    args.rval().setObject(*object);
    return true;
}

bool XmluiSetControlItemElement(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!JSUtility::ReadArgs(cx, args, u"setControlItemElement", u"%S", text))
        return false;
    args.rval().setUndefined();
    CControlItemElement element;
    if (args.length() >= 2 && ReadElement(cx, args[1], element))
        XMLtoUI::GetInstance()->SetControlItemElement(text, element);
    // ReadElement's false alone does not decide: a second argument that is no object is ignored,
    // but an exception from its getters must reach the script.
    return !JS_IsExceptionPending(cx);
}

// False also stands for "no dialog open", as it does in getVisible.
bool XmluiGetEnabled(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!JSUtility::ReadArgs(cx, args, u"getEnabled", u"%S", text))
        return false;
    args.rval().setBoolean(XMLtoUI::GetInstance()->GetControlItemEnabled(text));
    return true;
}

bool XmluiGetVisible(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!JSUtility::ReadArgs(cx, args, u"getVisible", u"%S", text))
        return false;
    args.rval().setBoolean(XMLtoUI::GetInstance()->GetControlItemVisible(text));
    return true;
}

// Shared body of setEnabled and setVisible; the flag picks both the name given to ReadArgs and the
// setter called. The answer is true even without an open dialog, so it does not show that a
// control changed.
bool XmluiSetState(JSContext* cx, unsigned argc, JS::Value* vp, bool enabled)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    bool on = false;
    if (!JSUtility::ReadArgs(cx, args, enabled ? u"setEnabled" : u"setVisible", u"%S%B", text, on))
        return false;
    XMLtoUI* entry = XMLtoUI::GetInstance();
    args.rval().setBoolean(enabled ? entry->SetControlItemEnabled(text, on)
                                   : entry->SetControlItemVisible(text, on));
    return true;
}

bool XmluiSetEnabled(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return XmluiSetState(cx, argc, vp, true);
}

bool XmluiSetVisible(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return XmluiSetState(cx, argc, vp, false);
}

// The number in each entry is only the function's "length" as script sees it; the argument checks
// are in the functions themselves. JS_FS_END must stay last, as it ends the table.
const JSFunctionSpec kApplicationMethods[] = {
    JS_FN("xmlPanel", XmlPanel, 1, 0),
    JS_FN("xmlPanelFromString", XmlPanelFromString, 1, 0),
    JS_FS_END,
};

const JSFunctionSpec kXmluiMethods[] = {
    JS_FN("accept", XmluiAccept, 0, 0),
    JS_FN("cancel", XmluiCancel, 0, 0),
    JS_FN("get", XmluiGet, 1, 0),
    JS_FN("set", XmluiSet, 2, 0),
    JS_FN("setControlItemElements", XmluiSetControlItemElements, 2, 0),
    JS_FN("getControlItemElement", XmluiGetControlItemElement, 1, 0),
    JS_FN("setControlItemElement", XmluiSetControlItemElement, 2, 0),
    JS_FN("getEnabled", XmluiGetEnabled, 1, 0),
    JS_FN("setEnabled", XmluiSetEnabled, 2, 0),
    JS_FN("getVisible", XmluiGetVisible, 1, 0),
    JS_FN("setVisible", XmluiSetVisible, 2, 0),
    JS_FS_END,
};

}  // namespace

void RegisterScriptMethods()
{
    scriptclasses::AddClassMethods("Kesto", kApplicationMethods);
    scriptclasses::AddClassMethods("XMLUI", kXmluiMethods);
    // Here the caller owns the map and gets RunModal's raw result, so kNoControls raises no script
    // error and no result object is made, unlike in RunDialog.
    JSObjDocument::InstallXmlPanelRunner([](const CString& path, std::map<CString, CString>& values, CSketchDoc* doc) {
        CRuntimeDialog dialog(path, values, nullptr, doc, false);
        JSInterp::RunawayClockPause waiting;
        return dialog.RunModal();
    });
}

}  // namespace xmltoui
