// Compression of a 20 MB movie body with zlib and LZMA, through the movie
// writer (ScriptRecorder::Close) and directly through zlib and liblzma with the
// same settings. Each benchmark reports its compressed size as a ratio of the
// body ("ratio" counter).
#include "SWFExport/SRECORD.h"

#include "mivrel/File.h"

#include <benchmark/benchmark.h>
#include <lzma.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// PlainMovie tests this limit only between frames, so the finished movie is somewhat longer than
// 20,971,520 bytes.
constexpr size_t kBodyBytes = 20u * 1024u * 1024u;
const SRECT kStage{0, 11000, 0, 8000};

// A movie of about 20 MB that looks like exported content: placements with
// drifting matrices, frame labels, and shape-like data of small integers.
const std::vector<uint8_t>& PlainMovie() {
  // Built on the first call and then shared by all the benchmarks here. They fetch it before their
  // timed loops, so building it is never part of a result.
  static const std::vector<uint8_t> movie = [] {
    CMemFile file;
    ScriptRecorder r;
    r.Attach(&file);
    r.Create(&kStage, 0x180000, 13, kSwfCompressionNone);
    r.version = 13;
    // A fixed seed, so each process compresses the same body when built with the same standard
    // library.
    std::mt19937 rng(1);
    std::vector<uint8_t> shape(3000);
    int frame = 0;
    while (r.GetPos() < static_cast<int>(kBodyBytes)) {
      r.StartTag(32, 1);
      r.PutWord(static_cast<unsigned short>(frame + 1));
      // Values fall between 0 and 24 and cluster around 12. Such uneven bytes leave the
      // compressors something to gain, which evenly spread random bytes would not.
      for (auto& b : shape)
        b = static_cast<uint8_t>(std::binomial_distribution<int>(24, 0.5)(rng));
      r.PutData(shape.data(), static_cast<int>(shape.size()));
      r.FinishTag();
      for (unsigned short depth = 1; depth <= 20; ++depth) {
        // Matrix scales are 16.16 fixed point, so 0x10000 is 1.0. At frame 10 and depth 2 the
        // first entry is 65536 + 370 and the position is (400, 600). The drift keeps the
        // placements of one frame from being exact repeats of the last.
        MATRIX m{0x10000 + frame * 37, 0, 0, 0x10000, frame * 20 + depth * 100, depth * 300};
        r.MoveObject(depth, 1, 1, nullptr, &m, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 1, 0, 0, true, true,
                     nullptr, nullptr);
      }
      if (frame % 10 == 0)
        r.WriteFrameLabel(u"scene frame label");
      r.ShowFrame();
      ++frame;
    }
    r.Close();
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
  }();
  return movie;
}

// Times the whole path through the recorder, from Create to Close, on tags that are already made.
// The callers pair each compression with a movie version, 10 for zlib and 13 for LZMA.
void ThroughEncoder(benchmark::State& state, SwfCompressionType kind, unsigned char version) {
  const std::vector<uint8_t>& plain = PlainMovie();
  size_t packed = 0;
  for (auto _ : state) {
    CMemFile file;
    ScriptRecorder r;
    r.Attach(&file);
    r.Create(&kStage, 0x180000, version, kind);
    // The 21 bytes are the header that Create writes anew: 8 fixed bytes, 9 for the stage
    // rectangle, 2 for the frame rate and 2 for the frame count. The rectangle takes 5 + 4 * 15 =
    // 65 bits, rounded up to 9 bytes, so a different kStage can change the offset.
    r.PutData(plain.data() + 21, static_cast<int>(plain.size() - 21));  // the tags of the plain movie
    r.frameCount = 1;
    r.Close();
    packed = file.GetLength();
    benchmark::DoNotOptimize(file.GetData());
  }
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(plain.size());
  state.counters["bytes_in"] = static_cast<double>(plain.size());
  state.counters["bytes_out"] = static_cast<double>(packed);
}

void BM_EncoderZlib(benchmark::State& state) { ThroughEncoder(state, kSwfCompressionZlib, 10); }
void BM_EncoderLzma(benchmark::State& state) { ThroughEncoder(state, kSwfCompressionLZMA, 13); }

void BM_DirectZlib(benchmark::State& state) {
  const std::vector<uint8_t>& plain = PlainMovie();
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(plain.size())));
  uLongf packed = 0;
  for (auto _ : state) {
    // compress2 reads this as the buffer's capacity and overwrites it with the compressed length.
    // Without the reset a second pass would be offered only the space the first one used.
    packed = static_cast<uLongf>(out.size());
    // The first 8 bytes of a SWF are never compressed. They are skipped here and added again in
    // the counters.
    compress2(out.data(), &packed, plain.data() + 8, static_cast<uLong>(plain.size() - 8), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ratio"] = static_cast<double>(packed + 8) / static_cast<double>(plain.size());
  state.counters["bytes_out"] = static_cast<double>(packed + 8);
}

void BM_DirectLiblzma(benchmark::State& state) {
  const std::vector<uint8_t>& plain = PlainMovie();
  // A quarter more than the input plus 4096 bytes leaves room even if the data hardly compresses.
  std::vector<uint8_t> out(plain.size() + plain.size() / 4 + 4096);
  size_t packed = 0;
  for (auto _ : state) {
    lzma_options_lzma options;
    // The preset fills in every option, so it has to come before the single settings that replace
    // some of them.
    lzma_lzma_preset(&options, 5);
    options.dict_size = 0x1000000;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.nice_len = 128;
    lzma_stream strm = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&strm, &options) != LZMA_OK) {
      state.SkipWithError("lzma_alone_encoder failed");
      break;
    }
    strm.next_in = plain.data() + 8;
    strm.avail_in = plain.size() - 8;
    strm.next_out = out.data();
    strm.avail_out = out.size();
    // All input and all output space are offered at once, so this one call has to reach
    // LZMA_STREAM_END. Any other code means that the stream is incomplete.
    lzma_ret rc = lzma_code(&strm, LZMA_FINISH);
    packed = strm.total_out;
    // Stands before the test of rc so that the encoder's memory is released on the failing path
    // too; total_out has been read by then.
    lzma_end(&strm);
    if (rc != LZMA_STREAM_END) {
      state.SkipWithError("liblzma did not finish");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  // The ".lzma" header holds 13 bytes where a SWF holds 9 after its 8-byte header.
  double swfSize = static_cast<double>(packed) - 13 + 17;
  state.counters["ratio"] = swfSize / static_cast<double>(plain.size());
  state.counters["bytes_out"] = swfSize;
}

// One iteration each: a pass over 20 MB is long enough to time, and the body does not vary between
// passes.
BENCHMARK(BM_EncoderZlib)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderLzma)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectZlib)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectLiblzma)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
