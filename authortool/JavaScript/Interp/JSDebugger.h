// The built-in script debugger, present only when the user configuration
// folder holds "JSDebugger/JSDebuggerDialog.xml". Scripts stop in it on
// debug(message), on a debugger statement, where an exception is thrown,
// where the host reports an error and where a step ends. It watches the
// scripts from a global of its own (a compartment apart). At each stop the
// host runs "JSDebugger/JSDebuggerDisplay.jsks", which reads the state
// through the ID_ functions and leaves "jsdebuggerDisplay.xml" behind, then
// shows the dialog described by "JSDebuggerDialog.xml"; its "iName" value
// is the command ("continue", "halt", "stepIn", "stepAcross", "stepOut",
// "ssf N" to select a frame, "obj NAME" to name an object, "this" to toggle
// the this-properties of function frames). debug_dumpObj(object) writes an
// object's properties to the Output panel.
#pragma once

#include <string>

#include <jsapi.h>

#include "mivrel/String.h"

namespace jsdebugger {

// Defines the debugger's functions on the window when the debugger is
// installed (decided once a process, at the first window).
void Install(JSContext* cx, JS::HandleObject window);
bool IsInstalled();
// Before the context goes: the frame array and the debugger are let go.
void EngineEnding();

// An error reported by the host's error path (its pending value, or
// undefined): enters the debugger unless the value already stopped it when
// it was thrown.
void ErrorReported(JSContext* cx, const std::u16string& message, JS::HandleValue error);

// What a dialog's command does: leave the debugger (continue, halt, or step
// in, across or out from the innermost frame), or show the dialog again (a
// selection was accepted, or the text was no command).
enum class Command { kContinue, kHalt, kStepIn, kStepAcross, kStepOut, kAccepted, kInvalid };
// Applies a selection command to the state, or answers what the command is.
Command ApplyCommand(const std::u16string& text);

// The state the display script reads (ID_ functions).
int SelectedFrameIndex();
const std::u16string& ObjectNameToDisplay();
bool ShowThisProperties();

// The properties of an object as debug_dumpObj writes them.
std::u16string DumpObject(JSContext* cx, JS::HandleObject object);

} // namespace jsdebugger
