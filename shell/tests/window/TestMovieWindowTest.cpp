// Control > Test Movie in the whole main window, offscreen: the Hello
// example is published where its profile says and plays in the Test Movie
// window on the web player, its trace reaching the Output panel; a second
// run plays the new movie in the same window.
#include "Debugger/vrex/VrexDebugManager.h"
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"
#include "shell/tests/window/ShownDialogs.h"

#include <QDialog>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "SwcImport/SwcImporter.h"
#include "Library/LibraryController.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/PropertyInstance.h"
#include "Components/ComponentDefinition.h"
#include "Components/SmartClipMovie.h"
#include "ObjectStore/SwfPage.h"
#include "SWFExport/SymbolExport.h"
#include "SwfReader/SwfReader.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "TarvelPanels/PIComponentParameters.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/pellow/PanelManager.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "orrin/Messaging.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "selftest/swfdumplib/SwfDump.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/TraceHost.h"
#include "shell/tests/CompiledClipPackages.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/swfviewer/KestoPlayerInstance.h"
#include "ui/swfviewer/PlayerPreview.h"
#include "ui/swfviewer/TestMovieCommands.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::OutputLines;

kestopro::swfviewer::KestoPlayerInstance* TestedPlayer()
{
    return kestopro::swfviewer::TestMovieCommandAttachment::ActivePlayer();
}

QWidget* VisibleNamed(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return widget;
    return nullptr;
}

