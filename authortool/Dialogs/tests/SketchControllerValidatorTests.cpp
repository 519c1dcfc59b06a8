// The dialogs' value checks: what passes, and the message and style of what
// is refused; the soften check's order; command names and their path in
// the Commands folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Dialogs/SavedCommands.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Dialogs/ShapeFillIlskDialogs.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Utility/MasterHandlers.h"

namespace {

using namespace tarvel::sketch_controller;

// The message boxes shown (the cautions, and the boxes of the master alert
// handler, which the unit checks use), each answered with `answer` (1 OK,
// 6 Yes, 7 No).
class ShownMessages : public kestoprocore::alerts::AlertHandler {
public:
    // Messages reach the tests by two routes, and this class covers both: the box driver presses a
    // button in real message boxes, and the installed handler answers alerts without showing one.
    // The same answer is used on either route.
    explicit ShownMessages(int answer = 1)
        : m_driver([answer](tarvel::alerts::UI_MessageBox& box) {
              using Box = tarvel::alerts::UI_MessageBox;
              // 6 presses Yes and 7 presses No; any other number falls through to OK.
              alerttest::Press(answer == 6 ? Box::kButtonYes : answer == 7 ? Box::kButtonNo : Box::kButtonOK)(box);
          }),
          m_answer(answer)
    {
        // The earlier handler is kept and put back by the destructor, so objects of this class may
        // be nested as long as they end in reverse order, as they do in block scope.
        m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this);
    }
    ~ShownMessages() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    struct Box {
        std::string text;
        int icon;
    };
    // Alerts from the handler come first and driven boxes after them, so the list is not in order
    // of time when both routes were used. The tests that read a text expect a single box.
    std::vector<Box> Boxes() const
    {
        std::vector<Box> all = m_handled;
        for (const alerttest::Seen& seen : m_driver.seen)
            all.push_back({CString(seen.text).ToUtf8(), seen.icon});
        return all;
    }

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned flags) override
    {
        // The icon is taken from bits 4 to 7 of the flags. 0x10 becomes 1, the number the driver
        // reports for a stop box, so a test can check the icon without knowing the route.
        m_handled.push_back({CString(text).ToUtf8(), (flags & 0xF0) == 0x10 ? 1 : 0});
        return m_answer;
    }

private:
    alerttest::BoxDriver m_driver;
    std::vector<Box> m_handled;
    int m_answer;
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

CString Repeat(char c, int n)
{
    return CString(std::string(static_cast<size_t>(n), c).c_str());
}

TEST(DialogValidators, RangesNamesAndLimitsPassOrShowTheirMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        // Held as a function so that the check runs after the recorder of its own loop turn is in
        // place.
        std::function<bool()> check;
        bool passes;
        const char* message;  // null: none shown
    };
    const std::string badName = "The name must be less than 250 characters long and cannot contain any of the "
                                "following characters: ./\\[]:;=,*?<>|";
    // The cases sit on both sides of each limit. Limits are inclusive: 64 of 64 characters pass
    // and 65 do not, and a range of 5 to 5 still accepts 5. Checks on doubles print their limits
    // with two decimals, checks on integers print none.
    const Case cases[] = {
        {"64 of 64", [] { return ValidateMaxChars(Repeat('x', 64), 64); }, true, nullptr},
        {"65 of 64", [] { return ValidateMaxChars(Repeat('x', 65), 64); }, false,
         "Please enter no more than 64 characters."},
        {"5 in 5..5", [] { return ValidateMinMaxInteger(5, 5, 5); }, true, nullptr},
        {"4 in 5..10", [] { return ValidateMinMaxInteger(4, 5, 10); }, false, "Please enter a number between 5 and 10."},
        {"11 in 5..10", [] { return ValidateMinMaxInteger(11, 5, 10); }, false,
         "Please enter a number between 5 and 10."},
        {"0.5 in 0..1", [] { return ValidateMinMaxDouble(0.5, 0, 1); }, true, nullptr},
        {"1.5 in 0..1", [] { return ValidateMinMaxDouble(1.5, 0, 1); }, false,
         "Please enter a number between 0.00 and 1.00."},
        {"NaN in 0..1", [&] { return ValidateMinMaxDouble(nan, 0, 1); }, false,
         "Please enter a number between 0.00 and 1.00."},
        {"-inf in 0..1", [&] { return ValidateMinMaxDouble(-inf, 0, 1); }, false,
         "Please enter a number between 0.00 and 1.00."},
        {"preset of 64", [] { return ValidatePresetName(Repeat('p', 64)); }, true, nullptr},
        {"preset of 65", [] { return ValidatePresetName(Repeat('p', 65)); }, false,
         "Please enter no more than 64 characters."},
        {"preset a/b", [] { return ValidatePresetName(u"a/b"); }, false,
         "Invalid name for preset (either blank or illegal characters)"},
        {"blank preset", [] { return ValidatePresetName(u""); }, false,
         "Invalid name for preset (either blank or illegal characters)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so messages cannot add up across cases.
        ShownMessages shown;
        EXPECT_EQ(c.check(), c.passes);
        if (!c.message) {
            EXPECT_TRUE(shown.Boxes().empty()) << (shown.Boxes().empty() ? "" : shown.Boxes()[0].text);
            continue;
        }
        ASSERT_EQ(shown.Boxes().size(), 1u);
        EXPECT_EQ(shown.Boxes()[0].text, c.message);
    }
}

