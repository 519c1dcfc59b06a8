// The Commands menu in the whole main window, offscreen: Run Command...
// runs the script the file dialog answers, its trace line shows in Window >
// Output; the scripts of the Commands folder are listed and run from the
// menu, and Manage Saved Commands... is on while there are some; a script opened as a file, or
// dropped on the main window and opened for editing, shows in a tab and does not run.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "Library/panel/LibraryPanel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "Utility/URI.h"
#include "TarvelPanels/ConsolePanel.h"
#include "Utility/ConfigurationFolders.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/PublishCommand.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::ConsolePanel;
using kestotest::AppWindowHarness;

// Used for scripts and plain text alike. An existing file at the path is replaced, not added to.
void WriteText(const fs::path& path, const std::string& text)
{
    // An output stream does not create folders, so the parents are made first; folders that are
    // already there are no error.
    fs::create_directories(path.parent_path());
    // Binary mode keeps each \n a single byte on every platform. The stream is a temporary,
    // destroyed at the end of this statement, so the file is flushed and closed before a test
    // hands its path to a command.
    std::ofstream(path, std::ios::binary) << text;
}

// The fixture for all the tests here. Google Test builds a new one for each TEST_F, so each test
// starts with its own harness and main window. Files written to the configuration folders are not
// undone by it; the test that writes them removes them itself.
class CommandsMenuWindowTest : public ::testing::Test {
protected:
    // Goes from the panel to its host widget and asks the window's presenter for the Qt widget
    // that shows it. The callers check the result for null before they search it or take a
    // picture.
    QWidget* ViewOf(pellowhost::PellowPanel* panel)
    {
        return h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    }
    AppWindowHarness h{"kesto_shell_commands_tests"};
};

// The first checks need Commands folders without scripts: Manage Saved Commands... is off only
// while nothing is listed, but Run Command... must be on even then.
TEST_F(CommandsMenuWindowTest, RunCommandRunsTheChosenScriptAndItsTraceShowsInOutput)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-run");
    const fs::path hello = folder / "hello.jsks";
    // The inner parentheses make the script add the numbers before joining the text, so the line
    // reads "sum 2"; without them it would be "sum 11".
    WriteText(hello, "ks.trace(\"sum \" + (1+1))\n");
    QAction* manage = h.MenuItem({"Commands", "Manage Saved Commands..."});
    ASSERT_TRUE(manage);
    EXPECT_FALSE(manage->isEnabled());
    QAction* run = h.MenuItem({"Commands", "Run Command..."});
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->isEnabled());

    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    // The panel is reached through a single instance and the comparison below is exact, so text
    // traced earlier has to go before the script runs.
    panel->ClearOutput();
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {hello}));
    h.Settle();
    // The script passes no line break; the \n at the end comes from the trace itself.
    EXPECT_EQ(panel->GetOutput(), u"sum 2\n");
    QWidget* view = ViewOf(panel);
    ASSERT_TRUE(view);
    QPlainTextEdit* text = nullptr;
    // The output is looked for as the read-only text field of the panel's view. The loop does not
    // stop at the first match, so with several the last one found is used.
    for (QPlainTextEdit* edit : view->findChildren<QPlainTextEdit*>())
        if (edit->isReadOnly())
            text = edit;
    ASSERT_TRUE(text);
    // GetOutput above answers for the panel; this checks that the same text has reached the widget
    // the user sees.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("sum 2\n"));
    // The picture is for looking at. The result of the save is not checked, so it cannot fail the
    // test.
    view->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "commands-run-output.png").string()));

    // A failed script: one message, and the application goes on.
    const fs::path err = folder / "err.jsks";
    WriteText(err, "var a=1;\nvar b=2;\nvar c=;\n");
    // Set up before the command, so that the alert raised by the failed script is recorded in
    // texts, where the count below can prove there was exactly one.
    kestotest::ScriptedAlertHandler alerts;
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {err}));
    ASSERT_EQ(alerts.texts.size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". Whatever follows the quoted line in the message is left open.
    EXPECT_EQ(alerts.texts[0].rfind(u"A JavaScript error occurred.\nAt line 3 of file \"err.jsks\":\nvar c=;\n", 0), 0u);
}

