// The script tools' dialogs through their layouts: Go to Line's range,
// the run-or-open question and its two preferences, Edit Commands' buttons
// and Save as Command's name, and Insert Target Path over a document (the
// rows, the path of a pick, a refused absolute path, a typed path).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Dialogs/SavedCommands.h"
#include "Dialogs/TargetModel.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "Dialogs/EditCommandsDialog.h"
#include "Dialogs/ScriptFileDialogs.h"
#include "Dialogs/TellTargetIlskDialog.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace nubraui::controls;
using kestoprocore::KSPreferences;

// Looks a control up by its layout name and casts it to the type the test expects. A missing name
// and a control of another type both end as null. EXPECT_NE records the failure with the name but
// does not return, so scripts that work with several controls assert on the pointers before they
// use them.
template <class T>
T* ToolControl(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

TEST(GotoLineDialog, OnlyALineOfTheScriptIsAcceptedAndCancelAnswersMinusOne)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    // The rows cover both ends of the range and what lies just outside it: with one line, 1 passes
    // while 0 and 2 are refused. "7.9" is accepted as 7, so a fraction is dropped rather than
    // refused or rounded up. The last row types a valid 3 and cancels, which must still answer -1.
    const struct {
        int lineCount;
        const char16_t* typed;
        bool cancel;
        int answer;  // -1: the range message, then Cancel
    } cases[] = {
        {1, u"1", false, 1},  {1, u"0", false, -1}, {1, u"2", false, -1}, {10, u"10", false, 10},
        {10, u"7.9", false, 7}, {10, u"x", false, -1}, {10, u"3", true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        // Made anew for each row, so boxes.seen holds the messages of this row alone and its size
        // can be compared with 0 or 1 below.
        alerttest::BoxDriver boxes;
        bool stayed = false;
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            auto* field = ToolControl<UI_TextEdit>(window, "UI_INPUT_NUMBER");
            // ASSERT_TRUE returns from the lambda, not from the test, so the expectations after
            // the dialog call still run when the field is missing.
            ASSERT_TRUE(field);
            EXPECT_EQ(field->GetText(), u"1");
            field->UI_UserEditedText(c.typed);
            if (c.cancel) {
                window.RequestCancel();
                return;
            }
            window.RequestDefault();
            // A refused number keeps the window open. That has to be read before the cancel that
            // follows, because afterwards a refusal and an accepted OK would both show a closed
            // window. The cancel then ends the dialog that OK left running.
            stayed = !window.IsClosed();
            if (stayed)
                window.RequestCancel();
        });
        EXPECT_EQ(tarvel::dialogs::DoGotoLineIlskDialog(c.lineCount), c.answer);
        EXPECT_EQ(runs.runs, 1);
        // The answer -1 has two causes, and the cancel flag tells them apart. {10, "x", false, -1}
        // gives refused = true, so the window stayed and one box was seen. {10, "3", true, -1}
        // gives false, so no box may have appeared.
        const bool refused = !c.cancel && c.answer < 0;
        EXPECT_EQ(stayed, refused);
        ASSERT_EQ(boxes.seen.size(), refused ? 1u : 0u);
        if (refused)
            EXPECT_EQ(CString(boxes.seen[0].text).ToUtf8(),
                      "Please enter a number between 1 and " + std::to_string(c.lineCount) + ".");
    }
}

// The two preferences of the question, put back to their defaults
// afterwards.
struct ScriptOpenPreferences {
    ScriptOpenPreferences(bool run, bool dontPrompt) { Write(run, dontPrompt); }
    // Writes fixed values, not those found at construction. They must stay the same pair that
    // Run() and DontPrompt() give as fallbacks, or a test that follows would start from something
    // other than the unset state.
    ~ScriptOpenPreferences() { Write(true, false); }
    static void Write(bool run, bool dontPrompt)
    {
        KSPreferences::WriteProfileBool(u"Settings", u"RunJSKSAsCommand", run);
        KSPreferences::WriteProfileBool(u"Settings", u"DontPromptForJSKSOpen", dontPrompt);
    }
    static bool Run() { return KSPreferences::GetProfileBool(u"Settings", u"RunJSKSAsCommand", true); }
    static bool DontPrompt() { return KSPreferences::GetProfileBool(u"Settings", u"DontPromptForJSKSOpen", false); }
};