int CountVisibleNamed(const char* name)
{
    int n = 0;
    for (QWidget* widget : QApplication::allWidgets())
        n += widget->objectName() == QLatin1String(name) && widget->isVisible() ? 1 : 0;
    return n;
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Waits until the movie's view shows red at (x, y); the grab.
QImage GrabShowingRed(AppWindowHarness& h, int x, int y)
{
    QImage grab;
    for (int i = 0; i < 30; ++i) {
        h.SettleUntil([&] {
            QWidget* view = VisibleNamed("PlayerTabMovie");
            grab = view ? view->grab().toImage() : QImage();
            return !grab.isNull() && (grab.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        });
        if (!grab.isNull() && (grab.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
            break;
    }
    return grab;
}

// Replaces the first `from` in the file with `to`; false when it is not there.
bool ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text = FileBytes(file);
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
    return true;
}

// Control > Test Movie (Ctrl+Enter), then the Output panel until it has a
// line holding `awaited`; false when no movie was published at `movie`.
// `all` gets every line, for messages.
bool TestMovieUntil(AppWindowHarness& h, const OutputLines& output, const fs::path& movie, const std::string& awaited,
                    std::string& all)
{
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    if (!fs::exists(movie))
        return false;
    for (int i = 0; i < 30 && output.Containing(awaited).empty(); ++i)
        h.SettleUntil([&] { return !output.Containing(awaited).empty(); });
    for (const std::string& line : output.lines)
        all += line + "\n";
    return true;
}

} // namespace

TEST(TestMovieWindow, CtrlEnterPublishesHelloAndPlaysItInTheTestMovieWindow)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-hello");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    // The profile's default name: beside the document folder.
    const fs::path movie = folder / "Hello.swf";
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    kestopro::BaseDocument* drawing = h.Open(folder / "Hello" / "Hello.xks");
    ASSERT_TRUE(drawing);
    ASSERT_TRUE(h.ActiveStage());
    QAction* test = h.MenuItem({"Control", "Test Movie", "Test"});
    ASSERT_TRUE(test);
    EXPECT_EQ(test->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));

    h.Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(movie)) << "published where the profile says";
    h.SettleUntil([] { return TestedPlayer() != nullptr; });
    ASSERT_TRUE(TestedPlayer());
    // The red rectangle covers 175..375 by 125..275 of the 550 x 400 stage.
    QImage grab = GrabShowingRed(h, 275, 200);
    grab.save(QString::fromStdString((folder / "hello.png").string()));
    ASSERT_FALSE(grab.isNull());
    EXPECT_EQ(grab.pixel(275, 200) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(grab.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
    for (int i = 0; i < 30 && output.Count("hello") == 0; ++i)
        h.SettleUntil([&] { return output.Count("hello") > 0; });
    EXPECT_EQ(output.Count("hello"), 1u) << "the frame script's trace in the Output panel";
    EXPECT_EQ(h.Window()->windowTitle(), QStringLiteral("Hello.xks - Kesto Pro"))
        << "the movie's own window names the movie";

    // The movie's frame script is script 3 bytecode (a DoABC tag, code 82)
    // as the project's dumper and Debian's parser see it.
    const std::string bytes = FileBytes(movie);
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
    ASSERT_TRUE(swf);
    EXPECT_EQ(swf->m_frameCount, 1);
    const std::string xml = (folder / "Hello.xml").string();
    const char* argv[] = {"swfdump", movie.c_str(), xml.c_str()};
    EXPECT_EQ(swfdumplib::SwfDump(3, argv), 0);
    EXPECT_NE(FileBytes(xml).find("<tagDoABC2 size="), std::string::npos);
    EXPECT_NE(FileBytes(xml).find("name=\"Hello_ksa.MainTimeline\""), std::string::npos);
    const fs::path tags = folder / "Hello.tags";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_CODE_SCRIPT + " '" + movie.string() +
                                "' > '" + tags.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(FileBytes(tags).find("doabc 1 Hello_ksa.MainTimeline "), std::string::npos) << FileBytes(tags);

    // Again, from the drawing: the same window plays the new movie.
    const auto firstWrite = fs::last_write_time(movie);
    const std::size_t hellos = output.Count("hello");
    QApplication::setActiveWindow(h.Window());
    h.app.SetActiveDocument(drawing);
    h.Settle();
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_GE(fs::last_write_time(movie), firstWrite);
    for (int i = 0; i < 30 && output.Count("hello") == hellos; ++i)
        h.SettleUntil([&] { return output.Count("hello") > hellos; });
    EXPECT_EQ(output.Count("hello"), hellos + 1) << "the new movie ran";
    EXPECT_EQ(CountVisibleNamed("PlayerTabMovie"), 1) << "one Test Movie window";
    grab = GrabShowingRed(h, 275, 200);
    EXPECT_EQ(grab.pixel(275, 200) & 0xFFFFFF, 0xFF0000u);
}

// The HelloAS3 example in the Test Movie window: its document class Main
// traces from its constructor before frame 1's script runs.
TEST(TestMovieWindow, TheDocumentClassOfHelloAS3TracesBeforeItsFirstFrame)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-hello-as3");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", folder / "HelloAS3", fs::copy_options::recursive);
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "HelloAS3" / "HelloAS3.xks"));
    ASSERT_TRUE(h.ActiveStage());
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(folder / "HelloAS3.swf"));
    for (int i = 0; i < 30 && output.Count("frame1") == 0; ++i)
        h.SettleUntil([&] { return output.Count("frame1") > 0; });
    std::vector<std::string> traced;
    for (const std::string& line : output.lines)
        if (line == "hello as3" || line == "frame1")
            traced.push_back(line);
    EXPECT_EQ(traced, (std::vector<std::string>{"hello as3", "frame1"}));
}

// The Access example in the Test Movie window: the instance menu's
// accessibility settings reach the movie, where a frame script of the main
// timeline reads them; a script makes its own properties without an import.
TEST(TestMovieWindow, TheAccessExamplesInstanceCarriesItsAccessibilityProperties)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-access");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Access", folder / "Access", fs::copy_options::recursive);
    const std::string script =
        "var own:AccessibilityProperties = new AccessibilityProperties(); own.name = \"own\";"
        " trace(\"menu \" + menu.accessibilityProperties.name + \" / \" + menu.accessibilityProperties.description);"
        " trace(\"made \" + own.name); stop();";
    ASSERT_TRUE(ReplaceInFile(folder / "Access" / "DOMDocument.xml", "lastFrameFlag=\"false\"><elements>",
                              "lastFrameFlag=\"false\"><Actionscript scriptPath=\"\"><property59><![CDATA[" + script +
                                  "]]></property59></Actionscript><elements>"));
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Access" / "Access.xks"));
    ASSERT_TRUE(h.ActiveStage());
    std::string all;
    ASSERT_TRUE(TestMovieUntil(h, output, folder / "Access.swf", "made ", all));
    EXPECT_EQ(output.Count("menu Intro / The introduction menu"), 1u) << all;
    EXPECT_EQ(output.Count("made own"), 1u) << all;
}

