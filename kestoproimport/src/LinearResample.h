// A linear sampling-rate converter over one channel of float samples. The
// output at position p (in input frames) lies on the line between the two
// inputs around it; the value before the first input is the last sample of
// the previous call (0 at first), and the output at position 0 is not
// written.
#pragma once

#include <cstdint>

namespace dsp {

class LinearResample {
public:
    LinearResample(float inputRate, float outputRate);

    // Converts `inputFrames` samples of `in` into `out`, writing at most
    // `outputCapacity` samples; answers the samples written.
    int Process(const float* in, float* out, int inputFrames, int outputCapacity);

    // The most samples one call over `inputFrames` inputs writes.
    static int64_t MaxOutput(double inputRate, double outputRate, int64_t inputFrames);

private:
    bool skipFirst_ = true;
    double position_ = 0;
    double step_;
    int32_t index_ = 0;
    double lastSample_ = 0;
};

} // namespace dsp