TEST(RunOrOpenDialog, TheStoredChoiceDecidesUnaskedAndOnlyAConfirmedAnswerIsStored)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    const revozodod::filesupport::File file(u"/somewhere/Tidy Up.jsks");
    // A row reads: stored values, user action, then expected results. In "OK with the box", run is
    // stored, the user picks open and ticks the box, and OK must store false and true. "cancel
    // keeps both" makes the same two changes, yet true and false must still be stored.
    const struct {
        const char* name;
        bool storedRun, storedDontPrompt;
        // What the user does: -1 not asked; 0 cancel; 1 OK.
        int answer;
        bool clickOpen, tickDontShow;
        bool run, cancelled, nowRun, nowDontPrompt;
    } cases[] = {
        {"not asked, run", true, true, -1, false, false, true, false, true, true},
        {"not asked, open", false, true, -1, false, false, false, false, false, true},
        {"cancel keeps both", true, false, 0, true, true, true, true, true, false},
        {"OK with the box", true, false, 1, true, true, false, false, false, true},
        {"OK, asked again", false, false, 1, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptOpenPreferences stored(c.storedRun, c.storedDontPrompt);
        std::u16string prompt;
        bool runSelected = false, openSelected = false;
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            auto* text = ToolControl<UI_StaticText>(window, "ID_PROMPT");
            auto* run = ToolControl<UI_RadioButton>(window, "UI_RUN_AS_COMMAND_RADIO");
            auto* open = ToolControl<UI_RadioButton>(window, "UI_OPEN_TO_EDIT_RADIO");
            auto* again = ToolControl<UI_Checkbox>(window, "UI_DONTSHOWAGAIN_CHECK");
            ASSERT_TRUE(text && run && open && again);
            // The texts and values are copied out while the window exists and before any click,
            // since the checks on the opening state come after the dialog has returned and
            // clicking open would already have changed both radio values.
            prompt = text->GetText();
            runSelected = run->GetValue() == 1;
            openSelected = open->GetValue() == 1;
            EXPECT_EQ(again->GetValue(), 0);
            if (c.clickOpen) {
                // Goes through the user-change entry so that the group reacts as it does to a
                // click: choosing open must also clear run, which the next expectation confirms.
                open->UI_UserChangedValue(1);
                EXPECT_EQ(run->GetValue(), 0);
            }
            // Toggle flips the value, so it means "ticked" just because the box was found at 0
            // above.
            if (c.tickDontShow)
                again->Toggle();
            if (c.answer == 1)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // Both results start as the opposite of what is expected, so a call that forgot to write
        // one would fail. For "not asked, run" they start as run = false and cancelled = true and
        // must come back as true and false.
        bool run = !c.run, cancelled = !c.cancelled;
        tarvel::dialogs::AskUserShouldRunJSKS(file, run, cancelled);
        EXPECT_EQ(runs.runs, c.answer < 0 ? 0 : 1);
        if (c.answer >= 0) {
            EXPECT_EQ(prompt, u"Would you like to open Tidy Up.jsks in a text editor or run it as a command?");
            EXPECT_EQ(runSelected, c.storedRun);
            EXPECT_EQ(openSelected, !c.storedRun);
        }
        EXPECT_EQ(cancelled, c.cancelled);
        // After a cancel the value of run is not compared, so the entry for it in the cancel row
        // states no requirement.
        if (!c.cancelled)
            EXPECT_EQ(run, c.run);
        // Read while the stored object is still alive. Its destructor writes the defaults at the
        // end of each pass, after which these reads would no longer show what the dialog stored.
        EXPECT_EQ(ScriptOpenPreferences::Run(), c.nowRun);
        EXPECT_EQ(ScriptOpenPreferences::DontPrompt(), c.nowDontPrompt);
    }
}

