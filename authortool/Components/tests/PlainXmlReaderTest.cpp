#include "Components/PlainXmlReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Components/UserProps.h"
#include "Components/UserPropsParser.h"
#include "Components/ValueInfo.h"

namespace plainxmlreadertest {

// What a reader made of a text: its answer, message and the list's fields.
std::string Outcome(const std::string& xml, bool escapedCommas, PropertiesReader reader, bool* quick = nullptr)
{
    CUserProps list;
    list.m_params.Clear();
    CString error;
    const bool ok = ReadPropertiesXml(xml, escapedCommas, reader, list, &error, quick);
    std::string out = ok ? "read\n" : "refused " + error.ToUtf8() + "\n";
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
    return out + list.Get(true);
}

struct Case
{
    const char* xml;
    bool quick; // read to the end by the quick reader
};

// Each text gives the same with the quick reader first as with the general
// parser alone; the quick reader reads the plain ones itself.
TEST(PlainXmlReader, ReadsAsTheGeneralParserDoes)
{
    const Case cases[] = {
        {"<property id=\"a\"><Inspectable name=\"a\" defaultValue=\"x&amp;y&#10;z&#x9;&lt;&gt;&apos;&quot;\" "
         "type=\"String\"/></property>",
         true},
        {"<property id='a'><Inspectable name='a' defaultValue='say \"hi\"' type='String'/></property>", true},
        {"<property id=\"a\"><Inspectable name=\"a\" uuid=\"0A1B2C3D-4e5f-6071-8293-a4b5c6d7e8f9\"/>"
         "<Inspectable name=\"b\" uuid=\"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f&#x39;\"/></property>",
         true},
        {"<property id = \"a\" ><Inspectable\n name\t=\r\n'a' verbose=\" 12x\" listOffset=\"-3\" /></property >", true},
        {"<property id=\"a\"><Inspectable name=\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80&#x1F600;&#65;\"/></property>", true},
        {"<class><InspectableList a=\"x\" b=\"y\"/><property id=\"x\"><Inspectable/></property>"
         "<property id=\"z\"><Inspectable/></property></class><class><InspectableList a=\"z\"/></class>",
         true},
        {"<property id=\"e\"><Inspectable enumeration=\"a, b ,c\" defaultValue=\"b\"/></property>"
         "<property id=\"e\"><Inspectable/></property> text ] > more",
         true},
        {"<Collection collectionClass=\"C\" collectionItem=\"I\" identifier=\"i\" name=\"n\" variable=\"v\"/>", true},
        {"<property id=\"a\"><Inspectable name=\"a\" defaultValue=\"C, I, l, 1, l, 5, , , 2, x&amp;amp;#2Cy, "
         "&amp;#10;z\" type=\"Collection\"/></property>",
         true},
        // A Collection read from its text as written: a comma, "&" or blank
        // written as a reference acts as one written as it stands, also
        // inside the Collection's own entities and encoded comma.
        {"<property id=\"a\"><Inspectable type=\"Collection\" defaultValue=\"C&#44;I&#x2C; i ,2,l,3,&#38;lt;,x|y,"
         "n, 0,,, 3,&#9; a&amp;&#35;2C&#x20;,&amp;&#108;t;&amp;#2C&amp;amp;&amp;&#x26;quot;,"
         "&#x1F600; &#xA0;b&#xA0; ,\xc3\xa9&#13;&#10;,&#x2003;c&#x2003;,x&amp;\"/></property>",
         true},
        {"<property id=\"a\" defaultValue=\"A, B, c, 1, l, 1, , , 2, one&#44;two, three\"><Inspectable "
         "name=\"n\"/><Collection collectionClass=\"K\" name=\"m\" variable=\"v\"/></property>"
         "<property id=\"b\" defaultValue=\"x&amp;y, z\"><Inspectable type=\"Collection\" "
         "enumeration=\"q,x&amp;y, z\"/></property><method id=\"m\"/><Collection name=\"o\"/>",
         true},
        {"<property id=\"a\"><Inspectable defaultValue=\"A,B,c,1,l,1,,,2,&#x1F600;,&#xFFFD;\t\r\nx\" "
         "type=\"Collection\"/></property>",
         true},
        {"<a-b.c_d id=\"1\"/><property id=\"a\" type=\"Number\" defaultValue=\"12ab\"><Inspectable "
         "environment=\"none\"/><Inspectable environment=\"NONE\"/></property>",
         true},
        {"plain text only", true},
        // Left to the general parser, which reads or refuses them.
        {"<!-- c --><property id=\"a\"><Inspectable name=\"a\"/></property>", false},
        {"<property id=\"a\"><![CDATA[x]]><Inspectable name=\"a\"/></property>", false},
        {"<?pi x?><property id=\"a\"><Inspectable name=\"a\"/></property>", false},
        {"<p:property id=\"a\"><Inspectable name=\"a\"/></p:property>", false},
        {"<property xmlns=\"urn:x\" id=\"a\"><Inspectable name=\"a\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"&unknown;\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"&#0;\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"&#X41;\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"\xc3\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"\xed\xa0\x80\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"\xef\xbf\xbe\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"\xe0\x80\xaf\"/></property>", false},
        {"<property id=\"a\" id=\"b\"><Inspectable name=\"a\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"a\"b=\"c\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"<\"/></property>", false},
        {"<property id=\"a\"><Inspectable name=\"a\"></property>", false},
        {"<property id=\"a\"/></property>", false},
        {"<property id=\"a\"/> text ]]> more", false},
        {"<property id=\"a\"/> text & more", false},
        {"<property id=\"a\"/> \x01", false},
        {"<property id=\"a\"/><", false},
        {"<1a/>", false},
        {"<?xml version=\"1.0\"?><property id=\"a\"/>", false},
        {"<!DOCTYPE x><property id=\"a\"/>", false},
        {"</properties><properties>", false},
    };
    for (const Case& c : cases) {
        for (const bool escapedCommas : {false, true}) {
            bool quick = false;
            EXPECT_EQ(Outcome(c.xml, escapedCommas, PropertiesReader::kQuickFirst, &quick),
                      Outcome(c.xml, escapedCommas, PropertiesReader::kGeneralOnly))
                << c.xml;
            EXPECT_EQ(quick, c.quick) << c.xml;
        }
    }
}

// A large list as Get writes it is read by the quick reader alone, to the
// same list.
TEST(PlainXmlReader, ReadsALargeListItself)
{
    CUserProps list;
    for (int p = 0; p < 20; ++p) {
        NameValueInfo parameter;
        parameter.m_name.Format(u"items%i \"quoted\" <%i>", p, p);
        ValueInfo& value = parameter.m_value;
        value.SetType(ValueInfo::kValueTypeCollection);
        value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString, CString(), false);
        for (int i = 0; i < 200; ++i) {
            value.AddCollectionItem();
            CString label;
            label.Format(u"Item %i, & \u00e9\U0001F600\n\t'x'", i);
            value.SetCollectionItemValue(i, 0, label);
        }
        list.Push(&parameter);
    }
    const std::string xml = list.Get(true);
    bool quick = false;
    EXPECT_EQ(Outcome(xml, true, PropertiesReader::kQuickFirst, &quick),
              Outcome(xml, true, PropertiesReader::kGeneralOnly));
    EXPECT_TRUE(quick);
    CUserProps back;
    ASSERT_TRUE(back.Set(xml, true, false));
    EXPECT_TRUE(back.IsEqual(list, 0));
}

class Recorder : public components::PlainXmlReader::Handler
{
public:
    void StartElement(std::u16string_view name,
                      const std::vector<components::PlainXmlReader::Attribute>& attributes) override
    {
        std::u16string line(name);
        for (const auto& attribute : attributes)
            line += u" " + std::u16string(attribute.name) + u"=[" + std::u16string(attribute.value) + u"]";
        lines.push_back(line);
    }
    std::vector<std::u16string> lines;
};

// Bare line breaks and tabs in a value are blanks (a carriage return and
// line feed one blank); the references keep them.
TEST(PlainXmlReader, ValuesAreNormalisedAsXmlSays)
{
    Recorder recorder;
    components::PlainXmlReader reader;
    ASSERT_TRUE(reader.Read(u"root", "<e a=\"1\t2\n3\r\n4\r5\" b='&#10;&#13;&#9;'/>", recorder));
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0], u"root");
    EXPECT_EQ(recorder.lines[1], u"e a=[1 2 3 4 5] b=[\n\r\t]");
    Recorder deep;
    std::string nested;
    for (int i = 0; i < 300; ++i)
        nested += "<e>";
    EXPECT_FALSE(reader.Read(u"root", nested, deep));
}

