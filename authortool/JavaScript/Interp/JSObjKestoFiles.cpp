// The application object's file, dialog and script methods: running a
// function of another script file, opening script and movie files, testing
// files, the file and folder dialogs, the New Document commands, the help
// and player-address utilities and the clipboard.
#include <filesystem>

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Interp/JSObjSwfPanel.h"
#include "JsksDoc/JsksDoc.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Preferences/KSPreferences.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace JSObjKesto {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

bool ReportArgumentInvalid(JSContext* cx, const char16_t* name, int number)
{
    JSUtility::ReportInvalidArgument(cx, name, number);
    return false;
}

bool IsFolder(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(path.ToUtf8()), ec);
}

bool IsFile(const CString& path)
{
    return !path.IsEmpty() && SketchUtilities::FileExists(path) && !IsFolder(path);
}

CString FileURI(const CString& path)
{
    CURI uri;
    uri.LocalPathToURI(path);
    return uri.ToString(true);
}

bool ReturnText(JSContext* cx, JS::MutableHandleValue rval, const CString& uriText)
{
    JSString* str = JSUtility::NewString(cx, uriText);
    if (!str)
        return false;
    rval.setString(str);
    return true;
}

// The scope a function of another file is called in: a movie's call-out's
// scope, else the scope of the script running now (the host's current
// scope, else the calling window's); null for none.
JsksDoc* ChooseScope(JSContext* cx)
{
    if (PlayerManager::IsHVEXecuting())
        if (JsksDoc* scope = PlayerManager::GetJsksContext())
            return scope;
    JSInterp* host = JSInterp::GetInstance();
    if (host && host->GetCurrentScope())
        return host->GetCurrentScope();
    if (JSObject* global = JS::CurrentGlobalOrNull(cx))
        return JSInterp::ScopeOfWindow(global);
    return nullptr;
}

// Runs the file's top-level statements in the scope's window, so that its
// functions join the scope. A file that does not compile or throws is the
// caller's error: its exception goes to the calling script, and the call
// fails (nothing is shown, nothing of the caller's run is cleared).
bool RunFileInScope(JSContext* cx, JsksDoc* scope, const CString& path)
{
    CString text;
    if (!JSInterp::ReadScriptFile(path, text))
        return false;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    CString base = path;
    GetBaseFileName(base);
    const std::string fileName = base.ToUtf8();
    const std::u16string& source = text.Str();
    JS::CompileOptions options(cx);
    options.setFileAndLine(fileName.c_str(), 1);
    JS::SourceText<char16_t> sourceText;
    if (!sourceText.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed))
        return false;
    bool ok = false;
    {
        JSAutoRealm realm(cx, window);
        JS::RootedValue value(cx);
        ok = JS::Evaluate(cx, options, sourceText, &value);
    }
    if (!ok) {
        JS::RootedValue exception(cx);
        if (JS_GetPendingException(cx, &exception)) {
            // Seen from the calling script's realm.
            JS_ClearPendingException(cx);
            if (JS_WrapValue(cx, &exception))
                JS_SetPendingException(cx, exception);
        }
    }
    return ok;
}

// Runs the file's text in the scope, then calls the function with the
// arguments from the third on; the function's value as text.
bool CallFileFunction(ScriptCall& call, JsksDoc* scope, const CString& path, bool compile)
{
    JSContext* cx = call.cx;
    if (compile && !RunFileInScope(cx, scope, path))
        return false;
    CString name;
    JS::RootedValue second(cx, call.args.get(1));
    if (!ReadArgs(cx, 1, second.address(), call.name, u"%S", name))
        jsinterp::TakePendingException(cx);
    JS::RootedValueVector rest(cx);
    for (unsigned i = 2; i < call.args.length(); ++i)
        if (!rest.append(call.args[i]))
            return false;
    ScriptPermissions permissions;
    permissions.allowAlerts = true;
    permissions.allowPopups = false;
    permissions.allowCreateDocuments = false;
    CString result;
    const int outcome = JSInterp::CallFunction2(scope, name, static_cast<int>(rest.length()), rest.begin(), &result,
                                                permissions);
    if (outcome != scriptoutcome::kSuccess)
        return false;
    JSString* str = JSUtility::NewString(cx, result);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

}  // namespace

CString LocalPathOfURI(const CString& text, bool& valid)
{
    const CURI uri(text);
    valid = uri.IsValidURI();
    if (!valid || uri.IsRelative() || uri.GetScheme() != CString(u"file"))
        return CString();
    return uri.ToLocalPath();
}

bool ReportInvalidURIText(JSContext* cx, const CString& text)
{
    JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_URI=Invalid URI: @0.", text));
    return false;
}

bool ReportCantFindFileText(JSContext* cx, const CString& text)
{
    JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_CANT_FIND_FILE=Cannot find file @0.", text));
    return false;
}

