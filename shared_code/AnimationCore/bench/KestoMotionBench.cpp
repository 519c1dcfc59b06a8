// The application's motion: re-timing a motion path with its spatial time maps,
// orientation to the path, and motion XML of a full 3D motion.

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using AnimationCore::Utilities::CRationalTime;
using AnimationCore::Utilities::UTF16String;
using KestoMotion::CKestoAnimationCore;
using KestoMotion::Kesto2DPathPoint;

// Ticks in a second. At 24 frames a second one frame is 24000 / 24 = 1000 ticks, which is the
// factor BenchFrame uses; frame 36 is tick 36000, or 1.5 seconds.
constexpr std::uint64_t kBenchScale = 24000;

CRationalTime BenchFrame(std::int64_t frame)
{
    return CRationalTime(frame * 1000, kBenchScale);
}

// Gives the caller a motion with its property tree but no path. 600 frames make 600,000 ticks, or
// 25 seconds.
std::unique_ptr<CKestoAnimationCore> BenchMotion(unsigned int frames)
{
    auto motion = std::make_unique<CKestoAnimationCore>();
    motion->SetFrameRate(24.0);
    motion->SetDuration(BenchFrame(frames), false);
    motion->InitializePropertyTree();
    return motion;
}

// A winding path of the given number of points with curved segments; every inner
// point roves.
std::vector<Kesto2DPathPoint> WindingPath(unsigned int points)
{
    std::vector<Kesto2DPathPoint> path;
    for (unsigned int i = 0; i < points; ++i) {
        const double a = 0.3 * i;
        const double x = 8.0 * i;
        const double y = 120.0 * std::sin(a);
        // The slope of 120 * sin(0.3 * i) by i is 36 * cos(0.3 * i), so the handles lean the way
        // the path climbs. They lie opposite each other about the anchor: point 0 gets (-3, -36)
        // and (3, 36).
        const double dx = 3.0, dy = 36.0 * std::cos(a);
        path.push_back({x - dx, y - dy, x, y, x + dx, y + dy});
    }
    return path;
}

void BM_RecalcRovingKeyframeTimes(benchmark::State& state)
{
    auto motion = BenchMotion(600);
    motion->SetNew2DBezierPath(WindingPath(static_cast<unsigned int>(state.range(0))));
    // A path that failed to build would leave little to re-time and show up as a misleadingly
    // short time.
    if (motion->GetTotalPathBezierPoints() != static_cast<unsigned int>(state.range(0)))
        state.SkipWithError("the path was not built");
    // The path is not rebuilt between passes, so each pass re-times what the one before it left.
    for (auto _ : state) {
        motion->RecalcRovingKeyframeTimes();
        benchmark::ClobberMemory();
    }
    // Here the size is the number of path points, with the span fixed at 600 frames; the
    // orientation benchmark varies the frames and keeps 40 points.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RecalcRovingKeyframeTimes)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();

void BM_CalculateRotationForOrientToPath(benchmark::State& state)
{
    const auto frames = static_cast<unsigned int>(state.range(0));
    auto motion = BenchMotion(frames);
    motion->SetNew2DBezierPath(WindingPath(40));
    motion->SetOrientToPath(true);
    for (auto _ : state) {
        motion->CalculateRotationForOrientToPath();
        // The results stay inside the motion and nothing reads them here, so the compiler is told
        // that memory may be observed.
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CalculateRotationForOrientToPath)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond)->Complexity();

// A 3D motion of 600 frames with a tint and all seven filters, every animated
// property keyed every 10 frames.
std::unique_ptr<CKestoAnimationCore> FullMotion()
{
    auto motion = BenchMotion(600);
    motion->Add3DProperties();
    // Twelve points on a straight line, with both handles on the anchor on every axis.
    std::vector<KestoMotion::Kesto3DPathPoint> path;
    for (unsigned int i = 0; i < 12; ++i)
        path.push_back({10.0 * i, 5.0 * i, 10.0 * i, 5.0 * i, 10.0 * i, 5.0 * i, 2.0 * i, 2.0 * i, 2.0 * i});
    motion->SetNew3DBezierPath(path);
    motion->SetColorTransform(u"Tint_ColorXform");
    // The setters below address the filters as 0 to 6 in the order of this list, so reordering it
    // means renumbering them.
    unsigned int index = 0;
    for (const char16_t* kind : {u"DropShadow_Filter", u"Blur_Filter", u"Glow_Filter", u"Bevel_Filter",
                                 u"GradientGlow_Filter", u"GradientBevel_Filter", u"AdjustColor_Filter"})
        motion->AddFilter(kind, index);
    // Frames 10 to 590 give 59 keys for each property. The value repeats every 90 frames: frame 80
    // gives 80, frame 90 gives 0 and frame 100 gives 10.
    for (std::int64_t frame = 10; frame < 600; frame += 10) {
        const CRationalTime t = BenchFrame(frame);
        const double v = static_cast<double>(frame % 90);
        motion->SetRotationX(t, v);
        motion->SetRotationY(t, -v);
        motion->SetScaleX(t, 100 + v);
        motion->SetSkewY(t, v / 3);
        KestoMotion::BasicRGBAColor c;
        // The cast keeps the low eight bits, so red wraps: frame 260 gives 4.
        c.SetColor(static_cast<std::uint8_t>(frame), 40, 200, 255);
        motion->SetTintValues(t, v, c);
        motion->SetDropShadowFilterValues(0, t, v, v, 100 + v, v, v / 10, c, false, false, false, 2);
        motion->SetBlurFilterValues(1, t, v, v / 2, 2);
        motion->SetGlowFilterValues(2, t, v, v, 100 + v, c, false, true, 3);
        motion->SetBevelFilterValues(3, t, v, v, 100 + v, v, v / 10, c, c, false, 1, 2);
        KestoMotion::BasicColorGradient g;
        KestoMotion::BasicRGBAColor w;
        g.SetSimpleGradient(0, c, static_cast<int>(frame % 256), w);
        motion->SetGradientGlowFilterValues(4, t, v, v, 100 + v, v, v / 10, g, false, 1, 2);
        motion->SetGradientBevelFilterValues(5, t, v, v, 100 + v, v, v / 10, g, false, 2, 2);
        motion->SetAdjustColorFilterValues(6, t, v - 45, v / 2, -v / 2, v);
    }
    motion->SetName(u"Bench");
    motion->SetOptimalXFormPointOffsets(0.5, 0.5, 0);
    return motion;
}

void BM_GetXmlDescription(benchmark::State& state)
{
    auto motion = FullMotion();
    UTF16String xml;
    for (auto _ : state) {
        // Emptied on every pass, so the reported size is that of one description.
        xml.clear();
        motion->GetXmlDescription(xml);
        benchmark::DoNotOptimize(xml.data());
    }
    state.counters["chars"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_GetXmlDescription)->Unit(benchmark::kMillisecond);

void BM_SetXmlDescription(benchmark::State& state)
{
    UTF16String xml;
    // The text is produced once, ahead of the timed loop; the motion that wrote it is gone by the
    // end of this statement.
    FullMotion()->GetXmlDescription(xml);
    for (auto _ : state) {
        // A new motion for every pass, so no pass reads over the contents of another. Its
        // construction and destruction are part of the measured time.
        CKestoAnimationCore motion;
        if (!motion.SetXmlDescription(xml, true))
            state.SkipWithError("the motion did not read");
        benchmark::DoNotOptimize(&motion);
    }
}
BENCHMARK(BM_SetXmlDescription)->Unit(benchmark::kMillisecond);

} // namespace
