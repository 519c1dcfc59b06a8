// Writes captured frames as a QuickTime movie (".mov") with one MPEG-4
// video stream, through libavformat and libavcodec. Frames are 32-bit
// premultiplied 0xAARRGGBB words in rows of `rowBytes`; the alpha is
// dropped (the codec has none). Odd sides are padded to even ones by
// repeating the last row or column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace capture {

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Creates (or replaces) the file; false with the reason in Error().
    bool Open(const std::string& path, std::int32_t width, std::int32_t height, std::int32_t frameRate);
    // Appends one frame; false when it could not be encoded.
    bool WriteFrame(const std::uint32_t* pixels, std::int32_t rowBytes);
    // Flushes the encoder and writes the file's index; true when the file
    // is complete. Closing twice does nothing more.
    bool Close();

    bool IsOpen() const;
    std::int64_t FramesWritten() const { return m_frames; }
    const std::string& Error() const { return m_error; }

private:
    struct State;
    bool Fail(const std::string& why);
    bool Drain(bool flushing);
    std::unique_ptr<State> m_state;
    std::int64_t m_frames = 0;
    std::string m_error;
};

} // namespace capture