// A profile with Omit Trace Actions on: the HelloAS3 movie runs its
// document class and its frame script (which draws a red square) without
// printing a line.
TEST(TestMovieWindow, WithOmitTraceActionsTheMoviePrintsNoTrace)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-omit-trace");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", folder / "HelloAS3", fs::copy_options::recursive);
    const fs::path document = folder / "HelloAS3";
    ASSERT_TRUE(ReplaceInFile(document / "PublishSettings.xml", "<OmitTraceActions>0</OmitTraceActions>",
                              "<OmitTraceActions>1</OmitTraceActions>"));
    ASSERT_TRUE(ReplaceInFile(document / "DOMDocument.xml", "trace(\"frame1\"); stop();",
                              "var say:Function = trace; say(\"said\"); trace(\"frame1\", trace(\"inner\"));"
                              " graphics.beginFill(0xFF0000); graphics.drawRect(0, 0, 50, 50); stop();"));
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(document / "HelloAS3.xks"));
    ASSERT_TRUE(h.ActiveStage());
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(folder / "HelloAS3.swf"));
    h.SettleUntil([] { return TestedPlayer() != nullptr; });
    ASSERT_TRUE(TestedPlayer());
    const QImage grab = GrabShowingRed(h, 20, 20);
    ASSERT_FALSE(grab.isNull());
    EXPECT_EQ(grab.pixel(20, 20) & 0xFFFFFF, 0xFF0000u) << "the frame script ran past its traces";
    for (const char* line : {"hello as3", "frame1", "frame1 undefined", "inner", "said"})
        EXPECT_EQ(output.Count(line), 0u) << line;
}

// A component in the Test Movie window: the Media example's car clip,
// linked to ui.Knob (its class file beside the document), exported as a SWC
// and imported into HelloAS3 as a compiled clip placed on its stage; the
// movie runs the clip's constructor, whose trace reaches the Output panel.
TEST(TestMovieWindow, ACompiledClipOfAnExportedComponentRunsItsConstructor)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-component");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Media", folder / "Media", fs::copy_options::recursive);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", folder / "HelloAS3", fs::copy_options::recursive);
    fs::create_directories(folder / "Media" / "ui");
    // The document's class path: its own folder.
    {
        const fs::path settings = folder / "Media" / "PublishSettings.xml";
        std::ifstream in(settings, std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(in)), {});
        const std::string empty = "<AS3PackagePaths></AS3PackagePaths>";
        ASSERT_NE(xml.find(empty), std::string::npos);
        xml.replace(xml.find(empty), empty.size(), "<AS3PackagePaths>.</AS3PackagePaths>");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << xml;
    }
    std::ofstream(folder / "Media" / "ui" / "Knob.as")
        << "package ui {\n  import kesto.display.MovieClip;\n  public class Knob extends MovieClip {\n"
           "    public function Knob() { trace(\"a knob is made\"); }\n  }\n}\n";
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Media" / "Media.xks"));
    ASSERT_TRUE(h.ActiveStage());
    CSketchDoc* media = h.ActiveStage()->GetSketchView()->GetDocument();
    CDocumentPage* car = nullptr;
    for (CDocumentPage* page = media->GetFirstSymbol(); page; page = page->GetNextPage())
        if (page->GetName() == CString(u"Car"))
            car = page;
    ASSERT_TRUE(car && car->GetLinkageProps());
    car->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
    car->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    car->GetLinkageProps()->SetClassname(u"ui.Knob");
    const fs::path swc = folder / "knob.swc";
    {
        CSymbolExport e(car);
        e.SetExportPath(CString::FromUtf8(swc.string()));
        ASSERT_TRUE(e.ExportSWC(false));
    }
    ASSERT_TRUE(fs::exists(swc));

    ASSERT_TRUE(h.Open(folder / "HelloAS3" / "HelloAS3.xks"));
    CSketchDoc* hello = h.ActiveStage()->GetSketchView()->GetDocument();
    ASSERT_NE(hello, media);
    TVectorOfLibraryItems made;
    {
        CSwcImporter importer(hello);
        ASSERT_EQ(importer.Import(CString::FromUtf8(swc.string()), made), 1);
    }
    auto* clip = dynamic_cast<CSwfPage*>(made.front());
    ASSERT_TRUE(clip);
    hello->GetLibraryController()->Add(clip);
    CPicSwf* instance = clip->MakeInstance();
    ASSERT_TRUE(instance);
    hello->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    h.Settle();
    std::string all;
    ASSERT_TRUE(TestMovieUntil(h, output, folder / "HelloAS3.swf", "frame1", all));
    EXPECT_EQ(output.Count("a knob is made"), 1u) << all;
    EXPECT_EQ(output.Count("frame1"), 1u) << all;
}

