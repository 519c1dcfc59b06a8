// An editing view with a selection drawn through the live stage: the
// selection's hatch on shapes, the boxes and handles of instances, texts,
// groups and bitmaps and the instances' registration and centre markers
// come out as the renderer draws them. With KESTO_SELECTION_ON_STAGE_DUMP
// naming a folder, both drawings of each case are written there (raw
// 32-bit rows, 640 pixels wide).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Utility/Colors.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "testing/ShippedExamples.h"

namespace selectiononstage {

namespace fs = std::filesystem;

using OnStageView = livestagetest::SizedView<>;

// Views on the stage for the test, with selections of every kind when
// `everyKind` (else only the kinds the stage shows as the renderer does).
struct ViewsOnStage {
    explicit ViewsOnStage(bool everyKind = true)
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        was = CStagePlayer::ViewsOnStage();
        selectionsWere = CStagePlayer::SelectionsOnStage();
        CStagePlayer::SetViewsOnStage(true);
        CStagePlayer::SetSelectionsOnStage(everyKind);
    }
    ~ViewsOnStage()
    {
        CStagePlayer::SetViewsOnStage(was);
        CStagePlayer::SetSelectionsOnStage(selectionsWere);
    }
    bool was, selectionsWere;
};

// Examples whose selection is not drawn as the renderer draws it, with the
// reason and the share of outliers it makes at most.
const std::map<std::string, std::pair<std::string, double>>& ExpectedExceptions()
{
    static const std::map<std::string, std::pair<std::string, double>> exceptions = {
        {"Motion", {"its boxes placed in 3D show their 3D axes on the stage, the centre point in the renderer", 0.0015}},
    };
    return exceptions;
}

using livestagetest::Outliers;

void Copy(CBitBuffer& from, CBitBuffer& to)
{
    ASSERT_TRUE(to.CreateBits(from.width(), from.height()));
    for (int32_t y = 0; y < from.height(); ++y)
        std::copy(from.Row(y), from.Row(y) + from.width(), to.Row(y));
}

void Dump(const std::string& name, CBitBuffer& stage, CBitBuffer& drawn)
{
    const char* dump = std::getenv("KESTO_SELECTION_ON_STAGE_DUMP");
    if (!dump)
        return;
    for (auto [bits, kind] : {std::pair{&stage, "stage"}, std::pair{&drawn, "draw"}}) {
        const std::string path = std::string(dump) + "/" + name + "-" + kind + ".raw";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            for (int32_t y = 0; y < bits->height(); ++y)
                std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
            std::fclose(f);
        }
    }
}

using livestagetest::ExampleOnView;
using livestagetest::OpenExample;

using livestagetest::DrawBothWays;
using livestagetest::DrawBothWaysInto;
using livestagetest::Differences;
using livestagetest::Unmatched;
using livestagetest::CompareFeedback;
using livestagetest::FeedbackPixels;
using livestagetest::ProjectedByHand;

std::vector<std::string> ExampleNames()
{
    return kestotest::ShippedExampleNames(KESTO_EXAMPLES_DIR);
}

// Everything on the frame shown selected in every shipped example, at 100
// and 200 %: the view goes on drawing through the stage, the selection
// shows there, and as the renderer draws it.
TEST(SelectionOnStage, EveryExampleWithEverythingSelectedDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    const std::vector<std::string> names = ExampleNames();
    ASSERT_GE(names.size(), 10u);
    int shown = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        OpenExample example(name);
        ASSERT_TRUE(example.opened);
        const bool texts = name.rfind("Text", 0) == 0;
        const double allowed = texts ? 0.01 : 0.001;
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            OnStageView view;
            view.SetPage(example.doc.GetFirstPage());
            view.Zoom(zoom, nullptr);
            view.DeselectAll();
            view.InvalidateBufferRect(nullptr);
            ASSERT_TRUE(view.UpdateBuffer());
            CBitBuffer unselected;
            Copy(view.Bits(), unselected);
            view.SelectAll(true, false, false, nullptr, false);
            if (view.CountSelectedObjects() == 0)
                continue;
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            std::printf("%-12s %3d %%: %.4f %% outliers\n", name.c_str(), zoom * 100 / 3277, outliers * 100);
            Dump(name + "-" + std::to_string(zoom * 100 / 3277), staged, view.Bits());
            shown += Outliers(staged, unselected, 0) > 0;
            if (const auto exception = ExpectedExceptions().find(name); exception != ExpectedExceptions().end()) {
                std::printf("  (expected: %s)\n", exception->second.first.c_str());
                EXPECT_LE(outliers, exception->second.second);
                continue;
            }
            EXPECT_LE(outliers, allowed);
        }
    }
    EXPECT_GE(shown, 10) << "the selection shows on the stage";
}

// Parts of shapes selected by an area (the left part of each shape cut off
// where the area ends), then more of them: the stage hatches what is
// selected, each time as the renderer does.
TEST(SelectionOnStage, PartsOfShapesSelectedByAnAreaAreHatchedOnTheStageAsTheRendererHatchesThem)
{
    ViewsOnStage on(false);
    ExampleOnView<OnStageView> inView("Shapes");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    CBitBuffer opened;
    ASSERT_LE(DrawBothWays(view, opened), 0.001);
    CPicFrame* key = view.PageObj()->GetLayerFromIndex(0)->FindFrame(0);
    ASSERT_TRUE(key);
    for (const SCOORD right : {150, 420}) {
        SCOPED_TRACE(right);
        const SRECT area{0, (right * 20) << shapeUnitShift, 0, (400 * 20) << shapeUnitShift};
        PATH path;
        PathInit(&path);
        ASSERT_EQ(PathMakeRect(&path, &area), 0);
        ShapeSelectArea(&key->shape, &path);
        PathFree(&path);
        ASSERT_TRUE(ShapeHasSelection(&key->shape));
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        std::printf("shapes selected to %d pixels: %.4f %% outliers\n", right, outliers * 100);
        EXPECT_LE(outliers, 0.001);
        EXPECT_GT(Outliers(staged, opened, 0), 0.01) << "the hatch shows";
    }
    view.DeselectAll();
    CBitBuffer staged;
    EXPECT_LE(DrawBothWays(view, staged), 0.001);
}

// The same parts selected with the layer in outline view: the stage shows
// the selection over the outlines as the renderer does.
TEST(SelectionOnStage, PartsOfShapesSelectedInALayerInOutlineViewAreDrawnOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStage on(false);
    ExampleOnView<OnStageView> inView("Shapes");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    CPicLayer* layer = view.PageObj()->GetLayerFromIndex(0);
    ASSERT_TRUE(layer);
    CPicFrame* key = layer->FindFrame(0);
    ASSERT_TRUE(key);
    layer->SetOutlineViewMode(true);
    CBitBuffer outlined;
    ASSERT_LE(DrawBothWays(view, outlined), 0.001);
    for (const SCOORD right : {150, 420}) {
        SCOPED_TRACE(right);
        const SRECT area{0, (right * 20) << shapeUnitShift, 0, (400 * 20) << shapeUnitShift};
        PATH path;
        PathInit(&path);
        ASSERT_EQ(PathMakeRect(&path, &area), 0);
        ShapeSelectArea(&key->shape, &path);
        PathFree(&path);
        ASSERT_TRUE(ShapeHasSelection(&key->shape));
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        std::printf("outlined shapes selected to %d pixels: %.4f %% outliers\n", right, outliers * 100);
        Dump("outline-selected-Shapes-" + std::to_string(right), staged, view.Bits());
        EXPECT_LE(outliers, 0.001);
        EXPECT_GT(Outliers(staged, outlined, 0), 0.001) << "the selection shows";
    }
    layer->SetOutlineViewMode(false);
}

// An instance selected, deselected, selected again and the selection
// undone: the stage shows each state as the renderer does, and deselected
// it is the page as opened, no box or marker left behind.
TEST(SelectionOnStage, SelectingDeselectingAndUndoingShowOnTheStageAsTheRendererDraws)
{
    ViewsOnStage on;
    ExampleOnView<OnStageView> inView("Components");
    ASSERT_TRUE(inView.example.opened);
    OpenExample& example = inView.example;
    OnStageView& view = inView.view;
    view.DeselectAll();
    CBitBuffer opened;
    ASSERT_LE(DrawBothWays(view, opened), 0.001);
    auto check = [&](const char* what, bool selected) {
        SCOPED_TRACE(what);
        EXPECT_EQ(view.CountSelectedObjects() > 0, selected);
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        EXPECT_LE(DrawBothWays(view, staged), 0.001);
        EXPECT_EQ(Outliers(staged, opened, 0) == 0, !selected);
    };
    view.SelectAll(true, false, true, nullptr, false);
    check("selected", true);
    view.DeselectAll();
    check("deselected", false);
    view.SelectAll(true, false, true, nullptr, false);
    check("selected again", true);
    example.doc.Undo();
    check("undone", false);
}

// Without the switch, a view sends its selection to the stage only when
// every selected object is of a kind the stage shows as the renderer does:
// instances in motion tweens (Motion) and placed in 3D (Effects) go there
// too.
TEST(SelectionOnStage, AViewSendsOnlyTheKindsOfSelectionTheStageShowsRightToIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* name;
        bool onStage;
    } cases[] = {{"Shapes", true}, {"Components", true}, {"Bitmap", true}, {"Text", true},
                 {"Media", true}, {"Tween", true}, {"Motion", true}, {"Effects", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExampleOnView<OnStageView> inView(c.name);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        CBitBuffer staged;
        DrawBothWays(view, staged);
        ASSERT_TRUE(view.DrawsOnStage());
        view.SelectAll(true, false, false, nullptr, false);
        ASSERT_GT(view.CountSelectedObjects(), 0);
        EXPECT_EQ(view.DrawsOnStage(), c.onStage);
        const double outliers = DrawBothWays(view, staged);
        EXPECT_LE(outliers, std::string(c.name) == "Text" ? 0.01 : 0.001);
        // Deselected, the view is back on the stage with nothing left shown.
        view.DeselectAll();
        EXPECT_TRUE(view.DrawsOnStage());
        EXPECT_LE(DrawBothWays(view, staged), std::string(c.name) == "Text" ? 0.01 : 0.001);
    }
}

// A selected group (the Shapes example's shapes grouped, then the group
// moved, turned and skewed): framed round its members' keylines in the
// group's highlight colour on the stage as the renderer frames it, a turned
// or skewed one along its sides; each goes to the stage without the
// switch; deselected, the page as before.
TEST(SelectionOnStage, ASelectedGroupIsFramedOnTheStageAsTheRendererFramesIt)
{
    ViewsOnStage on(false);
    ExampleOnView<OnStageView> inView("Shapes");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    CBitBuffer before;
    ASSERT_LE(DrawBothWays(view, before), 0.001);
    view.SelectAll(true, false, false, nullptr, false);
    view.OnGroup();
    CPicShape* group = nullptr;
    for (CPicObj* object : view.GetSelectedStageObjects())
        if (CPicShape* shape = object->GetCPicShapePtr(); shape && shape->IsGroup())
            group = shape;
    ASSERT_TRUE(group && group->IsGroup());
    view.DeselectAll();
    CBitBuffer grouped;
    ASSERT_LE(DrawBothWays(view, grouped), 0.001);
    group->Select(true, false);
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        std::printf("group selected at %d %%: %.4f %% outliers\n", zoom * 100 / 3277, outliers * 100);
        EXPECT_LE(outliers, 0.001);
        if (zoom == 3277) {
            EXPECT_GT(Outliers(staged, grouped, 0), 0.001) << "the frame shows";
        }
    }
    view.Zoom(SFIXED{3277}, nullptr);
    // Moved, the frame follows the group.
    MATRIX moved = group->matrix;
    moved.tx += 37 * 20;
    moved.ty += 23 * 20;
    group->SetMatrix(&moved);
    group->Invalidate(0);
    {
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        EXPECT_LE(DrawBothWays(view, staged), 0.001);
    }
    moved.tx -= 37 * 20;
    moved.ty -= 23 * 20;
    group->SetMatrix(&moved);
    group->Invalidate(0);
    // Turned and skewed: framed along its sides.
    MATRIX upright = group->matrix;
    const struct {
        const char* what;
        SFIXED a, b, c, d;
    } placements[] = {{"turned", 56756, 32768, -32768, 56756},
                      {"skewed", 65536, 0, 26214, 65536},
                      {"turned and scaled", 45000, -40000, 30000, 50000}};
    for (const auto& p : placements) {
        SCOPED_TRACE(p.what);
        MATRIX placed = upright;
        placed.a = p.a;
        placed.b = p.b;
        placed.c = p.c;
        placed.d = p.d;
        group->SetMatrix(&placed);
        group->Invalidate(0);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer plain, staged;
            group->Select(false, false);
            const double unselected = DrawBothWays(view, plain);
            group->Select(true, false);
            const double outliers = DrawBothWays(view, staged);
            std::printf("group %s at %d %%: %.4f %% outliers (unselected %.4f %%)\n", p.what, zoom * 100 / 3277,
                        outliers * 100, unselected * 100);
            Dump(std::string("group-") + p.what + "-" + std::to_string(zoom * 100 / 3277), staged, view.Bits());
            // The frame adds no difference of its own; the turned shapes'
            // edges at 200 % differ a little with nothing selected.
            EXPECT_LE(outliers, unselected + 0.00001);
            EXPECT_LE(unselected, zoom == 3277 ? 0.001 : 0.0025);
            EXPECT_GT(Outliers(staged, plain, 0), 0.001) << "the frame shows";
        }
        view.Zoom(SFIXED{3277}, nullptr);
    }
    group->SetMatrix(&upright);
    group->Invalidate(0);
    {
        // Turned by a drag of the rotation handles while shown selected
        // (the drag shown by the player, then the turn applied): the frame
        // follows at once, as when selected afresh. (The turned shapes'
        // edges differ a little with nothing selected.)
        CBitBuffer staged;
        ASSERT_LE(DrawBothWays(view, staged), 0.001);
        IStagePlayer* player = view.GetStagePlayer(false);
        ASSERT_NE(player, nullptr);
        const std::vector<CPicObj*> dragged{group};
        player->SetInDrag(true, dragged);
        MATRIX turn{56756, 32768, -32768, 56756, 0, 0};
        view.TransformSelection(&turn, true, false, false, false, true);
        player->SetInDrag(false, dragged);
        ASSERT_TRUE(view.DrawsOnStage());
        const double outliers = DrawBothWays(view, staged);
        group->Select(false, false);
        CBitBuffer plain;
        const double unselected = DrawBothWays(view, plain);
        group->Select(true, false);
        CBitBuffer again;
        DrawBothWays(view, again);
        std::printf("group turned by a drag: %.4f %% outliers (unselected %.4f %%)\n", outliers * 100,
                    unselected * 100);
        EXPECT_EQ(Outliers(staged, again, 0), 0.0) << "the frame where a new selection puts it";
        EXPECT_LE(outliers, unselected + 0.00001);
        EXPECT_GT(Outliers(staged, plain, 0), 0.001) << "the frame shows";
        group->SetMatrix(&upright);
        group->Invalidate(0);
    }
    view.DeselectAll();
    ASSERT_TRUE(view.DrawsOnStage());
    CBitBuffer staged;
    EXPECT_LE(DrawBothWays(view, staged), 0.001);
    EXPECT_EQ(Outliers(staged, grouped, 0), 0) << "nothing left of the frame";
}

// Onion skins on the stage (sent there by the switch): the frames around
// the one shown faded (fills at half the alpha of their place in the
// range) or in outlines along a colour ramp, or several frames edited at
// once, drawn as the renderer draws them; turned off, the page as before.
// The frames of a tween lie where its in-between matrices put them, at
// their fractions of a pixel as the renderer places them; outlines are in
// the renderer's black pen along the ramp.
TEST(SelectionOnStage, OnionSkinsDrawOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStage on;
    ExampleOnView<OnStageView> inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    view.SetActiveFrame(6);
    CBitBuffer plain;
    ASSERT_LE(DrawBothWays(view, plain), 0.001);
    view.SetOnionMarkers(2, 9);
    const struct {
        int mode;
        const char* what;
        double allowed;
    } modes[] = {{CSketchView::kShowBetween, "faded", 0.001},
                 {CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines, "outlines", 0.001},
                 {CSketchView::kEditMultiple, "several frames", 0.001},
                 {CSketchView::kEditMultiple | CSketchView::kShowBetween, "several frames, faded", 0.001}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.what);
        view.SetOnionMode(m.mode);
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        std::printf("onion skins %s: %.4f %% outliers\n", m.what, outliers * 100);
        Dump(std::string("Tween-onion-") + std::to_string(m.mode), staged, view.Bits());
        EXPECT_LE(outliers, m.allowed);
        if (m.mode & CSketchView::kShowBetween) {
            EXPECT_GT(Outliers(staged, plain, 0), 0.001) << "the skins show";
        }
    }
    view.SetOnionMode(0);
    CBitBuffer staged;
    EXPECT_LE(DrawBothWays(view, staged), 0.001);
    EXPECT_EQ(Outliers(staged, plain, 0), 0.0);

    // Without the switch the skins still go to the stage, outlines after
    // faded ones (the outline pen goes with them) and faded after outlines.
    CStagePlayer::SetSelectionsOnStage(false);
    for (const auto& m : {modes[0], modes[1], modes[0], modes[3], modes[1], modes[2]}) {
        SCOPED_TRACE(m.what);
        view.SetOnionMode(m.mode);
        EXPECT_TRUE(view.DrawsOnStage());
        CBitBuffer shown;
        EXPECT_LE(DrawBothWays(view, shown), m.allowed);
    }
    view.SetOnionMode(0);
    EXPECT_TRUE(view.DrawsOnStage());
}


// A layer in outline view: its instances, shapes and texts are drawn on the
// stage as outlines in the layer colour, as the renderer draws them; with
// the outline view off again the picture is the plain one.
TEST(SelectionOnStage, ALayerInOutlineViewDrawsItsContentAsOutlinesOnTheStage)
{
    ViewsOnStage on;
    const struct {
        const char* example;
        int frame;
        const char* what;
    } cases[] = {{"Tween", 6, "instances in a tween"}, {"Tween", 1, "an instance on a keyframe"},
                 {"Shapes", 1, "shapes"}, {"Welcome", 1, "several layers"}, {"Bitmap", 1, "bitmaps"},
                 // Glyphs in the layer's colour, a field's box white with its
                 // black outline (9.5 % of the page apart when the stage
                 // coloured the box too).
                 {"Text", 1, "texts"},
                 // A video as its crossed box in the layer's colour (1.0 %
                 // apart when the stage needed both outline flags).
                 {"Media", 1, "video"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ", " + c.what);
        ExampleOnView<OnStageView> inView(c.example);
        ASSERT_TRUE(inView.example.opened);
        OpenExample& example = inView.example;
        OnStageView& view = inView.view;
        view.DeselectAll();
        view.SetActiveFrame(c.frame);
        CBitBuffer plain;
        ASSERT_LE(DrawBothWays(view, plain), 0.001);
        int shown = 0;
        for (CPicObj* row = example.doc.GetFirstPage()->GetContent()->GetFirstChild(); row; row = row->GetNext()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            if (!layer || layer->IsFolder())
                continue;
            SCOPED_TRACE(layer->GetName().ToUtf8());
            layer->SetOutlineViewMode(true);
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer outlined;
            const double outliers = DrawBothWays(view, outlined);
            std::printf("%-8s %-26s outlines: %.4f %% outliers\n", c.example, c.what, outliers * 100);
            Dump(std::string("outline-") + c.example + "-" + std::to_string(c.frame) + "-" + layer->GetName().ToUtf8(),
                 outlined, view.Bits());
            EXPECT_LE(outliers, 0.001);
            shown += Outliers(outlined, plain, 0) > 0;
            layer->SetOutlineViewMode(false);
            CBitBuffer back;
            EXPECT_LE(DrawBothWays(view, back), 0.001);
            EXPECT_EQ(Outliers(back, plain, 0), 0.0);
        }
        EXPECT_GT(shown, 0) << "the outlines show";
    }

    // Onion skins of a layer in outline view are outlined in its colour too.
    ExampleOnView<OnStageView> inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    OpenExample& example = inView.example;
    OnStageView& view = inView.view;
    view.DeselectAll();
    view.SetActiveFrame(6);
    view.SetOnionMarkers(2, 9);
    CPicLayer* layer = example.doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0);
    ASSERT_NE(layer, nullptr);
    layer->SetOutlineViewMode(true);
    for (const int mode : {int{CSketchView::kShowBetween}, CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines}) {
        SCOPED_TRACE(mode);
        view.SetOnionMode(mode);
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        std::printf("Tween onion skins %d in outline view: %.4f %% outliers\n", mode, outliers * 100);
        Dump("outline-Tween-onion-" + std::to_string(mode), staged, view.Bits());
        EXPECT_LE(outliers, 0.001);
    }
}


