// The script tools' dialogs in the whole main window, offscreen: the
// Actions panel's target path button opens Insert Target Path, whose pick
// goes in at the caret; Go to Line moves the caret; Help > Manage Vaylo
// SDKs... opens its dialog; Commands > Manage Saved Commands... renames a
// command through Save as Command and the Commands menu follows; a script
// dropped on the window asks whether to run it or open it.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <fstream>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/UI_TextEditorContainerToolbar.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "Dialogs/ItemTree.h"
#include "Publish/VayloSdkManager.h"
#include "nubraui/controls/PictureControls.h"
#include "TarvelPanels/ConsolePanel.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/DialogHandler.h"
#include "shell/AlertHandlers.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ShownDialogs.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestoauth::ActionscriptFrameTab;
using kestotest::AppWindowHarness;
using nubraui::controls::UI_Dialog;

// Saves a grab of the widget as name.png, for a person to look at. The result of save is not
// checked, so a picture that can't be written doesn't fail a test.
void Keep(QWidget& widget, const std::string& name)
{
    // Static, so the scratch folder is asked for once, at the first picture, and the tests of one
    // run share it.
    static const fs::path shots = kestotest::ScratchFolder("script-tool-dialogs-shots");
    widget.grab().toImage().save(QString::fromStdString((shots / (name + ".png")).string()));
}

// Creates the parent folders first, since ofstream doesn't make them. Binary mode keeps "\n" as
// one byte, and the temporary stream closes at the end of its statement, so the file is complete
// on return. An existing file is overwritten.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ScriptToolDialogsWindowTest : public ::testing::Test {
protected:
    // gtest builds the fixture anew for each test, so each gets its own window. As a member it
    // also outlives the test body's locals, such as the dialog watcher.
    AppWindowHarness h{"kesto_shell_actions_tests"};
};

TEST_F(ScriptToolDialogsWindowTest, TheTargetPathButtonInsertsThePickAtTheCaretAndGoToLineMovesIt)
{
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Access" / "Access.xks"));
    h.Key(Qt::Key_F9);
    ActionscriptFrameTab* panel = ActionscriptFrameTab::FindOpenPanel();
    ASSERT_TRUE(panel);
    kestoauth::UI_TextEditor_Kesto& editor = *panel->GetEditor();
    editor.SetText("// one\n// two\n");
    // With the caret at 0 the pick lands before "// one", making the line "this.menu// one". The
    // path is 9 characters long, hence the 9 in the checks on the text and the caret below.
    editor.SetCurrentPosition(0);
    h.Settle();

    kestotest::ShownDialogs dialogs;
    std::vector<std::string> rows;
    bool rootOpen = false;
    // Must be registered before the click, because this code is what answers the dialog. It only
    // collects into the captured locals; they are checked once the dialog is gone.
    dialogs.WhenShown([&](QDialog& shown) {
        auto* tree = dialogs.Control<tarvel::controls::ItemTree>("UI_TARGET_TREE");
        // ADD_FAILURE records the failure and carries on, so the wrong dialog can still be
        // cancelled. An ASSERT here would return at once and leave it open.
        if (!tree) {
            ADD_FAILURE() << "not Insert Target Path";
            return dialogs.current->RequestCancel();
        }
        // The qualified call picks UI_MultiColumnTree's own GetRow. The UTF-16 cell text is turned
        // into UTF-8 to compare with plain string literals.
        for (size_t i = 0; i < tree->CountRows(false); ++i)
            rows.push_back(CString(tree->GetCellString(tree->UI_MultiColumnTree::GetRow(i), 0).c_str()).ToUtf8());
        rootOpen = tree->IsRowOpen(tree->UI_MultiColumnTree::GetRow(0));
        Keep(shown, "insert-target-path");
        // Selected after the picture is taken, so the picture shows the tree as it opened.
        for (size_t i = 0; i < tree->CountRows(false); ++i)
            if (tree->GetCellString(tree->UI_MultiColumnTree::GetRow(i), 0) == u"menu")
                tree->SelectRow(tree->UI_MultiColumnTree::GetRow(i), true, true);
        dialogs.current->RequestDefault();
    });
    tarvel::UI_PictureButton_Kesto* target = panel->GetToolbar()->GetTargetButton().get();
    // Click() is called on the control itself, not through a mouse event, so what a user would
    // need, a visible and enabled button, is checked separately.
    ASSERT_TRUE(target && target->IsVisibleInTree());
    ASSERT_TRUE(target->IsEnabled());
    target->Click();
    h.Settle();
    // Stops here if the dialog never came up, since front() on an empty vector is undefined.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "root");
    EXPECT_TRUE(rootOpen);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "menu"), rows.end());
    EXPECT_EQ(editor.GetText().substr(0, 9), "this.menu");
    EXPECT_EQ(editor.GetCurrentPosition(), 9) << "the caret after the path";

    dialogs.WhenShown([&](QDialog& shown) {
        auto* number = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_INPUT_NUMBER");
        if (!number) {
            ADD_FAILURE() << "not Go to Line";
            return dialogs.current->RequestCancel();
        }
        number->UI_UserEditedText(u"2");
        Keep(shown, "go-to-line");
        dialogs.current->RequestDefault();
    });
    EXPECT_TRUE(panel->HandleEditGoToLine());
    h.Settle();
    EXPECT_EQ(editor.GetCurrentLineNumber(), 1) << "line 2";
}

