// Frame capture: the capture bitmap and its record, the background fill,
// the player version gate, the two capture loops with their log, progress
// and cancel, and a real movie written by the capture player and read back
// by libavformat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "VideoCapture/CapturePlayer.h"
#include "VideoCapture/PlayerCapture.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/MasterHandlers.h"
#include "testing/FreshProcess.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;

namespace playercapturetest {

// The capture player, with its version, its clock and its frames scripted
// by the test when `scripted` is set.
struct Script {
    // Matches the expected player version, so the version gate passes in each case that leaves it
    // alone.
    std::int32_t version = capture::kCapturePlayerVersion;
    bool scripted = false;
    std::int32_t totalFrames = 10;
    // Starting at -1 lets the first step land on frame 0, so a ten-frame movie takes ten steps to
    // reach frame 9.
    std::int32_t frame = -1;        // before the first step
    // 1 << 30 stands for "not in this case" here and in clockStopsAfter, being far beyond the
    // steps a case takes.
    std::int32_t holdAt = 1 << 30;  // the movie stops on this frame
    std::int32_t stepMs = 100;      // the clock's advance a step
    std::int32_t clockStopsAfter = 1 << 30;
    std::int32_t time = 0;
    std::int32_t steps = 0;
    bool started = false;
    bool exportFails = false;
};
// Global because the player's table holds plain function pointers, which leaves the replacements
// no other way to reach the script. SetUp and TearDown both reset it.
Script g_script;
// The real player's entries, copied by ScriptedEntry before it replaces some of them. The
// replacements forward here while `scripted` is false.
QXPFunctionTable g_real{};

// Unlike the other replacements this one ignores `scripted`, so the version comes from the script
// even when the real player does the work.
std::int32_t ScriptedVersion(QXP*) { return g_script.version; }
// Moves frame and clock separately, so a case can freeze either one. With holdAt 2 the frame goes
// 0, 1, 2, 2 and so on while the clock runs on; with clockStopsAfter 3 the clock reads 100, 200,
// 300, 300 while the frame still advances.
bool ScriptedDoPlay(QXP* p)
{
    if (!g_script.scripted)
        return QXSlotAs<qxp::BoolQuery>(g_real.entries[kQXP_DoPlay])(p);
    ++g_script.steps;
    if (g_script.frame < g_script.holdAt)
        ++g_script.frame;
    if (g_script.steps <= g_script.clockStopsAfter)
        g_script.time += g_script.stepMs;
    return true;
}
// Shared by the integer queries: the caller has already worked out the scripted value, and the
// slot says which real entry to ask otherwise.
std::int32_t ScriptedInt(std::size_t slot, QXP* p, std::int32_t value)
{
    return g_script.scripted ? value : QXSlotAs<qxp::IntQuery>(g_real.entries[slot])(p);
}
std::int32_t ScriptedTotal(QXP* p) { return ScriptedInt(kQXP_TotalFrames, p, g_script.totalFrames); }
// The -1 held before the first step is reported as frame 0.
std::int32_t ScriptedCurrent(QXP* p) { return ScriptedInt(kQXP_CurrentFrame, p, g_script.frame < 0 ? 0 : g_script.frame); }
std::int32_t ScriptedTime(QXP* p) { return ScriptedInt(kQXP_CurrentMP4ExportTime, p, g_script.time); }
// Zero means the export started and anything else a refusal. The call is recorded in `started`
// even when the script then refuses it.
std::int32_t ScriptedStart(QXP* p, const char* path, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    if (!g_script.scripted)
        return QXSlotAs<qxp::StartMP4Export>(g_real.entries[kQXP_StartMP4Export])(p, path, a, b, c, d);
    g_script.started = true;
    return g_script.exportFails ? 1 : 0;
}
std::int32_t ScriptedStop(QXP* p) { return g_script.scripted ? 0 : QXSlotAs<qxp::MP4Query>(g_real.entries[kQXP_StopMP4Export])(p); }
std::int32_t ScriptedLoad(QXP* p, std::int32_t level, const char* url, std::int32_t play)
{
    return g_script.scripted ? 0 : QXSlotAs<qxp::LoadMovie>(g_real.entries[kQXP_LoadMovie])(p, level, url, play);
}

// Entry point registered in place of the capture player's own. It lets the real player fill the
// table first, so slots without a replacement keep working, and passes on a failure as 1.
std::int32_t ScriptedEntry(const QXAFunctionTable* host, QXPFunctionTable* table)
{
    if (KestoCapturePlayer_Initialize(host, table) != 0)
        return 1;
    // The copy has to come before the slots are overwritten; taken later, it would hold the
    // replacements, and an unscripted call would forward to itself without end.
    g_real = *table;
    QXSlot* s = table->entries;
    s[kQXP_KestoVersion] = QXSlotOf(&ScriptedVersion);
    s[kQXP_DoPlay] = QXSlotOf(&ScriptedDoPlay);
    s[kQXP_TotalFrames] = QXSlotOf(&ScriptedTotal);
    s[kQXP_CurrentFrame] = QXSlotOf(&ScriptedCurrent);
    s[kQXP_CurrentMP4ExportTime] = QXSlotOf(&ScriptedTime);
    s[kQXP_StartMP4Export] = QXSlotOf(&ScriptedStart);
    s[kQXP_StopMP4Export] = QXSlotOf(&ScriptedStop);
    s[kQXP_LoadMovie] = QXSlotOf(&ScriptedLoad);
    return 0;
}

// Collects alert texts instead of showing them, so a test can count and compare them.
class Alerts : public kestoprocore::alerts::AlertHandler {
public:
    std::vector<std::u16string> shown;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(text);
        return 0;
    }
};

