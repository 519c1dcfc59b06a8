// Speed of the stage core: N external shapes (small squares of the host's
// edges on a grid) on one view, painted at 1920 × 1080 whole (also with
// their sides stroked) and within a 64 × 64 dirty region; and a play step
// after 1,000 of them moved; the shapes in one group, given again whole or
// walked; one object's selection, marker or 3D axes
// shown and taken away while 10 to 10,000 others keep theirs, and those
// of all of them.
// Frames per second are items per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"

namespace {

QXPFunctionTable g_table{};

void* MemAlloc(int size)
{
    return std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
}
int MemFree(void* p)
{
    std::free(p);
    return 0;
}
QXError Invalidate(QXP*, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return 0;
}
// Whether the squares are stroked: each side in one of two styles of
// their own widths, the sides alternating (four strokes to a square).
bool g_stroked = false;

// Identifier i: a 10-pixel square at its place on the grid.
void BuildEdges(QXP* handle, void* id, unsigned long, void* shape)
{
    const auto i = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(id));
    const std::int32_t x = (i * 37 % 1900) * 20, y = (i * 53 % 1060) * 20;
    auto begin = QXSlotAs<qxp::BeginShape>(g_table.entries[kQXP_BeginShape]);
    auto fill = QXSlotAs<qxp::AddSolidFill>(g_table.entries[kQXP_AddSolidFill]);
    auto edge = QXSlotAs<qxp::AddEdge>(g_table.entries[kQXP_AddEdge]);
    begin(handle, shape, 1, g_stroked ? 2 : 0);
    const QXColorRecord c{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13), 200, 255};
    fill(handle, shape, &c);
    if (g_stroked) {
        auto line = QXSlotAs<qxp::AddSolidLine>(g_table.entries[kQXP_AddSolidLine]);
        const QXLineRecord thick{0, 60, 0}, thin{0, 20, 0};
        const QXColorRecord black{0, 0, 0, 255}, red{220, 30, 30, 255};
        line(handle, shape, &thick, &black);
        line(handle, shape, &thin, &red);
    }
    const QXEdgePoint p[5] = {{x, y}, {x + 200, y}, {x + 200, y + 200}, {x, y + 200}, {x, y}};
    for (int k = 0; k < 4; ++k)
        edge(handle, shape, k == 0, &p[k], nullptr, &p[k + 1], true, 0, 1, g_stroked ? 1 + k % 2 : 0);
}

struct Stage {
    QXAFunctionTable host{};
    QXP handle{nullptr, nullptr};
    QXScriptingFuncs f{};
    std::vector<QXAtom> shapes;
    std::vector<std::uint32_t> pixels;
    QXAtom view = 0;

