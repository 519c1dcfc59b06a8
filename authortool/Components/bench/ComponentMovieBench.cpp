// The live stage keys a component's live preview by the hash of its bytes at
// every load: a movie of 1 to 8 MB hashed after each change (cold, for the
// scaling) and again unchanged (kept by the change count).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Components/SmartClipMovie.h"

namespace {

std::vector<uint8_t> Movie(int64_t megabytes)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(megabytes) << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    bytes[0] = 'F';
    bytes[1] = 'W';
    bytes[2] = 'S';
    return bytes;
}

void BM_MovieHashCold(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Movie(state.range(0));
    CSmartClipMovie movie;
    movie.SetSwfBytes(bytes);
    for (auto _ : state) {
        state.PauseTiming();
        movie.SetFileName(CString(u"changed.swf"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(movie.GetHash());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MovieHashCold)->Arg(1)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_MovieHashUnchanged(benchmark::State& state)
{
    CSmartClipMovie movie;
    movie.SetSwfBytes(Movie(5));
    (void)movie.GetHash();
    for (auto _ : state)
        benchmark::DoNotOptimize(movie.GetHash());
}
BENCHMARK(BM_MovieHashUnchanged)->Unit(benchmark::kNanosecond);

} // namespace
