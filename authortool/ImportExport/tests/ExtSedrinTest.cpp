// The encoder link: the request scripts as sent (values escaped for both
// string levels), sending a preset request once, and the link's count of
// users; with the encoder this program carries, its launch, its preset
// list and its encodings, read back by our own readers.
#include "ImportExport/ExtSedrin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <stdlib.h>

#include "ObjectStore/GorvikFile.h"
#include "Utility/HarrowbyIdler.h"
#include "services/messaging/Connector.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/MessageQueue.h"
#include "mp4/MP4File.h"
#include "mp4/MP4FileIO.h"
#include "sedrin/Encoder.h"
#include "sedrin/tests/SourceVideo.h"

namespace {

struct Sent {
    std::string script;
    std::string fileName;
};

class ExtSedrinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CHarrowbyIdler::Get().Reset();
        CHarrowbyIdler::Get().SetInitialized();
        // Replies come back through the application's own messaging.
        ASSERT_TRUE(CHarrowbyIdler::Get().Start(u"kesto-13.0"));
        m_previous = harrowby::SetScriptRunner([this](const std::u16string& script, const std::u16string& name) {
            sent.push_back({CString(script).ToUtf8(), CString(name).ToUtf8()});
        });
    }
    void TearDown() override
    {
        harrowby::SetScriptRunner(m_previous);
        while (CExtSedrin::ReleaseDozade() == 0) {
        }
        CExtSedrin::ResetGetPresetCallFlag();
        CHarrowbyIdler::Get().Reset();
        CHarrowbyIdler::Get().Stop();
    }
    std::vector<Sent> sent;

private:
    harrowby::ScriptRunner m_previous;
};

// Reads a script string literal that starts at `at` (its opening quote):
// its value, with `at` moved past the closing quote; "" and npos when it
// is not closed.
std::string ReadLiteral(const std::string& text, size_t& at)
{
    const char quote = text[at];
    std::string value;
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == quote) {
            at = i + 1;
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i == text.size())
            break;
        switch (text[i]) {
        case '\n': break; // a line continuation
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        default: value += text[i]; break;
        }
    }
    at = std::string::npos;
    return {};
}

// The encoder's script inside a request: the value of the body's string,
// which must be followed by nothing but the request's last line.
std::string Body(const std::string& request)
{
    const std::string head = "hb.body = ";
    size_t at = request.find(head);
    EXPECT_NE(at, std::string::npos);
    at += head.size();
    std::string body = ReadLiteral(request, at);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(request.substr(at), ";\nhb.send();\n");
    return body;
}

// The value of the single-quoted literal that follows `before` in `script`.
std::string ValueAfter(const std::string& script, const std::string& before)
{
    size_t at = script.find(before);
    if (at == std::string::npos)
        return "<none>";
    at += before.size();
    return ReadLiteral(script, at);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST_F(ExtSedrinTest, PresetRequestIsSentOnceUntilReset)
{
    EXPECT_EQ(CExtSedrin::GetPresetList(CString(), CString()), 0);
    EXPECT_EQ(CExtSedrin::GetPresetList(CString(), CString()), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fileName, "extSedrinEmu.jsks");
    const std::string expected =
        "var hb = new Harrowby;\n"
        "hb.target = \"sedrin\";\n"
        "hb.body = \"function SendResult(resultString)\\\n"
        "{\\\n"
        "var strBody = \\\"ks.getDocumentDOM().setEncoderPresetList('\\\";\\\n"
        "strBody += resultString;\\\n"
        "strBody += \\\"');\\\";\\\n"
        "var hb = new Harrowby;\\\n"
        "hb.target = 'kesto';\\\n"
        "hb.body = strBody;\\\n"
        "hb.send();\\\n"
        "}\\\n"
        "encHost = app.getEncoderHost();\\\n"
        "encoder = encHost.createEncoderForFormat('FLV');\\\n"
        "presets = encoder.getPresetList();\\\n"
        "joinPresetListStr = presets.join(':');\\\n"
        "SendResult(joinPresetListStr);\\\n"
        "Harrowby.bringToFront('sedrin');\\\n"
        "\";\n"
        "hb.send();\n";
    EXPECT_EQ(sent[0].script, expected);
    CExtSedrin::ResetGetPresetCallFlag();
    EXPECT_EQ(CExtSedrin::GetPresetList(CString(u"other"), CString(u"F4V")), 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].script.find("hb.target = 'other';"), std::string::npos);
    EXPECT_NE(sent[1].script.find("createEncoderForFormat('F4V')"), std::string::npos);
}

