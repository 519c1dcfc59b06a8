/*
 * Decodes the packets of a FrameSource into pictures, and separately converts sound between rates,
 * channel counts and sample widths. CreatePlayer picks a player by codec number; its GoTo works
 * out which packets lead to the wanted frame and feeds them in order to the player's DecodeFrame,
 * which leaves the picture in m_image for Frame to hand out. Packets can build on earlier ones, so
 * a jump restarts from a keyframe while a single step forward decodes just the newest packet. The
 * Resampler shares no state with the players.
 */
#include "VideoPlayers/VideoPlayers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "playerengine/Bitmap.h"

// The product counts 4 bytes a pixel and is taken in 64 bits after both sides have passed their
// own limit, so it cannot overflow.
bool VideoFrameSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kSBitmapMaxSide && height <= kSBitmapMaxSide &&
           width * height * 4 <= kSBitmapMaxPixelBytes;
}

namespace {

// Row bytes of the 32-bit images of the VP6 players.
int Rowbytes32(int width)
{
    // Rounds up to a multiple of 64. Adding 60 is enough because width * 4 is already a multiple
    // of 4: width 100 gives 460 and then 448, and width 16 stays at 64.
    return (width * 4 + 60) & ~63;
}

// One libavcodec decoder with its scaler to 32-bit words.
class AvDecoder
{
public:
    // Each early return leaves m_open false, and Decode then refuses to work. Whatever was
    // allocated by that point is released by the destructor.
    AvDecoder(AVCodecID id, int width, int height, const uint8_t* extra, int extraSize)
    {
        const AVCodec* codec = avcodec_find_decoder(id);
        if (!codec)
            return;
        m_context = avcodec_alloc_context3(codec);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_context || !m_frame || !m_packet)
            return;
        m_context->width = width;
        m_context->height = height;
        // With one thread there is no frame-threading delay, so Decode can ask for a packet's
        // picture right after sending it.
        m_context->thread_count = 1;
        if (extra && extraSize > 0) {
            // Has to come from libavutil's allocator, because avcodec_free_context frees it, and
            // the zeroed padding after the data is required by the decoders.
            m_context->extradata = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(extraSize) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!m_context->extradata)
                return;
            std::memcpy(m_context->extradata, extra, static_cast<size_t>(extraSize));
            m_context->extradata_size = extraSize;
        }
        m_open = avcodec_open2(m_context, codec, nullptr) == 0;
    }

    ~AvDecoder()
    {
        // These calls all accept null, so a constructor that stopped halfway needs no special
        // case.
        sws_freeContext(m_scaler);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }

    AvDecoder(const AvDecoder&) = delete;
    AvDecoder& operator=(const AvDecoder&) = delete;

    bool IsOpen() const { return m_open; }

    // Decodes one packet; the picture, or null on an error or when the
    // packet gave none.
    const AVFrame* Decode(const uint8_t* data, int32_t size)
    {
        if (!m_open || !data || size <= 0)
            return nullptr;
        // The decoders read a little past the packet: a padded copy.
        m_padded.assign(data, data + size);
        m_padded.resize(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        // Clears the fields left from the last packet. The bytes themselves stay in m_padded,
        // which the packet only points to, so that buffer must not change before the send below.
        av_packet_unref(m_packet);
        m_packet->data = m_padded.data();
        m_packet->size = size;
        if (avcodec_send_packet(m_context, m_packet) < 0)
            return nullptr;
        av_frame_unref(m_frame);
        if (avcodec_receive_frame(m_context, m_frame) < 0)
            return nullptr;
        // A stream can carry another size than the source announced, so the picture is checked
        // again before buffers are sized from it.
        if (!VideoFrameSizeAllowed(m_frame->width, m_frame->height))
            return nullptr;
        // The frame belongs to this decoder and holds its picture only until the next Decode, so
        // callers convert it at once.
        return m_frame;
    }

    // The picture as 32-bit words (blue, green, red, alpha in memory) into
    // `image`, of which only the part within both sizes is written.
    bool ToWords(const AVFrame* frame, uint8_t* image, int width, int height, int rowBytes)
    {
        // The context is reused while size and format stay the same and rebuilt when they change.
        // Source and target sizes are equal, so only the pixel format is converted.
        m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                        frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                        nullptr);
        if (!m_scaler)
            return false;
        // The scaler writes whole aligned blocks: rows of a multiple of 64
        // bytes and a spare row keep its writes inside the buffer.
        const int stride = (frame->width * 4 + 63) & ~63;
        m_words.resize(static_cast<size_t>(stride) * static_cast<size_t>(frame->height + 1) + 64);
        uint8_t* planes[4] = {m_words.data(), nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        if (sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) != frame->height)
            return false;
        const int rows = std::min(height, frame->height);
        const int columns = std::min(width, frame->width);
        for (int y = 0; y < rows; ++y)
            std::memcpy(image + static_cast<size_t>(y) * rowBytes, m_words.data() + static_cast<size_t>(y) * stride,
                        static_cast<size_t>(columns) * 4);
        return true;
    }