bool ExistingLocalPath(JSContext* cx, const CString& text, CString& path)
{
    bool valid = false;
    path = LocalPathOfURI(text, valid);
    if (!valid)
        return ReportInvalidURIText(cx, text);
    if (path.IsEmpty() || !SketchUtilities::FileExists(path))
        return ReportCantFindFileText(cx, path);
    return true;
}

CString RunScriptURIText(const CString& text)
{
    std::u16string s = text.Str();
    const size_t at = s.size() > 20 ? s.find(u"//", 20) : std::u16string::npos;
    if (at != std::u16string::npos)
        s.erase(at, 1);
    return CString(s);
}

bool runScript(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString text;
    JS::RootedValue first(cx, call.args.get(0));
    if (!ReadArgs(cx, 1, first.address(), call.name, u"%S", text)) {
        jsinterp::TakePendingException(cx);
        return ReportArgumentInvalid(cx, call.name, 1);
    }
    text = RunScriptURIText(text);
    bool valid = false;
    const CString path = LocalPathOfURI(text, valid);
    if (!valid)
        return ReportInvalidURIText(cx, text);
    if (path.IsEmpty() || !SketchUtilities::FileExists(path))
        return ReportArgumentInvalid(cx, call.name, 1);
    call.args.rval().setUndefined();
    if (call.args.length() <= 1) {
        if (!IsFile(path))
            return true;
        JSInterp* host = JSInterp::GetInstance();
        if (host)
            host->RunCommand(path, nullptr, true);
        return true;
    }
    if (!IsFile(path))
        return true;
    if (JsksDoc* scope = ChooseScope(cx)) {
        if (!scope->GetJavaScriptRoot())
            return true;
        return CallFileFunction(call, scope, path, true);
    }
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    if (!scope || !scope->OpenJsksDoc(path))
        return true;
    const bool ok = CallFileFunction(call, scope.get(), path, false);
    scope->CloseJsksDoc();
    return ok;
}

bool openScript(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString text;
    if (!ReadArgs(cx, call.args, call.name, u"%S", text))
        return false;
    bool valid = false;
    const CString path = LocalPathOfURI(text, valid);
    if (!valid)
        return ReportInvalidURIText(cx, text);
    if (path.IsEmpty() || !SketchUtilities::FileExists(path))
        return ReportCantFindFileText(cx, text);
    const AppServices& services = GetAppServices();
    if (GetFileExtension(text).CompareNoCase(u"swf") == 0) {
        // The movie opens in the application's movie window; opening it once
        // more reads it anew and brings it to the front.
        if (services.openDocument) {
            services.openDocument(path);
            services.openDocument(path);
        }
        return true;
    }
    if (!SketchUtilities::IsScriptFile(path)) {
        JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_SCRIPT=Invalid Script File @0.", text));
        return false;
    }
    if (services.openDocument)
        services.openDocument(path);
    return true;
}

bool openASDefinition(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString type, className, baseName;
    JS::RootedObject docObj(cx);
    if (!ReadArgs(cx, call.args, call.name, u"%S%*S%*S%*O", type, opt(className), opt(baseName), opt(docObj)))
        return false;
    const bool isClass = type == CString(u"class");
    if (!isClass && type != CString(u"interface"))
        return true;
    CSketchDoc* doc = docObj ? JSUtility::JSObjectToSketchDoc(cx, docObj) : nullptr;
    const AppServices& services = GetAppServices();
    if (services.createClassDialog)
        services.createClassDialog(doc, !isClass, className, baseName);
    return true;
}

bool fileExists(ScriptCall& call)
{
    JSContext* cx = call.cx;
    call.args.rval().setBoolean(false);
    CString text;
    if (!ReadArgs(cx, call.args, call.name, u"%S", text))
        return false;
    bool valid = false;
    const CString path = LocalPathOfURI(text, valid);
    if (!valid)
        return ReportInvalidURIText(cx, text);
    call.args.rval().setBoolean(!path.IsEmpty() && SketchUtilities::FileExists(path));
    return true;
}

