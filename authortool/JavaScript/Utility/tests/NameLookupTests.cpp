// Name and id look-ups in the script classes' tables, and the four tables
// whose ids the application shares.
#include <gtest/gtest.h>

#include "JavaScript/Utility/JSNameLookups.h"
#include "JavaScript/Utility/JSPropertyNames.h"

namespace {

// These bodies are not run by the tests. The functions serve as three distinct addresses for the
// look-up by native, and NativeC is left out of the table to give a miss.
bool NativeA(ScriptCall&) { return true; }
bool NativeB(ScriptCall&) { return true; }
bool NativeC(ScriptCall&) { return true; }

TEST(NameLookups, PropertiesAndMethodsByNameIdAndNative)
{
    // The rows cover a negative id, a name written as UTF-8 bytes and two rows sharing id -3. The
    // row with the null name ends the table.
    static const JSPropertyExtraSpec properties[] = {
        {"name", 0, 1, "String"}, {"width", -3, 1, "int"}, {"\xC3\xA9t\xC3\xA9", 5, 1, ""}, {"height", -3, 1, "int"},
        {nullptr, 0, 0, ""},
    };
    const struct {
        const char16_t* name;
        int id;
    } byName[] = {{u"name", 0}, {u"width", -3}, {u"\u00E9t\u00E9", 5}, {u"Width", -1}, {u"", -1}};
    // Names are matched with regard to case, so "Width" misses although "width" is there. A miss
    // gives -1, as does the empty name.
    for (const auto& c : byName)
        EXPECT_EQ(getJSPropertyID(properties, CString(c.name)), c.id) << CString(c.name).ToUtf8();
    EXPECT_EQ(getJSPropertyName(properties, -3), CString(u"width")) << "the earlier of two";
    EXPECT_EQ(getJSPropertyName(properties, 5), CString(u"\u00E9t\u00E9"));
    EXPECT_TRUE(getJSPropertyName(properties, 7).IsEmpty());
    EXPECT_TRUE(getJSPropertyName(properties, 256).IsEmpty()) << "no 8-bit id is 256 (0 wrapped)";

    static const JSFunctionExtraSpec methods[] = {
        {"first", NativeA, 0, "void", ""},
        {"second", NativeB, 1, "void", ""},
        {nullptr, nullptr, 0, "", ""},
    };
    EXPECT_EQ(getJSFunctionName(methods, NativeB), CString(u"second"));
    EXPECT_TRUE(getJSFunctionName(methods, NativeC).IsEmpty());

    // A table that holds nothing but its closing row must give a miss for each look-up, even for
    // id 0, which is the closing row's own id.
    static const JSPropertyExtraSpec noProperties[] = {{nullptr, 0, 0, ""}};
    static const JSFunctionExtraSpec noMethods[] = {{nullptr, nullptr, 0, "", ""}};
    EXPECT_EQ(getJSPropertyID(noProperties, CString(u"name")), -1);
    EXPECT_TRUE(getJSPropertyName(noProperties, 0).IsEmpty());
    EXPECT_TRUE(getJSFunctionName(noMethods, NativeA).IsEmpty());
}

TEST(PropertyNames, SharedIdsGiveTheScriptNames)
{
    // The string starts with other text so that both outcomes show: a hit replaces it with
    // "soundEffect", and the miss on id 99 must empty it instead of leaving the earlier name.
    CString name(u"stale");
    EXPECT_TRUE(frame_getPropertyName(19, name));
    EXPECT_EQ(name, CString(u"soundEffect"));
    EXPECT_FALSE(frame_getPropertyName(99, name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(symbol_getPropertyName(2, name));
    EXPECT_EQ(name, CString(u"symbolType"));
    EXPECT_FALSE(symbol_getPropertyName(-1, name));
    EXPECT_EQ(text_getPropertyName(8), CString(u"maxCharacters"));
    EXPECT_TRUE(text_getPropertyName(28).IsEmpty());
    EXPECT_EQ(textAttrs_getPropertyName(12), CString(u"fillColor"));
    EXPECT_TRUE(textAttrs_getPropertyName(19).IsEmpty());

    // The sizes the registering classes divide by a row, and no id twice in
    // a table (the first row would hide the second).
    const struct {
        const JSPropertyExtraSpec* table;
        std::size_t size;
        // This count includes the closing row, so 26 rows mean 25 named properties.
        std::size_t rows;
    } tables[] = {
        {JSObjFrame__s_props_extra, sizeof_JSObjFrame__s_props_extra, 26},
        {JSObjSymbol__s_props_extra, sizeof_JSObjSymbol__s_props_extra, 35},
        {JSObjText__s_props_extra, sizeof_JSObjText__s_props_extra, 29},
        {JSObjTextAttrs__s_props_extra, sizeof_JSObjTextAttrs__s_props_extra, 20},
    };
    for (const auto& t : tables) {
        const std::size_t rows = t.size / sizeof(JSPropertyExtraSpec);
        EXPECT_EQ(rows, t.rows);
        EXPECT_EQ(t.table[rows - 1].name, nullptr) << "the last row closes the table";
        // The closing row is left out because it has no name. If rows 3 and 7 shared an id, the
        // look-up for row 7 would return row 3's name and the comparison would fail.
        for (std::size_t i = 0; i + 1 < rows; ++i)
            EXPECT_EQ(getJSPropertyName(t.table, t.table[i].tinyid), CString::FromUtf8(t.table[i].name));
    }
}

}  // namespace
