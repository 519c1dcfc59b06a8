#include "Components/UserProps.h"

#include <algorithm>

#include "Components/ComponentRecordText.h"
#include "Utility/StringUtilities.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "revozodod/UTF.h"

namespace {

constexpr KsaSchemaVersion kNameValueInfoSchemas[] = {{0, 5}, {1, 6}, {2, 7}, {3, 7}};
constexpr KsaSchemaVersion kUserPropsSchemas[] = {{0, 5}, {1, 5}, {2, 6}};

// A name, variable or category inside an attribute value: escaped, so that
// a quotation mark or "<" in it cannot end the attribute or the document.
CString AttributeText(const CString& text)
{
    CString out = text;
    encode_XML_helper(out, false);
    return out;
}

// The text in UTF-8 after what `out` holds: 7-bit characters are copied
// one by one, each stretch of the others goes through the core library's
// conversion (a stretch ends only at a 7-bit character, so no pair of
// surrogates is split).
void AppendUTF8(std::string& out, std::u16string_view text, std::string& scratch)
{
    const size_t size = text.size();
    size_t at = out.size();
    // Room for the text were it all 7-bit; a stretch of others makes more.
    out.resize(at + size);
    size_t i = 0;
    while (i < size) {
        char* to = out.data() + at;
        while (i < size && text[i] < 0x80)
            *to++ = static_cast<char>(text[i++]);
        at = static_cast<size_t>(to - out.data());
        if (i == size)
            break;
        size_t end = i;
        while (end < size && text[end] >= 0x80)
            ++end;
        revozodod::utility::UTF16to8(text.substr(i, end - i), scratch);
        out.resize(std::max(out.size(), at + scratch.size() + (size - end)));
        std::copy(scratch.begin(), scratch.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += scratch.size();
        i = end;
    }
    out.resize(at);
}

} // namespace

const KsaSchemaTable NameValueInfo::verArray = kNameValueInfoSchemas;
const KsaSchemaTable CUserProps::verArray = kUserPropsSchemas;
int32_t CUserProps::s_collectionCount = 0;

// ----- NameValueInfo

NameValueInfo::NameValueInfo(const NameValueInfo& other)
    : m_name(other.m_name), m_variable(other.m_variable), m_value(other.m_value), m_uuid(other.m_uuid),
      m_category(other.m_category), m_verbose(other.m_verbose), m_owner(other.m_owner)
{
}

NameValueInfo& NameValueInfo::operator=(const NameValueInfo& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_variable = other.m_variable;
    m_value = other.m_value;
    m_uuid = other.m_uuid;
    m_owner = other.m_owner;
    m_category = other.m_category;
    m_verbose = other.m_verbose;
    m_scriptData.reset();
    return *this;
}

NameValueInfo::NameValueInfo(NameValueInfo&& other) noexcept
    : m_name(std::move(other.m_name)), m_variable(std::move(other.m_variable)), m_value(std::move(other.m_value)),
      m_uuid(other.m_uuid), m_category(std::move(other.m_category)), m_verbose(other.m_verbose),
      m_owner(other.m_owner)
{
}

NameValueInfo& NameValueInfo::operator=(NameValueInfo&& other) noexcept
{
    if (this == &other)
        return *this;
    m_name = std::move(other.m_name);
    m_variable = std::move(other.m_variable);
    m_value = std::move(other.m_value);
    m_uuid = other.m_uuid;
    m_owner = other.m_owner;
    m_category = std::move(other.m_category);
    m_verbose = other.m_verbose;
    m_scriptData.reset();
    return *this;
}

void NameValueInfo::Clear()
{
    m_name.Empty();
    m_variable.Empty();
    m_category.Empty();
    m_verbose = 0;
    m_value.Clear();
}

bool NameValueInfo::operator<(const NameValueInfo& other) const
{
    const int category = NaturalOrderStringCompare(m_category, other.m_category);
    if (category != 0)
        return category < 0;
    return NaturalOrderStringCompare(m_name, other.m_name) < 0;
}

bool NameValueInfo::IsEqual(const NameValueInfo& other, signed char compareIds) const
{
    if (m_name != other.m_name)
        return false;
    if (compareIds && !(m_uuid == other.m_uuid))
        return false;
    return m_value.IsEqual(other.m_value);
}

bool NameValueInfo::ExportXML(CString& out, bool encode)
{
    CString verbose;
    verbose.Format(u"%i", m_verbose);
    out += u"      <Inspectable name=\"";
    out += AttributeText(m_name);
    out += u"\" variable=\"";
    out += AttributeText(GetVariableOrName());
    out += u"\" ";
    out += u"category=\"";
    out += AttributeText(m_category);
    out += u"\" verbose=\"";
    out += verbose;
    out += u"\" ";
    m_value.ExportXML(out, encode);
    out += u"/>\n";
    return true;
}

void NameValueInfo::SerializeCString(CArchive& ar, int schema, CString& text)
{
    SerializeComponentText(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

void NameValueInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t s = CKsaVersion::SchemaForStore(verArray, ar);
        ar << s;
        SerializeCString(ar, s, m_name);
        m_value.Serialize(ar);
        if (s >= 1) {
            SerializeCString(ar, s, m_variable);
            m_uuid.Serialize(ar);
        }
        if (s >= 3) {
            SerializeCString(ar, s, m_category);
            ar << m_verbose;
        }
        return;
    }
    m_name.Empty();
    m_variable.Empty();
    m_category.Empty();
    m_verbose = 0;
    m_value.Clear();
    uint8_t s = 0;
    ar >> s;
    SerializeCString(ar, s, m_name);
    m_value.Serialize(ar);
    CKsaVersion::CheckSchema(verArray, s);
    if (s >= 1) {
        SerializeCString(ar, s, m_variable);
        m_uuid.Serialize(ar);
    }
    if (s >= 3) {
        SerializeCString(ar, s, m_category);
        ar >> m_verbose;
    }
}

ValueInfo_ArrayElement* NameValueInfo::GetValueInfo_ArrayElement(int index)
{
    std::shared_ptr<ValueInfo_ArrayElement>& element = m_elements[index];
    if (!element)
        element = std::make_shared<ValueInfo_ArrayElement>(index, this);
    return element.get();
}

// ----- CUserProps

CUserProps& CUserProps::operator=(const CUserProps& other)
{
    if (this == &other)
        return *this;
    Clear();
    m_params.Insert(0, other.m_params);
    m_changeVersion = other.m_changeVersion;
    return *this;
}

void CUserProps::Clear()
{
    m_params.Clear();
    m_listFlag = 0;
}

void CUserProps::Push(const NameValueInfo* parameter)
{
    // Copied first: growing the array may move a parameter of this list.
    NameValueInfo copy(*parameter);
    m_params.Push(std::move(copy));
}

void CUserProps::Insert(int index, const NameValueInfo* parameter)
{
    NameValueInfo copy(*parameter);
    m_params.Insert(index, std::move(copy));
}

int CUserProps::Delete(int index)
{
    for (int i = index; i + 1 < m_params.m_count; ++i)
        m_params[i] = m_params[i + 1];
    --m_params.m_count;
    return m_params.m_count;
}

void CUserProps::Move(int a, int b)
{
    if (a == b)
        return;
    const NameValueInfo held(m_params[a]);
    m_params[a] = m_params[b];
    m_params[b] = held;
}

void CUserProps::Set(CUserProps* other)
{
    if (other != this) {
        Clear();
        m_params.Insert(0, other->m_params);
    } else {
        m_listFlag = 0;
    }
    ++m_changeVersion;
}

bool CUserProps::IsEqual(const CUserProps& other, signed char compareIds) const
{
    if (this == &other)
        return true;
    if (m_params.m_count != other.m_params.m_count)
        return false;
    for (int i = 0; i < m_params.m_count; ++i) {
        if (!m_params[i].IsEqual(other.m_params[i], compareIds))
            return false;
    }
    return true;
}

std::string CUserProps::Get(bool encode)
{
    // Each parameter's text is turned into UTF-8 on its own (each starts
    // with plain text, so no character is split): the buffers stay small and
    // are used again, where one text of the whole list took megabytes.
    std::string out;
    CString text;
    std::string scratch;
    for (NameValueInfo& parameter : m_params) {
        text.Empty();
        text += u"   <property id=\"";
        text += AttributeText(parameter.GetVariableOrName());
        text += u"\">\n";
        parameter.ExportXML(text, encode);
        text += u"   </property>\n";
        if (out.empty())
            out.reserve(static_cast<size_t>(text.GetLength()) * static_cast<size_t>(m_params.m_count) + 4096);
        AppendUTF8(out, text.Str(), scratch);
    }
    return out;
}

void CUserProps::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t s = CKsaVersion::SchemaForStore(verArray, ar);
        ar << s << static_cast<int32_t>(m_params.m_count);
        for (NameValueInfo& parameter : m_params)
            parameter.Serialize(ar);
        if (s >= 2)
            ar << m_listFlag;
        return;
    }
    Clear();
    uint8_t s = 0;
    ar >> s;
    // A parameter record takes at least its schema, name, value and type.
    const int32_t count = ReadComponentCount(ar, 6);
    for (int i = 0; i < count; ++i) {
        NameValueInfo parameter;
        if (s == 0) {
            int32_t type = 0;
            CString text;
            ar >> type >> parameter.m_name >> text;
            parameter.m_value.SetType(static_cast<ValueInfo::ValueType>(type));
            parameter.m_value.SetValue(text);
        } else {
            parameter.Serialize(ar);
        }
        RoomForNextRead(m_params, count);
        m_params.Push(std::move(parameter));
    }
    if (s >= 2)
        ar >> m_listFlag;
    CKsaVersion::CheckSchema(verArray, s);
}

bool CUserProps::GetSerializeWarning(int documentVersion, CStringArray& warnings)
{
    bool any = false;
    for (NameValueInfo& parameter : m_params)
        any = parameter.GetSerializeWarning(documentVersion, warnings) || any;
    return any;
}
