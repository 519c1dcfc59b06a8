/*
 * Decodes a sound file, from disk or memory, into a 16-bit PCM record at one of the movie rates.
 * Both entry points only open a libsndfile handle and leave the rest to ReadOpened, which closes
 * it, keeps at most two channels and resamples by linear interpolation. The caller's record is
 * assigned as the last step, so a failure leaves it as it was.
 */
#include "ImportExport/SoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "playerengine/AuthorSound.h"

namespace soundfile {

namespace {

// The most bytes of samples read from a file, before resampling.
constexpr uint64_t kMaxReadBytes = uint64_t{1} << 30;

// The bytes of a sound file in memory, read through the library's virtual
// file calls.
struct MemoryFile {
    // Borrowed from the caller, who must keep the bytes alive until the handle is closed.
    const uint8_t* data;
    sf_count_t size;
    sf_count_t at = 0;
};

sf_count_t MemoryLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR)
        to = file->at + offset;
    else if (whence == SEEK_END)
        to = file->size + offset;
    // Keeping the position within 0 to size means MemoryRead never computes a negative remainder.
    // With 1000 bytes, an offset of -100 from the end gives 900.
    file->at = std::clamp<sf_count_t>(to, 0, file->size);
    return file->at;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, file->size - file->at);
    std::memcpy(out, file->data + file->at, static_cast<size_t>(n));
    file->at += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->at;
}

// The movie rate a file of `rate` samples per second is kept at.
int MovieRateFor(int rate)
{
    // The first rate not below the file's wins; a file faster than all four gets the last one and
    // loses samples.
    for (int index = 0; index < 4; ++index)
        if (soundformat::RateOfIndex(index) >= rate)
            return soundformat::RateOfIndex(index);
    return soundformat::RateOfIndex(3);
}

bool ReadOpened(SNDFILE* sound, const SF_INFO& info, CAuthorSound& out)
{
    if (!sound)
        return false;
    const int channels = info.channels;
    // Read in pieces: the frame count a header states is not trusted with
    // memory.
    std::vector<int16_t> read;
    bool tooLong = false;
    // The channel limit bounds the piece buffer to 65536 x 256 samples, 32 MiB. A header outside
    // these limits skips the loop, so the handle is still closed below and the empty result is
    // refused.
    if (channels > 0 && channels <= 256 && info.samplerate > 0) {
        constexpr sf_count_t kPiece = 65536;
        std::vector<int16_t> piece(static_cast<size_t>(kPiece) * static_cast<size_t>(channels));
        sf_count_t got = 0;
        while ((got = sf_readf_short(sound, piece.data(), kPiece)) > 0) {
            // Counts in bytes, two per sample, and is tested before the insert so that memory
            // stays under the cap. `got` is in frames, hence the factor of channels.
            if ((read.size() + static_cast<uint64_t>(got) * static_cast<uint64_t>(channels)) * 2 > kMaxReadBytes) {
                tooLong = true;
                break;
            }
            read.insert(read.end(), piece.begin(), piece.begin() + got * channels);
        }
    }
    sf_close(sound);
    if (read.empty() || tooLong)
        return false;

    // Channels cannot be zero here, since samples were read.
    const uint64_t frames = read.size() / static_cast<size_t>(channels);
    const int kept = channels == 1 ? 1 : 2;
    const int rate = MovieRateFor(info.samplerate);
    // Rounds down, so a very short file can come to nothing: 1 frame at 48000 kept at 44100 gives
    // 0 and is refused.
    const uint64_t outFrames = frames * static_cast<uint64_t>(rate) / static_cast<uint64_t>(info.samplerate);
    if (outFrames == 0 || outFrames > kMaxFrames)
        return false;
    auto buffer = CSampleBuffer::Create(static_cast<size_t>(outFrames) * static_cast<size_t>(kept) * 2);
    if (!buffer)
        return false;
    auto* samples = reinterpret_cast<int16_t*>(buffer->Data());
    const double step = static_cast<double>(info.samplerate) / rate;
    for (uint64_t i = 0; i < outFrames; ++i) {
        const double where = static_cast<double>(i) * step;
        const uint64_t a = std::min<uint64_t>(static_cast<uint64_t>(where), frames - 1);
        // Past the last frame, both neighbours are that frame, so the end is held. With a step of
        // 0.5, output frame 3 lies at 1.5, halfway between input frames 1 and 2.
        const uint64_t b = std::min<uint64_t>(a + 1, frames - 1);
        const double t = where - static_cast<double>(a);
        for (int c = 0; c < kept; ++c) {
            const double va = read[a * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            const double vb = read[b * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            samples[i * static_cast<size_t>(kept) + static_cast<size_t>(c)] =
                static_cast<int16_t>(va + (vb - va) * t);
        }
    }
    CAuthorSound sound16;
    // The rate index sits above the two lowest bits: index 3 adds 12.
    sound16.format = static_cast<uint16_t>(soundformat::k16Bit | (kept == 2 ? soundformat::kStereo : 0) |
                                           (soundformat::IndexOfRate(rate) << 2));
    sound16.nSamples = static_cast<uint32_t>(outFrames);
    sound16.dataLen = static_cast<uint32_t>(outFrames * static_cast<uint64_t>(kept) * 2);
    sound16.samples = std::move(buffer);
    out = std::move(sound16);
    return true;
}

}  // namespace

bool ReadSoundFile(const std::string& path, CAuthorSound& out)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    return ReadOpened(sound, info, out);
}

bool ReadSoundBytes(const uint8_t* data, size_t size, CAuthorSound& out)
{
    if (!data || size == 0)
        return false;
    // Lives on this stack frame, which is enough because ReadOpened closes the handle before
    // returning.
    MemoryFile file{data, static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    return ReadOpened(sound, info, out);
}

}  // namespace soundfile
