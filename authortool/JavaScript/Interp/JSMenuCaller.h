// The Document methods that stand for menu commands: a command is named
// ("Modify.BreakApart"), looked up in the command registry and asked along
// the shell's command chain, or run there, with the script object's stage
// view made the command target for the call.
#pragma once

#include <jsapi.h>

namespace jsmenucaller {

// 1 when the chain answers that the command is enabled for the object's
// document, else 0.
int AskMenuHandlerIfEnabled(const char16_t* commandName, JSObject* obj);
// 1 after running an enabled command; 0 when it is not enabled, after the
// message "The function name() is currently unavailable." unless `cx` is
// null.
int CallMenuHandler(JSContext* cx, JSObject* obj, const char16_t* functionName, const char16_t* commandName);

}  // namespace jsmenucaller
