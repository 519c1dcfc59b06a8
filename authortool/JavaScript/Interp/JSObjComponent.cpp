// "ComponentInstance": `parameters` gives the instance's own parameter list
// as Parameter objects (not brought in line with the symbol's definition
// first); the instance is redrawn after the read. Assignments change
// nothing.
#include "JavaScript/Interp/JSObjComponent.h"

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjSwfSymbol.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/PicSymbol.h"

namespace JSObjComponent {

namespace {

// The value is the tinyid stored in the s_props_extra row below and compared in GetProperty, so
// the two must stay equal.
enum PropertyId { kParameters = 0 };

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicObj* model = JSInterp::JSObjectToPicObj(call.obj);
    if (!doc || !model) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    value.setUndefined();
    // An element that is not a sprite, or an id other than kParameters, reads as undefined without
    // an error.
    if (tinyid != kParameters || !model->IsPicSprite())
        return true;
    // The downcast holds only because IsPicSprite was tested just above.
    auto* sprite = static_cast<CPicSymbol*>(model);
    if (!jsinterp::ParametersArray(call.cx, call.obj, sprite->GetPropertyInstance().m_instanceProps, value))
        return false;
    // Reached only once the array was built, so a failed read leaves the drawing alone.
    sprite->Invalidate(CPicObj::kInvalidateSelf);
    return true;
}

bool SetProperty(ScriptCall& call, int, JS::HandleValue)
{
    if (!JSInterp::JSObjectToPicObj(call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // The value is dropped and the call succeeds, so assigning raises no error while the object
    // still stands for an element.
    return true;
}

const JSFunctionExtraSpec s_noMethods[] = {{nullptr, nullptr, 0, "", ""}};

}  // namespace

// propsNum is 2 because the closing null row counts too.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"parameters", kParameters, jsreflection::kEnumerate | jsreflection::kReadOnly, "Array"},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& Members()
{
    static const ScriptClassSpec spec{nullptr, s_props_extra, s_noMethods, GetProperty, SetProperty};
    return spec;
}

}  // namespace JSObjComponent