// Pieces of attribute values the quick reader takes: references that give
// the Collection's entities, commas and blanks, and the characters around
// them, written as they stand or as references of either kind.
const char* const kFragments[] = {
    "a", "Z", " ", "\t", "\n", "\r\n", "\r", ",", "&#44;", "&#x2C;", "&amp;", "&amp;amp;", "&#38;", "&#x26;", "#2C",
    "&amp;#2C", "&amp;amp;#2C", "&#35;2C", "&quot;", "&amp;quot;", "&lt;", "&amp;lt;", "&gt;", "&#39;", "&amp;#39;",
    "&apos;", "&amp;apos;", "&#10;", "&amp;#10;", "&amp;#13;", "&amp;#9;", "&#x9;", "&#13;", "|", "1", "7", "'",
    "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "&#x1F600;", "&#xA0;", "\xc2\xa0", "&#x2003;", "&amp;&#97;mp;",
    "&#x7F;", "\x7f", "0123456789abcdefghij", "&amp;a", "&amp;#2", "&amp;#2C&amp;#2C", "&amp;am", "&#38;amp;#2C",
    // An entity's name after something else than "&".
    "amp;", "amp;#2C", "quot;", "#2C",
    // Encoded commas as the properties XML holds them, and near misses.
    "&amp;amp;#2C&amp;amp;#2C", "&amp;amp;#2c", "&amp;amp;#2C,", "&amp;amp;#2C ", "&amp;amp;#",
    "&amp;amp;&amp;#2C"};

