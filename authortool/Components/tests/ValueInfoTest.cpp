/*
 * Checks how ValueInfo behaves in memory, with no archive involved. The type decides how texts are
 * normalised, which kind of element is accepted and what a getter answers, so each test sets the
 * type first, mostly through Typed or ListOf, and then changes the value. Where a method would
 * refuse or rewrite the data a test needs, the test puts it directly into the public members.
 * Selection, array cleaning, collections, equality and the type name tables follow in turn.
 */
#include "Components/ValueInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Components/tests/ParameterFixtures.h"
#include "Utility/CStringZ.h"
#include "Utility/tests/TestText.h"

namespace valueinfotest {

using parameterfixtures::ElementValues;
using VT = ValueInfo::ValueType;

// Gives a value of the type with no elements, since SetType adds none.
ValueInfo Typed(VT type)
{
    ValueInfo value;
    value.SetType(type);
    return value;
}

// Element values of a value, in order.
ValueInfo ListOf(std::initializer_list<const char16_t*> choices)
{
    // The choices are the List's elements, and SetValue with a single text later picks among them
    // instead of replacing them.
    ValueInfo list = Typed(ValueInfo::kValueTypeList);
    for (const char16_t* c : choices)
        list.AddValue(CString(c), ValueInfo::kValueTypeList);
    return list;
}


TEST(ValueInfo, ANewValueIsAnEmptyDefault)
{
    const ValueInfo value;
    EXPECT_EQ(value.m_valueType, ValueInfo::kValueTypeDefault);
    EXPECT_EQ(value.m_listIndex, 0);
    EXPECT_EQ(value.GetCount(), 0);
    // The index is 0 though there is no element 0, so GetValue has to answer with an empty text
    // instead of reaching for one.
    EXPECT_TRUE(value.GetValue().IsEmpty());
    EXPECT_FALSE(value.HasBinaryData());
}

TEST(ValueInfo, SettingTheTextNormalisesNumbersBooleansAndColours)
{
    // A Number that is not numeric as a whole becomes 0, while a valid one keeps its spelling, as
    // in 0.250. A Boolean is true only for the exact lowercase text. A Color gets a missing # and
    // is cut after six digits, so #abcdef12 becomes #abcdef, with letter case kept; too few digits
    // or a character that is not hexadecimal, such as U+0100, gives #000000. Other types keep the
    // text untouched.
    const struct {
        VT type;
        const char16_t* text;
        const char16_t* held;
    } cases[] = {
        {ValueInfo::kValueTypeNumber, u"12ab", u"0"},
        {ValueInfo::kValueTypeNumber, u"0.250", u"0.250"},
        {ValueInfo::kValueTypeNumber, u"-3", u"-3"},
        {ValueInfo::kValueTypeNumber, u"", u"0"},
        {ValueInfo::kValueTypeBoolean, u"true", u"true"},
        {ValueInfo::kValueTypeBoolean, u"false", u"false"},
        {ValueInfo::kValueTypeBoolean, u"True", u"false"},
        {ValueInfo::kValueTypeBoolean, u"yes", u"false"},
        {ValueInfo::kValueTypeColor, u"abcdef", u"#abcdef"},
        {ValueInfo::kValueTypeColor, u"#abcdef", u"#abcdef"},
        {ValueInfo::kValueTypeColor, u"#ABCDEF", u"#ABCDEF"},
        {ValueInfo::kValueTypeColor, u"#abcdef12", u"#abcdef"},
        {ValueInfo::kValueTypeColor, u"#abcdef1", u"#abcdef"},
        {ValueInfo::kValueTypeColor, u"#abc", u"#000000"},
        {ValueInfo::kValueTypeColor, u"#abcdeg", u"#000000"},
        {ValueInfo::kValueTypeColor, u"red", u"#000000"},
        {ValueInfo::kValueTypeColor, u"#ab\u0100def", u"#000000"},
        {ValueInfo::kValueTypeString, u" any text, kept ", u" any text, kept "},
        {ValueInfo::kValueTypeFontName, u"_sans", u"_sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueInfo::GetTypeName(c.type).ToUtf8() + " " + CString(c.text).ToUtf8());
        ValueInfo value = Typed(c.type);
        // Goes in first so that the count of 1 below shows replacement, not merely an addition to
        // an empty value.
        value.SetValue(CString(u"earlier"));
        value.SetValue(CString(c.text));
        ASSERT_EQ(value.GetCount(), 1) << "one element replaces what was there";
        EXPECT_EQ(value.GetValue(), CString(c.held));
        EXPECT_EQ(value.GetType(0), c.type);
        EXPECT_TRUE(value.GetName(0).IsEmpty());
    }
}

TEST(ValueInfo, BooleansAreReadIgnoringCaseAndSetOnlyOnBooleans)
{
    ValueInfo flag = Typed(ValueInfo::kValueTypeBoolean);
    flag.SetBoolean(1);
    EXPECT_EQ(flag.GetValue(), CString(u"true"));
    EXPECT_TRUE(flag.GetBoolean());
    // Text that did not come through SetValue (a record holds it as stored).
    flag.m_values[0].value = CString(u"TRUE");
    // Reading and setting differ here: SetValue would have turned TRUE into false, yet the same
    // text already held in the element counts as true.
    EXPECT_TRUE(flag.GetBoolean());
    flag.SetBoolean(0);
    EXPECT_FALSE(flag.GetBoolean());

    ValueInfo text = Typed(ValueInfo::kValueTypeString);
    text.SetValue(CString(u"true"));
    EXPECT_FALSE(text.GetBoolean()) << "only a Boolean answers true";
    text.SetBoolean(0);
    EXPECT_EQ(text.GetValue(), CString(u"true")) << "SetBoolean on a String does nothing";
}

TEST(ValueInfo, AListSelectsTheChoiceItIsGivenAndKeepsItsChoices)
{
    ValueInfo list = ListOf({u"left", u"right", u"center"});
    // On a List this searches the choices for an exact match, letter case included, and moves only
    // the index: "right" is the second choice, so the index becomes 1.
    list.SetValue(CString(u"right"));
    EXPECT_EQ(list.m_listIndex, 1);
    EXPECT_EQ(list.GetValue(), CString(u"right"));
    list.SetValue(CString(u"Right"));
    EXPECT_EQ(list.m_listIndex, 1) << "no exact match changes nothing";
    EXPECT_EQ(ElementValues(list), (std::vector<std::string>{"left", "right", "center"}));

    // The overload with a position replaces the text of that choice, unlike the one above, which
    // selects.
    list.SetValue(2, CString(u"middle"), ValueInfo::kValueTypeList);
    EXPECT_EQ(list.m_listIndex, 1) << "replacing by position leaves a List's selection";
    EXPECT_EQ(list.GetValue(2), CString(u"middle"));

    CStringZ empty;
    // What a List answers when its index points at no choice. This differs from the multiple
    // values in the next test, which answer with an empty text.
    empty.LoadString("$$$/IDS_EMPTY_VALUE=#{lsaquo}empty#{rsaquo}");
    // With three choices the valid indexes are 0 to 2, so these are the nearest values on either
    // side.
    for (const int outside : {3, -1}) {
        list.m_listIndex = outside;
        EXPECT_EQ(list.GetValue(), static_cast<const CString&>(empty)) << "no selection at " << outside;
    }
}

TEST(ValueInfo, MultipleValuesIgnoreOneTextAndTakeOnlyTheirOwnElements)
{
    for (const VT type : {ValueInfo::kValueTypeArray, ValueInfo::kValueTypeObject, ValueInfo::kValueTypeCollection,
                          ValueInfo::kValueTypeVideoCuePoints}) {
        SCOPED_TRACE(ValueInfo::GetTypeName(type).ToUtf8());
        ValueInfo value = Typed(type);
        // One element is offered with a name and one without, because the types differ in which
        // they take: an Array drops the first, an Object the second. The count is therefore
        // measured afterwards and not written into the test.
        value.AddValue(CString(u"n"), CString(u"kept"), ValueInfo::kValueTypeString);
        value.AddValue(CString(u"kept"), ValueInfo::kValueTypeString);
        const int count = value.GetCount();
        value.SetValue(CString(u"other"));
        EXPECT_EQ(value.GetCount(), count);
        EXPECT_TRUE(value.GetValue().IsEmpty());
        EXPECT_TRUE(value.IsMultipleValue());
    }

    ValueInfo array = Typed(ValueInfo::kValueTypeArray);
    array.AddValue(CString(u"n"), CString(u"v"), ValueInfo::kValueTypeString);
    EXPECT_EQ(array.GetCount(), 0) << "a named element on an Array";
    array.AddValue(CString(u"a"), ValueInfo::kValueTypeString);
    array.AddValue(CString(u"b"), ValueInfo::kValueTypeNumber);
    // Replaces "b" and moves the index from 0 to 1. A List in the test above keeps its index in
    // the same call.
    array.SetValue(1, CString(u"c"), ValueInfo::kValueTypeString);
    EXPECT_EQ(array.m_listIndex, 1) << "replacing by position moves an Array's index";
    EXPECT_EQ(ElementValues(array), (std::vector<std::string>{"a", "c"}));
    array.SetValue(5, CString(u"x"), ValueInfo::kValueTypeString);
    EXPECT_EQ(ElementValues(array), (std::vector<std::string>{"a", "c"})) << "a position outside changes nothing";

    ValueInfo object = Typed(ValueInfo::kValueTypeObject);
    object.AddValue(CString(u"v"), ValueInfo::kValueTypeString);
    EXPECT_EQ(object.GetCount(), 0) << "an unnamed element on an Object";
    object.AddValue(CString(u"x"), CString(u"1"), ValueInfo::kValueTypeString);
    object.AddValue(CString(u"y"), CString(u"2"), ValueInfo::kValueTypeString);
    // An Object needs the overload with a name, which replaces name and value together.
    object.SetValue(0, CString(u"z"), CString(u"3"), ValueInfo::kValueTypeString);
    EXPECT_EQ(object.m_listIndex, 0);
    EXPECT_EQ(object.GetName(0), CString(u"z"));
    EXPECT_TRUE(object.HasNames());
    EXPECT_FALSE(Typed(ValueInfo::kValueTypeVideoCuePoints).HasNames());
    EXPECT_FALSE(Typed(ValueInfo::kValueTypeString).IsMultipleValue());
    // The value has no elements, so the answer comes from the type and not from the count.
    EXPECT_TRUE(Typed(ValueInfo::kValueTypeVideoSkin).IsMultipleValue());
}

TEST(ValueInfo, CleaningArrayElementsKeepsUnnamedAndNumberedOnes)
{
    ValueInfo array = Typed(ValueInfo::kValueTypeArray);
    // Only an empty name or one made of the digits 0 to 9 keeps its element. "a1" fails because of
    // the letter, and U+0661 is a digit in Unicode but not in ASCII.
    const struct {
        const char16_t* name;
        const char16_t* value;
    } elements[] = {{u"", u"first"}, {u"12", u"numbered"}, {u"a1", u"dropped"}, {u"\u0661", u"dropped too"},
                    {u"", u"last"}};
    // Pushed directly, because AddValue does not take a named element on an Array.
    for (const auto& e : elements)
        array.m_values.Push(ValueInfo::SubValue(CString(e.name), CString(e.value), ValueInfo::kValueTypeNumber));
    // Beyond the five elements on purpose. Cleaning leaves three, and the index is lowered to 3,
    // which is the count itself and so one past the last element.
    array.m_listIndex = 5;
    array.CleanArrayItems();
    EXPECT_EQ(ElementValues(array), (std::vector<std::string>{"first", "numbered", "last"}));
    EXPECT_TRUE(array.GetName(1).IsEmpty()) << "kept names become empty";
    EXPECT_EQ(array.GetType(1), ValueInfo::kValueTypeNumber);
    EXPECT_EQ(array.m_listIndex, 3) << "the index is kept within the new count";

    ValueInfo object = Typed(ValueInfo::kValueTypeObject);
    // The name "a" would cost this element its place in an Array; the type check has to come
    // first.
    object.AddValue(CString(u"a"), CString(u"b"), ValueInfo::kValueTypeObject);
    object.CleanArrayItems();
    EXPECT_EQ(object.GetCount(), 1) << "an Object is left alone";
}

TEST(ValueInfo, CollectionsKeepTheirItemDefinitionThroughClear)
{
    ValueInfo collection = Typed(ValueInfo::kValueTypeCollection);
    collection.m_collectionClass = CString(u"C");
    collection.m_collectionItem = CString(u"I");
    collection.m_identifier = CString(u"label");
    // The choices come as one text separated by commas. Blanks around a choice are trimmed and
    // empty parts dropped, so " a , ,b," gives a and b.
    collection.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString,
                                          CString(u" a , ,b,"), false);
    collection.AddCollectionItemAttribute(CString(u"colour"), CString(u"#fff"), ValueInfo::kValueTypeColor,
                                          CString(), false);
    // The last argument puts the attribute at the front, so width gets position 0 and label moves
    // to 1. The positions used below depend on this.
    collection.AddCollectionItemAttribute(CString(u"width"), CString(u"0"), ValueInfo::kValueTypeNumber,
                                          CString(), true);
    ASSERT_EQ(collection.GetCollectionItemAttributeCount(), 2) << "a Color attribute is not taken";
    EXPECT_EQ(collection.GetCollectionItemAttributeName(0), CString(u"width")) << "added at the front";
    EXPECT_EQ(collection.GetCollectionItemAttributeType(1), ValueInfo::kValueTypeString);

    const ValueInfo::StringArray choices = collection.GetCollectionItemAttributeEnumeration(1);
    ASSERT_EQ(choices.GetCount(), 2);
    EXPECT_EQ(choices[0], CString(u"a"));
    EXPECT_EQ(choices[1], CString(u"b"));
    // An attribute without choices gives an empty list.
    EXPECT_EQ(collection.GetCollectionItemAttributeEnumeration(0).GetCount(), 0);

    // A new item starts with the default text of each attribute: "0" for width and an empty text
    // for label.
    collection.AddCollectionItem();
    ASSERT_EQ(collection.GetCollectionItemCount(), 1);
    EXPECT_EQ(collection.GetCollectionItemValue(0, 0), CString(u"0"));
    EXPECT_TRUE(collection.GetCollectionItemAttributeValue(0, 1).IsEmpty());
    // A comma has no meaning inside an item's value, and the value is not held to the choices a
    // and b.
    collection.SetCollectionItemValue(0, 1, CString(u"a,b"));
    EXPECT_EQ(collection.GetCollectionItemValue(0, 1), CString(u"a,b"));
    EXPECT_TRUE(collection.GetCollectionItemValue(3, 1).IsEmpty()) << "an item outside reads as empty";

    // Clear removes the items and resets the type to Default, but it is no full reset: class,
    // attributes and identifier remain. Loading a record is different, as ValueInfoRecordTest
    // shows, since it replaces the identifier too.
    collection.Clear();
    EXPECT_EQ(collection.GetCollectionItemCount(), 0);
    EXPECT_EQ(collection.m_valueType, ValueInfo::kValueTypeDefault);
    EXPECT_EQ(collection.GetCollectionItemAttributeCount(), 2) << "the attributes stay";
    EXPECT_EQ(collection.m_collectionClass, CString(u"C"));
    EXPECT_EQ(collection.m_identifier, CString(u"label"));
}

TEST(ValueInfo, EqualityComparesTextsNotElementTypesOrTheItemDefinition)
{
    ValueInfo a = Typed(ValueInfo::kValueTypeArray);
    a.AddValue(CString(u"1"), ValueInfo::kValueTypeNumber);
    ValueInfo b = Typed(ValueInfo::kValueTypeArray);
    b.AddValue(CString(u"1"), ValueInfo::kValueTypeString);
    // IsEqual compares the type, the index and the texts and names of the elements. Two values
    // that are equal by it can still be written as different records, because a record may store
    // element types.
    EXPECT_TRUE(a.IsEqual(b)) << "element types differ";

    ValueInfo c1 = Typed(ValueInfo::kValueTypeCollection);
    ValueInfo c2 = Typed(ValueInfo::kValueTypeCollection);
    // Both collections get the same attribute and one item with the default "0", so they start out
    // equal.
    for (ValueInfo* c : {&c1, &c2}) {
        c->AddCollectionItemAttribute(CString(u"x"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(), false);
        c->AddCollectionItem();
    }
    c2.m_collectionClass = CString(u"Other");
    // Changed in the member itself; the item keeps its text, and only item texts count for
    // equality.
    c2.m_itemAttributes[0].name = CString(u"renamed");
    EXPECT_TRUE(c1.IsEqual(c2)) << "collection class and attribute definitions differ";
    c2.SetCollectionItemValue(0, 0, CString(u"1"));
    EXPECT_FALSE(c1.IsEqual(c2)) << "an item text differs";

    const struct {
        const char* what;
        void (*change)(ValueInfo&);
    } differences[] = {
        {"type", [](ValueInfo& v) { v.m_valueType = ValueInfo::kValueTypeList; }},
        {"index", [](ValueInfo& v) { v.m_listIndex = 1; }},
        {"element value", [](ValueInfo& v) { v.m_values[0].value = CString(u"2"); }},
        {"element name", [](ValueInfo& v) { v.m_values[0].name = CString(u"n"); }},
        {"element count", [](ValueInfo& v) { v.AddValue(CString(u"3"), ValueInfo::kValueTypeNumber); }},
    };
    for (const auto& d : differences) {
        // A fresh copy of a for each row, so that exactly one thing differs at a time.
        ValueInfo changed = a;
        d.change(changed);
        EXPECT_FALSE(a.IsEqual(changed)) << d.what;
    }
}

TEST(ValueInfo, TypeNamesAreLookedUpExactly)
{
    // Several names may lead to one type, as uint and int do, but the match is literal: "number",
    // which GetPlayer8XmlTypeName gives out, is not a name this lookup knows.
    EXPECT_EQ(ValueInfo::GetValueType(CString(u"uint")), ValueInfo::kValueTypeNumber);
    EXPECT_EQ(ValueInfo::GetValueType(CString(u"int")), ValueInfo::kValueTypeNumber);
    EXPECT_EQ(ValueInfo::GetValueType(CString(u"number")), ValueInfo::kValueTypeUnknown);
    EXPECT_EQ(ValueInfo::GetValueType(CString(u"?")), ValueInfo::kValueTypeLast);
    // The text GetTypeName gives for a type outside its table does not lead back to that type, but
    // to Unknown.
    EXPECT_EQ(ValueInfo::GetValueType(CString(u"???")), ValueInfo::kValueTypeUnknown);
    EXPECT_EQ(ValueInfo::GetValueType(CString(u"Web Service Url")), ValueInfo::kValueTypeWebServiceURL);
    // Each type's own name must lead back to it, so no two of these types can share a name. A new
    // type needs a distinct entry in the table to pass. Type 0 is left out.
    for (int i = 0; i < ValueInfo::kValueTypeCount; ++i) {
        const auto type = static_cast<VT>(i);
        if (i != 0) {
            EXPECT_EQ(ValueInfo::GetValueType(ValueInfo::GetTypeName(type)), type);
        }
    }
    EXPECT_EQ(ValueInfo::GetPlayer8XmlTypeName(ValueInfo::kValueTypeColor), CString(u"number"));
    EXPECT_EQ(ValueInfo::GetPlayer8XmlTypeName(ValueInfo::kValueTypeObject), CString(u"object"));
    EXPECT_EQ(ValueInfo::GetTypeName(static_cast<VT>(300)), CString(u"???")) << "outside the table";
    EXPECT_EQ(ValueInfo::GetPlayer8XmlTypeName(static_cast<VT>(-2)), CString(u"string"));
}

TEST(ValueInfo, VideoSkinPathTakesElementOne)
{
    ValueInfo skin = Typed(ValueInfo::kValueTypeVideoSkin);
    // Element 0 is the place of the skin's name. A path set before there is a name lands there, so
    // the name has to be set first.
    skin.SetVideoSkinLivePreviewPath(CString(u"only"));
    EXPECT_EQ(ElementValues(skin), (std::vector<std::string>{"only"})) << "a value without elements: element 0";
    // Now element 0 exists, so the path is added as element 1.
    skin.SetVideoSkinLivePreviewPath(CString(u"file:///p.swf"));
    EXPECT_EQ(ElementValues(skin), (std::vector<std::string>{"only", "file:///p.swf"}));
    EXPECT_EQ(skin.GetType(1), ValueInfo::kValueTypeVideoSkin);
    skin.m_values.Push(ValueInfo::SubValue(CString(), CString(u"third"), ValueInfo::kValueTypeVideoSkin));
    // Element 1 is replaced in place, and the element after it keeps its position.
    skin.SetVideoSkinLivePreviewPath(CString(u"file:///q.swf"));
    EXPECT_EQ(ElementValues(skin), (std::vector<std::string>{"only", "file:///q.swf", "third"}));
}

} // namespace valueinfotest
