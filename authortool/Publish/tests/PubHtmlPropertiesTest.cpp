// The HTML page settings of a profile: the size that follows the stage, the
// template name a profile may give, the window mode of older formats, the
// detection settings that travel with the section, and the 24 variables.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "Preferences/KSPreferences.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/PubHtmlProperties.h"
#include "Publish/tests/HtmlTestSupport.h"
#include "Publish/tests/SectionTestSupport.h"
#include "testing/FreshProcess.h"

namespace {

using HtmlTest = publishtests::SectionFixture;
using kestoprocore::KSPreferences;
// Checks where the HTML page settings come from and where they go. Init fills a section from the
// user's preferences and the document's stage, Load then applies the document's profile, and Save
// writes back to that profile while SaveDefault writes to the preferences. The result also depends
// on the units, the stage size and the format the document is saved in. The template list is
// shared by the whole process, so a test that needs its own templates must write them and reload
// the list before loading a section.
constexpr const char16_t* kHtml = u"PublishHtmlProperties";

// Reads one variable and checks that the call succeeds and clears the markup flag, which starts at
// 1 for that reason. A failure is reported with the variable's name but does not stop the calling
// test.
CString Variable(CPubHtmlProperties& section, const char16_t* name)
{
    CString value;
    signed char markup = 1;
    EXPECT_EQ(section.GetVariable(name, value, markup), 1) << CString(name).ToUtf8();
    EXPECT_EQ(markup, 0);
    return value;
}

TEST_F(HtmlTest, TheSizeFollowsTheStageWhileTheUnitsMatchTheMovie)
{
    // There are 20 twips to a pixel and fractions are cut off: 10999 / 20 is 549.95 and gives 549,
    // while 8000 / 20 gives 400.
    doc.SetPaperBounds(SRECT{0, 10999, 0, 8000});
    // The preferences and the profile hold different widths, so the number found in the section
    // tells which source was used.
    KSPreferences::WriteProfileInt(kHtml, u"Width", 123);
    doc.WritePublishProfileInt(kHtml, u"Width", 321);
    doc.WritePublishProfileInt(kHtml, u"Height", 77);
    CPubHtmlProperties section;
    section.Init(&doc);
    EXPECT_EQ(section.width, 549);
    EXPECT_EQ(section.height, 400);
    section.Load();
    EXPECT_EQ(section.width, 549) << "not the profile's 321";
    EXPECT_EQ(section.height, 400);

    // In pixels the stored size counts; without one, the stage's.
    doc.WritePublishProfileInt(kHtml, u"Units", 1);
    section.Load();
    EXPECT_EQ(section.units, 1);
    EXPECT_EQ(section.width, 321);
    EXPECT_EQ(section.height, 77);
    // With these units the stored default width of 123 counts. No default height was stored, so
    // the height still comes from the stage, and the profile's 321 plays no part because Load is
    // not called.
    KSPreferences::WriteProfileInt(kHtml, u"Units", 2);
    CPubHtmlProperties fromDefaults;
    fromDefaults.Init(&doc);
    EXPECT_EQ(fromDefaults.width, 123);
    EXPECT_EQ(fromDefaults.height, 400);
}

TEST_F(HtmlTest, AProfilesTemplateIsTakenOnlyWithItsPath)
{
    // The file has to exist before the list is reloaded, since that is when the folder is read.
    htmltests::WriteFile(htmltests::HtmlFolder() / "Default.html", htmltests::Template("Standard"));
    // The program's list, read from this case's folder.
    CHtmlTemplateList::ReloadInstance();
    const CString standard = CString::FromUtf8((htmltests::HtmlFolder() / "Default.html").string());
    struct Case {
        const char16_t* stored;
        CString loaded;
    };
    // A bare file name is replaced by the standard template's path. A slash, colon or backslash
    // makes the name count as a path, and it is then kept as stored, although this test creates no
    // such file.
    const Case cases[] = {
        {u"Plain.html", standard},
        {u"/other/HTML/Plain.html", CString(u"/other/HTML/Plain.html")},
        {u"Disk:HTML:Old.html", CString(u"Disk:HTML:Old.html")},
        {u"C:\\HTML\\Win.html", CString(u"C:\\HTML\\Win.html")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.stored).ToUtf8());
        doc.WritePublishProfileString(kHtml, u"TemplateFileName", c.stored);
        CPubHtmlProperties section;
        section.Init(&doc);
        section.Load();
        EXPECT_EQ(section.templateFileName, c.loaded);
    }
    struct Extension {
        const char16_t* name;
        const char16_t* extension;
    };
    // The extension is returned without its dot and starts after the last one, so "a.b.htm" gives
    // "htm". A single dot at the start does not count, so ".x" has none.
    for (const Extension& e : {Extension{u".x", u""}, Extension{u"x", u""}, Extension{u"", u""},
                               Extension{u"a.b.htm", u"htm"}, Extension{u"/t/Default.html", u"html"}}) {
        CPubHtmlProperties section;
        section.templateFileName = e.name;
        EXPECT_EQ(section.GetTemplateExtension(), CString(e.extension)) << CString(e.name).ToUtf8();
    }
}

