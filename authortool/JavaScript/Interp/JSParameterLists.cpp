// Component parameters as script objects. Parameter objects are not kept:
// every request makes a new one. What they share is the parameter's link, so
// all objects made for one parameter (or one element of an array parameter)
// reach the same value. The link and the objects share a small target
// record; when the parameter goes, its link empties the target and every
// object made for it is dead, however long scripts keep it.
#include <js/GlobalObject.h>
#include <js/Object.h>

#include "Components/UserProps.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjScreenParameter.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "mivrel/Collections.h"

namespace {

// What the objects of one link reach; counted by the link and its objects.
struct ParameterTarget {
    NameValueInfo* parameter = nullptr;
    ValueInfo_ArrayElement* element = nullptr;
    int uses = 1;
};

void Release(ParameterTarget* target)
{
    if (--target->uses == 0)
        delete target;
}

// A parameter's or an element's link: exactly one of the two is set.
class ScriptParameterLink final : public ParameterScriptRecord {
public:
    ScriptParameterLink(NameValueInfo* parameter, ValueInfo_ArrayElement* element)
        : m_target(new ParameterTarget{parameter, element})
    {
    }
    ~ScriptParameterLink() override
    {
        m_target->parameter = nullptr;
        m_target->element = nullptr;
        Release(m_target);
    }
    ScriptParameterLink(const ScriptParameterLink&) = delete;
    ScriptParameterLink& operator=(const ScriptParameterLink&) = delete;
    ParameterTarget* Target() const { return m_target; }

private:
    ParameterTarget* m_target;
};

// The link kept in `slot`, made on first need.
ScriptParameterLink& LinkIn(std::unique_ptr<ParameterScriptRecord>& slot, NameValueInfo* parameter,
                            ValueInfo_ArrayElement* element)
{
    auto* link = dynamic_cast<ScriptParameterLink*>(slot.get());
    if (!link) {
        link = new ScriptParameterLink(parameter, element);
        slot.reset(link);
    }
    return *link;
}

// A new "Parameter" object for the parameter or the element, in the window
// of `parent`; null when the engine cannot make it.
JSObject* MakeParameterObject(JSContext* cx, JS::HandleObject parent, NameValueInfo* parameter,
                              ValueInfo_ArrayElement* element)
{
    if (!parent)
        return nullptr;
    // A host object names its window; any other object belongs to the
    // window that is its global.
    JS::RootedObject window(cx, JS::GetNonCCWObjectGlobal(parent));
    if (scriptclasses::IsHostClass(JS::GetClass(parent))) {
        const JS::Value& slot = JS::GetReservedSlot(parent, jsinterp::kWindowSlot);
        if (slot.isObject())
            window = &slot.toObject();
    }
    ScriptParameterLink& link = element ? LinkIn(element->m_scriptData, nullptr, element)
                                        : LinkIn(parameter->m_scriptData, parameter, nullptr);
    JSObject* obj = JSObjScreenParameter::CreateInstance(cx, window, link.Target());
    if (obj)
        ++link.Target()->uses;
    return obj;
}

const ParameterTarget* TargetOf(JSObject* obj)
{
    if (!obj || JS::GetClass(obj) != JSObjScreenParameter::Class())
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(obj, jsinterp::kPrivateSlot);
    return slot.isUndefined() ? nullptr : static_cast<const ParameterTarget*>(slot.toPrivate());
}

}  // namespace

namespace jsinterp {

void FinalizeParameter(JS::GCContext*, JSObject* obj)
{
    const JS::Value& slot = JS::GetReservedSlot(obj, kPrivateSlot);
    if (!slot.isUndefined())
        Release(static_cast<ParameterTarget*>(slot.toPrivate()));
}

}  // namespace jsinterp

NameValueInfo* JSInterp::JSObjectToNameValueInfo(JSObject* obj)
{
    const ParameterTarget* target = TargetOf(obj);
    return target ? target->parameter : nullptr;
}

ValueInfo_ArrayElement* JSInterp::JSObjectToValueInfo_ArrayElement(JSObject* obj)
{
    const ParameterTarget* target = TargetOf(obj);
    return target ? target->element : nullptr;
}

bool JSInterp::BuildCUserPropsItemsList(CUserProps& props, JSContext* cx, JS::HandleObject parent, CStringArray& names,
                                        JS::MutableHandleValueVector values)
{
    const int count = props.GetCount();
    names.SetSize(count);
    if (!values.resize(count))
        return false;
    bool all = true;
    for (int i = 0; i < count; ++i) {
        NameValueInfo& parameter = props[i];
        names[i] = parameter.m_name;
        parameter.m_owner = &props;
        JSObject* obj = MakeParameterObject(cx, parent, &parameter, nullptr);
        values[i].set(obj ? JS::ObjectValue(*obj) : JS::UndefinedValue());
        all = all && obj;
    }
    return all;
}

bool JSInterp::BuildValueInfo_ArrayElementList(NameValueInfo* parameter, JSContext* cx, JS::HandleObject parent,
                                               CStringArray& names, JS::MutableHandleValueVector values)
{
    if (!parameter)
        return false;
    const int count = parameter->m_value.GetCount();
    names.SetSize(count);
    if (!values.resize(count))
        return false;
    bool all = true;
    for (int i = 0; i < count; ++i) {
        names[i] = parameter->m_value.GetName(i);
        JSObject* obj = MakeParameterObject(cx, parent, nullptr, parameter->GetValueInfo_ArrayElement(i));
        values[i].set(obj ? JS::ObjectValue(*obj) : JS::UndefinedValue());
        all = all && obj;
    }
    return all;
}