// Counts the callbacks and keeps each percentage. Cancelling is scripted by number of updates:
// with cancelAt 30 the thirtieth update is the first to return true, and SIZE_MAX leaves the
// capture to end by itself.
struct Progress : CPlayerCapture::CProgressCallback {
    std::vector<float> updates;
    int starts = 0, ends = 0;
    std::size_t cancelAt = SIZE_MAX;
    void Start(const CString&) override { ++starts; }
    bool UpdateProgress(float percent) override
    {
        updates.push_back(percent);
        return updates.size() >= cancelAt;
    }
    void End() override { ++ends; }
};

// The scripted player takes the capture player's id only before the
// capture enters its own, which a process does once: each case runs in a
// process of its own.
class PlayerCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted player takes the capture player's id before the
        // capture enters its own.
        PlayerManager::Instance()->AddLinkedPlayerLibrary(CString(capture::kCapturePlayerID), CString(u"Scripted"),
                                                          &ScriptedEntry);
        g_script = Script();
        previous = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
        // The process id in the name keeps test processes that run side by side out of each
        // other's logs and movies.
        folder = fs::temp_directory_path() / ("kesto-capture-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The handler goes back before the fixture is destroyed, since `alerts` is a member and
        // the installed pointer would outlive it.
        kestoprocore::alerts::InstallMasterAlertHandler(previous);
        g_script = Script();
        std::error_code ec;
        // The error_code overload reports a failed removal through `ec` instead of throwing out of
        // TearDown.
        fs::remove_all(folder, ec);
    }
    // The defaults ask for a frame-counted capture (stopMode 0) with limit 0, which means the
    // whole movie. With stopMode 1 the stop value is a time in milliseconds, so 1000 is one
    // second.
    static CPlayerCapture::Settings SettingsOf(std::int32_t width, std::int32_t height, std::int32_t stopMode = 0,
                                               std::uint32_t stopValue = 0, std::int32_t frameRate = 24)
    {
        CPlayerCapture::Settings s;
        s.width = width;
        s.height = height;
        s.stopMode = stopMode;
        s.stopValue = stopValue;
        s.frameRate = frameRate;
        return s;
    }
    // A log that was not written reads as an empty string, which then fails the comparisons in the
    // test rather than here.
    std::string ReadLog() const
    {
        std::ifstream in(folder / "log.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Alerts alerts;
    kestoprocore::alerts::AlertHandler* previous = nullptr;
    fs::path folder;
};

TEST_F(PlayerCaptureTest, BitmapRecordHoldsTheBufferSizesAndRowBytes)
{
    kestotest::InAFreshProcess([&] {
        struct Case {
            std::int32_t width, height;
            bool accepted;
            std::int32_t rowBytes;
        };
        // Rows are rounded up to a multiple of 64 bytes: 100 pixels are 400 bytes and become 448,
        // while 16 pixels are exactly 64 and gain nothing. The refused sizes are zero, a negative
        // and 16385 on either side.
        const Case cases[] = {{100, 50, true, 448}, {16, 1, true, 64}, {1, 1, true, 64},   {550, 400, true, 2240},
                              {0, 10, false, 0},    {10, -1, false, 0}, {16385, 1, false, 0}, {1, 16385, false, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
            CPlayerCapture capture;
            const CPlayerCapture::Settings settings = SettingsOf(c.width, c.height);
            ASSERT_EQ(capture.Initialize(&settings), c.accepted);
            if (!c.accepted)
                continue;
            const QXBitmap& b = capture.GetBitmap();
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&b);
            EXPECT_EQ(sizeof(QXBitmap), 48u);
            EXPECT_EQ(b.rowBytes, c.rowBytes);
            EXPECT_EQ(CPlayerCapture::RowBytesFor(c.width), c.rowBytes);
            EXPECT_EQ(b.bits, capture.GetPixels());
            EXPECT_EQ(b.width, c.width);
            EXPECT_EQ(b.height, c.height);
            EXPECT_EQ(b.bitsPerPixel, 32);
            EXPECT_EQ(b.pixelFormat, 8);
            // These bytes are checked by offset because the raw layout of the 48-byte record is
            // under test, not just its named fields.
            for (std::size_t i : {0u, 8u, 15u, 40u, 41u, 43u})
                EXPECT_EQ(bytes[i], 0) << i;
        }
        // 100 by 50: 22,400 bytes, every one zero until drawn.
        CPlayerCapture capture;
        const CPlayerCapture::Settings settings = SettingsOf(100, 50);
        ASSERT_TRUE(capture.Initialize(&settings));
        const auto* pixels = reinterpret_cast<const std::uint8_t*>(capture.GetPixels());
        EXPECT_EQ(std::count(pixels, pixels + 22400, 0), 22400);
    });
}

// Fills twice with different colours, so the count also proves that the second fill replaces the
// first. A transparent capture is filled with zero words whatever colour is passed.
TEST_F(PlayerCaptureTest, FillBackgroundWritesOneWordEverywhere)
{
    kestotest::InAFreshProcess([&] {
        for (const bool transparent : {false, true}) {
            CPlayerCapture capture;
            CPlayerCapture::Settings settings = SettingsOf(10, 3);
            settings.transparent = transparent ? 1 : 0;
            ASSERT_TRUE(capture.Initialize(&settings));
            capture.FillBackground(0x12, 0x34, 0x56);
            capture.FillBackground(255, 0, 0);
            // Counts whole rows with their padding: 10 pixels take 64 bytes, or 16 words, so three
            // rows make 48 words, of which 18 lie beyond the visible width.
            const std::size_t words = static_cast<std::size_t>(capture.GetBitmap().rowBytes / 4) * 3;
            const std::uint32_t expected = transparent ? 0u : 0xFFFF0000u;
            EXPECT_EQ(std::count(capture.GetPixels(), capture.GetPixels() + words, expected),
                      static_cast<std::ptrdiff_t>(words));
            void* bits = nullptr;
            EXPECT_EQ(capture.QXA_LockBits(&bits), kQXNoError);
            EXPECT_EQ(bits, capture.GetPixels());
        }
    });
}

TEST_F(PlayerCaptureTest, PlayersUpTo11Point5AreRefusedWithTheMessage)
{
    kestotest::InAFreshProcess([&] {
        struct Case {
            std::int32_t version;
            bool captures;
        };
        for (const Case c : {Case{0x000B0005, false}, Case{0x000A0000, false}, Case{0x000B0006, true}}) {
            SCOPED_TRACE(c.version);
            // The high half of the number is the major version and the low half the minor, so
            // 0x000B0005 is 11.5. All three cases share one process, so the gate has to ask the
            // player each time and not remember an answer.
            g_script.version = c.version;
            // Cleared for each case, as the checks below count the alerts of this case alone.
            alerts.shown.clear();
            EXPECT_EQ(CPlayerCapture::CanCaptureVideo(), c.captures);
            EXPECT_TRUE(alerts.shown.empty());  // the enabler shows nothing
            CPlayerCapture capture;
            const CPlayerCapture::Settings settings = SettingsOf(8, 8);
            EXPECT_EQ(capture.Initialize(&settings), c.captures);
            ASSERT_EQ(alerts.shown.size(), c.captures ? 0u : 1u);
            if (!c.captures) {
                EXPECT_EQ(alerts.shown[0],
                          u"This version of brimlet.dll does not support QuickTime export (requires 11.6+).");
            }
        }
    });
}

TEST_F(PlayerCaptureTest, FrameCountedCaptureStopsAtTheLimitOrTheLastFrame)
{
    kestotest::InAFreshProcess([&] {
        struct Case {
            std::uint32_t limit;
            std::int32_t holdAt;
            std::int32_t clockStopsAfter;
            int steps;
            const char* logStart;
            bool cancelled;
        };
        // A limit past the end still appears in the log but the last frame ends the run after 10
        // steps. A clock that stops after step 3 ends it at step 4, the first step that brings no
        // new time, and this counts as success. A held frame with a running clock does not end it,
        // so that case needs the cancel.
        const Case cases[] = {
            {0, 1 << 30, 1 << 30, 10, "Starting Frame-Counted Capture to 10 Frames\n", false},   // the whole movie
            {25, 1 << 30, 1 << 30, 10, "Starting Frame-Counted Capture to 25 Frames\n", false},  // past its end
            {4, 1 << 30, 1 << 30, 4, "Starting Frame-Counted Capture to 4 Frames\n", false},
            {0, 1 << 30, 3, 4, "Starting Frame-Counted Capture to 10 Frames\n", false},  // the clock stopped
            {0, 2, 1 << 30, 60, "Starting Frame-Counted Capture to 10 Frames\n", true},  // held: runs until cancelled
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.limit);
            g_script = Script();
            g_script.scripted = true;
            g_script.holdAt = c.holdAt;
            g_script.clockStopsAfter = c.clockStopsAfter;
            CPlayerCapture capture;
            const CPlayerCapture::Settings settings = SettingsOf(8, 8, 0, c.limit);
            ASSERT_TRUE(capture.Initialize(&settings));
            capture.SetLogFile(CString::FromUtf8((folder / "log.txt").string()));
            Progress progress;
            // Progress comes every 200 ms and each step adds 100 ms, so the thirtieth update falls
            // on step 60, the step count the held case expects.
            progress.cancelAt = c.cancelled ? 30 : SIZE_MAX;
            EXPECT_EQ(capture.DoCapture(progress), !c.cancelled);
            EXPECT_EQ(g_script.steps, c.steps);
            EXPECT_EQ(progress.starts, 1);
            EXPECT_EQ(progress.ends, 1);
            const std::string log = ReadLog();
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix. The log is in the message because a mismatch is hard to place without it.
            EXPECT_EQ(log.rfind(std::string(c.logStart) + "Frame Number\tDesired Capture Time\tActual Captured Time\n0\t0.100\n",
                                0),
                      0u)
                << log;
            EXPECT_NE(log.find("Frame-Counted Capture Done at Time "), std::string::npos);
        }
    });
}

