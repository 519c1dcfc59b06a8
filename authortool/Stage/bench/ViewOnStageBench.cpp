// Speed of an editing view (1280 by 800 pixels) over a page of N layers
// (1,000 to 5,000), each one keyframe of three shapes (a filled rectangle,
// a filled oval, a stroked rectangle) over a 25600 by 16000 twip stage, the
// page drawn through the live stage or through the renderer.
// BM_ViewRedraw: the whole view, or a 64 by 64 pixel part of it,
// invalidated and drawn again (arguments: layers, part side or 0, 1 for the
// live stage).
// BM_ViewRedrawWalkingShapes: the whole view on the live stage with every
// node and shape walked edge by edge at each painting (the simple way)
// rather than given again from what it gave the render at the painting
// before (a layer's subtree whole, or a shape).
// BM_ViewRedrawByWholeReach: the 64 by 64 part on the live stage with the
// stage's index placing each layer by the one rectangle round its shapes
// (its simple way) rather than by each shape's.
// BM_ViewMoveOne: one of the shapes moved by 20 twips and the view brought
// up to date (the live stage applies the queued change and composes the
// dirty part; the renderer draws the invalidated area).
// BM_ViewMoveOneByReference: the same on the live stage with the view's
// selection walked again after the move and the stage's index asking every
// child whether it changed (their simple ways).
// BM_ViewMoveTweened: the Motion example with N shapes on layers of their
// own added below its tweens; its ball (an instance on a motion tween,
// selected, its path and frame markers shown) moved by 20 twips to and fro
// and the view brought up to date (arguments: shapes, 1 as the view runs or
// 0 with the selection walked again after any change and the index asking
// every child).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace viewonstagebench {

class View : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 1280, 0, 800}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 1280, 800}; }
    bool IsActiveView() override { return true; }
};

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

struct Page {
    CSketchDoc doc;
    CDocumentPage scene{&doc};
    CPicPage* content = new CPicPage;
    CPicShape* first = nullptr;

    explicit Page(int layers)
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        CStagePlayer::SetViewsOnStage(true);
        doc.SetFirstPage(&scene);
        doc.SetCurrentPage(&scene);
        scene.SetContent(content);
        doc.SetPaperBounds(SRECT{0, 25600, 0, 16000});
        first = AddLayersOfShapes(content, layers);
        content->Resolve();
        content->CalcUpdate(nullptr);
        GiveLiveStage(doc);
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page()
    {
        doc.FreeTransactions(0);
        scene.FreeContents();
    }

    // Adds `layers` layers of three shapes each at the end of `content`;
    // answers the first shape added.
    static CPicShape* AddLayersOfShapes(CPicPage* content, int layers)
    {
        CPicShape* first = nullptr;
        uint32_t seed = 777;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int32_t>((seed >> 8) % range);
        };
        for (int l = 0; l < layers; ++l) {
            auto* layer = new CPicLayer;
            content->AddChild(layer, CPicObj::kLast);
            CPicFrame* frame = layer->Create();
            frame->SetDuration(1);
            for (int k = 0; k < 3; ++k) {
                auto* object = new CPicShape(false);
                const SCOORD x = next(24800), y = next(15200);
                const SRECT r{x, x + 100 + next(700), y, y + 100 + next(700)};
                const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(next(0xFFFFFF));
                PATH path;
                if (k == 1)
                    PathMakeCircle(&path, &r);
                else
                    PathMakeRect(&path, &r);
                if (k == 2) {
                    SHAPE_LINE line;
                    ShapeEmptyLine(&line);
                    line.thickness = 40;
                    line.fill = Solid(colour);
                    ShapeAddPath(&object->shape, &path, ShapeFindLine(&object->shape, &line), 0, 0);
                } else {
                    SHAPE_FILL fill = Solid(colour);
                    const uint16_t index = ShapeFindFill(&object->shape, &fill);
                    ShapeAddPath(&object->shape, &path, 0, 0, 0);
                    SPOINT inside{((r.xmin + r.xmax) / 2) << shapeUnitShift, ((r.ymin + r.ymax) / 2) << shapeUnitShift};
                    if (SHAPE_CONTOUR* contour = ShapeFindContour(&object->shape, &inside))
                        ShapeContourSetFill(&object->shape, contour, index);
                }
                frame->AddChild(object, CPicObj::kFirst);
                if (!first)
                    first = object;
            }
        }
        return first;
    }
};

