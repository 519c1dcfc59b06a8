// The HTML page of a publish: addresses, colours and player parameters, the
// template language as the page shows it, the player-checking variant with
// its script, the program a template names, and the failures a publish
// reports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Publish/HtmlTemplates.h"
#include "Publish/MovieContent.h"
#include "Publish/PublishHtml.h"
#include "Publish/tests/HtmlTestSupport.h"
#include "Publish/tests/MovieFixture.h"
#include "Publish/tests/SectionTestSupport.h"

namespace {

using namespace htmltests;
constexpr const char16_t* kPage = u"PublishHtmlProperties";
constexpr const char16_t* kPageFormats = u"PublishFormatProperties";

TEST(PublishHtmlValues, RelativeAddressesIgnoreLetterCaseAndKeepIt)
{
    struct Case {
        const char16_t* base;
        const char16_t* target;
        const char16_t* address;
    };
    const Case cases[] = {
        {u"/a/b/page.html", u"/a/b/movie.swf", u"movie.swf"},
        {u"/a/b/page.html", u"/a/b/swf/movie.swf", u"swf/movie.swf"},
        {u"/a/b/c/page.html", u"/a/x/m.swf", u"../../x/m.swf"},
        {u"/Users/A/page.html", u"/users/a/m.swf", u"m.swf"},
        {u"/Users/A/page.html", u"/users/a/M.SWF", u"M.SWF"},
        {u"a/page.html", u"b/m.swf", u"b/m.swf"},
        {u"/a/b/page.html", u"/a/b/page.html", u""},
        {u"/a/b", u"/a/bc/m.swf", u"c/m.swf"},
        {u"/a/page.html", u"", u""},
        {u"", u"/a/m.swf", u"/a/m.swf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPublishHtml::GetRelativeURL(c.base, c.target), CString(c.address))
            << CString(c.base).ToUtf8() << " " << CString(c.target).ToUtf8();
    SRGB colour{};
    colour.rgb.red = 255;
    colour.rgb.green = 128;
    colour.rgb.blue = 0;
    colour.rgb.alpha = 17;
    EXPECT_EQ(SRGBToHexString(colour), CString(u"#ff8000"));
}

TEST(PublishHtmlValues, ThePlayerParametersWriteOnlyWhatDiffersFromThePlayersDefaults)
{
    CPublishHtml page(nullptr, CString(), CString());
    page.m_movieURL = u"swf/m.swf";
    page.m_bgColor = u"#ffffff";
    EXPECT_EQ(page.FormatSwfParameters(0), CString(u"<param name=\"movie\" value=\"swf/m.swf\" />"
                                                   u"<param name=\"quality\" value=\"high\" />"
                                                   u"<param name=\"bgcolor\" value=\"#ffffff\" />"));
    EXPECT_EQ(page.FormatSwfParameters(1), CString(u"src=\"swf/m.swf\" quality=\"high\" bgcolor=\"#ffffff\" "));

    struct Case {
        const char* what;
        void (*change)(CPublishHtml&);
        const char16_t* embed;
    };
    const Case cases[] = {
        {"left and top", [](CPublishHtml& p) { p.m_htmlSection.horizontalAlignment = 0, p.m_htmlSection.verticalAlignment = 0; },
         u"src=\"swf/m.swf\" quality=\"high\" salign=\"lt\" bgcolor=\"#ffffff\" "},
        {"right and centre", [](CPublishHtml& p) { p.m_htmlSection.horizontalAlignment = 2; },
         u"src=\"swf/m.swf\" quality=\"high\" salign=\"r\" bgcolor=\"#ffffff\" "},
        {"transparent", [](CPublishHtml& p) { p.m_htmlSection.windowMode = 2; },
         u"src=\"swf/m.swf\" quality=\"high\" wmode=\"transparent\" bgcolor=\"#ffffff\" "},
        {"gpu over opaque", [](CPublishHtml& p) { p.m_htmlSection.windowMode = 1, p.m_swfSection.hardwareAcceleration = 2; },
         u"src=\"swf/m.swf\" quality=\"high\" wmode=\"gpu\" bgcolor=\"#ffffff\" "},
        {"direct", [](CPublishHtml& p) { p.m_htmlSection.windowMode = 3; },
         u"src=\"swf/m.swf\" quality=\"high\" bgcolor=\"#ffffff\" "},
        {"every switch",
         [](CPublishHtml& p) {
             p.m_htmlSection.startPaused = true, p.m_htmlSection.loop = false, p.m_htmlSection.displayMenu = false;
             p.m_htmlSection.quality = 0, p.m_htmlSection.scale = 3, p.m_htmlSection.deviceFont = true;
         },
         u"src=\"swf/m.swf\" play=\"false\" loop=\"false\" menu=\"false\" quality=\"low\" scale=\"noscale\" "
         u"devicefont=\"true\" bgcolor=\"#ffffff\" "},
        {"no movie and values outside the tables",
         [](CPublishHtml& p) { p.m_movieURL.Empty(), p.m_htmlSection.quality = 9, p.m_htmlSection.scale = -1; },
         u"bgcolor=\"#ffffff\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPublishHtml changed(nullptr, CString(), CString());
        changed.m_movieURL = u"swf/m.swf";
        changed.m_bgColor = u"#ffffff";
        c.change(changed);
        EXPECT_EQ(changed.FormatSwfParameters(1), CString(c.embed));
    }
}

// A saved document /o/m.ksa in the scratch folder (white stage), whose
// profile names the template written into the HTML folder.
class PageTest : public publishtests::SectionFixture {
protected:
    PageTest()
    {
        fs::create_directories(folder);
        doc.SetPathName(Path(folder / "m.ksa").GetString(), false);
        SRGB white{};
        white.all = 0xFFFFFFFF;
        doc.SetBackgroundColor(white);
    }

    // The template is written only when its text changes, so that its
    // modification time tells a changed template.
    void UseTemplate(const std::string& text, const std::string& name = "t.html")
    {
        const fs::path file = HtmlFolder() / name;
        if (!fs::exists(file) || ReadFile(file) != text)
            WriteFile(file, text);
        CHtmlTemplateList::ReloadInstance();
        doc.WritePublishProfileString(kPage, u"TemplateFileName", Path(HtmlFolder() / name));
    }

    // The page written from the template for the movie at `movie`.
    std::string Page(const std::string& text, const fs::path& movie = {})
    {
        UseTemplate(text);
        CPublishHtml publish(&doc, Path(movie.empty() ? folder / "m.swf" : movie), Path(folder / "m.html"));
        publish.CheckMediaTagConflict();
        publish.Build();
        EXPECT_TRUE(publish.m_pageWritten);
        return ReadFile(folder / "m.html");
    }

    const fs::path folder = Scratch() / "o";
    AlertLog alerts;
};

TEST_F(PageTest, TheValuesComeFromTheDocumentAndItsSections)
{
    doc.WritePublishProfileInt(kPageFormats, u"gif", 0);
    doc.WritePublishProfileInt(kPageFormats, u"png", 1);
    doc.WritePublishProfileInt(u"PublishPNGProperties", u"MatchMovieDim", 0);
    doc.WritePublishProfileInt(u"PublishPNGProperties", u"Width", 64);
    CPublishHtml publish(&doc, Path(folder / "swf" / "movie.swf"), CString());
    publish.GetHtmlProperties();
    EXPECT_EQ(publish.m_htmlPath, Path(folder / "m.html")) << "the formats' page name";
    EXPECT_EQ(publish.m_movieURL, CString(u"swf/movie.swf"));
    EXPECT_EQ(publish.m_movieName, CString(u"swf/movie"));
    EXPECT_EQ(publish.m_movieBaseURL, CString(u"m")) << "the formats' movie";
    EXPECT_EQ(publish.m_bgColor, CString(u"#ffffff"));
    EXPECT_EQ(publish.m_imagePath, Path(folder / "m.png"));
    EXPECT_EQ(publish.m_imageURL, CString(u"m.png"));
    EXPECT_EQ(publish.m_imageWidth, CString(u"64"));
    EXPECT_EQ(publish.m_gifURL, CString(u"m.gif"));

    // What a compiled document class declares wins, in this object only.
    DeclaredMovieMetadata declared;
    declared.hasPercentSize = true;
    declared.percentWidth = 80;
    declared.percentHeight = 60;
    declared.hasTitle = true;
    declared.title = u"Declared";
    declared.hasBackground = true;
    declared.background = 0x336699;
    publish.declaredMetadata = declared;
    publish.GetHtmlProperties();
    EXPECT_EQ(publish.m_htmlSection.units, 2);
    EXPECT_EQ(publish.m_htmlSection.width, 80);
    EXPECT_EQ(publish.m_movieName, CString(u"Declared"));
    EXPECT_EQ(publish.m_bgColor, CString(u"#336699"));
    EXPECT_EQ(publish.FormatSwfParameters(0).Find(u"value=\"swf/movie.swf\""), 20) << "the movie keeps its own name";
    EXPECT_EQ(doc.GetPublishProfileInt(kPage, u"Units", -1), -1) << "nothing saved";
    declared = DeclaredMovieMetadata();
    declared.hasPixelSize = true;
    declared.width = 300;
    declared.height = 2881;
    publish.declaredMetadata = declared;
    publish.GetHtmlProperties();
    EXPECT_EQ(publish.m_htmlSection.width, 550) << "a height beyond 2880 is no size";
    declared.height = 200;
    publish.declaredMetadata = declared;
    publish.GetHtmlProperties();
    EXPECT_EQ(publish.m_htmlSection.width, 300);
    doc.WritePublishProfileInt(kPage, u"Units", 1);
    publish.GetHtmlProperties();
    EXPECT_EQ(publish.m_htmlSection.width, 550) << "a pixel size only while the size matches the movie";
}

TEST_F(PageTest, TokensBecomeTheirValuesLineByLine)
{
    const std::string page =
        Page(Lines({"$TTT", "$DS", "d", "$DF", "<title>$TI</title>", "", "<embed src=\"$MO"}) +
             ".swf\" bg=\"$BG\"> \\$TI $xy $10 x\n");
    EXPECT_EQ(page, "<title>m</title>\n<embed src=\"m.swf\" bg=\"#ffffff\"> $TI $XY $10 x\n");
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "a $10"})), "a $10") << "a line that ends with a token has no line end";
    EXPECT_EQ(Page(Lines({"$TTT", "$DS", "shown$DF", "$PO", "next", "$", "cut$"})),
              "shown<param name=\"movie\" value=\"m.swf\" /><param name=\"quality\" value=\"high\" />"
              "<param name=\"bgcolor\" value=\"#ffffff\" />next\ncut");
    EXPECT_EQ(Page("\xEF\xBB\xBF" + Lines({"$TTT", "$DF", "x"})), "\xEF\xBB\xBFx\n");
    EXPECT_EQ(Page("$TTT\r\n$DF\r\na\r\n\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "$CS"})).size(), 70u);

    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileInt(kPage, u"Units", 2);
    doc.WritePublishProfileInt(kPage, u"Width", 100);
    doc.WritePublishProfileInt(kPage, u"Height", -5);
    doc.WritePublishProfileInt(kPage, u"Align", 3);
    doc.WritePublishProfileInt(kPage, u"WindowMode", 0);
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "$WI $HE $AL $WM $QU $SC $SA $PL $LO $ME $DE $FV $JR $NR x"})),
              "100% 0% top window high showall  true true true false 10 0 0 x\n");
    doc.WritePublishProfileInt(kPage, u"Units", 1);
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "$WI x"})), "100 x\n");

    // The movie's name from its first "/" on.
    std::string sub = Page(Lines({"$TTT", "$DF", "$TI $MO x"}), folder / "a" / "b" / "m.swf");
    EXPECT_EQ(sub, "b/m m x\n");
}

