// The previews of Bitmap Properties and Sound Properties: BuildCompress of
// square bitmaps of 1k, 4k and 8k pixels a side at JPEG quality 10, 50 and
// 100 and lossless, beside a plain libjpeg-turbo encode of the same pixels;
// BuildSoundPreview of a 10-minute 44.1 kHz stereo sound as MP3 at 128 kbps
// and as 4-bit ADPCM, beside the MP3 encoder alone on the same samples.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <lame/lame.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "Stage/tests/StageFixture.h"
#include "TarvelDialogs/BitmapPropertiesDialog.h"
#include "TarvelDialogs/SoundPropertiesDialog.h"
#include "Utility/CSMemFile.h"
#include "shell/App.h"

namespace {

// Times the two preview builders against plain encoders fed the same input. Pixels and the tone
// formula are deterministic, so a preview benchmark and its plain counterpart work on equal data.
// The media is made and added to the document before the loop, the model is built once, and each
// pass writes a new movie into a new memory file. The plain encoders set up and tear down their
// state within each pass, so that cost is timed too.
struct MediaBench {
    kestopro::App app;
    stagetest::StageDocument d;
};

// Pixels that do not compress to nothing: a gradient with noise.
std::vector<uint8_t> Pixels(int side)
{
    std::vector<uint8_t> memory(static_cast<size_t>(side) * side * 4);
    // The fixed seed and the unsigned wraparound make each call return the same pixels for a side.
    uint32_t seed = 12345;
    for (size_t i = 0; i < memory.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        const size_t p = i / 4;
        // Bytes are alpha, red, green, blue; BM_PlainJpeg relies on the order when it skips the
        // first.
        memory[i] = 0xFF;
        // The gradient runs from 0 to 254 across the row and the noise adds 0 to 15, so a sum of
        // 269 wraps to 13. At side 1024, column 512 gives 127 before noise.
        memory[i + 1] = static_cast<uint8_t>(p % side * 255 / side + (seed >> 28));
        memory[i + 2] = static_cast<uint8_t>(p / side * 255 / side + (seed >> 29));
        memory[i + 3] = static_cast<uint8_t>(seed >> 24);
    }
    return memory;
}

CMediaBits* AddBitmap(MediaBench& b, int side)
{
    std::vector<uint8_t> memory = Pixels(side);
    SBitmapCore pixels;
    pixels.format = SBitmapCore::format32;
    pixels.width = pixels.height = side;
    pixels.rowBytes = side * 4;
    pixels.bits = memory.data();
    // The vector owns the pixels; the core only borrows them, and its pointer is cleared below
    // before both go out of scope.
    pixels.bitsNotOwned = true;
    auto* bits = new CMediaBits;
    bits->CreateBits(ModelOf(&b.d.doc), &pixels, false);
    MediaDocument::AddMedia(ModelOf(&b.d.doc), bits, nullptr);
    pixels.bits = nullptr;
    return bits;
}

// Arguments: side, quality (-1: lossless).
void BM_BuildCompress(benchmark::State& state)
{
    MediaBench b;
    const int side = static_cast<int>(state.range(0));
    const int quality = static_cast<int>(state.range(1));
    CMediaBits* bits = AddBitmap(b, side);
    BITMAP_PROP_DATA data = BitmapPropDataOf(bits);
    // A quality of -1 selects type 1, the lossless case; 10, 50 and 100 select type 2.
    data.compressionType = quality < 0 ? 1 : 2;
    data.quality = quality;
    tarvel::model::BitmapPropertiesModel model(&b.d.doc, &data);
    for (auto _ : state) {
        CSMemFile movie(std::size_t{1} << 20);
        model.BuildCompress(0, movie);
        benchmark::DoNotOptimize(movie.GetLength());
    }
    // The size for the fit is the pixel count, 1,048,576 for side 1024, not the side.
    state.SetComplexityN(static_cast<int64_t>(side) * side);
}

// The same pixels through libjpeg-turbo alone (RGB rows, in memory).
void BM_PlainJpeg(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const int quality = static_cast<int>(state.range(1));
    const std::vector<uint8_t> argb = Pixels(side);
    std::vector<uint8_t> row(static_cast<size_t>(side) * 3);
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr error{};
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        // Starting from null lets libjpeg allocate and grow the buffer itself; it stays the
        // caller's, hence the free at the end of the pass.
        unsigned char* out = nullptr;
        unsigned long outSize = 0;
        jpeg_mem_dest(&info, &out, &outSize);
        info.image_width = static_cast<JDIMENSION>(side);
        info.image_height = static_cast<JDIMENSION>(side);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on the input colour space, so that is set first, and the quality
        // follows because the defaults would overwrite it.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        for (int y = 0; y < side; ++y) {
            const uint8_t* source = argb.data() + static_cast<size_t>(y) * side * 4;
            // Drops alpha: for x = 2 and c = 0, source[9] goes to row[6].
            for (int x = 0; x < side; ++x)
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>(x) * 3 + c] = source[x * 4 + 1 + c];
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(outSize);
        std::free(out);
    }
    state.SetComplexityN(static_cast<int64_t>(side) * side);
}

