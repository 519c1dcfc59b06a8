#include "Components/UserPropsParser.h"

#include <string>
#include <string_view>

#include "Components/CommaText_p.h"
#include "Components/UserProps.h"

namespace {

CString Attribute(const xmlparser::Attributes& attributes, const char16_t* name, const CString& def)
{
    return CString(xmlparser::GetStringAttribute(attributes, name, def.Str()));
}

// Whether the text may hold a bare line break or tab inside an attribute
// value, as lists written before line breaks went out as references do. A
// bare tab or carriage return is never written otherwise, and every line
// feed written between elements follows a ">", which inside a value is
// always escaped.
bool MayHoldBareLineBreaks(const std::string& text)
{
    if (text.find_first_of("\t\r") != std::string::npos)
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

CUserPropsParser::CUserPropsParser(CUserProps* props, bool escapedCommas)
    : m_targetProps(props), m_escapedCommas(escapedCommas)
{
}

void CUserPropsParser::StartElement(const std::u16string& name, const xmlparser::Attributes& attributes)
{
    if (name == u"class") {
        ++m_classCount;
    } else if (name == u"InspectableList") {
        if (m_classCount == 1) {
            m_listedVariables.clear();
            for (const auto& [key, value] : attributes)
                m_listedVariables.insert(value);
        }
    } else if (name == u"property") {
        m_currentName = m_currentVariable = Attribute(attributes, u"id", CString());
        m_currentType = Attribute(attributes, u"type", CString());
        m_currentDefaultValue = Attribute(attributes, u"defaultValue", CString());
        m_currentEnumeration.Empty();
        m_currentCategory.Empty();
        m_currentVerbose = 0;
        m_currentListOffset = 0;
    } else if (name == u"method") {
        m_currentName = m_currentVariable = Attribute(attributes, u"id", CString());
        m_currentType = Attribute(attributes, u"returnType", CString());
        m_currentDefaultValue.Empty();
        m_currentEnumeration.Empty();
        m_currentCategory.Empty();
        m_currentVerbose = 0;
        m_currentListOffset = 0;
    } else if (name == u"Inspectable") {
        StartInspectable(attributes);
    } else if (name == u"Collection") {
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

void CUserPropsParser::StartInspectable(const xmlparser::Attributes& attributes)
{
    if (xmlparser::GetStringAttribute(attributes, u"environment", u"") == u"none")
        return;
    m_currentName = Attribute(attributes, u"name", m_currentName);
    m_currentVariable = Attribute(attributes, u"variable", m_currentVariable);
    m_currentType = Attribute(attributes, u"type", m_currentType);
    m_currentDefaultValue = Attribute(attributes, u"defaultValue", m_currentDefaultValue);
    m_currentEnumeration = Attribute(attributes, u"enumeration", m_currentEnumeration);
    m_currentVerbose = xmlparser::GetIntAttribute(attributes, u"verbose", 0);
    m_currentCategory = Attribute(attributes, u"category", m_currentCategory);
    m_currentListOffset = xmlparser::GetIntAttribute(attributes, u"listOffset", 0);

    ValueInfo::ValueType type = ValueInfo::GetValueType(m_currentType);
    if (type == ValueInfo::kValueTypeUnknown)
        type = ValueInfo::kValueTypeDefault;
    if (!m_currentEnumeration.IsEmpty()) {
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
    parameter.m_value.FromXMLString(m_currentDefaultValue, type, m_currentListOffset, m_escapedCommas);
    // Appended as Push would, without copying what was just read.
    m_targetProps->m_params.Push(std::move(parameter));
}

void CUserPropsParser::StartCollection(const xmlparser::Attributes& attributes)
{
    NameValueInfo parameter;
    parameter.Clear();
    if (!attributes.empty()) {
        parameter.m_value.m_collectionClass = Attribute(attributes, u"collectionClass", CString());
        parameter.m_value.m_collectionItem = Attribute(attributes, u"collectionItem", CString());
        parameter.m_value.m_identifier = Attribute(attributes, u"identifier", CString());
        m_currentName = Attribute(attributes, u"name", m_currentName);
        m_currentVariable = Attribute(attributes, u"variable", m_currentVariable);
    }
    if (HoldsVariable(m_currentVariable))
        return;
    parameter.m_name = m_currentName;
    parameter.m_variable = m_currentVariable;
    parameter.m_category = m_currentCategory;
    parameter.m_verbose = m_currentVerbose;
    parameter.m_value.FromXMLString(m_currentDefaultValue, ValueInfo::kValueTypeCollection, m_currentListOffset,
                                    m_escapedCommas);
    m_targetProps->m_params.Push(std::move(parameter));
}

bool CUserProps::Set(const std::string& utf8, bool escapedCommas, bool sort, CString* error)
{
    if (utf8.empty())
        return true;
    // Read into a list of its own: text that fails to parse leaves this list
    // as it was.
    CUserProps read;
    read.m_params.Clear();
    {
        CUserPropsParser parser(&read, escapedCommas);
        // Lists written before line breaks went out as references hold them
        // bare: kept as written, not as blanks.
        const std::string wrapped = "<properties>" +
                                    (MayHoldBareLineBreaks(utf8) ? KeepLineBreaksInAttributes(utf8) : utf8) +
                                    "</properties>";
        std::u16string message;
        if (!xmlparser::ParseXMLBuffer(wrapped.data(), wrapped.size(), parser, &message)) {
            if (error)
                *error = CString(message);
            return false;
        }
    }
    if (sort && read.m_params.m_count > 1)
        read.m_params.Sort(0, read.m_params.m_count - 1);
    m_params = std::move(read.m_params);
    m_listFlag = 0;
    ++m_changeVersion;
    return true;
}
