// File > Publish in the whole main window, offscreen: a document whose
// profile has the HTML output on gets its movie and, beside it, the page
// from the shipped default template; a browser loads the page without a
// console error with the movie at the stage's size, an HTML reader and an
// independent SWF reader take what was written.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "shell/tests/ShellTestSupport.h"
#include "shell/window/ApplicationWindow.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the command; its standard output and error in `output`.
int RunCommand(const std::string& command, const fs::path& output)
{
    return std::system((command + " > '" + output.string() + "' 2>&1").c_str());
}

std::string Chromium(const fs::path& page, const fs::path& scratch, std::string& log)
{
    const fs::path dom = scratch / "dom.html";
    const fs::path err = scratch / "chromium.txt";
    const std::string command = "chromium --headless --no-sandbox --disable-gpu --enable-logging=stderr --v=0 "
                                "--allow-file-access-from-files --virtual-time-budget=5000 --user-data-dir='" +
                                (scratch / "profile").string() + "' --dump-dom 'file://" + page.string() + "' > '" +
                                dom.string() + "' 2> '" + err.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    log = ReadFile(err);
    return ReadFile(dom);
}

TEST(PublishPage, FilePublishWritesThePageBesideTheMovieFromTheShippedTemplate)
{
    ASSERT_EQ(std::system("command -v chromium > /dev/null"), 0) << "chromium is missing (scripts/install-deps)";
    const fs::path scratch = kestotest::ScratchFolder("publish-page");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    const fs::path document = scratch / "Shapes" / "Shapes.xks";
    const fs::path movie = scratch / "Shapes.swf";
    const fs::path page = scratch / "Shapes.html";
    {
        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Open(document));
        ASSERT_TRUE(h.Choose({"File", "Publish"}));
        EXPECT_EQ(h.window->GetStatusLine(), u"Published " + kestotest::U16(movie) + u" and " + kestotest::U16(page));
    }
    ASSERT_TRUE(fs::exists(movie));
    ASSERT_TRUE(fs::exists(page));
    EXPECT_FALSE(fs::exists(scratch / "Shapes" / "Shapes.html")) << "the page goes beside the movie";

    // The shipped default template, filled in.
    const std::string html = ReadFile(page);
    EXPECT_NE(html.find("<title>Shapes</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<object data=\"Shapes.swf\" width=\"550\" height=\"400\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<embed src=\"Shapes.swf\" quality=\"high\" bgcolor=\"#ffffff\" width=\"550\" height=\"400\""),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find('$'), std::string::npos) << html;
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << "the header left nothing before the document";

    // An HTML reader takes it without a complaint.
    const fs::path lint = scratch / "xmllint.txt";
    EXPECT_EQ(RunCommand("xmllint --html --noout '" + page.string() + "'", lint), 0);
    EXPECT_EQ(ReadFile(lint), "");

    // The browser: no console message, the embed as written, laid out at the
    // stage's size.
    std::string log;
    const std::string dom = Chromium(page, scratch, log);
    EXPECT_EQ(log.find(":CONSOLE"), std::string::npos) << log;
    EXPECT_NE(dom.find("<embed src=\"Shapes.swf\""), std::string::npos) << dom;
    const fs::path frame = scratch / "frame.html";
    std::ofstream(frame) << "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"Shapes.html\" width=\"800\" "
                            "height=\"600\"></iframe><script>document.getElementById(\"f\").onload = function () {"
                            "var r = this.contentDocument.querySelector(\"embed\").getBoundingClientRect();"
                            "var p = document.createElement(\"pre\"); p.id = \"size\";"
                            "p.textContent = r.width + \"x\" + r.height; document.body.appendChild(p); };"
                            "</script></body></html>";
    const std::string measured = Chromium(frame, scratch, log);
    EXPECT_NE(measured.find("<pre id=\"size\">550x400</pre>"), std::string::npos) << measured << log;

    // Debian's SWF reader takes the movie: a 550 by 400 pixel stage.
    const fs::path lines = scratch / "yaswfp.txt";
    ASSERT_EQ(RunCommand(std::string("/usr/bin/python3 '") + KESTO_YASWFP_HEADER_SCRIPT + "' '" + movie.string() + "'", lines),
              0);
    std::istringstream read(ReadFile(lines));
    std::string signature;
    int version = 0, frames = 0, rate = 0, width = 0, height = 0;
    read >> signature >> version >> frames >> rate >> width >> height;
    EXPECT_NE(signature, "?") << ReadFile(lines);
    EXPECT_EQ(width, 550 * 20);
    EXPECT_EQ(height, 400 * 20);
}

} // namespace
