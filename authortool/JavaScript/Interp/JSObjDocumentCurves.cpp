// Document methods that optimise the selected curves, trace a selected
// bitmap, swap the selected instances' library item and set the colour
// effect of the selected symbol instances.
#include <algorithm>
#include <cmath>

#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocumentDrawing.h"
#include "JavaScript/Interp/JSObjDocumentEdits.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"

namespace JSObjDocument::edits {

namespace {

using JSUtility::ReadArgs;

// HasSelection's kind bit for drawing parts and objects.
constexpr int kAnySelection = 1;

// Linear search by exact match; the position in the array is itself the result, so the order of
// `names` is part of the contract. A name that is not listed gives `otherwise`.
template <size_t N>
int IndexOf(const char16_t* const (&names)[N], const CString& name, int otherwise)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return otherwise;
}

enum class ColorKind { kAlpha, kBrightness, kTint };

// The colour effect of every selected symbol instance of the frames the
// view edits.
bool SetInstanceColor(ScriptCall& call, ColorKind kind, double value, SRGB color)
{
    CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
    if (!view)
        return false;
    // Brightness can go below zero to darken, so its range is -100..100; alpha and tint amounts
    // are kept to 0..100.
    const int percent = kind == ColorKind::kBrightness ? InstancePercent(value, -100, 100) : InstancePercent(value, 0, 100);
    const bool multiple = view->EditMultiple();
    CViewParentIter iter(view, 0);
    // Walks the direct children of each frame and does not descend into groups.
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            // Unselected objects, non-symbols and instances without an effect record all end up as
            // null here, so one test below skips them.
            GraphicEffectInstance* effects = object->IsSelected() && object->IsPicSymbol() ? object->GetGraphicEffect()
                                                                                           : nullptr;
            if (!effects)
                continue;
            // `color` matters to the tint branch alone; the alpha and brightness callers pass a
            // default SRGB.
            if (kind == ColorKind::kAlpha)
                effects->SetColorEffectAlpha(percent, multiple);
            else if (kind == ColorKind::kBrightness)
                effects->SetColorEffectBrightness(percent, multiple);
            else
                effects->SetColorEffectTint(percent, color, multiple);
        }
    // A selection without symbol instances is no error: nothing changes and the script continues.
    return true;
}

}  // namespace

// Turns the script's raw arguments into values the tracer accepts, without reporting bad ones: a
// threshold of 900 becomes 500, a minimum area of 0 becomes 1, and an unknown name falls back to
// its default.
TraceSettings TraceSettingsOf(int threshold, int minPixels, const CString& smoothing, const CString& corners)
{
    // The indexes are the settings handed to the tracer: "tight" gives 2. Inserting or reordering
    // a name changes the meaning of the ones after it.
    static const char16_t* const kCurveFits[] = {u"pixels", u"very tight", u"tight", u"normal", u"smooth", u"very smooth"};
    static const char16_t* const kCorners[] = {u"many corners", u"normal", u"few corners"};
    TraceSettings s;
    s.threshold = std::clamp(threshold, 0, 500);
    s.minimumArea = std::clamp(minPixels, 1, 1000);
    s.curveFit = IndexOf(kCurveFits, smoothing, 3);
    s.cornerThreshold = IndexOf(kCorners, corners, 1);
    return s;
}

int InstancePercent(double value, int low, int high)
{
    // Infinities (the reader lets them through) land on the range's ends.
    const double v = value + 0.5;
    // The test is negated so that a NaN, which compares false with everything, also returns here
    // and never reaches the cast to int. With a high of 100, 99.5 becomes 100.0 and returns 100.
    if (!(v < high))
        return high;
    if (!(v > low))
        return low;
    // Both ends are excluded by now, so the cast cannot overflow. For example 49.5 becomes 50.0
    // and gives 50, while 49.4 becomes 49.9 and gives 49.
    return std::clamp(static_cast<int>(std::trunc(v)), low, high);
}

bool OptimizeCurves(ScriptCall& call)
{
    int smoothing = 0;
    bool multiPass = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%B", smoothing, multiPass))
        return false;
    CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
    if (!view)
        return false;
    // Checked after the arguments, so a malformed call is refused even when nothing is selected.
    if (!view->HasSelection(kAnySelection, false))
        return drawing::ReportNoSelection(call);
    // One pass whatever `multiPass` says.
    view->OptimizeCurves(smoothing, nullptr, nullptr, false);
    return true;
}

