// Parameter values as the ExternalInterface XML that live previews and
// custom panels are sent, and the values a panel hands back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Components/UserProps.h"
#include "Components/ValueInfo.h"
#include "Components/tests/ParameterFixtures.h"
#include "CallFunctionArgs/CallFunctionParser.h"

namespace externalinterfacetest {

using parameterfixtures::MakeParameter;
using VT = ValueInfo::ValueType;

// The elements get no names and the type of the value itself. In an Array they therefore do not
// say what they are, and the form they are sent in follows from their text: "1" as a number, "x"
// as a string.
ValueInfo Value(VT type, std::vector<const char16_t*> elements)
{
    ValueInfo v;
    v.SetType(type);
    for (const char16_t* e : elements)
        v.m_values.Push(ValueInfo::SubValue(CString(), CString(e), type));
    return v;
}

std::string Xml(const ValueInfo& v)
{
    return v.GetExternalInterfaceXML().ToUtf8();
}

TEST(ExternalInterfaceXml, EachTypeIsSentInItsPlayerForm)
{
    struct Case
    {
        ValueInfo value;
        const char* expected;
    };
    // A special character in both the name and the text shows that each of them is escaped.
    ValueInfo object = Value(ValueInfo::kValueTypeObject, {});
    object.AddValue(CString(u"a<b"), CString(u"x<y"), ValueInfo::kValueTypeString);
    // A List sends the text of the chosen element, here "log" at index 1. Its copy noChoice has
    // index 2, one past the end, and sends an empty string element.
    ValueInfo list = Value(ValueInfo::kValueTypeList, {u"linear", u"log"});
    list.m_listIndex = 1;
    ValueInfo noChoice = list;
    noChoice.m_listIndex = 2;
    // Only the exact text "true" is sent as true. "TRUE" comes out as false.
    ValueInfo boolean = Value(ValueInfo::kValueTypeArray, {});
    boolean.m_values.Push(ValueInfo::SubValue(CString(), CString(u"TRUE"), ValueInfo::kValueTypeBoolean));
    boolean.m_values.Push(ValueInfo::SubValue(CString(), CString(u"true"), ValueInfo::kValueTypeBoolean));
    ValueInfo color;
    color.SetType(ValueInfo::kValueTypeColor);
    // The leading # becomes 0x and the whole is sent as a number, not as a string.
    color.SetValue(CString(u"#FF0000"));
    ValueInfo collection;
    collection.SetType(ValueInfo::kValueTypeCollection);
    collection.m_collectionClass = CString(u"ui.Marks");
    collection.m_collectionItem = CString(u"ui.Mark");
    collection.AddCollectionItemAttribute(CString(u"at"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(), false);
    collection.AddCollectionItemAttribute(CString(u"tip"), CString(u"a&b"), ValueInfo::kValueTypeString, CString(),
                                          false);
    // Copied before an item is added, so it has the attributes but no items and sends an array of
    // length 0. The item added to the original takes the defaults, 0 and "a&b".
    ValueInfo emptyCollection = collection;
    collection.AddCollectionItem();
    // A value of the Default type is also judged by its text: "12" is a number, "true" a boolean
    // and "abc" a string, while no element at all gives an empty text. A String stays one whatever
    // it holds.
    const Case cases[] = {
        {Value(ValueInfo::kValueTypeArray, {}), "<array length=\"0\"></array>"},
        {Value(ValueInfo::kValueTypeArray, {u"1", u"x"}),
         "<array length=\"2\"><property id=\"0\"><number>1</number></property>"
         "<property id=\"1\"><string>x</string></property></array>"},
        {Value(ValueInfo::kValueTypeObject, {}), "<object></object>"},
        // Names are escaped too (an unescaped one could end the element).
        {object, "<object><property id=\"a&lt;b\"><string>x&lt;y</string></property></object>"},
        {Value(ValueInfo::kValueTypeDefault, {u"12"}), "<number>12</number>"},
        {Value(ValueInfo::kValueTypeDefault, {u"true"}), "<true/>"},
        {Value(ValueInfo::kValueTypeDefault, {u"abc"}), "<string>abc</string>"},
        {Value(ValueInfo::kValueTypeDefault, {}), ""},
        {Value(ValueInfo::kValueTypeString, {u"12 < 13"}), "<string>12 &lt; 13</string>"},
        {boolean, "<array length=\"2\"><property id=\"0\"><false/></property>"
                  "<property id=\"1\"><true/></property></array>"},
        {color, "<number>0xFF0000</number>"},
        {list, "<string>log</string>"},
        {noChoice, "<string/>"},
        {Value(ValueInfo::kValueTypeVideoCuePoints, {u"cue"}), "<array length=\"0\"/>"},
        {Value(ValueInfo::kValueTypeVideoSkin, {u"Steel.swf"}), "<string>Steel.swf</string>"},
        {Value(ValueInfo::kValueTypeVideoPreview, {u"a"}), "<string></string>"},
        {emptyCollection,
         "<object><property id=\"__treatAsCollectionSpecialSauce__\"><true/></property>"
         "<property id=\"collectionClass\"><string>ui.Marks</string></property>"
         "<property id=\"collectionItemClass\"><string>ui.Mark</string></property>"
         "<property id=\"collectionArray\"><array length=\"0\"></array></property></object>"},
        {collection,
         "<object><property id=\"__treatAsCollectionSpecialSauce__\"><true/></property>"
         "<property id=\"collectionClass\"><string>ui.Marks</string></property>"
         "<property id=\"collectionItemClass\"><string>ui.Mark</string></property>"
         "<property id=\"collectionArray\"><array length=\"1\"><property id=\"0\"><object>"
         "<property id=\"at\"><number>0</number></property><property id=\"tip\"><string>a&amp;b</string>"
         "</property></object></property></array></property></object>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Xml(c.value), c.expected);
}

TEST(ExternalInterfaceXml, TheUpdateCallNamesEachParameterByItsVariable)
{
    CUserProps list;
    const NameValueInfo max = MakeParameter(u"maximum", u"Maximum", u"50", ValueInfo::kValueTypeNumber);
    // Without a variable the name takes its place, so this parameter is sent as "Label".
    NameValueInfo label = MakeParameter(u"", u"Label", u"Fuel");
    list.Push(&max);
    list.Push(&label);
    // The arguments are one flat run of name, value, name, value, in the order of the list.
    EXPECT_EQ(list.GetUpdateInvokeXML().ToUtf8(),
              "<invoke name=\"onUpdate\"><arguments><string>maximum</string><number>50</number>"
              "<string>Label</string><string>Fuel</string></arguments></invoke>");
    // The parameter is named "Maximum" but has the variable "maximum"; with true the variable is
    // what gets sent.
    EXPECT_EQ(max.GetExternalInterfaceXML(true).ToUtf8(),
              "<property id=\"name\"><string>maximum</string></property>"
              "<property id=\"value\"><number>50</number></property>");
    // Without a player nothing answers.
    EXPECT_FALSE(list.GetViaExternalInterface(nullptr));
}

// Player values as a panel hands them back.
std::unique_ptr<CQXAFunctionArg> Leaf(int kind, const char16_t* text)
{
    return std::make_unique<CQXAFunctionArg>(0, kind, text);
}

// Builds an object or array answer from raw child pointers. Callers pass a new child or one given
// up with release() and do not delete it afterwards. Names and children are added in step so that
// the same index fits both; a null name, as used for array entries, becomes an empty one.
std::unique_ptr<CQXAObjectFunctionArg> Node(int kind, std::vector<std::pair<const char16_t*, CQXAFunctionArg*>> items)
{
    auto node = std::make_unique<CQXAObjectFunctionArg>(0, kind);
    for (auto& [name, child] : items) {
        node->m_names.push_back(CString(name ? name : u""));
        node->m_children.push_back(child);
    }
    return node;
}

TEST(ExternalInterfaceReadBack, ReturnedValuesGoThroughTheValuesOwnRules)
{
    // A number with a fraction into a Color: truncated, six digits.
    ValueInfo color;
    color.SetType(ValueInfo::kValueTypeColor);
    color.SetValue(CString(u"#FFFFFF"));
    // 12.7 is cut to 12, which is 0C in hexadecimal, and padded to the six digits of "#00000C".
    color.SetViaExternalInterface(Leaf(CQXAFunctionArg::kNumber, u"12.7").get());
    EXPECT_EQ(color.GetValue().ToUtf8(), "#00000C");
    color.SetViaExternalInterface(Leaf(CQXAFunctionArg::kString, u"#123456").get());
    EXPECT_EQ(color.GetValue().ToUtf8(), "#00000C") << "a string changes no colour";
    color.SetViaExternalInterface(nullptr);

    // A Number keeps its normalisation: no number reads as 0.
    ValueInfo number = Value(ValueInfo::kValueTypeNumber, {u"1"});
    // The text is not kept as it is: the value goes from 1 to 0, so an unreadable answer does
    // overwrite a Number, unlike a Color or a List.
    number.SetViaExternalInterface(Leaf(CQXAFunctionArg::kString, u"not a number").get());
    EXPECT_EQ(number.GetValue().ToUtf8(), "0");

    // A List takes an element it has, and only that.
    ValueInfo list = Value(ValueInfo::kValueTypeList, {u"linear", u"log"});
    list.SetViaExternalInterface(Leaf(CQXAFunctionArg::kString, u"log").get());
    EXPECT_EQ(list.m_listIndex, 1);
    // "cubic" is not among the elements, so the choice stays on "log" and the list does not grow.
    list.SetViaExternalInterface(Leaf(CQXAFunctionArg::kString, u"cubic").get());
    EXPECT_EQ(list.m_listIndex, 1);

    // An Array takes the children's texts; an object does not fit it.
    ValueInfo array = Value(ValueInfo::kValueTypeArray, {u"old"});
    // An object answer is ignored as a whole, so the one element "old" is still there.
    array.SetViaExternalInterface(Node(CQXAFunctionArg::kObject, {{u"a", new CQXAFunctionArg(0, 2, u"x")}}).get());
    EXPECT_EQ(array.GetCount(), 1);
    // The children replace the old contents and are not added to them: the count is 2, not 3.
    array.SetViaExternalInterface(Node(CQXAFunctionArg::kArray, {{nullptr, new CQXAFunctionArg(0, 2, u"x")},
                                                                 {nullptr, new CQXAFunctionArg(0, 1, u"2")}})
                                      .get());
    ASSERT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetValue(1).ToUtf8(), "2");

    // Two objects and a string give three items; the string's keeps the
    // defaults, a field no attribute has is dropped.
    ValueInfo marks;
    marks.SetType(ValueInfo::kValueTypeCollection);
    // The attributes have to be there before the answer comes in, since its fields are matched to
    // them by name and the ones left out take their defaults.
    marks.AddCollectionItemAttribute(CString(u"at"), CString(u"0"), ValueInfo::kValueTypeNumber, CString(), false);
    marks.AddCollectionItemAttribute(CString(u"tip"), CString(u"none"), ValueInfo::kValueTypeString, CString(),
                                     false);
    auto first = Node(CQXAFunctionArg::kObject, {{u"at", new CQXAFunctionArg(0, 1, u"10")},
                                                 {u"other", new CQXAFunctionArg(0, 2, u"x")}});
    auto second = Node(CQXAFunctionArg::kObject, {{u"tip", new CQXAFunctionArg(0, 2, u"high")}});
    // The finished nodes are given up to the array here, and the array to the answer below, so
    // only answer is left to free at the end.
    auto items = Node(CQXAFunctionArg::kArray, {{nullptr, first.release()},
                                                {nullptr, second.release()},
                                                {nullptr, new CQXAFunctionArg(0, 2, u"stray")}});
    auto answer = Node(CQXAFunctionArg::kObject, {{u"collectionClass", new CQXAFunctionArg(0, 2, u"ui.Marks")},
                                                  {u"collectionArray", items.release()}});
    marks.SetViaExternalInterface(answer.get());
    ASSERT_EQ(marks.GetCollectionItemCount(), 3);
    // The first item gave at as 10 and no tip, so tip is the default "none". The second gave only
    // tip. The third came from the string and holds defaults alone, at being 0.
    EXPECT_EQ(marks.GetCollectionItemValue(0, 0).ToUtf8(), "10");
    EXPECT_EQ(marks.GetCollectionItemValue(0, 1).ToUtf8(), "none");
    EXPECT_EQ(marks.GetCollectionItemValue(1, 1).ToUtf8(), "high");
    EXPECT_EQ(marks.GetCollectionItemValue(2, 0).ToUtf8(), "0");
    // Without "collectionArray" nothing changes.
    marks.SetViaExternalInterface(Node(CQXAFunctionArg::kObject, {}).get());
    EXPECT_EQ(marks.GetCollectionItemCount(), 3);
}

TEST(ExternalInterfaceReadBack, AnAnswerNamesParametersByName)
{
    CUserProps list;
    const NameValueInfo max = MakeParameter(u"maximum", u"Maximum", u"50", ValueInfo::kValueTypeNumber);
    list.Push(&max);
    // A start value other than 0 shows that the version is raised, not set. Every array answer
    // adds one, even one that matches no parameter, so it goes from 4 to 5 to 6.
    list.m_changeVersion = 4;
    // Updates are sent under the variable, but answers are matched by the name. "maximum"
    // therefore finds nothing, while "Maximum" below does.
    auto nothing = Node(CQXAFunctionArg::kArray, {{nullptr, new CQXAFunctionArg(0, 2, u"maximum")},
                                                  {nullptr, new CQXAFunctionArg(0, 1, u"75")}});
    list.Set(nothing.get());
    EXPECT_EQ(list[0].m_value.GetValue().ToUtf8(), "50") << "the variable names nothing";
    EXPECT_EQ(list.m_changeVersion, 5);
    // The entries are read in pairs of name and value. The last one, "odd", has no partner and is
    // passed over.
    auto named = Node(CQXAFunctionArg::kArray, {{nullptr, new CQXAFunctionArg(0, 2, u"Maximum")},
                                                {nullptr, new CQXAFunctionArg(0, 1, u"75")},
                                                {nullptr, new CQXAFunctionArg(0, 2, u"odd")}});
    list.Set(named.get());
    EXPECT_EQ(list[0].m_value.GetValue().ToUtf8(), "75");
    EXPECT_EQ(list.m_changeVersion, 6);
    list.Set(Leaf(CQXAFunctionArg::kString, u"x").get());
    EXPECT_EQ(list.m_changeVersion, 6) << "not an array: nothing";
}

} // namespace externalinterfacetest
