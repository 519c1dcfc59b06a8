/*
 * Feeds properties XML to CUserProps::Set and checks the parameters, the list flag and the change
 * version it leaves behind. Most tests go through Read, which parses into a new list, and compare
 * the outcome through Variables or ElementValues. Where the text is empty or not well-formed, the
 * tests call Set on a list they hold, because there the state before the call is what counts. The
 * line break test also runs the other way: it builds a list, writes it with Get and reads that
 * text back.
 */
#include "Components/UserPropsParser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Components/UserProps.h"
#include "Components/tests/ParameterFixtures.h"
#include "Utility/tests/TestText.h"

namespace userpropsparsertest {

using parameterfixtures::ElementValues;

// The check inside is not fatal, since gtest's ASSERT macros cannot be used in a function that
// returns a value. After a failed parse the caller still gets the list as it stands, so a test
// should ASSERT the count before it indexes.
CUserProps Read(const std::string& xml, bool escapedCommas = false, bool sort = false)
{
    CUserProps list;
    CString error;
    EXPECT_TRUE(list.Set(xml, escapedCommas, sort, &error)) << error.ToUtf8();
    return list;
}

// Works in list order, so one comparison with a vector checks the count, the order and which
// parameters got through.
std::vector<std::string> Variables(const CUserProps& list)
{
    std::vector<std::string> out;
    for (const NameValueInfo& p : list.m_params)
        out.push_back(p.m_variable.ToUtf8());
    return out;
}


TEST(UserPropsParser, AnInspectableTakesItsPropertysContext)
{
    // An empty Inspectable has only the enclosing element to draw on: the id serves as both name
    // and variable, type and defaultValue make the value. In the third element the Inspectable's
    // own name replaces the id as name, while the variable stays the id.
    const CUserProps list = Read("<property id=\"speed\" type=\"Number\" defaultValue=\"4\"><Inspectable/></property>"
                                 "<property id=\"odd\" type=\"Nonsense\" defaultValue=\"x\"><Inspectable/></property>"
                                 "<method id=\"run\" returnType=\"Boolean\"><Inspectable name=\"Run\"/></method>");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0].m_name, CString(u"speed"));
    EXPECT_EQ(list[0].m_variable, CString(u"speed"));
    EXPECT_EQ(list[0].m_value.m_valueType, ValueInfo::kValueTypeNumber);
    EXPECT_EQ(list[0].m_value.GetValue(), CString(u"4"));
    // An unknown type name is no error: the type falls back to Default and the text of the default
    // value is kept.
    EXPECT_EQ(list[1].m_value.m_valueType, ValueInfo::kValueTypeDefault) << "a type outside the table";
    EXPECT_EQ(list[1].m_value.GetValue(), CString(u"x"));
    EXPECT_EQ(list[2].m_name, CString(u"Run"));
    EXPECT_EQ(list[2].m_variable, CString(u"run"));
    // The Boolean of returnType is enough to give the value a text, although no defaultValue is
    // there to read.
    EXPECT_EQ(list[2].m_value.GetValue(), CString(u"false")) << "a method has no default";
}

