// The Save dialogs that write a file of their own in the whole main window,
// offscreen: a script's Save As, Export Profile of Publish Settings, Export
// of the Motion Presets panel and Export SWF of a Library symbol. The
// dialog answers a name without its extension, which it then adds, so it
// never asked about the file it gives; a file of that full name exists.
// Each command asks before replacing it: No keeps the file as it was, Yes
// writes it.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Library/panel/LibraryPanelController.h"
#include "MotionPresets/MotionPresetsPanel.h"
#include "TarvelDialogs/PublishSettingsModel.h"
#include "TarvelDialogs/tests/PublishDialogDriving.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/window/ContextMenuAnswer.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using namespace nubraui::controls;

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string, which the
// Yes round would still catch, since it wants more than three bytes.
std::string SavedFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One command under test. The test calls `open` once per case but `run` twice, for the No and then
// the Yes answer, so `run` has to leave the window in a state where it can run again.
struct SaveCase {
    const char* name;
    // The file the command would write, its extension the one its dialog adds.
    const char* file;
    // Opens what the command works on; false when that failed.
    std::function<bool(AppWindowHarness&, const fs::path& folder)> open;
    // Runs the command in the window; false when it could not be chosen.
    std::function<bool(AppWindowHarness&)> run;
};

// Choosing the menu command opens the settings dialog, so the driver that answers it is installed
// beforehand. The driver picks Export in the profile popup and then cancels. A missing popup still
// returns true here; the test notices it because no file dialog was counted.
bool PublishSettingsExport(AppWindowHarness& h)
{
    UI_Dialog::Presenter* const presenter = UI_Dialog::SetPresenter(nullptr);
    const auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        auto* profiles = publishtest::Find<UI_Popup>(window, "UI_PICTURE_POPUP");
        if (profiles)
            profiles->UI_UserChose(tarvel::model::PublishSettingsModel::kExport);
        // Cancels whether or not the popup was found, so the dialog gets its request to close
        // either way.
        window.RequestCancel();
    });
    const bool chosen = h.Choose({"File", "Publish Settings..."});
    // Both hooks go back before the return, so the second run and the cases after it start from
    // the presenter and driver that were there before.
    UI_Dialog::SetScriptedModalDriver(previous);
    UI_Dialog::SetPresenter(presenter);
    return chosen;
}

bool MotionPresetExport(AppWindowHarness& h)
{
    // The menu is used only when the panel has no instance yet; the second run finds the panel the
    // first one opened.
    if (!tarvel::MotionPresetsPanel::GetInstance() && !h.Choose({"Window", "Motion Presets"}))
        return false;
    tarvel::MotionPresetsPanel* panel = tarvel::MotionPresetsPanel::GetInstance();
    if (!panel)
        return false;
    auto* tree = panel->GetMainTree();
    auto* row = tree ? tree->FindRowByPath(CString(u"Default Presets/Moves/Bounce")) : nullptr;
    if (!row)
        return false;
    // Clearing the selection first leaves Bounce as the row to export, whatever an earlier run
    // left selected.
    tree->DeselectAllRows(true);
    tree->SelectRow(row, true, false);
    panel->GetController()->HandleMenuCommands(tarvel::MotionPresetsPanelController::kExport);
    h.Settle();
    return true;
}

bool LibraryExportSWF(AppWindowHarness& h)
{
    CSketchView* view = h.app.GetActiveSketchView();
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    tarvel::LibraryPanel* library = AppWindowHarness::Library();
    CLibraryItem* car = doc ? LibraryOf(*doc).LibraryGetHandle(CString(u"Car"), 15, nullptr) : nullptr;
    nubraui::ui::PointF on;
    // The checks run left to right, so the row is revealed only once the panel and the symbol are
    // known to exist. Revealing fills `on`, the point both mouse events below use.
    if (!library || !car || !h.RevealLibraryRow(car, &on))
        return false;
    // The answer has to be in place before the press, because the menu comes up while the mouse
    // events are handled.
    kestotest::ContextMenuAnswer answer(static_cast<std::int32_t>(tarvel::LibraryPanelController::kExportSWF));
    using nubraui::ui::MouseEvent;
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kPress, 2, 1, on, 0));
    library->UI_DoMouseEvent(library, MouseEvent(MouseEvent::kRelease, 2, 1, on, 0));
    h.Settle();
    return true;
}

