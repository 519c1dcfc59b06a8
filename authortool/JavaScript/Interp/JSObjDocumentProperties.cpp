// The Document's view, identity, selection and accessibility properties:
// the cases of the class's property hooks that the stage settings and the
// publish settings do not take.
#include <climits>
#include <cmath>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/ShapeSelect.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjDocument_p.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "Utility/URI.h"

namespace JSObjDocument {

namespace {

// These ids share one number range with those of the publish settings and must not collide with
// them: 19 and 20, for instance, belong to the profiles. Ids 15 to 17 have no name here; the
// default cases reach them through the range from kAccName to kAutoLabel.
enum ViewPropertyId {
    kLivePreview = 5, kSelection = 10, kScreenOutline = 11, kViewMatrix = 12, kAnimatedViewRect = 13,
    kAccName = 14, kAutoLabel = 18, kLegacyLineSpacing = 21, kDocumentId = 24, kZoomFactor = 31, kPathURI = 37,
    kIsUncompressed = 38, kInTextEditMode = 39,
};

bool SelectionArgumentInvalid(JSContext* cx)
{
    JSUtility::ReportInvalidArgument(cx, u"selection", 1);
    return false;
}

// The view's scale over the 100 % scale, as 16.16 rounded to the nearest
// step, as a number.
double ZoomOf(CSketchView* view)
{
    // Widened to 64 bits because the shift by 17 below would overflow a 32-bit scale.
    const int64_t scale = view->GetScale();
    const int64_t base = view->Scale100();
    int64_t q = 0;
    const bool negative = (scale < 0) != (base < 0);
    // A zero base cannot be divided by, so the result is pinned to the end of the 32-bit range
    // that matches the sign.
    if (base == 0) {
        q = negative ? INT32_MIN : INT32_MAX;
    } else {
        // Shifting by 17 instead of 16 keeps one extra bit, and adding 1 before halving rounds on
        // it. For scale 2 and base 3, 262144 / 3 = 87381, and (87381 + 1) / 2 = 43691, where plain
        // truncation would give 43690. Working on absolute values makes negative ratios round
        // alike.
        q = ((std::llabs(scale) << 17) / std::llabs(base) + 1) / 2;
        if (q >= (int64_t(1) << 32))
            q = negative ? INT32_MIN : INT32_MAX;
        else if (negative)
            q = -q;
    }
    // Turns the 16.16 value back into a plain factor: 98304 becomes 1.5.
    return static_cast<float>(q) * (1.0f / 65536.0f);
}

bool ReadSelection(ScriptCall& call, CSketchDoc* doc, JS::MutableHandleValue value)
{
    std::vector<CPicObj*> selected;
    GetSelectedPicObjs(call.cx, call.obj, selected);
    // Rooted because each wrapper object made in the loop can trigger a garbage collection, which
    // must not free the earlier ones.
    JS::RootedValueVector elements(call.cx);
    for (CPicObj* element : selected) {
        JSObject* object = nullptr;
        // Shapes have their own conversion. Font objects are left out, so the array can be shorter
        // than the selection. If one wrapper cannot be made, the whole read fails.
        if (element->IsPicShape())
            object = JSInterp::PicShapeObjToJSObject(static_cast<CPicShape*>(element), doc);
        else if (element->IsPicFont())
            continue;
        else
            object = JSInterp::PicObjToJSObject(element, doc);
        if (!object || !elements.append(JS::ObjectValue(*object)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, elements);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

bool WriteSelection(ScriptCall& call, CSketchDoc* doc, JS::HandleValue value)
{
    // IsArrayObject can fail as well as answer no; both end in the same message about the
    // argument.
    bool isArray = false;
    if (!value.isObject() || !JS::IsArrayObject(call.cx, value, &isArray) || !isArray)
        return SelectionArgumentInvalid(call.cx);
    JS::RootedObject array(call.cx, &value.toObject());
    JS::RootedValue lengthValue(call.cx);
    int length = 0;
    if (!JS_GetProperty(call.cx, array, "length", &lengthValue) || !JSUtility::IsScriptInteger(lengthValue, length))
        return false;
    for (int i = 0; i < length; ++i) {
        JS::RootedValue element(call.cx);
        if (!JS_GetElement(call.cx, array, static_cast<uint32_t>(i), &element))
            return false;
        // Null entries are skipped, but undefined is not an object and is refused. So [a, null, b]
        // is accepted, while a hole as in [a, , b] normally reads as undefined and fails.
        if (element.isNull())
            continue;
        if (!element.isObject())
            return SelectionArgumentInvalid(call.cx);
        CPicObj* object = JSInterp::JSObjectToPicObj(&element.toObject());
        // An element of another document is none of this one's.
        CDocumentPage* page = object ? object->OwnerPage() : nullptr;
        // An object that has no owner page passes, because there is no document to compare it
        // with.
        if (!object || (page && page->GetDocument() != doc))
            return SelectionArgumentInvalid(call.cx);
        if (object->IsPicShape())
            ShapeSelectAll(&static_cast<CPicShape*>(object)->shape, true);
        // A locked object is passed over without an error.
        if (!object->IsLocked())
            object->Select(true, false);
    }
    return true;
}

}  // namespace

// The result and handled say different things. False means the read failed. True with handled
// cleared means the id is not one of these, and the caller can try elsewhere.
bool GetViewProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::MutableHandleValue value, bool& handled)
{
    handled = true;
    switch (tinyid) {
    case kLivePreview:
        value.setBoolean(doc->GetLivePreviewEnabled());
        return true;
    case kSelection:
        return ReadSelection(call, doc, value);
    // Counts as handled, but value stays as the caller passed it.
    case kScreenOutline:
        return true;
    case kViewMatrix: {
        CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
        if (!view)
            return false;
        MATRIX toRoot;
        view->SymbolToRoot(&toRoot);
        JS::RootedObject matrix(call.cx);
        if (!JSUtility::MATRIXToJSObj(call.cx, toRoot, &matrix))
            return false;
        value.setObject(*matrix);
        return true;
    }
    case kAnimatedViewRect:
        value.setBoolean(doc->GetAnimatedViewRect());
        return true;
    case kLegacyLineSpacing:
        value.setBoolean(doc->GetLegacyLineSpacing());
        return true;
    case kDocumentId:
        value.setInt32(doc->GetDocumentID());
        return true;
    case kZoomFactor: {
        CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
        // Without a view the zoom reads as 1.0, whereas the view matrix above fails in that case.
        value.setDouble(view ? ZoomOf(view) : 1.0);
        return true;
    }
    case kPathURI: {
        // A document with no path name leaves value untouched and still succeeds.
        if (doc->GetPathName().IsEmpty())
            return true;
        CURI uri;
        uri.LocalPathToURI(doc->GetPathName());
        JSString* text = JSUtility::NewString(call.cx, uri.ToString(false));
        if (!text)
            return false;
        value.setString(text);
        return true;
    }
    case kIsUncompressed:
        value.setBoolean(doc->IsUncompressed());
        return true;
    case kInTextEditMode: {
        CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
        value.setBoolean(view && view->ActiveText());
        return true;
    }
    default:
        if (tinyid >= kAccName && tinyid <= kAutoLabel) {
            // Maps the property ids to the numbers GetAccessibilityProperty takes: 14 to 0, 15 to
            // 1, then 16, 17 and 18 to 4, 5 and 6. The numbers 2 and 3 are not produced.
            // SetViewProperty repeats this mapping, and the two must stay the same.
            const int id = tinyid == kAccName ? 0 : tinyid == kAccName + 1 ? 1 : tinyid - kAccName + 2;
            return JSUtility::GetAccessibilityProperty(call.cx, doc->GetAccessibleInfo(), id, value);
        }
        handled = false;
        return true;
    }
}

// Properties that can be read but have no case here, such as the view matrix, the document id and
// the path, reach the default case and come back with handled cleared.
bool SetViewProperty(ScriptCall& call, CSketchDoc* doc, int tinyid, JS::HandleValue value, bool& handled)
{
    handled = true;
    switch (tinyid) {
    case kLivePreview:
        doc->SetLivePreviewEnabled(JS::ToBoolean(value));
        return true;
    case kSelection:
        return WriteSelection(call, doc, value);
    case kAnimatedViewRect:
        doc->SetAnimatedViewRect(JS::ToBoolean(value));
        return true;
    case kLegacyLineSpacing:
        doc->SetLegacyLineSpacing(JS::ToBoolean(value));
        return true;
    case kZoomFactor: {
        // Text is not converted: a value such as "2" fails here, while the boolean properties
        // above accept any type.
        if (!value.isNumber())
            return false;
        CSketchView* view = JSUtility::GetSketchView(call.cx, call.obj);
        if (!view)
            return true;
        // Converted to 16.16, so 1.5 becomes 98304. The test below is written as a negated range
        // so that NaN, which fails every comparison, is turned away too; the upper bound keeps the
        // integer cast within range.
        const float zoom = static_cast<float>(value.toNumber()) * 65536.0f;
        // A zoom of no size, or one past the 16.16 word, changes nothing.
        if (!(zoom >= 1.0f && zoom < 2147483648.0f))
            return true;
        view->ZoomView(static_cast<SFIXED>(zoom), false);
        return true;
    }
    default:
        if (tinyid >= kAccName && tinyid <= kAutoLabel) {
            const int id = tinyid == kAccName ? 0 : tinyid == kAccName + 1 ? 1 : tinyid - kAccName + 2;
            // The accessibility setter is given a page as well: the current one or, when there is
            // none, the document's first.
            CDocumentPage* page = doc->GetCurrentPage() ? doc->GetCurrentPage() : doc->GetFirstPage();
            JSUtility::SetAccessibilityProperty(call.cx, doc->GetAccessibleInfo(), page, id, value);
            return true;
        }
        handled = false;
        return true;
    }
}

}  // namespace JSObjDocument
