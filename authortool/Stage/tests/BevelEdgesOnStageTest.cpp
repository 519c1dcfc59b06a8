// A bevel or a gradient bevel on a rich text container and on a clip, flat,
// drawn by the renderer as by the live stage, whatever room each side's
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
#include "Geometry/GradientEffect.h"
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

namespace beveledgesonstage {

using View = livestagetest::SizedView<>;

constexpr double kPi = 3.14159265358979323846;

// A bevel (or a gradient bevel, its ramp the default one) of type
// `typeIndex` (0 inner, 1 outer, 2 full) `distance` px towards `angle`,
// blurred `blur` px with `quality` passes.
void Bevel(GraphicEffectInstance* object, bool gradient, unsigned typeIndex, float distance, float angle, float blur,
           int quality)
{
    auto* filters = new CObList;
    CGraphicEffect* made = NewGraphicEffect(gradient ? kGradientBevelEffectID : kBevelEffectID);
    auto* effect = static_cast<CDropShadowEffect*>(made);
    effect->SetBlurX(blur);
    effect->SetBlurY(blur);
    effect->SetDistance(distance);
    effect->SetAngle(angle);
    effect->SetQuality(quality);
    if (gradient) {
        static_cast<CGradientBevelEffect*>(made)->SetFromTypeIndex(typeIndex);
    } else {
        static_cast<CBevelEffect*>(made)->SetFromTypeIndex(typeIndex);
    }
    filters->AddTail(effect);
    OwnedGraphicEffectList list(filters);
    object->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
}

using BevelScene = filteredobjecttest::FilteredObjectScene;

// Inner, outer and full bevels and gradient bevels, one to three passes,
// on a rich text container and on a clip, at 100 and 200 %: no pixel is
// inked by one drawing with nothing inked by the other within a pixel (on
// a rich text at 200 %, at most one in a thousand of those shaded: the two
// smooth its glyph edges a little differently, filter or not), and at 100 %
// the renderer's pixels are the stage's within a level or two.
TEST(BevelEdgesOnStage, ABevelOrGradientBevelOnARichTextOrAClipIsDrawnByTheRendererAsByTheStage)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        bool gradient;
        unsigned typeIndex;
        float distance, angle, blur;
        int quality;
    } bevels[] = {{"inner bevel 6 px down-right, blur 8", false, 0, 6, float(kPi / 4), 8, 1},
                  {"inner bevel 4 px right, blur 4, 3 passes", false, 0, 4, 0, 4, 3},
                  {"outer bevel 6 px down-right, blur 8", false, 1, 6, float(kPi / 4), 8, 1},
                  {"full bevel 5 px up-left, blur 6", false, 2, 5, float(-3 * kPi / 4), 6, 1},
                  {"inner gradient bevel 6 px down-right, blur 8", true, 0, 6, float(kPi / 4), 8, 1},
                  {"full gradient bevel 5 px right, blur 6, 2 passes", true, 2, 5, 0, 6, 2}};
    int compared = 0;
    for (const bool richText : {true, false})
        for (const auto& bevel : bevels) {
            SCOPED_TRACE(richText ? "rich text" : "clip");
            SCOPED_TRACE(bevel.what);
            BevelScene scene(richText);
            ASSERT_TRUE(scene.ready);
            View& view = scene.inView.view;
            Bevel(scene.filtered, bevel.gradient, bevel.typeIndex, bevel.distance, bevel.angle, bevel.blur,
                  bevel.quality);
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
                        shaded += (s & 0xFF) < 250 || ((s >> 8) & 0xFF) < 250;
                        int apart = 0;
                        for (int shift = 0; shift < 24; shift += 8)
                            apart = std::max(apart, std::abs(int((s >> shift) & 0xFF) - int((d >> shift) & 0xFF)));
                        differing += apart > 2;
                        most = std::max(most, apart);
                    }
                const long stageApart = livestagetest::InkedApart(staged, drawn);
                const long drawnApart = livestagetest::InkedApart(drawn, staged);
                std::printf("%-9s %-48s %3d %%: %5ld px shaded, apart %ld / %ld, %ld differ (most %d)\n",
                            richText ? "rich text" : "clip", bevel.what, zoom * 100 / 3277, shaded, stageApart,
                            drawnApart, differing, most);
                EXPECT_GT(shaded, 1000) << "the stage draws the object and its bevel";
                // A rich text's glyph edges at 200 % leave a few pixels
                // of an outer bevel apart, filter or not.
                const long allowed = richText && zoom != SFIXED{3277} ? shaded / 1000 : 0;
                EXPECT_LE(stageApart, allowed) << "the renderer inks near each pixel the stage inks";
                EXPECT_LE(drawnApart, allowed) << "and the stage near each the renderer inks";
                if (zoom == SFIXED{3277}) {
                    EXPECT_EQ(differing, 0) << "the renderer's pixels are the stage's";
                }
                ++compared;
            }
        }
    EXPECT_EQ(compared, 2 * 6 * 2);
}

} // namespace beveledgesonstage
