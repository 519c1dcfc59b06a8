// The script class "CompilerErrors": the Compiler Errors panel as scripts
// see it. The objects hold nothing; they reach the panel through the
// services the application installs. clear() empties the panel,
// hasErrors(excludeWarnings) asks whether it lists errors (or warnings),
// save(fileURI, appendToFile, useSystemEncoding, verbose, externalOnly)
// writes its entries to a file.
#pragma once

#include <functional>
#include <optional>

#include <jsapi.h>

#include "mivrel/String.h"

namespace JSObjCompilerErrors {

constexpr int propsNum = 1;
constexpr int methodsNum = 4;
const JSClass* Class();

// What the objects ask of the application; an unset entry: no panel.
struct PanelServices {
    // Asks the panel to empty itself (a broadcast: nobody may listen).
    std::function<void()> clear;
    // Whether the panel lists errors, or errors or warnings unless
    // `excludeWarnings`; false without a panel.
    std::function<bool(bool excludeWarnings)> hasErrors;
    // Writes the panel's entries to the file; nothing without a panel
    // (no value), else whether the file was written.
    std::function<std::optional<bool>(const CString& path, bool append, bool useSystemEncoding, bool verbose,
                                      bool externalOnly)>
        save;
};
void SetPanelServices(PanelServices services);

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the window of `parent`; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent);

}  // namespace JSObjCompilerErrors
