/*
 * Gives a script window its host classes and objects, and creates further objects by class name.
 * InitClasses defines the classes, then adds the methods queued through AddClassMethods, and only
 * then creates the application object, its children and the document. CreateInstance tests the
 * class name against one class family after another and passes the model pointer on; InitClasses
 * uses it for the application object's children. The queued methods are kept in one list shared by
 * every window, so a table has to be queued before a window is set up to appear there.
 */
#include "JavaScript/Interp/ScriptClasses.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <js/Array.h>
#include <js/CallArgs.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjElementFindAndSelect.h"
#include "JavaScript/Interp/JSObjScreenParameter.h"
#include "JavaScript/Interp/JSObjSwfPanel.h"
#include "JavaScript/Interp/JSObjPanels.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "JavaScript/Interp/JSObjLibItemTypes.h"
#include "JavaScript/Interp/JSObjPackedFrame.h"
#include "JavaScript/Interp/JSObjTexturePacker.h"
#include "JavaScript/Interp/JSObjLibItemFolder.h"
#include "JavaScript/Interp/JSObjLibrary.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjShapeEdit.h"
#include "JavaScript/Interp/JSObjShapeTopology.h"
#include "JavaScript/Interp/JSObjText.h"
#include "JavaScript/Interp/JSObjTools.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"

namespace scriptclasses {

namespace {

// Methods added by the classes' own libraries, by class.
std::vector<std::pair<std::string, const JSFunctionSpec*>>& AddedMethods()
{
    // Being a local static, the list is built on first use, so a table can be queued however early
    // registration runs. It holds the table pointers, not copies of the tables.
    static std::vector<std::pair<std::string, const JSFunctionSpec*>> added;
    return added;
}


}  // namespace

// A false return undoes nothing: whatever was defined before the failing step stays on the window.
bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    // The application's class first, then the document's.
    JS::RootedObject kestoProto(cx, JSObjKesto::InitClass(cx, window, nullptr));
    // The prototype is kept rooted because the queued methods are defined on it further down,
    // after many calls that can trigger a garbage collection.
    if (!kestoProto || !JSObjDocument::InitClass(cx, window, nullptr))
        return false;
    // The timeline and element classes, then the library's: the item class's
    // prototype is the parent of the typed item classes.
    if (!jstimelineclasses::InitClasses(cx, window) || !jstextclasses::InitClasses(cx, window) ||
        !jstoolclasses::InitClasses(cx, window))
        return false;
    // Filled inside the condition below. The tests run left to right and stop at the first
    // failure, so the typed item classes are reached only with a non-null parent prototype.
    JS::RootedObject itemProto(cx);
    if (!JSObjLibrary::InitClass(cx, window, nullptr) ||
        !(itemProto = JSObjLibItem::InitClass(cx, window, nullptr)) ||
        !jslibitemclasses::InitClasses(cx, window, itemProto) ||
        !JSObjElementFindAndSelect::InitClass(cx, window, nullptr) ||
        !JSObjScreenParameter::InitClass(cx, window, nullptr) || !JSObjSwfPanel::InitClass(cx, window, nullptr) ||
        !jstopology::InitClasses(cx, window) || !jspanelclasses::InitClasses(cx, window))
        return false;
    // Only entries queued under "Kesto" are applied; an entry with another class name is passed
    // over without an error.
    for (const auto& [className, methods] : AddedMethods())
        if (className == "Kesto" && !JS_DefineFunctions(cx, kestoProto, methods))
            return false;
    if (!JSObjTexturePacker::InitClass(cx, window, nullptr) || !JSObjPackedFrame::InitClass(cx, window, nullptr))
        return false;
    // Without an application object the window has none of its names.
    JS::RootedObject app(cx, JSObjKesto::CreateInstance(cx, window));
    // A missing application object is tolerated, so its exception must not stay pending while
    // setup continues and reports success.
    if (!app)
        JS_ClearPendingException(cx);
    // All four names refer to the same object, and scripts can neither reassign nor delete them.
    for (const char* name : {"kesto", "ks", "App", "app"})
        if (app && !JS_DefineProperty(cx, window, name, app, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT))
            return false;
    // Each child only when it can be made.
    for (const char* child : {"Tools", "drawingLayer", "mathObject"}) {
        if (!app)
            break;
        JS::RootedObject obj(cx, CreateInstance(cx, child, window));
        if (!obj)
            continue;
        // Class name and property name differ for two of the three: "Tools" becomes app.tools and
        // "mathObject" becomes app.Math, while "drawingLayer" keeps its name.
        const char* name = std::strcmp(child, "Tools") == 0        ? "tools"
                           : std::strcmp(child, "mathObject") == 0 ? "Math"
                                                                   : child;
        if (!JS_DefineProperty(cx, app, name, obj, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT))
            return false;
    }
    // Unlike the application object, the document is required: without it the whole setup fails.
    JS::RootedObject document(cx, JSObjDocument::CreateInstance(cx, window));
    if (!document)
        return false;
    return JS_DefineProperty(cx, window, "document", document, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
}

// Nothing checks that the model fits the class name. For the library item classes the pointer is
// cast straight back to CLibraryItem, so callers must pass it as a CLibraryItem pointer, not as a
// pointer to some other base or derived type.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model)
{
    if (std::strcmp(className, "LibraryItem") == 0)
        return JSObjLibItem::CreateInstance(cx, window, static_cast<CLibraryItem*>(model));
    if (jslibitemclasses::HandlesClass(className))
        return jslibitemclasses::CreateInstance(cx, className, window, static_cast<CLibraryItem*>(model));
    if (std::strcmp(className, "Library") == 0)
        return JSObjLibrary::CreateInstance(cx, window);
    if (std::strcmp(className, "TextRun") == 0 || std::strcmp(className, "TextAttrs") == 0)
        return jstextclasses::CreateInstance(cx, className, window, model);
    if (jstopology::HandlesClass(className))
        return jstopology::CreateInstance(cx, className, window, model);
    if (jstoolclasses::HandlesClass(className))
        return jstoolclasses::CreateInstance(cx, className, window, model);
    // Every name not claimed above ends here, so a new class family needs its own test before this
    // line.
    return jstimelineclasses::CreateInstance(cx, className, window, model);
}

void AddClassMethods(const char* className, const JSFunctionSpec* methods)
{
    if (!className || !methods)
        return;
    // Queuing the same table twice for a class has no effect. Tables are compared by address, so
    // two separate tables with equal contents are both kept.
    for (const auto& [name, added] : AddedMethods())
        if (name == className && added == methods)
            return;
    AddedMethods().emplace_back(className, methods);
}

void EngineEnding(JSContext*)
{
    // The queued method tables are left in place; only the shape editing state is told about the
    // end.
    jsshapeedit::EngineEnding();
}

bool IsHostClass(const JSClass* cls)
{
    // The direct tests compare class addresses, so a different JSClass that merely has the same
    // name does not match them.
    return cls == JSObjDocument::Class() ||
           cls == JSObjKesto::Class() || cls == JSObjLibrary::Class() || cls == JSObjLibItem::Class() ||
           jslibitemclasses::IsClass(cls) || cls == JSObjTexturePacker::Class() || cls == JSObjPackedFrame::Class() || cls == JSObjElementFindAndSelect::Class() || cls == JSObjScreenParameter::Class() || cls == JSObjSwfPanel::Class() ||
           jstimelineclasses::IsClass(cls) || jstextclasses::IsClass(cls) || jstoolclasses::IsClass(cls) ||
           jstopology::IsClass(cls);
}

}  // namespace scriptclasses