private:
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    // A member rather than a local, so its memory is reused from packet to packet.
    std::vector<uint8_t> m_padded;
    std::vector<uint8_t> m_words;
    bool m_open = false;
};

} // namespace

// ---- BasePlayer ----

CVideoPlayers::BasePlayer::BasePlayer(std::unique_ptr<FrameSource> source) : m_source(std::move(source))
{
    // The source is used without a check; CreatePlayer has already turned a null one away.
    m_width = m_source->Width();
    m_height = m_source->Height();
}

CVideoPlayers::BasePlayer::~BasePlayer() = default;

// A frame counts as having data only with a non-empty packet. `flags` is written only on success,
// so callers test the result before they read it.
bool CVideoPlayers::BasePlayer::HasData(int frame, uint32_t* flags) const
{
    const uint8_t* data = nullptr;
    int32_t size = 0;
    uint32_t f = 0;
    if (!m_source->LinkTo(frame, &data, &size, &f) || !data || size <= 0)
        return false;
    if (flags)
        *flags = f;
    return true;
}

// Returns false without a decoder, when the same frame is asked for twice in a row, and when a
// packet fails to decode. True does not promise a new picture: a frame without a packet of its own
// keeps showing the one before.
bool CVideoPlayers::BasePlayer::GoTo(int frame)
{
    if (!HasDecoder() || frame == m_lastRequested)
        return false;
    const int previous = m_lastRequested;
    // Stored before decoding, so a repeated request for a frame that failed returns false at once
    // instead of decoding again.
    m_lastRequested = frame;
    const bool sequential = frame == previous + 1;
    // Frames past the end have no packets: the searches start at the last.
    const int top = std::min(frame, m_source->CountFrames() - 1);
    // The newest packet at or before the frame: with packets at 0, 1 and 4, frame 3 shows packet
    // 1.
    int latest = -1;
    for (int i = top; i >= 0; --i) {
        if (HasData(i)) {
            latest = i;
            break;
        }
    }
    // One step forward onto a frame without a packet: the image is already right.
    if (latest == m_lastDecoded && sequential)
        return true;
    m_lastDecoded = latest;
    int first = latest;
    // After a jump the decoder's state does not fit, so decoding restarts at the nearest keyframe
    // (flag bit 0) at or before the target. With keyframes at 0 and 5, a jump to 7 decodes 5, 6
    // and 7.
    if (!sequential) {
        first = -1;
        uint32_t flags = 0;
        for (int i = top; i >= 0; --i) {
            if (HasData(i, &flags) && (flags & 1)) {
                first = i;
                break;
            }
        }
        // With no keyframe that early, the first one anywhere is shown by itself, which is why
        // both ends of the range are set to it.
        if (first < 0) {
            for (int i = 0; i < m_source->CountFrames(); ++i) {
                if (HasData(i, &flags) && (flags & 1)) {
                    first = latest = i;
                    break;
                }
            }
        }
        if (first < 0) {
            ClearImage();
            return true;
        }
    }
    // `latest` is -1 when a step forward has found no packet so far; the start is then raised to 0
    // and the loop does not run.
    for (int i = std::max(first, 0); i <= latest; ++i) {
        const uint8_t* data = nullptr;
        int32_t size = 0;
        uint32_t flags = 0;
        if (!m_source->LinkTo(i, &data, &size, &flags) || !data || size <= 0)
            continue;
        // Counts attempts, so a packet that fails to decode is included.
        ++m_decodedCount;
        if (!DecodeFrame(data, size))
            return false;
    }
    return true;
}

