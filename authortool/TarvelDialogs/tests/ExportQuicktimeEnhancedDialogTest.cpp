// The movie export's options dialog run through scripted modal runs: what it
// shows of the video exporter, what OK hands back, the stop times it reads
// or refuses, the destination checks with their focus, Browse, and Cancel.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Dialogs/tests/DialogTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "VideoCapture/EnhancedQuickTimeExport.h"
#include "TarvelDialogs/ExportQuicktimeEnhancedDialog.h"
#include "TarvelDialogs/tests/ExportDialogControls.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"

namespace moviedialogtest {

namespace fs = std::filesystem;
using namespace nubraui::controls;

using exportdialogtest::Control;
using exportdialogtest::HasFocus;

// A folder of its own, removed afterwards.
struct Scratch {
    // Holds the full path of the new folder. Path builds names inside it without creating
    // anything, so a test decides for itself which files exist.
    fs::path folder;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "movie-options-XXXXXX").string();
        // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to
        // be a string that can be written to, not a literal.
        folder = mkdtemp(pattern.data());
    }
    ~Scratch()
    {
        std::error_code ignored;
        // The form with an error code does not throw, and an exception leaving a destructor would
        // end the program.
        fs::remove_all(folder, ignored);
    }
    // The name goes through UTF-16, the form in which CString takes it here.
    CString Path(const char* name) const { return CString((folder / name).u16string()); }
};

// A 550 by 400 movie.
void Prepare(EnhancedQuickTimeExport& exporter, std::int32_t stopMode, std::uint32_t stopTime, const CString& path)
{
    // A reference into the exporter, so the assignments below change its own settings and not a
    // copy.
    CPlayerCapture::Settings& settings = exporter.GetSettings();
    settings.width = 550;
    settings.height = 400;
    settings.frameRate = 24;
    // Mode 0 stops at the last frame and mode 1 after a time. The time is in milliseconds and is
    // stored in either mode.
    settings.stopMode = stopMode;
    settings.stopValue = stopTime;
    exporter.outputPath = path;
}

