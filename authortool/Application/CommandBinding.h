// Binding an application command by its registry name: once the command
// registry is read (at once when it already is), the command's id gets the
// handler and the enabler, unless it has a handler already.
#pragma once

#include <cstdint>
#include <string>

#include "Application/Application.h"
#include "Application/HookTable.h"

namespace kestopro {

inline void BindCommandWhenKnown(Application& app, const char* name, AppCommandHandler::HandlerFunction handler,
                                 AppCommandHandler::EnablerFunction enabler)
{
    auto bind = [&app, command = std::string(name), handler, enabler] {
        const std::int32_t id = app.CommandID(command.c_str());
        if (!id || app.GetCommandHandler().HasCommandHandler(id))
            return;
        app.GetCommandHandler().RegisterCommandFunctions(id, handler, enabler);
    };
    bind();
    app.GetInitializationHooks().Register("RegisterApplicationCommands", bind);
}

} // namespace kestopro
