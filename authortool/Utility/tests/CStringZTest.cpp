/*
 * Checks how CStringZ turns "$$$/KEY=default" texts into strings and fills in their numbered
 * places. Without a translation the text after "=" is used; with a Localizer installed, its answer
 * for the key comes first. The localizer is shared state, so a test that installs one has to put
 * the previous one back.
 */
#include "Utility/CStringZ.h"

#include "Utility/Localizer.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace {

TEST(CStringZ, ConstructAndLoad)
{
    // The constructor keeps the text as given; only LoadString takes the key off and turns "^n"
    // into a line break.
    CStringZ held(u"$$$/IDS_X=not looked up");
    EXPECT_EQ(held, u"$$$/IDS_X=not looked up");
    CStringZ s;
    EXPECT_TRUE(s.LoadString("$$$/IDS_NOT_SET_YET=not_set_yet"));
    EXPECT_EQ(s, u"not_set_yet");
    EXPECT_TRUE(s.LoadString("$$$/IDS_COPY=Error copying Directory.^n^nMake sure"));
    EXPECT_EQ(s, u"Error copying Directory.\n\nMake sure");
}

// A place without an argument becomes empty: "@2" with two arguments leaves just the space before
// it. Inserted text isn't scanned again, so an argument "@1" stays "@1".
TEST(CStringZ, ReplaceInStringTable)
{
    struct Case {
        const char* name;
        CString result;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"texts", CStringZ().ReplaceInString("$$$/IDS_A=@0 kHz @1 @2", CString(u"44"), CString(u"16 bit")),
         u"44 kHz 16 bit "},
        {"integers", CStringZ().ReplaceInString("$$$/IDS_B=@1 of @0", 10, 3), u"3 of 10"},
        {"negative", CStringZ().ReplaceInString("$$$/IDS_C=[@0]", -7), u"[-7]"},
        {"byte texts", CStringZ().ReplaceInString("$$$/IDS_D=@0/@1", "a", "\xC3\xA9"), u"a/\u00e9"},
        {"non-key pattern", CStringZ().ReplaceInString("@0 @1@2", CString(u"A"), CString(u"B"), CString(u"C")),
         u"A BC"},
        {"pattern joins", CStringZ().ReplaceInString("@0@1", CString(u"x"), CString(u"y")), u"xy"},
        {"quote and break", CStringZ().ReplaceInString("$$$/IDS_E=^Q@0^Q^n@9", CString(u"n")), u"\"n\"\n"},
        {"no re-substitution", CStringZ().ReplaceInString("$$$/IDS_F=@0 @1", CString(u"@1"), CString(u"z")),
         u"@1 z"},
        {"all ten", CStringZ().ReplaceInString("$$$/IDS_G=@9@8@7@6@5@4@3@2@1@0", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9),
         u"9876543210"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(CStringZ, ReplaceInStringUsesTheLocalizer)
{
    // The lookup gets the key without "=" and the default text. This translation keeps both
    // places, so 2 and 5 still land in order.
    struct French : Localizer {
        std::optional<std::u16string> Lookup(std::string_view key) const override
        {
            if (key == "$$$/IDS_FRAMES")
                return u"@0 images sur @1";
            return std::nullopt;
        }
    } french;
    const Localizer* previous = SetLocalizer(&french);
    CStringZ s;
    s.ReplaceInString("$$$/IDS_FRAMES=@0 frames of @1", 2, 5);
    // Restored before the check, because the localizer lives on this test's stack.
    SetLocalizer(previous);
    EXPECT_EQ(s, u"2 images sur 5");
}

}  // namespace
