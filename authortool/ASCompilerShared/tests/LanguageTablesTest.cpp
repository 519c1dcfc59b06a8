// The language tables: keywords and built-in names by text and id, the
// movie-clip properties and the key names of key-press handlers.
#include <gtest/gtest.h>

#include "ASCompilerShared/AsKeywords.h"

namespace {

std::string U8(const CString& text)
{
    return text.ToUtf8();
}

TEST(LanguageTables, KeywordsMatchExactlyAndFunctionsIgnoreCase)
{
    AsKeywords* table = AsKeywords::GetInstance();
    EXPECT_EQ(table, AsKeywords::GetInstance());
    // Keywords need their exact case, so "If" misses, while GOTOANDPLAY still finds function 1. No
    // row is both a keyword and a function, and the empty string is neither.
    const struct {
        const char16_t* text;
        int keyword;   // -1: not a keyword
        int function;  // -1: not a function name
    } cases[] = {
        {u"if", 525, -1},          {u"If", -1, -1},         {u"for each", 589, -1},  {u"override", 590, -1},
        {u"gotoAndPlay", -1, 1},   {u"GOTOANDPLAY", -1, 1}, {u"fscommand2", -1, 69}, {u"construct", -1, 68},
        {u"release", -1, 19},      {u"getTimer", -1, 66},   {u"call", -1, 45},       {u"", -1, -1},
        {u"instanceof", 571, -1},  {u"eval", -1, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(CString(c.text)));
        // -7 is no id of either table, so it shows whether a miss wrote to the output argument.
        int id = -7;
        EXPECT_EQ(table->LookupKeyword(CString(c.text), id), c.keyword >= 0);
        EXPECT_EQ(id, c.keyword >= 0 ? c.keyword : -7) << "a miss leaves the id";
        id = -7;
        EXPECT_EQ(table->LookupFunction(CString(c.text), id), c.function >= 0);
        EXPECT_EQ(id, c.function >= 0 ? c.function : -7);
    }

    CString text(u"kept");
    EXPECT_TRUE(table->GetKeyword(589, text));
    EXPECT_EQ(U8(text), "for each");
    text = CString(u"kept");
    EXPECT_FALSE(table->GetKeyword(552, text)) << "an id of the scanner, no keyword";
    EXPECT_EQ(U8(text), "kept");
    // 46 and 60 are gaps in the numbering. Ids 0 to 69 would give 70 names, but only 67 are there,
    // so code that walks the ids must check each result.
    EXPECT_FALSE(table->GetFunction(46, text));
    EXPECT_FALSE(table->GetFunction(60, text));
    EXPECT_TRUE(table->GetFunction(0, text));
    EXPECT_EQ(U8(text), "gotoAndStop");

    // Every row: 55 keywords from 523 to 590, 67 names from 0 to 69.
    int keywords = 0;
    int functions = 0;
    // The range goes well past both tables, so a stray entry up to 999 would upset the counts.
    for (int id = 0; id < 1000; ++id) {
        CString found;
        keywords += table->GetKeyword(id, found) ? 1 : 0;
        functions += table->GetFunction(id, found) ? 1 : 0;
    }
    EXPECT_EQ(keywords, 55);
    EXPECT_EQ(functions, 67);
}

TEST(LanguageTables, PropertiesByNameAndNumber)
{
    AsProperties* table = AsProperties::GetInstance();
    // Property names ignore case, but the underscore is part of the name: "x" alone finds nothing.
    EXPECT_EQ(table->LookupProperty(CString(u"_X")), 0);
    EXPECT_EQ(table->LookupProperty(CString(u"x")), -1);
    EXPECT_EQ(table->LookupProperty(CString(u"_YMOUSE")), 21);
    // The number gives back the registered spelling, not the one used in the look-up.
    EXPECT_EQ(U8(table->GetPropertyVariable(21)), "_ymouse");
    EXPECT_EQ(U8(table->GetPropertyVariable(0)), "_x");
    EXPECT_TRUE(table->GetPropertyVariable(22).IsEmpty()) << "an unregistered number";
    EXPECT_TRUE(table->GetPropertyVariable(-1).IsEmpty());
    ASSERT_NE(table->GetProperty(19), nullptr);
    EXPECT_EQ(table->GetProperty(19)->minimumVersion, 5);
    // Property 4 can be read but not written, unlike property 0 below.
    EXPECT_EQ(table->GetProperty(4)->flags, AsProperties::kReadable);
    EXPECT_EQ(table->GetProperty(0)->flags, AsProperties::kReadable | AsProperties::kWritable);
}

TEST(LanguageTables, KeyNamesAndSingleCharacters)
{
    AsKeyboard* keys = AsKeyboard::GetInstance();
    // Names in angle brackets ignore case, while a single character stands for its own code, so
    // "a" and "A" differ (97 and 65). A raw tab is refused, although the <Tab> name exists with
    // code 18. Longer text without brackets gives -1.
    const struct {
        const char16_t* name;
        int code;
    } lookups[] = {{u"<left>", 1}, {u"<ENTER>", 13}, {u"a", 97}, {u"A", 65}, {u"", -1}, {u"ab", -1}, {u"\t", -1},
                   {u"<Space>", 32}, {u" ", 32}};
    for (const auto& c : lookups)
        EXPECT_EQ(keys->LookupKeyCode(CString(c.name)), c.code) << U8(CString(c.name));
    EXPECT_EQ(U8(keys->GetKeyString(13)), "<Enter>");
    EXPECT_EQ(U8(keys->GetKeyString(65)), "A");
    // A code with neither a name nor a printable character gives an empty string.
    EXPECT_TRUE(keys->GetKeyString(7).IsEmpty());
    // 0x10041 & 0xFFFF is 0x41, which is 65 or "A".
    EXPECT_EQ(U8(keys->GetKeyString(0x10041)), "A") << "truncated to 16 bits";
}

TEST(LanguageTables, ShutdownMakesTheNextTableFresh)
{
    // One made-up entry goes into each table. The three are separate, and each needs its own
    // shutdown.
    AsKeywords::GetInstance()->AddKeyword(999, CString(u"zz"));
    AsProperties::GetInstance()->RegisterProperty(30, CString(u"_extra"), 1, 9);
    AsKeyboard::GetInstance()->RegisterKeycode(20, CString(u"<F1>"));
    AsKeywords::Shutdown();
    AsProperties::Shutdown();
    AsKeyboard::Shutdown();
    AsKeywords::Shutdown();  // without an instance: nothing
    int id = 0;
    EXPECT_FALSE(AsKeywords::GetInstance()->LookupKeyword(CString(u"zz"), id));
    EXPECT_EQ(AsProperties::GetInstance()->LookupProperty(CString(u"_extra")), -1);
    EXPECT_EQ(AsKeyboard::GetInstance()->LookupKeyCode(CString(u"<F1>")), -1);
    // The built-in entries are back, so the misses above do not come from empty tables.
    EXPECT_EQ(AsKeyboard::GetInstance()->LookupKeyCode(CString(u"<Tab>")), 18);
}

} // namespace
