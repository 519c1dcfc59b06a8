// Import, export and publishing in the whole window: an 8 by 8 red PNG
// through File > Import > Import to Stage and Undo; File > Export > Export
// Image as PNG; File > Publish with the SWF, GIF and PNG outputs on, read
// back by readers of their own; Test Movie in the browser handing the
// page's address to the launcher; File > Export > Export Video... of a
// Tween copy writing a movie that an independent reader reads; Generate
// Sprite Sheet... from the Library panel writing an 8-bit sheet and its
// data, the dialog keeping its choices, and the same dialog on screen with
// its preview.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Library/panel/LibraryPanelController.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Dialogs/UserPropertyParameterTree.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentPage.h"
#include "Publish/PubFormatsProperties.h"
#include "TestMovieRun/TestMovieRun.h"
#include "shell/AlertHandlers.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ContextMenuAnswer.h"
#include "shell/tests/window/FrameSectionsSupport.h"
#include "shell/tests/window/ShownDialogs.h"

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

namespace {

template <class T>
T* DialogControl(nubraui::controls::UI_Dialog& window, const char* id)
{
    return dynamic_cast<T*>(FindViewByID(window, id));
}

// "Ball" chosen in the Library panel, Generate Sprite Sheet... from its
// context menu: max-rects, 8-bit PNG and the shipped data format export an
// indexed PNG and an atlas of one entry per frame; opened again, the
// dialog shows those choices.
TEST(PublishExportWindow, GenerateSpriteSheetFromTheLibraryWritesAnIndexedSheetAndItsAtlas)
{
    using namespace nubraui::controls;
    const fs::path scratch = kestotest::ScratchFolder("sprite-sheet-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", scratch / "Tween", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Open(scratch / "Tween" / "Tween.xks"));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library);
    CLibraryItem* ball = LibraryOf(*doc).LibraryGetHandle(CString(u"Ball"), 15, nullptr);
    ASSERT_TRUE(ball);
    auto* ballPage = dynamic_cast<CDocumentPage*>(ball);
    ASSERT_TRUE(ballPage && ballPage->GetContent());
    const int frames = ballPage->GetContent()->GetNumFrames(true);
    const fs::path sheet = scratch / "ball";

    // One run of the dialog from the Library panel's context menu on Ball.
    const auto runDialog = [&](const std::function<void(UI_Dialog&)>& drive) {
        nubraui::ui::PointF on;
        if (!h.RevealLibraryRow(ball, &on))
            return 0;
        UI_Dialog::Presenter* const presenter = UI_Dialog::SetPresenter(nullptr);
        int runs = 0;
        {
            dialogtest::LayoutRuns run([&](UI_Dialog& window) { drive(window); });
            kestotest::ContextMenuAnswer answer(
                static_cast<std::int32_t>(tarvel::LibraryPanelController::kGenerateSpriteSheet));
            using nubraui::ui::MouseEvent;
            library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kPress, 2, 1, on, 0));
            library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kRelease, 2, 1, on, 0));
            h.Settle();
            runs = run.runs;
        }
        UI_Dialog::SetPresenter(presenter);
        return runs;
    };

    std::vector<std::u16string> dataFormats;
    EXPECT_EQ(runDialog([&](UI_Dialog& window) {
                  auto* algorithm = DialogControl<UI_Popup>(window, "uiAlgorithmPopup");
                  auto* format = DialogControl<UI_Popup>(window, "uiImageFormatPopup");
                  auto* dataFormat = DialogControl<UI_Popup>(window, "uiDataFormatPopup");
                  auto* name = DialogControl<UI_TextEdit>(window, "uiFileNameEdit");
                  auto* exportButton = DialogControl<UI_TextButton>(window, "uiDoExportButton");
                  auto* selected = DialogControl<UI_StaticText>(window, "uiSelectedSymbolsStr");
                  ASSERT_TRUE(algorithm && format && dataFormat && name && exportButton && selected);
                  EXPECT_EQ(selected->GetText(), u"1 symbol selected");
                  dataFormats = dataFormat->GetItems();
                  for (size_t i = 0; i < dataFormats.size(); ++i)
                      if (dataFormats[i] == u"Starling")
                          dataFormat->UI_UserChose(i);
                  algorithm->UI_UserChose(1);
                  format->UI_UserChose(0);
                  name->SetText(CString::FromUtf8(sheet.string()).Str());
                  exportButton->Click();
              }),
              1);
    EXPECT_NE(std::find(dataFormats.begin(), dataFormats.end(), u"Starling"), dataFormats.end())
        << "the shipped data format is offered";

    // The sheet: a PNG whose header gives colour type 3 (a palette).
    std::ifstream png(scratch / "ball.png", std::ios::binary);
    ASSERT_TRUE(png) << "the sheet is written";
    char header[26] = {};
    png.read(header, sizeof header);
    ASSERT_TRUE(png);
    EXPECT_EQ(std::string(header, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(std::string(header + 12, 4), "IHDR");
    EXPECT_EQ(static_cast<int>(header[24]), 8) << "bit depth";
    EXPECT_EQ(static_cast<int>(header[25]), 3) << "colour type";
    EXPECT_EQ(RunTool("pngcheck '" + (scratch / "ball.png").string() + "'"), 0);

    // The atlas: well-formed, one SubTexture per frame of Ball.
    const fs::path atlas = scratch / "ball.xml";
    ASSERT_TRUE(fs::exists(atlas));
    EXPECT_EQ(RunTool("xmllint --noout '" + atlas.string() + "'"), 0);
    std::ifstream in(atlas);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int entries = 0;
    for (size_t at = text.find("<SubTexture "); at != std::string::npos; at = text.find("<SubTexture ", at + 1))
        ++entries;
    EXPECT_GE(frames, 1);
    EXPECT_EQ(entries, frames);
    EXPECT_NE(text.find("imagePath=\"ball.png\""), std::string::npos) << text;

    // Opened again: the choices of the export.
    EXPECT_EQ(runDialog([&](UI_Dialog& window) {
                  auto* algorithm = DialogControl<UI_Popup>(window, "uiAlgorithmPopup");
                  auto* format = DialogControl<UI_Popup>(window, "uiImageFormatPopup");
                  auto* dataFormat = DialogControl<UI_Popup>(window, "uiDataFormatPopup");
                  auto* name = DialogControl<UI_TextEdit>(window, "uiFileNameEdit");
                  ASSERT_TRUE(algorithm && format && dataFormat && name);
                  EXPECT_EQ(algorithm->GetValue(), 1);
                  EXPECT_EQ(format->GetValue(), 0);
                  const size_t shown = static_cast<size_t>(dataFormat->GetValue());
                  ASSERT_LT(shown, dataFormat->GetItems().size());
                  EXPECT_EQ(dataFormat->GetItems()[shown], u"Starling");
                  EXPECT_EQ(fs::path(CString(name->GetText()).ToUtf8()).filename(), "Tween.png")
                      << CString(name->GetText()).ToUtf8();
                  window.RequestCancel();
              }),
              1);
}

} // namespace

