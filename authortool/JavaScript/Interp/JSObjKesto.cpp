/*
 * Gives scripts one application object, its properties answered by number and its methods by
 * native functions. GetProperty and SetProperty switch on the tinyid of a row in s_props_extra,
 * while s_methods_extra ties script names to natives that read their arguments with ReadArgs
 * before acting. The work on drawings and windows goes through the callbacks held by Services(),
 * which SetAppServices has to fill first; a callback left empty makes its native do nothing or
 * answer false, null or an empty result. Natives return false when the call failed, and true with
 * an unset result when there is nothing to answer. The other shared state lies in the tool
 * manager, the colour manager, the preferences and the tag cache, so a property reads the same
 * from whichever script asks.
 */
#include "JavaScript/Interp/JSObjKesto.h"
#include "TemplateFolders/TemplateFolderInfo.h"
#include "Preferences/PemblyHelper.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/FileKinds.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ASCompiler/AuthASC.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeStyle.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Interp/JSObjActionsPanel.h"
#include "JavaScript/Interp/JSObjCompilerErrors.h"
#include "JavaScript/Interp/JSObjComponentPanel.h"
#include "JavaScript/Interp/JSObjOutputPanel.h"
#include "JavaScript/Interp/JSObjPresetPanel.h"
#include "JavaScript/Interp/JSObjXMLUI.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/SizeReport.h"
#include "SWFExport/SwfTagCache.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Hashing.h"
#include "Utility/Language.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "Utility/URI.h"
#include "revozodod/FileSupport.h"

namespace JSObjKesto {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

// The last part of the version text. getVersionString appends it to the prefix, and DynamicSWFURL
// cuts it off again.
constexpr int kBuildNumber = 808;

// The address of this record identifies the class: Constructor, Spec, Class and CreateInstance
// must all use this one and not a copy. The null third field means that the class has no engine
// hooks of its own, so property access goes through the hooks in Spec.
const JSClass s_class = {"Kesto", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// The single store behind SetAppServices and GetAppServices. It hands out a mutable reference, and
// its callbacks may be empty, so test a callback before calling it, as the natives below do;
// calling an empty std::function throws.
AppServices& Services()
{
    // A local static is built at the first call, so code that runs during static initialisation
    // elsewhere can use it too.
    static AppServices services;
    return services;
}

// ----- Small helpers.

bool SetString(ScriptCall& call, JS::MutableHandleValue value, const CString& text)
{
    // A null string means that the engine could not make it. The value is then left as it was, and
    // false has to travel up to the engine.
    JSString* str = JSUtility::NewString(call.cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// For methods, whose result is the call's return value; property reads use SetString with the
// value they were given.
bool ReturnString(ScriptCall& call, const CString& text)
{
    return SetString(call, call.args.rval(), text);
}

CString Localized(const char* key)
{
    return JSUtility::FormatText(key);
}

// Returns false in every case, so that a native can report and fail in one return statement. The
// number is the argument's position counted from 1, as a script author counts.
bool ReportArgInvalid(ScriptCall& call, int number)
{
    JSUtility::ReportInvalidArgument(call.cx, call.name, number);
    return false;
}

// The reader's own message stays among the run's errors; then argument 1
// is reported as well.
bool ReportReaderThenArgOne(ScriptCall& call)
{
    // The engine holds one pending exception at a time, so the reader's has to be taken out before
    // the second report sets its own. In the reverse order one of the two messages would be lost.
    jsinterp::TakePendingException(call.cx);
    return ReportArgInvalid(call, 1);
}

// A row whose work is not built yet.
bool Unavailable(ScriptCall& call)
{
    // One native serves several rows (xmlPanel and xmlPanelFromString); the message gets the right
    // name from call.name. Returning false makes the script's call fail instead of passing as
    // done.
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_FUNCTION_UNAVAILABLE=The function @0() is currently "
                                                         "unavailable.",
                                                         CString(call.name)));
    return false;
}

CString PathToURI(const CString& path)
{
    CURI uri;
    uri.LocalPathToURI(path);
    return uri.ToString();
}

// The local path a URI text names: "" for another scheme, for a text
// without a colon and for a text that is no URI (`valid` tells which).
CString LocalPathOf(const CString& text, bool& valid)
{
    const CURI uri(text);
    // Test valid before the path, because "" has two meanings. A text that is no URI gives valid
    // false and "", while a well-formed URI of another scheme, such as http, gives valid true and
    // "". openDocument reports the first as an invalid URI and the second as a file not found.
    valid = uri.IsValidURI();
    if (!valid || uri.IsRelative() || uri.GetScheme() != CString(u"file"))
        return CString();
    return uri.ToLocalPath();
}

bool ReportInvalidURI(ScriptCall& call, const CString& text)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
    return false;
}

bool ReportCantFindFile(ScriptCall& call, const CString& path)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_CANT_FIND_FILE=Cannot find file @0.", path));
    return false;
}

// The text from the last dot of the file's name, the dot included; "".
CString ExtensionOf(const CString& path)
{
    return CString(revozodod::filesupport::File(path.Str()).GetExtension(true));
}

CString FileNameOf(const CString& path)
{
    // GetBaseFileName edits the string it is given, so it works on a copy and the caller's path
    // stays whole.
    CString name = path;
    GetBaseFileName(name);
    return name;
}

// ----- Documents (the script scopes of the open drawings).

struct ScopedDoc {
    CSketchDoc* doc;
    JSObject* window;
};

// A close can be noted in two places, in JSDeferClose under the drawing and on the drawing's
// script scope, and either one counts. The scope may be null, in which case the first alone
// decides. Lookups use this so that a script is not handed a document that is about to go.
bool PendingClose(CSketchDoc* doc, JsksDoc* scope)
{
    return JSDeferClose::GetDeferredClose(doc) != JsksDoc::kNoDeferredClose ||
           (scope && scope->GetDeferredClose() != JsksDoc::kNoDeferredClose);
}

// Makes sure every open drawing has its scope; the drawings that qualify
// (a scope with a window, no close pending, visible), oldest first.
std::vector<ScopedDoc> QualifyingDocuments()
{
    std::vector<ScopedDoc> found;
    JSInterp* host = JSInterp::GetInstance();
    // Without a host or a list of drawings the result is empty and not an error, so the callers
    // answer an empty array.
    if (!host || !Services().openDrawings)
        return found;
    for (CSketchDoc* doc : Services().openDrawings()) {
        // The scope is asked for before the filters, so a drawing that is then left out, an
        // invisible one for instance, has still had its scope requested. The tests below rely on
        // their order: the scope must be known not to be null before its window is read.
        JsksDoc* scope = doc ? host->GetDocumentScope(doc) : nullptr;
        if (!scope || !scope->GetJavaScriptRoot() || PendingClose(doc, scope) || doc->IsInvisibleDoc())
            continue;
        found.push_back({doc, scope->GetJavaScriptRoot()});
    }
    return found;
}

// The value of "document" on the drawing's window; null (and success) when
// the drawing has no scope.
bool DocumentObjectOf(JSContext* cx, CSketchDoc* doc, JS::MutableHandleValue out)
{
    // Set first, so that the early return below leaves null and not whatever the caller's value
    // held.
    out.setNull();
    JSInterp* host = JSInterp::GetInstance();
    JsksDoc* scope = doc && host ? host->GetDocumentScope(doc) : nullptr;
    if (!scope || !scope->GetJavaScriptRoot())
        return true;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    // Reading a property can fail with an exception pending. That is left to the caller:
    // getDocumentDOM passes the failure on, while findDocumentDOM drops it.
    return JS_GetProperty(cx, window, "document", out);
}

// With fallBack true, an object that leads to no document is replaced by the document of the
// object the method was called on. The two save methods ask for that; revertDocument,
// closeDocument and setActiveWindow pass false, so they act on a drawing only when the script
// named it. Null is a normal result and the caller decides what it means.
CSketchDoc* ResolveDocument(ScriptCall& call, JS::HandleObject obj, bool fallBack)
{
    CSketchDoc* doc = obj ? JSUtility::JSObjectToSketchDoc(call.cx, obj) : nullptr;
    if (!doc && fallBack)
        doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    return doc;
}

// ----- 40.103: finding open documents.

bool getDocumentDOM(ScriptCall& call)
{
    call.args.rval().setNull();
    JSInterp* host = JSInterp::GetInstance();
    CSketchDoc* doc = host ? host->GetActiveDocument() : nullptr;
    // An argument replaces the active document altogether: when it leads to no document, there is
    // no return to the active one.
    if (call.args.length() > 0) {
        bool exact = false;
        doc = dl_ArgumentToDocument(call.cx, call.args[0], exact);
        if (!doc) {
            JS_ClearPendingException(call.cx);
            // The lookup's exception is cleared, so `exact` alone settles the outcome: true
            // answers null as a normal result, false fails the call.
            return exact;
        }
    }
    if (!doc)
        return true;
    JsksDoc* scope = host->GetDocumentScope(doc);
    // A drawing that is about to close counts as no document, so the null set at the start stands.
    if (PendingClose(doc, scope))
        return true;
    return DocumentObjectOf(call.cx, doc, call.args.rval());
}

