// An editing view that edits a group or a symbol in place, drawn through
// the live stage: the edited level at full colour over the rest of the page
// faded halfway to white, as the renderer draws it; left again, the page as
// it was, nothing dimmed or hidden left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SketchView/MotionPathsShown.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/Tool.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "StageCommands/ViewCommandHandler.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "StageCommands/tests/ViewCommandTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace inplaceonstage {

namespace fs = std::filesystem;

using OnStageView = livestagetest::SizedView<>;

using livestagetest::ViewsOnStage;

using livestagetest::Outliers;

using livestagetest::Copy;

using livestagetest::ExampleOnView;
using livestagetest::OpenExample;

// With KESTO_IN_PLACE_ON_STAGE_DUMP naming a folder, both drawings of a
// case are written there (raw 32-bit rows, 640 pixels wide).
void Dump(const std::string& name, CBitBuffer& stage, CBitBuffer& drawn)
{
    const char* dump = std::getenv("KESTO_IN_PLACE_ON_STAGE_DUMP");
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

// The view made the active one for the test (Undo's edit context goes to
// the active view).
struct ActiveView {
    explicit ActiveView(CSketchView* view) { SetActiveSketchView(view); }
    ~ActiveView() { SetActiveSketchView(nullptr); }
};

// An example opened and its first page shown in the active view, at the
// zoom these tests draw at.
struct ExampleInView : ExampleOnView<OnStageView> {
    using ExampleOnView::ExampleOnView;
    ActiveView active{&view};
};

using livestagetest::DrawBothWays;

// The levels the player keeps for the view: the edited objects above the
// page.
std::vector<CPicObj*> StageLevels(OnStageView& view)
{
    std::vector<CPicObj*> edited;
    auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
    const ViewStage* stage = player ? player->ViewStageOf(&view) : nullptr;
    if (!stage)
        return edited;
    for (std::size_t i = 1; i < stage->Levels().size(); ++i)
        edited.push_back(stage->Levels()[i].edited);
    return edited;
}

// The part of `key`'s shape inside `area` (shape units) selected and
// grouped in the view; the group answered in `group`.
void GroupArea(OnStageView& view, CPicFrame* key, const SRECT& area, CPicShape*& group)
{
    PATH path;
    PathInit(&path);
    ASSERT_EQ(PathMakeRect(&path, &area), 0);
    ShapeSelectArea(&key->shape, &path);
    PathFree(&path);
    ASSERT_TRUE(ShapeHasSelection(&key->shape));
    view.OnGroup();
    group = nullptr;
    for (CPicObj* object : view.GetSelectedStageObjects())
        if (CPicShape* shape = object->GetCPicShapePtr(); shape && shape->IsGroup())
            group = shape;
    ASSERT_TRUE(group && group->IsGroup());
}

// `group` drawn on the page with nothing selected (kept in `grouped`), then
// selected and entered, as a double click enters it: drawn on the stage as
// the renderer draws it at 100 and 200 %, the group the one level over the
// page; the view left at 100 %, in the group. The drawings are dumped as
// `dump` and the zoom, and their outliers printed after `what`.
void EnterGroupAtBothZooms(OnStageView& view, CPicShape* group, CBitBuffer& grouped, const std::string& dump,
                           const char* what)
{
    view.DeselectAll();
    ASSERT_TRUE(view.DrawsOnStage());
    ASSERT_LE(DrawBothWays(view, grouped), 0.001);
    group->Select(true, false);
    {
        CBitBuffer selected;
        ASSERT_LE(DrawBothWays(view, selected), 0.001);
    }
    view.EditGroup(group, true);
    ASSERT_TRUE(view.InGroup());
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        Dump(dump + std::to_string(zoom), staged, view.Bits());
        std::printf("%sgroup entered at %d %%: %.4f %% outliers\n", what, zoom * 100 / 3277, outliers * 100);
        EXPECT_LE(outliers, 0.001);
        EXPECT_EQ(StageLevels(view), std::vector<CPicObj*>{group});
    }
    view.Zoom(SFIXED{3277}, nullptr);
}

// `instance` entered in place with nothing selected: drawn on the stage (into
// `staged`) as the renderer draws it (left in the view's bits), the two
// dumped as `dump` and their outliers printed after `what`.
void EnterSymbol(OnStageView& view, CPicSymbol* instance, CBitBuffer& staged, const std::string& dump,
                 const std::string& what)
{
    view.EditSymbolInPlace(instance);
    ASSERT_TRUE(view.InSymbolInPlace());
    view.DeselectAll();
    ASSERT_TRUE(view.DrawsOnStage());
    const double outliers = DrawBothWays(view, staged);
    Dump(dump, staged, view.Bits());
    std::printf("%s: %.4f %% outliers\n", what.c_str(), outliers * 100);
    EXPECT_LE(outliers, 0.001);
}

// The first instance of a symbol that opens in place on the page's first
// frame.
CPicSymbol* FirstInstance(CPicPage* page)
{
    for (CPicObj* layer = page ? page->GetFirstChild() : nullptr; layer; layer = layer->GetNext())
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext()) {
            CPicFrame* frame = key->GetCPicFramePtr();
            if (!frame || frame->FrameNum() != 0)
                continue;
            for (CPicObj* o = key->GetFirstChild(); o; o = o->GetNext())
                if (o->IsPicSymbol()) {
                    auto* instance = static_cast<CPicSymbol*>(o);
                    if (!instance->GetDoubleClickEdit() && instance->GetLibraryPage() &&
                        instance->GetLibraryPage()->GetContent())
                        return instance;
                }
        }
    return nullptr;
}

// Part of the Shapes example grouped and the group entered (selected, as a
// double click enters it): the rest of the page dimmed and the group on top
// without a frame of its own as the renderer draws them, at 100
// and 200 %, and with its contents selected; the group left, the page as
// before (nothing dimmed, nothing of the group's level left).
TEST(InPlaceOnStage, AGroupEditedInPlaceDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    ExampleOnView<OnStageView> inView("Shapes");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    // The shapes in the top left area grouped; the others stay on the page.
    view.DeselectAll();
    CPicFrame* key = view.PageObj()->GetLayerFromIndex(0)->FindFrame(0);
    ASSERT_TRUE(key);
    CPicShape* group = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        GroupArea(view, key, SRECT{0, (290 * 20) << shapeUnitShift, 0, (200 * 20) << shapeUnitShift}, group));
    CBitBuffer grouped;
    ASSERT_NO_FATAL_FAILURE(EnterGroupAtBothZooms(view, group, grouped, "group-", ""));
    {
        // The page around the group is dimmed; the group shows as it did.
        CBitBuffer staged;
        DrawBothWays(view, staged);
        EXPECT_GT(Outliers(staged, grouped, 0), 0.001) << "the page around the group is dimmed";
    }
    // Everything inside the group selected: hatched on its level.
    view.SelectAll(true, false, false, nullptr, false);
    ASSERT_GT(view.CountSelectedObjects() + (view.HasSelection(1, false) ? 1 : 0), 0);
    if (view.DrawsOnStage()) {
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        Dump("group-selected", staged, view.Bits());
        std::printf("group entered, its contents selected: %.4f %% outliers\n", outliers * 100);
        EXPECT_LE(outliers, 0.001);
    }
    view.DeselectAll();
    // The group in a group of everything: entered from the outer one, and
    // left for it again.
    view.ExitGroup(true, true);
    ASSERT_FALSE(view.InGroup());
    view.SelectAll(true, false, false, nullptr, false);
    view.OnGroup();
    CPicShape* outer = group->GetParent() ? group->GetParent()->GetCPicShapePtr() : nullptr;
    ASSERT_TRUE(outer && outer->IsGroup() && !outer->IsPicFrame());
    view.DeselectAll();
    CBitBuffer nested;
    ASSERT_LE(DrawBothWays(view, nested), 0.001);
    view.EditGroup(outer, true);
    view.EditGroup(group, true);
    const struct {
        const char* what;
        std::vector<CPicObj*> levels;
    } steps[] = {{"inner entered from the outer", {group}}, {"back in the outer", {outer}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.levels.front() == outer)
            view.ExitGroup(true, false);
        ASSERT_TRUE(view.InGroup());
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        std::printf("%s: %.4f %% outliers\n", step.what, outliers * 100);
        EXPECT_LE(outliers, 0.001);
        EXPECT_EQ(StageLevels(view), step.levels);
    }
    view.ExitGroup(true, true);
    ASSERT_FALSE(view.InGroup());
    {
        CBitBuffer staged;
        EXPECT_LE(DrawBothWays(view, staged), 0.001);
        EXPECT_EQ(Outliers(staged, nested, 0), 0) << "both groups back in their places";
    }
    // Ungrouped again: the page as it was grouped once.
    outer->Select(true, false);
    view.OnUngroup();
    view.DeselectAll();
    view.EditGroup(group, true);
    ASSERT_TRUE(view.InGroup());
    view.ExitGroup(true, true);
    ASSERT_FALSE(view.InGroup());
    ASSERT_TRUE(view.DrawsOnStage());
    CBitBuffer left;
    EXPECT_LE(DrawBothWays(view, left), 0.001);
    EXPECT_TRUE(StageLevels(view).empty());
    EXPECT_EQ(Outliers(left, grouped, 0), 0) << "the page undimmed, the group back in its place";
}

