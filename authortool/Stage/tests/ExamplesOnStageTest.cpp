// What the live stage's core makes of filters and strokes, held to what the
// renderer makes of them: a filter's strength as the core's filter takes it,
// and examples drawn in a view through the stage and by the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "LiveStage/LiveStage.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/Colors.h"
#include "Utility/ConfigurationFolders.h"
#include "mivrel/Collections.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/SurfaceFilters.h"

namespace examplesonstage {

using livestagetest::DrawBothWays;
using livestagetest::ExampleOnView;
using livestagetest::OpenExample;
using livestagetest::TestDocument;
using livestagetest::TestView;
using livestagetest::ViewsOnStage;
using OnStageView = livestagetest::SizedView<>;

// The 8.8 strength a filter of the player engine was made with (-1 for a
// kind without one).
int StrengthOf(const SurfaceFilter& f)
{
    switch (f.Kind()) {
    case SurfaceFilterKind::kDropShadow:
        return static_cast<const DropShadowFilter&>(f).strength;
    case SurfaceFilterKind::kGlow:
        return static_cast<const GlowFilter&>(f).strength;
    case SurfaceFilterKind::kBevel:
        return static_cast<const BevelFilter&>(f).strength;
    default:
        return -1;
    }
}

// A drop shadow's, a glow's and a bevel's strength, set in percent, reaches
// the stage core's filter as the 8.8 value the renderer's own filter is made
// with: the percentage times 256 over 100, the fraction cut off, at whole
// values (multiples of 25) and between them (166 % is 424, not 425; the
// tween of Motion's Glow gives 144, 166 and 255 %).
TEST(FilterStrengthOnStage, AFiltersStrengthReachesTheStageAsTheRenderersFilterTakesIt)
{
    ASSERT_TRUE(WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    livestagetest::StageWithAShape stage;
    CStagePlayer& player = stage.player;
    const QXAtom shape = stage.shape;
    ASSERT_NE(shape, 0);
    for (const int percent : {0, 1, 10, 25, 29, 100, 144, 166, 255, 278, 1000, 25500}) {
        SCOPED_TRACE(percent);
        CDropShadowEffect shadow;
        CGlowEffect glow;
        CBevelEffect bevel;
        for (CDropShadowEffect* effect : {&shadow, static_cast<CDropShadowEffect*>(&glow),
                                          static_cast<CDropShadowEffect*>(&bevel)}) {
            effect->SetStrength(percent);
            CObList list;
            list.AddTail(effect);
            ASSERT_TRUE(player.ApplyFilters(shape, &list));
            list.RemoveAll();
            const stagecore::DisplayNode* node = stagecore::Player::Of(player.GetPlayer())->NodeOf(shape);
            ASSERT_TRUE(node);
            ASSERT_EQ(node->filters.size(), 1u);
            const std::unique_ptr<SurfaceFilter> drawn(effect->NewSurfaceFilterFromEffect());
            ASSERT_TRUE(drawn);
            SCOPED_TRACE(static_cast<int>(drawn->Kind()));
            EXPECT_GE(StrengthOf(*drawn), 0);
            EXPECT_EQ(StrengthOf(*node->filters[0]), StrengthOf(*drawn));
        }
    }
}

// Only the layer named stays shown.
void ShowOnly(CPicPage* page, const char* name)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layer->SetHidden(layer->GetName().ToUtf8() != name, false);
}

// The pixels of `a` and `b` (of one size) more than 2 apart in a channel.
std::vector<SPOINT> Differing(CBitBuffer& a, CBitBuffer& b)
{
    std::vector<SPOINT> out;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(&a.Row(y)[x]);
            const auto* q = reinterpret_cast<const uint8_t*>(&b.Row(y)[x]);
            bool differs = false;
            for (int c = 0; c < 4; ++c)
                differs = differs || std::abs(int{p[c]} - int{q[c]}) > 2;
            if (differs)
                out.push_back(SPOINT{x, y});
        }
    return out;
}