// The program's message boxes while it lives: each is kept and answered.
struct Boxes : kestoprocore::alerts::AlertHandler {
    // The handler that was installed before is kept in the body, after the members have been
    // initialised; its default of null is therefore not what remains.
    explicit Boxes(int answer) : answer(answer) { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    // Puts the earlier handler back, so objects of this type have to go in the reverse order of
    // their making, as local variables do.
    ~Boxes() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override
    {
        seen.push_back(text);
        // The parameter hides the member of the same name, so the list needs the explicit this.
        this->flags.push_back(flags);
        // Every box gets the same answer until a test changes it, which can be done in the middle
        // of a run. The tests use 1 for a plain message, 6 for Yes and 7 for No.
        return answer;
    }
    int answer;
    std::vector<std::u16string> seen;
    std::vector<unsigned> flags;
    kestoprocore::alerts::AlertHandler* previous = nullptr;
};

constexpr const char16_t* kInvalidTime = u"Please enter a valid stop time in the time elapsed field.";

TEST(ExportQuicktimeEnhancedDialog, ShowsTheExporterAndOkHandsTheChoicesBack)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    Scratch scratch;
    EnhancedQuickTimeExport exporter;
    // 90000 milliseconds are 90 seconds, which the dialog shows as 1:30.
    Prepare(exporter, 1, 90000, scratch.Path("first.mov"));
    exporter.SetConvertVideoInSedrin(true);
    Boxes boxes(1);
    const CString chosen = scratch.Path("chosen.mov");
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* time = Control<UI_TextEdit>(window, "ID_ExportQuicktimeEnhanced_StopTimeText");
        auto* name = Control<UI_TextEdit>(window, "ID_ExportQuicktimeEnhanced_FileName");
        auto* last = Control<UI_RadioButton>(window, "ID_ExportQuicktimeEnhanced_StopLastFrame");
        auto* after = Control<UI_RadioButton>(window, "ID_ExportQuicktimeEnhanced_StopTime");
        ASSERT_TRUE(time && name && last && after);
        EXPECT_EQ(Control<UI_StaticText>(window, "ID_ExportQuicktimeEnhanced_Width")->GetText(), u"550");
        EXPECT_EQ(Control<UI_StaticText>(window, "ID_ExportQuicktimeEnhanced_Height")->GetText(), u"400");
        EXPECT_EQ(Control<UI_Checkbox>(window, "ID_ExportQuicktimeEnhanced_TransparentCheckbox")->GetValue(), 0);
        EXPECT_EQ(Control<UI_Checkbox>(window, "ID_ExportQuicktimeEnhanced_UseSedrin")->GetValue(), 1);
        EXPECT_EQ(after->GetValue(), 1);
        EXPECT_EQ(last->GetValue(), 0);
        EXPECT_EQ(time->GetText(), u"1:30");
        EXPECT_TRUE(time->IsEnabled());
        EXPECT_EQ(name->GetText(), scratch.Path("first.mov").Str());
        // Both boxes are switched away from their starting state, transparent from 0 to 1 and the
        // conversion from 1 to 0, so the values found after OK cannot be the old ones.
        Control<UI_Checkbox>(window, "ID_ExportQuicktimeEnhanced_TransparentCheckbox")->Toggle();
        Control<UI_Checkbox>(window, "ID_ExportQuicktimeEnhanced_UseSedrin")->Toggle();
        name->UI_UserEditedText(chosen.Str());
        // Stopping at the last frame: the time is kept, its field disabled.
        last->UI_UserChangedValue(1);
        EXPECT_EQ(last->GetValue(), 1);
        // Only the one radio button was told of a change; the other has to follow from the dialog
        // or the group.
        EXPECT_EQ(after->GetValue(), 0);
        EXPECT_FALSE(time->IsEnabled());
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoExportQuicktimeEnhancedDialog(24, &exporter), 1);
    EXPECT_EQ(run.runs, 1);
    // The chosen name does not exist yet and can be written, so there was nothing to ask or
    // report.
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(exporter.GetSettings().transparent, 1);
    EXPECT_EQ(exporter.GetSettings().stopMode, 0);
    // The mode changed to the last frame, but the 90000 stays in the settings beside it.
    EXPECT_EQ(exporter.GetSettings().stopValue, 90000u);
    EXPECT_FALSE(exporter.GetConvertVideoInSedrin());
    EXPECT_EQ(exporter.outputPath.Str(), chosen.Str());
    EXPECT_EQ(exporter.GetSettings().width, 550) << "the movie's size is not the dialog's to change";
    EXPECT_FALSE(fs::exists(fs::path(chosen.Str()))) << "the write check leaves no file behind";
}

TEST(ExportQuicktimeEnhancedDialog, StopTimesAreReadOrRefusedWithTheFocusOnTheirField)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    Scratch scratch;
    // 0 can serve as the mark for a refused text because a stop time of 0 is itself refused, so no
    // accepted case needs it.
    constexpr std::uint32_t refused = 0;
    // The parts are seconds, minutes and seconds, or hours, minutes and seconds, with an optional
    // fraction: 0:00:01.25 is 1.25 seconds, so 1250. Seconds alone may exceed 59, as in 90, but
    // not after a colon, as in 1:60.
    const std::pair<const char16_t*, std::uint32_t> cases[] = {
        {u"1:30", 90000},  {u"90", 90000},    {u"1.5", 1500},   {u"0:00:01.25", 1250}, {u"0", refused},
        {u"1:60", refused}, {u"1:2:3:4", refused}, {u"1:", refused}, {u"12a", refused},   {u"", refused},
        // More milliseconds than a capture counts (it would wrap to 704).
        {u"4294968", refused}};
    for (const auto& c : cases) {
        const char16_t* text = c.first;
        const std::uint32_t milliseconds = c.second;
        SCOPED_TRACE(CString(text).ToUtf8());
        // The exporter, the boxes and the run are new for each text, so no case sees the settings
        // or messages of the one before.
        EnhancedQuickTimeExport exporter;
        // The stop value of 7 is a marker: it matches no text in the list, so finding it
        // afterwards shows that a refused time was not written.
        Prepare(exporter, 0, 7, scratch.Path("movie.mov"));
        Boxes boxes(1);
        dialogtest::LayoutRuns run([&](UI_Dialog& window) {
            auto* time = Control<UI_TextEdit>(window, "ID_ExportQuicktimeEnhanced_StopTimeText");
            auto* after = Control<UI_RadioButton>(window, "ID_ExportQuicktimeEnhanced_StopTime");
            ASSERT_TRUE(time && after);
            // Stopping at the last frame: the stored time is not shown.
            EXPECT_EQ(time->GetText(), u"");
            EXPECT_FALSE(time->IsEnabled());
            // The field is disabled until this choice is made, so it comes before the typing.
            after->UI_UserChangedValue(1);
            EXPECT_TRUE(time->IsEnabled());
            time->UI_UserEditedText(text);
            window.RequestDefault();
            // A refused OK leaves the dialog open, so the script has to cancel it. After an
            // accepted time it has already been closed by the default button.
            if (milliseconds == refused) {
                EXPECT_TRUE(HasFocus(time));
                window.RequestCancel();
            }
        });
        EXPECT_EQ(tarvel::dialogs::DoExportQuicktimeEnhancedDialog(24, &exporter), milliseconds == refused ? 2 : 1);
        EXPECT_EQ(run.runs, 1);
        if (milliseconds == refused) {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0], kInvalidTime);
            EXPECT_EQ(exporter.GetSettings().stopMode, 0) << "a refused time changes nothing";
            EXPECT_EQ(exporter.GetSettings().stopValue, 7u);
        } else {
            EXPECT_TRUE(boxes.seen.empty());
            EXPECT_EQ(exporter.GetSettings().stopMode, 1);
            EXPECT_EQ(exporter.GetSettings().stopValue, milliseconds);
        }
    }
}

