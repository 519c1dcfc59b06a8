// Every frame of every shipped example, not only the one a document opens
// on: the view drawn through the live stage and by the renderer agrees
// (a pixel counts apart when a channel differs by more than 2) at 100 % and
// 200 %, nothing selected, at most 0.1 % of the view apart. The figures are
// printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "Stage/LiveStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace exampleframesonstage {

namespace fs = std::filesystem;
using livestagetest::Copy;
using livestagetest::OpenExample;
using livestagetest::Outliers;
using livestagetest::ViewsOnStage;
using OnStageView = livestagetest::SizedView<>;

TEST(ExampleFramesOnStage, EveryFrameOfEveryExampleDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(KESTO_EXAMPLES_DIR)) {
        if (entry.is_directory() && fs::exists(entry.path() / (entry.path().filename().string() + ".xks"))) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 10u);
    int framesSeen = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        OpenExample example(name);
        ASSERT_TRUE(example.opened);
        CDocumentPage* page = example.doc.GetFirstPage();
        ASSERT_TRUE(page && page->GetContent());
        const int frames = std::max(1, page->GetContent()->GetNumFrames());
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            OnStageView view;
            view.SetPage(page);
            view.Zoom(zoom, nullptr);
            double worst = 0;
            int worstFrame = 0;
            for (int frame = 0; frame < frames; ++frame) {
                SCOPED_TRACE(frame);
                view.SetActiveFrame(frame);
                view.DeselectAll();
                view.InvalidateBufferRect(nullptr);
                ASSERT_TRUE(view.UpdateBuffer());
                ASSERT_TRUE(view.DrawsOnStage());
                CBitBuffer staged;
                Copy(view.Bits(), staged);
                view.SetUseZuzorArod(false);
                view.InvalidateBufferRect(nullptr);
                ASSERT_TRUE(view.UpdateBuffer());
                view.SetUseZuzorArod(true);
                const double outliers = Outliers(view.Bits(), staged);
                if (outliers > worst) {
                    worst = outliers;
                    worstFrame = frame;
                }
                EXPECT_LE(outliers, 0.001);
                ++framesSeen;
            }
            std::printf("%-12s %3d %%, %3d frames: at most %.4f %% outliers (frame %d)\n", name.c_str(),
                        zoom * 100 / 3277, frames, worst * 100, worstFrame + 1);
        }
    }
    EXPECT_GT(framesSeen, 2 * static_cast<int>(names.size())) << "some examples have more than one frame";
}

} // namespace exampleframesonstage