TEST_F(CommandsMenuWindowTest, SavedCommandsAreListedAndRunFromTheMenu)
{
    const fs::path commands =
        fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).Str()) / "Commands";
    WriteText(commands / "Say Hello.jsks", "ks.trace('hello from a saved command')\n");
    // A file with another extension in the same folder; it must not turn up in the lists compared
    // below.
    WriteText(commands / "notes.txt", "not a command\n");
    // The folder listing: a direct sub-folder's script is listed, one two
    // levels down is not; the local data folder's Commands folder is listed
    // too, and a script of the same relative path in the user's folder (where
    // commands are saved) replaces it.
    WriteText(commands / "Tools" / "Tidy.jsks", "ks.trace('tidy')\n");
    WriteText(commands / "Tools" / "Deep" / "Hidden.jsks", "ks.trace('deep')\n");
    const fs::path local =
        fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kLocalData).Str()) / "Commands";
    // Both kinds of configuration path may lead to the same folder. weakly_canonical resolves
    // links and dots and also accepts a path whose last parts do not exist yet. In a shared folder
    // the "replaced" script would overwrite the user's own Say Hello.
    const bool separate = fs::weakly_canonical(local) != fs::weakly_canonical(commands);
    if (separate) {
        WriteText(local / "Shared.jsks", "ks.trace('shared')\n");
        // The same relative path as the user's script but another text, to show which of the two
        // files the menu keeps.
        WriteText(local / "Say Hello.jsks", "ks.trace('replaced')\n");
    }
    // The scripts were written straight to disk, so the list is rebuilt here before it is read.
    h.app.RefreshCommandsMenu();
    h.Settle();
    if (separate) {
        // Names come without folder or extension and in alphabetical order: Tools/Tidy.jsks is
        // listed as "Tidy". Say Hello appears once although two folders hold it, and Hidden and
        // notes are absent.
        EXPECT_EQ(h.app.GetSavedCommands(), (std::vector<std::u16string>{u"Say Hello", u"Shared", u"Tidy"}));
        // The map is ordered by its number keys, so begin() is the entry with the lowest number,
        // which the test expects to be Say Hello, the first name in the list.
        std::map<std::uint32_t, std::u16string> paths = h.app.GetCurCommands();
        ASSERT_EQ(paths.size(), 3u);
        EXPECT_EQ(fs::path(paths.begin()->second), commands / "Say Hello.jsks") << "the user's file replaces";
    } else {
        EXPECT_EQ(h.app.GetSavedCommands(), (std::vector<std::u16string>{u"Say Hello", u"Tidy"}));
    }
    fs::remove_all(commands / "Tools");
    // remove_all accepts a path that does not exist, which is the case here when the two folders
    // are one and Shared.jsks was never written.
    fs::remove_all(local / "Shared.jsks");
    // In a shared folder this path is the user's Say Hello itself, which the rest of the test
    // still has to run.
    if (separate)
        fs::remove(local / "Say Hello.jsks");
    h.app.RefreshCommandsMenu();
    h.Settle();
    EXPECT_EQ(h.app.GetSavedCommands(), (std::vector<std::u16string>{u"Say Hello"}));
    QAction* saved = h.MenuItem({"Commands", "Say Hello"});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isEnabled());
    QAction* manage = h.MenuItem({"Commands", "Manage Saved Commands..."});
    ASSERT_TRUE(manage);
    // One saved script is enough to turn the item on.
    EXPECT_TRUE(manage->isEnabled());
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    panel->ClearOutput();
    ASSERT_TRUE(h.Choose({"Commands", "Say Hello"}));
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"hello from a saved command\n");
    // These files lie in the user's configuration folder, not in a scratch folder. A script left
    // there would be listed again and keep Manage Saved Commands... on.
    fs::remove(commands / "Say Hello.jsks");
    fs::remove(commands / "notes.txt");
}

