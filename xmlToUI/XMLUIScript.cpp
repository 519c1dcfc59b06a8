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
#include "JavaScript/Interp/standin/ScriptClasses.h"
#include "Utility/CStringZ.h"
#include "Utility/URI.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/XMLtoUI.h"

namespace xmltoui {

namespace {

bool WrongArgumentCount(JSContext* cx, const char16_t* function)
{
    JSInterp::ReportError(
        cx, CString(jsinterp::FormatKey("$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to function ^Q@0^Q.",
                                        {function})));
    return false;
}

bool InvalidArgument(JSContext* cx, const char16_t* function, const char16_t* number)
{
    JSInterp::ReportError(cx, CString(jsinterp::FormatKey("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                          {function, number})));
    return false;
}

// The first `count` arguments as texts; false (reported) when one is
// missing or does not convert.
bool TextArguments(JSContext* cx, const JS::CallArgs& args, const char16_t* function, unsigned count,
                   std::vector<CString>& texts)
{
    if (args.length() < count)
        return WrongArgumentCount(cx, function);
    for (unsigned i = 0; i < count; ++i) {
        bool ok = false;
        texts.push_back(jsinterp::ValueToText(cx, args[i], &ok));
        if (!ok) {
            const std::u16string number = CString::FromUtf8(std::to_string(i + 1)).Str();
            return InvalidArgument(cx, function, number.c_str());
        }
    }
    return true;
}

bool DefineText(JSContext* cx, JS::HandleObject object, const CString& name, const CString& value)
{
    JS::RootedString text(cx, jsinterp::NewString(cx, value));
    if (!text)
        return false;
    JS::RootedValue textValue(cx, JS::StringValue(text));
    return JS_DefineUCProperty(cx, object, name.GetString(), name.GetLength(), textValue, JSPROP_ENUMERATE);
}

// Runs the dialog and answers its result object.
bool RunDialog(JSContext* cx, JS::CallArgs& args, const CString& source, bool sourceIsText)
{
    std::map<CString, CString> values;
    int result = 0;
    {
        CRuntimeDialog dialog(source, values, nullptr, nullptr, sourceIsText);
        result = dialog.RunModal();
    }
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
    if (!DefineText(cx, object, CString(u"dismiss"), CString(result == CRuntimeDialog::kAccepted ? u"accept" : u"cancel")))
        return false;
    args.rval().setObject(*object);
    return true;
}

bool XmlPanelFromString(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"xmlPanelFromString", 1, texts))
        return false;
    return RunDialog(cx, args, texts[0], true);
}

bool XmlPanel(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"xmlPanel", 1, texts))
        return false;
    const CURI uri(texts[0]);
    if (!uri.IsValidURI()) {
        JSInterp::ReportError(cx, CString(jsinterp::FormatKey("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", {texts[0].Str()})));
        return false;
    }
    CString path;
    if (!SketchUtilities::ConvertURIToFilepath(texts[0], path, true))
        return InvalidArgument(cx, u"xmlPanel", u"1");
    return RunDialog(cx, args, path, false);
}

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

bool XmluiGet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"get", 1, texts))
        return false;
    CString value;
    if (!XMLtoUI::GetInstance()->GetParameter(texts[0], value)) {
        args.rval().setUndefined();
        return true;
    }
    JSString* text = jsinterp::NewString(cx, value);
    if (!text)
        return false;
    args.rval().setString(text);
    return true;
}

bool XmluiSet(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"set", 2, texts))
        return false;
    args.rval().setBoolean(XMLtoUI::GetInstance()->SetParameter(texts[0], texts[1]));
    return true;
}

// The "label" and "value" of an entry object; false when it is no object.
bool ReadElement(JSContext* cx, JS::HandleValue value, CControlItemElement& element)
{
    if (!value.isObject())
        return false;
    JS::RootedObject object(cx, &value.toObject());
    JS::RootedValue label(cx), entryValue(cx);
    if (!JS_GetProperty(cx, object, "label", &label) || !JS_GetProperty(cx, object, "value", &entryValue))
        return false;
    bool ok = true;
    element.label = label.isUndefined() ? CString() : jsinterp::ValueToText(cx, label, &ok);
    if (!ok)
        return false;
    element.value = entryValue.isUndefined() ? CString() : jsinterp::ValueToText(cx, entryValue, &ok);
    return ok;
}

bool XmluiSetControlItemElements(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"setControlItemElements", 1, texts))
        return false;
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
        if (ReadElement(cx, entry, element))
            elements.push_back(element);
        else if (JS_IsExceptionPending(cx))
            return false;
    }
    if (!elements.empty()) {
        std::vector<CControlItemElement*> pointers;
        for (CControlItemElement& element : elements)
            pointers.push_back(&element);
        XMLtoUI::GetInstance()->SetControlItemElements(texts[0], pointers);
    }
    return true;
}

bool XmluiGetControlItemElement(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"getControlItemElement", 1, texts))
        return false;
    CControlItemElement element;
    XMLtoUI::GetInstance()->GetControlItemElement(texts[0], element);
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
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"setControlItemElement", 1, texts))
        return false;
    args.rval().setUndefined();
    CControlItemElement element;
    if (args.length() >= 2 && ReadElement(cx, args[1], element))
        XMLtoUI::GetInstance()->SetControlItemElement(texts[0], element);
    return !JS_IsExceptionPending(cx);
}

bool XmluiGetEnabled(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"getEnabled", 1, texts))
        return false;
    args.rval().setBoolean(XMLtoUI::GetInstance()->GetControlItemEnabled(texts[0]));
    return true;
}

bool XmluiGetVisible(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, u"getVisible", 1, texts))
        return false;
    args.rval().setBoolean(XMLtoUI::GetInstance()->GetControlItemVisible(texts[0]));
    return true;
}

bool XmluiSetState(JSContext* cx, unsigned argc, JS::Value* vp, bool enabled)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::vector<CString> texts;
    if (!TextArguments(cx, args, enabled ? u"setEnabled" : u"setVisible", 1, texts))
        return false;
    if (args.length() < 2)
        return WrongArgumentCount(cx, enabled ? u"setEnabled" : u"setVisible");
    const bool on = JS::ToBoolean(args[1]);
    XMLtoUI* entry = XMLtoUI::GetInstance();
    args.rval().setBoolean(enabled ? entry->SetControlItemEnabled(texts[0], on)
                                   : entry->SetControlItemVisible(texts[0], on));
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
}

}  // namespace xmltoui
