// Component parameters from untrusted bytes. The first byte picks the form:
//   0  a value's binary record
//   1  a parameter list's binary record
//   2  properties XML (the second byte: bit 0 escaped commas, bit 1 sorted),
//      read by the quick reader and by the general parser alone, which must
//      agree
//   3  a value's text in parameter XML (the second byte: its type, bit 7
//      comma decoding)
//   4  an item class description for a Collection's attributes
// Whatever was read is written again in its other forms and for every
// document version, and what was written must read back; values are shown
// and lists written as parameter scripts, whose comparison texts must not
// differ between two calls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Components/CollectionItemDefinition.h"
#include "Components/ParameterScript.h"
#include "Components/UserProps.h"
#include "Components/UserPropsParser.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "mivrel/Exceptions.h"
#include "testing/FuzzTarget.h"

namespace {

// The temporary image files of Video Preview values go to a folder of the
// run's own.
void UseScratchHome()
{
    static const bool done = [] {
        char pattern[] = "/tmp/kesto-components-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        static const std::string root(pattern);
        setenv("KESTO_HOME_ROOT", root.c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        return true;
    }();
    (void)done;
}

template <class Record>
void WriteAndReadBack(Record& record)
{
    for (const int version : {5, 6, 7, 8, 9, 130, 0}) {
        recordtest::Bytes bytes;
        try {
            bytes = recordtest::Store(version, [&](CArchive& ar) { record.Serialize(ar); });
        } catch (const CArchiveException&) {
            // A record with texts has no form for version 5.
            if (version != 5)
                std::abort();
            continue;
        }
        Record back;
        if (recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }) != 0)
            std::abort();
    }
}

// Item texts changed in place, beyond their room and from the table itself.
void ChangeItems(ValueInfo& value)
{
    const int items = value.GetCollectionItemCount();
    const int attributes = value.GetCollectionItemAttributeCount();
    if (items == 0 || attributes == 0)
        return;
    ValueInfo copy = value;
    for (int i = 0; i < items && i < 16; ++i) {
        const CString text = value.GetCollectionItemValue(i, 0);
        value.SetCollectionItemValue(i, 0, text + text);
        value.SetCollectionItemValue(i, 0, text);
        value.m_items.SetText(i, 0, value.m_items.Text((i * 7) % items, 0));
        value.m_items.SetText(i, 0, text.View());
    }
    if (!value.IsEqual(copy))
        std::abort();
}

void ValueForms(ValueInfo& value)
{
    for (const bool encode : {true, false}) {
        CString xml;
        value.ExportXML(xml, encode);
        ValueInfo back;
        back.FromXMLString(value.ToXMLString(encode), value.m_valueType, value.m_listIndex, encode);
        (void)back.IsEqual(value);
    }
    (void)value.GetValue();
    (void)value.ToString();
    (void)value.GetBoolean();
    for (int i = 0; i < value.GetCollectionItemAttributeCount(); ++i)
        (void)value.GetCollectionItemAttributeEnumeration(i);
    ValueInfo copy = value;
    copy.CleanArrayItems();
    copy = value;
    ChangeItems(copy);
    WriteAndReadBack(value);
}

// What a reader made of properties XML: its answer, message and fields.
std::string Outcome(const std::string& xml, bool escapedCommas, PropertiesReader reader)
{
    CUserProps list;
    list.m_params.Clear();
    CString error;
    std::string out = ReadPropertiesXml(xml, escapedCommas, reader, list, &error) ? "read\n" : "refused\n";
    out += error.ToUtf8();
    // An identifier read from the text is shown; new ones, which differ
    // from read to read, are left out of the text written back.
    std::string lower = xml;
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (NameValueInfo& parameter : list.m_params) {
        const std::string id = parameter.m_uuid.ToText().ToUtf8();
        out += parameter.m_name.ToUtf8() + "|" + parameter.m_variable.ToUtf8() + "|" + parameter.m_category.ToUtf8() +
               "|" + std::to_string(parameter.m_verbose) + (lower.find(id) != std::string::npos ? "|" + id : "") +
               "\n";
        parameter.m_uuid.bytes.fill(0);
    }
    return out + list.Get(true) + list.Get(false);
}

void ListForms(CUserProps& list)
{
    const std::string xml = list.Get(true);
    CUserProps back;
    if (!back.Set(xml, true, true))
        std::abort();
    if (back.GetCount() > list.GetCount())
        std::abort();
    WriteAndReadBack(list);
    for (const int player : {4, 5, 6, 8, 10}) {
        ParameterScriptTarget target;
        target.playerVersion = player;
        target.actionScriptVersion = player >= 9 ? 3 : 2;
        target.outputLine = [](const CString&) {};
        signed char allDefault = 0;
        (void)list.GetActionString(target, 0, u"clip1", &list, &allDefault);
        if (list.GetActionString(target, 1, nullptr, nullptr, nullptr) !=
            list.GetActionString(target, 1, nullptr, nullptr, nullptr))
            std::abort();
    }
    for (int i = 0; i < list.GetCount() && i < 8; ++i)
        ValueForms(list[i].m_value);
}

} // namespace

KESTO_FUZZ_TARGET(kesto_Components_fuzz_component_values)(const uint8_t* data, size_t size)
{
    UseScratchHome();
    if (size < 2)
        return 0;
    const uint8_t form = data[0] % 5;
    const uint8_t option = data[1];
    const recordtest::Bytes rest(data + 2, data + size);
    switch (form) {
    case 0: {
        ValueInfo value;
        if (recordtest::Load(rest, [&](CArchive& ar) { value.Serialize(ar); }) == 0)
            ValueForms(value);
        break;
    }
    case 1: {
        CUserProps list;
        if (recordtest::Load(rest, [&](CArchive& ar) { list.Serialize(ar); }) == 0)
            ListForms(list);
        break;
    }
    case 2: {
        const std::string xml(rest.begin(), rest.end());
        if (Outcome(xml, (option & 1) != 0, PropertiesReader::kQuickFirst) !=
            Outcome(xml, (option & 1) != 0, PropertiesReader::kGeneralOnly))
            std::abort();
        CUserProps list;
        if (list.Set(std::string(rest.begin(), rest.end()), (option & 1) != 0, (option & 2) != 0))
            ListForms(list);
        break;
    }
    case 4: {
        ValueInfo value;
        value.SetType(ValueInfo::kValueTypeCollection);
        const std::string xml(rest.begin(), rest.end());
        (void)ParseCollectionItem(value, xml, CString(u"label"));
        value.AddCollectionItem();
        ValueForms(value);
        break;
    }
    default: {
        ValueInfo value;
        const std::string utf8(rest.begin(), rest.end());
        value.FromXMLString(CString::FromUtf8(utf8), static_cast<ValueInfo::ValueType>(option & 0x1F), 0,
                            (option & 0x80) != 0);
        ValueForms(value);
        break;
    }
    }
    return 0;
}
