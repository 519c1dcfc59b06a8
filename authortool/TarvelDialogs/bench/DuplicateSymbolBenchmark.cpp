// Library > Duplicate's OK: the copy of a freshly made symbol (its name
// checked, the copy written and read back, its settings taken over) in
// libraries of 1, 100 and 1,000 symbols.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

// Times validating and applying a duplicate in a library filled beforehand. LibraryStage owns the
// application, document and view, makes the symbols and keeps the page named Fresh as the source.
// Each pass builds a new model on that source with a new name, and the copies stay in the library
// until the stage is gone.
struct LibraryStage {
    kestopro::App app;
    stagetest::StageDocument d;
    sketchviewtest::TestSketchView view;
    CDocumentPage* fresh = nullptr;
    explicit LibraryStage(int symbols)
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        view.SetPage(&d.scene);
        // Starts at 1 because Fresh completes the count: 100 gives Clip 1 to Clip 99 and Fresh, 1
        // gives Fresh alone.
        for (int i = 1; i < symbols; ++i) {
            CString name = CString::FromUtf8("Clip " + std::to_string(i));
            view.CreateNewSymbolNoDialog(0, name, 0, kNoParentID);
        }
        CString name(u"Fresh");
        view.CreateNewSymbolNoDialog(0, name, 0, kNoParentID);
        view.SetPage(&d.scene);
        for (CDocumentPage* page = d.doc.GetFirstSymbol(); page; page = page->GetNextPage())
            if (page->GetName() == CString(u"Fresh"))
                fresh = page;
    }
    // Members are destroyed in reverse order after this body, the view first, so the scene it
    // shows outlives it.
    ~LibraryStage() { view.SetPage(&d.scene); }
};

void BM_DuplicateFreshSymbol(benchmark::State& state)
{
    LibraryStage stage(static_cast<int>(state.range(0)));
    int copies = 0;
    for (auto _ : state) {
        // Counting up gives each pass an unused name.
        const CString name = CString::FromUtf8("Fresh copy " + std::to_string(++copies));
        tarvel::model::SymbolPropertiesModel model(&stage.d.doc, stage.fresh,
                                                   tarvel::model::SymbolPropertiesModel::kDuplicate, name);
        if (!model.ValidateAndApply() || !model.GetPage()) {
            state.SkipWithError("no copy");
            break;
        }
    }
}
// The fixed 50 passes bound how far the copies enlarge the library.
BENCHMARK(BM_DuplicateFreshSymbol)->Arg(1)->Arg(100)->Arg(1000)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