constexpr SFIXED kScale100 = 3277;

// The stage core playing the view's live stage (null without one).
stagecore::Player* StageCoreOf(CSketchView& view)
{
    auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
    if (!player || CStagePlayer::LibraryID() != CString(kStageCoreLibraryID))
        return nullptr;
    return stagecore::Player::Of(player->GetPlayer());
}

// Arguments: layers, part side (0: the whole view), live stage (1) or
// renderer (0).
void BM_ViewRedraw(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0)));
    const int side = static_cast<int>(state.range(1));
    View view;
    view.SetUseZuzorArod(state.range(2) != 0);
    view.SetPage(&page.scene);
    view.Zoom(kScale100, nullptr);
    view.UpdateBuffer();
    const SRECT part{608, 608 + side, 368, 368 + side};
    for (auto _ : state) {
        view.InvalidateBufferRect(side ? &part : nullptr);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    if (stagecore::Player* core = StageCoreOf(view))
        state.counters["givenAgain"] =
            static_cast<double>(core->ShapeTapesPlayed() + core->NodeTapesPlayed()) / double(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewRedraw)
    ->ArgsProduct({{1000, 2000, 5000}, {0, 64}, {1, 0}})
    ->ArgNames({"layers", "part", "stage"})
    ->Unit(benchmark::kMillisecond);

// The whole view on the live stage with each node and shape walked edge by
// edge at every painting (the simple way) rather than given again from what
// it gave the render last time. Argument: layers.
void BM_ViewRedrawWalkingShapes(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0)));
    View view;
    view.SetUseZuzorArod(true);
    view.SetPage(&page.scene);
    view.Zoom(kScale100, nullptr);
    view.UpdateBuffer();
    stagecore::Player* core = StageCoreOf(view);
    if (!core) {
        state.SkipWithError("no stage core plays the view");
        return;
    }
    core->SetReplaysShapeEdges(false);
    core->SetReplaysSubtrees(false);
    for (auto _ : state) {
        view.InvalidateBufferRect(nullptr);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    core->SetReplaysShapeEdges(true);
    core->SetReplaysSubtrees(true);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewRedrawWalkingShapes)->Arg(1000)->Arg(2000)->Arg(5000)->ArgName("layers")->Unit(benchmark::kMillisecond);

// Argument: layers.
void BM_ViewRedrawByWholeReach(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0)));
    View view;
    view.SetUseZuzorArod(true);
    view.SetPage(&page.scene);
    view.Zoom(kScale100, nullptr);
    view.UpdateBuffer();
    stagecore::Player* core = StageCoreOf(view);
    if (!core) {
        state.SkipWithError("no stage core plays the view");
        return;
    }
    core->SetPlacesChildrenByPieces(false);
    const SRECT part{608, 672, 368, 432};
    for (auto _ : state) {
        view.InvalidateBufferRect(&part);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
    core->SetPlacesChildrenByPieces(true);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewRedrawByWholeReach)->Arg(1000)->Arg(2000)->Arg(5000)->ArgName("layers")->Unit(benchmark::kMillisecond);

// The page's first shape moved by 20 twips to and fro, the view brought up
// to date after each move.
void MoveOneAndRefresh(benchmark::State& state, Page& page, View& view)
{
    SCOORD step = 20;
    for (auto _ : state) {
        CPicBounds before;
        page.first->GetBounds(&before, true, true);
        MATRIX m{fixed1, 0, 0, fixed1, step, 0};
        page.first->Transform(&m);
        step = -step;
        CPicBounds after;
        page.first->GetBounds(&after, true, true);
        SRECT changed;
        RectUnion(&before.m_rect, &after.m_rect, &changed);
        view.InvalidateDocRect(&changed, false, false);
        benchmark::DoNotOptimize(view.UpdateBuffer());
    }
}