    // With `grouped`, the shapes lie in one group on the view.
    explicit Stage(int count, bool grouped = false)
    {
        host.entries[kQXA_MemAlloc] = QXSlotOf(&MemAlloc);
        host.entries[kQXA_MemFree] = QXSlotOf(&MemFree);
        host.entries[kQXA_InvalidateRect] = QXSlotOf(&Invalidate);
        host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildEdges);
        StageCore_Initialize(&host, &g_table);
        QXSlotAs<qxp::CreatePlayer>(g_table.entries[kQXP_CreatePlayer])(&handle);
        f.version = 2;
        QXSlotAs<qxp::GetScriptingFuncs>(g_table.entries[kQXP_GetScriptingFuncs])(&handle, &f);
        const std::string folder = std::filesystem::temp_directory_path().string() + "/stagecore-bench/";
        std::filesystem::create_directories(folder);
        WriteStageMovieMarker(folder);
        const std::string url = "file://" + folder + kStageMovieFileName;
        QXSlotAs<qxp::LoadMovie>(g_table.entries[kQXP_LoadMovie])(&handle, 0, url.c_str(), 0);
        QXAtom root = 0;
        f.GetRootObject(&handle, &root);
        QXAtom args[4] = {root, 0, 0, 0};
        f.InvokeMethod(&handle, root, "AddView", 0, args, &view);
        args[1] = view;
        QXAtom ignored = 0;
        f.InvokeMethod(&handle, root, "DrawingView", 1, args, &ignored);
        QXAtom parent = view;
        if (grouped) {
            QXAtom create[2] = {0, QXIntAtom(count + 1)};
            f.CreateObject(&handle, "ZuzorArod.display.StageDisplayObject", 1, create, &parent);
            QXAtom add[4] = {root, parent, view, QXIntAtom(-1)};
            f.InvokeMethod(&handle, root, "AddChildToParent", 3, add, &ignored);
        }
        for (int i = 1; i <= count; ++i) {
            QXAtom shape = 0, create[2] = {0, QXIntAtom(i)};
            f.CreateObject(&handle, "authoring.authExternalShape", 1, create, &shape);
            QXAtom add[4] = {root, shape, parent, QXIntAtom(-1)};
            f.InvokeMethod(&handle, root, "AddChildToParent", 3, add, &ignored);
            shapes.push_back(shape);
        }
        pixels.assign(1920 * 1080, 0);
        QXBitmap bitmap;
        bitmap.bits = pixels.data();
        bitmap.width = 1920;
        bitmap.height = 1080;
        bitmap.rowBytes = 1920 * 4;
        QXSlotAs<qxp::SetBitmap>(g_table.entries[kQXP_SetBitmap])(&handle, &bitmap);
        QXMatrix camera{3277 * 4.0, 0, 0, 3277 * 4.0, 0, 0};
        QXSlotAs<qxp::SetCamera>(g_table.entries[kQXP_SetCamera])(&handle, &camera);
        Play();   // builds every shape once
    }
    ~Stage() { QXSlotAs<qxp::DeletePlayer>(g_table.entries[kQXP_DeletePlayer])(&handle); }
    void Play() { QXSlotAs<qxp::BoolQuery>(g_table.entries[kQXP_DoPlay])(&handle); }
    stagecore::Player& Core() { return *stagecore::Player::Of(&handle); }
};

// The whole view, in pixels.
const SRECT kWholeView{0, 1920, 0, 1080};

// Paints `region` of the stage's 1920 × 1080 view again and again, a frame
// an item.
void MeasurePaint(benchmark::State& state, Stage& stage, const SRECT& region)
{
    CBitBuffer bits;
    bits.CreateBits(1920, 1080);
    for (auto _ : state)
        stage.Core().Paint(bits, region);
    state.SetItemsProcessed(state.iterations());
}

