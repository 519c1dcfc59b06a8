// A drop shadow on a rich text container and on a clip, flat, drawn by the
// renderer pixel for pixel as by the live stage, whatever room each side's
// filter input leaves round what it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/FilteredObjectSceneTestSupport.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace shadowedgesonstage {

using View = livestagetest::SizedView<>;

constexpr double kPi = 3.14159265358979323846;

// A black drop shadow `distance` px towards `angle`, blurred `blur` px.
void Shadow(GraphicEffectInstance* object, float distance, float angle, float blur)
{
    auto* filters = new CObList;
    auto* effect = static_cast<CDropShadowEffect*>(NewGraphicEffect(kDropShadowEffectID));
    effect->SetBlurX(blur);
    effect->SetBlurY(blur);
    effect->SetDistance(distance);
    effect->SetAngle(angle);
    filters->AddTail(effect);
    OwnedGraphicEffectList list(filters);
    object->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
}

using ShadowScene = filteredobjecttest::FilteredObjectScene;

// A drop shadow to the right, down and right, or up and left, near and
// far, blurred 4 or 8 px, on a rich text container and on a clip, at 100
// and 200 %: no faint pixel of the shadow's soft edges is inked by one
// drawing with nothing inked by the other within a pixel, and at 100 % the
// renderer's pixels are the stage's. (At 200 % the two smooth the glyphs'
// edges a little differently, filter or not.)
TEST(ShadowEdgesOnStage, AFlatDropShadowOnARichTextOrAClipIsDrawnByTheRendererPixelForPixelAsByTheStage)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        float distance, angle, blur;
    } shadows[] = {{"10 px right, blur 8", 10, 0, 8},
                   {"10 px down and right, blur 8", 10, float(kPi / 4), 8},
                   {"7 px up and left, blur 8", 7, float(-3 * kPi / 4), 8},
                   {"10 px down and right, blur 4", 10, float(kPi / 4), 4}};
    int compared = 0;
    for (const bool richText : {true, false})
        for (const auto& shadow : shadows) {
            SCOPED_TRACE(richText ? "rich text" : "clip");
            SCOPED_TRACE(shadow.what);
            ShadowScene scene(richText);
            ASSERT_TRUE(scene.ready);
            View& view = scene.inView.view;
            Shadow(scene.filtered, shadow.distance, shadow.angle, shadow.blur);
            scene.object->Invalidate(CPicObj::kInvalidateSelf);
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                view.Zoom(zoom, nullptr);
                CBitBuffer staged, drawn;
                livestagetest::DrawBothWaysInto(view, staged, drawn);
                ASSERT_EQ(staged.width(), drawn.width());
                ASSERT_EQ(staged.height(), drawn.height());
                long shaded = 0, differing = 0;
                int most = 0;
                for (int32_t y = 0; y < staged.height(); ++y)
                    for (int32_t x = 0; x < staged.width(); ++x) {
                        const uint32_t s = staged.Row(y)[x], d = drawn.Row(y)[x];
                        shaded += (s & 0xFF) < 250;
                        int apart = 0;
                        for (int shift = 0; shift < 24; shift += 8)
                            apart = std::max(apart, std::abs(int((s >> shift) & 0xFF) - int((d >> shift) & 0xFF)));
                        differing += apart > 2;
                        most = std::max(most, apart);
                    }
                const long stageApart = livestagetest::InkedApart(staged, drawn);
                const long drawnApart = livestagetest::InkedApart(drawn, staged);
                std::printf("%-9s %-29s %3d %%: %5ld px shaded, apart %ld / %ld, %ld differ (most %d)\n",
                            richText ? "rich text" : "clip", shadow.what, zoom * 100 / 3277, shaded, stageApart,
                            drawnApart, differing, most);
                EXPECT_GT(shaded, 1000) << "the stage draws the object and its shadow";
                EXPECT_EQ(stageApart, 0) << "the renderer inks near each pixel the stage inks";
                EXPECT_EQ(drawnApart, 0) << "and the stage near each the renderer inks";
                if (zoom == SFIXED{3277}) {
                    EXPECT_EQ(differing, 0) << "the renderer's pixels are the stage's";
                }
                ++compared;
            }
        }
    EXPECT_EQ(compared, 2 * 4 * 2);
}

} // namespace shadowedgesonstage