// Several drawings can share a title, so the answer is an array of positions. With the titles A,
// B, A a search for "A" gives [0, 2], and a title that no drawing has gives []. The positions
// count the list of QualifyingDocuments, before the stage view test that DocumentsProperty adds.
bool findDocumentIndex(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    JS::RootedValueVector positions(call.cx);
    int count = 0;
    for (const ScopedDoc& entry : QualifyingDocuments()) {
        if (entry.doc->GetTitle() == name && !positions.append(JS::Int32Value(count)))
            return false;
        // Counts non-matching drawings too; otherwise the numbers would be match counts and not
        // positions.
        ++count;
    }
    JSObject* array = JS::NewArrayObject(call.cx, positions);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

// An unknown id, a missing host and a drawing with a close pending all answer null without an
// error, so a script can probe an id it kept from earlier.
bool findDocumentDOM(ScriptCall& call)
{
    int id = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d", id))
        return false;
    call.args.rval().setNull();
    CSketchDoc* doc = Services().findDrawingById ? Services().findDrawingById(id) : nullptr;
    JSInterp* host = JSInterp::GetInstance();
    if (!doc || !host || PendingClose(doc, host->GetDocumentScope(doc)))
        return true;
    DocumentObjectOf(call.cx, doc, call.args.rval());
    // A failed lookup of the document object is no error for the script here. The exception has to
    // be cleared because the native then reports success, and the engine does not allow success
    // with an exception pending.
    JS_ClearPendingException(call.cx);
    return true;
}

bool DocumentsProperty(ScriptCall& call, JS::MutableHandleValue value)
{
    JS::RootedValueVector documents(call.cx);
    // Adds one condition to the qualifying ones, a stage view. When that callback is empty no
    // drawing passes and the array is empty.
    for (const ScopedDoc& entry : QualifyingDocuments()) {
        if (!Services().hasStageView || !Services().hasStageView(entry.doc))
            continue;
        JS::RootedObject window(call.cx, entry.window);
        JS::RootedValue document(call.cx);
        if (!JS_GetProperty(call.cx, window, "document", &document) || !documents.append(document))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, documents);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

// ----- 40.105: opening, creating, saving and closing.

bool OpenFile(const CString& path)
{
    // A C++ exception must not unwind through the engine's frames, so whatever the open throws
    // ends here as false. The callers in this file don't read the result; openDocument and
    // createDocument look at which drawing is active afterwards.
    try {
        return Services().openDocument && Services().openDocument(path);
    } catch (...) {
        return false;
    }
}

// The checks run from the text to the file: a valid URI, then an existing file, then a known kind.
// The script thus gets the most basic message first, and the application is not asked to open
// something it can't read.
bool openDocument(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return false;
    bool valid = false;
    const CString path = LocalPathOf(text, valid);
    if (!valid)
        return ReportInvalidURI(call, text);
    // An empty path here is a valid URI that names no local file, and it is reported like a
    // missing file.
    if (path.IsEmpty() || !SketchUtilities::FileExists(path))
        return ReportCantFindFile(call, path);
    const CString extension = ExtensionOf(path);
    // An .xml file is opened without a look at the outcome. The call succeeds and its result stays
    // undefined, because no document object is fetched for it.
    if (extension.CompareNoCase(u".xml") == 0) {
        OpenFile(path);
        return true;
    }
    // The KSA kind is decided by IsKsaFile and the XKS kind by the extension, whatever its case:
    // "a.XKS" passes.
    if (!SketchUtilities::IsKsaFile(path) && extension.CompareNoCase(u".xks") != 0) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_CANT_OPEN_KSA_BADEXT=Invalid Kesto Document "
                                                             "Format @0. The file must be a KSA or an XKS (uncompressed "
                                                             "KSA) file.",
                                                             path));
        return false;
    }
    OpenFile(path);
    CSketchDoc* doc = Services().activeDrawing ? Services().activeDrawing() : nullptr;
    if (!doc)
        return ReportCantFindFile(call, path);
    JSInterp* host = JSInterp::GetInstance();
    JsksDoc* scope = host ? host->GetDocumentScope(doc) : nullptr;
    if (!scope)
        return false;
    // A scope without a window has no "document" to hand out. The script gets this message instead
    // of the null that DocumentObjectOf would answer.
    if (!scope->GetJavaScriptRoot()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_WARNING_DOCALREADYOPEN=@0 is already open in another "
                                                             "window.^n",
                                                             FileNameOf(path)));
        return false;
    }
    return DocumentObjectOf(call.cx, doc, call.args.rval());
}

// The type is optional, and both "" and "timeline" make a drawing. "presentation" and
// "application" are accepted with a deprecation notice and make nothing, so old scripts run on,
// while another text is an error.
bool createDocument(ScriptCall& call)
{
    CString type;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(type)))
        return false;
    if (type.IsEmpty() || type == CString(u"timeline")) {
        // An empty path asks the open callback for a new drawing instead of a file.
        OpenFile(CString());
        JSInterp* host = JSInterp::GetInstance();
        CSketchDoc* doc = host ? host->GetActiveDocument() : nullptr;
        // The new drawing's view may not have told the host yet.
        if (!doc && Services().activeDrawing)
            doc = Services().activeDrawing();
        if (doc && !DocumentObjectOf(call.cx, doc, call.args.rval()))
            return false;
        // Logged after the document object was fetched, so a call that failed there leaves no
        // usage event. The empty middle argument reaches the log as a null pointer.
        LogUsageEvent(CString(u"Sketch Command"), CString(), CString(u"New AS3 Kesto Doc Created"));
        return true;
    }
    if (type == CString(u"presentation") || type == CString(u"application")) {
        JSUtility::NotifyDeprecated(call.cx, CString(u"createDocument(\"") + type + u"\")");
        return true;
    }
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_CREATEDOCUMENT_ARGS=The document type @0 is not valid "
                                                         "for @1.",
                                                         type, CString(u"createDocument")));
    return false;
}

// Saves in place when no URI is given, otherwise at the URI's path. The result is true when
// something was written, and false, without an error, when there was nothing to save or the write
// failed. Bad arguments and bad URIs fail the call instead.
bool saveDocument(ScriptCall& call)
{
    JS::RootedObject docObj(call.cx);
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%*S", docObj, opt(text)))
        return false;
    CSketchDoc* doc = ResolveDocument(call, docObj, true);
    if (!doc)
        return ReportArgInvalid(call, 1);
    // Starts true because an empty text skips LocalPathOf, and no URI at all is a valid request.
    bool valid = true;
    const CString fromURI = text.IsEmpty() ? CString() : LocalPathOf(text, valid);
    if (!valid)
        return ReportInvalidURI(call, text);
    const CString target = fromURI.IsEmpty() ? doc->GetPathName() : fromURI;
    // A document folder's file is named after its folder.
    bool folderFormat = false;
    if (!fromURI.IsEmpty() && ExtensionOf(fromURI) == CString(u".xks")) {
        const revozodod::filesupport::File file(fromURI.Str());
        // "Foo/Foo.xks" passes and "Bar/Foo.xks" is refused. This stands before the modified flag,
        // the format and the write, so a refused call leaves the document as it was.
        if (file.GetTitle() != file.Parent().GetName()) {
            JSUtility::ReportText(call.cx,
                                  JSUtility::FormatText("$$$/IDS_JS_INVALID_URI_SAVE_XKS=When saving an uncompressed XKS "
                                                        "document, the name of the .xks file must match the name of "
                                                        "the enclosing folder. Invalid URI: @0.",
                                                        text));
            return false;
        }
        folderFormat = true;
    }
    // The save callback works on modified documents, so naming a URI marks an untouched document
    // as modified to get it written. Without a URI an untouched document stays as it is and the
    // call answers false below.
    if (!doc->IsModified() && !text.IsEmpty())
        doc->SetModifiedFlag(true, true);
    if (!doc->IsModified()) {
        call.args.rval().setBoolean(false);
        return true;
    }
    // A save to a named place takes that place's form; a save in place
    // keeps the document's own.
    if (!fromURI.IsEmpty())
        doc->SetFolderFormat(folderFormat);
    // The folder format has to be set before this call, since it decides the form in which the
    // document is written.
    const bool wrote = Services().saveSpecificDocIfModified && Services().saveSpecificDocIfModified(doc, fromURI);
    // True only when the file was written where it was asked to go.
    bool saved = wrote && !doc->GetPathName().IsEmpty();
    // For a named place the callback's word is not enough: the file must be there as well. A save
    // in place is judged by the callback and by the document having a path.
    if (saved && !target.IsEmpty() && !fromURI.IsEmpty())
        saved = SketchUtilities::FileExists(fromURI);
    call.args.rval().setBoolean(saved);
    return true;
}

