// The message boxes: what the style flags show and answer, titles that are
// not shown, the radio-button group, the remembered optimise-or-sample
// choice, the library conflict, the check-box states, and boxes without a
// screen.
#include <gtest/gtest.h>

#include "Alerts/Alerts.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Preferences/KSPreferences.h"

namespace {

using alerttest::BoxDriver;
using alerttest::OutputRecorder;
using kestoprocore::KSPreferences;
using namespace tarvel::alerts;

// The bits are or'ed together to say which buttons a box offers, as in kOK | kCancel, and passed
// singly to the driver to say which one it presses.
constexpr unsigned kOK = UI_MessageBox::kButtonOK;
constexpr unsigned kYes = UI_MessageBox::kButtonYes;
constexpr unsigned kNo = UI_MessageBox::kButtonNo;
constexpr unsigned kCancel = UI_MessageBox::kButtonCancel;

// Runs a table of style flags through ShowCaution and checks both sides of each box: what it
// showed, taken from the driver's record, and the code it returned for the pressed button.
TEST(AlertsTest, StyleFlagsGiveTheButtonsDefaultAndIconAndEachButtonItsCode)
{
    // `buttons` uses the driver's notation, with "*" after the default button. `press` is a button
    // bit, or 0 to let the box close unanswered, and `answer` is the code ShowCaution must then
    // return.
    struct Case {
        unsigned flags;
        const char16_t* buttons;
        int icon;
        unsigned press;
        int answer;
    };
    // In this table the low hex digit goes with the buttons and the high one with the icon. So
    // 0x24 gives Yes and No from the 4 and the question icon from the 2, while 0x13 gives three
    // buttons from the 3 and the stop icon from the 1. Flags of 0 still give the caution icon.
    const Case cases[] = {
        {0x31, u"OK* Cancel", UI_MessageBox::kIconCaution, kOK, 1},
        {0x31, u"OK* Cancel", UI_MessageBox::kIconCaution, kCancel, 2},
        {0x24, u"Yes* No", UI_MessageBox::kIconQuestion, kYes, 6},
        {0x24, u"Yes* No", UI_MessageBox::kIconQuestion, kNo, 7},
        {0x13, u"Yes* No Cancel", UI_MessageBox::kIconStop, kCancel, 2},
        {0x13, u"Yes* No Cancel", UI_MessageBox::kIconStop, kNo, 7},
        {0, u"OK*", UI_MessageBox::kIconCaution, kOK, 1},
        // A note (the About box): no alert icon.
        {0x40, u"OK*", UI_MessageBox::kIconNone, kOK, 1},
        // Information (a class definition found).
        {0x50, u"OK*", UI_MessageBox::kIconInformation, kOK, 1},
        // Closed without a button.
        {0x31, u"OK* Cancel", UI_MessageBox::kIconCaution, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " press " << c.press);
        // A new driver per row starts with an empty record, which is why the checks can expect
        // exactly one box and read seen[0].
        BoxDriver driver(alerttest::Press(c.press));
        EXPECT_EQ(ShowCaution(CString(u"Text"), c.flags), c.answer);
        ASSERT_EQ(driver.seen.size(), 1u);
        EXPECT_EQ(driver.seen[0].buttons, c.buttons);
        EXPECT_EQ(driver.seen[0].icon, c.icon);
        EXPECT_EQ(driver.seen[0].text, u"Text");
        EXPECT_EQ(driver.seen[0].title, u"");
        EXPECT_FALSE(driver.seen[0].busyCursorSuppressed); // no edit in progress
    }
}

// The title passed to ShowCautionWithTitle must leave no trace: its box has to match the one
// ShowCaution makes from the same text and flags.
TEST(AlertsTest, TitlesOfCautionsAndCustomButtonBoxesAreNotShown)
{
    // One driver records four boxes in call order: 0 is the titled caution, 1 the plain one, 2 the
    // revert box and 3 the rename box. Cancel is pressed in each, hence the answers of 2.
    BoxDriver driver(alerttest::Press(kCancel));
    ShowCautionWithTitle(CString(u"Text"), CString(u"A title"), 0x31);
    ShowCaution(CString(u"Text"), 0x31);
    EXPECT_EQ(DoRevertDocumentAlert(), 2);
    EXPECT_EQ(DoAskRenameAlert(CString(u"Rename it?")), 2);
    ASSERT_EQ(driver.seen.size(), 4u);
    EXPECT_EQ(driver.seen[0].title, driver.seen[1].title);
    EXPECT_EQ(driver.seen[0].title, u"");
    EXPECT_EQ(driver.seen[0].buttons, driver.seen[1].buttons);
    EXPECT_EQ(driver.seen[2].title, u"");
    EXPECT_EQ(driver.seen[2].text,
              u"Revert to the last saved version of this document? Reverting is not undoable.");
    EXPECT_EQ(driver.seen[2].buttons, u"Revert* Cancel");
    EXPECT_EQ(driver.seen[2].icon, UI_MessageBox::kIconCaution);
    EXPECT_EQ(driver.seen[3].buttons, u"Rename* Cancel");
}

// Checks that choosing one radio button clears the other, that a radio button without a caption is
// left out, and that the focus starts on the one that is on.
TEST(AlertsTest, RadioButtonsAreOneGroupAndTheChosenOneHasTheFocus)
{
    // The index is 0-based among the radio buttons shown, so 1 picks "Two".
    BoxDriver driver(alerttest::ChooseRadioAndPress(1, kOK));
    // `third` starts as true although its caption is blank below, so a box that wrote back a state
    // for the missing button would be noticed.
    bool first = true;
    bool second = false;
    bool third = true;
    EXPECT_EQ(ShowTarvelMessageBoxWithRadioButton(u"Choose", u"Text", kBlankString, kBlankString, u"One", u"Two",
                                                  kBlankString, first, second, third, nullptr, kOK | kCancel,
                                                  UI_MessageBox::kButtonOK, UI_MessageBox::kIconCaution),
              1);
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].radios, (std::vector<std::u16string>{u"One", u"Two"}));
    EXPECT_EQ(driver.seen[0].title, u"Choose"); // radio boxes keep their title
    // The focus is recorded as the box opens, before the driver acts: it is "One" here even though
    // the driver goes on to choose "Two".
    EXPECT_EQ(driver.seen[0].focus, u"One");
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(third); // no third button: unchanged

    // Opened with the second on, the second has the focus.
    driver.seen.clear();
    // The states carry over from the first box, so `second` is true on entry. The driver now
    // leaves the radio buttons alone, and the record was cleared so that seen[0] is the new box.
    driver.SetAct(alerttest::Press(kOK));
    ShowTarvelMessageBoxWithRadioButton(u"Choose", u"Text", kBlankString, kBlankString, u"One", u"Two", u"Three",
                                        first, second, third, nullptr, kOK | kCancel, UI_MessageBox::kButtonOK,
                                        UI_MessageBox::kIconCaution);
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].focus, u"Two");
}

