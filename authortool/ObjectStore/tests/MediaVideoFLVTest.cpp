// FLV import and export of embedded video items: the frame limit, frames
// placed by time stamp, the measured frame rate, frame sizes by codec, audio
// runs, refused codecs and files, and export followed by import.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/GorvikFile.h"
#include "ObjectStore/MediaVideoStream.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/AuthorSound.h"

namespace mediavideoflvtest {

namespace fs = std::filesystem;
using Video = CMediaVideoStream;

// Collects the texts of message boxes.
class Alerts : public kestoprocore::alerts::AlertHandler
{
public:
    std::vector<std::u16string> texts;

protected:
    // Records the text in place of a dialog and returns 0 as the box's result. The title and the
    // style flags are ignored, so tests can check the wording and the number of messages but not
    // the kind of box.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return 0;
    }
};

// Gives each test its own document, temporary directory and list of alerts. Tests write an FLV
// file with Write, read it with Import, and then look at the item's nodes or at alerts.texts.
class MediaVideoFLVTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler that was installed before comes back as the return value and has to be kept,
        // because TearDown puts it back.
        m_previous = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name together keep test runs that go on at the same time out
        // of each other's files.
        dir = fs::temp_directory_path() / ("video-flv-" + std::to_string(getpid()) + "-" + info->name());
        fs::create_directories(dir);
    }
    // This runs before the fixture's members are destroyed, so doc and alerts still exist here.
    // The alert handler must be swapped back at this point, or the global handler would go on
    // pointing at a dead Alerts object.
    void TearDown() override
    {
        ForgetMediaDocument(&doc);
        kestoprocore::alerts::InstallMasterAlertHandler(m_previous);
        fs::remove_all(dir);
    }
    // Creates a file in the test's directory, lets fill add the messages, and closes it before the
    // path is returned, so that a following import reads a finished file. EXPECT is used because
    // ASSERT cannot be used in a function that returns a value.
    std::u16string Write(const char* name, const std::function<void(GorvikFile&)>& fill)
    {
        const std::u16string path = (dir / name).u16string();
        GorvikFile file;
        EXPECT_TRUE(file.Open(path.c_str(), true));
        fill(file);
        file.Close();
        return path;
    }
    // Sets the document's frame rate before the import, since frames are placed at that rate. With
    // codec given, the caller's value goes in and the chosen codec comes back through it; without
    // it a local 0 is used and the result is dropped.
    bool Import(Video& item, const std::u16string& path, int fps, int* codec = nullptr, bool keep = false,
                bool interactive = false)
    {
        // The document takes its rate as 16.16 fixed point, so 10 fps is passed as 10 << 16 =
        // 655360.
        doc.SetFrameRate(fps << 16);
        int chosen = 0;
        return item.ImportFLV(&doc, path.c_str(), codec ? codec : &chosen, keep, true, interactive);
    }
    // The video nodes as text: "K" key, "F" frame, "-" filler.
    static std::string Shape(const Video& item)
    {
        std::string out;
        // An empty node is shown as filler whatever its flags say, because the length is tested
        // before the key flag. A key frame, an empty node and an inter frame give "K-F".
        for (const Video::Node& node : item.Nodes(Video::kVideoList))
            out += node.length == 0 ? '-' : (node.flags & Video::kKeyFrame) ? 'K' : 'F';
        return out;
    }

    CSketchDoc doc;
    Alerts alerts;
    fs::path dir;

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

// A Spark picture header of 320 x 240 and a few bytes.
const uint8_t kSparkFrame[] = {0x00, 0x00, 0x80, 0x02, 0x80, 0xAA, 0xBB};

// Writes count frames with the same payload, with a key frame at 0, 10, 20 and so on. Time stamps
// are cut down to whole milliseconds: at 30 fps they are 0, 33, 66, 100, and at 10 fps exactly 0,
// 100, 200.
void VideoFrames(GorvikFile& file, int count, double fps, GorvikFile::flvCodecType codec = GorvikFile::kCodecSpark)
{
    for (int i = 0; i < count; ++i)
        file.WriteVideoMessage(static_cast<int>(i * 1000 / fps), codec,
                               i % 10 == 0 ? GorvikFile::kKeyFrame : GorvikFile::kInterFrame, kSparkFrame,
                               sizeof kSparkFrame);
}

