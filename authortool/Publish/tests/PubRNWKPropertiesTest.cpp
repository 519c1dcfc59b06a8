// The rnwk section's bit rate in its stored forms and its metadata
// defaults, and the profile's identity with its "current" variable.
#include <gtest/gtest.h>

#include <list>

#include "Preferences/KSPreferences.h"
#include "Publish/PubRNWKProperties.h"
#include "Publish/tests/SectionTestSupport.h"

namespace {

using kestoprocore::KSPreferences;
using RnwkTest = publishtests::SectionFixture;
constexpr const char16_t* kRnwk = u"PublishRNWKProperties";

TEST_F(RnwkTest, TheBitRateLoadsFromHundredthsOrUnitsClamped)
{
    struct Case {
        int stored;
        float rate;
    };
    for (const Case& c : {Case{1200, 12.0f}, Case{150, 1.5f}, Case{99, 99.0f}, Case{100, 1.0f}, Case{0, 1.0f},
                          Case{-5, 1.0f}, Case{20000, 100.0f}}) {
        SCOPED_TRACE(c.stored);
        doc.WritePublishProfileInt(kRnwk, u"kestoBitRate", c.stored);
        CPubRNWKProperties section;
        section.Init(&doc);
        section.Load();
        EXPECT_FLOAT_EQ(section.kestoBitRate, c.rate);
    }
}

TEST_F(RnwkTest, TheBitRateSavesInHundredthsAndAsWholeUnitsForTheDefaults)
{
    CPubRNWKProperties section;
    section.Init(&doc);
    EXPECT_FLOAT_EQ(section.kestoBitRate, 12.0f);
    section.Save();
    section.SaveDefault();
    EXPECT_EQ(Stored(kRnwk, u"kestoBitRate"), CString(u"1200"));
    EXPECT_EQ(KSPreferences::GetProfileInt(kRnwk, u"kestoBitRate", 0), 12);
    section.kestoBitRate = 1.5f;
    section.Save();
    EXPECT_EQ(Stored(kRnwk, u"kestoBitRate"), CString(u"150"));
    // The variables carry "0" and never read a rate back.
    CString value;
    signed char markup = 1;
    EXPECT_EQ(section.GetVariable(CString(u"kestoBitRate"), value, markup), 1);
    EXPECT_EQ(value, CString(u"0"));
    EXPECT_EQ(section.SetVariable(CString(u"kestoBitRate"), CString(u"50"), nullptr, 0), 1);
    EXPECT_FLOAT_EQ(section.kestoBitRate, 1.5f);
}

TEST_F(RnwkTest, MetadataDefaultsComeFromTheProfileNotTheFields)
{
    CPubRNWKProperties section;
    section.Init(&doc);
    EXPECT_EQ(section.mediaCopyright, CString(u"(c) 2000"));
    section.mediaTitle = CString(u"held");
    section.mediaCopyright = CString(u"mine");
    section.Load();
    EXPECT_TRUE(section.mediaTitle.IsEmpty());
    EXPECT_EQ(section.mediaCopyright, CString(u"(c) 2000"));
    section.mediaAuthor = CString(u"Ann");
    section.showBitrateDlog = false;
    section.Save();
    CPubRNWKProperties again;
    again.Init(&doc);
    EXPECT_TRUE(again.showBitrateDlog) << "not a user's default";
    again.Load();
    EXPECT_EQ(again.mediaAuthor, CString(u"Ann"));
    EXPECT_FALSE(again.showBitrateDlog);

    std::list<CString> names;
    again.GetVariablesList(names);
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(*std::next(names.begin()), CString(u"kestoBitRate"));
    EXPECT_EQ(names.back(), CString(u"exportSMIL"));
    CString value;
    signed char markup = 0;
    EXPECT_EQ(again.GetVariable(CString(u"mediaAuthor"), value, markup), 1) << "known though not listed";
    EXPECT_EQ(value, CString(u"Ann"));
    EXPECT_EQ(again.SetVariable(CString(u"speed512K"), CString(u"1"), nullptr, 0), 1);
    EXPECT_TRUE(again.speed512K);
}

TEST_F(RnwkTest, TheProfilesIdentityAndItsCurrentFlag)
{
    CPubProfileProperties profile;
    profile.Init(&doc);
    EXPECT_EQ(profile.name, CString(u"Default"));
    EXPECT_EQ(profile.version, 1);
    profile.name = CString(u"held");
    profile.Load();
    EXPECT_EQ(profile.name, CString(u"Default")) << "the stored name";
    doc.WritePublishProfileString(u"PublishProfileProperties", u"name", CString(u"Mine"));
    profile.Load();
    EXPECT_EQ(profile.name, CString(u"Mine"));

    struct Case {
        const char16_t* text;
        bool current;
    };
    for (const Case& c : {Case{u"True", true}, Case{u"TRUE", true}, Case{u"true", true}, Case{u"yes", false},
                          Case{u"1", false}, Case{u"", false}}) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        profile.current = !c.current;
        EXPECT_EQ(profile.SetVariable(CString(u"current"), CString(c.text), nullptr, 0), 1);
        EXPECT_EQ(profile.current, c.current);
        CString value;
        signed char markup = 1;
        EXPECT_EQ(profile.GetVariable(CString(u"current"), value, markup), 1);
        EXPECT_EQ(value, CString(c.current ? u"true" : u"false"));
    }
    profile.version = 2;
    profile.name = CString(u"Renamed");
    profile.Save();
    CString name;
    doc.GetCurrentProfileName(name);
    EXPECT_EQ(name, CString(u"Renamed")) << "the store names its profiles by this section's key";
    EXPECT_EQ(Stored(u"PublishProfileProperties", u"version"), CString(u"2"));
}

}  // namespace