// A compiled clip of each kind of package (a button with a sound and a
// tinted clip, a shape tween with a bitmap fill, an embedded video, a clip
// with a scaling grid) plays in the Test Movie window: the main timeline
// runs, and the clip's own frame script finds what the player made of the
// package's renumbered tags.
TEST(TestMovieWindow, EachKindOfCompiledClipPackagePlaysWithWhatItHolds)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-packages");
    const auto [code, errors] = compiledclippackages::MakePackageDocuments(folder);
    ASSERT_EQ(code, 0) << errors;
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    for (const compiledclippackages::Case& c : compiledclippackages::kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Open(folder / (std::string(c.name) + ".ksa")));
        const std::string played = std::string("played ") + c.name;
        const std::string holder = std::string("holder 1 ") + c.child;
        std::string all;
        ASSERT_TRUE(TestMovieUntil(h, output, folder / (std::string(c.name) + ".swf"), holder, all));
        EXPECT_EQ(output.Count(played), 1u) << all;
        EXPECT_GE(output.Count(holder), 1u) << all;
        EXPECT_TRUE(output.Containing("Error").empty()) << all;
    }
}

// The Components example in the Test Movie window: gauge1's parameters
// reach the class's setters when the instance is made, each tracing its
// value to the Output panel.
TEST(TestMovieWindow, TheComponentsExamplesGaugeTakesItsParametersThroughItsSetters)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-components");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", folder / "Components", fs::copy_options::recursive);
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Components" / "Components.xks"));
    ASSERT_TRUE(h.ActiveStage());
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    const char* const expected[] = {"maximum=50", "label=Fuel", "mode=log", "marks=2"};
    const auto all = [&] {
        for (const char* line : expected) {
            if (output.Count(line) == 0)
                return false;
        }
        return true;
    };
    for (int i = 0; i < 30 && !all(); ++i)
        h.SettleUntil(all);
    std::string lines;
    for (const std::string& line : output.lines)
        lines += line + "\n";
    for (const char* line : expected)
        EXPECT_EQ(output.Count(line), 1u) << line << "\n" << lines;
}

// The Components example's gauge edited in the Properties panel (80 for
// "maximum", a third mark added in the collection editor) and saved: the
// program's --publish of the saved document compiles, and the movie it
// writes, opened, traces the edited values through the class's setters.
TEST(TestMovieWindow, TheGaugeEditedInThePropertiesPanelPublishesWithItsNewValues)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-components-edited");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", folder / "Components", fs::copy_options::recursive);
    const fs::path document = folder / "Components" / "Components.xks";
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    kestopro::BaseDocument* opened = h.Open(document);
    ASSERT_TRUE(opened && h.ActiveStage());
    auto* panel =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(panel && panel->GetInspector());
    tarvel::PropertyInspector* inspector = panel->GetInspector();
    // The gauge sits at (200, 180), 120 by 40.
    h.ClickStage(SPOINT{260 * 20, 200 * 20});
    h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeComponent; });
    ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeComponent);
    auto section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
        inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
    ASSERT_TRUE(section && section->GetRows().size() == 4u);
    auto* maximumRow = section->GetRows().front().get();
    section->OnRowVisibilityChanged(maximumRow, true);
    auto* maximum = dynamic_cast<nubraui::controls::UI_NumberEdit*>(section->GetValueControl(maximumRow));
    ASSERT_TRUE(maximum);
    maximum->SetNumber(80);
    section->ValueNumberEditChanged(maximum);
    auto* marksRow = section->GetRows().back().get();
    section->OnRowVisibilityChanged(marksRow, true);
    auto* marks = section->GetValueControl(marksRow);
    ASSERT_TRUE(marks);
    kestotest::ShownDialogs dialogs;
    bool added = false;
    dialogs.WhenShown([&](QDialog&) {
        auto* plus = dialogs.Control<tarvel::UI_PictureButton_Kesto>("UI_PLUS");
        if (plus) {
            plus->Click();
            added = true;
        }
        dialogs.current->RequestDefault();
    });
    section->ComponentValueInfoButtonChanged(marks);
    h.Settle();
    ASSERT_TRUE(added);
    ASSERT_TRUE(opened->Save());

    const fs::path movie = folder / "Gauge80.swf";
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + document.string() + "' '" +
                                movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0) << FileBytes(folder / "publish.txt");
    ASSERT_TRUE(fs::exists(movie));
    ASSERT_TRUE(h.Open(movie));
    const char* const expected[] = {"maximum=80", "label=Fuel", "mode=log", "marks=3"};
    const auto all = [&] {
        for (const char* line : expected)
            if (output.Count(line) == 0)
                return false;
        return true;
    };
    for (int i = 0; i < 30 && !all(); ++i)
        h.SettleUntil(all);
    std::string lines;
    for (const std::string& line : output.lines)
        lines += line + "\n";
    for (const char* line : expected)
        EXPECT_EQ(output.Count(line), 1u) << line << "\n" << lines;
}