TEST_F(MediaVideoFLVTest, SixteenThousandFramesImportAndOneMoreIsRefused)
{
    const std::u16string limit = Write("limit.flv", [](GorvikFile& f) { VideoFrames(f, Video::kMaxFLVFrames, 30); });
    Video item;
    ASSERT_TRUE(Import(item, limit, 30));
    EXPECT_EQ(item.CountFrames(), Video::kMaxFLVFrames);
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(item.mediaType, uint32_t{Video::kSpark});
    EXPECT_EQ(item.width, 320);
    EXPECT_EQ(item.height, 240);
    EXPECT_EQ(item.frameRate, 30);
    // The duration is in seconds and follows from the frame count: 16,000 frames at 30 fps are
    // about 533.33 s.
    EXPECT_NEAR(item.duration, Video::kMaxFLVFrames / 30.0, 1e-9);

    const std::u16string over =
        Write("over.flv", [](GorvikFile& f) { VideoFrames(f, Video::kMaxFLVFrames + 1, 30); });
    Video refused;
    EXPECT_FALSE(Import(refused, over, 30));
    ASSERT_EQ(alerts.texts.size(), 1u);
    // rfind with start position 0 can match at the beginning alone, so this is a prefix test. Text
    // after the quoted sentence may change without breaking it. The other message checks work the
    // same way.
    EXPECT_EQ(alerts.texts[0].rfind(u"You cannot embed this FLV file because it consumes too much memory.", 0), 0u);
    // A refused import must leave no frames behind in the item.
    EXPECT_EQ(refused.CountFrames(), 0);
}

TEST_F(MediaVideoFLVTest, FramesArePlacedByTimeStampAtTheDocumentRate)
{
    const std::u16string path = Write("steps.flv", [](GorvikFile& f) { VideoFrames(f, 3, 10); });
    struct Case
    {
        int fps;
        const char* shape;
    };
    // 0, 100 and 200 ms: a 10 fps file.
    for (const Case& c : {Case{20, "K-F-F"}, Case{10, "KFF"}, Case{5, "KFF"}}) {
        // At 20 fps a frame lasts 50 ms, so 100 and 200 ms fall on frames 2 and 4 and fillers take
        // up 1 and 3. At 5 fps a frame lasts 200 ms and the first two stamps share a frame, yet
        // all three file frames are kept, one after the other.
        SCOPED_TRACE(c.fps);
        Video item;
        ASSERT_TRUE(Import(item, path, c.fps));
        EXPECT_EQ(Shape(item), c.shape);
        const uint8_t* data = nullptr;
        int32_t perUnit = 0;
        // Looks up the last frame, index 4 at 20 fps and index 2 at the other rates. Its bytes
        // must be the written payload, which shows that the fillers have not shifted the data.
        ASSERT_TRUE(item.LinkTo(Video::kVideoList, &data, &perUnit, static_cast<int32_t>(item.CountFrames()) - 1,
                                nullptr));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::memcmp(data, kSparkFrame, sizeof kSparkFrame), 0);
    }
    // A 30 fps file in a 15 fps document keeps one file frame per frame.
    const std::u16string fast = Write("fast.flv", [](GorvikFile& f) { VideoFrames(f, 30, 30); });
    Video item;
    ASSERT_TRUE(Import(item, fast, 15));
    EXPECT_EQ(item.CountFrames(), 30);
    // Time stamps that go back never give a frame before the first.
    const std::u16string back = Write("back.flv", [](GorvikFile& f) {
        // The third stamp lies before the first one. At 30 fps it would be frame 3 while the item
        // starts at frame 15, so placing it by time alone would give a negative position.
        for (int time : {500, 600, 100, 700})
            f.WriteVideoMessage(time, GorvikFile::kCodecSpark, GorvikFile::kInterFrame, kSparkFrame,
                                sizeof kSparkFrame);
    });
    Video wandering;
    ASSERT_TRUE(Import(wandering, back, 30));
    // All four messages must survive. The exact number of nodes is left open, because fillers may
    // be added between them.
    EXPECT_GE(wandering.CountFrames(), 4);
    // The start comes from the first message's stamp: 500 ms at 30 fps is frame 15.
    EXPECT_EQ(wandering.startFrame, 15);
}

