// Speed of what the mouse asks on every move: FindTarget on an empty point
// and on the back-most object over N filled squares on 10 layers, at 4 %
// and 100 %; HitHandles with 1, 100 and 1,000 selected objects, counting
// its allocations (there should be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "SketchView/SketchView.h"
#include "BenchStage.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"

namespace {

std::atomic<long> gAllocations{0};

} // namespace

void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The replaced operator new allocates with malloc, so free is its match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// `count` filled 400-twip squares as floater shapes; the first `selected`
// of them selected.
struct HitPage : benchstage::BenchStage {
    CPicShape* backMost = nullptr;

    HitPage(int count, int selected, SFIXED scale)
    {
        for (int i = 0; i < count; ++i) {
            CPicShape* object = AddSquare(i, 0xFFFF0000u);
            object->SetFloater(true);
            if (i < selected)
                object->Select(true, true);
            if (i % 10 == 0)
                backMost = object;
        }
        ShowAt(scale);
    }
};

constexpr SFIXED kScale4 = 132;     // 4 %
constexpr SFIXED kScale100 = 3277;  // 100 %

void FindTargetAt(benchmark::State& state, bool onObject)
{
    HitPage page(static_cast<int>(state.range(0)), 0, static_cast<SFIXED>(state.range(1)));
    // The back-most object is the last one the search reaches: the first
    // child of the bottom layer's frame.
    CPicBounds bounds;
    page.backMost->GetBounds(&bounds);
    const SPOINT objectPoint{(bounds.m_rect.xmin + bounds.m_rect.xmax) / 2,
                             (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2};
    // Far off the stage: nothing lies there even at 4 %.
    const SPOINT emptyPoint{-60000, -60000};
    for (auto _ : state) {
        CSketchViewTarget target;
        target.point = onObject ? objectPoint : emptyPoint;
        benchmark::DoNotOptimize(page.view->FindTarget(&target));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FindTargetEmptyPoint(benchmark::State& state)
{
    FindTargetAt(state, false);
}
void BM_FindTargetBackMostObject(benchmark::State& state)
{
    FindTargetAt(state, true);
}
BENCHMARK(BM_FindTargetEmptyPoint)
    ->Args({1000, kScale4})
    ->Args({10000, kScale4})
    ->Args({1000, kScale100})
    ->Args({10000, kScale100})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindTargetBackMostObject)
    ->Args({1000, kScale4})
    ->Args({10000, kScale4})
    ->Args({1000, kScale100})
    ->Args({10000, kScale100})
    ->Unit(benchmark::kMicrosecond);

void BM_HitHandles(benchmark::State& state)
{
    const int selected = static_cast<int>(state.range(0));
    HitPage page(std::max(selected, 10), selected, kScale100);
    page.view->SetMode(7);
    page.view->RebuildSelProxy();
    SRECT box = page.view->GetHandleRect();
    SPOINT corner{box.xmin + 10, box.ymin + 10};
    long before = 0, allocations = 0;
    for (auto _ : state) {
        before = gAllocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(page.view->HitHandles(&corner, 0));
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HitHandles)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
