// The MPEG-4 test on files of 16, 64 and 256 MiB whose one "avc1" sample
// entry is long, its "avcC" box at the entry's end, so that the search for
// the configuration reads the whole file. The goal: time linear in the size
// (the files are sparse, so the disk is not what is measured).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "mp4/MP4File.h"
#include "mp4/tests/Mp4Boxes.h"

namespace {

using namespace mp4test;

struct BenchFiles {
    std::map<int64_t, std::string> paths;
    ~BenchFiles()
    {
        for (const auto& [size, path] : paths)
            std::filesystem::remove(path);
    }
};

// A file of about `mebibytes` MiB: the movie box holds one track whose
// sample entry is padded with zeros before its configuration.
const std::string& LongEntryFile(int64_t mebibytes)
{
    static BenchFiles files;
    std::string& path = files.paths[mebibytes];
    if (!path.empty())
        return path;
    path = (std::filesystem::temp_directory_path() /
            ("kesto-mp4-bench-" + std::to_string(::getpid()) + "-" + std::to_string(mebibytes) + ".mp4"))
               .string();
    const int64_t padding = mebibytes << 20;
    // The entry with a placeholder for its padding, patched in size below.
    const Bytes head = VideoEntry("avc1", 640, 480, {});
    const Bytes config = AvcConfiguration(77);
    const uint64_t entrySize = head.size() + padding + config.size();
    const Bytes stsdHead = Cat({U32(static_cast<uint32_t>(entrySize + 16)), Text("stsd"), U32(0), U32(1)});
    const Bytes tables = SampleTables(300);
    const uint64_t stblSize = 8 + stsdHead.size() + entrySize + tables.size();
    const Bytes mdhd = MediaHeader();
    const uint64_t minfSize = 8 + stblSize, mdiaSize = 8 + mdhd.size() + minfSize;
    const Bytes tkhd = TrackHeader();
    const uint64_t trakSize = 8 + tkhd.size() + mdiaSize;
    const Bytes mvhd = MovieHeader();
    const uint64_t moovSize = 8 + mvhd.size() + trakSize;
    Bytes entryHead = head;
    entryHead[0] = static_cast<uint8_t>(entrySize >> 24);
    entryHead[1] = static_cast<uint8_t>(entrySize >> 16);
    entryHead[2] = static_cast<uint8_t>(entrySize >> 8);
    entryHead[3] = static_cast<uint8_t>(entrySize);
    auto header = [](uint64_t size, const char* type) { return Cat({U32(static_cast<uint32_t>(size)), Text(type)}); };
    const Bytes before = Cat({FileType(), header(moovSize, "moov"), mvhd, header(trakSize, "trak"), tkhd,
                              header(mdiaSize, "mdia"), mdhd, header(minfSize, "minf"), header(stblSize, "stbl"),
                              stsdHead, entryHead});
    const Bytes after = Cat({config, tables});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size()));
    out.seekp(static_cast<std::streamoff>(before.size() + padding));
    out.write(reinterpret_cast<const char*>(after.data()), static_cast<std::streamsize>(after.size()));
    return path;
}

void BM_IsMPEG4File(benchmark::State& state)
{
    const std::string& path = LongEntryFile(state.range(0));
    const std::u16string name(path.begin(), path.end());
    for (auto _ : state) {
        const bool found = IsMPEG4File(reinterpret_cast<const unsigned short*>(name.c_str()));
        if (!found)
            state.SkipWithError("the configuration was not found");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IsMPEG4File)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
