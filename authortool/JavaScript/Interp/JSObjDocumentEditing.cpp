// The Document's hit test, XML panels, symbol and group edit modes and the
// clipboard paste.
#include <filesystem>
#include <map>

#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Utility/URI.h"
#include "orrin/Commands.h"
#include "revozodod/UTF.h"

namespace JSObjDocument {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// Descriptions larger than this are not dialogs anyone writes by hand.
constexpr std::uintmax_t kMaxPanelFileBytes = 4u * 1024u * 1024u;

// Holds the one dialog runner of the process, empty until InstallXmlPanelRunner fills it. Being a
// function-local static, it exists before its first use whatever the order of static
// initialisation.
XmlPanelRunner& Runner()
{
    static XmlPanelRunner runner;
    return runner;
}

CSketchView* EditingViewOf(ScriptCall& call)
{
    return JSUtility::GetSketchView(call.cx, call.obj);
}

// Gives false back so that callers can report and return in one statement. Arguments are numbered
// from 1.
bool EditingInvalidArgument(JSContext* cx, const char16_t* name, int number)
{
    JSUtility::ReportInvalidArgument(cx, name, number);
    return false;
}

bool EditingNoSelection(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NO_SELECTION='@0' requires a selection.",
                                                         CString(call.name)));
    return false;
}

// Defines one string property on `object`. False means that an engine call failed, and the caller
// should stop.
bool EditingDefineText(JSContext* cx, JS::HandleObject object, const CString& name, const CString& value)
{
    // Rooted because defining the property can allocate, and a collection could otherwise move or
    // free the string.
    JS::RootedString text(cx, JSUtility::NewString(cx, value));
    if (!text)
        return false;
    JS::RootedValue textValue(cx, JS::StringValue(text));
    // The length is passed explicitly, so the name need not end at a null character. With the
    // enumerate flag alone the property shows up in for-in loops and the script can still change
    // it.
    return JS_DefineUCProperty(cx, object, name.GetString(), name.GetLength(), textValue, JSPROP_ENUMERATE);
}

}  // namespace

// Replaces any earlier runner. Installing an empty one takes the dialog service away again, which
// both users of Runner() test for.
void InstallXmlPanelRunner(XmlPanelRunner runner)
{
    Runner() = std::move(runner);
}

// Entry for native callers, who pass a path directly; the URI and file checks of the script method
// do not run here. Without a runner the result is 0 and `values` is left as it was.
int RunXmlPanel(const CString& path, std::map<CString, CString>& values, CSketchDoc* doc)
{
    return Runner() ? Runner()(path, values, doc) : 0;
}

// Returns an unrooted pointer: the caller must root or store it before anything that can collect
// garbage.
JSObject* NewXmlPanelResult(JSContext* cx, const std::map<CString, CString>& values, bool accepted)
{
    JS::RootedObject object(cx, JS_NewPlainObject(cx));
    if (!object)
        return nullptr;
    for (const auto& [name, value] : values)
        if (!EditingDefineText(cx, object, name, value))
            return nullptr;
    // Written last on purpose: if a control is itself called "dismiss", the dialog's outcome
    // replaces its value.
    if (!EditingDefineText(cx, object, CString(u"dismiss"), CString(accepted ? u"accept" : u"cancel")))
        return nullptr;
    return object;
}

bool HitTest(ScriptCall& call)
{
    JS::RootedObject pointObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%O", pointObj))
        return false;
    SPOINT point{};
    if (!JSUtility::JSObjToSPOINT(call.cx, pointObj, point))
        return EditingInvalidArgument(call.cx, call.name, 1);
    CSketchView* view = EditingViewOf(call);
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return false;
    CSketchViewTarget target;
    target.point = point;
    // FindTarget takes the point from the target and writes what it found back into it.
    view->FindTarget(&target);
    JSObject* found = nullptr;
    // A picture object wins over a shape part when both are set.
    if (target.obj)
        found = JSInterp::PicObjToJSObject(target.obj, doc);
    else if (target.shapeObj)
        found = JSInterp::PicShapeObjToJSObject(target.shapeObj, doc);
    // Nothing under the point and a failed wrapping both give the script 0, so it can simply test
    // the result for truth.
    if (found)
        call.args.rval().setObject(*found);
    else
        call.args.rval().setInt32(0);
    return true;
}

