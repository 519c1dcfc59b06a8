// The settings items of script tools, the settings file reader and the
// settings dialog's description and write-back.
#include <fstream>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "DrawingTools/ToolSettings.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "DrawingTools/ToolSettingsXML.h"

namespace {

// With the limits 0 and 10, 15 comes out as 10 and -3 as 0. Blanks around a number are accepted,
// but "2.5" gives 0 and not 2: a fraction is not cut down to its whole part. As the lower limit is
// 0 as well, the 0 for "abc" and "2.5" does not tell a failed reading from a clamped one.
TEST(ToolSettingItems, IntegerTextsAreClampedToTheLimits)
{
    struct Case {
        const char16_t* text;
        int expected;
    };
    const Case cases[] = {{u"15", 10}, {u"-3", 0}, {u"abc", 0}, {u"7", 7}, {u" 4 ", 4}, {u"2.5", 0}};
    for (const Case& c : cases) {
        // The item starts at 5, a value no case expects, so a setter that left it alone would fail
        // in every case.
        CIntegerToolSettingItem item(u"Sides", u"sides", 5, 0);
        item.SetLimitValues(u"0", u"10");
        item.SetValueFromString(c.text);
        EXPECT_EQ(item.value, c.expected) << CString(c.text).ToUtf8();
    }
    CIntegerToolSettingItem item(u"Sides", u"sides", 5, 0);
    // A limit text that is no number and an empty one both fall back to the wide defaults, instead
    // of becoming 0 and pinning the value there.
    item.SetLimitValues(u"x", u"");
    EXPECT_EQ(item.minValue, -65536);
    EXPECT_EQ(item.maxValue, 65536);
    // Set directly, the value passes no limit check; this looks only at the sign surviving the way
    // to text.
    item.value = -12;
    EXPECT_EQ(item.GetStringValue(), CString(u"-12"));
}

// No limits are set here, so the defaults of plus and minus 1e30 apply: 5e31 ends at 1e30 and
// -5e31 at -1e30.
TEST(ToolSettingItems, DoubleTextsBeyondTheDefaultLimitsAreClamped)
{
    CDoubleToolSettingItem item(u"Scale", u"scale", 0, 0);
    item.SetValueFromString(u"12.25");
    EXPECT_DOUBLE_EQ(item.value, 12.25);
    item.SetValueFromString(u"5e31");
    EXPECT_DOUBLE_EQ(item.value, 1e30);
    item.SetValueFromString(u"-5e31");
    EXPECT_DOUBLE_EQ(item.value, -1e30);
    // The item still holds -1e30 at this point, so the 0 shows that an unreadable text overwrites
    // the old value and does not keep it.
    item.SetValueFromString(u"no");
    EXPECT_DOUBLE_EQ(item.value, 0);
}

TEST(ToolSettingItems, BooleanTextsAndListChoices)
{
    CBooleanToolSettingItem flag(u"Filled", u"filled", false, 0);
    // The flag is set to the opposite before each text, so a setter that did nothing would be
    // noticed. The same holds for the loop below.
    for (const char16_t* on : {u"TRUE", u"True", u"true"}) {
        flag.value = false;
        flag.SetValueFromString(on);
        EXPECT_TRUE(flag.value) << CString(on).ToUtf8();
    }
    // As text, "1" means false, although a script's number 2 turns a flag on through SetJSVal.
    for (const char16_t* off : {u"1", u"false", u""}) {
        flag.value = true;
        flag.SetValueFromString(off);
        EXPECT_FALSE(flag.value) << CString(off).ToUtf8();
    }
    EXPECT_EQ(flag.GetStringValue(), CString(u"false"));

    // The comma and the bar both separate, even mixed in one text. Empty pieces are dropped:
    // "a||b" gives two entries, not three.
    EXPECT_EQ(SplitToolSettingList(u"A,B|C").size(), 3u);
    EXPECT_EQ(SplitToolSettingList(u"a||b").size(), 2u);
    EXPECT_TRUE(SplitToolSettingList(u"").empty());

    CListToolSettingItem list(u"Mode", u"mode", 0);
    for (const CString& entry : SplitToolSettingList(u"A,B|C"))
        list.AddString(entry);
    // An index is clamped to the entries there are: of three, 9 picks the last at 2 and -1 the
    // first at 0. A text is matched exactly instead, and can leave the index at -1.
    list.SetCurrentValue(9);
    EXPECT_EQ(list.currentIndex, 2);
    list.SetCurrentValue(-1);
    EXPECT_EQ(list.currentIndex, 0);
    list.SetValueFromString(u"B");
    EXPECT_EQ(list.GetStringValue(), CString(u"B"));
    // No equal entry: nothing chosen, and nothing is read outside the list.
    list.SetValueFromString(u"b");
    EXPECT_EQ(list.currentIndex, -1);
    EXPECT_EQ(list.GetStringValue(), CString());
    // With no entries the index rests at 0, which names nothing, so reading the text has to check
    // the list's size and not only for a negative index.
    CListToolSettingItem empty(u"E", u"e", 0);
    empty.SetCurrentValue(3);
    EXPECT_EQ(empty.currentIndex, 0);
    EXPECT_EQ(empty.GetStringValue(), CString());

    // Copy returns a new object the caller must delete, hence the unique_ptr. The cast below holds
    // only as long as Copy makes an item of the same type as its source.
    std::unique_ptr<CToolSettingItem> copy(list.Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<CListToolSettingItem*>(copy.get())->entries.size(), 3u);
}

// A replacement takes over the old item's position: after "a", "b", "a" there are two items and
// the new "A2" stands at 0. Lookup works by position or by variable, and both give null when there
// is no such item.
TEST(ToolSettingItems, AddingUnderAUsedVariableReplacesTheItem)
{
    CToolSettings settings;
    settings.AddItem(u"a", new CIntegerToolSettingItem(u"A", u"a", 1, 0));
    settings.AddItem(u"b", new CStringToolSettingItem(u"B", u"b", u"x", 1));
    settings.AddItem(u"a", new CIntegerToolSettingItem(u"A2", u"a", 2, 0));
    EXPECT_EQ(settings.GetCount(), 2);
    ASSERT_TRUE(settings.GetItem(0));
    EXPECT_EQ(settings.GetItem(0)->name, CString(u"A2"));
    EXPECT_EQ(settings.GetItem(CString(u"b"))->index, 1);
    EXPECT_EQ(settings.GetItem(5), nullptr);
    EXPECT_EQ(settings.GetItem(CString(u"c")), nullptr);
}

class ToolSettingScriptValues : public jstest::RealmTest {};

// Limits apply to typed text, not to scripts: 15 stays 15 under a maximum of 10, where
// SetValueFromString would give 10. Fractions are cut towards zero, so -3.9 becomes -3, which is
// also below the minimum of 0.
TEST_F(ToolSettingScriptValues, ScriptsSetValuesWithoutClamping)
{
    JS::RootedValue v(cx);
    CIntegerToolSettingItem number(u"N", u"n", 0, 0);
    number.SetLimitValues(u"0", u"10");
    ASSERT_TRUE(Evaluate(u"15", &v));
    number.SetJSVal(cx, v);
    EXPECT_EQ(number.value, 15);
    ASSERT_TRUE(Evaluate(u"-3.9", &v));
    number.SetJSVal(cx, v);
    EXPECT_EQ(number.value, -3);
    // A string is not converted for a number item, even one made of digits; the earlier -3 stays.
    ASSERT_TRUE(Evaluate(u"'8'", &v));
    number.SetJSVal(cx, v);
    EXPECT_EQ(number.value, -3);
    EXPECT_EQ(number.GetJSVal(cx).toInt32(), -3);

    CBooleanToolSettingItem flag(u"F", u"f", false, 0);
    ASSERT_TRUE(Evaluate(u"2", &v));
    flag.SetJSVal(cx, v);
    EXPECT_TRUE(flag.value);
    // The script string 'false' leaves the flag on, while the same word given to
    // SetValueFromString turns it off. The two setters must not be merged.
    ASSERT_TRUE(Evaluate(u"'false'", &v));
    flag.SetJSVal(cx, v);
    EXPECT_TRUE(flag.value);

    CStringToolSettingItem text(u"T", u"t", u"a", 0);
    ASSERT_TRUE(Evaluate(u"'word'", &v));
    text.SetJSVal(cx, v);
    EXPECT_EQ(text.value, CString(u"word"));
    // A number is not turned into "4" for a string item; the old word stays.
    ASSERT_TRUE(Evaluate(u"4", &v));
    text.SetJSVal(cx, v);
    EXPECT_EQ(text.value, CString(u"word"));
}

// What a script value does to a list depends on its type: an array replaces the entries, a string
// picks the equal entry and a number picks by position.
TEST_F(ToolSettingScriptValues, ListsTakeArraysStringsAndIndexes)
{
    JS::RootedValue v(cx);
    CListToolSettingItem list(u"L", u"l", 0);
    list.AddString(u"p");
    list.AddString(u"q");
    list.AddString(u"r");
    list.SetCurrentValue(2);
    // The 3 is skipped because only strings become entries, which leaves "x" and "y". The index
    // was 2 and is now past the end, so it moves to the last entry, 1.
    ASSERT_TRUE(Evaluate(u"['x', 3, 'y']", &v));
    list.SetJSVal(cx, v);
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0], CString(u"x"));
    EXPECT_EQ(list.entries[1], CString(u"y"));
    EXPECT_EQ(list.currentIndex, 1);
    ASSERT_TRUE(Evaluate(u"'x'", &v));
    list.SetJSVal(cx, v);
    EXPECT_EQ(list.currentIndex, 0);
    // The index is cut like other numbers, so 1.7 picks entry 1. The 5 that follows is outside the
    // two entries and the index is still 1 afterwards.
    ASSERT_TRUE(Evaluate(u"1.7", &v));
    list.SetJSVal(cx, v);
    EXPECT_EQ(list.currentIndex, 1);
    ASSERT_TRUE(Evaluate(u"5", &v));
    list.SetJSVal(cx, v);
    EXPECT_EQ(list.currentIndex, 1);
    // Scripts read back the chosen entry's text, not its index.
    JS::RootedValue got(cx, list.GetJSVal(cx));
    CString text;
    ASSERT_TRUE(got.isString());
    ASSERT_TRUE(JSUtility::JSValToCString(cx, got, text));
    EXPECT_EQ(text, CString(u"y"));
    // An empty array empties the list and puts the index at 0; the value read back is still a
    // string, so scripts need not handle another type.
    ASSERT_TRUE(Evaluate(u"[]", &v));
    list.SetJSVal(cx, v);
    EXPECT_EQ(list.currentIndex, 0);
    EXPECT_TRUE(list.GetJSVal(cx).isString());
}