// The instance tweened on the layer named `name` (its span's key object).
CPicObj* TweenedInstance(CPicPage* page, const char* name, CPicFrame** span = nullptr)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->GetName().ToUtf8() != name)
            continue;
        CPicFrame* key = layer->FindFrame(0);
        if (span)
            *span = key;
        return key ? key->GetKeyObject() : nullptr;
    }
    return nullptr;
}

// Only the layers named stay shown.
void ShowOnly(CPicPage* page, std::initializer_list<const char*> names)
{
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr()) {
            bool shown = false;
            for (const char* name : names)
                shown = shown || layer->GetName().ToUtf8() == name;
            layer->SetHidden(!shown, false);
        }
}

// A selected instance stepped through its tween's frames, keyframes and
// in-betweens (the other layers hidden): a classic tween's (Tween), whose
// in-betweens are not edited and show no frame, and a motion tween's
// (Motion's ball), framed at each in-between placement. Without the switch
// the view goes on drawing through the stage; stepped on selected, the
// frame and markers follow the instance to where the renderer puts them,
// and deselected and selected again at that frame the picture is the same;
// deselected, and deselected on its keyframe and stepped on, no frame is
// left.
TEST(SelectionOnStage, AnInstanceBetweenItsTweensKeyframesIsFramedOnTheStageAsTheRendererFramesIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* example;
        const char* layer;
        std::vector<int> frames;
        bool framedBetween;   // framed at its in-betweens too
        int lastShownAt200;   // the last frame whose ball lies in the view at 200 % (Motion's below it)
    } cases[] = {{"Tween", "Ball", {0, 1, 5, 10, 19, 0}, true, 10},
                 {"Motion", "Ball", {0, 1, 4, 5, 8, 9}, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ", " + c.layer);
        OpenExample example(c.example);
        ASSERT_TRUE(example.opened);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            OnStageView view;
            view.SetPage(example.doc.GetFirstPage());
            view.Zoom(zoom, nullptr);
            view.DeselectAll();
            ShowOnly(view.PageObj(), {c.layer});
            CPicObj* instance = TweenedInstance(view.PageObj(), c.layer);
            ASSERT_TRUE(instance && instance->IsPicSymbol());
            CBitBuffer opened;
            ASSERT_LE(DrawBothWays(view, opened), 0.001);
            instance->Select(true, false);
            for (const int frame : c.frames) {
                SCOPED_TRACE(frame);
                // Stepped on selected, then shown unselected and selected
                // again at that frame.
                view.SetActiveFrame(frame);
                CBitBuffer stepped;
                const double before = DrawBothWays(view, stepped);
                instance->Select(false, false);
                CBitBuffer plain;
                ASSERT_LE(DrawBothWays(view, plain), 0.001);
                instance->Select(true, false);
                ASSERT_TRUE(view.DrawsOnStage());
                CBitBuffer staged;
                const double outliers = DrawBothWays(view, staged);
                std::printf("%-6s %-7s %3d %% frame %2d selected: %.4f %% outliers\n", c.example, c.layer,
                            zoom * 100 / 3277, frame, outliers * 100);
                Dump(std::string("tweened-") + c.example + "-" + c.layer + "-" + std::to_string(zoom * 100 / 3277) +
                         "-" + std::to_string(frame),
                     staged, view.Bits());
                EXPECT_LE(outliers, 0.001);
                EXPECT_LE(before, 0.001) << "stepped on selected";
                EXPECT_EQ(Outliers(staged, stepped, 0), 0.0);
                if (zoom != 3277 && frame > c.lastShownAt200) {
                    EXPECT_EQ(Outliers(staged, plain, 0), 0.0);
                } else if (frame == 0 || c.framedBetween) {
                    EXPECT_GT(Outliers(staged, plain, 0), 0.001) << "the frame shows";
                } else {
                    EXPECT_EQ(Outliers(staged, plain, 0), 0.0) << "no frame at an in-between";
                }
            }
            instance->Select(false, false);
            CBitBuffer staged;
            EXPECT_LE(DrawBothWays(view, staged), 0.001);
            // Selected on its keyframe, deselected there and stepped on:
            // nothing of the frame is left behind.
            view.SetActiveFrame(0);
            instance->Select(true, false);
            EXPECT_LE(DrawBothWays(view, staged), 0.001);
            instance->Select(false, false);
            view.SetActiveFrame(c.frames[2]);
            EXPECT_LE(DrawBothWays(view, staged), 0.001) << "deselected, then stepped on";
        }
    }
}

// A selected group holding an instance placed in 3D (Effects' box, as
// placed and turned in depth, grouped; and that group grouped again with a
// square drawn beside it): framed on the stage round its members' keylines
// as the renderer frames it, at 100 and 200 %, and moved; each goes to the
// stage without the switch; deselected, nothing of the frame is left.
TEST(SelectionOnStage, ASelectedGroupHolding3DIsFramedOnTheStageAsTheRendererFramesIt)
{
    ViewsOnStage on(false);
    for (const float turn : {0.0f, 0.7f}) {
        SCOPED_TRACE(turn);
        ExampleOnView<OnStageView> inView("Effects");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        view.SelectAll(true, false, false, nullptr, false);
        CPicObj* box = nullptr;
        for (CPicObj* object : view.GetSelectedStageObjects())
            if (object->IsPicSymbol() && object->HasMatrix3D())
                box = object;
        ASSERT_TRUE(box) << "the example's box is placed in 3D";
        if (turn != 0.0f) {
            Matrix3D turned;
            box->GetMatrix3D(&turned);
            turned.preRotateAboutAxis(1, turn);
            box->SetMatrix3D(turned, false);
            box->Invalidate(CPicObj::kInvalidateSelf);
        }
        view.OnGroup();
        CPicShape* inner = box->GetParent() ? box->GetParent()->GetCPicShapePtr() : nullptr;
        ASSERT_TRUE(inner && inner->IsGroup() && inner->Has3DInside(true, false));
        CPicFrame* key = inner->GetParent() ? inner->GetParent()->GetCPicFramePtr() : nullptr;
        ASSERT_TRUE(key);
        view.DeselectAll();
        picshapetest::AddFilledRect(key, SRECT{400, 2400, 6000, 8000}, 0xff33aa55u);
        view.SelectAll(true, false, false, nullptr, false);
        view.OnGroup();
        CPicShape* outer = inner->GetParent() ? inner->GetParent()->GetCPicShapePtr() : nullptr;
        ASSERT_TRUE(outer && outer->IsGroup() && !outer->IsPicFrame());
        view.DeselectAll();
        CBitBuffer grouped;
        ASSERT_LE(DrawBothWays(view, grouped), 0.001);
        for (CPicShape* group : {outer, inner}) {
            SCOPED_TRACE(group == outer ? "a group holding a group in 3D" : "a group in 3D");
            if (group == inner) {
                // The inner group alone, the outer one ungrouped again.
                outer->Select(true, false);
                view.OnUngroup();
                view.DeselectAll();
            }
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                view.Zoom(zoom, nullptr);
                CBitBuffer plain, staged;
                const double unselected = DrawBothWays(view, plain);
                group->Select(true, false);
                ASSERT_TRUE(view.DrawsOnStage());
                const double outliers = DrawBothWays(view, staged);
                group->Select(false, false);
                std::printf("%s (turned %.1f) selected at %d %%: %.4f %% outliers (unselected %.4f %%)\n",
                            group == outer ? "group round 3D" : "group in 3D", double(turn), zoom * 100 / 3277,
                            outliers * 100, unselected * 100);
                Dump(std::string("group3d-") + (group == outer ? "outer-" : "inner-") +
                         std::to_string(turn != 0.0f) + "-" + std::to_string(zoom * 100 / 3277),
                     staged, view.Bits());
                EXPECT_LE(outliers, 0.001);
                EXPECT_GT(Outliers(staged, plain, 0), 0.0001) << "the frame shows";
            }
            view.Zoom(SFIXED{3277}, nullptr);
            // Moved, the frame follows the group.
            group->Select(true, false);
            MATRIX placed = group->matrix;
            MATRIX moved = placed;
            moved.tx += 37 * 20;
            moved.ty += 23 * 20;
            group->SetMatrix(&moved);
            group->Invalidate(0);
            {
                ASSERT_TRUE(view.DrawsOnStage());
                CBitBuffer staged;
                const double outliers = DrawBothWays(view, staged);
                std::printf("moved: %.4f %% outliers\n", outliers * 100);
                EXPECT_LE(outliers, 0.001);
            }
            group->SetMatrix(&placed);
            group->Invalidate(0);
            view.DeselectAll();
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer left;
            EXPECT_LE(DrawBothWays(view, left), 0.001);
            if (group == outer) {
                EXPECT_EQ(Outliers(left, grouped, 0), 0) << "nothing left of the frame";
            }
        }
    }
}


} // namespace selectiononstage

namespace selectiononstage {

// The classic (not rich) texts on the frames `view` shows.
std::vector<CPicObj*> ClassicTexts(CSketchView& view)
{
    std::vector<CPicObj*> classic;
    CViewParentIter iter(&view, 0);
    for (CPicShape* frame = iter.NextFrame(); frame; frame = iter.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicText() && !o->IsPicVeldsparText())
                classic.push_back(o);
    return classic;
}

// Each classic text of the examples with texts selected alone, at 100 and
// 200 %: its selection feedback (the box and its corner handles, and the
// side handles of an input text) shows on the stage where the renderer
// draws it, pixel for pixel; the text's characters as the renderer draws
// them.
TEST(SelectionOnStage, ASelectedClassicTextShowsItsBoxAndHandlesOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStage on(false);
    int texts = 0;
    for (const char* name : {"Text", "TextFields", "TextTool", "Components", "Hello"}) {
        SCOPED_TRACE(name);
        OpenExample example(name);
        ASSERT_TRUE(example.opened);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            OnStageView view;
            view.SetPage(example.doc.GetFirstPage());
            view.Zoom(zoom, nullptr);
            view.DeselectAll();
            const std::vector<CPicObj*> classic = ClassicTexts(view);
            CBitBuffer plainStaged, plainDrawn;
            ASSERT_LE(DrawBothWaysInto(view, plainStaged, plainDrawn), 0.001);
            int n = 0;
            for (CPicObj* text : classic) {
                SCOPED_TRACE(n);
                view.DeselectAll();
                text->Select(true, false);
                ASSERT_TRUE(view.DrawsOnStage());
                CBitBuffer staged;
                const double outliers = DrawBothWays(view, staged);
                Dump(std::string("classic-text-") + name + "-" + std::to_string(zoom * 100 / 3277) + "-" +
                         std::to_string(n),
                     staged, view.Bits());
                // The feedback: what selecting changed in either drawing,
                // each pixel of it found in the other drawing.
                const auto [drawn, shown, missing, extra] =
                    CompareFeedback(view.Bits(), staged, plainDrawn, plainStaged);
                std::printf("%-10s %3d %% text %d selected: %.4f %% outliers, feedback %ld pixels drawn, %ld on "
                            "the stage; %ld missing there, %ld not drawn\n",
                            name, zoom * 100 / 3277, n++, outliers * 100, drawn, shown, missing, extra);
                EXPECT_LE(outliers, 0.001);
                if (drawn == 0) {
                    EXPECT_EQ(shown, 0) << "outside the view";
                    continue;
                }
                EXPECT_EQ(missing, 0) << "the box and handles the renderer draws show on the stage";
                EXPECT_EQ(extra, 0) << "nothing more, nowhere else";
                ++texts;
            }
            view.DeselectAll();
            CBitBuffer left;
            EXPECT_LE(DrawBothWays(view, left), 0.01);
            EXPECT_EQ(Outliers(left, plainStaged, 0), 0) << "nothing of the selection left";
        }
    }
    EXPECT_GE(texts, 10);
}

// A compiled clip placed on Hello's page on whole pixels, selected alone at
// 100 and 200 %:
// the view stays on the stage, where the clip's movie plays, and frames it
// with its centre and registration marks where the renderer draws them,
// pixel for pixel (the renderer draws the clip itself as the outline of its
// box).
TEST(SelectionOnStage, ASelectedCompiledClipIsFramedOnTheStageAsTheRendererFramesIt)
{
    ViewsOnStage on(false);
    OpenExample example("Hello");
    ASSERT_TRUE(example.opened);
    auto* item = new CSwfPage;
    item->Create(&example.doc, true);
    item->SetLabel(u"Clip");
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* clip = item->MakeInstance();
    ASSERT_TRUE(clip);
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(zoom, nullptr);
        if (!clip->GetParent()) {
            CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
            ASSERT_TRUE(key);
            key->AddChild(clip, CPicObj::kLast);
            MATRIX placed = picshapetest::Translation(3000, 2000);
            clip->SetMatrix(&placed);
        }
        view.DeselectAll();
        CBitBuffer plainStaged, plainDrawn;
        DrawBothWaysInto(view, plainStaged, plainDrawn);
        clip->Select(true, false);
        ASSERT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
        CBitBuffer staged;
        DrawBothWays(view, staged);
        Dump("compiled-clip-" + std::to_string(zoom * 100 / 3277), staged, view.Bits());
        const auto [drawn, shown, missing, extra] = CompareFeedback(view.Bits(), staged, plainDrawn, plainStaged);
        std::printf("compiled clip selected at %d %%: feedback %ld pixels drawn, %ld on the stage; %ld missing there, "
                    "%ld not drawn\n",
                    zoom * 100 / 3277, drawn, shown, missing, extra);
        ASSERT_GT(drawn, 0);
        EXPECT_LE(static_cast<double>(missing), 0.01 * static_cast<double>(drawn))
            << "the frame and marks the renderer draws show on the stage";
        EXPECT_LE(static_cast<double>(extra), 0.01 * static_cast<double>(drawn)) << "nothing more, nowhere else";
        view.DeselectAll();
        CBitBuffer left;
        DrawBothWays(view, left);
        EXPECT_EQ(Outliers(left, plainStaged, 0), 0) << "nothing of the selection left";
    }
    clip->Orphan();
    delete clip;
}

// A compiled clip of a new library item, placed at (150, 100) px on the
// first keyframe of the view's page; null when it cannot be made.
CPicSwf* PlaceCompiledClip(CSketchDoc& doc, OnStageView& view)
{
    auto* item = new CSwfPage;
    item->Create(&doc, true);
    item->SetLabel(u"Clip");
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* clip = item->MakeInstance();
    CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
    if (!clip || !key)
        return nullptr;
    key->AddChild(clip, CPicObj::kLast);
    MATRIX placed = picshapetest::Translation(3000, 2000);
    clip->SetMatrix(&placed);
    return clip;
}

// The stage core's marker kind of a centre of rotation.
constexpr int kCentreOfRotation = 134;

// A transform tool draws the transformation point itself: an object
// selected with the arrow and then under the tool keeps no centre of
// rotation on the stage, or the mark stays at the old point once a handle
// drag moves the object. The change of tool alone takes the centre away,
// and going back to the arrow shows it again.
TEST(SelectionOnStage, AnObjectSelectedUnderATransformToolKeepsNoCentreOfRotationDrawnUnderTheArrow)
{
    ViewsOnStage on(false);
    const struct {
        const char* kind;
        const char* example;
        bool (*is)(CPicObj&);
    } kinds[] = {{"compiled clip", "Hello", [](CPicObj& o) { return o.IsPicSwf(); }},
                 {"bitmap", "Bitmap", [](CPicObj& o) { return o.IsPicBitmap(); }},
                 {"symbol instance", "Tween", [](CPicObj& o) { return o.IsPicSymbol(); }},
                 {"video", "Media", [](CPicObj& o) { return o.IsPicVideoStream(); }}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        ExampleOnView<OnStageView> inView(k.example);
        ASSERT_TRUE(inView.example.opened);
        OpenExample& example = inView.example;
        OnStageView& view = inView.view;
        CPicObj* object = nullptr;
        CPicSwf* clip = nullptr;
        if (std::string(k.kind) == "compiled clip") {
            clip = PlaceCompiledClip(example.doc, view);
            ASSERT_TRUE(clip);
            object = clip;
        } else {
            view.SelectAll(true, false, false, nullptr, false);
            for (CPicObj* o : view.GetSelectedStageObjects())
                if (!object && k.is(*o))
                    object = o;
        }
        ASSERT_TRUE(object);
        // A centre set away from the middle, as a drag of the tool's point
        // leaves it.
        const SPOINT centre{3400, 2300};
        object->SetCenter(&centre);
        ASSERT_TRUE(object->HasCenter());
        view.DeselectAll();
        CStagePlayer* player = nullptr;
        auto centres = [&] {
            int found = 0;
            for (const auto& [parent, display] : object->StageDisplays()) {
                const stagecore::DisplayNode* node =
                    display ? stagecore::Player::Of(player->GetPlayer())->NodeOf(display->Atom()) : nullptr;
                if (node)
                    found += static_cast<int>(std::count_if(node->markers.begin(), node->markers.end(),
                                                            [](const auto& m) { return m.kind == kCentreOfRotation; }));
            }
            return found;
        };
        CBitBuffer staged;
        object->Select(true, false);
        DrawBothWays(view, staged);
        player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
        ASSERT_NE(player, nullptr);
        EXPECT_GT(centres(), 0) << "the arrow shows the centre of rotation";
        // The tool changes and the view is drawn through the stage alone
        // (turning the stage off and on again would draw everything anew).
        auto onStage = [&] {
            view.InvalidateBufferRect(nullptr);
            EXPECT_TRUE(view.UpdateBuffer());
        };
        for (const int mode : {1, 2, 7, 8, 9}) {
            SCOPED_TRACE(mode);
            view.SetMode(mode);
            ASSERT_TRUE(view.InATransformMode());
            onStage();
            EXPECT_EQ(centres(), 0) << "no centre of rotation left under the transform tool";
            view.SetMode(0);
            onStage();
            EXPECT_GT(centres(), 0) << "the arrow shows it again";
        }
        view.SetMode(1);
        DrawBothWays(view, staged);
        EXPECT_EQ(centres(), 0) << "nor drawn anew under it";
        view.DeselectAll();
        object->Select(true, false);
        DrawBothWays(view, staged);
        EXPECT_EQ(centres(), 0) << "nor when selected again under it";
        view.SetMode(0);
        DrawBothWays(view, staged);
        EXPECT_GT(centres(), 0) << "the arrow shows it again when drawn anew";
        view.DeselectAll();
        if (clip) {
            clip->Orphan();
            delete clip;
        }
    }
}