bool TraceBitmap(ScriptCall& call)
{
    int threshold = 0, minPixels = 0;
    CString smoothing, corners;
    if (!ReadArgs(call.cx, call.args, call.name, u"%d%d%S%S", threshold, minPixels, smoothing, corners))
        return false;
    const TraceSettings s = TraceSettingsOf(threshold, minPixels, smoothing, corners);
    CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
    if (!view)
        return false;
    CPicObj* bitmap = view->GetSingleSelectedObject(true);
    // No object, several objects, or a single object that is not a bitmap all get the same
    // "requires a selection" message.
    if (!bitmap || !bitmap->IsPicBitmap())
        return drawing::ReportNoSelection(call);
    // The tracer takes the curve fit before the minimum area, unlike the script's argument order.
    // All four are ints, so the compiler would not catch a swap.
    view->Tracebitmap(bitmap, s.threshold, s.curveFit, s.minimumArea, s.cornerThreshold, false, false);
    return true;
}

// Swaps through the elements' script property `libraryItem` instead of touching the objects
// directly, so the property's own setter does the work for each kind of element.
bool SwapElement(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(call.cx, call.obj) : nullptr;
    if (!view)
        return false;
    // Comes before the argument is read: with nothing selected the script hears about the
    // selection, whatever it passed.
    if (view->CountSelectedObjects() == 0)
        return drawing::ReportNoSelection(call);
    CString path;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", path)) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    CLibraryController* library = doc->GetLibraryController();
    CLibraryItem* item = library ? library->GetItems().GetItemWithPath(path) : nullptr;
    // A path that names no item and an item that cannot be wrapped both leave this null, and both
    // are reported as a bad first argument. It is rooted because the loop below creates more
    // script objects, which can trigger a garbage collection.
    JS::RootedObject itemObject(call.cx, item ? JSInterp::LibItemToJSObject(item, doc) : nullptr);
    if (!itemObject) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    std::vector<CPicObj*> selected;
    if (!GetSelectedPicObjs(call.cx, call.obj, selected))
        return drawing::ReportNoSelection(call);
    JS::RootedValue itemValue(call.cx, JS::ObjectValue(*itemObject));
    for (CPicObj* object : selected) {
        JS::RootedObject element(call.cx, JSInterp::PicObjToJSObject(object, doc));
        JS::RootedValue current(call.cx);
        // The read is a probe, and its value is not used. An element whose `libraryItem` cannot be
        // read is passed over, and the pending exception is cleared so that it does not surface in
        // the script later. 11 is the length of "libraryItem".
        if (!element || !JS_GetUCProperty(call.cx, element, u"libraryItem", 11, &current)) {
            JS_ClearPendingException(call.cx);
            continue;
        }
        // A refused write ends the whole call. Elements handled earlier in the loop are not put
        // back here.
        if (!JS_SetUCProperty(call.cx, element, u"libraryItem", 11, itemValue)) {
            JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
            return false;
        }
    }
    return true;
}

bool SetInstanceAlpha(ScriptCall& call)
{
    double value = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g", value))
        return false;
    // The colour is a placeholder, since alpha does not use it. Range and rounding are left to
    // SetInstanceColor.
    return SetInstanceColor(call, ColorKind::kAlpha, value, SRGB{});
}

bool SetInstanceBrightness(ScriptCall& call)
{
    double value = 0;
    if (!ReadArgs(call.cx, call.args, call.name, u"%g", value))
        return false;
    return SetInstanceColor(call, ColorKind::kBrightness, value, SRGB{});
}

bool SetInstanceTint(ScriptCall& call)
{
    SRGB color;
    // Gives the colour a defined value before the reader fills it.
    color.all = 0;
    double value = 0;
    // The script passes the colour first and the amount second, the reverse of SetInstanceColor's
    // parameters.
    if (!ReadArgs(call.cx, call.args, call.name, u"%TF%g", color, value))
        return false;
    return SetInstanceColor(call, ColorKind::kTint, value, color);
}

}  // namespace JSObjDocument::edits
