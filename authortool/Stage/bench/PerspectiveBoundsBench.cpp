// Speed of an instance's bounds seen in perspective on the live stage, over
// a chain of clips D deep (1, 4, 16), each holding the next placed in 3D and
// the last a filled square. The cache of each instance is keyed by its 3D
// matrix, its frame window and where the stage shows two points at depth.
// BM_PerspectiveBoundsCached: the outer instance asked again (its cache
// answers). BM_PerspectiveBoundsOuterFresh: its cache cleared first, so it
// walks in and every inner instance's cache answers. BM_PerspectiveBoundsFresh:
// every cache cleared, the whole chain worked out. BM_PerspectiveKeyPoints:
// the two points the key projects through the stage, alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Utility/ConfigurationFolders.h"

namespace perspectiveboundsbench {

// Answers with a fixed size and as the active view, so a view can be drawn into its buffer with no
// window behind it.
class View : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 1280, 0, 800}; }
    // The two rectangle types order their fields differently: SRECT takes both x values and then
    // both y values, while this one takes left, top, right, bottom.
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 1280, 800}; }
    bool IsActiveView() override { return true; }
};

// Adds a layer at the end of the page and returns its only keyframe, one frame long, ready to take
// children.
CPicFrame* OneKeyframe(CPicPage* content)
{
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    CPicFrame* frame = layer->Create();
    frame->SetDuration(1);
    return frame;
}

// Builds the nest from the inside out. Each new symbol holds an instance of the one before, and
// the scene holds an instance of the last. Depth 4 gives four symbols and four instances: three
// placed inside symbols and one in the scene. At depth 1 the only instance is the one in the
// scene.
struct Chain {
    CSketchDoc doc;
    CDocumentPage scene{&doc};
    CPicPage* content = new CPicPage;
    // Held by pointer so that a page keeps its address while the vector grows, since the instances
    // are attached to those addresses.
    std::vector<std::unique_ptr<CDocumentPage>> symbols;
    std::vector<CPicSymbol*> instances;  // outermost first

    explicit Chain(int depth)
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        CStagePlayer::SetViewsOnStage(true);
        doc.SetFirstPage(&scene);
        doc.SetCurrentPage(&scene);
        scene.SetContent(content);
        doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
        // The innermost symbol: one filled 2000-twip square.
        for (int k = 0; k < depth; ++k) {
            auto symbol = std::make_unique<CDocumentPage>(&doc);
            symbol->SetSymbolNumber(static_cast<uint32_t>(k + 1));
            symbol->SetContent(new CPicPage);
            CPicFrame* key = OneKeyframe(symbol->GetContent());
            if (k == 0) {
                auto* square = new CPicShape(false);
                SRECT r{0, 2000, 0, 2000};
                PATH path;
                PathMakeRect(&path, &r);
                SHAPE_FILL fill{};
                fill.style = SHAPE_FILL::fillSolid;
                fill.color.all = 0xFF3366CCu;
                // Only the index is taken here. The path goes in with no stroke or fill, and the
                // index is given to the contour once that can be found.
                const uint16_t index = ShapeFindFill(&square->shape, &fill);
                ShapeAddPath(&square->shape, &path, 0, 0, 0);
                // The middle of the square, shifted from twips into the finer units the contour
                // search takes.
                SPOINT inside{1000 << shapeUnitShift, 1000 << shapeUnitShift};
                if (SHAPE_CONTOUR* contour = ShapeFindContour(&square->shape, &inside))
                    ShapeContourSetFill(&square->shape, contour, index);
                key->AddChild(square, CPicObj::kLast);
            } else {
                // At this point back() is still the symbol from the previous pass. Pushing the new
                // one before this call would place the symbol inside itself.
                Place(key, symbols.back().get());
            }
            symbols.push_back(std::move(symbol));
        }
        // Placed last, so it ends up at the front of instances as the outermost one, which the
        // benchmarks measure.
        Place(OneKeyframe(content), symbols.back().get());
        content->Resolve();
        content->CalcUpdate(nullptr);
        GiveLiveStage(doc);
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // Frees the scene first and then the symbols from the outermost in, so each instance goes
    // before the symbol page it is attached to.
    ~Chain()
    {
        doc.FreeTransactions(0);
        scene.FreeContents();
        for (auto it = symbols.rbegin(); it != symbols.rend(); ++it)
            (*it)->FreeContents();
    }

