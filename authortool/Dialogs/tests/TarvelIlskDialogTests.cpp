/*
 * Plays a user against dialogs built from named ilsk layouts, with no real window input. A test
 * makes a TestApp for the resources, a model and a dialog, installs a ScriptedRun whose callback
 * acts while the window is up, and then calls Launch. The callback runs inside Launch, so checks
 * after the call see the finished response, the window's result and whatever the model took.
 * RecordingDialog logs the launch hooks in the order they come, and smaller dialog classes further
 * down do the same work for expanding cells and tabs. The last tests drive the generic prompt
 * through its one function and judge it by the text it returns.
 */
#include "Dialogs/GenericPromptIlskDialog.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/TarvelIlskForms.h"

#include "DialogTestSupport.h"
#include "revozodod/Errors.h"

#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <string>
#include <vector>

using namespace tarvel;
using namespace nubraui::controls;
using dialogtest::ScriptedRun;
using dialogtest::TestApp;

namespace {

// Logs the hooks as the launch sequence calls them.
class RecordingDialog : public dialogs::TarvelIlskDialog {
public:
    explicit RecordingDialog(model::DialogModel* model, bool expandable = true)
        : TarvelIlskDialog(model), m_expandable(expandable)
    {
    }
    // Logs without calling the base, as most hooks here do. ChangeMinimumSize is the exception.
    void InitControls() override { Log("InitControls"); }
    void ConnectControls() override { Log("ConnectControls"); }
    void InitExpandState(corvane::sheet_ptr sheet) override
    {
        Log("InitExpandState");
        // Keeps just whether a sheet came. With a model name Launch hands one over, and with an
        // empty name this hook is not reached.
        sheetGiven = sheet != nullptr;
    }
    bool IsExpandable() override { return m_expandable; }
    void ChangeMinimumSize() override
    {
        Log("ChangeMinimumSize");
        // The real implementation has to run here, because
        // AMinimumSizeGrowsAndCentresOnlyWhenLarger judges the window it leaves behind.
        TarvelIlskDialog::ChangeMinimumSize();
    }
    void ChangeInitialFocus() override { Log("ChangeInitialFocus"); }
    void ChangeInitialSize() override { Log("ChangeInitialSize"); }
    int GetButtonLayout() override
    {
        // The log text differs from the method's name, so a search for "GetButtonLayout" in the
        // expected log finds nothing.
        Log("ReviseButtonLayout");
        return buttonLayout;
    }
    // Answering false means there is no minimum, and size is then left as it came.
    bool GetMinimumSize(nubraui::drawbot::RectT<int>& size) override
    {
        if (!minimum)
            return false;
        size = *minimum;
        return true;
    }
    // Collects one entry per OK attempt, holding the validation answer, so that a test can check
    // both the number of attempts and their outcome.
    void HandleOkButton(bool validated) override { okAnswers.push_back(validated); }
    void HandleCancelButton() override { Log("HandleCancelButton"); }
    void InitCustomControlMap(dialogs::CustomControlMap& map) override
    {
        ++mapFills;
        // A handler for nodes of the "placeholder" kind. It notes the node's name and gives no
        // widget, and the launch has to carry on with that null.
        map["placeholder"] = [this](const corvane::dictionary_t&, const nubraardwynilsk::WidgetNode& node,
                                    const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
            placeholders.push_back(node.name);
            return nullptr;
        };
    }
    // The answer holds characters that look like markup. The label test expects them back
    // unchanged, so a variable's value must go in as plain text and not be parsed with the layout.
    std::u16string ResolveVariable(std::u16string name) override { return name == u"greeting" ? u"Hello <b/>" : u""; }

    void Log(const char* what)
    {
        // The title is set between the build and the expand state.
        auto window = GetParentDialog();
        // Hooks can run before there is a window, hence the null check. A log entry reads
        // "InitControls" while the title is empty and "InitExpandState+title" once it is set.
        log.push_back(std::string(what) + (window && !window->UI_GetTitle().empty() ? "+title" : ""));
    }

