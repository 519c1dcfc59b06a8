// The Color Picker dialog run by the scripted modal driver: its picker and
// buttons, the remembered mode index, the application's flag and the wait
// for the mouse button's release after a drag.
#include "ui/UI_TarvelControls_Kesto/ColorPickerDialog.h"

#include "Preferences/KSPreferences.h"
#include "shell/App.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace kestopro;
using nubraui::controls::UI_Dialog;
using nubraui::controls::UI_RadioGroup;

namespace {

// Each test gets its own App and shownIndex, because gtest builds a new fixture object per test,
// while the preferences home is shared by the suite. A mode index stored by one test is therefore
// still there for the tests that run after it.
class ColorPickerDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Preferences of a home of our own: none stored at first.
        s_home = std::filesystem::temp_directory_path() / ("kesto-picker-dialog-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_home);
        // The last argument replaces a value the environment may already hold, so the run uses the
        // directory just created.
        setenv("KESTO_HOME_ROOT", s_home.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("KESTO_HOME_ROOT");
        // With an error_code, a failed removal is reported here instead of thrown out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(s_home, ignored);
    }
    void SetUp() override { nubraui::ui::ScriptedKeyState::Get().Reset(); }
    // The modal driver and the scripted key state outlive the test. The driver's lambda refers to
    // the fixture and to locals of the test body, so it must be dropped here, before another test
    // opens a dialog.
    void TearDown() override
    {
        UI_Dialog::SetScriptedModalDriver(nullptr);
        nubraui::ui::ScriptedKeyState::Get().Reset();
    }
    static UI_RadioGroup& DialogRadios(const ColorPickerDialog_Kesto& d)
    {
        return *d.GetPicker().FindChildAs<UI_RadioGroup>("radio_group");
    }
    static UI_ColorPickerControlsContainer_Kesto& DialogPicker(const ColorPickerDialog_Kesto& d)
    {
        return dynamic_cast<UI_ColorPickerControlsContainer_Kesto&>(d.GetPicker());
    }
    // Runs the opener's sequence with a driver that picks a mode and ends
    // with OK or Cancel.
    bool OpenAndEnd(ColorRGBA& colour, int radio, bool ok)
    {
        // The driver runs inside RunColorPickerDialog, so the flag is seen set here and clear
        // again after the call. The index is read before the radio choice is made; it is the one
        // the dialog opened with, not the one picked.
        UI_Dialog::SetScriptedModalDriver([&, radio, ok](UI_Dialog& dialog) {
            auto& picker = dynamic_cast<ColorPickerDialog_Kesto&>(dialog);
            EXPECT_TRUE(app.pickerDialogOpen);
            shownIndex = picker.GetRadioGrpIndex();
            DialogRadios(picker).UI_UserChose(static_cast<size_t>(radio));
            nubraui::controls::FindMarkedButton(dialog, ok)->Click();
        });
        const bool answered = RunColorPickerDialog(colour);
        EXPECT_FALSE(app.pickerDialogOpen);
        return answered;
    }

    App app;
    // Starts at a value that is no radio index, so a driver that did not run fails the comparison
    // with the expected index.
    int shownIndex = -2;
    static inline std::filesystem::path s_home;
};

TEST_F(ColorPickerDialogTest, TheModeIndexStartsAtHueIsRememberedAfterOkAndKeptAfterCancel)
{
    {
        // The dialog lives in an inner block, so that its destruction comes before the flag is
        // checked again below.
        auto dialog = std::make_shared<ColorPickerDialog_Kesto>(nullptr, nullptr, false);
        EXPECT_EQ(dialog->UI_GetTitle(), u"Color Picker");
        EXPECT_EQ(dialog->GetNodeID(), "ColorPickerDialog_Kesto");
        EXPECT_EQ(dialog->GetRadioGrpIndex(), 0);
        EXPECT_EQ(nubraui::ui::UI_SubView::UI_GetKeyboardFocus(), DialogRadios(*dialog).GetButton(0));
        EXPECT_EQ(DialogPicker(*dialog).GetSquareView().GetMode(), kPickerRed) << "made in red mode";
        EXPECT_TRUE(app.pickerDialogOpen);
        EXPECT_EQ(nubraui::controls::FindMarkedButton(*dialog, true)->GetText(), u"OK");
        EXPECT_EQ(nubraui::controls::FindMarkedButton(*dialog, false)->GetText(), u"Cancel");
    }
    EXPECT_FALSE(app.pickerDialogOpen) << "a dialog that never ran leaves no flag";

    // Green with half alpha: picking the blue mode and pressing OK has to leave both values as
    // they are, since a mode is not a colour.
    ColorRGBA colour{0, 1, 0, 0.5f};
    EXPECT_TRUE(OpenAndEnd(colour, 5, true));
    EXPECT_EQ(shownIndex, 0);
    EXPECT_EQ(colour.green, 1);
    EXPECT_EQ(colour.alpha, 0.5f);
    // The default of -1 tells a missing entry from a stored index.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(kColorPickerDialogSection, kColorPickerDialogRadioKey, -1), 5);

    EXPECT_FALSE(OpenAndEnd(colour, 4, false));
    EXPECT_EQ(shownIndex, 5) << "the next dialog opens at the blue mode";
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(kColorPickerDialogSection, kColorPickerDialogRadioKey, -1), 5)
        << "Cancel writes nothing";
}

