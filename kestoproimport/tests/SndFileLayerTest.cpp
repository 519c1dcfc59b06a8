// The run-time loaded sound-file library: loading and its failures, sources
// over files and memory with their reads, the virtual file's bounds and the
// linear resampler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kestoproimport/src/LinearResample.h"
#include "kestoproimport/src/SndFileLibrary.h"
#include "kestoproimport/src/SndFileSource.h"

namespace {

using tuvo::lsf::Source;

// A 16-bit PCM WAV file; sample c of frame i is i * 10 + c.
std::filesystem::path WriteWav(const char* name, int rate, int channels, int frames)
{
    // Appends the low bytes of v, lowest first, as WAV wants them: 1236 in 4 bytes becomes D4 04
    // 00 00.
    auto le = [](std::vector<uint8_t>& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes, so the 44-byte header counts as 36. For
    // 300 stereo frames the data is 1200 bytes and this field holds 1236.
    le(bytes, 36 + data, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk: its length of 16 bytes, then format 1 for plain PCM, the channels, the
    // rate, the bytes per second (22050 * 2 * 2 = 88200 in stereo), the bytes per frame and the
    // bits per sample.
    le(bytes, 16, 4);
    le(bytes, 1, 2);
    le(bytes, static_cast<uint32_t>(channels), 2);
    le(bytes, static_cast<uint32_t>(rate), 4);
    le(bytes, static_cast<uint32_t>(rate * channels * 2), 4);
    le(bytes, static_cast<uint32_t>(channels * 2), 2);
    le(bytes, 16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    le(bytes, data, 4);
    // Up to ten channels keep the values distinct, and they fit a signed 16-bit sample through
    // frame 3276; beyond that they would wrap and no longer match the formula.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            le(bytes, static_cast<uint16_t>(i * 10 + c), 2);
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const std::filesystem::path path =
        std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(SndFileLibrary, MissingLibraryIsUnavailableAndIsTriedAgainLater)
{
    tuvo::lsf::SetLibraryCandidatesForTesting({"/nonexistent/libsndfile/libsndfile.so.1", "libkesto-no-such.so.1"});
    EXPECT_FALSE(tuvo::lsf::Initialize());
    EXPECT_FALSE(tuvo::lsf::IsAvailable());

    Source unopened;
    short shorts[4] = {};
    float left[2] = {};
    float* channels[] = {left};
    // The library is asked about before the handle, hence -1; with the library loaded, the same
    // unopened source would answer 0.
    EXPECT_EQ(-1, unopened.GetShortAudioInterleaved(0, 2, shorts));
    EXPECT_EQ(-1, unopened.GetFloatAudio(0, 2, channels));
    EXPECT_FALSE(unopened.SetNormFloat(false));
    EXPECT_FALSE(unopened.SetScaleFloatIntRead(true));
    Source::ExtendedErrorInfo error;
    // With all parameters zero the format check is skipped and the open itself fails, giving null.
    // A nonzero parameter would give an unopened source with kBadParameters instead.
    EXPECT_EQ(nullptr, Source::OpenForRead(CString("/nonexistent.wav"), 0, 0, 0, 0, 0, 0, error));

    // The failed attempt left no module behind, so the next Initialize walks the list again, now
    // the default one. From here on the test needs a real libsndfile on the machine.
    tuvo::lsf::SetLibraryCandidatesForTesting({});
    EXPECT_TRUE(tuvo::lsf::Initialize());
    EXPECT_TRUE(tuvo::lsf::IsAvailable());
    tuvo::lsf::Terminate();
    EXPECT_FALSE(tuvo::lsf::IsAvailable());
}

TEST(SndFileLibrary, ACopyLackingAFunctionLoadsButStaysUnavailable)
{
    // The stub answers a version text, so the one missing function alone is what keeps the library
    // unavailable.
    tuvo::lsf::SetLibraryCandidatesForTesting({KESTO_PARTIAL_SNDFILE_STUB});
    EXPECT_FALSE(tuvo::lsf::Initialize());
    EXPECT_FALSE(tuvo::lsf::IsAvailable());
    // The functions that were found stay in the table although Initialize answered false, which
    // shows that the file was loaded and searched.
    EXPECT_NE(nullptr, tuvo::lsf::Library().command);
    EXPECT_EQ(nullptr, tuvo::lsf::Library().setString);
    // The stub is still loaded, so this call repeats the lookup on it and fails the same way.
    EXPECT_FALSE(tuvo::lsf::Initialize());
    // Restoring the candidates would not be enough: a loaded module is kept, and later tests would
    // go on with the stub.
    tuvo::lsf::Terminate();
    tuvo::lsf::SetLibraryCandidatesForTesting({});
}

TEST(SndFileLibrary, DefaultsAreTheApplicationsCopyThenTheSystemSoname)
{
    const std::vector<std::string> candidates = tuvo::lsf::DefaultLibraryCandidates();
    ASSERT_EQ(2u, candidates.size());
    EXPECT_TRUE(candidates[0].ends_with("/libsndfile/libsndfile.so.1")) << candidates[0];
    EXPECT_EQ("libsndfile.so.1", candidates[1]);
}

// Loads the real library for each test and unloads it afterwards. A failed ASSERT in SetUp keeps
// the test body from running. Sources are locals of the body, so they are destroyed, and closed
// through the library, before TearDown unloads it.
class SndFileSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tuvo::lsf::SetLibraryCandidatesForTesting({});
        ASSERT_TRUE(tuvo::lsf::Initialize());
    }
    void TearDown() override { tuvo::lsf::Terminate(); }
};

TEST_F(SndFileSourceTest, StereoWavByPathReadsAsItsHeaderSays)
{
    const auto path = WriteWav("stereo.wav", 22050, 2, 300);
    Source::ExtendedErrorInfo error;
    auto source = Source::OpenForRead(CString::FromUtf8(path.string()), 0, 0, 0, 0, 0, 0, error);
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(Source::ExtendedErrorInfo::kNone, error.kind);
    EXPECT_TRUE(source->IsOpen());
    EXPECT_EQ(22050, source->GetSampleRate());
    EXPECT_EQ(2, source->GetNumChannels());
    EXPECT_EQ(300, source->GetSampleCount());
    EXPECT_TRUE(source->IsSeekable());

    std::vector<short> interleaved(20);
    EXPECT_EQ(10, source->GetShortAudioInterleaved(100, 10, interleaved.data()));
    // Frame 100 starts with 100 * 10 = 1000 on the left and 1001 on the right; element 18 is the
    // left sample of the tenth frame read, 109 * 10 = 1090.
    EXPECT_EQ(1000, interleaved[0]);
    EXPECT_EQ(1001, interleaved[1]);
    EXPECT_EQ(1090, interleaved[18]);

    std::vector<short> left(5), right(5);
    short* channels[] = {left.data(), right.data()};
    // Only frames 295 to 299 exist, so the last right sample is 299 * 10 + 1 = 2991. The buffers
    // hold just these five frames, so this also relies on nothing being written beyond the count
    // answered.
    EXPECT_EQ(5, source->GetShortAudio(295, 10, channels)) << "a read past the end comes up short";
    EXPECT_EQ(2950, left[0]);
    EXPECT_EQ(2991, right[4]);

    std::vector<float> fl(3), fr(3);
    float* floats[] = {fl.data(), fr.data()};
    // The answer is the former setting, which is on by default. Without this call the floats below
    // would be divided down to the range -1..1.
    EXPECT_TRUE(source->SetNormFloat(false)) << "normalised before";
    EXPECT_EQ(3, source->GetFloatAudio(1, 3, floats));
    // Frame 1 gives 1 * 10 = 10 on the left, and frame 3 gives 3 * 10 + 1 = 31 on the right.
    EXPECT_FLOAT_EQ(10.0f, fl[0]);
    EXPECT_FLOAT_EQ(31.0f, fr[2]);

    EXPECT_TRUE(source->Close());
    EXPECT_FALSE(source->IsOpen());
    // A closed source reports one channel, not zero, the same as one that was never opened.
    EXPECT_EQ(1, source->GetNumChannels());
    EXPECT_EQ(0, source->GetSampleCount());
}

TEST_F(SndFileSourceTest, RawFloatStereoFromMemoryScalesShortReads)
{
    // The source reads from this block without copying it, so the vector is declared first and
    // outlives the source.
    std::vector<float> samples;
    for (int i = 0; i < 64; ++i) {
        samples.push_back(static_cast<float>(i * 100));
        samples.push_back(static_cast<float>(-i * 100));
    }
    Source::ExtendedErrorInfo error;
    auto source = Source::OpenForRead(samples.data(), static_cast<long long>(samples.size() * sizeof(float)), 44100,
                                      2, SF_FORMAT_RAW, SF_FORMAT_FLOAT, SF_ENDIAN_LITTLE, 0, error);
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(Source::ExtendedErrorInfo::kNone, error.kind);
    // A stereo float frame takes 8 bytes: 128 samples make 512 bytes and so 64 frames.
    EXPECT_EQ(static_cast<long long>(samples.size() * sizeof(float) / 8), source->GetSampleCount());
    EXPECT_EQ(44100, source->GetSampleRate());
    EXPECT_EQ(2, source->GetNumChannels());
    // The library answers the setting it had.
    EXPECT_FALSE(source->SetScaleFloatIntRead(true));
    std::vector<short> out(128);
    EXPECT_EQ(64, source->GetShortAudioInterleaved(0, 64, out.data()));
    // The loudest sample of the data reaches the top of the 16-bit range;
    // the others keep their proportion to it.
    EXPECT_EQ(0, out[0]);
    // The peak is frame 63 with 6300, scaled to about 32767. Element 20 is the left sample of
    // frame 10, so 1000 becomes 32767 * 10 / 63, about 5201; the tolerance of 1 leaves room for
    // rounding.
    EXPECT_NEAR(32767, out[126], 1);
    EXPECT_NEAR(-32767, out[127], 1);
    EXPECT_NEAR(32767.0 * 10 / 63, out[20], 1);
}

TEST_F(SndFileSourceTest, OpenFailuresComeBackAsKinds)
{
    Source::ExtendedErrorInfo error;
    // One byte repeated 400 times carries no header the library knows, and without parameters it
    // has nothing else to go by.
    std::vector<uint8_t> noise(400, 0x5A);
    EXPECT_EQ(nullptr, Source::OpenForRead(noise.data(), static_cast<long long>(noise.size()), 0, 0, 0, 0, 0, 0, error));
    EXPECT_EQ(Source::ExtendedErrorInfo::kUnsupported, error.kind);
    EXPECT_NE(0, error.libraryError);

    // The same error object is used again: each open first sets the kind back to kNone, so the
    // earlier result does not show through.
    EXPECT_EQ(nullptr, Source::OpenForRead(CString("/nonexistent/none.wav"), 0, 0, 0, 0, 0, 0, error));
    EXPECT_EQ(Source::ExtendedErrorInfo::kOpenFailed, error.kind);

    // Parameters the library's check rejects: an unopened source.
    auto rejected = Source::OpenForRead(noise.data(), static_cast<long long>(noise.size()), 44100, 2, SF_FORMAT_WAV,
                                        SF_FORMAT_VORBIS, 0, 0, error);
    // The check fails before the data is looked at, so the noise plays no part in this result.
    ASSERT_NE(nullptr, rejected);
    EXPECT_EQ(Source::ExtendedErrorInfo::kBadParameters, error.kind);
    EXPECT_FALSE(rejected->IsOpen());
}

TEST(SndFileSource, ClosingAnUnopenedSourceSucceeds)
{
    // No library is loaded here; Close finds no handle and answers before it would need one.
    Source source;
    EXPECT_TRUE(source.Close());
}

TEST(SndFileSource, VirtualFileStaysInsideItsBlock)
{
    std::vector<uint8_t> block(64);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i);
    Source::VIOHandler file(block.data(), static_cast<int64_t>(block.size()));
    // The callbacks are called as the library would call them, with the handler itself as the user
    // data; no library has to be loaded.
    SF_VIRTUAL_IO* io = file.Table();
    EXPECT_EQ(64, io->get_filelen(&file));
    EXPECT_EQ(60, io->seek(-4, SEEK_END, &file));
    uint8_t out[100] = {};
    EXPECT_EQ(4, io->read(out, 100, &file));
    EXPECT_EQ(60, out[0]);
    EXPECT_EQ(64, io->tell(&file));
    EXPECT_EQ(0, io->read(out, 100, &file)) << "at the end";

    // The read before ended at 64, and 64 - 74 = -10.
    EXPECT_EQ(-10, io->seek(-74, SEEK_CUR, &file)) << "the position is not clamped";
    EXPECT_EQ(0, io->read(out, 1, &file)) << "before the start";
    EXPECT_EQ(0, io->write(out, 1, &file));
    EXPECT_EQ(-10, io->seek(5, 7, &file)) << "an unknown whence changes nothing";
    EXPECT_EQ(1000, io->seek(1000, SEEK_SET, &file));
    EXPECT_EQ(0, io->read(out, 1, &file)) << "past the end";
    EXPECT_EQ(0, io->write(out, 1, &file));

    // Two bytes are left from position 62, so only bytes 62 and 63 of the eight are stored.
    EXPECT_EQ(62, io->seek(62, SEEK_SET, &file));
    const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(2, io->write(ones, 8, &file)) << "the block never grows";
    EXPECT_EQ(1, block[63]);
    EXPECT_EQ(0, io->read(out, -1, &file));
}

TEST(LinearResample, OutputCountsAndValues)
{
    std::vector<float> in(10);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i * 2 + 1);
    std::vector<float> out(64, -1.0f);

    // The step is 22050 / 44100 = 0.5 input frames. Position 0 is skipped, so the outputs lie at
    // 0.5, 1, 1.5 and so on up to 9.5, which makes 19. At 1.5 the value is halfway between the
    // inputs 1 and 3, hence 2.
    dsp::LinearResample up(22050, 44100);
    EXPECT_EQ(19, up.Process(in.data(), out.data(), 10, 64));
    EXPECT_FLOAT_EQ(0.5f, out[0]) << "halfway from the stored 0 to the first input";
    EXPECT_FLOAT_EQ(1.0f, out[1]);
    EXPECT_FLOAT_EQ(2.0f, out[2]);

    dsp::LinearResample same(44100, 44100);
    std::fill(out.begin(), out.end(), -1.0f);
    // With a step of 1 the outputs lie at positions 1 to 9 and equal the first nine inputs; the
    // tenth is not reached, so out[9] keeps its fill value.
    EXPECT_EQ(9, same.Process(in.data(), out.data(), 10, 64));
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(in[static_cast<size_t>(i)], out[static_cast<size_t>(i)]) << i;
    EXPECT_FLOAT_EQ(-1.0f, out[9]);

    dsp::LinearResample down(44100, 11025);
    // Only positions 4 and 8 lie within the ten inputs.
    EXPECT_EQ(2, down.Process(in.data(), out.data(), 10, 64)) << "a step of 4 jumps over inputs";

    dsp::LinearResample none(22050, 44100);
    EXPECT_EQ(0, none.Process(in.data(), out.data(), 0, 64));
}

TEST(LinearResample, NeverWritesPastItsOutput)
{
    std::vector<float> in(100, 1.0f);
    // Two elements more than the capacity passed below: the inputs are all 1, so a write beyond
    // the tenth output would replace a 0.
    std::vector<float> out(12, 0.0f);
    dsp::LinearResample up(8000, 44100);
    EXPECT_EQ(10, up.Process(in.data(), out.data(), 100, 10));
    EXPECT_FLOAT_EQ(0.0f, out[10]);
    EXPECT_FLOAT_EQ(0.0f, out[11]);
    // 100 * 44100 / 8000 is 551.25, so a bound under 551 would be too small for a caller sizing
    // its buffer by it.
    EXPECT_GE(dsp::LinearResample::MaxOutput(8000, 44100, 100), 551);
}

} // namespace