// Hands out the player's own buffer, not a copy; a later GoTo writes new pixels into it.
const uint8_t* CVideoPlayers::BasePlayer::Frame(int& size)
{
    if (!HasDecoder() || m_image.empty()) {
        size = 0;
        return nullptr;
    }
    size = static_cast<int>(m_image.size());
    return m_image.data();
}

const int16_t* CVideoPlayers::BasePlayer::Samples(int& count)
{
    count = 0;
    return nullptr;
}

// ---- H.263 ----

class CVideoPlayers::H263Player : public BasePlayer
{
public:
    explicit H263Player(std::unique_ptr<FrameSource> source) : BasePlayer(std::move(source))
    {
        const int width = m_source->Width(), height = m_source->Height();
        if (!VideoFrameSizeAllowed(width, height))
            return;
        // Created only for an allowed size, so for any other HasDecoder stays false and GoTo and
        // Frame refuse.
        m_decoder = std::make_unique<AvDecoder>(AV_CODEC_ID_FLV1, width, height, nullptr, 0);
        if (!m_decoder->IsOpen())
            return;
        // The RGB image keeps the item's size whatever the frames' size, so
        // that a frame of another size is clipped, never written past it.
        m_image.assign(static_cast<size_t>(width) * height * 3, 0);
        AllocateWork();
    }

    int PixelSize() const override { return 3; }
    int Rowbytes() const override { return m_source->Width() * 3; }

protected:
    bool HasDecoder() const override { return m_decoder && m_decoder->IsOpen(); }

    bool DecodeFrame(const uint8_t* data, int32_t size) override
    {
        const AVFrame* picture = m_decoder->Decode(data, size);
        if (!picture)
            return false;
        // From here m_width and m_height follow the stream, while Rowbytes and m_image keep to the
        // source's size. The copy below therefore takes the smaller of the two on each side.
        if (picture->width != m_width || picture->height != m_height) {
            // Another frame size: new images for it.
            m_width = picture->width;
            m_height = picture->height;
            AllocateWork();
        }
        if (!m_decoder->ToWords(picture, m_work.data(), m_width, m_height, WorkRowbytes()))
            return false;
        const int rows = std::min(m_height, m_source->Height());
        const int columns = std::min(m_width, m_source->Width());
        const size_t rgbRow = static_cast<size_t>(m_source->Width()) * 3;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* word = m_work.data() + static_cast<size_t>(y) * WorkRowbytes();
            uint8_t* rgb = m_image.data() + y * rgbRow;
            for (int x = 0; x < columns; ++x, word += 4, rgb += 3) {
                // The words hold blue first and the image holds red first, so the outer two bytes
                // change places.
                rgb[0] = word[2];
                rgb[1] = word[1];
                rgb[2] = word[0];
            }
        }
        return true;
    }

    void ClearImage() override
    {
        const int rows = std::min(m_height, m_source->Height());
        const size_t bytes = static_cast<size_t>(std::min(m_width, m_source->Width())) * 3;
        for (int y = 0; y < rows; ++y)
            std::memset(m_image.data() + static_cast<size_t>(y) * m_source->Width() * 3, 0, bytes);
    }

private:
    // Rounds the width up to 16 pixels: 100 becomes 112, or 448 bytes. Both the allocation and the
    // reads use it, so they have to agree.
    int WorkRowbytes() const { return ((m_width + 15) & ~15) * 4; }
    void AllocateWork() { m_work.assign(static_cast<size_t>(WorkRowbytes()) * m_height, 0); }

    std::unique_ptr<AvDecoder> m_decoder;
    std::vector<uint8_t> m_work;
};

// ---- VP6 ----

namespace {

// The size adjustment byte of the first packet, which the decoder crops by.
uint8_t FirstAdjustment(const CVideoPlayers::FrameSource& source)
{
    // The decoder wants this byte when it is opened, before any packet is sent, so it is looked up
    // ahead of time. Frames without data are passed over, and 0 stands in when there is no packet
    // at all.
    for (int i = 0; i < source.CountFrames(); ++i) {
        const uint8_t* data = nullptr;
        int32_t size = 0;
        uint32_t flags = 0;
        if (source.LinkTo(i, &data, &size, &flags) && data && size > 0)
            return data[0];
    }
    return 0;
}

} // namespace