TEST_F(ExtSedrinTest, EncodeRequestEscapesValuesForBothLevels)
{
    struct Case {
        const char16_t* source;
        const char16_t* preset;
        bool setRate;
        const char* sourceText; // as written in the request
        bool loadsPreset;
    };
    const Case cases[] = {
        {u"C:\\v\\a.avi", u"", false, "C:\\\\\\\\v\\\\\\\\a.avi", false},
        {u"/m/it's.mov", u"High", true, "/m/it\\\\\\'s.mov", true},
        {u"/m/\"q\".mov", u"", true, "/m/\\\\\\\"q\\\\\\\".mov", false},
    };
    for (const Case& c : cases) {
        sent.clear();
        const double rate = 29.97;
        EXPECT_EQ(CExtSedrin::StartEncodePreset(CString(), CString(c.preset), CString(c.source), CString(u"/out/a.flv"),
                                                c.setRate, rate),
                  0);
        ASSERT_EQ(sent.size(), 1u);
        const std::string& s = sent[0].script;
        SCOPED_TRACE(s);
        EXPECT_EQ(Count(s, std::string("var strSrc = '") + c.sourceText + "|';"), 1u);
        EXPECT_EQ(Count(s, std::string("encoder.encode('") + c.sourceText + "','/out/a.flv');"), 1u);
        EXPECT_EQ(Count(s, "encoder.loadPreset('High');"), c.loadsPreset ? 1u : 0u);
        EXPECT_EQ(Count(s, "encoder.setFrameRate('29.97');"), c.setRate ? 1u : 0u);
        // The last line of the body closes its string on the same line.
        EXPECT_NE(s.find("Harrowby.bringToFront('sedrin');\";\nhb.send();\n"), std::string::npos);
        // Read back through both string levels, each value is itself.
        const std::string body = Body(s);
        const std::string source = CString(c.source).ToUtf8();
        EXPECT_EQ(ValueAfter(body, "var strSrc = "), source + "|");
        EXPECT_EQ(ValueAfter(body, "encoder.encode("), source);
        EXPECT_EQ(ValueAfter(body.substr(body.find("encoder.encode(")), "',"), "/out/a.flv");
    }
    // A line break in a value stays inside its literal.
    sent.clear();
    CExtSedrin::StartEncodePreset(CString(), CString(u"a\nb');x('"), CString(u"/s.mov"), CString(u"/d.flv"), false, 0.0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ValueAfter(Body(sent[0].script), "encoder.loadPreset("), "a\nb');x('");
    // Without a source nothing is sent.
    sent.clear();
    EXPECT_EQ(CExtSedrin::StartEncodePreset(CString(), CString(), CString(), CString(u"/d.flv"), false, 0.0), -2);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ExtSedrinTest, TheMessagingSetUpGoesFirstUntilThePumpRanIt)
{
    // Without the messaging extension nothing goes first.
    CHarrowbyIdler::Get().Reset();
    CExtSedrin::SendExecuteScript(CString(u"w();"), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].script, "w();");
    sent.clear();
    CHarrowbyIdler::Get().SetPumpEnabled(true);
    CExtSedrin::SendExecuteScript(CString(u"x();"), 0);
    ASSERT_EQ(sent.size(), 1u);
    std::u16string init;
    CHarrowbyIdler::Get().GetHarrowbyInitString(init);
    EXPECT_EQ(sent[0].script, CString(init).ToUtf8() + "x();");
    CHarrowbyIdler::Get().SetInitialized();
    CExtSedrin::SendExecuteScript(CString(u"y();"), 0);
    EXPECT_EQ(sent[1].script, "y();");
}

TEST_F(ExtSedrinTest, TheLinkCountsItsUsersAndLaunchesOnlyWhileInitialised)
{
    const CString app;
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), -1);
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), -1);
    EXPECT_FALSE(CExtSedrin::IsSedrinLaunched(app));
    EXPECT_EQ(CExtSedrin::InitDozade(app), 0);
    EXPECT_EQ(CExtSedrin::InitDozade(app), 0);
    EXPECT_EQ(CExtSedrin::RefCount(), 2);
    // No encoder registered and none carried: nothing launches.
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), 0);
    EXPECT_FALSE(CExtSedrin::IsSedrinLaunched(app));
    // The first release frees the shared target; the second only counts.
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), 0);
    EXPECT_FALSE(CExtSedrin::HasSpecifier());
    EXPECT_EQ(CExtSedrin::RefCount(), 1);
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), -1);
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), 0);
    EXPECT_EQ(CExtSedrin::RefCount(), 0);
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), -1);
}

