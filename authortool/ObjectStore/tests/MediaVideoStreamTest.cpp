// Embedded video items and their instances: the frame store, the sound of
// the audio list, records by document version, the content file, damaged
// stored forms, the library's questions and the instances' upkeep, records,
// bounds and placeholder drawing.
#include "ObjectStore/MediaVideoStream.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ObjectStore/MediaDocument.h"
#include "Geometry/Path.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/WizardDataCollection.h"
#include "RecordBytes.h"
#include "TestDocument.h"
#include "XKS/XKSIOFile.h"
#include "playerengine/AuthorSound.h"
#include "playerengine/Bitmap.h"

namespace mediavideostreamtest {

namespace fs = std::filesystem;
using recordtest::Bytes;
using Video = CMediaVideoStream;

class MediaVideoStreamTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void TearDown() override
    {
        ForgetMediaDocument(&doc);
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    // A new item of `type` in the document with media number `number`.
    Video& AddVideo(uint16_t number, uint32_t type = Video::kSpark)
    {
        auto* item = new Video(type);
        item->Create(&doc, true);
        item->mediaNumber = number;
        return *item;
    }
    Bytes WriteContent(Video& item)
    {
        CXksIoFile out(CXksIoFile::kXksIoPlainFile);
        EXPECT_TRUE(out.Open(path.u16string().c_str(), CXksIoFile::kXksIoWrite, nullptr, 0, nullptr));
        EXPECT_TRUE(item.WriteXKSContent(out));
        out.Close();
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    bool ReadContent(Video& item, const Bytes& bytes)
    {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        CXksIoFile in(CXksIoFile::kXksIoPlainFile);
        if (!in.Open(path.u16string().c_str(), CXksIoFile::kXksIoRead, nullptr, 0, nullptr))
            return false;
        return item.ReadXKSContent(in);
    }

    CSketchDoc doc;
    fs::path path = fs::temp_directory_path() / ("video-content-" + std::to_string(getpid()) + ".dat");
};

// Three frames "aa", a filler of duration 2, "bbbb" over 2 frames.
void FillFrames(Video& item)
{
    ASSERT_TRUE(item.Attach(Video::kVideoList, "aa", 2, 1, Video::kKeyFrame | Video::kFromFile));
    ASSERT_TRUE(item.Attach(Video::kVideoList, nullptr, 0, 2, 0));
    ASSERT_TRUE(item.Attach(Video::kVideoList, "bbbb", 4, 2, Video::kFromFile));
}

// Offsets in both stored forms: the settings after the lead byte, media
// type, rates, bits, channels, size, duration and script flag
// (1 + 4 + 8 + 8 + 4 * 4 + 8 + 4); the lists after the settings
// (1 + 1 + 4 + 4 + 8 + 4 more); the drop-ratio index at 51.
constexpr size_t kSettingsAt = 49;
constexpr size_t kListsAt = 71;
constexpr size_t kDropRatioAt = 51;

TEST_F(MediaVideoStreamTest, FrameStoreAppendsBackToBackAndFindsFramesByTime)
{
    Video item(Video::kSpark);
    FillFrames(item);
    EXPECT_EQ(item.CountFrames(), 3);
    EXPECT_EQ(item.CountFrames(Video::kVideoList), 5);
    EXPECT_EQ(item.UsedSize(Video::kVideoList), 6u);
    EXPECT_EQ(item.Capacity(Video::kVideoList), Video::kFirstCapacity);
    EXPECT_EQ(item.Nodes(Video::kVideoList)[2].offset, 2u);

    struct Case
    {
        int32_t time;
        bool found;
        const char* data;   // null: no data
        int32_t perUnit;
        uint32_t flags;
    };
    const Case cases[] = {
        {-1, false, nullptr, 0, 0},    {0, true, "aa", 2, 5},         {1, true, nullptr, 0, 0},
        {2, true, nullptr, 0, 0},      {3, true, "bbbb", 2, 4},       {4, true, "bb", 2, 4},
        {5, false, nullptr, 0, 0},     {1000, false, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
        int32_t perUnit = -7;
        uint32_t flags = 99;
        ASSERT_EQ(item.LinkTo(Video::kVideoList, &data, &perUnit, c.time, &flags), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(perUnit, c.perUnit);
        EXPECT_EQ(flags, c.flags);
        if (c.data) {
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(std::memcmp(data, c.data, std::strlen(c.data)), 0);
        } else {
            EXPECT_EQ(data, nullptr);
        }
    }
    // Out arguments may be null.
    EXPECT_TRUE(item.LinkTo(Video::kVideoList, nullptr, nullptr, 3, nullptr));

    // The buffer grows by a quarter once the first 128 KiB are used.
    std::vector<uint8_t> big(Video::kFirstCapacity, 7);
    ASSERT_TRUE(item.Attach(Video::kVideoList, big.data(), static_cast<int32_t>(big.size()), 1, 0));
    EXPECT_EQ(item.Capacity(Video::kVideoList), Video::kFirstCapacity + Video::kFirstCapacity / 4);
    EXPECT_EQ(item.Nodes(Video::kVideoList)[3].offset, 6u);

    item.ClearMedia();
    EXPECT_EQ(item.CountFrames(), 0);
    EXPECT_EQ(item.Capacity(Video::kVideoList), 0u);
    EXPECT_FALSE(item.LinkTo(Video::kVideoList, nullptr, nullptr, 0, nullptr));
}

TEST_F(MediaVideoStreamTest, LinkToComputesTheOffsetInSixtyFourBits)
{
    // A node of 40,000 bytes over 60,000 units: length x (time - start) is
    // beyond 32 bits at the end.
    Video item(Video::kSpark);
    std::vector<uint8_t> bytes(40000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(item.Attach(Video::kAudioList, bytes.data(), 40000, 60000, 0));
    const uint8_t* data = nullptr;
    int32_t perUnit = 1;
    ASSERT_TRUE(item.LinkTo(Video::kAudioList, &data, &perUnit, 59999, nullptr));
    // 40,000 / 60,000 bytes per unit is 0: no data pointer.
    EXPECT_EQ(perUnit, 0);
    EXPECT_EQ(data, nullptr);

    Video wide(Video::kSpark);
    std::vector<uint8_t> more(200000);
    ASSERT_TRUE(wide.Attach(Video::kAudioList, more.data(), 200000, 20000, 0));
    ASSERT_TRUE(wide.LinkTo(Video::kAudioList, &data, &perUnit, 19999, nullptr));
    EXPECT_EQ(perUnit, 10);
    EXPECT_EQ(data, wide.Data(Video::kAudioList) + 199990);
}

TEST_F(MediaVideoStreamTest, SoundOfTheAudioList)
{
    struct Case
    {
        double rate;
        int32_t bits, channels;
        uint16_t format;
    };
    const Case cases[] = {{5512, 8, 1, 0x00}, {11025, 16, 1, 0x06}, {22050, 8, 2, 0x09},
                          {44100, 16, 2, 0x0F}, {48000, 16, 2, 0x0F}, {8000, 8, 1, 0x0C},
                          // Rates no whole number holds (damaged documents).
                          {1e300, 16, 2, 0x0F}, {-1e300, 8, 1, 0x0C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Video item(Video::kSpark);
        item.audioRate = c.rate;
        item.audioBits = c.bits;
        item.audioChannels = c.channels;
        // Leading chunks of no duration are passed over: the sound starts at
        // the first chunk that lasts.
        ASSERT_TRUE(item.Attach(Video::kAudioList, "zz", 2, 0, 0));
        ASSERT_TRUE(item.Attach(Video::kAudioList, "abcdefgh", 8, 1, 0));
        item.InitializeSound();
        ASSERT_NE(item.Sound(), nullptr);
        EXPECT_EQ(item.Sound()->format, c.format);
        EXPECT_EQ(item.Sound()->dataLen, 10u);
        EXPECT_EQ(item.Sound()->nSamples, 10u / static_cast<uint32_t>(c.bits * c.channels / 8));
        EXPECT_EQ(item.Sound()->Data()[0], 'a');
        CAuthorSoundChannel* channel = item.SoundChannel();
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->RefCount(), 1);
        EXPECT_EQ(channel->inPoint44, 0);
        EXPECT_EQ(channel->outPoint44, static_cast<int32_t>(item.Sound()->GetDuration44()));
        channel->Release();
        item.ClearAudio();
        EXPECT_EQ(item.Sound(), nullptr);
        EXPECT_EQ(item.SoundChannel(), nullptr);
    }
    // Damaged documents: bits x channels / 8 of 0 or below gives no sound
    // (no division); a product beyond 32 bits, or data that all lies before
    // the first lasting chunk, a sound without samples.
    struct Damage
    {
        int32_t bits, channels;
        const char* data;
        int32_t firstDuration;
        bool sound;
    };
    const Damage damages[] = {
        {4, 1, "abcd", 1, false},
        {65536, -65536, "abcd", 1, false},
        {262144, 131072, "abcd", 1, true},
        {16, 1, "a", 0, true},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.bits);
        Video damaged(Video::kSpark);
        damaged.audioRate = 22050;
        damaged.audioBits = d.bits;
        damaged.audioChannels = d.channels;
        ASSERT_TRUE(damaged.Attach(Video::kAudioList, d.data, static_cast<int32_t>(std::strlen(d.data)),
                                   d.firstDuration, 0));
        ASSERT_TRUE(damaged.Attach(Video::kAudioList, nullptr, 0, 1, 0));
        damaged.InitializeSound();
        ASSERT_EQ(damaged.Sound() != nullptr, d.sound);
        if (d.sound) {
            EXPECT_EQ(damaged.Sound()->nSamples, 0u);
        }
    }
}

TEST_F(MediaVideoStreamTest, RecordSchemasFollowTheSaveVersion)
{
    struct Case
    {
        int version;
        bool allowed;
        uint8_t schema;
    };
    const Case cases[] = {{5, false, 1}, {6, true, 2}, {7, true, 2}, {8, true, 3}, {130, true, 3}, {0, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Video item(Video::kVP6);
        item.frameRate = 12;
        item.audioRate = 22050;
        item.audioBits = 16;
        item.audioChannels = 1;
        item.width = 320;
        item.height = 240;
        item.duration = 0.25;
        FillFrames(item);
        ASSERT_TRUE(item.Attach(Video::kAudioList, "pcmpcm", 6, 1, 0));
        item.ImportSettings().ReplaceNumber("dropratiox", 2);
        item.ImportSettings().ReplaceNumber("dropratioy", 3);
        item.ImportSettings().ReplaceNumber("scale", 5000);
        item.ImportSettings().ReplaceNumber("keyframes", 12);
        item.SetIsBundledDeviceVideo(true);
        item.SetBundledDeviceVideo(CString(u"clip.3gp"), {1, 2, 3});

        bool allowed = false;
        const Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) {
            allowed = item.AllowSerialize(ar);
            item.SerializeContent(ar);
        });
        EXPECT_EQ(allowed, c.allowed);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.schema);
        // Settings: import audio and sync video 1, drop ratio (2, 3) is
        // index 5, quality 1, scale 50.0 (the setting is in hundredths),
        // key frames 12.
        EXPECT_EQ(recordtest::AsHex(Bytes(bytes.begin() + kSettingsAt, bytes.begin() + kListsAt)),
                  "01 01 05 00 00 00 01 00 00 00 00 00 00 00 00 00 49 40 0c 00 00 00");
        const size_t withoutDevice = kListsAt + (4 + 3 * 17 + 1 + 4 + 6) + (4 + 17 + 1 + 4 + 6);
        if (c.schema >= 3)
            EXPECT_GT(bytes.size(), withoutDevice + 4 + 4 + 3);
        else
            EXPECT_EQ(bytes.size(), withoutDevice);

        Video back(Video::kScriptVideo);
        back.ImportSettings();
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.SerializeContent(ar); }), 0);
        EXPECT_EQ(back.mediaType, uint32_t{Video::kVP6});
        EXPECT_EQ(back.width, 320);
        EXPECT_EQ(back.duration, 0.25);
        EXPECT_EQ(back.CountFrames(Video::kVideoList), 5);
        EXPECT_EQ(back.contentRevision, 1);
        ASSERT_NE(back.Sound(), nullptr);
        EXPECT_EQ(back.Sound()->format, 0x0A);
        double x = 0, y = 0, scale = 0;
        back.ImportSettings().FindNumber("dropratiox", x, 0);
        back.ImportSettings().FindNumber("dropratioy", y, 0);
        back.ImportSettings().FindNumber("scale", scale, 0);
        EXPECT_EQ(x, 2);
        EXPECT_EQ(y, 3);
        EXPECT_EQ(scale, 5000);
        EXPECT_EQ(back.GetIsBundledDeviceVideo(), c.schema >= 3);
        EXPECT_EQ(back.GetBundledDeviceVideoSize(), c.schema >= 3 ? 3u : 0u);
        const uint8_t* frame = nullptr;
        ASSERT_TRUE(back.LinkTo(Video::kVideoList, &frame, nullptr, 4, nullptr));
        EXPECT_EQ(std::memcmp(frame, "bb", 2), 0);
    }
}

