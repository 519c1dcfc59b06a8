/*
 * Builds parameter lists in memory and checks how they are sorted, compared, edited and copied,
 * and how they pass through properties XML and binary records. Parameter and ListOf make small
 * lists, while MixedList makes the one used for round trips. Get and Set carry a list through XML;
 * Store and Load carry it through a CArchive, with the same Serialize writing and reading.
 * Identifiers run through all of it: copies and round trips keep them, newly made parameters get
 * their own, and the second argument of IsEqual says whether they count.
 */
#include "Components/UserProps.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Components/tests/ParameterFixtures.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "Utility/tests/TestText.h"
#include "mivrel/Collections.h"
#include "revozodod/UTF.h"

namespace userpropstest {

using recordtest::Bytes;

// The variable stays empty, so whatever asks for GetVariableOrName gets the name. Each call makes
// a parameter with a new identifier: two calls with the same arguments are equal only when
// identifiers are left out.
NameValueInfo Parameter(const char16_t* name, const char16_t* category = u"", const char16_t* value = u"",
                        ValueInfo::ValueType type = ValueInfo::kValueTypeString)
{
    NameValueInfo p = parameterfixtures::MakeParameter(u"", name, value, type);
    p.m_category = CString(category);
    return p;
}

// Reads m_name and not m_variable, which Parameter leaves empty.
std::vector<std::string> Names(const CUserProps& list)
{
    std::vector<std::string> out;
    for (const NameValueInfo& p : list.m_params)
        out.push_back(p.m_name.ToUtf8());
    return out;
}

// Push copies what the pointer refers to, so the list does not depend on the initializer list,
// which is gone after the call. The copies keep the identifiers of the originals.
CUserProps ListOf(std::initializer_list<NameValueInfo> parameters)
{
    CUserProps list;
    for (const NameValueInfo& p : parameters)
        list.Push(&p);
    return list;
}

// A definition's parameters of every kind the documents keep.
CUserProps MixedList()
{
    // Other tests rely on the order, number, text, choice, collection, at indices 0 to 3.
    // RecordsFollowTheDocumentVersion also relies on the first name having six letters, since it
    // looks for that length in the stored bytes.
    CUserProps list;
    NameValueInfo number = Parameter(u"Volume", u"Sound", u"0.5", ValueInfo::kValueTypeNumber);
    number.m_variable = CString(u"volume");
    number.m_verbose = 1;
    list.Push(&number);
    // Quotes, angle brackets and an ampersand in the name need escaping in XML; the comma in the
    // value must not split it.
    NameValueInfo text = Parameter(u"Label \"quoted\" <b> & co", u"", u"Hello, world", ValueInfo::kValueTypeString);
    text.m_variable = CString(u"label");
    list.Push(&text);
    NameValueInfo choice;
    choice.m_name = CString(u"align");
    choice.m_value.SetType(ValueInfo::kValueTypeList);
    for (const char16_t* c : {u"left", u"right", u"center"})
        choice.m_value.AddValue(CString(c), ValueInfo::kValueTypeList);
    // Selects "center", the last of the three, so a lost index would not pass for the first
    // choice.
    choice.m_value.m_listIndex = 2;
    list.Push(&choice);
    NameValueInfo items;
    items.m_name = CString(u"dataProvider");
    items.m_value.SetType(ValueInfo::kValueTypeCollection);
    items.m_value.m_collectionClass = CString(u"mx.Items");
    items.m_value.m_collectionItem = CString(u"mx.Item");
    items.m_value.m_identifier = CString(u"label");
    items.m_value.AddCollectionItemAttribute(CString(u"label"), CString(u"x"), ValueInfo::kValueTypeString,
                                             CString(), false);
    items.m_value.AddCollectionItemAttribute(CString(u"data"), CString(u"0"), ValueInfo::kValueTypeNumber,
                                             CString(), false);
    // One label has a comma, which also separates the fields of a collection's text, and the other
    // has markup characters. Each value goes to the item just added, at count - 1, under attribute
    // 0, the label.
    for (const char16_t* label : {u"one, two", u"<three>"}) {
        items.m_value.AddCollectionItem();
        items.m_value.SetCollectionItemValue(items.m_value.GetCollectionItemCount() - 1, 0, CString(label));
    }
    list.Push(&items);
    return list;
}

// The list is not const because Serialize is one method for both directions, and reading changes
// it.
Bytes Store(int version, CUserProps& list)
{
    return recordtest::Store(version, [&](CArchive& ar) { list.Serialize(ar); });
}

// Gives 0 for a complete read, otherwise the cause of the archive exception, which the tests
// compare with CArchiveException's constants.
int Load(const Bytes& bytes, CUserProps& list)
{
    return recordtest::Load(bytes, [&](CArchive& ar) { list.Serialize(ar); });
}


TEST(UserProps, SortingGoesByCategoryThenNameInNaturalOrder)
{
    CUserProps list = ListOf({Parameter(u"x10", u"b"), Parameter(u"x2", u"b"), Parameter(u"z", u""),
                              Parameter(u"a", u"c"), Parameter(u"x1", u"b")});
    // Both bounds are inclusive, hence the count less one.
    list.m_params.Sort(0, list.GetCount() - 1);
    // "a" comes last despite its name, because its category c follows b: names decide only within
    // a category.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"z", "x1", "x2", "x10", "a"}))
        << "an empty category first, then x2 before x10";
}

TEST(UserProps, EqualityIgnoresVariableCategoryVerboseButNotOrder)
{
    CUserProps a = ListOf({Parameter(u"p", u"", u"1"), Parameter(u"q", u"", u"2")});
    // Assignment keeps the identifiers, so the comparison with 1 below can succeed while the three
    // fields changed next differ.
    CUserProps b = a;
    b[0].m_variable = CString(u"other");
    b[0].m_category = CString(u"cat");
    b[0].m_verbose = 3;
    EXPECT_TRUE(a.IsEqual(b, 1));
    EXPECT_FALSE(a != b);

    CUserProps fresh = ListOf({Parameter(u"p", u"", u"1"), Parameter(u"q", u"", u"2")});
    EXPECT_TRUE(a.IsEqual(fresh, 0));
    EXPECT_FALSE(a.IsEqual(fresh, 1)) << "new parameters have new identifiers";
    // The operator takes identifiers into account, like IsEqual with 1: the lists differ here
    // though the comparison with 0 finds them equal.
    EXPECT_TRUE(a != fresh);

    CUserProps swapped = a;
    swapped.Move(0, 1);
    EXPECT_FALSE(a.IsEqual(swapped, 0)) << "order counts";
    CUserProps renamed = a;
    renamed[1].m_name = CString(u"Q");
    EXPECT_FALSE(a.IsEqual(renamed, 0)) << "names are compared exactly";
    CUserProps shorter = a;
    shorter.Delete(1);
    EXPECT_FALSE(a.IsEqual(shorter, 0));
    EXPECT_TRUE(a.IsEqual(a, 1));
}

TEST(UserProps, EditingKeepsOrderAndCopiesWhatItIsGiven)
{
    CUserProps list = ListOf({Parameter(u"a"), Parameter(u"b")});
    // The pointer leads into the list's own storage, which may move when the list grows. The
    // parameter must therefore be copied before the old storage is given up.
    list.Push(&list[0]);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "a"})) << "a parameter of the same list";
    // From a, b, a the first call puts a copy of index 1 in front, giving b, a, b, a. The second
    // appends a copy of the new index 0. An index equal to the count is allowed and means the end.
    list.Insert(0, &list[1]);
    list.Insert(list.GetCount(), &list[0]);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "a", "b", "a", "b"}));
    // Each round inserts a copy of the b at index 0, so indices 0 to 70 are b afterwards, followed
    // by the a, b, a, b left from before: 5 + 70 = 75.
    for (int i = 0; i < 70; ++i)
        list.Insert(1, &list[0]);
    EXPECT_EQ(list.GetCount(), 75) << "growing while inserting one of its own";
    EXPECT_EQ(list[1].m_name, CString(u"b"));
    // Delete returns the count that remains, not the index.
    EXPECT_EQ(list.Delete(0), 74);
    EXPECT_EQ(list[0].m_name, CString(u"b"));
    EXPECT_EQ(list.Delete(73), 73) << "deleting the last only lowers the count";
    EXPECT_EQ(list[72].m_name, CString(u"a"));
    const CUserProps before = list;
    list.Move(5, 5);
    EXPECT_TRUE(list.IsEqual(before, 1));
    // Move exchanges the two parameters and does not shift those between. Index 1 holds b as well,
    // so after a shift b would be at 0, whereas the a from index 72 is expected there.
    list.Move(0, 72);
    EXPECT_EQ(list[0].m_name, CString(u"a"));
    EXPECT_EQ(list[72].m_name, CString(u"b"));
}

