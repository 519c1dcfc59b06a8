// The motion exporter's combined script: N 3D motion tweens of 200 frames
// (ten property arrays and a filter each), and N static 3D runs of 200
// frames (a matrix per frame, colours and the general properties), N
// doubling. Counters: the script's length in UTF-16 units.
#include <benchmark/benchmark.h>

#include <string>

#include "SWFExport/FrameScriptMap.h"
#include "SWFExport/MotionExporter.h"

namespace {

// Used both for the number of values in each list and for each record's frameCount, which keeps
// the two in step.
constexpr int kFrames = 200;

// Joins one number per frame with commas and leaves none at the end. Values(3, 0.25) gives
// "0.000000,0.250000,0.500000", as std::to_string writes six decimals.
CString Values(int frames, double step) {
  std::u16string text;
  for (int f = 0; f < frames; ++f) {
    if (f)
      text += u',';
    const std::string v = std::to_string(f * step);
    // The digits are plain ASCII, so widening each char gives the right UTF-16 unit.
    text.append(v.begin(), v.end());
  }
  return CString(text.c_str());
}

void BM_MotionScriptOf3DTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const CString values = Values(kFrames, 0.25);
  size_t length = 0;
  for (auto _ : state) {
    // The exporter is handed the map's address, so the map is declared first and outlives it. Both
    // are new in each pass, and nothing carries over from the one before.
    FrameScriptMap map;
    MotionExporter exporter(&map);
    CString script;
    for (int i = 0; i < n; ++i) {
      // Leaves one record per call, while the same script string goes through all n calls.
      exporter.motionRecords.clear();
      auto data = std::make_unique<MotionData>();
      data->kind = MotionData::kTween3D;
      data->frameCount = kFrames;
      for (const char16_t* name : {u"x", u"y", u"z", u"scaleX", u"scaleY", u"skewX", u"skewY", u"rotationX",
                                   u"rotationY", u"rotationZ"})
        data->AddProperty(name, values, -1, nullptr);
      // The filter has to exist before blurX is added, because that property goes into the
      // filter's own list. The address is taken after the vector has grown, since growth may move
      // its elements.
      data->filters.emplace_back();
      data->filters.back().filterTypes = {1};
      data->filters.back().gradientCounts = {0};
      data->AddProperty(u"blurX", values, 0, &data->filters.back().properties);
      // The record belongs to the exporter from here on and data is null, so everything has to be
      // set above this line.
      exporter.motionRecords.push_back(std::move(data));
      exporter.GetMotionScriptForAll(script, CString::FromUtf8("box" + std::to_string(i)), 8, nullptr, nullptr);
    }
    length = static_cast<size_t>(script.GetLength());
    benchmark::DoNotOptimize(script);
  }
  state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_MotionScriptOf3DTweens)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MotionScriptOfStatic3DRuns(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  size_t length = 0;
  for (auto _ : state) {
    FrameScriptMap map;
    MotionExporter exporter(&map);
    CString script;
    for (int i = 0; i < n; ++i) {
      exporter.motionRecords.clear();
      auto data = std::make_unique<MotionData>();
      data->kind = MotionData::kStatic3D;
      data->frameCount = kFrames;
      data->colorsCombined = true;
      // Static runs hold one record per frame instead of the value lists used for tweens. The
      // largest case thus fills 50 * 200 = 10,000 records in each pass.
      for (int f = 0; f < kFrames; ++f) {
        StaticTransformData* frame = data->GetStaticTransformData(f, true);
        frame->matrixKind = 4;
        // The position depends on the frame and on the run, so no two matrices in the script are
        // alike.
        frame->matrix3D.move(static_cast<float>(f), 0, static_cast<float>(i));
        // The value climbs from 128 to 255 and starts again: frame 127 gets 255, frame 128 gets
        // 128.
        frame->colorTransform.aa = static_cast<int16_t>(128 + f % 128);
      }
      exporter.motionRecords.push_back(std::move(data));
      exporter.GetMotionScriptForAll(script, CString::FromUtf8("run" + std::to_string(i)), 4, nullptr, nullptr);
    }
    length = static_cast<size_t>(script.GetLength());
    benchmark::DoNotOptimize(script);
  }
  state.counters["chars"] = static_cast<double>(length);
}
BENCHMARK(BM_MotionScriptOfStatic3DRuns)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
