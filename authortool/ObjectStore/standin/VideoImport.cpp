/*
 * Changes the sample rate of 16-bit audio by linear interpolation, and resets a video item's
 * poster.
 */
#include "ObjectStore/standin/VideoImport.h"

#include <algorithm>

#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"

void CVideoImport::CreatePoster(CMediaVideoStream* item)
{
    if (item)
        item->ReplacePoster(nullptr);
}

void CVideoImport::CreateInstancePoster(CPicVideoStream*, int) {}

std::vector<int16_t> CVideoImport::Resampler::Convert(const int16_t* samples, size_t count) const
{
    std::vector<int16_t> out;
    if (!samples || count == 0 || m_from <= 0 || m_to <= 0)
        return out;
    // Multiplies in 64 bits before dividing, and rounds down: 3 samples from rate 4 to rate 2 give
    // 1.
    const size_t outCount = static_cast<size_t>(static_cast<uint64_t>(count) * static_cast<uint64_t>(m_to) /
                                                static_cast<uint64_t>(m_from));
    out.resize(outCount);
    for (size_t i = 0; i < outCount; ++i) {
        // The position in the input in 1/m_to steps.
        const uint64_t at = static_cast<uint64_t>(i) * static_cast<uint64_t>(m_from);
        const size_t index = static_cast<size_t>(at / static_cast<uint64_t>(m_to));
        const int64_t fraction = static_cast<int64_t>(at % static_cast<uint64_t>(m_to));
        // Both indexes are clamped, so positions past the last sample repeat it. From rate 2 to 4,
        // the samples 0 and 100 become 0, 50, 100, 100.
        const int64_t a = samples[std::min(index, count - 1)];
        const int64_t b = samples[std::min(index + 1, count - 1)];
        out[i] = static_cast<int16_t>(a + (b - a) * fraction / m_to);
    }
    return out;
}
