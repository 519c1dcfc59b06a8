// Finds, loads and starts the usage-report library (a bundle in the
// application's "Frameworks" folder) and forwards to its entry points. An
// administrator can switch the library off for the whole machine: then its
// start is deferred until the user opens its dialog.
#pragma once

#include "pembly/Pembly.h"

#include <cstdint>
#include <string>

namespace corvane::pembly {

// 0 on success (also when deferred); -4 without a product code, -5 without a
// product name, -2 when the application's "Frameworks" folder cannot be found,
// -1 when the library cannot be loaded or an entry point is missing, -6 when
// setting the display name fails.
int CorvanePemblyInitialize(const char* productCode, const char* productName, const char* version,
                            const char* build, const char* language, int productState, intptr_t argument,
                            const char* libraryFolder, const char* optInPolicy);
// The library's result, 0 when it was not loaded.
int CorvanePemblyTerminate();
// The library's log handle, null when it is not loaded.
PemblyLogSession* CorvanePemblyGetLogHandle();
// 0; -1 when loading or binding failed, -2 when the display name failed.
int CorvanePemblyDisplayOptInOutDialog(intptr_t window);
void CorvanePemblyEnableCrashDetection(bool enable);

// The application's "Frameworks" folder: the folder above the executable's
// own, followed by "/Frameworks"; empty when the executable is not found.
std::string ApplicationFrameworksFolder();

// The machine-wide switch: a file of "key=value" lines whose "Enabled=0"
// turns the library off for every user. Tests point it elsewhere.
const std::string& MachinePreferenceFile();
void SetMachinePreferenceFile(std::string path);

} // namespace corvane::pembly