// Arguments: shapes (three a layer), live stage (1) or renderer (0).
void BM_ViewMoveOne(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0) / 3));
    View view;
    view.SetUseZuzorArod(state.range(1) != 0);
    view.SetPage(&page.scene);
    view.Zoom(kScale100, nullptr);
    view.UpdateBuffer();
    MoveOneAndRefresh(state, page, view);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewMoveOne)
    ->ArgsProduct({{1000, 3000, 15000}, {1, 0}})
    ->ArgNames({"shapes", "stage"})
    ->Unit(benchmark::kMillisecond);

// Arguments: shapes (three a layer).
void BM_ViewMoveOneByReference(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0) / 3));
    View view;
    view.SetUseZuzorArod(true);
    view.SetPage(&page.scene);
    view.Zoom(kScale100, nullptr);
    view.UpdateBuffer();
    stagecore::Player* core = StageCoreOf(view);
    if (!core) {
        state.SkipWithError("no stage core");
        return;
    }
    CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(false);
    core->SetMendsOnlyToldChildren(false);
    MoveOneAndRefresh(state, page, view);
    core->SetMendsOnlyToldChildren(true);
    CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(true);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewMoveOneByReference)->Arg(1000)->Arg(3000)->Arg(15000)->ArgName("shapes")->Unit(benchmark::kMillisecond);

// The first instance on a motion tween of the page's frames at the view's
// frame, or null.
CPicObj* FirstTweened(CSketchView& view)
{
    CViewParentIter iter(&view, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        CPicFrame* span = frame->GetCPicFramePtr();
        if (!span || !span->IsMotionObject())
            continue;
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsPicSymbol())
                return child;
    }
    return nullptr;
}

// Arguments: shapes added (three a layer), 1 as the view runs or 0 by the
// simple ways.
void BM_ViewMoveTweened(benchmark::State& state)
{
    WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
    kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
    CStagePlayer::SetViewsOnStage(true);
    CSketchDoc doc{0};
    const std::filesystem::path file = std::filesystem::path(KESTO_EXAMPLES_DIR) / "Motion" / "Motion.xks";
    if (!doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString()) || !doc.GetFirstPage()) {
        state.SkipWithError("the Motion example did not open");
        return;
    }
    CPicPage* content = doc.GetFirstPage()->GetContent();
    Page::AddLayersOfShapes(content, static_cast<int>(state.range(0) / 3));
    content->Resolve();
    content->CalcUpdate(nullptr);
    GiveLiveStage(doc);
    {
        View view;
        view.SetUseZuzorArod(true);
        view.SetPage(doc.GetFirstPage());
        view.Zoom(kScale100, nullptr);
        view.UpdateBuffer();
        CPicObj* ball = FirstTweened(view);
        stagecore::Player* core = StageCoreOf(view);
        if (!ball || !core) {
            state.SkipWithError("no tweened instance or no stage core");
            return;
        }
        view.DeselectAll();
        ball->Select(true, true);
        view.UpdateBuffer();
        const bool simple = state.range(1) == 0;
        CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(!simple);
        core->SetMendsOnlyToldChildren(!simple);
        SCOORD step = 20;
        for (auto _ : state) {
            CPicBounds before;
            ball->GetBounds(&before, true, true);
            MATRIX m{fixed1, 0, 0, fixed1, step, 0};
            ball->Transform(&m);
            step = -step;
            CPicBounds after;
            ball->GetBounds(&after, true, true);
            SRECT changed;
            RectUnion(&before.m_rect, &after.m_rect, &changed);
            view.InvalidateDocRect(&changed, false, false);
            benchmark::DoNotOptimize(view.UpdateBuffer());
        }
        core->SetMendsOnlyToldChildren(true);
        CSketchView::SetKeepsSelectionWalksThroughPlaceChanges(true);
    }
    doc.FreeTransactions(0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewMoveTweened)
    ->ArgsProduct({{1000, 15000}, {1, 0}})
    ->ArgNames({"shapes", "kept"})
    ->Unit(benchmark::kMillisecond);

} // namespace viewonstagebench
