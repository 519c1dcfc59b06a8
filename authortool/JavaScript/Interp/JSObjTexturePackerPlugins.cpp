// The data-format plug-ins of sprite sheets: JSKS files of the folder
// "Sprite Sheet Plugins" of the application's shared configuration folder.
// A file is a plug-in when its "getPluginInfo(locale)" runs; the object it
// returns names the format ("id", "name", "ext", "encoding", and
// "byteOrderMark": false for a data file without one) and what it allows
// ("capabilities"). An export opens the file again and calls
// "beginExport(sheet)", "frameExport(frame)" once per placed frame and
// "endExport(sheet)"; every string they return is the data file's text.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjPackedFrame.h"
#include "JavaScript/Interp/JSObjTexturePacker.h"
#include "JsksDoc/JsksDoc.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Language.h"

namespace jsspritesheets {

namespace {

// One data format backed by a script file. The file is opened twice: OpenJSKS reads the format's
// description at load time and closes the file again, and StartExport reopens it for an export. An
// export then runs StartExport, ExportFrame, FinishExport and Cleanup in that order, because the
// middle two fail unless the file is open and only Cleanup closes it afterwards.
class JSKSPluginType : public SpriteSheet::IExport {
public:
    // Filled from the script's own list, boolean entries only. FeatureIsSupported answers false
    // for a name that is missing here.
    std::map<std::u16string, bool> capabilities;
    std::unique_ptr<JsksDoc> scope;
    CString scriptPath;
    // Tells whether the file is open now. Open returns at once when it is set, and Cleanup closes
    // the document only then.
    bool open = false;