// A component whose definition names an interface movie: the Properties
// panel plays it in place of the parameter tree and sends it the gauge's
// values ("onUpdate"), and the movie's ExternalInterface call of
// "updateProperties" (its document class, published by the program) sets
// the gauge's maximum to 80 as one step; a name the gauge has no parameter
// of is ignored.
TEST(TestMovieWindow, AComponentsInterfaceMovieSetsItsParametersFromThePropertiesPanel)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-component-interface");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", folder / "Components", fs::copy_options::recursive);
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    // The interface movie: a drawing whose document class calls the host as
    // the movie starts.
    CSketchView* drawing = h.NewDrawing();
    ASSERT_TRUE(drawing);
    drawing->GetDocument()->EnsurePublishProfile();
    drawing->GetDocument()->WritePublishProfileString(u"Vector", u"DocumentClass", CString(u"Panel"));
    const fs::path panelDocument = folder / "Panel" / "Panel.xks";
    ASSERT_TRUE(h.ChooseWithFiles({"File", "Save As..."}, {panelDocument}));
    std::ofstream(panelDocument.parent_path() / "Panel.as", std::ios::binary)
        << "package {\n  import kesto.display.MovieClip;\n  import kesto.external.ExternalInterface;\n"
           "  public class Panel extends MovieClip {\n    public function Panel() {\n"
           "      ExternalInterface.addCallback(\"onUpdate\", function (...values):void {\n"
           "        trace(\"onUpdate \" + values.length + \" \" + values[0] + \"=\" + values[1]);\n"
           "      });\n"
           "      trace(\"panel up \" + ExternalInterface.available);\n"
           "      ExternalInterface.call(\"updateProperties\", [\"maximum\", 80, \"nothere\", 1]);\n"
           "    }\n  }\n}\n";
    const fs::path panelMovie = folder / "Panel.swf";
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + panelDocument.string() + "' '" +
                                panelMovie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0) << FileBytes(folder / "publish.txt");

    ASSERT_TRUE(h.Open(folder / "Components" / "Components.xks") && h.ActiveStage());
    auto* panel =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(panel && panel->GetInspector());
    tarvel::PropertyInspector* inspector = panel->GetInspector();
    auto selectGauge = [&] {
        h.ClickStage(SPOINT{20 * 20, 20 * 20});
        h.SettleUntil([&] { return inspector->GetSelectionType() != tarvel::kSelectionTypeComponent; });
        h.ClickStage(SPOINT{260 * 20, 200 * 20});
        h.SettleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeComponent; });
    };
    selectGauge();
    auto section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
        inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
    ASSERT_TRUE(section && section->GetParametersController());
    CPicObj* target = section->GetParametersController()->GetComponentModel()->GetTarget();
    ASSERT_TRUE(target && target->IsPicSymbol() && target->GetCPicSymbolPtr()->GetLibraryPage());
    CPicSymbol* gauge = target->GetCPicSymbolPtr();
    auto maximum = [&] {
        CPropertyInstance& instance = gauge->GetPropertyInstance();
        for (const NameValueInfo& p : instance.m_instanceProps.m_params)
            if (p.m_name == CString(u"maximum"))
                return p.m_value.GetValue().ToUtf8();
        return std::string("(missing)");
    };
    ASSERT_EQ(maximum(), "50");
    CSmartClipMovie& ui = gauge->GetLibraryPage()->GetPropertySymbol().m_customUIMovie;
    ui.SetFileName(CString(u"Panel.swf"));
    ASSERT_TRUE(ui.ReadSWFFromFile(CString::FromUtf8(panelMovie.string())));
    selectGauge();
    section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
        inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
    ASSERT_TRUE(section && section->GetPlayer());
    EXPECT_TRUE(section->GetPlayer()->IsVisible());
    EXPECT_FALSE(section->treeSubview->IsVisible());
    for (int i = 0; i < 30 && maximum() != "80"; ++i)
        h.SettleUntil([&] { return maximum() == "80"; });
    std::string lines;
    for (const std::string& line : output.lines)
        lines += line + "\n";
    EXPECT_EQ(maximum(), "80") << lines;
    EXPECT_EQ(output.Count("panel up true"), 1u) << lines;
    // A name and a value for each of the gauge's four parameters.
    for (int i = 0; i < 30 && output.Containing("onUpdate 8 maximum=").empty(); ++i)
        h.SettleUntil([&] { return !output.Containing("onUpdate 8 maximum=").empty(); });
    lines.clear();
    for (const std::string& line : output.lines)
        lines += line + "\n";
    EXPECT_FALSE(output.Containing("onUpdate 8 maximum=").empty()) << "the movie is sent the gauge's values\n" << lines;
    EXPECT_EQ(gauge->GetPropertyInstance().m_instanceProps.GetCount(), 4);
    h.Window()->grab().save(QString::fromStdString((folder / "interface_movie.png").string()));
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_EQ(maximum(), "50") << "one Undo takes the movie's change back";
}

