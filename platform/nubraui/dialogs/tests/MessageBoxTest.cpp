// The message box node: its buttons, default and cancel marks, keys, and a
// run that never blocks without a screen or in an unattended run.
#include "nubraui/dialogs/MessageBox.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using nubraui::controls::UI_Dialog;
using nubraui::dialogs::UI_MessageBox;

// Installs a driver for the length of a scope. The destructor clears the driver instead of putting
// back an earlier one, so once an inner scope ends, an enclosing scope has no driver either.
struct DriverScope {
    explicit DriverScope(UI_Dialog::ScriptedDriver driver) { UI_Dialog::SetScriptedModalDriver(std::move(driver)); }
    ~DriverScope() { UI_Dialog::SetScriptedModalDriver(nullptr); }
};

// Joins the captions from left to right and marks the default with a star, so one string checks
// order, texts and default: OK and Cancel with OK as default give "OK* Cancel".
std::u16string Captions(const UI_MessageBox& box)
{
    std::u16string text;
    for (auto* button : box.GetButtonViews())
        text += (text.empty() ? u"" : u" ") + button->GetText() + (button->IsDefaultButton() ? u"*" : u"");
    return text;
}

// Each case builds a box, lets the driver answer it with one key or click, and expects the same
// bit from RunModal and from GetResponse afterwards.
TEST(MessageBoxTest, ButtonsKeysAndResponses)
{
    struct Case {
        unsigned buttons;
        UI_MessageBox::Button defaultButton;
        const char16_t* captions;
        const char* key;  // "esc", "ret" or a button id
        unsigned response;
    };
    // The Escape cases show which button stands in for Cancel: with Yes and No it is No (0x40),
    // and with OK alone it is OK (0x1).
    const Case cases[] = {
        {0x1 | 0x800, UI_MessageBox::kButtonOK, u"OK* Cancel", "ret", 0x1},
        {0x1 | 0x800, UI_MessageBox::kButtonOK, u"OK* Cancel", "esc", 0x800},
        {0x10 | 0x40, UI_MessageBox::kButtonYes, u"Yes* No", "esc", 0x40},
        {0x10 | 0x40 | 0x800, UI_MessageBox::kButtonYes, u"Yes* No Cancel", "No", 0x40},
        {0x1, UI_MessageBox::kButtonOK, u"OK*", "esc", 0x1},
        // A default the box lacks falls to its first button; no buttons give OK.
        {0x100 | 0x200 | 0x400, UI_MessageBox::kButtonCancel, u"Abort* Retry Ignore", "Ignore", 0x400},
        {0, UI_MessageBox::kButtonYes, u"OK*", "ret", 0x1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        UI_MessageBox box(u"Title", u"Text", c.buttons, c.defaultButton, UI_MessageBox::kIconCaution);
        EXPECT_EQ(Captions(box), c.captions);
        const std::string key = c.key;
        // Called from inside RunModal, while the box is open. An id other than "esc", "ret" or
        // "No" clicks Ignore, so a case with another button needs its own branch here.
        DriverScope driver([&](UI_Dialog& dialog) {
            if (key == "esc")
                dialog.RequestCancel();
            else if (key == "ret")
                dialog.RequestDefault();
            else
                box.GetSpecificButton(key == "No" ? UI_MessageBox::kButtonNo : UI_MessageBox::kButtonIgnore)->Click();
        });
        EXPECT_EQ(box.RunModal(), c.response);
        EXPECT_EQ(box.GetResponse(), c.response);
    }
}

TEST(MessageBoxTest, WithoutAScreenTheDefaultAnswersAtOnceAndTheDefaultHasTheFocus)
{
    // Holds only with neither a presenter nor a driver installed. Both are static settings of
    // UI_Dialog, which is why the tests that set them also undo them.
    ASSERT_FALSE(UI_MessageBox::CanRunModal());
    UI_MessageBox box(u"", u"Text", 0x10 | 0x40 | 0x800, UI_MessageBox::kButtonNo, UI_MessageBox::kIconQuestion);
    EXPECT_EQ(box.RunModal(), 0x40u);
    bool focused = false;
    // The focus is read during the run, after the box has been shown. The driver then returns
    // without pressing anything, which ends the run.
    DriverScope driver([&](UI_Dialog&) { focused = box.GetSpecificButton(UI_MessageBox::kButtonNo)->UI_HasKeyboardFocus(); });
    // The 0x40 answered by the first run does not carry over to this one.
    EXPECT_EQ(box.RunModal(), 0u); // closed without a button
    EXPECT_TRUE(focused);
}

// In an unattended run nothing goes on the screen, where nobody would
// answer: a window's run ends at once, cancelled, and a box answers its
// default; a test's driver still answers both.
TEST(MessageBoxTest, InAnUnattendedRunNoWindowWaitsOnTheScreen)
{
    // Stands in for a real screen: it counts the dialogs it is given and closes each with OK at
    // once, so an attended run returns 1 without waiting.
    struct Screen : UI_Dialog::Presenter {
        int shown = 0;
        void RunModal(UI_Dialog& dialog) override
        {
            ++shown;
            dialog.DefaultCloseOk();
        }
        void Closed(UI_Dialog&) override {}
    } screen;
    UI_Dialog::Presenter* previous = UI_Dialog::SetPresenter(&screen);
    UI_Dialog window;
    UI_MessageBox box(u"", u"Sure?", 0x10 | 0x40, UI_MessageBox::kButtonNo, UI_MessageBox::kIconQuestion);
    EXPECT_EQ(window.RunModal(), 1);
    EXPECT_EQ(screen.shown, 1) << "attended: on the screen";

    // From here the presenter is still installed but must not be reached, so the count stays at 1
    // to the end of the test.
    UI_Dialog::SetUnattended(true);
    EXPECT_FALSE(UI_MessageBox::CanRunModal());
    EXPECT_EQ(window.RunModal(), 0);
    EXPECT_EQ(box.RunModal(), 0x40u);
    EXPECT_EQ(screen.shown, 1) << "nothing more went on the screen";
    {
        DriverScope driver([&](UI_Dialog&) { box.GetSpecificButton(UI_MessageBox::kButtonYes)->Click(); });
        EXPECT_TRUE(UI_MessageBox::CanRunModal());
        EXPECT_EQ(box.RunModal(), 0x10u);
        // Takes the place of the driver above, whose lambda clicks a button of the box and would
        // not close the plain window.
        DriverScope okDriver([](UI_Dialog& dialog) { dialog.DefaultCloseOk(); });
        EXPECT_EQ(window.RunModal(), 1);
    }
    EXPECT_EQ(screen.shown, 1);
    // The flag and the presenter outlast this test, while the screen is a local. The checks above
    // are EXPECTs, which carry on after a failure, so these two lines are still reached.
    UI_Dialog::SetUnattended(false);
    UI_Dialog::SetPresenter(previous);
}

// With a message ending at 100 and a first radio button 20 high, the first sits at 110 and the
// second at 110 + 20 + 5 = 135. The check box and then the buttons come below.
TEST(MessageBoxTest, PartsBelowTheMessageStackInOrderAboveTheButtons)
{
    UI_MessageBox box(u"", u"Message", 0x1 | 0x800, UI_MessageBox::kButtonOK, UI_MessageBox::kIconStop);
    auto first = std::make_shared<nubraui::controls::UI_RadioButton>(u"One");
    auto second = std::make_shared<nubraui::controls::UI_RadioButton>(u"Two");
    box.AddToContent(first);
    box.AddToContent(second);
    box.GetIconLayoutDecorator().AddSpacerOnTheBottom(10);
    box.GetIconLayoutDecorator().AddBelow(first, {0, 15});
    box.GetIconLayoutDecorator().AddSpacerOnTheBottom(5);
    box.GetIconLayoutDecorator().AddBelow(second, {0, 15});
    box.InitOptionalCheckbox(u"Don't show again.", true);
    // Called directly because this box is never run; the frames compared below come from this
    // pass.
    box.Layout();
    const float messageBottom = box.GetMessageView()->GetFrame().y + box.GetMessageView()->GetFrame().height;
    EXPECT_EQ(first->GetFrame().y, messageBottom + 10);
    EXPECT_EQ(first->GetFrame().x, box.GetMessageView()->GetFrame().x);
    EXPECT_EQ(second->GetFrame().y, first->GetFrame().y + first->GetFrame().height + 5);
    ASSERT_TRUE(box.GetOptionalCheckbox());
    EXPECT_EQ(box.GetOptionalCheckbox()->GetValue(), 1);
    EXPECT_GT(box.GetOptionalCheckbox()->GetFrame().y, second->GetFrame().y);
    EXPECT_GT(box.GetSpecificButton(UI_MessageBox::kButtonOK)->GetFrame().y, box.GetOptionalCheckbox()->GetFrame().y);
    // A second call replaces the result of the first, so an empty text takes the existing check
    // box away.
    box.InitOptionalCheckbox(u"", true);
    EXPECT_EQ(box.GetOptionalCheckbox(), nullptr);
}

} // namespace