// Motion's Glow alone, unselected, at every frame of its tween (blurred,
// glowing more and more, skewed and tinted): the stage draws it as the
// renderer does, filter values and all. Both take the tween's placement as
// one: the instance's matrix, the in-between's, then its 3D placement.
TEST(ExamplesOnStage, MotionsGlowShowsOnTheStageAsTheRendererDrawsItThroughItsTween)
{
    ViewsOnStage on;
    for (const bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "at 100 %" : "fitted, at 116 %");
        OpenExample example("Motion");
        ASSERT_TRUE(example.opened);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        if (zoomed)
            view.Zoom(SFIXED{3277}, nullptr);
        ShowOnly(view.PageObj(), "Glow");
        MATRIX device;
        view.DocToDevice(&device, false, true);
        for (int frame = 0; frame < 10; ++frame) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            view.DeselectAll();
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            std::printf("Motion's Glow, view %d at %d, %d pixels, at frame %d: %.4f %% outliers\n", device.a, device.tx, device.ty,
                        frame, outliers * 100);
            EXPECT_LE(outliers, 0.0001);
        }
    }
}

// How far `drawn`'s pixel at (column, row) is from `bare`'s, summed over
// the channels.
double ApartAt(CBitBuffer& drawn, CBitBuffer& bare, int32_t row, int32_t column)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&drawn.Row(row)[column]);
    const auto* q = reinterpret_cast<const uint8_t*>(&bare.Row(row)[column]);
    double w = 0;
    for (int c = 0; c < 4; ++c)
        w += std::abs(int{p[c]} - int{q[c]});
    return w;
}

// The centre of what `drawn` shows over `bare` (of one size), in pixels:
// each pixel weighed by how far it is from the bare one, summed over the
// channels.
bool CentreOver(CBitBuffer& drawn, CBitBuffer& bare, double& x, double& y)
{
    double sum = 0, sx = 0, sy = 0;
    for (int32_t row = 0; row < drawn.height(); ++row)
        for (int32_t column = 0; column < drawn.width(); ++column) {
            const double w = ApartAt(drawn, bare, row, column);
            sum += w;
            sx += w * (column + 0.5);
            sy += w * (row + 0.5);
        }
    if (sum <= 0)
        return false;
    x = sx / sum;
    y = sy / sum;
    return true;
}

// Motion's Glow (a square about its transformation point, placed in 3D)
// is skewed by its tween inside its placement: its transformation point
// stays at (300, 100) on the page at every frame, drawn by the stage and by
// the renderer alike. The square, its tint and its filters are symmetric
// about that point, so the centre of what is drawn lies on it; placing the
// in-between after the 3D placement skewed the position too, and the centre
// slid left by up to 45 pixels.
TEST(ExamplesOnStage, MotionsGlowKeepsItsTransformationPointInPlaceThroughItsTween)
{
    ViewsOnStage on;
    ExampleOnView<OnStageView> inView("Motion");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    MATRIX device;
    view.DocToDevice(&device, false, true);
    SPOINT point{6000, 2000};
    MatrixTransformPoint(&device, &point, &point);
    ShowOnly(view.PageObj(), "");
    view.DeselectAll();
    CBitBuffer bareStaged;
    DrawBothWays(view, bareStaged);
    CBitBuffer bareRendered;
    livestagetest::Copy(view.Bits(), bareRendered);
    ShowOnly(view.PageObj(), "Glow");
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        view.SetActiveFrame(frame);
        view.DeselectAll();
        CBitBuffer staged;
        DrawBothWays(view, staged);
        struct Way {
            const char* name;
            CBitBuffer& drawn;
            CBitBuffer& bare;
        };
        for (const Way& way : {Way{"stage", staged, bareStaged}, Way{"renderer", view.Bits(), bareRendered}}) {
            SCOPED_TRACE(way.name);
            double x = 0, y = 0;
            ASSERT_TRUE(CentreOver(way.drawn, way.bare, x, y));
            EXPECT_NEAR(x, point.x, 1.0);
            EXPECT_NEAR(y, point.y, 1.0);
        }
    }
}

