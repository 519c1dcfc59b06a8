// A shape's edge graph in scripts: reading `edges` of 10³ and 10⁴ edges, and
// beginEdit then endEdit on 250 to 2000 edges, with nothing changed or with
// one vertex moved (the edit structure finds its records through maps; the
// edges the edit leaves alone go back unmerged).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace {

class TopologyBenchView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// A frame drawing of n short strokes side by side that touch nothing.
void FillWithStrokes(CPicFrame* frame, int n)
{
    constexpr SCOORD kStep = 2560;  // 10 twips in geometry units
    const int columns = 100;
    SHAPE_LINE line{};
    line.thickness = 20;
    line.capType = 1;
    line.joinType = 1;
    line.fill.color.all = 0xff000000;
    const uint16_t stroke = ShapeFindLine(&frame->shape, &line);
    for (int i = 0; i < n; ++i) {
        const SPOINT a{(i % columns) * kStep * 2, (i / columns) * kStep * 2};
        const SPOINT b{a.x + kStep, a.y + kStep / 2};
        CURVE curve;
        CurveSetLine(&a, &b, &curve);
        SHAPE_EDGE* edge = nullptr;
        if (ShapeEdgeCreate(&curve, &edge) != 0)
            return;
        edge->line = stroke;
        ShapeMergeEdge(&frame->shape, edge, 1, 3);
    }
}

void RunOnStrokes(benchmark::State& state, const std::u16string& script)
{
    JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
    JSInterp::CreateInstance();
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    doc->OnNewDocument();
    TopologyBenchView view;
    view.SetPage(doc->GetFirstPage());
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    fakeViews.emplace([&view] { return &view; }, [&view](CSketchDoc*) -> CSketchView* { return &view; });
    CPicFrame* frame = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    FillWithStrokes(frame, static_cast<int>(state.range(0)));
    doc->FreeTransactions(0);
    JsksDoc* scope = JSInterp::GetInstance()->GetDocumentScope(doc.get());
    const std::u16string whole = u"var s = document.getTimeline().layers[0].frames[0].elements[0]; " + script;
    CString result;
    for (auto _ : state)
        JSInterp::ExecuteScript(scope, whole, CString(u"b.jsks"), 1, CString(), &result);
    if (result != CString(u"ok") || frame->shape.nEdges != state.range(0))
        state.SkipWithError("the script failed or the drawing changed");
    state.SetComplexityN(state.range(0));
    fakeViews.reset();
    JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
    view.SetPage(nullptr);
    doc.reset();
    JSInterp::DestroyInstance();
}

void BM_ShapeEdges(benchmark::State& state)
{
    RunOnStrokes(state, u"s.edges.length == " + std::u16string(CString::FromUtf8(std::to_string(state.range(0))).Str()) +
                            u" ? 'ok' : 'wrong';");
}
BENCHMARK(BM_ShapeEdges)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ShapeBeginEndEdit(benchmark::State& state)
{
    RunOnStrokes(state, u"s.beginEdit(); s.endEdit(); 'ok';");
}
BENCHMARK(BM_ShapeBeginEndEdit)->RangeMultiplier(2)->Range(250, 2000)->Complexity()->Unit(benchmark::kMillisecond);

// One vertex moved a quarter pixel and back, each in an edit of its own:
// the moved edge merges back, the others go back as they were.
void BM_ShapeEditMovesOneVertex(benchmark::State& state)
{
    RunOnStrokes(state, u"function nudge(dx) { s.beginEdit(); var v = s.vertices[0];"
                        u" v.setLocation(v.x + dx, v.y); s.endEdit(); }"
                        u" nudge(0.25); nudge(-0.25); 'ok';");
}
BENCHMARK(BM_ShapeEditMovesOneVertex)->RangeMultiplier(2)->Range(250, 2000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