// A Commands folder of the user's, and the menu of the files in it.
class CommandsFolder {
public:
    // Redirects the commands folder to a temporary root for the object's lifetime. The process id
    // in the name keeps test processes running at the same time apart, and the removal below
    // clears what an earlier process with the same id may have left.
    CommandsFolder()
        : m_root(std::filesystem::temp_directory_path() / ("kesto-edit-commands-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_root);
        const char* before = std::getenv("KESTO_HOME_ROOT");
        // The optional keeps "not set" apart from "set to an empty text", so the destructor can
        // choose between setenv and unsetenv. The text is copied because the pointer from getenv
        // may no longer be valid once setenv has changed the variable.
        m_saved = before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("KESTO_HOME_ROOT", m_root.c_str(), 1);
        CString probe;
        tarvel::model::HistorySaveAsCmdDlgModel name;
        name.m_name = u"probe";
        // Called after KESTO_HOME_ROOT points at m_root. The call fills m_path from the name, and
        // just its parent is kept, so the test takes the folder from the code under test instead
        // of repeating the rule for it.
        tarvel::sketch_controller::ValidateHistorySaveAsCommandChanges(&name);
        folder = std::filesystem::path(name.m_path.ToUtf8()).parent_path();
        // The folder must exist before the menu is asked or a command is added: directory_iterator
        // throws on a missing directory, and the stream in Add would fail without a word.
        std::filesystem::create_directories(folder);
        // The second function reads the directory on each call, so files added or renamed later
        // show up without another registration. Ids count from 100 in directory order, which is
        // unspecified: Alpha and beta may get 100 and 101 either way round. The lambda captures
        // this, so the object must stay where it is while the menu is installed. What the setter
        // returns is kept for the destructor.
        m_menu = tarvel::sketch_controller::SetSavedCommandsMenu({[] {}, [this] {
                                                                      std::map<unsigned, CString> commands;
                                                                      unsigned id = 100;
                                                                      for (const auto& entry :
                                                                           std::filesystem::directory_iterator(folder))
                                                                          if (entry.path().extension() == ".jsks")
                                                                              commands[id++] =
                                                                                  CString::FromUtf8(entry.path().string());
                                                                      return commands;
                                                                  }});
    }
    // The saved menu goes back first, because the installed one refers to this object and lists a
    // folder that is about to vanish. The directory tree is deleted last.
    ~CommandsFolder()
    {
        tarvel::sketch_controller::SetSavedCommandsMenu(m_menu);
        if (m_saved)
            ::setenv("KESTO_HOME_ROOT", m_saved->c_str(), 1);
        else
            ::unsetenv("KESTO_HOME_ROOT");
        std::filesystem::remove_all(m_root);
    }
    // Takes the name without its extension. The temporary stream closes at the end of the
    // statement, so the file is complete before the next listing.
    void Add(const std::string& name) { std::ofstream(folder / (name + ".jsks")) << "// " << name << "\n"; }

    std::filesystem::path folder;

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_saved;
    tarvel::sketch_controller::SavedCommandsMenu m_menu;
};

TEST(EditCommandsDialog, TheButtonsFollowTheSelectionAndARenameClearsIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    CommandsFolder commands;
    {
        // No commands: nothing to rename or delete.
        bool renameOn = true, deleteOn = true;
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            renameOn = ToolControl<UI_TextButton>(window, "UI_RENAME")->IsEnabled();
            deleteOn = ToolControl<UI_TextButton>(window, "UI_DELETE")->IsEnabled();
            window.RequestCancel();
        });
        tarvel::dialogs::DoEditCommandsDialog();
        EXPECT_EQ(runs.runs, 1);
        EXPECT_FALSE(renameOn);
        EXPECT_FALSE(deleteOn);
    }
    commands.Add("Alpha");
    commands.Add("beta");
    std::vector<std::string> log;
    int run = 0;
    // This one script serves two nested dialogs. The first entry is Edit Commands; its rename
    // click opens the name dialog, which enters the script again before the first entry has
    // returned. The shared counter tells them apart: 1 is the list, 2 is the name.
    dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
        ++run;
        if (run == 2) {
            // Save as Command, titled for a rename, the name proposed and OK
            // off until the field is edited.
            auto* name = ToolControl<UI_TextEdit>(window, "UI_CMDNAME");
            auto* ok = ToolControl<UI_TextButton>(window, "UI_OK");
            ASSERT_TRUE(name && ok);
            log.push_back(CString(window.UI_GetTitle()).ToUtf8() + ": " + CString(name->GetText()).ToUtf8() +
                          (ok->IsEnabled() ? " ok" : " off"));
            // The blanks around the name test trimming on the rename path as well: the row must
            // read Gamma and the file must be Gamma.jsks.
            name->UI_UserEditedText(u"  Gamma ");
            window.RequestDefault();
            return;
        }
        auto* tree = ToolControl<tarvel::controls::ItemTree>(window, "UI_ITEM_TREE");
        auto* rename = ToolControl<UI_TextButton>(window, "UI_RENAME");
        auto* remove = ToolControl<UI_TextButton>(window, "UI_DELETE");
        ASSERT_TRUE(tree && rename && remove);
        // Logs the rows and the enabled buttons as one text, such as "selected: Alpha beta rename
        // delete". The loop ends at the first index without a row. Each row name is followed by a
        // blank, which is why the expected "open: Alpha beta " ends in one.
        auto state = [&](const char* when) {
            std::string rows;
            for (unsigned i = 0; tree->GetTopLevelRow(i); ++i)
                rows += CString(tree->GetCellString(tree->GetTopLevelRow(i), 0).c_str()).ToUtf8() + " ";
            log.push_back(std::string(when) + ": " + rows + (rename->IsEnabled() ? "rename " : "") +
                          (remove->IsEnabled() ? "delete" : ""));
        };
        state("open");
        tree->SelectRow(tree->GetTopLevelRow(1), true, true);
        state("selected");
        // A double click only selects: no rename.
        tree->NotifyOfRowDoubleClicked(tree->GetTopLevelRow(1), {}, 0, 2);
        EXPECT_EQ(run, 1) << "no rename from a double click";
        // Returns after the nested name dialog has closed, so the state logged next shows the
        // finished rename: the new label in place of beta, and both buttons off because the
        // selection is gone.
        rename->Click();
        state("renamed");
        window.RequestCancel();
    });
    tarvel::dialogs::DoEditCommandsDialog();
    EXPECT_EQ(log, (std::vector<std::string>{"open: Alpha beta ", "selected: Alpha beta rename delete",
                                             "Rename Command: beta off", "renamed: Alpha Gamma "}));
    EXPECT_TRUE(std::filesystem::exists(commands.folder / "Gamma.jsks"));
    EXPECT_FALSE(std::filesystem::exists(commands.folder / "beta.jsks"));
}

