// Warnings with a don't-show-again box: what is remembered in the
// preferences, when the box is skipped, the Output line while scripts run
// without interaction, and keys that are any title text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Alerts/Alerts.h"
#include "Alerts/OptionalDialog.h"
#include "Utility/MasterHandlers.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Preferences/KSPreferences.h"

namespace {

using alerttest::BoxDriver;
using kestoprocore::KSPreferences;
using tarvel::alerts::UI_MessageBox;

constexpr unsigned kPressOk = UI_MessageBox::kButtonOK;
constexpr unsigned kPressCancel = UI_MessageBox::kButtonCancel;

// Wraps the warning dialog and the preferences it writes, so that a test can compare the answer,
// the number of boxes shown and the stored state for one title.
class OptionalDialogTest : public testing::Test {
protected:
    // A title of its own per test: states are shared by title.
    std::u16string Title(const char16_t* name) { return std::u16string(u"Warning ") + name; }
    // Runs one warning to its end and returns its answer, 1 for OK and 2 for Cancel. A new dialog
    // is built per call, so whatever a second call knows about the first has come through the
    // preferences.
    int Warn(const std::u16string& title, bool rememberCancel, bool noBox = false, const char16_t* text = u"Careful")
    {
        TarvelWarningDialog dialog(title.c_str(), text, nullptr, nullptr, 1048, false, rememberCancel, noBox,
                                   nullptr, false);
        return dialog.DoModal();
    }
    // The fallback "absent" tells a key that was never written from one that holds "FALSE".
    CString Stored(const std::u16string& key)
    {
        return KSPreferences::GetProfileString(kWarningDialogSection, key.c_str(), u"absent");
    }
    // Asks the section's table directly whether the key exists, whatever its value. Keys are
    // looked up there as UTF-8.
    bool Has(const std::u16string& key)
    {
        return KSPreferences::GetInstanceBySection(kWarningDialogSection)
            ->m_propList.HasKey(CString(key).ToUtf8());
    }
};

// Follows one title through its states: shown and ticked, skipped, skipped again for another text,
// then cleared and shown again.
TEST_F(OptionalDialogTest, ATickedOkIsRememberedAndAnsweredWithoutABox)
{
    const std::u16string title = Title(u"ok");
    BoxDriver driver(alerttest::TickAndPress(true, false, kPressOk));
    EXPECT_EQ(Warn(title, false), 1);
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].buttons, u"OK* Cancel");
    // There is no "extra" entry, since the dialog was given no text for a second check box.
    EXPECT_EQ(driver.seen[0].checkBoxes, u"optional:0");
    EXPECT_EQ(Stored(title), u"TRUE");
    EXPECT_EQ(Warn(title, false), 1);
    EXPECT_EQ(driver.seen.size(), 1u); // no box the second time
    // A second warning of the same title shares the state.
    EXPECT_EQ(Warn(title, true, false, u"Another text"), 1);
    EXPECT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(tarvel::alerts::GetDontShowMeAgainState(CString(title).ToUtf8().c_str()), 1);
    // Clearing the state by title brings the box back, so the count goes from 1 to 2 with the next
    // call.
    TarvelWarningDialog::SetDontShowMeAgainState(CString(title).ToUtf8().c_str(), false);
    EXPECT_EQ(Warn(title, false), 1);
    EXPECT_EQ(driver.seen.size(), 2u);
}

// A ticked box closed with Cancel is stored when rememberCancel is true; otherwise the tick is
// dropped and the warning returns.
TEST_F(OptionalDialogTest, ATickedCancelIsRememberedOnlyWhenAskedFor)
{
    const std::u16string remembered = Title(u"cancel remembered");
    BoxDriver driver(alerttest::TickAndPress(true, false, kPressCancel));
    EXPECT_EQ(Warn(remembered, true), 2);
    EXPECT_EQ(Stored(remembered), u"TRUE");
    // The title's own key says whether to skip the box, and the key with "_Value" says which
    // answer to give: false means Cancel. The fallback of true shows that false was really stored.
    EXPECT_FALSE(KSPreferences::GetProfileBool(kWarningDialogSection, (remembered + u"_Value").c_str(), true));
    EXPECT_EQ(Warn(remembered, true), 2);
    EXPECT_EQ(driver.seen.size(), 1u);

    const std::u16string forgotten = Title(u"cancel forgotten");
    EXPECT_EQ(Warn(forgotten, false), 2);
    // The tick was made, yet "FALSE" is stored because Cancel was not to be remembered, and
    // "_Value" holds true.
    EXPECT_EQ(Stored(forgotten), u"FALSE");
    EXPECT_TRUE(KSPreferences::GetProfileBool(kWarningDialogSection, (forgotten + u"_Value").c_str(), false));
    EXPECT_EQ(Warn(forgotten, false), 2);
    // One box came from the remembered title and two from this one.
    EXPECT_EQ(driver.seen.size(), 3u); // shown again

    // Untouched box, OK: nothing remembered.
    const std::u16string untouched = Title(u"untouched");
    driver.SetAct(alerttest::Press(kPressOk));
    EXPECT_EQ(Warn(untouched, true), 1);
    EXPECT_EQ(Stored(untouched), u"FALSE");
}