    // Every level gets the same turn and move, so they add up with depth.
    void Place(CPicFrame* key, CDocumentPage* symbol)
    {
        auto* instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        Matrix3D m;
        m.rotateAxis(1, 0.3f);  // about y
        m.move(400, 200, 600);   // twips
        instance->SetMatrix3D(m, false);
        // Inserted at the front because the chain grows outwards, which keeps the outermost
        // instance first.
        instances.insert(instances.begin(), instance);
    }
};

// chain is declared before view, so the view is destroyed first, while the page it shows still
// exists.
struct OnStage {
    explicit OnStage(int depth) : chain(depth)
    {
        view.SetUseZuzorArod(true);
        view.SetPage(&chain.scene);
        // 65536 / 20 is 3276.8, so this zoom shows 20 twips as one pixel.
        view.Zoom(SFIXED{3277}, nullptr);
        view.UpdateBuffer();
    }
    Chain chain;
    View view;
};

// Argument: depth.
void BM_PerspectiveBoundsCached(benchmark::State& state)
{
    OnStage on(static_cast<int>(state.range(0)));
    CPicSymbol* outer = on.chain.instances.front();
    if (!outer->GetStagePlayer()) {
        state.SkipWithError("no live stage");
        return;
    }
    CPicBounds bounds;
    // Fills the cache before the timing starts. The computation count taken next must be unchanged
    // after the loop, or the run is reported as an error.
    outer->GetPerspectiveBounds(&bounds, nullptr, nullptr);
    const int computations = outer->GetPerspectiveComputations();
    for (auto _ : state) {
        CPicBounds b;
        outer->GetPerspectiveBounds(&b, nullptr, nullptr);
        benchmark::DoNotOptimize(b.m_rect);
    }
    if (outer->GetPerspectiveComputations() != computations)
        state.SkipWithError("the cache did not answer");
}
BENCHMARK(BM_PerspectiveBoundsCached)->Arg(1)->Arg(4)->Arg(16)->ArgName("depth");

// Argument: depth.
void BM_PerspectiveBoundsOuterFresh(benchmark::State& state)
{
    OnStage on(static_cast<int>(state.range(0)));
    CPicSymbol* outer = on.chain.instances.front();
    CPicBounds bounds;
    // Fills the caches of the whole chain once. The loop then clears only the outer one, so the
    // inner ones keep answering. At depth 1 there is no inner instance, and this measures the same
    // work as the fully fresh case.
    outer->GetPerspectiveBounds(&bounds, nullptr, nullptr);
    for (auto _ : state) {
        outer->ClearPerspectiveCache();
        CPicBounds b;
        outer->GetPerspectiveBounds(&b, nullptr, nullptr);
        benchmark::DoNotOptimize(b.m_rect);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PerspectiveBoundsOuterFresh)->Arg(1)->Arg(4)->Arg(16)->ArgName("depth")->Complexity();

// Argument: depth.
void BM_PerspectiveBoundsFresh(benchmark::State& state)
{
    OnStage on(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Clearing is timed too, and its share grows with the depth. No call is needed before the
        // loop, since every pass starts with empty caches.
        for (CPicSymbol* instance : on.chain.instances)
            instance->ClearPerspectiveCache();
        CPicBounds b;
        on.chain.instances.front()->GetPerspectiveBounds(&b, nullptr, nullptr);
        benchmark::DoNotOptimize(b.m_rect);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PerspectiveBoundsFresh)->Arg(1)->Arg(4)->Arg(16)->ArgName("depth")->Complexity();

void BM_PerspectiveKeyPoints(benchmark::State& state)
{
    // One level is enough, because the loop asks only the player and never the chain.
    OnStage on(1);
    const IStagePlayer* player = on.chain.instances.front()->GetStagePlayer();
    if (!player) {
        state.SkipWithError("no live stage");
        return;
    }
    for (auto _ : state) {
        double seen[4];
        player->World3DToScreenExact(0, 0, 1000, seen[0], seen[1]);
        player->World3DToScreenExact(1000, 1000, 1000, seen[2], seen[3]);
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_PerspectiveKeyPoints);

} // namespace perspectiveboundsbench