std::string RandomValue(std::mt19937& random, size_t fragments)
{
    std::uniform_int_distribution<size_t> pick(0, std::size(kFragments) - 1);
    std::string value;
    for (size_t i = 0; i < fragments; ++i)
        value += kFragments[pick(random)];
    return value;
}

// The value as the reader hands it over: its bytes, and its text when it
// turned it into UTF-16 itself.
struct Captured : components::PlainXmlReader::Handler
{
    void StartElement(std::u16string_view, const std::vector<components::PlainXmlReader::Attribute>& attributes) override
    {
        if (attributes.empty())
            return;
        raw = std::string(attributes[0].raw);
        decoded = attributes[0].decoded;
        value = components::PlainXmlReader::Value(attributes[0]);
    }
    std::string raw;
    bool decoded = false;
    std::u16string value;
};

std::string Fields(const ValueInfo& value)
{
    std::string out = value.m_collectionClass.ToUtf8() + "|" + value.m_collectionItem.ToUtf8() + "|" +
                      value.m_identifier.ToUtf8() + "\n";
    for (const ValueInfo::SubValue& attribute : value.m_itemAttributes)
        out += attribute.name.ToUtf8() + "|" + std::to_string(attribute.type) + "|" + attribute.value.ToUtf8() + "|" +
               attribute.enumeration.ToUtf8() + "\n";
    for (int i = 0; i < value.m_items.Count(); ++i) {
        out += "[";
        for (int j = 0; j < value.m_items.TextCount(i); ++j)
            out += CString(value.m_items.Text(i, j)).ToUtf8() + "]";
        out += "\n";
    }
    return out;
}

