/*
 * Stores a single value of any suitable type and moves it between callers, bounds and motion XML.
 * SetValue legalises, stores and then notifies the core, while GetValue legalises a copy and
 * leaves the stored value alone. XML reads and writes the stored value directly, so a save does
 * not bake in bounds. The class stays abstract until a derived type supplies
 * GetPropertyTypeString.
 */
#pragma once
// A property that holds one value for the whole motion. It keeps no keyframes and
// answers every keyframe question with the base's empty answers. The value is
// legalised when set and again when read, so a bound set later still shapes it.

#include "AnimationCore/src/properties/AnimationPropertyBase.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

#include <optional>

namespace AnimationCore::Properties {

// Value has to be default constructible and copyable, and the XML reader and writer need to accept
// it as an attribute value.
template <class Value>
class ConstantAnimationProperty : public AnimationPropertyBase {
public:
    using ValueType = Value;

    ConstantAnimationProperty() = default;
    ~ConstantAnimationProperty() override = default;

    bool GetValue(Value& out) const
    {
        out = m_value;
        LegalizeValue(out);
        return true;
    }
    bool SetValue(Value value)
    {
        if (m_readOnly)
            return false;
        // Runs on the by-value parameter before the store, so the caller's own object is not
        // altered.
        LegalizeValue(value);
        m_value = value;
        NotifyCoreOfChanges();
        return true;
    }
    void Reset(Value value)
    {
        // Unlike SetValue, this needs a core and stores the value as given; GetValue still
        // legalises it on the way out.
        if (!m_core || m_readOnly)
            return;
        m_value = value;
        NotifyCoreOfChanges();
    }
    bool GetValidMinValue(Value& out) const
    {
        if (!m_min)
            return false;
        out = *m_min;
        return true;
    }
    bool GetValidMaxValue(Value& out) const
    {
        if (!m_max)
            return false;
        out = *m_max;
        return true;
    }
    void SetValidMinValue(Value v) { m_min = v; }
    void SetValidMaxValue(Value v) { m_max = v; }

    // Does nothing by default, so m_min and m_max shape a value only in a derived type that
    // overrides this.
    virtual void LegalizeValue(Value&) const {}

    bool WriteXml(XML::CAnimCoreXmlWriter& writer, XML::DOMElement* parent) const override
    {
        if (!parent)
            return false;
        XML::DOMElement* element = writer.CreateElement(u"Property");
        if (!element)
            return false;
        writer.SetElementAttribute(element, u"id", m_id);
        writer.SetElementAttribute(element, u"visible", m_visible);
        writer.SetElementAttribute(element, u"readonly", m_readOnly);
        writer.SetElementAttribute(element, u"enabled", m_enabled);
        writer.SetElementAttribute(element, u"value", m_value);
        // The type name is written only for user properties, next to the flag that marks them.
        if (m_userProperty) {
            writer.SetElementAttribute(element, u"userProperty", true);
            UTF16String type;
            GetPropertyTypeString(type);
            writer.SetElementAttribute(element, u"type", type);
        }
        return writer.AppendChild(parent, element);
    }

    bool ReadXml(XML::CAnimCoreXmlNode& node, unsigned int) override
    {
        // The answer depends on the value alone. The flags are optional: a missing one keeps its
        // present setting, since flag is copied only after a successful read.
        const bool result = node.GetElementAttrValue(u"value", m_value);
        bool flag = false;
        if (node.GetElementAttrValue(u"visible", flag))
            m_visible = flag;
        if (node.GetElementAttrValue(u"readonly", flag))
            m_readOnly = flag;
        if (node.GetElementAttrValue(u"enabled", flag))
            m_enabled = flag;
        UTF16String text;
        // Only the helper's answer counts and the text is not examined, which fits WriteXml
        // writing the attribute only when the flag is set.
        if (node.GetElementAttrValueHelper(u"userProperty", text))
            m_userProperty = true;
        return result;
    }

    // The stored value before legalisation, as motion XML writes it.
    const Value& StoredValue() const { return m_value; }

protected:
    Value m_value{};
    // Empty means unbounded on that side.
    std::optional<Value> m_min;
    std::optional<Value> m_max;
};

} // namespace AnimationCore::Properties
