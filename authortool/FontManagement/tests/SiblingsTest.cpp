// Bold and italic siblings, device fonts and encodings: the four style
// members of each family, toggles, folding a styled face into the regular
// face with flags, device descriptions and their cache, character sets and
// the encodings chosen for a font.
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/TextStyle.h"

#include <gtest/gtest.h>

namespace {

// A skip in SetUp keeps the test body from running, so the tests can use the manager without
// testing it for null. googletest builds a new fixture for each test, so caches and keys do not
// carry over from one test to the next.
class FontSiblings : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = fonts.Manager();
    }
    FRFontRef Font(const char16_t* name) { return manager->LookupFont(name); }
    uint32_t Key(const char16_t* name) { return manager->GetFontMenuID(Font(name)); }
    // An empty reference becomes an empty string, so comparing with "" in the tests below means
    // "no such face".
    static std::string PS(const FRFontRef& font) { return font ? font->GetFontName() : std::string(); }

    fonttest::ManagedFonts fonts;
    FontaroFontManagerBase* manager = nullptr;
};

TEST_F(FontSiblings, EachFamilyRecordsItsStyleMembers)
{
    const auto& map = manager->GetSiblingMap();
    struct Case {
        const char16_t* family;
        // The index is also the style as bits: 1 for italic, 2 for bold, 3 for both.
        // FindToggledFont takes the same bits as its mask.
        std::array<const char*, 4> slots;  // regular, italic, bold, bold italic
    };
    // An empty slot means that the family lacks the face; no other face is put in its place.
    const Case cases[] = {
        {u"DejaVu Sans", {"DejaVuSans", "DejaVuSans-Oblique", "DejaVuSans-Bold", "DejaVuSans-BoldOblique"}},
        {u"DejaVu Serif", {"DejaVuSerif", "", "DejaVuSerif-Bold", ""}},
        {u"DejaVu Sans Mono", {"DejaVuSansMono", "", "", ""}},
        {u"Nimbus Sans", {"NimbusSans-Regular", "", "NimbusSans-Bold", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.family).ToUtf8());
        auto it = map.find(c.family);
        ASSERT_NE(it, map.end());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(PS(it->second.faces[i]), c.slots[i]);
    }
}

TEST_F(FontSiblings, TogglesBetweenFacesOfAFamily)
{
    FRFontRef regular = Font(u"DejaVuSans");
    FRFontRef bold = Font(u"DejaVuSans-Bold");
    // The mask is flipped against the face's own bits. Regular is 0, and 0 with 3 flipped gives
    // slot 3; bold is 2, and 2 with 2 flipped gives slot 0, the regular face. For DejaVu Serif
    // slot 3 is empty, so no font comes back.
    EXPECT_EQ(PS(manager->FindToggledFont(regular, 3)), "DejaVuSans-BoldOblique");
    EXPECT_EQ(PS(manager->FindToggledFont(bold, 2)), "DejaVuSans");
    EXPECT_EQ(PS(manager->FindToggledFont(Font(u"DejaVuSerif"), 3)), "");

    // A face that already has the asked bit answers the default.
    FRFontRef f = bold;
    // The font is passed by reference and replaced when a sibling is found. Here there is nothing
    // to change, so the last argument comes back as the result and f stays bold.
    EXPECT_TRUE(manager->TogglePSName(f, kFRStyleBold, kFRStyleBold, true));
    EXPECT_FALSE(manager->TogglePSName(f, kFRStyleBold, kFRStyleBold, false));
    EXPECT_EQ(f, bold);
    // The default is false, so the true result shows that a sibling was really found; f now names
    // it.
    EXPECT_TRUE(manager->TogglePSName(f, kFRStyleItalic, kFRStyleItalic, false));
    EXPECT_EQ(PS(f), "DejaVuSans-BoldOblique");

    FRFontRef out;
    // Adding differs from toggling. A style the face already has cannot be added, though out still
    // receives the face itself, while FontCanToggleStyle below takes bold back to regular.
    EXPECT_FALSE(manager->FontCanAddStyle(bold, kFRStyleBold, out));
    EXPECT_EQ(out, bold);
    EXPECT_TRUE(manager->FontCanAddStyle(regular, kFRStyleBoldItalic, out));
    EXPECT_EQ(PS(out), "DejaVuSans-BoldOblique");
    EXPECT_FALSE(manager->FontFamilyHasStyle(Font(u"DejaVuSerif"), kFRStyleItalic));
    EXPECT_TRUE(manager->FontFamilyHasStyle(Font(u"DejaVuSerif"), kFRStyleBold));
    EXPECT_TRUE(manager->FontCanToggleStyle(bold, kFRStyleBold, out));
    EXPECT_EQ(out, regular);

    f = bold;
    EXPECT_TRUE(manager->ToggleBoldIfPossible(f));
    EXPECT_EQ(f, regular);
    // The serif family has no italic face, so the call fails and must leave f as it was.
    EXPECT_FALSE(manager->ToggleItalicIfPossible(f = Font(u"DejaVuSerif")));
    EXPECT_EQ(PS(f), "DejaVuSerif");

    EXPECT_TRUE(manager->HasSiblings(regular));
    EXPECT_FALSE(manager->HasSiblings(Font(u"DejaVuSansMono")));
    EXPECT_FALSE(manager->HasSiblings(Font(u"_sans")));
    EXPECT_FALSE(manager->HasSiblings(FRFontRef()));
}

