// Embedded video items to and from FLV files: the import keeps the video
// frames as they are (asking the decoders only for the frame size) and
// decodes the audio to samples; the export writes the frames back and
// compresses the audio as the document's publish settings say.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentModel.h"
#include "SoundCompressors/SoundCompressors.h"
#include "ObjectStore/GorvikFile.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicUpdate.h"
#include "VideoPlayers/VideoPlayers.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/String.h"
#include "playerengine/AuthorSound.h"
#include "playerengine/VideoDecoders.h"

namespace {

constexpr const char* kFrameLimitKey =
    "$$$/IDS_IMPORT_EMBEDDED_FLVVIDEO_FRAMELIMIT=You cannot embed this FLV file because it consumes too much memory. "
    "Please use a playback component to import this video.";
constexpr const char* kDifferentCodecKey =
    "$$$/IDS_ERROR_DIFFERENTVIDEOCODEC=The video file you are attempting to import is compressed with a different "
    "video codec as the one currently used by the video object; you must import it into a blank video object or into "
    "one that uses the same codec.";
constexpr const char* kBadAudioOnlyKey =
    "$$$/IDS_IMPORT_FLVSPEEX_NOTYETIMPLEMENTED=The selected FLV file contains an unsupported audio codec. It cannot be "
    "embedded^nuse ^QLoad external video with playback component^Q option through the Import Video Wizard.";
constexpr const char* kBadAudioGoodVideoKey =
    "$$$/IDS_IMPORT_FLVBADAUDIOGOODVIDEO=The selected FLV file contains a supported video codec and an unsupported "
    "audio codec. Only video can be imported.^nAlternatively use ^QLoad external video with playback component^Q "
    "option through the Import Video Wizard.";
constexpr const char* kBadVideoGoodAudioKey =
    "$$$/IDS_IMPORT_FLVBADVIDEOGOODAUDIO=The selected FLV file contains a supported audio codec and an unsupported "
    "video codec. Only audio can be imported.^nAlternatively use ^QLoad external video with playback component^Q "
    "option through the Import Video Wizard.";

using ProgressPtr = std::shared_ptr<kestoprocore::ui::ProgressIndicator>;

// The frames per second of the item's document, else of `given`, else 12.
double DocumentRate(const CMediaVideoStream& item, CDocumentModel* given)
{
    // The item's own document wins over `given`. Its rate is a 16.16 fixed-point number, so
    // 1572864 / 65536.0 gives 24 frames per second. A rate of 0 or less falls back to 12, since
    // callers divide by the result.
    CDocumentModel* doc = item.GetDocModel() ? item.GetDocModel() : given;
    const double rate = doc ? doc->GetFrameRate() / 65536.0 : 12.0;
    return rate > 0 ? rate : 12.0;
}

int RateOfFlags(unsigned flags)
{
    // Bits 2 and 3 of the flags byte hold the rate index: for 0x2F, (0x2F >> 2) & 3 is 3, the
    // highest rate.
    return soundformat::RateOfIndex(static_cast<int>((flags >> 2) & 3));
}

// A run of audio messages that share one flags byte.
struct AudioRun
{
    // The high four bits are the audio format, the low four the rate, sample size and channels.
    // Every message of a run has this same byte.
    uint8_t flags = 0;
    // The time stamp, in milliseconds, of the run's first message.
    int32_t start = 0;
    int32_t count = 0;
    // Stays empty for a run opened by a message without data. DecodeAudioRuns reads such a run as
    // the mark of a gap.
    std::vector<uint8_t> data;
    // Message i spans offsets[i] to offsets[i + 1], so the closing total is what gives the last
    // message its end.
    std::vector<uint32_t> offsets;   // each message's data, closed by the total
};

// The frame index of a time stamp; never below 0.
int32_t FrameIndexOf(int32_t time, double rate, int32_t startFrame)
{
    // The product is cut to a whole frame before `startFrame` comes off. At 12 frames per second
    // with startFrame 2, 1000 ms gives 12 - 2 = 10, while 100 ms gives 1 - 2 = -1, which is raised
    // to 0.
    const auto index = static_cast<int64_t>(static_cast<double>(time) * rate / 1000.0) - startFrame;
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, std::numeric_limits<int32_t>::max()));
}

// The size of a frame of `codec` from its data (as the message file hands it
// out); 0 x 0 when the data does not tell.
void FrameSizeOf(int codec, const uint8_t* data, int size, int32_t& width, int32_t& height)
{
    // Cleared first, so that an early return or a codec without a case leaves 0 x 0.
    width = height = 0;
    if (!data || size <= 0)
        return;
    int w = 0;
    int h = 0;
    switch (codec) {
    case GorvikFile::kCodecSpark:
        if (VideoDecompressor* decoder = DecompressOpen(256, 256)) {
            DecompressGetFrameAttributes(decoder, data, static_cast<size_t>(size), w, h);
            DecompressClose(decoder);
        }
        break;
    case GorvikFile::kCodecScreen:
        // The flags byte, then 4 bits of block width and 12 bits of width,
        // the same for the height.
        if (size >= 5) {
            // The low four bits of the first byte are the top of a 12-bit number: 0x11 0x40 gives
            // (1 << 8) | 0x40 = 320. The size check above covers data[4], the last byte read.
            w = ((data[1] & 0x0F) << 8) | data[2];
            h = ((data[3] & 0x0F) << 8) | data[4];
        }
        break;
    case GorvikFile::kCodecVP6:
    case GorvikFile::kCodecVP6Alpha: {
        // An adjustment byte (and for alpha the 24-bit alpha offset) first.
        const int skip = codec == GorvikFile::kCodecVP6 ? 1 : 4;
        // At least one byte of frame data must follow the skipped ones, which also makes data[0]
        // readable below.
        if (size <= skip)
            break;
        if (VideoDecompressor* decoder = DecompressVP6Open()) {
            if (DecompressVP6GetFrameAttributes(decoder, data + skip, static_cast<size_t>(size - skip), w, h)) {
                // The decoder tells the coded size, and the adjustment byte says how much of it is
                // not shown: its high four bits come off the width, its low four off the height.
                // With 0x08, a coded height of 1088 becomes 1080. An adjustment larger than the
                // size gives 0, not a negative number.
                w = std::max(0, w - (data[0] >> 4));
                h = std::max(0, h - (data[0] & 0x0F));
            }
            DecompressVP6Close(decoder);
        }
        break;
    }
    default: break;
    }
    width = w;
    height = h;
}