class ToolSettingsFile : public jstest::HostTest {
protected:
    CString Write(const std::string& text) { return WriteFile("settings.xml", text); }
};

// Of five property elements four are kept. "early" stands before the properties element and is
// left out, while the nested one and even "after", behind the closing tag, are collected: opening
// properties starts the collection and closing it does not end it.
TEST_F(ToolSettingsFile, AttributesAreKeptInTheFixedOrder)
{
    const CString path = Write(
        "<root><property type='Number' variable='early'/>"
        "<properties><property name='N' maxlength='4' max='9' min='1' variable='v' list='a' defaultValue='3' "
        "type='Number' other='x' empty=''/>"
        "<group><property type='number' variable='low'><property type='STRING' variable='nested'/></property></group>"
        "</properties><property type='Boolean' variable='after'/></root>");
    CToolSettingsXML file(path);
    const auto items = file.GetChildrenNodes();
    ASSERT_EQ(items.size(), 4u);
    const auto first = items[0]->GetAttributes();
    // Ten attributes are written and eight kept, in the reader's order and not the file's; "other"
    // and "empty" are dropped. Code may therefore rely on type coming first when it is present.
    ASSERT_EQ(first.size(), 8u);
    const char16_t* order[] = {u"type", u"defaultValue", u"list", u"variable", u"min", u"max", u"maxlength", u"name"};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(first[i].first, CString(order[i]));
    // Type names are matched with their case: "number" and "STRING" are no known types, yet their
    // elements stay in the result.
    EXPECT_EQ(ToolSettingTypeOf(items[1]->GetAttributes()[0].second), kToolSettingNone);
    EXPECT_EQ(ToolSettingTypeOf(items[2]->GetAttributes()[0].second), kToolSettingNone);
    // Absent attributes leave no gap: with only type and variable given, variable is at index 1.
    EXPECT_EQ(items[3]->GetAttributes()[1].second, CString(u"after"));
}