TEST_F(PlayerCaptureTest, TimedCaptureLogsEachIntervalAndReportsProgress)
{
    kestotest::InAFreshProcess([&] {
        g_script.scripted = true;
        // 1000 / 24 is 41 in whole milliseconds, so each step covers exactly one frame interval
        // and the desired and actual times in the log agree.
        g_script.stepMs = 41;
        CPlayerCapture capture;
        const CPlayerCapture::Settings settings = SettingsOf(8, 8, 1, 1000, 24);
        ASSERT_TRUE(capture.Initialize(&settings));
        capture.SetLogFile(CString::FromUtf8((folder / "log.txt").string()));
        Progress progress;
        EXPECT_TRUE(capture.DoCapture(progress));
        // Steps until the clock passes one second: 0, 41, ... 984, 1025.
        EXPECT_EQ(g_script.steps, 25);
        const std::string log = ReadLog();
        EXPECT_EQ(log.rfind("Starting Timed Capture to 1.000 Seconds\n"
                            "Frame Number\tDesired Capture Time\tActual Captured Time\n"
                            "0\t0.041\t0.041\n1\t0.082\t0.082\n",
                            0),
                  0u)
            << log;
        EXPECT_NE(log.find("\n24\t1.025\t1.025\nTimed Capture Done at Time 1.025\n"), std::string::npos) << log;
        // Every 200 ms of the clock, from where the step began.
        ASSERT_FALSE(progress.updates.empty());
        // The fifth step takes the clock from 164 to 205 ms, past the first 200. The report uses
        // the time before that step: 164 of 1000 ms is 16.4 percent.
        EXPECT_FLOAT_EQ(progress.updates[0], 16.4f);

        // A frame rate below one is taken as one; a refused export runs no loop.
        g_script = Script();
        g_script.scripted = true;
        g_script.exportFails = true;
        CPlayerCapture refused;
        // Frame rate 0 must still pass Initialize, so the failure further down comes from the
        // refused export alone.
        const CPlayerCapture::Settings slow = SettingsOf(8, 8, 1, 1000, 0);
        ASSERT_TRUE(refused.Initialize(&slow));
        Progress none;
        EXPECT_FALSE(refused.DoCapture(none));
        EXPECT_EQ(g_script.steps, 0);
        // End belongs to a loop that ran, so a refused export must not call it.
        EXPECT_EQ(none.ends, 0);
    });
}