// One video message of a message file.
struct VideoMessage {
    int time = 0;
    GorvikFile::flvCodecType codec = GorvikFile::kCodecOther;
    GorvikFile::flvFrameType frameType = GorvikFile::kOtherFrame;
    void* data = nullptr;
    int size = 0;
};

bool ReadVideo(GorvikFile& file, VideoMessage& message)
{
    return file.ReadVideoMessage(message.time, message.codec, message.frameType, &message.data, message.size);
}

// Reads the next video message, passing over the others; false at the end
// of the file or at the first message that cannot be read.
bool NextVideoMessage(GorvikFile& file, VideoMessage& message)
{
    // Each pass either returns or moves past one message, so the loop ends with the file.
    for (;;) {
        const int type = file.PeekMessageType();
        if (type < 0)
            return false;
        if (type == GorvikFile::kVideoMessage)
            return ReadVideo(file, message);
        if (!file.SkipMessage())
            return false;
    }
}

// The codecs of embedded video (Spark, screen video, VP6, VP6 with alpha).
bool IsEmbeddedCodec(int codec)
{
    // Tests a range, so it relies on the four codec numbers following one another from Spark to
    // VP6 with alpha. 0 and 255 fall outside it.
    return codec >= GorvikFile::kCodecSpark && codec <= GorvikFile::kCodecVP6Alpha;
}

bool Cancelled(const ProgressPtr& progress)
{
    // Without a progress window nothing counts as cancelled, which lets imports that are not
    // interactive run through.
    return progress && progress->CheckCancelButton();
}

