// A shipped document's page drawn through the live stage (its layers,
// keyframes and shapes as display objects, painted by the stage core) and
// through the renderer: the two agree pixel for pixel within a small error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace {

namespace fs = std::filesystem;

TEST(PageOnStagePixels, TheWelcomePageDrawsOnTheStageAsTheRendererDrawsIt)
{
    ASSERT_TRUE(WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
    const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
    CSketchDoc doc(0);
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()));
    CDocumentPage* scene = doc.GetFirstPage();
    ASSERT_NE(scene, nullptr);
    CPicPage* page = scene->GetContent();
    ASSERT_NE(page, nullptr);
    SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
    manager.GetPlayer(true);
    CStagePlayer* player = manager.Player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieLoaded());

    SRGB white;
    white.all = 0xFFFFFFFFu;
    // At 100 % the oval's curved edge lies up to a quarter pixel apart (its
    // curves are flattened differently), 0.13 % of the pixels; at 200 % the
    // drawings agree within 0.1 %.
    const struct
    {
        int scale;
        double outliers;
    } scales[] = {{1, 0.002}, {2, 0.001}};
    for (const auto& [scale, allowed] : scales) {
        SCOPED_TRACE(scale);
        const int32_t w = 550 * scale, h = 400 * scale;
        const SRECT twips{0, 11000, 0, 8000};
        CBitBuffer staged, rendered;
        ASSERT_TRUE(staged.CreateBits(w, h));
        ASSERT_TRUE(rendered.CreateBits(w, h));

        const SRECT bitmapTwips{0, w * 20, 0, h * 20};
        MATRIX onStage;
        MatrixMap(&twips, &bitmapTwips, &onStage);
        player->DrawPage(page, &onStage, &staged, white, 0, false);

        const SRECT pixels{0, w, 0, h};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        livestagetest::DrawByRenderer(page, toPixels, rendered, white);
        EXPECT_LE(livestagetest::Outliers(staged, rendered), allowed);
    }
    // The export leaves every object of the page off the stage.
    int objects = 0;
    const auto offStage = [&](auto&& self, CPicObj* object) -> void {
        ++objects;
        EXPECT_FALSE(object->HasStagePresence());
        for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
            self(self, child);
    };
    offStage(offStage, page);
    EXPECT_GT(objects, 8);
}

} // namespace