// Works on a copy, so the example itself stays untouched. The document bears its folder's name:
// "Shapes" opens folder/Shapes/Shapes.xks. The copy has no overwrite option, so a file already
// there makes it throw.
bool OpenExampleCopy(AppWindowHarness& h, const fs::path& folder, const char* example)
{
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / example, folder / example, fs::copy_options::recursive);
    return h.Open(folder / example / (std::string(example) + ".xks")) != nullptr;
}

TEST(SaveDialogsWindow, EachSaveDialogAsksBeforeReplacingAFileOfTheNameItCompleted)
{
    const SaveCase cases[] = {
        {"script Save As", "Other.jsks",
         [](AppWindowHarness& h, const fs::path& folder) {
             return h.Open(kestotest::MakeFile(folder / "Script.jsks", "ks.trace('new');\n")) != nullptr;
         },
         [](AppWindowHarness& h) { return h.Choose({"File", "Save As..."}); }},
        {"Export Profile", "Profile.xml",
         [](AppWindowHarness& h, const fs::path& folder) { return OpenExampleCopy(h, folder, "Shapes"); },
         PublishSettingsExport},
        {"motion preset Export", "Preset.xml",
         [](AppWindowHarness& h, const fs::path&) { return h.NewDrawing() != nullptr; }, MotionPresetExport},
        {"symbol Export SWF", "Car.swf",
         [](AppWindowHarness& h, const fs::path& folder) { return OpenExampleCopy(h, folder, "Media"); },
         LibraryExportSWF},
    };
    // One window serves all four cases, which is why each case ends by closing its documents.
    AppWindowHarness h("kesto_shell_window_tests");
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = kestotest::ScratchFolder(std::string("save-dialogs-") + c.file);
        ASSERT_TRUE(c.open(h, folder));
        // Made after `open`, so it already stands there when the command runs. Its text "old" is
        // what the No round expects to find again.
        const fs::path existing = kestotest::MakeFile(folder / c.file, "old");
        // The name without its extension: for the first case the dialog answers "Other" while
        // "Other.jsks" exists.
        fs::path typed = existing;
        typed.replace_extension();
        int dialogs = 0;
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest&) {
                // Counts dialogs of every kind, but only a Save As one is answered as chosen. A
                // command that opened another kind would get a cancelled answer and write nothing.
                ++dialogs;
                nubraui::dialogs::FileDialogResult result;
                result.chosen = kind == nubraui::dialogs::FileDialogKind::kSaveAs;
                result.paths = {kestotest::U16(typed)};
                return result;
            });
        // No must come first: it needs the old text still in the file, and Yes overwrites it.
        for (const int answer : {alertstyle::kAnswerNo, alertstyle::kAnswerYes}) {
            SCOPED_TRACE(answer == alertstyle::kAnswerYes ? "Yes" : "No");
            // A new handler for each round, so its list of texts starts empty and the count of one
            // below belongs to this answer alone.
            kestotest::ScriptedAlertHandler alerts;
            alerts.answers = {answer};
            dialogs = 0;
            ASSERT_TRUE(c.run(h));
            EXPECT_EQ(dialogs, 1);
            EXPECT_EQ(alerts.texts.size(), 1u) << "asked once";
            // The count above is only an EXPECT, so the test goes on after a failure, and the
            // first text may be read only if there is one.
            if (!alerts.texts.empty())
                EXPECT_EQ(alerts.texts[0],
                          u"'" + kestotest::U16(existing) + u"' already exists.\nDo you want to replace it?");
            if (answer == alertstyle::kAnswerNo) {
                EXPECT_TRUE(SavedFileText(existing) == "old") << "kept";
            } else {
                const std::string written = SavedFileText(existing);
                EXPECT_TRUE(written != "old") << "replaced";
                // Longer than the three bytes of "old", so a file left empty or gone, which reads
                // as "", does not pass for a replaced one.
                EXPECT_GT(written.size(), 3u);
            }
        }
        // The backend holds references to this case's `typed` and `dialogs`, so it must be taken
        // out before they go out of scope.
        nubraui::dialogs::SetFileDialogBackend(previous);
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
}

} // namespace
