// Speed of a document of many layers in the whole main window, offscreen,
// through the toolkit's own mouse and key events, as a user meets it: a
// document folder of N layers (one keyframe of three filled boxes of
// distinct colours each, on a 1280 by 800 stage) opened, zoomed, clicked,
// one box dragged and the drag undone. Every step is timed until the event
// loop has run what it queued (idle passes and the command update
// included) and the stage has drawn again.
// BM_WindowOpen: File > Open of the folder (counter "open_s": until the
// document has opened; the time: until its first picture).
// BM_WindowFirstPicture: from the opened document to its first picture
// (the stage's view made again and drawn whole).
// BM_WindowZoomStep: View > Zoom In and Zoom Out, one step each.
// BM_WindowClick: a selection click on a box, on another box.
// BM_WindowDragFrame: one move of a drag of a selected box (argument
// "gathered" 0: the snap and snap-align targets walked at every move, as
// before the drag gathered them once; counter "live_stage" 1 when the live
// stage's player showed the drag, 0 when trial steps moved the box;
// argument "partial" 0: each move redraws the whole view as one rectangle,
// every shape walked, as before the moves redrew only where the selection
// was and is; 1: only there, but the shapes' tapes given again only in the
// whole view, as before a part of the view replayed them too; 2: a tape
// given whole in a part, as before it left out the colours showing nowhere
// there; 3: the raster starting threads for each large paint, as before it
// kept its helper threads; 4: the selection's bounds measured at each move
// by a walk of every frame, as before a move in the untouched document
// measured only the frames holding the selection; 5: each draw through the
// renderer walking every frame for the selected objects, as before it kept
// the marks the last draw left while the selection stood; 6: each draw
// through the stage walking every frame for the selected objects and their
// marks, as before it kept what its last walk found while the selection
// stood; 7: the snap-align targets each asked at every move, as before an
// index of them found those near the moving rectangle; 8: each frame's
// drawing asked whose whole reach was near, as before a grid of its edges
// and vertices found those with one near; 9: the stage core's index of
// many children working out every child's reach after any change, as
// before it kept each child's with its version; 10: each node's matrix
// made at every call, as before the node kept it while its numbers stood;
// 11: the drag's targets gathered again at each move, the clock moved by
// the panels' measuring of the move counted as a change, as before the
// drag let its own moves stand; 12: the gathered drawings' parts and the
// snap-align targets indexed when gathered, as before their indexes waited
// for a second query; 13: the live stage painting the bounds of the view's
// invalid parts whole, as before it painted the parts one by one where
// they left most of their bounds alone; 14: the stage selection walks
// renewed after the panels' measuring of each move moved the clock, as
// before they stood through the drag's own moves; 15: every frame's
// drawing walked at each gathering of the drag's targets, as before a
// gathering took the unchanged drawings from what the last one (an
// earlier drag's too) kept of them; 16: the lift of the box out of its
// frame's drawing repainting the whole drawing, as before it repainted only
// where the box was and display objects told what they already were left
// their pixels alone; 17: the lift walking every frame for selected parts,
// twice, as before it took them from the stage selection walk while that
// stood; 18: a gathering walking the drawings it must walk one by one, as
// before helper threads walked them beside it; 19: a process's first drag
// walking every drawing at its first move, as before a press gathered the
// snap targets at the next idle time; 20: the lift's step refreshing the
// Properties panel twice, the selection broadcast of its end and the
// panel's request for the selection again, and the shape sections reading
// the selection's paint twice in each refresh, as before the end's refresh
// answered the request and a section took what its model read; 21: each
// drag making the grid of the drawings' parts it snaps to anew at its
// second move, as before a drag took the grid an earlier drag (or the
// press's gathering) made while the frames were those it was made for;
// 22: each drag making the index of the snap-align targets anew at its
// second move, as before a drag took the index an earlier drag made while
// their targets differed in one short stretch only; 23: each drag's
// first move walking every frame's drawing for the snap-align targets, as
// before a gathering took the unchanged drawings' targets from what the
// last one (an earlier drag's or the press's) found there; 24: that
// gathering walking the view's frames itself, as before it took the frames
// the drag's snap gathering had just met; 25: the selection's bounds (the
// Properties panel's X, Y, W and H, the drag's start) measured by a walk
// of every frame, as before they were measured in the frames the last
// walk found holding the selection while the document stood as that walk
// read it; 26: as the application draws).
// BM_WindowTrialDragFrame: one move of such a drag without the live stage
// (trial steps move the box; argument "partial" 0: each move redraws the
// whole view).
// BM_WindowDragEnd: the release ending a drag (the move recorded).
// BM_WindowUndo: Edit > Undo of that move.
// BM_WindowDragFrame's counters "first_ms" and "second_ms" are the wall
// clock of the drag's first and second moves alone; "painted_px" the
// stage pixels the live stage painted per move; "walks" the whole walks
// for the selected objects per move; "lift_walks" the walks of the frames
// the lift made for selected parts; "first_walked" the drawings the
// first move's gathering of snap targets walked; "first_align_walked" the
// drawings the first move's gathering of snap-align targets walked (its
// last); "panel_refreshes" the
// refreshes of the Properties panel's values in the drag; "bounds_walks"
// the walks of every frame for the selection's bounds from the press to
// the drag's last move.
// The time is the wall clock of the step; the counter "cpu_ms" the
// process's processor time in it (all threads), steadier on a shared
// machine.
#include <benchmark/benchmark.h>

