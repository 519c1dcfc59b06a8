// Effect bitmaps kept between the renderer's draws, for a filtered classic
// text, a filtered or cached clip and a filtered rich text container, on a
// layer or inside a clip: once drawn filled, their layer turned to outline
// view, its colour changed, and the whole view turned to outlines, each is
// drawn, by the renderer and by the live stage, as in a document made afresh
// in that state and drawn once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "StageView/StageView.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/NewClipTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace keptbitmapoutlines {

using View = livestagetest::SizedView<>;

MATRIX Placed(double x, double y)
{
    return MATRIX{65536, 0, 0, 65536, static_cast<SCOORD>(std::lround(x * 20)),
                  static_cast<SCOORD>(std::lround(y * 20))};
}

// A blur of 6 px.
template <class Filtered>
void Blur(Filtered* object)
{
    auto* filters = new CObList;
    auto* effect = static_cast<CBlurEffect*>(NewGraphicEffect(kBlurEffectID));
    effect->SetBlurX(6);
    effect->SetBlurY(6);
    filters->AddTail(effect);
    OwnedGraphicEffectList list(filters);
    object->ChangeGraphicEffectsList(list.get(), 0, 0, -1, -1);
    object->Invalidate(CPicObj::kInvalidateSelf);
}

long Differing(CBitBuffer& a, CBitBuffer& b)
{
    long apart = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            apart += a.Row(y)[x] != b.Row(y)[x];
    return apart;
}

enum class Kind { kClassicText, kFilteredClip, kCachedClip, kRichText };

const char* NameOf(Kind k)
{
    return k == Kind::kClassicText    ? "classic text"
           : k == Kind::kFilteredClip ? "blurred clip"
           : k == Kind::kCachedClip   ? "clip cached as a bitmap"
                                      : "rich text";
}

// How the view and the layer "Placed" draw.
struct Look {
    bool layerOutlined = false;
    uint32_t layerColour = 0;   // 0: the layer's own
    bool viewOutlined = false;
};

// Effects' example on a view showing only a new layer "Placed" holding at
// (150, 120) px "Kesto 150" in blue at 28 px as a classic static text or a
// rich text container (in outlines, a text's glyphs are drawn in the outline
// colour, so blue shows a change to the view's black), or an instance of
// Effects' box clip; or, `inClip`, one of
// them at the origin of a new clip whose instance stands there. The text
// or box is blurred when `filtered`; with `clipBlurred` the clip's instance
// is blurred in its place.
struct Scene {
    Scene(Kind kind, bool inClip, bool filtered = true, bool clipBlurred = false)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        auto* player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        CPicSymbol* boxInstance = placedin3dinstancetest::PlacedIn3DInstance(view);
        CDocumentPage* boxPage = boxInstance ? boxInstance->GetLibraryPage() : nullptr;
        layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* key = layer->FindFrame(0);
        if (!key || !boxPage)
            return;
        MATRIX at = Placed(150, 120);
        if (inClip) {
            CPicFrame* clipKey = nullptr;
            CDocumentPage* clip = newcliptest::NewClip(view, clipKey);
            if (!clip)
                return;
            auto* holder = new CPicSymbol(false);
            key->AddChild(holder, CPicObj::kLast);
            holder->Attach(clip);
            holder->SetMatrix(&at);
            if (clipBlurred) {
                Blur(holder);
                filtered = false;
            }
            key = clipKey;
            at = Placed(0, 0);
        }
        if (kind == Kind::kClassicText) {
            auto* text = new CPicText;
            const std::u16string words = u"Kesto 150";
            text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
            for (CTextStyle& style : text->styles) {
                style.size = 560;
                style.color.all = 0xFF0000FFu;
            }
            text->frameRect = SRECT{0, 4000, 0, 900};
            text->InvalChars(0, 0xffff);
            text->Compose(false);
            key->AddChild(text, CPicObj::kLast);
            text->SetMatrix(&at);
            if (filtered)
                Blur(text);
        } else if (kind == Kind::kRichText) {
            const SRECT area{0, 4000, 0, 1000};
            auto* text = new CPicVeldsparText(
                &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"28\" color=\"#0000FF\"><p>Kesto 150</p></TextFlow>"),
                false);
            key->AddChild(text, CPicObj::kLast);
            text->SetMatrix(&at);
            if (filtered)
                Blur(text);
        } else {
            auto* box = new CPicSymbol(false);
            key->AddChild(box, CPicObj::kLast);
            box->Attach(boxPage);
            box->SetMatrix(&at);
            if (kind == Kind::kFilteredClip) {
                Blur(box);
            } else {
                box->SetCacheAsBitmap(true);
                box->Invalidate(CPicObj::kInvalidateSelf);
            }
        }
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        ownColour = layer->GetLayerColor();
        ready = true;
    }
    void Take(const Look& look)
    {
        layer->SetOutlineViewMode(look.layerOutlined);
        layer->SetLayerColor(look.layerColour ? look.layerColour : ownColour);
        inView.view.SetDrawMode(look.viewOutlined ? CStageView::kDrawOutlines : CStageView::kDrawAntiAliasText);
    }
    // The renderer's drawing of the view into `drawn`, answering the share
    // of the stage's drawing's outliers against it.
    double Draw(CBitBuffer& drawn)
    {
        CBitBuffer staged;
        return Draw(staged, drawn);
    }
    double Draw(CBitBuffer& staged, CBitBuffer& drawn)
    {
        return livestagetest::DrawBothWaysInto(inView.view, staged, drawn);
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicLayer* layer = nullptr;
    uint32_t ownColour = 0;
    bool ready = false;
};