// The feedback of `object` selected alone in `view`: pixels the renderer
// draws for it, and those the stage misses or draws where the renderer
// does not.
struct FeedbackMatch {
    long drawn = 0, missing = 0, extra = 0;
    double plain = 0;   // the share of outliers with nothing selected
};

FeedbackMatch MatchFeedback(OnStageView& view, CPicObj& object, const std::string& name, bool staysOnStage = true)
{
    FeedbackMatch match;
    view.DeselectAll();
    CBitBuffer plainStaged, plainDrawn;
    match.plain = DrawBothWaysInto(view, plainStaged, plainDrawn);
    Dump(name + "-plain", plainStaged, plainDrawn);
    object.Select(true, false);
    if (staysOnStage) {
        EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
    }
    CBitBuffer staged;
    DrawBothWays(view, staged);
    Dump(name, staged, view.Bits());
    const FeedbackPixels f = CompareFeedback(view.Bits(), staged, plainDrawn, plainStaged);
    match.drawn = f.drawn;
    match.missing = f.missing;
    match.extra = f.extra;
    view.DeselectAll();
    return match;
}

// The three types of classic text.
enum ClassicTextType { kStaticText, kDynamicText, kInputText };

// Whether `o` is a classic text of `type` lying where a 640 by 480 view
// shows it at 200 % (its top left within the view's top left 150 by 100
// pixels).
bool IsClassicTextOfType(CPicObj& o, ClassicTextType type)
{
    auto* text = o.IsPicText() && !o.IsPicVeldsparText() ? dynamic_cast<CPicText*>(&o) : nullptr;
    if (!text)
        return false;
    const bool editable = (text->editFlags & CPicText::kEditable) != 0;
    const bool readOnly = (text->editFlags & CPicText::kReadOnly) != 0;
    const ClassicTextType is = !editable ? kStaticText : readOnly ? kDynamicText : kInputText;
    CPicBounds b;
    o.GetBounds(&b, true);
    return is == type && b.m_rect.xmin < 3000 && b.m_rect.ymin < 2000;
}

SHAPE_LINE PrimitiveStroke()
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 40;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xFF204080u;
    return line;
}

SHAPE_FILL PrimitiveFill()
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = 0xFFE0A030u;
    return fill;
}

// An oval primitive and a rectangle primitive (rounded corners) over `r`,
// as the tools make them.
CPicOval* MakeOval(SRECT r)
{
    auto* oval = new CPicOval;
    oval->SetObjectBits(CPicShape::kOvalObject);
    oval->rect = r;
    oval->startAngle = 30;
    oval->endAngle = 300;
    oval->innerRadius = 40;
    oval->closePath = true;
    oval->stroke = PrimitiveStroke();
    oval->fill = PrimitiveFill();
    oval->UpdatePrimitiveShape();
    return oval;
}

CPicRect* MakeRectangle(SRECT r)
{
    auto* rectangle = new CPicRect;
    rectangle->SetObjectBits(CPicShape::kRectangleObject);
    rectangle->keyline = r;
    rectangle->topLeftRadius = 200;
    rectangle->bottomLeftRadius = 300;
    rectangle->topRightRadius = 100;
    rectangle->bottomRightRadius = 0;
    rectangle->stroke = PrimitiveStroke();
    rectangle->fill = PrimitiveFill();
    rectangle->UpdatePrimitiveShape();
    return rectangle;
}

// An oval primitive (`kind` "oval") or a rectangle primitive over the
// same rectangle, added to the first frame of the view's top layer (none
// where that frame is missing).
CPicObj* AddPrimitive(OnStageView& view, const std::string& kind)
{
    CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
    if (!key)
        return nullptr;
    const SRECT over{3000, 5400, 2000, 3600};
    CPicObj* primitive =
        kind == "oval" ? static_cast<CPicObj*>(MakeOval(over)) : static_cast<CPicObj*>(MakeRectangle(over));
    key->AddChild(primitive, CPicObj::kLast);
    return primitive;
}

// The first of the stage objects `is` picks out with the view's whole page
// selected (null for none); the page is left selected.
CPicObj* SelectAllAndFind(OnStageView& view, bool (*is)(CPicObj&))
{
    view.SelectAll(true, false, false, nullptr, false);
    for (CPicObj* o : view.GetSelectedStageObjects())
        if (is(*o))
            return o;
    return nullptr;
}

bool IsVideo(CPicObj& o)
{
    return o.IsPicVideoStream();
}

// `v` in 16.16 fixed point, and a sixth of a turn's cosine and sine.
SFIXED Fixed(double v)
{
    return static_cast<SFIXED>(std::lround(v * 65536));
}
const double kCos30 = std::cos(3.14159265358979 / 6), kSin30 = std::sin(3.14159265358979 / 6);

// The view, `kind` moved `by` twips in it and nothing selected, drawn at
// 100 and 200 %: on the stage each time, its pixels where the renderer
// draws them (`where` says what that shows). Answers the drawings compared.
int ExpectMovedDrawnAsTheRendererDraws(OnStageView& view, const std::string& kind, SCOORD by, const char* where)
{
    int compared = 0;
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        CBitBuffer staged;
        const double apart = DrawBothWays(view, staged);
        Dump("moved-" + kind + "-" + std::to_string(by) + "-" + std::to_string(zoom * 100 / 3277), staged,
             view.Bits());
        std::printf("%-14s moved %2d twips at %3d %%: %.4f %% outliers\n", kind.c_str(), by, zoom * 100 / 3277,
                    apart * 100);
        EXPECT_TRUE(view.DrawsOnStage());
        EXPECT_LE(apart, 0.0001) << where;
        ++compared;
    }
    return compared;
}

// A classic text's handles are the stage core's coloured squares (0x801,
// told apart by the bits above). A transform tool draws its own handles:
// a text selected with the arrow keeps none of its own under the tool, or
// they stay behind once a handle drag moves the text; back under the arrow
// they show again, one at each corner and, for an input text, one at the
// middle of each side.
TEST(SelectionOnStage, ATextSelectedUnderATransformToolKeepsNoHandlesDrawnUnderTheArrow)
{
    ViewsOnStage on(false);
    const struct {
        const char* example;
        bool editable;
        int handles;
    } kinds[] = {{"Text", false, 4}, {"TextTool", true, 8}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.example);
        ExampleOnView<OnStageView> inView(k.example);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.SelectAll(true, false, false, nullptr, false);
        CPicObj* object = nullptr;
        for (CPicObj* o : view.GetSelectedStageObjects()) {
            auto* text = o->IsPicText() && !o->IsPicVeldsparText() ? dynamic_cast<CPicText*>(o) : nullptr;
            if (!object && text && ((text->editFlags & CPicText::kEditable) != 0) == k.editable &&
                (!k.editable || (text->editFlags & CPicText::kReadOnly) == 0))
                object = o;
        }
        ASSERT_TRUE(object);
        view.DeselectAll();
        CStagePlayer* player = nullptr;
        auto handles = [&] {
            int found = 0;
            for (const auto& [parent, display] : object->StageDisplays()) {
                const stagecore::DisplayNode* node =
                    display ? stagecore::Player::Of(player->GetPlayer())->NodeOf(display->Atom()) : nullptr;
                if (node)
                    found += static_cast<int>(std::count_if(node->markers.begin(), node->markers.end(),
                                                            [](const auto& m) { return (m.kind & 0xFFF) == 0x801; }));
            }
            return found;
        };
        CBitBuffer staged;
        object->Select(true, false);
        DrawBothWays(view, staged);
        player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(handles(), k.handles) << "the arrow shows the text's handles";
        auto onStage = [&] {
            view.InvalidateBufferRect(nullptr);
            EXPECT_TRUE(view.UpdateBuffer());
        };
        for (const int mode : {1, 2, 7, 8, 9}) {
            SCOPED_TRACE(mode);
            view.SetMode(mode);
            ASSERT_TRUE(view.InATransformMode());
            onStage();
            EXPECT_EQ(handles(), 0) << "no handles of the text left under the transform tool";
            view.SetMode(0);
            onStage();
            EXPECT_EQ(handles(), k.handles) << "the arrow shows them again";
        }
        view.SetMode(1);
        view.DeselectAll();
        object->Select(true, false);
        DrawBothWays(view, staged);
        EXPECT_EQ(handles(), 0) << "nor when selected again under it";
        view.SetMode(0);
        DrawBothWays(view, staged);
        EXPECT_EQ(handles(), k.handles) << "the arrow shows them when drawn anew";
        view.DeselectAll();
    }
}

// A placement of the objects a test selects, as a transform.
struct Placement {
    const char* what;
    MATRIX m;
};

// An object of each kind selected alone and nudged a whole, a half and a
// quarter pixel off the device's grid, at 100 and 200 %: it is drawn on
// the stage where the renderer draws it, and its frame and marks show
// there pixel for pixel.
TEST(SelectionOnStage, AnObjectOfEachKindNudgedBetweenPixelsIsDrawnAndFramedOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* kind;
        const char* example;
        bool (*is)(CPicObj&);
        // The share of outliers allowed with nothing selected; the feedback
        // pixels that may differ (where the stage's marks are others than
        // the renderer's); whether the selection stays on the stage; whether
        // the feedback is matched once the nudge is undone.
        double plain = 0.0001;
        long slack = 0;
        bool selectionOnStage = true;
        bool framedUndone = true;
    } kinds[] = {
        {"group", "Shapes", [](CPicObj& o) { return o.IsPicShape() && static_cast<CPicShape&>(o).IsGroup(); }},
        {"symbol", "Tween", [](CPicObj& o) { return o.IsPicSymbol(); }},
        {"bitmap", "Bitmap", [](CPicObj& o) { return o.IsPicBitmap(); }},
        {"compiled clip", "Hello", [](CPicObj& o) { return o.IsPicSwf(); }},
        {"video", "Media", [](CPicObj& o) { return o.IsPicVideoStream(); }},
        // A drawing object (Shapes' drawing made one): its frame crosses the
        // rectangle's stroke corners, a pixel of which differs unselected a
        // quarter pixel off.
        {"shape", "Shapes",
         [](CPicObj& o) { return o.IsPicShape() && !o.IsPicFrame() && !static_cast<CPicShape&>(o).IsGroup(); },
         0.0001, 2},
        // Motion's box, its tween made a 3D one: the stage shows its 3D
        // axes where the renderer draws its centre point, and once the
        // nudge is undone no more than that.
        {"3D motion", "Motion",
         [](CPicObj& o) {
             CPicFrame* key = o.IsPicSymbol() ? o.GetFrameFromPicObj() : nullptr;
             return key && key->IsMotionObject() && key->GetKeyObject() == &o && key->Has3DMotionProperties();
         },
         0.0001, 130},
        // A classic text of each type, one that shows in the view at 200 %.
        {"static text", "Text", [](CPicObj& o) { return IsClassicTextOfType(o, kStaticText); }},
        {"dynamic text", "TextFields", [](CPicObj& o) { return IsClassicTextOfType(o, kDynamicText); }},
        {"input text", "TextTool", [](CPicObj& o) { return IsClassicTextOfType(o, kInputText); }},
        // An oval and a rectangle primitive added to Hello: framed round
        // their keylines with their handles.
        {"oval", "Hello", [](CPicObj& o) { return o.IsPicOval(); }},
        {"rectangle", "Hello", [](CPicObj& o) { return o.IsPicRect(); }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        ExampleOnView<OnStageView> inView(k.example);
        ASSERT_TRUE(inView.example.opened);
        OpenExample& example = inView.example;
        OnStageView& view = inView.view;
        CPicSwf* clip = nullptr;
        if (std::string(k.kind) == "compiled clip") {
            clip = PlaceCompiledClip(example.doc, view);
            ASSERT_TRUE(clip);
        }
        if (std::string(k.kind) == "group") {
            view.SelectAll(true, false, false, nullptr, false);
            view.OnGroup();
        }
        if (std::string(k.kind) == "shape") {
            view.SelectAll(true, false, false, nullptr, false);
            view.OnUnionShapes();
        }
        if (std::string(k.kind) == "oval" || std::string(k.kind) == "rectangle") {
            ASSERT_TRUE(AddPrimitive(view, k.kind));
        }
        if (std::string(k.kind) == "3D motion") {
            int spans = 0;
            for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext()) {
                CPicLayer* layer = row->GetCPicLayerPtr();
                CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
                CPicObj* target = key && key->IsMotionObject() ? key->GetKeyObject() : nullptr;
                if (target && target->IsPicSymbol() && std::string(layer->GetName().ToUtf8()) == "Box") {
                    key->ConvertMotionObject2Dto3D(false);
                    ++spans;
                }
            }
            ASSERT_EQ(spans, 1);
        }
        view.SelectAll(true, false, false, nullptr, false);
        CPicObj* object = nullptr;
        for (CPicObj* o : view.GetSelectedStageObjects())
            if (!object && k.is(*o))
                object = o;
        ASSERT_TRUE(object);
        // Moved as the arrow keys move it, a device pixel a step at 400 %
        // (five twips).
        SCOORD at = 0;
        CPicBounds start;
        object->GetBounds(&start, true);
        for (const SCOORD off : {0, 10, 5, 15}) {
            SCOPED_TRACE(off);
            view.DeselectAll();
            object->Select(true, false);
            view.Zoom(SFIXED{4 * 3277}, nullptr);
            view.NudgeSelection((off - at) / 5, (off - at) / 5);
            at = off;
            CPicBounds now;
            object->GetBounds(&now, true);
            EXPECT_EQ(now.m_rect.xmin - start.m_rect.xmin, off) << "moved in the document";
            EXPECT_EQ(now.m_rect.ymin - start.m_rect.ymin, off);
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                SCOPED_TRACE(zoom);
                view.Zoom(zoom, nullptr);
                const FeedbackMatch m = MatchFeedback(
                    view, *object,
                    std::string(k.kind) + "-" + std::to_string(off) + "-" + std::to_string(zoom * 100 / 3277),
                    k.selectionOnStage);
                std::printf("%-13s %2d twips off at %3d %%: feedback %ld pixels drawn; %ld missing on the stage, "
                            "%ld not drawn (unselected %.4f %% outliers)\n",
                            k.kind, off, zoom * 100 / 3277, m.drawn, m.missing, m.extra, m.plain * 100);
                if (k.selectionOnStage) {
                    EXPECT_GT(m.drawn, 0);
                }
                EXPECT_LE(m.missing, k.slack) << "the feedback the renderer draws shows on the stage";
                EXPECT_LE(m.extra, k.slack) << "nothing more, nowhere else";
                // The object itself where the renderer draws it (a compiled
                // clip plays its movie on the stage where the renderer
                // draws the outline of its box).
                if (!clip) {
                    EXPECT_LE(m.plain, k.plain) << "moved on the stage as in the document";
                }
            }
        }
        {
            // The last nudge undone, the object goes back on the stage too.
            SCOPED_TRACE("undone");
            example.doc.Undo();
            const FeedbackMatch m =
                MatchFeedback(view, *object, std::string(k.kind) + "-undone", k.selectionOnStage);
            // (10 twips off at 200 %: on whole pixels.)
            if (k.framedUndone) {
                EXPECT_LE(m.missing, k.slack);
                EXPECT_LE(m.extra, k.slack);
            }
            if (!clip) {
                EXPECT_LE(m.plain, k.plain);
            }
        }
        if (clip) {
            clip->Orphan();
            delete clip;
        }
    }
}

// Media's video placed between device pixels, scaled, turned, skewed and
// flipped, at 100, 149 and 200 %: its box, drawn by the renderer under the
// video's matrix, shows on the stage pixel for pixel, and the picture where
// the renderer draws it.
TEST(SelectionOnStage, AVideoPlacedBetweenPixelsIsFramedOnTheStageAsTheRendererFramesIt)
{
    ViewsOnStage on(false);
    const Placement placements[] = {
        {"moved a third of a pixel", MATRIX{fixed1, 0, 0, fixed1, 2007, 1513}},
        {"scaled", MATRIX{Fixed(1.5), 0, 0, Fixed(0.75), 1003, 2011}},
        {"flipped", MATRIX{-fixed1, 0, 0, fixed1, 5013, 1007}},
        {"turned", MATRIX{Fixed(kCos30), Fixed(kSin30), Fixed(-kSin30), Fixed(kCos30), 3005, 1007}},
        {"turned and skewed", MATRIX{60000, -20000, 26214, 62000, 1511, 2993}},
    };
    int framed = 0;
    for (const auto& p : placements) {
        SCOPED_TRACE(p.what);
        ExampleOnView<OnStageView> inView("Media");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        CPicObj* video = SelectAllAndFind(view, IsVideo);
        ASSERT_TRUE(video);
        view.DeselectAll();
        video->Select(true, false);
        // From where the example puts it to the placement, as a transform
        // of the selection.
        MATRIX was, back, to = p.m;
        video->GetMatrix(&was);
        ASSERT_TRUE(MatrixInvert(&was, &back));
        MATRIX step;
        MatrixConcat(&back, &to, &step);
        view.TransformSelection(&step, false, false, false, false, true);
        MATRIX now;
        video->GetMatrix(&now);
        ASSERT_LE(std::abs(now.tx - p.m.tx) + std::abs(now.ty - p.m.ty), 2) << "placed as asked";
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{3 * 3277 / 2}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            const FeedbackMatch m = MatchFeedback(view, *video, std::string("placed-video-") + p.what + "-" +
                                                                     std::to_string(zoom * 100 / 3277));
            std::printf("video %-24s %3d %%: feedback %ld pixels drawn; %ld missing on the stage, %ld not drawn "
                        "(unselected %.4f %% outliers)\n",
                        p.what, zoom * 100 / 3277, m.drawn, m.missing, m.extra, m.plain * 100);
            // The picture where the renderer draws it, its edges smoothed
            // within it (the view's other outliers lie elsewhere).
            EXPECT_LE(m.plain, 0.0001) << "the picture where the renderer draws it";
            if (m.drawn == 0)
                continue;
            ++framed;
            EXPECT_EQ(m.missing, 0) << "the box the renderer draws shows on the stage";
            EXPECT_EQ(m.extra, 0) << "nothing more, nowhere else";
        }
    }
    EXPECT_GE(framed, 12);
}

// Each classic text of the examples with texts, turned (and turned and
// skewed) and selected alone, at 100 and 200 %: the text is drawn on the
// stage as the renderer draws it, and its turned box and handles show
// there pixel for pixel.
TEST(SelectionOnStage, ATurnedClassicTextShowsItsBoxAndHandlesOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStage on(false);
    const Placement placements[] = {{"turned", MATRIX{56756, 32768, -32768, 56756, 0, 0}},
                      {"turned and skewed", MATRIX{60000, -20000, 26214, 62000, 0, 0}}};
    int texts = 0;
    for (const char* name : {"Text", "TextFields", "TextTool"}) {
        SCOPED_TRACE(name);
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            ExampleOnView<OnStageView> inView(name);
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            view.DeselectAll();
            const std::vector<CPicObj*> classic = ClassicTexts(view);
            for (CPicObj* text : classic) {
                view.DeselectAll();
                text->Select(true, false);
                MATRIX turn = p.m;
                view.TransformSelection(&turn, true, false, false, false, true);
            }
            int n = 0;
            for (CPicObj* text : classic) {
                SCOPED_TRACE(n);
                for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
                    SCOPED_TRACE(zoom);
                    view.Zoom(zoom, nullptr);
                    const FeedbackMatch m =
                        MatchFeedback(view, *text, std::string("turned-text-") + name + "-" + p.what + "-" +
                                                       std::to_string(zoom * 100 / 3277) + "-" + std::to_string(n));
                    std::printf("%-10s %-17s %3d %% text %d: feedback %ld pixels drawn; %ld missing on the stage, "
                                "%ld not drawn (unselected %.4f %% outliers)\n",
                                name, p.what, zoom * 100 / 3277, n, m.drawn, m.missing, m.extra, m.plain * 100);
                    // Every view matches pixel for pixel, unselected and
                    // selected: handle squares cut at the view's edge and
                    // those of texts between pixels at 200 % included.
                    EXPECT_LE(m.plain, 0.0);
                    if (m.drawn == 0)
                        continue;
                    ++texts;
                    EXPECT_EQ(m.missing, 0) << "the turned box and handles the renderer draws show on the stage";
                    EXPECT_EQ(m.extra, 0) << "nothing more, nowhere else";
                }
                ++n;
            }
        }
    }
    EXPECT_GE(texts, 10);
}

} // namespace selectiononstage

