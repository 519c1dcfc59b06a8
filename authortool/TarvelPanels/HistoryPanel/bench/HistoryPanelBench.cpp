// Speed of the History panel over documents of 100, 1,000 and 10,000 steps
// (the undo levels preference raised to hold them): the refill after one
// new step, with the history full so that the oldest step goes as the new
// one comes (every row's step moves up one); drawing the list, which draws
// the rows in view only; and a drag of the marker 100 rows up and back,
// each row an Undo or a Redo with its refill.
#include <benchmark/benchmark.h>

#include "TarvelPanels/HistoryPanel/tests/HistoryScene.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"

namespace {

using namespace historytest;

class NullSurface : public nubraui::drawbot::Drawbot {
public:
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
};

// The undo levels while a benchmark runs.
class UndoLevels {
public:
    explicit UndoLevels(int levels)
    {
        m_before = kestoprocore::KSPreferences::GetProfileInt(u"Application", u"Undo Items", 100);
        kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Undo Items", levels);
    }
    ~UndoLevels() { kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"Undo Items", m_before); }

private:
    int m_before;
};

// A document of `count` steps and the panel on it.
struct FullHistory {
    explicit FullHistory(int count) : levels(count)
    {
        for (int i = 0; i < count; ++i)
            scene.Step(i % 2 ? kMove : kRectangle);
        scene.Build();
    }
    UndoLevels levels;
    HistoryScene scene;
};

void BM_HistoryRefillAfterOneStep(benchmark::State& state)
{
    FullHistory full(static_cast<int>(state.range(0)));
    HistoryScene& scene = full.scene;
    if (!scene.built || scene.list->RowCount() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("the history did not fill");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The step is made while the panel listens to nothing.
        scene.panel->SetDisabled(true);
        scene.Step(kMove);
        scene.panel->SetDisabled(false);
        state.ResumeTiming();
        scene.controller->NotifyHistoryChanged(&scene.s.d.doc);
    }
    state.counters["rows"] = static_cast<double>(scene.list->RowCount());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoryRefillAfterOneStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_HistoryDrawList(benchmark::State& state)
{
    FullHistory full(static_cast<int>(state.range(0)));
    HistoryScene& scene = full.scene;
    if (!scene.built) {
        state.SkipWithError("the panel did not build");
        return;
    }
    NullSurface surface;
    const uint64_t before = scene.list->RowsDrawn();
    for (auto _ : state)
        scene.list->UI_Draw(surface);
    state.counters["rows drawn"] = benchmark::Counter(static_cast<double>(scene.list->RowsDrawn() - before),
                                                      benchmark::Counter::kAvgIterations);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HistoryDrawList)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_HistoryMarkerDrag100Rows(benchmark::State& state)
{
    FullHistory full(150);
    HistoryScene& scene = full.scene;
    if (!scene.built) {
        state.SkipWithError("the panel did not build");
        return;
    }
    HistoryItemTree& list = *scene.list;
    const float band = HistoryItemTree::kRowHeight + 1;
    auto at = [&](int row) { return nubraui::ui::PointF{10, HistoryItemTree::RowTop(static_cast<size_t>(row)) + band / 2}; };
    using nubraui::ui::MouseEvent;
    for (auto _ : state) {
        nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(1);
        list.UI_DoMouseEvent(&list, MouseEvent(MouseEvent::kPress, 1, 1, at(149), 0));
        for (int row = 148; row >= 49; --row)
            list.UI_DoMouseEvent(&list, MouseEvent(MouseEvent::kMove, 0, 0, at(row), 0));
        for (int row = 50; row <= 149; ++row)
            list.UI_DoMouseEvent(&list, MouseEvent(MouseEvent::kMove, 0, 0, at(row), 0));
        nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(0);
        list.UI_DoMouseEvent(&list, MouseEvent(MouseEvent::kRelease, 1, 1, at(149), 0));
    }
    if (scene.commands.undos != scene.commands.redos || scene.commands.undos == 0)
        state.SkipWithError("the drag did not go there and back");
    state.counters["undos"] = benchmark::Counter(scene.commands.undos, benchmark::Counter::kAvgIterations);
    nubraui::ui::ScriptedKeyState::Get().Reset();
}
BENCHMARK(BM_HistoryMarkerDrag100Rows)->Unit(benchmark::kMillisecond);

} // namespace
