/*
 * Draws a sound's waveform by reducing each pixel column to the lowest and highest sample near it,
 * collecting the columns as rectangles in one path and filling that once. Positions arrive at 44.1
 * kHz and are shifted to the sound's own frames before anything is read. Stored and compressed
 * sounds share one probe, MinMaxOver, which reads through a functor: StoredChannel takes values
 * from the record's buffer, DecodedChannel from frames decoded beforehand. The decoded range must
 * therefore cover the windows the probe will ask for.
 */
#include "Sound/DrawSound.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Utility/CStringZ.h"
#include "playerengine/AuthorSound.h"

namespace tarvel {

namespace {

using nubraui::drawbot::ColorRGBA;

// The frames of stored samples the record's buffer really holds.
int64_t HeldFrames(const CAuthorSound& sound)
{
    if (!sound.Loaded() || sound.Compressed())
        return 0;
    // The division drops a trailing partial block and the smaller count wins, so a record claiming
    // 1000 frames over a buffer of 900 is read up to frame 899.
    const uint64_t held = sound.samples->Size() / static_cast<size_t>(sound.BytesPerBlock());
    return static_cast<int64_t>(std::min<uint64_t>(sound.nSamples, held));
}

// The probe of one window over frames 0 to `last`, read through `at` (a
// frame to its 16-bit value). Nothing is written when the window starts
// past the last frame.
template <typename ValueAt>
void MinMaxOver(const ValueAt& at, int64_t last, int centre, int window, int* min, int* max)
{
    // A window of 25 around frame 100 steps by 2 from 88 to 112. The cost stays under twenty reads
    // however wide the window is.
    const int64_t step = window >= 10 ? window / 10 : 1;
    int64_t from = int64_t{centre} - window / 2;
    int64_t to = int64_t{centre} + window / 2;
    // Tested before the clamping below. The caller's values stay as they were, which is why
    // DrawSound presets both to 0.
    if (from > last)
        return;
    from = std::max<int64_t>(from, 0);
    to = std::min(to, last);
    int lo = 0, hi = 0;
    for (int64_t f = from; f <= to; f += step) {
        const int v = at(f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    *min = lo;
    *max = hi;
}

// One channel of stored samples, as 16-bit values.
struct StoredChannel {
    const uint8_t* bytes;
    int block;
    int offset;
    bool wide;
    int operator()(int64_t frame) const
    {
        const uint8_t* p = bytes + frame * block + offset;
        // 8-bit samples are unsigned with silence at 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512. 16-bit ones are low byte first, and the cast restores the sign.
        return wide ? static_cast<int16_t>(p[0] | (p[1] << 8)) : p[0] * 256 - 32768;
    }
};

StoredChannel ChannelOf(const CAuthorSound& sound, bool first)
{
    const int size = sound.Is16Bit() ? 2 : 1;
    return {sound.Data(), sound.BytesPerBlock(), sound.Stereo() && !first ? size : 0, sound.Is16Bit()};
}

// Frames `from` to `to` of one channel of a compressed sound, decoded from
// its start (frames before `from` are decoded and dropped). Empty when the
// sound cannot be decoded.
class DecodedChannel {
public:
    DecodedChannel(const CAuthorSound& sound, bool first, int64_t from, int64_t to) : m_first(from)
    {
        if (to < from)
            return;
        // Setup takes a non-const record, so it gets a copy. The copy is declared before the
        // decoder and is therefore destroyed after it.
        CAuthorSound copy = sound;
        std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(copy.CompressFormat());
        if (!decoder || !decoder->Setup(&copy, true))
            return;
        const int channels = copy.NChannels();
        const int channel = channels > 1 && !first ? 1 : 0;
        constexpr int kPiece = 4096;
        std::vector<int16_t> piece(static_cast<size_t>(kPiece) * static_cast<size_t>(channels));
        m_values.reserve(static_cast<size_t>(to - from + 1));
        // For frames 5000 to 9999 the pieces are 4096, 4096 and 1808 frames; the first is dropped
        // whole and the second is kept from its index 904 on.
        for (int64_t done = 0; done <= to;) {
            const int count = static_cast<int>(std::min<int64_t>(kPiece, to + 1 - done));
            decoder->Decompress(piece.data(), count);
            for (int i = 0; i < count; ++i)
                if (done + i >= from)
                    m_values.push_back(piece[static_cast<size_t>(i * channels + channel)]);
            done += count;
        }
    }
    int operator()(int64_t frame) const
    {
        const int64_t i = frame - m_first;
        return i >= 0 && i < static_cast<int64_t>(m_values.size()) ? m_values[static_cast<size_t>(i)] : 0;
    }

private:
    int64_t m_first;
    std::vector<int16_t> m_values;
};

void DrawNotLoaded(nubraui::drawbot::Drawbot& surface, const nubraui::drawbot::RectT<float>& rect)
{
    CStringZ text;
    text.LoadString("$$$/IDS_SOUND_NOTLOADED=Sound not loaded");
    constexpr float kSize = 11;
    const nubraui::drawbot::FontMetrics metrics = surface.GetFontMetrics(kSize);
    const float height = rect.bottom - rect.top;
    const float baseline = rect.top + (height - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
    surface.DrawText(text.GetString(), rect.left, baseline, kSize, {0.87f, 0.87f, 0.87f, 1.0f});
}

} // namespace

void GetSampleMinMax(const CAuthorSound* sound, signed char firstChannel, int centre, int window, int* min, int* max)
{
    if (!sound || !min || !max)
        return;
    MinMaxOver(ChannelOf(*sound, firstChannel != 0), HeldFrames(*sound) - 1, centre, window, min, max);
}

void GetSampleMinMaxC(const CAuthorSound* sound, signed char firstChannel, int centre, int window, int* min,
                      int* max)
{
    if (!sound || !min || !max || window < 2 || !sound->Loaded())
        return;
    const int64_t last = int64_t{sound->nSamples} - 1;
    // The same bounds MinMaxOver works out, so each frame it probes lies in the range asked of the
    // decoder.
    const int64_t from = std::max<int64_t>(int64_t{centre} - window / 2, 0);
    const int64_t to = std::min<int64_t>(int64_t{centre} + window / 2, last);
    if (from > last)
        return;
    const DecodedChannel decoded(*sound, firstChannel != 0, from, to);
    MinMaxOver(decoded, last, centre, window, min, max);
}

void DrawSound(nubraui::drawbot::Drawbot* surface, unsigned int colour, signed char firstChannel,
               const CAuthorSound* sound, nubraui::drawbot::RectT<float> rect, int samplesPerPixel, int start,
               int loopIn, int loopOut, int loops, int scaleShift)
{
    if (!surface || !sound)
        return;
    surface->SaveState();
    if (!sound->Loaded()) {
        DrawNotLoaded(*surface, rect);
        surface->RestoreState();
        return;
    }
    const int shift = sound->RateShift();
    const int64_t duration = static_cast<int64_t>(sound->GetDuration44());
    int64_t out = loopOut;
    if (out <= 0 || out > duration || out <= loopIn)
        out = duration;
    const int64_t spp = std::max(1, samplesPerPixel >> shift);
    const int64_t pos0 = std::max(start, 0) >> shift;
    const int64_t end = out >> shift;
    const int64_t in = std::clamp<int64_t>(loopIn, 0, out) >> shift;
    const int64_t loopLength = end - in;
    // Passes after the first: 3 loops add two, 0 and 1 add none. With end 44100, in 22050 and spp
    // 441, 3 loops from 0 give (44100 + 44100) / 441 = 200 columns before the width caps them.
    const int64_t extra = loopLength > 0 ? (loops > 0 ? loops - 1 : loops) : 0;
    const int64_t width = static_cast<int64_t>(rect.right - rect.left);
    const int64_t columns = std::min((end - pos0 + extra * loopLength) / spp, width);
    // Without a loop there is nothing past the end to draw, and stopping here keeps the modulo
    // below from dividing by zero.
    if (columns <= 0 || (pos0 >= end && loopLength <= 0)) {
        surface->RestoreState();
        return;
    }
    // A start past the end lands inside the loop: start 50000, end 44100 and in 22050 give 5900 +
    // 22050 = 27950.
    const int64_t first = pos0 < end ? pos0 : (pos0 - end) % loopLength + in;

    // A compressed sound is decoded once, over the frames the columns read.
    const bool compressed = sound->Compressed();
    std::unique_ptr<DecodedChannel> decoded;
    const int64_t last = compressed ? int64_t{sound->nSamples} - 1 : HeldFrames(*sound) - 1;
    if (compressed && spp >= 2) {
        // Columns that wrap can fall anywhere from the in point to the end, so the range widens to
        // hold both. The spp margin covers windows reaching past the outermost columns.
        const bool wraps = first + columns * spp > end;
        const int64_t from = std::max<int64_t>((wraps ? std::min(first, in) : first) - spp, 0);
        const int64_t to = std::min(last, (wraps ? end : first + columns * spp) + spp);
        decoded = std::make_unique<DecodedChannel>(*sound, firstChannel != 0, from, to);
    }
    const StoredChannel stored = ChannelOf(*sound, firstChannel != 0);

    const float centreY = rect.top + (rect.bottom - rect.top) / 2;
    const float half = (rect.bottom - rect.top + 1) / 2;
    // Half the height stands for 32768 at shift 0 and for 65536 at shift 1. Negative shifts can
    // push the wave past the rectangle, where ClipToRect cuts it.
    const float scale = std::ldexp(1.0f, 15 + std::clamp(scaleShift, -15, 15));
    nubraui::drawbot::Path path;
    int64_t centre = first + spp / 2;
    for (int64_t i = 0; i < columns; ++i) {
        int min = 0, max = 0;
        const int c = static_cast<int>(std::min<int64_t>(centre, INT32_MAX));
        const int window = static_cast<int>(std::min<int64_t>(spp, INT32_MAX));
        if (decoded)
            MinMaxOver(*decoded, last, c, window, &min, &max);
        else if (!compressed && last >= 0)
            MinMaxOver(stored, last, c, window, &min, &max);
        // One pixel wide, from the maximum's pixel down through the
        // minimum's: a silent column is one pixel at the centre.
        const float x = rect.left + static_cast<float>(i);
        const float top = std::floor(centreY - static_cast<float>(max) * half / scale);
        const float bottom = std::floor(centreY - static_cast<float>(min) * half / scale) + 1;
        path.AddRect({x, top, x + 1, bottom});
        centre += spp;
        // Whole loop lengths come off in one go, since spp may exceed the loop: with a loop of 100
        // ending at 200, a centre of 350 goes back by 200 to 150.
        if (centre >= end && loopLength > 0)
            centre -= loopLength * ((centre - end) / loopLength + 1);
    }
    surface->SetAntialias(false);
    surface->ClipToRect(rect);
    surface->FillPath(path, ColourOfReference(colour));
    surface->RestoreState();
}

unsigned int ColourReference(const ColorRGBA& colour)
{
    // Clamping first keeps an out-of-range channel from spilling into its neighbour's byte.
    auto byte = [](float v) { return static_cast<unsigned int>(std::clamp(v, 0.0f, 1.0f) * 255); };
    return byte(colour.red) | byte(colour.green) << 8 | byte(colour.blue) << 16;
}

ColorRGBA ColourOfReference(unsigned int colour)
{
    auto channel = [&](int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; };
    return {channel(0), channel(8), channel(16), 1.0f};
}

const CAuthorSound& SoundForDrawing(const CAuthorSound& cache, const CAuthorSound& stored)
{
    // The result refers to one of the arguments, so it is valid no longer than that record.
    return cache.Loaded() && cache.nSamples > 0 ? cache : stored;
}

} // namespace tarvel