namespace {

// The owner of a box may keep it open when it would close, and may close it
// before it runs: the run then ends at once, with the response set.
TEST(MessageBoxTest, ThePostCloseCallbackKeepsTheBoxOpenAndAnEarlyCloseWaitsForTheRun)
{
    UI_MessageBox box(u"", u"Sure?", UI_MessageBox::kButtonOK | UI_MessageBox::kButtonCancel,
                      UI_MessageBox::kButtonOK, UI_MessageBox::kIconNone);
    std::vector<unsigned> asked;
    bool keepOpen = true;
    // Records each response it is asked about and vetoes only OK, and only while keepOpen is set.
    // The flag is captured by reference, so changing it later changes the answer.
    box.SetPostCloseCallback([&](unsigned response) {
        asked.push_back(response);
        return keepOpen && response == UI_MessageBox::kButtonOK;
    });
    {
        DriverScope driver([&](UI_Dialog&) {
            box.GetSpecificButton(UI_MessageBox::kButtonOK)->Click();
            EXPECT_FALSE(box.IsClosed());
            // PostClose closes with whatever response is set, so it has to be set first. The veto
            // applies here just as it does to a click.
            box.SetResponse(UI_MessageBox::kButtonOK);
            EXPECT_FALSE(box.PostClose());
            EXPECT_FALSE(box.IsClosed());
            box.GetSpecificButton(UI_MessageBox::kButtonCancel)->Click();
        });
        EXPECT_EQ(box.RunModal(), UI_MessageBox::kButtonCancel);
    }
    // One question for each attempt: the OK click, the PostClose with OK, then the Cancel click
    // that is let through.
    EXPECT_EQ(asked, (std::vector<unsigned>{UI_MessageBox::kButtonOK, UI_MessageBox::kButtonOK,
                                            UI_MessageBox::kButtonCancel}));

    // The same box is used again after its run. With no run in progress, PostClose succeeds but
    // leaves the close pending.
    keepOpen = false;
    box.SetResponse(UI_MessageBox::kButtonOK);
    EXPECT_TRUE(box.PostClose());
    EXPECT_TRUE(box.IsClosePending());
    int runs = 0;
    DriverScope driver([&](UI_Dialog&) { ++runs; });
    EXPECT_EQ(box.RunModal(), UI_MessageBox::kButtonOK);
    EXPECT_EQ(runs, 0) << "closed before it ran: not shown";
    // The run used up the pending close, so it does not carry over to a later run.
    EXPECT_FALSE(box.IsClosePending());
}

}  // namespace
