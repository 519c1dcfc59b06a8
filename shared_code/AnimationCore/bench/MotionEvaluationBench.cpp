// Evaluates every property of a motion with 20 Bezier properties, each with a
// curved keyframe every 25 frames and an ease on half of them, at each of 10,000
// frames.

#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/tests/support/TestMotion.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace AnimationCore;
using Utilities::CRationalTime;

constexpr std::uint64_t kScale = 24000;
constexpr std::int64_t kFrames = 10000;
constexpr int kProperties = 20;

void BuildMotion(Testing::TestMotion& motion, std::vector<Properties::CubicBezierProperty*>& properties)
{
    motion.SetTimeScale(kScale);
    motion.SetDuration(CRationalTime(kFrames * 1000, kScale), false);
    unsigned int ease = 0;
    motion.AddSimpleTimeMap(Core::kSimpleEaseDualCubic, true, 0, ease);
    auto* group = motion.GetHeadContainer().AddPropertyContainer(u"group");
    for (int i = 0; i < kProperties; ++i) {
        std::u16string id = u"p";
        for (char c : std::to_string(i))
            id.push_back(static_cast<char16_t>(c));
        group->AddProperty(id, u"Cubic_Bezier");
        auto* p = group->GetPropertyAsCubicBezier(id);
        p->Reset(0.0);
        for (std::int64_t frame = 25; frame < kFrames; frame += 25)
            p->SetSimpleValueAtTime(CRationalTime(frame * 1000, kScale), (frame * (i + 1)) % 97, false);
        for (std::int64_t frame = 25; frame < kFrames; frame += 50)
            p->PullKeyframeHandlesOut(CRationalTime(frame * 1000, kScale), true, true);
        if (i % 2 == 0)
            p->SetTimeMapIndex(static_cast<int>(ease));
        properties.push_back(p);
    }
}

void BM_EvaluateEveryPropertyAtEveryFrame(benchmark::State& state)
{
    Testing::TestMotion motion;
    std::vector<Properties::CubicBezierProperty*> properties;
    BuildMotion(motion, properties);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::int64_t frame = 0; frame < kFrames; ++frame) {
            const CRationalTime t(frame * 1000, kScale);
            for (auto* p : properties) {
                double v = 0.0;
                p->GetSimpleValueAtTime(t, v, false);
                sum += v;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kProperties);
}
BENCHMARK(BM_EvaluateEveryPropertyAtEveryFrame)->Unit(benchmark::kMillisecond);

} // namespace