TEST(ExportQuicktimeEnhancedDialog, TypingATimeChoosesToStopAfterIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    Scratch scratch;
    EnhancedQuickTimeExport exporter;
    // The exporter starts with stopping at the last frame, so the other choice below can only come
    // from the typing.
    Prepare(exporter, 0, 0, scratch.Path("movie.mov"));
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* time = Control<UI_TextEdit>(window, "ID_ExportQuicktimeEnhanced_StopTimeText");
        ASSERT_TRUE(time);
        // The field takes the typing as the layout's own field does when
        // enabled; the choice follows the text.
        time->SetEnabled(true);
        time->UI_UserEditedText(u"2");
        EXPECT_EQ(Control<UI_RadioButton>(window, "ID_ExportQuicktimeEnhanced_StopTime")->GetValue(), 1);
        EXPECT_EQ(Control<UI_RadioButton>(window, "ID_ExportQuicktimeEnhanced_StopLastFrame")->GetValue(), 0);
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoExportQuicktimeEnhancedDialog(24, &exporter), 1);
    EXPECT_EQ(exporter.GetSettings().stopMode, 1);
    // A number alone is read as seconds: 2 becomes 2000 milliseconds.
    EXPECT_EQ(exporter.GetSettings().stopValue, 2000u);
}

TEST(ExportQuicktimeEnhancedDialog, TheDestinationIsReplacedOnlyOnYesAndMustBeWritable)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    Scratch scratch;
    const CString existing = scratch.Path("existing.mov");
    // The unnamed stream closes the file at the end of the statement, so the text is on disk
    // before the dialog looks at the path.
    std::ofstream(fs::path(existing.Str())) << "an older movie";
    // The folder in this path is not created, so a file cannot be opened for writing there.
    const CString unwritable = scratch.Path("no such folder/movie.mov");
    EnhancedQuickTimeExport exporter;
    Prepare(exporter, 0, 0, existing);
    // 7 is the answer No, so the first question about replacing is declined.
    Boxes boxes(7);
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* name = Control<UI_TextEdit>(window, "ID_ExportQuicktimeEnhanced_FileName");
        auto* time = Control<UI_TextEdit>(window, "ID_ExportQuicktimeEnhanced_StopTimeText");
        ASSERT_TRUE(name && time);
        // The focus is moved to another field first; finding it on the name afterwards then proves
        // that the dialog put it there.
        time->UI_GainKeyboardFocus(3);
        // No: the dialog stays, the focus on the name.
        window.RequestDefault();
        EXPECT_TRUE(HasFocus(name));
        // A folder that is not there cannot be written.
        time->UI_GainKeyboardFocus(3);
        name->UI_UserEditedText(unwritable.Str());
        window.RequestDefault();
        EXPECT_TRUE(HasFocus(name));
        // Yes replaces.
        name->UI_UserEditedText(existing.Str());
        // The handler reads its answer when a box is shown, so this change already applies to the
        // next OK.
        boxes.answer = 6;
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoExportQuicktimeEnhancedDialog(24, &exporter), 1);
    EXPECT_EQ(run.runs, 1);
    // The question, the failure to write, and the question again. The unwritable path brings no
    // question, as no file exists there.
    ASSERT_EQ(boxes.seen.size(), 3u);
    const std::u16string question = u"Path '" + existing.Str() + u"' already exists.\nDo you want to replace it?";
    EXPECT_EQ(boxes.seen[0], question);
    // 0x34 is 0x30, the warning icon, together with 0x04, Yes and No.
    EXPECT_EQ(boxes.flags[0], 0x34u) << "Yes and No with the warning icon";
    EXPECT_EQ(boxes.seen[1], u"Unable to write to filename '" + unwritable.Str() +
                                      u"'. Please choose a different filename or path.");
    EXPECT_EQ(boxes.seen[2], question);
    EXPECT_EQ(exporter.outputPath.Str(), existing.Str());
    std::ifstream kept(fs::path(existing.Str()));
    std::string content;
    // The file has a single line without an end, which getline reads up to the end of the file.
    std::getline(kept, content);
    EXPECT_EQ(content, "an older movie") << "the dialog only asks; the export replaces";
}