TEST_F(MediaVideoFLVTest, EmptyFramesStopAtTheTimelinesLastFrame)
{
    // Two frames five hours apart at 60 fps would need a million empty
    // frames; the second frame follows the timeline's last one instead, and
    // a third after it.
    const std::u16string path = Write("hours.flv", [](GorvikFile& f) {
        // Five hours are 18,000 s, which at 60 fps would be frame 1,080,000. The third stamp is a
        // second later, or 60 frames, but once the limit is reached no fillers are put before it
        // either.
        for (int time : {0, 5 * 3600 * 1000, 5 * 3600 * 1000 + 1000})
            f.WriteVideoMessage(time, GorvikFile::kCodecSpark, GorvikFile::kKeyFrame, kSparkFrame,
                                sizeof kSparkFrame);
    });
    Video item;
    ASSERT_TRUE(Import(item, path, 60));
    const std::string shape = Shape(item);
    // The first frame and 15,999 fillers fill the timeline's 16,000 frames, at indexes 0 to 15999.
    // The two late frames then sit at 16000 and 16001, which makes 16,002 nodes.
    ASSERT_EQ(shape.size(), 16002u);
    EXPECT_EQ(shape.front(), 'K');
    // The search starts behind the first key frame, so a result of 16000 proves that everything
    // from 1 to 15999 is filler.
    EXPECT_EQ(shape.find_first_not_of('-', 1), 16000u);
    EXPECT_EQ(shape.substr(16000), "KK");
}

TEST_F(MediaVideoFLVTest, AverageFrameRateIsWholeFramesPerSecond)
{
    const std::u16string ntsc = Write("ntsc.flv", [](GorvikFile& f) { VideoFrames(f, 30, 29.97); });
    Video item;
    // The last of the 30 stamps is 967 ms. The 29 intervals up to it give about 29.99 frames per
    // second, and the expected 29 shows that the fraction is dropped, not rounded.
    EXPECT_EQ(item.CalculateAverageFrameRate(ntsc.c_str()), 29);
    // The same call also leaves the message count and the first time stamp in the item.
    EXPECT_EQ(item.videoMessageCount, 30);
    EXPECT_EQ(item.firstVideoTime, 0);
    const std::u16string one = Write("one.flv", [](GorvikFile& f) { VideoFrames(f, 1, 10); });
    Video single;
    // One frame spans no time, so no rate can be measured and the result is 0. A file that cannot
    // be opened gives the same 0.
    EXPECT_EQ(single.CalculateAverageFrameRate(one.c_str()), 0);
    EXPECT_EQ(single.CalculateAverageFrameRate((dir / "missing.flv").u16string().c_str()), 0);
}