bool browseForFileURL(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString kind, title, description, pattern;
    if (!ReadArgs(cx, call.args, call.name, u"%S%*S%*S%*S", kind, opt(title), opt(description), opt(pattern)))
        return false;
    const bool save = kind == CString(u"save");
    if (!save && kind != CString(u"open") && kind != CString(u"select"))
        return ReportArgumentInvalid(cx, u"browseType", 1);
    if (!description.IsEmpty() && description.Find(u'|') >= 0)
        description.Empty();
    if (!pattern.IsEmpty() && pattern.Find(u'|') >= 0)
        pattern.Empty();
    if (description.IsEmpty() || pattern.IsEmpty()) {
        description = JSUtility::FormatText("$$$/IDS_BROWSE_ALL_DESC=All Files (*.*)");
        pattern = CString(u"*");
    }
    // A pattern such as "*.txt" filters by its extension.
    std::u16string extension = pattern.Str();
    if (extension.rfind(u"*.", 0) == 0)
        extension.erase(0, 2);
    nubraui::dialogs::FileDialogRequest request;
    request.filters.push_back({description.Str(), extension});
    if (!title.IsEmpty())
        request.title = title.Str();
    const CString last = kestoprocore::KSPreferences::GetProfileString(u"Settings", u"lastFileOpenDirectory", u"");
    if (!last.IsEmpty() && IsFolder(last))
        request.initialFolder = last.Str();
    const nubraui::dialogs::FileDialogResult result =
        save ? nubraui::dialogs::OS_FileSaveAsDialog(request) : nubraui::dialogs::OS_FileOpenDialog(request);
    CString chosen;
    if (result.chosen && !result.paths.empty()) {
        const std::filesystem::path firstFile(CString(result.paths.front()).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"lastFileOpenDirectory",
                                                        CString::FromUtf8(firstFile.parent_path().string()));
        chosen = CString(result.paths.back());
    }
    if (chosen.IsEmpty()) {
        call.args.rval().setNull();
        return true;
    }
    return ReturnText(cx, call.args.rval(), FileURI(chosen));
}

bool browseForFolderURL(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString instructions, folder;
    if (!ReadArgs(cx, call.args, call.name, u"%*S%*S", opt(instructions), opt(folder)))
        return false;
    nubraui::dialogs::OS_FolderChooserDialog dialog(4);
    dialog.SetTitle(instructions.IsEmpty()
                        ? JSUtility::FormatText("$$$/IDS_JSOBJKESTO_DEFAULT_BROWSEFORFOLDER_TITLE=Select Folder").Str()
                        : instructions.Str());
    if (!folder.IsEmpty())
        dialog.SetInitialFolder(folder.Str());
    if (dialog.RunModal() != 1 || dialog.GetFolderPath().empty()) {
        call.args.rval().setNull();
        return true;
    }
    std::u16string uri = FileURI(CString(dialog.GetFolderPath())).Str();
    if (uri.rfind(u"file:///./", 0) == 0) {
        for (size_t at = uri.find(u"file:///./"); at != std::u16string::npos; at = uri.find(u"file:///./", at))
            uri.replace(at, 10, u"file:///");
    }
    return ReturnText(cx, call.args.rval(), CString(uri));
}

bool openFileDialog(ScriptCall&)
{
    if (GetAppServices().runNamedCommand)
        GetAppServices().runNamedCommand(CString(u"File.Open"));
    return true;
}

bool createNewDialog(ScriptCall& call)
{
    int selection = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d", selection))
        return false;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 0);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"New Document Type", selection);
    if (selection < 0 || selection > 7)
        return true;
    if (GetAppServices().createNewDocumentOfKind)
        GetAppServices().createNewDocumentOfKind(selection);
    return true;
}

bool createNewTemplateDialog(ScriptCall& call)
{
    int category = 0;
    if (!ReadArgs(call.cx, call.args, u"createNewTemplateDialog", u"%d", category))
        return false;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 1);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"New Template Category", category);
    if (GetAppServices().showNewDocumentDialog) {
        // The time the user spends in the dialog is no time the script runs.
        JSInterp::RunawayClockPause waiting;
        try {
            GetAppServices().showNewDocumentDialog();
        } catch (...) {
            // What the dialog could not open or create it reported itself.
        }
    }
    return true;
}

bool showHelpTab(ScriptCall& call)
{
    int tab = 0;
    return ReadArgs(call.cx, call.args, call.name, u"%d", tab);
}

bool updateHelpContents(ScriptCall&)
{
    return true;
}

bool mapPlayerURL(ScriptCall& call)
{
    CString text;
    bool mbcs = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B", text, opt(mbcs)))
        return false;
    JSString* str = JSUtility::NewString(call.cx, CURI::EscapeChars(CURI::Unescape(text), CString()));
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

bool clipCopyString(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*S", opt(text)))
        return false;
    if (text.IsEmpty())
        return ReportArgumentInvalid(call.cx, call.name, 1);
    nubraui::clipboard::PutText(text.Str());
    return true;
}

bool startPageCall(ScriptCall& call)
{
    const AppServices& services = GetAppServices();
    PlayerInstance* player = services.startPagePlayer ? services.startPagePlayer() : nullptr;
    // No start page or no player: the script stops without a message.
    if (!player)
        return false;
    return JSObjSwfPanel::CallPlayer(call.cx, call.args, player, CString(u"StartPage.swf"));
}

}  // namespace JSObjKesto
