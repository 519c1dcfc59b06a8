// Sound files imported through the sound-file library: what a sound item
// stores of each kind of file (rates, channels, depths), the warning of
// files with many channels, the three modes, audio documents and updates.
#include "ImportExport/SoundImport.h"

#include <gtest/gtest.h>

#include "testing/PrivateTemporaryFolder.h"

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "XmlCodeView/UCFPackagingUtils.h"
#include "playerengine/AuthorSound.h"

namespace {

using importtest::AlertLog;
using importtest::ImportDocument;

// A PCM WAV file of 8, 16 or 24 bits; sample(frame, channel) gives each
// sample in the 16-bit range (24-bit files store it times 256).
std::vector<uint8_t> WavBytes(int rate, int channels, int bits, int frames,
                              const std::function<int(int, int)>& sample)
{
    auto le = [](std::vector<uint8_t>& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const int bytesPerSample = bits / 8;
    const uint32_t data = static_cast<uint32_t>(frames * channels * bytesPerSample);
    std::vector<uint8_t> bytes{'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows it: 4 bytes of WAVE tag, 24 of format chunk and 8 of data
    // chunk header make the 36, plus the samples.
    le(bytes, 36 + data, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk holds 16 bytes: format 1 for PCM, the channels, the rate, the bytes per
    // second, the bytes per frame and the bits per sample.
    le(bytes, 16, 4);
    le(bytes, 1, 2);
    le(bytes, static_cast<uint32_t>(channels), 2);
    le(bytes, static_cast<uint32_t>(rate), 4);
    le(bytes, static_cast<uint32_t>(rate * channels * bytesPerSample), 4);
    le(bytes, static_cast<uint32_t>(channels * bytesPerSample), 2);
    le(bytes, static_cast<uint32_t>(bits), 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    le(bytes, data, 4);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const int v = sample(i, c);
            // 8-bit WAV samples are unsigned around 128, so -10000 is stored as -40 + 128 = 88.
            // The wider depths are signed; the mask keeps the low three bytes of a negative 24-bit
            // value.
            if (bits == 8)
                le(bytes, static_cast<uint32_t>((v >> 8) + 128), 1);
            else if (bits == 16)
                le(bytes, static_cast<uint32_t>(static_cast<uint16_t>(v)), 2);
            else
                le(bytes, static_cast<uint32_t>(v * 256) & 0xFFFFFF, 3);
        }
    return bytes;
}

// A sawtooth that climbs 7 per frame from -10000, with channels 1000 apart so that a swapped or
// mixed channel shows. Channel 0 reaches 9999 at frame 2857 and wraps to -9994 at frame 2858.
int Ramp(int frame, int channel)
{
    return (frame * 7 + channel * 1000) % 20000 - 10000;
}

// The samples are interleaved, so frame i of channel c is at i * channels + c. The pointer is into
// the item's own buffer and must not be used after the item's sound is replaced or freed.
const int16_t* Samples(const CMediaSound* item)
{
    return reinterpret_cast<const int16_t*>(item->sound.Data());
}

// Lists the matching names in the temporary folder. Tests compare the set before and after an
// import, so entries that were already there do no harm.
std::set<std::string> CsndTemporaries()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (entry.path().filename().string().starts_with("kestotempcsnd"))
            names.insert(entry.path().string());
    return names;
}

TEST(SoundImport, WhatTheItemStoresOfEachKindOfFile)
{
    // The cases at 5512 and 5513 Hz mark an edge: the first is a stored rate and is kept, while
    // one hertz more counts as a foreign rate and is converted to 11025.
    struct Case {
        const char* name;
        int rate, channels, bits, frames;
        int storedRate;
        bool stereo;
    } cases[] = {
        {"44.1 kHz stereo is kept", 44100, 2, 16, 3000, 44100, true},
        {"48 kHz goes to 44.1 kHz", 48000, 2, 16, 4800, 44100, true},
        {"8 kHz mono goes to 11 kHz", 8000, 1, 16, 800, 11025, false},
        {"5512 Hz is kept", 5512, 1, 16, 551, 5512, false},
        {"5513 Hz goes to 11 kHz", 5513, 1, 16, 551, 11025, false},
        {"24-bit at 22 kHz becomes 16-bit", 22050, 2, 24, 500, 22050, true},
        {"8-bit at 11 kHz becomes 16-bit", 11025, 1, 8, 500, 11025, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps the count of sounds at one and the item at index 0.
        ImportDocument document;
        const CString path =
            importtest::WriteScratchFile("kind.wav", WavBytes(c.rate, c.channels, c.bits, c.frames, Ramp));
        AlertLog alerts;
        ASSERT_TRUE(UImportFile::Import_libsndfile(path, document.scene, nullptr));
        EXPECT_TRUE(alerts.alerts.empty());
        const auto sounds = document.Sounds();
        ASSERT_EQ(1u, sounds.size());
        const CMediaSound* item = sounds[0];
        EXPECT_EQ(CString("kind.wav"), item->GetLabel());
        EXPECT_EQ(c.storedRate, item->sound.Rate());
        EXPECT_EQ(c.stereo, item->sound.Stereo());
        EXPECT_TRUE(item->sound.Is16Bit());
        EXPECT_FALSE(item->sound.Compressed());
        EXPECT_EQ(item->sound.SizeBytes(), item->sound.dataLen);
        ASSERT_NE(nullptr, Samples(item));
        const int kept = c.stereo ? 2 : 1;
        if (c.storedRate == c.rate) {
            ASSERT_EQ(static_cast<uint32_t>(c.frames), item->sound.nSamples);
            const int16_t* samples = Samples(item);
            // An 8-bit file has lost the low byte of each sample, an error of up to 255. 16-bit
            // samples come back exactly, and so do 24-bit ones, whose extra low byte is zero.
            const int tolerance = c.bits == 8 ? 256 : 0;
            for (int i = 0; i < c.frames; i += 37)
                for (int ch = 0; ch < kept; ++ch)
                    EXPECT_NEAR(Ramp(i, ch), samples[i * kept + ch], tolerance) << "frame " << i;
        } else {
            // For 4800 frames at 48000 this is 4800 * 44100 / 48000 = 4410. The leeway of one
            // frame covers rounding where the division leaves a rest, as with 800 * 11025 / 8000 =
            // 1102.5.
            const int64_t expected = static_cast<int64_t>(c.frames) * c.storedRate / c.rate;
            EXPECT_NEAR(static_cast<double>(expected), item->sound.nSamples, 1.0);
            // The converted sound keeps the level of the file: frame i stands
            // within one input frame (7 here) of where the file was at
            // i * rate / stored rate.
            const int16_t* samples = Samples(item);
            // Frame 100 lies well before the ramp wraps, so the expected level is a straight line.
            // From 48 kHz, at is 100 * 48000 / 44100 - 1 = 107.84, and want is -10000 + 107.84 *
            // 7, about -9245.
            const int i = 100;
            const double at = static_cast<double>(i) * c.rate / c.storedRate - 1;
            const double want = Ramp(0, 0) + at * 7;
            EXPECT_NEAR(want, samples[i * kept], 7.0 * 1.5);
        }
    }
}

TEST(SoundImport, SixChannelsWarnAndKeepTheFirstTwo)
{
    ImportDocument document;
    // Each sample names its place: frame 199 holds 199 in channel 0 and 1199 in channel 1, which
    // are samples 398 and 399 once two channels are kept.
    const CString path = importtest::WriteScratchFile("six.wav", WavBytes(44100, 6, 16, 200, [](int i, int c) {
        return c * 1000 + i;
    }));
    AlertLog alerts;
    // With neither a scene nor an item the call only probes the file, so even a file that would
    // draw the warning must pass silently.
    EXPECT_TRUE(UImportFile::Import_libsndfile(path, nullptr, nullptr));
    EXPECT_TRUE(alerts.alerts.empty()) << "the probe shows nothing";
    ASSERT_TRUE(UImportFile::Import_libsndfile(path, document.scene, nullptr));
    ASSERT_EQ(1u, alerts.alerts.size());
    EXPECT_EQ("Warning: Sound file six.wav will be imported with some issues. The file has 6 channels and only the "
              "first 2 will be imported. ",
              alerts.alerts[0].text);
    EXPECT_EQ(48u, alerts.alerts[0].flags);
    const auto sounds = document.Sounds();
    ASSERT_EQ(1u, sounds.size());
    EXPECT_TRUE(sounds[0]->sound.Stereo());
    ASSERT_EQ(200u, sounds[0]->sound.nSamples);
    EXPECT_EQ(0, Samples(sounds[0])[0]);
    EXPECT_EQ(1000, Samples(sounds[0])[1]);
    EXPECT_EQ(199, Samples(sounds[0])[398]);
    EXPECT_EQ(1199, Samples(sounds[0])[399]);

    ImportDocument other;
    // Each channel holds one constant level, so rate conversion cannot move it and a wrong value
    // means a wrong channel. Sample 201 is frame 100 of channel 1, hence 1000.
    const CString converted = importtest::WriteScratchFile("six48.wav", WavBytes(48000, 6, 16, 480, [](int i, int c) {
        return c * 1000;
    }));
    ASSERT_TRUE(UImportFile::Import_libsndfile(converted, other.scene, nullptr));
    const auto otherSounds = other.Sounds();
    ASSERT_EQ(1u, otherSounds.size());
    EXPECT_EQ(44100, otherSounds[0]->sound.Rate());
    EXPECT_TRUE(otherSounds[0]->sound.Stereo());
    EXPECT_NEAR(1000, Samples(otherSounds[0])[201], 1);
}

TEST(SoundImport, EmptyAndDamagedFilesImportInNoMode)
{
    ImportDocument document;
    const CString empty = importtest::WriteScratchFile("empty.wav", WavBytes(44100, 2, 16, 0, Ramp));
    std::vector<uint8_t> cut = WavBytes(44100, 2, 16, 100, Ramp);
    // 30 bytes end inside the format chunk, which runs to byte 36, so the file has a RIFF start
    // but no complete description and no data.
    cut.resize(30);
    const CString damaged = importtest::WriteScratchFile("damaged.wav", cut);
    const CString noise = importtest::WriteScratchFile("noise.wav", std::vector<uint8_t>(500, 0x37));
    const CString kept = importtest::WriteScratchFile("kept.wav", WavBytes(22050, 1, 16, 50, Ramp));
    ASSERT_TRUE(UImportFile::Import_libsndfile(kept, document.scene, nullptr));
    CMediaSound* item = document.Sounds()[0];
    // Holding on to the buffer lets the loop check that a failed update leaves the very same one
    // in the item, besides the same frame count.
    const auto before = item->sound.samples;
    for (const CString& path : {empty, damaged, noise, CString::FromUtf8(importtest::ScratchPath("none.wav"))}) {
        SCOPED_TRACE(path.ToUtf8());
        // The three calls are the three modes: a probe with neither target, an import into the
        // scene, and an update of an existing item.
        EXPECT_FALSE(UImportFile::Import_libsndfile(path, nullptr, nullptr));
        EXPECT_FALSE(UImportFile::Import_libsndfile(path, document.scene, nullptr));
        EXPECT_FALSE(UImportFile::Import_libsndfile(path, nullptr, item));
        EXPECT_EQ(1u, document.Sounds().size());
        EXPECT_EQ(before, item->sound.samples) << "the item is untouched";
        EXPECT_EQ(50u, item->sound.nSamples);
    }
}

TEST(SoundImport, AProbeMakesNothing)
{
    ImportDocument document;
    const CString path = importtest::WriteScratchFile("probe.wav", WavBytes(44100, 1, 16, 100, Ramp));
    EXPECT_TRUE(UImportFile::Import_libsndfile(path, nullptr, nullptr));
    EXPECT_TRUE(document.Sounds().empty());
}

TEST(SoundImport, AnUpdateKeepsTheNameAndTakesPathAndTime)
{
    ImportDocument document;
    const CString first = importtest::WriteScratchFile("first.wav", WavBytes(44100, 2, 16, 300, Ramp));
    ASSERT_TRUE(UImportFile::Import_libsndfile(first, document.scene, nullptr));
    CMediaSound* item = document.Sounds()[0];
    // The label is changed from the file's name so that an update which renamed the item would be
    // noticed.
    item->SetLabel(CString("Theme"));

    const CString second = importtest::WriteScratchFile("second.wav", WavBytes(8000, 1, 16, 80, Ramp));
    // A fixed time long past sets the file's time apart from the current one, so the check below
    // shows that the item took it from the file.
    struct utimbuf times{1'000'000'000, 1'000'000'000};
    ASSERT_EQ(0, utime(second.ToUtf8().c_str(), &times));
    ASSERT_TRUE(UImportFile::Import_libsndfile(second, nullptr, item));
    EXPECT_EQ(1u, document.Sounds().size());
    EXPECT_EQ(CString("Theme"), item->GetLabel());
    EXPECT_EQ(second, item->GetSourcePath());
    EXPECT_EQ(1'000'000'000, item->GetModTime().GetTime());
    // The first file was 44.1 kHz stereo; the update must replace rate and channels along with the
    // samples. 80 frames at 8000 give 80 * 11025 / 8000 = 110.25 frames.
    EXPECT_EQ(11025, item->sound.Rate());
    EXPECT_FALSE(item->sound.Stereo());
    EXPECT_NEAR(110, item->sound.nSamples, 1);
}

TEST(SoundImport, AudioDocumentsGiveTheirMixdownAndLeaveNoTemporary)
{
    kestotest::PrivateTemporaryFolder temporary;
    ImportDocument document;
    // Taken before either import, so the one set serves to check both the failed and the
    // successful one.
    const std::set<std::string> before = CsndTemporaries();
    const CString mixdown = importtest::WriteScratchFile("mix.wav", WavBytes(22050, 2, 16, 120, Ramp));
    const CString other = importtest::WriteScratchFile("notes.txt", {'h', 'i'});
    const CString good = CString::FromUtf8(importtest::ScratchPath("song.csnd"));
    const CString lacking = CString::FromUtf8(importtest::ScratchPath("empty.csnd"));
    // The second list gives the names inside the package. The good one holds Mixdown.wav, while
    // the other holds just a text file and so has no sound to offer.
    ASSERT_TRUE(UCFPackagingUtils::createUCFPackage(good, {mixdown}, {CString("Mixdown.wav")}));
    ASSERT_TRUE(UCFPackagingUtils::createUCFPackage(lacking, {other}, {CString("notes.txt")}));

    EXPECT_FALSE(UImportFile::Import_libsndfile(lacking, document.scene, nullptr));
    EXPECT_TRUE(document.Sounds().empty());
    EXPECT_EQ(before, CsndTemporaries());

    ASSERT_TRUE(UImportFile::Import_libsndfile(good, document.scene, nullptr));
    const auto sounds = document.Sounds();
    ASSERT_EQ(1u, sounds.size());
    // The item is named after the audio document and points to it, not to the mixdown inside or
    // its temporary copy.
    EXPECT_EQ(CString("song.csnd"), sounds[0]->GetLabel());
    EXPECT_EQ(good, sounds[0]->GetSourcePath());
    EXPECT_EQ(120u, sounds[0]->sound.nSamples);
    EXPECT_EQ(before, CsndTemporaries());
}

TEST(SoundImport, TheTemporaryFolderIsTheUsersOwn)
{
    // Declared outside the block so that the path outlives the helper, whose destruction the last
    // check depends on.
    std::string folder;
    {
        CsndHelper helper;
        const CString path = helper.MakeTemporaryPath();
        ASSERT_FALSE(path.IsEmpty());
        folder = std::filesystem::path(path.ToUtf8()).parent_path().string();
        struct stat info{};
        ASSERT_EQ(0, stat(folder.c_str(), &info));
        // Only the nine permission bits are compared: full access for the owner, none for group or
        // others.
        EXPECT_EQ(0700u, info.st_mode & 0777u);
        // Leaving a file in the folder makes the helper clean up a folder that is not empty.
        FILE* file = std::fopen(path.ToUtf8().c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fclose(file);
        CsndHelper another;
        EXPECT_NE(path, another.MakeTemporaryPath()) << "each import has a folder of its own";
    }
    // Both helpers are gone at the end of the block, and the first one's folder must have gone
    // with it, file included.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