void BM_PaintWhole(benchmark::State& state)
{
    Stage stage(static_cast<int>(state.range(0)));
    MeasurePaint(state, stage, kWholeView);
}
BENCHMARK(BM_PaintWhole)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PaintDirty64(benchmark::State& state)
{
    Stage stage(static_cast<int>(state.range(0)));
    MeasurePaint(state, stage, SRECT{900, 964, 500, 564});
}
BENCHMARK(BM_PaintDirty64)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same squares stroked, their sides in two styles alternating (the
// strokes stacked by their styles).
void BM_PaintWholeStroked(benchmark::State& state)
{
    g_stroked = true;
    Stage stage(static_cast<int>(state.range(0)));
    g_stroked = false;
    MeasurePaint(state, stage, kWholeView);
}
BENCHMARK(BM_PaintWholeStroked)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same shapes in one group on the view, its painting given again whole
// from what it gave the render last time (argument "subtrees" 1) or walked
// (0); from 20,000 shapes on, the group gives the render more than 65,536
// edges (two sides a square). The counter "groupsGiven" is the subtrees
// given again a painting.
void BM_PaintWholeInGroup(benchmark::State& state)
{
    Stage stage(static_cast<int>(state.range(0)), true);
    stagecore::Player& core = stage.Core();
    core.SetReplaysSubtrees(state.range(1) != 0);
    const std::size_t before = core.NodeTapesPlayed();
    MeasurePaint(state, stage, kWholeView);
    state.counters["groupsGiven"] =
        static_cast<double>(core.NodeTapesPlayed() - before) / static_cast<double>(state.iterations());
    core.SetReplaysSubtrees(true);
}
BENCHMARK(BM_PaintWholeInGroup)
    ->ArgsProduct({{10000, 40000, 100000}, {1, 0}})
    ->ArgNames({"shapes", "subtrees"})
    ->Unit(benchmark::kMillisecond);

// The same shapes in a sprite turned 30 degrees out of the stage's plane:
// painted flat into a copy, then laid on in perspective.
void BM_PaintWholeIn3D(benchmark::State& state)
{
    Stage stage(static_cast<int>(state.range(0)));
    QXAtom root = 0, ignored = 0;
    stage.f.GetRootObject(&stage.handle, &root);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    std::vector<QXAtom> turn = {root, stage.view};
    for (double v : {c, 0.0, s, 0.0, 0.0, 1.0, 0.0, 0.0, -s, 0.0, c, 0.0, 0.0, 0.0, 0.0, 1.0}) {
        QXAtom n = 0;
        stage.f.DoubleToAtom(&stage.handle, v, &n);
        turn.push_back(n);
    }
    stage.f.InvokeMethod(&stage.handle, root, "Apply3DTransform", 17, turn.data(), &ignored);
    MeasurePaint(state, stage, kWholeView);
}
BENCHMARK(BM_PaintWholeIn3D)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 1,000 shapes move; one play step repaints what they left and reached.
void BM_RefreshThousandChanged(benchmark::State& state)
{
    Stage stage(static_cast<int>(state.range(0)));
    QXAtom root = stage.Core().Root();
    double dx = 0;
    for (auto _ : state) {
        dx = dx == 0 ? 5 : 0;
        for (int i = 0; i < 1000; ++i) {
            QXAtom a[8] = {root, stage.shapes[static_cast<std::size_t>(i)], 0, 0, 0, 0, 0, 0};
            stage.f.DoubleToAtom(&stage.handle, 1, &a[2]);
            a[3] = a[4] = QXIntAtom(0);
            a[5] = a[2];
            stage.f.DoubleToAtom(&stage.handle, dx, &a[6]);
            a[7] = QXIntAtom(0);
            QXAtom ignored = 0;
            stage.f.InvokeMethod(&stage.handle, root, "ApplyTransform", 7, a, &ignored);
        }
        stage.Play();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshThousandChanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A keyframe holding a square and its motion path among N shapes, and
// N/10 more selected elsewhere: the square's group blended and back, each
// change asking before and after whether the path lies over the page
// (an item a change). Arg 0 (in the second place): the path taken away,
// so only the walk up the square's parents is left. Third: 1 as the core
// runs (the objects listed inside the keyframe found by the counts down
// from it), 0 the simple way (every selected object walked up).
void BM_PathFlipChecks(benchmark::State& state)
{
    Stage stage(static_cast<int>(state.range(0)));
    stagecore::Player& core = stage.Core();
    const QXAtom root = core.Root();
    QXAtom ignored = 0;
    int failed = 0;
    auto call = [&](QXAtom self, const char* name, std::vector<QXAtom> args) {
        args.insert(args.begin(), self);
        failed += stage.f.InvokeMethod(&stage.handle, self, name, static_cast<std::int32_t>(args.size() - 1),
                                       args.data(), &ignored) != 0;
    };
    auto make = [&](const char* cls, int id) {
        QXAtom o = 0, create[2] = {0, QXIntAtom(id)};
        stage.f.CreateObject(&stage.handle, cls, 1, create, &o);
        return o;
    };
    auto num = [&](double v) {
        QXAtom a = 0;
        stage.f.DoubleToAtom(&stage.handle, v, &a);
        return a;
    };
    const QXAtom t = QXIntAtom(1), yes = stagecore::Heap::kTrue;
    const char* const selectable = "ZuzorArod.display.StageDisplayShapeSelectable";
    for (int i = 0; i < state.range(0) / 10; ++i) {
        const QXAtom other = make(selectable, 10 * i + 1);
        call(root, "AddChildToParent", {other, stage.view, QXIntAtom(-1)});
        call(other, "Select", {yes, t, num(0), num(0), num(10), num(10)});
    }
    const QXAtom key = make("ZuzorArod.display.StageDisplayObject", 900001);
    const QXAtom holder = make("ZuzorArod.display.StageDisplayObject", 900002);
    const QXAtom square = make(selectable, 5);
    const QXAtom path = make(selectable, 7);
    call(root, "AddChildToParent", {key, stage.view, QXIntAtom(-1)});
    call(root, "AddChildToParent", {holder, key, QXIntAtom(-1)});
    call(root, "AddChildToParent", {square, holder, QXIntAtom(-1)});
    if (state.range(1) != 0) {
        call(root, "AddChildToParent", {path, key, QXIntAtom(-1)});
        call(root, "SetFlagsAndBounds", {path, QXIntAtom(0x400000), QXIntAtom(0), num(0), num(0), num(0), num(0),
                                         stagecore::Heap::kFalse});
    }
    call(square, "Select", {yes, t, num(0), num(0), num(10), num(10)});
    stage.Play();
    core.SetFindsDecorationsByCount(state.range(2) != 0);
    int blend = 0;
    for (auto _ : state) {
        blend = blend == 0 ? 2 : 0;
        call(holder, "ApplyBlendMode", {QXIntAtom(blend)});
    }
    core.SetFindsDecorationsByCount(true);
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0) / 10);
    if (failed != 0)
        state.SkipWithError("a call to the core failed");
}
BENCHMARK(BM_PathFlipChecks)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}, {1, 0}})
    ->ArgNames({"shapes", "path", "byCount"})
    ->Unit(benchmark::kMicrosecond);

