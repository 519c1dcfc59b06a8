#include "Components/UserPropsParser.h"

#include <string>
#include <string_view>

#include "Components/CommaText_p.h"
#include "Components/UserProps.h"

namespace {

// Whether the text may hold a bare line break or tab inside an attribute
// value, as lists written before line breaks went out as references do. A
// bare tab or carriage return is never written otherwise, and every line
// feed written between elements follows a ">", which inside a value is
// always escaped.
bool MayHoldBareLineBreaks(const std::string& text)
{
    if (text.find('\t') != std::string::npos || text.find('\r') != std::string::npos)
        return true;
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
        if (i == 0 || text[i - 1] != '>')
            return true;
    }
    return false;
}

// The text with each line break and tab inside an attribute value written
// as a character reference, so that the parser keeps it rather than hand
// it back as a blank. Comments, character data sections and processing
// instructions are copied as they stand.
std::string KeepLineBreaksInAttributes(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 64);
    size_t i = 0;
    auto copyThrough = [&](const char* end) {
        const size_t at = text.find(end, i);
        const size_t stop = at == std::string::npos ? text.size() : at + std::char_traits<char>::length(end);
        out.append(text, i, stop - i);
        i = stop;
    };
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        if (open == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, open - i);
        i = open;
        const std::string_view rest = std::string_view(text).substr(i);
        if (rest.starts_with("<!--")) {
            copyThrough("-->");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            copyThrough("]]>");
            continue;
        }
        if (rest.starts_with("<?")) {
            copyThrough("?>");
            continue;
        }
        // A tag: copied up to its ">", its quoted values with their line
        // breaks as references.
        char quote = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) {
                    quote = 0;
                } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                    // Read as one line feed, as the parser would.
                    continue;
                } else if (c == '\n' || c == '\r' || c == '\t') {
                    out += c == '\n' ? "&#10;" : c == '\r' ? "&#13;" : "&#9;";
                    continue;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                out += c;
                ++i;
                break;
            }
            out += c;
        }
    }
    return out;
}

} // namespace

// ----- ParameterAttributes