// 26,460,000 frames; at 4 bytes a stereo frame that is 105,840,000 bytes.
constexpr uint32_t kTenMinutes = 44100 * 600;

// A 10-minute 44.1 kHz 16-bit stereo tone.
CMediaSound* AddSound(MediaBench& b)
{
    CAuthorSound from;
    from.format = 0x0F;
    from.nSamples = kTenMinutes;
    from.dataLen = kTenMinutes * 4;
    auto* sound = new CMediaSound;
    sound->CreateSound(ModelOf(&b.d.doc), &from);
    sound->AllocateBuffer();
    auto* samples = reinterpret_cast<int16_t*>(sound->sound.Data());
    // A ramp from -15000 to 14700 that repeats every 100 frames, 441 Hz, with both channels equal.
    for (uint32_t i = 0; i < kTenMinutes; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>((i % 100) * 300 - 15000);
    MediaDocument::AddMedia(ModelOf(&b.d.doc), sound, nullptr);
    return sound;
}

// Arguments: format code, rate code.
void BM_BuildSoundPreview(benchmark::State& state)
{
    MediaBench b;
    CMediaSound* sound = AddSound(b);
    sound->exportCompression = static_cast<int32_t>(state.range(0));
    sound->exportOptions = static_cast<int32_t>(state.range(1));
    tarvel::model::SoundPropertiesModel model(&b.d.doc, sound);
    for (auto _ : state) {
        CSMemFile movie(std::size_t{1} << 20);
        signed char busy = 0;
        benchmark::DoNotOptimize(model.BuildSoundPreview(movie, busy));
        benchmark::DoNotOptimize(movie.GetLength());
    }
}

// The MP3 encoder alone: 10 minutes of the same stereo samples at 128 kbps.
void BM_PlainMp3(benchmark::State& state)
{
    std::vector<int16_t> samples(static_cast<size_t>(kTenMinutes) * 2);
    for (uint32_t i = 0; i < kTenMinutes; ++i)
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>((i % 100) * 300 - 15000);
    // 26,467,200 bytes, ample for the roughly 9,600,000 that 600 seconds at 128 kbps take.
    std::vector<unsigned char> out(static_cast<size_t>(kTenMinutes) + 7200);
    for (auto _ : state) {
        lame_t lame = lame_init();
        lame_set_in_samplerate(lame, 44100);
        lame_set_num_channels(lame, 2);
        lame_set_brate(lame, 128);
        lame_set_quality(lame, 9);
        // Must follow the settings and precede the first encode call.
        lame_init_params(lame);
        size_t written = 0;
        constexpr int kChunk = 4096;
        for (uint32_t at = 0; at < kTenMinutes; at += kChunk) {
            // The last chunk is short: 6,459 full chunks leave 3,936 frames.
            const int frames = static_cast<int>(std::min<uint32_t>(kChunk, kTenMinutes - at));
            written += static_cast<size_t>(lame_encode_buffer_interleaved(
                lame, samples.data() + static_cast<size_t>(at) * 2, frames, out.data() + written,
                static_cast<int>(out.size() - written)));
        }
        // Writes out the frames LAME still buffers, so it has to come before lame_close.
        written += static_cast<size_t>(
            lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size() - written)));
        lame_close(lame);
        benchmark::DoNotOptimize(written);
    }
}

void BitmapSizes(benchmark::internal::Benchmark* b)
{
    for (const int side : {1024, 4096, 8192})
        for (const int quality : {10, 50, 100, -1})
            b->Args({side, quality});
}

void JpegSizes(benchmark::internal::Benchmark* b)
{
    // No -1 here, as the quality goes straight to jpeg_set_quality.
    for (const int side : {1024, 4096, 8192})
        for (const int quality : {10, 50, 100})
            b->Args({side, quality});
}

} // namespace

// One fit covers the whole family, so the qualities are fitted together.
BENCHMARK(BM_BuildCompress)->Apply(BitmapSizes)->Unit(benchmark::kMillisecond)->Iterations(2)->Complexity();
BENCHMARK(BM_PlainJpeg)->Apply(JpegSizes)->Unit(benchmark::kMillisecond)->Iterations(2)->Complexity();
// MP3 at 128 kbps (index 10, fast, stereo kept) and 4-bit ADPCM at 44 kHz stereo.
BENCHMARK(BM_BuildSoundPreview)->Args({16, 0})->Args({4, 3 * 4 + 2 + 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainMp3)->Unit(benchmark::kMillisecond)->Iterations(1);
