// What the debugger service sends as text, from untrusted bytes: the
// control state ("st") and the console commands' arguments. Parsing never
// fails, and the tokens of the arguments are never empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Debugger/vrex/VREXConsoleCommands.h"
#include "Debugger/vrex/VREXControlState.h"
#include "mivrel/String.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_debugger_xml)(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    VREXControlState state;
    state.Enable(true);
    state.UpdateFromXML(text);
    // Two updates of the same text end the same way.
    const bool first[] = {state.CanResume(), state.CanSuspend(), state.CanTerminate(),
                          state.CanStepIn(), state.CanStepOver(), state.CanStepOut()};
    state.Enable(true);
    state.UpdateFromXML(text);
    const bool second[] = {state.CanResume(), state.CanSuspend(), state.CanTerminate(),
                           state.CanStepIn(), state.CanStepOver(), state.CanStepOut()};
    for (int i = 0; i < 6; ++i)
        if (first[i] != second[i])
            std::abort();
    for (const std::u16string& token : TokenizeVREXConsoleArgs(CString::FromUtf8(text).Str()))
        if (token.empty())
            std::abort();
    return 0;
}