TEST_F(FontSiblings, AStyledFaceFoldsToTheRegularFaceWithFlags)
{
    struct Case {
        const char16_t* face;
        uint8_t bold, italic;  // faux flags before
        const char* folded;
        uint8_t foldedBold, foldedItalic;
    };
    // The face's own style is added to the flags already there. An oblique face with the bold flag
    // set becomes the regular face with both flags; the regular face keeps the italic flag it came
    // with.
    const Case cases[] = {
        {u"DejaVuSerif-Bold", 0, 0, "DejaVuSerif", 1, 0},
        {u"DejaVuSans-BoldOblique", 0, 0, "DejaVuSans", 1, 1},
        {u"DejaVuSans-Oblique", 1, 0, "DejaVuSans", 1, 1},  // flags are only ever set
        {u"DejaVuSans", 0, 1, "DejaVuSans", 0, 1},
        {u"_sans", 0, 0, "_sans", 0, 0},  // generic fonts stay
    };
    for (int round = 0; round < 2; ++round) {  // the second round answers from the cache
        for (const Case& c : cases) {
            SCOPED_TRACE(CString(c.face).ToUtf8() + " round " + std::to_string(round));
            // The call below rewrites the key and the flags in place, so every case needs a style
            // of its own in both rounds.
            CTextStyle style;
            style.fontKey = Key(c.face);
            style.bold = c.bold;
            style.italic = c.italic;
            manager->GetBoldItalicIntoStyle(style);
            EXPECT_EQ(PS(manager->GetFontStyleRefFromMenuID(style.fontKey)), c.folded);
            EXPECT_EQ(style.bold, c.foldedBold);
            EXPECT_EQ(style.italic, c.foldedItalic);
        }
        // Five faces are folded but four entries are kept. The same count after the second round
        // shows that it added none.
        EXPECT_EQ(manager->GetStyleFoldCacheSize(), 4u);
    }
}

