// The HTML templates of the user configuration: which files are listed and
// in what order, what a header gives, which headers are refused, and the
// look-ups by path, title and file name.
#include <gtest/gtest.h>

#include "Publish/HtmlTemplates.h"
#include "Publish/tests/HtmlTestSupport.h"
#include "mivrel/File.h"

namespace {

using namespace htmltests;

// The header of the text, read as a template's.
bool Header(const std::string& text, CHtmlTemplate& record)
{
    // Writing leaves the position at the end of the memory file. Without the step back to the
    // beginning the reader would find nothing and report a bad header.
    CMemFile file;
    file.Write(text.data(), text.size());
    file.SeekToBegin();
    return ReadHtmlTemplateHeader(file, record);
}

TEST(HtmlTemplates, DefaultHtmlComesFirstAndOtherFilesFollowTheListing)
{
    // The log has to exist before the list is built, since building it already reads the files and
    // shows the messages. Its destructor puts the previous handler back.
    AlertLog alerts;
    WriteFile(HtmlFolder() / "A.html", Template("First"));
    WriteFile(HtmlFolder() / "Default.html", Template("Standard"));
    WriteFile(HtmlFolder() / "B.htm", Template("Second"));
    WriteFile(HtmlFolder() / "C.HTML", Template("Capitals"));
    WriteFile(HtmlFolder() / "notes.txt", Template("Text"));
    CHtmlTemplateList list(true);
    // Three of the five files are listed. The extension has to be html or htm in small letters, so
    // C.HTML is passed over just like notes.txt.
    ASSERT_EQ(list.m_templateList.size(), 3u);
    EXPECT_EQ(list.m_templateList[0]->m_title, CString(u"Standard"));
    EXPECT_EQ(list.m_templateList[1]->m_title, CString(u"First"));
    EXPECT_EQ(list.m_templateList[2]->m_title, CString(u"Second"));
    EXPECT_TRUE(alerts.texts.empty()) << "other extensions are passed over silently";
    EXPECT_EQ(list.GetDefaultTemplateFilename(), Path(HtmlFolder() / "Default.html"));
    EXPECT_EQ(list.GetDefaultTemplate()->m_title, CString(u"Standard"));
    EXPECT_EQ(list.FindName(u"Second")->m_filePath, Path(HtmlFolder() / "B.htm"));
    // Titles and paths are compared exactly, letter case included, so "second" and a.html find
    // nothing.
    EXPECT_EQ(list.FindName(u"second"), nullptr);
    EXPECT_EQ(list.FindFilename(Path(HtmlFolder() / "a.html")), nullptr);

    // Without it the first listed is the default; letter case counts.
    fs::remove(HtmlFolder() / "Default.html");
    WriteFile(HtmlFolder() / "default.html", Template("Lower"));
    // The file default.html in small letters is now one template among others and gets no place of
    // honour. A.html heads the listing and so becomes the default.
    ASSERT_TRUE(list.ReloadFromDisk());
    EXPECT_EQ(list.GetDefaultTemplateFilename(), Path(HtmlFolder() / "A.html"));
    EXPECT_EQ(list.m_templateList[0]->m_title, CString(u"First"));

    // A remembered template of another machine is found by its file name.
    EXPECT_EQ(list.GetMatchingTemplateFilename(u"/elsewhere/HTML/B.htm"), Path(HtmlFolder() / "B.htm"));
    // No template has this file name, so the look-up falls back to the default and not to an empty
    // name.
    EXPECT_EQ(list.GetMatchingTemplateFilename(u"/elsewhere/HTML/Gone.html"), Path(HtmlFolder() / "A.html"));

    // Every template removed: the reload finds none.
    fs::remove_all(HtmlFolder());
    // A failed reload empties the list and does not keep the old entries. Every look-up then has
    // to cope with an empty list: names come back empty and the template pointer is null.
    EXPECT_FALSE(list.ReloadFromDisk());
    EXPECT_TRUE(list.m_templateList.empty());
    EXPECT_EQ(list.GetDefaultTemplateFilename(), CString());
    EXPECT_EQ(list.GetMatchingTemplateFilename(u"/elsewhere/HTML/B.htm"), CString());
    EXPECT_EQ(list.GetDefaultTemplate(), nullptr);
}

TEST(HtmlTemplates, AHeaderGivesItsTitleDescriptionAndDetectionNames)
{
    struct Case {
        const char* what;
        std::string text;
        const char16_t* title;
        const char16_t* description;
    };
    // A token is the dollar sign and two letters, and the rest of the line belongs to it: "$TTT"
    // gives the title "T", and a blank after the token is kept. In a description each line keeps
    // its line end, empty lines too. "end$DF" closes the block within the line, so no line end
    // follows "end". Inside the block a dollar sign that starts no closing token is plain text, as
    // is the backslash before $TT.
    const Case cases[] = {
        {"a blank after the token", Lines({"$TT Title", "$DS", "$DF"}), u" Title", u""},
        {"small letters", Lines({"<!-- a comment without tokens -->", "$tt Small", "$DF"}), u" Small", u""},
        {"a block of lines", Lines({"$TTT", "$DS", "first", "", "second", "end$DF"}), u"T", u"first\n\nsecond\nend"},
        {"text after the opening token", Lines({"$TTT", "$DSonly", "$DF"}), u"T", u"only\n"},
        {"unknown tokens in the block", Lines({"$TTT", "$DS", "costs $10, \\$TT stays", "$DF"}), u"T",
         u"costs $10, \\$TT stays\n"},
        {"a later title", Lines({"$TTOne", "$TTTwo", "$DF"}), u"Two", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHtmlTemplate record;
        ASSERT_TRUE(Header(c.text, record));
        EXPECT_EQ(record.m_title, CString(c.title));
        EXPECT_EQ(record.m_description, CString(c.description));
        EXPECT_FALSE(record.m_hasDetection);
    }
    CHtmlTemplate record;
    // The closing token comes before the detection names, so the header is over when they arrive
    // and the record has no detection.
    ASSERT_TRUE(Header(Lines({"$TTT", "$DF", "$DXcheck.html", "$DJcheck.js"}), record))
        << "what follows the header is the body";
    EXPECT_FALSE(record.m_hasDetection);
    // The same names before the closing token do count. The byte order mark in front is skipped
    // and does not spoil the first token.
    ASSERT_TRUE(Header("\xEF\xBB\xBF" + Lines({"$TTT", "$DXcheck page.html", "$DJcheck.js", "$EPtidy", "$DF"}), record));
    EXPECT_TRUE(record.m_hasDetection);
    EXPECT_EQ(record.m_detectionTemplate, CString(u"check page.html"));
    EXPECT_EQ(record.m_detectionScript, CString(u"check.js"));
    EXPECT_EQ(record.m_title, CString(u"T"));
}

TEST(HtmlTemplates, AnInvalidHeaderIsReportedOnceByNameAndNotListed)
{
    struct Case {
        const char* file;
        std::string text;
    };
    // The reasons differ: a token that is not known, an escaped token that leaves the header
    // without a title, a description never closed, a title that comes after the header's end, a
    // stray dollar sign, and an empty file. The dollar sign is an error only because it stands
    // outside a description; the same text inside one is accepted.
    const Case cases[] = {
        {"unknown.html", Lines({"$QQ", "$DS", "$DF"})},
        {"escaped.html", Lines({"\\$TTNo title", "$DF"})},
        {"unclosed.html", Lines({"$TTT", "$DS", "text"})},
        {"untitled.html", Lines({"$DF", "$TTLate"})},
        {"dollar.html", Lines({"$TTT", "costs 5$", "$DF"})},
        {"empty.html", ""},
    };
    for (const Case& c : cases)
        WriteFile(HtmlFolder() / c.file, c.text);
    WriteFile(HtmlFolder() / "good.html", Template("Good"));
    AlertLog alerts;
    CHtmlTemplateList list(true);
    ASSERT_EQ(list.m_templateList.size(), 1u);
    EXPECT_EQ(list.m_templateList[0]->m_title, CString(u"Good"));
    // The total together with one message per name shows that no file is reported twice and that
    // the good one is not reported.
    ASSERT_EQ(alerts.texts.size(), std::size(cases));
    for (const Case& c : cases)
        EXPECT_EQ(alerts.Count(std::string("An invalid template file ( ") + c.file + " ) has been found"), 1) << c.file;

    // A folder of that name, and a file that cannot be read.
    alerts.texts.clear();
    fs::create_directories(HtmlFolder() / "folder.html");
    WriteFile(HtmlFolder() / "locked.html", Template("Locked"));
    fs::permissions(HtmlFolder() / "locked.html", fs::perms::none);
    // A privileged user can open the file in spite of its missing permissions. Trying it first
    // tells which result to expect: good.html and locked.html, or good.html alone with a message
    // for the locked one.
    const bool readable = static_cast<bool>(std::ifstream(HtmlFolder() / "locked.html"));
    ASSERT_TRUE(list.ReloadFromDisk());
    // The folder named folder.html must not be counted in either case, and the invalid files of
    // the first part are still there and still left out.
    EXPECT_EQ(list.m_templateList.size(), readable ? 2u : 1u);
    if (!readable) {
        EXPECT_EQ(alerts.Count("( locked.html )"), 1);
    }
}

}  // namespace