TEST_F(HtmlTest, DirectWindowModeBecomesTransparentAndIsSavedAsWindowForOldFormats)
{
    doc.WritePublishProfileInt(kHtml, u"WindowMode", 3);
    // The format decides what happens to mode 3. For 119, Load turns it into 2 and Save writes 0;
    // for 130 it passes through both unchanged.
    for (int format : {119, 130}) {
        SCOPED_TRACE(format);
        doc.SetKsaVersionForSaveAs(format);
        CPubHtmlProperties section;
        section.Init(&doc);
        section.Load();
        EXPECT_EQ(section.windowMode, format == 119 ? 2 : 3);
        // Set again by hand because Load has already lowered it for format 119, and Save has to be
        // given a 3.
        section.windowMode = 3;
        section.Save();
        EXPECT_EQ(doc.GetPublishProfileInt(kHtml, u"WindowMode", -1), format == 119 ? 0 : 3);
        section.SaveDefault();
        EXPECT_EQ(KSPreferences::GetProfileInt(kHtml, u"WindowMode", -1), 3) << "the user's default unchanged";
        // Puts back the value that Save may have replaced with 0, so that the next format starts
        // from 3 again.
        doc.WritePublishProfileInt(kHtml, u"WindowMode", 3);
    }
}

TEST_F(HtmlTest, SavingLeavesTheKeysOfTheOtherSections)
{
    doc.WritePublishProfileInt(u"Vector", u"Version", 9);
    doc.WritePublishProfileInt(u"PublishFormatProperties", u"htmlDefaultName", 0);
    doc.WritePublishProfileString(u"PublishFormatProperties", u"htmlFileName", u"index.html");
    CPubHtmlProperties section;
    section.Init(&doc);
    section.Load();
    // The detection settings are read from keys that belong to the Vector and formats sections.
    // Save must not write them back there, so the 11 and "other.html" set below never reach those
    // keys.
    EXPECT_EQ(section.detectionSettings.GetVersion(), 9);
    EXPECT_FALSE(section.detectionSettings.detectionFilenameIsDefault);
    EXPECT_EQ(section.detectionSettings.detectionFilename, CString(u"index.html"));
    section.detectionSettings.SetVersion(11);
    section.detectionSettings.detectionFilename = u"other.html";
    section.Save();
    EXPECT_EQ(doc.GetPublishProfileInt(u"Vector", u"Version", -1), 9);
    EXPECT_EQ(doc.GetPublishProfileString(u"PublishFormatProperties", u"htmlFileName", u""), CString(u"index.html"));
    EXPECT_EQ(doc.GetPublishProfileInt(u"PublishFormatProperties", u"htmlDefaultName", -1), 0);
}