TEST_F(MediaVideoStreamTest, SettingsMissingFromTheCollectionAndNoCollection)
{
    Video item(Video::kSpark);
    item.ImportSettings().ReplaceNumber("dropratiox", 5);   // no such pair: index 0
    Bytes bytes = recordtest::Store(0, [&](CArchive& ar) { item.SerializeContent(ar); });
    EXPECT_EQ(recordtest::AsHex(Bytes(bytes.begin() + kSettingsAt, bytes.begin() + kListsAt)),
              "01 01 00 00 00 00 01 00 00 00 00 00 00 00 00 00 59 40 18 00 00 00");
    Video bare(Video::kSpark);
    bytes = recordtest::Store(0, [&](CArchive& ar) { bare.SerializeContent(ar); });
    EXPECT_EQ(recordtest::AsHex(Bytes(bytes.begin() + kSettingsAt, bytes.begin() + kListsAt)),
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST_F(MediaVideoStreamTest, DamagedRecordsAreRefused)
{
    Video item(Video::kSpark);
    FillFrames(item);
    const Bytes good = recordtest::Store(0, [&](CArchive& ar) { item.SerializeContent(ar); });
    auto load = [](Bytes bytes) {
        Video back(Video::kSpark);
        const int cause = recordtest::Load(bytes, [&](CArchive& ar) { back.SerializeContent(ar); });
        return std::make_pair(cause, back.CountFrames());
    };
    EXPECT_EQ(load(good), std::make_pair(0, 3));

    // Each damage: the byte position and the new value.
    struct Case
    {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const size_t firstNode = kListsAt + 5;   // after the list number and the marker
    const Case cases[] = {
        {"drop-ratio index 7", kDropRatioAt, 7},
        {"drop-ratio index below 0", kDropRatioAt + 3, 0xFF},
        {"second node's offset not after the first", firstNode + 17, 9},
        {"first node past the data", firstNode + 4, 0x40},
        {"negative length", firstNode + 7, 0x80},
        {"negative duration", firstNode + 11, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        bad[c.at] = c.value;
        const auto [cause, frames] = load(bad);
        EXPECT_NE(cause, 0);
        EXPECT_EQ(frames, 0);
    }
    // A data size beyond the stream: end of file without claiming it.
    Bytes huge = good;
    const size_t sizeAt = kListsAt + 4 + 3 * 17 + 1;
    huge[sizeAt + 3] = 0x70;
    EXPECT_EQ(load(huge).first, CArchiveException::endOfFile);
    // A schema above 3: cause 3.
    Bytes future = good;
    future[0] = 4;
    EXPECT_EQ(load(future).first, 3);
    // Cut short anywhere: an exception, never a crash.
    for (size_t cut = 0; cut < good.size(); cut += 7)
        EXPECT_NE(load(Bytes(good.begin(), good.begin() + static_cast<long>(cut))).first, 0) << cut;
}

TEST_F(MediaVideoStreamTest, ContentFileRoundTripsAndRefusesDamage)
{
    Video item(Video::kScreenVideo);
    item.frameRate = 15;
    FillFrames(item);
    item.ImportSettings();
    Bytes bytes = WriteContent(item);
    ASSERT_GT(bytes.size(), kListsAt);
    EXPECT_EQ(bytes[0], 3);
    // The device path is written in the UTF-16 form even when empty.
    EXPECT_EQ(recordtest::AsHex(Bytes(bytes.end() - 12, bytes.end())), "00 00 00 00 ff fe ff 00 00 00 00 00");

    Video back(Video::kScriptVideo);
    ASSERT_TRUE(ReadContent(back, bytes));
    EXPECT_EQ(back.mediaType, uint32_t{Video::kScreenVideo});
    EXPECT_EQ(back.frameRate, 15);
    EXPECT_EQ(back.CountFrames(), 3);
    EXPECT_EQ(back.contentRevision, 1);

    // A path with characters beyond ASCII, and data.
    item.SetBundledDeviceVideo(CString(u"v\u00e9deo.3gp"), {9, 8});
    bytes = WriteContent(item);
    ASSERT_TRUE(ReadContent(back, bytes));
    EXPECT_EQ(back.GetBundledDeviceVideoSrcPath(), CString(u"v\u00e9deo.3gp"));
    EXPECT_EQ(back.GetBundledDeviceVideoSize(), 2u);

    // The path may come as UTF-8 without the marker.
    Bytes narrow(bytes.begin(), bytes.end() - (3 + 1 + 2 * 9 + 4 + 2));
    const std::string utf8 = "v\xc3\xa9" "deo.3gp";
    narrow.push_back(static_cast<uint8_t>(utf8.size()));
    narrow.insert(narrow.end(), utf8.begin(), utf8.end());
    narrow.insert(narrow.end(), {0, 0, 0, 0});
    Video fromNarrow(Video::kScriptVideo);
    ASSERT_TRUE(ReadContent(fromNarrow, narrow));
    EXPECT_EQ(fromNarrow.GetBundledDeviceVideoSrcPath(), CString(u"v\u00e9deo.3gp"));

    // A drop-ratio index outside 0 to 6 ends the reading at once.
    Bytes bad = bytes;
    bad[kDropRatioAt] = 7;
    Video refused(Video::kScriptVideo);
    EXPECT_FALSE(ReadContent(refused, bad));
    EXPECT_EQ(refused.contentRevision, 0);
    // A file cut short, or nodes that do not lie back to back: false and no
    // frames.
    for (size_t cut : {size_t{0}, size_t{20}, kListsAt + 10, bytes.size() - 1}) {
        Video shortFile(Video::kScriptVideo);
        EXPECT_FALSE(ReadContent(shortFile, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)))) << cut;
    }
    bad = bytes;
    bad[kListsAt + 5 + 17] = 9;   // the second node's offset
    Video apart(Video::kScriptVideo);
    EXPECT_FALSE(ReadContent(apart, bad));
    EXPECT_EQ(apart.CountFrames(), 0);
}

// A device video's file is read whole with its path, and the next save
// writes the item again; an empty path drops it; a file that cannot be read
// (missing, a folder) leaves the item as it was.
TEST_F(MediaVideoStreamTest, ImportBundledDeviceVideoReadsTheWholeFile)
{
    const fs::path folder = fs::temp_directory_path() / ("device-video-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "phone.3gp";
    std::ofstream(file, std::ios::binary) << std::string("ftyp3gp4\0device bytes", 21);
    const struct {
        const char* what;
        fs::path path;
        bool read;
        uint32_t size;   // the item's device video afterwards
        std::string kept;
    } cases[] = {
        {"a file", file, true, 21, file.string()},
        {"a missing file", folder / "gone.3gp", false, 2, "old.3gp"},
        {"a folder", folder, false, 2, "old.3gp"},
        {"no path", fs::path(), true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Video item(Video::kScriptVideo);
        item.SetBundledDeviceVideo(CString(u"old.3gp"), {7, 7});
        EXPECT_EQ(item.ImportBundledDeviceVideo(CString(c.path.u16string())), c.read);
        EXPECT_EQ(item.GetBundledDeviceVideoSize(), c.size);
        EXPECT_EQ(item.GetBundledDeviceVideoSrcPath().ToUtf8(), c.kept);
        EXPECT_EQ(item.contentModified, c.read);
        EXPECT_EQ(item.xksContentModified, c.read);
        if (c.read && c.size) {
            uint32_t size = 0;
            const uint8_t* data = item.GetBundledDeviceVideoData(size);
            ASSERT_TRUE(data);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), std::string("ftyp3gp4\0device bytes", 21));
        }
    }
    fs::remove_all(folder);
}

// Frames a clip cannot hold: a node standing for more frames than a
// timeline has, beyond one node a frame. Both stored forms refuse them
// before the frame players build anything for them.
TEST_F(MediaVideoStreamTest, VideoFramesBeyondWhatTheClipHoldsAreDamage)
{
    struct Case
    {
        const char* what;
        int32_t fillerFrames;   // the second node's duration, after a frame of data
        bool read;
    };
    const Case cases[] = {
        {"a timeline's length", 16000, true},
        {"one frame past a timeline", 16001, false},
        {"half of the 32-bit range", 0x3FFFFFFF, false},
        {"the 32-bit range less the first frame", 0x7FFFFFFE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Video item(Video::kSpark);
        ASSERT_TRUE(item.Attach(Video::kVideoList, "aa", 2, 1, Video::kKeyFrame | Video::kFromFile));
        ASSERT_TRUE(item.Attach(Video::kVideoList, nullptr, 0, c.fillerFrames, 0));
        item.ImportSettings();
        Video back(Video::kScriptVideo);
        EXPECT_EQ(ReadContent(back, WriteContent(item)), c.read);
        EXPECT_EQ(back.CountFrames(), c.read ? 2 : 0);

        const Bytes record = recordtest::Store(0, [&](CArchive& ar) { item.SerializeContent(ar); });
        Video fromRecord(Video::kSpark);
        const int cause = recordtest::Load(record, [&](CArchive& ar) { fromRecord.SerializeContent(ar); });
        EXPECT_EQ(cause == 0, c.read);
        EXPECT_EQ(fromRecord.CountFrames(), c.read ? 2 : 0);
    }
}

// A sized clip claiming the whole 32-bit range of frames, read in a child
// with 1 GiB of address space: the poster is made without a table of a
// packet per claimed frame (32 GiB), and the clip is refused.
TEST_F(MediaVideoStreamTest, AClipClaimingMoreFramesThanItHoldsAsksNoMemoryForThem)
{
    // The player of this codec looks through the frames as it is made.
    Video item(Video::kVP6);
    item.width = 16;
    item.height = 16;
    ASSERT_TRUE(item.Attach(Video::kVideoList, "aa", 2, 1, Video::kKeyFrame | Video::kFromFile));
    ASSERT_TRUE(item.Attach(Video::kVideoList, nullptr, 0, 0x7FFFFFFE, 0));
    item.ImportSettings();
    const Bytes bytes = WriteContent(item);
    auto readInSmallSpace = [&] {
        const struct rlimit limit = {1u << 30, 1u << 30};
        ::setrlimit(RLIMIT_AS, &limit);
        Video back(Video::kScriptVideo);
        const bool read = ReadContent(back, bytes);
        std::_Exit(!read && back.CountFrames() == 0 ? 0 : 1);
    };
    EXPECT_EXIT(readInSmallSpace(), ::testing::ExitedWithCode(0), "");
}

TEST_F(MediaVideoStreamTest, LibraryAnswersAndIdentity)
{
    Video& item = AddVideo(3);
    CString text;
    item.GetKindForLibrary(text, true);
    EXPECT_EQ(text, CString(u"Embedded Video"));
    item.GetSourceFilePath(text);
    EXPECT_EQ(text, CString(u"Source video not supplied"));
    EXPECT_EQ(item.GetBitmapIndexForLibrary(), 6);
    EXPECT_TRUE(item.IsPreviewable());
    EXPECT_FALSE(item.IsUpdatable());
    EXPECT_FALSE(item.HasLinkage());
    Video script(Video::kScriptVideo);
    script.GetKindForLibrary(text, true);
    EXPECT_EQ(text, CString(u"Video"));

    EXPECT_EQ(FindVideoStream(&doc, 3), &item);
    EXPECT_EQ(FindVideoStream(&doc, 0), nullptr);
    EXPECT_EQ(FindVideoStream(nullptr, 3), nullptr);
    item.SetParentIDDirect(kTrashFolderID);
    EXPECT_EQ(FindVideoStream(&doc, 3), nullptr);
    item.SetParentIDDirect(kNoParentID);

    // Loaded: the script flag for media type 0, else frames or a sound.
    EXPECT_FALSE(item.Loaded());
    EXPECT_FALSE(script.Loaded());
    script.scriptVideo = 1;
    EXPECT_TRUE(script.Loaded());
    FillFrames(item);
    EXPECT_TRUE(item.Loaded());

    // Equal: same name and source, other item a video, this one loaded.
    Video& twin = AddVideo(4);
    item.SetLabel(u"clip");
    twin.SetLabel(u"clip");
    EXPECT_TRUE(item.Equal(&twin));
    EXPECT_FALSE(twin.Equal(&item));   // not loaded
    twin.SetLabel(u"Clip");
    EXPECT_FALSE(item.Equal(&twin));

    // An unnamed item registered in a document is named after its number.
    auto* fresh = new Video(Video::kSpark);
    fresh->CreateVideoStream(&doc);
    EXPECT_EQ(fresh->GetLabel(), CString(u"Embedded Video " + CString::FromUtf8(std::to_string(fresh->mediaNumber)).Str()));
}

TEST_F(MediaVideoStreamTest, InstancesFollowTheirItem)
{
    Video& a = AddVideo(3);
    a.width = 320;
    a.height = 240;
    Video& b = AddVideo(4);
    b.width = 80;
    b.height = 60;

    // A new instance without an item measures 160 x 120 pixels.
    CPicVideoStream loose;
    EXPECT_EQ(loose.FrameRect().xmax, 3200);
    EXPECT_EQ(loose.FrameRect().ymax, 2400);

    TestDocument t;
    auto* first = static_cast<CPicVideoStream*>(a.MakePicObj());
    auto* second = static_cast<CPicVideoStream*>(a.MakePicObj());
    t.keyframe->AddChild(first);
    t.keyframe->AddChild(second);
    EXPECT_EQ(first->FrameRect().xmax, 6400);
    EXPECT_EQ(first->FrameRect().ymax, 4800);
    EXPECT_EQ(a.useCount, 2);
    EXPECT_EQ(a.GetUsageForLibrary(), 2);
    EXPECT_EQ(b.GetUsageForLibrary(), 0);

    a.ReplaceInstances(&b);
    EXPECT_EQ(first->MediaVideoStream(), &b);
    EXPECT_EQ(second->FrameRect().xmax, 1600);
    EXPECT_EQ(a.useCount, 0);
    EXPECT_EQ(b.useCount, 2);
    EXPECT_EQ(b.GetUsageForLibrary(), 2);

    // The item going away detaches its instances.
    b.UpdateObj(t.page, CMediaElem::kUpdateGone);
    EXPECT_EQ(first->MediaVideoStream(), nullptr);
    EXPECT_EQ(b.useCount, 0);

    // Deleting the instances removes them from their pages.
    first->SetVideoStream(&a);
    a.DeleteInstances(false);
    EXPECT_EQ(a.GetUsageForLibrary(), 0);
    CPicObj::FreeLostList(true);
}

// Records the paths and bitmaps drawn.
class RecordingDraw : public CDraw
{
public:
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        calls.push_back(std::string("path ") + std::to_string(path->nPoints) + (line ? " line" : "") +
                        (fill ? " fill" : ""));
    }
    void DrawBitmap(SBitmap*, int smoothing) override { calls.push_back("bitmap " + std::to_string(smoothing)); }
    std::vector<std::string> calls;
};

TEST_F(MediaVideoStreamTest, InstanceRecordBoundsAndPlaceholder)
{
    Video& item = AddVideo(7);
    CPicVideoStream instance;
    instance.SetVideoStream(&item);
    instance.SetInstanceName(u"movie");
    MatrixIdentity(&instance.matrix);
    instance.matrix.tx = 100;

    // Bounds: the frame rectangle through the matrix; hits inside only.
    CPicBounds bounds;
    instance.GetBounds(&bounds);
    EXPECT_EQ(bounds.m_rect.xmin, 100);
    EXPECT_EQ(bounds.m_rect.xmax, 3300);
    CPicHitTest hit;
    hit.point = SPOINT{200, 200};
    EXPECT_TRUE(instance.HitTest(&hit));
    hit.point = SPOINT{50, 200};
    EXPECT_FALSE(instance.HitTest(&hit));

    // With no frame picture (a codec without a player): the black box, then
    // the box and its diagonals; with flag 0x4 only the box.
    item.mediaType = Video::kOtherCodec;
    RecordingDraw draw;
    instance.Draw(&draw);
    ASSERT_EQ(draw.calls.size(), 2u);
    EXPECT_EQ(draw.calls[0], "path 5 line");
    EXPECT_EQ(draw.calls[1], "path 8 line");   // the closing corner starts the diagonals
    RecordingDraw outline;
    outline.drawFlags |= 0x4;
    instance.Draw(&outline);
    EXPECT_EQ(outline.calls, std::vector<std::string>{"path 5 line"});
    // A codec with a player: its frame picture (black: the item has no
    // frames) is drawn in place of the box.
    item.mediaType = Video::kSpark;
    RecordingDraw picture;
    instance.Draw(&picture);
    EXPECT_EQ(picture.calls, std::vector<std::string>{"bitmap 0"});
    ASSERT_TRUE(instance.GetBitmap());
    EXPECT_EQ(instance.GetBitmap()->GetRGBPixel(1, 1), 0xFF000000u);

    struct Case
    {
        int version;
        bool allowed;
        uint8_t schema;
    };
    for (const Case& c : {Case{5, false, 1}, Case{6, true, 3}, Case{7, true, 4}, Case{130, true, 4}}) {
        SCOPED_TRACE(c.version);
        bool allowed = false;
        const Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) {
            allowed = instance.AllowSerialize(ar);
            instance.Serialize(ar);
        }, &doc);
        EXPECT_EQ(allowed, c.allowed);
        if (!allowed)
            continue;
        CPicVideoStream back;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &doc), 0);
        EXPECT_EQ(back.MediaVideoStream(), &item);
        EXPECT_EQ(back.InstanceName(), CString(u"movie"));
        EXPECT_EQ(back.matrix.tx, 100);
        EXPECT_EQ(back.FrameRect().xmax, 3200);
    }
    EXPECT_EQ(item.useCount, 1);
}