TEST(SaveAsCommandDialog, OKFollowsTheFieldCancelAnswersNothingAndTheNameIsTrimmed)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    CommandsFolder commands;
    const struct {
        const char16_t* typed;
        bool ok;
        const char* name;
        const char* file;  // the path's file name
    } cases[] = {
        {u"  tidy  ", true, "tidy", "tidy.jsks"},
        {u"kept", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        // Collects the OK button's state three times: on opening, after the field is emptied and
        // after "x" is typed. The expected off, off, on shows that an edit alone is not enough;
        // the field must also hold text.
        std::vector<std::string> okStates;
        std::string title;
        dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
            title = CString(window.UI_GetTitle()).ToUtf8();
            auto* name = ToolControl<UI_TextEdit>(window, "UI_CMDNAME");
            auto* ok = ToolControl<UI_TextButton>(window, "UI_OK");
            ASSERT_TRUE(name && ok);
            okStates.push_back(ok->IsEnabled() ? "on" : "off");
            name->UI_UserEditedText(u"");
            okStates.push_back(ok->IsEnabled() ? "on" : "off");
            name->UI_UserEditedText(u"x");
            okStates.push_back(ok->IsEnabled() ? "on" : "off");
            name->UI_UserEditedText(c.typed);
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // Both arguments start with text, so the cancel row proves that the dialog clears them:
        // left untouched, they would still read "proposed" and "/some/path.jsks" where empty texts
        // are expected.
        CString name(u"proposed"), path(u"/some/path.jsks");
        tarvel::dialogs::DoHistorySaveAsCmdDlg("$$$/HistorySaveAsCmd/Title=Save As Command", name, path);
        EXPECT_EQ(title, "Save As Command");
        EXPECT_EQ(okStates, (std::vector<std::string>{"off", "off", "on"}));
        EXPECT_EQ(name.ToUtf8(), c.name);
        // An empty path has an empty file name, so the cancel row passes through the same
        // comparison. The folder is compared after OK alone, since a cancelled path has no parent.
        EXPECT_EQ(std::filesystem::path(path.ToUtf8()).filename().string(), c.file);
        if (c.ok)
            EXPECT_EQ(std::filesystem::path(path.ToUtf8()).parent_path(), commands.folder);
    }
}

