// The player and script version warning: the required target by range,
// by feature and for the runtime, the current target of the document, the
// alternate texts, the box with and without the Publish Settings button,
// and the stored don't-show-again state afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SketchView/SketchView.h"
#include "Alerts/OptionalDialog.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "Publish/HtmlTemplates.h"
#include "TarvelDialogs/PlayerWarning.h"
#include "TarvelDialogs/tests/PublishTestSupport.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Utility/PlayerDisableWarning.h"

namespace playerwarning {

using alerttest::BoxDriver;
using tarvel::alerts::UI_MessageBox;

constexpr const char* kDontShowKey = "$$$/IDS_PUB_PLAYER_VERSION_WARNING=Player version warning";

// Built-in players 40 and 42 (none of 41 or 43), and a device whose
// definition supports "gpuBlend", besides whatever the application ships.
void AddPlayers()
{
    kestotest::AddBuiltInTestPlayer("Forty", "Testing Player 40", 40);
    kestotest::AddBuiltInTestPlayer("FortyTwo", "Testing Player 42", 42);
    kestotest::AddTestPlayers("Handset", "<player id=\"Handset\" name=\"Handset\" version=\"40\" minasversion=\"1\">"
                                         "<path builtin=\"true\"/><feature name=\"gpuBlend\" supported=\"true\"/></player>");
}

// The stage's view is the active one while it lives.
struct ActiveStage : publishtest::ProfilesStage {
    applicationviews::testsupport::FakeApplicationViews<> fakeViews{[this]() -> CSketchView* { return &view; }};
};

std::string Message(const CPlayerWarningModel& model)
{
    return model.LoadMainWarningString().ToUtf8();
}

CPlayerWarningModel Needs(int minPlayer, int maxPlayer, bool playerMet, int minScript, int maxScript, bool scriptMet)
{
    CPlayerWarningModel model;
    model.m_minPlayer = minPlayer;
    model.m_maxPlayer = maxPlayer;
    model.m_playerMet = playerMet;
    model.m_minScript = minScript;
    model.m_maxScript = maxScript;
    model.m_scriptMet = scriptMet;
    return model;
}

TEST(CPlayerWarningModel, TheRequiredTargetNamesBuiltInPlayersAndNumbersTheOthers)
{
    ActiveStage s;
    AddPlayers();
    s.d.doc.WritePublishProfileInt(u"Vector", u"Version", 9);
    CString current;
    int version = 0;
    s.d.doc.GetVersionAndPlayerName(version, current);
    const std::string prefix = "This feature is not supported by " + current.ToUtf8() + ". To use this feature, you must target ";
    struct Case {
        int minimum, maximum;
        const char* required;
    };
    const Case cases[] = {
        {41, 0, "Kesto Player 41"},
        {40, 0, "Testing Player 40"},
        {40, 42, "Testing Player 40 - Testing Player 42"},
        {40, 43, "Testing Player 40 - Kesto Player 43"},
        {41, 42, "Kesto Player 41 - Testing Player 42"},
        {41, 43, "Kesto Player 41 - Kesto Player 43"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required);
        EXPECT_EQ(Message(Needs(c.minimum, c.maximum, false, 0, 0, true)), prefix + c.required + ".");
    }
}

TEST(CPlayerWarningModel, ScriptsFeaturesTheRuntimeAndTheAlternateTexts)
{
    ActiveStage s;
    AddPlayers();
    s.d.doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    s.d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 2);

    // Player met, script not: the document's version against the minimum.
    CPlayerWarningModel script = Needs(10, 0, true, 3, 0, false);
    EXPECT_EQ(Message(script), "This feature is not supported by ActionScript 2.0. To use this feature, you must "
                               "target ActionScript 3.");
    script.m_maxScript = 3;
    script.m_minScript = 1;
    EXPECT_NE(Message(script).find("target ActionScript 1 - 3."), std::string::npos) << Message(script);

    // Named: the feature comes first.
    CPlayerWarningModel named = Needs(10, 0, true, 3, 0, false);
    named.m_nameFeature = true;
    named.SetFeatureName("$$$/IDS_EXPORT_WARNING_THREED=3D Transformation");
    EXPECT_EQ(Message(named), "3D Transformation is not supported by ActionScript 2.0. To use this feature, you must "
                              "target ActionScript 3.");