TEST(UserProps, TheListFlagAndChangeVersionFollowTheirRules)
{
    CUserProps list;
    EXPECT_EQ(list.m_listFlag, 1);
    EXPECT_EQ(list.m_changeVersion, 0);
    const NameValueInfo p = Parameter(u"p");
    list.Push(&p);
    list.Insert(0, &p);
    list.Delete(0);
    list.Move(0, 0);
    EXPECT_EQ(list.m_listFlag, 1) << "editing keeps the flag";
    EXPECT_EQ(list.m_changeVersion, 0) << "and the change version";
    list.UpdateChangeVersion();
    EXPECT_EQ(list.m_changeVersion, 1);

    // Copy construction and assignment differ on purpose of these checks: the first keeps flag 1,
    // the second leaves the target at 0.
    const CUserProps copied(list);
    EXPECT_EQ(copied.m_listFlag, 1) << "a copy is a copy";
    CUserProps assigned;
    // The 9 shows that assignment takes the source's version and does not count the target's own
    // up to 10.
    assigned.m_changeVersion = 9;
    assigned = list;
    EXPECT_EQ(assigned.m_listFlag, 0) << "assignment clears the flag";
    EXPECT_EQ(assigned.m_changeVersion, 1) << "and takes the change version";
    EXPECT_EQ(assigned.GetCount(), 1);

    CUserProps replaced;
    replaced.Set(&list);
    EXPECT_EQ(replaced.m_listFlag, 0);
    EXPECT_EQ(replaced.m_changeVersion, 1);
    replaced.Set(&replaced);
    EXPECT_EQ(replaced.GetCount(), 1) << "a list set from itself keeps its parameters";
    replaced.Clear();
    EXPECT_EQ(replaced.GetCount(), 0);
    // Set from another list raises the target's own version, unlike assignment: 0 to 1 for the
    // first call, 1 to 2 when set from itself. Clear then adds nothing.
    EXPECT_EQ(replaced.m_changeVersion, 2) << "Clear keeps the change version";

    // The count is static, shared by all lists, so the test ends with it back at 0.
    CUserProps::s_collectionCount = 12;
    CUserProps::ResetCollectionCount();
    EXPECT_EQ(CUserProps::s_collectionCount, 0);
    CStringArray warnings;
    EXPECT_FALSE(list.GetSerializeWarning(5, warnings));
    EXPECT_EQ(warnings.GetSize(), 0);
}