TEST_F(ScriptToolDialogsWindowTest, ManageVaylosSdksOpensItsDialogFromTheHelpMenu)
{
    kestotest::ShownDialogs dialogs;
    std::vector<std::string> rows;
    bool shownWithButtons = false;
    dialogs.WhenShown([&](QDialog& shown) {
        auto* tree = dialogs.Control<tarvel::controls::ItemTree>("UI_ITEM_TREE");
        if (!tree) {
            ADD_FAILURE() << "not Manage Vaylo SDKs";
            return dialogs.current->RequestCancel();
        }
        shownWithButtons = dialogs.Control<nubraui::controls::UI_PictureButton>("UI_ADD") &&
                           dialogs.Control<nubraui::controls::UI_PictureButton>("UI_REMOVE");
        // Walks the rows until GetTopLevelRow gives null, with no count needed beforehand.
        for (unsigned i = 0; tree->GetTopLevelRow(i); ++i)
            rows.push_back(CString(tree->GetCellString(tree->GetTopLevelRow(i), 0).c_str()).ToUtf8());
        Keep(shown, "manage-vaylo-sdks");
        dialogs.current->RequestCancel();
    });
    QAction* item = h.MenuItem({"Help", "Manage Vaylo SDKs..."});
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    ASSERT_TRUE(h.Choose({"Help", "Manage Vaylo SDKs..."}));
    // Stays false if the dialog never opened. The row count below can't tell that alone: with no
    // SDKs known, an empty list would match too.
    EXPECT_TRUE(shownWithButtons);
    // One row per SDK the application knows (the shipped players name no
    // built-in one).
    EXPECT_EQ(static_cast<int>(rows.size()), tarvel::VayloSdkManager::GetInstance()->GetSdkCount());
}

TEST_F(ScriptToolDialogsWindowTest, TheDialogHandlersComponentSdkQuestionShowsTheWarning)
{
    kestotest::ShownDialogs dialogs;
    std::string caption;
    dialogs.WhenShown([&](QDialog& shown) {
        // Both controls are required, as a button named UI_OK alone would not tell this dialog
        // from another.
        auto* ok = dialogs.Control<nubraui::controls::UI_TextButton>("UI_OK");
        if (!ok || !dialogs.Control<nubraui::controls::UI_TextEdit>("UI_PLYXSDK_EDIT")) {
            ADD_FAILURE() << "not the component SDK warning";
            return dialogs.current->RequestCancel();
        }
        caption = CString(ok->GetText()).ToUtf8();
        Keep(shown, "plyx-sdk-warning");
        dialogs.current->RequestCancel();
    });
    // The interactive session's handler, as its start-up installs it.
    kestopro::KsKestoDialogHandler handler;
    // The handler is a local, so the previous one must be put back before this test returns, or
    // the program would keep a pointer to a destroyed object.
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(&handler);
    // Returns only when the dialog has been answered, so the code that cancels it is registered
    // above. Cancelling gives 2.
    const int answer = kestoprocore::ui::GetMasterKestoDialogHandler()->DoPlyxSDKWarningIlskDialog(
        CString(u"Text Layout Framework"), CString(u"library path"), CString(u"library path"),
        CString(u"/sdk/frameworks/libs"));
    kestoprocore::ui::InstallMasterKestoDialogHandler(previous);
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(caption, "Update library path");
}