// A symbol's instance opened in place in examples with instances: the
// pages around it dimmed, the instance itself hidden there and the
// symbol's timeline drawn at full colour through the instance's matrix, as
// the renderer draws them; left (as a step, and by Undo), the page as
// opened.
TEST(InPlaceOnStage, ASymbolEditedInPlaceDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    // (Whether the entered picture differs from the page as opened: more
    // than the instance there, or the instance with effects the symbol's
    // timeline draws without; and whether the page holds other objects.)
    const struct {
        const char* name;
        bool more, others;
    } cases[] = {{"Components", false, false}, {"Tween", false, false}, {"Filters", true, false},
                 {"Effects", true, false}, {"Media", true, true}};
    for (const auto& [name, more, others] : cases) {
        SCOPED_TRACE(name);
        ExampleInView inView(name);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        CPicSymbol* instance = FirstInstance(view.PageObj());
        if (!instance) {
            std::printf("%s: no instance to open in place\n", name);
            continue;
        }
        CBitBuffer opened;
        ASSERT_TRUE(view.DrawsOnStage());
        const double before = DrawBothWays(view, opened);
        ASSERT_LE(before, 0.001);
        CDocumentPage* page = view.GetPage();
        view.EditSymbolInPlace(instance);
        ASSERT_TRUE(view.InSymbolInPlace());
        ASSERT_NE(view.GetPage(), page);
        view.DeselectAll();
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        Dump(std::string("symbol-") + name, staged, view.Bits());
        std::printf("%s: symbol entered in place: %.4f %% outliers\n", name, outliers * 100);
        EXPECT_LE(outliers, 0.001);
        EXPECT_EQ(StageLevels(view), std::vector<CPicObj*>{instance});
        if (more) {
            EXPECT_GT(Outliers(staged, opened, 0), 0.001) << "the picture inside differs from the page";
        }
        // At full quality the pages around the symbol are shown as they
        // are; back at the view's own quality, dimmed again.
        for (const int quality : {int{CStageView::kDrawFull}, view.GetDrawMode()}) {
            SCOPED_TRACE(quality);
            view.SetDrawMode(quality);
            inView.example.doc.SetDrawMode(quality);
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer shown;
            const double outliersShown = DrawBothWays(view, shown);
            std::printf("%s: at quality %d: %.4f %% outliers\n", name, quality, outliersShown * 100);
            EXPECT_LE(outliersShown, 0.001);
            if (quality != CStageView::kDrawFull) {
                EXPECT_EQ(Outliers(shown, staged, 0), 0) << "dimmed as before";
            } else if (others) {
                EXPECT_GT(Outliers(shown, staged, 0), 0.001) << "the page around shown as it is";
            }
        }
        // An object of the symbol moved inside (where the symbol's frame
        // holds one) shows there on the stage as the renderer draws it.
        CPicObj* inside = nullptr;
        {
            CViewParentIter iter(&view, 0);
            for (CPicShape* frame = iter.NextFrame(); frame && !inside; frame = iter.NextFrame())
                inside = frame->GetFirstChild();
        }
        MATRIX original{fixed1, 0, 0, fixed1, 0, 0};
        if (inside) {
            inside->GetMatrix(&original);
            MATRIX moved = original;
            moved.tx += 29 * 20;
            moved.ty += 13 * 20;
            inside->SetMatrix(&moved);
            inside->Invalidate(0);
            CBitBuffer movedInside;
            const double outliersMoved = DrawBothWays(view, movedInside);
            std::printf("%s: an object moved inside: %.4f %% outliers\n", name, outliersMoved * 100);
            EXPECT_LE(outliersMoved, 0.001);
            EXPECT_GT(Outliers(movedInside, staged, 0), 0) << "the object moved";
            inside->SetMatrix(&original);
            inside->Invalidate(0);
        }

        for (const bool undo : {false, true}) {
            SCOPED_TRACE(undo ? "undone" : "left");
            if (undo) {
                view.EditSymbolInPlace(instance);
                ASSERT_TRUE(view.InSymbolInPlace());
                DrawBothWays(view, staged);
                ASSERT_EQ(StageLevels(view).size(), 1u);
                inView.example.doc.Undo();
            } else {
                ASSERT_TRUE(view.ExitSymbolInPlace());
            }
            ASSERT_FALSE(view.InSymbolInPlace());
            ASSERT_EQ(view.GetPage(), page);
            view.DeselectAll();
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer left;
            EXPECT_LE(DrawBothWays(view, left), 0.001);
            EXPECT_TRUE(StageLevels(view).empty());
            EXPECT_EQ(Outliers(left, opened, 0), 0) << "nothing dimmed or hidden left behind";
        }
    }
}

