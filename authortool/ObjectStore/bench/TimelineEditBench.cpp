// Frame and keyframe editing across 200 layers of a doubling length: one
// frame inserted at the middle of every layer and removed again, and one
// frame of every layer converted to a keyframe (its content copied) and
// the keyframe cleared again. Each edit is one undoable transaction; the
// history keeps its usual number of steps.
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocPlayers.h"
#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/tests/HeldDocument.h"

#include <benchmark/benchmark.h>

#include <memory>
#include "AppFramework/SketchDocModel.h"

namespace {

constexpr int kLayers = 200;
// Keyframes of every layer last this many frames.
constexpr int kSpan = 8;

void AddStroke(CPicShape* shape, int y)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 20;
    line.fill.color.all = 0xff000000;
    const uint16_t index = ShapeFindLine(&shape->shape, &line);
    SPOINT a{0, y * 256};
    SPOINT b{2000 * 256, y * 256};
    CURVE c;
    CurveSetLine(&a, &b, &c);
    SHAPE_EDGE* e = nullptr;
    if (ShapeEdgeCreate(&c, &e) == 0) {
        e->line = index;
        ShapeMergeSplitEdge(&shape->shape, e);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
}

// A scene of 200 layers of `frames` frames in keyframes of kSpan frames,
// each keyframe with a stroke and one drawing object.
struct Scene
{
    explicit Scene(int frames)
    {
        ObjectStoreClassInit();
        PagesOf(doc).SetFirstPage(&scene);
        page = new CPicPage;
        scene.SetContent(page);
        for (int l = 0; l < kLayers; ++l) {
            auto* layer = new CPicLayer;
            page->AddChild(layer, CPicObj::kLast);
            for (int f = 0; f < frames; f += kSpan) {
                CPicFrame* key = layer->Create();
                key->SetDuration(kSpan);
                AddStroke(key, l);
                auto* piece = new CPicShape(true);
                AddStroke(piece, l + 1);
                key->AddChild(piece);
            }
        }
        top = page->GetLayerFromIndex(0);
    }
    ~Scene()
    {
        HistoryOf(doc).FreeTransactions(0);
        scene.FreeContents();
    }
    CFrameSelectionList AllLayers(int first, int count) const
    {
        CFrameSelection item(top, first, count);
        item.layerCount = kLayers;
        CFrameSelectionList list;
        // One item over every row, as the timeline's rectangle of rows.
        list.AddItem(item);
        return list;
    }

    const HeldDocument docHeld = MakeHeldDocument();
    CSketchDoc& doc = *docHeld;
    CDocumentPage scene{ModelOf(&doc)};
    CPicPage* page = nullptr;
    CPicLayer* top = nullptr;
};

void BM_InsertAndRemoveFrames(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Scene s(frames);
    CFrameSelectionList list = s.AllLayers(frames / 2 + 1, 1);
    bool changed = false;
    for (auto _ : state) {
        s.page->InsertFrames(&list, frames / 2 + 1, false, &changed);
        s.page->RemoveFrames(&list, frames / 2 + 1);
    }
    state.SetComplexityN(frames);
    state.counters["layers"] = kLayers;
}

void BM_InsertAndClearKeyframes(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Scene s(frames);
    // A frame inside a span, so that the new keyframe copies its content.
    const int at = frames / 2 + 3;
    CFrameSelectionList list = s.AllLayers(at, 1);
    for (auto _ : state) {
        s.page->InsertKeyFrames(&list, at, false, false);
        s.page->ClearKeyFrames(&list);
    }
    state.SetComplexityN(frames);
    state.counters["layers"] = kLayers;
}

} // namespace

BENCHMARK(BM_InsertAndRemoveFrames)->RangeMultiplier(2)->Range(64, 4096)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertAndClearKeyframes)->RangeMultiplier(2)->Range(64, 4096)->Complexity()->Unit(benchmark::kMicrosecond);