const components::PlainXmlReader::Attribute* ParameterAttributes::Find(std::u16string_view name) const
{
    for (const components::PlainXmlReader::Attribute& attribute : *m_list) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

CString ParameterAttributes::String(const char16_t* name, const CString& def) const
{
    if (m_map)
        return CString(xmlparser::GetStringAttribute(*m_map, name, def.Str()));
    const components::PlainXmlReader::Attribute* attribute = Find(name);
    if (!attribute)
        return def;
    return attribute->decoded ? CString(attribute->value) : CString(components::PlainXmlReader::Value(*attribute));
}

bool ParameterAttributes::Has(const char16_t* name) const
{
    return m_map ? m_map->find(name) != m_map->end() : Find(name) != nullptr;
}

const components::PlainXmlReader::Attribute* ParameterAttributes::Undecoded(const char16_t* name) const
{
    const components::PlainXmlReader::Attribute* attribute = m_map ? nullptr : Find(name);
    return attribute && !attribute->decoded ? attribute : nullptr;
}

void ParameterAttributes::Take(const char16_t* name, CString& into) const
{
    const components::PlainXmlReader::Attribute* attribute = m_map ? nullptr : Find(name);
    if (attribute && attribute->decoded && attribute->text && attribute->text->size() == attribute->value.size()) {
        into = CString(std::move(*attribute->text));
        attribute->text->clear();
        return;
    }
    into = String(name, into);
}

int ParameterAttributes::Int(const char16_t* name, int def) const
{
    if (m_map)
        return xmlparser::GetIntAttribute(*m_map, name, def);
    const components::PlainXmlReader::Attribute* attribute = Find(name);
    if (!attribute)
        return def;
    // Read by the general reader's own rule.
    const xmlparser::Attributes one{{name, components::PlainXmlReader::Value(*attribute)}};
    return xmlparser::GetIntAttribute(one, name, def);
}

std::vector<std::u16string> ParameterAttributes::Values() const
{
    std::vector<std::u16string> values;
    if (m_map) {
        for (const auto& [key, value] : *m_map)
            values.push_back(value);
    } else {
        for (const components::PlainXmlReader::Attribute& attribute : *m_list)
            values.push_back(components::PlainXmlReader::Value(attribute));
    }
    return values;
}

// ----- CUserPropsParser

CUserPropsParser::CUserPropsParser(CUserProps* props, bool escapedCommas)
    : m_targetProps(props), m_escapedCommas(escapedCommas)
{
}

void CUserPropsParser::StartElement(const std::u16string& name, const xmlparser::Attributes& attributes)
{
    Start(name, ParameterAttributes(attributes));
}

void CUserPropsParser::StartElement(std::u16string_view name,
                                    const std::vector<components::PlainXmlReader::Attribute>& attributes)
{
    Start(name, ParameterAttributes(attributes));
}

void CUserPropsParser::Start(std::u16string_view name, const ParameterAttributes& attributes)
{
    if (name == std::u16string_view(u"class")) {
        ++m_classCount;
    } else if (name == std::u16string_view(u"InspectableList")) {
        if (m_classCount == 1) {
            m_listedVariables.clear();
            for (std::u16string& value : attributes.Values())
                m_listedVariables.insert(std::move(value));
        }
    } else if (name == std::u16string_view(u"property")) {
        m_currentName = m_currentVariable = attributes.String(u"id", CString());
        m_currentType = attributes.String(u"type", CString());
        m_currentDefaultValue.Empty();
        m_currentDefaultRaw.reset();
        TakeDefault(attributes);
        m_currentEnumeration.Empty();
        m_currentCategory.Empty();
        m_currentVerbose = 0;
        m_currentListOffset = 0;
    } else if (name == std::u16string_view(u"method")) {
        m_currentName = m_currentVariable = attributes.String(u"id", CString());
        m_currentType = attributes.String(u"returnType", CString());
        m_currentDefaultValue.Empty();
        m_currentDefaultRaw.reset();
        m_currentEnumeration.Empty();
        m_currentCategory.Empty();
        m_currentVerbose = 0;
        m_currentListOffset = 0;
    } else if (name == std::u16string_view(u"Inspectable")) {
        StartInspectable(attributes);
    } else if (name == std::u16string_view(u"Collection")) {
        StartCollection(attributes);
    }
}

bool CUserPropsParser::HoldsVariable(const CString& variable) const
{
    for (const NameValueInfo& parameter : m_targetProps->m_params) {
        if (parameter.m_variable == variable)
            return true;
    }
    return false;
}

void CUserPropsParser::StartInspectable(const ParameterAttributes& attributes)
{
    if (attributes.String(u"environment", CString()) == CString(u"none"))
        return;
    m_currentName = attributes.String(u"name", m_currentName);
    m_currentVariable = attributes.String(u"variable", m_currentVariable);
    m_currentType = attributes.String(u"type", m_currentType);
    TakeDefault(attributes);
    m_currentEnumeration = attributes.String(u"enumeration", m_currentEnumeration);
    m_currentVerbose = attributes.Int(u"verbose", 0);
    m_currentCategory = attributes.String(u"category", m_currentCategory);
    m_currentListOffset = attributes.Int(u"listOffset", 0);

    ValueInfo::ValueType type = ValueInfo::GetValueType(m_currentType);
    if (type == ValueInfo::kValueTypeUnknown)
        type = ValueInfo::kValueTypeDefault;
    if (!m_currentEnumeration.IsEmpty()) {
        DecodeDefault();
        type = ValueInfo::kValueTypeList;
        // The choice equal to the default selects; empty choices count.
        const std::vector<CString> choices = SplitAtCommas(m_currentEnumeration, true);
        for (size_t index = 0; index < choices.size(); ++index) {
            if (!choices[index].IsEmpty() && choices[index] == m_currentDefaultValue) {
                m_currentDefaultValue = m_currentEnumeration;
                m_currentListOffset = static_cast<int>(index);
                break;
            }
        }
    }
    if (!m_listedVariables.empty() && !m_listedVariables.contains(m_currentVariable.Str()))
        return;
    if (HoldsVariable(m_currentVariable))
        return;
    NameValueInfo parameter;
    parameter.m_name = m_currentName;
    parameter.m_variable = m_currentVariable;
    parameter.m_category = m_currentCategory;
    parameter.m_verbose = m_currentVerbose;
    ReadDefault(parameter.m_value, type);
    // The identifier a stored list wrote is this element's own (never
    // carried to the next); without one, or with a damaged one, the
    // parameter keeps its new identifier.
    if (const CString id = attributes.String(u"uuid", CString()); !id.IsEmpty())
        parameter.m_uuid.FromText(id);
    // Appended as Push would, without copying what was just read.
    m_targetProps->m_params.Push(std::move(parameter));
}

void CUserPropsParser::StartCollection(const ParameterAttributes& attributes)
{
    NameValueInfo parameter;
    parameter.Clear();
    if (!attributes.Empty()) {
        parameter.m_value.m_collectionClass = attributes.String(u"collectionClass", CString());
        parameter.m_value.m_collectionItem = attributes.String(u"collectionItem", CString());
        parameter.m_value.m_identifier = attributes.String(u"identifier", CString());
        m_currentName = attributes.String(u"name", m_currentName);
        m_currentVariable = attributes.String(u"variable", m_currentVariable);
    }
    if (HoldsVariable(m_currentVariable))
        return;
    parameter.m_name = m_currentName;
    parameter.m_variable = m_currentVariable;
    parameter.m_category = m_currentCategory;
    parameter.m_verbose = m_currentVerbose;
    ReadDefault(parameter.m_value, ValueInfo::kValueTypeCollection);
    m_targetProps->m_params.Push(std::move(parameter));
}

void CUserPropsParser::TakeDefault(const ParameterAttributes& attributes)
{
    if (const components::PlainXmlReader::Attribute* raw = attributes.Undecoded(u"defaultValue")) {
        m_currentDefaultValue.Empty();
        m_currentDefaultRaw = raw->raw;
        return;
    }
    // A default the element does not give stays as it was.
    if (attributes.Has(u"defaultValue")) {
        attributes.Take(u"defaultValue", m_currentDefaultValue);
        m_currentDefaultRaw.reset();
    }
}

void CUserPropsParser::DecodeDefault()
{
    if (!m_currentDefaultRaw)
        return;
    components::PlainXmlReader::Attribute attribute;
    attribute.raw = *m_currentDefaultRaw;
    attribute.decoded = false;
    m_currentDefaultValue = CString(components::PlainXmlReader::Value(attribute));
    m_currentDefaultRaw.reset();
}

void CUserPropsParser::ReadDefault(ValueInfo& value, ValueInfo::ValueType type)
{
    // A long Collection text is read from its bytes in one pass.
    if (type == ValueInfo::kValueTypeCollection && m_currentDefaultRaw) {
        value.FromXMLCollection(*m_currentDefaultRaw, m_currentListOffset, m_escapedCommas);
        return;
    }
    DecodeDefault();
    value.FromXMLString(m_currentDefaultValue, type, m_currentListOffset, m_escapedCommas);
}

bool ReadPropertiesXml(const std::string& utf8, bool escapedCommas, PropertiesReader reader, CUserProps& into,
                       CString* error, bool* quickRead)
{
    if (quickRead)
        *quickRead = false;
    // Read as it stands by the quick reader when no attribute value holds a
    // bare line break or tab (the text below would then be the same).
    if (reader == PropertiesReader::kQuickFirst) {
        CUserPropsParser parser(&into, escapedCommas);
        components::PlainXmlReader quick;
        quick.RefuseBareLineBreaks(true);
        if (quick.Read(u"properties", utf8, parser)) {
            if (quickRead)
                *quickRead = true;
            return true;
        }
        into.m_params.Clear();
    }
    // Lists written before line breaks went out as references hold them
    // bare: kept as written, not as blanks.
    std::string kept;
    const bool rewrite = MayHoldBareLineBreaks(utf8);
    if (rewrite)
        kept = KeepLineBreaksInAttributes(utf8);
    const std::string& text = rewrite ? kept : utf8;
    if (reader == PropertiesReader::kQuickFirst) {
        CUserPropsParser parser(&into, escapedCommas);
        components::PlainXmlReader quick;
        if (quick.Read(u"properties", text, parser)) {
            if (quickRead)
                *quickRead = true;
            return true;
        }
        // Read again from the start by the general parser.
        into.m_params.Clear();
    }
    CUserPropsParser parser(&into, escapedCommas);
    const std::string wrapped = "<properties>" + text + "</properties>";
    std::u16string message;
    if (!xmlparser::ParseXMLBuffer(wrapped.data(), wrapped.size(), parser, &message)) {
        if (error)
            *error = CString(message);
        return false;
    }
    return true;
}

bool CUserProps::Set(const std::string& utf8, bool escapedCommas, bool sort, CString* error)
{
    if (utf8.empty())
        return true;
    // Read into a list of its own: text that fails to parse leaves this list
    // as it was.
    CUserProps read;
    read.m_params.Clear();
    if (!ReadPropertiesXml(utf8, escapedCommas, PropertiesReader::kQuickFirst, read, error))
        return false;
    if (sort && read.m_params.m_count > 1)
        read.m_params.Sort(0, read.m_params.m_count - 1);
    m_params = std::move(read.m_params);
    m_listFlag = 0;
    ++m_changeVersion;
    return true;
}