namespace {

// The Generate Sprite Sheet dialog as the program shows it, from the Library
// panel's context menu on "Ball": its preview draws the packed frames of
// Ball on its checkerboard (picture kept as generate-sprite-sheet.png);
// exporting with the shipped Starling format writes an atlas that begins
// with its XML declaration, no byte-order mark, and that xmllint reads.
TEST(PublishExportWindow, GenerateSpriteSheetShowsThePackedFramesInItsPreviewAndWritesAPlainXmlAtlas)
{
    using namespace nubraui::controls;
    const fs::path scratch = kestotest::ScratchFolder("sprite-sheet-shown");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", scratch / "Tween", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Open(scratch / "Tween" / "Tween.xks"));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library);
    CLibraryItem* ball = LibraryOf(*doc).LibraryGetHandle(CString(u"Ball"), 15, nullptr);
    nubraui::ui::PointF on;
    ASSERT_TRUE(h.RevealLibraryRow(ball, &on));

    kestotest::ShownDialogs dialogs;
    bool shown = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* preview = dialogs.Control<UI_View>("UI_SPRITESHEET_PREVIEW");
        auto* dataFormat = dialogs.Control<UI_Popup>("uiDataFormatPopup");
        auto* name = dialogs.Control<UI_TextEdit>("uiFileNameEdit");
        auto* exportButton = dialogs.Control<UI_TextButton>("uiDoExportButton");
        QWidget* drawn = preview ? kestotest::WidgetOf(window, *preview) : nullptr;
        if (!drawn || !dataFormat || !name || !exportButton) {
            ADD_FAILURE() << "not the Generate Sprite Sheet dialog";
            return dialogs.current->RequestCancel();
        }
        window.grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "generate-sprite-sheet.png").string()));
        const QImage picture = kestotest::PictureOf(*drawn);
        EXPECT_GT(picture.width(), 100);
        EXPECT_GT(picture.height(), 100);
        // The checkerboard's two greys and the ball's own colours on it.
        std::set<QRgb> colours;
        int coloured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                colours.insert(c.rgb());
                coloured += c.saturation() > 60;
            }
        EXPECT_GT(colours.size(), 8u) << "more than a blank box";
        EXPECT_GT(coloured, 50) << "the ball's frames are drawn";
        const std::vector<std::u16string> formats = dataFormat->GetItems();
        for (size_t i = 0; i < formats.size(); ++i)
            if (formats[i] == u"Starling")
                dataFormat->UI_UserChose(i);
        name->SetText(CString::FromUtf8((scratch / "ball").string()).Str());
        exportButton->Click();
    });
    kestotest::ContextMenuAnswer answer(
        static_cast<std::int32_t>(tarvel::LibraryPanelController::kGenerateSpriteSheet));
    using nubraui::ui::MouseEvent;
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kPress, 2, 1, on, 0));
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kRelease, 2, 1, on, 0));
    h.Settle();
    ASSERT_TRUE(shown);

    const fs::path atlas = scratch / "ball.xml";
    ASSERT_TRUE(fs::exists(atlas));
    std::ifstream in(atlas, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u)
        << "no byte-order mark before the declaration: " << text.substr(0, 8);
    EXPECT_EQ(RunTool("xmllint --noout '" + atlas.string() + "'"), 0);
    EXPECT_TRUE(fs::exists(scratch / "ball.png"));
}

} // namespace