TEST_F(FontSiblings, DeviceDescriptionsAndTheirCache)
{
    FRFontRef font = Font(u"DejaVuSerif-Bold");
    CString name;
    // Both flags start as the opposite of the expected answer, so a call that left them alone
    // would be noticed.
    bool bold = false, italic = true;
    // The font is both input and output: the description splits bold serif into the family name,
    // the bold flag and the regular face.
    ASSERT_TRUE(manager->GetSWFFontDesc(font, name, bold, italic));
    EXPECT_EQ(name, CString(u"DejaVu Serif"));
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_EQ(PS(font), "DejaVuSerif");  // replaced by the family's regular face
    FRFontRef none;
    EXPECT_FALSE(manager->GetSWFFontDesc(none, name, bold, italic));

    EXPECT_EQ(PS(manager->SWFDeviceFontLookup(u"DejaVu Sans", true, false)), "DejaVuSans-Bold");
    EXPECT_EQ(PS(manager->SWFDeviceFontLookup(u"Helvetica", true, false)), "NimbusSans-Bold");
    // The count is taken after the two lookups above, so the one extra entry below can only come
    // from "Optima".
    const size_t cached = manager->GetDeviceFontCacheSize();
    EXPECT_FALSE(manager->SWFDeviceFontLookup(u"Optima", false, false));
    EXPECT_EQ(manager->GetDeviceFontCacheSize(), cached + 1);  // empty answers are cached
    EXPECT_FALSE(manager->SWFDeviceFontLookup(u"Optima", false, false));
    EXPECT_EQ(manager->GetDeviceFontCacheSize(), cached + 1);
    EXPECT_FALSE(manager->SWFDeviceFontLookup(u"", false, false));

    bool b = false, i = false;
    EXPECT_EQ(manager->GetBaseFontName(manager->GetGothicKey(), b, i), CString(u"_\u30B4\u30B7\u30C3\u30AF"));
    b = false;
    // The style of the face moves into the flags and the name is that of the family, so the
    // oblique face gives "DejaVu Sans" with italic set.
    EXPECT_EQ(manager->GetBaseFontName(Key(u"DejaVuSans-Oblique"), b, i), CString(u"DejaVu Sans"));
    EXPECT_FALSE(b);
    EXPECT_TRUE(i);
}

TEST_F(FontSiblings, CharacterSetsAndEncodings)
{
    // Neither answer is 9, so a zero below has been written by the call.
    uint8_t family = 9, charSet = 9;
    manager->GetFontFamilyAndCharSet(Font(u"DroidSansFallback"), family, charSet);
    EXPECT_EQ(family, 0);
    EXPECT_EQ(charSet, 128);
    manager->GetFontFamilyAndCharSet(Font(u"DejaVuSans"), family, charSet);
    EXPECT_EQ(charSet, 0);
    manager->GetFontFamilyAndCharSet(FRFontRef(), family, charSet);
    EXPECT_EQ(charSet, 0);

    FREncodingRef trueType = manager->GetFontEncoding(Font(u"DejaVuSans"));
    ASSERT_TRUE(trueType);
    EXPECT_EQ(trueType->GetPredefined(), fontaro::kEncodingMacRoman);
    FRFontRef cff = Font(u"NimbusSans-Regular");
    FREncodingRef postScript = manager->GetFontEncoding(cff);
    ASSERT_TRUE(postScript);
    // Which branch runs depends on the installed font file. A font with standard encoding brings
    // its own list of glyph names, indexed by character code, where 65 is "A"; another one falls
    // back to Mac Roman.
    if (cff->UsesStandardEncoding()) {
        ASSERT_NE(postScript->GlyphNames(), nullptr);
        EXPECT_EQ((*postScript->GlyphNames())[65], "A");
    } else {
        EXPECT_EQ(postScript->GetPredefined(), fontaro::kEncodingMacRoman);
    }
    EXPECT_FALSE(manager->GetFontEncoding(FRFontRef()));
    EXPECT_FALSE(manager->GetCIDEncoding(Font(u"DejaVuSans")));
    // The buffer starts with text so that the check below can see it emptied on failure.
    char buffer[256] = "x";
    EXPECT_FALSE(manager->GetFirstAvailableEncodingName(Font(u"DroidSansFallback"), buffer));
    EXPECT_STREQ(buffer, "");

    const auto& names = FontaroFontManagerBase::MacStandardRomanGlyphNames();
    // The samples sit at the edges of the ranges: 31 and 32 around the start of the printable
    // codes, 127 and 128 around the start of the upper half. Code 202 is the non-breaking space,
    // which shares the glyph "space".
    const std::pair<int, const char*> expected[] = {{0, ".notdef"}, {31, ".notdef"}, {32, "space"}, {65, "A"},
                                                    {127, ".notdef"}, {128, "Adieresis"}, {202, "space"},
                                                    {219, "Euro"}, {240, "apple"}, {255, "caron"}};
    for (const auto& [code, name] : expected)
        EXPECT_EQ(names[size_t(code)], name) << code;
}

}  // namespace
