#include "Publish/PublishProfileXML.h"
#include "Publish/PublishProfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace publish_profile_xml_tests {

void AddNamed(CPublishProfilesDocument& store, const char16_t* name)
{
    store.AddProfile(CString(name));
    store.SetCurrentProfileName(CString(name));
}

std::string Scratch()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return root ? root : ::testing::TempDir();
}

TEST(PublishProfileXMLTest, PasswordsAreWrittenInTheirProfileFormAndReadBack)
{
    CPublishProfilesDocument store;
    AddNamed(store, u"Default");
    store.WritePublishProfileString(u"Vector", u"Debugging Password", CString(u"abc"));
    store.WritePublishProfileString(u"Vector", u"TelemetryPassword", CString(u"\u00e9"));
    store.WritePublishProfileString(u"PublishHtmlProperties", u"TelemetryPassword", CString(u"plain"));
    CString text;
    CPublishProfile::GetXMLStringForLoadedProfiles(&store, text);
    EXPECT_NE(text.Find(u"<DebuggingPassword>v1::616263</DebuggingPassword>"), -1);
    EXPECT_NE(text.Find(u"<TelemetryPassword>v1::c3a9</TelemetryPassword>"), -1);
    EXPECT_NE(text.Find(u"<TelemetryPassword>plain</TelemetryPassword>"), -1) << "only the SWF section's";
    EXPECT_EQ(text.Find(u"abc"), -1);

    CPublishProfilesDocument read;
    ASSERT_TRUE(CPublishProfile::SetLoadedProfiles(&read, text));
    EXPECT_EQ(read.GetPublishProfileString(u"Vector", u"Debugging Password", u""), CString(u"abc"));
    EXPECT_EQ(read.GetPublishProfileString(u"Vector", u"TelemetryPassword", u""), CString(u"\u00e9"));
    // A profile written before keeps its password as it stands.
    CPublishProfilesDocument older;
    ASSERT_TRUE(CPublishProfile::SetLoadedProfiles(
        &older, CString(u"<kesto_profiles><kesto_profile name=\"A\"><PublishKestoProperties>"
                        u"<DebuggingPassword>xyz</DebuggingPassword></PublishKestoProperties></kesto_profile>"
                        u"</kesto_profiles>")));
    EXPECT_EQ(older.GetPublishProfileString(u"Vector", u"Debugging Password", u""), CString(u"xyz"));
}

TEST(PublishProfileXMLTest, ProfileListStartsWithTheRootAndMarksTheCurrentProfile)
{
    CPublishProfilesDocument store;
    CString text;
    CPublishProfile::GetXMLStringForLoadedProfiles(&store, text);
    EXPECT_EQ(text, CString(u"<kesto_profiles>\n</kesto_profiles>"));

    AddNamed(store, u"A & B");
    store.WritePublishProfileInt(u"Vector", u"Version", 13);
    store.WritePublishProfileString(u"Vector", u"External Player", CString(u"<none>"));
    store.WritePublishProfileInt(u"PublishFormatProperties", u"html", 0);
    AddNamed(store, u"Second");
    store.SetCurrentProfile(CString(u"A & B"));
    CPublishProfile::GetXMLStringForLoadedProfiles(&store, text);
    const std::string xml = text.ToUtf8();
    EXPECT_EQ(xml.rfind("<kesto_profiles>\n", 0), 0u);
    EXPECT_NE(xml.find("<kesto_profile version=\"1.0\" name=\"A &amp; B\" current=\"true\">\n"), std::string::npos);
    EXPECT_NE(xml.find("<kesto_profile version=\"1.0\" name=\"Second\">\n"), std::string::npos);
    EXPECT_NE(xml.find("  <PublishKestoProperties enabled=\"true\">\n    <ExternalPlayer>&lt;none&gt;</ExternalPlayer>\n"
                       "    <Version>13</Version>\n"),
              std::string::npos);
    EXPECT_NE(xml.find("    <html>0</html>\n"), std::string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 17), "</kesto_profiles>");

    // Read back into another store: the same values and the same current one.
    CPublishProfilesDocument other;
    ASSERT_TRUE(CPublishProfile::SetLoadedProfiles(&other, text));
    EXPECT_EQ(other.GetTotalProfiles(), 2);
    CString name;
    other.GetCurrentProfileName(name);
    EXPECT_EQ(name, CString(u"A & B"));
    EXPECT_EQ(other.GetPublishProfileInt(u"Vector", u"Version", 0), 13);
    EXPECT_EQ(other.GetPublishProfileString(u"Vector", u"External Player", nullptr), CString(u"<none>"));
    EXPECT_EQ(other.GetPublishProfileInt(u"PublishFormatProperties", u"html", 1), 0);
}

TEST(PublishProfileXMLTest, BrokenOrEmptyTextsTakeNothing)
{
    const char16_t* const cases[] = {
        u"",
        u"<kesto_profiles>",
        u"<kesto_profiles></kesto_profiles>",
        u"<kesto_profiles><kesto_profile version=\"1.0\" name=\"\"/></kesto_profiles>",
        u"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><kesto_profiles>&e;</kesto_profiles>",
    };
    for (const char16_t* text : cases) {
        SCOPED_TRACE(CString(text).ToUtf8());
        CPublishProfilesDocument store;
        EXPECT_FALSE(CPublishProfile::SetLoadedProfiles(&store, CString(text)));
        EXPECT_EQ(store.GetTotalProfiles(), 0);
    }
    EXPECT_FALSE(CPublishProfile::SetLoadedProfiles(nullptr, CString(u"<kesto_profiles/>")));
}

TEST(PublishProfileXMLTest, SingleProfileFileRoundTripsThroughDisk)
{
    CPublishProfilesDocument store;
    AddNamed(store, u"Mine");
    store.WritePublishProfileInt(u"Vector", u"Invisible Layer", 0);
    const CString path((Scratch() + "/profile.xml").c_str());
    ASSERT_TRUE(CPublishProfile::SaveCurrentProfileXMLToDisk(&store, path));
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_profile version=\"1.0\" name=\"Mine\">\n", 0), 0u);

    CPublishProfilesDocument other;
    AddNamed(other, u"Mine");
    ASSERT_TRUE(CPublishProfile::LoadFromDisk(&other, &path));
    // The first profile is taken whatever its name, beside the existing one.
    EXPECT_EQ(other.GetTotalProfiles(), 2);
    EXPECT_EQ(other.GetCurrentIndex(), 1);
    EXPECT_EQ(other.GetPublishProfileInt(u"Vector", u"Invisible Layer", 1), 0);
    CString name;
    EXPECT_TRUE(CPublishProfile::GetProfileNameFromXMLString(CString(bytes.substr(3).c_str()), name));
    EXPECT_EQ(name, CString(u"Mine"));

    const CString missing((Scratch() + "/missing.xml").c_str());
    EXPECT_FALSE(CPublishProfile::LoadFromDisk(&other, &missing));
    EXPECT_EQ(other.GetTotalProfiles(), 2);
}

} // namespace publish_profile_xml_tests