class CVideoPlayers::VP6Player : public BasePlayer
{
public:
    VP6Player(std::unique_ptr<FrameSource> source, bool alpha) : BasePlayer(std::move(source)), m_alpha(alpha)
    {
        if (!VideoFrameSizeAllowed(m_width, m_height))
            return;
        const uint8_t adjustment = FirstAdjustment(*m_source);
        // Passing the address of a local is fine, as AvDecoder copies the extra data.
        m_decoder = std::make_unique<AvDecoder>(alpha ? AV_CODEC_ID_VP6A : AV_CODEC_ID_VP6F, m_width, m_height,
                                                &adjustment, 1);
        if (m_decoder->IsOpen())
            m_image.assign(static_cast<size_t>(Rowbytes()) * m_height, 0);
    }

    int PixelSize() const override { return 4; }
    int Rowbytes() const override { return Rowbytes32(m_width); }

protected:
    bool HasDecoder() const override { return m_decoder && m_decoder->IsOpen(); }

    bool DecodeFrame(const uint8_t* data, int32_t size) override
    {
        if (size < 1)
            return false;
        if (m_alpha) {
            // The 24-bit offset of the alpha frame must lie inside the packet.
            if (size < 4)
                return false;
            // The offset follows the adjustment byte, high byte first, and is measured from the
            // end of these four bytes. In a packet of 100 bytes, 96 is accepted and 97 refused.
            const int32_t offset = (data[1] << 16) | (data[2] << 8) | data[3];
            if (offset > size - 4)
                return false;
        }
        // Leaves out the adjustment byte, which the decoder already has as extra data. For alpha
        // packets the three offset bytes stay in, since the decoder reads them itself.
        const AVFrame* picture = m_decoder->Decode(data + 1, size - 1);
        if (!picture || !m_decoder->ToWords(picture, m_image.data(), m_width, m_height, Rowbytes()))
            return false;
        if (m_alpha)
            Premultiply();
        return true;
    }

    void ClearImage() override
    {
        const int rows = std::min(m_height, m_source->Height());
        const size_t bytes = static_cast<size_t>(std::min(m_width, m_source->Width())) * 4;
        for (int y = 0; y < rows; ++y)
            std::memset(m_image.data() + static_cast<size_t>(y) * Rowbytes(), 0, bytes);
    }

private:
    // Scales the colours by alpha in place. Opaque pixels are skipped because the formula would
    // give back the same value.
    void Premultiply()
    {
        for (int y = 0; y < m_height; ++y) {
            uint8_t* p = m_image.data() + static_cast<size_t>(y) * Rowbytes();
            for (int x = 0; x < m_width; ++x, p += 4) {
                const unsigned alpha = p[3];
                if (alpha == 255)
                    continue;
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>((p[c] * alpha + 127) / 255);
            }
        }
    }

    std::unique_ptr<AvDecoder> m_decoder;
    bool m_alpha;
};

class CVideoPlayers::VP6AlphaPlayer : public VP6Player
{
public:
    explicit VP6AlphaPlayer(std::unique_ptr<FrameSource> source) : VP6Player(std::move(source), true) {}
};

// ---- screen video ----

class CVideoPlayers::ScreenSharePlayer : public BasePlayer, public BlockedCodec
{
public:
    explicit ScreenSharePlayer(std::unique_ptr<FrameSource> source) : BasePlayer(std::move(source))
    {
        // Both base classes have an m_width and an m_height, so the bare names would be ambiguous
        // even though BlockedCodec's are private.
        if (VideoFrameSizeAllowed(BasePlayer::m_width, BasePlayer::m_height))
            m_image.assign(static_cast<size_t>(BasePlayer::m_width) * BasePlayer::m_height * 3, 0);
    }

    const uint8_t* Frame(int& size) override
    {
        size = static_cast<int>(m_image.size());
        return m_image.empty() ? nullptr : m_image.data();
    }
    int PixelSize() const override { return 3; }
    int Rowbytes() const override { return BasePlayer::m_width * 3; }

protected:
    // There is no libavcodec decoder behind this player; an allocated image is the sign that the
    // size was accepted.
    bool HasDecoder() const override { return !m_image.empty(); }

