/*
 * Drives the view command handler through command ids looked up by name, then reads the result
 * from the view's scale and from the handler's enabled and checked answers. The registry and the
 * handler are process-wide singletons that outlive each test, while the document, scroll and view
 * are made anew, so setup and teardown must bring the shared state back in line. A test that
 * expects zooming to work first calls ActivateView, which the fixture leaves to it.
 */
#include "Stage/ViewCommandHandler.h"

#include <gtest/gtest.h>

#include "AppFramework/tests/SketchViewFixture.h"
#include "Preferences/KSPreferences.h"

using namespace sketchviewtest;
using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;

namespace {

class ViewCommandHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const struct {
            const char16_t* name;
            int32_t id;
        } names[] = {
            {u"View.ZoomIn", 33062},           {u"View.ZoomOut", 33063},
            {u"Magnification.FitInWindow", 32901}, {u"Magnification.CenterStage", 32902},
            {u"Magnification.Percent25", 32903}, {u"Magnification.Percent50", 32904},
            {u"Magnification.Percent100", 32905}, {u"Magnification.Percent200", 32907},
            {u"Magnification.Percent400", 32908}, {u"Magnification.Percent800", 32909},
            {u"Magnification.ShowFrame", 32910}, {u"Magnification.ShowAll", 32911},
        };
        CommandRegistry& registry = CommandRegistry::Get();
        // A name that already has an id keeps it, so the second and later tests in one process
        // register nothing twice.
        for (const auto& n : names)
            if (!registry.CommandIDForName(n.name))
                registry.RegisterCommand(n.name, n.id);
        handler = ViewCommandHandler::GetInstance();
        handler->RegisterCommands();
        view.SetPage(&stage.scene);
        // Starts each test at the scale that Percent100 sets, so one ZoomIn is expected to double
        // it to 6554.
        view.Zoom(3277, nullptr);
    }
    void TearDown() override
    {
        // The view dies with the fixture but the handler does not, so it must let go of the view
        // here.
        handler->DeactivateView(&view);
        kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", 0);
    }
    // Asks the registry instead of repeating the table's number, since a name registered earlier
    // may hold another id.
    int32_t Id(const char16_t* name) { return CommandRegistry::Get().CommandIDForName(name); }
    // The enabler's answer: whether it answered, and the state.
    std::pair<bool, EnablementParms> Ask(const char16_t* name)
    {
        // Both start false, so an answer that leaves them unset reads as disabled and unchecked.
        bool enabled = false, checked = false;
        std::u16string text;
        const bool answered = handler->DoCommandEnabled(Id(name), enabled, checked, text);
        EnablementParms parms;
        parms.enabled = enabled;
        parms.checked = checked;
        return {answered, parms};
    }

    StageDocument stage;
    FakeScroll scroll;
    // Declared after the scroll it points to, and so destroyed before it.
    TestSketchView view{&scroll};
    ViewCommandHandler* handler = nullptr;
};

TEST_F(ViewCommandHandlerTest, WithoutAStageNodeZoomIsPassedOnAndMagnificationDoesNothing)
{
    // Clears whichever node the shared handler holds, not just this test's view.
    handler->DeactivateView(handler->GetStageNode());
    EXPECT_FALSE(handler->DoHandleCommand(Id(u"View.ZoomIn")));
    EXPECT_FALSE(Ask(u"View.ZoomIn").first);
    // Unlike ZoomIn, the magnification is reported as handled, yet the scale must stay at 3277.
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"Magnification.Percent200")));
    EXPECT_EQ(view.GetScale(), 3277);
}

TEST_F(ViewCommandHandlerTest, ZoomCommandsSetTheScaleAndMagnificationsAreCheckedByScale)
{
    handler->ActivateView(&view);
    EXPECT_TRUE(handler->IsCurrentCommandHandler());
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.ZoomIn")));
    EXPECT_EQ(view.GetScale(), 6554);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"View.ZoomOut")));
    EXPECT_EQ(view.GetScale(), 3277);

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
        // The six scales are distinct, so exactly one magnification may be checked after each
        // command.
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
    handler->ActivateView(&view);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"Magnification.FitInWindow")));
    EXPECT_TRUE(Ask(u"Magnification.FitInWindow").second.checked);
    EXPECT_TRUE(handler->DoHandleCommand(Id(u"Magnification.Percent200")));
    EXPECT_FALSE(Ask(u"Magnification.FitInWindow").second.checked);
    EXPECT_EQ(view.GetScale(), 6554);
}

} // namespace