namespace selectiononstage {

// The pixels of `bits` in the grey of an instance's selection frame.
long FramePixels(CBitBuffer& bits)
{
    long grey = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x)
            grey += (bits.Row(y)[x] & 0xFFFFFFu) == 0x878787u;
    return grey;
}

// Each of Motion's tweened instances selected alone (the others' layers
// hidden), at its span's keyframe and at in-betweens where the Glow's tween
// tints it halfway and more: the frame, the centre and
// registration marks show on the stage as the renderer draws them, the
// frame in the selection's own grey in both, never in the tween's tint.
TEST(SelectionOnStage, ATweenedInstanceTintedBetweenItsKeyframesIsFramedInItsOwnColoursAsOnTheStage)
{
    ViewsOnStage on(false);
    for (const char* layer : {"Ball", "Box", "Glow"}) {
        SCOPED_TRACE(layer);
        ExampleOnView<OnStageView> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        ShowOnly(view.PageObj(), {layer});
        CPicObj* instance = TweenedInstance(view.PageObj(), layer);
        ASSERT_TRUE(instance && instance->IsPicSymbol());
        CBitBuffer opened;
        ASSERT_LE(DrawBothWays(view, opened), 0.001);
        for (const int frame : {0, 4, 7}) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            view.DeselectAll();
            instance->Select(true, false);
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            ASSERT_TRUE(view.DrawsOnStage());
            const long drawnGrey = FramePixels(view.Bits()), stagedGrey = FramePixels(staged);
            std::printf("Motion %-4s selected, frame %d: %.4f %% outliers; frame pixels %ld drawn, %ld on the stage\n",
                        layer, frame, outliers * 100, drawnGrey, stagedGrey);
            Dump(std::string("tinted-") + layer + "-" + std::to_string(frame), staged, view.Bits());
            EXPECT_LE(outliers, 0.001);
            EXPECT_GT(stagedGrey, 100) << "the frame shows on the stage in its own grey";
            EXPECT_GE(drawnGrey, stagedGrey * 9 / 10) << "and so in the renderer";
            EXPECT_LE(drawnGrey, stagedGrey * 11 / 10);
        }
    }
}

} // namespace selectiononstage

namespace selectiononstage {

// The feedback of `object` selected alone in `view`, as MatchFeedback
// finds it, leaving out the pixels where the drawings differ at all with
// nothing selected (where a frame or handle crosses an edge drawn apart,
// its blend differs too).
FeedbackMatch MatchFeedbackWhereDrawnAlike(OnStageView& view, CPicObj& object, const std::string& name)
{
    FeedbackMatch match;
    view.DeselectAll();
    CBitBuffer plainStaged, plainDrawn;
    match.plain = DrawBothWaysInto(view, plainStaged, plainDrawn);
    object.Select(true, false);
    EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
    CBitBuffer staged;
    DrawBothWays(view, staged);
    Dump(name, staged, view.Bits());
    Dump(name + "-plain", plainStaged, plainDrawn);
    const std::vector<bool> apart = Differences(plainDrawn, plainStaged, 0);
    std::vector<bool> drawnFeedback = Differences(view.Bits(), plainDrawn);
    std::vector<bool> stagedFeedback = Differences(staged, plainStaged);
    for (std::size_t i = 0; i < apart.size(); ++i)
        if (apart[i])
            drawnFeedback[i] = stagedFeedback[i] = false;
    match.drawn = std::count(drawnFeedback.begin(), drawnFeedback.end(), true);
    match.missing = Unmatched(view.Bits(), staged, drawnFeedback);
    match.extra = Unmatched(staged, view.Bits(), stagedFeedback);
    view.DeselectAll();
    return match;
}

// An oval and a rectangle primitive on Hello's page, moved a quarter pixel,
// scaled, turned, and turned and skewed, each selected alone at 100, 149
// and 200 %, under the arrow and under the free transform tool: its frame
// round the keyline and its round handles at the control points show on
// the stage where the renderer draws them, pixel for pixel.
TEST(SelectionOnStage, APrimitivePlacedTurnedOrSkewedShowsItsFrameAndHandlesOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStage on(false);
    const Placement placements[] = {
        {"moved a quarter pixel", MATRIX{fixed1, 0, 0, fixed1, 5, 15}},
        {"scaled", MATRIX{Fixed(1.5), 0, 0, Fixed(0.75), -1000, 520}},
        {"turned", MATRIX{Fixed(kCos30), Fixed(kSin30), Fixed(-kSin30), Fixed(kCos30), 2000, -1000}},
        {"turned and skewed", MATRIX{60000, -20000, 26214, 62000, 520, 300}},
    };
    int framed = 0;
    for (const char* kind : {"oval", "rectangle"}) {
        SCOPED_TRACE(kind);
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            ExampleOnView<OnStageView> inView("Hello");
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            CPicObj* primitive = AddPrimitive(view, kind);
            ASSERT_TRUE(primitive);
            view.DeselectAll();
            primitive->Select(true, false);
            MATRIX step = p.m;
            view.TransformSelection(&step, false, false, false, false, true);
            for (const int mode : {0, 1}) {
                view.SetMode(mode);
                ASSERT_EQ(view.InATransformMode(), mode == 1);
                for (const SFIXED zoom : {SFIXED{3277}, SFIXED{3 * 3277 / 2}, SFIXED{2 * 3277}}) {
                    SCOPED_TRACE(zoom);
                    view.Zoom(zoom, nullptr);
                    const std::string tool = mode ? "free transform" : "arrow";
                    const FeedbackMatch m = MatchFeedbackWhereDrawnAlike(
                        view, *primitive,
                        std::string("placed-") + kind + "-" + p.what + "-" + tool + "-" +
                            std::to_string(zoom * 100 / 3277));
                    std::printf("%-9s %-21s %-14s %3d %%: feedback %ld pixels drawn; %ld missing on the stage, %ld "
                                "not drawn (unselected %.4f %% outliers)\n",
                                kind, p.what, tool.c_str(), zoom * 100 / 3277, m.drawn, m.missing, m.extra,
                                m.plain * 100);
                    // The primitive itself where the renderer draws it.
                    EXPECT_LE(m.plain, 0.0001);
                    ASSERT_GT(m.drawn, 0);
                    ++framed;
                    EXPECT_EQ(m.missing, 0) << "the frame and handles the renderer draws show on the stage";
                    EXPECT_EQ(m.extra, 0) << "nothing more, nowhere else";
                }
            }
            view.SetMode(0);
        }
    }
    EXPECT_EQ(framed, 48);
}

// An oval and a rectangle primitive drawn by their tools, the tool still
// chosen: while the drag lasts (each move builds the primitive afresh,
// selected) the stage draws the view as the renderer draws it, and once the
// drag ends the new primitive shows the frame and handles the renderer draws
// for it, with nothing more.
TEST(SelectionOnStage, APrimitiveJustDrawnByItsToolShowsItsFrameAndHandlesOnTheStageAsTheRendererDrawsThem)
{
    ViewsOnStage on(false);
    const struct {
        const char* kind;
        int mode;   // the tool's
        bool (*is)(CPicObj&);
    } tools[] = {{"oval", 20, [](CPicObj& o) { return o.IsPicOval(); }},
                 {"rectangle", 21, [](CPicObj& o) { return o.IsPicRect(); }}};
    for (const auto& t : tools) {
        SCOPED_TRACE(t.kind);
        ExampleOnView<OnStageView> inView("Hello");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        PENCIL tool;
        tool.SetMode(t.mode);
        tool.SetColor(SRGB{{0x20, 0x40, 0x80, 0xFF}}, 0);
        SHAPE_FILL fill = PrimitiveFill();
        tool.SetSpecialColor(&fill, 0);
        const SPOINT start{1010, 990};
        tool.DragStarted(&view, start, start, 0, 0, 0);
        ASSERT_TRUE(tool.DragInProgress(&view));
        SPOINT at = start;
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            const SPOINT next{static_cast<SCOORD>(start.x + step * 700), static_cast<SCOORD>(start.y + step * 410)};
            tool.DragUpdate(&view, next, at, start, 0, 0, 0);
            at = next;
            // The view as the move's own redraw leaves it, then drawn afresh.
            EXPECT_TRUE(view.UpdateBuffer());
            CBitBuffer shown;
            Copy(view.Bits(), shown);
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            const std::vector<bool> stale = Differences(shown, staged);
            EXPECT_EQ(std::count(stale.begin(), stale.end(), true), 0) << "the move redraws what it changes";
            Dump(std::string("tool-") + t.kind + "-drag-" + std::to_string(step), staged, view.Bits());
            std::printf("%-9s drag step %d: %zu selected, stage %s, %.4f %% outliers\n", t.kind, step,
                        view.GetSelectedStageObjects().size(), view.DrawsOnStage() ? "drawn" : "not drawn",
                        outliers * 100);
            EXPECT_LE(outliers, 0.0001) << "drawn on the stage as the renderer draws it";
        }
        tool.DragFinished(&view, at, start, 0, 0, 0);
        CPicObj* drawn = nullptr;
        for (CPicObj* o : view.GetSelectedStageObjects())
            if (t.is(*o))
                drawn = o;
        ASSERT_TRUE(drawn) << "the new primitive selected";
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged, rendered;
        const double outliers = DrawBothWaysInto(view, staged, rendered);
        view.DeselectAll();
        CBitBuffer plainStaged, plainDrawn;
        const double plain = DrawBothWaysInto(view, plainStaged, plainDrawn);
        Dump(std::string("tool-") + t.kind + "-drawn", staged, rendered);
        const FeedbackPixels f = CompareFeedback(rendered, staged, plainDrawn, plainStaged);
        std::printf("%-9s just drawn: feedback %ld pixels drawn; %ld missing on the stage, %ld not drawn (%.4f %% "
                    "outliers; unselected %.4f %%)\n",
                    t.kind, f.drawn, f.missing, f.extra, outliers * 100, plain * 100);
        EXPECT_GT(f.drawn, 100) << "framed, with its handles";
        EXPECT_EQ(f.missing, 0) << "the frame and handles the renderer draws show on the stage";
        EXPECT_EQ(f.extra, 0) << "nothing more, nowhere else";
        EXPECT_LE(plain, 0.0001);
    }
}

// A selected oval primitive without a stroke whose path the Properties open
// (close path off): it has nothing left to show and goes, as one step. Its
// frame and handles go from the stage with it: the view as its own redraw
// leaves it is the view drawn afresh, and that is the renderer's picture.
TEST(SelectionOnStage, AnUnstrokedOvalOpenedByThePropertiesGoesFromTheStageWithItsHandles)
{
    ViewsOnStage on(false);
    ExampleOnView<OnStageView> inView("Hello");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    auto* oval = static_cast<CPicOval*>(AddPrimitive(view, "oval"));
    ASSERT_TRUE(oval);
    SHAPE_LINE none;
    ShapeEmptyLine(&none);
    oval->stroke = none;
    oval->UpdatePrimitiveShape();
    view.DeselectAll();
    CBitBuffer plain;
    ASSERT_LE(DrawBothWays(view, plain), 0.0001);
    oval->Select(true, false);
    CBitBuffer framed;
    ASSERT_LE(DrawBothWays(view, framed), 0.0001);
    ASSERT_TRUE(view.DrawsOnStage());
    CPicFrame* key = oval->GetParent() ? dynamic_cast<CPicFrame*>(oval->GetParent()) : nullptr;
    ASSERT_TRUE(key);
    theColorManager.SetSelectedOval(&view, false, oval->startAngle, oval->endAngle, oval->innerRadius, 8, true,
                                      false);
    bool kept = false;
    for (CPicObj* o = key->GetFirstChild(); o; o = o->GetNext())
        kept = kept || o->IsPicOval();
    ASSERT_FALSE(kept) << "the oval goes";
    // What the step's own redraw leaves on the view.
    EXPECT_TRUE(view.UpdateBuffer());
    CBitBuffer shown;
    Copy(view.Bits(), shown);
    CBitBuffer staged;
    const double outliers = DrawBothWays(view, staged);
    Dump("opened-oval-shown", shown, staged);
    const std::vector<bool> stale = Differences(shown, staged);
    const long stalePixels = std::count(stale.begin(), stale.end(), true);
    std::printf("unstroked oval opened: %ld pixels stale on the view, %.4f %% outliers against the renderer\n",
                stalePixels, outliers * 100);
    EXPECT_EQ(stalePixels, 0) << "no frame or handle left where the oval was";
    EXPECT_LE(outliers, 0.0001);
}

// A selected oval primitive's inner radius and end angle changed through the
// Properties, each as one step, then both undone and redone, the oval kept
// selected throughout: after each, its handles lie on the stage where the
// renderer draws them, and none stays where an earlier one lay (the view as
// each step's own redraw leaves it is the view drawn afresh).
TEST(SelectionOnStage, AnOvalsHandlesFollowItsPropertiesStepsUndoneAndRedoneOnTheStage)
{
    ViewsOnStage on(false);
    ExampleOnView<OnStageView> inView("Hello");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    ASSERT_TRUE(AddPrimitive(view, "oval"));
    // The oval on the page now, which an undo may have put back as a copy.
    const auto theOval = [&]() -> CPicOval* {
        CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
        for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o; o = o->GetNext())
            if (o->IsPicOval())
                return static_cast<CPicOval*>(o);
        return nullptr;
    };
    view.DeselectAll();
    CBitBuffer plainStaged, plainDrawn;
    DrawBothWaysInto(view, plainStaged, plainDrawn);
    theOval()->Select(true, false);
    const auto compare = [&](const char* step) {
        SCOPED_TRACE(step);
        CPicOval* oval = theOval();
        ASSERT_TRUE(oval);
        EXPECT_TRUE(oval->IsSelected());
        // The view as the step's own redraw leaves it, then drawn afresh.
        EXPECT_TRUE(view.UpdateBuffer());
        CBitBuffer shown;
        Copy(view.Bits(), shown);
        CBitBuffer staged, drawn;
        const double outliers = DrawBothWaysInto(view, staged, drawn);
        Dump(std::string("oval-steps-") + step, staged, drawn);
        const std::vector<bool> stale = Differences(shown, staged);
        EXPECT_EQ(std::count(stale.begin(), stale.end(), true), 0) << "no handle left where an earlier one lay";
        std::printf("oval %-14s inner %5.1f, end %5.1f: %.4f %% outliers\n", step, oval->innerRadius, oval->endAngle,
                    outliers * 100);
        EXPECT_LE(outliers, 0.0001) << "the oval, its frame and its handles where the renderer draws them";
        const std::vector<bool> feedback = Differences(drawn, plainDrawn);
        EXPECT_GT(std::count(feedback.begin(), feedback.end(), true), 100);
    };
    // (Selected straight in the document, which redraws no view.)
    CBitBuffer selected;
    DrawBothWays(view, selected);
    compare("as drawn");
    CPicOval* oval = theOval();
    theColorManager.SetSelectedOval(&view, true, oval->startAngle, oval->endAngle, 80, 9, true, false);
    compare("inner radius");
    oval = theOval();
    theColorManager.SetSelectedOval(&view, true, oval->startAngle, 150, oval->innerRadius, 7, true, false);
    compare("end angle");
    inView.example.doc.Undo();
    compare("one undone");
    inView.example.doc.Undo();
    compare("both undone");
    inView.example.doc.Redo();
    compare("one redone");
}

// A selected oval or rectangle primitive that loses its control points
// while it stays selected (its paint taken off, or an oval opened without a
// stroke: no fill and no stroke left), or is made no wide: the stage shows
// the frame and handles the renderer draws after the change, and no handle
// stays where the primitive had one.
TEST(SelectionOnStage, APrimitiveThatLosesItsControlPointsKeepsNoHandleOnTheStage)
{
    ViewsOnStage on(false);
    const struct {
        const char* what;
        void (*change)(CPicShape&);
        bool pointsLeft;   // after the change
    } changes[] = {
        {"paint taken off",
         [](CPicShape& p) {
             p.SetPrimitiveFill(SHAPE_FILL{});
             SHAPE_LINE line;
             ShapeEmptyLine(&line);
             p.SetPrimitiveLine(line);
         },
         false},
        // As the Properties' close-path box leaves an unstroked arc while
        // the change is tried (a rectangle loses its fill instead).
        {"opened unstroked",
         [](CPicShape& p) {
             SHAPE_LINE line;
             ShapeEmptyLine(&line);
             p.SetPrimitiveLine(line);
             if (auto* oval = dynamic_cast<CPicOval*>(&p))
                 oval->closePath = false;
             else
                 p.SetPrimitiveFill(SHAPE_FILL{});
         },
         false},
        {"made no wide",
         [](CPicShape& p) {
             if (auto* oval = dynamic_cast<CPicOval*>(&p))
                 oval->rect.xmax = oval->rect.xmin;
             if (auto* rectangle = dynamic_cast<CPicRect*>(&p))
                 rectangle->keyline.xmax = rectangle->keyline.xmin;
         },
         true},
    };
    int compared = 0;
    for (const char* kind : {"oval", "rectangle"}) {
        SCOPED_TRACE(kind);
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            ExampleOnView<OnStageView> inView("Hello");
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            auto* primitive = static_cast<CPicShape*>(AddPrimitive(view, kind));
            ASSERT_TRUE(primitive);
            view.DeselectAll();
            primitive->Select(true, false);
            CBitBuffer first;
            DrawBothWays(view, first);
            ASSERT_TRUE(view.DrawsOnStage());
            primitive->SaveUndo();
            c.change(*primitive);
            if (auto* oval = dynamic_cast<CPicOval*>(primitive))
                oval->UpdatePrimitiveShape();
            if (auto* rectangle = dynamic_cast<CPicRect*>(primitive))
                rectangle->UpdatePrimitiveShape();
            primitive->Invalidate(CPicObj::kInvalidateSelf);
            SPOINT points[CPicShape::kMaxPrimitiveControlPts];
            ASSERT_EQ(primitive->GetPrimitiveControlPts(points) > 0, c.pointsLeft);
            ASSERT_TRUE(primitive->IsSelected());
            CBitBuffer staged, drawn;
            DrawBothWaysInto(view, staged, drawn);
            view.DeselectAll();
            CBitBuffer plainStaged, plainDrawn;
            const double plain = DrawBothWaysInto(view, plainStaged, plainDrawn);
            Dump(std::string("lost-handles-") + kind + "-" + c.what, staged, drawn);
            const FeedbackPixels f = CompareFeedback(drawn, staged, plainDrawn, plainStaged);
            std::printf("%-9s %-16s: feedback %ld pixels drawn; %ld missing on the stage, %ld not drawn "
                        "(unselected %.4f %% outliers)\n",
                        kind, c.what, f.drawn, f.missing, f.extra, plain * 100);
            if (c.pointsLeft) {
                EXPECT_GT(f.drawn, 0) << "framed, with its handles";
            }
            EXPECT_EQ(f.missing, 0) << "the frame and handles the renderer draws show on the stage";
            EXPECT_EQ(f.extra, 0) << "no handle left where the primitive had one";
            EXPECT_LE(plain, 0.0001);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 6);
}