// ----- Insert Target Path

class TellTargetDialogTest : public ::testing::Test {
protected:
    // Places an instance of the page's symbol in the given frame, or in the document's key frame
    // when none is given. An empty name skips SetInstanceName, which yields the unnamed instances
    // whose rows and path placeholders the tests look at.
    CPicSymbol* Put(CDocumentPage* page, int behavior, const char16_t* name, CPicFrame* frame = nullptr)
    {
        auto* instance = new CPicSymbol(false);
        (frame ? frame : doc.key)->AddChild(instance, CPicObj::kLast);
        instance->Attach(page);
        instance->SetBehavior(behavior);
        if (*name)
            instance->SetInstanceName(CString(name));
        return instance;
    }
    // Steps from the content to its first layer and on to that layer's first frame. Nothing is
    // checked on the way, so the page must already have a layer with a keyframe.
    static CPicFrame* FirstKey(CDocumentPage* page)
    {
        return static_cast<CPicFrame*>(page->GetContent()->GetFirstChild()->GetFirstChild());
    }
    // A second layer of the symbol's timeline, with one keyframe.
    static CPicFrame* NewLayer(CDocumentPage* page)
    {
        auto* layer = new CPicLayer;
        page->GetContent()->AddChild(layer, CPicObj::kLast);
        CPicFrame* frame = layer->Create();
        frame->SetDuration(5);
        return frame;
    }
    std::vector<std::string> Rows(tarvel::model::TellTargetIlskDialogModel& model)
    {
        std::vector<std::string> rows;
        for (tarvel::model::TargetItem* item : model.GetItems())
            rows.push_back(CString(item->GetLabel(0)).ToUtf8());
        return rows;
    }

    // Declared before the document, so the application is set up first and, as members are
    // destroyed in reverse order, outlives it.
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    symboltest::SymbolDocument doc;
};

