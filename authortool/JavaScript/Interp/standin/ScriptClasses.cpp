/*
 * Registers the script classes on a window, makes the objects scripts start from and tells whether
 * an engine class belongs to the host. InitClasses fills the shared class records once, registers
 * the classes with parents before children, then hangs the application object, its children and
 * the document on the window. CreateInstance passes a class name to the module that handles it and
 * builds only the table's own classes here. The records and the list of added methods are static
 * and serve every window, so methods must be added before a window is initialised to appear on it.
 */
#include "JavaScript/Interp/standin/ScriptClasses.h"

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

constexpr ClassRow kClasses[] = {
    {"Parameter", nullptr},
};
// The row count also sizes s_classes, and row i of the table describes record i there. The
// assertion stops the build when a row is added or removed without changing the expected count.
constexpr int kClassCount = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);
static_assert(kClassCount == 1);

// Two reserved slots hold the model pointer and the window, as CreateInstance fills them.
// Foreground finalizing makes the engine run the finalizer on the main thread instead of a helper
// thread.
constexpr uint32_t kClassFlags = JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE;

// One engine class record a row (the engine keeps the pointers).
JSClass s_classes[kClassCount];
bool s_classesMade = false;

// "Parameter" objects let go of what they share with their parameter.
const JSClassOps kParameterOps = {.finalize = jsinterp::FinalizeParameter};

// The operations also serve as a mark: IsParameterClass compares this address, so no other class
// may be given kParameterOps.
const JSClassOps* OpsOf(const char* name)
{
    if (std::strcmp(name, "Parameter") == 0)
        return &kParameterOps;
    return nullptr;
}

// Runs for each window but fills the records only the first time, since classes and objects of
// earlier windows already point at them.
void MakeClassRecords()
{
    if (s_classesMade)
        return;
    for (int i = 0; i < kClassCount; ++i)
        s_classes[i] = JSClass{kClasses[i].name, kClassFlags, OpsOf(kClasses[i].name)};
    s_classesMade = true;
}

// Methods added by the classes' own libraries, by class.
std::vector<std::pair<std::string, const JSFunctionSpec*>>& AddedMethods()
{
    // Built on first use, so a library may add methods during static initialisation, whichever
    // source file is initialised first.
    static std::vector<std::pair<std::string, const JSFunctionSpec*>> added;
    return added;
}

// Gives the row's index, which is also its index in s_classes, or -1 for a name outside the table:
// "Parameter" gives 0.
int IndexOf(const char* name)
{
    for (int i = 0; i < kClassCount; ++i)
        if (std::strcmp(kClasses[i].name, name) == 0)
            return i;
    return -1;
}

// Stands as the constructor so that new in a script throws. CreateInstance does not pass through
// it, because it makes the object straight from the prototype.
bool NoConstructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

// Looks up the constructor by name on the window and takes its prototype, so the class must
// already be registered there. False comes with a pending exception if a lookup threw, but with
// none if a value was simply not an object.
bool PrototypeOf(JSContext* cx, JS::HandleObject window, const char* name, JS::MutableHandleObject proto)
{
    JS::RootedValue ctor(cx);
    if (!JS_GetProperty(cx, window, name, &ctor) || !ctor.isObject())
        return false;
    JS::RootedObject ctorObj(cx, &ctor.toObject());
    JS::RootedValue protoValue(cx);
    if (!JS_GetProperty(cx, ctorObj, "prototype", &protoValue) || !protoValue.isObject())
        return false;
    proto.set(&protoValue.toObject());
    return true;
}

}  // namespace

