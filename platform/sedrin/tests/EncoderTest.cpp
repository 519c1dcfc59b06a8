// Encodings: a short made-up video encoded by a preset reads back with the
// preset's frame size, frame rate and codec; a stopped or failed encoding
// leaves no file; the stand-alone encoder runs queued jobs on its thread,
// names its outputs without overwriting and stops a job on request.
#include "sedrin/Encoder.h"
#include "sedrin/StandAlone.h"
#include "sedrin/tests/SourceVideo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

namespace fs = std::filesystem;

// The folder every test here writes into. It lies under KESTO_TEST_ROOT when that variable is set,
// else under the system's temporary folder, and it is not emptied between tests, so a file one
// test writes is still there for the next.
fs::path Scratch()
{
    // getenv answers null for an unset variable, and a path cannot be built from null, so the
    // pointer is tested before it is used.
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / "sedrin";
    // Makes the missing parents too and accepts a folder that exists already. This overload throws
    // when the folder can't be made, which fails the calling test.
    fs::create_directories(folder);
    return folder;
}

// Builds a video preset. The name comes only from container and codec, so two presets that differ
// in size or rate share one name ("flv flv"), which the stand-alone test relies on. A container
// other than "flv" lands in the MP4 group, and the audio bit rate keeps the default of Preset.
sedrin::Preset MakePreset(const std::string& container, const std::string& codec, int width, int height, double rate)
{
    sedrin::Preset preset;
    preset.name = container + " " + codec;
    preset.uuid = "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61";
    preset.group = container == "flv" ? "FLV" : "MP4";
    preset.container = container;
    preset.codec = codec;
    preset.width = width;
    preset.height = height;
    preset.bitRateKbps = 300;
    preset.frameRate = rate;
    return preset;
}

// Two seconds at 25 frames per second, 176 by 144.
fs::path Source(const fs::path& folder)
{
    const fs::path path = folder / "source.mp4";
    // Written by the first test that asks and then reused, so tests must not change this file; the
    // one that adds a packet works on a copy. 50 frames at 25 per second make the two seconds that
    // the expected frame counts build on.
    if (!fs::exists(path)) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a path.
        EXPECT_TRUE(sedrintest::WriteSourceVideo(path.string(), 176, 144, 50, 25));
    }
    return path;
}

TEST(SedrinEncoder, AVideoEncodedByAPresetHasThePresetsSizeRateAndCodec)
{
    const fs::path folder = Scratch();
    const fs::path source = Source(folder);
    // What goes into one encoding and what must be read back from its file. The codec here is the
    // name the reader reports, which can differ from the preset's: the encoder "flv" writes the
    // codec "flv1".
    struct Case {
        sedrin::Preset preset;
        double rate;       // asked for instead of the preset's (0: the preset's)
        const char* container;
        const char* codec;
        int frames;        // two seconds at the rate
        int width, height; // the movie's size
    };
    // The frame counts are two seconds times the rate in force: 15 gives 30 and 30 gives 60. In
    // the third case the requested 10 replaces the preset's 15, so 20 frames are due. The long MP4
    // container text is FFmpeg's name for its whole QuickTime family reader.
    const Case cases[] = {
        {MakePreset("flv", "flv", 320, 240, 15), 0, "flv", "flv1", 30, 320, 240},
        // No size: the source's own, 176 by 144.
        {MakePreset("flv", "flv", 0, 0, 15), 0, "flv", "flv1", 30, 176, 144},
        {MakePreset("flv", "flv", 160, 120, 15), 10, "flv", "flv1", 20, 160, 120},
        {MakePreset("mp4", "mpeg4", 128, 96, 30), 0, "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", 60, 128, 96},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset.name + " " + std::to_string(c.rate));
        // The counter keeps the three FLV outputs apart: out1.flv, out2.flv, out3.flv, then
        // out4.mp4.
        const fs::path out = folder / ("out" + std::to_string(++n) + "." + c.preset.container);
        // Starts below the range, so a first report of 0 counts as rising. If the callback never
        // ran, the value would stay -1 and the check against 0.9 would fail.
        double last = -1;
        bool rising = true;
        const sedrin::EncodeOutcome outcome =
            sedrin::Encode({source.string(), out.string(), c.preset, c.rate}, [&](double done) {
                // Once a report goes backwards the flag stays false, whatever follows. Equal
                // values in a row are allowed.
                rising = rising && done >= last;
                last = done;
                // True lets the encoding go on; false would stop it as cancelled.
                return true;
            });
        ASSERT_EQ(outcome.error, sedrin::kEncodeOK) << outcome.message;
        EXPECT_TRUE(rising);
        EXPECT_GT(last, 0.9);
        const sedrintest::VideoFacts facts = sedrintest::ReadVideoFacts(out.string());
        ASSERT_TRUE(facts.read);
        EXPECT_EQ(facts.container, c.container);
        EXPECT_EQ(facts.codec, c.codec);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_NEAR(facts.frameRate, c.rate > 0 ? c.rate : c.preset.frameRate, 0.01);
        // One frame of slack, since the last moment of the source may or may not fill another
        // output frame. The next check but one... is exact.
        EXPECT_NEAR(facts.frames, c.frames, 1);
        EXPECT_EQ(outcome.framesWritten, facts.frames);
    }
}

