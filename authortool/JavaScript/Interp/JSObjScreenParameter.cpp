#include "JavaScript/Interp/JSObjScreenParameter.h"

#include <js/Array.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "Components/UserProps.h"
#include "Components/manager/CollectionDefinition.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "mivrel/Collections.h"

namespace JSObjScreenParameter {

namespace {

enum PropertyId { kName = 0, kValue = 1, kValueType = 2, kListIndex = 3, kCategory = 4, kVerbose = 5 };

const JSClassOps s_ops = {.finalize = jsinterp::FinalizeParameter};
const JSClass s_class = {"Parameter", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &s_ops};

// What an object stands for: a whole parameter, or an element of one that
// still holds a value at the element's position.
struct Target {
    NameValueInfo* parameter = nullptr;
    NameValueInfo* owner = nullptr;  // of an element
    int index = -1;                  // of an element
    bool Alive() const { return parameter || owner; }
};

Target TargetOf(JSObject* obj)
{
    Target t;
    if (NameValueInfo* parameter = JSInterp::JSObjectToNameValueInfo(obj)) {
        t.parameter = parameter;
    } else if (ValueInfo_ArrayElement* element = JSInterp::JSObjectToValueInfo_ArrayElement(obj)) {
        // An element past the owner's current elements stands for nothing.
        if (element->m_owner && element->m_index >= 0 && element->m_index < element->m_owner->m_value.GetCount()) {
            t.owner = element->m_owner;
            t.index = element->m_index;
        }
    }
    return t;
}

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

void Changed(NameValueInfo* parameter)
{
    if (parameter && parameter->m_owner)
        parameter->m_owner->UpdateChangeVersion();
}

// A Collection: one plain object per item, a string property per attribute.
bool CollectionValue(JSContext* cx, const ValueInfo& v, JS::MutableHandleValue value)
{
    JS::RootedValueVector items(cx);
    for (int i = 0; i < v.GetCollectionItemCount(); ++i) {
        JS::RootedObject item(cx, JS_NewPlainObject(cx));
        if (!item)
            return false;
        for (int a = 0; a < v.GetCollectionItemAttributeCount(); ++a)
            if (!JSUtility::JSSetStringProperty(cx, item, v.GetCollectionItemAttributeName(a),
                                                v.GetCollectionItemValue(i, a)))
                return false;
        if (!items.append(JS::ObjectValue(*item)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(cx, items);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

// The other multi-valued types: an element object per element, each also
// under its element's name.
bool ElementsValue(JSContext* cx, JS::HandleObject self, NameValueInfo* parameter, JS::MutableHandleValue value)
{
    CStringArray names;
    JS::RootedValueVector objects(cx);
    if (!JSInterp::BuildValueInfo_ArrayElementList(parameter, cx, self, names, &objects))
        return false;
    JS::RootedObject array(cx, JS::NewArrayObject(cx, objects));
    if (!array)
        return false;
    for (size_t i = 0; i < objects.length() && static_cast<int>(i) < names.GetSize(); ++i) {
        const std::u16string& name = names[static_cast<int>(i)].Str();
        if (!JS_DefineUCProperty(cx, array, name.data(), name.size(), objects[i], JSPROP_ENUMERATE))
            return false;
    }
    value.setObject(*array);
    return true;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    const Target t = TargetOf(call.obj);
    if (!t.Alive()) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    JSContext* cx = call.cx;
    value.setUndefined();
    switch (tinyid) {
    case kName: return SetString(cx, t.parameter ? t.parameter->m_variable : t.owner->m_value.GetName(t.index), value);
    case kValue: {
        if (!t.parameter)
            return SetString(cx, t.owner->m_value.GetValue(t.index), value);
        const ValueInfo& v = t.parameter->m_value;
        if (v.m_valueType == ValueInfo::kValueTypeCollection)
            return CollectionValue(cx, v, value);
        if (v.IsMultipleValue())
            return ElementsValue(cx, call.obj, t.parameter, value);
        return SetString(cx, v.GetValue(), value);
    }
    case kValueType:
        return SetString(cx,
                         ValueInfo::GetTypeName(t.parameter ? t.parameter->m_value.m_valueType
                                                            : t.owner->m_value.GetType(t.index)),
                         value);
    case kListIndex:
        if (!t.parameter)
            return false;
        value.setInt32(t.parameter->m_value.m_listIndex);
        return true;
    case kCategory:
        JSUtility::NotifyDeprecated(cx, CString(u"category"));
        return SetString(cx, CString(), value);
    case kVerbose:
        JSUtility::NotifyDeprecated(cx, CString(u"verbose"));
        value.setInt32(0);
        return true;
    default: return true;
    }
}

// A Collection rebuilt from an array of objects: items "0", "1", ... until
// one is missing or no object.
bool SetCollection(JSContext* cx, NameValueInfo* parameter, JS::HandleValue value)
{
    ValueInfo& v = parameter->m_value;
    v.SetType(ValueInfo::kValueTypeCollection);
    // The item attributes come from the item class when the value has none.
    FetchCollectionDefinition(v);
    if (value.isObject()) {
        JS::RootedObject source(cx, &value.toObject());
        for (uint32_t k = 0;; ++k) {
            JS::RootedValue entry(cx);
            if (!JS_GetElement(cx, source, k, &entry)) {
                JS_ClearPendingException(cx);
                break;
            }
            if (!entry.isObject())
                break;
            JS::RootedObject item(cx, &entry.toObject());
            v.AddCollectionItem();
            const int row = v.GetCollectionItemCount() - 1;
            for (int a = 0; a < v.GetCollectionItemAttributeCount(); ++a) {
                CString text;
                if (!JSUtility::JSGetStringProperty(cx, item, v.GetCollectionItemAttributeName(a), text))
                    return false;
                v.SetCollectionItemValue(row, a, text);
            }
        }
    }
    Changed(parameter);
    return true;
}

bool SetElementValue(JSContext* cx, const Target& t, JS::HandleValue value)
{
    CString text;
    if (!JSUtility::JSValToCString(cx, value, text))
        return false;
    ValueInfo& v = t.owner->m_value;
    switch (v.m_valueType) {
    case ValueInfo::kValueTypeArray:
    case ValueInfo::kValueTypeList: v.SetValue(t.index, text, v.GetType(t.index)); break;
    case ValueInfo::kValueTypeObject: v.SetValue(t.index, v.GetName(t.index), text, v.GetType(t.index)); break;
    default: return true;
    }
    Changed(t.owner);
    return true;
}

bool SetParameterValue(JSContext* cx, NameValueInfo* parameter, JS::HandleValue value)
{
    ValueInfo& v = parameter->m_value;
    if (v.m_valueType == ValueInfo::kValueTypeCollection)
        return SetCollection(cx, parameter, value);
    CString text;
    if (!JSUtility::JSValToCString(cx, value, text))
        return false;
    if (v.m_valueType == ValueInfo::kValueTypeVideoCuePoints) {
        v.Clear();
        v.FromXMLString(text, ValueInfo::kValueTypeVideoCuePoints, 0, false);
    } else {
        v.SetValue(text);
        if (v.m_valueType == ValueInfo::kValueTypeVideoSkin)
            v.SetVideoSkinLivePreviewPath(text.IsEmpty() ? CString() : ValueInfo::FindVideoSkinLivePreviewPath(text));
    }
    Changed(parameter);
    return true;
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    const Target t = TargetOf(call.obj);
    if (!t.Alive()) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    switch (tinyid) {
    case kValue: return t.parameter ? SetParameterValue(call.cx, t.parameter, value) : SetElementValue(call.cx, t, value);
    case kListIndex: {
        if (!t.parameter || t.parameter->m_value.m_valueType != ValueInfo::kValueTypeList || !value.isNumber())
            return false;
        // Selections outside the list are refused.
        const double d = value.toNumber();
        const int count = t.parameter->m_value.GetCount();
        if (!(d >= 0 && d < count) || d != static_cast<int>(d)) {
            JSUtility::ReportInvalidArgument(call.cx, u"listIndex", 1);
            return false;
        }
        t.parameter->m_value.m_listIndex = static_cast<int>(d);
        Changed(t.parameter);
        return true;
    }
    case kCategory: JSUtility::NotifyDeprecated(call.cx, CString(u"category")); return true;
    case kVerbose: JSUtility::NotifyDeprecated(call.cx, CString(u"verbose")); return true;
    default: return true;
    }
}

// The whole parameter behind a method call of an Array or Object
// parameter; null (reported for the wrong type) otherwise.
NameValueInfo* ListParameter(ScriptCall& call, const char16_t* method)
{
    const Target t = TargetOf(call.obj);
    if (!t.Alive()) {
        JSUtility::ReportInvalidObject(call.cx);
        return nullptr;
    }
    if (!t.parameter)
        return nullptr;
    const int type = t.parameter->m_value.m_valueType;
    if (type != ValueInfo::kValueTypeArray && type != ValueInfo::kValueTypeObject) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_PARAM_PROP_REQ_LIST_TYPE=The method @0 can only "
                                                             "be called on a parameter with valueType of Array or Object.",
                                                             CString(method)));
        return nullptr;
    }
    return t.parameter;
}

// A value of the same type and selection: the elements of `from`, the one
// at `skip` left out, `insert` put before position `at` (at the end when
// `at` is never met).
void CopyElement(ValueInfo& to, bool named, const CString& name, const CString& value, ValueInfo::ValueType type)
{
    if (named)
        to.AddValue(name, value, type);
    else
        to.AddValue(value, type);
}

bool insertArrayItem(ScriptCall& call)
{
    int index = 0;
    CString name, text, typeName;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d%S%S%*S", index, name, text, JSUtility::opt(typeName)))
        return false;
    NameValueInfo* parameter = ListParameter(call, u"insertItem");
    if (!parameter)
        return false;
    const ValueInfo::ValueType type = ValueInfo::GetValueType(typeName);
    const ValueInfo& old = parameter->m_value;
    const bool named = old.m_valueType == ValueInfo::kValueTypeObject;
    ValueInfo made;
    made.SetType(old.m_valueType);
    made.m_listIndex = old.m_listIndex;
    bool inserted = false;
    for (int i = 0; i < old.GetCount(); ++i) {
        if (i == index) {
            CopyElement(made, named, name, text, type);
            inserted = true;
        }
        CopyElement(made, named, old.GetName(i), old.GetValue(i), old.GetType(i));
    }
    if (!inserted)
        CopyElement(made, named, name, text, type);
    made.m_listIndex = old.m_listIndex;
    parameter->m_value = std::move(made);
    Changed(parameter);
    call.args.rval().setUndefined();
    return true;
}

bool removeArrayItem(ScriptCall& call)
{
    int index = 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%d", index))
        return false;
    NameValueInfo* parameter = ListParameter(call, u"removeItem");
    if (!parameter)
        return false;
    const ValueInfo& old = parameter->m_value;
    if (index < 0 || index >= old.GetCount()) {
        JSUtility::ReportInvalidArgument(call.cx, u"removeItem", 1);
        return false;
    }
    const bool named = old.m_valueType == ValueInfo::kValueTypeObject;
    ValueInfo made;
    made.SetType(old.m_valueType);
    for (int i = 0; i < old.GetCount(); ++i)
        if (i != index)
            CopyElement(made, named, old.GetName(i), old.GetValue(i), old.GetType(i));
    made.m_listIndex = old.m_listIndex;
    parameter->m_value = std::move(made);
    Changed(parameter);
    call.args.rval().setUndefined();
    return true;
}

const ScriptClassSpec& Spec();

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"name", kName, kRO, "String"},
    {"value", kValue, kRW, "String"},
    {"valueType", kValueType, kRO, "String"},
    {"listIndex", kListIndex, kRW, "int"},
    {"category", kCategory, kRW, "String"},
    {"verbose", kVerbose, kRW, "int"},
    {nullptr, 0, 0, ""},
};

const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"insertItem", insertArrayItem, 4, "void", "index:int name:String value:String type:String:"},
    {"removeItem", removeArrayItem, 1, "void", "index:int"},
    {nullptr, nullptr, 0, "", ""},
};

namespace {
const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty};
    return spec;
}
}  // namespace

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, void* target)
{
    return jsbinding::NewInstance(cx, window, "Parameter", &s_class, target);
}

}  // namespace JSObjScreenParameter
