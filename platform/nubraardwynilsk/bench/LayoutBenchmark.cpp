// A generated layout of N controls in nested rows, groups and tabs: read,
// built and laid out, then evaluated again after a cell change.
#include "nubraardwynilsk/Ilsk.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// Nests 5 controls to a row, 5 rows to a group and 10 groups to a panel, so a tab holds up to 250
// controls: 250 fills one tab and 4000 fills 16. Each loop also stops once `made` reaches
// `controls`, and the closing tags follow the loops, so a partly filled last tab is still well
// formed.
std::string MakeLayout(int controls)
{
    std::string text = "<layout name=\"Bench\"><tab_group name=\"Tabs\">";
    int made = 0;
    for (int tab = 0; made < controls; ++tab) {
        text += "<panel title=\"Tab " + std::to_string(tab) + "\">";
        for (int group = 0; group < 10 && made < controls; ++group) {
            // Odd groups negate the cell, so a flip of "shown" hides one half of the groups and
            // shows the other.
            text += "<group title=\"Group\" visible=\"" + std::string(group % 2 ? "!" : "") + "shown\">";
            for (int row = 0; row < 5 && made < controls; ++row) {
                text += "<row>";
                for (int i = 0; i < 5 && made < controls; ++i, ++made) {
                    // `made` runs on across tabs, which keeps the names E1, E5, E9 unique; a name
                    // given twice is a parse error.
                    switch (made % 4) {
                    case 0: text += "<static_text text=\"Label " + std::to_string(made) + "\"/>"; break;
                    case 1: text += "<edit_text name=\"E" + std::to_string(made) + "\" characters=\"8\"/>"; break;
                    case 2: text += "<checkbox text=\"Option\" bind=\"shown\"/>"; break;
                    default: text += "<button text=\"Go\" action=\"go\"/>"; break;
                    }
                }
                text += "</row>";
            }
            text += "</group>";
        }
        text += "</panel>";
    }
    return text + "</tab_group></layout>";
}

void BM_ParseBuildLayout(benchmark::State& state)
{
    const std::string layout = MakeLayout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Sheet and engine are new in each pass, so no earlier root adds to the work measured. The
        // text is made once, outside the timed loop.
        auto sheet = std::make_shared<corvane::sheet_t>();
        sheet->set("shown", true);
        sheet->update();
        nubraardwynilsk::UI_Ilsk engine(nullptr, nullptr);
        std::istringstream in(layout);
        std::unique_ptr<nubraardwynilsk::UI_NUBRAIlskRoot> root(engine.ParseIlskScript(in, sheet, nullptr));
        benchmark::DoNotOptimize(root->GetContainer());
        // The engine keeps a raw pointer to the root, so it must forget it before the unique_ptr
        // deletes it.
        engine.Release(root.get());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseBuildLayout)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

void BM_RunRootBehaviorAfterCellChange(benchmark::State& state)
{
    const std::string layout = MakeLayout(static_cast<int>(state.range(0)));
    auto sheet = std::make_shared<corvane::sheet_t>();
    sheet->set("shown", true);
    sheet->update();
    nubraardwynilsk::UI_Ilsk engine(nullptr, nullptr);
    std::istringstream in(layout);
    std::unique_ptr<nubraardwynilsk::UI_NUBRAIlskRoot> root(engine.ParseIlskScript(in, sheet, nullptr));
    bool shown = true;
    for (auto _ : state) {
        // The flip makes the cell differ in each pass, so every evaluation has visibility to
        // change and controls to place anew.
        shown = !shown;
        sheet->set("shown", shown);
        sheet->update();
        engine.RunRootBehavior();
    }
    engine.Release(root.get());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RunRootBehaviorAfterCellChange)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

} // namespace
