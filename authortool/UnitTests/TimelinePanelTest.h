// The "timeline" suite (run inside "panel"): layers and frames through the
// timeline's commands (TimelineModel) and the track control.
//
// GetTimelinePanel, GetCurrentTrackControl, SelectLayer and SelectFrames
// are for other suites that work on the timeline too.
#pragma once

#include "selftest/harness/KestoTestSuites.h"
#include "selftest/harness/TestMedia.h"
#include "Timeline/TimelineModel.h"

class CPicFrame;

namespace tarvel {
class TarvelTimelinePanel;
class TarvelTrackControl;
} // namespace tarvel

namespace KestoUnitTests {

class TimelinePanelTest : public KestoUnitTestBase {
public:
    static constexpr const char* kSuiteName = "timeline";
    // The timeline panel's tab type.
    static constexpr int kTimelineTabType = 266;
    static nubraunittesting::Test* CreateTest();

    // The timeline panel, opened when it is closed (checks the active
    // document and the workspace first); never null.
    static tarvel::TarvelTimelinePanel* GetTimelinePanel();
    // The timeline panel's track control, the panel opened when closed.
    static tarvel::TarvelTrackControl* GetCurrentTrackControl();
    // Selects the row's whole layer as a click on its name does; with
    // `replace` the new layer's selection replaces the old one.
    static void SelectLayer(int row, bool replace);
    // Selects `frameCount` frames of the row from `firstFrame` (from 0) as
    // one selection step, the row's layer made current; with `replace` the
    // old selection goes first. A row without a layer does nothing.
    static void SelectFrames(int row, int firstFrame, int frameCount, bool replace);

    void ModelTest(const nubraunittesting::TestContext& ctx);
    void LayerPropertiesDialogModelSmokeTest(const nubraunittesting::TestContext& ctx);
    void LayerPropertiesFIQATest(const nubraunittesting::TestContext& ctx);
    void LayerPropertiesStressTest(const nubraunittesting::TestContext& ctx);
    void LayerContextMenuTest(const nubraunittesting::TestContext& ctx);
    void LayerButtonsTest(const nubraunittesting::TestContext& ctx);
    void FramesStaticTest(const nubraunittesting::TestContext& ctx);
    void FramesClassicsTweensTest(const nubraunittesting::TestContext& ctx);
    void FramesClassicsTweensCustomEaseTest(const nubraunittesting::TestContext& ctx);

    // Removes the classic tween of the keyframe and makes it again, writes
    // back the six custom ease curves it had and checks they read back equal.
    void TestCustomEaseCompare(CPicFrame* frame, tarvel::TarvelTrackControl* trackControl, TimelineModel model,
                               int row);
};

} // namespace KestoUnitTests
