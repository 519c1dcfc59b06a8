/*
 * Draws a waveform as bars one pixel wide, each as tall as the loudest sample in its column. Both
 * DrawSound overloads wrap their samples in a lookup by 44.1 kHz index and pass it to DrawWave,
 * which does the clamping, looping and drawing. SoundForDrawing picks a record that the overload
 * for sound records can read.
 */
#include "Timeline/standin/SoundWave.h"

#include <algorithm>
#include <cstdlib>

#include "nubraui/drawbot/Drawbot.h"
#include "playerengine/AuthorSound.h"

namespace tarvel {

int SamplesPerFrame44(int32_t frameRate16)
{
    if (frameRate16 <= 0)
        return 0;
    // 24 frames a second is 1572864 in 16.16, giving 1837.5 and so 1837. The product is taken in
    // double because it does not fit a 32-bit int.
    return static_cast<int>(44100.0 * 65536.0 / frameRate16);
}

namespace {

// The waveform of a part `inPoint` to `end` (both in 44.1 kHz samples, at
// most `available`) read through `sampleAt` (a 44.1 kHz index to a signed
// 16-bit value).
template <typename SampleAt>
int DrawWave(nubraui::drawbot::Drawbot& d, const nubraui::drawbot::ColorRGBA& color, SampleAt sampleAt,
             int64_t available, const SoundWaveRect& rect, int samplesPerPixel, int64_t startSample, int64_t inPoint,
             int64_t end, int loops)
{
    // These limits, with the modulo below, keep each index from inPoint to end - 1, so sampleAt
    // needs no bounds check of its own.
    end = std::min(end, available);
    inPoint = std::clamp<int64_t>(inPoint, 0, available);
    if (samplesPerPixel <= 0 || end <= inPoint || rect.width <= 0 || rect.height <= 0 || loops <= 0)
        return 0;
    const int64_t part = end - inPoint;
    const int64_t total = part * loops;
    // Counts from the in point across all loops. With inPoint 100, end 300 and 3 loops, part is
    // 200 and total 600; startSample 350 gives position 250, which reads sample 150 in the second
    // loop.
    int64_t position = std::max<int64_t>(startSample - inPoint, 0);
    const float mid = rect.y + rect.height * 0.5f;
    int columns = 0;
    for (int x = 0; x < static_cast<int>(rect.width) && position < total; ++x, position += samplesPerPixel) {
        int peak = 0;
        for (int64_t i = position; i < std::min(position + samplesPerPixel, total); ++i)
            peak = std::max(peak, std::abs(sampleAt(inPoint + i % part)));
        // 32768 fills the height, so a peak of 16384 in a 40 pixel rectangle gives 20. Silence
        // still draws a line one pixel high.
        const float h = std::max(1.0f, peak * rect.height / 32768.0f);
        d.FillRect(nubraui::drawbot::RectT<float>{rect.x + x, mid - h * 0.5f, rect.x + x + 1, mid + h * 0.5f}, color);
        ++columns;
    }
    return columns;
}

} // namespace

int DrawSound(nubraui::drawbot::Drawbot& d, const nubraui::drawbot::ColorRGBA& color,
              const std::vector<int16_t>& samples, const SoundWaveRect& rect, int samplesPerPixel, int64_t startSample,
              int64_t inPoint, int64_t end, int loops)
{
    auto at = [&](int64_t i) { return static_cast<int>(samples[static_cast<size_t>(i)]); };
    return DrawWave(d, color, at, static_cast<int64_t>(samples.size()), rect, samplesPerPixel, startSample, inPoint,
                    end, loops);
}

int DrawSound(nubraui::drawbot::Drawbot& d, const nubraui::drawbot::ColorRGBA& color, const CAuthorSound& sound,
              const SoundWaveRect& rect, int samplesPerPixel, int64_t startSample, int64_t inPoint, int64_t end,
              int loops, SoundChannel channel)
{
    if (!sound.Loaded() || sound.Compressed() || sound.nSamples == 0)
        return 0;
    // Only the samples the buffer really holds are read.
    const int block = sound.BytesPerBlock();
    const uint64_t held = std::min<uint64_t>(sound.nSamples, sound.samples->Size() / static_cast<size_t>(block));
    const int shift = sound.RateShift();
    const uint8_t* bytes = sound.Data();
    const bool wide = sound.Is16Bit();
    const int channels = sound.NChannels();
    // The channels read: both (the louder wins), or the one asked for.
    int first = 0, last = channels - 1;
    if (channel != SoundChannel::kLouder && channels > 1)
        first = last = channel == SoundChannel::kFirst ? 0 : 1;
    // A 44.1 kHz index is shifted down to the record's own rate: with shift 1, indices 10 and 11
    // both read block 5.
    auto at = [&](int64_t i44) {
        const uint8_t* p = bytes + (static_cast<uint64_t>(i44) >> shift) * static_cast<uint64_t>(block);
        int peak = 0;
        for (int c = first; c <= last; ++c) {
            // 16-bit samples are stored low byte first, and the cast restores the sign. 8-bit ones
            // are centred on 128 and scaled to the same range: 0 becomes -32768 and 255 becomes
            // 32512.
            const int v = wide ? static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8)) : (p[c] - 128) * 256;
            if (std::abs(v) > std::abs(peak))
                peak = v;
        }
        return peak;
    };
    // The length must be in 44.1 kHz samples too: 800 held samples at shift 2 give 3200.
    return DrawWave(d, color, at, static_cast<int64_t>(held << shift), rect, samplesPerPixel, startSample, inPoint,
                    end, loops);
}

// Makes the same tests as DrawSound, so a non-null result passes them. It points at one of the
// arguments and lives no longer than that record.
const CAuthorSound* SoundForDrawing(const CAuthorSound& cache, const CAuthorSound& stored)
{
    if (cache.Loaded() && cache.nSamples > 0 && !cache.Compressed())
        return &cache;
    if (stored.Loaded() && stored.nSamples > 0 && !stored.Compressed())
        return &stored;
    return nullptr;
}

} // namespace tarvel