// The radio states come back to the caller whichever button closes the box, but the stored
// preference changes only with OK.
TEST(AlertsTest, OptimizeOrSampleRemembersTheChoiceOnlyOnOk)
{
    // The preference outlives a single box, so it is set to a known value first: true stands for
    // optimising.
    KSPreferences::WriteProfileBool(u"Optimize Curves", u"OptimizeOrSample", true);
    BoxDriver driver(alerttest::ChooseRadioAndPress(1, kCancel));
    bool optimize = false;
    bool sample = false;
    EXPECT_EQ(DoOptimizeOrSampleMotionAlert(optimize, sample), 2);
    // Cancel still returns the radio choice made in the box, so `sample` is true here while the
    // preference below keeps its old value.
    EXPECT_FALSE(optimize);
    EXPECT_TRUE(sample);
    // The fallback is the opposite of the expected value here and in the later read, so a missing
    // key cannot pass for a stored one.
    EXPECT_TRUE(KSPreferences::GetProfileBool(u"Optimize Curves", u"OptimizeOrSample", false));
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].title, u"Optimize or Sample Motion Tween Path");
    EXPECT_EQ(driver.seen[0].focus, u"Optimize the path"); // the remembered choice

    driver.SetAct(alerttest::ChooseRadioAndPress(1, kOK));
    EXPECT_EQ(DoOptimizeOrSampleMotionAlert(optimize, sample), 1);
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Optimize Curves", u"OptimizeOrSample", true));
    // This box is opened just to see its focus: nothing is chosen, so "Sample across frames" must
    // come from the preference stored by the OK before it.
    driver.SetAct(alerttest::Press(kOK));
    DoOptimizeOrSampleMotionAlert(optimize, sample);
    EXPECT_EQ(driver.seen.back().focus, u"Sample across frames");
    // Puts back the value the test started from, so that the sampling choice does not reach
    // whatever reads the preference next.
    KSPreferences::WriteProfileBool(u"Optimize Curves", u"OptimizeOrSample", true);
}

