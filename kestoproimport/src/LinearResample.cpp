/*
 * Changes the sample rate of a run of samples by linear interpolation between neighbours.
 * Position, index and last sample carry over from one Process call to the next.
 */
#include "kestoproimport/src/LinearResample.h"

#include <cmath>

namespace dsp {

LinearResample::LinearResample(float inputRate, float outputRate)
    : step_(outputRate > 0 ? static_cast<double>(inputRate) / static_cast<double>(outputRate) : 1.0)
{
    // Written as a negation so that NaN is caught too.
    if (!(step_ > 0) || !std::isfinite(step_))
        step_ = 1.0;
}

int64_t LinearResample::MaxOutput(double inputRate, double outputRate, int64_t inputFrames)
{
    if (inputFrames <= 0 || !(inputRate > 0) || !(outputRate > 0))
        return 0;
    // 441 frames from 44100 to 48000 give 480, plus one spare: 481.
    return static_cast<int64_t>(std::ceil(static_cast<double>(inputFrames) * outputRate / inputRate)) + 1;
}

int LinearResample::Process(const float* in, float* out, int inputFrames, int outputCapacity)
{
    int count = 0;
    if (inputFrames <= 0)
        return 0;
    bool skip = skipFirst_;
    double prev = lastSample_;
    int32_t e = index_;
    int32_t c = e;
    double cur = prev;
    int n = inputFrames;
    while (n > 0) {
        cur = in[0];
        do {
            if (!skip) {
                if (count < outputCapacity)
                    out[count] = static_cast<float>((cur - prev) * (position_ - e) + prev);
                // Counts even when out is full, so the position keeps advancing; the result is cut
                // to the capacity at the end.
                ++count;
            }
            position_ += step_;
            skip = false;
            c = static_cast<int32_t>(position_);
        } while (c - e <= 0);
        in += c - e;
        n -= c - e;
        e = c;
        prev = cur;
    }
    skipFirst_ = false;
    lastSample_ = cur;
    index_ = c;
    return count < outputCapacity ? count : outputCapacity;
}

} // namespace dsp