TEST_F(PageTest, TheMoviesContentIsReadOnceForTextLinksAndLabels)
{
    using namespace moviefixture;
    Bytes tags = DefineEditText(1, "a -- b -->");
    Append(tags, DefineShape(2));
    Append(tags, DefineButton2(3, 2, {{0x0008, GetURL("next.html")}}));
    Append(tags, PlaceObject2(1, 1));
    Append(tags, PlaceObject2(2, 3));
    Append(tags, FrameLabel("intro"));
    Append(tags, ShowFrame());
    const Bytes movie = Movie(tags, 1);
    WriteFile(folder / "m.swf", std::string(movie.begin(), movie.end()));
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "$MT", "$MU", "$BL", "$IM$IU x"})),
              "<!--\na - - b - ->\n-->\n<a href=\"next.html\"></a>\n<a name=\"intro\"></a>\n\"#\" x\n");
    EXPECT_TRUE(alerts.texts.empty());

    // The second extraction reads no file.
    CPublishHtml publish(&doc, Path(folder / "m.swf"), Path(folder / "m.html"));
    publish.GetHtmlProperties();
    EXPECT_EQ(publish.ExtractURLs(), CString(u"<a href=\"next.html\"></a>\n"));
    fs::remove(folder / "m.swf");
    EXPECT_EQ(publish.ExtractBookmarks(), CString(u"<a name=\"intro\"></a>\n"));

    // Without text nothing is written for the text; a damaged movie gives
    // a message and the page without content.
    const Bytes empty = Movie(ShowFrame(), 1);
    WriteFile(folder / "m.swf", std::string(empty.begin(), empty.end()));
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "[$MT]"})), "[]\n");
    WriteFile(folder / "m.swf", std::string("FWS\x0A\xFF\xFF\x00\x00 damaged", 16));
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "[$MT$MU$BL]"})), "[]\n");
    EXPECT_EQ(alerts.Count("could not be read"), 1) << "one message for the one read";

    // An image map needs IS, IW and IH: its name is the image's.
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "$IS $IW $IH $IU x"})), "\"m.gif\" 550 400 \"#m\" x\n");
    EXPECT_EQ(alerts.Count("contains a tag which requires additional formats"), 1);
    doc.WritePublishProfileInt(kPage, u"showTagWarnMsg", 0);
    Page(Lines({"$TTT", "$DF", "$IS"}));
    EXPECT_EQ(alerts.Count("contains a tag which requires additional formats"), 1) << "the profile turned it off";
    doc.WritePublishProfileInt(kPage, u"showTagWarnMsg", 1);
    doc.WritePublishProfileInt(kPageFormats, u"jpeg", 1);
    Page(Lines({"$TTT", "$DF", "$IS"}));
    EXPECT_EQ(alerts.Count("contains a tag which requires additional formats"), 1) << "an image output is on";
}