// Checks which radio buttons the conflict box offers and which of the three states is set by
// choosing the last of them.
TEST(AlertsTest, LibraryConflictChoices)
{
    struct Case {
        bool component;
        int inDocument;
        int choices;
        const char16_t* title;
        size_t radios;
    };
    // A component conflict has two radio buttons even when three choices are asked for, as the
    // first row shows. A library conflict has as many as `choices` says.
    const Case cases[] = {
        {true, 0, 3, u"Resolve Component Conflict", 2},
        {true, 1, 2, u"Resolve Component Conflict", 2},
        {false, 0, 3, u"Resolve Library Conflict", 3},
        {false, 0, 2, u"Resolve Library Conflict", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        // Picks the last radio button. With three shown that is index 2 and sets `folder`; with
        // two it is index 1 and sets `replace`. In both cases `keep`, true on entry, must be
        // cleared.
        BoxDriver driver(alerttest::ChooseRadioAndPress(static_cast<int>(c.radios) - 1, kOK));
        bool keep = true;
        bool replace = false;
        bool folder = false;
        EXPECT_EQ(DoResolveLibraryConflictAlert(keep, replace, folder, c.component, c.inDocument, c.choices), 1);
        ASSERT_EQ(driver.seen.size(), 1u);
        EXPECT_EQ(driver.seen[0].title, c.title);
        EXPECT_EQ(driver.seen[0].radios.size(), c.radios);
        EXPECT_FALSE(keep);
        EXPECT_EQ(replace, c.radios == 2);
        EXPECT_EQ(folder, c.radios == 3);
    }
    // The drivers of the loop are gone by now, so this one records a single box: the component
    // wording used when inDocument is 1.
    BoxDriver driver(alerttest::Press(kOK));
    bool keep = true;
    bool replace = false;
    bool folder = false;
    DoResolveLibraryConflictAlert(keep, replace, folder, true, 1, 2);
    EXPECT_EQ(driver.seen[0].text, u"A component with this name already exists in the document:");
}

// The two states are written back when their check boxes exist and are left alone when the
// captions are blank.
TEST(AlertsTest, CheckBoxStatesComeBackOnlyFromTheirBoxes)
{
    BoxDriver driver(alerttest::TickAndPress(true, true, kOK));
    bool optional = false;
    bool extra = false;
    EXPECT_EQ(ShowTarvelMessageBoxWithCheckbox(kBlankString, u"Text", u"Go", kBlankString, u"Don't show again.",
                                               u"Open the settings", optional, extra, nullptr, kOK | kCancel,
                                               UI_MessageBox::kButtonOK, UI_MessageBox::kIconCaution),
              1);
    EXPECT_TRUE(optional);
    EXPECT_TRUE(extra);
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].buttons, u"Go* Cancel");
    // Both boxes read 0 because the record is taken before the driver ticks them; the states
    // checked above are from after the press.
    EXPECT_EQ(driver.seen[0].checkBoxes, u"extra:0 optional:0");

    // Without the texts there are no boxes, and the states stay.
    driver.seen.clear();
    // Both states are still true from the first box, so a call that reset them for the missing
    // check boxes would fail the checks below.
    EXPECT_EQ(ShowTarvelMessageBoxWithCheckbox(kBlankString, u"Text", kBlankString, kBlankString, kBlankString,
                                               kBlankString, optional, extra, nullptr, kOK, UI_MessageBox::kButtonOK,
                                               UI_MessageBox::kIconCaution),
              1);
    EXPECT_EQ(driver.seen[0].checkBoxes, u"");
    EXPECT_TRUE(optional);
    EXPECT_TRUE(extra);
}

// With no driver alive, a box cannot run: its text goes to the Output panel as one line and its
// default button gives the answer.
TEST(AlertsTest, WithoutAScreenABoxIsOneOutputLineAndItsDefaultAnswer)
{
    // The rest of the test depends on this. If boxes could run here, the calls below would open
    // them and wait.
    ASSERT_FALSE(UI_MessageBox::CanRunModal());
    OutputRecorder output;
    // Of the "$$$/key=text" form only the part after "=" is written, followed by a newline. The
    // default of 0x24 is Yes, hence 6.
    EXPECT_EQ(ShowCaution("$$$/Test/Question=Go on?", 0x24), 6);
    EXPECT_EQ(output.lines, std::vector<std::u16string>{u"Go on?\n"});
    EXPECT_EQ(ShowCaution(CString(u"Stop."), 0x10), 1);
    EXPECT_EQ(DoRevertDocumentAlert(), 1);
    bool optional = false;
    bool extra = true;
    // The default is Cancel here, and the check-box states must come back as they went in, one
    // false and one true.
    ShowTarvelMessageBoxWithCheckbox(kBlankString, u"Text", kBlankString, kBlankString, u"Don't show again.", u"Extra",
                                     optional, extra, nullptr, kOK | kCancel, UI_MessageBox::kButtonCancel,
                                     UI_MessageBox::kIconCaution);
    EXPECT_FALSE(optional);
    EXPECT_TRUE(extra);
    bool first = false;
    bool second = true;
    bool third = false;
    EXPECT_EQ(DoResolvePresetConflictAlert(first, second), 1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    // The five lines are the question, "Stop.", the revert box, the check-box message and the
    // preset conflict.
    EXPECT_EQ(output.lines.size(), 5u);
    EXPECT_EQ(ShowWarning(nullptr), 2);
    (void)third;
}

} // namespace
