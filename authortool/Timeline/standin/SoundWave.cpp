#include "Timeline/standin/SoundWave.h"

#include <algorithm>
#include <cstdlib>

#include "nubraui/drawbot/Drawbot.h"

namespace tarvel {

int SamplesPerFrame44(int32_t frameRate16)
{
    if (frameRate16 <= 0)
        return 0;
    return static_cast<int>(44100.0 * 65536.0 / frameRate16);
}

int DrawSound(nubraui::drawbot::Drawbot& d, const nubraui::drawbot::ColorRGBA& color,
              const std::vector<int16_t>& samples, const SoundWaveRect& rect, int samplesPerPixel, int64_t startSample,
              int64_t inPoint, int64_t end, int loops)
{
    const int64_t size = static_cast<int64_t>(samples.size());
    end = std::min(end, size);
    inPoint = std::clamp<int64_t>(inPoint, 0, size);
    if (samplesPerPixel <= 0 || end <= inPoint || rect.width <= 0 || rect.height <= 0 || loops <= 0)
        return 0;
    const int64_t part = end - inPoint;
    const int64_t total = part * loops;
    int64_t position = std::max<int64_t>(startSample - inPoint, 0);
    const float mid = rect.y + rect.height * 0.5f;
    int columns = 0;
    for (int x = 0; x < static_cast<int>(rect.width) && position < total; ++x, position += samplesPerPixel) {
        int peak = 0;
        for (int64_t i = position; i < std::min(position + samplesPerPixel, total); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[static_cast<size_t>(inPoint + i % part)])));
        const float h = std::max(1.0f, peak * rect.height / 32768.0f);
        d.FillRect(nubraui::drawbot::RectT<float>{rect.x + x, mid - h * 0.5f, rect.x + x + 1, mid + h * 0.5f}, color);
        ++columns;
    }
    return columns;
}

} // namespace tarvel