// A symbol's instance opened in place, the view switched through the
// preview modes by View > Preview Mode's commands: at each switch into or
// out of full quality the pages around the symbol take their dimming again
// there and then (faded below full quality, as they are at it), into or
// out of outlines they are drawn again, and in each mode the stage draws
// them as the renderer does.
TEST(InPlaceOnStage, ASymbolEditedInPlaceIsDimmedInEachPreviewModeAsTheRendererDimsIt)
{
    ViewsOnStage on;
    viewcommandtest::LoadApplicationCommandRegistry();
    ViewCommandHandler* handler = ViewCommandHandler::GetInstance();
    const char16_t* const commands[] = {u"PreviewMode.Outlines", u"PreviewMode.Fast", u"PreviewMode.AntiAlias",
                                        u"PreviewMode.AntiAliasText", u"PreviewMode.Full"};
    for (const char* name : {"Media", "Effects"}) {
        SCOPED_TRACE(name);
        ExampleInView inView(name);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        kestopro::BaseDocument base{std::nullopt, u"Untitled-1"};
        viewcommandtest::StageDocumentView drawing{base, &view};
        handler->ActivateView(&drawing);
        view.DeselectAll();
        CPicSymbol* instance = FirstInstance(view.PageObj());
        ASSERT_TRUE(instance);
        const int own = view.GetDrawMode();
        ASSERT_NE(own, CStageView::kDrawFull);
        view.EditSymbolInPlace(instance);
        ASSERT_TRUE(view.InSymbolInPlace());
        view.DeselectAll();
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        ASSERT_LE(DrawBothWays(view, staged), 0.001);
        auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
        const ViewStage* stage = player ? player->ViewStageOf(&view) : nullptr;
        ASSERT_TRUE(stage);
        ASSERT_EQ(stage->Levels().size(), 2u);
        EXPECT_TRUE(stage->Levels()[0].dimmed);
        const int modes[] = {CStageView::kDrawFull,      CStageView::kDrawOutlines, CStageView::kDrawFull,
                             CStageView::kDrawFast,      CStageView::kDrawAntiAlias, CStageView::kDrawFull,
                             CStageView::kDrawAntiAliasText, own};
        for (const int mode : modes) {
            SCOPED_TRACE(mode);
            ASSERT_TRUE(viewcommandtest::RunCommand(*handler, commands[mode]));
            ASSERT_EQ(view.GetDrawMode(), mode);
            EXPECT_EQ(view.PreviewDrawMode(), mode == CStageView::kDrawFull);
            EXPECT_EQ(stage->Levels()[0].dimmed, mode != CStageView::kDrawFull)
                << "dimmed again at the switch, before the view draws";
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer shown;
            const double outliers = DrawBothWays(view, shown);
            Dump(std::string("preview-") + name + "-" + std::to_string(mode), shown, view.Bits());
            std::printf("%s, symbol entered, preview mode %d: %.4f %% outliers\n", name, mode, outliers * 100);
            EXPECT_LE(outliers, 0.001);
            EXPECT_EQ(stage->Levels()[0].dimmed, mode != CStageView::kDrawFull);
        }
        CBitBuffer back;
        DrawBothWays(view, back);
        EXPECT_EQ(Outliers(back, staged, 0), 0) << "back in the view's own mode, dimmed as before";
        ASSERT_TRUE(view.ExitSymbolInPlace());
        handler->DeactivateView(&drawing);
        handler->ActivateView(nullptr);
    }
}

// The preference that shows every motion path, set for a test and back
// off after it.
struct AlwaysShowMotionPaths {
    explicit AlwaysShowMotionPaths(bool on)
    {
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", on ? 1 : 0);
    }
    ~AlwaysShowMotionPaths() { kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", 0); }
};

// A symbol entered on a page holding a motion tween (Motion), with every
// motion path shown by preference and without: the renderer draws no
// motion path on the page it dims around the symbol, and the tweened
// instance's glow there fades with the rest of it; the stage draws both
// alike at 100 and 200 %, and at full quality (the page shown as it is,
// its path where the renderer draws it). Left, the page as opened: the
// instance selected while its page was not shown and deselected there
// shows nothing of its selection.
TEST(InPlaceOnStage, ASymbolEnteredOverAMotionTweenDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "every motion path shown" : "motion paths of the current layer");
        AlwaysShowMotionPaths paths(always);
        ExampleInView inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        CPicSymbol* instance = FirstInstance(view.PageObj());
        ASSERT_TRUE(instance);
        CBitBuffer opened;
        ASSERT_TRUE(view.DrawsOnStage());
        ASSERT_LE(DrawBothWays(view, opened), 0.001);
        view.EditSymbolInPlace(instance);
        ASSERT_TRUE(view.InSymbolInPlace());
        view.DeselectAll();
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            view.Zoom(zoom, nullptr);
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            Dump("motion-" + std::to_string(always) + "-" + std::to_string(zoom), staged, view.Bits());
            std::printf("Motion, symbol entered at %d %% (every path %d): %.4f %% outliers\n", zoom * 100 / 3277,
                        always, outliers * 100);
            EXPECT_LE(outliers, 0.001);
        }
        view.Zoom(SFIXED{3277}, nullptr);
        CBitBuffer dimmed;
        DrawBothWays(view, dimmed);
        for (const int quality : {int{CStageView::kDrawFull}, view.GetDrawMode()}) {
            SCOPED_TRACE(quality);
            view.SetDrawMode(quality);
            inView.example.doc.SetDrawMode(quality);
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer shown;
            const double outliers = DrawBothWays(view, shown);
            Dump("motion-" + std::to_string(always) + "-quality-" + std::to_string(quality), shown, view.Bits());
            std::printf("Motion, symbol entered at quality %d (every path %d): %.4f %% outliers\n", quality, always,
                        outliers * 100);
            EXPECT_LE(outliers, 0.001);
            if (quality != CStageView::kDrawFull) {
                EXPECT_EQ(Outliers(shown, dimmed, 0), 0) << "dimmed as before, without the path";
            }
        }
        ASSERT_TRUE(view.ExitSymbolInPlace());
        view.DeselectAll();
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer left;
        EXPECT_LE(DrawBothWays(view, left), 0.001);
        EXPECT_EQ(Outliers(left, opened, 0), 0) << "no selection or level left on the stage";
    }
}

// A group edited in place on a page holding motion tweens (a square drawn
// on Motion's static layer and grouped), entered while selected as a
// double click enters it: the page dimmed around it without the tweens'
// motion paths and with the glow faded, and no frame round the group
// entered, as the renderer draws it, at 100 and 200 %; left, the group as
// the renderer shows it then, and deselected, the page as it was grouped.
TEST(InPlaceOnStage, AGroupEditedOverAMotionTweenDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    ExampleInView inView("Motion");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    // A square on the first static keyframe, selected whole.
    CPicFrame* shapes = nullptr;
    for (CPicObj* layer = view.PageObj()->GetFirstChild(); layer && !shapes; layer = layer->GetNext())
        if (CPicFrame* key = static_cast<CPicLayer*>(layer)->FindFrame(0);
            key && key->GetSpanType() == CPicFrame::kStatic)
            shapes = key;
    ASSERT_TRUE(shapes);
    picshapetest::AddFilledRect(shapes, SRECT{3000, 5000, 5000, 7000}, 0xff33aa55u);
    CPicShape* group = nullptr;
    ASSERT_NO_FATAL_FAILURE(GroupArea(view, shapes, SRECT{-(1 << 24), 1 << 24, -(1 << 24), 1 << 24}, group));
    CBitBuffer grouped;
    ASSERT_NO_FATAL_FAILURE(EnterGroupAtBothZooms(view, group, grouped, "motion-group-", "Motion, "));
    view.ExitGroup(true, true);
    ASSERT_FALSE(view.InGroup());
    {
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer leaving;
        const double outliers = DrawBothWays(view, leaving);
        std::printf("Motion, group left (selected %d): %.4f %% outliers\n", group->IsSelected(), outliers * 100);
        EXPECT_LE(outliers, 0.001);
    }
    view.DeselectAll();
    ASSERT_TRUE(view.DrawsOnStage());
    CBitBuffer left;
    EXPECT_LE(DrawBothWays(view, left), 0.001);
    EXPECT_EQ(Outliers(left, grouped, 0), 0) << "the page undimmed, its path back";
}

