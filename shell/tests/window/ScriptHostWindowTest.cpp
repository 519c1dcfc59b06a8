// The script host in the whole main window, offscreen: the forced active
// view (while a script works on the drawing behind the tab in front, that
// drawing's stage view is the active one and its document view gets the
// commands; then the tab in front gets them back, unless the view is kept),
// and the interface's theme change reaching scripts.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include "JavaScript/Interp/JSInterp.h"
#include "Stage/ViewCommandHandler.h"
#include "Timeline/TrackControl.h"
#include "nubraui/ui/Theme.h"

namespace {

using kestotest::AppWindowHarness;

CSketchView* CommandsView()
{
    kestopro::DocumentView* view = ViewCommandHandler::GetInstance()->GetActiveView();
    return view ? view->GetSketchView() : nullptr;
}

// The stage view the timeline shows (null without the panel).
CSketchView* TimelineView()
{
    tarvel::TarvelTrackControl* track = tarvel::FindTimelineTrackControl();
    return track ? track->GetView() : nullptr;
}

TEST(ForcedViewWindow, AScriptWorksOnTheDrawingBehindAndTheTabInFrontGetsTheCommandsBack)
{
    AppWindowHarness h("kesto_shell_commands_tests");
    CSketchView* behind = h.NewDrawing();
    CSketchView* front = h.NewDrawing();
    ASSERT_TRUE(behind && front && behind != front);
    ASSERT_EQ(h.app.GetActiveSketchView(), front);
    ASSERT_EQ(CommandsView(), front);
    {
        JSInterp::stForceActiveSketchView force(behind);
        EXPECT_EQ(h.app.GetActiveSketchView(), behind);
        EXPECT_EQ(JSInterp::GetInstance()->GetActiveSketchView(), behind);
        EXPECT_EQ(CommandsView(), behind);
        EXPECT_EQ(TimelineView(), behind);
        // Forcing the forced view again changes nothing.
        JSInterp::stForceActiveSketchView again(behind);
    }
    EXPECT_EQ(h.app.GetActiveSketchView(), front);
    EXPECT_EQ(CommandsView(), front);
    EXPECT_EQ(TimelineView(), front);
    {
        // The view of the document in front is forced as it stands.
        JSInterp::stForceActiveSketchView same(front);
        EXPECT_EQ(JSInterp::GetInstance()->GetForcedSketchView(), nullptr);
    }
    {
        JSInterp::stForceActiveSketchView kept(behind, true);
    }
    EXPECT_EQ(CommandsView(), behind) << "a kept view keeps the commands";
    EXPECT_EQ(h.app.GetActiveSketchView(), front) << "the forced view itself ends with its scope";
}

TEST(ScriptHostWindow, ATurnOfTheThemeReachesTheScriptsListeners)
{
    AppWindowHarness h("kesto_shell_commands_tests");
    JsksDoc* scope = JSInterp::GetInstance()->GetFirstScope();
    ASSERT_TRUE(scope);
    CString result;
    JSInterp::ExecuteScript(scope, u"var turns = 0; ks.addEventListener('themeChanged', function () { turns++; })",
                            CString(u"theme.jsks"), 1, CString(), &result);
    nubraui::ui::AnnounceThemeChange();
    JSInterp::ExecuteScript(scope, u"turns", CString(u"theme.jsks"), 1, CString(), &result);
    EXPECT_EQ(result, CString(u"1"));
}

} // namespace
