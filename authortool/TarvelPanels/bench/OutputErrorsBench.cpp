// Speed of the Output and Compiler Errors panels: 10^4 to 10^6 posted
// 80-character lines in the Output panel (it keeps the last 1,000,000, so
// time per line and memory stay flat once bounded); 1,000 to 10,000
// compiler messages filled into the Compiler Errors list, refiltered
// (warnings off and on) and resized.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TarvelPanels/ConsolePanel.h"
#include "TarvelPanels/ErrorsPanel.h"
#include "TarvelPanels/ErrorsPanelTree.h"
#include "TarvelPanels/ErrorsToolbar.h"
#include "AppResources/ResourceManager.h"

namespace {

using kestoauth::ConsolePanel;
using kestoauth::ErrorsPanel;
using kestoauth::ErrorsPanelController;

// Each pass builds its own panel, so no pass starts with lines an earlier one left behind.
// Creating and destroying the panel therefore count in the measured time, a fixed cost that weighs
// less as the number of lines grows.
void BM_OutputPostLines(benchmark::State& state)
{
    // 79 characters and the line end (made in place: GCC 12 warns wrongly
    // of bounds on the concatenation).
    std::u16string line(80, u'x');
    line.back() = u'\n';
    for (auto _ : state) {
        auto panel = std::static_pointer_cast<ConsolePanel>(ConsolePanel::Make(ConsolePanel::kPanelID, u"Output"));
        panel->FinishCreate();
        for (int64_t i = 0; i < state.range(0); ++i)
            panel->PostBuffer(line);
        // Reading the size gives the loop a result the compiler must keep.
        benchmark::DoNotOptimize(panel->GetOutput().size());
    }
    // The line count becomes the N against which Complexity() fits the times of 10,000, 100,000
    // and 1,000,000 lines.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OutputPostLines)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

// Returns the panel's layout as one string. A file that can't be opened gives an empty string, not
// an exception.
std::string ErrorsLayout()
{
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / "errorspanel.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A panel holding `count` messages, every third a warning.
struct FilledPanel {
    explicit FilledPanel(int64_t count)
    {
        panel = std::static_pointer_cast<ErrorsPanel>(ErrorsPanel::Make(ErrorsPanel::kPanelID, u"Compiler Errors"));
        panel->BuildControls(ErrorsLayout());
        panel->UI_SetSize(800, 300);
        // The full size is set before the loop because SetErrorInfo is handed the address of an
        // element. Growing the vector message by message would move the elements and leave earlier
        // addresses dangling.
        infos.resize(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            CompilerErrorInfo& info = infos[static_cast<size_t>(i)];
            // The letter runs from A to Z and then starts again, so the messages spread over 26
            // paths: message 27 names ClassB.as, as message 1 does.
            info.filePath = u"/project/src/Class" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u".as";
            info.line = static_cast<int>(i);
            info.isWarning = i % 3 == 0;
            CompilerErrorData data;
            data.SetErrorLocation(info.filePath + u", Line " + std::u16string(1, u'1'));
            data.SetErrorDescription(u"1120: Access of undefined property value.");
            data.SetErrorInfo(&info);
            controller.AppendError(data);
        }
        controller.SetTotalErrors(static_cast<int>(count - count / 3), static_cast<int>(count / 3));
    }
    ErrorsPanelController controller;
    std::shared_ptr<ErrorsPanel> panel;
    std::vector<CompilerErrorInfo> infos;
};

// The panel is built inside the loop, so the time covers reading the layout file, building the
// controls, appending the messages, counting the rows and tearing it all down.
void BM_ErrorsFill(benchmark::State& state)
{
    for (auto _ : state) {
        FilledPanel filled(state.range(0));
        benchmark::DoNotOptimize(filled.panel->GetTree()->CountShownRows());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ErrorsFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ErrorsFilter(benchmark::State& state)
{
    // Filled once outside the loop, so that only the filter changes are timed.
    FilledPanel filled(state.range(0));
    kestoauth::ErrorsToolbar& toolbar = *filled.panel->GetToolbar();
    for (auto _ : state) {
        // Two calls make one pass: the first turns the warnings off, the second on again, so every
        // pass starts from the same filter and the time is that of two refilters.
        toolbar.ShowWarnings();
        toolbar.ShowWarnings();
        benchmark::DoNotOptimize(filled.panel->GetTree()->CountShownRows());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ErrorsFilter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ErrorsResize(benchmark::State& state)
{
    FilledPanel filled(state.range(0));
    float width = 700;
    for (auto _ : state) {
        // The width goes 900, 700, 900 and so on, so each pass sets a width other than the last;
        // the first one also differs from the 800 set by FilledPanel.
        width = width == 700 ? 900 : 700;
        filled.panel->UI_SetSize(width, 300);
        filled.panel->UI_SizeChanged();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ErrorsResize)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