TEST_F(CommandsMenuWindowTest, AnOpenedScriptShowsInATabAndDoesNotRun)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-open");
    const fs::path script = folder / "opened.jsks";
    // The trace is the script's only effect, so an output that is still empty after opening shows
    // that it did not run.
    WriteText(script, "ks.trace('must not run')\n");
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    // Cleared before the file is opened, so that anything found afterwards can only come from the
    // opening.
    panel->ClearOutput();
    ASSERT_TRUE(h.Open(script));
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"");
    ASSERT_TRUE(h.app.GetActiveDocument());
    // The script becomes a document of the text kind, with no drawing behind it.
    EXPECT_TRUE(h.app.GetActiveDocument()->IsTextDocument());
}

// Two events are sent: a drag of plain text, which must be refused, and a drop of files, which
// raises a question that the test answers through a callback.
TEST_F(CommandsMenuWindowTest, AScriptDroppedOnTheMainWindowOpensInATabAndDoesNotRun)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-drop");
    const fs::path script = folder / "dropped.jsks";
    WriteText(script, "ks.trace('must not run')\n");
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* panel = ConsolePanel::GetInstance();
    ASSERT_TRUE(panel);
    panel->ClearOutput();
    // The event keeps only a pointer to the mime data, so this object has to outlive it; the same
    // goes for data further down.
    QMimeData words;
    words.setText(QStringLiteral("words"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window, as the drag manager hands a drop to the
    // widget that took the drag.
    QObject* window = h.Window();
    // QWidget makes event() protected while QObject has it public. Calling through the QObject
    // pointer compiles and still reaches the window's own override.
    window->event(&enter);
    EXPECT_FALSE(enter.isAccepted()) << "only files are taken";
    // Asked whether to run it: open it for editing.
    kestotest::ShownDialogs dialogs;
    // Registered before the drop, because the drop is what raises the question. The callback
    // captures dialogs by reference and relies on it staying alive until the dialog is answered.
    dialogs.WhenShown([&](QDialog&) {
        auto* open = dialogs.Control<nubraui::controls::UI_RadioButton>("UI_OPEN_TO_EDIT_RADIO");
        if (!open) {
            // An ASSERT would leave the callback with the dialog still open. This records the
            // failure and then cancels the dialog, so the test can go on.
            ADD_FAILURE() << "not the run-or-open question";
            return dialogs.current->RequestCancel();
        }
        // The choice is made first and confirmed second, as a user would do it; the default button
        // acts on the option set at that moment.
        open->UI_UserChangedValue(1);
        dialogs.current->RequestDefault();
    });
    QMimeData data;
    // A local file and a web address with the same extension travel together. The title checked
    // below shows that the local file is the one left in front.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(script.string())), QUrl(QStringLiteral("https://x/y.jsks"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    // The document may open after the drop event has returned, so the test waits for the result
    // itself. The assert that follows catches a wait that ended without it.
    h.SettleUntil([&] { return h.app.GetActiveDocument() && h.app.GetActiveDocument()->IsTextDocument(); });
    ASSERT_TRUE(h.app.GetActiveDocument());
    EXPECT_TRUE(h.app.GetActiveDocument()->IsTextDocument());
    EXPECT_EQ(h.app.GetActiveDocument()->GetTitle(), u"dropped.jsks");
    // One more round of event handling before the output is read, so that a run started late would
    // show up as well.
    h.Settle();
    EXPECT_EQ(panel->GetOutput(), u"");
}

// The script road in the real window: a rectangle drawn, selected and
// turned into the movie clip "Box", a copy saved beside, the library's item
// count traced. The Library panel lists "Box", Window > Output shows "1",
// one Edit > Undo takes the rectangle and the instance off the stage, and a
// second copy to the same name writes nothing.
TEST_F(CommandsMenuWindowTest, TheScriptRoadMakesASymbolAndOneUndoTakesItOffTheStage)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-road");
    // The test works on its own copy, so the example folder stays as it was for the other tests
    // that copy it.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    fs::create_directories(folder / "out");
    CURI copy;
    // The script's saveAsCopy is given a URI, so the local path is converted before it is put into
    // the script text.
    copy.LocalPathToURI(CString((folder / "out" / "Box.xks").u16string()));
    // Kept apart from the rest of the script because the last part of the test uses it again,
    // without its leading "d.".
    const std::string save = "d.saveAsCopy(\"" + copy.ToString().ToUtf8() + "\");";
    const fs::path road = folder / "road.jsks";
    WriteText(road, "var d = ks.getDocumentDOM(); d.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); d.selectAll(); "
                    "d.convertToSymbol(\"movie clip\", \"Box\", \"top left\"); " + save +
                    " ks.trace(d.library.items.length);\n");
    ASSERT_TRUE(h.Open(folder / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.ActiveStage() ? h.ActiveStage()->GetSketchView() : nullptr;
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    ASSERT_TRUE(doc);
    // Builds a new list on each call, so it always tells the present state. The mask adds up to
    // 15, the value also passed to LibraryGetHandle below.
    auto libraryCount = [doc] {
        std::vector<CLibraryItem*> items;
        doc->BuildLibraryItemList(items, 1 | 2 | 4 | 8);
        return items.size();
    };
    // The library has to start empty; only then does the traced count of 1 mean Box alone.
    ASSERT_EQ(libraryCount(), 0u);
    // Counts the top-level objects of the active layer at the current frame. An instance or a
    // group counts as one whatever it holds, and a layer without a frame there counts as 0.
    auto stageObjects = [view] {
        int count = 0;
        CPicFrame* frame = view->ActiveLayer() ? view->ActiveLayer()->FindFrame(view->ActiveFrame()) : nullptr;
        for (CPicObj* c = frame ? frame->GetFirstChild() : nullptr; c; c = c->GetNext())
            ++count;
        return count;
    };
    const int objectsBefore = stageObjects();

    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* output = ConsolePanel::GetInstance();
    ASSERT_TRUE(output);
    output->ClearOutput();
    ASSERT_TRUE(h.Choose({"Window", "Library"}));
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {road}));
    h.Settle();
    // The trace is the script's last statement, so this line also shows that the conversion and
    // the save before it did not stop the script.
    EXPECT_EQ(output->GetOutput(), u"1\n");
    ASSERT_EQ(libraryCount(), 1u);
    CLibraryItem* box = LibraryOf(*doc).LibraryGetHandle(CString(u"Box"), 15, nullptr);
    ASSERT_TRUE(box);
    EXPECT_TRUE(h.RevealLibraryRow(box)) << "the Library panel lists Box";
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    ASSERT_TRUE(library);
    if (QWidget* shown = ViewOf(library))
        shown->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "commands-road-library.png").string()));
    // The copy gets a folder named after itself: asked for out/Box.xks, it is written to
    // out/Box/Box.xks.
    EXPECT_TRUE(fs::exists(folder / "out" / "Box" / "Box.xks"));
    EXPECT_EQ(stageObjects(), objectsBefore + 1) << "the instance in place of the rectangle";

    // The copy publishes a movie clip, as an independent reader sees it.
    const std::string copyPath = (folder / "out" / "Box" / "Box.xks").string();
    const std::string movie = (folder / "Box.swf").string();
    // Laid out like a real command line with the program name first, hence the count of 4. The
    // pointers lead into copyPath and movie, which must stay alive and unchanged during the call.
    const char* const publish[] = {"kestopro", "--publish", copyPath.c_str(), movie.c_str()};
    std::ostringstream publishErrors;
    EXPECT_EQ(kestopro::RunPublishCommandLine(4, publish, publishErrors), 0) << publishErrors.str();
    // The probe succeeds only where Python and the yaswfp module are installed. Elsewhere the tag
    // check is skipped and the test still passes on the rest.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const fs::path tags = folder / "tags.txt";
        const std::string command = "/usr/bin/python3 -c 'import sys; from yaswfp import swfparser; "
                                    "print(\" \".join(t.name for t in swfparser.parsefile(sys.argv[1]).tags))' '" +
                                    movie + "' > '" + tags.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(tags);
        std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // DefineSprite is the SWF tag that defines a movie clip, so finding it shows that Box was
        // published as a symbol and not as a loose shape.
        EXPECT_NE(read.find("DefineSprite"), std::string::npos) << read;
    }

    // One step for the whole run.
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Run Command");
    // The menu item is found by its full text, which includes the name of the step to undo.
    ASSERT_TRUE(h.Choose({"Edit", "Undo Run Command"}));
    h.Settle();
    EXPECT_EQ(stageObjects(), objectsBefore) << "neither instance nor rectangle is left";
    // As after Modify > Convert to Symbol by hand, the new symbol stays in
    // the library.
    EXPECT_EQ(libraryCount(), 1u);

    // A second copy to that name is refused and writes nothing.
    const auto written = fs::last_write_time(folder / "out" / "Box" / "Box.xks");
    const fs::path again = folder / "again.jsks";
    // substr(2) cuts the leading "d.", and the remaining saveAsCopy call is attached directly to
    // getDocumentDOM(), as this script has no variable d.
    WriteText(again, "ks.getDocumentDOM()." + save.substr(2) + "\n");
    kestotest::ScriptedAlertHandler alerts;
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {again}));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"A file already exists with the same name"), std::u16string::npos);
    EXPECT_EQ(fs::last_write_time(folder / "out" / "Box" / "Box.xks"), written);
}

