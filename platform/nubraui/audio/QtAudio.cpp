/*
 * Plays a source through Qt's QAudioSink, which pulls 16-bit stereo frames from a read-only device
 * wrapped around the source. InstallQtAudioOutput registers the factory through which OpenOutput
 * reaches this code. When the sink reports an error other than an underrun, the next ElapsedMs
 * call drops it and goes on with a null output, which renders only when it is asked its time.
 */
#include "nubraui/audio/QtAudio.h"

#include "nubraui/audio/Audio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <chrono>
#include <memory>

namespace nubraui::audio {

namespace {

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sink pulls through this device; every read renders the source.
class SourceDevice : public QIODevice {
public:
    explicit SourceDevice(Source* source) : m_source(source) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Renders whole frames only: a request for 4099 bytes gives 1024 frames and returns 4096,
        // so the two channels keep their places in the stream.
        constexpr qint64 kFrameBytes = kChannels * 2;
        const qint64 frames = maxSize / kFrameBytes;
        if (frames <= 0)
            return 0;
        m_source->Render(reinterpret_cast<int16_t*>(data), static_cast<int>(frames));
        return frames * kFrameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Source* m_source;
};

class QtOutput : public Output {
public:
    ~QtOutput() override { Stop(); }

    bool Start(Source* source) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(kChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
        m_source = source;
        // The sink borrows this device without owning it, so the device must outlive the sink. The
        // order of the members and of the resets in Stop keeps to that.
        m_device = std::make_unique<SourceDevice>(source);
        m_device->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->start(m_device.get());
        if (m_sink->error() != QAudio::NoError) {
            m_sink.reset();
            m_device.reset();
            return false;
        }
        return true;
    }

    void Stop() override
    {
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
        m_device.reset();
        m_fallback.reset();
    }

    int64_t ElapsedMs() override
    {
        if (!m_sink)
            return m_fallback ? m_failedAtMs + m_fallback->ElapsedMs() : 0;
        // Read before the sink can be dropped, since this time is the base for the fallback's: a
        // failure at 3200 ms and 150 ms more on the clock give 3350.
        const int64_t played = m_sink->processedUSecs() / 1000;
        if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
            // The device went away: the rest plays silently on the clock.
            m_sink->stop();
            m_sink.reset();
            m_failedAtMs = played;
            m_fallback = std::make_unique<NullOutput>(SteadyMs);
            m_fallback->Start(m_source);
            return played;
        }
        return played;
    }

private:
    Source* m_source = nullptr;
    std::unique_ptr<SourceDevice> m_device;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<NullOutput> m_fallback;
    int64_t m_failedAtMs = 0;
};

} // namespace

void InstallQtAudioOutput()
{
    SetOutputFactory([]() -> std::unique_ptr<Output> { return std::make_unique<QtOutput>(); });
}

} // namespace nubraui::audio
