// "ASElement": `elementType` reads the model object's type name
// ("veldsparText" for the rich text container); without a model object of
// the script-backed kind or a document the read fails with no message.
// Assignments change nothing.
#include "JavaScript/Interp/JSObjASObj.h"

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/PicASObj.h"

namespace JSObjASObj {

namespace {

enum PropertyId { kElementType = 0 };

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    value.setUndefined();
    CPicObj* model = JSInterp::JSObjectToPicObj(call.obj);
    if (!model || !model->IsPicASObj() || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj))
        return false;
    if (tinyid != kElementType)
        return true;
    const CString* typeName = static_cast<CPicASObj*>(model)->GetTypeName();
    JSString* str = JSUtility::NewString(call.cx, typeName ? *typeName : CString());
    if (!str)
        return false;
    value.setString(str);
    return true;
}

bool SetProperty(ScriptCall&, int, JS::HandleValue)
{
    return true;
}

const JSFunctionExtraSpec s_noMethods[] = {{nullptr, nullptr, 0, "", ""}};

}  // namespace

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"elementType", kElementType, jsreflection::kEnumerate | jsreflection::kReadOnly, "String"},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& Members()
{
    static const ScriptClassSpec spec{nullptr, s_props_extra, s_noMethods, GetProperty, SetProperty};
    return spec;
}

}  // namespace JSObjASObj