// An encoder installed beside the program (a program the messaging
// registry names "sedrin"; here the messaging library's peer, which serves
// under the name it is launched with): the link launches it and then finds
// it running.
TEST(ExtSedrinLaunch, AnInstalledEncoderIsLaunchedAndThenRuns)
{
    // Endpoints in a short folder of the case's own (socket paths are
    // bounded), the registry in the case's home.
    char runtime[] = "/tmp/ksedrin.XXXXXX";
    ASSERT_NE(::mkdtemp(runtime), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    ASSERT_EQ(std::system((std::string("'") + HARROWBY_PEER_PATH + "' register sedrin '" + HARROWBY_PEER_PATH + "'")
                              .c_str()),
              0);
    CExtSedrin::InstallStandAlone(nullptr);
    CHarrowbyIdler::Get().Reset();
    CHarrowbyIdler::Get().SetInitialized();
    ASSERT_TRUE(CHarrowbyIdler::Get().Start(u"kesto-13.0"));
    const CString app;
    EXPECT_EQ(CExtSedrin::InitDozade(app), 0);
    EXPECT_FALSE(CExtSedrin::IsSedrinLaunched(app));
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), 1);
    bool running = false;
    for (int i = 0; i < 100 && !running; ++i) {
        running = CExtSedrin::IsSedrinLaunched(app);
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(running) << "the launched encoder never ran";
    // Launched once: a second launch finds it running.
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), 1);
    if (QvObjects::HarrowbyConnector* connector = QvObjects::HarrowbyConnector::get())
        if (const unsigned long pid = connector->getProcessID(QvObjects::Harrowby::Specifier("sedrin", true)))
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), 0);
    CHarrowbyIdler::Get().Reset();
    CHarrowbyIdler::Get().Stop();
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
}

TEST(SedrinVideoImportEncoder, KeepsTheDocumentsWholeFrameRate)
{
    CSedrinVideoImportEncoder encoder;
    EXPECT_FALSE(encoder.m_flag);
    encoder.SetKSAFrameRate(24);
    EXPECT_EQ(encoder.KSAFrameRate(), 24u);
}