TEST(ExportQuicktimeEnhancedDialog, BrowseChoosesAMovieFileAndCancelKeepsTheExporter)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    Scratch scratch;
    EnhancedQuickTimeExport exporter;
    Prepare(exporter, 0, 0, scratch.Path("movie.mov"));
    std::vector<nubraui::dialogs::FileDialogRequest> asked;
    const CString browsed = scratch.Path("browsed.mov");
    bool choose = true;
    // The backend refers to asked, browsed and choose on this stack frame, so it must not stay
    // installed beyond the test. The call returns the one it replaces for that purpose.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            asked.push_back(request);
            nubraui::dialogs::FileDialogResult result;
            result.chosen = choose;
            if (choose)
                result.paths.push_back(browsed.Str());
            return result;
        });
    // Connects the dialog to the exporter class, so that EditOptions below opens it. The setting
    // belongs to the class, not to this exporter, and is taken out again further down.
    tarvel::dialogs::InstallExportQuicktimeEnhancedDialog();
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* name = Control<UI_TextEdit>(window, "ID_ExportQuicktimeEnhanced_FileName");
        auto* browse = Control<UI_TextButton>(window, "ID_ExportQuicktimeEnhanced_Browse");
        ASSERT_TRUE(name && browse);
        browse->Click();
        EXPECT_EQ(name->GetText(), browsed.Str());
        // The backend reads this flag at each request, so the second click gets the answer of a
        // cancelled chooser.
        choose = false;
        browse->Click();
        EXPECT_EQ(name->GetText(), browsed.Str()) << "a cancelled chooser keeps the name";
        // A change made just before Cancel, to show below that it does not reach the exporter.
        Control<UI_Checkbox>(window, "ID_ExportQuicktimeEnhanced_TransparentCheckbox")->Toggle();
        window.RequestCancel();
    });
    // The exporter asks through the installed dialog.
    EXPECT_FALSE(exporter.EditOptions());
    // Restored before the checks, because an ASSERT that fails returns at once and would otherwise
    // leave a backend that refers to variables that are gone.
    nubraui::dialogs::SetFileDialogBackend(previous);
    EnhancedQuickTimeExport::SetOptionsDialog(nullptr);
    EXPECT_EQ(run.runs, 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, u"Select Export Destination");
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].extension, u"mov");
    // The chooser is offered the file name alone, without its folder.
    EXPECT_EQ(asked[0].suggestedName, u"movie.mov");
    // The second suggestion follows the text now in the field, not the path still held by the
    // exporter.
    EXPECT_EQ(asked[1].suggestedName, u"browsed.mov");
    EXPECT_EQ(exporter.GetSettings().transparent, 0);
    EXPECT_EQ(exporter.outputPath.Str(), scratch.Path("movie.mov").Str());
}

} // namespace moviedialogtest
