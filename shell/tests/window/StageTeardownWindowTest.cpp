// A stage view leaving its document leaves the document's live stage too:
// the player keeps no view that is gone when the document later lets its
// player go (at its close).
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

TEST(StageTeardownWindow, AViewLeavingItsDocumentLeavesTheLiveStagesViews)
{
    const fs::path folder = kestotest::ScratchFolder("window-stage-teardown");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Shapes", folder / "Shapes", fs::copy_options::recursive);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Open(folder / "Shapes" / "Shapes.xks"));
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    auto* view = dynamic_cast<TarvelSketchView*>(stage->GetSketchView());
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    auto* manager = doc ? dynamic_cast<SketchDocStagePlayerManager*>(doc->StagePlayerManagerGiven()) : nullptr;
    ASSERT_TRUE(manager);
    CStagePlayer* player = manager->Player();
    ASSERT_TRUE(player);
    auto holds = [&](CStagePlayer* p) {
        const CStagePlayerView* mine = view;
        return p && std::find(p->Views().begin(), p->Views().end(), mine) != p->Views().end();
    };
    ASSERT_TRUE(holds(player));

    view->ReleaseAttachedDocument();
    EXPECT_EQ(view->GetStagePlayer(false), nullptr);
    EXPECT_FALSE(holds(manager->Player())) << "the player forgets the view";
    // The document closes with its player and reads no view.
    h.app.CloseAllOpenDocuments(false);
    h.Settle();
}

} // namespace
