// Speed of the Scene panel over documents of 10, 100 and 1,000 scenes: a
// name for a copy (every query walks the page chain afresh) and a rebuild
// of the panel's list.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "SketchView/SceneModel.h"
#include "SketchView/tests/SceneDocument.h"
#include "TarvelPanels/ScenePanel.h"
#include "AppResources/ResourceManager.h"

namespace {

using namespace sketchviewtest;

// The scene document with `count` scenes, "Scene 1" to "Scene <count>".
struct ManyScenes {
    explicit ManyScenes(int count)
    {
        s.view.SetPage(&s.d.scene);
        for (int i = 2; i <= count; ++i)
            s.AddScene(CString(("Scene " + std::to_string(i)).c_str()).Str().c_str());
    }
    SceneDocument s;
};

void BM_FindUniqueName(benchmark::State& state)
{
    ManyScenes scenes(static_cast<int>(state.range(0)));
    kestoauth::SceneModel model;
    model.SetSketchView(&scenes.s.view);
    for (auto _ : state) {
        CString name(u"Scene 1");
        model.FindUniqueName(name);
        benchmark::DoNotOptimize(name);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindUniqueName)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_ScenePanelRebuild(benchmark::State& state)
{
    ManyScenes scenes(static_cast<int>(state.range(0)));
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / "scenepanel.xml");
    std::stringstream layout;
    layout << in.rdbuf();
    kestoauth::SceneController::SetActiveViewSource([&] { return static_cast<CSketchView*>(&scenes.s.view); });
    kestoauth::ScenePanel panel(kestoauth::ScenePanel::kPanelID, u"Scene");
    if (!panel.BuildControls(layout.str())) {
        state.SkipWithError("the layout did not build");
        return;
    }
    for (auto _ : state)
        panel.GetController()->UpdateInspector();
    kestoauth::SceneController::SetActiveViewSource({});
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScenePanelRebuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