// The encoder this program carries, installed for one test.
class ExtSedrinStandAloneTest : public ExtSedrinTest
{
protected:
    void SetUp() override
    {
        ExtSedrinTest::SetUp();
        const char* root = std::getenv("KESTO_TEST_ROOT");
        folder = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / "extsedrin";
        std::filesystem::create_directories(folder);
        source = folder / "take one.mp4";
        ASSERT_TRUE(sedrintest::WriteSourceVideo(source.string(), 176, 144, 50, 25, sedrintest::Sound::kTone));
        const sedrin::PresetFile presets = sedrin::ParsePresets(
            "[Small FLV]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\ngroup = FLV\ncontainer = flv\ncodec = flv\n"
            "size = 160x120\nbitrate = 300\nframerate = 15\n"
            "[It's H.264]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A62\ngroup = FLV\ncontainer = mp4\ncodec = libx264\n"
            "size = 320x240\nbitrate = 500\nframerate = 24\n");
        ASSERT_EQ(presets.error, "");
        CExtSedrin::InstallStandAlone(std::make_shared<sedrin::StandAlone>(presets.presets));
    }
    void TearDown() override
    {
        CExtSedrin::InstallStandAlone(nullptr);
        ExtSedrinTest::TearDown();
    }
    // Pump steps until the encoding ends; its state.
    sedrin::Job WaitForEncoding(int job)
    {
        for (int i = 0; i < 3000; ++i) {
            const sedrin::Job state = CExtSedrin::EncodeJob(job);
            if (state.state != sedrin::Job::kQueued && state.state != sedrin::Job::kRunning)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        CHarrowbyIdler::Get().CheckHarrowbyMessages();
        return CExtSedrin::EncodeJob(job);
    }
    std::filesystem::path folder;
    std::filesystem::path source;
};

TEST_F(ExtSedrinStandAloneTest, TheCarriedEncoderLaunchesListsItsPresetsAndAnswersAnEncoding)
{
    const CString app;
    // Until the link is initialised and the encoder launched, nothing runs.
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), -1);
    ASSERT_EQ(CExtSedrin::InitDozade(app), 0);
    EXPECT_FALSE(CExtSedrin::IsSedrinLaunched(app));
    EXPECT_EQ(CExtSedrin::GetPresetList(app, CString()), 0);
    CHarrowbyIdler::Get().CheckHarrowbyMessages();
    EXPECT_TRUE(sent.empty()) << "an encoder that does not run answers nothing";
    EXPECT_EQ(CExtSedrin::StartEncodePreset(app, CString(), CString(source.u16string()), CString(), false, 0), 0);
    EXPECT_EQ(CExtSedrin::LastEncodeJob(), 0);

    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), 1);
    EXPECT_TRUE(CExtSedrin::IsSedrinLaunched(app));
    CExtSedrin::ResetGetPresetCallFlag();
    EXPECT_EQ(CExtSedrin::GetPresetList(app, CString()), 0);
    EXPECT_EQ(CExtSedrin::GetPresetList(app, CString()), 0);
    // The reply waits in the application's own incoming queue.
    EXPECT_EQ(QvObjects::Harrowby::get(nullptr)->incoming().count(), 1);
    EXPECT_TRUE(sent.empty()) << "the reply runs in the pump's step";
    CHarrowbyIdler::Get().CheckHarrowbyMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fileName, "extSedrinEmu.jsks");
    // One single-quoted list of identifier#name entries, quotes escaped.
    EXPECT_EQ(ValueAfter(sent[0].script, "ks.getDocumentDOM().setEncoderPresetList("),
              "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61#Small FLV:5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A62#It's H.264");
    EXPECT_EQ(sent[0].script.substr(sent[0].script.size() - 3), "');");

    // An FLV by the first preset, at the rate asked for, beside the source
    // (no folder given); the reply names the source and error 0.
    EXPECT_EQ(CExtSedrin::StartEncodePreset(app, CString(u"Small FLV"), CString(source.u16string()), CString(), true,
                                            10.0),
              0);
    const int flvJob = CExtSedrin::LastEncodeJob();
    ASSERT_GT(flvJob, 0);
    const sedrin::Job flv = WaitForEncoding(flvJob);
    ASSERT_EQ(flv.state, sedrin::Job::kDone) << flv.message;
    EXPECT_EQ(flv.output, (folder / "take one.flv").string());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(ValueAfter(sent[1].script, "ks.showEncoderError("), source.string() + "|0");

    // Read back by our FLV reader: Spark video, 20 frames 100 ms apart
    // (after the file's data message), and the source's two seconds of
    // sound as MP3 at 44.1 kHz in stereo where this machine has the MP3
    // encoder, else ADPCM.
    GorvikFile file;
    ASSERT_TRUE(file.Open(std::filesystem::path(flv.output).u16string().c_str(), false));
    EXPECT_TRUE(file.HasVideo());
    EXPECT_TRUE(file.HasAudio());
    std::vector<int> times;
    std::set<int> soundFlags;
    int soundMessages = 0, lastSound = -1;
    for (int next = file.PeekMessageType(); next != -1; next = file.PeekMessageType()) {
        if (next == GorvikFile::kAudioMessage) {
            int time = 0, size = 0;
            unsigned char flags = 0;
            void* data = nullptr;
            ASSERT_TRUE(file.ReadAudioMessage(time, flags, &data, size));
            soundFlags.insert(flags);
            ++soundMessages;
            lastSound = std::max(lastSound, time);
            continue;
        }
        if (next != GorvikFile::kVideoMessage) {
            ASSERT_TRUE(file.SkipMessage());
            continue;
        }
        int time = 0, size = 0;
        GorvikFile::flvCodecType codec = GorvikFile::kCodecOther;
        GorvikFile::flvFrameType type = GorvikFile::kOtherFrame;
        void* data = nullptr;
        ASSERT_TRUE(file.ReadVideoMessage(time, codec, type, &data, size));
        EXPECT_EQ(codec, GorvikFile::kCodecSpark);
        times.push_back(time);
    }
    ASSERT_NEAR(static_cast<double>(times.size()), 20, 1);
    EXPECT_EQ(times[1] - times[0], 100);
    EXPECT_EQ(times.back(), static_cast<int>(times.size() - 1) * 100);
    // MP3 (2) or ADPCM (1) in the top four bits; 44.1 kHz, 16-bit, stereo below.
    EXPECT_EQ(soundFlags, std::set<int>{sedrintest::HasEncoder("libmp3lame") ? 0x2F : 0x1F});
    EXPECT_GT(soundMessages, 20);
    EXPECT_NEAR(lastSound, 2000, 100);

    // The H.264 preset into another folder: an MP4 that our MP4 reader takes
    // as supported, 320 by 240, 24 frames a second for two seconds.
    const std::filesystem::path into = folder / "out";
    std::filesystem::create_directories(into);
    ASSERT_EQ(CExtSedrin::StartEncodePreset(app, CString(u"It's H.264"), CString(source.u16string()),
                                            CString(into.u16string()), false, 30.0),
              0);
    const sedrin::Job mp4 = WaitForEncoding(CExtSedrin::LastEncodeJob());
    ASSERT_EQ(mp4.state, sedrin::Job::kDone) << mp4.message;
    EXPECT_EQ(mp4.output, (into / "take one.mp4").string());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(ValueAfter(sent[2].script, "ks.showEncoderError("), source.string() + "|0");
    const std::u16string mp4Path = std::filesystem::path(mp4.output).u16string();
    EXPECT_TRUE(IsMPEG4File(reinterpret_cast<const unsigned short*>(mp4Path.c_str())));
    MP4FILE::KestoFileString name;
    name.setUTF16(reinterpret_cast<const unsigned short*>(mp4Path.c_str()));
    MP4FILE::ReadFileIO io(name);
    ASSERT_TRUE(io.Open());
    MP4FILE::MP4File reader;
    reader.Parse(&io, io.Size(), -1);
    EXPECT_EQ(reader.displayWidth, 320);
    EXPECT_EQ(reader.displayHeight, 240);
    const MP4FILE::MP4File::TrackInfo* video = nullptr;
    for (const auto& track : reader.tracks)
        if (track.video)
            video = &track;
    ASSERT_TRUE(video);
    uint64_t samples = 0;
    for (const auto& run : video->timeToSample)
        samples += run.count;
    EXPECT_NEAR(static_cast<double>(samples), 48, 1);
    ASSERT_GT(video->mediaDuration, 0);
    EXPECT_NEAR(static_cast<double>(samples) * video->timeScale / static_cast<double>(video->mediaDuration), 24, 0.5);
    // The sound as AAC ('mp4a') at the source's 48 kHz in stereo, two
    // seconds long.
    const MP4FILE::MP4File::TrackInfo* sound = nullptr;
    for (const auto& track : reader.tracks)
        if (track.audio)
            sound = &track;
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->descriptions.size(), 1u);
    EXPECT_EQ(sound->descriptions[0].format, 0x6D703461u);
    EXPECT_EQ(sound->descriptions[0].channels, 2);
    EXPECT_DOUBLE_EQ(sound->descriptions[0].sampleRate, 48000);
    ASSERT_GT(sound->timeScale, 0u);
    EXPECT_NEAR(static_cast<double>(sound->mediaDuration) / sound->timeScale, 2.0, 0.1);

    // A stopped encoding answers nothing and leaves no file; an unknown
    // preset answers an error at once.
    ASSERT_EQ(CExtSedrin::StartEncodePreset(app, CString(), CString(source.u16string()), CString(into.u16string()),
                                            false, 0),
              0);
    const int stopped = CExtSedrin::LastEncodeJob();
    CExtSedrin::StopEncode(stopped);
    EXPECT_EQ(WaitForEncoding(stopped).state, sedrin::Job::kCancelled);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(into / "take one.flv"));
    EXPECT_EQ(CExtSedrin::StartEncodePreset(app, CString(u"Huge"), CString(source.u16string()), CString(), false, 0),
              0);
    EXPECT_EQ(CExtSedrin::LastEncodeJob(), stopped);
    CHarrowbyIdler::Get().CheckHarrowbyMessages();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(ValueAfter(sent[3].script, "ks.showEncoderError("), source.string() + "|-1");
    CExtSedrin::ReleaseDozade();
}

