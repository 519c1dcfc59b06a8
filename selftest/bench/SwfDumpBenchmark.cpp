// Dumps a generated 50 MB movie once per run and reports the throughput.
// The movie repeats a block of typical tags: a shape with edges, a placement
// with a matrix, an action list with a pushed string, a 1 KB image and a frame.
#include "selftest/swfdumplib/SwfDump.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void AppendTag(std::vector<uint8_t>& out, unsigned code, const std::vector<uint8_t>& body)
{
    if (body.size() < 63) {
        const unsigned v = code << 6 | static_cast<unsigned>(body.size());
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    } else {
        const unsigned v = code << 6 | 63;
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
    }
    out.insert(out.end(), body.begin(), body.end());
}

std::string MakeMovie(size_t targetSize)
{
    std::vector<uint8_t> movie = {'F', 'W', 'S', 10, 0, 0, 0, 0, 0x00, 0x00, 0x18, 0x01, 0x00};
    const std::vector<uint8_t> shape = {0x01, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x14, 0xCA, 0x29,
                                        0xD6, 0x50, 0xA6, 0xA9, 0x4D, 0x4B, 0x12, 0x94, 0x00, 0x00, 0xA0, 0x00};
    const std::vector<uint8_t> place = {0x06, 0x01, 0x00, 0x02, 0x00, 0xCD, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};
    const std::vector<uint8_t> actions = {0x96, 0x07, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o', 0x00, 0x26, 0x07, 0x00};
    std::vector<uint8_t> image = {0x01, 0x00};
    for (int i = 0; i < 1024; ++i) image.push_back(static_cast<uint8_t>(i * 7));
    while (movie.size() < targetSize) {
        AppendTag(movie, 2, shape);
        AppendTag(movie, 26, place);
        AppendTag(movie, 12, actions);
        AppendTag(movie, 21, image);
        AppendTag(movie, 1, {});
    }
    AppendTag(movie, 0, {});
    const uint32_t size = static_cast<uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    const std::string path = (std::filesystem::temp_directory_path() / "kesto_swfdump_bench.swf").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    std::fwrite(movie.data(), 1, movie.size(), f);
    std::fclose(f);
    return path;
}

void DumpMovie(benchmark::State& state, const char* option)
{
    const std::string path = MakeMovie(50u << 20);
    if (path.empty()) {
        state.SkipWithError("cannot write the movie");
        return;
    }
    const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        const char* argv[] = {"swfdump", option, path.c_str(), "/dev/null"};
        benchmark::DoNotOptimize(swfdumplib::SwfDump(4, argv));
    }
    state.SetBytesProcessed(size * static_cast<int64_t>(state.iterations()));
    std::filesystem::remove(path);
}

void BM_DumpFullTagData(benchmark::State& state) { DumpMovie(state, "-t"); }
void BM_DumpAllData(benchmark::State& state) { DumpMovie(state, "-a"); }
void BM_DumpBrief(benchmark::State& state) { DumpMovie(state, "-b"); }

} // namespace

BENCHMARK(BM_DumpFullTagData)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpAllData)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpBrief)->Iterations(1)->Unit(benchmark::kMillisecond);