// Onion skins shown around the frame (Tween at frame 6, markers 2 to 9):
// entered in place, the symbol's instance hides and the page around it is
// dimmed without its onion skins, as the renderer draws the pages around a
// symbol; left, the page shows its onion skins again as before.
TEST(InPlaceOnStage, ThePageAroundASymbolEnteredShowsNoOnionSkins)
{
    ViewsOnStage on;
    ExampleInView inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    view.SetActiveFrame(6);
    view.SetOnionMarkers(2, 9);
    CDocumentPage* page = view.GetPage();
    for (const int mode : {int{CSketchView::kShowBetween}, CSketchView::kShowBetween | CSketchView::kBetweenAsOutlines,
                           int{CSketchView::kEditMultiple}}) {
        SCOPED_TRACE(mode);
        view.SetOnionMode(mode);
        CBitBuffer skins;
        ASSERT_TRUE(view.DrawsOnStage());
        ASSERT_LE(DrawBothWays(view, skins), 0.001);
        CPicSymbol* instance = nullptr;
        for (CPicObj* layer = view.PageObj()->GetFirstChild(); layer && !instance; layer = layer->GetNext())
            if (CPicFrame* key = static_cast<CPicLayer*>(layer)->FindFrame(6))
                for (CPicObj* o = key->GetFirstChild(); o && !instance; o = o->GetNext())
                    if (o->IsPicSymbol())
                        instance = static_cast<CPicSymbol*>(o);
        ASSERT_TRUE(instance);
        CBitBuffer staged;
        ASSERT_NO_FATAL_FAILURE(EnterSymbol(view, instance, staged, "onion-" + std::to_string(mode),
                                            "onion mode " + std::to_string(mode) + ", symbol entered"));
        ASSERT_TRUE(view.ExitSymbolInPlace());
        ASSERT_EQ(view.GetPage(), page);
        // (Leaving selects the instance; the view's Deselect All reaches
        // it at this in-between frame too.)
        view.DeselectAll();
        EXPECT_FALSE(instance->IsSelected());
        view.SetActiveFrame(6);
        CBitBuffer left;
        EXPECT_LE(DrawBothWays(view, left), 0.001);
        Dump("onion-left-" + std::to_string(mode), left, view.Bits());
        EXPECT_EQ(Outliers(left, skins, 0), 0) << "the onion skins back, nothing of the level left";
    }
    view.SetOnionMode(0);
}

// The centre of the strongly coloured pixels of a drawing (view pixels);
// false without any.
// The centre of a drawing's pixels of one colour (view pixels: blue,
// green, red); false without any.
template <class Colour>
bool CentreOf(CBitBuffer& bits, Colour colour, double& x, double& y)
{
    double sx = 0, sy = 0;
    long n = 0;
    for (int32_t row = 0; row < bits.height(); ++row) {
        const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(row));
        for (int32_t col = 0; col < bits.width(); ++col)
            if (colour(p[col * 4], p[col * 4 + 1], p[col * 4 + 2])) {
                sx += col;
                sy += row;
                ++n;
            }
    }
    if (n == 0)
        return false;
    x = sx / static_cast<double>(n);
    y = sy / static_cast<double>(n);
    return true;
}

bool ColouredCentre(CBitBuffer& bits, double& x, double& y)
{
    return CentreOf(
        bits, [](int b, int g, int r) { return std::max({r, g, b}) - std::min({r, g, b}) > 96; }, x, y);
}

// The Tween example's ball entered in place at its classic tween's
// keyframe, in-betweens and last frame: the symbol's contents stay where
// the instance is shown at that frame, on the stage and in the renderer
// alike, and the view maps the symbol's space onto the page through the
// same in-between placement.
TEST(InPlaceOnStage, ASymbolEnteredBetweenItsTweensKeyframesStaysWhereItIsShown)
{
    ViewsOnStage on;
    ExampleInView inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    CPicSymbol* instance = FirstInstance(view.PageObj());
    ASSERT_TRUE(instance);
    MATRIX keyed;
    instance->GetMatrix(&keyed);
    CDocumentPage* page = view.GetPage();
    for (const int frame : {0, 12, 5, 19}) {
        SCOPED_TRACE(frame);
        view.SetActiveFrame(frame);
        CBitBuffer shown;
        ASSERT_TRUE(view.DrawsOnStage());
        ASSERT_LE(DrawBothWays(view, shown), 0.001);
        double x = 0, y = 0;
        ASSERT_TRUE(ColouredCentre(shown, x, y));
        CBitBuffer staged;
        ASSERT_NO_FATAL_FAILURE(EnterSymbol(view, instance, staged, "between-" + std::to_string(frame),
                                            "Tween, entered at frame " + std::to_string(frame)));
        double sx = 0, sy = 0, rx = 0, ry = 0;
        ASSERT_TRUE(ColouredCentre(staged, sx, sy));
        ASSERT_TRUE(ColouredCentre(view.Bits(), rx, ry));
        EXPECT_NEAR(sx, x, 1.0) << "the stage shows the contents where the instance is";
        EXPECT_NEAR(sy, y, 1.0);
        EXPECT_NEAR(rx, x, 1.0) << "so does the renderer";
        EXPECT_NEAR(ry, y, 1.0);
        // The ball moves 430 pixels along x over the 20 frames of its tween.
        MATRIX toRoot;
        view.SymbolToRoot(&toRoot);
        EXPECT_NEAR(toRoot.tx, keyed.tx + 430 * 20 * frame / 20, 20) << "the view maps the symbol there too";
        EXPECT_EQ(toRoot.ty, keyed.ty);
        ASSERT_TRUE(view.ExitSymbolInPlace());
        ASSERT_EQ(view.GetPage(), page);
        instance->Select(false, false);
        MATRIX left;
        instance->GetMatrix(&left);
        EXPECT_TRUE(MatrixEqual(&left, &keyed)) << "the keyframe's instance keeps its place";
    }
}

bool GreenCentre(CBitBuffer& bits, double& x, double& y)
{
    return CentreOf(bits, [](int b, int g, int r) { return g > 150 && b < 80 && r < 80; }, x, y);
}