TEST_F(ToolSettingsFile, OutsideFilesAreBounded)
{
    EXPECT_TRUE(CToolSettingsXML(u"/no/such/file.xml").GetChildrenNodes().empty());
    EXPECT_TRUE(CToolSettingsXML(CString::FromUtf8(m_folder.string())).GetChildrenNodes().empty());
    // A document type declaration refuses the whole file, although the property after it is well
    // formed.
    const CString doctype = Write("<!DOCTYPE p [<!ENTITY e 'x'>]><properties><property type='ID' variable='a'/></properties>");
    EXPECT_TRUE(CToolSettingsXML(doctype).GetChildrenNodes().empty());
    std::string many = "<properties>";
    // The loop has to write more properties than kMaxProperties, or the test would no longer reach
    // the cap; raise the 1200 if that constant grows.
    for (int i = 0; i < 1200; ++i)
        many += "<property type='ID' variable='v" + std::to_string(i) + "'/>";
    many += "</properties>";
    EXPECT_EQ(CToolSettingsXML(Write(many)).GetChildrenNodes().size(), CToolSettingsXML::kMaxProperties);
    // The padding alone is as long as the size limit, so the tags push the file past it. The
    // result is nothing at all, not the part that fits.
    std::string big = "<properties>" + std::string(CToolSettingsXML::kMaxFileBytes, ' ') + "<property type='ID' variable='a'/></properties>";
    EXPECT_TRUE(CToolSettingsXML(Write(big)).GetChildrenNodes().empty());
    // Broken text keeps what came before the fault.
    EXPECT_EQ(CToolSettingsXML(Write("<properties><property type='ID' variable='a'/><x")).GetChildrenNodes().size(), 1u);
}

