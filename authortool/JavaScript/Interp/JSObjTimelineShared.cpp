// What the timeline, layer, frame and element classes share: their
// registration in order, making their objects, the liveness check, and the
// value-table, equality and layer-index helpers.
#include <cmath>
#include <cstring>

#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace jstimelineclasses {

namespace {

// Ties the timeline, layer, frame and element classes together: names and engine classes are
// matched through each class's Spec() and, for the element kinds, through JSObjElement::KindClass.
// InitClasses registers the classes on a window, after which CreateInstance makes objects carrying
// a model pointer, and ModelOf reads that pointer back once the class has been checked. The
// JSUtility helpers turn table strings into indexes and back, compare script values, and flatten
// frame selections into numbers.
const JSClass* ClassOfName(const char* className)
{
    for (const ScriptClassSpec* spec : {&JSObjTimeline::Spec(), &JSObjLayer::Spec(), &JSObjFrame::Spec()})
        if (std::strcmp(spec->cls->name, className) == 0)
            return spec->cls;
    return JSObjElement::KindClass(className);
}

}  // namespace

bool InitClasses(JSContext* cx, JS::HandleObject window)
{
    return JSObjTimeline::InitClass(cx, window, nullptr) && JSObjLayer::InitClass(cx, window, nullptr) &&
           JSObjFrame::InitClass(cx, window, nullptr) && JSObjElement::InitElementClasses(cx, window);
}

JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model)
{
    const JSClass* cls = className ? ClassOfName(className) : nullptr;
    // Both names belong to the family, but they stand for the general kinds and are refused here,
    // so a caller has to name a concrete kind such as Shape or Bitmap.
    if (!cls || std::strcmp(className, "Element") == 0 || std::strcmp(className, "Instance") == 0)
        return nullptr;
    return jsbinding::NewInstance(cx, window, className, cls, model);
}

bool IsClass(const JSClass* cls)
{
    if (!cls)
        return false;
    // The name only finds the candidate; the pointer comparison decides, so an unrelated class
    // that shares a name is not accepted.
    return cls == JSObjTimeline::Spec().cls || cls == JSObjLayer::Spec().cls || cls == JSObjFrame::Spec().cls ||
           cls == JSObjElement::Spec().cls || JSObjElement::KindClass(cls->name) == cls;
}

bool ReportUnavailable(ScriptCall& call)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_FUNCTION_UNAVAILABLE=The function @0() is currently "
                                                         "unavailable.",
                                                         CString(call.name)));
    return false;
}

bool ReportBadValue(JSContext* cx, const char16_t* property, const CString& before)
{
    const CString text =
        JSUtility::FormatText("$$$/IDS_JS_BAD_PROPERTY_VALUE=Invalid value for property @0.", CString(property));
    JSUtility::ReportText(cx, before.IsEmpty() ? text : before + u" " + text);
    return false;
}

CString TakePendingMessage(JSContext* cx)
{
    CString text;
    JS::RootedValue pending(cx);
    // A thrown value that is not an object yields an empty text, yet it is cleared like the
    // others.
    if (JS_GetPendingException(cx, &pending) && pending.isObject()) {
        JS::RootedObject error(cx, &pending.toObject());
        JSUtility::JSGetStringProperty(cx, error, CString(u"message"), text);
    }
    JS_ClearPendingException(cx);
    return text;
}

void* ModelOf(JSObject* obj)
{
    // The class test has to come before the slot is read: an object of another class may lack this
    // slot or hold something there that is not a private pointer.
    if (!obj || !IsClass(JS::GetClass(obj)))
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(obj, jsslots::kPrivateSlot);
    // An undefined slot marks a dead object; toPrivate() must not be called on it.
    return slot.isUndefined() ? nullptr : slot.toPrivate();
}

bool IsAlive(JSObject* obj)
{
    return ModelOf(obj) != nullptr;
}

}  // namespace jstimelineclasses

namespace JSUtility {

int GetIndexFromStringArray(JSContext* cx, JS::HandleValue value, const char16_t* const* table)
{
    // A value that cannot become text also gives -1, without the list of expected strings.
    CString text;
    if (!JSValToCString(cx, value, text))
        return -1;
    const int index = StringArray_StringToIndex(table, text);
    if (index >= 0)
        return index;
    CString expected;
    // Walks up to the null end of the table, so a table of a, b and c is listed as "a, b, c"; a
    // null table gives an empty list.
    for (int i = 0; table && table[i]; ++i) {
        if (i > 0)
            expected += u", ";
        expected += table[i];
    }
    ReportText(cx, FormatText("$$$/IDS_JS_BAD_STRING=Invalid value @0, expected: @1", text, expected));
    return -1;
}

bool GetStringFromStringArray(JSContext* cx, const char16_t* const* table, int index, JS::MutableHandleValue out)
{
    CString text;
    if (!StringArray_IndexToString(table, index, text))
        return false;
    JSString* str = NewString(cx, text);
    if (!str)
        return false;
    out.setString(str);
    return true;
}

bool JSValEqual(JSContext* cx, JS::HandleValue a, JS::HandleValue b)
{
    // By value (1 and 1.0 are one value to this engine); NaN equals NaN.
    if (a.isNumber() && b.isNumber())
        return a.toNumber() == b.toNumber() || (std::isnan(a.toNumber()) && std::isnan(b.toNumber()));
    if (a.isString() && b.isString()) {
        int32_t order = 1;
        // A comparison that fails in the engine counts as unequal.
        return JS_CompareStrings(cx, a.toString(), b.toString(), &order) && order == 0;
    }
    // Values of different types end up here, so the number 1 and the string "1" differ, as do two
    // separate objects with the same contents.
    return a == b;
}

int GetLayerIndex(CPicPage* page, const CPicLayer* layer)
{
    if (!page || !layer)
        return -1;
    // The loop has no count to check: the first null from GetLayerFromIndex ends it.
    for (int i = 0;; ++i) {
        CPicLayer* at = page->GetLayerFromIndex(i);
        if (!at)
            return -1;
        if (at == layer)
            return i;
    }
}

void GetSelectedFramesArray(std::vector<int>& out, CPicPage* page, const CFrameSelectionList* list)
{
    out.clear();
    if (!page || !list)
        return;
    for (const CFrameSelection& entry : list->GetItems()) {
        const int first = GetLayerIndex(page, entry.layer);
        // Spans whose layer is not on this page, or that cover no frames, add nothing.
        if (first < 0 || entry.frameCount <= 0)
            continue;
        // A layer count of zero or less is taken as one layer.
        const int layers = entry.layerCount > 0 ? entry.layerCount : 1;
        for (int i = 0; i < layers; ++i) {
            // Three numbers per layer, the last one past the span. An entry at layer 2 with 2
            // layers, first frame 4 and 3 frames gives 2, 4, 7, 3, 4, 7.
            out.push_back(first + i);
            out.push_back(entry.firstFrame);
            out.push_back(entry.firstFrame + entry.frameCount);
        }
    }
}

}  // namespace JSUtility
