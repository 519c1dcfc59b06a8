/*
 * Sends the usage events of the undo history, the tools and the font manager to the Pembly helper.
 * Registration only places two steps on the App's hooks; the library starts and the loggers are
 * set when the initialisation hook runs. Narrow text becomes UTF-16 on the way through.
 */
#include "shell/UsageReports.h"

#include "Alerts/Alerts.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManagerBase.h"
#include "History/Undo.h"
#include "Preferences/PemblyHelper.h"
#include "Preferences/PemblyLoader.h"
#include "revozodod/UTF.h"
#include "shell/App.h"

#include <cstdint>
#include <string>

namespace kestopro {

namespace {

std::u16string Text(const char* text)
{
    return revozodod::utility::UTF8to16(text ? text : "");
}

void LogEvent(const char* category, const CString& name)
{
    // The converted strings are temporaries, so these pointers hold only until the call returns.
    PemblyHelper::LogPemblyEvent(Text(category).c_str(), nullptr, name.Str().c_str(), nullptr);
}

} // namespace

void RouteUsageEvents()
{
    TransactionBlock::SetUsageLogProc(&LogEvent);
    CToolManager::SetUsageLogger(&LogEvent);
    FontaroFontManagerBase::SetUsageLogger([](const char* category, const char* event, const char* key,
                                              int64_t value) {
        PemblyHelper::LogPemblyInteger(Text(category).c_str(), nullptr, Text(event).c_str(), Text(key).c_str(),
                                       static_cast<int>(value), nullptr);
    });
}

void RegisterUsageReports(App& app)
{
    app.GetInitApplicationHooks().Register("UsageReports", [] {
        // Started before the loggers are set, so that no routed event comes ahead of the library.
        PemblyHelper::InitializePembly();
        RouteUsageEvents();
    });
    // The last step, so that what the other steps log on the way out is kept.
    app.GetTerminationHooks().Register("JavaVirtualMachine", [] { PemblyHelper::TerminatePembly(); });
}

} // namespace kestopro