// The editing border of each dynamic and input text without a border of
// its own (TextFields', TextTool's), turned, turned a fraction of a pixel
// off, and turned and skewed, at 100, 149 and 200 %, with nothing selected
// (selected, the frame lies over it): the stage draws the border along the
// text's turned sides where the renderer draws it, pixel for pixel (the
// pixels it takes are those the stage leaves when it hides the border).
TEST(SelectionOnStage, ATurnedEditableTextsBorderShowsOnTheStageWhereTheRendererDrawsIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* what;
        MATRIX m;
        SCOORD dx, dy;   // then moved by
    } placements[] = {{"turned", MATRIX{56756, 32768, -32768, 56756, 0, 0}, 0, 0},
                      {"turned between pixels", MATRIX{56756, 32768, -32768, 56756, 0, 0}, 7, 13},
                      {"turned and skewed", MATRIX{60000, -20000, 26214, 62000, 0, 0}, 0, 0}};
    int bordered = 0;
    for (const char* name : {"TextFields", "TextTool"}) {
        SCOPED_TRACE(name);
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            ExampleOnView<OnStageView> inView(name);
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            view.DeselectAll();
            std::vector<CPicObj*> borderless;
            for (CPicObj* o : ClassicTexts(view))
                if (auto* t = dynamic_cast<CPicText*>(o); t && t->stageNeedsBorder())
                    borderless.push_back(o);
            ASSERT_FALSE(borderless.empty());
            for (CPicObj* text : borderless) {
                view.DeselectAll();
                text->Select(true, false);
                MATRIX turn = p.m;
                view.TransformSelection(&turn, true, false, false, false, true);
                MATRIX move{fixed1, 0, 0, fixed1, p.dx, p.dy};
                view.TransformSelection(&move, false, false, false, false, true);
            }
            view.DeselectAll();
            for (CPicObj* text : borderless) {
                for (const SFIXED zoom : {SFIXED{3277}, SFIXED{3 * 3277 / 2}, SFIXED{2 * 3277}}) {
                    SCOPED_TRACE(zoom);
                    view.Zoom(zoom, nullptr);
                    CBitBuffer staged;
                    const double outliers = DrawBothWays(view, staged);
                    ASSERT_TRUE(view.DrawsOnStage());
                    // The stage's drawing with the border hidden.
                    auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
                    ASSERT_NE(player, nullptr);
                    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
                    std::vector<stagecore::Object*> shown;
                    for (const auto& [parent, display] : text->StageDisplays())
                        if (stagecore::Object* o = display ? core->heap().ObjectOf(display->Atom()) : nullptr)
                            shown.push_back(o);
                    ASSERT_FALSE(shown.empty());
                    for (stagecore::Object* o : shown)
                        core->ShowTextOutline(*o, false);
                    view.InvalidateBufferRect(nullptr);
                    EXPECT_TRUE(view.UpdateBuffer());
                    CBitBuffer unbordered;
                    Copy(view.Bits(), unbordered);
                    for (stagecore::Object* o : shown)
                        core->ShowTextOutline(*o, true);
                    const std::vector<bool> border = Differences(staged, unbordered);
                    const long pixels = std::count(border.begin(), border.end(), true);
                    CBitBuffer drawn;
                    DrawBothWays(view, drawn);
                    const long apart = Unmatched(staged, view.Bits(), border);
                    std::printf("%-10s %-21s %3d %%: border %ld pixels on the stage, %ld of them apart from "
                                "the renderer's; %.4f %% outliers\n",
                                name, p.what, zoom * 100 / 3277, pixels, apart, outliers * 100);
                    EXPECT_GT(pixels, 100) << "the border shows";
                    EXPECT_EQ(apart, 0) << "where the renderer draws it";
                    EXPECT_EQ(outliers, 0.0) << "and the renderer draws nothing the stage does not";
                    ++bordered;
                }
            }
            view.DeselectAll();
        }
    }
    EXPECT_EQ(bordered, 18);
}

// A selected video under the arrow and under each transform tool, at 100
// and 200 %: the stage frames it as the renderer does. Under the arrow its
// centre of rotation shows where the renderer draws it; under a transform
// tool, which draws its own transformation point, the stage leaves the
// centre out and differs from the renderer nowhere else.
TEST(SelectionOnStage, ASelectedVideoShowsItsCentreOfRotationOnTheStageUnderTheArrowAlone)
{
    ViewsOnStage on(false);
    ExampleOnView<OnStageView> inView("Media");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    CPicObj* video = SelectAllAndFind(view, IsVideo);
    ASSERT_TRUE(video);
    // A centre inside the picture, away from its middle, as a drag of the
    // tool's point leaves it.
    const SPOINT centre{400, 300};
    video->SetCenter(&centre);
    ASSERT_TRUE(video->HasCenter());
    MATRIX placed;
    video->GetMatrix(&placed);
    SPOINT at = centre;
    MatrixTransformPoint(&placed, &at, &at);
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        // The centre's pixel in the view, and the square its mark lies in.
        const double px = at.x / 20.0 * zoom / 3277, py = at.y / 20.0 * zoom / 3277;
        auto nearCentre = [&](int32_t x, int32_t y) { return std::abs(x - px) <= 6 && std::abs(y - py) <= 6; };
        for (const int mode : {0, 1, 2, 7, 8, 9, 0}) {
            SCOPED_TRACE(mode);
            view.SetMode(mode);
            view.DeselectAll();
            CBitBuffer plainStaged, plainDrawn, staged;
            DrawBothWaysInto(view, plainStaged, plainDrawn);
            video->Select(true, false);
            EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
            DrawBothWays(view, staged);
            CBitBuffer& drawn = view.Bits();
            const std::vector<bool> frame = Differences(drawn, plainDrawn);
            const std::vector<bool> apart = Differences(drawn, staged);
            long framed = 0, mark = 0, elsewhere = 0, shownMark = 0;
            const std::vector<bool> stagedMarks = Differences(staged, plainStaged);
            for (int32_t y = 0; y < drawn.height(); ++y)
                for (int32_t x = 0; x < drawn.width(); ++x) {
                    const std::size_t i =
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn.width()) + static_cast<std::size_t>(x);
                    const bool there = nearCentre(x, y);
                    framed += frame[i] && !there;
                    mark += frame[i] && there;
                    // (Among the feedback's pixels: the picture itself lies a
                    // few pixels apart at 100 %, outside the frame.)
                    elsewhere += apart[i] && (frame[i] || stagedMarks[i]) && !there;
                    shownMark += stagedMarks[i] && there;
                }
            std::printf("video under tool %d at %3d %%: frame %ld pixels, the renderer's centre %ld; the stage's "
                        "centre %ld, %ld pixels apart elsewhere\n",
                        mode, zoom * 100 / 3277, framed, mark, shownMark, elsewhere);
            EXPECT_GT(framed, 0) << "the renderer frames the video";
            EXPECT_GT(mark, 20) << "and marks its centre under every tool";
            EXPECT_EQ(elsewhere, 0) << "the stage's frame lies where the renderer's does";
            if (mode == 0) {
                EXPECT_EQ(shownMark, mark) << "the arrow shows the centre as the renderer draws it";
                EXPECT_EQ(Unmatched(drawn, staged, frame), 0);
            } else {
                EXPECT_EQ(shownMark, 0) << "no centre under a transform tool";
            }
        }
    }
    view.DeselectAll();
    view.SetMode(0);
}

// Selects the script-backed object alone and checks its frame: with
// nothing selected the stage draws it where the renderer draws its box
// (within plainAllowed outliers), the view stays on the stage once it is
// selected, and the frame the stage gives it runs along its box's sides
// where its placement puts them, all round and nowhere else.
void ExpectFramedAlongItsBox(OnStageView& view, CPicASObj* scripted, const SRECT& box, SFIXED zoom,
                             const std::string& name, double plainAllowed)
{
    MATRIX placed;
    scripted->GetMatrix(&placed);
    view.DeselectAll();
    CBitBuffer plainStaged;
    const double plain = DrawBothWays(view, plainStaged);
    Dump(name + "-plain", plainStaged, view.Bits());
    EXPECT_LE(plain, plainAllowed) << "drawn on the stage where the renderer draws its box";
    scripted->Select(true, false);
    EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
    CBitBuffer staged;
    DrawBothWays(view, staged);
    Dump(name, staged, view.Bits());
    // The box's corners in the view's pixels, placed as the renderer
    // places them, and each pixel's distance from that outline.
    const double scale = zoom / 3277.0 / 20.0;
    SPOINT corners[4] = {{box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}, {box.xmin, box.ymax}};
    double cx[4], cy[4];
    for (int i = 0; i < 4; ++i) {
        MatrixTransformPoint(&placed, &corners[i], &corners[i]);
        cx[i] = corners[i].x * scale;
        cy[i] = corners[i].y * scale;
    }
    auto fromSide = [&](int side, double x, double y) {
        const double ax = cx[side], ay = cy[side], bx = cx[(side + 1) % 4], by = cy[(side + 1) % 4];
        const double dx = bx - ax, dy = by - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - ax - t * dx, y - ay - t * dy);
    };
    const std::vector<bool> frame = Differences(staged, plainStaged);
    long pixels = 0, astray = 0;
    long along[4] = {0, 0, 0, 0};
    for (int32_t y = 0; y < staged.height(); ++y)
        for (int32_t x = 0; x < staged.width(); ++x) {
            if (!frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(staged.width()) +
                       static_cast<std::size_t>(x)])
                continue;
            ++pixels;
            double nearest = 1e9;
            for (int side = 0; side < 4; ++side) {
                const double d = fromSide(side, x + 0.5, y + 0.5);
                nearest = std::min(nearest, d);
                along[side] += d <= 2.5;
            }
            astray += nearest > 2.5;
        }
    std::printf("%-40s: frame %ld pixels on the stage, %ld off the box's outline; %ld %ld %ld %ld along "
                "its sides (unselected %.4f %% outliers)\n",
                name.c_str(), pixels, astray, along[0], along[1], along[2], along[3], plain * 100);
    EXPECT_EQ(astray, 0) << "the frame runs along the box";
    for (int side = 0; side < 4; ++side) {
        const double length = std::hypot(cx[(side + 1) % 4] - cx[side], cy[(side + 1) % 4] - cy[side]);
        EXPECT_GE(static_cast<double>(along[side]), length) << "framed along side " << side;
    }
}

// A script-backed object selected alone, placed a whole, a half and a
// quarter pixel off the device's grid and turned, then nudged by the arrow
// keys and the nudge undone, at 100 and 200 %: the view stays on the stage,
// which alone draws what the script shows; the object is drawn there where
// the renderer draws its box, and the frame the stage gives it runs along
// that box, all round and nowhere else. (The renderer draws no feedback
// for it.)
TEST(SelectionOnStage, ASelectedScriptObjectIsFramedRoundItsBoxOnTheStage)
{
    ViewsOnStage on(false);
    OpenExample example("Hello");
    ASSERT_TRUE(example.opened);
    // The share of outliers allowed with nothing selected: turned, the
    // placeholder's hairline diagonals (drawn while no script shows the
    // object) are shaded a step apart at 200 %.
    const struct {
        const char* what;
        MATRIX m;
        double plain = 0.0001;
    } placements[] = {
        {"on whole pixels", MATRIX{fixed1, 0, 0, fixed1, 3000, 2000}},
        {"half a pixel off", MATRIX{fixed1, 0, 0, fixed1, 3010, 2010}},
        {"a quarter pixel off", MATRIX{fixed1, 0, 0, fixed1, 3005, 2015}},
        {"turned", MATRIX{Fixed(kCos30), Fixed(kSin30), Fixed(-kSin30), Fixed(kCos30), 3005, 1007}, 0.002},
    };
    const SRECT box{0, 2000, 0, 1200};
    auto* scripted = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
    int framed = 0;
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(zoom, nullptr);
        if (!scripted->GetParent()) {
            CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
            ASSERT_TRUE(key);
            key->AddChild(scripted, CPicObj::kLast);
        }
        // Selected where it lies now: framed along its box.
        auto frameMatches = [&](const std::string& name, double plainAllowed) {
            ExpectFramedAlongItsBox(view, scripted, box, zoom, name, plainAllowed);
            ++framed;
        };
        const std::string at = std::to_string(zoom * 100 / 3277);
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            MATRIX placed = p.m;
            scripted->SetMatrix(&placed);
            frameMatches(std::string("script-object-") + p.what + "-" + at, p.plain);
        }
        // Nudged a device pixel at 400 % (five twips) and the nudge undone.
        SCOPED_TRACE("nudged");
        MATRIX placed = placements[2].m, now;
        scripted->SetMatrix(&placed);
        view.DeselectAll();
        scripted->Select(true, false);
        view.Zoom(SFIXED{4 * 3277}, nullptr);
        view.NudgeSelection(1, 1);
        view.Zoom(zoom, nullptr);
        scripted->GetMatrix(&now);
        EXPECT_EQ(now.tx - placed.tx, 5) << "moved in the document";
        EXPECT_EQ(now.ty - placed.ty, 5);
        frameMatches("script-object-nudged-" + at, 0.0001);
        example.doc.Undo();
        scripted->GetMatrix(&now);
        EXPECT_EQ(now.tx, placed.tx) << "back in the document";
        EXPECT_EQ(now.ty, placed.ty);
        frameMatches("script-object-undone-" + at, 0.0001);
        view.DeselectAll();
    }
    EXPECT_EQ(framed, 12);
    scripted->Orphan();
    delete scripted;
}

// A script-backed object placed in 3D, selected: the stage shows its 3D
// axes with their origin at the middle of its selection's rectangle, flat
// or turned in depth, and none once it is deselected.
TEST(SelectionOnStage, AScriptObjectPlacedIn3DShowsItsAxesOnTheStageAtItsMiddle)
{
    ViewsOnStage on(false);
    OpenExample example("Hello");
    ASSERT_TRUE(example.opened);
    const SRECT box{0, 2000, 0, 1200};
    auto* scripted = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
    OnStageView view;
    view.SetPage(example.doc.GetFirstPage());
    view.Zoom(SFIXED{3277}, nullptr);
    CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
    ASSERT_TRUE(key);
    key->AddChild(scripted, CPicObj::kLast);
    MATRIX placed = picshapetest::Translation(3000, 2000);
    scripted->SetMatrix(&placed);
    for (const float turn : {0.0f, 0.5f}) {
        SCOPED_TRACE(turn);
        Matrix3D deep(placed);
        deep.preRotateAboutAxis(1, turn);
        deep.m[14] = 40 * 20;
        scripted->SetMatrix3D(deep, false);
        ASSERT_TRUE(scripted->HasMatrix3D());
        view.DeselectAll();
        scripted->Select(true, false);
        CBitBuffer staged;
        DrawBothWays(view, staged);
        EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
        auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
        ASSERT_NE(player, nullptr);
        SRECT selection;
        bool flag = false;
        scripted->GetSelectionBounds(-1, selection, flag);
        int withAxes = 0;
        for (const auto& [parent, display] : scripted->StageDisplays()) {
            const stagecore::DisplayNode* node =
                display ? stagecore::Player::Of(player->GetPlayer())->NodeOf(display->Atom()) : nullptr;
            if (!node || !node->hasAxes)
                continue;
            ++withAxes;
            EXPECT_NEAR(node->axes[0], (selection.xmin + selection.xmax) / 40.0, 0.1) << "at the middle";
            EXPECT_NEAR(node->axes[1], (selection.ymin + selection.ymax) / 40.0, 0.1);
        }
        EXPECT_EQ(withAxes, 1) << "the axes show on the stage";
        view.DeselectAll();
        DrawBothWays(view, staged);
        for (const auto& [parent, display] : scripted->StageDisplays()) {
            const stagecore::DisplayNode* node =
                display ? stagecore::Player::Of(player->GetPlayer())->NodeOf(display->Atom()) : nullptr;
            EXPECT_FALSE(node && node->selected && node->hasAxes) << "none left once deselected";
        }
    }
    scripted->Orphan();
    delete scripted;
}

// Shapes' loose drawing, the same made a drawing object and grouped, and a
// primitive added to Hello, each moved at once by whole twips that are no
// whole quarter pixel (1, 2, 3, 7 and 13; the arrow keys move five): with
// nothing selected, the stage draws each edge at 100 and 200 % where the
// renderer draws it, not a sub-pixel apart.
TEST(SelectionOnStage, ADrawingMovedByTwipsBetweenQuarterPixelsIsDrawnOnTheStageWhereTheRendererDrawsIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* kind;
        const char* example;
    } kinds[] = {
        {"loose drawing", "Shapes"}, {"drawing object", "Shapes"}, {"group", "Shapes"},
        {"oval", "Hello"},           {"rectangle", "Hello"},
    };
    int compared = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string kind = k.kind;
        for (const SCOORD by : {1, 2, 3, 7, 13}) {
            SCOPED_TRACE(by);
            ExampleOnView<OnStageView> inView(k.example);
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            if (kind == "oval" || kind == "rectangle") {
                CPicObj* primitive = AddPrimitive(view, kind);
                ASSERT_TRUE(primitive);
                view.DeselectAll();
                primitive->Select(true, false);
            } else {
                view.SelectAll(true, false, false, nullptr, false);
                if (kind == "drawing object") {
                    view.OnUnionShapes();
                } else if (kind == "group") {
                    view.OnGroup();
                }
            }
            SRECT before;
            view.SelectionBounds(&before, false);
            MATRIX move = picshapetest::Translation(by, by);
            view.TransformSelection(&move, false, false, false, true, true);
            SRECT after;
            view.SelectionBounds(&after, false);
            EXPECT_EQ(after.xmin - before.xmin, by) << "moved in the document";
            view.DeselectAll();
            compared += ExpectMovedDrawnAsTheRendererDraws(view, kind, by, "each edge where the renderer draws it");
        }
    }
    EXPECT_EQ(compared, 50);
}


// Gives the view's layers four colours apart in turn (the layer's words)
// and an oval on frame 1 of each open, unlocked, visible layer; answers the
// ovals added, `layers` the layers coloured.
static int ColourLayersWithOvals(OnStageView& view, int& layers)
{
    const std::uint32_t colours[] = {0xFF2020E0u, 0xFF20B020u, 0xFFE02020u, 0xFF0080FFu};
    int ovals = 0;
    layers = 0;
    for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer)
            continue;
        layer->SetLayerColor(colours[layers++ % 4]);
        CPicFrame* key = layer->FindFrame(0);
        if (!key || layer->IsFolder() || layer->IsHidden() || layer->IsLayerLocked())
            continue;
        const SCOORD x = 600 + ovals * 2600;
        key->AddChild(MakeOval(SRECT{x, x + 2000, 7000, 8400}), CPicObj::kLast);
        ++ovals;
    }
    return ovals;
}