// Steps are checked first: a bad count answers 2 with its message alone;
// then the distance (20 to 2880 twips) in the model's units.
TEST(DialogValidators, SoftenEdgesChecksStepsBeforeTheDistance)
{
    struct Case {
        int steps, distance;
        int answer;
        const char* message;
    };
    // The first case is wrong in both values and must answer for the steps alone. For the
    // distance, 19 and 2881 lie just outside the limits and 20 and 2880 on them, which are 1 px
    // and 144 px at 20 twips to the pixel.
    const Case cases[] = {
        {51, 19, kSoftenBadSteps, "Please enter a number between 1 and 50."},
        {0, 80, kSoftenBadSteps, "Please enter a number between 1 and 50."},
        {50, 19, kSoftenBadDistance, "Please enter a number between 1 and 144 px."},
        {50, 2881, kSoftenBadDistance, "Please enter a number between 1 and 144 px."},
        {1, 20, kSoftenValid, nullptr},
        {50, 2880, kSoftenValid, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps, " << c.distance << " twips");
        ShownMessages shown;
        // There is no document to take the ruler unit from, so the unit is set by hand below; the
        // message needs it for its limits.
        tarvel::model::SoftenEdgesIlskDialogModel model(nullptr);
        model.m_steps = c.steps;
        model.m_distance = c.distance;
        model.m_unitType = 5;
        EXPECT_EQ(ValidateSoftenEdgesChanges(&model), c.answer);
        if (!c.message) {
            EXPECT_TRUE(shown.Boxes().empty()) << (shown.Boxes().empty() ? "" : shown.Boxes()[0].text);
            continue;
        }
        ASSERT_EQ(shown.Boxes().size(), 1u);
        EXPECT_EQ(shown.Boxes()[0].text, c.message);
    }
    ShownMessages shown;
    // A missing model has an answer of its own and shows no message.
    EXPECT_EQ(ValidateSoftenEdgesChanges(nullptr), kSoftenNoModel);
    EXPECT_TRUE(shown.Boxes().empty());
}

// A command's name is a file name inside the Commands folder; a bad one is
// refused with a stop box listing the characters it may not hold; an
// existing command is replaced only when the user says Yes.
TEST(DialogValidators, CommandNamesStayInTheCommandsFolder)
{
    // The process number in the name keeps two runs at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kesto-command-names-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const char* before = std::getenv("KESTO_HOME_ROOT");
    // Copied because a later setenv may invalidate the text that getenv returned. After that,
    // `before` serves just to tell an unset variable from an empty one.
    const std::string saved = before ? before : "";
    ::setenv("KESTO_HOME_ROOT", root.c_str(), 1);

    const std::string badName = "The name must be less than 250 characters long and cannot contain any of the "
                                "following characters: ./\\[]:;=,*?<>|";
    struct Refused {
        CString name;
        std::string message;
    };
    // 250 characters is the first length refused, and 249 passes below. The dots of \"..\" and the
    // tab are refused like a slash, while an empty name gets its own message.
    const Refused refused[] = {
        {u"a/b", badName},
        {Repeat('c', 250), badName},
        {u"..", badName},
        {u"tab\there", badName},
        {u"", "The field cannot be left blank."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name.ToUtf8());
        ShownMessages shown;
        CString path;
        EXPECT_FALSE(VerifyCommandName(r.name, path));
        ASSERT_EQ(shown.Boxes().size(), 1u);
        EXPECT_EQ(shown.Boxes()[0].text, r.message);
        EXPECT_EQ(shown.Boxes()[0].icon, 1) << "a stop box";
    }

    CString path;
    {
        ShownMessages shown;
        ASSERT_TRUE(VerifyCommandName(Repeat('c', 249), path));
        EXPECT_TRUE(shown.Boxes().empty()) << (shown.Boxes().empty() ? "" : shown.Boxes()[0].text);
        // Writes over the path of the 249-character name; the checks below use the path of this
        // second name.
        ASSERT_TRUE(VerifyCommandName(u"Tidy up", path));
        EXPECT_TRUE(shown.Boxes().empty()) << (shown.Boxes().empty() ? "" : shown.Boxes()[0].text);
    }
    const std::filesystem::path file(path.ToUtf8());
    EXPECT_EQ(file.filename(), "Tidy up.jsks");
    EXPECT_EQ(file.parent_path().filename(), "Commands");
    EXPECT_EQ(file.string().rfind(root.string(), 0), 0u) << file;
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // loop asks for the same name.
    std::ofstream(file) << "// saved\n";
    // No comes first and must give false, then Yes gives true. The question is put both times.
    for (int answer : {7, 6}) {
        ShownMessages shown(answer);
        CString again;
        EXPECT_EQ(VerifyCommandName(u"Tidy up", again), answer == 6);
        ASSERT_EQ(shown.Boxes().size(), 1u);
        EXPECT_EQ(shown.Boxes()[0].text, "A command with this name already exists.\nDo you want to overwrite the "
                                       "existing command?");
    }

    if (before)
        ::setenv("KESTO_HOME_ROOT", saved.c_str(), 1);
    else
        ::unsetenv("KESTO_HOME_ROOT");
    std::filesystem::remove_all(root);
}

// The saved commands of the Commands folder as the menu knows them: listed
// by title (or the name "names.xml" gives), renamed in one step that
// replaces an agreed file and keeps both on a failure, deleted after the
// question.
TEST(SavedCommands, ListRenameAndDeleteTheMenusFiles)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kesto-saved-commands-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const char* before = std::getenv("KESTO_HOME_ROOT");
    const std::string saved = before ? before : "";
    ::setenv("KESTO_HOME_ROOT", root.c_str(), 1);
    CString probe;
    // Asks for the path of a name that is not used otherwise, to learn where the Commands folder
    // is instead of repeating its location here.
    ASSERT_TRUE(VerifyCommandName(u"probe", probe));
    const fs::path folder = fs::path(probe.ToUtf8()).parent_path();
    fs::create_directories(folder);
    auto write = [&](const char* name, const char* text) { std::ofstream(folder / name) << text; };
    write("Say Hello.jsks", "// hello\n");
    write("b.jsks", "// b\n");
    // Gives b.jsks the title Bee. The file name stays b, which matters when another command is
    // renamed to \"b\" below.
    write("names.xml", "<names><name source=\"b\" target=\"Bee\"/></names>");
    // The menu: ids for the files it lists, refreshed on each fill.
    int refreshed = 0;
    // The call hands back the menu that was in place, which is kept so the end of the test can
    // restore it.
    auto menu = SetSavedCommandsMenu({[&] { ++refreshed; },
                                      [&] {
                                          std::map<unsigned, CString> commands;
                                          unsigned id = 100;
                                          for (const char* name : {"Say Hello", "b", "Greet"}) {
                                              const fs::path file = folder / (std::string(name) + ".jsks");
                                              if (fs::exists(file))
                                                  commands[id] = CString::FromUtf8(file.string());
                                              // The id advances even when a file is absent, so it
                                              // belongs to the name and not to the position: Say
                                              // Hello is 100, b is 101 and Greet is 102
                                              // throughout.
                                              ++id;
                                          }
                                          return commands;
                                      }});
    tarvel::model::EditCommandsModel model;
    // Rename asks in Save as Command: each answer is typed and confirmed
    // while the dialog stays open; without one left, Cancel.
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    std::vector<CString> answers;
    auto typeAnswers = [&](nubraui::controls::UI_Dialog& dialog) {
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(dialog, "UI_CMDNAME"));
        ASSERT_TRUE(field);
        // A refused name leaves the dialog open, so the loop types the next answer into the same
        // dialog. An accepted name closes it and ends the loop.
        while (!answers.empty() && !dialog.IsClosed()) {
            field->UI_UserEditedText(answers.front().Str());
            // Taken off the list before OK is pressed, so an answer is used once and the list is
            // empty again when a refused rename has been cancelled.
            answers.erase(answers.begin());
            dialog.RequestDefault();
        }
        if (!dialog.IsClosed())
            dialog.RequestCancel();
    };
    // Message boxes go to the recorder installed before.
    auto rename = [&] {
        // Lives for one rename, so the typing script is in force just while that dialog can open.
        dialogtest::LayoutRuns runs(typeAnswers);
        return RenameCommandItem(&model);
    };
    auto listed = [&] {
        // Refills the model from the menu. The tests pick m_selected again from m_commands after a
        // refill and do not keep the earlier pointer.
        FillVectorOfCommandItems(&model);
        std::string text;
        for (const auto& command : model.m_commands)
            text += command->name.ToUtf8() + "=" + std::to_string(command->id) + " ";
        return text;
    };
    // The order is that of the ids and not of the titles, or Bee would come first.
    EXPECT_EQ(listed(), "Say Hello=100 Bee=101 ");
    EXPECT_EQ(refreshed, 1);
    model.m_selected = model.m_commands[0].get();
    {
        ShownMessages shown;
        // No answers are waiting, so the script cancels at once.
        EXPECT_FALSE(rename()) << "cancelled";
        // Trimmed, this is the name the command already has. It counts as no change and must not
        // raise the overwrite question about the command's own file.
        answers = {u"  Say Hello "};
        EXPECT_FALSE(rename()) << "the same name, trimmed";
        EXPECT_TRUE(shown.Boxes().empty()) << (shown.Boxes().empty() ? "" : shown.Boxes()[0].text);
        answers = {u"a/b"};
        EXPECT_FALSE(rename()) << "a refused name, then cancel";
        EXPECT_EQ(shown.Boxes().size(), 1u);
        // The refusal message comes first, then Greet is accepted in the same dialog.
        answers = {u"a/b", u"Greet"};
        EXPECT_TRUE(rename()) << "asked again after the refusal";
    }
    EXPECT_FALSE(fs::exists(folder / "Say Hello.jsks"));
    EXPECT_TRUE(fs::exists(folder / "Greet.jsks"));
    EXPECT_EQ(listed(), "Bee=101 Greet=102 ");
    {
        // Onto an existing command, agreed: it is replaced.
        ShownMessages yes(6);
        // After the refill above, index 1 is Greet. Its new name \"b\" meets the existing b.jsks,
        // the command listed as Bee.
        model.m_selected = model.m_commands[1].get();
        answers = {u"b"};
        EXPECT_TRUE(rename());
        ASSERT_EQ(yes.Boxes().size(), 1u) << "the overwrite question";
    }
    // Greet's file has moved onto b.jsks, and names.xml still gives that file the title Bee.
    EXPECT_EQ(listed(), "Bee=101 ");
    {
        std::ifstream in(folder / "b.jsks");
        std::string text;
        std::getline(in, text);
        // This text was written to Say Hello.jsks at the start. It went with the file through both
        // renames, so b.jsks was replaced and not merely kept.
        EXPECT_EQ(text, "// hello");
    }
    model.m_selected = model.m_commands[0].get();
    {
        // A file gone behind the menu's back: both names kept, said so.
        ShownMessages shown;
        // The file is moved away while the model still has it selected and the menu below still
        // lists it, so the rename has no source to work on.
        fs::rename(folder / "b.jsks", folder / "kept.txt");
        answers = {u"Other"};
        // Holds the test's main menu, which the new one replaces for this block.
        auto gone = SetSavedCommandsMenu({[] {}, [&] {
                                              return std::map<unsigned, CString>{
                                                  {101, CString::FromUtf8((folder / "b.jsks").string())}};
                                          }});
        EXPECT_FALSE(rename());
        ASSERT_EQ(shown.Boxes().size(), 1u);
        // Just the beginning is compared, as more text may follow it.
        EXPECT_EQ(shown.Boxes()[0].text.rfind("Error occurred renaming command file.", 0), 0u);
        SetSavedCommandsMenu(gone);
        // The file goes back for the delete checks below.
        fs::rename(folder / "kept.txt", folder / "b.jsks");
    }
    {
        ShownMessages no(7);
        EXPECT_FALSE(DeleteCommandItem(&model));
        EXPECT_TRUE(fs::exists(folder / "b.jsks"));
        // Installed on top of `no`, so it answers the second question. The two end in reverse
        // order, which puts the handlers back correctly.
        ShownMessages yes(6);
        EXPECT_TRUE(DeleteCommandItem(&model));
        EXPECT_FALSE(fs::exists(folder / "b.jsks"));
    }
    EXPECT_EQ(listed(), "");
    // Nothing selected and no model at all are both answered with false.
    model.m_selected = nullptr;
    EXPECT_FALSE(DeleteCommandItem(&model));
    EXPECT_FALSE(RenameCommandItem(nullptr));

    // Restored before the function ends, because the test's menu holds references to the local
    // counter and folder.
    SetSavedCommandsMenu(menu);
    if (before)
        ::setenv("KESTO_HOME_ROOT", saved.c_str(), 1);
    else
        ::unsetenv("KESTO_HOME_ROOT");
    fs::remove_all(root);
}

TEST(DialogValidators, UnitStringsUseTheGivenUnits)
{
    CString out;
    // Twips divided by 20 in both units: 80 gives 4 px and 30 gives 1.5 pt.
    GetUnitString(5, 80, out);
    EXPECT_EQ(out.ToUtf8(), "4 px");
    GetUnitString(2, 30, out);
    EXPECT_EQ(out.ToUtf8(), "1.5 pt");
    CString untouched(u"same");
    // The cast picks the version that takes a view. Without a view there is no unit to use, and
    // the output string keeps what it held.
    GetUnitString(static_cast<CSketchView*>(nullptr), 80, untouched);
    EXPECT_EQ(untouched.ToUtf8(), "same");
}

} // namespace