// Decodes the audio runs of an import into the audio list: the runs that
// match the first decoded one, silence before a run that follows a gap.
// Time stamps are the file's word alone, so the silence never reaches past
// `endTime` (milliseconds, the end of the item's timeline): a run after a
// gap that starts there or later would never be heard with the item and is
// dropped with its gap, as is one whose silence would not fit a buffer.
bool DecodeAudioRuns(CMediaVideoStream& item, const std::vector<AudioRun>& runs, int64_t endTime,
                     const ProgressPtr& progress)
{
    // Where the audio decoded so far ends, in milliseconds of file time. Silence for a gap is
    // measured from here, and from 0 before the first decoded run.
    int64_t audioTime = 0;
    bool gapPending = false;
    for (const AudioRun& run : runs) {
        if (run.data.empty()) {
            gapPending = true;
            continue;
        }
        // Such a run is passed over without marking a gap, unlike a run without data or one of
        // another form.
        if (run.flags == 0 || run.count == 0)
            continue;
        // For flags 0x2F the format is 2 (MP3), with 16-bit samples and two channels.
        const int format = run.flags >> 4;
        const int runBits = (run.flags & 2) ? 16 : 8;
        const int runChannels = (run.flags & 1) + 1;
        // audioBits stays 0 until a run has been decoded, so the first decoded run sets the form
        // and the later ones must match it, as the audio list has one rate, size and channel count
        // for all its chunks. Format 5 is let off the rate test because it is always resampled to
        // 11 kHz, whatever its flags say. A run that does not match becomes a gap, and its time is
        // filled with silence before the next run that fits.
        if (item.audioBits != 0 &&
            (runBits != item.audioBits || runChannels != item.audioChannels ||
             (format != 5 && RateOfFlags(run.flags) != static_cast<int>(item.audioRate)))) {
            gapPending = true;
            continue;
        }
        // The form the decoded samples take.
        uint16_t outFormat = static_cast<uint16_t>(run.flags & 0x0F);
        // The compressed formats decode to 16-bit samples even when the flags say 8. Formats 0 and
        // 3 are uncompressed and keep their own size.
        if (format != 0 && format != 3)
            outFormat |= soundformat::k16Bit;
        if (format == 5)
            outFormat = 0x06;   // resampled to 11 kHz 16-bit mono
        CAuthorSound out;
        out.format = outFormat;
        const int outRate = out.Rate();
        const int block = out.BytesPerBlock();

        if (gapPending) {
            // Leaving by `continue` here keeps gapPending set, so a later run that starts in time
            // still gets its silence, measured from the same audioTime.
            if (run.start >= endTime)
                continue;
            // The gap is counted in sample blocks at the output rate. From 1000 ms to a run at
            // 1500 ms at 22050 Hz it is 500 * 22050 / 1000 = 11025 blocks, or 22050 bytes of
            // 16-bit mono. A run that starts before audioTime gives a negative number and gets no
            // silence.
            const int64_t silence = (int64_t{run.start} - audioTime) * outRate / 1000;
            if (silence > 0) {
                const uint64_t bytes = static_cast<uint64_t>(silence) * static_cast<uint64_t>(block);
                // Checked in 64 bits before anything is allocated; the limit also keeps the byte
                // count within the int32_t that Attach takes.
                if (bytes + item.UsedSize(CMediaVideoStream::kAudioList) > CMediaVideoStream::kMaxBufferBytes)
                    continue;
                // 8-bit samples are unsigned, so their silence is 0x80, while that of 16-bit
                // samples is 0.
                std::vector<uint8_t> zeros(static_cast<size_t>(bytes), outFormat & soundformat::k16Bit ? 0 : 0x80);
                if (!item.Attach(CMediaVideoStream::kAudioList, zeros.data(), static_cast<int32_t>(zeros.size()), 1, CMediaVideoStream::kNoFlags))
                    return false;
            }
            gapPending = false;
        }

        int64_t samples = 0;
        // Adds decoded 16-bit blocks as one chunk and counts them in `samples`. `count` is in
        // blocks, one sample for each channel. Nothing to add is a success and makes no node;
        // false ends the whole import.
        auto append = [&](const int16_t* blocks, int64_t count) {
            const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(block);
            if (count <= 0)
                return true;
            if (bytes > CMediaVideoStream::kMaxBufferBytes)
                return false;
            samples += count;
            return item.Attach(CMediaVideoStream::kAudioList, blocks, static_cast<int32_t>(bytes), 1, CMediaVideoStream::kNoFlags);
        };
        CAuthorSound in;
        in.format = format == 5 ? static_cast<uint16_t>(run.flags & ~1u) : run.flags;
        in.dataLen = static_cast<uint32_t>(run.data.size());
        // Gives the decompressor its input through `in`, as a copy of the bytes. dataLen follows
        // the part handed over, which for ADPCM is a single message and not the run.
        auto shareData = [&](const uint8_t* bytes, size_t size) {
            in.samples = CSampleBuffer::Create(size);
            if (in.samples && size)
                std::memcpy(in.samples->Data(), bytes, size);
            in.dataLen = static_cast<uint32_t>(size);
            return in.samples != nullptr;
        };
        // How many times the rate is halved from 44 kHz: index 3 gives 0, index 0 (5.5 kHz) gives
        // 3.
        const int rateShift = 3 - static_cast<int>((run.flags >> 2) & 3);
        switch (format) {
        case 0:
        case 3: {
            const int inBlock = runBits / 8 * runChannels;
            // Cuts a last incomplete block off. With 16-bit stereo a block is 4 bytes, so 1003
            // bytes give 1000 bytes and 250 samples. A partial block would shift the channels of
            // every chunk attached after it.
            const size_t whole = run.data.size() / static_cast<size_t>(inBlock) * static_cast<size_t>(inBlock);
            if (whole > CMediaVideoStream::kMaxBufferBytes)
                return false;
            if (whole && !item.Attach(CMediaVideoStream::kAudioList, run.data.data(), static_cast<int32_t>(whole), 1, CMediaVideoStream::kNoFlags))
                return false;
            samples = static_cast<int64_t>(whole / static_cast<size_t>(inBlock));
            break;
        }
        case 1: {
            // An ADPCM message is taken as 2048 samples at 44 kHz and proportionally fewer at
            // lower rates, so 1024 at 22 kHz. ExportFLV cuts its chunks by the same rule.
            const int perMessage = 2048 >> rateShift;
            std::vector<int16_t> decoded(static_cast<size_t>(perMessage) * static_cast<size_t>(runChannels));
            for (size_t i = 0; i + 1 < run.offsets.size(); ++i) {
                const uint32_t from = run.offsets[i];
                const uint32_t to = run.offsets[i + 1];
                if (to <= from)
                    continue;
                // A new decoder for each message, because each ADPCM message starts with its own
                // decoder state. A message whose decoder cannot be set up is passed over and adds
                // no samples.
                std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(soundformat::kADPCM);
                if (!decoder || !shareData(run.data.data() + from, to - from))
                    continue;
                in.nSamples = static_cast<uint32_t>(perMessage);
                if (!decoder->Setup(&in, true))
                    continue;
                decoder->Decompress(decoded.data(), perMessage);
                if (!append(decoded.data(), perMessage))
                    return false;
                if (progress)
                    progress->SetPos(static_cast<int>(std::min<uint64_t>(100, uint64_t{to} * 100 / run.data.size())));
            }
            break;
        }
        case 2: {
            CMpegHeader header;
            // The message count is only the fallback. When the first header can be parsed, the
            // number of frames comes from the data size: 41700 bytes at 417 bytes a frame give 100
            // frames. Frame lengths may vary by padding, so this is an estimate, and the loop
            // below also stops when the decoder has no more to give.
            int64_t frames = run.count;
            int perFrame = 0;
            if (run.data.size() >= 4 && header.Parse(run.data.data(), 4)) {
                perFrame = header.SamplesPerFrame();
                if (header.FrameLength() > 0)
                    frames = static_cast<int64_t>(run.data.size()) / header.FrameLength();
            }
            if (perFrame <= 0 || frames <= 0)
                break;
            std::unique_ptr<CAuthorDecompressor> decoder = CreateAuthorDecompressor(soundformat::kMP3);
            if (!decoder || !shareData(run.data.data(), run.data.size()))
                break;
            in.nSamples = static_cast<uint32_t>(std::min<int64_t>(perFrame * frames, UINT32_MAX));
            if (!decoder->Setup(&in, true))
                break;
            std::vector<int16_t> decoded(static_cast<size_t>(perFrame) * static_cast<size_t>(runChannels));
            for (int64_t f = 0; f < frames; ++f) {
                if (decoder->Decompress(decoded.data(), perFrame) <= 0)
                    break;
                if (!append(decoded.data(), perFrame))
                    return false;
                if (progress)
                    progress->SetPos(static_cast<int>((f + 1) * 100 / frames));
            }
            break;
        }
        case 5:
        case 6: {
            // Nellymoser packs four samples into a byte, so a block of 64 bytes holds 256 samples.
            // The decoded samples take two bytes each, hence the doubled count in the limit.
            const int64_t count = static_cast<int64_t>(run.data.size()) * 4;
            if (count * 2 > static_cast<int64_t>(CMediaVideoStream::kMaxBufferBytes))
                return false;
            std::unique_ptr<CAuthorDecompressor> decoder =
                CreateAuthorDecompressor(format == 5 ? soundformat::kNellymoser8k : soundformat::kNellymoser);
            if (!decoder || !shareData(run.data.data(), run.data.size()))
                break;
            in.nSamples = static_cast<uint32_t>(count);
            if (!decoder->Setup(&in, true))
                break;
            std::vector<int16_t> decoded(static_cast<size_t>(count) * static_cast<size_t>(runChannels));
            decoder->Decompress(decoded.data(), static_cast<int>(count));
            if (format == 5) {
                // Format 5 decodes at 8000 Hz, which is not one of the rates a sound format can
                // name. Converting to 11025 Hz makes the samples agree with the 0x06 set as
                // outFormat above: 8000 samples become about 11025.
                CVideoPlayers::Resampler resampler;
                resampler.inputRate = 8000;
                resampler.outputRate = 11025;
                resampler.inputChannels = resampler.outputChannels = runChannels;
                resampler.Convert(decoded.data(), static_cast<int>(count), 0);
                if (!append(reinterpret_cast<const int16_t*>(resampler.output.get()), resampler.outputFrames))
                    return false;
            } else if (!append(decoded.data(), count)) {
                return false;
            }
            if (progress)
                progress->SetPos(100);
            break;
        }
        // `samples` stays 0, so the run does not fix the item's audio form and does not move
        // audioTime.
        default: break;   // not decoded
        }
        if (samples <= 0)
            continue;
        // The first run that gave samples fixes the item's audio form. From here on the test at
        // the top of the loop holds later runs to it.
        if (item.audioBits == 0) {
            item.audioBits = out.BitsPerSample();
            item.audioChannels = out.NChannels();
            item.audioRate = outRate;
        }
        // Starts again from the run's own time stamp, so rounding in earlier runs does not add up.
        // A run at 2000 ms with 22050 samples at 22050 Hz ends at 3000 ms.
        audioTime = int64_t{run.start} + samples * 1000 / outRate;
        if (Cancelled(progress))
            return false;
    }
    return true;
}

}  // namespace