    bool DecodeFrame(const uint8_t* data, int32_t size) override
    {
        if (size < 5)
            return false;
        // Each pair of bytes packs a block side in its upper 4 bits, in steps of 16, and an image
        // side in the lower 12. The bytes 0x31 0x40 give blocks of 16 * (3 + 1) = 64 and a width
        // of 0x140 = 320.
        const long blockWidth = 16 * ((data[1] >> 4) + 1);
        const long width = ((data[1] & 0x0F) << 8) | data[2];
        const long blockHeight = 16 * ((data[3] >> 4) + 1);
        const long height = ((data[3] & 0x0F) << 8) | data[4];
        // m_image was sized from the source, so a frame of another size must not reach PushFrame,
        // which writes by the frame's own size.
        if (width == 0 || height == 0 || width != m_source->Width() || height != m_source->Height())
            return false;
        // The scratch size is that of the whole picture, and as edge blocks are cut to the
        // picture, the pixels of one block always fit.
        if (!SetupCodec(width, height, width * height * 3, blockWidth, blockHeight))
            return false;
        // On failure the image is not redrawn and still shows the last good frame.
        if (UnpackMessage(data, static_cast<unsigned long>(size)) < 0)
            return false;
        PushFrame(m_image.data(), static_cast<int>(width * 3));
        return true;
    }

    void ClearImage() override { std::fill(m_image.begin(), m_image.end(), 0); }
};

// ---- creation ----

std::unique_ptr<CVideoPlayers::BasePlayer> CVideoPlayers::BasePlayer::CreatePlayer(std::unique_ptr<FrameSource> source)
{
    if (!source)
        return nullptr;
    // For an unknown codec the source is destroyed along with the parameter, as ownership was
    // already handed over.
    switch (source->Codec()) {
    case 2:
        return std::make_unique<H263Player>(std::move(source));
    case 3:
        return std::make_unique<ScreenSharePlayer>(std::move(source));
    case 4:
        return std::make_unique<VP6Player>(std::move(source), false);
    case 5:
        return std::make_unique<VP6AlphaPlayer>(std::move(source));
    default:
        return nullptr;
    }
}

// ---- Resampler ----

namespace {

// 0 marks an unsupported sample width, which Convert takes as a reason to refuse. Two channels of
// 16 bits make 4 bytes.
int FrameBytes(int channels, int bits)
{
    return bits == 8 || bits == 16 || bits == 32 ? channels * bits / 8 : 0;
}

} // namespace

int CVideoPlayers::Resampler::OutputSampleSize() const
{
    return FrameBytes(outputChannels, outputBits);
}

int CVideoPlayers::Resampler::InputSampleSize() const
{
    return FrameBytes(inputChannels, inputBits);
}

// Converts one frame, a sample for each channel. Input is widened to the top of 32 bits, averaged
// in groups and cut down to the output width, so each input width works with each output width.
// Samples of 8 bits are taken as signed.
int CVideoPlayers::Resampler::ConvertSample(const void* in, void* out) const
{
    if (inputChannels <= 0 || outputChannels <= 0 || inputChannels > kMaxInputChannels)
        return 0;
    int32_t values[kMaxInputChannels] = {};
    const auto* bytes = static_cast<const uint8_t*>(in);
    for (int c = 0; c < inputChannels; ++c) {
        switch (inputBits) {
        case 32: {
            int32_t v;
            std::memcpy(&v, bytes + 4 * c, 4);
            values[c] = v;
            break;
        }
        case 16: {
            int16_t v;
            std::memcpy(&v, bytes + 2 * c, 2);
            // The shift is done unsigned because shifting a negative value left is not defined in
            // older C++.
            values[c] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(v)) << 16);
            break;
        }
        case 8:
            values[c] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int8_t>(bytes[c])) << 24);
            break;
        default:
            break;
        }
    }
    // Input channels per output channel: 6 to 2 averages channels 0 to 2 and 3 to 5, and 2 to 1
    // averages both. With fewer inputs than outputs the group is 1, so mono to stereo copies
    // channel 0 twice.
    const int group = std::max(1, inputChannels / outputChannels);
    auto* target = static_cast<uint8_t*>(out);
    for (int c = 0; c < outputChannels; ++c) {
        // Channels beyond the input repeat its last group.
        const int first = std::min(c * group, inputChannels - group);
        // Summed as 24-bit values in 64 bits, so the sum cannot overflow. The 16-bit samples 1000
        // and 3000 become 256000 and 768000, their mean is 512000, and the shift by 8 further down
        // gives 2000.
        int64_t sum = 0;
        for (int i = 0; i < group; ++i)
            sum += values[first + i] >> 8;
        const int32_t mean = static_cast<int32_t>(sum / group);
        switch (outputBits) {
        case 32: {
            const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(mean) << 8);
            std::memcpy(target + 4 * c, &v, 4);
            break;
        }
        case 16: {
            const int16_t v = static_cast<int16_t>(mean >> 8);
            std::memcpy(target + 2 * c, &v, 2);
            break;
        }
        case 8:
            target[c] = static_cast<uint8_t>(mean >> 16);
            break;
        default:
            break;
        }
    }
    return OutputSampleSize();
}