TEST_F(ScriptToolDialogsWindowTest, ManageSavedCommandsRenamesThroughSaveAsCommandAndTheMenuFollows)
{
    // The file's name without .jsks is the command's name in the menu. It is written straight to
    // disk, so the menu is refreshed by hand; after the rename the test makes no such call, and
    // the menu must follow by itself.
    const fs::path commands =
        fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).Str()) / "Commands";
    WriteText(commands / "Say Hello.jsks", "ks.trace('hello')\n");
    h.app.RefreshCommandsMenu();
    h.Settle();
    ASSERT_TRUE(h.MenuItem({"Commands", "Say Hello"}));
    kestotest::ShownDialogs dialogs;
    std::string title;
    std::vector<std::string> after;
    dialogs.WhenShown([&](QDialog& shown) {
        auto* tree = dialogs.Control<tarvel::controls::ItemTree>("UI_ITEM_TREE");
        auto* rename = dialogs.Control<nubraui::controls::UI_TextButton>("UI_RENAME");
        if (!tree || !rename) {
            ADD_FAILURE() << "not Edit Commands";
            return dialogs.current->RequestCancel();
        }
        // Takes the first row for Say Hello. The check on the names afterwards expects exactly
        // one, so the folder must hold no other command.
        tree->SelectRow(tree->GetTopLevelRow(0), true, true);
        Keep(shown, "edit-commands");
        // Kept because dialogs.current stands for the inner dialog while that one is answered, and
        // this one still has to be closed at the end.
        UI_Dialog* edit = dialogs.current;
        // Registered from inside the outer dialog's code and before the rename click, which opens
        // the second dialog on top of the first.
        dialogs.WhenShown([&](QDialog& named) {
            auto* name = dialogs.Control<nubraui::controls::UI_TextEdit>("UI_CMDNAME");
            if (!name) {
                ADD_FAILURE() << "not Save as Command";
                return dialogs.current->RequestCancel();
            }
            title = CString(dialogs.current->UI_GetTitle()).ToUtf8();
            name->UI_UserEditedText(u"Greet");
            Keep(named, "save-as-command");
            dialogs.current->RequestDefault();
        });
        rename->Click();
        // Read after the inner dialog is answered but before this one closes, so it shows that the
        // open list takes up the new name.
        for (unsigned i = 0; tree->GetTopLevelRow(i); ++i)
            after.push_back(CString(tree->GetCellString(tree->GetTopLevelRow(i), 0).c_str()).ToUtf8());
        edit->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Commands", "Manage Saved Commands..."}));
    h.Settle();
    EXPECT_EQ(title, "Rename Command");
    EXPECT_EQ(after, std::vector<std::string>{"Greet"});
    EXPECT_TRUE(h.MenuItem({"Commands", "Greet"}));
    EXPECT_FALSE(h.MenuItem({"Commands", "Say Hello"}));
    // The file lies in the user configuration, not in a scratch folder, so it is removed to keep
    // it out of later runs.
    fs::remove(commands / "Greet.jsks");
}

TEST_F(ScriptToolDialogsWindowTest, AScriptDroppedOnTheWindowRunsOrOpensAsTheUserAnswers)
{
    const fs::path folder = kestotest::ScratchFolder("script-tool-drop");
    const fs::path script = folder / "dropped.jsks";
    WriteText(script, "ks.trace('ran')\n");
    ASSERT_TRUE(h.Choose({"Window", "Output"}));
    kestoauth::ConsolePanel* output = kestoauth::ConsolePanel::GetInstance();
    ASSERT_TRUE(output);
    // Emptied so that earlier output can't end the wait below or spoil the exact comparison with
    // "ran\n".
    output->ClearOutput();
    kestotest::ShownDialogs dialogs;
    std::u16string prompt;
    dialogs.WhenShown([&](QDialog& shown) {
        auto* text = dialogs.Control<nubraui::controls::UI_StaticText>("ID_PROMPT");
        auto* run = dialogs.Control<nubraui::controls::UI_RadioButton>("UI_RUN_AS_COMMAND_RADIO");
        if (!text || !run) {
            ADD_FAILURE() << "not the run-or-open question";
            return dialogs.current->RequestCancel();
        }
        prompt = text->GetText();
        Keep(shown, "run-or-open");
        run->UI_UserChangedValue(1);
        dialogs.current->RequestDefault();
    });
    // The drop event only points to this data and doesn't own it, so it is declared first and
    // outlives the event.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(script.string()))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Held as a QObject because event() is public there but protected in QWidget. The call is
    // virtual, so the window's own handling still runs.
    QObject* window = h.Window();
    window->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    // Waits for the script's output, not just for the event to return, before the text is
    // compared.
    h.SettleUntil([&] { return !output->GetOutput().empty(); });
    EXPECT_EQ(prompt, u"Would you like to open dropped.jsks in a text editor or run it as a command?");
    EXPECT_EQ(output->GetOutput(), u"ran\n");
    // Having no active document passes as well; only a text document in front would mean that the
    // script was opened.
    EXPECT_FALSE(h.app.GetActiveDocument() && h.app.GetActiveDocument()->IsTextDocument()) << "not opened";
}

} // namespace
