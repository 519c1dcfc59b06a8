// The script classes of the application's panels, registered together on
// every window: "OutputPanel", "CompilerErrors", "XMLUI", "ActionsPanel",
// "ComponentPanel", "PresetPanel" and "PresetItem".
#pragma once

#include <jsapi.h>

namespace jspanelclasses {

// Registers the classes on the window (entered); false when the engine
// fails.
bool InitClasses(JSContext* cx, JS::HandleObject window);

}  // namespace jspanelclasses