TEST_F(MediaVideoFLVTest, FrameSizesByCodec)
{
    struct Case
    {
        const char* name;
        GorvikFile::flvCodecType codec;
        std::vector<uint8_t> data;
        // The expected size; 0 stands for a size that cannot be read from the data, and the lookup
        // must then return false.
        unsigned width, height;
    };
    // The expected VP6 sizes follow from macroblocks of 16 pixels: 20 x 15 of them are 320 x 240,
    // and the adjustment of 2 and 1 leaves 318 x 239. The short entries end before the size is
    // complete and must be reported as unknown.
    const Case cases[] = {
        {"spark.flv", GorvikFile::kCodecSpark, {0x00, 0x00, 0x80, 0x02, 0x80, 0xAA}, 320, 240},
        // Screen video: the flags byte first, then 4 + 12 bits each.
        {"screen.flv", GorvikFile::kCodecScreen, {0x13, 0x31, 0x40, 0x20, 0xF0, 0, 0}, 320, 240},
        {"screen-short.flv", GorvikFile::kCodecScreen, {0x13, 0x31, 0x40}, 0, 0},
        // VP6: the adjustment byte (2 columns, 1 row less), then the key
        // frame header of 20 x 15 macroblocks.
        {"vp6.flv", GorvikFile::kCodecVP6, {0x21, 0x00, 0x46, 15, 20, 15, 20}, 318, 239},
        {"vp6-prefix-only.flv", GorvikFile::kCodecVP6, {0x21}, 0, 0},
        // VP6 with alpha: the adjustment byte and a 24-bit alpha offset.
        {"vp6a.flv", GorvikFile::kCodecVP6Alpha, {0x00, 0x00, 0x00, 0x06, 0x00, 0x46, 9, 11, 9, 11}, 176, 144},
        {"vp6a-short.flv", GorvikFile::kCodecVP6Alpha, {0x00, 0x00, 0x00}, 0, 0},
        {"other.flv", GorvikFile::kCodec1, {0x00, 0x00, 0x80, 0x02, 0x80, 0xAA}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = Write(c.name, [&](GorvikFile& f) {
            f.WriteVideoMessage(0, c.codec, GorvikFile::kKeyFrame, c.data.data(), static_cast<int>(c.data.size()));
        });
        Video item;
        // Starting at 99 shows that the lookup itself writes the zeros when it finds no size.
        unsigned width = 99;
        unsigned height = 99;
        EXPECT_EQ(item.GetFLVFrameDimensions(path.c_str(), width, height), c.width != 0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        Video imported;
        // An unknown frame size does not stop the import. The item's own width and height are
        // compared just for the entries that have a size.
        ASSERT_TRUE(Import(imported, path, 12));
        if (c.width) {
            EXPECT_EQ(imported.width, static_cast<int32_t>(c.width));
            EXPECT_EQ(imported.height, static_cast<int32_t>(c.height));
        }
    }
    // Only files named .flv (any case) are read.
    const std::u16string upper = Write("CLIP.FLV", [](GorvikFile& f) { VideoFrames(f, 1, 10); });
    Video item;
    unsigned width = 0;
    unsigned height = 0;
    EXPECT_TRUE(item.GetFLVFrameDimensions(upper.c_str(), width, height));
    // The copy has the same bytes under another extension, so the refusal can come from the name
    // alone.
    fs::copy_file(dir / "CLIP.FLV", dir / "clip.f4v");
    EXPECT_FALSE(item.GetFLVFrameDimensions((dir / "clip.f4v").u16string().c_str(), width, height));
    // The call before had found a width for the upper-case file, so 0 here shows that a refused
    // file clears the result.
    EXPECT_EQ(width, 0u);
}

// 16-bit mono PCM of `samples` samples, each the value `value`.
std::vector<uint8_t> Pcm(int samples, int16_t value)
{
    // Each sample takes two bytes, copied in the byte order of the machine. The tests store this
    // as little-endian PCM, so they rely on a little-endian host.
    std::vector<uint8_t> bytes(static_cast<size_t>(samples) * 2);
    for (int i = 0; i < samples; ++i)
        std::memcpy(bytes.data() + 2 * i, &value, 2);
    return bytes;
}

TEST_F(MediaVideoFLVTest, AudioRunsThatDoNotMatchTheFirstBecomeSilence)
{
    // 100 ms of 22 kHz, 100 ms of 44 kHz, 100 ms of 22 kHz (little-endian
    // 16-bit mono PCM).
    const std::vector<uint8_t> first = Pcm(2205, 1000);
    // Twice as many samples as in the first run, but at twice the rate, so both runs last 100 ms.
    const std::vector<uint8_t> other = Pcm(4410, 2000);
    const std::vector<uint8_t> last = Pcm(2205, 3000);
    const std::u16string path = Write("audio.flv", [&](GorvikFile& f) {
        VideoFrames(f, 3, 10);
        f.WriteAudioMessage(0, 0x3A, first.data(), static_cast<int>(first.size()));
        // The flags byte differs from 0x3A in the rate bits alone: same PCM format, 16 bits and
        // mono, but 44 kHz. That is enough for the run not to match the first one.
        f.WriteAudioMessage(100, 0x3E, other.data(), static_cast<int>(other.size()));
        f.WriteAudioMessage(200, 0x3A, last.data(), static_cast<int>(last.size()));
    });
    Video item;
    ASSERT_TRUE(Import(item, path, 10));
    EXPECT_EQ(item.audioRate, 22050);
    EXPECT_EQ(item.audioBits, 16);
    EXPECT_EQ(item.audioChannels, 1);
    // The codec is kept as the high four bits of the flags byte, in place: 0x30 from 0x3A, not 3.
    EXPECT_EQ(item.audioCodec, 0x30);
    ASSERT_EQ(item.Nodes(Video::kAudioList).size(), 3u);
    // The replaced run is measured in time at the first run's rate, so its 100 ms take 2205
    // samples and not the 4410 of the file. The total is 6615 samples, or 13,230 bytes.
    EXPECT_EQ(item.UsedSize(Video::kAudioList), 3u * 2205 * 2);
    auto sampleAt = [&](size_t index) {
        int16_t value = 0;
        std::memcpy(&value, item.Data(Video::kAudioList) + 2 * index, 2);
        return value;
    };
    EXPECT_EQ(sampleAt(0), 1000);
    // The silence covers samples 2205 to 4409; its first and last sample are checked, and then the
    // first sample of the third run.
    EXPECT_EQ(sampleAt(2205), 0);
    EXPECT_EQ(sampleAt(2 * 2205 - 1), 0);
    EXPECT_EQ(sampleAt(2 * 2205), 3000);
    item.InitializeSound();
    ASSERT_NE(item.Sound(), nullptr);
    // The sound's format is the flags byte of the first run without its codec bits: 0x3A gives
    // 0x0A.
    EXPECT_EQ(item.Sound()->format, 0x0A);
    EXPECT_EQ(item.Sound()->nSamples, 3u * 2205);
}

TEST_F(MediaVideoFLVTest, SilenceNeverReachesPastTheItemsTimeline)
{
    // 100 ms of 22 kHz, an empty message (a gap), then a run at a time
    // stamp; three frames at 10 fps span 300 ms.
    const std::vector<uint8_t> first = Pcm(2205, 1000);
    const std::vector<uint8_t> late = Pcm(2205, 3000);
    struct Case
    {
        const char* name;
        bool video;
        int fps;
        int lateTime;
        uint32_t usedBytes;   // what the audio list holds
    };
    // Without video the item may run as long as a timeline's 16,000 frames
    // at the document rate (266.6 s at 60 fps).
    const Case cases[] = {
        {"inside", true, 10, 250, (2205u + 3307u + 2205u) * 2},
        {"last-moment", true, 10, 299, (2205u + 4387u + 2205u) * 2},
        {"at-the-end", true, 10, 300, 2205u * 2},
        {"hours-late", true, 10, 5 * 3600 * 1000, 2205u * 2},
        {"audio-only", false, 60, 200 * 1000, (2205u + 4407795u + 2205u) * 2},
        {"audio-only-hours-late", false, 60, 5 * 3600 * 1000, 2205u * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = Write((std::string(c.name) + ".flv").c_str(), [&](GorvikFile& f) {
            if (c.video)
                VideoFrames(f, 3, 10);
            f.WriteAudioMessage(0, 0x3A, first.data(), static_cast<int>(first.size()));
            f.WriteAudioMessage(100, 0x3A, nullptr, 0);
            f.WriteAudioMessage(c.lateTime, 0x3A, late.data(), static_cast<int>(late.size()));
        });
        Video item;
        ASSERT_TRUE(Import(item, path, c.fps));
        EXPECT_EQ(item.UsedSize(Video::kAudioList), c.usedBytes);
        EXPECT_EQ(item.audioRate, 22050);
        int16_t lastSample = 0;
        // Reads the last stored sample. It is 3000 if the late run was taken and 1000 if the list
        // ends with the first run, so a list of the right size with the wrong content also fails.
        std::memcpy(&lastSample, item.Data(Video::kAudioList) + item.UsedSize(Video::kAudioList) - 2, 2);
        EXPECT_EQ(lastSample, c.usedBytes == 2205u * 2 ? 1000 : 3000);
    }
}

TEST_F(MediaVideoFLVTest, RefusedCodecsAndAudio)
{
    const std::u16string spark = Write("spark.flv", [](GorvikFile& f) { VideoFrames(f, 2, 10); });
    // An item of another codec keeps it: the import is refused.
    Video vp6(Video::kVP6);
    // With keep set, the codec passed in has to agree with the file's. Here it is VP6 against a
    // Spark file.
    int codec = Video::kVP6;
    EXPECT_FALSE(Import(vp6, spark, 10, &codec, true));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"The video file you are attempting to import is compressed with a different", 0),
              0u);
    // The same codec imports; a blank item takes the file's.
    codec = Video::kSpark;
    Video same(Video::kSpark);
    EXPECT_TRUE(Import(same, spark, 10, &codec, true));
    // With no codec chosen and a blank item, the file decides, and the choice comes back both
    // through codec and in the item's media type.
    codec = 0;
    Video blank(Video::kScriptVideo);
    EXPECT_TRUE(Import(blank, spark, 10, &codec, true));
    EXPECT_EQ(codec, Video::kSpark);
    EXPECT_EQ(blank.mediaType, uint32_t{Video::kSpark});

    // Audio of an unsupported format (11) and no video, interactively.
    const uint8_t speex[4] = {1, 2, 3, 4};
    const std::u16string audioOnly =
        Write("speex.flv", [&](GorvikFile& f) { f.WriteAudioMessage(0, 0xB2, speex, sizeof speex); });
    // Cleared so that the count of one below belongs to the next import and not to the refusal
    // above.
    alerts.texts.clear();
    Video item;
    EXPECT_FALSE(Import(item, audioOnly, 10, nullptr, false, true));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"The selected FLV file contains an unsupported audio codec.", 0), 0u);
    // With supported video: only the video is taken, and the import fails.
    const std::u16string both = Write("both.flv", [&](GorvikFile& f) {
        VideoFrames(f, 2, 10);
        f.WriteAudioMessage(0, 0xB2, speex, sizeof speex);
    });
    alerts.texts.clear();
    Video withVideo;
    EXPECT_FALSE(Import(withVideo, both, 10, nullptr, false, true));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"The selected FLV file contains a supported video codec and an unsupported", 0),
              0u);
    // Not interactive: no message, the video imports.
    alerts.texts.clear();
    // The same file as before, but with Import's default of interactive off: the unsupported audio
    // is passed over and the result is true.
    Video quiet;
    EXPECT_TRUE(Import(quiet, both, 10));
    EXPECT_EQ(quiet.CountFrames(), 2);
    EXPECT_TRUE(alerts.texts.empty());

    // Not an FLV file, or no file: false without a message.
    std::ofstream(dir / "text.flv") << "not a video";
    // The stream that wrote the text was a temporary, so it was flushed and closed at the end of
    // its statement, before this import opens the file.
    EXPECT_FALSE(Import(item, (dir / "text.flv").u16string(), 10));
    EXPECT_FALSE(Import(item, (dir / "none.flv").u16string(), 10));
    EXPECT_TRUE(alerts.texts.empty());
}