TEST(SedrinEncoder, TheSourcesSoundIsResampledIntoTheContainersSound)
{
    const fs::path folder = Scratch();
    // Two seconds of a 440 Hz tone in stereo at 48 kHz with the video.
    const fs::path source = folder / "tone.mp4";
    // Written anew on each run, unlike the shared source, so the sound checked below is what the
    // writer makes now.
    fs::remove(source);
    ASSERT_TRUE(sedrintest::WriteSourceVideo(source.string(), 176, 144, 50, 25, sedrintest::Sound::kTone));
    // Proves the test's own input first: without an AAC stream in the source, the checks below
    // would say nothing about resampling.
    ASSERT_EQ(sedrintest::ReadVideoFacts(source.string()).audioCodec, "aac");
    // FLV takes MP3 at 44.1 kHz where this machine has the MP3 encoder
    // (else ADPCM); MP4 takes AAC at the source's rate.
    const bool mp3 = avcodec_find_encoder_by_name("libmp3lame") != nullptr;
    sedrin::Preset flv = MakePreset("flv", "flv", 160, 120, 15);
    flv.audioBitRateKbps = 64;
    // The encoder's name and the codec's name are kept apart because the outcome reports the first
    // and the written file the second: "libmp3lame" writes "mp3", while "aac" and "adpcm_swf" are
    // the same in both.
    struct Case {
        sedrin::Preset preset;
        const char* encoder;
        const char* codec;
        int sampleRate;
    };
    const Case cases[] = {
        {flv, mp3 ? "libmp3lame" : "adpcm_swf", mp3 ? "mp3" : "adpcm_swf", 44100},
        {MakePreset("mp4", "mpeg4", 128, 96, 30), "aac", "aac", 48000},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset.name);
        const fs::path out = folder / ("tone" + std::to_string(++n) + "." + c.preset.container);
        fs::remove(out);
        // The empty braces pass no progress callback, so nothing can stop this encoding and it
        // runs to its end.
        const sedrin::EncodeOutcome outcome = sedrin::Encode({source.string(), out.string(), c.preset, 0}, {});
        ASSERT_EQ(outcome.error, sedrin::kEncodeOK) << outcome.message;
        // An empty notice means that the sound went in without trouble; the damaged-sound test
        // below looks for the opposite.
        EXPECT_EQ(outcome.notice, "");
        EXPECT_EQ(outcome.audioCodec, c.encoder);
        EXPECT_NEAR(outcome.audioSeconds, 2.0, 0.1);
        const sedrintest::VideoFacts facts = sedrintest::ReadVideoFacts(out.string());
        ASSERT_TRUE(facts.read);
        EXPECT_NEAR(facts.frames, 2 * c.preset.frameRate, 1);
        EXPECT_EQ(facts.audioCodec, c.codec);
        EXPECT_EQ(facts.audioSampleRate, c.sampleRate);
        EXPECT_EQ(facts.audioChannels, 2);
        // A wider margin than for the outcome's own figure, as audio codecs write whole blocks: an
        // MP3 frame at 44.1 kHz holds 1152 samples, about 26 ms, so a file's length rarely comes
        // to exactly two seconds.
        EXPECT_NEAR(facts.audioSeconds, 2.0, 0.15);
    }

    // Sound that starts half a second after the picture keeps its place:
    // silence goes before it, and the file's sound still ends with the video.
    const fs::path late = folder / "late tone.mp4";
    fs::remove(late);
    ASSERT_TRUE(sedrintest::WriteSourceVideo(late.string(), 176, 144, 50, 25, sedrintest::Sound::kLateTone));
    EXPECT_NEAR(sedrintest::ReadVideoFacts(late.string()).audioSeconds, 2.0, 0.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset.name);
        const fs::path out = folder / ("late out." + c.preset.container);
        fs::remove(out);
        const sedrin::EncodeOutcome outcome = sedrin::Encode({late.string(), out.string(), c.preset, 0}, {});
        ASSERT_EQ(outcome.error, sedrin::kEncodeOK) << outcome.message;
        // Without the half second of silence in front, the sound would come to about 1.5 seconds
        // and fall outside this margin.
        EXPECT_NEAR(outcome.audioSeconds, 2.0, 0.1);
        EXPECT_NEAR(sedrintest::ReadVideoFacts(out.string()).audioSeconds, 2.0, 0.15);
    }
}