// The timeline road through Commands > Run Command...: a layer renamed, four
// frames inserted, a frame labelled and the art moved; the Timeline panel
// shows the new name, the copy publishes five frames with the label, and one
// Undo takes everything back.
TEST_F(CommandsMenuWindowTest, TheTimelineRoadRenamesLabelsAndMovesAndOneUndoTakesItBack)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-timeline");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    fs::create_directories(folder / "out");
    CURI copy;
    copy.LocalPathToURI(CString((folder / "out" / "Ed.xks").u16string()));
    const fs::path road = folder / "timeline.jsks";
    // insertFrames(4) adds to the single frame already there, so the script traces 1 + 4 = 5.
    WriteText(road, "var d = ks.getDocumentDOM(); var tl = d.getTimeline(); tl.layers[0].name = \"Art\"; tl.insertFrames(4);"
                    " tl.layers[0].frames[0].name = \"start\"; tl.layers[0].frames[0].elements[0].x = 10;"
                    " d.saveAsCopy(\"" + copy.ToString().ToUtf8() + "\"); ks.trace(tl.frameCount);\n");
    ASSERT_TRUE(h.Open(folder / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.ActiveStage() ? h.ActiveStage()->GetSketchView() : nullptr;
    ASSERT_TRUE(view);
    CPicPage* content = view->GetPage() ? view->GetPage()->GetContent() : nullptr;
    ASSERT_TRUE(content);
    // Index 0 is the layer the script reaches as layers[0]. The pointer is used again after the
    // run and after the undo, so the test relies on both changing this layer in place.
    CPicLayer* top = content->GetLayerFromIndex(0);
    ASSERT_TRUE(top);
    const CString name = top->GetName();
    SRECT before;
    // The extent of the art in the first frame before the script moves it; its left edge is the
    // reference for both later comparisons.
    top->FindFrame(0)->GetFrame(&before, 0);

    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* output = ConsolePanel::GetInstance();
    ASSERT_TRUE(output);
    output->ClearOutput();
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {road}));
    h.Settle();
    EXPECT_EQ(output->GetOutput(), u"5\n");
    EXPECT_EQ(top->GetName(), CString(u"Art"));
    EXPECT_EQ(content->GetNumFrames(true), 5);
    EXPECT_EQ(top->FindFrame(0)->GetLabel(), CString(u"start"));
    SRECT moved;
    top->FindFrame(0)->GetFrame(&moved, 0);
    // Only a change of the left edge is asked for, not its amount. The undo check at the end is
    // stricter and wants the old value back exactly.
    EXPECT_NE(moved.xmin, before.xmin);
    if (tarvel::TarvelTimelinePanel* timeline = h.Timeline())
        if (QWidget* shown = ViewOf(timeline))
            shown->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "commands-timeline-road.png").string()));

    // The copy publishes five frames and the label.
    const std::string copyPath = (folder / "out" / "Ed" / "Ed.xks").string();
    ASSERT_TRUE(fs::exists(copyPath));
    const std::string movie = (folder / "Ed.swf").string();
    const char* const publish[] = {"kestopro", "--publish", copyPath.c_str(), movie.c_str()};
    std::ostringstream publishErrors;
    EXPECT_EQ(kestopro::RunPublishCommandLine(4, publish, publishErrors), 0) << publishErrors.str();
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        const fs::path tags = folder / "tags.txt";
        // Prints the frame count from the movie's header and then the text of each FrameLabel tag.
        // In yaswfp, name is the kind of tag and Name the label it carries.
        const std::string command = "/usr/bin/python3 -c 'import sys; from yaswfp import swfparser; "
                                    "s = swfparser.parsefile(sys.argv[1]); print(s.header.FrameCount, "
                                    "\" \".join(t.Name for t in s.tags if t.name == \"FrameLabel\"))' '" +
                                    movie + "' > '" + tags.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(tags);
        std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Compared whole, so a wrong frame count or a second label would fail too; print adds the
        // line break.
        EXPECT_EQ(read, "5 start\n");
    }

    // One step for the whole run.
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Run Command");
    ASSERT_TRUE(h.Choose({"Edit", "Undo Run Command"}));
    h.Settle();
    EXPECT_EQ(top->GetName(), name);
    EXPECT_EQ(content->GetNumFrames(true), 1);
    EXPECT_TRUE(top->FindFrame(0)->GetLabel().IsEmpty());
    SRECT back;
    top->FindFrame(0)->GetFrame(&back, 0);
    EXPECT_EQ(back.xmin, before.xmin);
}