// A two-frame movie of 64 by 48 pixels at 10 frames a second on a red
// background: a header, a background tag, two frames, the end.
std::vector<std::uint8_t> TinyMovie()
{
    std::vector<std::uint8_t> tags = {0x43, 0x02, 0xFF, 0x00, 0x00,  // SetBackgroundColor red
                                      0x40, 0x00, 0x40, 0x00, 0x00, 0x00};  // ShowFrame, ShowFrame, End
    // The frame rectangle 0..1280 by 0..960 twips: 12 bits a value.
    std::vector<std::uint8_t> rect = {0x60, 0x00, 0x28, 0x00, 0x00, 0x1E, 0x00};
    std::vector<std::uint8_t> body = rect;
    body.insert(body.end(), {0x00, 0x0A, 0x02, 0x00});  // 10 fps, 2 frames
    body.insert(body.end(), tags.begin(), tags.end());
    // The FWS signature marks an uncompressed movie, so the body can follow as plain bytes.
    std::vector<std::uint8_t> movie = {'F', 'W', 'S', 8};
    // The length covers the whole file, with the signature, the version and the length field
    // itself: 8 + 7 + 4 + 11 = 30 bytes. It is written low byte first.
    const std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
    for (int i = 0; i < 4; ++i)
        movie.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    movie.insert(movie.end(), body.begin(), body.end());
    return movie;
}