// The Tween example's classic tween made to carry a group instead of the
// ball: a green square grouped on both keyframes, the last one's group
// moved 300 pixels right. Entered at the keyframe and at in-betweens as a
// double click enters it (selected), the group is drawn on the stage as
// the renderer draws it, at its keyframe's place, where the view edits it;
// left and deselected, the tween shows it where it was before, with no
// frame left round it.
TEST(InPlaceOnStage, AGroupEnteredBetweenItsTweensKeyframesIsDrawnWhereItIsEdited)
{
    ViewsOnStage on;
    ExampleInView inView("Tween");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    auto* layer = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild());
    ASSERT_TRUE(layer);
    CPicShape* groups[2] = {};
    for (const int at : {0, 1}) {
        const int frame = at == 0 ? 0 : 20;
        view.SetActiveFrame(frame);
        CPicFrame* key = layer->FindFrame(frame);
        ASSERT_TRUE(key && key->FrameNum() == frame);
        // The ball goes: only the group is tweened.
        for (CPicObj* o = key->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicSymbol())
                o->Select(true, false);
        view.DeleteSelection(false);
        ASSERT_FALSE(key->GetFirstChild());
        picshapetest::AddFilledRect(key, SRECT{2000, 4000, 1000, 3000}, 0xff00c000u);
        ASSERT_NO_FATAL_FAILURE(GroupArea(view, key, SRECT{-(1 << 24), 1 << 24, -(1 << 24), 1 << 24}, groups[at]));
        view.DeselectAll();
    }
    MATRIX moved = picshapetest::Translation(300 * 20, 0);
    groups[1]->Transform(&moved);
    CPicFrame* span = layer->FindFrame(0);
    // The tween's records worked out again, as the document's next update
    // does.
    span->CalcBetween();
    ASSERT_EQ(span->GetKeyObject(), groups[0]);
    ASSERT_EQ(layer->FindFrame(20)->GetKeyObject(), groups[1]);
    CDocumentPage* page = view.GetPage();
    for (const int frame : {12, 0, 5, 19}) {
        SCOPED_TRACE(frame);
        view.SetActiveFrame(frame);
        view.DeselectAll();
        CBitBuffer shown;
        ASSERT_TRUE(view.DrawsOnStage());
        const double before = DrawBothWays(view, shown);
        Dump("group-tween-" + std::to_string(frame), shown, view.Bits());
        ASSERT_LE(before, 0.001);
        double x = 0, y = 0;
        ASSERT_TRUE(GreenCentre(shown, x, y));
        EXPECT_NEAR(x, 149.5 + 300.0 * frame / 20, 1.0) << "the tween carries the group";
        groups[0]->Select(true, false);
        view.EditGroup(groups[0], true);
        ASSERT_TRUE(view.InGroup());
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        Dump("group-between-" + std::to_string(frame), staged, view.Bits());
        std::printf("Tween, group entered at frame %d: %.4f %% outliers\n", frame, outliers * 100);
        EXPECT_LE(outliers, 0.001);
        EXPECT_EQ(StageLevels(view), std::vector<CPicObj*>{groups[0]});
        // The group is edited in the page's space (a group level adds no
        // placement to the view's mapping), so it is shown at its
        // keyframe's place while entered.
        double sx = 0, sy = 0, rx = 0, ry = 0;
        ASSERT_TRUE(GreenCentre(staged, sx, sy));
        ASSERT_TRUE(GreenCentre(view.Bits(), rx, ry));
        EXPECT_NEAR(sx, 149.5, 1.0) << "the stage shows the group where it is edited";
        EXPECT_NEAR(sy, y, 1.0);
        EXPECT_NEAR(rx, 149.5, 1.0) << "so does the renderer";
        EXPECT_NEAR(ry, y, 1.0);
        MATRIX toRoot;
        view.SymbolToRoot(&toRoot);
        EXPECT_EQ(toRoot.tx, 0);
        view.ExitGroup(true, true);
        ASSERT_FALSE(view.InGroup());
        ASSERT_EQ(view.GetPage(), page);
        view.DeselectAll();
        EXPECT_FALSE(groups[0]->IsSelected());
        CBitBuffer left;
        EXPECT_LE(DrawBothWays(view, left), 0.001);
        Dump("group-left-" + std::to_string(frame), left, view.Bits());
        EXPECT_EQ(Outliers(left, shown, 0), 0) << "left, the page as before";
    }
}

// The Tween example's first keyframe holding a small green square beside
// its ball, left as drawn or grouped: the ball stays the tween's key
// object. At the keyframe both are drawn; at an in-between the tween draws
// its key object alone, on the stage as the renderer does, also after the
// square's group is moved (its own update) and when the view comes back to
// the keyframe and goes on again.
TEST(TweenOnStage, AClassicTweensKeyframeHoldingMoreThanItsKeyObjectShowsTheKeyObjectAloneBetween)
{
    ViewsOnStage on;
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "drawn");
        ExampleInView inView("Tween");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        auto* layer = static_cast<CPicLayer*>(view.PageObj()->GetFirstChild());
        ASSERT_TRUE(layer);
        CPicFrame* span = layer->FindFrame(0);
        ASSERT_TRUE(span && span->GetSpanType() == CPicFrame::kClassicTween);
        picshapetest::AddFilledRect(span, SRECT{2000, 2400, 6000, 6400}, 0xff00c000u);
        span->boundsValid = false;
        CPicShape* group = nullptr;
        if (grouped) {
            ASSERT_NO_FATAL_FAILURE(GroupArea(view, span, SRECT{-(1 << 24), 1 << 24, -(1 << 24), 1 << 24}, group));
            view.DeselectAll();
        }
        span->CalcBetween();
        ASSERT_TRUE(span->GetKeyObject() && span->GetKeyObject()->IsPicSymbol()) << "the ball stays the key";
        for (const int frame : {0, 5, 12, 0, 19}) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            Dump(std::string("tween-beside-") + (grouped ? "grouped-" : "drawn-") + std::to_string(frame), staged,
                 view.Bits());
            std::printf("Tween, square %s beside the ball, frame %2d: %.4f %% outliers\n",
                        grouped ? "grouped" : "drawn", frame, outliers * 100);
            EXPECT_LE(outliers, 0.001);
            double x = 0, y = 0;
            EXPECT_EQ(GreenCentre(staged, x, y), frame == 0) << "the square is drawn at the keyframe alone";
            EXPECT_EQ(GreenCentre(view.Bits(), x, y), frame == 0);
        }
        if (group) {
            // The group's own update at an in-between leaves it out still.
            view.SetActiveFrame(0);
            group->Select(true, false);
            MATRIX moved = picshapetest::Translation(40 * 20, 0);
            view.SetActiveFrame(5);
            group->Transform(&moved);
            group->Invalidate(CPicObj::kInvalidateSelf);
            CBitBuffer staged;
            EXPECT_LE(DrawBothWays(view, staged), 0.001);
            double x = 0, y = 0;
            EXPECT_FALSE(GreenCentre(staged, x, y));
            group->Select(false, false);
        }
    }
}

// Motion's ball span (a motion tween) in the view, found by its key object.
CPicFrame* BallSpan(OnStageView& view)
{
    for (CPicObj* layer = view.PageObj()->GetFirstChild(); layer; layer = layer->GetNext())
        if (CPicFrame* key = static_cast<CPicLayer*>(layer)->FindFrame(0); key && key->IsMotionObject())
            if (CPicObj* o = key->GetKeyObject(); o && o->IsPicSymbol() &&
                                                  static_cast<CPicSymbol*>(o)->GetLibraryPage()->GetName() ==
                                                      CString(u"Ball"))
                return key;
    return nullptr;
}

// The green square drawn on the ball span's keyframe: beside the ball, or
// partly under it (no larger than the ball, which stays the key object).
void AddSquare(CPicFrame* span, bool under)
{
    picshapetest::AddFilledRect(span, under ? SRECT{1200, 1800, 5800, 6200} : SRECT{2000, 2400, 6000, 6400},
                                0xff00c000u);
    span->boundsValid = false;
}

// The view at `frame`, the ball selected when `selected`, drawn both ways:
// as the renderer draws it, and with the square at the keyframe alone.
void ExpectBallSpanAsTheRendererDrawsIt(OnStageView& view, CPicObj* ball, bool selected, int frame,
                                        const std::string& dump)
{
    view.SetActiveFrame(frame);
    view.DeselectAll();
    if (selected)
        ball->Select(true, true);
    CBitBuffer staged;
    const double outliers = DrawBothWays(view, staged);
    EXPECT_TRUE(view.DrawsOnStage()) << "the view has its live stage";
    Dump(dump, staged, view.Bits());
    std::printf("Motion, %s: %.4f %% outliers\n", dump.c_str(), outliers * 100);
    EXPECT_LE(outliers, 0.001);
    double x = 0, y = 0;
    EXPECT_EQ(GreenCentre(staged, x, y), frame == 0) << "the square is drawn at the keyframe alone";
    EXPECT_EQ(GreenCentre(view.Bits(), x, y), frame == 0);
}