// Holds the argument checks apart from the dialog, and hands the local path back through `path`.
// Each failure has been reported by the time it returns false.
bool xmlPanel_Impl(JSContext* cx, const JS::CallArgs& args, const char16_t* methodName, CString& path)
{
    CString text;
    if (!ReadArgs(cx, args, methodName, u"%S", text))
        return EditingInvalidArgument(cx, methodName, 1);
    const CURI uri(text);
    if (!uri.IsValidURI()) {
        JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
        return false;
    }
    // Only a local file: no other scheme reaches the description reader.
    path = uri.GetScheme().CompareNoCase(CString(u"file")) == 0 ? uri.ToLocalPath() : CString();
    // With an error code the file queries report through it and do not throw, so an unreadable
    // path becomes an ordinary argument error.
    std::error_code error;
    const std::filesystem::path local(revozodod::utility::UTF16to8(path.Str()));
    // The order matters: the size is asked for after the path is known to be a regular file, and
    // `error` is tested last to catch a failed size query. A file of exactly 4194304 bytes passes;
    // one byte more is refused.
    if (path.IsEmpty() || !std::filesystem::is_regular_file(local, error) ||
        std::filesystem::file_size(local, error) > kMaxPanelFileBytes || error)
        return EditingInvalidArgument(cx, methodName, 1);
    return true;
}

bool XmlPanel(ScriptCall& call)
{
    CString path;
    // Runs before the runner is looked for, so a bad URI is reported even where no dialog can
    // appear.
    if (!xmlPanel_Impl(call.cx, call.args, u"xmlPanel", path))
        return false;
    // Without a dialog runner (no workspace) nothing is shown.
    if (!Runner())
        return true;
    std::map<CString, CString> values;
    const int result = Runner()(path, values, JSUtility::JSObjectToSketchDoc(call.cx, call.obj));
    // The description was read but its controls could not be built; this is a script error, unlike
    // a cancelled dialog.
    if (result == kXmlPanelNoControls) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_XMLTOUI_CTL_CREATE_FAILED=Creation of Dialog Box "
                                                             "Control Failed."));
        return false;
    }
    // Any outcome other than acceptance appears as "cancel" in the `dismiss` property.
    JSObject* object = NewXmlPanelResult(call.cx, values, result == kXmlPanelAccepted);
    if (!object)
        return false;
    call.args.rval().setObject(*object);
    return true;
}

bool EnterEditMode(ScriptCall& call)
{
    CSketchView* view = EditingViewOf(call);
    if (!view)
        return false;
    CString mode;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(mode)))
        return false;
    if (view->CountSelectedObjects() == 0)
        return EditingNoSelection(call);
    const bool inPlace = mode == CString(u"inPlace");
    const bool newWindow = mode == CString(u"newWindow");
    // An omitted mode is fine, but a given one must match exactly, letter case included: "inplace"
    // is refused. This holds even when a group is selected and the mode has no further effect.
    if (!mode.IsEmpty() && !inPlace && !newWindow)
        return EditingInvalidArgument(call.cx, call.name, 1);
    CPicObj* single = view->GetSingleSelectedObject(true);
    // The cast gives null for a null object too, so no separate test is needed.
    auto* symbol = dynamic_cast<CPicSymbol*>(single);
    // What can be entered is one symbol instance or one shape object; several selected objects
    // give no single object and are reported as no selection.
    if (!symbol && !(single && single->IsPicShape()))
        return EditingNoSelection(call);
    if (!symbol) {
        view->OnGroupEntergroup();
    } else if (inPlace) {
        view->EditSymbolInPlace(symbol);
    } else if (newWindow) {
        // The command goes through the application's handler chain and not to a given view, so
        // this document's view is made the active one until the end of the block.
        JSInterp::stForceActiveSketchView force(view, true);
        const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Edit.EditSymbolsNewWindow");
        // Without a registered command or a current handler nothing happens, and the method still
        // succeeds.
        if (orrin::uisupport::CommandHandlerBase* chain = orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler();
            id && chain)
            chain->CallCommandChain(id);
    } else {
        view->OnSymbolEdit();
    }
    return true;
}

bool ExitEditMode(ScriptCall& call)
{
    CSketchView* view = EditingViewOf(call);
    if (!view)
        return false;
    // Editing in place is left first. If that was not the mode, a view showing a symbol's own page
    // leaves it through OnSymbolEdit, the same call that enterEditMode uses to go in. With nothing
    // to leave, the call succeeds unchanged.
    if (!view->ExitSymbolInPlace()) {
        CDocumentPage* page = view->GetPage();
        if (page && page->IsSymbol())
            view->OnSymbolEdit();
    }
    return true;
}

bool ClipPaste(ScriptCall& call)
{
    bool inPlace = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(inPlace)))
        return false;
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? EditingViewOf(call) : nullptr;
    if (!view)
        return false;
    // The plain paste returns before the snapping setting is touched.
    if (!inPlace) {
        view->HandleEditPaste(true, false);
        return true;
    }
    // Pasted objects keep their exact places: no snapping to pixels meanwhile.
    const int32_t snap = doc->GetSnapToPixels();
    doc->SetSnapToPixels(0);
    // The setting belongs to the document and outlives this call, so it must be restored on the
    // way out of an exception too; otherwise the document would stay without snapping.
    try {
        view->HandleEditPaste(false, false);
    } catch (...) {
        doc->SetSnapToPixels(snap);
        throw;
    }
    doc->SetSnapToPixels(snap);
    return true;
}

}  // namespace JSObjDocument