const ClassRow* Classes(int* count)
{
    if (count)
        *count = kClassCount;
    return kClasses;
}

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    MakeClassRecords();
    // The application's class first, then the document's.
    JS::RootedObject kestoProto(cx, JSObjKesto::InitClass(cx, window, nullptr));
    if (!kestoProto || !JSObjDocument::InitClass(cx, window, nullptr))
        return false;
    // The timeline and element classes, then the library's: the item class's
    // prototype is the parent of the typed item classes.
    if (!jstimelineclasses::InitClasses(cx, window) || !jstextclasses::InitClasses(cx, window) ||
        !jstoolclasses::InitClasses(cx, window))
        return false;
    JS::RootedObject itemProto(cx);
    if (!JSObjLibrary::InitClass(cx, window, nullptr) ||
        !(itemProto = JSObjLibItem::InitClass(cx, window, nullptr)) ||
        !jslibitemclasses::InitClasses(cx, window, itemProto) ||
        !JSObjElementFindAndSelect::InitClass(cx, window, nullptr) || !JSObjSwfPanel::InitClass(cx, window, nullptr) ||
        !jstopology::InitClasses(cx, window) || !jspanelclasses::InitClasses(cx, window))
        return false;
    // "Kesto" has no row in the table, so the loop over the rows would miss its added methods;
    // they go on its prototype here.
    for (const auto& [className, methods] : AddedMethods())
        if (className == "Kesto" && !JS_DefineFunctions(cx, kestoProto, methods))
            return false;
    for (int i = 0; i < kClassCount; ++i) {
        JS::RootedObject parentProto(cx);
        // A parent is found through the window, so it must be registered by the calls above or
        // stand in an earlier row.
        if (kClasses[i].parent && !PrototypeOf(cx, window, kClasses[i].parent, &parentProto))
            return false;
        JS::RootedObject proto(
            cx, JS_InitClass(cx, window, parentProto, &s_classes[i], NoConstructor, 0, nullptr, nullptr, nullptr, nullptr));
        if (!proto)
            return false;
        for (const auto& [className, methods] : AddedMethods())
            if (className == kClasses[i].name && !JS_DefineFunctions(cx, proto, methods))
                return false;
    }
    if (!JSObjTexturePacker::InitClass(cx, window, nullptr) || !JSObjPackedFrame::InitClass(cx, window, nullptr))
        return false;
    // Without an application object the window has none of its names.
    JS::RootedObject app(cx, JSObjKesto::CreateInstance(cx, window));
    // A missing application object is tolerated: its exception is cleared so that it does not
    // surface in later engine calls, and the names and children are skipped. The document is still
    // made.
    if (!app)
        JS_ClearPendingException(cx);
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
        // The class name and the property name differ for two children: "Tools" becomes app.tools
        // and "mathObject" becomes app.Math, while "drawingLayer" keeps its name.
        const char* name = std::strcmp(child, "Tools") == 0        ? "tools"
                           : std::strcmp(child, "mathObject") == 0 ? "Math"
                                                                   : child;
        if (!JS_DefineProperty(cx, app, name, obj, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT))
            return false;
    }
    JS::RootedObject document(cx, JSObjDocument::CreateInstance(cx, window));
    // Unlike the application object, the document is required, and failing to make it fails the
    // whole window.
    if (!document)
        return false;
    return JS_DefineProperty(cx, window, "document", document, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT);
}

// The more specific handlers are asked first; a name that neither they nor the table know falls
// through to the timeline classes, which decide whether it exists. For the library item classes
// the model must point to a CLibraryItem, because it is cast without a check.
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
    const int index = IndexOf(className);
    if (index < 0)
        return jstimelineclasses::CreateInstance(cx, className, window, model);
    JS::RootedObject proto(cx);
    if (!PrototypeOf(cx, window, className, &proto))
        return nullptr;
    JS::RootedObject obj(cx, JS_NewObjectWithGivenProto(cx, &s_classes[index], proto));
    if (!obj)
        return nullptr;
    // The model is stored as a raw pointer that the garbage collector does not follow, and a null
    // model leaves undefined in the slot. The window is stored as an object value, so it stays
    // alive as long as this object does.
    JS::SetReservedSlot(obj, jsinterp::kPrivateSlot, model ? JS::PrivateValue(model) : JS::UndefinedValue());
    JS::SetReservedSlot(obj, jsinterp::kWindowSlot, JS::ObjectValue(*window));
    return obj;
}

// The class name is copied but only the pointer to the method table is kept. The same table added
// twice for one class is ignored, judged by address and not by content; a second, different table
// for that class is added beside the first.
void AddClassMethods(const char* className, const JSFunctionSpec* methods)
{
    if (!className || !methods)
        return;
    for (const auto& [name, added] : AddedMethods())
        if (name == className && added == methods)
            return;
    AddedMethods().emplace_back(className, methods);
}

void EngineEnding(JSContext*)
{
    jsshapeedit::EngineEnding();
}

bool IsParameterClass(const JSClass* cls)
{
    return cls && cls->cOps == &kParameterOps;
}

bool IsHostClass(const JSClass* cls)
{
    // Any address inside s_classes belongs to a table class, so new rows are covered without a
    // change here; classes registered by other modules are asked for by name.
    return (cls >= &s_classes[0] && cls < &s_classes[kClassCount]) || cls == JSObjDocument::Class() ||
           cls == JSObjKesto::Class() || cls == JSObjLibrary::Class() || cls == JSObjLibItem::Class() ||
           jslibitemclasses::IsClass(cls) || cls == JSObjTexturePacker::Class() || cls == JSObjPackedFrame::Class() || cls == JSObjElementFindAndSelect::Class() || cls == JSObjSwfPanel::Class() ||
           jstimelineclasses::IsClass(cls) || jstextclasses::IsClass(cls) || jstoolclasses::IsClass(cls) ||
           jstopology::IsClass(cls);
}

}  // namespace scriptclasses