TEST(UserProps, CopiesKeepIdentifiersButNotScriptRecords)
{
    NameValueInfo p = Parameter(u"p");
    p.m_scriptData = std::make_unique<ParameterScriptRecord>();
    // The element object is made on request, even for an index the value has no element for, and
    // is kept in m_elements.
    ValueInfo_ArrayElement* element = p.GetValueInfo_ArrayElement(3);
    EXPECT_EQ(p.GetValueInfo_ArrayElement(3), element) << "one element object per index";
    EXPECT_EQ(element->m_index, 3);
    EXPECT_EQ(element->m_owner, &p);

    // Each element points back to its owner. Elements copied along would still name p, so the copy
    // starts with an empty cache.
    const NameValueInfo copy(p);
    EXPECT_TRUE(copy.m_uuid == p.m_uuid);
    EXPECT_EQ(copy.m_scriptData, nullptr);
    EXPECT_TRUE(copy.m_elements.empty());

    NameValueInfo target = Parameter(u"t");
    target.GetValueInfo_ArrayElement(0);
    target.m_scriptData = std::make_unique<ParameterScriptRecord>();
    // Assignment drops the target's script record and does not take over p's. The identifier does
    // come from p, which the last check relies on.
    target = p;
    EXPECT_EQ(target.m_name, CString(u"p"));
    EXPECT_EQ(target.m_scriptData, nullptr);
    EXPECT_EQ(target.m_elements.size(), 1u) << "the target keeps its element cache";

    target.Clear();
    EXPECT_TRUE(target.m_name.IsEmpty());
    EXPECT_EQ(target.m_value.m_valueType, ValueInfo::kValueTypeDefault);
    EXPECT_TRUE(target.m_uuid == p.m_uuid) << "Clear keeps the identifier";
}

