// The import of 1-, 2- and 3-minute 44.1 kHz 16-bit stereo WAVE files into a
// sound item beside a plain read of the same files through the sound-file
// library (open, sf_readf_short of every frame, close): the goal is the
// 3-minute import within 1.5 times the plain read. And the waveform of a
// 5-minute MP3 sound drawn at 250, 500 and 1000 columns: the goal is a time
// linear in the columns (the sound is decoded once a drawing, not once a
// column).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SoundCompressors/SoundCompressors.h"
#include "ImportExport/SoundImport.h"
#include "ObjectStore/MediaSound.h"
#include "Sound/DrawSound.h"
#include "kestoproimport/src/SndFileLibrary.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "playerengine/AuthorSound.h"

namespace {

constexpr int kRate = 44100;

// A stereo tone: a sine on the left, a slower one on the right.
int16_t ToneSample(int64_t frame, int channel)
{
    const double hz = channel == 0 ? 440.0 : 97.0;
    return static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * static_cast<double>(frame) / kRate));
}

// The WAVE files of a run, one per length in minutes, removed at its end.
struct WavBenchFiles {
    std::map<int, std::string> paths;
    ~WavBenchFiles()
    {
        for (const auto& [minutes, path] : paths)
            std::filesystem::remove(path);
    }
};

void PutLittleEndian(std::FILE* file, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

const std::string& WavBenchFile(int minutes)
{
    static WavBenchFiles files;
    std::string& path = files.paths[minutes];
    if (!path.empty())
        return path;
    path = (std::filesystem::temp_directory_path() /
            ("kesto-wav-bench-" + std::to_string(::getpid()) + "-" + std::to_string(minutes) + ".wav"))
               .string();
    const int64_t frames = int64_t{kRate} * 60 * minutes;
    const uint32_t data = static_cast<uint32_t>(frames * 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return path;
    std::fwrite("RIFF", 1, 4, file);
    PutLittleEndian(file, 36 + data, 4);
    std::fwrite("WAVEfmt ", 1, 8, file);
    PutLittleEndian(file, 16, 4);
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 2, 2);
    PutLittleEndian(file, kRate, 4);
    PutLittleEndian(file, kRate * 4, 4);
    PutLittleEndian(file, 4, 2);
    PutLittleEndian(file, 16, 2);
    std::fwrite("data", 1, 4, file);
    PutLittleEndian(file, data, 4);
    std::vector<int16_t> piece(2 * 4096);
    for (int64_t f = 0; f < frames; f += 4096) {
        const int64_t count = std::min<int64_t>(4096, frames - f);
        for (int64_t i = 0; i < count; ++i)
            for (int c = 0; c < 2; ++c)
                piece[static_cast<size_t>(2 * i + c)] = ToneSample(f + i, c);
        std::fwrite(piece.data(), 4, static_cast<size_t>(count), file);
    }
    std::fclose(file);
    return path;
}

void BM_ImportWAV(benchmark::State& state)
{
    const int minutes = static_cast<int>(state.range(0));
    const CString path = CString::FromUtf8(WavBenchFile(minutes));
    if (!tuvo::lsf::Initialize()) {
        state.SkipWithError("the sound-file library is not there");
        return;
    }
    for (auto _ : state) {
        // An update of an item: the file's samples replace the item's.
        CMediaSound item;
        if (!UImportFile::Import_libsndfile(path, nullptr, &item))
            state.SkipWithError("the import failed");
        benchmark::DoNotOptimize(item.sound.Data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kRate} * 60 * minutes);
}
BENCHMARK(BM_ImportWAV)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_PlainSfReadfShort(benchmark::State& state)
{
    const int minutes = static_cast<int>(state.range(0));
    const std::string& path = WavBenchFile(minutes);
    if (!tuvo::lsf::Initialize()) {
        state.SkipWithError("the sound-file library is not there");
        return;
    }
    const tuvo::lsf::Functions& sf = tuvo::lsf::Library();
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf.open(path.c_str(), SFM_READ, &info);
        if (!file) {
            state.SkipWithError("the file does not open");
            break;
        }
        std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
        benchmark::DoNotOptimize(sf.readfShort(file, samples.data(), info.frames));
        sf.close(file);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kRate} * 60 * minutes);
}
BENCHMARK(BM_PlainSfReadfShort)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// A 5-minute stereo MP3 sound at 128 kbit/s, encoded once per run.
const CAuthorSound& FiveMinuteMp3()
{
    static CAuthorSound mp3 = [] {
        const int frames = kRate * 300;
        CAuthorSound source;
        source.Init();
        source.format = soundformat::kRateMask | soundformat::k16Bit | soundformat::kStereo;
        source.nSamples = static_cast<uint32_t>(frames);
        std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < 2; ++c)
                samples[static_cast<size_t>(2 * f + c)] = ToneSample(f, c);
        CAuthorSound format;
        CMp3Comp compressor(&format, &source, 10, 0, false);
        compressor.Compress(samples.data(), frames);
        compressor.Flush();
        CAuthorSound sound;
        sound.Init();
        sound.format = static_cast<uint16_t>(format.format | soundformat::kMP3);
        sound.nSamples = static_cast<uint32_t>(frames);
        sound.dataLen = static_cast<uint32_t>(compressor.Output().size());
        sound.samples = CSampleBuffer::Create(compressor.Output().size());
        std::copy(compressor.Output().begin(), compressor.Output().end(), sound.samples->Data());
        return sound;
    }();
    return mp3;
}

void BM_Mp3Waveform(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    const CAuthorSound& sound = FiveMinuteMp3();
    if (!sound.Compressed() || !sound.Loaded()) {
        state.SkipWithError("the MP3 sound could not be made");
        return;
    }
    const int perPixel = static_cast<int>(sound.GetDuration44() / static_cast<uint64_t>(columns));
    nubraui::drawbot::RasterDrawbot bot(columns, 100);
    for (auto _ : state) {
        tarvel::DrawSound(&bot, 0x9C9CFF, 1, &sound, {0, 0, static_cast<float>(columns), 100}, perPixel, 0, 0, 0, 0,
                          0);
        benchmark::DoNotOptimize(bot.Pixel(columns / 2, 50));
    }
    state.SetItemsProcessed(state.iterations() * columns);
}
BENCHMARK(BM_Mp3Waveform)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
