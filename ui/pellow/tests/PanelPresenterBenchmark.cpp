// The rebuild and capture of 25 panels with the Qt front mirroring them,
// offscreen: the framework lays out once per rebuild and the dock widgets
// follow.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>

#include "nubraui/pellow/QtPellowPresenter.h"
#include "ui/pellow/tests/BenchmarkLayouts.h"

namespace {

using namespace pellowhost;
using namespace pellowhost::bench;

void BM_RebuildAndCaptureOnScreen(benchmark::State& st)
{
    // The last argument 0 keeps a platform that the caller has already chosen. It must be set
    // before QApplication is built, because Qt picks its platform there.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kesto_pellowhost_presenter_benchmark";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object at a time and the benchmark library may call this function
    // repeatedly, so it is static. QApplication refers to argc and argv for its whole life, so
    // they are static too.
    static QApplication application(argc, argv);
    const int panels = static_cast<int>(st.range(0));
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    {
        // The inner scope destroys the host and then the presenter while the window they draw on
        // still exists.
        nubraui::pellow::QtPellowPresenter presenter(&window);
        Host host;
        PanelManager& manager = PanelManager::Instance();
        for (auto _ : st) {
            st.PauseTiming();
            manager.SetSavedContainerState(MakeState(panels));
            st.ResumeTiming();
            manager.CreatePanelsFromState(true);
            presenter.Sync();
            // Handling the posted events inside the timed part counts the Qt work they carry.
            QApplication::processEvents();
            benchmark::DoNotOptimize(manager.CreateStateFromPanels());
        }
    }
    st.SetComplexityN(panels);
}
BENCHMARK(BM_RebuildAndCaptureOnScreen)->Arg(25)->Unit(benchmark::kMillisecond);

} // namespace