// Picks input frames by position without interpolating, and leaves the result in `output` with its
// length in outputFrames.
void CVideoPlayers::Resampler::Convert(const void* input, int inputFrames, int offset)
{
    // Reset first, so a refused call reports no frames instead of the last call's count.
    outputFrames = 0;
    const int outSize = OutputSampleSize();
    const int inSize = InputSampleSize();
    // Written as !(rate > 0) so that NaN is refused along with zero and negative rates.
    if (!input || inputFrames <= 0 || outSize == 0 || inSize == 0 || !(inputRate > 0) || !(outputRate > 0))
        return;
    // Bytes for the converted sound plus 1024 to spare: 4410 mono 16-bit frames from 44100 to
    // 22050 need 4410 + 1024 = 5434.
    const double wanted = static_cast<double>(outSize) * inputFrames * outputRate / inputRate + 1024;
    // Past a few gigabytes the rates or the count are not those of a sound.
    if (!(wanted < static_cast<double>(int64_t{1} << 32)))
        return;
    const int64_t needed = static_cast<int64_t>(wanted);
    // The buffer only grows and is reused by later calls, so `capacity` can be larger than this
    // call needs.
    if (needed > capacity) {
        output.reset(new uint8_t[static_cast<size_t>(needed)]);
        capacity = needed;
    }
    const double step = inputRate / outputRate;
    const auto* in = static_cast<const uint8_t*>(input);
    uint8_t* out = output.get();
    uint8_t* const end = output.get() + capacity;
    double position = 0;
    int64_t index = 0;
    // Writes one frame and moves the output on, or returns false when a whole frame no longer
    // fits. This check, not the size estimate, is what keeps writes inside the buffer.
    auto put = [&](const uint8_t* frame) {
        if (end - out < outSize)
            return false;
        ConvertSample(frame, out);
        out += outSize;
        ++outputFrames;
        return true;
    };
    // A negative offset repeats the first input frame until the position has covered that many
    // input frames: with step 0.5 and offset -2 it is written four times.
    if (offset < 0) {
        do {
            if (!put(in))
                return;
            position += step;
            index = static_cast<int64_t>(std::floor(position));
        } while (index < -static_cast<int64_t>(offset));
        index = 0;
        offset = 0;
    } else {
        // A positive offset drops frames from the start; when it covers the whole input, nothing
        // is written.
        if (offset >= inputFrames)
            return;
        in += static_cast<size_t>(offset) * inSize;
    }
    const int64_t last = static_cast<int64_t>(inputFrames) - offset;
    while (index < last) {
        if (!put(in))
            return;
        // The fraction is kept from step to step, so uneven ratios do not drift. From offset 0, a
        // step of 1.5 takes input frames 0, 1, 3 and 4, and a step of 0.5 takes each frame twice.
        position += step;
        const int64_t target = static_cast<int64_t>(std::floor(position));
        if (target > index) {
            // Never past the input's end.
            const int64_t advance = std::min(target, last) - index;
            in += static_cast<size_t>(advance) * inSize;
            // May go past `last`, which ends the loop before `in` is read at the end of the input.
            index = target;
        }
    }
}