// `scripted` stays false here, so stepping, timing, loading and exporting all reach the real
// player and only the version is still answered by the script.
TEST_F(PlayerCaptureTest, CapturePlayerWritesAMovieLibavformatReads)
{
    kestotest::InAFreshProcess([&] {
        const fs::path swf = folder / "tiny.swf";
        {
            const std::vector<std::uint8_t> bytes = TinyMovie();
            // The enclosing block closes the stream, so the file is complete on disk before
            // LoadSWF opens it.
            std::ofstream out(swf, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        const fs::path mov = folder / "tiny.mov";
        CPlayerCapture capture;
        // Limit 0 captures to the end of the movie, which is why two frames are expected in the
        // file.
        const CPlayerCapture::Settings settings = SettingsOf(64, 48, 0, 0, 10);
        ASSERT_TRUE(capture.Initialize(&settings));
        capture.LoadSWF(CString::FromUtf8(swf.string()));
        capture.SetOutputPath(CString::FromUtf8(mov.string()));
        Progress progress;
        ASSERT_TRUE(capture.DoCapture(progress));
        // The last frame drawn: the movie's red background, opaque.
        EXPECT_EQ(capture.GetPixels()[0], 0xFFFF0000u);

        // Must start as null: avformat_open_input then allocates the context, and
        // avformat_close_input frees it at the end.
        AVFormatContext* format = nullptr;
        ASSERT_EQ(avformat_open_input(&format, mov.string().c_str(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
        ASSERT_EQ(format->nb_streams, 1u);
        const AVCodecParameters* video = format->streams[0]->codecpar;
        EXPECT_EQ(video->codec_type, AVMEDIA_TYPE_VIDEO);
        EXPECT_EQ(video->codec_id, AV_CODEC_ID_MPEG4);
        EXPECT_EQ(video->width, 64);
        EXPECT_EQ(video->height, 48);
        EXPECT_EQ(format->streams[0]->nb_frames, 2);
        avformat_close_input(&format);
    });
}

} // namespace playercapturetest
