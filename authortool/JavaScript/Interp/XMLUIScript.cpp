/*
 * Lets scripts show modal dialogs described in XML, given either as a file URI or as the text
 * itself. Both script functions check their argument and meet in RunDialog, which turns the
 * dialog's values and outcome into the script's return object. RegisterScriptMethods queues them
 * for the application class and gives the document class a separate runner that returns the plain
 * result code.
 */
#include "JavaScript/Interp/XMLUIScript.h"

#include <map>
#include <vector>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertySpec.h>
#include <jsapi.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjXMLUI.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/CStringZ.h"
#include "Utility/URI.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/XMLtoUI.h"

namespace xmltoui {

namespace {

// Runs the dialog, for the document of the calling script's window, and
// answers its result object.
bool RunDialog(JSContext* cx, JS::CallArgs& args, const CString& source, bool sourceIsText)
{
    // A call whose "this" is not an object looks up the document with null.
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);
    std::map<CString, CString> values;
    int result = 0;
    {
        // This block destroys the pause and then the dialog before an error is reported or a
        // script object is made; the values and result are declared outside it because they are
        // read afterwards.
        CRuntimeDialog dialog(source, values, nullptr, doc, sourceIsText);
        JSInterp::RunawayClockPause waiting;
        result = dialog.RunModal();
    }
    if (result == CRuntimeDialog::kNoControls) {
        CStringZ message;
        message.LoadString("$$$/IDS_XMLTOUI_CTL_CREATE_FAILED=Creation of Dialog Box Control Failed.");
        JSInterp::ReportError(cx, message);
        return false;
    }
    // Dismissing the dialog is not a script error: any result other than kAccepted and kNoControls
    // still returns an object, made with false for acceptance.
    JSObject* object = JSObjDocument::NewXmlPanelResult(cx, values, result == CRuntimeDialog::kAccepted);
    if (!object)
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
    // A well-formed URI may still not convert to a file path, which is reported as a bad first
    // argument instead of an invalid URI.
    if (!SketchUtilities::ConvertURIToFilepath(text, path, true)) {
        JSUtility::ReportInvalidArgument(cx, u"xmlPanel", 1);
        return false;
    }
    return RunDialog(cx, args, path, false);
}

// Must have static lifetime, since AddClassMethods stores only its address.
const JSFunctionSpec kApplicationMethods[] = {
    JS_FN("xmlPanel", XmlPanel, 1, 0),
    JS_FN("xmlPanelFromString", XmlPanelFromString, 1, 0),
    JS_FS_END,
};

}  // namespace

void RegisterScriptMethods()
{
    scriptclasses::AddClassMethods("Kesto", kApplicationMethods);
    JSObjXMLUI::SetDialogHost(XMLtoUI::GetInstance());
    // The caller owns the map and interprets the result code itself, including kNoControls, for
    // which no script error is raised here.
    JSObjDocument::InstallXmlPanelRunner([](const CString& path, std::map<CString, CString>& values, CSketchDoc* doc) {
        CRuntimeDialog dialog(path, values, nullptr, doc, false);
        JSInterp::RunawayClockPause waiting;
        return dialog.RunModal();
    });
}

}  // namespace xmltoui