#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/LayersDocument.h"

#include "SketchView/SelectionManager.h"
#include "SketchView/SketchView.h"
#include "SketchView/SnapAlignKeptDrawings.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/SelectionGestures.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Renderer/Draw.h"
#include "Renderer/OffscreenView.h"
#include "LiveStage/LiveStage.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "playerengine/Raster.h"
#include "revozodod/Console.h"
#include "shell/tests/ShellTestSupport.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// The document folder of `layers` layers (kestotest::MakeLayersDocument).
fs::path MakeLayersFolder(int layers)
{
    const fs::path folder = kestotest::ScratchFolder("stagewindowbench") / ("layers" + std::to_string(layers));
    return kestotest::MakeLayersDocument(KESTO_EXAMPLES_DIR, folder, layers);
}

// The top layer's first box: its middle in twips, on the stage.
SPOINT TopBoxMiddle(int layers)
{
    const kestotest::LayersBox b = kestotest::LayersBoxAt((layers - 1) * 3);
    return SPOINT{(b.x + b.w / 2) * 20, (b.y + b.h / 2) * 20};
}

// The process's window, made once (one toolkit a process).
AppWindowHarness& Harness()
{
    static AppWindowHarness* h = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* made = new AppWindowHarness("kesto_stagewindow_bench");
        return made;
    }();
    return *h;
}

// The stage core playing the view's live stage (null without one, or when
// another library plays it).
stagecore::Player* StageCoreOf(CSketchView* view)
{
    auto* player = view ? dynamic_cast<CStagePlayer*>(view->GetStagePlayer(false)) : nullptr;
    if (!player || CStagePlayer::LibraryID() != CString(kStageCoreLibraryID))
        return nullptr;
    return stagecore::Player::Of(player->GetPlayer());
}

// The stage drawn again now, as a paint event of its viewport does.
void Repaint(AppWindowHarness& h)
{
    if (SketchViewPanel* stage = h.ActiveStage())
        stage->GetScrollView()->viewport()->repaint();
}

struct OpenedDocument {
    int layers = 0;
    kestopro::BaseDocument* document = nullptr;
    SPOINT box{};
};

OpenedDocument& Opened()
{
    static OpenedDocument opened;
    return opened;
}

// The document of `layers` layers open in the window (once), with the
// selection tool chosen.
OpenedDocument& Open(int layers)
{
    OpenedDocument& o = Opened();
    if (o.layers == layers && o.document)
        return o;
    AppWindowHarness& h = Harness();
    h.app.CloseAllOpenDocuments(false);
    h.Settle();
    o.document = h.Open(MakeLayersFolder(layers));
    o.layers = layers;
    o.box = TopBoxMiddle(layers);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());
    Repaint(h);
    return o;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The process's processor time (every thread), in seconds: on a machine