// With the default highlight colour turned off, every layer of Import and
// Welcome given a colour of its own, an oval primitive added to each layer
// that can take one and everything on the frame selected: each oval's frame
// and round handles show on the stage in its own layer's colour, as the
// renderer draws them layer by layer, not all in the colour the last layer
// drawn left behind.
TEST(SelectionOnStage, WithTheDefaultHighlightColourOffEachSelectionIsFramedInItsLayersColour)
{
    ViewsOnStage on(false);
    struct DefaultColourOff {
        DefaultColourOff() { CDrawSelectionBits::s_UseDefaultHiliteColor = false; }
        ~DefaultColourOff() { CDrawSelectionBits::s_UseDefaultHiliteColor = was; }
        bool was = CDrawSelectionBits::s_UseDefaultHiliteColor;
    } off;
    for (const char* name : {"Import", "Welcome"}) {
        SCOPED_TRACE(name);
        ExampleOnView<OnStageView> inView(name);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        int layers = 0;
        const int ovals = ColourLayersWithOvals(view, layers);
        ASSERT_GE(ovals, 2) << "ovals on several layers";
        view.DeselectAll();
        CBitBuffer plainStaged, plainDrawn;
        DrawBothWaysInto(view, plainStaged, plainDrawn);
        view.SelectAll(true, false, false, nullptr, false);
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        Dump(std::string(name) + "-layer-colours", staged, view.Bits());
        const FeedbackPixels f = CompareFeedback(view.Bits(), staged, plainDrawn, plainStaged);
        std::printf("%-8s %d layers, %d ovals: feedback %ld pixels drawn; %ld missing on the stage, %ld not drawn "
                    "(%.4f %% outliers)\n",
                    name, layers, ovals, f.drawn, f.missing, f.extra, outliers * 100);
        EXPECT_GT(f.drawn, 400 * ovals) << "each oval framed";
        EXPECT_EQ(f.missing, 0) << "each frame and handle in its layer's colour";
        EXPECT_EQ(f.extra, 0);
        EXPECT_LE(outliers, 0.001);
    }
}


// The highlight preference switched while a selection shows, as the
// preferences apply it (the choice set, every view redrawn and its handles
// prepared again): ovals on layers of four colours, all selected, are framed
// on the stage as the renderer frames them after each switch, first in the
// kinds' colours, then in their layers', then in the kinds' again.
TEST(SelectionOnStage, SwitchingTheHighlightChoiceWhileASelectionShowsRecoloursItsFramesOnTheStage)
{
    ViewsOnStage on(false);
    struct ChoiceKept {
        ~ChoiceKept() { CDrawSelectionBits::s_UseDefaultHiliteColor = was; }
        bool was = CDrawSelectionBits::s_UseDefaultHiliteColor;
    } kept;
    CDrawSelectionBits::s_UseDefaultHiliteColor = true;
    ExampleOnView<OnStageView> inView("Import");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    int layers = 0;
    const int ovals = ColourLayersWithOvals(view, layers);
    ASSERT_GE(ovals, 2) << "ovals on several layers";
    view.DeselectAll();
    CBitBuffer plainStaged, plainDrawn;
    DrawBothWaysInto(view, plainStaged, plainDrawn);
    view.SelectAll(true, false, false, nullptr, false);
    ASSERT_TRUE(view.DrawsOnStage());
    CBitBuffer before;
    DrawBothWays(view, before);
    for (const bool useDefault : {false, true}) {
        SCOPED_TRACE(useDefault ? "the kinds' colours again" : "the layers' colours");
        CDrawSelectionBits::s_UseDefaultHiliteColor = useDefault;
        view.InvalidateAllDocViewRects(nullptr, false, false);
        view.RefreshSelectionHandles();
        // What the view shows after the switch's own redraw, then the
        // whole view drawn afresh both ways.
        EXPECT_TRUE(view.UpdateBuffer());
        CBitBuffer shown;
        Copy(view.Bits(), shown);
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        const std::vector<bool> stale = Differences(shown, staged);
        EXPECT_EQ(std::count(stale.begin(), stale.end(), true), 0) << "the switch itself redraws the frames";
        Dump(std::string("highlight-choice-") + (useDefault ? "default" : "layers"), staged, view.Bits());
        const FeedbackPixels f = CompareFeedback(view.Bits(), staged, plainDrawn, plainStaged);
        const std::vector<bool> changed = Differences(staged, before);
        const long recoloured = std::count(changed.begin(), changed.end(), true);
        std::printf("highlight in %s colours: feedback %ld pixels drawn; %ld missing on the stage, %ld not drawn "
                    "(%.4f %% outliers); %ld pixels recoloured on the stage\n",
                    useDefault ? "the kinds'" : "the layers'", f.drawn, f.missing, f.extra, outliers * 100,
                    recoloured);
        EXPECT_GT(f.drawn, 400 * ovals) << "each oval framed";
        EXPECT_EQ(f.missing, 0) << "each frame and handle in the chosen colour";
        EXPECT_EQ(f.extra, 0);
        EXPECT_LE(outliers, 0.001);
        EXPECT_GT(recoloured, 100L * ovals) << "the frames redrawn in the new colours";
        Copy(staged, before);
    }
}

// A bitmap, a video and a script-backed object's placeholder (each drawn as
// a box of its own, not through a drawing's edges), each moved alone by
// whole twips that are no whole quarter pixel: with nothing selected, the
// stage draws it at 100 and 200 % where the renderer draws it.
TEST(SelectionOnStage, ABoxDrawnObjectMovedByTwipsBetweenQuarterPixelsIsDrawnOnTheStageWhereTheRendererDrawsIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* kind;
        const char* example;
        bool (*is)(CPicObj&);
    } kinds[] = {{"bitmap", "Bitmap", [](CPicObj& o) { return o.IsPicBitmap(); }},
                 {"video", "Media", [](CPicObj& o) { return o.IsPicVideoStream(); }},
                 {"placeholder", "Hello", nullptr}};
    int compared = 0;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string kind = k.kind;
        for (const SCOORD by : {0, 1, 3, 7}) {
            SCOPED_TRACE(by);
            ExampleOnView<OnStageView> inView(k.example);
            ASSERT_TRUE(inView.example.opened);
            OnStageView& view = inView.view;
            CPicObj* object = nullptr;
            if (!k.is) {
                const SRECT box{0, 2000, 0, 1200};
                auto* scripted = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
                MATRIX at{fixed1, 0, 0, fixed1, 3000, 2000};
                scripted->SetMatrix(&at);
                CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
                ASSERT_TRUE(key);
                key->AddChild(scripted, CPicObj::kLast);
                object = scripted;
            } else {
                object = SelectAllAndFind(view, k.is);
            }
            ASSERT_TRUE(object);
            view.DeselectAll();
            object->Select(true, false);
            MATRIX before;
            object->GetMatrix(&before);
            MATRIX move = picshapetest::Translation(by, by);
            view.TransformSelection(&move, false, false, false, true, true);
            MATRIX after;
            object->GetMatrix(&after);
            EXPECT_EQ(after.tx - before.tx, by) << "moved in the document";
            view.DeselectAll();
            compared += ExpectMovedDrawnAsTheRendererDraws(view, kind, by, "drawn where the renderer draws it");
        }
    }
    EXPECT_EQ(compared, 24);
}

// A script-backed object selected alone, skewed across, skewed down and
// skewed as well as turned, at 100 and 200 %: the view stays on the stage,
// and the frame the stage gives it runs along its box's sides where the
// box's placement puts them, all round and nowhere else.
TEST(SelectionOnStage, ASkewedScriptObjectIsFramedAlongItsBoxOnTheStage)
{
    ViewsOnStage on(false);
    OpenExample example("Hello");
    ASSERT_TRUE(example.opened);
    const double skew = 0.4;
    // The share of outliers allowed with nothing selected: turned, the
    // placeholder's hairline diagonals are shaded a step apart at 200 %.
    const struct {
        const char* what;
        MATRIX m;
        double plain = 0.0001;
    } placements[] = {
        {"skewed across", MATRIX{fixed1, 0, Fixed(skew), fixed1, 3005, 2015}},
        {"skewed down", MATRIX{fixed1, Fixed(0.3), 0, fixed1, 3010, 1510}},
        {"skewed and turned",
         MATRIX{Fixed(kCos30), Fixed(kSin30), Fixed(skew * kCos30 - kSin30), Fixed(skew * kSin30 + kCos30), 3005,
                1007},
         0.003},
    };
    const SRECT box{0, 2000, 0, 1200};
    auto* scripted = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
    int framed = 0;
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(zoom, nullptr);
        if (!scripted->GetParent()) {
            CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
            ASSERT_TRUE(key);
            key->AddChild(scripted, CPicObj::kLast);
        }
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            MATRIX placed = p.m;
            scripted->SetMatrix(&placed);
            ExpectFramedAlongItsBox(view, scripted, box, zoom,
                                    std::string("script-object-") + p.what + "-" + std::to_string(zoom * 100 / 3277),
                                    p.plain);
            ++framed;
        }
        view.DeselectAll();
    }
    EXPECT_EQ(framed, 6);
    scripted->Orphan();
    delete scripted;
}

using livestagetest::InkedApart;

// A rectangle in device pixels.
struct PixelBox {
    double xmin, xmax, ymin, ymax;
};

// A script-backed object placed in 3D and drawn at `frame`, at `zoom`.
// Unselected, the renderer draws its lines where the stage draws them,
// every one within a pixel, and nothing else (the stage paints a plane
// turned in depth through a copy, so its lines come out softer: the tones
// differ), and its bounds at the frame lie round what the stage draws.
// Selected, the view stays on the stage, its selection bounds are those
// bounds, and the stage frames them all round and nowhere else (its 3D
// axes, drawn from the middle, aside). The bounds, in pixels, go to `px`.
void ExpectFramedRoundWhereTheStageDrawsIt(OnStageView& view, CPicASObj* scripted, int frame, SFIXED zoom,
                                           const std::string& name, PixelBox& px)
{
    view.DeselectAll();
    CBitBuffer plainStaged;
    DrawBothWays(view, plainStaged);
    const double plain = DrawBothWays(view, plainStaged);
    Dump(name + "-plain", plainStaged, view.Bits());
    const long stageInkApart = InkedApart(plainStaged, view.Bits());
    const long drawnInkApart = InkedApart(view.Bits(), plainStaged);
    EXPECT_EQ(stageInkApart, 0) << "the renderer draws each line the stage draws";
    EXPECT_EQ(drawnInkApart, 0) << "and nothing else";
    CPicBounds bounds;
    bounds.m_firstFrame = bounds.m_lastFrame = frame;
    scripted->GetBounds(&bounds, true);
    CPicBounds plainBounds;
    plainBounds.m_firstFrame = plainBounds.m_lastFrame = frame;
    scripted->GetBounds(&plainBounds, false, true);
    SRECT selection;
    bool found = false;
    scripted->GetSelectionBounds(frame, selection, found);
    EXPECT_TRUE(RectEqual(&selection, &plainBounds.m_rect)) << "the selection bounds are its bounds there";
    const double scale = zoom / 3277.0 / 20.0;
    const double x0 = bounds.m_rect.xmin * scale, x1 = bounds.m_rect.xmax * scale;
    const double y0 = bounds.m_rect.ymin * scale, y1 = bounds.m_rect.ymax * scale;
    px = PixelBox{x0, x1, y0, y1};
    EXPECT_GT(x1 - x0, 0.0);
    // Round what the stage draws of it, within the width of its lines as
    // the copy softens them (two pixels).
    int32_t inkX0 = plainStaged.width(), inkX1 = 0, inkY0 = plainStaged.height(), inkY1 = 0;
    for (int32_t y = 0; y < plainStaged.height(); ++y)
        for (int32_t x = 0; x < plainStaged.width(); ++x) {
            const uint32_t p = plainStaged.Row(y)[x];
            if ((p & 0xFF) < 250 || ((p >> 8) & 0xFF) < 250 || ((p >> 16) & 0xFF) < 250) {
                inkX0 = std::min(inkX0, x), inkX1 = std::max(inkX1, x + 1);
                inkY0 = std::min(inkY0, y), inkY1 = std::max(inkY1, y + 1);
            }
        }
    EXPECT_NEAR(x0, inkX0, 2.0) << "round where the stage draws it";
    EXPECT_NEAR(x1, inkX1, 2.0);
    EXPECT_NEAR(y0, inkY0, 2.0);
    EXPECT_NEAR(y1, inkY1, 2.0);

    scripted->Select(true, false);
    EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
    CBitBuffer staged;
    DrawBothWays(view, staged);
    Dump(name, staged, view.Bits());
    const std::vector<bool> frameDrawn = Differences(staged, plainStaged);
    long pixels = 0, astray = 0, axes = 0;
    for (int32_t y = 0; y < staged.height(); ++y)
        for (int32_t x = 0; x < staged.width(); ++x) {
            if (!frameDrawn[static_cast<std::size_t>(y) * static_cast<std::size_t>(staged.width()) +
                            static_cast<std::size_t>(x)])
                continue;
            // The 3D axes: x red, y green, z blue.
            const uint32_t p = staged.Row(y)[x] & 0xFFFFFF;
            if (p == 0xFF0000 || p == 0x00FF00 || p == 0x0000FF) {
                ++axes;
                continue;
            }
            ++pixels;
            const double cx = x + 0.5, cy = y + 0.5;
            const double dx = std::max({x0 - cx, cx - x1, 0.0}), dy = std::max({y0 - cy, cy - y1, 0.0});
            const double outside = std::hypot(dx, dy);
            const double inside = std::min({cx - x0, x1 - cx, cy - y0, y1 - cy});
            astray += (outside > 0 ? outside : inside) > 2.5;
        }
    std::printf("%-44s: frame %ld pixels on the stage, %ld off the bounds, %ld of axes (%.1f %.1f %.1f %.1f px; "
                "unselected %.4f %% outliers, %ld and %ld inked pixels apart)\n",
                name.c_str(), pixels, astray, axes, x0, y0, x1, y1, plain * 100, stageInkApart, drawnInkApart);
    EXPECT_GT(axes, 0) << "its axes show";
    EXPECT_GE(static_cast<double>(pixels), 2 * ((x1 - x0) + (y1 - y0))) << "framed all round";
    EXPECT_EQ(astray, 0) << "the frame runs round its bounds";
    view.DeselectAll();
}

// A script-backed object tweened in 3D on a layer of its own, turned about
// y towards the span's end, at an in-between frame at 100 and 200 %: as
// above, its bounds there round the box turned in depth (at the keyframe
// round the upright box).
TEST(SelectionOnStage, AScriptObjectInA3DMotionTweensInBetweenIsFramedRoundItsBoundsOnTheStage)
{
    ViewsOnStage on(false);
    OpenExample example("Hello");
    ASSERT_TRUE(example.opened);
    VersionsOf(example.doc).SetASVersionCache(3);
    const SRECT box{0, 2000, 0, 1200};
    auto* scripted = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
    CPicLayer* own = nullptr;
    int framed = 0;
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(zoom, nullptr);
        if (!own) {
            own = new CPicLayer;
            view.PageObj()->AddChild(own, CPicObj::kLast);
            own->Create();
            CPicFrame* key = own->FindFrame(0);
            ASSERT_TRUE(key);
            key->AddChild(scripted, CPicObj::kLast);
            MATRIX placed = picshapetest::Translation(3000, 2000);
            scripted->SetMatrix(&placed);
            key->SetDuration(10);
            int last = 0;
            CFrameSelection made;
            ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, made));
            key->ConvertMotionObject2Dto3D(false);
            key->GetAnimationCore()->Set3DRotation(key->MotionTimeOfFrame(9), 0, 60, 0);
            key->RecalculateMotionObjectFrames(true);
            ASSERT_TRUE(scripted->BelongsTo3DMotionObject());
        }
        own->SetCurrent();
        view.SetActiveFrame(5);
        PixelBox px{};
        ExpectFramedRoundWhereTheStageDrawsIt(view, scripted, 5, zoom,
                                              "script-object-3d-tween-" + std::to_string(zoom * 100 / 3277), px);
        const double scale = zoom / 3277.0 / 20.0;
        EXPECT_LT(px.xmax - px.xmin, 2000 * scale * 0.9) << "the in-between frame shows it turned in depth";
        CPicBounds atKey;
        scripted->GetBounds(&atKey, false, true);
        const SRECT placedBox{3000, 5000, 2000, 3200};
        for (const auto& [got, wanted] : {std::pair{atKey.m_rect.xmin, placedBox.xmin}, {atKey.m_rect.xmax, placedBox.xmax},
                                           {atKey.m_rect.ymin, placedBox.ymin}, {atKey.m_rect.ymax, placedBox.ymax}}) {
            EXPECT_NEAR(got, wanted, 2) << "at the keyframe, round the upright box";
        }
        ++framed;
    }
    EXPECT_EQ(framed, 2);
}

// A script-backed object placed in 3D on a layer of its own (no tween),
// seen at a later frame of its keyframe: moved in depth only (its plane
// facing the eye), turned about y and about x, each moved in depth too, at
// 100 and 200 %: as above.
TEST(SelectionOnStage, AScriptObjectPlacedIn3DIsFramedRoundItsBoundsAndDrawnWhereTheStageDrawsIt)
{
    ViewsOnStage on(false);
    OpenExample example("Hello");
    ASSERT_TRUE(example.opened);
    VersionsOf(example.doc).SetASVersionCache(3);
    const SRECT box{0, 2000, 0, 1200};
    auto* scripted = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
    const struct {
        const char* what;
        int axis;
        float turn;
        float depth;
    } placements[] = {{"moved-in-depth", 2, 0.0f, 100 * 20}, {"turned-about-y", 1, 0.7f, 40 * 20},
                      {"turned-about-x", 0, 0.6f, 40 * 20}};
    CPicLayer* own = nullptr;
    int framed = 0;
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(zoom, nullptr);
        if (!own) {
            own = new CPicLayer;
            view.PageObj()->AddChild(own, CPicObj::kLast);
            own->Create();
            CPicFrame* key = own->FindFrame(0);
            ASSERT_TRUE(key);
            key->AddChild(scripted, CPicObj::kLast);
            MATRIX placed = picshapetest::Translation(3000, 2000);
            scripted->SetMatrix(&placed);
            key->SetDuration(10);
        }
        own->SetCurrent();
        view.SetActiveFrame(5);
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            Matrix3D deep;
            if (p.turn != 0)
                deep.preRotateAboutAxis(p.axis, p.turn);
            deep.m[14] = p.depth;
            scripted->SetMatrix3D(deep, false);
            ASSERT_TRUE(scripted->HasMatrix3D());
            PixelBox px{};
            ExpectFramedRoundWhereTheStageDrawsIt(
                view, scripted, 5, zoom,
                std::string("script-object-3d-") + p.what + "-" + std::to_string(zoom * 100 / 3277), px);
            ++framed;
        }
    }
    EXPECT_EQ(framed, 6);
}

// The pixels selecting added to a drawing (`selected` against `plain`),
// the 3D axes aside, against the box `px` (device pixels): how many run
// along its sides (within 2.5 pixels) and how many lie further outside it
// (the marks drawn inside it are neither).
struct AlongTheBox {
    long along = 0, astray = 0;
};

