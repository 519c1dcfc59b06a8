/*
 * Checks how ValueInfo values are written as XML attribute text and read back. Most round trips go
 * from ExportXML through the real XML parser into FromXMLString, so each escaping layer is undone
 * by the stage that meets it: the parser removes the XML entities, and the reader then splits the
 * text and restores commas. Other cases compare ToXMLString with exact text or feed hand-written
 * text to the reader, including texts that end early or carry wrong counts. The last test also
 * needs a folder tree on disk and an environment variable that is restored afterwards.
 */
#include "Components/ValueInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Components/tests/ParameterFixtures.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/XmlParsing.h"
#include "Utility/tests/TestText.h"

namespace valueinfoxmltest {

using parameterfixtures::ElementNames;
using parameterfixtures::ElementValues;
using VT = ValueInfo::ValueType;

// The attributes of one element as the XML parser hands them over.
class AttributeReader : public GenericXMLParseHandler
{
public:
    void StartElement(const std::u16string&, const xmlparser::Attributes& attributes) override
    {
        // Each element replaces what the one before left, which is enough because ParsedAttributes
        // parses a single element.
        m_attributes = attributes;
    }
    xmlparser::Attributes m_attributes;
};

// Wraps the attributes in one empty element so that they form a whole document. A failed parse is
// reported with the parser's error and the full text, but the test goes on with whatever the
// reader holds.
xmlparser::Attributes ParsedAttributes(const CString& attributes)
{
    AttributeReader reader;
    std::u16string error;
    const std::u16string xml = u"<e " + attributes.Str() + u"/>";
    EXPECT_TRUE(xmlparser::ParseXMLText(xml, reader, &error)) << CString(error).ToUtf8() << "\n"
                                                               << CString(xml).ToUtf8();
    return reader.m_attributes;
}

// The value's text written into an attribute and decoded by the XML parser.
CString ThroughParser(const ValueInfo& value, bool encode)
{
    // The export runs on a copy, so the caller's value stays as it was and can be compared
    // afterwards.
    ValueInfo copy = value;
    CString xml;
    copy.ExportXML(xml, encode);
    // One layer of escaping is gone by now: "x&amp;#2Cy" in the XML arrives here as "x&#2Cy", the
    // form FromXMLString expects.
    return CString(ParsedAttributes(xml)[u"defaultValue"]);
}

// The default decodeComma of true goes with text exported with encode true: "&#2C" becomes a comma
// after the text has been split, so it does not act as a separator.
ValueInfo Read(const CString& text, VT type, int index = 0, bool decodeComma = true)
{
    ValueInfo value;
    value.FromXMLString(text, type, index, decodeComma);
    return value;
}

// Elements get the container's own type, which is also the type they have after being read back.
ValueInfo ArrayOf(VT type, std::initializer_list<const char16_t*> elements)
{
    ValueInfo value;
    value.SetType(type);
    for (const char16_t* e : elements)
        value.AddValue(CString(e), type);
    return value;
}

// Environment variable set for one test.
class ScopedEnv
{
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; a string
    // literal does. The flag tells a variable that was unset from one that was set to an empty
    // text, and the destructor needs that to choose between unsetenv and setenv.
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        // The old text is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

void Touch(const CString& path)
{
    // An ofstream does not create missing folders, so they are made first. The temporary stream
    // closes at the end of its statement, so the file is complete when Touch returns.
    std::filesystem::create_directories(std::filesystem::path(path.ToUtf8()).parent_path());
    std::ofstream(path.ToUtf8()) << "skin";
}


TEST(ValueInfoXML, EscapingDropsControlsAndWritesLineBreaksAsReferences)
{
    // A CR LF pair becomes one "&#10;" while a lone CR keeps its own "&#13;". References are
    // needed because an XML parser turns raw line breaks and tabs in an attribute value into
    // spaces. The ampersand of the comma escape is itself escaped, giving "&amp;#2C", so that
    // "&#2C" is left after parsing. U+0085 is kept although the control characters around it are
    // dropped.
    const struct {
        const char16_t* text;
        bool commas;
        const char16_t* escaped;
    } cases[] = {
        {u"a<b>&\"'", false, u"a&lt;b&gt;&amp;&quot;&apos;"},
        {u"x,y", false, u"x,y"},
        {u"x,y", true, u"x&amp;#2Cy"},
        {u"one\r\ntwo\rthree\n\tfour", false, u"one&#10;two&#13;three&#10;&#9;four"},
        {u"\u0001\u0008\u000b\u000c\u000e\u001f\u007f\u0084\u0086\u009f|\u0085\u00a0\ufffe\uffff\ufffd", false,
         u"|\u0085\u00a0\ufffd"},
    };
    for (const auto& c : cases) {
        CString text(c.text);
        encode_XML_helper(text, c.commas);
        EXPECT_EQ(text, CString(c.escaped)) << CString(c.text).ToUtf8();
    }
    // The length of 3 is given because a plain literal would end at the NUL.
    CString withNul(std::u16string(u"a\0b", 3));
    encode_XML_helper(withNul, false);
    EXPECT_EQ(withNul, CString(u"ab")) << "a NUL cannot stand in XML either";
}

TEST(ValueInfoXML, ArraysCarryTheirCommasThroughTheParser)
{
    const ValueInfo array = ArrayOf(ValueInfo::kValueTypeArray, {u"x,y", u"z"});
    EXPECT_EQ(array.ToXMLString(true), CString(u"x&amp;#2Cy,z"));
    // Without encoding, the comma inside the first element looks like a separator, so this text
    // would read back as three elements instead of two.
    EXPECT_EQ(array.ToXMLString(false), CString(u"x,y,z"));
    const CString parsed = ThroughParser(array, true);
    EXPECT_EQ(parsed, CString(u"x&#2Cy,z"));
    const ValueInfo back = Read(parsed, ValueInfo::kValueTypeArray);
    EXPECT_EQ(ElementValues(back), (std::vector<std::string>{"x,y", "z"}));
    EXPECT_EQ(back.GetType(0), ValueInfo::kValueTypeArray);

    const ValueInfo reserved = ArrayOf(ValueInfo::kValueTypeArray, {u"<a & \"b\">", u"", u" c "});
    EXPECT_EQ(ElementValues(Read(ThroughParser(reserved, true), ValueInfo::kValueTypeArray)),
              (std::vector<std::string>{"<a & \"b\">", "", "c"}))
        << "reserved characters come back, an empty element keeps its place, blanks at the ends go";
}

TEST(ValueInfoXML, EmptyTextsReadAsValuesWithoutElements)
{
    // The type and the list index are taken over even when there is nothing to split; index 2 is
    // kept although no choice exists for it.
    for (const VT type : {ValueInfo::kValueTypeArray, ValueInfo::kValueTypeList, ValueInfo::kValueTypeObject,
                          ValueInfo::kValueTypeVideoCuePoints}) {
        const ValueInfo value = Read(CString(), type, 2);
        EXPECT_EQ(value.m_valueType, type);
        EXPECT_EQ(value.m_listIndex, 2);
        EXPECT_EQ(value.GetCount(), 0) << ValueInfo::GetTypeName(type).ToUtf8();
    }
    ValueInfo none;
    none.SetType(ValueInfo::kValueTypeNumber);
    CString xml;
    EXPECT_TRUE(none.ExportXML(xml, true));
    EXPECT_EQ(xml, CString(u"defaultValue=\"\" type=\"Number\"")) << "a single value without elements";
}

TEST(ValueInfoXML, ListsWriteTheirSelectionAndChoicesAsTwoAttributes)
{
    ValueInfo list = ArrayOf(ValueInfo::kValueTypeList, {u"a", u"b", u"c"});
    // The index counts from zero, so 1 selects "b". The default carries just that choice, while
    // the enumeration carries them all.
    list.m_listIndex = 1;
    CString xml;
    list.ExportXML(xml, true);
    EXPECT_EQ(xml, CString(u"defaultValue=\"b\" enumeration=\"a,b,c\" type=\"List\""));

    // Index 0 is tried on a list without choices, and 3 and -1 on the list of three. Without a
    // valid selection the enumeration is written empty too, even when choices exist.
    for (const int index : {0, 3, -1}) {
        ValueInfo none = index == 0 ? ArrayOf(ValueInfo::kValueTypeList, {}) : list;
        none.m_listIndex = index;
        CString empty;
        none.ExportXML(empty, true);
        EXPECT_EQ(empty, CString(u"defaultValue=\"\" enumeration=\"\" type=\"List\"")) << "index " << index;
    }

    // The comma in "1,5" must be escaped within the enumeration, or reading would find three
    // choices instead of two.
    ValueInfo commas = ArrayOf(ValueInfo::kValueTypeList, {u"1,5", u"2"});
    CString written;
    commas.ExportXML(written, true);
    xmlparser::Attributes attributes = ParsedAttributes(written);
    // The selection comes from the index argument, not from the written defaultValue; index 0
    // gives "1,5".
    const ValueInfo back = Read(CString(attributes[u"enumeration"]), ValueInfo::kValueTypeList, 0);
    EXPECT_EQ(ElementValues(back), (std::vector<std::string>{"1,5", "2"}));
    EXPECT_EQ(back.GetValue(), CString(u"1,5"));
}

TEST(ValueInfoXML, ObjectsSplitEachPieceAtItsFirstColon)
{
    ValueInfo object;
    object.SetType(ValueInfo::kValueTypeObject);
    object.AddValue(CString(u"x,y"), CString(u"1<2"), ValueInfo::kValueTypeString);
    object.AddValue(CString(u"k\"q"), CString(u"a:b"), ValueInfo::kValueTypeString);
    // Commas are escaped in names as well as values, since a comma ends a piece. Colons are left
    // as they are: "k"q:a:b" splits at its first colon into the name k"q and the value a:b.
    EXPECT_EQ(object.ToXMLString(true), CString(u"x&amp;#2Cy:1&lt;2,k&quot;q:a:b"));
    EXPECT_EQ(object.ToXMLString(false), CString(u"x,y:1<2,k\"q:a:b"));
    const ValueInfo back = Read(ThroughParser(object, true), ValueInfo::kValueTypeObject);
    EXPECT_EQ(ElementNames(back), (std::vector<std::string>{"x,y", "k\"q"}))
        << "names come back whole, their commas and quotation marks included";
    EXPECT_EQ(ElementValues(back), (std::vector<std::string>{"1<2", "a:b"}));
    EXPECT_EQ(back.GetType(0), ValueInfo::kValueTypeObject);

    // A piece without a colon serves as both name and value, and blanks around names and values
    // are trimmed.
    const ValueInfo bare = Read(CString(u" alone , n : v "), ValueInfo::kValueTypeObject);
    EXPECT_EQ(ElementNames(bare), (std::vector<std::string>{"alone", "n"}));
    EXPECT_EQ(ElementValues(bare), (std::vector<std::string>{"alone", "v"})) << "a piece without a colon";
}

TEST(ValueInfoXML, CollectionsAreOneTextEscapedOnceMore)
{
    // The written text is a flat list: class, item, identifier, the number of attributes, four
    // fields for each attribute, the number of items and then the item values. The type is stored
    // as a number, here 5 for String.
    ValueInfo collection;
    collection.SetType(ValueInfo::kValueTypeCollection);
    collection.m_collectionClass = CString(u"C");
    collection.m_collectionItem = CString(u"I");
    collection.m_identifier = CString(u"label");
    collection.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString, CString(),
                                          false);
    collection.AddCollectionItem();
    collection.SetCollectionItemValue(0, 0, CString(u"a,b"));
    // Before the final escaping the text is "C, I, label, 1, label, 5, , , 1,
    // a&amp;#2Cb"; the final escaping doubles the item's ampersand.
    EXPECT_EQ(collection.ToXMLString(true), CString(u"C, I, label, 1, label, 5, , , 1, a&amp;amp;#2Cb"));

