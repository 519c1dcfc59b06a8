// Sound files read into 16-bit sound records: the movie rate and the
// channels kept, samples resampled where the file's rate is none of the
// movie's, and files that are not sounds refused.
#include "ImportExport/SoundFileReader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "playerengine/AuthorSound.h"

namespace {

// A 16-bit WAV file of `frames` frames; channel c of frame i holds
// i * 10 + c.
std::filesystem::path WriteSoundFileFixture(const char* name, int rate, int channels, int frames)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    // The braces zero the fields that are not set below, so libsndfile reads no leftover values
    // when it opens the file for writing.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    // With no handle to ask, sf_strerror(nullptr) reports why the last open failed. A fatal
    // assertion cannot be used in a function that returns a value, hence the separate null check
    // before writing.
    EXPECT_NE(nullptr, file) << sf_strerror(nullptr);
    std::vector<short> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<short>(i * 10 + c));
    if (file) {
        // The count is in frames, not samples: libsndfile takes frames * channels shorts from the
        // vector.
        sf_writef_short(file, samples.data(), frames);
        sf_close(file);
    }
    return path;
}

TEST(SoundFileReader, KeepsAMovieRateAndTwoChannelsAtMost)
{
    // The frame count scales with the rate: 480 frames at 48000 become 480 * 44100 / 48000 = 441,
    // and 80 at 8000 become 80 * 11025 / 8000 = 110.25, kept as 110.
    struct Case {
        const char* name;
        int rate;
        int channels;
        int frames;
        int keptRate;
        bool stereo;
        uint32_t keptFrames;
    } cases[] = {
        {"mono at 22 kHz", 22050, 1, 100, 22050, false, 100},
        {"stereo at 44 kHz", 44100, 2, 50, 44100, true, 50},
        {"48 kHz goes down to 44 kHz", 48000, 1, 480, 44100, false, 441},
        {"8 kHz goes up to 11 kHz", 8000, 1, 80, 11025, false, 110},
        {"four channels keep the first two", 11025, 4, 30, 11025, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = WriteSoundFileFixture("kesto-sound-reader.wav", c.rate, c.channels, c.frames);
        CAuthorSound sound;
        ASSERT_TRUE(soundfile::ReadSoundFile(path.string(), sound));
        EXPECT_EQ(c.keptRate, sound.Rate());
        EXPECT_EQ(c.stereo, sound.Stereo());
        EXPECT_TRUE(sound.Is16Bit());
        EXPECT_FALSE(sound.Compressed());
        EXPECT_EQ(c.keptFrames, sound.nSamples);
        EXPECT_EQ(sound.SizeBytes(), sound.dataLen);
        const auto* samples = reinterpret_cast<const int16_t*>(sound.Data());
        ASSERT_NE(nullptr, samples);
        const int kept = sound.NChannels();
        // Frame 10 at the kept rate stands where the file was at 10 * rate / kept rate.
        const double at = 10.0 * c.rate / c.keptRate;
        // Interleaving uses the kept channels, not the file's: with four channels in the file,
        // frame 10 starts at sample 20. For 48 kHz the position is 10 * 48000 / 44100 = 10.88, so
        // channel 0 should be near 108.8.
        for (int ch = 0; ch < kept; ++ch)
            EXPECT_NEAR(at * 10 + ch, samples[10 * kept + ch], 1.0) << "channel " << ch;

        // The same file read from memory must give the same format and length as when read by
        // path.
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CAuthorSound fromBytes;
        ASSERT_TRUE(soundfile::ReadSoundBytes(bytes.data(), bytes.size(), fromBytes));
        EXPECT_EQ(sound.format, fromBytes.format);
        EXPECT_EQ(sound.nSamples, fromBytes.nSamples);
        std::filesystem::remove(path);
    }
}

TEST(SoundFileReader, FilesThatAreNoSoundAreRefusedAndChangeNothing)
{
    const std::filesystem::path text = std::filesystem::temp_directory_path() / "kesto-sound-reader.txt";
    std::ofstream(text) << "not a sound";
    const std::filesystem::path empty = WriteSoundFileFixture("kesto-sound-reader-empty.wav", 22050, 1, 0);
    CAuthorSound sound;
    // A marker value: each refused read below gets this same record, and the 7 must still be there
    // at the end.
    sound.format = 7;
    EXPECT_FALSE(soundfile::ReadSoundFile(text.string(), sound));
    EXPECT_FALSE(soundfile::ReadSoundFile(empty.string(), sound)) << "no samples";
    EXPECT_FALSE(soundfile::ReadSoundFile("/nonexistent/kesto.wav", sound));
    // The RIFF size field claims 0x7FFFFFFF bytes while the buffer ends after 12, so the reader
    // has to refuse by what is there and not by what is announced.
    const uint8_t junk[] = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'};
    EXPECT_FALSE(soundfile::ReadSoundBytes(junk, sizeof junk, sound));
    EXPECT_FALSE(soundfile::ReadSoundBytes(nullptr, 0, sound));
    EXPECT_EQ(7, sound.format);
    EXPECT_FALSE(sound.Loaded());
    std::filesystem::remove(text);
    std::filesystem::remove(empty);
}

}  // namespace