AlongTheBox FramePixelsAlong(CBitBuffer& selected, CBitBuffer& plain, const PixelBox& px)
{
    const std::vector<bool> frameDrawn = Differences(selected, plain);
    AlongTheBox out;
    for (int32_t y = 0; y < selected.height(); ++y)
        for (int32_t x = 0; x < selected.width(); ++x) {
            if (!frameDrawn[static_cast<std::size_t>(y) * static_cast<std::size_t>(selected.width()) +
                            static_cast<std::size_t>(x)])
                continue;
            const uint32_t p = selected.Row(y)[x] & 0xFFFFFF;
            if (p == 0xFF0000 || p == 0x00FF00 || p == 0x0000FF)
                continue;   // the 3D axes
            const double cx = x + 0.5, cy = y + 0.5;
            const double dx = std::max({px.xmin - cx, cx - px.xmax, 0.0});
            const double dy = std::max({px.ymin - cy, cy - px.ymax, 0.0});
            const double inside = std::min({cx - px.xmin, px.xmax - cx, cy - px.ymin, px.ymax - cy});
            if (std::hypot(dx, dy) > 2.5) {
                ++out.astray;
            } else if (inside <= 2.5) {
                ++out.along;
            }
        }
    return out;
}

// A clip turned in depth, about x and about y (Effects' box, its layer
// alone shown), at 100 and 200 %: its selection bounds lie round what the
// stage draws of it, and selected, the stage's frame runs round those
// bounds, all round and nowhere else (its 3D axes and its registration
// cross, drawn inside, aside), so it encloses the drawn clip; the renderer
// frames it there too.
TEST(SelectionOnStage, AClipTurnedInDepthIsFramedRoundWhereTheStageDrawsIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* what;
        int axis;
        float turn;
    } turns[] = {{"about-x", 0, 0.6f}, {"about-y", 1, 0.7f}};
    int framed = 0;
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        ExampleOnView<OnStageView> inView("Effects");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        view.SelectAll(true, false, false, nullptr, false);
        CPicObj* box = nullptr;
        for (CPicObj* object : view.GetSelectedStageObjects())
            if (object->IsPicSymbol() && object->HasMatrix3D())
                box = object;
        ASSERT_TRUE(box) << "the example's box is placed in 3D";
        view.DeselectAll();
        CPicFrame* key = box->GetParent() ? box->GetParent()->GetCPicFramePtr() : nullptr;
        CPicLayer* layer = key && key->GetParent() ? key->GetParent()->GetCPicLayerPtr() : nullptr;
        ASSERT_TRUE(layer);
        const std::string name = layer->GetName().ToUtf8();
        Matrix3D turned;
        box->GetMatrix3D(&turned);
        turned.preRotateAboutAxis(t.axis, t.turn);
        box->SetMatrix3D(turned, false);
        box->Invalidate(CPicObj::kInvalidateSelf);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            // What the stage draws of the clip: its layer shown against it
            // hidden.
            ShowOnly(view.PageObj(), {});
            CBitBuffer empty;
            DrawBothWays(view, empty);
            ShowOnly(view.PageObj(), {name.c_str()});
            CBitBuffer plain, plainDrawn;
            const double unselected = DrawBothWaysInto(view, plain, plainDrawn);
            const std::vector<bool> ink = Differences(plain, empty);
            int32_t inkX0 = plain.width(), inkX1 = 0, inkY0 = plain.height(), inkY1 = 0;
            for (int32_t y = 0; y < plain.height(); ++y)
                for (int32_t x = 0; x < plain.width(); ++x)
                    if (ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(plain.width()) +
                            static_cast<std::size_t>(x)]) {
                        inkX0 = std::min(inkX0, x), inkX1 = std::max(inkX1, x + 1);
                        inkY0 = std::min(inkY0, y), inkY1 = std::max(inkY1, y + 1);
                    }
            ASSERT_LT(inkX0, inkX1) << "the clip is drawn in the view";
            SRECT selection;
            bool is3D = false;
            box->GetSelectionBounds(0, selection, is3D);
            const double scale = zoom / 3277.0 / 20.0;
            const double x0 = selection.xmin * scale, x1 = selection.xmax * scale;
            const double y0 = selection.ymin * scale, y1 = selection.ymax * scale;
            EXPECT_NEAR(x0, inkX0, 2.0) << "its bounds lie round what the stage draws";
            EXPECT_NEAR(x1, inkX1, 2.0);
            EXPECT_NEAR(y0, inkY0, 2.0);
            EXPECT_NEAR(y1, inkY1, 2.0);

            box->Select(true, false);
            EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
            CBitBuffer staged;
            const double selected = DrawBothWays(view, staged);
            Dump(std::string("clip-3d-") + t.what + "-" + std::to_string(zoom * 100 / 3277), staged, view.Bits());
            // The renderer frames it where the stage does.
            const FeedbackPixels f = CompareFeedback(view.Bits(), staged, plainDrawn, plain);
            const auto [along, astray] = FramePixelsAlong(staged, plain, PixelBox{x0, x1, y0, y1});
            std::printf("%-24s at %d %%: frame %ld pixels along the bounds, %ld outside (%.1f %.1f %.1f %.1f px, "
                        "drawn %d %d %d %d px; renderer apart %.4f %% unselected, %.4f %% selected; feedback "
                        "%ld drawn, %ld shown, %ld missing, %ld extra)\n",
                        t.what, zoom * 100 / 3277, along, astray, x0, y0, x1, y1, inkX0, inkY0, inkX1, inkY1,
                        unselected * 100, selected * 100, f.drawn, f.shown, f.missing, f.extra);
            EXPECT_GE(static_cast<double>(along), 2 * ((x1 - x0) + (y1 - y0)) * 0.9) << "framed all round";
            EXPECT_EQ(astray, 0) << "nothing of the frame lies outside its bounds";
            EXPECT_LE(selected, 0.001) << "selected, the renderer draws it as the stage does";
            // Apart from the marks inside (the renderer's centre point, the
            // stage's 3D axes and registration cross), the frames agree.
            EXPECT_LE(f.missing, f.drawn / 8) << "the frame the renderer draws shows on the stage";
            EXPECT_LE(f.extra, f.shown / 4) << "the stage frames it where the renderer does";
            box->Select(false, false);
            ++framed;
        }
    }
    EXPECT_EQ(framed, 4);
}

// A clip in a motion tween made 3D (Motion's box, its layer alone shown),
// turned towards the span's end about y and about x, selected at an
// in-between frame, at 100 and 200 %: its box there, projected by hand
// through the in-between's placement and the document's perspective, lies
// round what the stage draws of it; the stage frames it round that box,
// all round and nowhere else, and so does the renderer; both draw the clip
// inside it, and the two drawings agree.
TEST(SelectionOnStage, AClipAtA3DMotionTweensInBetweenIsFramedRoundItsProjectedBoxOnTheStageAndByTheRenderer)
{
    ViewsOnStage on(false);
    const struct {
        const char* what;
        double x, y;   // degrees at the span's end
    } turns[] = {{"about-y", 0, 60}, {"about-x", 70, 0}};
    const int frame = 5;
    int framed = 0;
    for (const auto& t : turns) {
        SCOPED_TRACE(t.what);
        ExampleOnView<OnStageView> inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        ShowOnly(view.PageObj(), {"Box"});
        CPicFrame* span = nullptr;
        auto* box = static_cast<CPicSymbol*>(TweenedInstance(view.PageObj(), "Box", &span));
        ASSERT_TRUE(box && box->IsPicSymbol() && span);
        span->ConvertMotionObject2Dto3D(false);
        ASSERT_TRUE(span->GetAnimationCore()->Set3DRotation(span->MotionTimeOfFrame(9), t.x, t.y, 0));
        span->RecalculateMotionObjectFrames(true);
        ASSERT_TRUE(box->BelongsTo3DMotionObject());
        // (The records of a span in 3D are made once the stage shows it.)
        view.SetActiveFrame(frame);
        CBitBuffer shown;
        DrawBothWays(view, shown);
        CBetweenInfo* record = nullptr;
        ASSERT_TRUE(span->InBetween(frame - span->FrameNum(), record));
        ASSERT_TRUE(record && span->InBetween3D(box, *record)) << "the in-between places it in 3D";
        // The box's contents, placed by the instance's matrix and the
        // record's, then by the record's 3D matrix.
        CPicBounds contents;
        contents.m_windowFirst = contents.m_windowLast = 0;
        box->Symbol()->GetBounds(&contents, true, true);
        MATRIX own, flat;
        box->GetMatrix(&own);
        MatrixConcat(&own, &record->m_matrix, &flat);
        const SRECT byHand = ProjectedByHand(inView.example.doc, contents.m_rect, flat, record->m_matrix3D);
        const SRECT upright = [&] {
            SRECT r;
            MatrixTransformRect(&flat, &contents.m_rect, &r);
            return r;
        }();
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            const double scale = zoom / 3277.0 / 20.0;
            const PixelBox px{byHand.xmin * scale, byHand.xmax * scale, byHand.ymin * scale, byHand.ymax * scale};
            ASSERT_LT(px.xmax, view.Bits().width()) << "the box lies in the view";
            ASSERT_LT(px.ymax, view.Bits().height());
            if (t.y != 0) {
                EXPECT_LT(byHand.xmax - byHand.xmin, (upright.xmax - upright.xmin) * 0.9) << "turned in depth";
            } else {
                EXPECT_LT(byHand.ymax - byHand.ymin, (upright.ymax - upright.ymin) * 0.9) << "turned in depth";
            }
            // What the stage and the renderer draw of the clip: its layer
            // shown against it hidden.
            ShowOnly(view.PageObj(), {});
            CBitBuffer empty, emptyDrawn;
            DrawBothWaysInto(view, empty, emptyDrawn);
            ShowOnly(view.PageObj(), {"Box"});
            CBitBuffer plain, plainDrawn;
            const double unselected = DrawBothWaysInto(view, plain, plainDrawn);
            for (auto [shownDrawing, nothing] : {std::pair{&plain, &empty}, {&plainDrawn, &emptyDrawn}}) {
                CBitBuffer* const drawing = shownDrawing;
                // The clip's blue (the motion path over it is red).
                const std::vector<bool> ink = Differences(*drawing, *nothing);
                auto blue = [&](int32_t x, int32_t y) {
                    const uint32_t p = drawing->Row(y)[x];
                    return int(p & 0xFF) > int((p >> 16) & 0xFF) + 60;
                };
                int32_t x0 = drawing->width(), x1 = 0, y0 = drawing->height(), y1 = 0;
                for (int32_t y = 0; y < drawing->height(); ++y)
                    for (int32_t x = 0; x < drawing->width(); ++x)
                        if (ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(drawing->width()) +
                                static_cast<std::size_t>(x)] &&
                            blue(x, y))
                            x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                SCOPED_TRACE(drawing == &plain ? "the stage's drawing" : "the renderer's drawing");
                EXPECT_NEAR(x0, px.xmin, 2.0) << "the clip is drawn round its projected box";
                EXPECT_NEAR(x1, px.xmax, 2.0);
                EXPECT_NEAR(y0, px.ymin, 2.0);
                EXPECT_NEAR(y1, px.ymax, 2.0);
            }
            SRECT selection;
            bool is3D = false;
            {
                const CPicFrame::KeyPlacedInBetween inside(span, box, record);
                box->GetSelectionBounds(frame, selection, is3D);
            }

            box->Select(true, false);
            EXPECT_TRUE(view.DrawsOnStage()) << "the view stays on the stage";
            CBitBuffer staged;
            const double selected = DrawBothWays(view, staged);
            const std::string name = std::string("clip-3d-tween-") + t.what + "-" + std::to_string(zoom * 100 / 3277);
            Dump(name, staged, view.Bits());
            // (With the marks: the renderer's centre point and registration
            // cross, the stage's cross, all at the in-between.)
            const AlongTheBox onStage = FramePixelsAlong(staged, plain, px);
            const AlongTheBox drawn = FramePixelsAlong(view.Bits(), plainDrawn, px);
            const FeedbackPixels f = CompareFeedback(view.Bits(), staged, plainDrawn, plain);
            std::printf("%-34s: box by hand %.1f %.1f %.1f %.1f px, selection bounds %.1f %.1f %.1f %.1f px; "
                        "stage frame %ld along, %ld outside; renderer frame %ld along, %ld outside; apart %.4f %% "
                        "unselected, %.4f %% selected; feedback %ld drawn, %ld shown, %ld missing, %ld extra\n",
                        name.c_str(), px.xmin, px.ymin, px.xmax, px.ymax, selection.xmin * scale,
                        selection.ymin * scale, selection.xmax * scale, selection.ymax * scale, onStage.along,
                        onStage.astray, drawn.along, drawn.astray, unselected * 100, selected * 100, f.drawn,
                        f.shown, f.missing, f.extra);
            const double round = 2 * ((px.xmax - px.xmin) + (px.ymax - px.ymin)) * 0.9;
            EXPECT_GE(static_cast<double>(onStage.along), round) << "the stage frames it all round";
            EXPECT_EQ(onStage.astray, 0) << "nothing of the stage's frame lies outside the box";
            EXPECT_GE(static_cast<double>(drawn.along), round) << "the renderer frames it all round";
            EXPECT_EQ(drawn.astray, 0) << "nothing of the renderer's frame lies outside the box";
            for (const auto& [got, wanted] : {std::pair{selection.xmin, byHand.xmin}, {selection.xmax, byHand.xmax},
                                               {selection.ymin, byHand.ymin}, {selection.ymax, byHand.ymax}}) {
                EXPECT_NEAR(got, wanted, 2 * 20) << "its selection bounds there are its projected box";
            }
            EXPECT_LE(selected, 0.001) << "selected, the renderer draws it as the stage does";
            EXPECT_LE(f.missing, f.drawn / 8) << "the frame the renderer draws shows on the stage";
            EXPECT_LE(f.extra, f.shown / 4) << "the stage frames it where the renderer does";
            box->Select(false, false);
            ++framed;
        }
    }
    EXPECT_EQ(framed, 4);
}

// The focal length (pixels) of the document's perspective: its field of
// view spans the stage's width.
double FocalLengthByHand(CSketchDoc& doc)
{
    const double width = (doc.PaperBounds().xmax - doc.PaperBounds().xmin) / 20.0;
    return width / 2 / std::tan(doc.GetViewAngle3D() * M_PI / 360);
}

// An object placed in 3D, turned about y round its middle, moved onto the
// vanishing point and in depth so that its nearest corner lies 20 pixels
// or one pixel behind the eye (its farthest in front), is drawn neither
// by the stage nor by the renderer: a script object and a clip (Effects'
// box), each on its own with nothing else shown. Moved so that the corner
// lies 400 pixels in front of the eye instead, both draw it, alike.
TEST(SelectionOnStage, AnObjectPlacedIn3DWithACornerBehindTheEyeIsDrawnNeitherOnTheStageNorByTheRenderer)
{
    ViewsOnStage on(false);
    const struct {
        const char* what;
        double nearest;   // the nearest corner's distance in front of the eye, pixels
    } placements[] = {{"a-corner-behind-the-eye", -20}, {"a-corner-a-pixel-behind-the-eye", -1}, {"in-front-of-the-eye", 400}};
    int checked = 0;
    for (const bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "a clip" : "a script object");
        ExampleOnView<OnStageView> inView(clip ? "Effects" : "Hello");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        CPicObj* placed = nullptr;
        SRECT local{0, 2000, 0, 1200};   // its contents in its own space
        std::string layerName;
        if (clip) {
            view.SelectAll(true, false, false, nullptr, false);
            for (CPicObj* object : view.GetSelectedStageObjects())
                if (object->IsPicSymbol() && object->HasMatrix3D())
                    placed = object;
            view.DeselectAll();
            ASSERT_TRUE(placed) << "the example's box is placed in 3D";
            CPicBounds contents;
            contents.m_windowFirst = contents.m_windowLast = 0;
            static_cast<CPicSymbol*>(placed)->Symbol()->GetBounds(&contents, true, true);
            local = contents.m_rect;
        } else {
            VersionsOf(inView.example.doc).SetASVersionCache(3);
            auto* layer = new CPicLayer;
            view.PageObj()->AddChild(layer, CPicObj::kLast);
            layer->Create();
            layer->SetName(CString(u"Placed"), false);
            CPicFrame* key = layer->FindFrame(0);
            ASSERT_TRUE(key);
            placed = new CPicASObj(&local, CString(u"{\"kind\":\"panel\"}"), false);
            key->AddChild(placed, CPicObj::kLast);
            MATRIX at = picshapetest::Translation(3000, 2000);
            placed->SetMatrix(&at);
        }
        CPicFrame* key = placed->GetParent() ? placed->GetParent()->GetCPicFramePtr() : nullptr;
        CPicLayer* layer = key && key->GetParent() ? key->GetParent()->GetCPicLayerPtr() : nullptr;
        ASSERT_TRUE(layer);
        layerName = layer->GetName().ToUtf8();
        MATRIX flat;
        placed->GetMatrix(&flat);
        const double focal = FocalLengthByHand(inView.example.doc);
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            // Turned round its middle, which is moved onto the vanishing
            // point (so that it stays in the view however near the eye).
            Matrix3D deep;
            deep.preRotateAboutAxis(1, 1.2f);
            SRECT middle;
            MatrixTransformRect(&flat, &local, &middle);
            const double cx = (middle.xmin + middle.xmax) / 2.0, cy = (middle.ymin + middle.ymax) / 2.0;
            deep.m[12] = static_cast<float>(inView.example.doc.GetVanishingPoint().x - (cx * deep.m[0] + cy * deep.m[4]));
            deep.m[13] = static_cast<float>(inView.example.doc.GetVanishingPoint().y - (cx * deep.m[1] + cy * deep.m[5]));
            // The corners' depths (twips) before the move in depth.
            double nearest = 1e300, farthest = -1e300;
            for (const SPOINT c : {SPOINT{local.xmin, local.ymin}, SPOINT{local.xmax, local.ymin},
                                   SPOINT{local.xmax, local.ymax}, SPOINT{local.xmin, local.ymax}}) {
                const double fx = c.x * (flat.a / 65536.0) + c.y * (flat.c / 65536.0) + flat.tx;
                const double fy = c.x * (flat.b / 65536.0) + c.y * (flat.d / 65536.0) + flat.ty;
                const double z = fx * deep.m[2] + fy * deep.m[6];
                nearest = std::min(nearest, z), farthest = std::max(farthest, z);
            }
            deep.m[14] = static_cast<float>((p.nearest - focal) * 20 - nearest);
            ASSERT_GT((farthest + deep.m[14]) / 20 + focal, 0.0) << "its farthest corner lies in front of the eye";
            placed->SetMatrix3D(deep, false);
            placed->Invalidate(CPicObj::kInvalidateSelf);
            ASSERT_TRUE(placed->HasMatrix3D());
            ShowOnly(view.PageObj(), {});
            CBitBuffer empty, emptyDrawn;
            DrawBothWaysInto(view, empty, emptyDrawn);
            ShowOnly(view.PageObj(), {layerName.c_str()});
            CBitBuffer staged, drawn;
            DrawBothWaysInto(view, staged, drawn);
            Dump(std::string(clip ? "clip-" : "script-object-") + p.what, staged, drawn);
            const std::vector<bool> stageInk = Differences(staged, empty), drawnInk = Differences(drawn, emptyDrawn);
            const long onStage = std::count(stageInk.begin(), stageInk.end(), true);
            const long byRenderer = std::count(drawnInk.begin(), drawnInk.end(), true);
            const long stageApart = InkedApart(staged, drawn), drawnApart = InkedApart(drawn, staged);
            const SRECT byHand = ProjectedByHand(inView.example.doc, local, flat, deep);
            std::printf("%-14s %-32s: %ld pixels drawn on the stage, %ld by the renderer; %ld and %ld inked apart "
                        "(projected by hand %d %d %d %d px)\n",
                        clip ? "clip" : "script object", p.what, onStage, byRenderer, stageApart, drawnApart,
                        byHand.xmin / 20, byHand.ymin / 20, byHand.xmax / 20, byHand.ymax / 20);
            if (p.nearest < 0) {
                EXPECT_EQ(onStage, 0) << "the stage draws nothing of it";
                EXPECT_EQ(byRenderer, 0) << "nor does the renderer";
            } else {
                EXPECT_GT(onStage, 100) << "the stage draws it";
                EXPECT_GT(byRenderer, 100) << "and so does the renderer";
                EXPECT_EQ(stageApart, 0) << "the renderer draws what the stage draws";
                EXPECT_EQ(drawnApart, 0) << "and nothing else";
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6);
}

