// A 4096 x 4096 JPEG (baseline, quality 95, a gradient picture) decoded by a
// bitmap item into its 32-bit pixels, and the item's content of those
// pixels (the pixel record) written and read through a media stream.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../tests/JpegFixtures.h"
#include "ObjectStore/MediaBits.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace {

constexpr int kSide = 4096;

const std::vector<uint8_t>& BigJpeg()
{
    // The picture is encoded once, on the first call, and shared by both benchmarks. LoadJpeg
    // makes that call before a timed loop starts, so encoding is not measured.
    static const std::vector<uint8_t> jpeg = [] {
        jpegfixture::Options options;
        options.width = options.height = kSide;
        return jpegfixture::Make(options);
    }();
    return jpeg;
}

void LoadJpeg(CMediaBits& item)
{
    const std::vector<uint8_t>& jpeg = BigJpeg();
    // The item gets its own copy of the bytes, so a benchmark can drop its JPEG data and leave the
    // shared picture intact.
    item.jpegData.reset(new uint8_t[jpeg.size()]);
    std::memcpy(item.jpegData.get(), jpeg.data(), jpeg.size());
    item.jpegDataLength = static_cast<int32_t>(jpeg.size());
}

void BM_DecodeJpeg4096(benchmark::State& state)
{
    CMediaBits item;
    LoadJpeg(item);
    for (auto _ : state) {
        item.ParseJPEG();
        benchmark::DoNotOptimize(item.bitmap.bits);
    }
    // Throughput counts decoded pixels at 4 bytes each, not JPEG bytes: 4096 * 4096 * 4 = 67108864
    // per iteration.
    state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
    state.counters["jpeg_bytes"] = static_cast<double>(BigJpeg().size());
}
BENCHMARK(BM_DecodeJpeg4096)->Unit(benchmark::kMillisecond);

void BM_PixelContentWriteRead4096(benchmark::State& state)
{
    CMediaBits item;
    LoadJpeg(item);
    item.ParseJPEG();
    // With the JPEG gone the item holds only its decoded pixels, so the content written below
    // comes from them. This must follow ParseJPEG, which needs the JPEG bytes.
    item.jpegData.reset();
    item.jpegDataLength = 0;
    size_t stored = 0;
    for (auto _ : state) {
        CMemFile file;
        {
            // The archive buffers its output, so it is closed before the length is taken and the
            // file rewound.
            CArchive ar(&file, CArchive::store);
            item.SerializeContent(ar);
            ar.Close();
        }
        stored = static_cast<size_t>(file.GetLength());
        file.SeekToBegin();
        CMediaBits read;
        CArchive ar(&file, CArchive::load);
        read.SerializeContent(ar);
        benchmark::DoNotOptimize(read.bitmap.bits);
    }
    // The pixels count once per iteration, though each is both written and read.
    state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
    state.counters["stored_bytes"] = static_cast<double>(stored);
}
BENCHMARK(BM_PixelContentWriteRead4096)->Unit(benchmark::kMillisecond);

}  // namespace

