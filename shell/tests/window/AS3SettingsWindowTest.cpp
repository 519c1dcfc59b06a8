// File > ActionScript Settings... in the whole main window, offscreen: the
// dialog on screen with its class field and three tabs; a document class, a
// source path and a configuration constant chosen in it are saved, come back
// with the document, and compile into the movie whose conditional code
// traces in the Test Movie window and which the program publishes.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/ItemTree.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/PictureControls.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::OutputLines;
using namespace nubraui::controls;

// Opens the ActionScript Settings dialog from the menu of an offscreen main window and checks it
// in two ways. The first test inspects the real Qt dialog from a timer while it is modal; the
// second removes the presenter and lets a scripted driver fill in the controls, found by view ID.
// Each works on its own copy of the example, whose class traces one line only if a configuration
// constant is true. The second test then follows the settings through the publish profile, a save
// and reopen, Test Movie and a publish by the program itself.
template <class T>
T* As3Find(UI_Dialog& window, const char* name)
{
    return dynamic_cast<T*>(FindViewByID(window, name));
}

// A null document gives null here as well, since the cast of a null pointer is null. Callers can
// therefore pass the result of Open straight in and check once.
CSketchDoc* As3SketchDoc(kestopro::BaseDocument* document)
{
    auto* ks = dynamic_cast<kestopro::KsDocument*>(document);
    return ks ? ks->GetSketchDoc() : nullptr;
}

// Types into the cell editor that is open at the moment, so a step that opens one has to come
// first. A failed check returns from this helper only, not from its caller.
void As3Commit(tarvel::controls::ItemTree& tree, const std::u16string& text)
{
    auto* editor = dynamic_cast<UI_TreeCellTextEdit*>(tree.GetCellEditor());
    ASSERT_NE(editor, nullptr);
    editor->UI_UserEditedText(text);
    editor->FinishInteractiveChange();
}

// The HelloAS3 example with its class in "src" and a trace that the
// constant decides. (The bare block form "CONFIG::DEBUG { ... }" compiles
// too, but that movie's class traces nothing in the player.)
fs::path As3DebugExample(const char* name)
{
    const fs::path folder = kestotest::ScratchFolder(name);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "HelloAS3", folder / "HelloAS3", fs::copy_options::recursive);
    // With the class gone from beside the document, it can be found only through the source path
    // "src".
    fs::remove(folder / "HelloAS3" / "Main.as");
    fs::create_directories(folder / "HelloAS3" / "src");
    // "main" is traced unconditionally and shows that the class ran; "debug" before it appears
    // only when the constant is true.
    std::ofstream(folder / "HelloAS3" / "src" / "Main.as")
        << "package {\n    import kesto.display.MovieClip;\n\n    public class Main extends MovieClip {\n"
           "        public function Main() {\n            if (CONFIG::DEBUG) {\n                trace(\"debug\");\n"
           "            }\n            trace(\"main\");\n        }\n    }\n}\n";
    return folder;
}

} // namespace

TEST(AS3SettingsWindow, TheDialogShowsTheClassFieldAndThreeTabsOverTheMainWindow)
{
    const fs::path folder = As3DebugExample("as3-settings-window-shot");
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "HelloAS3" / "HelloAS3.xks"));
    bool seen = false;
    // The menu choice below returns only once the dialog has closed, so the checks have to run
    // from the dialog's own event loop. The timer is therefore started before the choice. It has
    // no parent and deletes itself after it has met the dialog.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Until the dialog is up, each tick does nothing and the next comes 20 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the checks, so that events handled while the dialog is grabbed cannot
        // start them a second time.
        poll->stop();
        poll->deleteLater();
        seen = true;
        bool classField = false;
        // The field is recognised by its content: one visible line edit reading "Main" is enough.
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            classField |= edit->isVisible() && edit->text() == QStringLiteral("Main");
        EXPECT_TRUE(classField) << "the class field shows the document class";
        QTabBar* tabs = nullptr;
        for (QTabBar* bar : dialog->findChildren<QTabBar*>())
            if (bar->isVisible())
                tabs = bar;
        ASSERT_TRUE(tabs);
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Source path"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Library path"));
        EXPECT_EQ(tabs->tabText(2), QStringLiteral("Config constants"));
        const QImage grab = dialog->grab().toImage();
        EXPECT_FALSE(grab.isNull());
        EXPECT_GE(grab.width(), 400);
        // A picture is kept only when the variable names a file; unset or empty, the grab is just
        // checked.
        if (const char* shot = std::getenv("KESTO_AS3SETTINGS_SHOT"); shot && *shot)
            grab.save(QString::fromUtf8(shot));
        // Ends the modal loop, which lets the menu choice return.
        dialog->reject();
    });
    poll->start();
    ASSERT_TRUE(h.Choose({"File", "ActionScript Settings..."}));
    // Shows that the timer met the dialog; without this the test would pass with none of the
    // checks run.
    EXPECT_TRUE(seen);
}

