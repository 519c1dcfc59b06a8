// The script classes of the automation interface, registered on every
// window: "Kesto" (JSObjKesto) first, "Document" (JSObjDocument) second,
// then the timeline and element classes of JSObjTimeline.h, the text run
// and attribute classes of JSObjText.h, the tool classes, the library's
// JSObjLibrary, JSObjLibItem and the typed item classes of
// JSObjLibItemTypes.h, the findings' JSObjElementFindAndSelect, the
// component parameters' JSObjScreenParameter, the extension panels'
// JSObjSwfPanel, the shape topology classes of JSObjShapeTopology.h and the
// panel classes of JSObjPanels.h.
#pragma once

#include <jsapi.h>

namespace scriptclasses {

// Registers the classes on the window (entered) and makes its children:
// the application object under "kesto", "ks", "App" and "app" (with its
// "tools", "drawingLayer" and "Math"), and the window's "document".
bool InitClasses(JSContext* cx, JS::HandleObject window);

// A new object of the named class for the window (null when the class is
// unknown or the engine fails); `model` goes into its private slot.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model = nullptr);


// Methods that another library adds to the application object's class
// ("Kesto"); they are defined on its prototype of every window made
// afterwards. The table must outlive the engine.
void AddClassMethods(const char* className, const JSFunctionSpec* methods);

// True for the class of an object made here.
bool IsHostClass(const JSClass* cls);

// The engine context is about to end.
void EngineEnding(JSContext* cx);

}  // namespace scriptclasses