// The Shapes example as opened, at 100 %: the stage draws it as the renderer
// does but, given its loops in walk order, at the corners of the red
// rectangle's outline. That outline is one closed run of four edges, which
// the walk meets in loop order (from the bottom left corner on) and the
// renderer strokes the other way round (its chain walked to its end and back,
// from the top left corner). Lines along an axis are moved onto the stroke's
// sub-pixel rows, so the corners are joined round about the start of the
// side that follows, which the two ways round put apart by a sub-pixel.
// Every differing pixel lies within the stroke's reach of a corner; given the
// way round the renderer strokes it, none differs.
TEST(ExamplesOnStage, TheShapesRectanglesOutlineDiffersOnlyAtItsCorners)
{
    const bool was = CStagePlayer::StrokedLoopsAsTheRenderer();
    CStagePlayer::SetStrokedLoopsAsTheRenderer(false);
    ViewsOnStage on;
    ExampleOnView<OnStageView> inView("Shapes");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    CBitBuffer staged;
    DrawBothWays(view, staged);
    const std::vector<SPOINT> off = Differing(view.Bits(), staged);
    std::printf("Shapes as opened: %zu pixels differ\n", off.size());
    EXPECT_LE(off.size(), 12u);
    // The rectangle's corners, in pixels; its stroke is 3 pixels wide.
    const SPOINT corners[4] = {{40, 40}, {240, 40}, {240, 160}, {40, 160}};
    for (const SPOINT& p : off) {
        const bool nearCorner = std::any_of(std::begin(corners), std::end(corners), [&](const SPOINT& c) {
            return std::abs(p.x - c.x) <= 3 && std::abs(p.y - c.y) <= 3;
        });
        EXPECT_TRUE(nearCorner) << p.x << ", " << p.y;
    }
    CStagePlayer::SetStrokedLoopsAsTheRenderer(was);
}

// Each closed stroke of the Shapes example given to the stage the way round
// the renderer strokes it: as opened, at 100 % and 200 %, nothing selected
// and all selected, no pixel differs; in walk order the rectangle's corners
// do (above).
TEST(ExamplesOnStage, TheShapesOutlinesStrokedTheWayRoundTheRendererStrokesThemPaintAlike)
{
    ViewsOnStage on;
    ASSERT_TRUE(CStagePlayer::StrokedLoopsAsTheRenderer());
    ExampleOnView<OnStageView> inView("Shapes");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    for (const int zoom : {1, 2}) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(testing::Message() << zoom << (selected ? " selected" : ""));
            view.Zoom(SFIXED{zoom * 3277}, nullptr);
            if (selected) {
                view.SelectAll(true, false, false, nullptr, false);
            } else {
                view.DeselectAll();
            }
            CBitBuffer staged;
            DrawBothWays(view, staged);
            const std::vector<SPOINT> off = Differing(view.Bits(), staged);
            std::printf("Shapes at %d00 %%%s: %zu pixels differ\n", zoom, selected ? ", selected" : "", off.size());
            EXPECT_EQ(off.size(), 0u);
        }
    }
}

// The layer named `name` on `page` (null when there is none).
CPicLayer* LayerNamed(CPicPage* page, const char* name)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            if (layer->GetName().ToUtf8() == name)
                return layer;
    return nullptr;
}

// The height of the centre of what `drawn` shows over `bare` in the two
// pixel columns either side of `x` (a whole pixel), weighed as CentreOver
// weighs.
bool CentreOfColumnsOver(CBitBuffer& drawn, CBitBuffer& bare, int32_t x, double& y)
{
    double sum = 0, sy = 0;
    for (int32_t row = 0; row < drawn.height(); ++row)
        for (const int32_t column : {x - 1, x}) {
            const double w = ApartAt(drawn, bare, row, column);
            sum += w;
            sy += w * (row + 0.5);
        }
    if (sum <= 0)
        return false;
    y = sy / sum;
    return true;
}