namespace {

// Component Definition of "Ball" (made a movie clip) from the Library
// panel's context menu, as
// the program shows it: the strip of add, remove, up and down buttons has
// a band of its own below the parameter rows, 20 pixels high, with each of
// its 24-pixel buttons whole on screen (picture kept as
// component-definition.png).
TEST(PublishExportWindow, ComponentDefinitionShowsItsButtonStripWholeBelowTheParameters)
{
    using namespace nubraui::controls;
    const fs::path scratch = kestotest::ScratchFolder("component-definition-shown");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", scratch / "Tween", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_import_tests");
    ASSERT_TRUE(h.Open(scratch / "Tween" / "Tween.xks"));
    CSketchDoc* doc = h.ActiveStage()->GetSketchView()->GetDocument();
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library);
    CLibraryItem* ball = LibraryOf(*doc).LibraryGetHandle(CString(u"Ball"), 15, nullptr);
    auto* ballPage = dynamic_cast<CDocumentPage*>(ball);
    ASSERT_TRUE(ballPage);
    ballPage->SetSymbolType(CDocumentPage::kMovieClip);
    nubraui::ui::PointF on;
    ASSERT_TRUE(h.RevealLibraryRow(ball, &on));

    kestotest::ShownDialogs dialogs;
    bool shown = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* tree = dialogs.Control<tarvel::controls::UserPropertyParameterTree>("UI_UPP_ITEM_TREE");
        const auto bar = tree ? tree->GetSeparatebar() : nullptr;
        QWidget* treeWidget = tree ? kestotest::WidgetOf(window, *tree) : nullptr;
        if (!bar || !treeWidget) {
            ADD_FAILURE() << "not the Component Definition dialog";
            return dialogs.current->RequestCancel();
        }
        window.grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "component-definition.png").string()));
        const QRect treeArea(treeWidget->mapTo(&window, QPoint(0, 0)), treeWidget->size());
        // The strip's widget: the 20-pixel band and 2 pixels above and
        // below it for the buttons, along the tree's bottom, as wide as the
        // rows.
        const int band = static_cast<int>(tarvel::controls::CDD_Separatebar::kHeight);
        QWidget* strip = nullptr;
        for (QWidget* child : window.findChildren<QWidget*>())
            if (child->isVisible() && child->height() == band + 4 && child->width() >= treeArea.width() - 4 &&
                treeArea.contains(child->mapTo(&window, QPoint(1, 1))))
                strip = child;
        ASSERT_TRUE(strip) << "a band of 20 pixels of its own";
        const QRect shown(strip->mapTo(&window, QPoint(0, 0)), strip->size());
        EXPECT_LE(std::abs(shown.bottom() - 2 - treeArea.bottom()), 2) << "along the tree's bottom edge";
        EXPECT_EQ(bar->GetFrame().height, band + 4);
        for (const auto& button : {bar->PlusButton(), bar->MinusButton(), bar->MoveUpButton(), bar->MoveDownButton()}) {
            ASSERT_TRUE(button);
            const RectF frame = button->GetFrame();
            EXPECT_EQ(frame.height, 24);
            // Whole: inside the strip's widget, and so on screen.
            EXPECT_GE(frame.y, 0);
            EXPECT_LE(frame.y + frame.height, shown.height());
            EXPECT_GE(frame.x, -1);
            EXPECT_LE(frame.x + frame.width, shown.width() + 2);
        }
        EXPECT_GT(bar->MoveDownButton()->GetFrame().x, shown.width() - 30) << "move down at the right end";
        dialogs.current->RequestCancel();
    });
    kestotest::ContextMenuAnswer answer(static_cast<std::int32_t>(tarvel::LibraryPanelController::kUserProperties));
    using nubraui::ui::MouseEvent;
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kPress, 2, 1, on, 0));
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kRelease, 2, 1, on, 0));
    h.Settle();
    ASSERT_TRUE(shown);
}

} // namespace
