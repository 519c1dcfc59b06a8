/*
 * Checks the text that ToString gives for a ValueInfo: brackets for arrays, objects and
 * collections, the selected choice for a list, formatted times for cue points, and a name or
 * "None" for skins and previews. Values are built through AddValue and the collection setters, or
 * read from text with FromXMLString. The cases sit in tables that pair an input with its expected
 * text, and both sides are compared in UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Components/ValueInfo.h"
#include "Utility/CStringZ.h"

namespace {

// The localised text of a List without a choice.
std::string EmptyText()
{
    // Looked up through LoadString instead of written as a literal, so the expectation follows
    // whatever text the lookup gives.
    CStringZ empty;
    empty.LoadString("$$$/IDS_EMPTY_VALUE=#{lsaquo}empty#{rsaquo}");
    return empty.ToUtf8();
}

using Named = std::vector<std::pair<const char16_t*, const char16_t*>>;

// Names reach the value just for objects and cue points; for other types the first half of each
// pair is ignored, which is why the tables put u"" there. Elements are typed as String whatever
// the outer type is.
ValueInfo Elements(ValueInfo::ValueType type, const Named& elements)
{
    ValueInfo value;
    value.SetType(type);
    for (const auto& [name, text] : elements) {
        if (type == ValueInfo::kValueTypeObject || type == ValueInfo::kValueTypeVideoCuePoints)
            value.AddValue(CString(name), CString(text), ValueInfo::kValueTypeString);
        else
            value.AddValue(CString(text), ValueInfo::kValueTypeString);
    }
    return value;
}

// One cue point's four parts: time, name, kind and the disabled mark.
Named Cue(const char16_t* time, const char16_t* name, const char16_t* kind, const char16_t* disabled)
{
    // The second and fourth parts share the name "n", so a name alone cannot tell the title from
    // the disabled mark and the order of the parts matters.
    return {{u"t", time}, {u"n", name}, {u"d", kind}, {u"n", disabled}};
}

// The result is one flat sequence with no mark between cue points, so ToString has to find their
// borders from the elements themselves.
Named Join(std::initializer_list<Named> parts)
{
    Named all;
    for (const Named& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ValueInfoText, StructuredValuesShowInBrackets)
{
    struct Case {
        const char* what;
        ValueInfo value;
        std::string shown;
    };
    ValueInfo collection;
    collection.SetType(ValueInfo::kValueTypeCollection);
    collection.AddCollectionItemAttribute(CString(u"label"), CString(u""), ValueInfo::kValueTypeString, CString(),
                                          false);
    collection.AddCollectionItemAttribute(CString(u"data"), CString(u""), ValueInfo::kValueTypeString, CString(),
                                          false);
    // Copied after the attributes are declared but before an item is added, so it has two
    // attributes and no items and must show "[]".
    ValueInfo emptyCollection = collection;
    collection.AddCollectionItem();
    collection.SetCollectionItemValue(0, 0, CString(u"x"));
    collection.SetCollectionItemValue(0, 1, CString(u"y"));
    collection.AddCollectionItem();
    // The second item leaves "data" unset and so shows "data:" with nothing after it. Its label
    // "a,}" shows that separators and brackets inside a value are not escaped.
    collection.SetCollectionItemValue(1, 0, CString(u"a,}"));

    ValueInfo number;
    number.SetType(ValueInfo::kValueTypeNumber);
    number.SetValue(CString(u"12.5"));
    // Gets a type but no SetValue call, so it has no element to show.
    ValueInfo bareString;
    bareString.SetType(ValueInfo::kValueTypeString);

    Case cases[] = {
        {"array", Elements(ValueInfo::kValueTypeArray, {{u"", u"1"}, {u"", u"2"}}), "[1,2]"},
        {"empty array", Elements(ValueInfo::kValueTypeArray, {}), "[]"},
        {"object", Elements(ValueInfo::kValueTypeObject, {{u"a", u"1"}}), "{a: 1}"},
        {"two members", Elements(ValueInfo::kValueTypeObject, {{u"a", u"1"}, {u"b", u"x,y"}}), "{a: 1,b: x,y}"},
        {"empty object", Elements(ValueInfo::kValueTypeObject, {}), "{}"},
        {"collection", collection, "[{label:x,data:y},{label:a,},data:}]"},
        {"empty collection", emptyCollection, "[]"},
        {"list", Elements(ValueInfo::kValueTypeList, {{u"", u"linear"}, {u"", u"log"}}), "linear"},
        {"empty list", Elements(ValueInfo::kValueTypeList, {}), EmptyText()},
        {"number", number, "12.5"},
        {"string without elements", bareString, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.ToString().ToUtf8(), c.shown);
    }
}

TEST(ValueInfoText, AListSelectionBeyondItsChoicesShowsEmpty)
{
    ValueInfo list;
    // The text splits into two choices, so index 5 lies past the last one. The later SetValue with
    // "log" names an existing choice and makes it the selection.
    list.FromXMLString(CString(u"linear,log"), ValueInfo::kValueTypeList, 5, false);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.ToString().ToUtf8(), EmptyText());
    list.SetValue(CString(u"log"));
    EXPECT_EQ(list.ToString().ToUtf8(), "log");
}

TEST(ValueInfoText, CuePointsShowNameTimeAndKind)
{
    struct Case {
        const char* what;
        Named elements;
        const char* shown;
    };
    // Times are in milliseconds: 3723004 is 1 h (3600000) + 2 min (120000) + 3 s (3000) + 4, hence
    // 01:02:03.004. A kind outside 0 to 2 leaves its place empty. A "p" element of 2 hides the two
    // elements after it, and one of 99 runs past the end and leaves "[]". "None" appears just when
    // there are no elements at all.
    const Case cases[] = {
        {"navigation", Cue(u"3723004", u"cue1", u"1", u"0"), "[{cue1,01:02:03.004,Navigation}]"},
        {"kinds", Join({Cue(u"0", u"a", u"0", u"0"), Cue(u"1000", u"b", u"2", u"0"), Cue(u"61000", u"c", u"7", u"0")}),
         "[{a,00:00:00.000,Event},{b,00:00:01.000,ActionScript},{c,00:01:01.000,}]"},
        {"disabled whatever the kind", Cue(u"5", u"off", u"1", u"1"), "[{off,00:00:00.005,Disabled}]"},
        {"hours above 99", Cue(u"360000000", u"long", u"0", u"0"), "[{long,100:00:00.000,Event}]"},
        {"numbers read as atoi does", Cue(u"  +1500ms", u"n", u"x", u"0"), "[{n,00:00:01.500,Event}]"},
        {"three parts", Named{{u"t", u"1"}, {u"n", u"a"}, {u"d", u"0"}}, "[]"},
        {"a skip hides what follows", Join({Named{{u"p", u"2"}, {u"t", u"9"}, {u"n", u"hidden"}}, Cue(u"1", u"shown", u"0", u"0")}),
         "[{shown,00:00:00.001,Event}]"},
        {"other names pass", Join({Named{{u"x", u"1"}}, Cue(u"1", u"a", u"1", u"0")}), "[{a,00:00:00.001,Navigation}]"},
        {"a skip beyond the end", Named{{u"p", u"99"}, {u"t", u"1"}}, "[]"},
        {"no cue points", Named{}, "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Elements(ValueInfo::kValueTypeVideoCuePoints, c.elements).ToString().ToUtf8(), c.shown);
    }
}

TEST(ValueInfoText, SkinsShowTheirNameOrNone)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"SteelOverAll.swf", "SteelOverAll.swf"}, {u"NONE", "None"}, {u"none", "None"}, {u"", "None"}};
    for (ValueInfo::ValueType type : {ValueInfo::kValueTypeVideoSkin, ValueInfo::kValueTypeVideoPreview}) {
        for (const auto& [skin, shown] : cases) {
            SCOPED_TRACE(CString(skin).ToUtf8());
            ValueInfo value;
            value.FromXMLString(CString(skin), type, 0, false);
            // Even the empty text must leave an element behind, which makes that case differ from
            // the value without elements checked after the loop.
            ASSERT_GT(value.GetCount(), 0);
            EXPECT_EQ(value.ToString().ToUtf8(), shown);
        }
        ValueInfo none;
        none.SetType(type);
        EXPECT_EQ(none.ToString().ToUtf8(), "None");
    }
}

} // namespace