TEST_F(ColorPickerDialogTest, OKReturnsThePickedColourAndCancelTheGivenOne)
{
    ColorRGBA colour{0.2f, 0.4f, 0.6f, 1};
    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& dialog) {
        auto& picker = DialogPicker(dynamic_cast<ColorPickerDialog_Kesto&>(dialog));
        EXPECT_FLOAT_EQ(picker.GetColorRGB().blue, 0.6f);
        // The model is copied, one component is changed and the copy is handed to ModelUpdate,
        // which compares it with the picker's own state.
        ColorPickerModel candidate = picker.GetConstModel();
        candidate.red = 1;
        picker.ModelUpdate(candidate);
        nubraui::controls::FindMarkedButton(dialog, true)->Click();
    });
    ASSERT_TRUE(RunColorPickerDialog(colour));
    EXPECT_EQ(colour.red, 1);
    EXPECT_FLOAT_EQ(colour.green, 0.4f);
    ColorRGBA kept = colour;
    UI_Dialog::SetScriptedModalDriver([](UI_Dialog&) {}); // left open: ends as cancelled
    EXPECT_FALSE(RunColorPickerDialog(kept));
    EXPECT_EQ(kept.red, colour.red);
}

TEST_F(ColorPickerDialogTest, OnlyADragWaitsForTheReleaseAndOneWaitRunsAtATime)
{
    auto dialog = std::make_shared<ColorPickerDialog_Kesto>(nullptr, nullptr, false);
    ColorPickerDialog_Kesto* d = dialog.get();
    // The callback holds a plain pointer. A shared_ptr inside a callback kept by the dialog would
    // make the dialog own itself.
    dialog->InstallColorChangedFunction(std::make_shared<std::function<void()>>([d] { d->HandleColorChanged(); }));
    dialog->SetColor({1, 0, 0, 1});
    UI_ColorPickerControlsContainer_Kesto& picker = DialogPicker(*dialog);
    // Each call changes green alone, and the installed callback then reaches HandleColorChanged,
    // where the wait may start.
    auto change = [&](double green) {
        ColorPickerModel candidate = picker.GetConstModel();
        candidate.green = green;
        picker.ModelUpdate(candidate);
    };
    change(0.1); // typing: no button held
    EXPECT_EQ(dialog->GetReleaseTimerId(), 0);

    nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(1);
    change(0.2);
    const int first = dialog->GetReleaseTimerId();
    ASSERT_NE(first, 0);
    EXPECT_EQ(dialog->UI_GetTimerInterval(first), 0.3);
    // A further change during the drag replaces the running wait by one with a new id. An interval
    // below 0 means that no such timer exists any more.
    change(0.3);
    const int second = dialog->GetReleaseTimerId();
    EXPECT_NE(second, first);
    EXPECT_LT(dialog->UI_GetTimerInterval(first), 0) << "the superseded wait is removed";
    EXPECT_FALSE(dialog->HandleTimer(first));
    // Fired with the button down, the timer stays: the same id can be fired again below. The
    // initial colour still has green 0 from SetColor.
    dialog->UI_FireTimer(second);
    EXPECT_EQ(picker.GetConstModel().initialColor.green, 0) << "the button is still down";

    nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(0);
    // With the button up, the firing takes the current green of 0.3 into the initial colour and
    // ends the wait, so the id goes back to 0.
    dialog->UI_FireTimer(second);
    EXPECT_FLOAT_EQ(picker.GetConstModel().initialColor.green, 0.3f);
    EXPECT_EQ(dialog->GetReleaseTimerId(), 0);
    EXPECT_LT(dialog->UI_GetTimerInterval(second), 0);
    EXPECT_FALSE(dialog->HandleTimer(second)) << "once";
}

} // namespace