TEST(UserProps, PropertiesXmlHasOnePropertyElementPerParameter)
{
    // An empty list gives empty text, and Set treats empty text as no change. Passing this on to
    // another list therefore does not empty it.
    CUserProps empty;
    EXPECT_TRUE(empty.Get(true).empty());

    CUserProps list = ListOf({Parameter(u"n", u"", u"", ValueInfo::kValueTypeDefault)});
    list[0].m_value.Clear();
    // A new parameter's identifier differs from run to run, so a fixed one is set to allow
    // comparing the whole text.
    ASSERT_TRUE(list[0].m_uuid.FromText(CString(u"00112233-4455-6677-8899-aabbccddeeff")));
    EXPECT_EQ(list.Get(true), "   <property id=\"n\">\n"
                              "      <Inspectable name=\"n\" variable=\"n\" category=\"\" verbose=\"0\" "
                              "defaultValue=\"\" type=\"Default\" uuid=\"00112233-4455-6677-8899-aabbccddeeff\"/>\n"
                              "   </property>\n");
    // With a variable set, the property's id and the variable attribute follow it, and only the
    // name attribute stays n.
    list[0].m_variable = CString(u"v");
    list[0].m_verbose = -2;
    const std::string prefix = "   <property id=\"v\">\n"
                               "      <Inspectable name=\"n\" variable=\"v\" category=\"\" verbose=\"-2\" ";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(list.Get(false).rfind(prefix, 0), 0u) << list.Get(false);
}

// Get writes a Collection's text straight into UTF-8: the bytes are those of
// the whole text in UTF-16, turned at once.
TEST(UserProps, PropertiesXmlIsTheUtf8OfTheWholeText)
{
    // Some texts hold half a surrogate pair, or a pair with another character between its halves.
    // If that character is dropped on writing, the halves meet in the UTF-16 text and become one
    // character. A writer that converts piece by piece must not settle the first half before it
    // knows what follows.
    const std::u16string texts[] = {u"plain, comma", u"<&\"'>", u"&amp;#2C", u"l1\nl2\r\n\t", u"x\x01\x7f\x85y",
                                    u"\u00e9\u4e2d\U0001F600", u"lone\xd83d!", u"pair\xd83d\xfffe\xde00",
                                    u"pair\xd83d\x01\xde00", u"\xde00" u"first", u"\u3000 ideo \u3000", u"",
                                    // Around sixteen characters, with one to escape, drop or hold at either
                                    // side of the sixteenth: characters from U+0100 and U+8000 too.
                                    u"0123456789abcde,", u"0123456789abcdef&ghij", u"\r\n0123456789abcd\r",
                                    u"abcdefghijklmnopqrstuvwxyz01234\u00e9v", u"abcdefghijklmno\u0100",
                                    u"abcdefghijklmno\x8000xyz", u"abc\x7f" u"defghijklmnopq'", u"\t0123456789abcdef\n"};
    CUserProps list;
    for (const std::u16string& text : texts) {
        NameValueInfo parameter;
        parameter.m_name = CString(text);
        ValueInfo& value = parameter.m_value;
        value.SetType(ValueInfo::kValueTypeCollection);
        value.m_collectionClass = CString(text);
        value.AddCollectionItemAttribute(CString(text), CString(text), ValueInfo::kValueTypeString, CString(text),
                                         false);
        for (const std::u16string& item : texts) {
            value.AddCollectionItem();
            // Setting each text between two copies of another brings every special character to
            // many different offsets and next to many neighbours.
            value.SetCollectionItemValue(value.GetCollectionItemCount() - 1, 0, CString(text + item + text));
        }
        list.Push(&parameter);
        // The same text also goes in as a plain String parameter, so each text adds two parameters
        // to the list.
        const NameValueInfo single = Parameter(text.c_str(), text.c_str(), text.c_str(), ValueInfo::kValueTypeString);
        list.Push(&single);
    }
    for (const bool encode : {true, false}) {
        CString whole;
        // Rebuilds the expected text step by step as Get lays it out, but in UTF-16, and converts
        // it once at the end. The id is encoded with false in both rounds; encode only reaches
        // ExportXML. A change to the layout in Get has to be repeated here.
        for (NameValueInfo& parameter : list.m_params) {
            CString id = parameter.GetVariableOrName();
            encode_XML_helper(id, false);
            whole += u"   <property id=\"";
            whole += id;
            whole += u"\">\n";
            parameter.ExportXML(whole, encode);
            whole += u"   </property>\n";
        }
        EXPECT_EQ(list.Get(encode), revozodod::utility::UTF16to8(whole.Str())) << encode;
    }
}