bool saveDocumentAs(ScriptCall& call)
{
    JS::RootedObject docObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%O", docObj))
        return false;
    CSketchDoc* doc = ResolveDocument(call, docObj, true);
    if (!doc)
        return ReportArgInvalid(call, 1);
    const CString path = Services().getSaveFileNameFromDialog ? Services().getSaveFileNameFromDialog(doc) : CString();
    // No path chosen, or no dialog callback, answers false without an error, and the document's
    // modified flag is not touched.
    if (path.IsEmpty()) {
        call.args.rval().setBoolean(false);
        return true;
    }
    // The answer is the save's own outcome, not only that a name was chosen.
    doc->SetModifiedFlag(true, true);
    // The document was marked as modified just before, so an unchanged one is written to the new
    // place as well.
    const bool saved = Services().saveSpecificDocIfModified && Services().saveSpecificDocIfModified(doc, path);
    call.args.rval().setBoolean(saved);
    return true;
}

// The revert is handed to JSDeferClose and not done here. True therefore means that the document
// could be reverted and the request was made, not that its content has changed by the time the
// script goes on.
bool revertDocument(ScriptCall& call)
{
    JS::RootedObject docObj(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%O", docObj))
        return false;
    CSketchDoc* doc = ResolveDocument(call, docObj, false);
    if (!doc)
        return ReportArgInvalid(call, 1);
    const bool can = doc->CanBeReverted();
    if (can)
        JSDeferClose::RevertDocumentDeferred(doc);
    call.args.rval().setBoolean(can);
    return true;
}

bool closeDocument(ScriptCall& call)
{
    JS::RootedObject docObj(call.cx);
    bool prompt = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%*B", docObj, opt(prompt)))
        return false;
    CSketchDoc* doc = ResolveDocument(call, docObj, false);
    if (!doc)
        return false;
    // The running script may belong to this very drawing, so its window must not vanish under the
    // call. The close is handed over as a request, and the lookups above leave a drawing out for
    // as long as PendingClose holds for it.
    JSDeferClose::CloseDocumentDeferred(doc, prompt);
    return true;
}

bool closeAll(ScriptCall& call)
{
    bool prompt = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(prompt)))
        return false;
    JSDeferClose::CloseAllDocumentsDeferred(prompt);
    return true;
}

bool saveAll(ScriptCall&)
{
    if (Services().saveAllOpenDocuments)
        Services().saveAllOpenDocuments();
    return true;
}

// With promptIfNeeded false, the modified flags of the documents are cleared before the quit, so
// that the quit finds no changes to ask about. The order matters: cleared afterwards, the flags
// would still be set while the application decides what to ask.
bool quit(ScriptCall& call)
{
    bool prompt = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(prompt)))
        return false;
    if (!prompt && Services().setAllDocumentsModifiedFlag)
        Services().setAllDocumentsModifiedFlag(false);
    if (Services().quitApp)
        Services().quitApp();
    return true;
}

bool setActiveWindow(ScriptCall& call)
{
    JS::RootedObject docObj(call.cx);
    bool ignored = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%O%*B", docObj, opt(ignored)))
        return false;
    // The second argument is read and not used. An object that leads to no document is passed over
    // and the call still succeeds.
    if (CSketchDoc* doc = ResolveDocument(call, docObj, false); doc && Services().setActiveWindow)
        Services().setActiveWindow(doc);
    return true;
}

bool closeAllPlayerDocuments(ScriptCall& call)
{
    call.args.rval().setBoolean(Services().closeAllPlayerDocuments && Services().closeAllPlayerDocuments());
    return true;
}

bool bringToFront(ScriptCall&)
{
    if (Services().bringToForeground)
        Services().bringToForeground();
    return true;
}

// ----- 40.107: preferences and event listeners.

// Section and key; false after the reader's message and argument 1's.
bool ReadPreferenceArgs(ScriptCall& call, CString& section, CString& key)
{
    // Shared by the getters and reloadPref. It must succeed before the store is touched, because
    // it is the place where their section name is checked. A reader failure gives two messages, a
    // bad section one.
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S", section, key))
        return ReportReaderThenArgOne(call);
    if (!IsValidPreferenceSection(section))
        return ReportArgInvalid(call, 1);
    return true;
}

bool getPrefString(ScriptCall& call)
{
    CString section, key;
    if (!ReadPreferenceArgs(call, section, key))
        return false;
    // A key that is not stored reads as "", and in the two getters below as 0 and false. A script
    // can't tell a missing key from a stored value equal to that default.
    return ReturnString(call, kestoprocore::KSPreferences::GetProfileString(section, key, u""));
}

bool getPrefInteger(ScriptCall& call)
{
    CString section, key;
    if (!ReadPreferenceArgs(call, section, key))
        return false;
    call.args.rval().setInt32(kestoprocore::KSPreferences::GetProfileInt(section, key, 0));
    return true;
}

bool getPrefBoolean(ScriptCall& call)
{
    CString section, key;
    if (!ReadPreferenceArgs(call, section, key))
        return false;
    call.args.rval().setBoolean(kestoprocore::KSPreferences::GetProfileBool(section, key, false));
    return true;
}

// Checks the arguments and answers true without touching the store.
bool reloadPref(ScriptCall& call)
{
    CString section, key;
    if (!ReadPreferenceArgs(call, section, key))
        return false;
    call.args.rval().setBoolean(true);
    return true;
}

// Reads its own arguments, since the value has to be parsed in the same pass as section and key.
// The section test is therefore repeated in the three setters, and it must stay ahead of the
// write.
bool setPrefString(ScriptCall& call)
{
    CString section, key, value;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%S", section, key, value))
        return ReportReaderThenArgOne(call);
    if (!IsValidPreferenceSection(section))
        return ReportArgInvalid(call, 1);
    kestoprocore::KSPreferences::WriteProfileString(section, key, value);
    return true;
}

bool setPrefInteger(ScriptCall& call)
{
    CString section, key;
    int value = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%d", section, key, value))
        return ReportReaderThenArgOne(call);
    if (!IsValidPreferenceSection(section))
        return ReportArgInvalid(call, 1);
    kestoprocore::KSPreferences::WriteProfileInt(section, key, value);
    return true;
}

bool setPrefBoolean(ScriptCall& call)
{
    CString section, key;
    bool value = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%S%B", section, key, value))
        return ReportReaderThenArgOne(call);
    if (!IsValidPreferenceSection(section))
        return ReportArgInvalid(call, 1);
    kestoprocore::KSPreferences::WriteProfileBool(section, key, value);
    return true;
}

bool addEventListener(ScriptCall& call)
{
    CString name;
    JS::RootedObject function(call.cx);
    if (!ReadArgs(call.cx, call.args, call.name, u"%S %O", name, function))
        return false;
    int type = 0;
    // An event name that has no type is reported as a bad first argument, before a listener is
    // stored.
    if (!JSInterp::GetEventTypeForString(name.Str(), type))
        return ReportArgInvalid(call, 1);
    // The number answered is the one to give to removeEventListener, together with the same event
    // name.
    call.args.rval().setNumber(JSInterp::AddJSEventListener(type, JS::ObjectValue(*function)));
    return true;
}

bool removeEventListener(ScriptCall& call)
{
    CString name;
    int id = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S %d", name, id))
        return false;
    int type = 0;
    if (!JSInterp::GetEventTypeForString(name.Str(), type))
        return ReportArgInvalid(call, 1);
    // The sign is tested before the cast: -1 would turn into 4294967295 as an unsigned number.
    // Zero and negative ids answer false without a search.
    call.args.rval().setBoolean(id > 0 && JSInterp::RemoveJSEventListener(type, static_cast<unsigned>(id)));
    return true;
}

// ----- 40.108: output, tools and utilities.

bool trace(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return false;
    kestoprocore::trace::TraceHost& host = kestoprocore::trace::TraceHost::Get();
    // The request to raise the output window goes in before the line, so a flush caused by the
    // append already sees it.
    host.BringOutputWinToTopOnNextFlush(true);
    host.AppendLine(text.Str(), true);
    // Checked after the line was written: the text is kept, the wrong count is reported, and the
    // script runs on because the native still returns true.
    if (call.args.length() != 1)
        jsbinding::ReportAndGoOn(call.cx, JSUtility::FormatText("$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed "
                                                                "to function ^Q@0^Q.",
                                                                CString(call.name)));
    return true;
}

bool reloadTools(ScriptCall&)
{
    CToolManager::ReloadTools();
    return true;
}

bool enableImmediateWindowUpdates(ScriptCall& call)
{
    bool allow = true;
    return ReadArgs(call.cx, call.args, call.name, u"%*B", opt(allow));
}