// Drawn filled first, then in steps: its layer in outline view, the layer's
// colour changed, the layer back and the whole view in outlines, filled
// again. At each step the renderer and the stage each draw what they draw
// of a fresh document in that state, and the stage shows the outlines.
TEST(KeptEffectBitmapOutlines, AFilteredOrCachedObjectIsDrawnInOutlinesAsInAFreshDocument)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        Look look;
    } steps[] = {{"its layer in outline view", {true, 0, false}},
                 {"the outlined layer's colour changed", {true, 0xFF00C000u, false}},
                 {"the layer filled, the whole view in outlines", {false, 0, true}},
                 {"filled again", {false, 0, false}}};
    for (const Kind kind : {Kind::kClassicText, Kind::kFilteredClip, Kind::kCachedClip, Kind::kRichText}) {
        for (const bool inClip : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(kind)) + (inClip ? ", in a clip" : ", on the layer"));
            Scene kept(kind, inClip);
            ASSERT_TRUE(kept.ready);
            CBitBuffer before, after, keptStaged, filledStaged;
            kept.Draw(filledStaged, before);
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                kept.Take(step.look);
                kept.Draw(keptStaged, after);
                Scene fresh(kind, inClip);
                ASSERT_TRUE(fresh.ready);
                fresh.Take(step.look);
                CBitBuffer anew, freshStaged;
                const double outliers = fresh.Draw(freshStaged, anew);
                std::printf("%-24s %-13s %-45s: %6ld px changed, %6ld apart from fresh (stage %ld apart, %.3f %% "
                            "outliers against the renderer)\n",
                            NameOf(kind), inClip ? "in a clip" : "on the layer", step.what, Differing(before, after),
                            Differing(after, anew), Differing(keptStaged, freshStaged), outliers * 100);
                EXPECT_EQ(Differing(after, anew), 0) << "drawn as a fresh document draws it";
                EXPECT_EQ(Differing(keptStaged, freshStaged), 0) << "and the stage as it draws a fresh one";
                if (step.look.layerOutlined || step.look.viewOutlined) {
                    EXPECT_GT(Differing(keptStaged, filledStaged), 100) << "the stage shows it in outlines";
                }
                livestagetest::Copy(after, before);
            }
        }
    }
}

// The ink's centre of `bits` (weighted by how far each pixel is from
// white), pixels.
struct Centre {
    double x = 0, y = 0;
};
Centre InkCentre(CBitBuffer& bits)
{
    double sum = 0, sx = 0, sy = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t p = bits.Row(y)[x];
            const double ink = 765.0 - double((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF));
            sum += ink, sx += ink * x, sy += ink * y;
        }
    return sum > 0 ? Centre{sx / sum, sy / sum} : Centre{};
}

// A rich text container and a classic text at 100 and 200 %, plain,
// blurred, and in a blurred clip: the stage's glyphs stand where the
// renderer's do, the two drawings the same. (Blurred, the renderer's effect
// bitmap draws at a hair more than the view's scale; glyphs put on the
// view's quarter pixels there left the edge pixels of thin horizontal
// strokes up to 9 levels apart at 200 %.)
TEST(TextGlyphEdges, TheStagesGlyphsStandWhereTheRenderersDoAtOneAndTwoHundredPercent)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    enum class Blurred { kNot, kItself, kItsClip };
    for (const Kind kind : {Kind::kRichText, Kind::kClassicText}) {
        for (const Blurred blur : {Blurred::kNot, Blurred::kItself, Blurred::kItsClip}) {
            const char* how = blur == Blurred::kNot      ? "plain"
                              : blur == Blurred::kItself ? "blurred"
                                                         : "in a blurred clip";
            Scene scene(kind, blur == Blurred::kItsClip, blur == Blurred::kItself, blur == Blurred::kItsClip);
            ASSERT_TRUE(scene.ready);
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(testing::Message() << NameOf(kind) << ", " << how << " at " << zoom * 100 / 3277 << " %");
                scene.inView.view.Zoom(zoom, nullptr);
                CBitBuffer staged, drawn;
                const double outliers = scene.Draw(staged, drawn);
                const std::vector<bool> off = livestagetest::Differences(staged, drawn, 2);
                long apart = 0, most = 0;
                SRECT where{0, 0, 0, 0};
                for (int32_t y = 0; y < staged.height(); ++y)
                    for (int32_t x = 0; x < staged.width(); ++x) {
                        if (!off[std::size_t(y) * std::size_t(staged.width()) + std::size_t(x)])
                            continue;
                        where = apart++ ? SRECT{std::min(where.xmin, x), std::max(where.xmax, x + 1),
                                                std::min(where.ymin, y), std::max(where.ymax, y + 1)}
                                        : SRECT{x, x + 1, y, y + 1};
                        const uint32_t p = staged.Row(y)[x], q = drawn.Row(y)[x];
                        for (int c = 0; c < 24; c += 8)
                            most = std::max<long>(most, std::labs(long((p >> c) & 0xFF) - long((q >> c) & 0xFF)));
                    }
                const Centre a = InkCentre(staged), b = InkCentre(drawn);
                std::printf("%-12s %-17s %3d %%: %4ld px apart (%.3f %%) in x %d-%d, y %d-%d, at most %ld; ink "
                            "centre stage (%.3f, %.3f), renderer (%.3f, %.3f)\n",
                            NameOf(kind), how, zoom * 100 / 3277, apart, outliers * 100, where.xmin, where.xmax,
                            where.ymin, where.ymax, most, a.x, a.y, b.x, b.y);
                EXPECT_EQ(apart, 0);
                EXPECT_LE(outliers, 0.002);
                EXPECT_LT(std::fabs(a.x - b.x), 1.0 / 6);
                EXPECT_LT(std::fabs(a.y - b.y), 1.0 / 6);
            }
        }
    }
}

} // namespace keptbitmapoutlines
