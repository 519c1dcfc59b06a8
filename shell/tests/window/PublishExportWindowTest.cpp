// Import, export and publishing in the whole window: an 8 by 8 red PNG
// through File > Import > Import to Stage and Undo; File > Export > Export
// Image as PNG; File > Publish with the SWF, GIF and PNG outputs on, read
// back by readers of their own; Test Movie in the browser handing the
// page's address to the launcher; File > Export > Export Video... of a
// Tween copy writing a movie that an independent reader reads.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentPage.h"
#include "Publish/PubFormatsProperties.h"
#include "TestMovie/TestMovieRun.h"
#include "shell/AlertHandlers.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// An 8 by 8 red PNG, written byte by byte (stored deflate blocks).
void WriteRedPng(const fs::path& path)
{
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    std::string raw;
    for (int y = 0; y < 8; ++y) {
        raw += '\0';
        for (int x = 0; x < 8; ++x)
            raw += std::string{'\xFF', '\0', '\0'};
    }
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const uint16_t n = static_cast<uint16_t>(raw.size());
    std::string zlib = std::string{'\x78', '\x01', '\x01', char(n & 0xFF), char(n >> 8), char(~n & 0xFF),
                                   char((~n >> 8) & 0xFF)} +
                       raw + be32((b << 16) | a);
    const std::string header = be32(8) + be32(8) + std::string{'\x08', '\x02', '\0', '\0', '\0'};
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", header)
                                          << chunk("IDAT", zlib) << chunk("IEND", "");
}

int RunTool(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str());
}

int BitmapsOn(CPicFrame* frame)
{
    int count = 0;
    for (CPicObj* obj = frame ? frame->GetFirstChild() : nullptr; obj; obj = obj->GetNext())
        count += obj->IsPicBitmap() ? 1 : 0;
    return count;
}

TEST(PublishExportWindow, ImportExportAndPublishThroughTheMenus)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-export-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    const fs::path red = scratch / "red.png";
    WriteRedPng(red);
    ASSERT_EQ(RunTool("pngcheck '" + red.string() + "'"), 0) << "the fixture itself";
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Open(scratch / "Shapes" / "Shapes.xks"));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    CPicFrame* frame = static_cast<CPicFrame*>(view->DestParent(false, false));
    ASSERT_TRUE(frame);
    const int before = BitmapsOn(frame);

    // Import to Stage: one bitmap, centred in the visible area; Undo takes
    // it back.
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Import", "Import to Stage..."}, {red}));
    ASSERT_EQ(BitmapsOn(frame), before + 1);
    CPicObj* placed = nullptr;
    for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext())
        if (obj->IsPicBitmap())
            placed = obj;
    SRECT visible;
    view->ViewRect(&visible, true);
    CPicBounds bounds;
    placed->GetBounds(&bounds, false, true);
    EXPECT_NEAR((bounds.m_rect.xmin + bounds.m_rect.xmax) / 2.0, (visible.xmin + visible.xmax) / 2.0, 40);
    EXPECT_NEAR((bounds.m_rect.ymin + bounds.m_rect.ymax) / 2.0, (visible.ymin + visible.ymax) / 2.0, 40);
    ASSERT_TRUE(h.Choose({"Edit", "Undo Import"}));
    EXPECT_EQ(BitmapsOn(frame), before);

    // Export Image as PNG, its options as the application's dialogs answer
    // them (a run without interaction has none).
    kestopro::KsKestoDialogHandler dialogs;
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(&dialogs);
    const fs::path shot = scratch / "shot.png";
    const bool exported = h.ChooseWithFiles({"File", "Export", "Export Image..."}, {shot});
    kestoprocore::ui::InstallMasterKestoDialogHandler(previous);
    ASSERT_TRUE(exported);
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_EQ(RunTool("pngcheck '" + shot.string() + "'"), 0);

    // File > Publish with the SWF, GIF and PNG outputs on.
    CPubFormatsProperties formats;
    formats.Init(doc);
    formats.Load();
    formats.enabled[CPubFormatsProperties::kSwf] = true;
    formats.enabled[CPubFormatsProperties::kGif] = true;
    formats.enabled[CPubFormatsProperties::kPng] = true;
    formats.enabled[CPubFormatsProperties::kHtml] = true;
    formats.Save();
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    const fs::path movie = scratch / "Shapes.swf";
    for (const char* name : {"Shapes.swf", "Shapes.gif", "Shapes.png"})
        EXPECT_TRUE(fs::exists(scratch / name)) << name;
    EXPECT_EQ(RunTool("/usr/bin/python3 -c \"import sys, yaswfp.swfparser as p; s = p.parsefile(sys.argv[1]); "
                  "sys.exit(0 if s.header.Signature in ('FWS', 'CWS') and s.tags else 1)\" '" +
                  movie.string() + "'"),
              0);
    EXPECT_EQ(RunTool("file '" + (scratch / "Shapes.gif").string() + "' | grep -q 'GIF image data'"), 0);
    EXPECT_EQ(RunTool("pngcheck '" + (scratch / "Shapes.png").string() + "'"), 0);

    // Test Movie in the browser: the page's file address to the launcher.
    std::vector<std::string> launched;
    testmovie::SetBrowserLauncher([&](const CString& url) { launched.push_back(url.ToUtf8()); });
    ASSERT_TRUE(h.Choose({"Control", "Test Movie", "In Browser"}));
    testmovie::SetBrowserLauncher({});
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], "file://" + (scratch / "Shapes.html").string());
}

