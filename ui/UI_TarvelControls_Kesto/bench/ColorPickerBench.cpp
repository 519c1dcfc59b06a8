// Refilling the colour square per drag move (a new colour each time, and an
// unchanged one that the gradient cache keeps), in an HSB and an RGB mode,
// and the slider bar, at 110, 220 and 440 pixels.
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kestopro;

void BM_ColorSquareRefill(benchmark::State& state, CorvaneColorPickerMode mode, bool cached)
{
    const int size = static_cast<int>(state.range(0));
    ColorPickerSquareView square(size, size);
    square.SetMode(mode);
    float step = 0;
    for (auto _ : state) {
        if (!cached)
            step = step >= 1 ? 0 : step + 0.001f; // the mode's component moves: a new gradient
        square.SetColorRGB({step, 0.5f, 0.25f, 1});
        benchmark::DoNotOptimize(square.FillBuffer(true));
        benchmark::DoNotOptimize(square.GetPixels()[0]);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_ColorSquareRefill, hsb_cold, kPickerHue, false)->Arg(110)->Arg(220)->Arg(440)->Complexity();
BENCHMARK_CAPTURE(BM_ColorSquareRefill, hsb_cached, kPickerHue, true)->Arg(110)->Arg(220)->Arg(440)->Complexity();
BENCHMARK_CAPTURE(BM_ColorSquareRefill, rgb_cold, kPickerRed, false)->Arg(110)->Arg(220)->Arg(440)->Complexity();
BENCHMARK_CAPTURE(BM_ColorSquareRefill, rgb_cached, kPickerRed, true)->Arg(110)->Arg(220)->Arg(440)->Complexity();

void BM_ColorSliderFill(benchmark::State& state)
{
    const int height = static_cast<int>(state.range(0));
    ColorPickerSliderView slider(8, height);
    slider.SetMode(kPickerSaturation);
    slider.SetColorRGB({0.8f, 0.4f, 0.2f, 1});
    for (auto _ : state) {
        slider.FillBuffer(true);
        benchmark::DoNotOptimize(slider.GetPixels()[0]);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColorSliderFill)->Arg(110)->Arg(220)->Arg(440)->Complexity();

} // namespace
