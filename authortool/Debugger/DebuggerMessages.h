// What the script editors and the debugger tell each other: breakpoints
// set and cleared, and the debug session's state and execution line; and
// what a script editor gives the debugger to be heard on (its breakpoint
// broadcaster and its two listeners).
//
// Breakpoint lines count from 1, execution lines from 0.
#pragma once

#include <cstdint>
#include <string>

#include "orrin/Messaging.h"

class CActionContainer;
class CSketchDoc;

namespace kestoauth {

struct BreakpointChangedMessage {
    enum Kind : std::int32_t {
        kOneLine = 0,     // one line was set or cleared
        kAllOfFile = 1,   // every breakpoint of one script file was removed
        kAll = 2,         // every breakpoint was removed
    };
    std::int32_t kind = kOneLine;
    // The 1-based line of a kind 0 message; -1 otherwise.
    std::int32_t line = -1;
    // Kind 0: the line has a breakpoint now.
    bool set = false;
    // Scripts of action containers (frame scripts), not script files.
    bool frameScript = false;
    // The script file's path; empty for frame scripts.
    std::u16string path;
    CSketchDoc* document = nullptr;
    CActionContainer* container = nullptr;
};

struct DebugExecutionChangedMessage {
    bool sessionStarted = false;
    bool sessionEnded = false;
    bool frameScript = false;
    bool hasLocation = false;
    std::int32_t line = 0;
    std::u16string path;
};

// A script editor as the debugger registers with it.
class DebuggerBreakpointClient {
public:
    virtual ~DebuggerBreakpointClient() = default;
    // The editor's own broadcaster of the breakpoints the author toggles.
    virtual void RegisterListener_BreakpointChangedMessage(
        orrin::messaging::Listener<const BreakpointChangedMessage&>& listener) = 0;
    // The editor's listeners of the debugger's two broadcasters.
    virtual orrin::messaging::Listener<const DebugExecutionChangedMessage&>& GetDebugExecutionListener() = 0;
    virtual orrin::messaging::Listener<const BreakpointChangedMessage&>& GetBreakpointListener() = 0;
};

} // namespace kestoauth
