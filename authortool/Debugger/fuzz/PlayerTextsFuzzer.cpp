// What the debug player says, as the debugger service passes it on, from
// untrusted bytes: trace lines, the call stack of a stop (read into the
// Debug Console, its top frame gone to as the stop's place, every frame
// looked up again), the variables, members and opened members of a frame
// (read into the Variables panel), the movie's size and the breakpoint the
// player refused. Both panels are built from their layouts over a stopped
// session of the recording service.
//
// The input is up to 32 reports, each a kind byte (its remainder by 7:
// 0 trace, 1 call stack, 2 variables, 3 members, 4 opened members, 5
// breakpoint not set, 6 movie size), a 16-bit little-endian length and
// that many bytes of UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Debugger/panels/DebugConsole.h"
#include "Debugger/panels/StackFrame.h"
#include "Debugger/panels/VariablesPanel.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/tests/PanelLayout.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

namespace playertextsfuzz {

// The application's host for the panels: stack and variables go to them.
class PanelHost : public vrextest::TestHost {
public:
    bool IsCallStackPanelOpen() override { return console != nullptr; }
    void UpdateTopFrame(const std::u16string& xml) override
    {
        if (console)
            console->UpdateTopFrame(xml);
    }
    int ActiveStackIndex() override { return console ? console->ActiveStackIndex() : -1; }
    void UpdateVariables(int kind, const std::u16string& xml) override
    {
        if (!variables)
            return;
        if (kind == kNotifyVariables)
            variables->UpdateVariables(xml);
        else if (kind == kNotifyMembers)
            variables->UpdateMembers(xml);
        else
            variables->UpdateExpandedMembers(xml);
    }
    bool OpenScriptFile(const std::u16string&) override { return false; }
    kestoauth::DebugConsole* console = nullptr;
    kestoauth::VariablesPanel* variables = nullptr;
};

} // namespace playertextsfuzz

KESTO_FUZZ_TARGET(kesto_Debugger_player_texts_fuzzer)(const uint8_t* data, size_t size)
{
    using namespace playertextsfuzz;
    kesto::fuzz::ScratchFolder("debugger-player-texts");
    static const std::string consoleLayout = vrextest::PanelLayout("debugconsole");
    static const std::string variablesLayout = vrextest::PanelLayout("variablespanel");
    if (size > (1u << 16))
        return 0;
    // What reaches the Output panel and the message boxes, for this input.
    vrextest::Output output;
    vrextest::Alerts alerts;
    {
        vrextest::DebuggerStandIns standIns;
        PanelHost host;
        VrexDebugHost* standInHost = CVrexDebugManager::SetHost(&host);
        kestoauth::DebugConsole console(kestoauth::DebugConsole::kPanelID, u"Debug Console");
        kestoauth::VariablesPanel variables(kestoauth::VariablesPanel::kPanelID, u"Variables");
        if (console.BuildControls(consoleLayout))
            host.console = &console;
        if (variables.BuildControls(variablesLayout))
            host.variables = &variables;
        CVrexDebugManager* manager = CVrexDebugManager::Instance();
        manager->RemoteDebugAS3Movie();
        manager->PostNotification(kNotifyControlState, std::string("<st rs=\"1\" tm=\"1\" sv=\"1\" si=\"1\" so=\"1\"/>"));
        host.RunAll();
        static const int kKinds[] = {kNotifyTrace,          kNotifyCallStack,        kNotifyVariables, kNotifyMembers,
                                     kNotifyExpandedMembers, kNotifyBreakpointNotSet, kNotifySwfLoaded};
        size_t at = 0;
        for (int report = 0; report < 32 && at + 3 <= size; ++report) {
            const int kind = kKinds[data[at] % 7];
            const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
            const std::string text(reinterpret_cast<const char*>(data + at + 3), length);
            at += 3 + length;
            manager->PostNotification(kind, text);
            host.RunAll();
            if (kind == kNotifyCallStack) {
                // Every frame of the stop is a place the user may go to.
                for (const auto& frame : kestoauth::ReadStackFrames(CString::FromUtf8(text).Str()))
                    manager->NavigateToStackFrame(frame.get());
                host.RunAll();
            }
        }
        manager->EndDebugSession(false);
        host.RunAll();
        variables.Shutdown();
        console.Shutdown();
        host.RunAll();
        CVrexDebugManager::SetHost(standInHost);
    }
    return 0;
}
