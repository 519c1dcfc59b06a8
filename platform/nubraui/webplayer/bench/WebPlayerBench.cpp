// The web player's costs: the time from loading the Welcome movie to its
// first frame on screen, on a page made for it (cold) and on the warm page
// a deleted player left (warm), and the memory of the whole process tree
// (the program and its page processes) with one and with two movies shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nubraui/QtFront.h"
#include "playerengine/QXAbi.h"

namespace {

struct Library {
    Library()
    {
        static int argc = 1;
        static char name[] = "nubraui_webplayer_bench";
        static char* argv[] = {name, nullptr};
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        host.entries[kQXA_GetWindowHandle] =
            QXSlotOf(static_cast<qxa::GetWindowHandle>([](QXP* handle) -> void* { return handle->instance; }));
        void* module = dlopen(KESTO_WEB_PLAYER, RTLD_NOW | RTLD_LOCAL);
        auto entry = module ? reinterpret_cast<QXEntryPoint>(dlsym(module, "ExternalPlayer_Initialize")) : nullptr;
        ok = entry && entry(&host, &table) == 0;
    }
    template <class F>
    F Slot(QXPSlot slot)
    {
        return QXSlotAs<F>(table.entries[slot]);
    }
    std::unique_ptr<nubraui::Toolkit> toolkit;
    QXAFunctionTable host{};
    QXPFunctionTable table{};
    bool ok = false;
};

Library& Web()
{
    static Library library;
    return library;
}

// One movie in a window of its own (the window stands in the handle's host
// field, which this host hands out as its window).
struct Shown {
    Shown()
    {
        window = std::make_unique<QWidget>();
        window->resize(550, 400);
        window->show();
        handle.playerData = nullptr;
        handle.instance = reinterpret_cast<PlayerInstance*>(window.get());
        Web().Slot<qxp::CreatePlayer>(kQXP_CreatePlayer)(&handle);
    }
    ~Shown() { Web().Slot<qxp::DeletePlayer>(kQXP_DeletePlayer)(&handle); }
    // Seconds from the load to the first frame; negative when none came.
    double Play()
    {
        QElapsedTimer clock;
        clock.start();
        Web().Slot<qxp::LoadMovie>(kQXP_LoadMovie)(&handle, 0, KESTO_WELCOME_MOVIE, 1);
        auto running = Web().Slot<qxp::BoolQuery>(kQXP_IsRunning);
        while (!running(&handle)) {
            if (clock.elapsed() > 30000)
                return -1;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return clock.nsecsElapsed() / 1e9;
    }
    std::unique_ptr<QWidget> window;
    QXP handle{};
};

void BM_WelcomeFirstFrameColdPage(benchmark::State& state)
{
    if (!Web().ok) {
        state.SkipWithError("the web player did not load");
        return;
    }
    for (auto _ : state) {
        // The first takes the warm page; the second's page is made for it.
        Shown warm;
        Shown cold;
        const double seconds = cold.Play();
        if (seconds < 0) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WelcomeFirstFrameColdPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WelcomeFirstFrameWarmPage(benchmark::State& state)
{
    if (!Web().ok) {
        state.SkipWithError("the web player did not load");
        return;
    }
    { Shown first; first.Play(); }
    for (auto _ : state) {
        Shown shown;
        const double seconds = shown.Play();
        if (seconds < 0) {
            state.SkipWithError("no first frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WelcomeFirstFrameWarmPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The resident memory of this process and every process below it, in
// megabytes.
double ProcessTreeMegabytes()
{
    std::vector<int> pids{static_cast<int>(getpid())};
    double kilobytes = 0;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        std::ifstream status("/proc/" + std::to_string(pids[i]) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                kilobytes += std::stod(line.substr(6));
        std::ifstream children("/proc/" + std::to_string(pids[i]) + "/task/" + std::to_string(pids[i]) + "/children");
        for (int child; children >> child;)
            pids.push_back(child);
    }
    return kilobytes / 1024;
}

void BM_ProcessTreeMemory(benchmark::State& state)
{
    if (!Web().ok) {
        state.SkipWithError("the web player did not load");
        return;
    }
    const int windows = static_cast<int>(state.range(0));
    double megabytes = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Shown>> shown;
        for (int i = 0; i < windows; ++i) {
            shown.push_back(std::make_unique<Shown>());
            shown.back()->Play();
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        megabytes = ProcessTreeMegabytes();
    }
    state.counters["tree_MB"] = megabytes;
}
BENCHMARK(BM_ProcessTreeMemory)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
