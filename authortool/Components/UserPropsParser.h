// CUserPropsParser: the reader of component parameter XML, the parameter
// definition of a component (a class description whose members carry
// "Inspectable" elements) and the "properties" XML a list writes.
//
// It reacts to element starts in document order and keeps the context of
// the latest "property" or "method" element: "class" counts classes,
// "InspectableList" (in the first class only) names the variables to keep,
// "Inspectable" adds one parameter (a List when it has an enumeration,
// skipped for the environment "none", for a variable the list does not name
// or one the list already holds) and "Collection" adds a Collection
// parameter. Everything else is passed over.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Components/PlainXmlReader.h"
#include "Components/ValueInfo.h"
#include "Utility/XmlParsing.h"
#include "mivrel/String.h"

class CUserProps;

// The attributes of an element as either reader hands them over.
class ParameterAttributes
{
public:
    explicit ParameterAttributes(const xmlparser::Attributes& map) : m_map(&map) {}
    explicit ParameterAttributes(const std::vector<components::PlainXmlReader::Attribute>& list) : m_list(&list) {}

    bool Empty() const { return m_map ? m_map->empty() : m_list->empty(); }
    // The value of the attribute of exactly that name, else `def`.
    CString String(const char16_t* name, const CString& def) const;
    // As `into = String(name, into)`, the text moved out of the quick
    // reader's buffer rather than copied (read once per element).
    void Take(const char16_t* name, CString& into) const;
    // The value read as a decimal integer, else `def` (also when it is no
    // number), as xmlparser::GetIntAttribute reads it.
    int Int(const char16_t* name, int def) const;
    std::vector<std::u16string> Values() const;
    bool Has(const char16_t* name) const;
    // The quick reader's attribute of that name when it left the value as
    // written (a long one), else null.
    const components::PlainXmlReader::Attribute* Undecoded(const char16_t* name) const;

private:
    const components::PlainXmlReader::Attribute* Find(std::u16string_view name) const;

    const xmlparser::Attributes* m_map = nullptr;
    const std::vector<components::PlainXmlReader::Attribute>* m_list = nullptr;
};

class CUserPropsParser : public GenericXMLParseHandler, public components::PlainXmlReader::Handler
{
public:
    CUserPropsParser(CUserProps* props, bool escapedCommas);

    // From the general parser.
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attributes) override;
    // From the quick reader.
    void StartElement(std::u16string_view name,
                      const std::vector<components::PlainXmlReader::Attribute>& attributes) override;

private:
    void Start(std::u16string_view name, const ParameterAttributes& attributes);
    void StartInspectable(const ParameterAttributes& attributes);
    void StartCollection(const ParameterAttributes& attributes);
    // The default value an element gives, if any (a long one as written).
    void TakeDefault(const ParameterAttributes& attributes);
    // The default value as text, when it was taken as written.
    void DecodeDefault();
    // The default value read into `value` as a value of the type.
    void ReadDefault(ValueInfo& value, ValueInfo::ValueType type);
    // Whether the target list holds a parameter of the variable.
    bool HoldsVariable(const CString& variable) const;

    CUserProps* m_targetProps;
    bool m_escapedCommas;
    std::set<std::u16string> m_listedVariables;
    int m_classCount = 0;
    CString m_currentName;
    CString m_currentVariable;
    CString m_currentType;
    CString m_currentDefaultValue;
    // The bytes of a long default value as written, in the text the quick
    // reader reads (its value is then these bytes, not the text above).
    std::optional<std::string_view> m_currentDefaultRaw;
    CString m_currentEnumeration;
    CString m_currentCategory;
    int m_currentVerbose = 0;
    int m_currentListOffset = 0;
};

// Which reader Set uses: the quick one, and the general parser when the
// quick one cannot read the text; or the general parser alone.
enum class PropertiesReader { kQuickFirst, kGeneralOnly };

// Reads properties XML into `into` (which the caller gives empty) as
// CUserProps::Set does, without sorting; false, with the parser's message in
// `error` when given, for text that is not well-formed XML. `quickRead`,
// when given, tells whether the quick reader read the whole text.
bool ReadPropertiesXml(const std::string& utf8, bool escapedCommas, PropertiesReader reader, CUserProps& into,
                       CString* error, bool* quickRead = nullptr);