// Records where objects are placed in a movie.
class RecordingBuilder : public IMovieBuilder
{
public:
    int FrameNum() const override { return 5; }
    int CreateNewLayerID(CPicLayer*) override { return 0; }
    void RestoreLayerID(int) override {}
    void DefineClip() override {}
    void BeginClip() override {}
    void EndClip() override {}
    void DrawObject(CKestoObject* object, int ratio, const CString* name) override
    {
        placed.push_back({object, ratio, name ? *name : CString(u"-")});
    }
    struct Placed
    {
        CKestoObject* object;
        int ratio;
        CString name;
    };
    std::vector<Placed> placed;
};

TEST_F(MediaVideoStreamTest, MoviesPlaceInstancesWithAFrameOffsetForEmbeddedVideoOnly)
{
    TestDocument t;
    for (uint32_t type : {uint32_t{Video::kScriptVideo}, uint32_t{Video::kSpark}}) {
        SCOPED_TRACE(type);
        Video& item = AddVideo(static_cast<uint16_t>(type + 1), type);
        auto* instance = new CPicVideoStream;
        instance->SetVideoStream(&item);
        t.keyframe->AddChild(instance);
        RecordingBuilder builder;
        instance->DrawMovie(&builder);
        ASSERT_EQ(builder.placed.size(), 1u);
        EXPECT_EQ(builder.placed[0].object, instance);
        EXPECT_EQ(builder.placed[0].ratio, type == Video::kScriptVideo ? 0 : instance->VideoFrameAt(5));
        EXPECT_EQ(builder.placed[0].name, CString(u"-"));
        EXPECT_EQ(instance->exportFrame, 5);
        instance->Orphan();
        delete instance;
    }
    // An instance outside a tree places nothing.
    Video item(Video::kSpark);
    CPicVideoStream loose;
    loose.SetVideoStream(&item);
    RecordingBuilder builder;
    loose.DrawMovie(&builder);
    EXPECT_TRUE(builder.placed.empty());
}

}  // namespace mediavideostreamtest
