// Bitmap tags: a photo-like 32-bit bitmap of 256 x 256 to 1024 x 1024
// pixels written as DefineBitsLossless and as DefineBitsJPEG2 at version 10
// (quality 80), with "pixels/s" and the tag's bytes per pixel.
#include "SWFExport/SRECORD.h"
#include "mivrel/File.h"
#include "playerengine/Bitmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Smooth gradients with a little noise, as a photograph has.
void Fill(SBitmap& b, int side) {
  b.Create(SBitmapCore::format32, side, side, nullptr);
  // The fixed seed gives the same pixels in every run, so sizes and times can be compared between
  // runs.
  uint32_t seed = 12345;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Takes four of the generator's upper bits, since its low bits repeat after short periods.
      // The noise runs from -8 to 7.
      const int noise = static_cast<int>((seed >> 16) & 15) - 8;
      // The clamp has to come before the cast: at the left edge 0 plus noise of -8 is negative,
      // and converting that to an unsigned type is undefined.
      auto channel = [noise](double v) { return static_cast<uint32_t>(std::clamp(v + noise, 0.0, 255.0)); };
      const double fx = static_cast<double>(x) / side, fy = static_cast<double>(y) / side;
      const uint32_t pixel = 0xFF000000u | channel(255 * fx) << 16 | channel(128 + 100 * std::sin(6 * fy)) << 8 |
                             channel(255 * (1 - fx * fy));
      // Rows are addressed through rowBytes, because a row may take more than side * 4 bytes.
      std::memcpy(b.bits + y * b.rowBytes + x * 4, &pixel, 4);
    }
}

void Run(benchmark::State& state, bool lossless) {
  const int side = static_cast<int>(state.range(0));
  SBitmap bitmap;
  // The bitmap is filled once ahead of the loop, so the time covers only the memory file, the
  // recorder and the tag.
  Fill(bitmap, side);
  int64_t bytes = 0;
  for (auto _ : state) {
    CMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    recorder.version = 10;
    if (lossless)
      recorder.DefineBitsLossless(1, &bitmap, 1);
    else
      recorder.DefineBitsJPEG(1, &bitmap, 80, 1, 0);
    // Has to precede GetLength, so that bytes the recorder still holds are counted.
    recorder.Flush();
    bytes = static_cast<int64_t>(file.GetLength());
    benchmark::DoNotOptimize(bytes);
  }
  const double pixels = static_cast<double>(side) * side;
  // The counter is given the pixels of one iteration, 65536 for side 256; the library multiplies
  // by the iterations and divides by the time.
  state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/pixel"] = static_cast<double>(bytes) / pixels;
}

void BM_Lossless(benchmark::State& state) { Run(state, true); }
void BM_Jpeg(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_Lossless)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