// The Motion example in the Test Movie window: the boxes' 3D motion tweens
// are placed once and played by the generated code through the motion
// library, so what frame 5 traces of them is the tweens' own there, which
// the named 2D tween's ball, moved by its placements, shows independently.
TEST(TestMovieWindow, TheMotionLibraryPlaysTheTweensOfTheMotionExample)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-motion");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Motion", folder / "Motion", fs::copy_options::recursive);
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Motion" / "Motion.xks"));
    ASSERT_TRUE(h.ActiveStage());
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(folder / "Motion.swf"));
    auto traced = [&](const std::string& prefix) {
        for (const std::string& line : output.lines)
            if (line.rfind(prefix, 0) == 0)
                return line.substr(prefix.size());
        return std::string();
    };
    for (int i = 0; i < 30 && traced("glow ").empty(); ++i)
        h.SettleUntil([&] { return !traced("glow ").empty(); });
    std::string all;
    for (const std::string& line : output.lines)
        all += line + "\n";
    const std::string box = traced("box x ");
    const std::string ball = traced("ball x ");
    ASSERT_FALSE(box.empty()) << all;
    ASSERT_FALSE(ball.empty()) << all;
    // Both tweens run over the same ten frames without ease: the ball, from
    // 60 by 360 pixels in placements the movie builder wrote, tells how far
    // the tweens are; the box goes from 100 by 300.
    const double progress = (std::stod(ball) - 60) / 360;
    EXPECT_GT(progress, 0.1) << all;
    EXPECT_LT(progress, 0.9) << all;
    EXPECT_NEAR(std::stod(box), 100 + 300 * progress, 0.05) << all;

    // The glow box's tween skews, filters and tints it through the
    // library: its matrix's skew term, its two filters (the blur's size,
    // the glow's strength) and its colour's red offset are the tween's.
    std::istringstream glow(traced("glow "));
    double skew = 0, blur = 0, strength = 0, redOffset = 0;
    int filters = 0;
    ASSERT_TRUE(glow >> skew >> filters >> blur >> strength >> redOffset) << all;
    const double radians = 30 * progress * 3.14159265358979 / 180;
    EXPECT_NEAR(skew, -std::sin(radians), 0.01) << all;
    EXPECT_EQ(filters, 2) << all;
    EXPECT_NEAR(blur, 20 * progress, 0.05) << all;
    EXPECT_NEAR(strength, 1 + 2 * progress, 0.02) << all;
    EXPECT_NEAR(redOffset, 255 * progress, 1.5) << all;
}

