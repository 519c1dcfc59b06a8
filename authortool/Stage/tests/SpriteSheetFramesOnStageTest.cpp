// Frames of a timeline painted into a sprite sheet and a selection painted
// into a bitmap through the live stage: each shows the frame it was asked
// for, its layers drawing that frame alone.
#include <gtest/gtest.h>

#include <cstdint>

#include "AppFramework/SketchDoc.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "LiveStage/LiveStage.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace spritesheetframes {

constexpr std::uint32_t kColours[3] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u};
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A timeline of one layer whose keyframes 0, 1 and 2 each hold a square
// from (1000, 1000) to (3000, 3000) twips of their own colour.
class SpriteSheetFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        timeline = new CPicPage;
        timeline->SetOwner(&docPage);
        docPage.SetContent(timeline);
        auto* layer = new CPicLayer;
        timeline->AddChild(layer, CPicObj::kLast);
        for (std::uint32_t colour : kColours) {
            CPicFrame* key = layer->Create();
            key->SetDuration(1);
            key->AddChild(Square(colour), CPicObj::kLast);
        }
        manager = &GiveLiveStage(doc);
        manager->GetPlayer(true);
        player = manager->Player();
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->IsMovieLoaded());
    }

    static CPicShape* Square(std::uint32_t colour)
    {
        auto* square = new CPicShape(false);
        mergetest::AddSolidFills(&square->shape, 1, colour);
        for (const CURVE& c : {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                               mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)}) {
            EXPECT_EQ(mergetest::MergeCurve(&square->shape, c, 0, 0, 1), 0);
        }
        SRECT changed;
        ShapeCalcUpdate(&square->shape, &changed);
        return square;
    }

    CSketchDoc doc;
    CDocumentPage docPage{&doc};
    CPicPage* timeline = nullptr;
    SketchDocStagePlayerManager* manager = nullptr;
    CStagePlayer* player = nullptr;
};

// Frames 2, 0 and 1 side by side, 200 pixels apart: each square in the
// colour of its own frame.
TEST_F(SpriteSheetFrames, EachFrameOfTheSheetShowsTheTimelinesFrameAskedFor)
{
    CBitBuffer sheet;
    ASSERT_TRUE(sheet.CreateBits(600, 200));
    SRGB white;
    white.all = kWhite;
    const int order[3] = {2, 0, 1};
    player->BeginSpriteSheetExport(&sheet, white, true);
    for (int i = 0; i < 3; ++i)
        player->AddFrameToSpriteSheet(timeline, static_cast<unsigned long>(order[i]),
                                      MATRIX{fixed1, 0, 0, fixed1, 4000 * i, 0});
    player->FinishSpriteSheetExport();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sheet.Pixel(100 + 200 * i, 100), kColours[order[i]]) << "frame " << order[i];
        EXPECT_EQ(sheet.Pixel(20 + 200 * i, 20), kWhite) << "beside frame " << order[i];
    }
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// A selection holding the timeline, painted while the active view shows
// frame 0, 1 or 2: the square of that frame.
TEST_F(SpriteSheetFrames, ASelectionPaintedIntoABitmapShowsTheActiveViewsFrame)
{
    livestagetest::TestView view;
    player->SetActiveView(&view);
    SRGB white;
    white.all = kWhite;
    MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};
    for (int frame : {2, 0, 1}) {
        view.frame = frame;
        CBitBuffer bitmap;
        ASSERT_TRUE(bitmap.CreateBits(200, 200));
        livestagetest::ListWalk walk({timeline});
        player->DrawSelection(&walk, &toPixels, &bitmap, white);
        EXPECT_EQ(bitmap.Pixel(100, 100), kColours[frame]) << "frame " << frame;
        EXPECT_EQ(bitmap.Pixel(20, 20), kWhite) << "frame " << frame;
    }
    player->SetActiveView(nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);
}

} // namespace spritesheetframes