TEST_F(PageTest, TheCheckingVariantIsWrittenWithItsScriptWhenTheCheckIsOn)
{
    WriteFile(DetectionFolder() / "check.html", Lines({"$TTcheck", "$DF", "<script src=\"$JS\"></script>",
                                                       "needs $FV.$JR.$NR x"}));
    WriteFile(DetectionFolder() / "check.js", "// check\n");
    const std::string normal = Lines({"$TTT", "$DXcheck.html", "$DJcheck.js", "$DF", "<script src=\"$JS\"></script>", "plain"});
    doc.WritePublishProfileString(kPage, u"VersionInfo", u"10,2,152,0;");
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);

    EXPECT_EQ(Page(normal), "<script src=\"check.js\"></script>\nplain\n") << "the check is off";
    EXPECT_FALSE(fs::exists(folder / "check.js"));

    doc.WritePublishProfileInt(kPage, u"VersionDetectionIfAvailable", 1);
    EXPECT_EQ(Page(normal), "<script src=\"check.js\"></script>\nneeds 10.2.152 x\n");
    EXPECT_EQ(ReadFile(folder / "check.js"), "// check\n");
    EXPECT_TRUE(alerts.texts.empty());

    // A missing script: a message, the page all the same.
    fs::remove(DetectionFolder() / "check.js");
    EXPECT_EQ(Page(normal), "<script src=\"check.js\"></script>\nneeds 10.2.152 x\n");
    EXPECT_EQ(alerts.Count("could not find the JavaScript file"), 1);
    // No variant file: the template itself, without a message.
    fs::remove(DetectionFolder() / "check.html");
    alerts.texts.clear();
    EXPECT_EQ(Page(normal), "<script src=\"check.js\"></script>\nplain\n");
    EXPECT_TRUE(alerts.texts.empty());
    // Without "DJ" the script line goes.
    EXPECT_EQ(Page(Lines({"$TTT", "$DF", "<script src=\"$JS\"></script>", "plain"})), "plain\n");

    // Names that reach out of the detection folder are not followed.
    WriteFile(Scratch() / "secret.html", Lines({"$TTs", "$DF", "secret"}));
    WriteFile(DetectionFolder() / "ok.html", Lines({"$TTok", "$DF", "checking", "<script src=\"$JS\"></script>"}));
    EXPECT_EQ(Page(Lines({"$TTT", "$DX../../../../secret.html", "$DF", "plain"})), "plain\n");
    EXPECT_EQ(alerts.Count("is not a plain file name"), 1);
    EXPECT_EQ(Page(Lines({"$TTT", "$DXok.html", "$DJ../../secret.html", "$DF", "plain"})), "checking\n");
    EXPECT_EQ(alerts.Count("is not a plain file name"), 2);
    EXPECT_FALSE(fs::exists(folder / "secret.html"));
}

