/*
 * Holds a component's named parameters and turns them into their two stored forms, a binary record
 * and properties XML. A list's Serialize and Get loop over its parameters: the binary path hands
 * each to the parameter's own Serialize, while Get reuses only the opening from ExportXMLStart and
 * writes the rest itself. Both Serialize methods take one CArchive for both directions, so the
 * storing and reading halves must keep the same field order. Edits copy parameters by value, and
 * the script record and element cache stay out of those copies because they are tied to one
 * object.
 */
#include "Components/UserProps.h"

#include <algorithm>

#include "Components/CommaText_p.h"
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
    // Without this test, assigning a parameter to itself would drop its script record.
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_variable = other.m_variable;
    m_value = other.m_value;
    m_uuid = other.m_uuid;
    m_owner = other.m_owner;
    m_category = other.m_category;
    m_verbose = other.m_verbose;
    // The record was made for the parameter this object held before. The cached elements can stay,
    // since their owner pointer is this object's address, which assignment does not change.
    m_scriptData.reset();
    return *this;
}

// The element cache is left behind because its elements point back to `other` as their owner.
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

// The identifier, the owner, the script record and the cached elements survive.
void NameValueInfo::Clear()
{
    m_name.Empty();
    m_variable.Empty();
    m_category.Empty();
    m_verbose = 0;
    m_value.Clear();
}

// The name counts only when the categories compare as equal, so sorting groups parameters by
// category.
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

// ExportXMLStart leaves the element open after a space; the value adds its part next, and the
// identifier closes the element.
bool NameValueInfo::ExportXML(CString& out, bool encode)
{
    ExportXMLStart(out);
    m_value.ExportXML(out, encode);
    out += u" uuid=\"";
    out += m_uuid.ToText();
    out += u"\"/>\n";
    return true;
}

void NameValueInfo::ExportXMLStart(CString& out) const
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
        // Schema 2 adds no field of its own: it stores what schema 1 does, and only 3 goes on to
        // the category and verbose.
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
    // Emptied first because an older record lacks some of these: after schema 1, the category is
    // empty and verbose is 0. The identifier is not reset, so a schema 0 record leaves the one the
    // object had.
    m_name.Empty();
    m_variable.Empty();
    m_category.Empty();
    m_verbose = 0;
    m_value.Clear();
    uint8_t s = 0;
    ar >> s;
    SerializeCString(ar, s, m_name);
    m_value.Serialize(ar);
    // Checked only after the name and value, so a record that is too new has already changed both
    // when the exception is raised.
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
    // Indexing the map creates an empty entry for a new index, which is filled below. The index is
    // not compared with the value's size.
    std::shared_ptr<ValueInfo_ArrayElement>& element = m_elements[index];
    if (!element)
        element = std::make_shared<ValueInfo_ArrayElement>(index, this);
    return element.get();
}

// ----- CUserProps

CUserProps& CUserProps::operator=(const CUserProps& other)
{
    // Clear would otherwise empty the source before it is copied.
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
    // Copied first for the same reason as in Push.
    NameValueInfo copy(*parameter);
    m_params.Insert(index, std::move(copy));
}

// Closes the gap by assignment: deleting 0 from A, B, C gives B, C, C with a count of 2. Pointers
// into the list then see the following parameter, and element caches stay with their slots. An
// index past the end would still lower the count.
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
    // The exchange goes through assignment, so both slots lose their script records and keep their
    // own element caches.
    const NameValueInfo held(m_params[a]);
    m_params[a] = m_params[b];
    m_params[b] = held;
}

// Unlike assignment, this advances the list's own change version instead of taking the other's.
// Given itself, the list keeps its parameters, but the flag and version still change.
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

// The list flag and the change version take no part.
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

// The reserve follows the first parameter: if that took 300 bytes in a list of 10, room is made
// for 3000 + 131072 bytes.
std::string CUserProps::Get(bool encode)
{
    // Each parameter's text is turned into UTF-8 on its own (each starts
    // with plain text, so no character is split): the buffers stay small and
    // are used again, where one text of the whole list took megabytes.
    std::string out;
    CString text;
    std::string scratch;
    // A Collection's text, by far the longest, is written straight into
    // the UTF-8 (each piece of a parameter's text begins and ends with
    // plain text, so the bytes are those of the whole text turned at once).
    for (NameValueInfo& parameter : m_params) {
        const ValueInfo& value = parameter.m_value;
        text.Empty();
        text += u"   <property id=\"";
        text += AttributeText(parameter.GetVariableOrName());
        text += u"\">\n";
        parameter.ExportXMLStart(text);
        text += u"defaultValue=\"";
        // Must come before the value, which goes directly into `out` and would otherwise land
        // ahead of its own opening quotation mark.
        AppendUTF8(out, text.Str(), scratch);
        value.AppendXMLString(out, encode);
        text.Empty();
        text += u"\" type=\"";
        text += ValueInfo::GetTypeName(value.m_valueType);
        text += u"\" uuid=\"";
        text += parameter.m_uuid.ToText();
        text += u"\"/>\n   </property>\n";
        AppendUTF8(out, text.Str(), scratch);
        // Room for as many more of the first one's size, and for the
        // 64 KB a Collection's writer asks beyond what it has written: the
        // text is then not moved as it grows.
        if (&parameter == &m_params[0])
            out.reserve(out.size() * static_cast<size_t>(m_params.m_count) + 128 * 1024);
    }
    return out;
}

void CUserProps::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t s = CKsaVersion::SchemaForStore(verArray, ar);
        // Each parameter writes its own schema byte too, so the two schemas advance independently.
        ar << s << static_cast<int32_t>(m_params.m_count);
        for (NameValueInfo& parameter : m_params)
            parameter.Serialize(ar);
        if (s >= 2)
            ar << m_listFlag;
        return;
    }
    // Also sets the flag to 0, which is what records below schema 2 leave it at.
    Clear();
    uint8_t s = 0;
    ar >> s;
    // A parameter record takes at least its schema, name, value and type.
    const int32_t count = ReadComponentCount(ar, 6);
    for (int i = 0; i < count; ++i) {
        NameValueInfo parameter;
        // Schema 0 parameters have no schema byte, variable or category, so GetVariableOrName
        // answers their name.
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
    // Comes last, so the list already holds the parameters read when a newer schema raises the
    // exception.
    CKsaVersion::CheckSchema(verArray, s);
}

bool CUserProps::GetSerializeWarning(int documentVersion, CStringArray& warnings)
{
    bool any = false;
    // The call stands before `|| any` so that every parameter is asked even after one has answered
    // true.
    for (NameValueInfo& parameter : m_params)
        any = parameter.GetSerializeWarning(documentVersion, warnings) || any;
    return any;
}