// A Collection read in one pass from the bytes of its attribute value is the
// one read from the value's text; and the text made from the bytes is the
// one the reader makes itself. Texts of every kind of piece, head and items
// alike, and values long enough to be handed over as written.
TEST(PlainXmlReader, CollectionsReadFromTheBytesAreThoseReadFromTheText)
{
    std::mt19937 random(169);
    std::vector<std::string> values = {"", " ", ",", "&#44;", "C, I, l, 1, a, 5, , , 2, x, y", "C,I,l,0,3,x,y,z",
                                       "C, I, l, 2, a, 5, x|y, |, b, 0, , , 40, "};
    for (int i = 0; i < 600; ++i)
        values.push_back((i % 2 ? "C, I, l, 2, a, 5, , , b, 0, , , 40, " : "") + RandomValue(random, 1 + i % 40));
    for (const char* fragment : kFragments)
        values.push_back(std::string("C, I, l, 1, a, 5, , , 3, ") + fragment + ", x" + fragment + "y, " + fragment);
    for (const std::string& value : values) {
        Captured captured;
        components::PlainXmlReader reader;
        ASSERT_TRUE(reader.Read(u"root", "<e a=\"" + value + "\"/>", captured)) << value;
        ASSERT_TRUE(captured.decoded);
        components::PlainXmlReader::Attribute asWritten;
        asWritten.raw = captured.raw;
        asWritten.decoded = false;
        EXPECT_EQ(components::PlainXmlReader::Value(asWritten), captured.value) << value;
        for (const bool decodeComma : {false, true}) {
            ValueInfo fromBytes;
            fromBytes.FromXMLCollection(captured.raw, 3, decodeComma);
            ValueInfo fromText;
            fromText.FromXMLString(CString(captured.value), ValueInfo::kValueTypeCollection, 3, decodeComma);
            EXPECT_EQ(Fields(fromBytes), Fields(fromText)) << value << " " << decodeComma;
            EXPECT_EQ(fromBytes.m_listIndex, 3);
            EXPECT_EQ(fromBytes.ToXMLString(true), fromText.ToXMLString(true)) << value;
        }
    }
    // Bytes no reader checked (a reference cut off at the end) are read to
    // their end and no further, both ways alike.
    for (const char* end : {"x&#12", "x&", "&#x", "a&amp", "&#", "&amp;am", "&amp;#2", "&amp;amp;#2", "&amp;amp;#2C"}) {
        const std::string value = std::string("C, I, l, 1, a, 5, , , 2, y, ") + end;
        components::PlainXmlReader::Attribute asWritten;
        asWritten.raw = value;
        asWritten.decoded = false;
        ValueInfo fromBytes;
        fromBytes.FromXMLCollection(value, 0, true);
        ValueInfo fromText;
        fromText.FromXMLString(CString(components::PlainXmlReader::Value(asWritten)), ValueInfo::kValueTypeCollection,
                               0, true);
        EXPECT_EQ(Fields(fromBytes), Fields(fromText)) << value;
        EXPECT_EQ(fromBytes.m_items.Count(), 2) << value;
    }
    // Long values go through the whole list reading as written, a
    // Collection's default given by its "property" element too; the general
    // parser reads the same.
    for (int i = 0; i < 12; ++i) {
        std::string value = "C, I, l, 2, a, 5, , , b, 0, , , 900, ";
        while (value.size() < 5000)
            value += RandomValue(random, 50);
        const std::string xml[] = {
            "<property id=\"p\"><Inspectable name=\"n\" type=\"Collection\" defaultValue=\"" + value +
                "\"/></property>",
            "<property id=\"p\" defaultValue=\"" + value +
                "\"><Collection collectionClass=\"K\" name=\"m\" variable=\"v\"/></property>",
            "<property id=\"p\" defaultValue=\"" + value + "\"><Inspectable name=\"n\" type=\"String\"/>"
                "<Inspectable name=\"o\" enumeration=\"q," + value + "\"/></property>",
            "<property id=\"p\"><Inspectable name=\"" + value + "\" defaultValue=\"" + value +
                "\" type=\"Array\"/></property>"};
        for (const std::string& text : xml) {
            for (const bool escapedCommas : {false, true}) {
                bool quick = false;
                EXPECT_EQ(Outcome(text, escapedCommas, PropertiesReader::kQuickFirst, &quick),
                          Outcome(text, escapedCommas, PropertiesReader::kGeneralOnly))
                    << text;
                EXPECT_TRUE(quick);
            }
        }
    }
}

// A long value, which the quick reader only checks sixty-four bytes at a
// time, is refused for a fault at any place in such a block, and read for an
// "&amp;" at any place; either way as the general parser reads it.
TEST(PlainXmlReader, LongValuesAreCheckedAtEveryPlace)
{
    std::string value = "C, I, l, 1, a, 5, , , 900, ";
    while (value.size() < 4200)
        value += "Item &amp;amp;#2C x,";
    const std::string faults[] = {"<", "\x01", "\xff", "&bogus;", "&#0;", "&#xD800;", "\xc3("};
    for (size_t at = 4000; at < 4080; ++at) {
        for (const std::string& fault : faults) {
            const std::string text = "<property id=\"p\"><Inspectable name=\"n\" type=\"Collection\" defaultValue=\"" +
                                     value.substr(0, at) + fault + value.substr(at) + "\"/></property>";
            bool quick = true;
            EXPECT_EQ(Outcome(text, true, PropertiesReader::kQuickFirst, &quick),
                      Outcome(text, true, PropertiesReader::kGeneralOnly))
                << at << " " << fault;
            EXPECT_FALSE(quick) << at << " " << fault;
        }
        const std::string text = "<property id=\"p\"><Inspectable name=\"n\" type=\"Collection\" defaultValue=\"" +
                                 value.substr(0, at) + "a&amp;b" + value.substr(at) + "\"/></property>";
        EXPECT_EQ(Outcome(text, true, PropertiesReader::kQuickFirst), Outcome(text, true, PropertiesReader::kGeneralOnly))
            << at;
    }
}

} // namespace plainxmlreadertest