TEST_F(PageTest, WhatCannotBeReadOrWrittenIsReported)
{
    UseTemplate(Lines({"$TTT", "$DF", "x"}));
    {
        CPublishHtml publish(&doc, Path(folder / "m.swf"), Path(folder / "missing" / "m.html"));
        publish.Build();
        EXPECT_FALSE(publish.m_pageWritten);
    }
    EXPECT_EQ(alerts.Count("Destination directory does not exist"), 1);
    // A page that cannot be replaced keeps what it held.
    fs::create_directories(folder / "page.html");
    {
        CPublishHtml publish(&doc, Path(folder / "m.swf"), Path(folder / "page.html"));
        publish.Build();
    }
    EXPECT_EQ(alerts.Count("Be sure the destination file is not locked"), 1);
    EXPECT_TRUE(fs::is_directory(folder / "page.html"));
    // No template at all.
    fs::remove_all(HtmlFolder());
    CHtmlTemplateList::ReloadInstance();
    {
        CPublishHtml publish(&doc, Path(folder / "m.swf"), Path(folder / "m.html"));
        publish.Build();
        EXPECT_FALSE(publish.m_pageWritten);
    }
    EXPECT_EQ(alerts.Count("Error opening HTML template file."), 1);
}

// A program in the HTML folder that writes its one argument to a file.
fs::path WriteProgram(const std::string& name, int status = 0)
{
    const fs::path program = HtmlFolder() / name;
    WriteFile(program, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/ran.txt\"\nexit " + std::to_string(status) + "\n");
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

TEST_F(PageTest, ATemplatesProgramRunsOnlyOnceTheUserAgreed)
{
    WriteProgram("tidy.sh");
    const fs::path ran = HtmlFolder() / "ran.txt";
    const std::string text = Lines({"$TTT", "$EP tidy.sh", "$DF", "x"});
    const fs::path page = folder / "m.html";

    // Without a user to ask, never.
    CPublishHtml::SetProcessorQuestionsAllowed(false);
    EXPECT_EQ(Page(text), "x\n");
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_EQ(alerts.Count("it was not run"), 1);

    CPublishHtml::SetProcessorQuestionsAllowed(true);
    alerts.answer = alertstyle::kAnswerNo;
    Page(text);
    EXPECT_FALSE(fs::exists(ran));
    ASSERT_EQ(alerts.Count("Run it?"), 1);
    EXPECT_NE(alerts.texts.back().find((HtmlFolder() / "tidy.sh").string()), std::string::npos)
        << "the question names the program it would run";
    EXPECT_EQ(alerts.flags.back(), alertstyle::kYesNo | alertstyle::kIconWarning);
    Page(text);
    EXPECT_EQ(alerts.Count("Run it?"), 1) << "the answer is kept";

    // A changed template is asked about again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    alerts.answer = alertstyle::kAnswerYes;
    Page(text + "y\n");
    EXPECT_EQ(alerts.Count("Run it?"), 2);
    EXPECT_EQ(ReadFile(ran), page.string());
    fs::remove(ran);
    Page(text + "y\n");
    EXPECT_EQ(alerts.Count("Run it?"), 2);
    EXPECT_EQ(ReadFile(ran), page.string());
    CPublishHtml::SetProcessorQuestionsAllowed(false);
}

TEST_F(PageTest, TheProgramGetsThePageAsOneArgumentAndAFailureIsShown)
{
    CPublishHtml::SetProcessorQuestionsAllowed(true);
    alerts.answer = alertstyle::kAnswerYes;
    WriteProgram("tidy.sh");
    const fs::path odd = Scratch() / "o o" / "it's \"a\" page.html";
    fs::create_directories(odd.parent_path());
    EXPECT_TRUE(RunExternalProcessor(Path(HtmlFolder() / "tidy.sh"), Path(odd)));
    EXPECT_EQ(ReadFile(HtmlFolder() / "ran.txt"), odd.string());

    WriteProgram("fails.sh", 3);
    EXPECT_FALSE(RunExternalProcessor(Path(HtmlFolder() / "fails.sh"), Path(odd)));
    EXPECT_EQ(alerts.Count("An error occurred opening file '" + (HtmlFolder() / "fails.sh").string() + "'"), 1);
    EXPECT_FALSE(RunExternalProcessor(Path(HtmlFolder() / "none.sh"), Path(odd)));
    EXPECT_EQ(alerts.Count("An error occurred opening file"), 2);

    // Relative to the template's folder, also with "./"; absolute as given.
    fs::remove(HtmlFolder() / "ran.txt");
    Page(Lines({"$TTT", "$EP./tidy.sh", "$DF", "x"}));
    EXPECT_TRUE(fs::exists(HtmlFolder() / "ran.txt"));
    fs::remove(HtmlFolder() / "ran.txt");
    Page("$TTT\n$EP" + (HtmlFolder() / "tidy.sh").string() + "\n$DF\nx\n");
    EXPECT_TRUE(fs::exists(HtmlFolder() / "ran.txt"));
    CPublishHtml::SetProcessorQuestionsAllowed(false);
}

TEST_F(PageTest, TheShippedTemplatesGivePagesAnHtmlReaderTakes)
{
    const fs::path shipped = KESTO_FIRSTRUN_DIR;
    const fs::path configuration = HtmlFolder().parent_path().parent_path();
    fs::create_directories(configuration);
    for (const char* sub : {"HTML", "Detection"})
        fs::copy(shipped / sub, configuration / sub, fs::copy_options::recursive);
    ASSERT_TRUE(CHtmlTemplateList::ReloadInstance());
    CHtmlTemplateList& list = CHtmlTemplateList::Instance();
    ASSERT_EQ(list.m_templateList.size(), 2u);
    EXPECT_EQ(list.GetDefaultTemplate()->m_title, CString(u"Movie only"));
    const CHtmlTemplate* checking = list.FindName(CString(u"Movie with a player check"));
    ASSERT_TRUE(checking);
    EXPECT_TRUE(checking->m_hasDetection) << "its variant is named in the header";
    EXPECT_TRUE(alerts.texts.empty());
    for (bool check : {false, true}) {
        for (const auto& t : list.m_templateList) {
            SCOPED_TRACE(t->m_filePath.ToUtf8() + (check ? " checking" : ""));
            doc.WritePublishProfileInt(kPage, u"VersionDetectionIfAvailable", check ? 1 : 0);
            doc.WritePublishProfileString(kPage, u"TemplateFileName", t->m_filePath);
            fs::remove(folder / "KestoPlayerCheck.js");
            CPublishHtml publish(&doc, Path(folder / "m.swf"), Path(folder / "m.html"));
            publish.Build();
            const std::string page = ReadFile(folder / "m.html");
            EXPECT_EQ(page.find('$'), std::string::npos) << page;
            EXPECT_NE(page.find("<embed src=\"m.swf\" quality=\"high\" bgcolor=\"#ffffff\" width=\"550\" height=\"400\""),
                      std::string::npos)
                << page;
            EXPECT_EQ(fs::exists(folder / "KestoPlayerCheck.js"), check && t->m_hasDetection);
            const std::string errors = (Scratch() / "xmllint.txt").string();
            ASSERT_EQ(std::system(("xmllint --html --noout '" + (folder / "m.html").string() + "' 2> '" + errors + "'").c_str()), 0);
            EXPECT_EQ(ReadFile(errors), "");
        }
    }
    EXPECT_TRUE(alerts.texts.empty());
}

}  // namespace