// The document road: stage size, rate, colour and a data item from one
// command; the Properties panel shows the new size and rate (grab), and one
// Undo restores all of it.
TEST_F(CommandsMenuWindowTest, TheDocumentRoadSetsTheStageAndItsDataAndOneUndoRestoresAll)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-document");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    const fs::path road = folder / "document.jsks";
    // The list mixes a whole number, two halves of opposite sign and a text, to show how each is
    // turned into an integer.
    WriteText(road, "var d = ks.getDocumentDOM(); d.width = 640; d.frameRate = 30; d.backgroundColor = \"#336699\";"
                    " d.addDataToDocument(\"n\", \"integerArray\", [1, 2.5, -2.5, \"x\"]);"
                    " ks.trace(d.getDataFromDocument(\"n\").join());\n");
    ASSERT_TRUE(h.Open(folder / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.ActiveStage() ? h.ActiveStage()->GetSketchView() : nullptr;
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    ASSERT_TRUE(doc);
    // Size, rate and colour are kept from before the run, since the undo has to bring back these
    // values and not some defaults.
    const SRECT paper = doc->PaperBounds();
    const int32_t rate = doc->GetFrameRate();
    const SRGB colour = doc->GetBackgroundColor();
    view->SelectAll(false, false, true, nullptr, false);
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    ConsolePanel* output = ConsolePanel::GetInstance();
    ASSERT_TRUE(output);
    output->ClearOutput();
    ASSERT_TRUE(h.ChooseWithFiles({"Commands", "Run Command..."}, {road}));
    h.Settle();
    // Halves are rounded upwards: 2.5 becomes 3 and -2.5 becomes -2. The text "x" is no number and
    // becomes 0.
    EXPECT_EQ(output->GetOutput(), u"1,3,-2,0\n");
    // The bounds are held in twentieths of a pixel, so a width of 640 is 12800 units.
    EXPECT_EQ(doc->PaperBounds().xmax - doc->PaperBounds().xmin, 640 * 20);
    // The rate is a fixed-point number with 16 fraction bits: 30 frames a second is stored as 30 *
    // 65536 = 1966080.
    EXPECT_EQ(doc->GetFrameRate(), 30 << 16);
    EXPECT_EQ(JSUtility::SRGBToCString(doc->GetBackgroundColor()), CString(u"#336699"));
    ASSERT_TRUE(doc->GetPersistentData() && doc->GetPersistentData()->GetDataItem(CString(u"n")));
    // dynamic_cast gives null both for a panel that is not there and for one of another type, so
    // the one assert below covers both.
    auto* properties =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    ASSERT_TRUE(properties);
    // Chosen only while the panel is hidden, so that one already on screen is left as it is.
    if (!properties->IsPanelVisible()) {
        ASSERT_TRUE(h.Choose({"Window", "Properties"}));
    }
    h.Settle();
    if (QWidget* shown = ViewOf(properties))
        shown->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "commands-document-road.png").string()));

    EXPECT_EQ(h.UndoText().toStdString(), "Undo Run Command");
    ASSERT_TRUE(h.Choose({"Edit", "Undo Run Command"}));
    h.Settle();
    EXPECT_EQ(doc->PaperBounds().xmax - doc->PaperBounds().xmin, paper.xmax - paper.xmin);
    EXPECT_EQ(doc->GetFrameRate(), rate);
    EXPECT_EQ(JSUtility::SRGBToCString(doc->GetBackgroundColor()), JSUtility::SRGBToCString(colour));
    // Holds in both possible outcomes of the undo: the document has no persistent data at all, or
    // it has some but the item "n" is gone.
    EXPECT_FALSE(doc->GetPersistentData() && doc->GetPersistentData()->GetDataItem(CString(u"n")));
}