TEST(PublishExportWindow, ExportVideoOfATweenWritesAMovie)
{
    const fs::path scratch = kestotest::ScratchFolder("export-video-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", scratch / "Tween", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Open(scratch / "Tween" / "Tween.xks"));
    // The options dialog answered with its Export button, its settings as
    // they are: the stage's size, and a movie beside the document.
    std::u16string width, destination;
    bool chosen = false;
    {
        // The window's dialogs run scripted, not on screen.
        auto presenter = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        dialogtest::LayoutRuns run([&](nubraui::controls::UI_Dialog& window) {
            if (auto* text = dynamic_cast<nubraui::controls::UI_ControlView*>(
                    FindViewByID(window, "ID_ExportQuicktimeEnhanced_Width")))
                width = text->GetText();
            if (auto* name = dynamic_cast<nubraui::controls::UI_ControlView*>(
                    FindViewByID(window, "ID_ExportQuicktimeEnhanced_FileName")))
                destination = name->GetText();
            window.RequestDefault();
        });
        chosen = h.Choose({"File", "Export", "Export Video..."});
        EXPECT_EQ(run.runs, 1);
        nubraui::controls::UI_Dialog::SetPresenter(presenter);
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(width, u"550");
    EXPECT_EQ(fs::path(destination), scratch / "Tween" / "Tween.mov");
    std::vector<fs::path> movies;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch))
        if (entry.path().extension() == ".mov")
            movies.push_back(entry.path());
    ASSERT_EQ(movies.size(), 1u);
    const fs::path probe = scratch / "probe.txt";
    ASSERT_EQ(std::system(("ffprobe -v error -show_entries stream=codec_name,codec_type,width,height -of csv=p=0 '" +
                           movies[0].string() + "' > '" + probe.string() + "' 2>/dev/null")
                              .c_str()),
              0);
    std::ifstream probed(probe);
    std::string line, more;
    std::getline(probed, line);
    EXPECT_EQ(line, "mpeg4,video,550,400");
    EXPECT_FALSE(std::getline(probed, more)) << "one stream only";
}

} // namespace

namespace {

// A document set to an older script version and player publishes as
// ActionScript 3.0, and the window says so once, as opening it would; the
// movie's header names a player that runs its script.
TEST(PublishExportWindow, AnOlderScriptVersionIsToldOnceAndPublishedAsScript3)
{
    const fs::path scratch = kestotest::ScratchFolder("publish-old-script");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", scratch / "Shapes", fs::copy_options::recursive);
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Open(scratch / "Shapes" / "Shapes.xks"));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    alerts.texts.clear();
    // What Publish Settings stored: player 8, ActionScript 2.0.
    doc->EnsurePublishProfile();
    doc->WritePublishProfileInt(u"Vector", u"Version", 8);
    doc->SetASVersion(2);
    const auto told = [&] {
        int n = 0;
        for (const std::u16string& text : alerts.texts)
            n += CString(text.c_str()).ToUtf8().rfind("ActionScript 2.0 is no longer supported in this version of "
                                                      "Kesto.  The document will now be set to publish as "
                                                      "ActionScript 3.0.", 0) == 0;
        return n;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(h.Choose({"File", "Publish"}));
        EXPECT_EQ(told(), 1) << "once, the first time";
        EXPECT_EQ(doc->GetASVersion(), 3);
        std::ifstream movie(scratch / "Shapes.swf", std::ios::binary);
        char header[4] = {};
        movie.read(header, 4);
        ASSERT_TRUE(movie);
        EXPECT_GE(static_cast<unsigned char>(header[3]), 9) << "the header's player version";
    }
}

} // namespace
