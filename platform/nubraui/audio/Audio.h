// The desktop's audio output, free of Qt: 44.1 kHz, 16-bit signed, stereo
// interleaved sample frames pulled from a source. The toolkit front
// installs a factory for the device's output; without one, or when the
// device is missing or fails to open, a null output consumes the source
// at the pace of a millisecond clock, so that playback keeps its timing
// headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace nubraui::audio {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

// What an output plays. Render may be called on the output's own thread.
class Source {
public:
    virtual ~Source() = default;
    // Fills `frames` frames (kChannels samples each) into `out`.
    virtual void Render(int16_t* out, int frames) = 0;
};

class Output {
public:
    virtual ~Output() = default;
    // Starts pulling from the source; false when the device cannot play.
    virtual bool Start(Source* source) = 0;
    virtual void Stop() = 0;
    // The milliseconds of sound played since Start.
    virtual int64_t ElapsedMs() = 0;
    // Whether no device plays what is pulled.
    virtual bool IsNull() const { return false; }
};

// Pulls from its source, on the caller's thread, what is due by the clock
// whenever it is asked its time (Pump). The observer, when set, sees every
// block pulled.
class NullOutput : public Output {
public:
    explicit NullOutput(std::function<int64_t()> clockMs);
    bool Start(Source* source) override;
    void Stop() override;
    int64_t ElapsedMs() override;
    bool IsNull() const override { return true; }
    // Pulls the frames due since the last pull. A clock going back pulls
    // nothing.
    void Pump();
    std::function<void(const int16_t* samples, int frames)> observer;

private:
    std::function<int64_t()> m_clock;
    Source* m_source = nullptr;
    int64_t m_lastMs = 0;
    int64_t m_elapsedMs = 0;
    int64_t m_remainder = 0;   // thousandths of a frame not pulled yet
};

using OutputFactory = std::function<std::unique_ptr<Output>()>;
// Installs the factory of the device's output (empty: none).
void SetOutputFactory(OutputFactory factory);
// The device's output started on the source when the factory gives one
// that starts, else a started null output on the clock.
std::unique_ptr<Output> OpenOutput(Source* source, std::function<int64_t()> clockMs);

} // namespace nubraui::audio
