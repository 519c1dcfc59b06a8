// Sound items written as WAVE and MP3 files: the WAVE description of each
// kind of PCM sound (checked by Python's wave module where it runs), MP3
// data written unchanged, PCM samples encoded to one channel, and failures
// that write nothing.
#include "ImportExport/SoundExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ImportExport/MP3Import.h"
#include "ImportExport/tests/ImportTestSupport.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicObj.h"
#include "playerengine/AuthorSound.h"

namespace {

using importtest::ImportDocument;

// A sound item of PCM samples; sample i is `i * 37` (wrapped to the depth).
CMediaSound* PcmSound(CSketchDoc* doc, int rate, bool stereo, bool sixteen, int frames)
{
    auto* item = new CMediaSound;
    item->CreateSound(doc, nullptr);
    // The format word packs the depth and channel flags in its low bits and the rate index from
    // bit 2 up; the shift binds tighter than the ors, so only the index moves.
    item->sound.format = static_cast<uint16_t>((sixteen ? soundformat::k16Bit : 0) |
                                               (stereo ? soundformat::kStereo : 0) |
                                               soundformat::IndexOfRate(rate) << 2);
    item->sound.nSamples = static_cast<uint32_t>(frames);
    // AllocateBuffer takes no size, so the format and frame count have to be in the item before
    // this call, and Data() is fetched only after it.
    EXPECT_TRUE(item->AllocateBuffer());
    uint8_t* bytes = item->sound.Data();
    const size_t count = static_cast<size_t>(frames) * (stereo ? 2 : 1);
    for (size_t i = 0; i < count; ++i) {
        // The cast wraps the ramp: in 8 bits sample 7 is 259 - 256 = 3, and in 16 bits sample 886
        // is 32782 - 65536 = -32754.
        if (sixteen)
            reinterpret_cast<int16_t*>(bytes)[i] = static_cast<int16_t>(i * 37);
        else
            bytes[i] = static_cast<uint8_t>(i * 37);
    }
    return item;
}

// Runs one exporter through the library path: Setup with the target path, then the options, then
// the export. The object made from the item belongs to this function and is freed once the export
// has returned.
template <class Exporter>
bool Export(CMediaSound* item, const std::string& path)
{
    Exporter exporter;
    exporter.Setup(CString::FromUtf8(path), nullptr, false);
    exporter.SetOptionsFromFile(CString(), 0, 0);
    std::unique_ptr<CPicObj> object(item->MakePicObj());
    return exporter.ExportFromLibrary(object.get());
}

// Builds an unsigned number from little-endian bytes, so 44 AC gives 0xAC44 = 44100. The caller
// must keep `at + bytes` within the vector; the WAVE test does so by asserting 44 bytes first.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

// Python's reading of a WAVE file: "channels width rate frames", or empty
// when Python does not run here.
std::string PythonWave(const std::string& path)
{
    const std::string out = path + ".txt";
    const std::string command = "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); print(w.getnchannels(), "
                                "w.getsampwidth(), w.getframerate(), w.getnframes())\" '" +
                                path + "' > '" + out + "' 2>/dev/null";
    // Any nonzero exit status gives the empty string, and the caller then skips the comparison, so
    // the test does not need Python to be installed.
    if (std::system(command.c_str()) != 0)
        return {};
    const std::vector<uint8_t> text = importtest::ReadFile(out);
    return std::string(text.begin(), text.end());
}

TEST(SoundExport, WaveFilesDescribeEachKindOfSound)
{
    // The block alignment is channels times bytes per sample, and the byte rate is that times the
    // rate: 16-bit stereo at 44100 gives 2 * 2 = 4 and 4 * 44100 = 176400. The expected Python
    // text ends in the newline that print adds.
    struct Case {
        const char* name;
        int rate;
        bool stereo, sixteen;
        uint32_t blockAlign, byteRate;
        const char* python;
    } cases[] = {
        {"mono 16-bit 22 kHz", 22050, false, true, 2, 44100, "1 2 22050 101\n"},
        {"stereo 8-bit 11 kHz", 11025, true, false, 2, 22050, "2 1 11025 101\n"},
        {"stereo 16-bit 44 kHz", 44100, true, true, 4, 176400, "2 2 44100 101\n"},
        {"mono 8-bit 5.5 kHz, an odd data length", 5512, false, false, 1, 5512, "1 1 5512 101\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDocument document;
        CMediaSound* item = PcmSound(document.doc, c.rate, c.stereo, c.sixteen, 101);
        const std::string path = importtest::ScratchPath("out.wav");
        ASSERT_TRUE(Export<WAVExport>(item, path));
        const std::vector<uint8_t> file = importtest::ReadFile(path);
        // The offsets below rely on the plain 44-byte layout: 12 bytes of RIFF header, 24 of
        // format chunk and 8 of data chunk header, with the samples right after.
        ASSERT_GE(file.size(), 44u);
        EXPECT_EQ(1u, Le(file, 20, 2)) << "PCM";
        EXPECT_EQ(c.stereo ? 2u : 1u, Le(file, 22, 2));
        EXPECT_EQ(static_cast<uint32_t>(c.rate), Le(file, 24, 4));
        EXPECT_EQ(c.byteRate, Le(file, 28, 4));
        EXPECT_EQ(c.blockAlign, Le(file, 32, 2));
        EXPECT_EQ(c.sixteen ? 16u : 8u, Le(file, 34, 2));
        const uint32_t data = Le(file, 40, 4);
        EXPECT_EQ(item->sound.SizeBytes(), data);
        // The RIFF size leaves out its own tag and size field, the first 8 bytes of the file.
        EXPECT_EQ(file.size() - 8, Le(file, 4, 4));
        EXPECT_TRUE(std::equal(item->sound.Data(), item->sound.Data() + data, file.begin() + 44))
            << "the samples unchanged";
        const std::string python = PythonWave(path);
        if (!python.empty()) {
            EXPECT_EQ(c.python, python);
        }
    }
}

// 44.1 kHz stereo Layer III frames of silence.
std::vector<uint8_t> Mp3Frames(int frames)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        // An unpadded frame of 128 kbit/s at 44.1 kHz takes 144 * 128000 / 44100 = 417 whole
        // bytes, so the next header starts exactly where this frame ends. Everything past the
        // three bytes set below stays zero, the fourth header byte included.
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

TEST(SoundExport, AnImportedMP3IsWrittenUnchangedAndNeverAsWave)
{
    ImportDocument document;
    const std::vector<uint8_t> frames = Mp3Frames(6);
    ASSERT_TRUE(UImportFile::Import_MP3(importtest::WriteScratchFile("in.mp3", frames), document.scene, nullptr));
    CMediaSound* item = document.Sounds()[0];
    const std::string mp3 = importtest::ScratchPath("out.mp3");
    ASSERT_TRUE(Export<MP3Export>(item, mp3));
    EXPECT_EQ(frames, importtest::ReadFile(mp3));
    const std::string wav = importtest::ScratchPath("out.wav");
    EXPECT_FALSE(Export<WAVExport>(item, wav));
    EXPECT_FALSE(std::filesystem::exists(wav));
}

TEST(SoundExport, PcmSoundsEncodeToOneChannel)
{
    ImportDocument document;
    // The source is stereo, so the single channel found below is the exporter's doing and not the
    // input's.
    CMediaSound* item = PcmSound(document.doc, 44100, true, true, 44100);
    const std::string path = importtest::ScratchPath("tone.mp3");
    ASSERT_TRUE(Export<MP3Export>(item, path));
    const std::vector<uint8_t> file = importtest::ReadFile(path);
    ASSERT_GE(file.size(), 4u);
    CMpegHeader header;
    ASSERT_TRUE(header.Parse(file.data(), 4));
    EXPECT_EQ(1, header.channels);
    CAuthorSound parsed;
    unsigned offset = 0;
    ASSERT_TRUE(SetSoundInfo(file.data(), static_cast<int>(file.size()), &parsed, true, &offset));
    EXPECT_EQ(0u, offset) << "bare frames, no tag";
}

TEST(SoundExport, StreamCodesGiveBitRateIndexes)
{
    // These three results fit code minus 6; the codes in the loop lie outside 6 to 17 and get
    // index 1, the same as code 7.
    EXPECT_EQ(0, MP3Export::BitRateIndexForCode(6));
    EXPECT_EQ(1, MP3Export::BitRateIndexForCode(7));
    EXPECT_EQ(11, MP3Export::BitRateIndexForCode(17));
    for (int other : {-1, 0, 2, 5, 18, 19})
        EXPECT_EQ(1, MP3Export::BitRateIndexForCode(other)) << other;
}

TEST(SoundExport, FailuresWriteNothingAndKeepTheOldFile)
{
    ImportDocument document;
    CMediaSound* item = PcmSound(document.doc, 22050, false, true, 10);
    EXPECT_FALSE(Export<WAVExport>(item, importtest::ScratchPath("missing/folder/out.wav")));
    WAVExport exporter;
    exporter.Setup(CString::FromUtf8(importtest::ScratchPath("x.wav")), nullptr, false);
    // The exporter has been given a path here, so what it refuses is the null object.
    EXPECT_FALSE(exporter.ExportFromLibrary(nullptr));
    EXPECT_FALSE(exporter.ExportMovie(false, nullptr));
    EXPECT_FALSE(exporter.EditOptions());

    const CString old = importtest::WriteScratchFile("old.wav", {'o', 'l', 'd'});
    // The object is made while the item still has its samples; freeing them afterwards leaves an
    // object that exists but whose sound is empty.
    std::unique_ptr<CPicObj> object(item->MakePicObj());
    item->FreeContents();
    WAVExport again;
    again.Setup(old, nullptr, false);
    EXPECT_FALSE(again.ExportFromLibrary(object.get())) << "an item without samples";
    EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), importtest::ReadFile(old.ToUtf8()));
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(old.ToUtf8()).parent_path()))
        EXPECT_EQ(std::string::npos, entry.path().string().find(".kesto-")) << "no temporary left";
}

} // namespace