TEST_F(MediaVideoFLVTest, AFileCutShortImportsWhatItHolds)
{
    const std::u16string path = Write("cut.flv", [](GorvikFile& f) { VideoFrames(f, 5, 10); });
    const auto size = fs::file_size(dir / "cut.flv");
    // By the FLV layout, the first 13 bytes are the file header and the size field after it, so
    // that cut holds no message at all, and 20 ends inside the first message's header. The cuts
    // counted from the end fall in or just behind the last messages. All of them must import with
    // true.
    for (uintmax_t cut : {size - 1, size - 10, size - 30, uintmax_t{20}, uintmax_t{13}}) {
        SCOPED_TRACE(cut);
        // Overwriting brings back the full length on every pass; without it the next cut would be
        // applied to a file that is already shortened.
        fs::copy_file(dir / "cut.flv", dir / "short.flv", fs::copy_options::overwrite_existing);
        fs::resize_file(dir / "short.flv", cut);
        Video item;
        EXPECT_TRUE(Import(item, (dir / "short.flv").u16string(), 10));
        EXPECT_LE(item.CountFrames(), 5);
        // A frame is either there in full or missing; a partly read payload would show up as
        // another length.
        for (const Video::Node& node : item.Nodes(Video::kVideoList))
            EXPECT_TRUE(node.length == 0 || node.length == sizeof kSparkFrame);
    }
}

