// The import of square PNG files of 1024, 2048 and 4096 pixels, of one flat
// colour and of noise, into a bitmap item, the choice between lossless and
// JPEG storage included, beside a plain decode of the same files by libpng's
// simplified reader, into memory decoded into before and into new memory,
// and beside that decode followed by libjpeg's encode of the pixels as the
// import's JPEG trial makes them (quality 80, the standard tables): what a
// noise image's import ends with, the JPEG storage.
// The goals at 4096 pixels: the flat image's import within 1.2 times the
// plain decode, the noise image's within 1.3 times the decode and encode.
#include <benchmark/benchmark.h>
#include <png.h>
#include <cstdio>   // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ImportExport/PNGImport.h"
#include "ObjectStore/MediaBits.h"
#include "SWFExport/BitmapWrite.h"
#include "SWFExport/SRECORD.h"
#include "Utility/CSMemFile.h"

namespace {

// The files of a run, removed at its end.
struct PngBenchFiles {
    std::map<std::pair<int, bool>, std::string> paths;
    ~PngBenchFiles()
    {
        for (const auto& [key, path] : paths)
            std::filesystem::remove(path);
    }
};

// The file of a side and kind, written once per run.
const std::string& PngBenchFile(int side, bool noise)
{
    static PngBenchFiles files;
    auto& path = files.paths[{side, noise}];
    if (!path.empty())
        return path;
    path = (std::filesystem::temp_directory_path() /
            ("kesto-png-bench-" + std::to_string(::getpid()) + "-" + std::to_string(side) + (noise ? "n" : "f") + ".png"))
               .string();
    std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3);
    std::mt19937 random(5);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        if (noise) {
            const uint32_t v = random();
            rgb[i] = static_cast<uint8_t>(v);
            rgb[i + 1] = static_cast<uint8_t>(v >> 8);
            rgb[i + 2] = static_cast<uint8_t>(v >> 16);
        } else {
            rgb[i] = 0x33;
            rgb[i + 1] = 0x66;
            rgb[i + 2] = 0xCC;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), side * 3, nullptr);
    png_image_free(&image);
    return path;
}

// The processor time of the whole process (every thread) so far, in ms.
double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Reports the processor time of all threads per iteration as "cpu_ms".
struct ProcessCpu {
    benchmark::State& state;
    double start = ProcessCpuMs();
    ~ProcessCpu()
    {
        if (state.iterations() > 0)
            state.counters["cpu_ms"] = (ProcessCpuMs() - start) / static_cast<double>(state.iterations());
    }
};

void BM_ImportPNG(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool noise = state.range(1) != 0;
    const CString path = CString::FromUtf8(PngBenchFile(side, noise));
    CMediaBits item;
    ProcessCpu cpu{state};
    for (auto _ : state) {
        item.compressionKind = CMediaBits::kPhotoImported;
        if (!ImportPNG(path, nullptr, &item, false, nullptr, false, nullptr, 0, true))
            state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(item.bitmap.bits);
    }
    state.counters["lossless"] = item.compressionKind == CMediaBits::kLossless ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The file's pixels through libpng's simplified reader, as 32-bit BGRA.
void DecodePlain(const std::string& path, uint8_t* pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&image, path.c_str());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, pixels, 0, nullptr);
    png_image_free(&image);
}

void BM_PlainDecodePNG(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool noise = state.range(1) != 0;
    const std::string& path = PngBenchFile(side, noise);
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    ProcessCpu cpu{state};
    for (auto _ : state) {
        DecodePlain(path, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The same decode into new pixel memory each time, as an import's bitmap
// is: the memory's first touch (page faults and the system clearing the
// pages) counts here as it does in the import.
void BM_PlainDecodePNGFreshMemory(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool noise = state.range(1) != 0;
    const std::string& path = PngBenchFile(side, noise);
    ProcessCpu cpu{state};
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(side) * side * 4]);
        DecodePlain(path, pixels.get());
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The pixels (32-bit BGRA) as a baseline JPEG at quality 80 with the
// standard Huffman tables, into memory; its size in bytes.
size_t EncodePlainJPEG(const uint8_t* pixels, int side)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(side);
    cinfo.image_height = static_cast<JDIMENSION>(side);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(cinfo.next_scanline) * side * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return outSize;
}

// The peer of a JPEG-stored import: the plain decode into new memory, then
// the encode of its pixels, on one thread.
void BM_PlainDecodeAndEncodeJPEG(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool noise = state.range(1) != 0;
    const std::string& path = PngBenchFile(side, noise);
    size_t bytes = 0;
    ProcessCpu cpu{state};
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(side) * side * 4]);
        DecodePlain(path, pixels.get());
        bytes = EncodePlainJPEG(pixels.get(), side);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The encode alone, of pixels decoded once.
void BM_PlainEncodeJPEG(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool noise = state.range(1) != 0;
    const std::string& path = PngBenchFile(side, noise);
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4);
    DecodePlain(path, pixels.data());
    size_t bytes = 0;
    ProcessCpu cpu{state};
    for (auto _ : state) {
        bytes = EncodePlainJPEG(pixels.data(), side);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The import's JPEG trial alone: the JPEG tag of the imported pixels with
// the trial's tables, the rows handed to libjpeg as they are (third
// argument 1) or copied into red, green, blue bytes first (0, the
// reference path), on one thread.
void BM_JPEGTrialRows(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool noise = state.range(1) != 0;
    CMediaBits item;
    item.compressionKind = CMediaBits::kLossless;
    if (!ImportPNG(CString::FromUtf8(PngBenchFile(side, noise)), nullptr, &item, false, nullptr, false, nullptr, 0,
                   true)) {
        state.SkipWithError("the import failed");
        return;
    }
    SetJPEGRowsFromPixels(state.range(2) != 0);
    size_t bytes = 0;
    ProcessCpu cpu{state};
    for (auto _ : state) {
        CSMemFile memory(size_t{1} << 16);
        ScriptRecorder recorder;
        recorder.Attach(&memory);
        recorder.version = 4;   // the trial's tables
        recorder.DefineBitsJPEG(1, &item.bitmap, 80, 0, 0);
        bytes = static_cast<size_t>(recorder.GetPos());
        benchmark::DoNotOptimize(bytes);
    }
    SetJPEGRowsFromPixels(true);
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * side * side);
}

void PngBenchSizes(benchmark::internal::Benchmark* b)
{
    for (int noise : {0, 1})
        for (int side : {1024, 2048, 4096})
            b->Args({side, noise});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_ImportPNG)->Apply(PngBenchSizes);
BENCHMARK(BM_PlainDecodePNG)->Apply(PngBenchSizes);
BENCHMARK(BM_PlainDecodePNGFreshMemory)->Apply(PngBenchSizes);
BENCHMARK(BM_PlainDecodeAndEncodeJPEG)->Apply(PngBenchSizes);
BENCHMARK(BM_PlainEncodeJPEG)->Apply(PngBenchSizes);
BENCHMARK(BM_JPEGTrialRows)
    ->ArgsProduct({{4096}, {0, 1}, {0, 1}})
    ->ArgNames({"side", "noise", "rows_from_pixels"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