// Besides the rate, this fills fields that ImportFLV goes on to use: firstVideoTime for the start
// frame and videoMessageCount for the frame limit and the progress.
double CMediaVideoStream::CalculateAverageFrameRate(const char16_t* path)
{
    GorvikFile file;
    if (!file.Open(path, false))
        return 0;
    int32_t count = 0;
    int32_t first = 0;
    int32_t last = 0;
    int32_t skippedAudio = 0;
    for (;;) {
        const int type = file.PeekMessageType();
        if (type < 0)
            break;
        if (type == GorvikFile::kAudioMessage) {
            // -1 means that no audio message has been met. Just the first one is read, for its
            // format; the others are skipped and counted.
            if (firstAudioSeen == -1) {
                int time = 0;
                unsigned char flags = 0xFF;
                void* data = nullptr;
                int size = 0;
                if (!file.ReadAudioMessage(time, flags, &data, size))
                    break;
                // Flags up to 15 have no format bits set, which means format 0, uncompressed
                // samples.
                if (flags <= 15)
                    audioCodec = 0;
            } else {
                if (!file.SkipMessage())
                    break;
                ++skippedAudio;
            }
            firstAudioSeen = 0;
        } else if (type == GorvikFile::kVideoMessage) {
            int time = 0;
            GorvikFile::flvCodecType codec = GorvikFile::kCodecOther;
            GorvikFile::flvFrameType frameType = GorvikFile::kOtherFrame;
            void* data = nullptr;
            int size = 0;
            if (!file.ReadVideoMessage(time, codec, frameType, &data, size))
                break;
            if (count == 0)
                first = time;
            if (firstVideoTime == -1)
                firstVideoTime = time;
            last = time;
            ++count;
        } else if (!file.SkipMessage()) {
            break;
        }
    }
    videoMessageCount = count;
    moreAudioMessageCount = skippedAudio;
    // One message spans no time, and equal or falling time stamps would make the divisor below 0
    // or negative.
    if (count < 2 || last <= first)
        return 0;
    // `count` messages have count - 1 intervals between them. Eleven messages from 0 to 1000 ms
    // give 10000 / 1000 = 10. The division is between whole numbers, so 29.97 frames per second
    // come out as 29.
    return static_cast<double>((int64_t{count} * 1000 - 1000) / (int64_t{last} - first));
}

bool CMediaVideoStream::GetFLVFrameDimensions(const char16_t* path, unsigned& outWidth, unsigned& outHeight)
{
    outWidth = outHeight = 0;
    // A null path becomes an empty name. That has no dot, so the method returns before the path
    // reaches Open.
    const CString name(path ? path : u"");
    const int dot = name.ReverseFind(u'.');
    if (dot < 0 || name.Mid(dot + 1).CompareNoCase(u"flv") != 0)
        return false;
    GorvikFile file;
    if (!file.Open(path, false))
        return false;
    int chosen = -1;
    VideoMessage message;
    while (NextVideoMessage(file, message)) {
        // The first video message decides the codec even when it carries no data. If it is not an
        // embedded codec the search ends and the answer is false.
        if (chosen < 0)
            chosen = message.codec;
        if (!IsEmbeddedCodec(chosen))
            break;
        if (message.codec != chosen || !message.data || message.size <= 0)
            continue;
        int32_t w = 0;
        int32_t h = 0;
        FrameSizeOf(message.codec, static_cast<const uint8_t*>(message.data), message.size, w, h);
        outWidth = static_cast<unsigned>(w);
        outHeight = static_cast<unsigned>(h);
        // One usable frame is enough: when its size cannot be told, later frames are not tried.
        break;
    }
    return outWidth != 0 && outHeight != 0;
}