    // A feature query: the definitions that support it, none when none does.
    CPlayerWarningModel query = Needs(40, 0, false, 0, 0, true);
    query.m_featureQuery = CString(u"gpuBlend");
    EXPECT_NE(Message(query).find("you must target Handset."), std::string::npos) << Message(query);
    query.m_featureQuery = CString(u"noSuchFeature");
    EXPECT_NE(Message(query).find("you must target ."), std::string::npos) << Message(query);

    // The runtime target alone, even with the script not met.
    CPlayerWarningModel runtime = Needs(40, 0, false, 3, 0, false);
    runtime.m_runtimeTarget = true;
    EXPECT_NE(Message(runtime).find("you must target Corvane Vaylo."), std::string::npos) << Message(runtime);

    // Alternate texts: mode 1 takes the required target only, mode 2 both.
    CPlayerWarningModel alternate = Needs(41, 0, false, 0, 0, true);
    alternate.m_alternateMessageKey = "$$$/Test/Alternate=Needs @0 (now @1).";
    alternate.m_messageMode = 1;
    EXPECT_EQ(Message(alternate), "Needs Kesto Player 41 (now ).");
    alternate.m_messageMode = 2;
    alternate.m_document = &s.d.doc;
    CString current;
    int version = 0;
    s.d.doc.GetVersionAndPlayerName(version, current);
    EXPECT_EQ(Message(alternate), "Needs " + current.ToUtf8() + " (now Kesto Player 41).");
}

TEST(CPlayerWarningModel, WithoutADocumentTheCurrentTargetIsEmptyAndTheScriptReadsZero)
{
    CPlayerWarningModel model = Needs(41, 0, false, 3, 0, false);
    EXPECT_EQ(Message(model), "This feature is not supported by ActionScript 0.0. To use this feature, you must "
                              "target Kesto Player 41, ActionScript 3.");
}

TEST(PlayerWarningDialog, TheSettingsButtonOpensThePublishSettingsAndTheStoredChoiceIsCleared)
{
    ActiveStage s;
    tarvel::dialogs::InstallPlayerWarnings();
    CSketchView* active = &s.view;
    // Publish Settings opens only with an HTML template in the user's folder.
    const std::filesystem::path templates(CHtmlTemplateList::GetHtmlFolder().ToUtf8());
    std::filesystem::create_directories(templates);
    std::ofstream(templates / "t.html") << "$TTT\n$DF\nx\n";
    int opened = 0;
    CSketchView::SetPublishSettingsRunner([&](CSketchView* view) {
        EXPECT_EQ(view, active);
        ++opened;
        return true;
    });

    BoxDriver driver(alerttest::Press(UI_MessageBox::kButtonIgnore));
    TarvelWarningDialog::SetDontShowMeAgainState(kDontShowKey, true);
    EXPECT_FALSE(PostPlayerDisableWarning(8, 0, false, 0, 0, true, CString(u"Filters"), true, false, false, false));
    ASSERT_EQ(driver.seen.size(), 1u);
    EXPECT_EQ(driver.seen[0].title, u"Corvane Kesto Professional");
    EXPECT_EQ(driver.seen[0].buttons, u"OK* Publish Settings...");
    EXPECT_NE(CString(driver.seen[0].text).ToUtf8().find("you must target Kesto Player 8."), std::string::npos);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(TarvelWarningDialog::GetDontShowMeAgainState(kDontShowKey));

    // Closed without a button (Escape): OK, nothing opened.
    driver.SetAct({});
    EXPECT_TRUE(PostPlayerDisableWarning(8, 0, false, 0, 0, true, CString(u"Filters"), true, false, false, false));
    EXPECT_EQ(opened, 1);
    // Without the button: OK, whatever closed the box.
    EXPECT_TRUE(PostPlayerDisableWarning(8, 0, false, 0, 0, true, CString(u"Filters"), false, false, false, false));
    EXPECT_EQ(driver.seen.back().buttons, u"OK*");
    driver.SetAct(alerttest::Press(UI_MessageBox::kButtonOK));
    EXPECT_TRUE(PostAlternatePlayerDisableWarning(8, false, 0, true, "$$$/F=Filters", "$$$/M=@0 only.", true, 1,
                                                  &s.d.doc));
    EXPECT_EQ(driver.seen.back().text, u"Kesto Player 8 only.");
    EXPECT_EQ(opened, 1);

    CSketchView::SetPublishSettingsRunner(nullptr);
    kestoprocore::alerts::InstallPlayerDisableWarning(nullptr);
    kestoprocore::alerts::InstallAlternatePlayerDisableWarning(nullptr);
}

} // namespace playerwarning
