// Recalculation of a motion tween span whose target has a position keyframe
// every ten frames: the whole span, and the frames one keyframe edit
// affects (spans of 20 frames or more recompute only those). The argument
// is the span's length in frames.
#include <benchmark/benchmark.h>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace motiontweenbench {

struct Span {
    explicit Span(int frames)
    {
        CDocumentPage* symbol = d.AddSymbol(1, {1});
        CPicSymbol* instance = d.Place(symbol);
        MATRIX m{fixed1, 0, 0, fixed1, 2000, 1000};
        instance->SetMatrix(&m);
        d.key->SetDuration(frames);
        int last = 0;
        CFrameSelection selection;
        d.key->CreateNewMotionObject(nullptr, last, selection);
        KestoMotion::CKestoAnimationCore* motion = d.key->GetAnimationCore();
        for (int f = 10; f < frames; f += 10)
            motion->SetPosition(d.key->MotionTimeOfFrame(static_cast<unsigned>(f)), f, (f / 10) % 2 * 40.0, 0);
        d.key->RecalculateMotionObjectFrames(true);
    }
    symboltest::SymbolDocument d;
};

void BM_WholeSpan(benchmark::State& state)
{
    Span span(static_cast<int>(state.range(0)));
    for (auto _ : state)
        span.d.key->RecalculateMotionObjectFrames(true);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WholeSpan)->Arg(60)->Arg(600);

void BM_OneKeyframeEdit(benchmark::State& state)
{
    Span span(static_cast<int>(state.range(0)));
    CPicFrame* key = span.d.key;
    KestoMotion::CKestoAnimationCore* motion = key->GetAnimationCore();
    const auto time = key->MotionTimeOfFrame(static_cast<unsigned>(state.range(0) / 2));
    double x = 0;
    for (auto _ : state) {
        x = x > 100 ? 0 : x + 1;
        motion->SetPosition(time, x, 0, 0);
        key->InvalidateAffectedMotionObjectFrames(motion->GetXProperty(), time);
        key->RecalcInvalidMotionObjectFrames(true);
    }
}
BENCHMARK(BM_OneKeyframeEdit)->Arg(60)->Arg(600);

} // namespace motiontweenbench