// Motion's ball span (a motion tween) given a green square on its keyframe,
// beside its ball or partly under it, left as drawn or grouped: the ball
// stays the span's key object. At the keyframe both are drawn, the drawn
// square under the ball; at an in-between the span draws its key object
// alone where its motion puts it, on the stage as the renderer does: with
// the ball's layer not current, and current with the ball selected (the
// path and its frame markers shown over the ball and the square at the
// keyframe), also when the view comes back to the keyframe. Every case
// opens the example again, so what one stage left cannot reach the next.
TEST(TweenOnStage, AMotionTweenSpansKeyframeHoldingMoreThanItsTargetShowsTheTargetAloneBetween)
{
    ViewsOnStage on;
    for (const bool under : {false, true})
        for (const bool grouped : {false, true})
            for (const bool current : {false, true}) {
                const std::string name = std::string(under ? "under" : "beside") + (grouped ? "-grouped" : "-drawn") +
                                         (current ? "-current" : "");
                SCOPED_TRACE(name);
                ExampleInView inView("Motion");
                ASSERT_TRUE(inView.example.opened);
                OnStageView& view = inView.view;
                view.DeselectAll();
                CPicFrame* span = BallSpan(view);
                ASSERT_TRUE(span && span->GetSpanType() == CPicFrame::kMotionSpan);
                if (current)
                    span->Layer()->SetCurrent();
                CPicObj* ball = span->GetKeyObject();
                AddSquare(span, under);
                if (grouped) {
                    CPicShape* group = nullptr;
                    ASSERT_NO_FATAL_FAILURE(
                        GroupArea(view, span, SRECT{-(1 << 24), 1 << 24, -(1 << 24), 1 << 24}, group));
                    view.DeselectAll();
                }
                span->CalcBetween();
                ASSERT_EQ(span->GetKeyObject(), ball) << "the ball stays the key";
                int shown = 0;
                for (const int frame : {0, 4, 7, 0, 9}) {
                    SCOPED_TRACE(frame);
                    ASSERT_NO_FATAL_FAILURE(ExpectBallSpanAsTheRendererDrawsIt(
                        view, ball, current, frame,
                        "square-" + name + "-" + std::to_string(frame) + "-" + std::to_string(++shown)));
                }
                view.DeselectAll();
            }
}

// An editing view of an open document, made the active one.
struct ViewOf {
    explicit ViewOf(CSketchDoc& doc) : active(&view)
    {
        view.SetPage(doc.GetFirstPage());
        view.Zoom(SFIXED{3277}, nullptr);
    }
    OnStageView view;
    ActiveView active;
};

// Motion's ball span with a green square partly under its ball, its layer
// current and the ball selected, so the keyframe shows its path (and, as a
// check, not current, so it shows none): drawn in a view, then in a view
// opened after it closed (a new live stage, whose objects may take the old
// one's numbers), then beside a second view that closes while it stays;
// the keyframe and the in-betweens are drawn as the renderer draws them
// each time, the path over the ball and the square.
TEST(TweenOnStage, AMotionKeyframesPathIsShownOverTheKeyframeInAViewOpenedAgain)
{
    ViewsOnStage on;
    for (const bool path : {true, false}) {
        const std::string name = path ? "path" : "no-path";
        SCOPED_TRACE(name);
        livestagetest::OpenExample example("Motion");
        ASSERT_TRUE(example.opened);
        auto first = std::make_unique<ViewOf>(example.doc);
        CPicFrame* span = BallSpan(first->view);
        ASSERT_TRUE(span && span->GetSpanType() == CPicFrame::kMotionSpan);
        if (path)
            span->Layer()->SetCurrent();
        CPicObj* ball = span->GetKeyObject();
        AddSquare(span, true);
        span->CalcBetween();
        auto expect = [&](OnStageView& view, int frame, const std::string& when) {
            SCOPED_TRACE(frame);
            ExpectBallSpanAsTheRendererDrawsIt(view, ball, path, frame,
                                               "reopen-" + name + "-" + when + "-" + std::to_string(frame));
        };
        {
            SCOPED_TRACE("first view");
            for (const int frame : {0, 4, 0})
                ASSERT_NO_FATAL_FAILURE(expect(first->view, frame, "first"));
        }
        first.reset();
        ViewOf again(example.doc);
        {
            SCOPED_TRACE("opened again");
            for (const int frame : {0, 7, 0})
                ASSERT_NO_FATAL_FAILURE(expect(again.view, frame, "again"));
        }
        {
            SCOPED_TRACE("beside a second view that closes");
            {
                ViewOf second(example.doc);
                ASSERT_NO_FATAL_FAILURE(expect(second.view, 0, "second"));
                ASSERT_NO_FATAL_FAILURE(expect(again.view, 0, "both"));
            }
            SetActiveSketchView(&again.view);
            for (const int frame : {0, 4, 0})
                ASSERT_NO_FATAL_FAILURE(expect(again.view, frame, "left"));
        }
        again.view.DeselectAll();
    }
}

// The views' level sprites of a page: where its display objects lie.
std::vector<std::int64_t> LevelSprites(OnStageView& view)
{
    std::vector<std::int64_t> sprites;
    auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
    if (const ViewStage* stage = player ? player->ViewStageOf(&view) : nullptr)
        for (const ViewStage::Level& level : stage->Levels())
            sprites.push_back(level.sprite);
    return sprites;
}

// How many display objects the page's keyframes hold for a view that is
// not among `open`.
int DisplaysOfClosedViews(CPicPage* page, const std::vector<CStagePlayerView*>& open)
{
    int stale = 0;
    for (CPicObj* layer = page->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext())
            if (CPicFrame* frame = key->GetCPicFramePtr())
                for (StageDisplayObject* d : frame->StageDisplayList())
                    stale += std::find(open.begin(), open.end(), d->View()) == open.end();
    return stale;
}

// Motion opened in a view, the ball's motion span's layer made current; the
// ball is null when the example or its span is missing.
struct MotionBallCurrent {
    MotionBallCurrent() : example("Motion"), first(example.doc)
    {
        CPicFrame* span = example.opened ? BallSpan(first.view) : nullptr;
        if (!span || span->GetSpanType() != CPicFrame::kMotionSpan)
            return;
        span->Layer()->SetCurrent();
        ball = span->GetKeyObject();
    }
    livestagetest::OpenExample example;
    ViewOf first;
    CPicObj* ball = nullptr;
};

