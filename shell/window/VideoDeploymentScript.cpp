/*
 * Runs JavaScript in a temporary scope that belongs to no document. Both runners need a live
 * script host, then get a scope, open it, use it and close it before the owning pointer releases
 * it. One calls a named function with typed arguments and reports the result; the other executes
 * source text and returns nothing. The install functions hand them over as callbacks.
 */
#include "shell/window/VideoDeploymentScript.h"

#include <memory>
#include <type_traits>

#include <jsapi.h>

#include "JavaScript/Interp/JSInterp.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/MasterHandlers.h"
#include "Utility/HarrowbyIdler.h"

namespace kestopro {

bool RunVideoDeploymentScript(const CString& scriptFile, const char16_t* function,
                              const std::vector<CVideoImport::ScriptValue>& arguments)
{
    if (!function || !JSInterp::GetInstance())
        return false;
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    if (!scope)
        return false;
    // A failed open still goes through CloseJsksDoc, as does a scope that opened without a root
    // object.
    if (!scope->OpenJsksDoc(scriptFile) || !scope->GetJavaScriptRoot()) {
        scope->CloseJsksDoc();
        return false;
    }
    // Starts as failed, so a missing context or an argument that cannot be built ends in the error
    // branch below.
    int outcome = scriptoutcome::kFailed;
    if (JSContext* cx = JSInterp::GetJSContext()) {
        JS::RootedObject window(cx, scope->GetJavaScriptRoot());
        JSAutoRealm realm(cx, window);
        // The vector roots its values: making a later string can trigger garbage collection, which
        // could otherwise free the earlier ones.
        JS::RootedValueVector values(cx);
        bool built = true;
        for (const CVideoImport::ScriptValue& argument : arguments) {
            JS::Value value;
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int>) {
                        value = JS::Int32Value(v);
                    } else if constexpr (std::is_same_v<T, double>) {
                        value = JS::DoubleValue(v);
                    } else {
                        const std::u16string_view text = v.View();
                        // The explicit length keeps embedded null characters; a null result leaves
                        // an exception pending.
                        JSString* str = JS_NewUCStringCopyN(cx, text.data(), text.size());
                        if (str)
                            value = JS::StringValue(str);
                        else
                            built = false;
                    }
                },
                argument);
            if (!built || !values.append(value)) {
                built = false;
                break;
            }
        }
        // Calls only with the full argument list: {7, 1.5, u"a"} arrives as three values in that
        // order. Otherwise the pending exception is cleared so it cannot surface in a later script
        // call.
        if (built)
            outcome = JSInterp::CallFunction(scope.get(), CString(function), static_cast<int>(values.length()),
                                             values.begin(), ScriptPermissions{true, true, true});
        else
            JS_ClearPendingException(cx);
    }
    // The script's own error says what went wrong (a component that is not
    // installed, a function that is missing).
    if (outcome == scriptoutcome::kFailed) {
        CString message;
        JSInterp::GetErrorString(scope.get(), scriptFile, CString(function), &message);
        if (!message.IsEmpty())
            SketchUtilities::DisplayMessageBox(message.GetString(), alertstyle::kIconWarning, false);
    }
    scope->CloseJsksDoc();
    // An outcome that is neither failed nor success shows no message but still returns false.
    return outcome == scriptoutcome::kSuccess;
}

void InstallVideoDeploymentScript()
{
    CVideoImport::SetComponentScriptProc(RunVideoDeploymentScript);
}

void RunMessagingScript(const std::u16string& script, const std::u16string& fileName)
{
    if (!JSInterp::GetInstance())
        return;
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    if (!scope)
        return;
    if (scope->OpenJsksDoc() && scope->GetJavaScriptRoot())
        JSInterp::ExecuteScript(scope.get(), script, CString(fileName), 0, CString(), nullptr);
    scope->CloseJsksDoc();
}

void InstallMessagingScriptRunner()
{
    harrowby::SetScriptRunner(RunMessagingScript);
}

}  // namespace kestopro