// The messages of an FLV file: type, time and first data byte.
struct Message
{
    int type;
    int time;
    // For audio this is the flags byte as read. For video it is put together again from frame type
    // and codec.
    int flags;
};

// Reads a file from start to end and lists its messages in file order. A file that does not open
// gives an empty list, and a message that cannot be read ends the list with what was found so far.
// Whatever is not audio is read as video.
std::vector<Message> Messages(const std::u16string& path)
{
    std::vector<Message> out;
    GorvikFile file;
    if (!file.Open(path.c_str(), false))
        return out;
    for (int type; (type = file.PeekMessageType()) >= 0;) {
        int time = 0;
        void* data = nullptr;
        int size = 0;
        if (type == GorvikFile::kAudioMessage) {
            unsigned char flags = 0;
            if (!file.ReadAudioMessage(time, flags, &data, size))
                break;
            out.push_back({type, time, flags});
        } else {
            GorvikFile::flvCodecType codec = GorvikFile::kCodecOther;
            GorvikFile::flvFrameType frameType = GorvikFile::kOtherFrame;
            if (!file.ReadVideoMessage(time, codec, frameType, &data, size))
                break;
            // A key frame gives 0x10 and any other frame type 0x20, joined with the codec number,
            // so a VP6 key frame is 0x14 and a VP6 inter frame 0x24.
            out.push_back({type, time, (frameType == GorvikFile::kKeyFrame ? 0x10 : 0x20) | codec});
        }
    }
    return out;
}