TEST_F(TellTargetDialogTest, TheDocumentsTargetsOneRecordPerNameInATimelineUpToFrame16000)
{
    doc.Begin();
    CDocumentPage* clip = doc.AddSymbol(1, {5});
    CDocumentPage* star = doc.AddSymbol(2, {5});
    star->SetLabel(u"Star");
    // The first keyframe lasts 16001 frames, which are frames 0 to 16000, so the second begins at
    // 16001, the first position past the limit. "before" sits on the first and is listed; "after"
    // sits on the second and is not.
    CDocumentPage* late = doc.AddSymbol(3, {16001, 5});
    CDocumentPage* leaf = doc.AddSymbol(4, {5});
    Put(clip, 2, u"a");
    Put(clip, 2, u"b");
    // One name on two layers of a's timeline: one record.
    Put(leaf, 2, u"twice", FirstKey(clip));
    Put(leaf, 2, u"twice", NewLayer(clip));
    // Unnamed instances of Star in one timeline: one record.
    Put(star, 2, u"");
    Put(star, 2, u"");
    // A keyframe from frame 16001 on holds nothing that is listed.
    Put(late, 2, u"late");
    Put(leaf, 2, u"after", static_cast<CPicFrame*>(FirstKey(late)->GetNext()));
    Put(leaf, 2, u"before", FirstKey(late));
    doc.End();

    CString path;
    tarvel::model::TellTargetIlskDialogModel model(path, &doc.doc);
    // Adds a record before its children, so the items come out in depth-first order, the order the
    // expected rows rely on. The lambda receives itself as an argument in order to recurse, and
    // the written return type is needed because a deduced one would not be known yet at the inner
    // call.
    auto fill = [&](auto& self, tarvel::model::CTargetRec* record, tarvel::model::TargetItem* parent) -> void {
        tarvel::model::TargetItem* item = model.AddItem(parent, record);
        for (const auto& child : record->GetChildren())
            self(self, child.get(), item);
    };
    fill(fill, &model.GetRootRecord(), nullptr);
    // "twice" shows under both a and b: the same name in two clips (a's and
    // b's timelines are one symbol's, walked for each).
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"root", "  (Star)", "a", "twice", "b", "twice", "late", "before"}));
    // The unnamed record's placeholder: "##" and the model's own number.
    tarvel::model::CTargetRec* unnamed = model.GetItems()[1]->GetRecord();
    // Item 0 is the root, so item 1 is the unnamed Star. Its row shows the symbol's name in
    // brackets, while a path uses the numbered placeholder instead.
    EXPECT_EQ(CString(unnamed->GetPathComponent()).ToUtf8(), "##1");
}

