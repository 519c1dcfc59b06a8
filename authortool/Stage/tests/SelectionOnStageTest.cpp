// An editing view with a selection drawn through the live stage: the
// selection's hatch on shapes, the boxes and handles of instances, texts,
// groups and bitmaps and the instances' registration and centre markers
// come out as the renderer draws them. With KESTO_SELECTION_ON_STAGE_DUMP
// naming a folder, both drawings of each case are written there (raw
// 32-bit rows, 640 pixels wide).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "Stage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace selectiononstage {

namespace fs = std::filesystem;

class OnStageView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, kWidth, 0, kHeight}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, kWidth, kHeight}; }
    bool IsActiveView() override { return true; }
    CBitBuffer& Bits() { return bits_; }
    static constexpr int32_t kWidth = 640, kHeight = 480;
};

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

// Examples whose selection is not drawn as the renderer draws it yet, with
// the reason.
const std::map<std::string, std::string>& ExpectedExceptions()
{
    static const std::map<std::string, std::string> exceptions = {
        {"Effects", "the box is placed in 3D: projected on the stage, flat in the renderer"},
        {"Motion", "instances in motion tweens: their frames and paths differ"},
    };
    return exceptions;
}

// The share of pixels differing by more than `by` in any channel.
double Outliers(CBitBuffer& a, CBitBuffer& b, int by = 2)
{
    long off = 0;
    for (int32_t y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y));
        const auto* q = reinterpret_cast<const uint8_t*>(b.Row(y));
        for (int32_t x = 0; x < a.width(); ++x) {
            bool differs = false;
            for (int c = 0; c < 4; ++c)
                differs = differs || std::abs(int{p[x * 4 + c]} - int{q[x * 4 + c]}) > by;
            off += differs;
        }
    }
    return static_cast<double>(off) / (static_cast<double>(a.width()) * a.height());
}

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

struct OpenExample {
    explicit OpenExample(const std::string& name)
    {
        const fs::path file = fs::path(KESTO_EXAMPLES_DIR) / name / (name + ".xks");
        opened = doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString());
        if (opened)
            manager = &GiveLiveStage(doc);
    }
    CSketchDoc doc{0};
    bool opened = false;
    SketchDocStagePlayerManager* manager = nullptr;
};

// The view drawn through the stage into `staged`, then by the renderer
// (left in the view's bits); answers the share of outliers.
double DrawBothWays(OnStageView& view, CBitBuffer& staged)
{
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    Copy(view.Bits(), staged);
    view.SetUseZuzorArod(false);
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    view.SetUseZuzorArod(true);
    return Outliers(view.Bits(), staged);
}

std::vector<std::string> ExampleNames()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(KESTO_EXAMPLES_DIR))
        if (entry.is_directory() && fs::exists(entry.path() / (entry.path().filename().string() + ".xks")))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
                std::printf("  (expected: %s)\n", exception->second.c_str());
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
    OpenExample example("Shapes");
    ASSERT_TRUE(example.opened);
    OnStageView view;
    view.SetPage(example.doc.GetFirstPage());
    view.Zoom(SFIXED{3277}, nullptr);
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

// An instance selected, deselected, selected again and the selection
// undone: the stage shows each state as the renderer does, and deselected
// it is the page as opened, no box or marker left behind.
TEST(SelectionOnStage, SelectingDeselectingAndUndoingShowOnTheStageAsTheRendererDraws)
{
    ViewsOnStage on;
    OpenExample example("Components");
    ASSERT_TRUE(example.opened);
    OnStageView view;
    view.SetPage(example.doc.GetFirstPage());
    view.Zoom(SFIXED{3277}, nullptr);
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
// every selected object is of a kind the stage shows as the renderer does;
// the other kinds (here instances in motion tweens) stay with the renderer.
TEST(SelectionOnStage, AViewSendsOnlyTheKindsOfSelectionTheStageShowsRightToIt)
{
    ViewsOnStage on(false);
    const struct {
        const char* name;
        bool onStage;
    } cases[] = {{"Shapes", true}, {"Components", true}, {"Bitmap", true}, {"Text", true},
                 {"Media", true}, {"Tween", true}, {"Motion", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenExample example(c.name);
        ASSERT_TRUE(example.opened);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(SFIXED{3277}, nullptr);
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
// moved and one turned): framed round its members' keylines in the group's
// highlight colour on the stage as the renderer frames it; an upright one
// goes to the stage without the switch, a turned one stays with the
// renderer; deselected, the page as before.
TEST(SelectionOnStage, ASelectedGroupIsFramedOnTheStageAsTheRendererFramesIt)
{
    ViewsOnStage on(false);
    OpenExample example("Shapes");
    ASSERT_TRUE(example.opened);
    OnStageView view;
    view.SetPage(example.doc.GetFirstPage());
    view.Zoom(SFIXED{3277}, nullptr);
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
    // Turned: the renderer frames it along its sides.
    MATRIX turned = group->matrix;
    turned.b = 1 << 14;
    group->SetMatrix(&turned);
    EXPECT_FALSE(view.DrawsOnStage());
    turned.b = 0;
    group->SetMatrix(&turned);
    group->Invalidate(0);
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
    OpenExample example("Tween");
    ASSERT_TRUE(example.opened);
    OnStageView view;
    view.SetPage(example.doc.GetFirstPage());
    view.Zoom(SFIXED{3277}, nullptr);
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
        OpenExample example(c.example);
        ASSERT_TRUE(example.opened);
        OnStageView view;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(SFIXED{3277}, nullptr);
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
    OpenExample example("Tween");
    ASSERT_TRUE(example.opened);
    OnStageView view;
    view.SetPage(example.doc.GetFirstPage());
    view.Zoom(SFIXED{3277}, nullptr);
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

} // namespace selectiononstage