    std::vector<std::string> log;
    std::vector<bool> okAnswers;
    std::vector<std::string> placeholders;
    int mapFills = 0;
    int buttonLayout = 0;
    bool sheetGiven = false;
    // Empty means no minimum. It has to be set before Launch, since the size hooks run inside that
    // call.
    std::optional<nubraui::drawbot::RectT<int>> minimum;

private:
    bool m_expandable;
};

TEST(TarvelIlskDialogTest, LaunchRunsItsStepsInOrder)
{
    TestApp app;
    model::DialogModel model;
    RecordingDialog dialog(&model);
    ScriptedRun run([&](UI_Dialog& window) {
        // An entry from the script itself fixes the moment of showing within the hook order, so
        // the log proves that sizes, focus and button layout are settled before the user sees the
        // window.
        dialog.Log("Show");
        EXPECT_TRUE(window.IsRunning());
        window.RequestCancel();
    });
    // The title argument has the form key=default. With no translation for the key, the part after
    // the equals sign is shown, here "Recorded".
    dialog.Launch(u"Expand", u"Expand", "$$$/Test/Title=Recorded");
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"InitControls", "ConnectControls", "InitExpandState+title",
                                                    "ChangeMinimumSize+title", "ChangeInitialFocus+title",
                                                    "ChangeInitialSize+title", "ReviseButtonLayout+title",
                                                    "Show+title", "HandleCancelButton+title"}));
    EXPECT_TRUE(dialog.sheetGiven);
    EXPECT_EQ(dialog.GetParentDialog()->UI_GetTitle(), u"Recorded");
    // A cancelled run answers 0, the same value as a dialog that was never shown. An accepted one
    // answers 1.
    EXPECT_EQ(dialog.GetResponse(), 0);
    EXPECT_EQ(run.Runs(), 1);
}

TEST(TarvelIlskDialogTest, WithoutResourcesOrAModelLaunchDoesLess)
{
    model::DialogModel model;
    // A null script does nothing to the window. The run is still counted and Launch returns.
    ScriptedRun run(nullptr);
    {
        RecordingDialog dialog(&model);
        dialog.Launch(u"Expand", u"Expand", "$$$/Test/Title=Recorded");
        EXPECT_TRUE(dialog.log.empty()) << "no resource manager: nothing is built";
        EXPECT_EQ(dialog.GetParentDialog(), nullptr);
        EXPECT_EQ(dialog.GetResponse(), 0);
        // These three calls come after a launch that built nothing, so they have no window to work
        // on. Returning without a crash is the whole check.
        dialog.SetTitle("$$$/Test/Title=Recorded");
        dialog.Close();
        dialog.ChangeMinimumSize();
    }
    EXPECT_EQ(run.Runs(), 0);
    // From here on resources exist. The ScriptedRun above is still the installed one, so its count
    // goes from 0 to 1 with the second launch.
    TestApp app;
    RecordingDialog dialog(&model);
    // An empty model name and a null title are both allowed. The dialog is built and shown, and
    // just the expand step is left out.
    dialog.Launch(u"Expand", u"", nullptr);
    EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), "InitExpandState"), 0) << "no model name: no sheet";
    EXPECT_EQ(run.Runs(), 1);
}

