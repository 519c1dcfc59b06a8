// The frame players of embedded video: one per FLV video codec (2 H.263,
// 3 screen video, 4 VP6, 5 VP6 with alpha), each decoding an item's stored
// packets into an image of the item's size, from the nearest key frame when
// asked for a frame out of order and one packet at a time in order; the
// posters made from their frames; and the resampler of video audio.
//
// Images: the H.263 and screen-video players give top-down RGB (3 bytes a
// pixel, red, green, blue), the VP6 players 32-bit words 0xAARRGGBB (the
// alpha player's premultiplied). Decoding is libavcodec's; screen video is
// our BlockedCodec.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VideoPlayers/BlockedCodec.h"

class CMediaVideoStream;
class CPicVideoStream;

class CVideoPlayers
{
public:
    // What a player reads of a video item: its size, codec and, per frame,
    // the stored packet (null data for a frame without a packet of its own)
    // with its flags (bit 0: key frame).
    class FrameSource
    {
    public:
        virtual ~FrameSource() = default;
        virtual int Width() const = 0;
        virtual int Height() const = 0;
        virtual int Codec() const = 0;
        virtual int CountFrames() const = 0;
        virtual bool LinkTo(int frame, const uint8_t** data, int32_t* size, uint32_t* flags) const = 0;
    };

    class BasePlayer
    {
    public:
        // Frame indexes before the first request.
        static constexpr int kNoFrame = 0xFFFFF;

        virtual ~BasePlayer();
        // Makes the image show the frame: true when it is ready (changed or
        // not), false for a repeated request, without a decoder, or on a
        // decoding error.
        virtual bool GoTo(int frame);
        virtual const uint8_t* Frame(int& size);
        virtual const int16_t* Samples(int& count);
        virtual int PixelSize() const = 0;
        virtual int Rowbytes() const = 0;

        // A player for the source's codec (it takes the source), or null.
        static std::unique_ptr<BasePlayer> CreatePlayer(std::unique_ptr<FrameSource> source);
        // The same for a library item.
        static std::unique_ptr<BasePlayer> CreatePlayer(CMediaVideoStream* item);

        int LastRequested() const { return m_lastRequested; }
        int LastDecoded() const { return m_lastDecoded; }
        // How many packets were handed to the decoder.
        int DecodedCount() const { return m_decodedCount; }

    protected:
        explicit BasePlayer(std::unique_ptr<FrameSource> source);
        virtual bool HasDecoder() const = 0;
        virtual bool DecodeFrame(const uint8_t* data, int32_t size) = 0;
        // Clears the image (black, transparent) where it and the item overlap.
        virtual void ClearImage() = 0;
        bool HasData(int frame, uint32_t* flags = nullptr) const;

        std::unique_ptr<FrameSource> m_source;
        int m_width = 0;
        int m_height = 0;
        std::vector<uint8_t> m_image;

    private:
        int m_lastRequested = kNoFrame;
        int m_lastDecoded = kNoFrame;
        int m_decodedCount = 0;
    };

    class H263Player;
    class VP6Player;
    class VP6AlphaPlayer;
    class ScreenSharePlayer;

    // Converts runs of interleaved signed samples between rates, widths (8,
    // 16 or 32 bits) and channel counts. The owner sets the format fields and
    // reads the output after Convert.
    class Resampler
    {
    public:
        static constexpr int kMaxInputChannels = 18;

        virtual ~Resampler() = default;
        // Converts `inputFrames` frames; a negative offset leads in with
        // copies of the first frame, a positive one skips that many.
        void Convert(const void* input, int inputFrames, int offset);
        // One sample frame; the bytes written.
        int ConvertSample(const void* in, void* out) const;
        int OutputSampleSize() const;
        int InputSampleSize() const;

        double inputRate = 0;
        double outputRate = 0;
        int inputBits = 16;
        int outputBits = 16;
        int inputChannels = 1;
        int outputChannels = 1;
        std::unique_ptr<uint8_t[]> output;
        int64_t capacity = 0; // bytes
        int outputFrames = 0;
    };

    // ----- Posters (defined with the media items, ObjectStore) -----------------
    // The item's poster from its frame 0 (a blank one when nothing decodes).
    static void CreatePoster(CMediaVideoStream* item);
    // Fills the stage object's bitmap with the item's frame, giving the
    // object a player and a bitmap first when it has none.
    static void CreateInstancePoster(CPicVideoStream* object, int frame);
};

// Whether a decoded frame of the size may become an image: within the
// bitmap limits of the player engine.
bool VideoFrameSizeAllowed(int64_t width, int64_t height);