TEST(UserProps, ListsSurviveTheirPropertiesXml)
{
    CUserProps list = MixedList();
    const std::string xml = list.Get(true);
    CUserProps back;
    // Starting at 4 shows that Set counts up the target's version, to 5, and does not start over.
    back.m_changeVersion = 4;
    ASSERT_TRUE(back.Set(xml, true, false));
    EXPECT_EQ(back.m_changeVersion, 5);
    EXPECT_EQ(back.m_listFlag, 0);
    ASSERT_TRUE(back.IsEqual(list, 1)) << "identifiers too\n" << xml;
    for (int i = 0; i < list.GetCount(); ++i) {
        // Parameters without a variable, such as align, come back with their name as variable.
        // IsEqual does not look at variable, category or verbose, so they need checks of their
        // own.
        EXPECT_EQ(back[i].m_variable, list[i].GetVariableOrName());
        EXPECT_EQ(back[i].m_category, list[i].m_category);
        EXPECT_EQ(back[i].m_verbose, list[i].m_verbose);
    }
    EXPECT_EQ(back[0].m_value.m_valueType, ValueInfo::kValueTypeNumber);
    EXPECT_EQ(back[3].m_value.m_identifier, CString(u"label"));
    EXPECT_EQ(back[3].m_value.GetCollectionItemValue(0, 0), CString(u"one, two"));

    // Written again, the same text.
    EXPECT_EQ(back.Get(true), xml);
}

TEST(UserProps, RecordsFollowTheDocumentVersion)
{
    CUserProps list = MixedList();
    const Bytes six = Store(6, list);
    // The first byte is the list's schema, the next four are the count, and the first parameter
    // starts at byte 5 with its own schema, followed by its name.
    ASSERT_GE(six.size(), 7u);
    EXPECT_EQ(six[0], 2) << "the list's schema for version 6";
    EXPECT_EQ(six[5], 1) << "its first parameter's schema";
    EXPECT_EQ(six[6], 6) << "a multibyte name of six bytes";
    const Bytes seven = Store(7, list);
    // From version 6 to 7 the list's schema stays 2 while the parameter's goes from 1 to 3: the
    // two are counted separately.
    EXPECT_EQ(seven[0], 2);
    EXPECT_EQ(seven[5], 3);
    EXPECT_EQ(seven[6], 0xFF) << "a UTF-16 name";

    for (const int version : {6, 7, 8, 9, 130}) {
        SCOPED_TRACE(version);
        CUserProps back;
        ASSERT_EQ(Load(Store(version, list), back), 0);
        EXPECT_EQ(back.m_listFlag, 1) << "the stored flag";
        ASSERT_EQ(back.GetCount(), 4);
        // Stops before the collection, which version 6 does not bring back. The whole list is
        // compared only from version 7 on.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(back[i].IsEqual(list[i], 1)) << "identifiers included, parameter " << i;
        if (version >= 7) {
            EXPECT_TRUE(back.IsEqual(list, 1));
        }
        EXPECT_EQ(back[0].m_variable, CString(u"volume"));
        // Category and verbose are kept from version 7 on; version 6 brings back their defaults.
        EXPECT_EQ(back[0].m_category, version >= 7 ? CString(u"Sound") : CString());
        EXPECT_EQ(back[0].m_verbose, version >= 7 ? 1 : 0);
        if (version >= 7) {
            EXPECT_EQ(back[3].m_value.GetCollectionItemCount(), 2);
        } else {
            EXPECT_EQ(back[3].m_value.m_valueType, ValueInfo::kValueTypeDefault) << "a Collection for version 6";
        }
    }

    CUserProps none;
    // Schema 1 and a count of zero in four bytes.
    EXPECT_EQ(recordtest::AsHex(Store(5, none)), "01 00 00 00 00") << "an empty list for version 5";
    EXPECT_THROW(Store(5, list), CArchiveException) << "no text form for version 5: refused";
}