TEST(AS3SettingsWindow, ClassSourcePathAndConstantAreSavedAndTheConditionalTraceRuns)
{
    const fs::path folder = As3DebugExample("as3-settings-window");
    const fs::path document = folder / "HelloAS3" / "HelloAS3.xks";
    OutputLines output;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchDoc* doc = As3SketchDoc(h.Open(document));
    ASSERT_TRUE(doc);
    int runs = 0;
    // With the presenter out of the way, the driver below answers the dialog. Both old values are
    // kept and put back as soon as the menu choice returns.
    UI_Dialog::Presenter* const presenter = UI_Dialog::SetPresenter(nullptr);
    const auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        // Counts each dialog that reaches the driver, so a warning shown after the settings would
        // make it 2.
        ++runs;
        auto* field = As3Find<UI_TextEdit>(window, "ID_As3Settings_DocclassSettings");
        auto* sources = As3Find<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
        auto* constants = As3Find<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE2");
        // A dialog lacking one of these controls is not the settings dialog. It is cancelled
        // first, so that the menu choice can return and the test can report it.
        if (!field || !sources || !constants) {
            window.RequestCancel();  // an unexpected alert
            ADD_FAILURE() << "not the settings dialog";
            return;
        }
        field->UI_UserEditedText(u"Main");
        // The first source path row is edited in place and no row is added, which is why the
        // profile string further down is exactly "src".
        ASSERT_TRUE(sources->GetTopLevelRow(0));
        sources->SelectAndRevealRow(sources->GetItemTreeNode(sources->GetTopLevelRow(0)));
        sources->EditItem(sources->GetTopLevelRow(0), 0, false);
        As3Commit(*sources, u"src");
        // The plus button adds a constant and opens its name for editing, so the commit follows
        // directly. The value in column 1 needs its own EditItem.
        As3Find<UI_PictureButton>(window, "UI_CC_PLUS")->Click();
        As3Commit(*constants, u"DEBUG");
        constants->EditItem(constants->GetTopLevelRow(0), 1, false);
        As3Commit(*constants, u"true");
        window.RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"File", "ActionScript Settings..."}));
    UI_Dialog::SetScriptedModalDriver(previous);
    UI_Dialog::SetPresenter(presenter);
    EXPECT_EQ(runs, 1) << "the class was found in src: no warning";
    EXPECT_EQ(doc->GetPublishProfileString(u"Vector", u"AS3 Package Paths", u"").ToUtf8(), "src");
    // Saved over the file it came from and then closed, so the document opened next gets its
    // settings from disk. The doc pointer is not used after this.
    ASSERT_TRUE(doc->OnSaveDocument(document.u16string().c_str()));
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));

    CSketchDoc* again = As3SketchDoc(h.Open(document));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetPublishProfileString(u"Vector", u"DocumentClass", u"").ToUtf8(), "Main");
    EXPECT_EQ(again->GetPublishProfileString(u"Vector", u"AS3 Package Paths", u"").ToUtf8(), "src");
    // The name typed was only DEBUG and the value only true; the stored form adds the CONFIG
    // namespace, the quotes and the closing semicolon.
    EXPECT_EQ(again->GetPublishProfileString(u"Vector", u"AS3 Config Const", u"").ToUtf8(), "CONFIG::DEBUG=\"true\";");

    // Control > Test Movie: the constant's code runs.
    ASSERT_TRUE(h.ActiveStage());
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    // Waits for "main" because the class traces it last: once it has arrived, "debug" must have
    // arrived too if the constant's code ran. Gives up after 30 rounds, and the counts below then
    // fail.
    for (int i = 0; i < 30 && output.Count("main") == 0; ++i)
        h.SettleUntil([&] { return output.Count("main") > 0; });
    std::string heard;
    for (const std::string& line : output.lines)
        heard += line + "\n";
    EXPECT_EQ(output.Count("debug"), 1u) << heard;
    EXPECT_EQ(output.Count("main"), 1u);
    h.Close();

    // The program's own publish compiles src/Main.as.
    const fs::path movie = folder / "cli.swf";
    // The paths are quoted for the shell, and both output streams go to cli.txt in the scratch
    // folder.
    const std::string command = std::string("'") + KESTO_PROGRAM + "' --publish '" + document.string() + "' '" +
                                movie.string() + "' > '" + (folder / "cli.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(movie));
    // The size check catches a file that was created but holds next to nothing.
    EXPECT_GT(fs::file_size(movie), 100u);
}