TEST_F(HtmlTest, TheVariablesAreTheTwentyFourKeysInOrder)
{
    // "VersionInfo" reads the player versions table, which a process reads
    // once, from the folder of its first use.
    kestotest::InAFreshProcess([&] {
        CPubHtmlProperties section;
        section.Init(&doc);
        section.Load();
        EXPECT_EQ(section.GetSectionNameID(), CString(kHtml));
        std::list<CString> names;
        section.GetVariablesList(names);
        ASSERT_EQ(names.size(), 24u);
        EXPECT_EQ(names.front(), CString(u"VersionDetectionIfAvailable"));
        EXPECT_EQ(*std::next(names.begin()), CString(u"VersionInfo"));
        EXPECT_EQ(names.back(), CString(u"showTagWarnMsg"));
        struct Case {
            const char16_t* name;
            const char16_t* set;
            const char16_t* get;
        };
        // Flags are reduced to 0 or 1, so "7" reads back as "1". Numbers skip leading spaces and
        // stop at the first other character, so " 3x" gives 3. Text keeps its spaces.
        const Case cases[] = {
            {u"Loop", u"0", u"0"},        {u"Loop", u"7", u"1"},         {u"Quality", u"2", u"2"},
            {u"Scale", u" 3x", u"3"},     {u"TemplateFileName", u" t.htm ", u" t.htm "},
            {u"VersionInfo", u"11,1,0,0;", u"11,1,0,0;"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(CString(c.name).ToUtf8());
            ASSERT_EQ(section.SetVariable(c.name, c.set, nullptr, 0), 1);
            EXPECT_EQ(Variable(section, c.name), CString(c.get));
        }
        CString value;
        signed char markup = 0;
        EXPECT_EQ(section.GetVariable(u"NoSuch", value, markup), 0);
        EXPECT_EQ(section.SetVariable(u"width", u"1", nullptr, 0), 0) << "names are compared exactly";

        // Every key written by Save reads back into another section.
        section.SetVariable(u"Units", u"1", nullptr, 0);
        // The width survives the reload only because Units is 1; with units that match the movie,
        // Load would take the stage's width instead of 640.
        section.SetVariable(u"Width", u"640", nullptr, 0);
        section.SetVariable(u"UsingDefaultContentFilename", u"0", nullptr, 0);
        section.SetVariable(u"ContentFilename", u"inside.html", nullptr, 0);
        section.SetVariable(u"VersionDetectionIfAvailable", u"1", nullptr, 0);
        // The path is needed here, since Load would replace a bare file name with the standard
        // template.
        section.SetVariable(u"TemplateFileName", u"/t/page.htm", nullptr, 0);
        section.Save();
        CPubHtmlProperties next;
        next.Init(&doc);
        next.Load();
        // Compares the whole list, not just the keys set above, so a value that Save or Load
        // changes on the way is reported by name.
        for (const CString& name : names)
            EXPECT_EQ(Variable(next, name.GetString()), Variable(section, name.GetString())) << name.ToUtf8();
    });
}

TEST_F(HtmlTest, TheCheckIsOnlyActiveForPlayersAfterThree)
{
    CPubHtmlProperties section;
    // Version 3 is the last one without a check and 4 the first with it. The flag must be on as
    // well, so turning it off gives false for both.
    for (int version : {3, 4}) {
        section.detectionSettings.SetVersion(version);
        section.versionDetectionIfAvailable = true;
        EXPECT_EQ(section.IsVersionDetectionActive(), version > 3);
        section.versionDetectionIfAvailable = false;
        EXPECT_FALSE(section.IsVersionDetectionActive());
    }
    // A document without a stored version checks for its format's player.
    section.Init(&doc);
    section.Load();
    EXPECT_GT(section.detectionSettings.GetVersion(), 3);
    EXPECT_LT(section.detectionSettings.GetVersion(), 100);
}

}  // namespace