bool showIdleMessage(ScriptCall& call)
{
    bool flag = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(flag)))
        return false;
    // The sense turns round here. showIdleMessage(false) suppresses the prompt, while a call
    // without an argument brings it back because flag starts as true.
    JSInterp::SetRunawayPromptSuppressed(!flag);
    return true;
}

bool getAppMemoryInfo(ScriptCall& call)
{
    int kind = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d", kind))
        return false;
    // The kind has to be an integer but does not choose between figures: the same number comes
    // back for 0, 1 or 2.
    call.args.rval().setInt32(AppMemoryInfo());
    return true;
}

bool selectTool(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // A missing tool manager and an empty name answer false before a tool is sought.
    call.args.rval().setBoolean(tools && !name.IsEmpty() && tools->ActivateTool(name.Str()));
    return true;
}

bool isFontInstalled(ScriptCall& call)
{
    CString name;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", name))
        return false;
    call.args.rval().setBoolean(Services().isFontValid && Services().isFontValid(name));
    return true;
}

bool getLocalizedString(ScriptCall& call)
{
    CString key;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", key))
        return ReportReaderThenArgOne(call);
    CStringZ text;
    text.LoadString(key.ToUtf8().c_str());
    return ReturnString(call, CString(text.Str()));
}

bool logPemblyEvent(ScriptCall& call)
{
    CString event, subCategory;
    // The second argument is optional to the reader so that its absence reaches the test below.
    // The script is then told that argument 2 is invalid, and a given but empty text gets the same
    // message.
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*S", event, opt(subCategory)))
        return false;
    if (subCategory.IsEmpty())
        return ReportArgInvalid(call, 2);
    LogUsageEvent(CString(u"Sketch JSAPI Command"), event, subCategory);
    return true;
}

bool forceCrash(ScriptCall&)
{
    // The work of the open documents survives in their recovery copies.
    if (Services().writeRecoveryCopies) {
        // Writing the copies may itself fail. Whatever it throws is swallowed, so that the process
        // still ends as asked.
        try {
            Services().writeRecoveryCopies();
        } catch (...) {
        }
    }
    // Ending by a signal does not run the normal exit steps, so text still buffered in the C
    // streams would be lost without this flush.
    std::fflush(nullptr);
    // The default action of the abort signal, whatever the engine's
    // allocator made of abort().
    std::signal(SIGABRT, SIG_DFL);
    // With the default action restored this does not return unless the signal is blocked. The
    // _Exit after it covers that case, so control does not go back to the script.
    std::raise(SIGABRT);
    std::_Exit(134);
}

bool isValidIdentifier(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return false;
    call.args.rval().setBoolean(AuthASC::IsValidIdentifier(text));
    return true;
}

bool flushMemory(ScriptCall&)
{
    if (Services().flushMemory)
        Services().flushMemory();
    return true;
}

bool clearSwfTagCache(ScriptCall&)
{
    // The cache is created when needed, so the clear does not depend on an earlier publish. Peek
    // is still tested, since it may answer null. Scripts know this method as clearPublishCache.
    SwfTagCache::CreateSingleton();
    if (SwfTagCache* cache = SwfTagCache::Peek())
        cache->ClearCache();
    return true;
}

bool createMD5Hash(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return false;
    return ReturnString(call, MD5HashText(text));
}

// ----- 40.102: properties.

enum PropertyId {
    // These values are the tinyids that s_props_extra repeats as plain numbers: kLanguageCode = 42
    // here and {"languageCode", 42} there. Nothing ties the two lists together, so a changed
    // number has to be changed in both, or a property will answer with another one's value. New
    // properties take the next free number.
    kDocuments = 0, kConfigDirectory = 1, kConfigURI = 2, kCommonConfigURI = 3, kOutputPanel = 4, kActionsPanel = 5,
    kComponentsPanel = 6, kXmlui = 7, kScreenTypes = 8, kVersion = 9, kDynamicSWFURL = 10, kMruRecentFileList = 11,
    kMruRecentFileListType = 12, kCreateNewDocList = 13, kCreateNewDocListType = 14, kCreateNewTemplateList = 15,
    kWorkspaceGradientColors = 16, kIsConnectedToInternet = 17, kInStartPageMode = 18, kNormalGradientSelection = 19,
    kContactSensitiveSelection = 20, kObjectDrawingMode = 21, kPackagePaths = 22, kAs3PackagePaths = 23,
    kCompilerErrors = 24, kScriptURI = 25, kSwfPanels = 26, kPlyxSDKPath = 27, kPresetPanel = 28, kSourcePath = 29,
    kLibraryPath = 30, kExternalLibraryPath = 31, kDefaultFontName = 32, kFillColor = 33, kStrokeColor = 34,
    kIsFillGradient = 35, kIsStrokeGradient = 36, kFillHasBitmap = 37, kStrokeHasBitmap = 38, kJsEngineVersion = 39,
    kApplicationDirectory = 40, kApplicationURI = 41, kLanguageCode = 42, kCreateNewDocListFlag = 43,
    kInstalledPlayers = 44, kPublishCacheEnabled = 45, kPublishCacheDiskSizeMax = 46, kPublishCacheMemorySizeMax = 47,
    kPublishCacheMemoryEntrySizeLimit = 48, kPublishSizeReportXMLEnabled = 49,
};

// The preference section of the path properties. GetProperty and SetProperty must use the same
// section and keys, or a path a script has set would not be read back.
constexpr char16_t kActionsInspector[] = u"ActionsInspector";

struct NewDocKind {
    const char* name;
    const char16_t* type;
};
// One table feeds createNewDocList, createNewDocListType and createNewDocListFlag, so that an
// index means the same kind in all three. The fifth row, for example, gives its localized name,
// "as" and true at index 4. A row whose name comes out empty is dropped from the name list alone,
// so each row needs a name to keep the indexes equal.
constexpr NewDocKind kNewDocKinds[] = {
    {"$$$/IDS_JSOBJKESTO_KESTOMOVIE_AS3_NAME=ActionScript 3.0", u"ksa"},
    {"$$$/IDS_JSOBJKESTO_NEW_VAYLO_NAME=Vaylo for Desktop", u"ksa"},
    {"$$$/IDS_JSOBJKESTO_NEW_VAYLO_ANDROID_NAME=Vaylo for Android", u"ksa"},
    {"$$$/IDS_JSOBJKESTO_SIROCU_PHONE_NAME=Vaylo for iOS", u"ksa"},
    {"$$$/IDS_JSOBJKESTO_AS_FILE=ActionScript File", u"as"},
    {"$$$/IDS_JSOBJKESTO_JSKS_FILE=Kesto JavaScript File", u"jsks"},
    {"$$$/IDS_JSOBJKESTO_AS3_CLASS=ActionScript 3.0 Class", u"as"},
    {"$$$/IDS_JSOBJKESTO_AS3_INTERFACE=ActionScript 3.0 Interface", u"as"},
};

