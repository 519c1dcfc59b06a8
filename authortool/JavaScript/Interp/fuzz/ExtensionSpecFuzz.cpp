// A JS_ClassSpec of a native extension from bytes: its size field, argument
// count, name, the names of its methods (all without functions) and of its
// properties (names after a "."; flags from the count's low bits, no
// getters or setters), handed to the class registration on a window. Only
// a 104-byte description with a name and no methods may register; nothing
// may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "JavaScript/Interp/ExtensionAPI.h"
#include "JavaScript/Interp/JSExtensions.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/TraceHost.h"
#include "testing/FuzzTarget.h"

namespace {

class SilentSpecTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
};

struct SpecFuzzHost {
    SpecFuzzHost()
    {
        kestoprocore::trace::InstallMasterTraceHandler(&silent);
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        std::atexit([] {
            JSInterp::DestroyInstance();
            JsksDoc::SetJsksDocFactory(nullptr);
        });
    }
    SilentSpecTrace silent;
};

}  // namespace

KESTO_FUZZ_TARGET(fuzz_extension_spec)(const std::uint8_t* data, std::size_t size)
{
    static SpecFuzzHost host;
    if (size < 5)
        return 0;
    JSInterp* interp = JSInterp::GetInstance();
    JsksDoc* scope = interp ? interp->GetFirstScope() : nullptr;
    JSContext* cx = interp ? interp->GetJSContext() : nullptr;
    if (!scope || !cx || !scope->GetJavaScriptRoot())
        return 0;
    JS_ClassSpec spec{};
    std::memcpy(&spec.size, data, 4);
    spec.nargs = data[4];
    // The rest: the class name, then method names, each ended by a zero.
    std::vector<std::string> texts(1);
    for (std::size_t i = 5; i < size && texts.size() <= 9; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    }
    std::vector<HVFunctionSpec> methods;
    std::vector<HVPropertySpec> properties;
    for (std::size_t i = 1; i < texts.size(); ++i) {
        if (!texts[i].empty() && texts[i][0] == '.')
            properties.push_back({texts[i].c_str() + 1, static_cast<int8_t>(i), static_cast<uint8_t>(data[4] & 7),
                                  nullptr, nullptr});
        else
            methods.push_back({texts[i].c_str(), nullptr, 0, 0, 0});
    }
    methods.push_back({nullptr, nullptr, 0, 0, 0});
    properties.push_back({nullptr, 0, 0, nullptr, nullptr});
    spec.name = texts[0].c_str();
    spec.methods = methods.data();
    spec.properties = properties.data();
    spec.staticProperties = (data[4] & 8) ? properties.data() : nullptr;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JSObject* proto = jsextensions::RegisterClass(cx, window, nullptr, &spec);
    const bool mayRegister = spec.size == 104 && !texts[0].empty() && methods.size() == 1;
    if (proto && !mayRegister)
        std::abort();
    if (JS_IsExceptionPending(cx))
        JS_ClearPendingException(cx);
    return 0;
}