    bool OpenJSKS(const CString& path);
    bool FeatureIsSupported(const CString& name) override
    {
        const auto found = capabilities.find(name.Str());
        return found != capabilities.end() && found->second;
    }
    bool StartExport(TexturePacker* packer, CString& text) override { return Call(packer, u"beginExport", text, true); }
    bool ExportFrame(const SpriteSheetFrame& frame, bool trimming, CString& text) override;
    bool FinishExport(TexturePacker* packer, CString& text) override { return Call(packer, u"endExport", text, false); }
    void Cleanup() override;

private:
    bool Open();
    // Appends a string result; other results add nothing.
    static void Append(const JS::Value& value, CString& text);
    bool Call(TexturePacker* packer, const char16_t* name, CString& text, bool opening);
};

bool JSKSPluginType::Open()
{
    if (open)
        return true;
    // The document object is made on the first opening and reused by later ones; only its file is
    // opened and closed each time.
    if (!scope)
        scope.reset(JsksDoc::GetJsksDoc(nullptr));
    open = scope && scope->OpenJsksDoc(scriptPath);
    return open;
}

void JSKSPluginType::Cleanup()
{
    // The lent frame and sheet objects end before the document closes, and also when no file was
    // open, so a script that kept one finds it invalid.
    JSObjPackedFrame::EndFrameExport();
    JSObjTexturePacker::EndLending();
    if (open && scope)
        scope->CloseJsksDoc();
    open = false;
}

bool JSKSPluginType::OpenJSKS(const CString& path)
{
    // Kept because StartExport opens the same file again through Open, long after this call has
    // returned.
    scriptPath = path;
    if (!Open())
        return false;
    JSContext* cx = jsinterp::Context();
    bool ran = false;
    if (cx && scope->GetJavaScriptRoot()) {
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        JS::RootedValue locale(cx);
        // If the string can't be made, the locale stays undefined and the plug-in is still asked.
        if (JSString* str = JSUtility::NewString(cx, LangPicker::GetInstance().GetUILocaleOrDefault()))
            locale.setString(str);
        JS::RootedValue result(cx);
        ran = JSInterp::CallFunctionCommon(scope.get(), CString(u"getPluginInfo"), 1, locale.address(), *result.address()) ==
              scriptoutcome::kSuccess;
        if (ran && result.isObject()) {
            JS::RootedObject info(cx, &result.toObject());
            // Copies one string property of the returned object. A missing property or one of
            // another type leaves the member at the value it had.
            const auto text = [&](const char* key, CString& out) {
                JS::RootedValue v(cx);
                if (JS_GetProperty(cx, info, key, &v) && v.isString())
                    JSUtility::JSValToCString(cx, v, out);
            };
            text("id", identifier);
            text("name", displayName);
            text("ext", extension);
            text("encoding", encoding);
            JS::RootedValue mark(cx);
            if (JS_GetProperty(cx, info, "byteOrderMark", &mark) && mark.isBoolean())
                byteOrderMark = mark.toBoolean();
            JS::RootedValue caps(cx);
            if (JS_GetProperty(cx, info, "capabilities", &caps) && caps.isObject()) {
                JS::RootedObject capsObj(cx, &caps.toObject());
                JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
                if (JS_Enumerate(cx, capsObj, &ids))
                    for (size_t i = 0; i < ids.length(); ++i) {
                        // Integer and symbol keys are skipped. An entry also needs a boolean
                        // value, so {"trim": true, "scale": 1} adds only "trim".
                        if (!ids[i].isString())
                            continue;
                        JS::RootedValue v(cx);
                        JS::RootedId id(cx, ids[i]);
                        if (!JS_GetPropertyById(cx, capsObj, id, &v) || !v.isBoolean())
                            continue;
                        JS::RootedValue name(cx, JS::StringValue(id.toString()));
                        CString key;
                        if (JSUtility::JSValToCString(cx, name, key))
                            capabilities[key.Str()] = v.toBoolean();
                    }
            }
        }
        // A property read or call that threw must not leave its exception pending in the shared
        // context, where the next script call would meet it.
        JS_ClearPendingException(cx);
    }
    // Reached whether or not the call ran, so loading a folder of plug-ins leaves none of their
    // documents open.
    scope->CloseJsksDoc();
    open = false;
    return ran;
}

void JSKSPluginType::Append(const JS::Value& value, CString& text)
{
    JSContext* cx = jsinterp::Context();
    if (!cx || !value.isString())
        return;
    // The value is rooted before it is converted, since the conversion may allocate and so start a
    // collection.
    JS::RootedValue v(cx, value);
    CString part;
    if (JSUtility::JSValToCString(cx, v, part))
        text += part;
}

bool JSKSPluginType::Call(TexturePacker* packer, const char16_t* name, CString& text, bool opening)
{
    // Only beginExport opens the file. For endExport a closed file is a failure, because reopening
    // it would lose the state the script built up during the export.
    if (opening && !Open())
        return false;
    JSContext* cx = jsinterp::Context();
    if (!open || !cx || !scope->GetJavaScriptRoot())
        return false;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    // The sheet object is lent, not owned: collecting it must not delete the packer that is being
    // exported. Each call makes a new one.
    JS::RootedObject sheet(cx, JSObjTexturePacker::CreateInstance(cx, window, packer, false));
    if (!sheet)
        return false;
    JS::RootedValue arg(cx, JS::ObjectValue(*sheet));
    JS::RootedValue result(cx);
    const int outcome = JSInterp::CallFunctionCommon(scope.get(), CString(name), 1, arg.address(), *result.address());
    // The outcome is already held in a variable, so a script's exception can be dropped here and
    // reported to the caller as a plain false.
    JS_ClearPendingException(cx);
    if (outcome != scriptoutcome::kSuccess)
        return false;
    Append(result, text);
    return true;
}

bool JSKSPluginType::ExportFrame(const SpriteSheetFrame& frame, bool trimming, CString& text)
{
    JSContext* cx = jsinterp::Context();
    if (!open || !cx || !scope->GetJavaScriptRoot())
        return false;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JS::RootedObject obj(cx, JSObjPackedFrame::CreateInstance(cx, window, &frame, trimming));
    // Without a frame object the script isn't called, and the frame fails.
    if (!obj)
        return false;
    JS::RootedValue arg(cx, JS::ObjectValue(*obj));
    JS::RootedValue result(cx);
    const int outcome = JSInterp::CallFunctionCommon(scope.get(), CString(u"frameExport"), 1, arg.address(), *result.address());
    // The frame object is good for this call only.
    JSObjPackedFrame::EndFrameExport();
    JS_ClearPendingException(cx);
    if (outcome != scriptoutcome::kSuccess)
        return false;
    Append(result, text);
    return true;
}

std::vector<std::unique_ptr<JSKSPluginType>>& Plugins()
{
    // Owns the plug-ins for the life of the process. The format list handed to LoadPlugins holds
    // bare pointers into these objects.
    static std::vector<std::unique_ptr<JSKSPluginType>> plugins;
    return plugins;
}

void LoadPlugins(std::vector<SpriteSheet::IExport*>& formats)
{
    // This deletes the plug-ins of an earlier load, so pointers to them must no longer be in use
    // when the loader runs again.
    Plugins().clear();
    const CString base = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig);
    if (base.IsEmpty())
        return;
    const std::filesystem::path folder = std::filesystem::path(base.ToUtf8()) / "Sprite Sheet Plugins";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return;
    std::vector<std::filesystem::path> files;
    // Only script files are plug-ins.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".jsks")
            files.push_back(entry.path());
    // A directory is listed in no fixed order; sorting by path gives the formats the same order on
    // each load.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto type = std::make_unique<JSKSPluginType>();
        if (type->OpenJSKS(CString::FromUtf8(file.string()))) {
            // The bare pointer is taken before the move on the next line, which leaves type empty.
            // The object itself doesn't move, so the pointer stays good.
            formats.push_back(type.get());
            Plugins().push_back(std::move(type));
        }
    }
}

}  // namespace

void InstallPluginLoader()
{
    // Later calls return early, so the loader is set once however many windows register the class.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    SpriteSheet::DataLayoutPluginManager::SetLoader(LoadPlugins);
}

}  // namespace jsspritesheets
