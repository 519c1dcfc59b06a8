// The contract every publish settings section keeps (built-in defaults, the
// user's defaults, the profile, a detached section, exact names, appended
// lists), checked on each section through its variables, and the shared
// helpers: completing file names and integers as text.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "Preferences/KSPreferences.h"
#include "Publish/BaseProperties.h"
#include "Publish/PubFormatsProperties.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PubRNWKProperties.h"
#include "Publish/PubSwfProperties.h"
#include "Publish/tests/SectionTestSupport.h"

namespace {

using kestoprocore::KSPreferences;

// One section under test, with the places its values live and one integer variable to follow
// through them.
struct SectionCase {
    const char* label;
    // Gives a new section without a document; a test attaches one with Init when it wants to.
    std::function<std::unique_ptr<CBaseProperties>()> make;
    const char16_t* sectionName;  // GetSectionNameID
    const char16_t* prefs;        // the preferences section of the user's defaults
    const char16_t* store;        // the profile section
    const char16_t* key;          // a key of a plain integer or flag setting
    const char16_t* variable;     // its variable
    // The preference must differ from both other values, or a step that reads the wrong source
    // would go unnoticed. Built-in and profile value may be equal, as in 1, 0, 1.
    int builtIn, preference, profile;
    // Load keeps the user's default of a key the profile lacks (the
    // profile's identity takes its own defaults instead).
    bool loadKeepsPreference = true;
};

// For "swf" the section id, the preferences section and the profile section have three different
// names; the other sections use one name for all three.
const SectionCase kSections[] = {
    {"swf", [] { return std::make_unique<CPubSwfProperties>(); }, u"PublishKestoProperties", u"VectorDefault",
     u"Vector", u"Quality", u"Quality", 80, 60, 40},
    {"formats", [] { return std::make_unique<CPubFormatsProperties>(); }, u"PublishFormatProperties",
     u"PublishFormatProperties", u"PublishFormatProperties", u"html", u"html", 1, 0, 1},
    {"gif", [] { return std::make_unique<CPubGifProperties>(); }, u"PublishGifProperties", u"PublishGifProperties",
     u"PublishGifProperties", u"Loop", u"Loop", 1, 0, 1},
    {"jpeg", [] { return std::make_unique<CPubJpegProperties>(); }, u"PublishJpegProperties",
     u"PublishJpegProperties", u"PublishJpegProperties", u"Size", u"Size", 0, 3, 5},
    {"png", [] { return std::make_unique<CPubPNGProperties>(); }, u"PublishPNGProperties", u"PublishPNGProperties",
     u"PublishPNGProperties", u"Smooth", u"Smooth", 1, 0, 1},
    {"rnwk", [] { return std::make_unique<CPubRNWKProperties>(); }, u"PublishRNWKProperties",
     u"PublishRNWKProperties", u"PublishRNWKProperties", u"audioFormat", u"audioFormat", 0, 2, 4},
    {"profile", [] { return std::make_unique<CPubProfileProperties>(); }, u"PublishProfileProperties",
     u"PublishProfileProperties", u"PublishProfileProperties", u"version", u"version", 1, 2, 3, false},
};

// Reads a variable as an integer. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value.
int VariableOf(CBaseProperties& section, const char16_t* variable)
{
    CString value;
    // Starts at a value other than 0, so the check below proves that GetVariable sets it.
    signed char markup = 5;
    EXPECT_EQ(section.GetVariable(CString(variable), value, markup), 1);
    EXPECT_EQ(markup, 0);
    return CBaseProperties::VariableInt(value);
}

using BasePropertiesTest = publishtests::SectionFixture;

// Each stage adds one source and reads it through a new section, so no value is carried over from
// the stage before. For "swf" the results are 80 with nothing stored, 60 from the preferences and
// 40 from the profile.
TEST_F(BasePropertiesTest, DefaultsComeFromTheSectionThenThePreferencesThenTheProfile)
{
    for (const SectionCase& c : kSections) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.make()->GetSectionNameID(), CString(c.sectionName));
        // Nothing stored: the built-in default.
        auto fresh = c.make();
        fresh->Init(&doc);
        fresh->Load();
        EXPECT_EQ(VariableOf(*fresh, c.variable), c.builtIn);
        // A user's default the profile lacks; then the profile's own value.
        KSPreferences::WriteProfileInt(c.prefs, c.key, c.preference);
        auto fromPreferences = c.make();
        fromPreferences->Init(&doc);
        // Checked before Load, to show that Init alone brings in the user's default.
        EXPECT_EQ(VariableOf(*fromPreferences, c.variable), c.preference);
        fromPreferences->Load();
        // The "profile" section reads 2 after Init but falls back to its built-in 1 on Load; the
        // others keep the preference.
        EXPECT_EQ(VariableOf(*fromPreferences, c.variable), c.loadKeepsPreference ? c.preference : c.builtIn);
        doc.WritePublishProfileInt(c.store, c.key, c.profile);
        auto fromProfile = c.make();
        fromProfile->Init(&doc);
        fromProfile->Load();
        EXPECT_EQ(VariableOf(*fromProfile, c.variable), c.profile);
    }
}

