// Native extension libraries: the "*.so" files of the "External Libraries"
// folders of the application, localised application and user
// configuration folders (ExtensionAPI.h is their interface). Each becomes
// an "Extension" object named after its file, put on every window; the
// library is loaded when its object is made and gets the host's callback
// table. When the engine ends, every library is told to terminate before
// the context goes, and is unloaded after it.
//
// Native code is loaded only from those folders: a file whose real path
// (links followed) leads out of its folder is refused. Each load and each
// refusal is a line in the Output panel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <jsapi.h>

#include "mivrel/String.h"

struct JS_ClassSpec;

namespace jsextensions {

// Finds and loads the libraries (once a process; later calls only attach),
// then defines each extension object on `window` by its name.
void AttachInstances(JSContext* cx, JS::HandleObject window);
// Before the context is destroyed: each loaded library's HV_Terminate, in
// load order; the extension objects are let go.
void PreGCShutdown();
// After it: every library is unloaded.
void PostGCShutdown();

// The script name of a library file: its name without the extension, cut
// at the first character that is not a letter, digit or "_" ("My Tools.so"
// is "My"); empty (skipped) when nothing is left.
std::u16string ExtensionName(const std::u16string& fileName);

// The full paths of the entries of a folder: sub-folders first when asked,
// then files, those ending in `extension` (any case; empty: all), at most
// `limit` (-1: no limit). Appends to `out`; the count appended.
int GetDirectoryListing(const CString& folder, bool folders, bool files, std::vector<CString>& out,
                        const CString& extension, int limit);

// The callback table's conversion of a number to an integer: halves away
// from zero, NaN 0, beyond the 64-bit range the nearest end.
std::int64_t RoundToInteger(double value);

// The table's class registration: a class from a library's JS_ClassSpec on `obj`
// (null: the calling script's window); its prototype, or null for a description
// that is not 104 bytes, has no name, or a method without a function.
JSObject* RegisterClass(JSContext* cx, JSObject* obj, JSObject* parentProto, const JS_ClassSpec* spec);

// The libraries loaded in this process, in load order (tests).
std::vector<CString> LoadedLibraries();

} // namespace jsextensions
