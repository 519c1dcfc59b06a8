// What the scripts' panel objects ask of the main window: the Compiler
// Errors panel, the Actions panel's editor and the components and motion
// presets panels, installed with the window's script services.
#pragma once

namespace kestopro {

class App;

void InstallScriptPanelServices(App& app);
void RemoveScriptPanelServices();

}  // namespace kestopro