// A menu-command method on the Document of a document that is not in
// front runs the command there, through the application's command chain,
// and the document in front stays the target.
TEST_F(CommandsMenuWindowTest, AMenuCommandMethodActsOnItsOwnDocumentBehindTheOneInFront)
{
    const fs::path folder = kestotest::ScratchFolder("commands-menu-behind");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    ASSERT_TRUE(h.Open(folder / "Welcome" / "Welcome.xks"));
    // Taken while this document is still in front; NewDrawing below puts the second one there.
    CSketchView* first = h.ActiveStage() ? h.ActiveStage()->GetSketchView() : nullptr;
    ASSERT_TRUE(first);
    CSketchView* second = h.NewDrawing();
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    // Takes the view as an argument because both documents are counted, before and after the
    // script.
    auto objects = [](CSketchView* view) {
        int count = 0;
        CPicFrame* frame = view->ActiveLayer() ? view->ActiveLayer()->FindFrame(view->ActiveFrame()) : nullptr;
        for (CPicObj* c = frame ? frame->GetFirstChild() : nullptr; c; c = c->GetNext())
            ++count;
        return count;
    };
    const int firstBefore = objects(first);
    const int secondBefore = objects(second);
    JSInterp* host = JSInterp::GetInstance();
    ASSERT_TRUE(host);
    CString result;
    // The script runs directly in the scope of the first document, not through the menu, so
    // "document" means that one although the second is in front. The last expression becomes the
    // result, and 'grouped' arrives only if selectAll and group did not throw.
    JSInterp::ExecuteScript(host->GetDocumentScope(first->GetDocument()),
                            u"document.selectAll(); document.group(); 'grouped'",
                            CString(u"behind.jsks"), 1, CString(), &result);
    h.Settle();
    EXPECT_EQ(result, CString(u"grouped")) << "not asked of the empty drawing in front";
    // Grouping puts the selected objects under one new object, so the top-level count changes when
    // there were several.
    EXPECT_NE(objects(first), firstBefore) << "the first document's drawing is grouped";
    // Together with the check above, this shows that the command reached the first document and
    // left the one in front alone.
    EXPECT_EQ(objects(second), secondBefore);
    EXPECT_EQ(h.ActiveStage() ? h.ActiveStage()->GetSketchView() : nullptr, second) << "the second stays in front";
}

} // namespace