bool CMediaVideoStream::ImportFLV(CDocumentModel* document, const char16_t* path, int* codecInOut, bool keepCodec,
                                  bool reportAudio, bool interactive)
{
    const double rate = DocumentRate(*this, document);
    // Has to run before the next two steps, which read the first video time and the message count
    // it leaves in the item.
    const double fileRate = CalculateAverageFrameRate(path);
    // The document frame at which the file's video begins: 500 ms at 24 frames per second is frame
    // 12. A file without video leaves -1 ms here, which is cut to frame 0.
    startFrame = static_cast<int32_t>(static_cast<double>(firstVideoTime) * rate / 1000.0);
    // Checked before ClearMedia, so a refused file leaves the item's frames in place.
    if (videoMessageCount > kMaxFLVFrames) {
        SketchUtilities::DisplayMessageBox(kFrameLimitKey, alertstyle::kIconWarning, false);
        return false;
    }
    GorvikFile file;
    if (!file.Open(path, false))
        return false;
    const int keep = codecInOut ? *codecInOut : 0;
    if (keepCodec && keep != 0) {
        // Looks for the first video message that carries data. A file with none leaves -1, which
        // differs from any codec to keep, so it gets the same message and is refused.
        int found = -1;
        VideoMessage message;
        while (NextVideoMessage(file, message)) {
            if (message.data && message.size > 0) {
                found = message.codec;
                break;
            }
        }
        if (found != keep) {
            SketchUtilities::DisplayMessageBox(kDifferentCodecKey, alertstyle::kIconWarning, false);
            return false;
        }
        // Back to the first message.
        if (!file.Open(path, false))
            return false;
    }

    ProgressPtr progress;
    if (interactive) {
        // A progress window that is already up is used again; a new one is made only when there is
        // none. In an import that is not interactive the pointer stays null, and every use below
        // tests for that.
        progress = kestoprocore::ui::ProgressIndicator::GetCurrentInstance();
        if (!progress)
            progress = kestoprocore::ui::GetProgressIndicator(
                LoadLocalizedText("$$$/IDS_VIDEOIMPORT_PROGRESS=Import Video Frames..."), 39);
        if (progress)
            progress->ShowWindowNow();
    }

    // From here on the former media is gone. Refusals that must leave the item's frames alone have
    // to come before this call.
    ClearMedia();
    mediaType = kSpark;
    // With a codec to keep, that codec is the type at once. With keepCodec and no codec yet, the
    // type is kOtherCodec until a video message of an embedded codec arrives.
    if (keepCodec)
        mediaType = IsEmbeddedCodec(keep) ? static_cast<uint32_t>(keep) : uint32_t{kOtherCodec};
    // The 0 tells DecodeAudioRuns that no audio form has been chosen yet.
    audioBits = 0;
    audioChannels = 0;
    audioRate = 0;

    // Audio is only gathered in this loop. Decoding waits until all video is in, because the
    // number of frames sets the time past which audio is dropped.
    std::vector<AudioRun> runs;
    bool previousHadData = true;
    int chosen = keepCodec ? keep : 0;
    bool sized = false;
    int32_t lastIndex = -1;
    for (;;) {
        const int type = file.PeekMessageType();
        if (type < 0)
            break;
        if (type == GorvikFile::kAudioMessage) {
            int time = 0;
            // Starts from the last run's flags, so if the read leaves them untouched the message
            // joins that run.
            unsigned char flags = runs.empty() ? 0 : runs.back().flags;
            void* data = nullptr;
            int size = 0;
            if (!file.ReadAudioMessage(time, flags, &data, size))
                break;
            const int format = flags >> 4;
            // Format 2 becomes 32 (0x20), and formats above 6 become 255. The messages at the end
            // of the import test for these values; the last audio message read decides.
            audioCodec = format <= 6 ? format * 16 : 255;
            size = std::max(size, 0);
            const bool hasData = data && size > 0;
            // A new run starts when the flags change, at a message without data and right after
            // one. A message without data thus stands alone in an empty run, which keeps the gap
            // visible between the runs around it.
            if (runs.empty() || flags != runs.back().flags || !hasData || !previousHadData) {
                if (!runs.empty())
                    runs.back().offsets.push_back(static_cast<uint32_t>(runs.back().data.size()));
                AudioRun run;
                run.flags = flags;
                run.start = time;
                runs.push_back(std::move(run));
            }
            AudioRun& run = runs.back();
            ++run.count;
            if (hasData) {
                // Run offsets are 32-bit, and the data later goes into a frame buffer with the
                // same limit.
                if (run.data.size() + static_cast<size_t>(size) > kMaxBufferBytes) {
                    ClearMedia();
                    return false;
                }
                run.offsets.push_back(static_cast<uint32_t>(run.data.size()));
                // Reserves 64 KB beyond the need, so that a run made of many small messages does
                // not move its data at each one.
                if (run.data.capacity() < run.data.size() + static_cast<size_t>(size))
                    run.data.reserve(run.data.size() + static_cast<size_t>(size) + 65536);
                const auto* bytes = static_cast<const uint8_t*>(data);
                run.data.insert(run.data.end(), bytes, bytes + size);
            }
            previousHadData = hasData;
        } else if (type == GorvikFile::kVideoMessage) {
            int time = 0;
            GorvikFile::flvCodecType codec = GorvikFile::kCodecOther;
            GorvikFile::flvFrameType frameType = GorvikFile::kOtherFrame;
            void* data = nullptr;
            int size = 0;
            if (!file.ReadVideoMessage(time, codec, frameType, &data, size))
                break;
            bool store = false;
            // Three ways to choose. With a given codec, only frames of that codec are stored. With
            // keepCodec but no codec, every frame is stored, and the codec reported is that of the
            // last message. Otherwise the first video message picks the codec, and frames of
            // others are dropped.
            if (keepCodec && keep != 0) {
                store = codec == keep;
            } else if (keepCodec) {
                store = true;
                chosen = codec;
                if (IsEmbeddedCodec(codec))
                    mediaType = static_cast<uint32_t>(codec);
            } else {
                if (chosen == 0) {
                    chosen = codec;
                    if (IsEmbeddedCodec(codec))
                        mediaType = static_cast<uint32_t>(codec);
                }
                store = codec == chosen;
            }
            if (!store || !data || size <= 0)
                continue;
            // Only the first stored frame is measured. The rate kept is the document's and not the
            // file's, because a node's duration is counted in document frames.
            if (!sized) {
                sized = true;
                if (IsEmbeddedCodec(codec)) {
                    FrameSizeOf(codec, static_cast<const uint8_t*>(data), size, width, height);
                    frameRate = rate;
                }
            }
            const int32_t index = FrameIndexOf(time, rate, startFrame);
            // Fillers can take the index past the message count, so the percentage is clamped.
            if (progress && videoMessageCount > 0)
                progress->SetPos(static_cast<int>(std::clamp<int64_t>(int64_t{index} * 100 / videoMessageCount, 0, 100)));
            // Only a file slower than the document needs fillers. For 10 frames per second in a
            // document of 24, times 0, 100 and 200 ms fall on frames 0, 2 and 4, so one filler
            // goes before the second frame and one before the third. Otherwise each stored message
            // simply takes the next document frame, whatever its time.
            if (fileRate < rate) {
                // Empty frames up to the frame before this one, but never
                // past the timeline's last frame: frames there are never
                // shown, and a time stamp far ahead would cost a node for
                // every frame up to it.
                const int32_t fillTo = std::min<int32_t>(index, kLastFrame);
                while (lastIndex < fillTo - 1) {
                    if (!Attach(kVideoList, nullptr, 0, 1, kNoFlags))
                        return false;
                    ++lastIndex;
                }
            }
            // A key frame gets 5 (kFromFile and kKeyFrame), any other frame 4.
            const uint32_t flags = uint32_t{kFromFile} | (frameType == GorvikFile::kKeyFrame ? uint32_t{kKeyFrame} : 0u);
            if (!Attach(kVideoList, data, size, 1, flags))
                return false;
            ++lastIndex;
        } else if (!file.SkipMessage()) {
            break;
        }
        if (interactive && Cancelled(progress))
            return false;
    }
    // Closes the last run. Without the total, the ADPCM loop, which works on pairs of offsets,
    // would lose the run's last message.
    if (!runs.empty())
        runs.back().offsets.push_back(static_cast<uint32_t>(runs.back().data.size()));
    if (codecInOut)
        *codecInOut = chosen;
    if (progress) {
        progress->SetPos(0);
        progress->SetTitle(LoadLocalizedText("$$$/IDS_VIDEOIMPORT_DECOMPRESSAUDIO=Decompress Audio Frames..."));
    }

    // The item's timeline in file time: its frames from the first video
    // time on, and never past the last frame a timeline shows.
    const int32_t shown = CountFrames() > 0 ? std::min<int32_t>(CountFrames(), kLastFrame) : kLastFrame;
    // The runs carry file time, so the start frame is added back. With startFrame 12 and 240
    // frames at 24 per second the end is 252 * 1000 / 24 = 10500 ms.
    const auto endTime = static_cast<int64_t>(static_cast<double>(int64_t{startFrame} + shown) * 1000.0 / rate);
    if (!DecodeAudioRuns(*this, runs, endTime, progress))
        return false;

    if (progress)
        progress->SetPos(100);
    // In seconds: the import gives each node a duration of one document frame, so 240 nodes at 24
    // per second last 10.
    duration = static_cast<double>(CountFrames()) / rate;
    file.Close();

    // What the header says the file holds.
    GorvikFile header;
    header.Open(path, false);
    const bool hasAudio = header.HasAudio();
    const bool hasVideo = header.HasVideo();
    const bool supportedVideo = IsEmbeddedCodec(static_cast<int>(mediaType));
    // These three tests come after the media has been stored, so a false from here does not mean
    // that the item is empty.
    if (reportAudio && interactive && hasAudio && audioCodec == 255 && !hasVideo) {
        SketchUtilities::DisplayMessageBox(kBadAudioOnlyKey, alertstyle::kIconWarning, false);
        return false;
    }
    if (reportAudio && interactive && hasAudio && audioCodec == 255 && supportedVideo && hasVideo) {
        SketchUtilities::DisplayMessageBox(kBadAudioGoodVideoKey, alertstyle::kIconWarning, false);
        return false;
    }
    // Takes the codes of formats 1 to 6, which are multiples of 16. Format 0 and the 255 of an
    // unknown format do not match. Unlike the two tests above, this one does not depend on
    // reportAudio.
    if (interactive && hasVideo && hasAudio && mediaType == kOtherCodec && audioCodec >= 0x10 && audioCodec <= 0x60 &&
        audioCodec % 16 == 0) {
        SketchUtilities::DisplayMessageBox(kBadVideoGoodAudioKey, alertstyle::kIconWarning, false);
        return false;
    }
    return true;
}


