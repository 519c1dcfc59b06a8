/*
 * Runs the class description through an event-driven XML parse in which a property or method start
 * tag only records the current member, and a later Inspectable start tag turns that record into an
 * item attribute on the ValueInfo, so the order of elements matters.
 */
#include "Components/CollectionItemDefinition.h"

#include "Components/ValueInfo.h"
#include "Utility/XmlParsing.h"

namespace {

// One parse of a class description: the member whose metadata follows.
class CollectionItemXMLHandler : public GenericXMLParseHandler
{
public:
    CollectionItemXMLHandler(ValueInfo& value, const CString& identifier) : m_value(value), m_identifier(identifier) {}

    void StartElement(const std::u16string& element, const xmlparser::Attributes& attrs) override
    {
        using xmlparser::GetStringAttribute;
        if (element == u"property") {
            m_name = GetStringAttribute(attrs, u"id", u"");
            m_type = GetStringAttribute(attrs, u"type", u"");
            m_default = GetStringAttribute(attrs, u"defaultValue", u"");
            m_enumeration.clear();
        } else if (element == u"method") {
            m_name = GetStringAttribute(attrs, u"id", u"");
            m_type = GetStringAttribute(attrs, u"returnType", u"");
            // A method has no default of its own, so the previous member's must not carry over.
            m_default.clear();
            m_enumeration.clear();
        } else if (element == u"Inspectable") {
            // Leaves before the remembered member is touched, so nothing is added for this tag.
            if (GetStringAttribute(attrs, u"environment", u"") == u"none")
                return;
            // Metadata overrides the declaration only when non-empty: a property of type Number
            // stays Number without a type here, and becomes String with type="String".
            if (const std::u16string type = GetStringAttribute(attrs, u"type", u""); !type.empty())
                m_type = type;
            if (const std::u16string value = GetStringAttribute(attrs, u"defaultValue", u""); !value.empty())
                m_default = value;
            m_enumeration = GetStringAttribute(attrs, u"enumeration", u"");
            ValueInfo::ValueType type = ValueInfo::GetValueType(CString(m_type));
            // An unrecognised type falls back to the default one, so the member is still added.
            if (type == ValueInfo::kValueTypeUnknown)
                type = ValueInfo::kValueTypeDefault;
            const CString name(m_name);
            m_value.AddCollectionItemAttribute(name, CString(m_default), type, CString(m_enumeration),
                                               name == m_identifier);
        }
    }
    void EndElement(const std::u16string&) override {}

private:
    ValueInfo& m_value;
    // Held by reference, so the caller's string must outlive the handler.
    const CString& m_identifier;
    std::u16string m_name, m_type, m_default, m_enumeration;
};

} // namespace

bool ParseCollectionItem(ValueInfo& value, const std::string& xml, const CString& identifier)
{
    // Empty text counts as success and never reaches the parser.
    if (xml.empty())
        return true;
    CollectionItemXMLHandler handler(value, identifier);
    return xmlparser::ParseXMLBuffer(xml.data(), xml.size(), handler);
}