// The whole text is compared, including the blank before the equals sign after encoding. The
// number's default of 5 appears nowhere in it, while the Boolean's default sets checked. The Color
// property has no control but keeps an empty row.
TEST_F(ToolSettingsFile, DescriptionIsTheDialogTextWithEscapedNames)
{
    const CString path = Write("<properties>"
                               "<property name='Sides' variable='sides' type='Number' defaultValue='5'/>"
                               "<property name='Filled' variable='filled' type='Boolean' defaultValue='true'/>"
                               "<property name='Mode' variable='mode' type='Strings' list='A,B'/>"
                               "<property name='Tint' variable='tint' type='Color'/>"
                               "<property name='a&quot;&lt;b' variable='q' type='String'/>"
                               "</properties>");
    const CString expected =
        u"<?xml version=\"1.0\" encoding =\"utf-8\"?>\n"
        u"<dialog id=\"anything_xml_parms\" title=\"Tool Settings\" buttons=\"accept, cancel\">\n"
        u"<grid>\n<columns>\n<column/>\n<column/>\n</columns>\n<rows>\n"
        u"<row>\n<label value=\"Sides\" control=\"sides\" />\n<textbox id=\"sides\" width=\"92\" />\n</row>\n"
        u"<row>\n<label value=\"Filled\" control=\"filled\" />\n<checkbox id=\"filled\" checked=\"true\" />\n</row>\n"
        u"<row>\n<label value=\"Mode\" control=\"mode\" />\n<menulist id=\"mode\">\n<menupopup>\n"
        u"<menuitem label=\"A\"/>\n<menuitem label=\"B\"/>\n</menupopup>\n</menulist>\n</row>\n"
        u"<row>\n</row>\n"
        u"<row>\n<label value=\"a&quot;&lt;b\" control=\"q\" />\n<textbox id=\"q\" width=\"92\" />\n</row>\n"
        u"</rows>\n</grid>\n</dialog>\n";
    EXPECT_EQ(ConvertFlatXMLToXML2UI(path), expected);
    // Without properties the result is an empty text, not a dialog with no rows.
    EXPECT_EQ(ConvertFlatXMLToXML2UI(Write("<properties/>")), CString());
}

TEST_F(ToolSettingsFile, AcceptedDialogWritesBackCancelledKeeps)
{
    const CString path = Write("<properties><property name='N' variable='n' type='Number' max='10'/>"
                               "<property name='F' variable='f' type='Boolean'/></properties>");
    CToolSettings settings;
    settings.filePath = path;
    // The pointer is kept so that the test can watch the value after the item is handed to the
    // settings.
    auto* number = new CIntegerToolSettingItem(u"N", u"n", 3, 0);
    number->SetLimitValues(u"0", u"10");
    settings.AddItem(u"n", number);
    settings.AddItem(u"f", new CBooleanToolSettingItem(u"F", u"f", false, 1));

    EXPECT_FALSE(PostToolSettingsDialog(&settings));  // no dialog installed
    std::map<CString, CString> seen;
    int answer = 0;
    // The runner holds seen and answer by reference, so changing answer below changes what the
    // installed runner returns. It edits values in both runs; only its return value decides
    // whether the edits count.
    InstallToolSettingsDialogRunner([&](const CString& description, std::map<CString, CString>& values) {
        EXPECT_NE(description.Find(u"<textbox id=\"n\""), -1);
        seen = values;
        values[u"n"] = u"15";
        values[u"f"] = u"TRUE";
        // No item has this variable; an unknown name in the returned map must do no harm.
        values[u"ghost"] = u"1";
        return answer;
    });
    EXPECT_FALSE(PostToolSettingsDialog(&settings));
    EXPECT_EQ(seen[u"n"], CString(u"3"));
    EXPECT_EQ(seen[u"f"], CString(u"false"));
    EXPECT_EQ(number->value, 3);
    answer = 1;
    EXPECT_TRUE(PostToolSettingsDialog(&settings));
    // Accepted values go through the text setters, so the limits apply: 15 becomes 10.
    EXPECT_EQ(number->value, 10);
    EXPECT_TRUE(static_cast<CBooleanToolSettingItem*>(settings.GetItem(1))->value);
    // The runner refers to this test's local variables and must be gone before they are.
    InstallToolSettingsDialogRunner(nullptr);
}

} // namespace
