// The host's process-wide engine and run state, shared by the host's own
// files (the engine set-up, the runs, the errors and the window object).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <jsapi.h>

#include "JavaScript/Utility/JSUtilities.h"
#include "mivrel/String.h"

class CLibraryItem;

class JsksDoc;

namespace jsinterp {

// Reserved slots of the host's script objects: the model object (or the
// scope, for a window) and the window the object belongs to.
constexpr uint32_t kPrivateSlot = jsslots::kPrivateSlot;
constexpr uint32_t kWindowSlot = jsslots::kWindowSlot;

// The collected errors of the current run.
struct ErrorState {
    CString text;
    CString firstFile;
    int firstLine = 0;
    CString firstMessage;
    void Clear()
    {
        text.Empty();
        firstFile.Empty();
        firstLine = 0;
        firstMessage.Empty();
    }
};
ErrorState& Errors();

// Run state.
struct RunState {
    int depth = 0;
    uint32_t tickStart = 0;
    CString origFilename;
    bool allowAlerts = true;
    bool allowCreateDocuments = false;
    bool allowPopups = false;
    bool messageOfLinkScriptsShown = false;
    bool lastRunFailed = false;
    // While a pattern search runs as the outermost run: how long it may run
    // (milliseconds) before it is stopped without a question; 0 otherwise.
    uint32_t searchLimit = 0;
};
RunState& Run();

// The engine context (null while none lives).
JSContext* Context();
// The realm whose global holds the host's own values.
JSObject* HostGlobal();

// Adds one formatted entry to the error text (a report of the engine, or
// one of ours with file, line, source line and message).
void AddErrorEntry(const CString& file, int line, const CString& sourceLine, const CString& message, bool haveFile);
// Turns the pending exception into an entry and clears it.
void TakePendingException(JSContext* cx);
// The warning reporter installed in the context.
void WarningReporter(JSContext* cx, JSErrorReport* report);
// The runaway check, called when the watchdog interrupts a run.
bool InterruptCallback(JSContext* cx);
// The watchdog thread: starts with the context, ends before it.
void StartWatchdog(JSContext* cx);
void StopWatchdog();
// Asks the watchdog to interrupt the run periodically (true) or not.
void SetRunActive(bool active);

// The event listeners' function values, traced as roots; all of them go
// when the engine ends.
void TraceEventListeners(JSTracer* trc);
void DropEventListeners();
// True while a listener runs (the runaway check watches it too).
bool ListenerRunning();

// A "Parameter" object's finaliser.
void FinalizeParameter(JS::GCContext* gcx, JSObject* obj);

// The links of model objects to their script objects, traced as roots;
// when the engine ends they forget their objects.
void TraceScriptLinks(JSTracer* trc);
void ForgetScriptLinks();
// The links of peers, which follow their objects without keeping them
// alive: updated after each collection.
void SweepPeerLinks(JSTracer* trc, void* data);
// Hands the script object of library item `from` to the item `to` (one
// that took its place): the object then stands for `to`, the only one it
// has; `from` gets a new object when asked again. False when `from` has
// no object or `obj` is not it.
bool MoveLibItemLink(CLibraryItem* from, CLibraryItem* to, JSObject* obj);

// Shows a message of a run (and echoes it where the host was told).
int ShowRunMessage(const CString& text, unsigned flags);

// The window object (a global of its own realm in the host's compartment).
const JSClass* WindowClass();
JSObject* CreateWindow(JSContext* cx, JsksDoc* scope);
JsksDoc* WindowScope(JSObject* window);
void ClearWindowScope(JSObject* window);

// The window of an object made by the host (its own window for a window).
JSObject* WindowOf(JSObject* obj);

// A localised text with its placeholders "@0".. replaced by the values.
std::u16string FormatKey(const char* key, std::initializer_list<std::u16string> values);

// Text conversions.
CString ValueToText(JSContext* cx, JS::HandleValue value, bool* ok = nullptr);
JSString* NewString(JSContext* cx, const CString& text);
CString StringToText(JSContext* cx, JSString* str);

}  // namespace jsinterp
