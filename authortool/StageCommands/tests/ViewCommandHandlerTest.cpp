/*
 * Runs view commands against the shared command handler and checks both their effect on a stage
 * view, document or rulers and the state the enabler then reports. A command goes by name through
 * the registry to an ID, and from there to DoHandleCommand or DoCommandEnabled. The handler comes
 * from GetInstance and outlives each fixture, so its active view and rulers carry over between
 * tests. That is why each test first activates or deactivates a view, and why whatever it attached
 * is detached at the end.
 */
#include "StageCommands/ViewCommandHandler.h"

#include <gtest/gtest.h>

#include "AppFramework/SketchDocPlayers.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Preferences/KSPreferences.h"
#include "StageCommands/tests/ViewCommandTestSupport.h"

using namespace sketchviewtest;
using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;

namespace {

class ViewCommandHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewcommandtest::LoadApplicationCommandRegistry();
        handler = ViewCommandHandler::GetInstance();
        view.SetPage(&stage.scene);
        // Starts at the scale that Magnification.Percent100 sets, so one zoom in gives 6554 and
        // one zoom out returns to 3277.
        view.Zoom(3277, nullptr);
    }
    void TearDown() override
    {
        // The drawing is a member of this fixture and is about to be destroyed, so the handler
        // must let go of it first.
        handler->DeactivateView(&drawing);
        // Stored preferences also outlast the fixture; the next test must not start with a fit
        // setting left by this one.
        kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", 0);
    }
    int32_t Id(const char16_t* name) { return CommandRegistry::Get().CommandIDForName(name); }
    // The enabler's answer: whether it answered, and the state.
    std::pair<bool, EnablementParms> Ask(const char16_t* name)
    {
        // Both start false, so they have defined values even when the enabler does not answer.
        bool enabled = false, checked = false;
        std::u16string text;
        const bool answered = handler->DoCommandEnabled(Id(name), enabled, checked, text);
        EnablementParms parms;
        parms.enabled = enabled;
        parms.checked = checked;
        return {answered, parms};
    }

    // Order matters: the view takes the scroll's address and the drawing takes the base and the
    // view, so each is built after what it uses and destroyed before it.
    StageDocument stage;
    FakeScroll scroll;
    TestSketchView view{&scroll};
    kestopro::BaseDocument base{std::nullopt, u"Untitled-1"};
    viewcommandtest::StageDocumentView drawing{base, &view};
    ViewCommandHandler* handler = nullptr;
};

TEST_F(ViewCommandHandlerTest, WithoutAStageNodeZoomIsPassedOnAndMagnificationDoesNothing)
{
    handler->DeactivateView(handler->GetActiveView());
    EXPECT_FALSE(handler->DoHandleCommand(Id(u"View.ZoomIn")));
    EXPECT_FALSE(Ask(u"View.ZoomIn").first);
    // Unlike the zoom above, a magnification without a stage view still counts as handled; the
    // unchanged scale shows that it did nothing.
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"Magnification.Percent200")));
    EXPECT_EQ(view.GetScale(), 3277);
}

TEST_F(ViewCommandHandlerTest, ZoomCommandsSetTheScaleAndMagnificationsAreCheckedByScale)
{
    handler->ActivateView(&drawing);
    EXPECT_TRUE(handler->IsCurrentCommandHandler());
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.ZoomIn")));
    EXPECT_EQ(view.GetScale(), 6554);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.ZoomOut")));
    EXPECT_EQ(view.GetScale(), 3277);

    // Scales are the percentage of 3277, rounded: 50% is 1638.5, giving 1639, and 25% is 819.25,
    // giving 819.
    struct Case {
        const char16_t* name;
        SFIXED scale;
    } cases[] = {
        {u"Magnification.Percent200", 6554}, {u"Magnification.Percent400", 13108},
        {u"Magnification.Percent800", 26216}, {u"Magnification.Percent50", 1639},
        {u"Magnification.Percent25", 819},   {u"Magnification.Percent100", 3277},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(handler->DoHandleCommand(Id(c.name))) << c.scale;
        EXPECT_EQ(view.GetScale(), c.scale);
        // The six scales differ, so exactly one magnification may be checked after each command.
        for (const Case& other : cases) {
            const auto [answered, parms] = Ask(other.name);
            EXPECT_TRUE(answered);
            EXPECT_TRUE(parms.enabled);
            EXPECT_EQ(parms.checked, other.scale == c.scale) << c.scale << " / " << other.scale;
        }
    }
}

TEST_F(ViewCommandHandlerTest, FitInWindowIsCheckedUntilAFixedMagnificationEndsIt)
{
    handler->ActivateView(&drawing);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"Magnification.FitInWindow")));
    EXPECT_TRUE(Ask(u"Magnification.FitInWindow").second.checked);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"Magnification.Percent200")));
    EXPECT_FALSE(Ask(u"Magnification.FitInWindow").second.checked);
    EXPECT_EQ(view.GetScale(), 6554);
}

// View > Show Tab Order shows the stage objects' tab order relative to the
// document's mode and is checked while it does; again, it goes.
TEST_F(ViewCommandHandlerTest, ShowTabOrderTurnsTheDocumentsTabOrderOnAndOff)
{
    handler->ActivateView(&drawing);
    PlayersOf(stage.doc).SetTabOrderMode(0);
    ASSERT_TRUE(Ask(u"View.ShowTabOrder").second.enabled);
    EXPECT_FALSE(Ask(u"View.ShowTabOrder").second.checked);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.ShowTabOrder")));
    // Only this bit is compared, so other bits of the mode do not affect the result.
    EXPECT_EQ(PlayersOf(stage.doc).GetTabOrderMode() & 2, 2);
    EXPECT_TRUE(Ask(u"View.ShowTabOrder").second.checked);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.ShowTabOrder")));
    EXPECT_EQ(PlayersOf(stage.doc).GetTabOrderMode() & 2, 0);
    EXPECT_FALSE(Ask(u"View.ShowTabOrder").second.checked);
}

} // namespace

namespace {

struct FakeRulers : StageTabRulers {
    bool RulersShown() const override { return shown; }
    void ShowRulers(bool show) override { shown = show; }
    bool shown = true;
};

TEST_F(ViewCommandHandlerTest, RulersToggleOnTheCurrentTabAndAreCheckedWhileShown)
{
    FakeRulers rulers;
    handler->ActivateView(&drawing);
    handler->SetActiveTabRulers(nullptr);
    EXPECT_FALSE(handler->DoHandleCommand(Id(u"View.Rulers")));
    EXPECT_FALSE(Ask(u"View.Rulers").second.enabled);
    handler->SetActiveTabRulers(&rulers);
    EXPECT_TRUE(Ask(u"View.Rulers").second.checked);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.Rulers")));
    EXPECT_FALSE(rulers.shown);
    EXPECT_FALSE(Ask(u"View.Rulers").second.checked);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.Rulers")));
    EXPECT_TRUE(rulers.shown);
    // The rulers are local to this test, so the handler's pointer is cleared before they go out of
    // scope.
    handler->SetActiveTabRulers(nullptr);
}

} // namespace
