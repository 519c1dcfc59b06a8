// Stand-in for the script classes of the automation interface that are not
// built yet: each class is registered on every window under its name and
// with its parent class, carries the host's two reserved slots and can make
// an instance, but has no members. A class's own implementation replaces
// its row of the table ("Kesto" is JSObjKesto, registered first,
// "Document" is JSObjDocument, registered second, then the timeline and
// element classes of JSObjTimeline.h, the text run and attribute classes
// of JSObjText.h and the library's JSObjLibrary, JSObjLibItem and the
// typed item classes of JSObjLibItemTypes.h, the findings' JSObjElementFindAndSelect, the
// extension panels' JSObjSwfPanel, the shape topology classes of
// JSObjShapeTopology.h and the panel classes of JSObjPanels.h).
#pragma once

#include <jsapi.h>


namespace scriptclasses {

struct ClassRow {
    const char* name;
    const char* parent;  // null: none
};

// The one stand-in class in its order of registration (after the
// application's and the document's classes).
const ClassRow* Classes(int* count);

// Registers the classes on the window (entered) and makes its children:
// the application object under "kesto", "ks", "App" and "app" (with its
// "tools", "drawingLayer" and "Math"), and the window's "document".
bool InitClasses(JSContext* cx, JS::HandleObject window);

// A new object of the named class for the window (null when the class is
// unknown or the engine fails); `model` goes into its private slot.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model = nullptr);


// Methods that a class's own library adds to its row; they are defined on
// the class's prototype of every window made afterwards. The table must
// outlive the engine.
void AddClassMethods(const char* className, const JSFunctionSpec* methods);

// True for the class of an object made here.
bool IsHostClass(const JSClass* cls);

// True for the class of component parameters.
bool IsParameterClass(const JSClass* cls);
// The engine context is about to end.
void EngineEnding(JSContext* cx);

}  // namespace scriptclasses