TEST_F(MediaVideoFLVTest, ExportedItemsComeBackWithTheSameFrames)
{
    // The audio settings used further down are stored in a publish profile, so the document is
    // given one first.
    doc.AddProfile(u"Default");
    doc.SetFrameRate(10 << 16);
    auto* item = new Video(Video::kVP6);
    item->Create(&doc, true);
    // The leading byte is the VP6 adjustment. It is 0, so nothing is taken off the 20 macroblocks
    // and the width comes back as the full 320.
    const uint8_t key[] = {0x00, 0x00, 0x46, 15, 20, 15, 20, 1, 2, 3};
    const uint8_t inter[] = {0x00, 0x80, 7, 7, 7};
    ASSERT_TRUE(item->Attach(Video::kVideoList, key, sizeof key, 1, Video::kKeyFrame | Video::kFromFile));
    ASSERT_TRUE(item->Attach(Video::kVideoList, nullptr, 0, 1, 0));
    ASSERT_TRUE(item->Attach(Video::kVideoList, inter, sizeof inter, 1, Video::kFromFile));
    ASSERT_TRUE(item->Attach(Video::kVideoList, inter, sizeof inter, 1, Video::kFromFile));

    // Without audio: video messages only, none for the filler; the header
    // says video only.
    const std::u16string silent = (dir / "silent.flv").u16string();
    item->ExportFLV(silent.c_str());
    const std::vector<Message> messages = Messages(silent);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].flags, 0x14);
    // The second message is frame 2, since the filler at frame 1 is not written. At 10 fps it is
    // stamped 200 ms.
    EXPECT_EQ(messages[1].time, 200);
    EXPECT_EQ(messages[1].flags, 0x24);
    GorvikFile header;
    ASSERT_TRUE(header.Open(silent.c_str(), false));
    EXPECT_TRUE(header.HasVideo());
    EXPECT_FALSE(header.HasAudio());
    header.Close();
    Video back;
    ASSERT_TRUE(Import(back, silent, 10));
    // The filler is not in the file; import makes it again from the gap between 0 and 200 ms,
    // which brings the count back to four.
    ASSERT_EQ(back.Nodes(Video::kVideoList).size(), 4u);
    EXPECT_EQ(back.mediaType, uint32_t{Video::kVP6});
    EXPECT_EQ(back.width, 320);
    // Frame 1 is left out because it is the filler and has no bytes to compare.
    for (int frame : {0, 2, 3}) {
        const uint8_t* a = nullptr;
        const uint8_t* b = nullptr;
        int32_t aBytes = 0;
        int32_t bBytes = 0;
        ASSERT_TRUE(item->LinkTo(Video::kVideoList, &a, &aBytes, frame, nullptr));
        ASSERT_TRUE(back.LinkTo(Video::kVideoList, &b, &bBytes, frame, nullptr));
        ASSERT_EQ(aBytes, bBytes);
        EXPECT_EQ(std::memcmp(a, b, static_cast<size_t>(aBytes)), 0) << frame;
    }

    // With audio (a second of 22 kHz 16-bit mono): the audio form follows
    // the stream settings, and the audio comes back at the chosen rate.
    item->audioRate = 22050;
    item->audioBits = 16;
    item->audioChannels = 1;
    std::vector<uint8_t> pcm(22050 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(i * 0.05));
        std::memcpy(pcm.data() + 2 * i, &v, 2);
    }
    ASSERT_TRUE(item->Attach(Video::kAudioList, pcm.data(), static_cast<int32_t>(pcm.size()), 1, 0));
    struct Case
    {
        int compress, format;
        int audioFlags;
        double rate;
    };
    // Stream format 4: 22 kHz mono (6: 44 kHz mono).
    const Case cases[] = {{0, 4, 0x3A, 22050}, {2, 4, 0x1A, 22050}, {18, 4, 0x6A, 22050}, {7, 6, 0x26, 11025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compress);
        doc.WritePublishProfileInt(u"Vector", u"Stream Compress", c.compress);
        doc.WritePublishProfileInt(u"Vector", u"Stream Format", c.format);
        const std::u16string path = (dir / ("audio" + std::to_string(c.compress) + ".flv")).u16string();
        item->ExportFLV(path.c_str());
        const std::vector<Message> written = Messages(path);
        int audioMessages = 0;
        for (const Message& m : written)
            if (m.type == GorvikFile::kAudioMessage) {
                ++audioMessages;
                EXPECT_EQ(m.flags, c.audioFlags);
            }
        // Without this check, a file with no audio would pass the loop above unnoticed.
        EXPECT_GT(audioMessages, 0);
        Video again;
        ASSERT_TRUE(Import(again, path, 10));
        EXPECT_EQ(again.Nodes(Video::kVideoList).size(), 4u);
        EXPECT_EQ(again.audioRate, c.rate);
        // Audio that was written compressed also comes back as 16-bit samples.
        EXPECT_EQ(again.audioBits, 16);
        EXPECT_GT(again.UsedSize(Video::kAudioList), 0u);
    }
}

