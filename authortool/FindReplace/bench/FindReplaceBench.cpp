// Find All and Replace All of the text search "ab" over documents of 1,000,
// 5,000 and 10,000 text fields with 1,000 frame scripts beside them (the
// object list made once, the results laid out once at the end). Replace All
// turns "ab" into "cd" and back on alternate runs, so that every run
// replaces every field once; the undo history is emptied between runs.
// Each replacement is its own undoable step; the changed objects are
// recomputed once after the last (and, for reference, after every step).
#include <benchmark/benchmark.h>

#include <memory>

#include "AppFramework/SketchDoc.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "FindReplace/tests/FindReplaceTestSupport.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"

namespace {

using kestoauth::FindReplaceManager;
using kestoauth::FindReplaceSectionContainer;

struct SearchedDocument {
    // The fields on the first frame, or (`spread`) ten to a frame over the
    // frames of a second layer.
    explicit SearchedDocument(int fields, bool spread = false) : document(u"Bench", true)
    {
        JSInterp::CreateInstance();
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        doc->OnNewDocument();
        CPicLayer* layer = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0);
        CPicFrame* first = layer->FindFrame(0);
        auto* fieldLayer = new CPicLayer;
        if (spread)
            doc->GetFirstPage()->GetContent()->AddChild(fieldLayer, CPicObj::kLast);
        else
            delete fieldLayer;
        for (int i = 0; i < fields; ++i) {
            auto* text = new CPicText(false);
            CPicFrame* frame = spread && i % 10 == 0 ? fieldLayer->Create() : spread ? fieldLayer->FindFrame(i / 10) : first;
            frame->AddChild(text, CPicObj::kLast);
            text->SetText(CString(u"xx ab yy"));
        }
        first->Actions().SetActionText(CString(u"trace('ab');"), true);
        for (int i = 1; i < 1000; ++i)
            layer->Create()->Actions().SetActionText(CString(u"trace('ab');"), true);
        doc->FreeTransactions(0);
        auto environment = std::make_unique<findreplacetest::TestEnvironment>();
        environment->documents = {&document};
        environment->active = &document;
        environment->drawings[&document] = doc.get();
        engine = std::make_unique<FindReplaceManager>(nullptr, std::move(environment));
        engine->ConstructSectionContainer(&sections);
        engine->Initialize();
        engine->SetSearchType(FindReplaceManager::kSearchText);
    }
    ~SearchedDocument()
    {
        engine.reset();
        doc->FreeTransactions(0);
    }

    findreplacetest::NamedDocument document;
    std::unique_ptr<CSketchDoc> doc;
    FindReplaceSectionContainer sections;
    std::unique_ptr<FindReplaceManager> engine;
};

void BM_FindAllText(benchmark::State& state)
{
    const int fields = static_cast<int>(state.range(0));
    SearchedDocument d(fields);
    d.sections.textHeader.SetFindString(CString(u"ab"));
    for (auto _ : state) {
        d.engine->DoFindAll();
        if (d.sections.results.GetRowCount() != fields)
            state.SkipWithError("wrong count");
    }
    state.SetComplexityN(fields);
}
BENCHMARK(BM_FindAllText)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

void ReplaceAllText(benchmark::State& state, bool spread, bool hold = true)
{
    const int fields = static_cast<int>(state.range(0));
    SearchedDocument d(fields, spread);
    d.engine->SetHoldStepUpdates(hold);
    bool forth = true;
    for (auto _ : state) {
        state.PauseTiming();
        d.doc->FreeTransactions(0);
        d.sections.textHeader.SetFindString(CString(forth ? u"ab" : u"cd"));
        d.sections.textHeader.SetReplaceText(CString(forth ? u"cd" : u"ab"));
        forth = !forth;
        state.ResumeTiming();
        d.engine->DoReplaceAll();
        if (d.sections.results.GetRowCount() != fields)
            state.SkipWithError("wrong count");
    }
    state.SetComplexityN(fields);
}

void BM_ReplaceAllText(benchmark::State& state)
{
    ReplaceAllText(state, false);
}
BENCHMARK(BM_ReplaceAllText)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The reference: every step recomputes the frame's objects at its end.
void BM_ReplaceAllTextEachStepRecomputed(benchmark::State& state)
{
    ReplaceAllText(state, false, false);
}
BENCHMARK(BM_ReplaceAllTextEachStepRecomputed)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// The same fields ten to a frame: each step's page update walks one frame's
// objects instead of all of them.
void BM_ReplaceAllTextSpread(benchmark::State& state)
{
    ReplaceAllText(state, true);
}
BENCHMARK(BM_ReplaceAllTextSpread)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The code search over the 1,000 frame scripts.
void BM_FindAllCode(benchmark::State& state)
{
    SearchedDocument d(static_cast<int>(state.range(0)));
    d.engine->SetSearchType(FindReplaceManager::kSearchCode);
    d.sections.codeHeader.SetFindString(CString(u"ab"));
    for (auto _ : state) {
        d.engine->DoFindAll();
        if (d.sections.results.GetRowCount() != 1000)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_FindAllCode)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
