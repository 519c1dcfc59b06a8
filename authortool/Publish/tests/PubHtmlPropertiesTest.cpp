// The HTML page settings kept as texts until HTML publishing: the 24
// variables in order with their initial texts, the size that follows the
// stage while the units follow the movie, and the texts through the
// profile and the user's defaults.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Preferences/KSPreferences.h"
#include "Publish/standin/PubHtmlProperties.h"
#include "Publish/tests/SectionTestSupport.h"

namespace {

using HtmlTest = publishtests::SectionFixture;
constexpr const char16_t* kHtml = u"PublishHtmlProperties";

TEST_F(HtmlTest, TheVariablesComeInTheirOrderWithTheStagesSizeWhileTheUnitsFollowTheMovie)
{
    CPubHtmlProperties section;
    section.Init(&doc);
    EXPECT_EQ(section.GetSectionNameID(), CString(kHtml));
    std::list<CString> names;
    section.GetVariablesList(names);
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names.front(), CString(u"VersionDetectionIfAvailable"));
    EXPECT_EQ(names.back(), CString(u"showTagWarnMsg"));
    SRECT stage{};
    doc.GetPaperBounds(&stage);
    const int width = (stage.xmax - stage.xmin) / 20;
    struct Case {
        const char16_t* name;
        std::u16string text;
    };
    const Case cases[] = {{u"Width", CString(std::to_string(width).c_str()).Str()},
                          {u"Units", u"0"},
                          {u"Quality", u"4"},
                          {u"Loop", u"1"},
                          {u"TemplateFileName", u""}};
    for (const Case& c : cases) {
        CString value;
        signed char markup = 1;
        ASSERT_EQ(section.GetVariable(c.name, value, markup), 1) << CString(c.name).ToUtf8();
        EXPECT_EQ(value.Str(), c.text) << CString(c.name).ToUtf8();
        EXPECT_EQ(markup, 0);
    }
    CString value;
    signed char markup = 0;
    EXPECT_EQ(section.GetVariable(u"NoSuch", value, markup), 0);
    EXPECT_EQ(section.SetVariable(u"NoSuch", u"1", nullptr, 0), 0);

    // Pixels: the stored size is kept; following the movie, the stage's.
    doc.WritePublishProfileString(kHtml, u"Units", u"1");
    doc.WritePublishProfileString(kHtml, u"Width", u"123");
    section.Load();
    EXPECT_EQ(section.Value(u"Width"), CString(u"123"));
    doc.WritePublishProfileString(kHtml, u"Units", u"0");
    section.Load();
    EXPECT_EQ(section.Value(u"Width"), CString(std::to_string(width).c_str()));
}

TEST_F(HtmlTest, TextsGoToTheProfileAndTheUsersDefaultsAsTheyStand)
{
    CPubHtmlProperties section;
    section.Init(&doc);
    ASSERT_EQ(section.SetVariable(u"TemplateFileName", u"  my page.html ", nullptr, 0), 1);
    ASSERT_EQ(section.SetVariable(u"WindowMode", u"2", nullptr, 0), 1);
    section.Save();
    EXPECT_EQ(Stored(kHtml, u"TemplateFileName"), CString(u"  my page.html "));
    EXPECT_EQ(Stored(kHtml, u"WindowMode"), CString(u"2"));
    section.SaveDefault();
    CPubHtmlProperties next;
    next.Init(&doc);
    EXPECT_EQ(next.Value(u"WindowMode"), CString(u"2"));
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(kHtml, u"TemplateFileName", u""),
              CString(u"  my page.html "));
}

}  // namespace
