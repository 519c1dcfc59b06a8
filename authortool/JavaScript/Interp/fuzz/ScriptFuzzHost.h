// The script host of the script call fuzz targets (silent Output and
// alerts, a stage view of 800 by 600, the engine with a short runaway
// check, the object tree and the clipboard's document services; torn down
// at exit) and the filling of their call texts' placeholders.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/XKSClipboardUtilities.h"

namespace scriptfuzz {

class SilentTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
};

class SilentAlerts : public kestoprocore::alerts::AlertHandler {
protected:
    int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override { return 0; }
};

class FuzzView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

struct Host {
    Host()
    {
        kestoprocore::trace::InstallMasterTraceHandler(&silent);
        kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        JSInterp::CreateInstance();
        JSInterp::SetWatchdogPeriod(20);
        JSInterp::GetInstance()->SetQuietMode(true);
        JSInterp::GetInstance()->SetQuietHardLimit(500);
        ObjectStoreClassInit();
        XKSClipboardUtilities::InstallClipboardDocumentServices();
        std::atexit([] {
            JSInterp::DestroyInstance();
            JsksDoc::SetJsksDocFactory(nullptr);
        });
    }
    SilentTrace silent;
    SilentAlerts alerts;
};

// The placeholders A and B stand alone after "(" or a blank, before ")",
// "," or the end.
inline std::string Substitute(const std::string& call, const char* a, const char* b)
{
    std::string out;
    for (std::size_t i = 0; i < call.size(); ++i) {
        const char c = call[i];
        const bool before = i > 0 && (call[i - 1] == '(' || call[i - 1] == ' ');
        const bool after = i + 1 == call.size() || call[i + 1] == ')' || call[i + 1] == ',';
        if ((c == 'A' || c == 'B') && before && after)
            out += c == 'A' ? a : b;
        else
            out += c;
    }
    return out;
}

} // namespace scriptfuzz