TEST(TarvelIlskDialogTest, DamagedOrMissingResourcesShowNothing)
{
    TestApp app;
    model::DialogModel model;
    ScriptedRun run(nullptr);
    // The last field is a piece of the launch error. A damaged layout is reported with its .ilsk
    // name and a damaged model with its .pmod name, while a name that is not found is quoted. A
    // name that climbs out of the folder with ".." is answered like a missing one, although an
    // Expand layout exists.
    const struct {
        std::u16string layout, model;
        const char* says;
    } cases[] = {
        {u"Broken", u"", "Broken.ilsk:3"},
        {u"Expand", u"Broken", "Broken.pmod:3"},
        {u"Missing", u"", "'Missing'"},
        {u"../ilsk/Expand", u"", "'../ilsk/Expand'"},
        {u"Expand", u"Missing", "'Missing'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // A new dialog for each case, so an error text left by one case cannot satisfy the check
        // of the next.
        RecordingDialog dialog(&model);
        dialog.Launch(c.layout, c.model, nullptr);
        // A fault in the model text also leaves no window, even where the layout itself is good,
        // as in the Expand cases.
        EXPECT_EQ(dialog.GetParentDialog(), nullptr);
        EXPECT_EQ(dialog.GetResponse(), 0);
        EXPECT_NE(dialog.GetLaunchError().find(c.says), std::string::npos) << dialog.GetLaunchError();
    }
    EXPECT_EQ(run.Runs(), 0);
}

TEST(TarvelIlskDialogTest, APlainModelNeverClosesOnOk)
{
    TestApp app;
    model::DialogModel model;
    RecordingDialog dialog(&model);
    // Three ways to say OK are tried in turn: the button, the window's default action and the
    // close callback. With the plain model each reaches HandleOkButton with false and the window
    // stays open, which gives the three false entries below.
    ScriptedRun run([&](UI_Dialog& window) {
        auto ok = dialog.GetNode<UI_TextButton>("UI_OK");
        ok->Click();
        window.RequestDefault();
        dialog.TriggerCloseCallback();
        EXPECT_FALSE(window.IsClosed());
        EXPECT_EQ(dialog.okAnswers, (std::vector<bool>{false, false, false}));
        // Cancel asks for no validation, so it closes the window the model would not let OK close.
        dialog.GetNode<UI_TextButton>("UI_CANCEL")->Click();
        EXPECT_TRUE(window.IsClosed());
    });
    dialog.Launch(u"Buttons", u"", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 0);
    EXPECT_EQ(dialog.GetParentDialog()->GetResult(), 0);
    EXPECT_EQ(dialog.mapFills, 1) << "the map is filled once";
    EXPECT_EQ(dialog.placeholders, (std::vector<std::string>{"Spacer"}));
    EXPECT_EQ(dialog.GetNode<UI_StaticText>("Say")->GetText(), u"Hello <b/>");
    // Asking for a node as the wrong type throws. Asking for a name the layout lacks gives null
    // instead, which the OkOnly case of the button layout test relies on.
    EXPECT_THROW(dialog.GetNode<UI_TextEdit>("UI_OK"), revozodod::Exception);
}

TEST(TarvelIlskDialogTest, TriggerCloseCallbackAcceptsLikeOk)
{
    TestApp app;
    model::TextEditModel model(CString(u"x"));
    RecordingDialog dialog(&model);
    // This model accepts, so the close callback alone ends the run, and both the dialog's response
    // and the window's result become 1.
    ScriptedRun run([&](UI_Dialog&) { dialog.TriggerCloseCallback(); });
    dialog.Launch(u"Buttons", u"", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 1);
    EXPECT_EQ(dialog.GetParentDialog()->GetResult(), 1);
    EXPECT_EQ(dialog.okAnswers, (std::vector<bool>{true}));
}

TEST(TarvelIlskDialogTest, ButtonLayoutOneSwapsOkAndCancel)
{
    TestApp app;
    model::DialogModel model;
    ScriptedRun run(nullptr);
    // Expected left edges. In layout 0 OK is at 200 and, being 80 wide, ends at 280, with Cancel
    // 10 further on at 290. In layout 1 Cancel takes 200 and, being 90 wide, ends at 290, so OK
    // moves to 300. The pair ends at 380 either way. A cancel of -1 marks a layout without that
    // button.
    const struct {
        const char* layout;
        int buttonLayout;
        float ok, cancel;
    } cases[] = {
        {"Buttons", 0, 200, 290},
        {"Buttons", 1, 300, 200},
        {"OkOnly", 1, 200, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout + std::to_string(c.buttonLayout));
        RecordingDialog dialog(&model);
        // Set before Launch, which asks for the layout just before it shows the window.
        dialog.buttonLayout = c.buttonLayout;
        dialog.Launch(revozodod::utility::UTF8to16(c.layout), u"", nullptr);
        auto ok = dialog.GetNode<UI_TextButton>("UI_OK");
        // Null for OkOnly, where layout 1 has nothing to swap and OK stays at 200.
        auto cancel = dialog.GetNode<UI_TextButton>("UI_CANCEL");
        EXPECT_EQ(ok->GetFrame().x, c.ok);
        EXPECT_EQ(ok->GetFrame().width, 80);
        if (cancel) {
            EXPECT_EQ(cancel->GetFrame().x, c.cancel);
            EXPECT_EQ(cancel->GetFrame().width, 90);
            EXPECT_EQ(cancel->GetFrame().y, ok->GetFrame().y);
        }
    }
}

TEST(TarvelIlskDialogTest, AMinimumSizeGrowsAndCentresOnlyWhenLarger)
{
    TestApp app;
    model::DialogModel model;
    ScriptedRun run(nullptr);
    // The first case is smaller than the dialog in both directions, and the others exceed it in
    // one. The directions are treated apart: 600 by 10 widens the window and keeps its natural
    // height.
    const struct {
        int width, height;
        bool grows;
    } cases[] = {{10, 10, false}, {600, 10, true}, {10, 500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RecordingDialog plain(&model);
        // Launched without a minimum to measure the natural size, so the expectations below follow
        // the layout if it changes.
        plain.Launch(u"Buttons", u"", nullptr);
        const auto natural = plain.GetParentDialog()->GetStructureRect();
        RecordingDialog dialog(&model);
        dialog.minimum = nubraui::drawbot::RectT<int>{0, 0, c.width, c.height};
        dialog.Launch(u"Buttons", u"", nullptr);
        auto window = dialog.GetParentDialog();
        const auto rect = window->GetStructureRect();
        // The window is centred once when it had to grow and not at all otherwise.
        EXPECT_EQ(window->GetCenterCount(), c.grows ? 1 : 0);
        EXPECT_EQ(rect.right - rect.left, std::max(c.width, natural.right - natural.left));
        EXPECT_EQ(rect.bottom - rect.top, std::max(c.height, natural.bottom - natural.top));
        // The layout's root has to follow the window, or the controls would stay arranged for the
        // old width.
        EXPECT_EQ(dialog.GetRoot()->GetContainer()->GetFrame().width, static_cast<float>(rect.right - rect.left));
    }
}

TEST(TextEditDialogTest, EmptyTextOpensEmptyAndAFailedOkSelectsAll)
{
    // Accepts one text only, so the same dialog can first refuse an OK and then take one.
    struct Refusing : model::TextEditModel {
        bool ValidateAndApply() override { return m_text == CString(u"good"); }
    };
    TestApp app;
    Refusing model;
    dialogs::TextEditDialog dialog(&model);
    ScriptedRun run([&](UI_Dialog& window) {
        auto edit = dialog.GetNode<UI_TextEdit>("UI_INPUT_TEXT");
        EXPECT_EQ(edit->GetText(), u"");
        EXPECT_EQ(edit->GetSelectionStart(), 0);
        EXPECT_EQ(edit->GetSelectionEnd(), 0);
        edit->UI_UserEditedText(u"bad");
        // Typing reaches the model at once and not at OK. That is why validation can look at
        // m_text.
        EXPECT_EQ(model.m_text, CString(u"bad"));
        // The selection and the focus are moved away first. Otherwise the checks after the refused
        // OK would pass without the dialog having done anything.
        edit->SetSelection(1, 1);
        dialog.GetNode<UI_TextButton>("UI_CANCEL")->UI_GainKeyboardFocus(2);
        window.RequestDefault();
        EXPECT_FALSE(window.IsClosed());
        EXPECT_EQ(edit->GetSelectionStart(), 0);
        // The whole of "bad" is selected, from 0 to its length of 3, and the focus is back in the
        // field, ready for overtyping.
        EXPECT_EQ(edit->GetSelectionEnd(), 3);
        EXPECT_TRUE(edit->UI_HasKeyboardFocus());
        edit->UI_UserEditedText(u"good");
        window.RequestDefault();
    });
    dialog.Launch(u"Text", u"", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 1);
    EXPECT_EQ(model.m_text, CString(u"good"));
}

class Expandable : public dialogs::ExpandableOptionDialog {
public:
    using ExpandableOptionDialog::ExpandableOptionDialog;
    // Lets a case decide the answer through a plain field, which has to be set before Launch asks.
    bool IsExpandable() override { return expandable; }
    bool expandable = true;
};

TEST(ExpandableOptionDialogTest, TheModelsStateSetsTheCellBeforeTheWindowShows)
{
    TestApp app;
    const struct {
        bool expanded;
        bool expandable;
    } cases[] = {{true, true}, {false, true}, {false, false}};
    // Filled by the script of each run and compared after the loop, since the cases can only be
    // judged against one another.
    int heights[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        model::ExpandableModel model(c.expanded);
        Expandable dialog(&model);
        dialog.expandable = c.expandable;
        ScriptedRun run([&](UI_Dialog& window) {
            const auto rect = window.GetStructureRect();
            // Measured before the triangle is toggled further down, so the collapsed case records
            // its collapsed height.
            heights[i] = rect.bottom - rect.top;
            // A dialog that cannot expand shows the advanced part whatever the model says, because
            // without a triangle the user could never open it. The case {false, false} covers
            // that.
            EXPECT_EQ(dialog.GetNode<UI_View>("Advanced")->IsVisible(), c.expanded || !c.expandable);
            EXPECT_EQ(dialog.GetNode<UI_View>("UI_TRIANGLE")->IsVisible(), c.expandable);
            if (c.expandable && !c.expanded) {
                dialog.GetNode<UI_DisclosureTriangleButton>("UI_TRIANGLE")->Toggle();
                EXPECT_TRUE(model.m_expanded);
                EXPECT_TRUE(dialog.GetNode<UI_View>("Advanced")->IsVisible());
            }
        });
        dialog.Launch(u"Expand", u"Expand", nullptr);
        EXPECT_EQ(run.Runs(), 1);
    }
    EXPECT_LT(heights[1], heights[0]) << "collapsed before showing";
    EXPECT_EQ(heights[2], heights[0]) << "not expandable: the model text's cell stands";
}

class TabDialog : public dialogs::TarvelIlskDialog, public dialogs::TabGroupManager {
public:
    using TarvelIlskDialog::TarvelIlskDialog;
    // Both bases have hooks of this name. The overrides choose the tab group's versions, so that
    // the launch sequence ends up setting up the tabs.
    void InitControls() override { TabGroupManager::InitControls(); }
    void ConnectControls() override { TabGroupManager::ConnectControls(); }
    bool HandleTabClicked(UI_TabContainerP container, unsigned long index) override
    {
        clicks.push_back(index);
        EXPECT_EQ(container, m_tabContainer);
        return allow;
    }
    std::vector<unsigned long> clicks;
    // The answer given back for a click. The container changes its tab when it is true and stays
    // where it is when it is false.
    bool allow = false;
};

TEST(TabGroupManagerTest, FirstTabFocusedContainerUnfocusableClickAnswerPassedBack)
{
    TestApp app;
    model::DialogModel model;
    TabDialog dialog(&model);
    ScriptedRun run([&](UI_Dialog&) {
        auto tabs = dialog.GetNode<UI_TabContainer>("UI_TAB_GROUP");
        EXPECT_EQ(tabs->GetFocusedTabView(), 0);
        EXPECT_FALSE(tabs->UI_WantsKeyboardFocus());
        EXPECT_FALSE(tabs->UI_UserClickedTab(1));
        EXPECT_EQ(tabs->GetCurrentTab(), 0u);
        dialog.allow = true;
        EXPECT_TRUE(tabs->UI_UserClickedTab(1));
        EXPECT_EQ(tabs->GetCurrentTab(), 1u);
    });
    dialog.Launch(u"Tabs", u"", nullptr);
    // The refused click is in the list too, because the handler is asked before the tab changes.
    EXPECT_EQ(dialog.clicks, (std::vector<unsigned long>{1, 1}));
}

TEST(GenericPromptTest, AnswersTheTextOnlyWhenAccepted)
{
    // The prompt's layout is read from the program's resource folder, not from the test resources
    // the cases above use.
    TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    // An empty answer has more than one cause: a cancelled prompt and an accepted but emptied
    // field both give "", so the caller cannot tell them apart.
    const struct {
        const char* name;
        const char16_t* defaultText;
        std::function<void(UI_Dialog&)> user;
        const char16_t* answer;
    } cases[] = {
        {"typed", u"Layer 1", [](UI_Dialog& w) {
             auto* edit = dynamic_cast<UI_TextEdit*>(FindViewByID(w, "UI_INPUT_TEXT"));
             EXPECT_EQ(edit->GetSelectionStart(), 0);
             // "Layer 1" has 7 characters, so a selection from 0 to 7 covers the text and typing
             // replaces it.
             EXPECT_EQ(edit->GetSelectionEnd(), 7) << "the default opens selected";
             EXPECT_TRUE(edit->UI_HasKeyboardFocus());
             edit->UI_UserEditedText(u"Ball");
             w.RequestDefault();
         }, u"Ball"},
        {"kept", u"Layer 1", [](UI_Dialog& w) { w.RequestDefault(); }, u"Layer 1"},
        {"cancelled", u"Layer 1", [](UI_Dialog& w) { w.RequestCancel(); }, u""},
        {"emptied", u"Layer 1", [](UI_Dialog& w) {
             dynamic_cast<UI_TextEdit*>(FindViewByID(w, "UI_INPUT_TEXT"))->UI_UserEditedText(u"");
             w.RequestDefault();
         }, u""},
        {"no default", u"", [](UI_Dialog& w) {
             auto* edit = dynamic_cast<UI_TextEdit*>(FindViewByID(w, "UI_INPUT_TEXT"));
             EXPECT_EQ(edit->GetText(), u"");
             EXPECT_EQ(edit->GetSelectionEnd(), 0);
             EXPECT_EQ(w.GetResult(), 0);
             w.RequestDefault();
         }, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRun run(c.user);
        // The call returns after the script has closed the window, so the answer can be compared
        // directly.
        EXPECT_EQ(dialogs::DoGenericPromptIlskDialog(CString(u"Name of the new layer:"), CString(c.defaultText)),
                  CString(c.answer));
        EXPECT_EQ(run.Runs(), 1);
    }
}

TEST(GenericPromptTest, ALongPromptWrapsOverSeveralLines)
{
    TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    ScriptedRun run([](UI_Dialog& w) {
        auto* prompt = dynamic_cast<UI_StaticText*>(FindViewByID(w, "ID_PROMPT"));
        ASSERT_TRUE(prompt);
        EXPECT_TRUE(prompt->IsMultiLine());
        // One line's height, measured at the prompt's own font size. The check for three lines
        // therefore holds for any font the layout picks.
        const float line = MeasureText(u"x", prompt->GetFontSize()).height;
        EXPECT_GE(prompt->GetFrame().height, 3 * line);
        EXPECT_LE(prompt->GetFrame().width, 360);
        auto* edit = FindViewByID(w, "UI_INPUT_TEXT");
        // The field has to move down with the growing prompt. At a fixed place the wrapped text
        // would run over it.
        EXPECT_GE(edit->GetFrame().y, prompt->GetFrame().y + prompt->GetFrame().height);
    });
    dialogs::DoGenericPromptIlskDialog(
        CString(u"Enter the name that the new layer of the timeline should carry from now on, as it will appear in "
                u"the layer list and in every script that refers to it by name:"),
        CString(u"Layer 1"));
}

} // namespace
