// The sound waveform of a timeline span, until the media import and export
// layer draws it: the peak of each pixel column's samples, mirrored about
// the middle of the rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "nubraui/drawbot/ColorRGBA.h"

class CAuthorSound;

namespace nubraui::drawbot {
class Drawbot;
}

namespace tarvel {

struct SoundWaveRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Draws `samples` (16-bit mono) from `startSample` on, `samplesPerPixel` a
// column, `loops` times over the part from `inPoint` to `end`. Nothing is
// drawn for a rate of no samples per pixel, an empty part or an empty
// buffer. Returns the number of columns drawn.
int DrawSound(nubraui::drawbot::Drawbot& d, const nubraui::drawbot::ColorRGBA& color,
              const std::vector<int16_t>& samples, const SoundWaveRect& rect, int samplesPerPixel, int64_t startSample,
              int64_t inPoint, int64_t end, int loops);

// Which samples of a stereo sound a waveform shows (a mono sound has one
// channel only).
enum class SoundChannel { kLouder, kFirst, kSecond };

// The same over a sound record's own samples (8-bit unsigned or 16-bit
// signed, mono or stereo: the louder channel, or the one asked for), its
// positions counted in 44.1 kHz samples. Nothing for a record without
// samples or a compressed one.
int DrawSound(nubraui::drawbot::Drawbot& d, const nubraui::drawbot::ColorRGBA& color, const CAuthorSound& sound,
              const SoundWaveRect& rect, int samplesPerPixel, int64_t startSample, int64_t inPoint, int64_t end,
              int loops, SoundChannel channel = SoundChannel::kLouder);

// The samples a sound item's waveform is drawn from: its decompressed
// copy when that holds samples, else its stored sound when that is
// uncompressed; null when neither can be drawn.
const CAuthorSound* SoundForDrawing(const CAuthorSound& cache, const CAuthorSound& stored);

// Samples of 44.1 kHz in one frame of a 16.16 frame rate; 0 for a rate of 0.
int SamplesPerFrame44(int32_t frameRate16);

} // namespace tarvel
