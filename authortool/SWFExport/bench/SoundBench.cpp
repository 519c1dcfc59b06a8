// Sound tags: MP3 and ADPCM DefineSound of 15, 30 and 60 seconds of 44.1 kHz
// 16-bit stereo (samples/s), and a 600-frame MP3 stream (tones mixed by the
// caller) at 12 and 60 frames per second (frames/s).
#include "SWFExport/SRECORD.h"
#include "mivrel/File.h"
#include "playerengine/AuthorSound.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A sample takes four bytes, two for each channel with the left one first, so 15 seconds are
// 661,500 samples and 2,646,000 bytes. The peak of 9000 stays well inside the 16-bit range.
CAuthorSound Stereo44(uint32_t samples) {
  CAuthorSound s;
  s.format = 0x0F;
  s.nSamples = samples;
  s.dataLen = samples * 4;
  s.samples = CSampleBuffer::Create(s.dataLen);
  for (uint32_t i = 0; i < samples; ++i) {
    const auto left = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440.0 * i / 44100));
    const auto right = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 660.0 * i / 44100));
    std::memcpy(s.Data() + i * 4, &left, 2);
    std::memcpy(s.Data() + i * 4 + 2, &right, 2);
  }
  return s;
}

// The tones are made once, outside the loop, so the sine calls are not timed. File and recorder
// are new in each pass; the length is read after Flush and therefore covers one tag only.
void EventSound(benchmark::State& state, int setting) {
  const uint32_t samples = static_cast<uint32_t>(state.range(0)) * 44100;
  CAuthorSound sound = Stereo44(samples);
  int64_t bytes = 0;
  for (auto _ : state) {
    CMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    recorder.version = 10;
    recorder.DefineSound(1, &sound, 0x0F, setting, false);
    recorder.Flush();
    bytes = static_cast<int64_t>(file.GetLength());
  }
  state.counters["samples/s"] = benchmark::Counter(double(samples), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["tag bytes"] = double(bytes);
}

void Mp3Event(benchmark::State& state) { EventSound(state, 14); }
void AdpcmEvent(benchmark::State& state) { EventSound(state, 4); }

// 600 frames of a stereo stream at 112 kbit/s, one block per frame as the
// frame writer drives it.
void Mp3Stream(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  constexpr int kFrames = 600;
  for (auto _ : state) {
    CMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    recorder.version = 10;
    // The rate is 16.16 fixed point, so 12 becomes 786,432. It is set before SamplesPerFrame,
    // which is passed only the sound rate.
    recorder.frameRate = fps << 16;
    CAuthorSound format;
    format.format = 0x0F;
    recorder.SetSoundStream(0x0F, &format, 15, 0);
    const int perFrame = recorder.SamplesPerFrame(44100);
    CAuthorSound frame = Stereo44(static_cast<uint32_t>(perFrame));
    for (int f = 0; f < kFrames; ++f) {
      // A frame that needs no data gets an empty block, but only once the stream has started; a
      // negative streamStartFrame means that it has not. The first frame with data records its
      // number there.
      if (!recorder.QueryMp3NeedsData()) {
        if (recorder.streamStartFrame >= 0)
          recorder.WriteMp3EmptyBlock();
      } else {
        if (recorder.streamStartFrame < 0)
          recorder.streamStartFrame = recorder.frameCount;
        recorder.WriteMp3StartBlock(false);
        // The call in the condition does the work. The pass count is tested after it, so a frame
        // makes at most nine calls, each with the same samples.
        for (int pass = 0; recorder.WriteMp3SoundBlock(frame.Data()) && pass < 8; ++pass) {
        }
        recorder.WriteMp3EndBlock();
      }
      // This comes after the sound block, so the block belongs to the frame being closed.
      recorder.ShowFrame();
    }
    recorder.Flush();
    benchmark::DoNotOptimize(file.GetLength());
  }
  state.counters["frames/s"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Mp3Event)->Arg(15)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(AdpcmEvent)->Arg(15)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(Mp3Stream)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