// Motion in two views, the ball selected with its path shown: the second
// view closes while the first stays, and the page's objects let go of
// every display object they held for it (none left under its level, none
// of the keyframes' for a view no longer open). The first goes on drawing
// as the renderer draws it, at the keyframe and an in-between, with the
// ball moved and its tween's frames worked out again; a view opened after
// it draws so too.
TEST(TweenOnStage, AViewClosingBesideAnotherLeavesNoDisplayObjectsOnThePage)
{
    ViewsOnStage on;
    MotionBallCurrent motion;
    ASSERT_TRUE(motion.ball);
    livestagetest::OpenExample& example = motion.example;
    ViewOf& first = motion.first;
    CPicObj* ball = motion.ball;
    CPicPage* page = first.view.PageObj();
    auto expect = [&](OnStageView& view, int frame, const std::string& when) {
        SCOPED_TRACE(when + ", frame " + std::to_string(frame));
        SetActiveSketchView(&view);
        view.SetActiveFrame(frame);
        view.DeselectAll();
        ball->Select(true, true);
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        EXPECT_TRUE(view.DrawsOnStage());
        Dump("closing-" + when + "-" + std::to_string(frame), staged, view.Bits());
        std::printf("Motion, %s, frame %d: %.4f %% outliers\n", when.c_str(), frame, outliers * 100);
        EXPECT_LE(outliers, 0.001);
    };
    expect(first.view, 0, "first");
    std::vector<std::int64_t> closedLevels;
    {
        ViewOf second(example.doc);
        expect(second.view, 4, "second");
        closedLevels = LevelSprites(second.view);
        ASSERT_FALSE(closedLevels.empty());
        ASSERT_TRUE(page->DisplayObjectUnder(closedLevels.front())) << "the page lay in the second view";
        EXPECT_EQ(DisplaysOfClosedViews(page, {&first.view, &second.view}), 0);
    }
    SetActiveSketchView(&first.view);
    for (const std::int64_t sprite : closedLevels) {
        EXPECT_FALSE(page->DisplayObjectUnder(sprite)) << "nothing left under the closed view's level";
    }
    EXPECT_EQ(DisplaysOfClosedViews(page, {&first.view}), 0) << "no keyframe holds one for the closed view";
    for (const int frame : {0, 4})
        expect(first.view, frame, "left");
    // The ball moved at its keyframe: its tween is worked out again.
    first.view.SetActiveFrame(0);
    MATRIX moved = picshapetest::Translation(30 * 20, 40 * 20);
    ball->Transform(&moved);
    ball->Invalidate(CPicObj::kInvalidateSelf);
    for (const int frame : {0, 4, 7})
        expect(first.view, frame, "moved");
    ViewOf again(example.doc);
    for (const int frame : {0, 7})
        expect(again.view, frame, "opened again");
    EXPECT_EQ(DisplaysOfClosedViews(page, {&first.view, &again.view}), 0);
    first.view.DeselectAll();
}

// Two views of Motion, the ball's layer current and the ball selected: the
// view activated (as its document tab becoming current does) becomes the
// player's active view, whichever loaded last, and draws its stage as the
// renderer draws it, the ball's path included, at the keyframe and at an
// in-between; activated in turn, each does.
TEST(TweenOnStage, TheViewActivatedBecomesTheStagesActiveViewAndDrawsItsPathsAsTheRendererDoes)
{
    ViewsOnStage on;
    MotionBallCurrent motion;
    ASSERT_TRUE(motion.ball);
    livestagetest::OpenExample& example = motion.example;
    ViewOf& first = motion.first;
    CPicObj* ball = motion.ball;
    ViewOf second(example.doc);
    for (OnStageView* view : {&first.view, &second.view}) {
        // Each view draws once, so that it has its player (the second loads
        // last).
        SetActiveSketchView(view);
        CBitBuffer staged;
        DrawBothWays(*view, staged);
    }
    for (OnStageView* view : {&first.view, &second.view, &first.view}) {
        const std::string which = view == &first.view ? "first" : "second";
        SetActiveSketchView(view);
        auto* player = dynamic_cast<CStagePlayer*>(view->GetStagePlayer(false));
        ASSERT_TRUE(player);
        ViewStage* stage = player->ViewStageOf(view);
        ASSERT_TRUE(stage);
        int marked = 0;
        stage->setActiveObjects = [&marked](CPicObj* timeline, DrawContext& context) {
            ++marked;
            timeline->stageSetActiveObjects(&context);
        };
        const bool wasActive = player->ActiveViewOf() == view;
        view->ActivateView(true);
        stage->setActiveObjects = nullptr;
        EXPECT_EQ(player->ActiveViewOf(), view) << which;
        EXPECT_EQ(marked, wasActive ? 0 : 1) << "the timeline marks its active objects when the view becomes active";
        EXPECT_EQ(player->GetProperty(player->Root(), "activePage"),
                  player->IntToAtom(view->PageObj()->GetStagePlayerId()))
            << "the stage is told the page shown";
        for (const int frame : {0, 4}) {
            SCOPED_TRACE(which + ", frame " + std::to_string(frame));
            view->SetActiveFrame(frame);
            view->DeselectAll();
            ball->Select(true, true);
            CBitBuffer staged;
            const double outliers = DrawBothWays(*view, staged);
            EXPECT_TRUE(view->DrawsOnStage());
            std::printf("Motion, %s view activated, frame %d: %.4f %% outliers\n", which.c_str(), frame,
                        outliers * 100);
            EXPECT_LE(outliers, 0.001);
        }
    }
    first.view.DeselectAll();
}

// Motion's instances that move (the ball, the box turning in 3D): their
// layers made current one after the other, by selecting the instance in the
// view, or as a click on the layer's row in the timeline does (nothing
// selected then), with the preference that shows every path off: the stage
// shows the path of the current layer's span alone, the earlier current
// layer's path gone, at the keyframe and at an in-between, as the renderer
// draws it; back to the first, its path shows again.
TEST(TweenOnStage, AMotionPathShowsOnTheCurrentLayerAloneAsTheCurrentLayerChanges)
{
    ViewsOnStage on;
    AlwaysShowMotionPaths paths(false);
    for (const bool selecting : {true, false}) {
        const std::string how = selecting ? "selected" : "row";
        SCOPED_TRACE(selecting ? "an instance selected in the view" : "a layer's row clicked");
        ExampleInView inView("Motion");
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        std::vector<CPicFrame*> spans;
        for (const char16_t* name : {u"Ball", u"Box"})
            for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
                if (auto* layer = static_cast<CPicLayer*>(row); layer->GetName() == CString(name))
                    if (CPicFrame* key = layer->FindFrame(0);
                        key && key->GetSpanType() == CPicFrame::kMotionSpan && key->GetKeyObject())
                        spans.push_back(key);
        ASSERT_EQ(spans.size(), 2u) << "the ball's and the box's spans";
        std::vector<CPicFrame*> order = spans;
        order.push_back(spans.front());
        int step = 0;
        for (CPicFrame* span : order) {
            ++step;
            for (const int frame : {0, 4}) {
                SCOPED_TRACE("step " + std::to_string(step) + ", frame " + std::to_string(frame));
                view.SetActiveFrame(frame);
                view.DeselectAll();
                if (selecting)
                    span->GetKeyObject()->Select(true, false);
                else
                    span->Layer()->SetCurrent();
                ASSERT_TRUE(span->Layer()->IsCurrent());
                CBitBuffer staged;
                const double outliers = DrawBothWays(view, staged);
                EXPECT_TRUE(view.DrawsOnStage()) << "the view has its live stage";
                Dump("current-layer-" + how + "-" + std::to_string(step) + "-" + std::to_string(frame), staged,
                     view.Bits());
                std::printf("Motion, %s, step %d (layer %s current), frame %d: %.4f %% outliers\n", how.c_str(),
                            step, span->Layer()->GetName().ToUtf8().c_str(), frame, outliers * 100);
                EXPECT_LE(outliers, 0.001);
                for (CPicFrame* other : spans) {
                    bool shown = false;
                    for (StageDisplayObject* d : other->StageDisplayList())
                        shown = shown || other->MotionPathShapeOn(d) != 0;
                    EXPECT_EQ(shown, other == span) << "the path of the current layer's span alone";
                }
            }
        }
        view.DeselectAll();
    }
}