namespace {

std::string RslTestFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A movie whose document class uses a class of a runtime shared library
// plays in the Test Movie window through the preloader movie: the library
// is loaded from the file copied beside the movie, then the movie's class
// traces the library's text.
TEST(TestMovieWindow, AMovieThroughThePreloaderTracesFromTheRuntimeSharedLibrary)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-rsl");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", folder / "HelloAS3", fs::copy_options::recursive);
    const fs::path main = folder / "HelloAS3" / "Main.as";
    std::string text = RslTestFileText(main);
    const std::string import = "import kesto.display.MovieClip;";
    const std::string call = "trace(\"hello as3\");";
    ASSERT_NE(text.find(import), std::string::npos);
    ASSERT_NE(text.find(call), std::string::npos);
    text.insert(text.find(import) + import.size(), "\n    import rslfixture.Greeting;");
    text.insert(text.find(call) + call.size(), " trace(Greeting.text());");
    std::ofstream(main, std::ios::binary | std::ios::trunc) << text;
    const fs::path settings = folder / "HelloAS3" / "PublishSettings.xml";
    std::string xml = RslTestFileText(settings);
    const std::string empty = "<LibraryPath>\n    </LibraryPath>";
    ASSERT_NE(xml.find(empty), std::string::npos);
    xml.replace(xml.find(empty), empty.size(),
                "<LibraryPath><library-path-entry><swc-path>" KESTO_RSL_FIXTURE_SWC
                "</swc-path><linkage>rsl</linkage><rsl-url>rslfixture.swf</rsl-url></library-path-entry></LibraryPath>");
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << xml;
    // The library's definition in the user's configuration, its file beside it.
    const fs::path rsls = fs::path(SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0",
                                                                         true, SketchUtilities::kUserConfig)
                                       .ToUtf8()) /
                          "rsls";
    fs::create_directories(rsls);
    std::ofstream(rsls / "rslfixture.xml", std::ios::binary)
        << "<?xml version=\"1.0\"?><rsls><rsl><swc-path>" KESTO_RSL_FIXTURE_SWC
           "</swc-path><rsl-url>rslfixture.swf</rsl-url></rsl></rsls>";
    fs::copy_file(KESTO_RSL_FIXTURE_SWF, rsls / "rslfixture.swf", fs::copy_options::overwrite_existing);
    // The process reads its library definitions once, at their first use:
    // after an earlier test of this program it reads them again with this one.
    if (GlobalRSLPathInfoList* definitions = GlobalRSLPathInfoList::GetSingleton()) {
        definitions->Clear();
        definitions->InitGlobalList();
    }

    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "HelloAS3" / "HelloAS3.xks"));
    ASSERT_TRUE(h.ActiveStage());
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(folder / "HelloAS3.swf"));
    EXPECT_TRUE(fs::exists(folder / "rslfixture.swf")) << "the library's file beside the movie";
    for (int i = 0; i < 30 && output.Count("frame1") == 0; ++i)
        h.SettleUntil([&] { return output.Count("frame1") > 0; });
    std::vector<std::string> traced;
    for (const std::string& line : output.lines)
        if (line == "hello as3" || line == "from the rsl" || line == "frame1")
            traced.push_back(line);
    std::string all;
    for (const std::string& line : output.lines)
        all += line + "\n";
    EXPECT_EQ(traced, (std::vector<std::string>{"hello as3", "from the rsl", "frame1"})) << all;
}

namespace {

// A compile that ends with one error in its totals, as a script compiler
// reports it when the export's compile stops.
class EndsWithAnError : public orrin::messaging::Listener<const ksacompiler::messaging::StopCompileMessage&> {
public:
    EndsWithAnError() { ListenTo(ksacompiler::messaging::GetStopCompileMessageBroadcaster()); }
    void ListenToMessage(const ksacompiler::messaging::StopCompileMessage&) override
    {
        ksacompiler::messaging::GetCompilerErrorTotalsBroadcaster().BroadcastMessage({1, 0});
    }
};

} // namespace