// ----- Export ---------------------------------------------------------------------------

void CMediaVideoStream::ExportFLVVideoFrame(GorvikFile& file, double rate, int frame)
{
    ListCursor cursor;
    ExportFLVVideoFrame(file, rate, frame, cursor);
}

void CMediaVideoStream::ExportFLVVideoFrame(GorvikFile& file, double rate, int frame, ListCursor& cursor)
{
    if (frame < 0)
        return;
    const uint8_t* data = nullptr;
    int32_t perUnit = 0;
    uint32_t flags = 0;
    // A filler has 0 bytes per unit and writes nothing. In the file it is only a gap between two
    // time stamps.
    if (!LinkTo(kVideoList, &data, &perUnit, frame, &flags, cursor) || perUnit == 0 || !data)
        return;
    // The node that covers the frame: its whole data is the frame.
    const Node* node = &Nodes(kVideoList)[cursor.index];
    if (node->length <= 0)
        return;
    const int time = static_cast<int>(static_cast<double>(frame) * 1000.0 / rate);
    const auto codec = IsEmbeddedCodec(static_cast<int>(mediaType)) ? static_cast<GorvikFile::flvCodecType>(mediaType)
                                                                      : GorvikFile::kCodecSpark;
    const auto frameType = (flags & kKeyFrame) ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame;
    // Starts at the node's own offset and not at `data`, which for a later frame of a long node
    // points inside it.
    file.WriteVideoMessage(time, codec, frameType, Data(kVideoList) + node->offset, node->length);
}

namespace {

// The audio list as one uncompressed sound from its first lasting chunk on;
// empty without audio or with a sample size of no bytes.
CAuthorSound AudioOf(const CMediaVideoStream& item)
{
    CAuthorSound sound;
    sound.Init();
    const int bytesPerSample = item.audioBits / 8;
    if (bytesPerSample <= 0 || item.audioChannels <= 0)
        return sound;
    const uint8_t* data = nullptr;
    int32_t perUnit = 0;
    // Time 0 lies in the first chunk that lasts, so chunks of no duration before it are left out
    // of the copy.
    if (!item.LinkTo(CMediaVideoStream::kAudioList, &data, &perUnit, 0, nullptr) || !data)
        return sound;
    const double rate = item.audioRate;   // any value in a damaged document
    uint16_t format = (item.audioBits != 8 ? 2 : 0) | (item.audioChannels != 1 ? 1 : 0);
    // Rounds the rate up to the next one a format can name. Values that compare false with
    // everything, such as NaN, end at 12, which is 44 kHz.
    format |= rate <= 5512 ? 0 : rate <= 11025 ? 4 : rate <= 22050 ? 8 : 12;
    sound.format = format;
    const uint32_t used = item.UsedSize(CMediaVideoStream::kAudioList);
    const auto from = static_cast<uint32_t>(data - item.Data(CMediaVideoStream::kAudioList));
    sound.dataLen = used;
    sound.nSamples = used / static_cast<uint32_t>(bytesPerSample) / static_cast<uint32_t>(item.audioChannels);
    // SizeBytes follows the format, which knows only 8 and 16 bits. An odd size such as 12 bits
    // counts as one byte above but as two in the format, so the buffer takes the larger of the two
    // figures.
    sound.samples = CSampleBuffer::Create(std::max<size_t>(used, sound.SizeBytes()));
    if (!sound.samples) {
        sound.Init();
        return sound;
    }
    std::memcpy(sound.samples->Data(), data, used - from);
    return sound;
}

// The sound converted to `target` (rate, channels, bits), as the mixer
// renders a channel.
CAuthorSound ConvertTo(const CAuthorSound& from, uint16_t target)
{
    CAuthorSound to;
    to.Init();
    to.format = static_cast<uint16_t>(target & 0x0F);
    const int fromShift = from.RateShift();
    const int toShift = to.RateShift();
    // Goes by way of 44 kHz, each shift being the halvings from that rate. 1000 samples at 11 kHz
    // (shift 2) become (1000 << 2) >> 1 = 2000 at 22 kHz. The 64-bit step keeps the left shift
    // from overflowing.
    to.nSamples = static_cast<uint32_t>((uint64_t{from.nSamples} << fromShift) >> toShift);
    to.dataLen = static_cast<uint32_t>(to.SizeBytes());
    to.samples = CSampleBuffer::Create(static_cast<size_t>(to.SizeBytes()));
    if (!to.samples) {
        to.Init();
        return to;
    }
    // Blocks of 1024 samples at 44 kHz; the buffer holds the larger form.
    constexpr int kBlock44 = 1024;
    // Four bytes a sample is the largest form, 16-bit stereo. ConvertSound works in place, so the
    // block must hold both the source and the result.
    std::vector<uint8_t> block(kBlock44 * 4);
    uint64_t fromAt = 0;
    uint64_t toAt = 0;
    const uint64_t total44 = from.GetDuration44();
    for (uint64_t done = 0; done < total44; done += kBlock44) {
        const int n44 = static_cast<int>(std::min<uint64_t>(kBlock44, total44 - done));
        const size_t fromBytes = static_cast<size_t>(n44 >> fromShift) * static_cast<size_t>(from.BytesPerBlock());
        const size_t toBytes = static_cast<size_t>(n44 >> toShift) * static_cast<size_t>(to.BytesPerBlock());
        // When the source runs short, the rest of the block would otherwise still hold samples of
        // the block before.
        std::fill(block.begin(), block.end(), 0);
        // A short sound leaves nothing to take or no room to give: the
        // buffers' pointers are only used where bytes are copied.
        const size_t available = fromAt < from.samples->Size() ? from.samples->Size() - fromAt : 0;
        if (const size_t taken = std::min(fromBytes, available))
            std::memcpy(block.data(), from.Data() + fromAt, taken);
        ConvertSound(static_cast<uint16_t>(from.format & 0x0F), to.format, block.data(), n44);
        const size_t room = to.samples->Size() - std::min<size_t>(toAt, to.samples->Size());
        if (const size_t given = std::min(toBytes, room))
            std::memcpy(to.Data() + toAt, block.data(), given);
        // Both places move by the full step even when fewer bytes were copied, which keeps source
        // and target at the same time.
        fromAt += fromBytes;
        toAt += toBytes;
    }
    return to;
}

}  // namespace

