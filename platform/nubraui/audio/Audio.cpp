/*
 * Sends a source's sound to a device made by the installed factory, or else to a NullOutput, which
 * renders by the clock and only when pumped, also through Stop and ElapsedMs.
 */
#include "nubraui/audio/Audio.h"

#include <vector>

namespace nubraui::audio {

namespace {

OutputFactory& Factory()
{
    static OutputFactory factory;
    return factory;
}

} // namespace

NullOutput::NullOutput(std::function<int64_t()> clockMs) : m_clock(std::move(clockMs)) {}

bool NullOutput::Start(Source* source)
{
    m_source = source;
    m_lastMs = m_clock ? m_clock() : 0;
    m_elapsedMs = 0;
    m_remainder = 0;
    return true;
}

void NullOutput::Stop()
{
    // Renders what is still due while the source is set.
    Pump();
    m_source = nullptr;
}

void NullOutput::Pump()
{
    if (!m_source || !m_clock)
        return;
    const int64_t now = m_clock();
    const int64_t elapsed = now - m_lastMs;
    m_lastMs = now;
    // After a backward clock step nothing renders, and time counts on from the new reading.
    if (elapsed <= 0)
        return;
    m_elapsedMs += elapsed;
    // Carries the fraction of a frame over: at 44100 Hz, 1 ms gives 44 frames and leaves 100, so
    // ten such pumps give 441.
    const int64_t due = elapsed * kSampleRate + m_remainder;
    int64_t frames = due / 1000;
    m_remainder = due % 1000;
    constexpr int kBlock = 4096;
    std::vector<int16_t> block(static_cast<size_t>(kBlock) * kChannels);
    while (frames > 0) {
        const int n = static_cast<int>(frames < kBlock ? frames : kBlock);
        m_source->Render(block.data(), n);
        if (observer)
            observer(block.data(), n);
        frames -= n;
    }
}

int64_t NullOutput::ElapsedMs()
{
    Pump();
    return m_elapsedMs;
}

void SetOutputFactory(OutputFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<Output> OpenOutput(Source* source, std::function<int64_t()> clockMs)
{
    if (Factory()) {
        // A device that fails to start is destroyed here.
        if (std::unique_ptr<Output> device = Factory()(); device && device->Start(source))
            return device;
    }
    auto null = std::make_unique<NullOutput>(std::move(clockMs));
    null->Start(source);
    return null;
}

} // namespace nubraui::audio