TEST_F(TellTargetDialogTest, APickGivesItsPathAbsoluteIsRefusedThroughAnUnnamedClipAndTypingReplacesTheAnswer)
{
    doc.Begin();
    CDocumentPage* clip = doc.AddSymbol(1, {5});
    CDocumentPage* inner = doc.AddSymbol(2, {5});
    CDocumentPage* leaf = doc.AddSymbol(3, {5});
    // Builds a chain of three: mc on the main timeline, an unnamed clip inside it, and deep inside
    // that. The path to deep therefore has to pass through a clip without a name, while the path
    // to mc does not.
    Put(clip, 2, u"mc");
    Put(inner, 2, u"", FirstKey(clip));
    Put(leaf, 2, u"deep", FirstKey(inner));
    doc.End();

    // Every name is declined.
    int asked = 0;
    tarvel::model::TellTargetIlskDialogModel::SetNamePrompt([&](const CString&, CString&) {
        ++asked;
        return false;
    });
    alerttest::BoxDriver boxes;
    std::vector<std::string> log;
    dialogtest::LayoutRuns runs([&](UI_Dialog& window) {
        auto* tree = ToolControl<tarvel::controls::ItemTree>(window, "UI_TARGET_TREE");
        auto* field = ToolControl<UI_TextEdit>(window, "ID_Target_Path");
        auto* relative = ToolControl<UI_RadioButton>(window, "ID_RelativeMode");
        auto* absolute = ToolControl<UI_RadioButton>(window, "ID_AbsoluteMode");
        ASSERT_TRUE(tree && field && relative && absolute);
        EXPECT_FALSE(ToolControl<UI_RadioButton>(window, "ID_DotNotation")->IsVisible());
        EXPECT_FALSE(ToolControl<UI_RadioButton>(window, "ID_SlashNotation")->IsVisible());
        // Finds a row by its exact label and gives null when there is none. The two leading blanks
        // of an unnamed clip's label belong to the text to match.
        auto rowOf = [&](const char16_t* label) -> tarvel::controls::ItemTree::Row* {
            for (size_t i = 0; i < tree->CountRows(false); ++i)
                if (tree->GetCellString(tree->UI_MultiColumnTree::GetRow(i), 0) == label)
                    return tree->UI_MultiColumnTree::GetRow(i);
            return nullptr;
        };
        auto note = [&](const char* what) {
            log.push_back(std::string(what) + ": " + CString(field->GetText()).ToUtf8() +
                          (relative->GetValue() == 1 ? " relative" : "") + (absolute->GetValue() == 1 ? " absolute" : ""));
        };
        // Only the root is open: mc's row shows closed.
        EXPECT_TRUE(tree->IsRowOpen(rowOf(u"root")));
        EXPECT_FALSE(tree->IsRowOpen(rowOf(u"mc")));
        note("open");
        tree->SelectRow(rowOf(u"mc"), true, true);
        note("mc");
        tree->OpenRow(rowOf(u"mc"));
        // The inner symbol was added with number 2 and given no label here, so its unnamed
        // instance shows as "Symbol 2" in brackets. The rows are opened from the outside in before
        // deep is selected.
        tree->OpenRow(rowOf(u"  (Symbol 2)"));
        tree->SelectRow(rowOf(u"deep"), true, true);
        note("deep");
        // Asks for an absolute path while deep is selected. The refusal must leave the field's
        // text alone and put the mode back to relative, which the next log entry records. For mc,
        // further down, each step has a name, so the same click succeeds.
        absolute->UI_UserChangedValue(1);
        note("absolute refused");
        tree->SelectRow(rowOf(u"mc"), true, true);
        absolute->UI_UserChangedValue(1);
        note("absolute mc");
        // Typed after the last log entry, when the field still held the absolute path to mc. The
        // answer must be this text exactly, although no target in the document has that path.
        field->UI_UserEditedText(u"typed.path");
        window.RequestDefault();
    });
    CString path;
    EXPECT_EQ(tarvel::dialogs::DoTellTargetIlskDialog(path, &doc.doc), 1);
    // The prompt is static and would outlast this test, while its lambda refers to the local
    // counter; it has to be taken out before that counter goes away.
    tarvel::model::TellTargetIlskDialogModel::SetNamePrompt(nullptr);
    EXPECT_EQ(runs.runs, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"open: this relative", "mc: this.mc relative",
                                             "deep: this.mc.##1.deep relative", "absolute refused: this.mc.##1.deep relative",
                                             "absolute mc: Object(root).mc absolute"}));
    // Absolute mode was requested twice, so a single box shows that the refusal for deep was
    // reported once and the request for mc raised none.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, u"All objects in path require instance names.");
    EXPECT_EQ(asked, 0) << "no stage view to name the clip in";
    EXPECT_EQ(path.ToUtf8(), "typed.path");

    // Cancel answers 2.
    dialogtest::LayoutRuns cancel([](UI_Dialog& window) { window.RequestCancel(); });
    EXPECT_EQ(tarvel::dialogs::DoTellTargetIlskDialog(path, &doc.doc), 2);
}

TEST(TargetRecordOrder, ScreensKeepTheirOrderNumbersOtherRecordsSortByNameIgnoringCase)
{
    using tarvel::model::CTargetRec;
    CTargetRec root(CString(u"root"), CTargetRec::kRoot);
    root.AddChild(CString(u"b"), CTargetRec::kScreen, nullptr, 5);
    root.AddChild(CString(u"z"), CTargetRec::kMovieClip, nullptr, 4);
    root.AddChild(CString(u"a"), CTargetRec::kScreen, nullptr, 9);
    root.AddChild(CString(u"Y"), CTargetRec::kButton, nullptr, 3);
    // The numbers and names are chosen so that neither rule alone gives the expected order: by
    // number it would be Y z b a, by name a b Y z. Comparing case would put Y ahead of both
    // screens.
    root.Sort();
    std::string order;
    for (const auto& child : root.GetChildren())
        order += child->GetName().ToUtf8() + " ";
    // b before a (order numbers 5, 9); a screen beside a clip by name.
    EXPECT_EQ(order, "b a Y z ");
}

