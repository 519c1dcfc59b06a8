// The debugger's execution commands of the Debug menu: Continue, End Debug
// Session and the three steps, enabled as the debugger's controls allow.
// (The window's panel commands show the Debug Console panel.)
#pragma once

#include <cstdint>
#include <string>

#include "orrin/Commands.h"

namespace kestopro {

class DebuggerCommandAttachment : public orrin::uisupport::CommandAttachment {
public:
    // The one instance, made on first use.
    static DebuggerCommandAttachment* GetInstance();

    bool DoHandleCommand(std::int32_t id) override;
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& text) override;
};

} // namespace kestopro
