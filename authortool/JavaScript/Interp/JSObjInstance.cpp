// "Instance": the parent of the classes of placed library items (Bitmap,
// SymbolInstance, CompiledClipInstance, Video). It answers `elementType`,
// "instance" for every kind; `instanceType` and `libraryItem` are declared
// here so every instance class has them, and each child answers them with
// its own rows.
#include "JavaScript/Interp/JSObjInstance.h"

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"

namespace JSObjInstance {

namespace {

enum PropertyId { kElementType = 0, kInstanceType = 1, kLibraryItem = 2 };

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    if (!JSInterp::JSObjectToPicObj(call.obj) || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    if (tinyid != kElementType)
        return true;
    JSString* str = JSUtility::NewString(call.cx, CString(u"instance"));
    if (!str)
        return false;
    value.setString(str);
    return true;
}

bool SetProperty(ScriptCall& call, int, JS::HandleValue)
{
    if (!JSInterp::JSObjectToPicObj(call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    return true;
}

const JSFunctionExtraSpec s_noMethods[] = {{nullptr, nullptr, 0, "", ""}};

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"elementType", kElementType, kRO, "String"},
    {"instanceType", kInstanceType, kRO, "Object"},
    {"libraryItem", kLibraryItem, kRW, "Object"},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& Members()
{
    static const ScriptClassSpec spec{nullptr, s_props_extra, s_noMethods, GetProperty, SetProperty};
    return spec;
}

}  // namespace JSObjInstance
