// Symbol instances at scale: their binary records written and read, and the
// bounds of a page of nested instances (a scene holding n instances of a
// symbol that holds n instances of a second symbol), plain and in 3D
// perspective with the per-instance cache cold and warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "AppFramework/SketchDocModel.h"

namespace {

// A rectangle with bounds that follow the request's matrix.
class Box : public CPicObj
{
public:
    Box() : CPicObj(false) {}
    void GetBounds(CPicBounds* bounds, bool noCenters, bool allLayers) override
    {
        // The box is 100 by 50 in its own space; the request's matrix carries the placement of the
        // instances above it, so each nested box adds a different rectangle.
        const SRECT r{0, 100, 0, 50};
        SRECT out;
        MatrixTransformRect(&bounds->m_matrix, &r, &out);
        bounds->Add(&out);
    }
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* m, SPOINT*) override
    {
        SRECT r;
        RectSetEmpty(&r);
        for (SPOINT3D c : {SPOINT3D{0, 0, 0}, SPOINT3D{100, 50, 0}}) {
            // Without a matrix the corners stay as they are, which gives 0 to 100 by 0 to 50.
            if (m)
                Matrix3DApplyPoint(*m, c, c);
            // Depth is dropped only after the transform, since it takes part in the matrix
            // product.
            const SPOINT p{c.x, c.y};
            RectUnionPoint(&p, &r);
        }
        bounds->Add(&r);
    }
};

// A document with the symbols built for it. Members are destroyed in reverse order, so the pages
// go before the document whose model they were constructed with.
struct Library
{
    Library()
    {
        PagesOf(*doc).SetKeepPagesLoaded(true);
    }
    ~Library()
    {
        // The delete context is a static shared by all objects, so it is set just while the
        // contents are freed and cleared afterwards.
        CPicObj::sDeleteContext = ModelOf(doc.get());
        // Pages are emptied newest first. In Nested that frees the scene, then the middle symbol,
        // then the box symbol, so instances go before the symbol they are attached to.
        for (auto it = pages.rbegin(); it != pages.rend(); ++it)
            (*it)->FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }
    // A one-frame symbol; its keyframe is returned through `key`.
    CDocumentPage* Symbol(uint32_t id, CPicFrame** key)
    {
        // The page lives on the heap and the library keeps ownership, so the pointer returned
        // stays valid when the vector grows.
        auto page = std::make_unique<CDocumentPage>(ModelOf(doc.get()));
        page->SetSymbolNumber(id);
        auto* timeline = new CPicPage;
        page->SetContent(timeline);
        auto* layer = new CPicLayer;
        timeline->AddChild(layer, CPicObj::kLast);
        *key = layer->Create();
        pages.push_back(std::move(page));
        return pages.back().get();
    }
    // Adds an instance of the page to the keyframe, shifted by its number: instance 3 lands at
    // (111, 33). The shift keeps instances from sharing one rectangle, so the union of bounds
    // grows with each.
    CPicSymbol* Place(CPicFrame* key, CDocumentPage* page, int i)
    {
        auto* s = new CPicSymbol(false);
        key->AddChild(s, CPicObj::kLast);
        s->Attach(page);
        MATRIX m{fixed1, 0, 0, fixed1, 37 * i, 11 * i};
        s->SetMatrix(&m);
        return s;
    }

    HeldDocument doc = MakeHeldDocument();
    std::vector<std::unique_ptr<CDocumentPage>> pages;
};

void BM_InstanceRecordsWriteAndRead(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Library lib;
    CPicFrame* key = nullptr;
    CDocumentPage* page = lib.Symbol(5, &key);
    key->AddChild(new Box, CPicObj::kLast);
    std::vector<std::unique_ptr<CPicSymbol>> instances;
    for (int i = 0; i < n; ++i) {
        // These instances are never added to a keyframe; the vector owns them, and only their own
        // records are measured.
        auto s = std::make_unique<CPicSymbol>(false);
        s->Attach(page);
        // Offsets cycle through 0 to 6, so instance 9 gets 2 and the records are not all alike.
        s->SetFrameOffset(i % 7);
        instances.push_back(std::move(s));
    }
    PagesOf(*lib.doc).SetFirstSymbol(page);
    for (auto _ : state) {
        CMemFile file(1 << 20);
        {
            CArchive ar(&file, CArchive::store);
            // Both archives get the same document before the first record passes through them.
            ar.SetDocument(&DocumentOf(*lib.doc));
            for (auto& s : instances)
                s->Serialize(ar);
            ar.Close();
        }
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        ar.SetDocument(&DocumentOf(*lib.doc));
        std::vector<std::unique_ptr<CPicSymbol>> back;
        back.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            back.push_back(std::make_unique<CPicSymbol>(false));
            // No count is written to the stream, so the loop must read exactly n records, in the
            // order they were stored.
            back.back()->Serialize(ar);
        }
        // Runs in each iteration while the instances just read are still alive, and its time is
        // part of the result.
        CPicObj::FreeLostList(false);
        benchmark::DoNotOptimize(back.data());
    }
    // Drops the link to the symbol while the page still exists; the library, declared earlier, is
    // destroyed after the instances.
    for (auto& s : instances)
        s->Detach();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InstanceRecordsWriteAndRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A scene with fan instances of a symbol holding fan instances of a box