TEST(TestMovieWindow, WithAbortIfErrorsAMovieWithCompilerErrorsIsExportedButNotPlayed)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-errors");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    const fs::path movie = folder / "Hello.swf";
    AppWindowHarness h("kesto_shell_window_tests");
    kestopro::BaseDocument* drawing = h.Open(folder / "Hello" / "Hello.xks");
    ASSERT_TRUE(drawing);
    ASSERT_TRUE(h.Choose({"Window", "Compiler Errors"}));
    ASSERT_TRUE(kestoauth::ErrorsPanelController::Get() && kestoauth::ErrorsPanelController::Get()->GetPanel());
    h.app.SetActiveDocument(drawing);
    h.Settle();
    CSketchView* view = h.ActiveStage()->GetSketchView();
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(movie.string()));
    {
        EndsWithAnError errors;
        EXPECT_TRUE(view->DoTestMovie(CSketchView::kTestInKestoPro, true, true));
        h.Settle();
        EXPECT_TRUE(fs::exists(movie)) << "exported";
        EXPECT_FALSE(h.app.GetBaseDocumentIfOpen(file)) << "not played";
    }
    // The menu's Debug Movie exports the movie (without a debug player as
    // Test Movie would), and the compile errors refuse it: nothing plays
    // and the debugger is free.
    fs::remove(movie);
    h.app.SetActiveDocument(drawing);
    h.Settle();
    const bool dirty = drawing->DoIsDirty();
    {
        EndsWithAnError errors;
        ASSERT_TRUE(h.Choose({"Debug", "Debug Movie", "Debug"}));
    }
    EXPECT_EQ(drawing->DoIsDirty(), dirty) << "the plain command remembers nothing";
    EXPECT_TRUE(fs::exists(movie));
    h.Settle();
    EXPECT_FALSE(h.app.GetBaseDocumentIfOpen(file)) << "not played";
    EXPECT_FALSE(CVrexDebugManager::IsDebuggerInUse());
}

// A script run from Commands > Run Command... tests its document: the
// movie opens in the Test Movie window as Control > Test Movie opens it.
TEST(TestMovieWindow, ADocumentsTestMovieFromRunCommandOpensTheTestMovieWindow)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-script");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    const fs::path script = folder / "test.jsks";
    std::ofstream(script) << "ks.getDocumentDOM().testMovie();\n";
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Hello" / "Hello.xks"));
    ASSERT_TRUE(h.ActiveStage());
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {script}));
    h.SettleUntil([] { return TestedPlayer() != nullptr; });
    ASSERT_TRUE(TestedPlayer());
    EXPECT_TRUE(fs::exists(folder / "Hello.swf"));
    QImage grab = GrabShowingRed(h, 275, 200);
    grab.save(QString::fromStdString((folder / "script-test-movie.png").string()));
    ASSERT_FALSE(grab.isNull());
    EXPECT_EQ(grab.pixel(275, 200) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(CountVisibleNamed("PlayerTabMovie"), 1);
}

// A frame script that fails when it runs: what it traced first and then
// the player's error, with its text, reach the Output panel.
TEST(TestMovieWindow, AnErrorOfTheRunningMovieReachesTheOutputPanel)
{
    const fs::path folder = kestotest::ScratchFolder("test-movie-runtime-error");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Hello", folder / "Hello", fs::copy_options::recursive);
    {
        const fs::path dom = folder / "Hello" / "DOMDocument.xml";
        std::string xml = FileBytes(dom);
        const std::string script = "trace(\"hello\");";
        ASSERT_NE(xml.find(script), std::string::npos);
        xml.replace(xml.find(script), script.size(), "var a:Array = null; trace(\"before\"); a.push(1);");
        std::ofstream(dom, std::ios::binary | std::ios::trunc) << xml;
    }
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Hello" / "Hello.xks"));
    ASSERT_TRUE(h.ActiveStage());
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    const auto failed = [&] { return !output.Containing("Error #1009").empty(); };
    for (int i = 0; i < 30 && !failed(); ++i)
        h.SettleUntil(failed);
    std::string all;
    for (const std::string& line : output.lines)
        all += line + "\n";
    EXPECT_EQ(output.Count("before"), 1u) << all;
    const std::vector<std::string> errors = output.Containing("Error #1009");
    ASSERT_EQ(errors.size(), 1u) << all;
    EXPECT_NE(errors[0].find("TypeError: Error #1009: Cannot access a property or method of a null object reference."),
              std::string::npos)
        << all;
    EXPECT_LT(all.find("before"), all.find("Error #1009")) << "in the order they came";
}