TEST(UserProps, SchemaZeroListsGiveTypedValuesAndNewIdentifiers)
{
    // Schema 0, then a count of 2 with the low byte first. Each parameter follows as a four-byte
    // type, a name and a text, with no identifier.
    Bytes bytes = recordtest::Hex("00 02 00 00 00");
    for (const auto& [type, name, text] : {std::tuple{6, "n", "12x"}, std::tuple{9, "c", "ff00aa"}}) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(type), 0, 0, 0});
        CString n(CString::FromUtf8(name)), t(CString::FromUtf8(text));
        // The strings are written by CArchive itself, so their length prefixes need not be spelled
        // out in the test.
        const Bytes strings = recordtest::Store(0, [&](CArchive& ar) { ar << n << t; });
        bytes.insert(bytes.end(), strings.begin(), strings.end());
    }
    CUserProps list;
    ASSERT_EQ(Load(bytes, list), 0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.m_listFlag, 0) << "schema 0 has no flag";
    EXPECT_EQ(list[0].m_value.m_valueType, ValueInfo::kValueTypeNumber);
    // "12x" is not a number as a whole, and the value becomes 0 rather than 12.
    EXPECT_EQ(list[0].m_value.GetValue(), CString(u"0")) << "set from the text";
    // The stored text has no #; reading puts it in front.
    EXPECT_EQ(list[1].m_value.GetValue(), CString(u"#ff00aa"));
    EXPECT_TRUE(list[0].m_variable.IsEmpty());
    EXPECT_FALSE(list[0].m_uuid == list[1].m_uuid);
    KestoUUID zero;
    zero.bytes.fill(0);
    EXPECT_FALSE(list[0].m_uuid == zero) << "fresh, not zero";
}

TEST(UserProps, DamagedListRecordsRaiseCause3)
{
    CUserProps list = ListOf({Parameter(u"kept")});
    const Bytes good = Store(130, list);
    Bytes newer = good;
    // One above the schema 2 that is written for version 130.
    newer[0] = 3;
    CUserProps back;
    EXPECT_EQ(Load(newer, back), CArchiveException::endOfFile);
    EXPECT_EQ(back.GetCount(), 1) << "the parameters read before stay";

    Bytes newerParameter = good;
    // Byte 5 is the first parameter's schema, raised here to 4.
    newerParameter[5] = 4;
    EXPECT_EQ(Load(newerParameter, back), CArchiveException::endOfFile);
    EXPECT_EQ(Load(recordtest::Hex("02 ff ff ff ff"), back), CArchiveException::endOfFile) << "a negative count";
    // The count reads 0x40000000, over a thousand million parameters, with a single byte behind
    // it. The load must end with the same cause as any other record that is too short.
    EXPECT_EQ(Load(recordtest::Hex("02 00 00 00 40 01"), back), CArchiveException::endOfFile) << "a huge count";
}

} // namespace userpropstest