TEST(TargetTreeIcons, TheTableNamesTheKindsAndAColumnFitsTheDeepestLabel)
{
    tarvel::dialogs::TargetTreeController controller(nullptr, nullptr);
    EXPECT_TRUE(controller.GetIconNames()[0].empty()) << "empty until filled";
    controller.InitializePngIcon();
    const std::vector<std::u16string>& names = controller.GetIconNames();
    ASSERT_EQ(names.size(), 52u);
    // A sample of the 52 slots. Slots 0 and 4 share a name, as do 5 and 27, so a slot cannot be
    // worked out from its icon name; the checks on IconSlotFor below compare numbers for that
    // reason.
    const std::map<int, std::u16string> expected = {{0, u"MovieClipSymbol"}, {2, u"FontSymbol"}, {3, u"ButtonSymbol"},
                                                    {4, u"MovieClipSymbol"}, {5, u"Component"},  {26, u"screen"},
                                                    {27, u"Component"}};
    for (const auto& [slot, name] : expected)
        EXPECT_EQ(names[static_cast<size_t>(slot)], name) << slot;
    // Records without objects take their kind's slot.
    using tarvel::model::CTargetRec;
    EXPECT_EQ(tarvel::dialogs::TargetTreeController::IconSlotFor(CTargetRec(CString(u"t"), CTargetRec::kText)), 2);
    EXPECT_EQ(tarvel::dialogs::TargetTreeController::IconSlotFor(CTargetRec(CString(u"c"), CTargetRec::kCompiledClip)), 5);

    // The column: 180 at least, else (depth + 1) * 20 + 10 + the label.
    CString path;
    tarvel::model::TellTargetIlskDialogModel model(path, nullptr);
    // Each AddChild returns the new record, so the loop builds one chain, root, a, b and the long
    // label, and ends with the pointer on the record at depth 3.
    CTargetRec* at = &model.GetRootRecord();
    for (const char16_t* name : {u"a", u"b", u"a-label-long-enough-to-need-a-wider-column-than-the-rest"})
        at = at->AddChild(CString(name), CTargetRec::kMovieClip);
    auto tree = std::make_shared<tarvel::controls::ItemTree>();
    tarvel::model::PopulateTargetTree(model, *tree, &model.GetRootRecord(), nullptr, 0);
    const float label = tree->MeasureCellString(nullptr, at->GetName().Str());
    // Guards the choice of label. At depth 3 the width is (3 + 1) * 20 + 10 = 90 plus the label,
    // so a label over 100 gives more than 190 and the 180 minimum cannot hide a wrong sum.
    ASSERT_GT(label, 100.0f);
    EXPECT_FLOAT_EQ(model.m_treeWidth, 4 * 20 + 10 + label);
    // The rows are dropped before the model's items they were filled from, and the emptied tree is
    // then used again for the second model.
    tree->EmptyTree();
    model.ClearItems();
    // Short labels keep the column at 180.
    CString other;
    tarvel::model::TellTargetIlskDialogModel small(other, nullptr);
    small.GetRootRecord().AddChild(CString(u"x"), CTargetRec::kMovieClip);
    tarvel::model::PopulateTargetTree(small, *tree, &small.GetRootRecord(), nullptr, 0);
    // The label x sits at depth 1, which asks for 2 * 20 + 10 = 50 plus its own small width. That
    // stays below 180, so the minimum decides.
    EXPECT_FLOAT_EQ(small.m_treeWidth, 180.0f);
    tree->EmptyTree();
}

} // namespace
