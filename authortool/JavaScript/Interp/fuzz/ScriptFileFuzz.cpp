// A script file's bytes, decoded as the host decodes files and run in a
// scope of their own, quietly, with a short limit on its run time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "JavaScript/Interp/JSInterp.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "testing/FuzzTarget.h"

namespace {

class SilentScriptTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
};

struct ScriptFuzzHost {
    ScriptFuzzHost()
    {
        kestoprocore::trace::InstallMasterTraceHandler(&silent);
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        JSInterp::SetWatchdogPeriod(20);
        JSInterp::GetInstance()->SetQuietMode(true);
        JSInterp::GetInstance()->SetQuietHardLimit(200);
        // The engine ends before the process does, so that what it holds is
        // freed (the leak check runs last).
        std::atexit([] {
            JSInterp::DestroyInstance();
            JsksDoc::SetJsksDocFactory(nullptr);
        });
    }
    SilentScriptTrace silent;
};

}  // namespace

KESTO_FUZZ_TARGET(fuzz_script_file)(const uint8_t* data, size_t size)
{
    static ScriptFuzzHost host;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CString text = JSInterp::DecodeScriptBytes(bytes, true);
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    if (!scope || !scope->OpenJsksDoc())
        return 0;
    CString result;
    JSInterp::ExecuteScript(scope.get(), text.Str(), CString(u"fuzz.jsks"), 1, CString(), &result);
    scope->CloseJsksDoc();
    return 0;
}