// Init is never called, so the section has no document. For "swf" the profile holds 40, the
// preferences 80 and the section 60: Load must leave the 60, and the two saves must leave the 40
// and the 80.
TEST_F(BasePropertiesTest, ADetachedSectionTouchesNeitherProfileNorPreferences)
{
    for (const SectionCase& c : kSections) {
        SCOPED_TRACE(c.label);
        doc.WritePublishProfileInt(c.store, c.key, c.profile);
        KSPreferences::WriteProfileInt(c.prefs, c.key, c.builtIn);
        auto section = c.make();
        CString text;
        ConvertIntegerToString(c.preference, text);
        // Stops the test on failure, since the checks below mean nothing unless the section holds
        // its own value.
        ASSERT_EQ(section->SetVariable(CString(c.variable), text, nullptr, 0), 1);
        section->Load();
        EXPECT_EQ(VariableOf(*section, c.variable), c.preference) << "Load without a document reads nothing";
        section->Save();
        section->SaveDefault();
        // The fallback of -1 is no case's value, so a key that has vanished fails as well.
        EXPECT_EQ(doc.GetPublishProfileInt(c.store, c.key, -1), c.profile);
        EXPECT_EQ(KSPreferences::GetProfileInt(c.prefs, c.key, -1), c.builtIn);
    }
}

TEST_F(BasePropertiesTest, NamesAreExactAndListsAreAppended)
{
    for (const SectionCase& c : kSections) {
        SCOPED_TRACE(c.label);
        auto section = c.make();
        section->Init(&doc);
        const int before = VariableOf(*section, c.variable);
        CString upper(c.variable);
        // Each variable in the table has a lower-case letter, so the upper-case form is always a
        // different name.
        upper.MakeUpper();
        EXPECT_EQ(section->SetVariable(upper, CString(u"9"), nullptr, 0), 0);
        EXPECT_EQ(section->SetVariable(CString(u"no such variable"), CString(u"9"), nullptr, 0), 0);
        EXPECT_EQ(VariableOf(*section, c.variable), before);
        // Both outputs start with leftovers, to show that a failed lookup clears them.
        CString value(u"left over");
        signed char markup = 1;
        EXPECT_EQ(section->GetVariable(upper, value, markup), 0);
        EXPECT_TRUE(value.IsEmpty());
        EXPECT_EQ(markup, 0);

        std::list<CString> names{CString(u"first"), CString(u"second")};
        section->GetVariablesList(names);
        // Two names were there before, so more than two means the section added some and the loop
        // below has something to check.
        ASSERT_GT(names.size(), 2u);
        EXPECT_EQ(names.front(), CString(u"first"));
        EXPECT_EQ(*std::next(names.begin()), CString(u"second"));
        for (auto it = std::next(names.begin(), 2); it != names.end(); ++it) {
            CString got;
            EXPECT_EQ(section->GetVariable(*it, got, markup), 1) << it->ToUtf8() << " is listed but unknown";
        }
    }
}

// Expects the dot to be added when the extension lacks one, so " movie " with "swf" gives
// "movie.swf". An ending counts as present in the given or the all upper-case spelling: "m.SWF"
// stays, but "m.Swf" becomes "m.Swf.swf". A lone final dot is not an ending, and "sw" is shorter
// than the extension it is compared with.
TEST(AddFileExtension, CompletesTrimmedNamesWithTheExtensionUnlessTheyEndInIt)
{
    struct Case {
        const char16_t* path;
        const char16_t* extension;
        const char16_t* result;
    };
    const Case cases[] = {
        {u" movie ", u"swf", u"movie.swf"},
        {u"m.", u".swf", u"m..swf"},
        {u"m.SWF", u".swf", u"m.SWF"},
        {u"  m.swf", u".swf", u"m.swf"},
        {u"m.Swf", u".swf", u"m.Swf.swf"},
        {u"page", u"htm", u"page.htm"},
        {u"page", u".html", u"page.html"},
        {u"sw", u".swf", u"sw.swf"},
        {u"", u".swf", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.path).ToUtf8() + " + " + CString(c.extension).ToUtf8());
        CString path(c.path);
        EXPECT_EQ(AddFileExtension(path, CString(c.extension)), CString(c.result));
        // The path is completed in place as well as returned, so callers may use either.
        EXPECT_EQ(path, CString(c.result)) << "the argument holds the same text";
    }
    // An empty path stays empty, but blanks do not count as empty: they are trimmed away and the
    // extension alone is left.
    CString blanks(u"   ");
    EXPECT_EQ(AddFileExtension(blanks, CString(u".swf")), CString(u".swf")) << "trimmed to nothing, then completed";
}

TEST(BaseProperties, IntegersTravelAsDecimalText)
{
    struct Case {
        int value;
        const char16_t* text;
    };
    // INT_MIN is included because its magnitude does not fit in an int, so a conversion that
    // negates first would overflow.
    for (const Case& c : {Case{0, u"0"}, Case{4102, u"4102"}, Case{-1, u"-1"}, Case{INT_MIN, u"-2147483648"}}) {
        // Old text must be replaced, not appended to.
        CString text(u"was here");
        ConvertIntegerToString(c.value, text);
        EXPECT_EQ(text, CString(c.text));
        EXPECT_EQ(CBaseProperties::VariableInt(text), c.value);
    }
    struct Read {
        const char16_t* text;
        int value;
    };
    // Reading skips leading blanks, takes an optional sign and stops at the first character that
    // is no digit, so "  12px" gives 12. Text without digits gives 0, and a number too large for
    // an int is held at the nearest limit instead of wrapping.
    for (const Read& r : {Read{u"  12px", 12}, Read{u"+7", 7}, Read{u"", 0}, Read{u"x", 0}, Read{u"-", 0},
                          Read{u"99999999999", INT_MAX}, Read{u"-99999999999", INT_MIN}}) {
        SCOPED_TRACE(CString(r.text).ToUtf8());
        EXPECT_EQ(CBaseProperties::VariableInt(CString(r.text)), r.value);
    }
}

}  // namespace