bool SetArray(ScriptCall& call, JS::MutableHandleValue value, const JS::HandleValueArray& values)
{
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

bool SetStringArray(ScriptCall& call, JS::MutableHandleValue value, const std::vector<CString>& texts)
{
    JSObject* array = JSUtility::StringArrayToJSObject(call.cx, texts);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

// The recent files that exist, in the list's order.
std::vector<CString> ExistingRecentFiles(bool& listEmpty)
{
    const std::vector<CString> listed = Services().recentFiles ? Services().recentFiles() : std::vector<CString>{};
    // Tells an empty list apart from a list whose files are all gone. Both return nothing, but
    // GetProperty answers them differently for the types.
    listEmpty = listed.empty();
    std::vector<CString> kept;
    for (const CString& path : listed)
        if (!path.IsEmpty() && SketchUtilities::FileExists(path))
            kept.push_back(path);
    return kept;
}

CString RecentFileType(const CString& path)
{
    const int dot = path.ReverseFind(u'.');
    if (dot >= 0) {
        CString type = path.Mid(dot + 1);
        return type.MakeLower();
    }
    CString type(u"???");
    if (SketchUtilities::IsKsaFile(path))
        type = u"ksa";
    if (SketchUtilities::IsJsksFile(path))
        type = u"jsks";
    if (IsXksVersion1File(path))
        type = u"xks";
    return type;
}

CString DynamicSWFURL()
{
    CString version = getVersionString();
    version.Replace(u',', u'.');
    const int last = version.ReverseFind(u'.');
    if (last >= 0)
        version = version.Left(last);
    return CString(u"?api=1&lvl=1&ver=") + version + u"&plat=mac&lang=" + Localized("$$$/IDS_MARKETING_SWF=en_US") +
           u"&spfx=PF";
}

// The manager's fill or stroke: false when it holds no colour.
bool CurrentColour(bool fill, TarvelColorDef& colour)
{
    CColorManager& colours = theColorManager;
    // The manager's getters answer true for "no colour", so the result is turned round to read as
    // "has one".
    return !(fill ? colours.GetFillColor(&colour) : colours.GetStrokeColor(&colour));
}

bool ColourProperty(ScriptCall& call, bool fill, JS::MutableHandleValue value)
{
    TarvelColorDef colour(nubraui::drawbot::ColorRGBA{}, true);
    // No colour reads as "", which differs from black or another real value.
    if (!CurrentColour(fill, colour))
        return SetString(call, value, CString());
    return JSUtility::SRGBToJSVal(call.cx, colour.GetRGB(), value);
}

bool ColourStyleProperty(bool fill, uint8_t bit, JS::MutableHandleValue value)
{
    TarvelColorDef colour(nubraui::drawbot::ColorRGBA{}, true);
    // The style is looked at only after CurrentColour said yes. Without a colour the answer is
    // plain false, not an error.
    value.setBoolean(CurrentColour(fill, colour) && (colour.GetShapeFill()->style & bit) != 0);
    return true;
}

bool InstalledPlayers(ScriptCall& call, JS::MutableHandleValue value)
{
    PlayerManager* manager = PlayerManager::Instance();
    const std::vector<PlayerLibrary*> players = manager ? manager->GetPlayerLibraries() : std::vector<PlayerLibrary*>{};
    if (players.empty())
        return false;
    JS::RootedValueVector entries(call.cx);
    for (PlayerLibrary* player : players) {
        // A null entry and one without an id both end up with an empty version and are left out,
        // so the array can be shorter than the manager's list.
        const CString version = player ? player->GetID() : CString();
        if (version.IsEmpty())
            continue;
        JS::RootedObject entry(call.cx, JS_NewPlainObject(call.cx));
        if (!entry)
            return false;
        int width = 550, height = 400;
        // Find(...) == 0 means that the id begins with the word; a later occurrence does not
        // count. An id starting with "android" gets a 480 by 800 stage, and one that fits none of
        // the prefixes keeps 550 by 400.
        if (version.Find(u"KestoLite") == 0) {
            width = 240;
            height = 320;
        } else if (version.Find(u"android") == 0) {
            width = 480;
            height = 800;
        } else if (version.Find(u"YKX") == 0) {
            width = 640;
            height = 960;
        }
        if (!JSUtility::JSSetStringProperty(call.cx, entry, CString(u"name"), player->GetName()) ||
            !JSUtility::JSSetStringProperty(call.cx, entry, CString(u"version"), version) ||
            !JSUtility::JSSetIntProperty(call.cx, entry, CString(u"minASVersion"), player->GetMinASVersion()) ||
            !JSUtility::JSSetIntProperty(call.cx, entry, CString(u"maxASVersion"), player->GetASVersion()) ||
            !JSUtility::JSSetIntProperty(call.cx, entry, CString(u"stageWidth"), width) ||
            !JSUtility::JSSetIntProperty(call.cx, entry, CString(u"stageHeight"), height) ||
            !entries.append(JS::ObjectValue(*entry)))
            return false;
    }
    return SetArray(call, value, entries);
}

// The four settings stay together because the cache reads and writes them in one call; there is no
// way here to store one alone.
struct PublishCache {
    signed char enabled = 1;
    int disk = 250;
    int memory = 10;
    int entry = 10;
};

PublishCache ReadPublishCache()
{
    PublishCache cache;
    SwfTagCache::GetSwfTagCachePreferences(cache.enabled, cache.disk, cache.memory, cache.entry);
    return cache;
}

// False fails the script's read. True with the value left alone reads as undefined, which is what
// an unhandled tinyid gets from the default branch.
bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    using kestoprocore::KSPreferences;
    switch (tinyid) {
    case kDocuments: return DocumentsProperty(call, value);
    case kConfigDirectory:
        return SetString(call, value, SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig));
    case kConfigURI:
        return SetString(call, value, PathToURI(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig)));
    case kCommonConfigURI:
        return SetString(call, value, PathToURI(SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig)));
    case kApplicationDirectory:
    case kApplicationURI: {
        CString folder(revozodod::filesupport::Dir::PackageDir().FullPath());
        // The path always ends in one slash, so a script can append a file name directly: "/A/B"
        // becomes "/A/B/". The empty test comes first, since the last character of an empty text
        // can't be read. The URI is made from the finished path and so keeps the slash.
        if (folder.IsEmpty() || folder.GetAt(folder.GetLength() - 1) != u'/')
            folder += u"/";
        return SetString(call, value, tinyid == kApplicationDirectory ? folder : PathToURI(folder));
    }
    case kLanguageCode: return SetString(call, value, LangPicker::GetInstance().GetUILocaleOrDefault());
    case kOutputPanel:
    case kActionsPanel:
    case kComponentsPanel:
    case kPresetPanel:
    case kCompilerErrors:
    case kXmlui: {
        // The panel objects hold nothing: every read makes a new one.
        JSObject* panel = tinyid == kOutputPanel      ? JSObjOutputPanel::CreateInstance(call.cx, call.obj)
                          : tinyid == kActionsPanel   ? JSObjActionsPanel::CreateInstance(call.cx, call.obj)
                          : tinyid == kComponentsPanel ? JSObjComponentPanel::CreateInstance(call.cx, call.obj)
                          : tinyid == kPresetPanel     ? JSObjPresetPanel::CreateInstance(call.cx, call.obj)
                          : tinyid == kCompilerErrors ? JSObjCompilerErrors::CreateInstance(call.cx, call.obj)
                                                      : JSObjXMLUI::CreateInstance(call.cx, call.obj);
        if (!panel)
            return false;
        value.setObject(*panel);
        return true;
    }
    case kVersion: return SetString(call, value, CString(u"MAC ") + getVersionString());
    case kDynamicSWFURL: return SetString(call, value, DynamicSWFURL());
    case kMruRecentFileList:
    case kMruRecentFileListType: {
        bool listEmpty = true;
        const std::vector<CString> kept = ExistingRecentFiles(listEmpty);
        std::vector<CString> out;
        if (tinyid == kMruRecentFileList)
            out = kept;
        else
            for (const CString& path : kept)
                out.push_back(RecentFileType(path));
        // An empty result mostly becomes [""], a list with one blank entry. The exception is the
        // type list when no recent files are recorded at all, which stays []. With two recorded
        // files that both no longer exist, both properties read [""].
        if (out.empty() && !(tinyid == kMruRecentFileListType && listEmpty))
            out.emplace_back();
        return SetStringArray(call, value, out);
    }
    case kCreateNewDocList:
    case kCreateNewDocListType:
    case kCreateNewDocListFlag: {
        if (tinyid == kCreateNewDocListFlag) {
            JS::RootedValueVector flags(call.cx);
            for (std::size_t i = 0; i < std::size(kNewDocKinds); ++i)
                if (!flags.append(JS::TrueValue()))
                    return false;
            return SetArray(call, value, flags);
        }
        std::vector<CString> out;
        // The types are added without a condition, the names only when they are not empty. The
        // order of the table is kept in both.
        for (const NewDocKind& kind : kNewDocKinds) {
            if (tinyid == kCreateNewDocListType)
                out.emplace_back(kind.type);
            else if (CString name = Localized(kind.name); !name.IsEmpty())
                out.push_back(name);
        }
        if (out.empty())
            out.emplace_back();
        return SetStringArray(call, value, out);
    }
    case kCreateNewTemplateList: {
        // The template categories in the New Document dialog's order.
        TemplateFolderInfo folders;
        folders.InitData(Localized("$$$/private/IDS_TEMPLATE_DIRECTORY=Templates"));
        std::vector<CString> out;
        for (int i = 0; i < folders.GetNumCategories(); ++i) {
            CString name;
            folders.GetCategory(name, i);
            if (!name.IsEmpty())
                out.push_back(name);
        }
        // Categories that exist but have no names give [""], while no categories at all give [].
        if (out.empty() && folders.GetNumCategories() > 0)
            out.emplace_back();
        if (out.empty()) {
            JS::RootedValueVector none(call.cx);
            return SetArray(call, value, none);
        }
        return SetStringArray(call, value, out);
    }
    case kNormalGradientSelection:
        value.setBoolean(CKestoToolManager::GetInstance()->normalEditFill);
        return true;
    case kContactSensitiveSelection:
        value.setBoolean(CKestoToolManager::GetInstance()->useContactSensitiveSelection);
        return true;
    case kObjectDrawingMode:
        value.setBoolean(CKestoToolManager::GetInstance()->useObjectDrawingModel);
        return true;
    case kPackagePaths:
        // The old path property still reads, as an empty text with a notice, so scripts that
        // mention it don't stop.
        JSUtility::NotifyDeprecated(call.cx, CString(u"packagePaths"));
        return SetString(call, value, CString());
    // Two names for one stored preference: a script that sets as3PackagePaths sees the new text in
    // sourcePath, and the other way round.
    case kAs3PackagePaths:
    case kSourcePath:
        return SetString(call, value, KSPreferences::GetProfileString(kActionsInspector, u"AS3 Package Paths", u""));
    case kLibraryPath:
        return SetString(call, value, KSPreferences::GetProfileString(kActionsInspector, u"AS3 Library Paths", u""));
    case kExternalLibraryPath:
        return SetString(call, value,
                         KSPreferences::GetProfileString(kActionsInspector, u"AS3 External Library Paths", u""));
    case kPlyxSDKPath: {
        // The one path property with a real fallback: when nothing is stored, the default SDK path
        // is answered instead of "".
        const CString fallback = SketchUtilities::GetDefaultPlyxSDKPath();
        return SetString(call, value, KSPreferences::GetProfileString(kActionsInspector, u"Plyx SDK Path", fallback));
    }
    case kDefaultFontName:
        return SetString(call, value, KSPreferences::GetProfileString(u"Settings", u"Text Tool Font", u"Times"));
    case kScriptURI: {
        JSInterp* host = JSInterp::GetInstance();
        return SetString(call, value, host ? host->GetLastJsksURI() : CString());
    }
    case kFillColor: return ColourProperty(call, true, value);
    case kStrokeColor: return ColourProperty(call, false, value);
    case kIsFillGradient: return ColourStyleProperty(true, SHAPE_FILL::fillGradientBit, value);
    case kIsStrokeGradient: return ColourStyleProperty(false, SHAPE_FILL::fillGradientBit, value);
    case kFillHasBitmap: return ColourStyleProperty(true, SHAPE_FILL::fillBitmapBit, value);
    case kStrokeHasBitmap: return ColourStyleProperty(false, SHAPE_FILL::fillBitmapBit, value);
    case kJsEngineVersion: return SetString(call, value, CString::FromUtf8(JS_GetImplementationVersion()));
    case kInstalledPlayers: return InstalledPlayers(call, value);
    case kPublishCacheEnabled:
        // The settings are read afresh for each access, so a change made elsewhere shows at the
        // next read.
        value.setBoolean(ReadPublishCache().enabled != 0);
        return true;
    case kPublishCacheDiskSizeMax:
        value.setInt32(ReadPublishCache().disk);
        return true;
    case kPublishCacheMemorySizeMax:
        value.setInt32(ReadPublishCache().memory);
        return true;
    case kPublishCacheMemoryEntrySizeLimit:
        value.setInt32(ReadPublishCache().entry);
        return true;
    case kPublishSizeReportXMLEnabled:
        value.setBoolean(SizeReport::PublishSizeReportXMLEnabled());
        return true;
    case kSwfPanels: return SwfPanelsProperty(call, value);
    default:
        // The panel objects come with their own classes; until then they
        // read undefined, as do the rows with no value here.
        return true;
    }
}