void CMediaVideoStream::ExportFLV(const char16_t* path)
{
    CDocumentModel* doc = GetDocModel();
    if (!doc)
        return;
    ProgressPtr progress = kestoprocore::ui::GetProgressIndicator(std::u16string(), 7);
    if (progress) {
        progress->SetRange(0, 100);
        progress->SetPos(0);
    }
    // Takes any number, keeps it within 0 to 100, and does nothing without a progress window.
    auto setProgress = [&](int64_t position) {
        if (progress)
            progress->SetPos(static_cast<int>(std::clamp<int64_t>(position, 0, 100)));
    };
    const int f = doc->GetPublishProfileInt(u"Vector", u"Stream Format", 0);
    const int c = doc->GetPublishProfileInt(u"Vector", u"Stream Compress", 7);
    GorvikFile file;
    try {
        const CAuthorSound sound = AudioOf(*this);
        setProgress(5);
        const double rate = doc->GetFrameRate() > 0 ? doc->GetFrameRate() / 65536.0 : 12.0;
        const int nodes = static_cast<int>(Nodes(kVideoList).size());
        // Used when the item has no audio and when the converted audio comes out empty. The file
        // is opened only here, so no file exists before it is known what to write.
        auto exportVideoOnly = [&] {
            if (!file.Open(path, true))
                return;
            // One cursor serves all the frames. They are asked for in rising order, so the walk
            // does not start again from the head of the list for each.
            ListCursor cursor;
            for (int i = 0; i < nodes; ++i) {
                setProgress(int64_t{i} * 90 / nodes + 10);
                if (Cancelled(progress)) {
                    file.Delete();
                    return;
                }
                ExportFLVVideoFrame(file, rate, i, cursor);
            }
            file.Close();
            setProgress(100);
        };
        if (sound.nSamples == 0) {
            exportVideoOnly();
            return;
        }

        // The form the audio is written in.
        const bool mp3 = (c >= 6 && c <= 17) || c > 19;
        // 6 to 17 map to 0 to 11, and values above 19 are held at 11. The default of 7 gives 1.
        const int mp3Index = std::clamp(c - 6, 0, 11);
        uint16_t target = 0;
        if (c == 0 || c == 1) {
            // Bit 0 of `f` is stereo and the bits above it are the rate index. For f = 5, (5 * 2)
            // & 12 is 8 (22 kHz) and 5 & 1 is 1, so the target is 22 kHz stereo. Only uncompressed
            // audio keeps the sound's own sample size.
            target = static_cast<uint16_t>((sound.Is16Bit() ? 2 : 0) | ((f * 2) & 12) | (f & 1));
        } else if (c >= 2 && c <= 5) {
            target = static_cast<uint16_t>(((f * 2) & 12) | (f & 1) | 2);
        } else if (c == 18 || c == 19) {
            // Nellymoser is written as 16-bit mono, so the stereo bit of `f` is not taken: f = 5
            // gives 4 * 2 + 2 = 10.
            target = static_cast<uint16_t>(((f & 6) * 2) + 2);
        } else {
            CAuthorSound chosen;
            // Nothing is compressed with `probe`. It is built for the format that it puts into
            // `chosen`.
            CMp3Comp probe(&chosen, &sound, mp3Index, (f + 1) >> 1, ((f + 1) & 1) != 0);
            target = static_cast<uint16_t>((chosen.format & 0x0F) | 2);
            // MP3 has no 5.5 kHz rate, so the lowest code is raised to 11 kHz.
            if ((target & soundformat::kRateMask) == 0)
                target |= 4;
        }
        const CAuthorSound audio = ConvertTo(sound, target);
        setProgress(8);
        // No file has been opened yet, so there is nothing to delete on cancelling.
        if (Cancelled(progress) || !audio.samples)
            return;
        // Too short to leave a sample at the written rate: the video alone.
        if (audio.nSamples == 0) {
            exportVideoOnly();
            return;
        }
        if (!file.Open(path, true))
            return;
        const int block = audio.BytesPerBlock();
        const int audioRateHz = audio.Rate();
        const int shift = audio.RateShift();
        // The time at which frame i ends, in whole milliseconds: 41 for frame 0 at 24 frames per
        // second. Audio messages follow each frame until their time reaches this, which keeps
        // sound and picture close together in the file.
        auto frameEnd = [&](int i) { return static_cast<int64_t>(static_cast<double>(i + 1) * 1000.0 / rate); };

        if (mp3) {
            CAuthorSound out;
            CMp3Comp comp(&out, &audio, mp3Index, 9, false);
            // The whole sound is compressed before any frame is written, because the frame loop
            // cuts the finished stream at MP3 frame headers.
            for (uint32_t done = 0; done < audio.nSamples;) {
                const uint32_t count = std::min<uint32_t>(1024, audio.nSamples - done);
                if (!comp.Compress(audio.Data() + static_cast<size_t>(done) * block, static_cast<int>(count)))
                    break;
                done += count;
                setProgress(10 + int64_t{done} * 70 / audio.nSamples);
                if (Cancelled(progress)) {
                    file.Delete();
                    return;
                }
            }
            comp.Flush();
            const std::vector<uint8_t>& data = comp.Output();
            const uint8_t flags = static_cast<uint8_t>(0x20 | (out.format & 0x0F));
            size_t at = 0;
            double audioTime = 0;
            ListCursor cursor;
            for (int i = 0; i < nodes; ++i) {
                setProgress(int64_t{i} * 20 / nodes + 80);
                if (Cancelled(progress)) {
                    file.Delete();
                    return;
                }
                ExportFLVVideoFrame(file, rate, i, cursor);
                while (audioTime < frameEnd(i) && at + 4 <= data.size()) {
                    CMpegHeader header;
                    // Leaves only the inner loop. `at` no longer moves, so no more audio is
                    // written while the video goes on to its end.
                    if (!header.Parse(data.data() + at, data.size() - at) || header.FrameLength() <= 0 ||
                        header.sampleRate <= 0)
                        break;
                    const size_t length = std::min<size_t>(static_cast<size_t>(header.FrameLength()), data.size() - at);
                    file.WriteAudioMessage(static_cast<int>(audioTime), flags, data.data() + at,
                                           static_cast<int>(length));
                    at += length;
                    // Kept as a double because MP3 frames do not last whole milliseconds: 1152
                    // samples at 44100 Hz are about 26.12 ms, and cutting each one would let the
                    // sound drift.
                    audioTime += header.SamplesPerFrame() * 1000.0 / header.sampleRate;
                }
            }
        } else if (c == 0 || c == 1) {
            const uint32_t chunk = 1024u >> shift;
            const uint8_t flags = static_cast<uint8_t>(0x30 | (audio.format & 0x0F));
            uint32_t done = 0;
            int64_t audioTime = 0;
            ListCursor cursor;
            for (int i = 0; i < nodes; ++i) {
                setProgress(int64_t{i} * 90 / nodes + 10);
                if (Cancelled(progress)) {
                    file.Delete();
                    return;
                }
                ExportFLVVideoFrame(file, rate, i, cursor);
                // Only full chunks are written; a shorter rest at the end of the sound is left
                // out.
                while (audioTime < frameEnd(i) && done + chunk <= audio.nSamples) {
                    file.WriteAudioMessage(static_cast<int>(audioTime), flags,
                                           audio.Data() + static_cast<size_t>(done) * block,
                                           static_cast<int>(chunk) * block);
                    done += chunk;
                    // Worked out from all samples so far and not added up, so rounding does not
                    // grow: 512 samples at 22050 Hz give 23 ms.
                    audioTime = int64_t{done} * 1000 / audioRateHz;
                }
            }
        } else if (c >= 2 && c <= 5) {
            const uint32_t chunk = 2048u >> shift;
            const uint64_t chunkBytes = uint64_t{chunk} * static_cast<uint64_t>(block);
            const uint64_t length = audio.SizeBytes();
            // 13 keeps the rate and stereo bits, while 0x12 adds format 1 (ADPCM) and the 16-bit
            // mark.
            const uint8_t flags = static_cast<uint8_t>((audio.format & 13) | 0x12);
            uint64_t position = 0;
            ListCursor cursor;
            for (int i = 0; i < nodes; ++i) {
                setProgress(int64_t{i} * 90 / nodes + 10);
                if (Cancelled(progress)) {
                    file.Delete();
                    return;
                }
                ExportFLVVideoFrame(file, rate, i, cursor);
                // Shares the audio out by bytes over the frames instead of by time. With 4 nodes,
                // a quarter of the bytes is due after frame 0 and half after frame 1. The products
                // are 64-bit, as sizes and frame counts multiply.
                while (position < (uint64_t{static_cast<uint32_t>(i)} + 1) * length / static_cast<uint64_t>(nodes) &&
                       position + chunkBytes <= length) {
                    // A new compressor for each chunk makes each message decodable by itself,
                    // which the import relies on when it opens a decoder for each message.
                    CSoundComp comp(&audio, c);
                    comp.Compress(audio.Data() + position, static_cast<int>(chunk));
                    comp.Flush();
                    const auto time = static_cast<int>(position * 1000 /
                                                       (static_cast<uint64_t>(audioRateHz) * static_cast<uint64_t>(block)));
                    file.WriteAudioMessage(time, flags, comp.Output().data(), static_cast<int>(comp.Output().size()));
                    position += chunkBytes;
                }
            }
        } else {
            static const int kNellyRates[4] = {5512, 11025, 22050, 44100};
            const int rateCode = audio.format & soundformat::kRateMask;
            // Block sizes are 64 bytes up to 11 kHz, 128 at 22 kHz and 256 at 44 kHz. At four
            // samples a byte, 128 bytes stand for 512 samples, the step `sample` takes below.
            const size_t blockBytes = rateCode == 8 ? 128 : rateCode == 12 ? 256 : 64;
            CNellyMoserComp comp(&audio);
            comp.Compress(audio.Data(), static_cast<int>(audio.nSamples));
            comp.Flush();
            const std::vector<uint8_t>& data = comp.Output();
            // 0x62 is format 6 with 16-bit mono samples, and the rate code fills bits 2 and 3: at
            // 22 kHz, 8 + 0x62 = 0x6A.
            const uint8_t flags = static_cast<uint8_t>(rateCode + 0x62);
            uint64_t sample = 0;
            size_t at = 0;
            ListCursor cursor;
            for (int i = 0; i < nodes; ++i) {
                setProgress(int64_t{i} * 90 / nodes + 10);
                if (Cancelled(progress)) {
                    file.Delete();
                    return;
                }
                ExportFLVVideoFrame(file, rate, i, cursor);
                while (sample < (uint64_t{static_cast<uint32_t>(i)} + 1) * audio.nSamples / static_cast<uint64_t>(nodes) &&
                       at + blockBytes <= data.size()) {
                    file.WriteAudioMessage(static_cast<int>(sample * 1000 / static_cast<uint64_t>(kNellyRates[rateCode / 4])),
                                           flags, data.data() + at, static_cast<int>(blockBytes));
                    at += blockBytes;
                    sample += blockBytes * 4;
                }
            }
        }
        file.Close();
        setProgress(100);
    } catch (const std::bad_alloc&) {
        // Memory can run out halfway through the writing, so the part already written is removed,
        // as it is on cancelling.
        file.Delete();
        SketchUtilities::DisplayMessageBox("$$$/IDS_TRANS_NO_MEM=There is not enough memory to complete the operation",
                                           alertstyle::kIconWarning, false);
    }
}
