// The usage-report library: the entry points the application binds by name
// from the library's bundle, and the logging interface it links directly.
//
// The library keeps what it is told only when the user has agreed (its
// opt-in dialog); it keeps it on this computer, in the file it names in that
// dialog, and sends nothing anywhere.
#pragma once

#include <cstdint>

extern "C" {

// The log handle: what the logging interface calls through. Null when the
// library is not running.
struct PemblyLogSession {
    int version; // 1
    void* context;
    int (*logEvent)(void* context, const char* category, const char* subCategory, const char* name);
    int (*newDataGroup)(void* context, const char* category, const char* subCategory, const char* name,
                        uint32_t* group);
    int (*addToGroup)(void* context, uint32_t group, const char* key, const char* value);
};

// The six entry points, looked up by these names.
using PemblyInitializeProc = int (*)(const char* productCode, const char* productName, const char* version,
                                     const char* build, const char* language, int productState, intptr_t argument,
                                     const char* libraryFolder, const char* optInPolicy);
using PemblySetProductDisplayNameProc = int (*)(int count, const char* const* texts);
using PemblyTerminateProc = int (*)();
using PemblyGetLogHandleProc = PemblyLogSession* (*)();
using PemblyDisplayOptInOutDialogProc = int (*)(intptr_t window);
using PemblyEnableCrashDetectionProc = void (*)(int enable);

// The logging interface. Each answers 0 when the handle took the call, -1
// without a handle or with a text missing.
int UTLogEvent(PemblyLogSession* handle, const char* category, const char* subCategory, const char* name, int, int);
int UTNewDataGroup(PemblyLogSession* handle, const char* category, const char* subCategory, const char* name,
                   uint32_t* group, int, int);
int UTAddToGroup(PemblyLogSession* handle, uint32_t group, const char* key, const char* value);

} // extern "C"

// The name of the library's bundle folder and of the binary inside it.
inline constexpr const char* kPemblyBundleName = "CorvanePembly.framework";
inline constexpr const char* kPemblyBinaryName = "CorvanePembly";
