// Writing a layout of N containers (three panels each, one saved state per
// container) as text and reading it back; loading a workspace file of 25
// panels onto the model.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "revozodod/UTF.h"
#include "ui/pellow/PanelManager.h"

#include "ui/pellow/PanelXMLSerializer.h"
#include "ui/pellow/tests/BenchmarkLayouts.h"

namespace {

using namespace pellowhost;
using namespace pellowhost::bench;

std::unique_ptr<ContainerState> LayoutXmlBenchState(int containers)
{
    // The argument counts panels, not containers: a run of 25 containers asks for 75 panels.
    auto state = MakeState(containers * 3);
    for (auto& record : state->records) {
        // front() needs at least one panel id in the record. The state is tied to that first
        // panel, so a container gets one state however many panels it holds.
        record->stateRecords.push_back(std::make_unique<PanelSpecificStateInfo>(record->panelIds.front()));
        record->stateRecords.back()->GetPropList().SetValue("Zoom", 1.5);
    }
    return state;
}

void BM_LayoutXmlWrite(benchmark::State& st)
{
    const int containers = static_cast<int>(st.range(0));
    Host host;
    auto state = LayoutXmlBenchState(containers);
    for (auto _ : st) {
        // Text and serializer are new in each pass, so a pass also pays for growing the string
        // from empty.
        std::string text;
        benchmark::DoNotOptimize(PanelXMLSerializer().SaveToXMLText(*state, text));
    }
    st.SetComplexityN(containers);
}
// Each size doubles the one before, which gives the complexity fit five points to work with.
BENCHMARK(BM_LayoutXmlWrite)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity();

void BM_LayoutXmlRead(benchmark::State& st)
{
    const int containers = static_cast<int>(st.range(0));
    Host host;
    std::string text;
    // The text is made once, outside the timed loop, so the loop measures reading alone.
    PanelXMLSerializer().SaveToXMLText(*LayoutXmlBenchState(containers), text);
    for (auto _ : st)
        benchmark::DoNotOptimize(PanelXMLSerializer().LoadFromXMLText(text, kLayoutReadFrames));
    st.SetComplexityN(containers);
}
BENCHMARK(BM_LayoutXmlRead)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity();

void BM_LoadPanelSet(benchmark::State& st)
{
    const int panels = static_cast<int>(st.range(0));
    // Loading records the current workspace in the user folder: keep it in
    // a scratch home.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kesto-loadpanelset-bench";
    std::filesystem::create_directories(home);
    // Set before the Host is built and unset after the inner block has destroyed it, so the Host's
    // whole life falls within the scratch home.
    setenv("KESTO_HOME_ROOT", home.c_str(), 1);
    {
        Host host;
        std::string text;
        PanelXMLSerializer().SaveToXMLText(*MakeState(panels), text);
        const std::filesystem::path file = home / "Bench.xml";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // LoadPanelSet reads it.
        std::ofstream(file, std::ios::binary) << text;
        const std::u16string path = revozodod::utility::UTF8to16(file.string());
        for (auto _ : st)
            benchmark::DoNotOptimize(PanelManager::Instance().LoadPanelSet(path, true, false, true));
    }
    unsetenv("KESTO_HOME_ROOT");
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_LoadPanelSet)->Arg(25)->Unit(benchmark::kMillisecond);

} // namespace
