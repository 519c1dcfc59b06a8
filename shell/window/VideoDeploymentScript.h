// The video import's deployment as a playback component runs a function of
// a script file in the configuration folder; this installs the script
// host's call for it.
#pragma once

#include "ImportExport/VideoImport.h"

namespace kestopro {

// Opens the script file in a scope without a document, calls the named
// function with the import's values (strings, integers and doubles as
// script strings and numbers; alerts, pop-ups and new documents allowed)
// and closes the scope: true when the function ran without error; a
// function that fails (or is missing) shows its error message. False
// without a script host or when the file does not compile.
bool RunVideoDeploymentScript(const CString& scriptFile, const char16_t* function,
                              const std::vector<CVideoImport::ScriptValue>& arguments);

// Installs RunVideoDeploymentScript as the video import's script call.
void InstallVideoDeploymentScript();

// Runs a script of the inter-application messaging (a request to another
// application, or a reply that arrived from one) in a scope of no document
// under `fileName`; the script host reports its errors. Nothing without a
// script host.
void RunMessagingScript(const std::u16string& script, const std::u16string& fileName);
// Installs RunMessagingScript as the messaging layer's script runner.
void InstallMessagingScriptRunner();

}  // namespace kestopro