TEST(UserPropsParser, AnEnumerationMakesAListSelectingTheDefault)
{
    // The index is the m_listIndex expected. In the third case the default is found at 0, so
    // listOffset 2 has no say. In the fourth no choice equals "z": the list becomes "z" alone and
    // the index is the 1 of listOffset, not a position among the choices given.
    const struct {
        const char* what;
        const char* attributes;
        std::vector<std::string> choices;
        int index;
    } cases[] = {
        {"blanks around the commas", "enumeration=\"left , right , center\" defaultValue=\"right\"",
         {"left", "right", "center"}, 1},
        {"an empty choice counts", "enumeration=\"a,,b\" defaultValue=\"b\"", {"a", "", "b"}, 2},
        {"the first of two equal choices", "enumeration=\"a,b,a\" defaultValue=\"a\" listOffset=\"2\"",
         {"a", "b", "a"}, 0},
        {"no choice equals the default", "enumeration=\"a,b\" defaultValue=\"z\" listOffset=\"1\"", {"z"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CUserProps list = Read(std::string("<property id=\"p\"><Inspectable type=\"String\" ") +
                                     c.attributes + "/></property>");
        ASSERT_EQ(list.GetCount(), 1);
        const ValueInfo& value = list[0].m_value;
        // The enumeration decides the type, even though each Inspectable here says type="String".
        EXPECT_EQ(value.m_valueType, ValueInfo::kValueTypeList);
        EXPECT_EQ(ElementValues(value), c.choices);
        EXPECT_EQ(value.m_listIndex, c.index);
    }
}

TEST(UserPropsParser, SkippedParametersLeaveNoTrace)
{
    // Four declarations give two parameters. The one for a drops out for its environment, and the
    // second c because the variable c is in the list by then. b stays: the comparison heeds case,
    // so "NONE" is not "none".
    const CUserProps list = Read(
        "<property id=\"a\"><Inspectable environment=\"none\" category=\"Hidden\"/></property>"
        "<property id=\"b\"><Inspectable environment=\"NONE\"/></property>"
        "<property id=\"c\" defaultValue=\"first\"><Inspectable/></property>"
        "<property id=\"c\" defaultValue=\"second\"><Inspectable/></property>");
    EXPECT_EQ(Variables(list), (std::vector<std::string>{"b", "c"})) << "\"none\" exactly skips";
    EXPECT_TRUE(list[0].m_category.IsEmpty());
    EXPECT_EQ(list[1].m_value.GetValue(), CString(u"first")) << "the first declaration wins";
}

TEST(UserPropsParser, TheFirstClassesInspectableListFiltersInspectables)
{
    // The values of the InspectableList attributes are the ids let through, here x and z; y is
    // dropped. z is declared in the second class, whose own list names only y, so z would be
    // missing if that list replaced the first.
    const CUserProps list = Read("<class><InspectableList a=\"x\" b=\"z\"/>"
                                 "<property id=\"x\"><Inspectable/></property>"
                                 "<property id=\"y\"><Inspectable/></property>"
                                 "<Collection name=\"items\" variable=\"items\"/></class>"
                                 "<class><InspectableList a=\"y\"/>"
                                 "<property id=\"z\"><Inspectable/></property></class>");
    EXPECT_EQ(Variables(list), (std::vector<std::string>{"x", "items", "z"}))
        << "the second class's list is ignored, and collections are not filtered";
}

TEST(UserPropsParser, InspectablesCarryTheContextOnAndPropertiesResetIt)
{
    // The first Inspectable turns p into a list with its enumeration. The second gives neither
    // category nor enumeration and still gets both, so the context is changed by each Inspectable
    // and not merely read. Code that touches the context must keep this order of elements in mind.
    const CUserProps list = Read("<property id=\"p\" type=\"String\" defaultValue=\"d\">"
                                 "<Inspectable category=\"Look\" verbose=\"2\" enumeration=\"d,e\"/>"
                                 "<Inspectable variable=\"q\" name=\"Q\"/></property>"
                                 "<property id=\"r\"><Inspectable verbose=\"x\"/></property>");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[1].m_variable, CString(u"q"));
    EXPECT_EQ(list[1].m_category, CString(u"Look")) << "an Inspectable keeps what the one before left";
    // The 2 of the Inspectable before is not carried on, unlike its category.
    EXPECT_EQ(list[1].m_verbose, 0) << "verbose is read from each element";
    EXPECT_EQ(list[1].m_value.m_valueType, ValueInfo::kValueTypeList);
    // The default "d" still comes from the property, and it is the first choice of "d,e".
    EXPECT_EQ(list[1].m_value.m_listIndex, 0);
    EXPECT_TRUE(list[2].m_category.IsEmpty()) << "a property resets the category";
    // Neither the String type of p nor the list made from it reaches r, which states no type.
    EXPECT_EQ(list[2].m_value.m_valueType, ValueInfo::kValueTypeDefault);
}

TEST(UserPropsParser, CollectionsTakeTheirClassesFromTheElement)
{
    // The bare Collection takes its name from the property around it, the second one from its own
    // attributes. Both stand in one property, so a single property can give several parameters.
    const CUserProps list =
        Read("<property id=\"ctx\"><Collection/>"
             "<Collection collectionClass=\"mx.List\" collectionItem=\"mx.Item\" identifier=\"label\" name=\"Items\" "
             "variable=\"items\"/></property>");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0].m_name, CString(u"ctx")) << "named after the context";
    EXPECT_EQ(list[0].m_value.m_valueType, ValueInfo::kValueTypeCollection);
    // The class has no fallback in the context: without the attribute it is empty.
    EXPECT_TRUE(list[0].m_value.m_collectionClass.IsEmpty());
    EXPECT_EQ(list[1].m_name, CString(u"Items"));
    EXPECT_EQ(list[1].m_value.m_collectionClass, CString(u"mx.List"));
    EXPECT_EQ(list[1].m_value.m_collectionItem, CString(u"mx.Item"));
    EXPECT_EQ(list[1].m_value.m_identifier, CString(u"label"));
}