// A Boolean row takes a boolean, an int row an integer; other values are
// ignored.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    using kestoprocore::KSPreferences;
    switch (tinyid) {
    case kNormalGradientSelection: {
        // A value of the wrong type is not an error: the old setting stays and the script runs on.
        // The path properties are the exception and report a value they can't convert to text.
        if (!value.isBoolean())
            return true;
        CKestoToolManager::GetInstance()->SetEnableNormalEditFill(value.toBoolean());
        // The tool manager has taken the setting by now, so it holds even when no view is active;
        // only the refresh is skipped then.
        CSketchView* view = JSUtility::GetActiveSketchView(call.cx, call.obj);
        if (!view)
            return true;
        if (view->GetMode() == 0 || view->GetMode() == 11) {
            // The fill is reset first, then the mode is put back to 0 when the setting was turned
            // off, and the redraw comes last so that it shows both changes. In modes other than 0
            // and 11 the view is left alone.
            view->ResetEditFillFromSelection(nullptr);
            if (!value.toBoolean())
                view->SetMode(0);
            view->InvalidateAllDocViewRects(nullptr, false, false);
        }
        return true;
    }
    case kContactSensitiveSelection:
        if (value.isBoolean())
            CKestoToolManager::GetInstance()->SetUseContactSensitiveSelection(value.toBoolean());
        return true;
    case kObjectDrawingMode:
        // An equal value is not passed on, so assigning the current setting again does not run the
        // manager's setter.
        if (value.isBoolean() && value.toBoolean() != CKestoToolManager::GetInstance()->useObjectDrawingModel)
            CKestoToolManager::GetInstance()->SetUseObjectDrawingModel(value.toBoolean());
        return true;
    case kPackagePaths:
        JSUtility::NotifyDeprecated(call.cx, CString(u"packagePaths"));
        return true;
    case kAs3PackagePaths:
    case kSourcePath:
    case kLibraryPath:
    case kExternalLibraryPath:
    case kPlyxSDKPath: {
        CString text;
        if (!JSUtility::JSValToCString(call.cx, value, text)) {
            // The conversion may have left its own exception. It is cleared so that the script
            // sees the message that names the property.
            JS_ClearPendingException(call.cx);
            JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_BAD_PROPERTY_VALUE=Invalid value for "
                                                                 "property @0.",
                                                                 CString(call.name)));
            return false;
        }
        // The last branch serves both as3PackagePaths and sourcePath. A new path property needs
        // its own branch here, or it would overwrite the AS3 package paths.
        const char16_t* key = tinyid == kLibraryPath           ? u"AS3 Library Paths"
                              : tinyid == kExternalLibraryPath ? u"AS3 External Library Paths"
                              : tinyid == kPlyxSDKPath         ? u"Plyx SDK Path"
                                                               : u"AS3 Package Paths";
        KSPreferences::WriteProfileString(kActionsInspector, key, text);
        return true;
    }
    case kFillColor:
    case kStrokeColor: {
        SRGB rgb{};
        rgb.all = 0xFF000000u;
        // A value that is no colour is meaningful here: it switches the fill or stroke to "no
        // colour", after which the property reads "". The conversion's exception is therefore
        // dropped and not reported.
        const bool isColour = JSUtility::JSValToSRGB(call.cx, value, rgb);
        JS_ClearPendingException(call.cx);
        TarvelColorDef colour(nubraui::drawbot::ColorRGBA{}, true);
        CColorManager& colours = theColorManager;
        // The present colour is loaded before the change, so SetRGB replaces the RGB part of that
        // definition instead of starting from a blank one.
        if (tinyid == kFillColor)
            colours.GetFillColor(&colour);
        else
            colours.GetStrokeColor(&colour);
        if (isColour)
            colour.SetRGB(rgb);
        if (tinyid == kFillColor)
            colours.SetFillColor(!isColour, colour, false);
        else
            colours.SetStrokeColor(!isColour, colour, false);
        return true;
    }
    case kPublishCacheEnabled:
    case kPublishCacheDiskSizeMax:
    case kPublishCacheMemorySizeMax:
    case kPublishCacheMemoryEntrySizeLimit: {
        // All four settings are read, one is changed and all are written back. Skipping the read
        // would reset the other three to the starting values of PublishCache: setting the disk
        // size to 500, for example, would put both memory figures back to 10.
        PublishCache cache = ReadPublishCache();
        int number = 0;
        if (tinyid == kPublishCacheEnabled) {
            if (!value.isBoolean())
                return true;
            cache.enabled = value.toBoolean() ? 1 : 0;
        } else {
            // Leaving here on a value that is no integer also skips the write, so the stored
            // settings stay as they are. The number itself is passed on without a range check in
            // this function.
            if (!JSUtility::IsScriptInteger(value, number))
                return true;
            (tinyid == kPublishCacheDiskSizeMax     ? cache.disk
             : tinyid == kPublishCacheMemorySizeMax ? cache.memory
                                                    : cache.entry) = number;
        }
        SwfTagCache::SetSwfTagCachePreferences(cache.enabled, cache.disk, cache.memory, cache.entry);
        return true;
    }
    case kPublishSizeReportXMLEnabled:
        if (value.isBoolean())
            SizeReport::SetEnablePublishSizeReportXML(value.toBoolean());
        return true;
    default:
        // A write to a row without a case here is accepted and dropped.
        return true;
    }
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;
// Read-only and not listed: the property answers when a script names it, but does not show up when
// the object's properties are enumerated.
constexpr uint8_t kHidden = jsreflection::kReadOnly;