// Sound that does not decode leaves no sound stream behind: the FLV's
// header claims no sound, which the embedded video import would otherwise
// refuse as an unknown sound codec.
TEST_F(ExtSedrinStandAloneTest, AnFlvFromDamagedSoundClaimsNoSound)
{
    const std::filesystem::path damaged = folder / "damaged sound.mp4";
    std::filesystem::remove(damaged);
    ASSERT_TRUE(sedrintest::WriteSourceVideo(damaged.string(), 176, 144, 50, 25, sedrintest::Sound::kDamaged));
    const std::filesystem::path out = folder / "damaged sound.flv";
    std::filesystem::remove(out);
    sedrin::Preset preset;
    preset.name = "Small FLV";
    preset.container = "flv";
    preset.codec = "flv";
    preset.width = 160;
    preset.height = 120;
    preset.bitRateKbps = 300;
    preset.frameRate = 15;
    const sedrin::EncodeOutcome outcome = sedrin::Encode({damaged.string(), out.string(), preset, 0}, {});
    ASSERT_EQ(outcome.error, sedrin::kEncodeOK) << outcome.message;
    ASSERT_EQ(outcome.audioCodec, "") << "the noise decoded after all";
    EXPECT_NE(outcome.notice, "");
    GorvikFile file;
    ASSERT_TRUE(file.Open(out.u16string().c_str(), false));
    EXPECT_TRUE(file.HasVideo());
    EXPECT_FALSE(file.HasAudio());
}

} // namespace