// A stored list's identifiers come back, each for its own element only: a
// damaged one, or none, leaves the parameter a new identifier of its own.
TEST(UserPropsParser, EachInspectableKeepsOnlyItsOwnIdentifier)
{
    // Four Inspectables cover the cases: a valid identifier in capitals, none at all, one whose
    // last group has eleven digits in place of twelve, and an empty one. The second sits in the
    // same property as the first, so an identifier carried on like the category would show up as a
    // duplicate.
    const CUserProps list = Read("<property id=\"a\"><Inspectable uuid=\"00112233-4455-6677-8899-AABBCCDDEEFF\"/>"
                                 "<Inspectable variable=\"b\"/></property>"
                                 "<property id=\"c\"><Inspectable uuid=\"00112233-4455-6677-8899-aabbccddeef\"/>"
                                 "</property><property id=\"d\"><Inspectable uuid=\"\"/></property>");
    ASSERT_EQ(Variables(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Capitals are accepted on reading, and ToText gives small letters.
    EXPECT_EQ(list[0].m_uuid.ToText(), CString(u"00112233-4455-6677-8899-aabbccddeeff"));
    // Index 0 is compared with each of the others here, and the inner loop compares the new ones
    // with each other, so no two of the four may be equal.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(list[i].m_uuid, list[0].m_uuid);
        EXPECT_NE(list[i].m_uuid.bytes, (std::array<uint8_t, 16>{})) << "a new one";
        for (int j = 1; j < i; ++j)
            EXPECT_NE(list[i].m_uuid, list[j].m_uuid);
    }
}

TEST(UserPropsParser, EscapedCommasAreDecodedOnlyWhenAsked)
{
    // Two decodings are at work. The XML parser turns &amp; into &, which leaves x&#2Cy,z. That is
    // split at its one bare comma, and only then does &#2C become a comma. Decoding before the
    // split would give three elements, x, y and z.
    const std::string xml = "<property id=\"a\"><Inspectable type=\"Array\" defaultValue=\"x&amp;#2Cy,z\"/></property>";
    EXPECT_EQ(ElementValues(Read(xml, true)[0].m_value), (std::vector<std::string>{"x,y", "z"}));
    EXPECT_EQ(ElementValues(Read(xml, false)[0].m_value), (std::vector<std::string>{"x&#2Cy", "z"}));
}

TEST(UserPropsParser, SetSortsWhenAskedAndRaisesTheChangeVersion)
{
    // The ids tell natural order from plain text order: by characters b10 would come before b2.
    const std::string xml = "<property id=\"b2\"><Inspectable/></property><property id=\"b10\"><Inspectable/>"
                            "</property><property id=\"a\"><Inspectable/></property>";
    EXPECT_EQ(Variables(Read(xml, false, false)), (std::vector<std::string>{"b2", "b10", "a"}));
    EXPECT_EQ(Variables(Read(xml, false, true)), (std::vector<std::string>{"a", "b2", "b10"}));

    CUserProps list;
    // A new list starts with flag 1 and version 0. Empty text counts as success but leaves both
    // alone, so a caller cannot tell from the result whether the list was replaced.
    EXPECT_TRUE(list.Set(std::string(), true, false));
    EXPECT_EQ(list.m_listFlag, 1) << "an empty text changes nothing";
    EXPECT_EQ(list.m_changeVersion, 0);
    EXPECT_TRUE(list.Set(xml, true, false));
    // Text that is taken in clears the flag and raises the version by one.
    EXPECT_EQ(list.m_listFlag, 0);
    EXPECT_EQ(list.m_changeVersion, 1);
    // Unlike empty text this is a real replacement: the old parameters go and the version rises
    // from 1 to 2.
    EXPECT_TRUE(list.Set("<other/>", true, false));
    EXPECT_EQ(list.GetCount(), 0) << "well-formed text without parameters empties the list";
    EXPECT_EQ(list.m_changeVersion, 2);
}

TEST(UserPropsParser, TextThatIsNotWellFormedLeavesTheListAsItWas)
{
    CUserProps list = Read("<property id=\"kept\"><Inspectable/></property>");
    // Read has left the flag at 0. Raising it here lets the loop notice a failed Set that clears
    // it all the same.
    list.m_listFlag = 1;
    const int version = list.m_changeVersion;
    // In turn: a property left open, a bare < in an attribute value, a document type declaring an
    // external entity, a reference to an entity nobody declared, and an end tag without a start.
    // In the last, a complete property follows the error, and it must not get into the list.
    for (const char* bad : {"<property id=\"a\"><Inspectable/>", "<property id=\"a\" x=\"<\"/>",
                            "<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p>&e;</p>",
                            "<property id=\"&undefined;\"><Inspectable/></property>",
                            "</properties><property id=\"x\"><Inspectable/></property>"}) {
        SCOPED_TRACE(bad);
        CString error;
        EXPECT_FALSE(list.Set(bad, true, false, &error));
        EXPECT_FALSE(error.IsEmpty()) << "the parser's message reaches the caller";
        EXPECT_EQ(Variables(list), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(list.m_listFlag, 1);
        EXPECT_EQ(list.m_changeVersion, version);
    }
}

// Line breaks and tabs in every kind of text a list writes, through its
// properties XML: bare inside an attribute value, the parser would hand
// each back as a blank.
TEST(UserPropsParser, LineBreaksAndTabsSurviveThePropertiesXml)
{
    // One parameter of each kind that keeps its text differently: a plain value, an array, a list
    // of choices and a collection.
    CUserProps list;
    NameValueInfo text = parameterfixtures::MakeParameter(u"text", u"Two\nlines", u"one\ntwo\tthree\rfour");
    text.m_category = CString(u"A\tB");
    list.Push(&text);
    NameValueInfo array = parameterfixtures::MakeParameter(u"array", u"array", u"", ValueInfo::kValueTypeArray);
    // The second element holds a comma besides its tab, so it must survive the escaping of commas
    // and of white space together.
    for (const char16_t* e : {u"a\nb", u"c,\td"})
        array.m_value.AddValue(CString(e), ValueInfo::kValueTypeArray);
    list.Push(&array);
    NameValueInfo choice = parameterfixtures::MakeParameter(u"choice", u"choice", u"", ValueInfo::kValueTypeList);
    for (const char16_t* e : {u"x\ny", u"z"})
        choice.m_value.AddValue(CString(e), ValueInfo::kValueTypeList);
    choice.m_value.m_listIndex = 0;
    list.Push(&choice);
    NameValueInfo items = parameterfixtures::MakeParameter(u"items", u"items", u"", ValueInfo::kValueTypeCollection);
    items.m_value.m_collectionClass = CString(u"C");
    items.m_value.m_collectionItem = CString(u"I");
    items.m_value.m_identifier = CString(u"label");
    // The order matters: the attribute is added first, then an item, and only then can the value
    // at item 0, attribute 0 be set.
    items.m_value.AddCollectionItemAttribute(CString(u"label"), CString(u"first\nsecond"),
                                             ValueInfo::kValueTypeString, CString(), false);
    items.m_value.AddCollectionItem();
    items.m_value.SetCollectionItemValue(0, 0, CString(u"North,\n\tby west"));
    list.Push(&items);

    // Get and Read must be given the same choice about commas. Written escaped and read plain,
    // "c,\td" would come back with the escape still in it.
    const std::string xml = list.Get(true);
    const CUserProps back = Read(xml, true);
    ASSERT_EQ(back.GetCount(), 4) << xml;
    // The 0 leaves identifiers out of the comparison. IsEqual also passes over the category, which
    // is why that is checked separately below.
    EXPECT_TRUE(back.IsEqual(list, 0)) << xml;
    EXPECT_EQ(back.m_params[0].m_name, CString(u"Two\nlines"));
    EXPECT_EQ(back.m_params[0].m_category, CString(u"A\tB"));
    EXPECT_EQ(back.m_params[0].m_value.GetValue(0), CString(u"one\ntwo\tthree\rfour"));
    EXPECT_EQ(ElementValues(back.m_params[1].m_value), (std::vector<std::string>{"a\nb", "c,\td"}));
    EXPECT_EQ(back.m_params[2].m_value.GetValue(0), CString(u"x\ny"));
    EXPECT_EQ(back.m_params[3].m_value.GetCollectionItemValue(0, 0), CString(u"North,\n\tby west"));
    EXPECT_EQ(back.m_params[3].m_value.m_itemAttributes[0].value, CString(u"first\nsecond"));
    // Tabs can be looked for in the whole text because the writer indents with blanks. Line breaks
    // cannot, as they also end each line of the XML.
    EXPECT_EQ(xml.find('\t'), std::string::npos) << xml;
}

// Lists saved before line breaks were written as references hold them bare
// inside attribute values; they read back as written, and the line breaks
// between elements, in comments and in character data stay as they are.
TEST(UserPropsParser, BareLineBreaksOfEarlierListsAreKept)
{
    // Both kinds of quotes appear, and a line break also stands between two attributes, where it
    // is markup and must not be taken for part of a value.
    const std::string xml = "<!-- a\ncomment -->\n   <property id=\"t\">\n      <Inspectable name=\"t\"\n variable=\"t\" "
                            "defaultValue=\"one\ntwo\r\nthree\tfour\rfive\" type=\"String\"/>\n   </property>\n"
                            "   <property id='c'>\n      <Inspectable name='c' variable='c' type='Collection' "
                            "defaultValue='C, I, l, 1, l, 5, , , 1, a\nb'/>\n"
                            "   </property>\n";
    const CUserProps back = Read(xml, true);
    ASSERT_EQ(back.GetCount(), 2);
    // A carriage return with a line feed becomes one line feed; a carriage return alone and a tab
    // stay as they are.
    EXPECT_EQ(back.m_params[0].m_value.GetValue(0), CString(u"one\ntwo\nthree\tfour\rfive"));
    // The item's value is the last field of the comma-separated text, and its line break must not
    // end the field.
    EXPECT_EQ(back.m_params[1].m_value.GetCollectionItemValue(0, 0), CString(u"a\nb"));
}

} // namespace userpropsparsertest
