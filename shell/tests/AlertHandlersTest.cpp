// The interactive master handlers: alerts of the model become message
// boxes (titles not shown), the dialog handler reaches the alerts of the
// same names, and the handlers come with the start-up steps and go with
// their owner.
#include "shell/AlertHandlers.h"

#include "Alerts/tests/AlertTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "Utility/PlayerDisableWarning.h"
#include "ShellTestSupport.h"
#include "orrin/Timers.h"
#include "shell/App.h"

#include <gtest/gtest.h>

namespace {

using alerttest::BoxDriver;
using kestopro::KsAlertHandler;
using kestopro::KsKestoDialogHandler;
using tarvel::alerts::UI_MessageBox;

TEST(AlertHandlersTest, AlertsOfTheModelAreBoxesWithoutTitleAndScriptsCanSendThemToOutput)
{
    // The master handler is a process-wide pointer to this local, so the test puts nullptr back as
    // its last step, before the local goes out of scope.
    KsAlertHandler handler;
    kestoprocore::alerts::InstallMasterAlertHandler(&handler);
    BoxDriver driver(alerttest::Press(UI_MessageBox::kButtonNo));
    // The style number picks both the buttons and the icon: 0x23 gives Yes, No and Cancel with the
    // question icon, and pressing No comes back as 7.
    EXPECT_EQ(SketchUtilities::DisplayMessageBoxWithTitle(u"Save changes?", u"Kesto Pro", 0x23, false), 7);
    EXPECT_EQ(SketchUtilities::DisplayMessageBox(u"Gone.", 0x10, false), 0); // OK only: closed without a button
    ASSERT_EQ(driver.seen.size(), 2u);
    EXPECT_EQ(driver.seen[0].title, u"");
    EXPECT_EQ(driver.seen[0].buttons, u"Yes* No Cancel");
    EXPECT_EQ(driver.seen[0].icon, UI_MessageBox::kIconQuestion);
    EXPECT_EQ(driver.seen[1].icon, UI_MessageBox::kIconStop);

    // With alerts switched off by a script, a call that is not forced is an
    // Output line; a forced one still shows.
    alerttest::OutputRecorder output;
    kestoprocore::alerts::SetAlertsToOutput(true);
    // The answer 0 stands for a box that was not shown. Of these two calls only the forced one
    // reaches the driver, so the count of boxes goes from 2 to 3, not to 4.
    EXPECT_EQ(SketchUtilities::DisplayMessageBox(u"Quiet", 0x31, false), 0);
    EXPECT_EQ(SketchUtilities::DisplayMessageBox(u"Loud", 0x24, true), 7);
    kestoprocore::alerts::SetAlertsToOutput(false);
    EXPECT_EQ(output.lines, std::vector<std::u16string>{u"Quiet\n"});
    EXPECT_EQ(driver.seen.size(), 3u);
    kestoprocore::alerts::InstallMasterAlertHandler(nullptr);
}

TEST(AlertHandlersTest, TheDialogHandlerForwardsToTheAlerts)
{
    KsKestoDialogHandler handler;
    // The three flags are passed by reference and written back: the third radio choice (index 2)
    // turns folder on and clears keep, which starts as true so that the change can be seen.
    BoxDriver driver(alerttest::ChooseRadioAndPress(2, UI_MessageBox::kButtonOK));
    bool keep = true;
    bool replace = false;
    bool folder = false;
    EXPECT_EQ(handler.DoResolveLibraryConflictAlert(keep, replace, folder, false, 0, 3), 1);
    EXPECT_TRUE(folder);
    EXPECT_FALSE(keep);

    driver.SetAct(alerttest::Press(UI_MessageBox::kButtonCancel));
    EXPECT_EQ(handler.DoMissingLibraryPathsAlert(CString(u"Missing: /lib")), 2);
    EXPECT_EQ(driver.seen.back().buttons, u"Update library path* Cancel");
    EXPECT_EQ(driver.seen.back().text, u"Missing: /lib");

    // Cancel still writes the chosen radio button back to the caller's flag, so sample becomes
    // true, but the stored preference keeps the value true written here. A caller must look at the
    // result 2 before it uses the flags.
    driver.SetAct(alerttest::ChooseRadioAndPress(1, UI_MessageBox::kButtonCancel));
    kestoprocore::KSPreferences::WriteProfileBool(u"Optimize Curves", u"OptimizeOrSample", true);
    bool optimize = true;
    bool sample = false;
    EXPECT_EQ(handler.DoOptimizeOrSampleMotionAlert(optimize, sample), 2);
    EXPECT_TRUE(sample);
    EXPECT_TRUE(kestoprocore::KSPreferences::GetProfileBool(u"Optimize Curves", u"OptimizeOrSample", false));

    driver.SetAct(alerttest::TickAndPress(false, true, UI_MessageBox::kButtonOK));
    // OK is answered with 2 here, while the library conflict alert above answers it with 1, so the
    // results of these alerts cannot be compared with one shared constant.
    EXPECT_EQ(handler.DoTarvelWarningDialog(CString(u"Handler warning"), CString(u"Text"), CString(), CString(), 1048,
                                            false, false, false, CString(u"Extra"), false),
              2);
    EXPECT_FALSE(handler.GetDontShowMeAgainState("Handler warning"));
    // The alternate player warning goes to the installed one, which says
    // whether it was closed with OK.
    std::string asked;
    auto previous = kestoprocore::alerts::InstallAlternatePlayerDisableWarning(
        [&](int minPlayer, bool playerMet, int minScript, bool scriptMet, const char* featureKey,
            const char* messageKey, bool showSettingsButton, int mode, CSketchDoc* doc) {
            asked = std::to_string(minPlayer) + (playerMet ? " met " : " not met ") + std::to_string(minScript) +
                    (scriptMet ? " met " : " not met ") + featureKey + " " + messageKey +
                    (showSettingsButton ? " button " : " no button ") + std::to_string(mode) + (doc ? " doc" : "");
            return false;
        });
    // The handler takes whole numbers and hands the warning booleans: 0 arrives as "not met", 1 as
    // "met" and as "button". The false returned by the warning comes back as 0.
    EXPECT_EQ(handler.DoPostAlternatePlayerDisableWarning(10, 0, 3, 1, "$$$/F=f", "$$$/M=m", 1, 2, nullptr), 0);
    EXPECT_EQ(asked, "10 not met 3 met $$$/F=f $$$/M=m button 2");
    kestoprocore::alerts::InstallAlternatePlayerDisableWarning(previous);
    EXPECT_EQ(handler.DoPostAlternatePlayerDisableWarning(10, 0, 3, 1, "$$$/F=f", "$$$/M=m", 1, 2, nullptr), 1)
        << "nothing to show";
}

TEST(AlertHandlersTest, TheHandlersComeWithTheStartUpStepsAndGoWithTheirOwner)
{
    // The timer backend is shared by the whole process, so it is reset both before the application
    // is made and at the end of the test.
    orrin::uisupport::ManualTimerBackend::Get().Reset();
    orrin::app::HeadlessFront front;
    kestopro::App app;
    app.SetUIFront(&front);
    {
        kestopro::InteractiveHandlers handlers(app);
        // Making the owner installs nothing yet; the handlers arrive with the steps of Initialize.
        // The casts go through pointers, so a handler of another class gives null and not an
        // exception.
        EXPECT_EQ(dynamic_cast<KsAlertHandler*>(&kestoprocore::alerts::GetMasterAlertHandler()), nullptr);
        app.Initialize();
        EXPECT_NE(dynamic_cast<KsAlertHandler*>(&kestoprocore::alerts::GetMasterAlertHandler()), nullptr);
        EXPECT_NE(dynamic_cast<KsKestoDialogHandler*>(kestoprocore::ui::GetMasterKestoDialogHandler()), nullptr);
        // Shutting down happens while the owner still lives, so the steps of termination run with
        // the interactive handlers in place. They are gone only after the scope closes.
        app.TerminateApplication();
    }
    EXPECT_EQ(dynamic_cast<KsAlertHandler*>(&kestoprocore::alerts::GetMasterAlertHandler()), nullptr);
    EXPECT_EQ(dynamic_cast<KsKestoDialogHandler*>(kestoprocore::ui::GetMasterKestoDialogHandler()), nullptr);
    orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(nullptr);
    orrin::uisupport::ManualTimerBackend::Get().Reset();
}

} // namespace
