// File > Publish in the whole main window, offscreen: a document whose
// profile has the HTML output on gets its movie and, beside it, the page
// from the shipped default template; a web engine page loads it without a
// console message with the movie at the stage's size, an HTML reader and an
// independent SWF reader take what was written.
#include "shell/tests/window/AppWindowHarness.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/tests/CompiledClipPackages.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/window/ApplicationWindow.h"
#include "TarvelPanels/ErrorInfo.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "TarvelPanels/ErrorsPanelTree.h"
#include "TarvelPanels/ErrorsToolbar.h"
#include "ui/pellow/PanelManager.h"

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

// A page of the web engine the web player runs on, on an off-the-record
// profile (nothing on disk), its console messages kept.
class ConsolePage : public QWebEnginePage {
public:
    explicit ConsolePage(QWebEngineProfile* profile) : QWebEnginePage(profile) {}
    QStringList console;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override
    {
        console << source + QStringLiteral(":") + QString::number(line) + QStringLiteral(": ") + message;
    }
};

// The value of a script run on the loaded page, as text; "" after a minute
// without one (a loaded machine starts the web engine slowly).
QString RunScript(QWebEnginePage& page, const QString& script)
{
    QString result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 60000) ? result : QString();
}

// File > Publish of a movie whose document class declares its size, page
// title and background: the page takes them.
TEST(PublishPage, ThePageTakesWhatTheDocumentClassDeclares)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-page-metadata");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", scratch / "HelloAS3", fs::copy_options::recursive);
    const fs::path main = scratch / "HelloAS3" / "Main.as";
    std::string text = ReadFile(main);
    const std::string head = "    public class Main";
    ASSERT_NE(text.find(head), std::string::npos);
    text.insert(text.find(head),
                "    [SWF(width=\"320\", height=\"240\", backgroundColor=\"#336699\", pageTitle=\"Hello page\")]\n");
    std::ofstream(main, std::ios::binary | std::ios::trunc) << text;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(scratch / "HelloAS3" / "HelloAS3.xks"));
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    const std::string html = ReadFile(scratch / "HelloAS3.html");
    ASSERT_FALSE(html.empty());
    EXPECT_NE(html.find("<title>Hello page</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("width=\"320\" height=\"240\""), std::string::npos) << html;
    EXPECT_NE(html.find("bgcolor=\"#336699\""), std::string::npos) << html;
}

// File > Publish of a document whose compiled clip comes from a package
// the movie cannot take (a tag no reader knows): nothing is written, the
// status line and the Output panel say so, and the Compiler Errors panel
// shows one error naming the clip and why.
TEST(PublishPage, ACompiledClipTheMovieCannotTakeIsNamedWithItsReasonAndNothingIsPublished)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-damaged-package");
    const auto [code, errors] = compiledclippackages::MakeDamagedPackageDocument(scratch);
    ASSERT_EQ(code, 0) << errors;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(scratch / "damaged.ksa"));
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    h.Settle();
    EXPECT_FALSE(fs::exists(scratch / "damaged.swf"));
    EXPECT_EQ(h.window->GetStatusLine(), u"Nothing was published.");
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    EXPECT_TRUE(panels.IsPanelShown(kestoauth::ErrorsPanel::kPanelID));
    auto* panel = dynamic_cast<kestoauth::ErrorsPanel*>(panels.GetPanel(kestoauth::ErrorsPanel::kPanelID).get());
    ASSERT_TRUE(panel);
    kestoauth::ErrorsPanelTree* tree = panel->GetTree().get();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->CountRows(false), 1u);
    kestoauth::ErrorInfo* entry = tree->GetInfoOfRow(tree->GetRow(0));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->location, u"Holder (Compiled Clip)");
    EXPECT_EQ(entry->description, u"The compiled clip 'Holder' (class ui.Holder) cannot go into the movie: a library "
                                  u"tag of code 95 cannot be renumbered");
    EXPECT_EQ(panel->GetToolbar()->GetErrorsText(), u"1 Errors");
}

TEST(PublishPage, FilePublishWritesThePageBesideTheMovieFromTheShippedTemplate)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-page");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    const fs::path document = scratch / "Shapes" / "Shapes.xks";
    const fs::path movie = scratch / "Shapes.swf";
    const fs::path page = scratch / "Shapes.html";
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(document));
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    EXPECT_EQ(h.window->GetStatusLine(), u"Published " + kestotest::U16(movie) + u" and " + kestotest::U16(page));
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

    // The web engine loads it without a console message, with the page's
    // title, the embed as written and laid out at the stage's size.
    QWebEngineProfile profile;
    ConsolePage browser(&profile);
    bool loaded = false, finished = false;
    QObject::connect(&browser, &QWebEnginePage::loadFinished, [&](bool ok) {
        loaded = ok;
        finished = true;
    });
    browser.load(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 120000)) << "the page did not load";
    EXPECT_TRUE(loaded);
    EXPECT_EQ(browser.title(), QStringLiteral("Shapes"));
    EXPECT_EQ(RunScript(browser, QStringLiteral("document.querySelector('embed').getAttribute('src')")),
              QStringLiteral("Shapes.swf"));
    EXPECT_EQ(RunScript(browser, QStringLiteral("(function () {"
                                                "  var r = document.querySelector('embed').getBoundingClientRect();"
                                                "  return r.width + 'x' + r.height; })()")),
              QStringLiteral("550x400"));
    EXPECT_TRUE(browser.console.isEmpty()) << browser.console.join(QStringLiteral("\n")).toStdString();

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