// Each row gives the script name, the tinyid, the flags and a type name. The order of rows is
// free, as 40 to 42 standing after 3 shows, but the tinyid must match PropertyId. The row with the
// null name ends the table and has to stay last.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"documents", 0, kRO, "Array"},
    {"configDirectory", 1, kRO, "String"},
    {"configURI", 2, kRO, "String"},
    {"commonConfigURI", 3, kRO, "String"},
    {"applicationDirectory", 40, kRO, "String"},
    {"applicationURI", 41, kRO, "String"},
    {"languageCode", 42, kRO, "String"},
    {"outputPanel", 4, kRO, "OutputPanel"},
    {"actionsPanel", 5, kRO, "ActionPanel"},
    {"componentsPanel", 6, kRO, "ComponentPanel"},
    {"xmlui", 7, kRO, "XMLUI"},
    {"screenTypes", 8, kRO, "Array"},
    {"version", 9, kRO, "String"},
    {"getDynamicSWFURL", 10, kRO, "String"},
    {"mruRecentFileList", 11, kRO, "Array"},
    {"mruRecentFileListType", 12, kRO, "Array"},
    {"createNewDocList", 13, kRO, "Array"},
    {"createNewDocListType", 14, kRO, "Array"},
    {"createNewTemplateList", 15, kRO, "Array"},
    {"workspaceGradientColors", 16, kHidden, "Array"},
    {"isConnectedToInternet", 17, kHidden, "int"},
    {"inStartPageMode", 18, kHidden, "int"},
    {"normalGradientSelection", 19, kRW, "Boolean"},
    {"contactSensitiveSelection", 20, kRW, "Boolean"},
    {"objectDrawingMode", 21, kRW, "Boolean"},
    {"packagePaths", 22, kRW, "String"},
    {"as3PackagePaths", 23, kRW, "String"},
    {"compilerErrors", 24, kRO, "CompilerErrors"},
    {"scriptURI", 25, kRO, "String"},
    {"swfPanels", 26, kRO, "Array"},
    {"plyxSDKPath", 27, kRW, "String"},
    {"presetPanel", 28, kRO, "PresetPanel"},
    {"sourcePath", 29, kRW, "String"},
    {"libraryPath", 30, kRW, "String"},
    {"externalLibraryPath", 31, kRW, "String"},
    {"defaultFontName", 32, kRO, "String"},
    {"fillColor", 33, kRW, "String"},
    {"strokeColor", 34, kRW, "String"},
    {"isFillGradient", 35, kHidden, "Boolean"},
    {"isStrokeGradient", 36, kHidden, "Boolean"},
    {"fillHasBitmap", 37, kHidden, "Boolean"},
    {"strokeHasBitmap", 38, kHidden, "Boolean"},
    {"jsEngineVersion", 39, kHidden, "String"},
    {"createNewDocListFlag", 43, kRO, "Array"},
    {"installedPlayers", 44, kHidden, "Array"},
    {"publishCacheEnabled", 45, kRW, "Boolean"},
    {"publishCacheDiskSizeMax", 46, kRW, "int"},
    {"publishCacheMemorySizeMax", 47, kRW, "int"},
    {"publishCacheMemoryEntrySizeLimit", 48, kRW, "int"},
    {"publishSizeReportXMLEnabled", 49, kRW, "Boolean"},
    {nullptr, 0, 0, ""},
};

// Each row gives the script name, the native, its argument count, the result type and the
// parameters as name:Type with an optional default. The natives take their real defaults from
// their own variables, such as prompt = true in quit, so a changed default must be changed in both
// places. Script and native names may differ: enableImmediateUpdates runs
// enableImmediateWindowUpdates. The null row ends the table.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"getDocumentDOM", getDocumentDOM, 0, "Document", ""},
    {"findDocumentIndex", findDocumentIndex, 1, "int", "docName:String"},
    {"findDocumentDOM", findDocumentDOM, 1, "Document", "docID:int"},
    {"trace", trace, 1, "void", "str:String"},
    {"reloadTools", reloadTools, 0, "void", ""},
    {"enableImmediateUpdates", enableImmediateWindowUpdates, 1, "void", "allowUpdates:Boolean:true"},
    {"mapPlayerURL", mapPlayerURL, 2, "String", "inputURI:String outputMBCS:Boolean:false"},
    {"openDocument", openDocument, 1, "Document", "fileURI:String"},
    {"closeDocument", closeDocument, 2, "void", "docToClose:Document promptIfNeeded:Boolean:true"},
    {"quit", quit, 1, "void", "promptIfNeeded:Boolean:true"},
    {"saveAll", saveAll, 0, "void", ""},
    {"closeAll", closeAll, 0, "void", "promptIfNeeded:Boolean:true"},
    {"createDocument", createDocument, 1, "Document", "docType:String:"},
    {"clipCopyString", clipCopyString, 1, "void", "bufString:String:"},
    {"revertDocument", revertDocument, 1, "void", "docToRevert:Document"},
    {"saveDocument", saveDocument, 2, "Boolean", "docToSave:Document fileURI:String:"},
    {"saveDocumentAs", saveDocumentAs, 1, "Boolean", "docToSave:Document"},
    {"runScript", runScript, 3, "String", "fileName:String functionName:String args:String"},
    {"startPageCall", startPageCall, 2, "String", "request:String args:String"},
    {"openFileDialog", openFileDialog, 0, "void", ""},
    {"showHelpTab", showHelpTab, 1, "void", "iTab:int"},
    {"updateHelpContents", updateHelpContents, 0, "void", ""},
    {"createNewDialog", createNewDialog, 1, "void", "iSelection:int"},
    {"createNewTemplateDialog", createNewTemplateDialog, 1, "void", "iSelection:int"},
    {"openScript", openScript, 1, "void", "fileURI:String"},
    {"openASDefinition", openASDefinition, 4, "void",
     "scriptTypeStr:String className:String: baseClassName:String: docObj:Document:null"},
    {"fileExists", fileExists, 1, "Boolean", "fileURI:String"},
    {"setActiveWindow", setActiveWindow, 2, "Boolean", "docToFocus:Document ignored:Boolean:false"},
    {"browseForFileURL", browseForFileURL, 4, "Boolean",
     "browseTypeStr:String titleStr:String: macFormatStr:String: winFormatStr:String:"},
    {"browseForFolderURL", browseForFolderURL, 2, "Boolean", "instructions:String folder:String:"},
    {"showIdleMessage", showIdleMessage, 1, "void", "flag:Boolean:true"},
    {"getAppMemoryInfo", getAppMemoryInfo, 1, "int", "iMemType:int"},
    {"resetAS3PackagePaths", resetAS3PackagePaths, 0, "void", ""},
    {"getPrefString", getPrefString, 2, "String", "section:String keyName:String"},
    {"setPrefString", setPrefString, 3, "void", "section:String keyName:String value:String"},
    {"getPrefInteger", getPrefInteger, 2, "int", "section:String keyName:String"},
    {"setPrefInteger", setPrefInteger, 3, "void", "section:String keyName:String value:int"},
    {"getPrefBoolean", getPrefBoolean, 2, "Boolean", "section:String keyName:String"},
    {"setPrefBoolean", setPrefBoolean, 3, "void", "section:String keyName:String value:Boolean"},
    {"reloadPref", reloadPref, 2, "Boolean", "section:String keyName:String"},
    {"closeAllPlayerDocuments", closeAllPlayerDocuments, 0, "Boolean", ""},
    {"addEventListener", addEventListener, 2, "int", "id:String function:Object"},
    {"removeEventListener", removeEventListener, 2, "Boolean", "id:String uid:int"},
    {"bringToFront", bringToFront, 0, "void", ""},
    {"selectTool", selectTool, 1, "Boolean", "toolName:String"},
    {"xmlPanel", Unavailable, 1, "void", "fileName:String"},
    {"xmlPanelFromString", Unavailable, 1, "void", "fileName:String"},
    {"createUCFPackage", createUCFPackage, 3, "Boolean", "pkgFileURI:String srcDirURI:String deleteSourceDir:Boolean:false"},
    {"extractUCFPackage", extractUCFPackage, 2, "Boolean", "ucfURI:String targetURI:String"},
    {"extractFileFromUCFPackage", extractFileFromUCFPackage, 3, "Boolean", "ucfURI:String sourceUCFPath:String targetURI:String"},
    {"getUCFPackageListing", getUCFPackageListing, 1, "Array", "ucfURI:String"},
    {"isFontInstalled", isFontInstalled, 1, "Boolean", "name:String"},
    {"getSwfPanel", getSwfPanel, 2, "SwfPanel", "panelName:String"},
    {"openSwfPanel", openSwfPanel, 2, "SwfPanel", "panelName:String"},
    {"setActiveColor", setActiveColor, 1, "void", "colorStr:String"},
    {"publishDocument", publishDocument, 5, "Boolean",
     "singleFileURI:String profileName:String: filesObj:Array:NULL profilesObj:Array:NULL"},
    {"exportPublishProfileString", exportPublishProfileString, 2, "String", "fileURI:String profileName:String:"},
    {"copyLibraryItem", copyLibraryItem, 2, "Boolean", "fileURI:String libraryItemPath:String"},
    {"getLocalizedString", getLocalizedString, 1, "String", "wistringKey:String"},
    {"logPemblyEvent", logPemblyEvent, 2, "void", "eventStr:String subCatStr:String"},
    {"forceCrash", forceCrash, 0, "void", ""},
    {"toggleBreakpoint", toggleBreakpoint, 3, "void", "fileURI:String lineNumber:int enable:Boolean"},
    {"beginPortDebugSession", beginPortDebugSession, 1, "void", "port:int"},
    {"beginRemoteDebugSession", beginRemoteDebugSession, 1, "void", "debugAS3:Boolean:true"},
    {"endRemoteDebugSession", endRemoteDebugSession, 0, "void", ""},
    {"endDebugSession", endDebugSession, 1, "void", "noInit:Boolean:false"},
    {"showActionsPanel", showActionsPanel, 1, "void", "show:Boolean"},
    {"queueHarrowbyScript", queueHarrowbyScript, 2, "void", "target:String body:String"},
    {"getCompilerPath", getCompilerPath, 5, "String",
     "fileURI:String kind:String absolute:Boolean includeGlobal:Boolean includePlayerglobalLib:Boolean:false"},
    {"writeSwcFiles", writeSwcFiles, 2, "void", "docStr:String swcPathStr:String"},
    {"showPlayerWarningDialog", showPlayerWarningDialog, 9, "void",
     "minPlayerVersion:int maxPlayerVersion:int playerEnabled:Boolean minASVersion:int maxASVersion:int "
     "asEnabled:Boolean featureName:String showPubSettings:Boolean:true vayloEnabled:Boolean:false"},
    {"isValidIdentifier", isValidIdentifier, 1, "Boolean", "idenStr:String"},
    {"showEncoderError", showEncoderError, 1, "void", "strEncoderError:String bEncoderError:Boolean:false"},
    {"flushMemory", flushMemory, 0, "void", ""},
    {"clearPublishCache", clearSwfTagCache, 0, "void", ""},
    {"generateKSNOLVWrapper", generateKSNOLVWrapper, 2, "void", "outputFolder:String templatePath:String"},
    {"createMD5Hash", createMD5Hash, 1, "", ""},
    {"getDocumentVersion", getDocumentVersion, 1, "", ""},
    {"getThemeColorParameters", getThemeColorParameters, 0, "Array", ""},
    {"getThemeColor", getThemeColor, 1, "String", "themeParamName:String"},
    {"getThemeFontInfo", getThemeFontInfo, 2, "String", "type:String size:String"},
    {"findObjectInDocByType", findObjectInDocByType, 2, "Object", "typeToSearchFor:String doc:Document"},
    {"findObjectInDocByName", findObjectInDocByName, 2, "Object", "nameToSearchFor:String doc:Document"},
    {"selectElement", selectElement, 2, "Boolean", "elementToSelect:Object editSymbol:Boolean"},
    {nullptr, nullptr, 0, "", ""},
};