// shared with other work the wall clock of a step waits for a core.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The wall time of a step as the iteration's time, and its processor time
// summed into the counter "cpu_ms" (an average per iteration).
class StepTimer
{
public:
    explicit StepTimer(benchmark::State& state) : m_state(state) {}
    ~StepTimer()
    {
        m_state.counters["cpu_ms"] =
            benchmark::Counter(m_cpu * 1000.0 / static_cast<double>(std::max<int64_t>(1, m_state.iterations())));
    }
    void Start()
    {
        m_wall = Clock::now();
        m_cpuStart = ProcessSeconds();
    }
    void Stop()
    {
        m_cpu += ProcessSeconds() - m_cpuStart;
        m_state.SetIterationTime(Seconds(m_wall, Clock::now()));
    }

private:
    benchmark::State& m_state;
    Clock::time_point m_wall;
    double m_cpuStart = 0;
    double m_cpu = 0;
};

void BM_WindowOpen(benchmark::State& state)
{
    const int layers = static_cast<int>(state.range(0));
    AppWindowHarness& h = Harness();
    const fs::path path = MakeLayersFolder(layers);
    double opened = 0;
    for (auto _ : state) {
        h.app.CloseAllOpenDocuments(false);
        h.Settle();
        Opened().document = nullptr;
        const auto t0 = Clock::now();
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        kestopro::BaseDocument* document = h.app.OpenDocument(&file);
        const auto t1 = Clock::now();
        h.Settle();
        Repaint(h);
        const auto t2 = Clock::now();
        state.SetIterationTime(Seconds(t0, t2));
        opened += Seconds(t0, t1);
        benchmark::DoNotOptimize(document);
    }
    state.counters["open_s"] = opened / static_cast<double>(state.iterations());
}

void BM_WindowFirstPicture(benchmark::State& state)
{
    OpenedDocument& o = Open(static_cast<int>(state.range(0)));
    AppWindowHarness& h = Harness();
    StepTimer timer(state);
    for (auto _ : state) {
        SketchViewPanel* stage = h.ActiveStage();
        CSketchView* view = stage ? stage->GetSketchView() : nullptr;
        if (!view) {
            state.SkipWithError("no stage");
            break;
        }
        CDocumentPage* page = view->GetPage();
        timer.Start();
        view->SetPage(nullptr);
        view->SetPage(page);
        stage->GetScrollView()->viewport()->update();
        h.Settle();
        Repaint(h);
        timer.Stop();
    }
    benchmark::DoNotOptimize(o.document);
}