TEST_F(OptionalDialogTest, WithoutTheBoxNothingIsReadOrWrittenAndTheBoxAlwaysShows)
{
    const std::u16string title = Title(u"no box");
    // Sets a key one letter longer than the title. It must neither silence the warning nor count
    // as the title's key in the checks below.
    KSPreferences::WriteProfileString(kWarningDialogSection, (title + u"x").c_str(), u"TRUE");
    BoxDriver driver(alerttest::TickAndPress(true, false, kPressOk));
    EXPECT_EQ(Warn(title, true, true), 1);
    EXPECT_EQ(Warn(title, true, true), 1);
    EXPECT_EQ(driver.seen.size(), 2u);
    EXPECT_EQ(driver.seen[0].checkBoxes, u""); // no optional box
    EXPECT_FALSE(Has(title));
    EXPECT_FALSE(Has(title + u"_Value"));
}

// While alerts go to the Output panel, the warning's text is written there, no box is run and the
// caller still gets an answer.
TEST_F(OptionalDialogTest, ScriptsWithoutInteractionGetTheStoredAnswerAndAnOutputLine)
{
    const std::u16string title = Title(u"scripted");
    // Pressing Cancel would answer 2, so the 1 expected below also shows that the driver was never
    // asked.
    BoxDriver driver(alerttest::Press(kPressCancel));
    alerttest::OutputRecorder output;
    // The setting is shared by the whole process, so its old value is kept and put back right
    // after the call.
    const bool before = kestoprocore::alerts::AlertsGoToOutput();
    kestoprocore::alerts::SetAlertsToOutput(true);
    EXPECT_EQ(Warn(title, true, false, u"Scripted warning"), 1);
    kestoprocore::alerts::SetAlertsToOutput(before);
    EXPECT_TRUE(driver.seen.empty());
    EXPECT_EQ(output.lines, std::vector<std::u16string>{u"Scripted warning\n"});
    EXPECT_EQ(tarvel::alerts::ShowWarning(nullptr), 2);
}

// The return value is not the button but the check boxes: 1 for the optional one plus 2 for the
// extra one, so both ticked give 3 even though Cancel is pressed.
TEST_F(OptionalDialogTest, TheForwarderAnswersTheCheckBoxBits)
{
    struct Case {
        bool tickOptional;
        bool tickExtra;
        int bits;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BoxDriver driver(alerttest::TickAndPress(c.tickOptional, c.tickExtra, kPressCancel));
        // States are shared by title, so each row gets its own, from "bits a" to "bits d", and
        // cannot be silenced by an earlier row.
        const CString title(Title(u"bits ") + static_cast<char16_t>(u'a' + n++));
        EXPECT_EQ(tarvel::alerts::DoTarvelWarningDialog(title, CString(u"Text"), CString(u"Yes"), CString(),
                                                        1048, false, false, false, CString(u"Open settings"), false),
                  c.bits);
        ASSERT_EQ(driver.seen.size(), 1u);
        EXPECT_EQ(driver.seen[0].buttons, u"Yes* Cancel");
    }
}

// Titles serve as keys, so quotes, angle brackets, accents and other scripts in them must survive
// being written to a file and read back.
TEST(OptionalDialogKeysTest, TitleKeysRoundTripThroughThePreferenceFiles)
{
    // The preferences are pointed at a folder of the test's own, emptied first so that files left
    // by an earlier run cannot supply the keys.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kesto_optional_keys";
    std::filesystem::remove_all(home);
    ::setenv("KESTO_HOME_ROOT", home.c_str(), 1);
    const std::u16string keys[] = {
        u"Player version warning",
        u"Can't \"convert\" <this> & that",
        u"Avertissement: conversion d\u2019objets \u00e9l\u00e9mentaires \u2014 \u56fe\u5f62",
    };
    for (const std::u16string& key : keys)
        KSPreferences::WriteProfileString(kWarningDialogSection, key.c_str(), u"TRUE");
    // With the table emptied, the reads below can only find the keys by loading the files again.
    ASSERT_TRUE(KSPreferences::WritePreferences()); // written and the table emptied
    for (const std::u16string& key : keys) {
        SCOPED_TRACE(CString(key).ToUtf8());
        EXPECT_TRUE(TarvelWarningDialog::GetDontShowMeAgainState(CString(key).ToUtf8().c_str()));
        // This driver has no action; it is there to record a box if one should appear.
        BoxDriver driver;
        TarvelWarningDialog dialog(key.c_str(), u"Text", nullptr, nullptr, 1048, false, false, false, nullptr,
                                   false);
        // Only the title's own key was written, without a "_Value" key, and the answer is then OK.
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_TRUE(driver.seen.empty());
    }
    // Empties the table while the variable still points to the test's folder, so the test keys are
    // not left in memory for another home.
    KSPreferences::WritePreferences();
    ::unsetenv("KESTO_HOME_ROOT");
    std::filesystem::remove_all(home);
}

} // namespace
