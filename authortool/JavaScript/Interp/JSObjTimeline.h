// The script classes of timelines and what lies on them: "Timeline" (a
// scene's or symbol's page), "Layer", "Frame" (a keyframe span), "Element"
// and the element kinds beneath it (Shape, Text, ASElement, Instance,
// Bitmap, Video, CompiledClipInstance, SymbolInstance, ComponentInstance).
// Each script object holds the model object in its private slot and the
// window in its window slot; the model object keeps the link back to its
// one script object (JSInterp::PicObjToJSObject and the like). Every use of
// an object whose model object is gone reports the invalid object.
#pragma once

#include <vector>

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"
#include "mivrel/String.h"

class CDocumentPage;
class CFrameSelection;
class CFrameSelectionList;
class CPicLayer;
class CPicPage;
class CSketchDoc;
class CSketchView;

namespace jstimelineclasses {

// Registers the classes on the window (entered), in their order: Timeline,
// Layer, Frame, Element, Shape, Text, ASElement, Instance, Bitmap, Video,
// CompiledClipInstance, SymbolInstance, ComponentInstance.
bool InitClasses(JSContext* cx, JS::HandleObject window);
// A new object of one of these classes for the window, `model` in its
// private slot; null when the name is none of them or the engine fails.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model);
// Whether the engine class is one of these.
bool IsClass(const JSClass* cls);

// The messages the classes share: "The function name() is currently
// unavailable." (a row whose work is not built) and "Invalid value for
// property name." (after `before` and a blank, when given: both texts in
// one report); both answer false.
bool ReportUnavailable(ScriptCall& call);
bool ReportBadValue(JSContext* cx, const char16_t* property, const CString& before = CString());
// The message of the error reported last (its "message", empty when there
// is none); the error is cleared.
CString TakePendingMessage(JSContext* cx);

// The model object in an object's private slot (null when dead).
void* ModelOf(JSObject* obj);
bool IsAlive(JSObject* obj);

}  // namespace jstimelineclasses

namespace JSObjTimeline {

constexpr int propsNum = 9;
constexpr int methodsNum = 46;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);

// The layer and frame selection a frame command works on.
class StTimeline {
public:
    StTimeline(CDocumentPage* page, CSketchView* view);
    // Turns a method's frame-range arguments (`argv`, `argc` of them) into
    // the selection; `offset` numbers the arguments in messages. False when
    // an argument was refused (reported).
    bool SetupFrameSelectionFromArgs(const char16_t* method, JSContext* cx, unsigned argc, const JS::Value* argv,
                                     bool addToSelection, int offset);
    // Replaces (or extends) the selection by the entry, as one "Select
    // Frames" step; the entry's active frame becomes the current frame.
    bool SetSelection(const CFrameSelection& entry, bool addToSelection);
    // Layer-range arguments: the layers selected as wholes.
    bool SetupLayerSelectionFromArgs(const char16_t* method, JSContext* cx, unsigned argc, const JS::Value* argv);

    // The view shows this timeline.
    bool ViewShowsPage() const;
    CFrameSelectionList* SelectionList() const;
    int CurrentFrame() const;
    void SetCurrentFrame(int frame) const;
    CPicPage* Content() const;

private:
    CDocumentPage* m_page;
    CSketchView* m_view;
};

}  // namespace JSObjTimeline

namespace JSObjLayer {
constexpr int propsNum = 12;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const char16_t* const layerTypeStrings[];
extern const char16_t* const animationTypeStrings[];
const ScriptClassSpec& Spec();
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
}  // namespace JSObjLayer

namespace JSObjFrame {
constexpr int methodsNum = 18;
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
}  // namespace JSObjFrame

namespace JSObjElement {
constexpr int propsNum = 23;
constexpr int methodsNum = 16;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// Registers Element and the element kinds beneath it.
bool InitElementClasses(JSContext* cx, JS::HandleObject window);
// The engine class of an element kind by its script name; null for none.
const JSClass* KindClass(const char* className);
}  // namespace JSObjElement

// Helpers of the script classes, shared with the document's.
namespace JSUtility {
// The position of the value's text in the null-ended table; -1 after
// "Invalid value x, expected: a, b, c".
int GetIndexFromStringArray(JSContext* cx, JS::HandleValue value, const char16_t* const* table);
// The entry at `index` as a new string; false when the index is outside.
bool GetStringFromStringArray(JSContext* cx, const char16_t* const* table, int index, JS::MutableHandleValue out);
// Numbers by value, strings by content, anything else by identity.
bool JSValEqual(JSContext* cx, JS::HandleValue a, JS::HandleValue b);
// The zero-based position of the layer among its page's layers; -1 for none.
int GetLayerIndex(CPicPage* page, const CPicLayer* layer);
// Layer index, first frame and end frame of every span of the list.
void GetSelectedFramesArray(std::vector<int>& out, CPicPage* page, const CFrameSelectionList* list);
}  // namespace JSUtility