void BM_WindowZoomStep(benchmark::State& state)
{
    Open(static_cast<int>(state.range(0)));
    AppWindowHarness& h = Harness();
    bool in = true;
    StepTimer timer(state);
    for (auto _ : state) {
        timer.Start();
        h.Key(in ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
        Repaint(h);
        timer.Stop();
        in = !in;
    }
}

void BM_WindowClick(benchmark::State& state)
{
    OpenedDocument& o = Open(static_cast<int>(state.range(0)));
    AppWindowHarness& h = Harness();
    const SPOINT empty{20, 20};
    bool onBox = true;
    StepTimer timer(state);
    for (auto _ : state) {
        timer.Start();
        h.ClickStage(onBox ? o.box : empty);
        Repaint(h);
        timer.Stop();
        onBox = !onBox;
    }
}

// The viewport, the selected top box and a press on it.
QWidget* PressOnBox(AppWindowHarness& h, const OpenedDocument& o, QPoint& at)
{
    h.ClickStage(o.box);
    SketchViewPanel* stage = h.ActiveStage();
    QWidget* viewport = stage->GetScrollView()->viewport();
    at = AppWindowHarness::ViewportPoint(*stage, o.box);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    return viewport;
}

void MoveTo(AppWindowHarness& h, QWidget* viewport, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    h.Settle();
    Repaint(h);
}

// The refreshes of the Properties panel's values so far (0 without it).
std::uint64_t PanelRefreshes()
{
    auto* properties =
        dynamic_cast<tarvel::PIPanel*>(pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    tarvel::PropertyInspector* inspector = properties ? properties->GetInspector() : nullptr;
    return inspector ? inspector->Refreshes() : 0;
}

void BM_WindowDragFrame(benchmark::State& state)
{
    OpenedDocument& o = Open(static_cast<int>(state.range(0)));
    AppWindowHarness& h = Harness();
    SnapSetGatheredTargets(state.range(1) != 0);
    const bool whole = state.range(2) == 0;
    SetDragRedrawsWholeView(whole);
    COffscreenView::SetDrawsInvalidParts(!whole);
    CDraw::SetSkipsShapesOutOfView(!whole);
    DrawEdgeCache::SetReplaysInPart(state.range(2) >= 2);
    DrawEdgeCache::SetTrimsReplaysInPart(state.range(2) >= 3);
    CRaster::SetKeepsHelperThreads(state.range(2) >= 4);
    tarvel::ManagedSelection::SetRemeasuresOnlySelectedFrames(state.range(2) >= 5);
    CSketchView::SetKeepsRendererMarks(state.range(2) >= 6);
    CSketchView::SetKeepsStageSelectionWalks(state.range(2) >= 7);
    CSketchView::SetIndexesSnapAlignTargets(state.range(2) >= 8);
    SnapSetGatheredPartCulling(state.range(2) >= 9);
    stagecore::SetKeepsNodeMatrices(state.range(2) >= 11);
    SnapSetGatheredKeptThroughMoves(state.range(2) >= 12);
    SnapSetIndexesGatheredPartsAtSecondQuery(state.range(2) >= 13);
    CSketchView::SetIndexesSnapAlignTargetsAtSecondQuery(state.range(2) >= 13);
    CStagePlayer::SetDrawsDirtyParts(state.range(2) >= 14);
    CSketchView::SetKeepsSelectionWalksThroughOwnMoves(state.range(2) >= 15);
    SnapSetKeepsGatheredDrawings(state.range(2) >= 16);
    CSketchView::SetLiftRepaintsOnlyLiftedParts(state.range(2) >= 17);
    stagecore::SetLeavesUnchangedPixels(state.range(2) >= 17);
    CSketchView::SetLiftFindsPartsInKeptWalk(state.range(2) >= 18);
    SnapSetWalksDrawingsOnHelpers(state.range(2) >= 19);
    SnapSetGathersAfterPress(state.range(2) >= 20);
    tarvel::PIManager::SetSkipsRequestAfterStepRefresh(state.range(2) >= 21);
    tarvel::PropertyInspector::SetSectionsShareModelReads(state.range(2) >= 21);
    SnapSetKeepsPartIndex(state.range(2) >= 22);
    CSketchView::SetKeepsSnapAlignIndex(state.range(2) >= 23);
    SnapAlignSetKeepsDrawings(state.range(2) >= 24);
    SnapAlignSetGathersOverGivenFrames(state.range(2) >= 25);
    CSketchView::SetSelectionBoundsFromWalkedFrames(state.range(2) >= 26);
    const std::uint64_t boundsWalksBefore = CSketchView::SelectionBoundsWalks();
    const std::uint64_t liftWalksBefore = CSketchView::LiftWalks();
    const std::uint64_t paintedBefore = CStagePlayer::PixelsPainted();
    const std::uint64_t walksBefore = CSketchView::StageSelectionWalks();
    QPoint at;
    QWidget* viewport = PressOnBox(h, o, at);
    const std::uint64_t panelRefreshesBefore = PanelRefreshes();
    // Whether the live stage shows the drag (the document untouched till the
    // release) or, without its player, trial steps move the box at each move.
    SketchViewPanel* stage = h.ActiveStage();
    CSketchView* view = stage ? stage->GetSketchView() : nullptr;
    state.counters["live_stage"] = view && view->GetStagePlayer(false) ? 1 : 0;
    stagecore::Player* core = StageCoreOf(view);
    if (core)
        core->SetKeepsChildReaches(state.range(2) >= 10);
    int step = 0;
    double first = 0, second = 0, firstWalked = 0, firstAlignWalked = 0;
    {
        StepTimer timer(state);
        for (auto _ : state) {
            ++step;
            const QPoint to = at + QPoint((step % 20) * 2 + 4, (step % 20) + 2);
            const std::uint64_t walkedBefore = SnapDrawingsWalkedInAll();
            const auto t0 = Clock::now();
            timer.Start();
            MoveTo(h, viewport, to);
            timer.Stop();
            if (step <= 2)
                (step == 1 ? first : second) = Seconds(t0, Clock::now());
            if (step == 1) {
                firstWalked = static_cast<double>(SnapDrawingsWalkedInAll() - walkedBefore);
                firstAlignWalked = static_cast<double>(SnapAlignDrawingsWalked());
            }
        }
    }
    // The drag's first move (where it gathers what it snaps to) and its
    // second.
    state.counters["first_ms"] = first * 1000.0;
    state.counters["second_ms"] = second * 1000.0;
    state.counters["first_walked"] = firstWalked;
    state.counters["first_align_walked"] = firstAlignWalked;
    // The stage pixels painted per move.
    state.counters["painted_px"] = static_cast<double>(CStagePlayer::PixelsPainted() - paintedBefore) /
                                   static_cast<double>(std::max<int64_t>(1, state.iterations()));
    // The whole walks for the selected objects per move.
    state.counters["walks"] = static_cast<double>(CSketchView::StageSelectionWalks() - walksBefore) /
                              static_cast<double>(std::max<int64_t>(1, state.iterations()));
    // The walks of the frames for selected parts the drag's lift made.
    state.counters["lift_walks"] = static_cast<double>(CSketchView::LiftWalks() - liftWalksBefore);
    // The refreshes of the Properties panel's values in the drag.
    state.counters["panel_refreshes"] = static_cast<double>(PanelRefreshes() - panelRefreshesBefore);
    state.counters["bounds_walks"] = static_cast<double>(CSketchView::SelectionBoundsWalks() - boundsWalksBefore);
    // The drag ends where it began: nothing moved.
    MoveTo(h, viewport, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    SnapSetGatheredTargets(true);
    SetDragRedrawsWholeView(false);
    COffscreenView::SetDrawsInvalidParts(true);
    CDraw::SetSkipsShapesOutOfView(true);
    DrawEdgeCache::SetReplaysInPart(true);
    DrawEdgeCache::SetTrimsReplaysInPart(true);
    CRaster::SetKeepsHelperThreads(true);
    tarvel::ManagedSelection::SetRemeasuresOnlySelectedFrames(true);
    CSketchView::SetKeepsRendererMarks(true);
    CSketchView::SetKeepsStageSelectionWalks(true);
    CSketchView::SetIndexesSnapAlignTargets(true);
    SnapSetGatheredPartCulling(true);
    stagecore::SetKeepsNodeMatrices(true);
    SnapSetGatheredKeptThroughMoves(true);
    SnapSetIndexesGatheredPartsAtSecondQuery(true);
    CSketchView::SetIndexesSnapAlignTargetsAtSecondQuery(true);
    CStagePlayer::SetDrawsDirtyParts(true);
    CSketchView::SetKeepsSelectionWalksThroughOwnMoves(true);
    SnapSetKeepsGatheredDrawings(true);
    CSketchView::SetLiftRepaintsOnlyLiftedParts(true);
    stagecore::SetLeavesUnchangedPixels(true);
    CSketchView::SetLiftFindsPartsInKeptWalk(true);
    SnapSetWalksDrawingsOnHelpers(true);
    SnapSetGathersAfterPress(true);
    tarvel::PIManager::SetSkipsRequestAfterStepRefresh(true);
    tarvel::PropertyInspector::SetSectionsShareModelReads(true);
    SnapSetKeepsPartIndex(true);
    CSketchView::SetKeepsSnapAlignIndex(true);
    SnapAlignSetKeepsDrawings(true);
    SnapAlignSetGathersOverGivenFrames(true);
    CSketchView::SetSelectionBoundsFromWalkedFrames(true);
    if (core)
        core->SetKeepsChildReaches(true);
}

// One move of a drag of a selected box with the live stage off in the
// document, where trial steps move the box (argument "partial" 0: each move
// redraws the whole view, as before the trial steps redrew only where the
// box was and is).
void BM_WindowTrialDragFrame(benchmark::State& state)
{
    OpenedDocument& o = Open(static_cast<int>(state.range(0)));
    AppWindowHarness& h = Harness();
    auto console = [&](const char16_t* line) {
        revozodod::oUTF16StringStream out;
        revozodod::console::CommandRegistry::ExecuteCommandLine(line, out);
        h.Settle();
    };
    console(u"zuzorarod.disable now");
    const bool whole = state.range(1) == 0;
    SetDragRedrawsWholeView(whole);
    QPoint at;
    QWidget* viewport = PressOnBox(h, o, at);
    SketchViewPanel* stage = h.ActiveStage();
    CSketchView* view = stage ? stage->GetSketchView() : nullptr;
    state.counters["live_stage"] = view && view->GetStagePlayer(false) ? 1 : 0;
    int step = 0;
    {
        StepTimer timer(state);
        for (auto _ : state) {
            ++step;
            const QPoint to = at + QPoint((step % 20) * 2 + 4, (step % 20) + 2);
            timer.Start();
            MoveTo(h, viewport, to);
            timer.Stop();
        }
    }
    MoveTo(h, viewport, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    h.Settle();
    SetDragRedrawsWholeView(false);
    console(u"zuzorarod.enable now");
}

// A drag of the top box by 30 pixels, released (timed), then undone
// (timed when `undo`).
void DragEndOrUndo(benchmark::State& state, bool undo)
{
    OpenedDocument& o = Open(static_cast<int>(state.range(0)));
    AppWindowHarness& h = Harness();
    StepTimer timer(state);
    for (auto _ : state) {
        QPoint at;
        QWidget* viewport = PressOnBox(h, o, at);
        for (int i = 1; i <= 3; ++i)
            MoveTo(h, viewport, at + QPoint(10 * i, 5 * i));
        const QPoint end = at + QPoint(30, 15);
        if (!undo)
            timer.Start();
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
        h.Settle();
        Repaint(h);
        if (!undo)
            timer.Stop();
        else
            timer.Start();
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        Repaint(h);
        if (undo)
            timer.Stop();
    }
}

void BM_WindowDragEnd(benchmark::State& state)
{
    DragEndOrUndo(state, false);
}

void BM_WindowUndo(benchmark::State& state)
{
    DragEndOrUndo(state, true);
}

#define KESTO_WINDOW_BENCH(name, iterations)                                                                    \
    BENCHMARK(name)->Arg(500)->Arg(5000)->ArgName("layers")->Iterations(iterations)->UseManualTime()->Unit(   \
        benchmark::kMillisecond)

KESTO_WINDOW_BENCH(BM_WindowOpen, 2);
KESTO_WINDOW_BENCH(BM_WindowFirstPicture, 3);
KESTO_WINDOW_BENCH(BM_WindowZoomStep, 4);
KESTO_WINDOW_BENCH(BM_WindowClick, 4);
BENCHMARK(BM_WindowDragFrame)
    ->ArgsProduct({{500, 5000}, {0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}})
    ->ArgNames({"layers", "gathered", "partial"})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTrialDragFrame)
    ->ArgsProduct({{500, 5000}, {0, 1}})
    ->ArgNames({"layers", "partial"})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
KESTO_WINDOW_BENCH(BM_WindowDragEnd, 5);
KESTO_WINDOW_BENCH(BM_WindowUndo, 5);

} // namespace

// The window is taken down (its documents closed) before the process ends
// its own statics, which the documents' memory lives on.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Opened().document || Opened().layers) {
        delete &Harness();
        // The generated document folders go with the run.
        std::error_code ignored;
        fs::remove_all(kestotest::ScratchFolder("stagewindowbench"), ignored);
    }
    return 0;
}