// Where a clip's instance is placed: scaled by `scale`, then moved by
// (dx, dy) twips; held in an outer clip, that one's instance turned by
// `outerTurn` radians, scaled by `outerScale` and moved by (outerDx,
// outerDy) twips.
struct PlacedIn3DInAClip {
    const char* what;
    SFIXED scale;
    SCOORD dx, dy;
    double outerTurn = 0;
    double outerScale = 1;
    SCOORD outerDx = 0, outerDy = 0;
    // The object's turn about y (radians): 0 leaves it facing the eye,
    // only deeper.
    float turn = 0.7f;
};

// A script-backed object, or a clip (Effects' box), placed in 3D (turned
// about y and moved in depth) inside a new clip, whose instance is placed
// as each of `placements` says (scaled, then moved), at 100 and 200 %: the
// renderer draws the object where the stage draws it, every inked pixel
// within a pixel of one the stage inks, and nothing else. With `inAnOuterClip`
// the clip's instance stands in another new clip, placed as the outer
// fields say. With `editedInPlace` each case is drawn again with the clip
// (the inner one) edited in place, the page around it shown.
void ExpectDrawnInAClipWhereTheStageDrawsIt(const std::vector<PlacedIn3DInAClip>& placements,
                                            bool inAnOuterClip = false, bool editedInPlace = false)
{
    ViewsOnStage on(false);
    int compared = 0;
    for (const bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "a clip" : "a script object");
        ExampleOnView<OnStageView> inView("Effects");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        view.DeselectAll();
        view.SelectAll(true, false, false, nullptr, false);
        CPicSymbol* box = nullptr;
        for (CPicObj* object : view.GetSelectedStageObjects())
            if (object->IsPicSymbol() && object->HasMatrix3D())
                box = static_cast<CPicSymbol*>(object);
        view.DeselectAll();
        ASSERT_TRUE(box && box->GetLibraryPage()) << "the example's box is placed in 3D";
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* key = layer->FindFrame(0);
        ASSERT_TRUE(key);
        // A new clip holding the object.
        CString name;
        CDocumentPage* symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
        ASSERT_TRUE(symbol && symbol->GetContent());
        CPicObj* top = symbol->GetContent()->GetFirstChild();
        CPicLayer* inside = top ? top->GetCPicLayerPtr() : nullptr;
        ASSERT_TRUE(inside && inside->FindFrame(0));
        CPicObj* object = nullptr;
        if (clip) {
            auto* nested = new CPicSymbol(false);
            inside->FindFrame(0)->AddChild(nested, CPicObj::kLast);
            nested->Attach(box->GetLibraryPage());
            object = nested;
        } else {
            const SRECT area{0, 2000, 0, 1200};
            object = new CPicASObj(&area, CString(u"{\"kind\":\"panel\"}"), false);
            inside->FindFrame(0)->AddChild(object, CPicObj::kLast);
        }
        MATRIX at = picshapetest::Translation(3000, 2000);
        object->SetMatrix(&at);
        Matrix3D deep;
        deep.preRotateAboutAxis(1, 0.7f);
        deep.m[14] = 40 * 20;
        object->SetMatrix3D(deep, false);
        ASSERT_TRUE(object->HasMatrix3D());
        auto* instance = new CPicSymbol(false);
        CPicSymbol* outer = nullptr;
        if (inAnOuterClip) {
            CString outerName;
            CDocumentPage* holder = view.CreateNewSymbolNoDialog(2, outerName, 0, kNoParentID);
            ASSERT_TRUE(holder && holder->GetContent());
            CPicObj* holderTop = holder->GetContent()->GetFirstChild();
            CPicLayer* holderLayer = holderTop ? holderTop->GetCPicLayerPtr() : nullptr;
            ASSERT_TRUE(holderLayer && holderLayer->FindFrame(0));
            holderLayer->FindFrame(0)->AddChild(instance, CPicObj::kLast);
            instance->Attach(symbol);
            outer = new CPicSymbol(false);
            key->AddChild(outer, CPicObj::kLast);
            outer->Attach(holder);
        } else {
            key->AddChild(instance, CPicObj::kLast);
            instance->Attach(symbol);
        }
        ASSERT_TRUE((outer ? outer : instance)->Has3DInside(true, false)) << "the clip holds the object in 3D";
        ShowOnly(view.PageObj(), {"Placed"});
        for (const auto& p : placements) {
            SCOPED_TRACE(p.what);
            MATRIX placed{p.scale, 0, 0, p.scale, p.dx, p.dy};
            instance->SetMatrix(&placed);
            instance->Invalidate(CPicObj::kInvalidateSelf);
            Matrix3D turned;
            turned.preRotateAboutAxis(1, p.turn);
            turned.m[14] = 40 * 20;
            object->SetMatrix3D(turned, false);
            object->Invalidate(CPicObj::kInvalidateSelf);
            if (outer) {
                const double cosine = std::cos(p.outerTurn) * p.outerScale;
                const double sine = std::sin(p.outerTurn) * p.outerScale;
                const auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
                MATRIX around{fixed(cosine), fixed(sine), fixed(-sine), fixed(cosine), p.outerDx, p.outerDy};
                outer->SetMatrix(&around);
                outer->Invalidate(CPicObj::kInvalidateSelf);
            }
            for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}})
            for (int pass = 0; pass < (editedInPlace ? 2 : 1); ++pass) {
                const bool inPlace = pass == 1;
                SCOPED_TRACE(zoom);
                SCOPED_TRACE(inPlace ? "the clip edited in place" : "the page");
                view.Zoom(zoom, nullptr);
                if (inPlace) {
                    view.DeselectAll();
                    view.EditSymbolInPlace(instance);
                    ASSERT_TRUE(view.InSymbolInPlace());
                    view.DeselectAll();
                }
                CBitBuffer staged, drawn;
                DrawBothWaysInto(view, staged, drawn);
                if (inPlace) {
                    ASSERT_TRUE(view.ExitSymbolInPlace());
                    view.DeselectAll();
                }
                const std::string shot = std::string(clip ? "clip" : "script-object") + "-3d-in-clip-" + p.what +
                                         "-" + std::to_string(zoom * 100 / 3277) + (inPlace ? "-in-place" : "");
                Dump(shot, staged, drawn);
                const long stageApart = InkedApart(staged, drawn), drawnApart = InkedApart(drawn, staged);
                long inked = 0;
                for (int32_t y = 0; y < staged.height(); ++y)
                    for (int32_t x = 0; x < staged.width(); ++x) {
                        const uint32_t c = staged.Row(y)[x];
                        inked += (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
                    }
                std::printf("%-44s: %ld pixels inked on the stage; %ld and %ld inked apart\n", shot.c_str(), inked,
                            stageApart, drawnApart);
                EXPECT_GT(inked, 100) << "the stage draws it";
                EXPECT_EQ(stageApart, 0) << "the renderer draws each pixel the stage draws";
                EXPECT_EQ(drawnApart, 0) << "and nothing else";
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, static_cast<int>((editedInPlace ? 8 : 4) * placements.size()));
}

// Inside a clip whose instance is placed flat at the origin, at its
// scale: as above.
TEST(SelectionOnStage, AnObjectPlacedIn3DInsideAClipPlacedFlatIsDrawnWhereTheStageDrawsIt)
{
    ExpectDrawnInAClipWhereTheStageDrawsIt({{"flat", fixed1, 0, 0}});
}

// Inside a clip whose instance is moved, or moved and scaled: the object is
// projected in the root's space, through the instance's matrix (the
// vanishing point stays where it is), not in the clip's own space as if
// that were the root's; turned, and facing the eye (a clip placed there by
// one 2D matrix), on the page and with the clip edited in place.
TEST(SelectionOnStage, AnObjectPlacedIn3DInsideAMovedClipIsDrawnWhereTheStageDrawsIt)
{
    ExpectDrawnInAClipWhereTheStageDrawsIt(
        {{"moved", fixed1, 90 * 20, 60 * 20},
         {"moved-and-scaled", fixed1 * 3 / 2, -40 * 20, 30 * 20},
         {"moved-and-scaled-facing", fixed1 * 3 / 2, -40 * 20, 30 * 20, 0, 1, 0, 0, 0.0f}},
        false, true);
}

// Inside a clip held in another clip, both instances moved and scaled, the
// outer one also turned: the object is projected through both matrices,
// the inner one first (the other order puts it elsewhere whenever the
// outer instance scales or turns what the inner one moves).
TEST(SelectionOnStage, AnObjectPlacedIn3DInsideAClipInsideAnotherIsProjectedThroughBothInstances)
{
    ExpectDrawnInAClipWhereTheStageDrawsIt({{"nested-scaled", fixed1 * 3 / 2, 60 * 20, -20 * 20, 0, 0.8, 30 * 20,
                                             50 * 20},
                                            {"nested-turned", fixed1 * 4 / 5, 70 * 20, 10 * 20, 0.3, 1.25, 60 * 20,
                                             -30 * 20}},
                                           true);
}

// An object the stage draws selected while no view draw looks at the
// selection (its frame prepared as it is drawn: a group the grouping draws,
// a primitive added and selected, then the stage refreshed), and deselected
// before the view draws again, loses its frame on the stage as in the
// renderer's picture. The view's record of what it last saw selected never
// held it, so the deselection has to be found on the stage.
TEST(SelectionOnStage, AnObjectFramedByAStageRefreshAloneLosesItsFrameWhenDeselectedBeforeTheViewDraws)
{
    ViewsOnStage on(false);
    const struct {
        const char* what;
        const char* example;
        CPicObj* (*make)(OnStageView&);
    } cases[] = {
        {"group", "Shapes",
         [](OnStageView& view) -> CPicObj* {
             view.SelectAll(true, false, false, nullptr, false);
             view.OnGroup();
             for (CPicObj* object : view.GetSelectedStageObjects())
                 if (CPicShape* shape = object->GetCPicShapePtr(); shape && shape->IsGroup())
                     return shape;
             return nullptr;
         }},
        {"oval primitive", "Hello",
         [](OnStageView& view) {
             CPicObj* oval = AddPrimitive(view, "oval");
             if (oval)
                 oval->Select(true, false);
             return oval;
         }},
        {"rectangle primitive", "Hello",
         [](OnStageView& view) {
             CPicObj* rectangle = AddPrimitive(view, "rectangle");
             if (rectangle)
                 rectangle->Select(true, false);
             return rectangle;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExampleOnView<OnStageView> inView(c.example);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        CBitBuffer before;
        ASSERT_LE(DrawBothWays(view, before), 0.0001);
        CPicObj* made = c.make(view);
        ASSERT_TRUE(made);
        // The stage brought up to date by itself, the object drawn selected.
        inView.example.manager->RedrawStage();
        bool framed = false;
        for (const auto& [parent, display] : made->StageDisplays())
            framed = framed || (display && display->ShowsSelection());
        view.DeselectAll();
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged, rendered;
        const double outliers = DrawBothWaysInto(view, staged, rendered);
        Dump(std::string("refreshed-") + c.what, staged, rendered);
        bool stillFramed = false;
        for (const auto& [parent, display] : made->StageDisplays())
            stillFramed = stillFramed || (display && display->ShowsSelection());
        std::printf("%-19s framed by the refresh: %s; after deselection: %s, %.4f %% outliers\n", c.what,
                    framed ? "yes" : "no", stillFramed ? "framed" : "unframed", outliers * 100);
        EXPECT_FALSE(stillFramed) << "no display keeps a frame";
        EXPECT_LE(outliers, 0.0001) << "the stage shows what the renderer draws";
    }
}

// A selected oval or rectangle primitive whose stroke or fill the view sets
// to none, as the colour swatches' none does, then the step undone and
// redone: after each, the primitive keeps its selection, the view as the
// step's own redraw leaves it is the view drawn afresh, and that is the
// renderer's picture, frame and handles with it.
TEST(SelectionOnStage, APrimitivesPaintSetToNoneThenUndoneAndRedoneShowsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* what;
        const char* kind;
        bool stroke;   // else the fill
    } cases[] = {{"oval, stroke", "oval", true},
                 {"oval, fill", "oval", false},
                 {"rectangle, stroke", "rectangle", true},
                 {"rectangle, fill", "rectangle", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExampleOnView<OnStageView> inView("Hello");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        ASSERT_TRUE(AddPrimitive(view, c.kind));
        // The primitive on the page now, which an undo may have put back
        // as a copy.
        const auto thePrimitive = [&]() -> CPicShape* {
            CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
            for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o; o = o->GetNext())
                if (o->IsPicOval() || o->IsPicRect())
                    return static_cast<CPicShape*>(o);
            return nullptr;
        };
        const auto painted = [&]() {
            CPicShape* p = thePrimitive();
            if (c.stroke) {
                SHAPE_LINE line;
                p->GetPrimitiveLine(&line);
                return !ShapeLineIsNone(&line);
            }
            SHAPE_FILL fill;
            p->GetPrimitiveFill(&fill);
            return !ShapeFillIsNone(&fill);
        };
        view.DeselectAll();
        CBitBuffer plainStaged, plainDrawn;
        ASSERT_LE(DrawBothWaysInto(view, plainStaged, plainDrawn), 0.0001);
        thePrimitive()->Select(true, false);
        CBitBuffer selected;
        DrawBothWays(view, selected);
        CBitBuffer asDrawn;
        const auto compare = [&](const char* step, bool paintShown) {
            SCOPED_TRACE(step);
            CPicShape* p = thePrimitive();
            ASSERT_TRUE(p);
            EXPECT_TRUE(p->IsSelected());
            EXPECT_EQ(painted(), paintShown);
            EXPECT_TRUE(view.UpdateBuffer());
            CBitBuffer shown;
            Copy(view.Bits(), shown);
            CBitBuffer staged, drawn;
            const double outliers = DrawBothWaysInto(view, staged, drawn);
            if (!asDrawn.width())
                Copy(staged, asDrawn);
            Dump(std::string("paint-none-") + c.kind + (c.stroke ? "-stroke-" : "-fill-") + step, staged, drawn);
            const std::vector<bool> stale = Differences(shown, staged);
            const long staleCount = std::count(stale.begin(), stale.end(), true);
            const std::vector<bool> feedback = Differences(drawn, plainDrawn);
            const long changed = std::count(feedback.begin(), feedback.end(), true);
            std::printf("%-17s %-8s %ld px stale, %.4f %% outliers, %ld px apart from unselected\n", c.what, step,
                        staleCount, outliers * 100, changed);
            EXPECT_EQ(staleCount, 0) << "the step's redraw leaves nothing behind";
            EXPECT_LE(outliers, 0.0001) << "the primitive, its frame and handles where the renderer draws them";
            EXPECT_GT(changed, 100) << "still framed, with its handles";
        };
        compare("as drawn", true);
        if (c.stroke) {
            view.ApplyNewStrokeColor(CColorDef(), true);
        } else {
            view.ApplyNewFillColor(SHAPE_FILL{}, true);
        }
        compare("none", false);
        inView.example.doc.Undo();
        compare("undone", true);
        inView.example.doc.Redo();
        compare("redone", false);
        inView.example.doc.Undo();
        compare("undone again", true);
        // Built again from its own paint and parameters (as any later change
        // of them builds it), the primitive is the one first drawn.
        CPicShape* p = thePrimitive();
        if (p->IsPicOval()) {
            static_cast<CPicOval*>(p)->UpdatePrimitiveShape();
        } else {
            static_cast<CPicRect*>(p)->UpdatePrimitiveShape();
        }
        CBitBuffer rebuilt;
        EXPECT_LE(DrawBothWays(view, rebuilt), 0.0001);
        const std::vector<bool> lost = Differences(asDrawn, rebuilt);
        EXPECT_EQ(std::count(lost.begin(), lost.end(), true), 0) << "the paint the undo gave back is kept";
    }
}

// A whole selected oval primitive (no start or end angle) whose stroke the
// view sets to none and whose path the Properties then open (close path
// off), as the Properties panel does it: a whole oval has no ends to leave
// open, so it stays, filled, selected and framed with its handles, as the
// renderer draws it, and both steps undone give back its stroke.
TEST(SelectionOnStage, AWholeUnstrokedOvalOpenedByThePropertiesStaysFramedOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on(false);
    ExampleOnView<OnStageView> inView("Hello");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    auto* made = static_cast<CPicOval*>(AddPrimitive(view, "oval"));
    ASSERT_TRUE(made);
    made->startAngle = 0;
    made->endAngle = 0;
    made->UpdatePrimitiveShape();
    const auto theOval = [&]() -> CPicOval* {
        CPicFrame* key = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild())->FindFrame(0);
        for (CPicObj* o = key ? key->GetFirstChild() : nullptr; o; o = o->GetNext())
            if (o->IsPicOval())
                return static_cast<CPicOval*>(o);
        return nullptr;
    };
    view.DeselectAll();
    CBitBuffer plainStaged, plainDrawn;
    ASSERT_LE(DrawBothWaysInto(view, plainStaged, plainDrawn), 0.0001);
    theOval()->Select(true, false);
    CBitBuffer selected;
    DrawBothWays(view, selected);
    const auto compare = [&](const char* step, bool stroked, bool closed) {
        SCOPED_TRACE(step);
        CPicOval* oval = theOval();
        ASSERT_TRUE(oval) << "the oval stays";
        EXPECT_TRUE(oval->IsSelected());
        EXPECT_EQ(!ShapeLineIsNone(&oval->stroke), stroked);
        EXPECT_EQ(oval->closePath, closed);
        EXPECT_FALSE(ShapeFillIsNone(&oval->fill)) << "its fill kept";
        EXPECT_TRUE(view.UpdateBuffer());
        CBitBuffer shown;
        Copy(view.Bits(), shown);
        CBitBuffer staged, drawn;
        const double outliers = DrawBothWaysInto(view, staged, drawn);
        Dump(std::string("whole-oval-") + step, staged, drawn);
        const std::vector<bool> stale = Differences(shown, staged);
        const long staleCount = std::count(stale.begin(), stale.end(), true);
        const std::vector<bool> feedback = Differences(drawn, plainDrawn);
        const long changed = std::count(feedback.begin(), feedback.end(), true);
        std::printf("whole oval %-12s %ld px stale, %.4f %% outliers, %ld px apart from unselected\n", step,
                    staleCount, outliers * 100, changed);
        EXPECT_EQ(staleCount, 0) << "the step's redraw leaves nothing behind";
        EXPECT_LE(outliers, 0.0001) << "the oval, its frame and handles where the renderer draws them";
        EXPECT_GT(changed, 100) << "framed, with its handles";
    };
    compare("as drawn", true, true);
    view.ApplyNewStrokeColor(CColorDef(), true);
    compare("unstroked", false, true);
    CPicOval* oval = theOval();
    ASSERT_TRUE(oval);
    theColorManager.SetSelectedOval(&view, false, oval->startAngle, oval->endAngle, oval->innerRadius, 8, true,
                                      false);
    compare("opened", false, false);
    inView.example.doc.Undo();
    compare("closed again", false, true);
    inView.example.doc.Undo();
    compare("stroked again", true, true);
}

} // namespace selectiononstage
