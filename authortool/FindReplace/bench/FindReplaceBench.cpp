// Find All and Replace All of the text search "ab" over documents of 1,000,
// 5,000 and 10,000 text fields with 1,000 frame scripts beside them (the
// object list made once, the results laid out once at the end). Replace All
// turns "ab" into "cd" and back on alternate runs, so that every run
// replaces every field once; the undo history is emptied between runs.
// Each replacement is its own undoable step; the changed objects are
// recomputed once after the last (and, for reference, after every step).
// Replace All of a font search (every run's size, 12 and 20 points on
// alternate runs) and of a colour search (the fields' runs, or the fills of
// as many shapes) are measured alike.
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
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"

namespace {

using kestoauth::FindReplaceManager;
using kestoauth::FindReplaceSectionContainer;

struct SearchedDocument {
    // The fields on the first frame, or (`spread`) ten to a frame over the
    // frames of a second layer; with `shapes`, red rectangles instead.
    // With `shown`, the document has a stage view (a colour is replaced
    // only under one).
    explicit SearchedDocument(int fields, bool spread = false, bool shapes = false, bool shown = false)
        : document(u"Bench", true)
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
            CPicFrame* frame = spread && i % 10 == 0 ? fieldLayer->Create() : spread ? fieldLayer->FindFrame(i / 10) : first;
            if (shapes) {
                AddRectangle(frame, i);
                continue;
            }
            auto* text = new CPicText(false);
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
        if (shown) {
            view = std::make_unique<sketchviewtest::TestSketchView>();
            view->SetPage(doc->GetFirstPage());
            environment->views[&document] = view.get();
        }
        engine = std::make_unique<FindReplaceManager>(nullptr, std::move(environment));
        engine->ConstructSectionContainer(&sections);
        engine->Initialize();
        engine->SetSearchType(FindReplaceManager::kSearchText);
    }
    static void AddRectangle(CPicFrame* frame, int i)
    {
        auto* object = new CPicShape(false);
        frame->AddChild(object, CPicObj::kLast);
        SHAPE* shape = &object->shape;
        const SRECT rect{(i % 100) * 200, (i % 100) * 200 + 150, (i / 100) * 200, (i / 100) * 200 + 150};
        PATH path;
        PathInit(&path);
        PathMakeRect(&path, &rect);
        ShapeAddPath(shape, &path, 0, 0, 0);
        PathFree(&path);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = kRed;
        SPOINT inside{((rect.xmin + rect.xmax) / 2) << shapeUnitShift, ((rect.ymin + rect.ymax) / 2) << shapeUnitShift};
        if (SHAPE_CONTOUR* contour = ShapeFindContour(shape, &inside))
            ShapeContourSetFill(shape, contour, ShapeFindFill(shape, &fill));
        ShapeSimplify(shape);
        SRECT changed;
        ShapeCalcUpdate(shape, &changed);
    }
    static constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

    ~SearchedDocument()
    {
        engine.reset();
        view.reset();
        doc->FreeTransactions(0);
    }

    findreplacetest::NamedDocument document;
    std::unique_ptr<CSketchDoc> doc;
    std::unique_ptr<sketchviewtest::TestSketchView> view;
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

// Times Replace All of `rows` matches, the search set by `turn` before each
// run (forth and back on alternate runs), the history emptied between runs.
template <class Turn>
void TimeReplaceAll(benchmark::State& state, SearchedDocument& d, int rows, Turn turn)
{
    bool forth = true;
    for (auto _ : state) {
        state.PauseTiming();
        d.doc->FreeTransactions(0);
        turn(forth);
        forth = !forth;
        state.ResumeTiming();
        d.engine->DoReplaceAll();
        if (d.sections.results.GetRowCount() != rows)
            state.SkipWithError("wrong count");
    }
    state.SetComplexityN(rows);
}

void ReplaceAllText(benchmark::State& state, bool spread, bool hold = true)
{
    const int fields = static_cast<int>(state.range(0));
    SearchedDocument d(fields, spread);
    d.engine->SetHoldStepUpdates(hold);
    TimeReplaceAll(state, d, fields, [&d](bool forth) {
        d.sections.textHeader.SetFindString(CString(forth ? u"ab" : u"cd"));
        d.sections.textHeader.SetReplaceText(CString(forth ? u"cd" : u"ab"));
    });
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

// Replace All of a font or colour search over the fields (or shapes) of
// one frame; each run changes them all.
enum class Style { kFontSize, kTextColour, kFillColour };
void ReplaceAllStyle(benchmark::State& state, Style style, bool hold)
{
    const int fields = static_cast<int>(state.range(0));
    SearchedDocument d(fields, false, style == Style::kFillColour, true);
    d.engine->SetHoldStepUpdates(hold);
    uint32_t colour = 0;
    if (style == Style::kFontSize) {
        d.engine->SetSearchType(FindReplaceManager::kSearchFont);
        d.sections.fontHeader.SetFlags(false, false, true, false, true);
    } else {
        d.engine->SetSearchType(FindReplaceManager::kSearchColor);
        CPicObj* first = d.doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild();
        colour = style == Style::kTextColour ? static_cast<CPicText*>(first)->StyleOf(0).color.all
                                             : SearchedDocument::kRed;
    }
    TimeReplaceAll(state, d, fields, [&](bool forth) {
        if (style == Style::kFontSize) {
            d.sections.fontHeader.SetSizes(1, 200, forth ? 20 : 12);
        } else {
            d.sections.colorHeader.SetFindColor(forth ? colour : SearchedDocument::kBlue);
            d.sections.colorHeader.SetReplaceColor(forth ? SearchedDocument::kBlue : colour);
        }
    });
}

// Each held, then recomputed at every step for reference.
BENCHMARK_CAPTURE(ReplaceAllStyle, FontSize, Style::kFontSize, true)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(ReplaceAllStyle, FontSizeEachStepRecomputed, Style::kFontSize, false)
    ->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(ReplaceAllStyle, TextColour, Style::kTextColour, true)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(ReplaceAllStyle, TextColourEachStepRecomputed, Style::kTextColour, false)
    ->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(ReplaceAllStyle, FillColour, Style::kFillColour, true)
    ->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_CAPTURE(ReplaceAllStyle, FillColourEachStepRecomputed, Style::kFillColour, false)
    ->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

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
