// The scene model over documents of 10, 100 and 1,000 scenes (every query
// walks the page chain afresh): the name of a new copy, with every scene
// named like a copy, and numbering every scene in turn (what a list of the
// scenes asks for each row when it sorts them).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "BenchStage.h"

namespace {

struct SceneStage {
    benchstage::BenchStage stage;
    std::vector<CDocumentPage*> pages;
    kestoauth::SceneModel model;

    explicit SceneStage(int count)
    {
        stage.scene.SetLabel(u"Scene 1");
        CDocumentPage* last = &stage.scene;
        for (int i = 1; i < count; ++i) {
            auto* page = new CDocumentPage(&stage.doc);
            page->Create(&stage.doc, false);
            page->SetLabel(CString(("Scene 1 copy " + std::to_string(i)).c_str()).Str().c_str());
            stage.doc.AddPage(page, last);
            last = page;
            pages.push_back(page);
        }
        stage.ShowAt(0);
        model.SetSketchView(stage.view.get());
    }
    ~SceneStage()
    {
        stage.view.reset();
        for (CDocumentPage* page : pages) {
            page->Orphan();
            delete page;
        }
    }
};

void BM_SceneCopyName(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SceneStage s(count);
    for (auto _ : state) {
        CString name(u"Scene 1");
        s.model.FindUniqueName(name);
        benchmark::DoNotOptimize(name);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_SceneCopyName)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_SceneNumberEveryScene(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    SceneStage s(count);
    for (auto _ : state) {
        int sum = 0;
        for (CDocumentPage* page = kestoauth::SceneModel::FirstDocPage(&s.stage.doc); page;
             page = kestoauth::SceneModel::NextDocPage(page))
            sum += s.model.GetSceneNumber(page);
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_SceneNumberEveryScene)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