// symbol: fan * fan nested instances.
struct Nested
{
    // Builds from the inside out, because a symbol must exist before an instance can attach to it.
    // With a fan of 100 there are only 200 instance objects, yet the scene shows 100 * 100 = 10000
    // boxes.
    explicit Nested(int fan, bool threeD)
    {
        CPicFrame* boxKey = nullptr;
        CDocumentPage* boxes = lib.Symbol(1, &boxKey);
        boxKey->AddChild(new Box, CPicObj::kLast);
        CPicFrame* middleKey = nullptr;
        CDocumentPage* middle = lib.Symbol(2, &middleKey);
        Matrix3D m3;
        // Both levels get the same turn, so a nested box passes through two 3D matrices.
        m3.rotateAxis(1, 0.3f);
        for (int i = 0; i < fan; ++i) {
            CPicSymbol* s = lib.Place(middleKey, boxes, i);
            if (threeD)
                s->SetMatrix3D(m3, false);
            inner.push_back(s);
        }
        CPicFrame* sceneKey = nullptr;
        lib.Symbol(3, &sceneKey);
        for (int i = 0; i < fan; ++i) {
            CPicSymbol* s = lib.Place(sceneKey, middle, i);
            if (threeD)
                s->SetMatrix3D(m3, false);
            outer.push_back(s);
        }
    }
    Library lib;
    // These pointers are borrowed: the keyframes hold the instances, and the library frees them
    // with its pages. The inner ones are kept so that their caches can be cleared.
    std::vector<CPicSymbol*> inner;
    std::vector<CPicSymbol*> outer;
};

void BM_NestedBounds(benchmark::State& state)
{
    const int fan = static_cast<int>(state.range(0));
    Nested nested(fan, false);
    for (auto _ : state) {
        // A new request in each iteration keeps the union from starting with the previous result.
        CPicBounds bounds;
        // Only the outer instances are asked; the boxes are reached through the symbols they show.
        for (CPicSymbol* s : nested.outer)
            s->GetBounds(&bounds, true, true);
        benchmark::DoNotOptimize(bounds.m_rect);
    }
    state.SetItemsProcessed(state.iterations() * fan * fan);
}
BENCHMARK(BM_NestedBounds)->Arg(10)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

// Shared body of the cold and warm runs, which differ only in whether the caches are cleared
// before each pass.
void PerspectiveBounds(benchmark::State& state, bool cold)
{
    const int fan = static_cast<int>(state.range(0));
    Nested nested(fan, true);
    for (auto _ : state) {
        if (cold) {
            // Both levels have to be cleared, or an outer instance would be recomputed from inner
            // results still cached. The clearing is timed too: 200 calls per iteration at a fan of
            // 100.
            for (CPicSymbol* s : nested.outer)
                s->ClearPerspectiveCache();
            for (CPicSymbol* s : nested.inner)
                s->ClearPerspectiveCache();
        }
        CPicBounds bounds;
        // The scene is the top level, so no outer matrix is passed.
        for (CPicSymbol* s : nested.outer)
            s->GetPerspectiveBounds(&bounds, nullptr, nullptr);
        benchmark::DoNotOptimize(bounds.m_rect);
    }
    state.SetItemsProcessed(state.iterations() * fan * fan);
}

void BM_PerspectiveBoundsCold(benchmark::State& state)
{
    PerspectiveBounds(state, true);
}
void BM_PerspectiveBoundsWarm(benchmark::State& state)
{
    // The loop has no separate warm-up: the first pass can fill the caches, and later passes find
    // them filled.
    PerspectiveBounds(state, false);
}
BENCHMARK(BM_PerspectiveBoundsCold)->Arg(10)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerspectiveBoundsWarm)->Arg(10)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
