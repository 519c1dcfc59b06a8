/*
 * Turns a loaded sound item into a WAV or MP3 file. Both exporters get the item through SoundOf,
 * hold its stated length to the size of its sample buffer, build the complete file in memory and
 * pass it to WriteSoundFileWhole, which replaces the output path only after every byte is written.
 * Compressed items are refused for WAV and copied out as they are for MP3.
 */
#include "ImportExport/SoundExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SoundCompressors/SoundCompressors.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicSoundCreator.h"
#include "playerengine/AuthorSound.h"

namespace {

// The sound item of a sound object, loaded; null for anything else.
CMediaSound* SoundOf(CPicObj* object)
{
    if (!object || !object->IsPicSound())
        return nullptr;
    CMediaSound* item = static_cast<CPicSoundCreator*>(object)->GetSound();
    return item && item->sound.Loaded() ? item : nullptr;
}

// Appends the lowest `bytes` bytes of the value, least significant first, as RIFF needs: 0x1234 in
// 2 bytes becomes 34 12.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

bool WriteSoundFileWhole(const CString& path, const std::vector<uint8_t>& bytes)
{
    if (path.IsEmpty())
        return false;
    const std::string target = path.ToUtf8();
    // Beside the target, so that the rename stays within one file system. mkstemp fills in the X's
    // in place, leaving the real name here.
    std::string temporary = target + ".kesto-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // mkstemp makes the file accessible to its owner only, hence the new mode. The sync comes
    // before the rename, so the path never takes on unsynced data.
    const bool whole = written == bytes.size() && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // Close is evaluated first, so the descriptor is released even after a failed write.
    if (close(fd) != 0 || !whole || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> WAVExport::WaveBytes(const CAuthorSound& sound)
{
    const uint32_t channels = static_cast<uint32_t>(sound.NChannels());
    const uint32_t bits = static_cast<uint32_t>(sound.BitsPerSample());
    const uint32_t rate = static_cast<uint32_t>(sound.Rate());
    const uint32_t blockAlign = bits / 8 * channels;
    const uint32_t data = static_cast<uint32_t>(sound.SizeBytes());
    std::vector<uint8_t> out;
    out.reserve(44 + data + 1);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Leaves out the first 8 bytes of the file but counts the pad byte: 5 sample bytes give 36 + 5
    // + 1 = 42 here, 5 in the data chunk and a file of 50 bytes.
    Put(out, 36 + data + (data & 1), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, channels, 2);
    Put(out, rate, 4);
    Put(out, rate * blockAlign, 4);
    Put(out, blockAlign, 2);
    Put(out, bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, data, 4);
    const uint8_t* samples = sound.Data();
    out.insert(out.end(), samples, samples + data);
    // Chunks keep an even length.
    if (data & 1)
        out.push_back(0);
    return out;
}

bool WAVExport::ExportFromLibrary(CPicObj* object)
{
    CMediaSound* item = SoundOf(object);
    if (!item || item->sound.Compressed())
        return false;
    // WaveBytes copies SizeBytes() bytes without checking the buffer, so this must come first.
    if (item->sound.SizeBytes() > item->sound.samples->Size())
        return false;
    return WriteSoundFileWhole(outputPath, WaveBytes(item->sound));
}

int MP3Export::BitRateIndexForCode(int code)
{
    if (code >= CMediaSound::kMP3First && code <= CMediaSound::kMP3Last)
        return code - CMediaSound::kMP3First;
    return 1;
}

bool MP3Export::ExportFromLibrary(CPicObj* object)
{
    CMediaSound* item = SoundOf(object);
    if (!item)
        return false;
    const CAuthorSound& sound = item->sound;
    if (sound.Compressed()) {
        const size_t length = std::min<size_t>(sound.dataLen, sound.samples->Size());
        return WriteSoundFileWhole(outputPath, std::vector<uint8_t>(sound.Data(), sound.Data() + length));
    }
    if (sound.SizeBytes() > sound.samples->Size())
        return false;
    CSketchDoc* doc = item->GetDocument();
    // Without a document the code is 7 too, which gives bit-rate index 1.
    const int code = doc ? doc->GetPublishProfileInt(u"Vector", u"Stream Compress", 7) : 7;
    CAuthorSound scratch;
    CMp3Comp compressor(&scratch, &sound, BitRateIndexForCode(code), 9, sound.Stereo());
    compressor.Compress(sound.Data(), static_cast<int>(sound.nSamples));
    compressor.Flush();
    return WriteSoundFileWhole(outputPath, compressor.Output());
}
