// Evaluates every property of a motion with 20 Bezier properties, each with a
// curved keyframe every 25 frames and an ease on half of them, at each of 10,000
// frames (with the segments' numbers kept between readings, and without);
// and its twin, a plain loop over arrays doing the same ease and cubic
// arithmetic, which must give the same values to the last bit. The ratio of
// the two is the cost of the motion model around the arithmetic.

#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/TimeMap/TimeMap.h"
#include "AnimationCore/src/utilities/BezierUtilities.h"
#include "AnimationCore/src/utilities/EaseUtilities.h"
#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/tests/support/TestMotion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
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

double ModelSum(const std::vector<Properties::CubicBezierProperty*>& properties)
{
    double sum = 0.0;
    for (std::int64_t frame = 0; frame < kFrames; ++frame) {
        const CRationalTime t(frame * 1000, kScale);
        for (auto* p : properties) {
            double v = 0.0;
            p->GetSimpleValueAtTime(t, v, false);
            sum += v;
        }
    }
    return sum;
}

// One property as plain arrays: keyframe ticks, anchors, handles (tick
// offsets and values), which handles are pulled in, and its ease.
struct PlainProperty {
    std::vector<std::int64_t> time, nextTime, previousTime;
    std::vector<double> anchor, next, previous;
    std::vector<char> nextIn, previousIn;
    bool eased = false;
};

struct PlainMotion {
    std::vector<PlainProperty> properties;
    std::int64_t duration = 0;   // ticks
    int strength = 0;
    unsigned int power = 0;
};

PlainMotion Flatten(const Testing::TestMotion& motion, const std::vector<Properties::CubicBezierProperty*>& properties)
{
    PlainMotion out;
    out.duration = motion.GetDuration().GetValue();
    const Easing::TimeMap* map = motion.GetTimeMapConst(0);
    out.strength = map->GetStrength();
    out.power = static_cast<unsigned int>(map->GetType()) - 3;   // the dual eases
    for (auto* p : properties) {
        PlainProperty q;
        q.eased = p->GetTimeMapIndex() == 0;
        Keyframe::CubicBezierKeyframe key;
        for (unsigned int i = 0; p->GetKeyframe(i, key); ++i) {
            const Keyframe::CubicBezierKeyframe* k = &key;
            const DataTypes::CubicBezierPoint& v = k->Value();
            q.time.push_back(k->GetTime().GetValue());
            q.anchor.push_back(v.anchor.value);
            q.nextTime.push_back(v.next.time.GetValue());
            q.next.push_back(v.next.value);
            q.previousTime.push_back(v.previous.time.GetValue());
            q.previous.push_back(v.previous.value);
            q.nextIn.push_back(k->NextHandleIsIn() ? 1 : 0);
            q.previousIn.push_back(k->PreviousHandleIsIn() ? 1 : 0);
        }
        out.properties.push_back(std::move(q));
    }
    return out;
}

// The eased tick of a frame: the normalized time through the dual ease and
// back to ticks, truncated.
std::int64_t PlainEase(const PlainMotion& m, std::int64_t ticks)
{
    const double scale = static_cast<double>(kScale);
    const double span = static_cast<double>(m.duration - 1000) / scale;
    double n = 0.0;
    if (ticks != 0 && m.duration != 0 && ticks < m.duration && span > 0.0)
        n = (static_cast<double>(ticks) / scale) / span;
    if (Utilities::FloatingPointCompare(n, 1.0) > 0)
        n = 1.0;
    else if (Utilities::FloatingPointSign(n) < 0)
        n = 0.0;
    const double v = Utilities::GetDualEaseValue(m.strength, m.power, n);
    return static_cast<std::int64_t>(scale * (span * v));
}

double PlainValue(const PlainProperty& p, std::int64_t t, std::size_t& segment)
{
    const std::size_t count = p.time.size();
    while (segment + 1 < count && p.time[segment + 1] <= t)
        ++segment;
    const std::size_t i = segment;
    if (p.time[i] == t || i + 1 == count)
        return p.anchor[i];
    const double scale = static_cast<double>(kScale);
    const double x1 = static_cast<double>(p.time[i]) / scale, x2 = static_cast<double>(p.time[i + 1]) / scale;
    const double a = p.anchor[i], b = p.anchor[i + 1];
    if (p.nextIn[i] && p.previousIn[i + 1])
        return a + (b - a) * ((static_cast<double>(t - p.time[i]) / scale) / (x2 - x1));
    const double c1 = static_cast<double>(p.time[i] + p.nextTime[i]) / scale;
    const double c2 = static_cast<double>(p.time[i + 1] + p.previousTime[i + 1]) / scale;
    double s = 0.0;
    Utilities::FindBezierTimeAlongSpline(static_cast<double>(t) / scale, x1, 0.0, c1, 0.0, c2, 0.0, x2, 0.0, s);
    auto lerp = [s](double u, double w) { return u + (w - u) * s; };
    const double q0 = lerp(a, p.next[i]), q1 = lerp(p.next[i], p.previous[i + 1]), q2 = lerp(p.previous[i + 1], b);
    return lerp(lerp(q0, q1), lerp(q1, q2));
}

double PlainSum(const PlainMotion& m)
{
    std::vector<std::size_t> segments(m.properties.size(), 0);
    double sum = 0.0;
    for (std::int64_t frame = 0; frame < kFrames; ++frame) {
        const std::int64_t ticks = frame * 1000;
        const std::int64_t eased = PlainEase(m, ticks);
        for (std::size_t j = 0; j < m.properties.size(); ++j) {
            const PlainProperty& p = m.properties[j];
            sum += PlainValue(p, p.eased ? eased : ticks, segments[j]);
        }
    }
    return sum;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void BM_EvaluateEveryPropertyAtEveryFrame(benchmark::State& state)
{
    Testing::TestMotion motion;
    std::vector<Properties::CubicBezierProperty*> properties;
    BuildMotion(motion, properties);
    const double plain = PlainSum(Flatten(motion, properties));
    for (auto _ : state) {
        double sum = ModelSum(properties);
        if (!SameBits(sum, plain))
            state.SkipWithError("the model and the plain loop differ");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kProperties);
}
BENCHMARK(BM_EvaluateEveryPropertyAtEveryFrame)->Unit(benchmark::kMillisecond);

// The same with nothing kept between readings: every reading works out its
// segment's numbers from the keyframes (the model before it kept them).
void BM_EvaluateEveryPropertyAtEveryFrameUncached(benchmark::State& state)
{
    Properties::CubicBezierProperty::SetSegmentCaching(false);
    BM_EvaluateEveryPropertyAtEveryFrame(state);
    Properties::CubicBezierProperty::SetSegmentCaching(true);
}
BENCHMARK(BM_EvaluateEveryPropertyAtEveryFrameUncached)->Unit(benchmark::kMillisecond);

// The twin: the same values from plain arrays (checked against the model
// before the timing starts).
void BM_EvaluateEveryPropertyAtEveryFramePlainLoop(benchmark::State& state)
{
    Testing::TestMotion motion;
    std::vector<Properties::CubicBezierProperty*> properties;
    BuildMotion(motion, properties);
    const PlainMotion plain = Flatten(motion, properties);
    if (!SameBits(ModelSum(properties), PlainSum(plain)))
        state.SkipWithError("the model and the plain loop differ");
    for (auto _ : state) {
        double sum = PlainSum(plain);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kProperties);
}
BENCHMARK(BM_EvaluateEveryPropertyAtEveryFramePlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