// Motion in a view with the ball's layer current and the preference that
// shows every path off, then on, then off again, each change told to the
// view as the Properties panel's command tells it: the stage shows the
// paths of every span that moves while it is on, the current layer's alone
// while it is off, at the keyframe and an in-between, as the renderer draws
// them.
TEST(TweenOnStage, MotionPathsShowOnTheStageAsThePreferenceThatShowsThemAllChanges)
{
    ViewsOnStage on;
    AlwaysShowMotionPaths paths(false);
    ExampleInView inView("Motion");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    CPicFrame* ball = BallSpan(view);
    ASSERT_TRUE(ball);
    ball->Layer()->SetCurrent();
    CPicFrame* box = nullptr;
    for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
        if (auto* layer = static_cast<CPicLayer*>(row); layer->GetName() == CString(u"Box"))
            box = layer->FindFrame(0);
    ASSERT_TRUE(box && box->GetSpanType() == CPicFrame::kMotionSpan);
    auto shown = [](CPicFrame* span) {
        bool any = false;
        for (StageDisplayObject* d : span->StageDisplayList())
            any = any || span->MotionPathShapeOn(d) != 0;
        return any;
    };
    for (const int frame : {0, 4}) {
        view.SetActiveFrame(frame);
        int step = 0;
        for (const bool always : {false, true, false}) {
            ++step;
            SCOPED_TRACE("frame " + std::to_string(frame) + ", step " + std::to_string(step));
            kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", always ? 1 : 0);
            ShowMotionPathsAgain(view);
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            EXPECT_TRUE(view.DrawsOnStage());
            Dump("always-" + std::to_string(frame) + "-" + std::to_string(step), staged, view.Bits());
            std::printf("Motion, frame %d, every path %s (step %d): %.4f %% outliers\n", frame, always ? "on" : "off",
                        step, outliers * 100);
            EXPECT_LE(outliers, 0.001);
            EXPECT_TRUE(shown(ball)) << "the current layer's path";
            EXPECT_EQ(shown(box), always) << "the box's path while every path shows";
        }
    }
}

// Motion opens with its three motion-tweened instances selected, as it was
// saved: Edit in Place waits for one of them alone. The ball selected alone
// at its span's keyframe and at an in-between: the command is offered and
// enters the ball where the tween shows it, drawn on the stage as the
// renderer draws it.
TEST(InPlaceOnStage, EditInPlaceEntersAMotionTweenedInstanceSelectedAlone)
{
    ViewsOnStage on;
    ExampleInView inView("Motion");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    EXPECT_EQ(view.CountSelectedObjects(), 3) << "as saved";
    EXPECT_FALSE(view.CanEditInPlace());
    CPicSymbol* ball = nullptr;
    for (CPicObj* layer = view.PageObj()->GetFirstChild(); layer && !ball; layer = layer->GetNext())
        if (CPicFrame* key = static_cast<CPicLayer*>(layer)->FindFrame(0); key && key->IsMotionObject())
            for (CPicObj* o = key->GetFirstChild(); o && !ball; o = o->GetNext())
                if (o->IsPicSymbol() && static_cast<CPicSymbol*>(o)->GetLibraryPage()->GetName() == CString(u"Ball"))
                    ball = static_cast<CPicSymbol*>(o);
    ASSERT_TRUE(ball);
    const auto orange = [](int b, int g, int r) { return r > 200 && g > 100 && g < 180 && b < 60; };
    for (const int frame : {0, 5}) {
        SCOPED_TRACE(frame);
        view.SetActiveFrame(frame);
        view.DeselectAll();
        CBitBuffer shown;
        ASSERT_LE(DrawBothWays(view, shown), 0.001);
        double x = 0, y = 0;
        ASSERT_TRUE(CentreOf(shown, orange, x, y));
        ball->Select(true, true);
        ASSERT_TRUE(view.CanEditInPlace());
        view.OnCmdButtonEditInPlace();
        ASSERT_TRUE(view.InSymbolInPlace());
        EXPECT_EQ(StageLevels(view), std::vector<CPicObj*>{ball});
        view.DeselectAll();
        ASSERT_TRUE(view.DrawsOnStage());
        CBitBuffer staged;
        const double outliers = DrawBothWays(view, staged);
        std::printf("Motion, ball entered by Edit in Place at frame %d: %.4f %% outliers\n", frame, outliers * 100);
        EXPECT_LE(outliers, 0.001);
        double sx = 0, sy = 0;
        ASSERT_TRUE(CentreOf(staged, orange, sx, sy));
        EXPECT_NEAR(sx, x, 1.0) << "entered where the tween shows it";
        EXPECT_NEAR(sy, y, 1.0);
        ASSERT_TRUE(view.ExitSymbolInPlace());
    }
}

// Without the switch the view draws through the renderer in and out of a
// symbol and a group, as before; the page left is the page opened.
TEST(InPlaceOnStage, WithoutTheSwitchLevelsEditedInPlaceAreDrawnByTheRenderer)
{
    ViewsOnStage on;
    CStagePlayer::SetViewsOnStage(false);
    ExampleInView inView("Media");
    ASSERT_TRUE(inView.example.opened);
    OnStageView& view = inView.view;
    view.DeselectAll();
    auto draw = [&](CBitBuffer& into) {
        view.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(view.UpdateBuffer());
        Copy(view.Bits(), into);
    };
    CBitBuffer opened, inside, left;
    draw(opened);
    CPicSymbol* instance = FirstInstance(view.PageObj());
    ASSERT_TRUE(instance);
    view.EditSymbolInPlace(instance);
    ASSERT_TRUE(view.InSymbolInPlace());
    draw(inside);
    EXPECT_GT(Outliers(inside, opened, 0), 0.001) << "the page around dimmed";
    ASSERT_TRUE(view.ExitSymbolInPlace());
    view.DeselectAll();
    draw(left);
    EXPECT_EQ(Outliers(left, opened, 0), 0);
    EXPECT_TRUE(StageLevels(view).empty());
}

// A text being edited (each classic text of the examples with texts):
// its box, handles and characters over the stage as the renderer draws
// them; the edit ended, the page as before.
TEST(InPlaceOnStage, ATextBeingEditedDrawsOnTheStageAsTheRendererDrawsIt)
{
    ViewsOnStage on;
    for (const char* name : {"Text", "TextFields", "TextTool", "Components", "Hello"}) {
        SCOPED_TRACE(name);
        ExampleInView inView(name);
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        view.DeselectAll();
        std::vector<CPicObj*> texts;
        {
            CViewParentIter iter(&view, 0);
            for (CPicShape* frame = iter.NextFrame(); frame; frame = iter.NextFrame())
                for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
                    if (o->IsPicText() && !o->IsPicVeldsparText())
                        texts.push_back(o);
        }
        CBitBuffer opened;
        ASSERT_LE(DrawBothWays(view, opened), 0.01);
        int n = 0;
        for (CPicObj* text : texts) {
            view.ActivateText(text);
            if (view.ActiveText() != text)
                continue;
            ASSERT_TRUE(view.DrawsOnStage());
            CBitBuffer staged;
            const double outliers = DrawBothWays(view, staged);
            Dump(std::string("text-") + name + "-" + std::to_string(n), staged, view.Bits());
            std::printf("%s: text %d edited: %.4f %% outliers\n", name, n++, outliers * 100);
            EXPECT_LE(outliers, 0.01);
            view.ActivateText(nullptr);
            view.DeselectAll();
            CBitBuffer left;
            EXPECT_LE(DrawBothWays(view, left), 0.01);
            EXPECT_EQ(Outliers(left, opened, 0), 0) << "nothing of the edit left";
        }
    }
}

} // namespace inplaceonstage