// N shapes each given the decoration the second argument names (0
// selection, 1 marker, 2 axes); set shows or takes it away.
struct DecoratedStage {
    explicit DecoratedStage(const benchmark::State& state)
        : count(static_cast<int>(state.range(0))), stage(count), core(stage.Core()), kind(state.range(1))
    {
        for (QXAtom a : stage.shapes)
            objects.push_back(core.heap().ObjectOf(a));
        for (stagecore::Object* o : objects)
            set(*o, true);
    }
    void set(stagecore::Object& o, bool shown)
    {
        static const double axes[8] = {0, 0, 10, 0, 0, 10, 5, 5};
        if (kind == 0)
            core.SetSelected(o, shown);
        else if (kind == 1)
            core.SetMarker(o, 2, shown, 3, 4);
        else
            core.SetAxes(o, shown ? axes : nullptr);
    }
    const int count;
    Stage stage;
    stagecore::Player& core;
    const int64_t kind;
    std::vector<stagecore::Object*> objects;
};

// N shapes selected, each with a marker or with its 3D axes shown (the
// second argument: 0 selection, 1 marker, 2 axes); then the first of them
// has its decoration taken away and shown again, as a tool does on every
// move (an item a pair). The cost should not grow with N.
void BM_DecorationToggle(benchmark::State& state)
{
    DecoratedStage decorated(state);
    const int count = decorated.count;
    std::vector<stagecore::Object*>& objects = decorated.objects;
    const auto set = [&](stagecore::Object& o, bool shown) { decorated.set(o, shown); };
    stagecore::Object& first = *objects.front();
    for (auto _ : state) {
        set(first, false);
        set(first, true);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(count);
}
BENCHMARK(BM_DecorationToggle)
    ->ArgsProduct({{10, 1000, 10000}, {0, 1, 2}})
    ->ArgNames({"decorated", "kind"})
    ->Unit(benchmark::kMicrosecond);

// The same N decorated shapes all taken away, in the order they were
// decorated, and shown again (a selection of everything dropped and made
// again; an item an object). The cost of an item should not grow with N.
void BM_DecorationsAllTakenAway(benchmark::State& state)
{
    DecoratedStage decorated(state);
    const int count = decorated.count;
    std::vector<stagecore::Object*>& objects = decorated.objects;
    const auto set = [&](stagecore::Object& o, bool shown) { decorated.set(o, shown); };
    for (auto _ : state) {
        for (stagecore::Object* o : objects)
            set(*o, false);
        for (stagecore::Object* o : objects)
            set(*o, true);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
BENCHMARK(BM_DecorationsAllTakenAway)
    ->ArgsProduct({{10, 1000, 10000}, {0, 1, 2}})
    ->ArgNames({"decorated", "kind"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
