// Painting the sound envelope editor, 600 px wide, over a 10-minute stereo
// 44.1 kHz sound at each of its nine zoom levels (0.25 s to 120 s in
// view), beside one min/max pass over every sample of the same sound.
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "nubraui/drawbot/Drawbot.h"
#include "playerengine/AuthorSound.h"

namespace {

// Counts what it is asked to draw and draws nothing.
class CountingDrawbot : public nubraui::drawbot::Drawbot {
public:
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    void StrokeLine(float, float, float, float, const nubraui::drawbot::ColorRGBA&, float) override { ++lines; }
    void FillRect(const nubraui::drawbot::RectT<float>&, const nubraui::drawbot::ColorRGBA&) override { ++fills; }
    int64_t lines = 0;
    int64_t fills = 0;
};

constexpr uint32_t kFrames = 10 * 60 * 44100;

const CAuthorSound& TenMinutes()
{
    static const CAuthorSound sound = [] {
        CAuthorSound s;
        s.format = static_cast<uint16_t>(soundformat::k16Bit | soundformat::kStereo | 3 << 2);
        s.nSamples = kFrames;
        s.samples = CSampleBuffer::Create(size_t{kFrames} * 4);
        s.dataLen = kFrames * 4;
        auto* data = reinterpret_cast<int16_t*>(s.samples->Data());
        for (uint32_t i = 0; i < kFrames; ++i) {
            const double v = std::sin(i * 0.0627) * (8000 + (i / 44100 % 30) * 800);
            data[2 * i] = static_cast<int16_t>(v);
            data[2 * i + 1] = static_cast<int16_t>(-v / 2);
        }
        return s;
    }();
    return sound;
}

void BM_EnvelopeEditorPaint(benchmark::State& state)
{
    CAuthorSound sound = TenMinutes();
    SndEnvelopeModel model({0, 0, 600, 330});
    model.SetSound(&sound, nullptr);
    model.SetInOut(0, static_cast<int>(sound.GetDuration44()));
    model.SetEnvelope(SoundEnvelope{});
    auto editor = std::make_shared<tarvel::EnvelopeEditor>();
    editor->UI_SetSize(600, 330);
    editor->SetSndEnvelopeModel(&model);
    while (model.GetZoomLevel() < state.range(0))
        editor->ZoomDown();
    while (model.GetZoomLevel() > state.range(0))
        editor->ZoomUp();
    model.scroll = static_cast<int>(sound.GetDuration44() / 3);
    for (auto _ : state) {
        CountingDrawbot d;
        editor->UI_Draw(d);
        benchmark::DoNotOptimize(d.lines);
    }
    state.counters["visible_s"] = double(model.GetWorkingDuration44()) / 44100;
    state.SetComplexityN(model.GetWorkingDuration44());
}
BENCHMARK(BM_EnvelopeEditorPaint)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Complexity();

// The reference: the smallest and largest sample of each channel over the
// whole sound in one pass.
void BM_MinMaxPass(benchmark::State& state)
{
    const CAuthorSound& sound = TenMinutes();
    const auto* data = reinterpret_cast<const int16_t*>(sound.samples->Data());
    for (auto _ : state) {
        int16_t lo[2] = {0, 0}, hi[2] = {0, 0};
        for (uint32_t i = 0; i < kFrames; ++i)
            for (int c = 0; c < 2; ++c) {
                lo[c] = std::min(lo[c], data[2 * i + c]);
                hi[c] = std::max(hi[c], data[2 * i + c]);
            }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_MinMaxPass)->Unit(benchmark::kMillisecond);

} // namespace