    // The parser takes off the outer layer and leaves "a&amp;#2Cb"; the reader then undoes the
    // item's own layer and the comma escape to reach "a,b".
    const ValueInfo back = Read(ThroughParser(collection, true), ValueInfo::kValueTypeCollection, 0);
    EXPECT_EQ(back.m_collectionClass, CString(u"C"));
    EXPECT_EQ(back.m_collectionItem, CString(u"I"));
    EXPECT_EQ(back.m_identifier, CString(u"label"));
    ASSERT_EQ(back.GetCollectionItemAttributeCount(), 1);
    EXPECT_EQ(back.GetCollectionItemAttributeName(0), CString(u"label"));
    EXPECT_EQ(back.GetCollectionItemAttributeType(0), ValueInfo::kValueTypeString);
    ASSERT_EQ(back.GetCollectionItemCount(), 1);
    EXPECT_EQ(back.GetCollectionItemValue(0, 0), CString(u"a,b"));
    EXPECT_TRUE(back.IsEqual(collection));
}

TEST(ValueInfoXML, CollectionItemsKeepReservedTextsAndChoicesTheirCommas)
{
    ValueInfo collection;
    collection.SetType(ValueInfo::kValueTypeCollection);
    // The length of 10 takes in the NUL in the middle and the literal's closing NUL. Both are
    // dropped on export together with U+0001, which leaves "my.List".
    collection.m_collectionClass = CString(std::u16string(u"my.\u0001Li\0st", 10));
    collection.AddCollectionItemAttribute(CString(u"kind"), CString(u"b"), ValueInfo::kValueTypeString,
                                          CString(u"a,b|c"), false);
    // No item sets this attribute, so its default "0" is what the items must read back.
    collection.AddCollectionItemAttribute(CString(u"size"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(),
                                          false);
    // The second text looks as if it were already escaped and must come back letter for letter.
    // The third is the comma escape itself, which the reader cannot tell from a written comma.
    for (const char16_t* text : {u"<tag attr=\"1\">", u"it's &amp; &apos; done", u"&#2C"}) {
        collection.AddCollectionItem();
        collection.SetCollectionItemValue(collection.GetCollectionItemCount() - 1, 0, CString(text));
    }
    const ValueInfo back = Read(ThroughParser(collection, true), ValueInfo::kValueTypeCollection);
    ASSERT_EQ(back.GetCollectionItemCount(), 3);
    EXPECT_EQ(back.GetCollectionItemValue(0, 0), CString(u"<tag attr=\"1\">"));
    EXPECT_EQ(back.GetCollectionItemValue(1, 0), CString(u"it's &amp; &apos; done"))
        << "entity texts in an item are not decoded twice";
    EXPECT_EQ(back.GetCollectionItemValue(2, 0), CString(u",")) << "a text holding the comma escape";
    EXPECT_EQ(back.GetCollectionItemValue(0, 1), CString(u"0"));
    EXPECT_EQ(back.m_itemAttributes[0].enumeration, CString(u"a,b,c")) << "\"|\" reads as a comma too";
    EXPECT_EQ(back.m_itemAttributes[0].value, CString(u"b"));
    EXPECT_EQ(back.m_collectionClass, CString(u"my.List")) << "characters XML cannot carry are dropped";
}

TEST(ValueInfoXML, ACollectionTextThatEndsEarlyLeavesTheRestEmpty)
{
    // The count promises two attributes, but the text ends after the second one's name. That
    // attribute still exists, with an unknown type and an empty value, and the missing item count
    // reads as no items.
    const ValueInfo partial = Read(CString(u"C, I, id, 2, a, 5, d, e, b"), ValueInfo::kValueTypeCollection, 0);
    ASSERT_EQ(partial.GetCollectionItemAttributeCount(), 2);
    EXPECT_EQ(partial.m_itemAttributes[1].name, CString(u"b"));
    EXPECT_EQ(partial.m_itemAttributes[1].type, ValueInfo::kValueTypeUnknown);
    EXPECT_TRUE(partial.m_itemAttributes[1].value.IsEmpty());
    EXPECT_EQ(partial.GetCollectionItemCount(), 0);

    // A count far beyond what the text holds is cut to what it holds.
    const ValueInfo attributes =
        Read(CString(u"C, I, id, 2000000000, a, 5, d, e"), ValueInfo::kValueTypeCollection, 0);
    EXPECT_EQ(attributes.GetCollectionItemAttributeCount(), 1);
    // With one attribute an item uses one field, so the two fields after the count, x and y, make
    // two items out of the claimed 2000000000.
    const ValueInfo items = Read(CString(u"C, I, id, 1, a, 5, d, e, 2000000000, x, y"),
                                 ValueInfo::kValueTypeCollection, 0);
    EXPECT_EQ(items.GetCollectionItemCount(), 2);
    EXPECT_EQ(items.GetCollectionItemValue(1, 0), CString(u"y"));
    // Negative counts read as zero, for attributes and items alike.
    const ValueInfo negative = Read(CString(u"C, I, id, -4, -1"), ValueInfo::kValueTypeCollection, 0);
    EXPECT_EQ(negative.GetCollectionItemAttributeCount(), 0);
    EXPECT_EQ(negative.GetCollectionItemCount(), 0);
    // An item without attributes uses up no fields, so the remaining text could not limit a count
    // of 1000000; the result is no items at all.
    const ValueInfo bare = Read(CString(u"C, I, id, 0, 1000000"), ValueInfo::kValueTypeCollection, 0);
    EXPECT_EQ(bare.GetCollectionItemCount(), 0) << "items without attributes hold nothing";

    // Filled in beforehand to show that an empty text sets the type and list index and leaves the
    // other members alone.
    ValueInfo kept;
    kept.m_collectionClass = CString(u"Kept");
    kept.FromXMLString(CString(), ValueInfo::kValueTypeCollection, 4, true);
    EXPECT_EQ(kept.m_valueType, ValueInfo::kValueTypeCollection);
    EXPECT_EQ(kept.m_listIndex, 4);
    EXPECT_EQ(kept.m_collectionClass, CString(u"Kept")) << "an empty text changes nothing else";
}

TEST(ValueInfoXML, CuePointsKeepTheirBlanksAndEscapeThemselvesWithoutEncoding)
{
    ValueInfo cues;
    cues.SetType(ValueInfo::kValueTypeVideoCuePoints);
    // Cue points are written as alternating names and values. The blanks around 1.5 must survive,
    // unlike those in arrays and objects.
    cues.AddValue(CString(u"a,b"), CString(u" 1.5 "), ValueInfo::kValueTypeVideoCuePoints);
    cues.AddValue(CString(u"x &amp; \"y\" 'z'"), CString(u"2"), ValueInfo::kValueTypeVideoCuePoints);
    const CString plain = cues.ToXMLString(false);
    // Even with encode false the text is escaped, since names and values are both split at commas.
    // It uses "&#44;" for a comma and "&#39;" for an apostrophe, and an existing "&amp;" gains
    // another layer.
    EXPECT_EQ(plain, CString(u"a&#44;b, 1.5 ,x &amp;amp; &quot;y&quot; &#39;z&#39;,2"));
    // The reader undoes these escapes although decodeComma is false.
    const ValueInfo back = Read(plain, ValueInfo::kValueTypeVideoCuePoints, 0, false);
    EXPECT_EQ(ElementNames(back), (std::vector<std::string>{"a,b", "x &amp; \"y\" 'z'"}));
    EXPECT_EQ(ElementValues(back), (std::vector<std::string>{" 1.5 ", "2"}));

    // Encoding adds a second layer around the cue points' own escapes; the parser removes it, and
    // the reader handles what is left.
    const ValueInfo encoded = Read(ThroughParser(cues, true), ValueInfo::kValueTypeVideoCuePoints);
    EXPECT_EQ(ElementNames(encoded)[0], "a,b");
    EXPECT_EQ(ElementValues(encoded)[0], " 1.5 ");

    // Three pieces make one full pair and a leftover name.
    const ValueInfo odd = Read(CString(u"n1,v1,dangling"), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    EXPECT_EQ(ElementNames(odd), (std::vector<std::string>{"n1"})) << "a name without a value is dropped";
}

TEST(ValueInfoXML, SingleValuesAreEscapedAndReadThroughSetValue)
{
    ValueInfo text;
    text.SetType(ValueInfo::kValueTypeString);
    text.SetValue(CString(u"a, <b>"));
    EXPECT_EQ(text.ToXMLString(true), CString(u"a, &lt;b&gt;")) << "single values never escape commas";
    // Single values have their markup escaped even with encode false, because a bare "<" in an
    // attribute value would make the parse fail. They are not split, so the comma needs no escape.
    EXPECT_EQ(Read(ThroughParser(text, false), ValueInfo::kValueTypeString).GetValue(), CString(u"a, <b>"));

    // Reading normalises just as SetValue does: a colour that is not hexadecimal becomes black, a
    // missing "#" is added, and a text that is no number becomes 0.
    EXPECT_EQ(Read(CString(u"red"), ValueInfo::kValueTypeColor).GetValue(), CString(u"#000000"));
    EXPECT_EQ(Read(CString(u"abc123"), ValueInfo::kValueTypeColor).GetValue(), CString(u"#abc123"));
    EXPECT_EQ(Read(CString(u"x"), ValueInfo::kValueTypeNumber).GetValue(), CString(u"0"));

    ValueInfo preview;
    preview.SetType(ValueInfo::kValueTypeVideoPreview);
    // Pushed straight into m_values to give the preview two elements; the first alone is written.
    preview.m_values.Push(ValueInfo::SubValue(CString(), CString(u"first"), ValueInfo::kValueTypeVideoPreview));
    preview.m_values.Push(ValueInfo::SubValue(CString(), CString(u"second"), ValueInfo::kValueTypeVideoPreview));
    EXPECT_EQ(preview.ToXMLString(true), CString(u"first"));
    EXPECT_EQ(ElementValues(Read(CString(u"first"), ValueInfo::kValueTypeVideoPreview)),
              (std::vector<std::string>{"first"}));
}

TEST(ValueInfoXML, VideoSkinsFindTheirLivePreviewFileAgain)
{
    // KESTO_TEST_ROOT must be set by whoever runs the test, because a std::string cannot be built
    // from a null pointer.
    const std::string root = std::getenv("KESTO_TEST_ROOT");
    // Set before a path is asked for and kept until the test ends, so that the files made below
    // and the later lookups agree on the folders.
    const ScopedEnv app("KESTO_APP_DIR", root + "/app");
    const CString user = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig);
    const CString shipped = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig);
    // Stops the test if a folder is empty; otherwise Touch would create its files relative to the
    // working directory.
    ASSERT_FALSE(user.IsEmpty());
    ASSERT_FALSE(shipped.IsEmpty());
    Touch(user + u"VUDUvavaror Skins/Both.swf");
    Touch(shipped + u"VUDUvavaror Skins/Both.swf");
    Touch(shipped + u"VUDUvavaror Skins/Shipped.swf");
    // Lies one level above the skins folder and does exist, so "../outside.swf" has to be turned
    // down for its path and not for a missing file.
    Touch(user + u"outside.swf");

    EXPECT_EQ(ValueInfo::FindVideoSkinLivePreviewPath(CString(u"Both.swf")),
              CString(u"file://" + user.Str() + u"VUDUvavaror%20Skins/Both.swf"))
        << "the user's copy first";
    const CString found = ValueInfo::FindVideoSkinLivePreviewPath(CString(u"Shipped.swf"));
    EXPECT_EQ(found, CString(u"file://" + shipped.Str() + u"VUDUvavaror%20Skins/Shipped.swf"));
    for (const char16_t* name : {u"", u"Missing.swf", u"../outside.swf", u"..", u".", u"sub/Both.swf",
                                 u"..\\outside.swf"})
        EXPECT_TRUE(ValueInfo::FindVideoSkinLivePreviewPath(CString(name)).IsEmpty()) << CString(name).ToUtf8();

    ValueInfo skin;
    skin.SetType(ValueInfo::kValueTypeVideoSkin);
    // A skin holds two elements: the file name and then the location of its preview. Export writes
    // the first, and reading looks the location up again from it.
    skin.m_values.Push(ValueInfo::SubValue(CString(), CString(u"Shipped.swf"), ValueInfo::kValueTypeVideoSkin));
    skin.m_values.Push(ValueInfo::SubValue(CString(), found, ValueInfo::kValueTypeVideoSkin));
    EXPECT_EQ(skin.ToXMLString(true), CString(u"Shipped.swf")) << "the location is not written";
    const ValueInfo back = Read(CString(u"Shipped.swf"), ValueInfo::kValueTypeVideoSkin);
    EXPECT_EQ(ElementValues(back), (std::vector<std::string>{"Shipped.swf", found.ToUtf8()}));
    // A name that is not found still gets its second element, as an empty text, so a skin that has
    // been read keeps both places.
    EXPECT_EQ(ElementValues(Read(CString(u"Missing.swf"), ValueInfo::kValueTypeVideoSkin)),
              (std::vector<std::string>{"Missing.swf", ""}));
}

} // namespace valueinfoxmltest