// Bad sound must not cost the user the video: the outcome stays kEncodeOK and the trouble is told
// in the notice, first straight from Encode and then through a StandAlone job.
TEST(SedrinEncoder, DamagedSoundIsLeftOutWithANoticeAndTheVideoStillEncodes)
{
    const fs::path folder = Scratch();
    const fs::path source = folder / "noise.mp4";
    fs::remove(source);
    ASSERT_TRUE(sedrintest::WriteSourceVideo(source.string(), 176, 144, 50, 25, sedrintest::Sound::kDamaged));
    for (const sedrin::Preset& preset : {MakePreset("flv", "flv", 160, 120, 15), MakePreset("mp4", "mpeg4", 128, 96, 30)}) {
        SCOPED_TRACE(preset.name);
        const fs::path out = folder / ("noise out." + preset.container);
        fs::remove(out);
        const sedrin::EncodeOutcome outcome = sedrin::Encode({source.string(), out.string(), preset, 0}, {});
        ASSERT_EQ(outcome.error, sedrin::kEncodeOK) << outcome.message;
        EXPECT_NE(outcome.notice.find("sound"), std::string::npos) << outcome.notice;
        const sedrintest::VideoFacts facts = sedrintest::ReadVideoFacts(out.string());
        ASSERT_TRUE(facts.read);
        // Sound that never decoded declares no sound stream either.
        if (outcome.audioCodec.empty()) {
            EXPECT_EQ(facts.audioCodec, "");
        }
        EXPECT_NEAR(facts.frames, 2 * preset.frameRate, 1);
        // Only an upper bound, because how much of the damaged sound decodes is left open: none, a
        // part or the full two seconds all pass.
        EXPECT_LE(outcome.audioSeconds, 2.1);
    }
    // The encoder's job tells the same when it is done.
    sedrin::StandAlone encoder({MakePreset("flv", "flv", 160, 120, 15)});
    // The thread must run before a job is queued, since Encode answers 0 otherwise.
    ASSERT_TRUE(encoder.Launch());
    // With no destination folder the output goes beside the source, as noise.flv. A file left
    // there by an earlier run would push the new one to a numbered name.
    fs::remove(folder / "noise.flv");
    const int job = encoder.Encode("FLV", "", source.string(), "", 0, {});
    ASSERT_GT(job, 0);
    sedrin::Job done;
    // Looks every 10 ms, up to 3000 times, so it waits for at least 30 seconds. A job still
    // unfinished then fails the kDone check below instead of hanging the test.
    for (int i = 0; i < 3000; ++i) {
        done = encoder.State(job);
        if (done.state != sedrin::Job::kQueued && done.state != sedrin::Job::kRunning)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(done.state, sedrin::Job::kDone) << done.message;
    // The job carries the outcome's notice in its message, so a message that isn't empty does not
    // mean that the job failed; the state tells that.
    EXPECT_NE(done.message.find("sound"), std::string::npos) << done.message;
}

// Damaged FLV sources: one whose second video frame is stamped hours after
// the first (the first frame is repeated for every output frame up to it),
// one with stamps before its start. The progress only ever hears a part
// from 0 to 1, and a stop asked for meanwhile ends the encoding there.
TEST(SedrinEncoder, DamagedTimeStampsKeepTheProgressInRangeAndAStopWorks)
{
    const fs::path folder = Scratch();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a frame stamped far ahead",
         {
             0x46, 0x4c, 0x56, 0x01, 0x05, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x1f,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x08, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x2e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
             0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x20, 0x09, 0xfe, 0xff, 0xff, 0xf5, 0x00, 0x00,
             0x0b, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x24, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
             0x01, 0x01, 0x00, 0x00, 0x00, 0x16, 0x12, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x02, 0x00, 0x0a, 0x6f, 0x6e, 0x4d, 0x65, 0x74, 0x61, 0x44, 0x61, 0x74, 0x61, 0x00, 0x00, 0x00, 0x18
         }},
        {"stamps before the start",
         {
             0x46, 0x4c, 0x56, 0x01, 0x05, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x1f,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00,
             0x00, 0x1f, 0x00, 0xff, 0xff, 0xff, 0xc7, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x08, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x11, 0x2e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
             0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x20, 0x09, 0x41, 0x4c, 0x00, 0x00,
             0x0b, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x24, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
             0x01, 0x01, 0x00, 0x00, 0x00, 0x16, 0x12, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
             0x02, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2a,
             0x08, 0x00, 0x00, 0x15, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
             0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
             0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2e,
             0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x20, 0x09, 0x00, 0x00, 0x0b, 0x00, 0x00,
             0x28, 0x00, 0x00, 0x00, 0x00, 0x24, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
             0x00, 0x00, 0x16, 0x12, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0a,
             0x6f, 0x6e, 0x4d, 0x65, 0x74, 0x61, 0x44, 0x61, 0x74, 0x61, 0x00, 0x00, 0x00, 0x18
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path source = folder / "damaged.flv";
        // The stream is a temporary that closes at the end of this statement, so all bytes are on
        // disk before Encode opens the file. Truncating matters because both cases use the same
        // name and differ in length.
        std::ofstream(source, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        const fs::path out = folder / "damaged-out.flv";
        std::error_code ignored;
        fs::remove(out, ignored);
        int calls = 0;
        std::vector<double> parts;
        // The callback answers true four times and false on the fifth call. For a frame stamped
        // far ahead this also bounds the run: at 10 frames per second, each hour of gap would mean
        // 36,000 repeated frames.
        const sedrin::EncodeOutcome outcome =
            sedrin::Encode({source.string(), out.string(), MakePreset("flv", "flv", 32, 24, 10), 0}, [&](double done) {
                parts.push_back(done);
                return ++calls < 5;
            });
        // Written as one condition that must hold, so a part that is not a number fails as well,
        // since comparisons with it are false.
        for (double part : parts)
            EXPECT_TRUE(part >= 0 && part <= 1) << part;
        // Two endings are accepted. A cancelled one must have heard exactly five calls, so none
        // came after the stop, and must leave no file. Any other, success or failure, must have
        // ended before the fifth call.
        if (outcome.error == sedrin::kEncodeCancelled) {
            EXPECT_EQ(calls, 5);
            EXPECT_FALSE(fs::exists(out));
        } else {
            EXPECT_LT(calls, 5) << "the encoding ended by itself before a stop was asked";
        }
        fs::remove(out, ignored);
    }
}

// A source with an XMP packet (a box of the XMP kind after its movie): an
// FLV output carries the packet whole in an "onXMPData" script tag right
// after its metadata tag and still reads with all its frames; an MP4 output
// and a source without a packet get none.
TEST(SedrinEncoder, TheSourcesXmpPacketGoesIntoAnFlvOutput)
{
    const fs::path folder = Scratch();
    const fs::path marked = folder / "marked.mp4";
    // A copy, because the packet is appended to the file itself and the plain source also serves
    // as the case without one. Overwriting starts from a clean copy, so repeated runs don't pile
    // up packets.
    fs::copy_file(Source(folder), marked, fs::copy_options::overwrite_existing);
    // Long enough for the tag's long-string form as well.
    const std::string packet = sedrintest::XmpPacket(
        "<dm:frameRate>f25</dm:frameRate>",
        "<rdf:li dm:startTime=\"12\" dm:name=\"intro\" dm:cuePointType=\"Event\"/>" + std::string(70000, ' '));
    // The 70000 spaces take the packet past 65535 bytes, the most a short script string can count
    // in its two length bytes, so the long form with four is needed.
    ASSERT_TRUE(sedrintest::AppendXmpPacket(marked.string(), packet));
    const struct {
        const char* what;
        fs::path source;
        sedrin::Preset preset;
        bool carried;
    } cases[] = {
        {"FLV", marked, MakePreset("flv", "flv", 160, 120, 15), true},
        {"MP4", marked, MakePreset("mp4", "mpeg4", 160, 120, 15), false},
        {"no packet", Source(folder), MakePreset("flv", "flv", 160, 120, 15), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = folder / ("xmp" + std::to_string(++n) + "." + c.preset.container);
        std::error_code ignored;
        fs::remove(out, ignored);
        const sedrin::EncodeOutcome outcome = sedrin::Encode({c.source.string(), out.string(), c.preset, 0}, {});
        ASSERT_EQ(outcome.error, sedrin::kEncodeOK) << outcome.message;
        std::ifstream in(out, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t tag = bytes.find("onXMPData");
        EXPECT_EQ(tag != std::string::npos, c.carried);
        // Searching for the packet's full text shows that it arrives byte for byte, neither cut
        // nor rewritten.
        EXPECT_EQ(bytes.find(packet) != std::string::npos, c.carried);
        // The position is tested again because a failed EXPECT doesn't leave the test, and the
        // index computed from a missing tag would be meaningless.
        if (c.carried && tag != std::string::npos) {
            // The metadata tag first, this one next: a script tag (18).
            ASSERT_EQ(bytes.compare(0, 3, "FLV"), 0);
            // The FLV header takes 9 bytes and the size field before the first tag 4, so byte 13
            // is the first tag's type.
            EXPECT_EQ(static_cast<uint8_t>(bytes[13]), 18);
            EXPECT_LT(bytes.find("onMetaData"), tag);
            // Steps back from the name's first letter to its tag's type byte: 3 bytes for the
            // string's marker and two-byte length, then 11 for the tag header.
            EXPECT_EQ(static_cast<uint8_t>(bytes[tag - 3 - 11]), 18);
        }
        const sedrintest::VideoFacts facts = sedrintest::ReadVideoFacts(out.string());
        ASSERT_TRUE(facts.read);
        EXPECT_NEAR(facts.frames, 30, 1);
        EXPECT_EQ(outcome.framesWritten, facts.frames);
    }
}

TEST(SedrinEncoder, AStoppedOrFailedEncodingLeavesNoFileAndSaysWhy)
{
    const fs::path folder = Scratch();
    const fs::path source = Source(folder);
    const sedrin::Preset preset = MakePreset("flv", "flv", 160, 120, 15);

    // Stopped halfway.
    const fs::path stopped = folder / "stopped.flv";
    int calls = 0;
    // Stops at the tenth report or once half is done, whichever comes first, so the encoding is
    // cut off after it has begun and a partly written file has to be cleared away.
    sedrin::EncodeOutcome outcome =
        sedrin::Encode({source.string(), stopped.string(), preset, 0}, [&](double done) { return ++calls < 10 && done < 0.5; });
    EXPECT_EQ(outcome.error, sedrin::kEncodeCancelled);
    EXPECT_FALSE(fs::exists(stopped));

    // A file that is no video, a missing one, an encoder this machine lacks,
    // a frame rate out of range, and an output that exists already (kept).
    const fs::path text = folder / "notes.mp4";
    std::ofstream(text) << "not a video";
    const fs::path existing = folder / "existing.flv";
    std::ofstream(existing) << "keep me";
    struct Case {
        fs::path source;
        fs::path output;
        sedrin::Preset preset;
        double rate;
        int error;
    };
    // Each case breaks one thing and leaves the rest valid, so the expected error can only come
    // from that. The bad frame rate and the lacking encoder have codes of their own; unreadable
    // sources and a taken output share kEncodeFailed.
    const Case cases[] = {
        {text, folder / "a.flv", preset, 0, sedrin::kEncodeFailed},
        {folder / "missing.mp4", folder / "b.flv", preset, 0, sedrin::kEncodeFailed},
        {source, folder / "c.flv", MakePreset("flv", "nosuchencoder", 160, 120, 15), 0, sedrin::kEncodeNoEncoder},
        {source, folder / "d.flv", preset, 500, sedrin::kEncodeBadFrameRate},
        {source, existing, preset, 0, sedrin::kEncodeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.string());
        outcome = sedrin::Encode({c.source.string(), c.output.string(), c.preset, c.rate}, {});
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_FALSE(outcome.message.empty());
        // The taken output is exempt, as it must outlive the failure; its content is checked after
        // the loop.
        if (c.output != existing) {
            EXPECT_FALSE(fs::exists(c.output));
        }
    }
    std::ifstream kept(existing);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "keep me");
}

// Polls until the job is neither queued nor running. After at least 30 seconds it gives back
// whatever state the job has, so callers must check it. As a job reads as ended only once its
// callback has returned, whatever the callback changed can be checked right after this.
sedrin::Job WaitForEnd(const sedrin::StandAlone& encoder, int job)
{
    for (int i = 0; i < 3000; ++i) {
        const sedrin::Job state = encoder.State(job);
        if (state.state != sedrin::Job::kQueued && state.state != sedrin::Job::kRunning)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return encoder.State(job);
}

TEST(SedrinStandAlone, JobsRunOnItsThreadWithFreeNamesAndStopOnRequest)
{
    const fs::path folder = Scratch();
    const fs::path source = Source(folder);
    const fs::path into = folder / "into";
    fs::create_directories(into);
    // Occupies the name the first job would take. Its five bytes are measured again later to show
    // that the file wasn't touched.
    std::ofstream(into / "source.flv") << "taken";
    // Both presets are named "flv flv", so asking by that name and asking for the group's first
    // both have to give the 160 by 120 one.
    sedrin::StandAlone encoder({MakePreset("flv", "flv", 160, 120, 15), MakePreset("flv", "flv", 320, 240, 24)});

    // Not running: nothing is queued.
    EXPECT_FALSE(encoder.IsRunning());
    EXPECT_EQ(encoder.Encode("FLV", "", source.string(), into.string(), 0, {}), 0);
    ASSERT_TRUE(encoder.Launch());
    EXPECT_TRUE(encoder.IsRunning());
    EXPECT_EQ(encoder.PresetList("FLV").size(), 2u);
    EXPECT_TRUE(encoder.PresetList("MP4").empty());
    EXPECT_EQ(encoder.Encode("FLV", "no such preset", source.string(), into.string(), 0, {}), 0);

    // Atomic because the callbacks change them on the encoder's thread while the test reads them
    // on its own.
    std::atomic<int> ended{0};
    std::atomic<bool> onItsThread{true};
    const std::thread::id here = std::this_thread::get_id();
    const int first = encoder.Encode("FLV", "flv flv", source.string(), into.string(), 12, [&](const sedrin::Job& job) {
        // Stays false after a single call on the test's thread, so the one check at the end covers
        // the calls made before it.
        onItsThread = onItsThread && std::this_thread::get_id() != here;
        EXPECT_EQ(job.state, sedrin::Job::kDone);
        ++ended;
    });
    ASSERT_GT(first, 0);
    const sedrin::Job done = WaitForEnd(encoder, first);
    ASSERT_EQ(done.state, sedrin::Job::kDone) << done.message;
    // "source.flv" was taken: the output is numbered, the old file kept.
    EXPECT_EQ(done.output, (into / "source 1.flv").string());
    EXPECT_EQ(done.preset, "flv flv");
    EXPECT_DOUBLE_EQ(done.done, 1);
    const sedrintest::VideoFacts facts = sedrintest::ReadVideoFacts(done.output);
    EXPECT_EQ(facts.width, 160);
    // The 12 asked for in the call, not the preset's 15.
    EXPECT_NEAR(facts.frameRate, 12, 0.01);
    EXPECT_EQ(fs::file_size(into / "source.flv"), 5u);

    // The first preset of the group when none is named; the source's own
    // folder when no folder is given. Stopped at once: no file.
    const int second = encoder.Encode("FLV", "", source.string(), "", 0, [&](const sedrin::Job&) { ++ended; });
    // The job may still be queued or already running at this point, depending on the threads'
    // timing. The checks below hold for both: cancelled, no output name and no file.
    encoder.Cancel(second);
    const sedrin::Job stopped = WaitForEnd(encoder, second);
    EXPECT_EQ(stopped.state, sedrin::Job::kCancelled);
    EXPECT_EQ(stopped.error, sedrin::kEncodeCancelled);
    EXPECT_EQ(stopped.preset, "flv flv");
    EXPECT_TRUE(stopped.output.empty());
    EXPECT_FALSE(fs::exists(folder / "source.flv"));

    // A failing job says why and the next one still runs.
    const int failing = encoder.Encode("FLV", "", (folder / "missing.avi").string(), into.string(), 0, {});
    const int third = encoder.Encode("FLV", "flv flv 2", source.string(), into.string(), 0, {});
    EXPECT_EQ(third, 0) << "no preset has that name";
    const int fourth = encoder.Encode("FLV", "", source.string(), into.string(), 0, {});
    EXPECT_EQ(WaitForEnd(encoder, failing).state, sedrin::Job::kFailed);
    EXPECT_FALSE(WaitForEnd(encoder, failing).message.empty());
    const sedrin::Job last = WaitForEnd(encoder, fourth);
    EXPECT_EQ(last.state, sedrin::Job::kDone);
    // source.flv and source 1.flv are taken by now, so the search for a free name arrives at 2.
    EXPECT_EQ(last.output, (into / "source 2.flv").string());
    // The first job and the cancelled one: a cancelled job runs its callback too. The later jobs
    // were given none.
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(onItsThread);
    EXPECT_EQ(encoder.State(999).state, sedrin::Job::kFailed);

    encoder.Quit();
    EXPECT_FALSE(encoder.IsRunning());
    // After Quit the encoder refuses jobs just as it did before Launch.
    EXPECT_EQ(encoder.Encode("FLV", "", source.string(), into.string(), 0, {}), 0);
}

} // namespace
