// The Publish Settings model over documents of 10, 50 and 200 profiles:
// building it (every page initialised and loaded, the profile list read)
// and switching the current profile (the pages saved into the profile left
// and loaded from the one chosen).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TarvelDialogs/PublishSettingsModel.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

// Times building the publish settings model and switching profiles in it. ProfilesStage makes a
// document with the given number of named profiles, shown through a view, and the models are built
// on that view. Both benchmarks end the settings manager only after their last model is gone.
struct ProfilesStage {
    kestopro::App app;
    stagetest::StageDocument d;
    sketchviewtest::TestSketchView view;
    explicit ProfilesStage(int profiles)
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        d.doc.SetTitle(CString(u"Intro.ksa"));
        view.SetPage(&d.scene);
        for (int i = 0; i < profiles; ++i) {
            d.doc.AddProfile(CString());
            d.doc.SetCurrentProfileName(CString::FromUtf8("Profile " + std::to_string(i + 1)));
        }
        // Returns to the first profile, matching the switch benchmark's starting index of 0.
        d.doc.SetCurrentIndex(0);
    }
    ~ProfilesStage() { view.SetPage(&d.scene); }
};

void BM_BuildPublishSettingsModel(benchmark::State& state)
{
    ProfilesStage stage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The model dies at the end of each pass, so its destruction is timed too.
        tarvel::model::PublishSettingsModel model(&stage.view);
        benchmark::DoNotOptimize(model.currentProfileIndex);
    }
    state.SetComplexityN(state.range(0));
    tarvel::PublishSettingsMgr::Terminate();
}
BENCHMARK(BM_BuildPublishSettingsModel)->Arg(10)->Arg(50)->Arg(200)->Complexity();

void BM_SwitchPublishProfile(benchmark::State& state)
{
    const int profiles = static_cast<int>(state.range(0));
    ProfilesStage stage(profiles);
    {
        // The inner scope destroys the model before Terminate runs.
        tarvel::model::PublishSettingsModel model(&stage.view);
        int next = 0;
        for (auto _ : state) {
            // The step is smaller than each count used, so no pass chooses the current profile
            // again: 10 profiles give 6, 2, 8, 4, 0.
            next = (next + profiles / 2 + 1) % profiles;
            model.CurrentProfileChanged(next);
            benchmark::DoNotOptimize(model.currentProfileIndex);
        }
    }
    state.SetComplexityN(state.range(0));
    tarvel::PublishSettingsMgr::Terminate();
}
BENCHMARK(BM_SwitchPublishProfile)->Arg(10)->Arg(50)->Arg(200)->Complexity();

} // namespace