// The array's size is fixed by kThemeNameCount. A name too many does not compile, but a name too
// few leaves a null pointer at the end without a warning, so change the count together with the
// list.
const char16_t* const kThemeNames[kThemeNameCount] = {
    u"themeAppBackgroundColor", u"themeItemSelectedColor", u"themeItemHighlightedColor", u"themeHotTextNormalColor",
    u"themeHotTextRolloverColor", u"themeHotTextDisableColor", u"themeStaticTextNormalColor",
    u"themeStaticTextDisableColor", u"themeTextEditNormalBackgroundColor", u"themeTextEditDisableBackgroundColor",
    u"themeEnableShading", u"themeDividerLine", u"themeDividerLineBevel", u"themeControlFocus",
    u"themeControlBorderNormal", u"themeControlBorderDisabled", u"themeControlFillTopNormal",
    u"themeControlFillBottomNormal", u"themeControlFillTopOver", u"themeControlFillBottomOver",
    u"themeControlFillTopDown", u"themeControlFillBottomDown", u"themeControlFillTopDisabled",
    u"themeControlFillBottomDisabled", u"themeControlFillTopSelectedOver", u"themeControlFillBottomSelectedOver",
    u"themeGenericIconNormal", u"themeGenericIconShadowNormal", u"themeGenericIconDisabled",
    u"themeGenericIconShadowDisabled", u"themeControlFillNormal", u"themeControlFillOver", u"themeControlFillDown",
    u"themeControlFillDisabled", u"themeControlFillSelectedOver", u"themeFontNameLarge", u"themeFontNameSmall",
    u"themeFontSizeLarge", u"themeFontSizeSmall",
};

// Built once and handed out by reference; it joins the class record, the two tables and the
// property hooks. InitClass passes it on, so a new row in a table needs no change here.
const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty, nullptr, nullptr};
    return spec;
}

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window)
{
    // Held in a root because the strings and properties made below can start a garbage collection,
    // which could free or move an object known only by a plain pointer.
    JS::RootedObject obj(cx, jsbinding::NewInstance(cx, window, "Kesto", &s_class, nullptr));
    if (!obj)
        return nullptr;
    JS::RootedValue name(cx), version(cx);
    JSString* nameText = JSUtility::NewString(cx, Localized("$$$/private/IDR_APP_NAME=Corvane Kesto Professional"));
    // A fixed text, separate from the version that getVersionString builds. A new version number
    // has to be entered in both places.
    JSString* versionText = JS_NewStringCopyZ(cx, "13.0");
    if (!nameText || !versionText)
        return nullptr;
    name.setString(nameText);
    version.setString(versionText);
    // appName and appVersion are stored on the object itself and have no rows or tinyids, so
    // GetProperty is not asked for them. They are enumerable and not marked read-only. When either
    // can't be defined, no object is returned at all.
    if (!JS_DefineProperty(cx, obj, "appName", name, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, obj, "appVersion", version, JSPROP_ENUMERATE))
        return nullptr;
    return obj;
}

// With the prefix "13,0,0," this gives "13,0,0,808". The version property puts "MAC " in front of
// it, and DynamicSWFURL relies on the build number being the part after the last separator.
CString getVersionString()
{
    return Localized("$$$/KestoPro/VersionNumberPrefix=13,0,0,") + CString::FromUtf8(std::to_string(kBuildNumber));
}

void SetAppServices(AppServices services)
{
    // Replaces the whole set and does not merge: a callback left empty in the new set is gone even
    // if the old one had it.
    Services() = std::move(services);
}

const AppServices& GetAppServices()
{
    // The reference stays valid for the life of the program and shows the callbacks of the latest
    // SetAppServices call.
    return Services();
}

void LogUsageEvent(const CString& category, const CString& subCategory, const CString& name)
{
    // An empty subcategory is passed as a null pointer and not as "", so the log can tell "none"
    // from a blank text.
    PemblyHelper::LogPemblyEvent(category.Str().c_str(), subCategory.IsEmpty() ? nullptr : subCategory.Str().c_str(),
                                 name.Str().c_str(), nullptr);
}


// A section must be a plain name: "Settings" passes, while "", ".", "..", "a/b" and "a\b" don't.
// Control characters, tab and newline included, and the delete character are refused too. Dots
// inside a longer name are accepted.
bool IsValidPreferenceSection(const CString& section)
{
    if (section.IsEmpty() || section == CString(u".") || section == CString(u".."))
        return false;
    for (char16_t c : section.Str())
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\')
            return false;
    return true;
}

// The hash covers the UTF-16 units, low byte first, whatever the machine's own byte order: "A"
// (0x0041) goes in as 41 00 and the euro sign (0x20AC) as AC 20. It therefore differs from the MD5
// of the same text in UTF-8, and changing the byte order would change the hashes scripts get.
CString MD5HashText(const CString& text)
{
    // An empty text gives "" and not the MD5 of zero bytes.
    if (text.IsEmpty())
        return CString();
    std::vector<unsigned char> bytes;
    bytes.reserve(text.Str().size() * 2);
    for (char16_t unit : text.Str()) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

int AppMemoryInfo()
{
    // Reads the process's resident memory from the proc file system. Where that file does not
    // exist, or does not begin with two numbers, the answer is 0, so 0 means "unknown".
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long pages = 0, resident = 0;
    // The file counts in pages: the total size first, then the resident part. The first number is
    // read just to get to the second.
    const int read = std::fscanf(file, "%llu %llu", &pages, &resident);
    std::fclose(file);
    if (read != 2)
        return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure, and 4096 then stands in. 1,000 resident pages of 4096 bytes
    // give 4,096,000. 600,000 pages give 2,457,600,000, which is past the signed 32-bit range and
    // comes back as -1,837,367,296.
    const unsigned long long bytes = resident * static_cast<unsigned long long>(pageSize > 0 ? pageSize : 4096);
    // Only the low 32 bits, read as a signed number.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes & 0xFFFFFFFFull));
}

}  // namespace JSObjKesto