// Motion's Glow given a turn about the y axis at its span's last frame, so
// that its in-betweens turn in 3D as well as move, skew and tint: at every
// frame of the tween the stage draws it as the renderer does, the centre
// of what each draws in the same place, and the transformation point kept
// where the tween puts it: the turn is about the upright line through that
// point, which stays in the page's plane and so is drawn where it was, so
// the columns through it show the square centred on the point's height
// (the square as a whole leans into the view, and its centre moves off).
TEST(ExamplesOnStage, MotionsGlowTurnedIn3DThroughItsTweenShowsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    ExampleOnView<OnStageView> inView("Motion");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    MATRIX device;
    view.DocToDevice(&device, false, true);
    SPOINT point{6000, 2000};
    MatrixTransformPoint(&device, &point, &point);
    CPicLayer* glow = LayerNamed(view.PageObj(), "Glow");
    ASSERT_TRUE(glow);
    CPicFrame* span = glow->FindFrame(0);
    ASSERT_TRUE(span && span->IsMotionObject() && span->Has3DMotionProperties());
    const int last = span->FrameNum() + span->GetDuration() - 1;
    ASSERT_GE(last, 9);
    span->Handle3DRotationChangeForMotionObject(0, 50, 0, true, true, last, false);
    ShowOnly(view.PageObj(), "");
    view.DeselectAll();
    CBitBuffer bareStaged;
    DrawBothWays(view, bareStaged);
    CBitBuffer bareRendered;
    livestagetest::Copy(view.Bits(), bareRendered);
    ShowOnly(view.PageObj(), "Glow");
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        view.SetActiveFrame(frame);
        view.DeselectAll();
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        double sx = 0, sy = 0, rx = 0, ry = 0, sAxis = 0, rAxis = 0;
        ASSERT_TRUE(CentreOver(staged, bareStaged, sx, sy));
        ASSERT_TRUE(CentreOver(view.Bits(), bareRendered, rx, ry));
        ASSERT_TRUE(CentreOfColumnsOver(staged, bareStaged, point.x, sAxis));
        ASSERT_TRUE(CentreOfColumnsOver(view.Bits(), bareRendered, point.x, rAxis));
        std::printf("Motion's Glow turned, frame %d: %.4f %% outliers; centre on the stage %.2f, %.2f, by the renderer "
                    "%.2f, %.2f; through the point %.2f, %.2f\n",
                    frame, outliers * 100, sx, sy, rx, ry, sAxis, rAxis);
        EXPECT_LE(outliers, 0.0001);
        EXPECT_NEAR(sx, rx, 0.25);
        EXPECT_NEAR(sy, ry, 0.25);
        EXPECT_NEAR(sAxis, point.y, 0.5);
        EXPECT_NEAR(rAxis, point.y, 0.5);
    }
}

// With the default highlight colour off, Shapes' drawing grouped and shown
// selected, its frame in its layer's colour: the layers given other colours
// one after another, the stage redraws the frame in each new colour as the
// renderer draws it. What the stage showed before a change is told apart
// from the renderer's drawing after it, so a frame left in the old colour
// is caught.
TEST(ExamplesOnStage, ASelectionRedrawsOnTheStageInItsLayersNewColourAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    struct DefaultColourOff {
        DefaultColourOff() { CDrawSelectionBits::s_UseDefaultHiliteColor = false; }
        ~DefaultColourOff() { CDrawSelectionBits::s_UseDefaultHiliteColor = was; }
        bool was = CDrawSelectionBits::s_UseDefaultHiliteColor;
    } off;
    ExampleOnView<OnStageView> inView("Shapes");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    // Every layer in one colour, so the group's takes it wherever it lies.
    const auto colourLayers = [&](std::uint32_t colour) {
        int layers = 0;
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* layer = row->GetCPicLayerPtr()) {
                layer->SetLayerColor(colour);
                ++layers;
            }
        return layers;
    };
    CBitBuffer plain;
    DrawBothWays(view, plain);
    view.SelectAll(true, false, false, nullptr, false);
    view.OnGroup();
    // The layer's words, far apart.
    const std::uint32_t colours[] = {0xFF2020E0u, 0xFF20B020u, 0xFFE02020u, 0xFF0080FFu};
    CBitBuffer before;
    ASSERT_GE(colourLayers(colours[0]), 1);
    EXPECT_LE(DrawBothWays(view, before), 0.001) << "framed in the layer's first colour";
    ASSERT_TRUE(view.DrawsOnStage());
    for (size_t i = 1; i < std::size(colours); ++i) {
        SCOPED_TRACE(i);
        colourLayers(colours[i]);
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        const double stale = livestagetest::Outliers(view.Bits(), before);
        const std::vector<SPOINT> recoloured = Differing(staged, before);
        std::printf("Shapes' group framed in layer colour %08X: %.4f %% outliers; %zu pixels recoloured on the "
                    "stage; the stage before the change %.4f %% off\n",
                    colours[i], outliers * 100, recoloured.size(), stale * 100);
        EXPECT_LE(outliers, 0.001);
        EXPECT_GT(recoloured.size(), 200u) << "the frame redrawn in the new colour";
        EXPECT_GT(stale, outliers + 0.0005) << "the old colour told apart";
        livestagetest::Copy(staged, before);
    }
}

} // namespace examplesonstage