TEST_F(MediaVideoFLVTest, AudioTooShortForTheWrittenRateExportsTheVideoAlone)
{
    doc.AddProfile(u"Default");
    doc.SetFrameRate(10 << 16);
    auto* item = new Video(Video::kSpark);
    item->Create(&doc, true);
    ASSERT_TRUE(item->Attach(Video::kVideoList, kSparkFrame, sizeof kSparkFrame, 1, Video::kKeyFrame));
    ASSERT_TRUE(item->Attach(Video::kVideoList, kSparkFrame, sizeof kSparkFrame, 1, 0));
    // One sample at 44 kHz is none at 5.5 or 11 kHz.
    item->audioRate = 44100;
    item->audioBits = 16;
    item->audioChannels = 1;
    const std::vector<uint8_t> one = Pcm(1, 5000);
    ASSERT_TRUE(item->Attach(Video::kAudioList, one.data(), static_cast<int32_t>(one.size()), 1, 0));
    // Stream format 0: 5.5 kHz mono; uncompressed, ADPCM, MP3, Nellymoser.
    for (int compress : {0, 2, 7, 18}) {
        SCOPED_TRACE(compress);
        doc.WritePublishProfileInt(u"Vector", u"Stream Compress", compress);
        doc.WritePublishProfileInt(u"Vector", u"Stream Format", 0);
        const std::u16string path = (dir / ("short" + std::to_string(compress) + ".flv")).u16string();
        item->ExportFLV(path.c_str());
        const std::vector<Message> written = Messages(path);
        // Two messages for two frames: the lost audio must not leave an empty message behind, and
        // the file header must not announce audio either.
        ASSERT_EQ(written.size(), 2u);
        for (const Message& m : written)
            EXPECT_EQ(m.type, GorvikFile::kVideoMessage);
        GorvikFile header;
        ASSERT_TRUE(header.Open(path.c_str(), false));
        EXPECT_FALSE(header.HasAudio());
    }
}

// Writing every frame in order passes over each node of the list once: the walk
// through the frame list goes on from the frame before (fillers and a node
// of no duration included), and a time before the cursor starts over.
TEST_F(MediaVideoFLVTest, WritingTheFramesInOrderPassesEachNodeOnce)
{
    Video item(Video::kSpark);
    constexpr int kFrames = Video::kMaxFLVFrames;
    for (int i = 0; i < kFrames; ++i) {
        // Frames 1, 4, 7 and so on are fillers, 5333 of the 16,000.
        const bool filler = i % 3 == 1;
        ASSERT_TRUE(item.Attach(Video::kVideoList, filler ? nullptr : kSparkFrame, filler ? 0 : sizeof kSparkFrame,
                                1, i == 0 ? uint32_t{Video::kKeyFrame} : 0u));
    }
    // This last node has no duration, so it holds no frame, but a walk past the end still has to
    // get over it.
    ASSERT_TRUE(item.Attach(Video::kVideoList, nullptr, 0, 0, 0));
    const std::u16string path = Write("walk.flv", [&](GorvikFile& file) {
        // One cursor is shared by all the calls below. It carries the position from frame to frame
        // and counts the nodes passed in steps.
        Video::ListCursor cursor;
        for (int frame = 0; frame < kFrames; ++frame)
            item.ExportFLVVideoFrame(file, 10.0, frame, cursor);
        // Frame 0 costs no step and every later frame one, which makes 15,999. Starting from the
        // front for every frame would take about 128 million.
        EXPECT_EQ(cursor.steps, kFrames - 1);
        // Past the end: the node of no duration is passed, nothing found.
        EXPECT_FALSE(item.LinkTo(Video::kVideoList, nullptr, nullptr, kFrames, nullptr, cursor));
        // Two more steps, over the last frame's node and over the node of no duration.
        EXPECT_EQ(cursor.steps, kFrames + 1);
        // Back to an earlier frame: found again from the start.
        const uint8_t* data = nullptr;
        int32_t perUnit = 0;
        ASSERT_TRUE(item.LinkTo(Video::kVideoList, &data, &perUnit, 2, nullptr, cursor));
        EXPECT_EQ(cursor.index, 2u);
        EXPECT_EQ(perUnit, int32_t{sizeof kSparkFrame});
        // Going back to frame 2 restarts at the front and passes nodes 0 and 1. The restart resets
        // the position but not the count, so two steps are added.
        EXPECT_EQ(cursor.steps, kFrames + 3);
    });
    const std::vector<Message> written = Messages(path);
    // Fillers are not written, so 16,000 less 5333 leaves 10,667 messages.
    EXPECT_EQ(written.size(), size_t{kFrames - kFrames / 3});
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0].flags, 0x12);
    // Frame 1 is a filler, so the second message is frame 2, at 200 ms with 10 fps.
    EXPECT_EQ(written[1].time, 200);
}

}  // namespace mediavideoflvtest
