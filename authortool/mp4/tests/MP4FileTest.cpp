/*
 * Builds small ISO base media files in memory from the box helpers, runs them through
 * MP4File::Parse and compares the fields the reader has filled in. Three outcomes are kept apart:
 * a true result, a false result with `invalid` set, and a false result without it, as when a limit
 * is reached. A true result alone does not mean supported video; `supportedAVCFound` tells that.
 * The last test goes through IsMPEG4File instead, with files written under the folder in
 * KESTO_TEST_ROOT, which must be set.
 */
#include "mp4/MP4File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "mp4/tests/Mp4Boxes.h"

namespace {

using namespace mp4test;
using MP4FILE::MP4File;

struct Parsed {
    bool result = false;
    MP4File reader;
};

// Parses the bytes whole, as the MPEG-4 test does.
std::unique_ptr<Parsed> ParseBytes(const Bytes& bytes)
{
    auto parsed = std::make_unique<Parsed>();
    // The stream lives only until this function returns, so a test may look at the fields gathered
    // in the reader but not read on through it.
    MP4FILE::MemoryIO stream(bytes.data(), bytes.size());
    parsed->result = parsed->reader.Parse(&stream, stream.Size(), -1);
    return parsed;
}

// Support is a set of values, not a range: 88 lies between the accepted 77 and 100 and is still
// refused.
TEST(MP4File, SupportedProfilesOnly)
{
    for (uint32_t profile : {66u, 77u, 100u, 110u})
        EXPECT_TRUE(MP4File::IsAVCProfileSupported(profile)) << profile;
    for (uint32_t profile : {0u, 88u, 122u, 244u})
        EXPECT_FALSE(MP4File::IsAVCProfileSupported(profile)) << profile;
    EXPECT_EQ(MP4File::GetSize(nullptr), -1);
}

TEST(MP4File, AvcProfileDecidesSupportButIsKept)
{
    const auto main = ParseBytes(AvcFile(77));
    EXPECT_TRUE(main->result);
    EXPECT_TRUE(main->reader.supportedAVCFound);
    EXPECT_TRUE(main->reader.complete);
    EXPECT_EQ(main->reader.avcProfile, 77u);
    EXPECT_EQ(main->reader.avcLevel, 30u);
    ASSERT_EQ(main->reader.tracks.size(), 1u);
    EXPECT_TRUE(main->reader.tracks[0].usable);
    EXPECT_TRUE(main->reader.tracks[0].video);
    EXPECT_EQ(main->reader.tracks[0].timeScale, 30u);
    // 300 samples in one chunk, no sync table; 2 for the AVC track.
    EXPECT_EQ(main->reader.seekableCount, 302);
    EXPECT_EQ(main->reader.movieDurationMs, 10000);

    const auto extended = ParseBytes(AvcFile(88));
    EXPECT_TRUE(extended->result); // the movie box was read whole
    EXPECT_FALSE(extended->reader.supportedAVCFound);
    EXPECT_FALSE(extended->reader.tracks[0].usable);
    EXPECT_EQ(extended->reader.avcProfile, 88u);
}

// The second entry's profile is supported too, but the first track has already taken the place.
// File-wide fields still follow the later track: profile 100 and width 320 are its values, not
// those of the usable one.
TEST(MP4File, OnlyTheFirstSupportedAvcTrackIsUsable)
{
    const Bytes file = Cat({FileType(), Box("moov", {MovieHeader(),
                                                     Track(TrackHeader(), SampleDescriptions({VideoEntry(
                                                                              "avc1", 640, 480, AvcConfiguration(66))})),
                                                     Track(TrackHeader(), SampleDescriptions({VideoEntry(
                                                                              "avc1", 320, 240, AvcConfiguration(100))}))})});
    const auto parsed = ParseBytes(file);
    ASSERT_EQ(parsed->reader.tracks.size(), 2u);
    EXPECT_TRUE(parsed->reader.tracks[0].usable);
    EXPECT_FALSE(parsed->reader.tracks[1].usable);
    EXPECT_EQ(parsed->reader.avcProfile, 100u);
    EXPECT_EQ(parsed->reader.displayWidth, 320);
}

TEST(MP4File, TrackMatrixGivesTheDisplaySize)
{
    // Matrix terms are 16.16 fixed point: 0x10000 is 1 and 0x8000 one half, which turns 640 by 480
    // into 320 by 240. The third matrix is a quarter turn, where the width is taken from the
    // height with its sign reversed; the expected value is -479, not -480.
    struct Case {
        int32_t a, b, c, d;
        int32_t width, height;
    } cases[] = {
        {0x10000, 0, 0, 0x10000, 640, 480},
        {0x8000, 0, 0, 0x8000, 320, 240},
        {0, 0x10000, -0x10000, 0, -479, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const auto parsed = ParseBytes(AvcFile(77, TrackHeader(c.a, c.b, c.c, c.d)));
        EXPECT_EQ(parsed->reader.displayWidth, c.width);
        EXPECT_EQ(parsed->reader.displayHeight, c.height);
        ASSERT_EQ(parsed->reader.tracks.at(0).descriptions.size(), 1u);
        // The entry itself stores 640 in each case, so this shows that the matrix result also
        // reaches the sample description.
        EXPECT_EQ(parsed->reader.tracks[0].descriptions[0].width, c.width);
    }
}

// The movie's length in milliseconds from a 64-bit stored duration: whole
// seconds times 1000, the largest value for what does not fit.
TEST(MP4File, MovieDurationInMillisecondsSaturates)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // kMax / 1000 is 9223372036854775 seconds, the last whole count whose product with 1000 fits
    // in 64 signed bits; one second more would give 9223372036854776000 and saturates. With time
    // scale 3 the duration is a third of kMax in seconds, still far beyond that limit.
    struct Case {
        uint32_t timeScale;
        uint64_t duration;
        int64_t milliseconds;
    } cases[] = {
        {1000, 10000, 10000},
        {1, uint64_t{kMax / 1000}, kMax / 1000 * 1000},
        {1, uint64_t{kMax / 1000} + 1, kMax},
        {1, uint64_t{kMax}, kMax},
        {3, uint64_t{kMax}, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        const Bytes file = Cat({FileType(), Box("moov", {MovieHeader64(c.timeScale, c.duration),
                                                         Track(TrackHeader(), SampleDescriptions({VideoEntry(
                                                                                  "avc1", 640, 480, AvcConfiguration(66))}))})});
        const auto parsed = ParseBytes(file);
        EXPECT_EQ(parsed->reader.movieDurationMs, c.milliseconds);
    }
}

TEST(MP4File, MovieBoxAfterA64BitMediaDataBox)
{
    // A media data box announcing its size in 64 bits.
    const Bytes mdat = Cat({U32(1), Text("mdat"), U64(16 + 4096), Zeros(4096)});
    const auto parsed = ParseBytes(Cat({FileType(), mdat, AvcFile(77)}));
    EXPECT_TRUE(parsed->result);
    EXPECT_TRUE(parsed->reader.supportedAVCFound);
    // The position is that of the movie box's contents, 8 bytes past its start: 24 + 4112 + 24 + 8
    // = 4168.
    EXPECT_EQ(parsed->reader.moovPosition, static_cast<int64_t>(FileType().size() + mdat.size() + FileType().size() + 8));
}

TEST(MP4File, NothingAfterABoxRunningToTheEnd)
{
    // A stored size of 0 means that the box extends to the end of the file, so all that follows it
    // counts as its contents.
    const Bytes toEnd = Cat({U32(0), Text("mdat"), Zeros(64)});
    // Before it, the movie box is found.
    const auto before = ParseBytes(Cat({AvcFile(77), toEnd}));
    EXPECT_TRUE(before->result);
    // After it, it is never seen; the walk ends without marking the file.
    const auto after = ParseBytes(Cat({FileType(), toEnd, AvcFile(77)}));
    EXPECT_FALSE(after->result);
    EXPECT_FALSE(after->reader.invalid);
    EXPECT_FALSE(after->reader.supportedAVCFound);
}

TEST(MP4File, NoMovieBoxIsInvalid)
{
    const auto parsed = ParseBytes(Cat({FileType(), Box("free", {Zeros(32)})}));
    EXPECT_FALSE(parsed->result);
    EXPECT_TRUE(parsed->reader.invalid);
    EXPECT_FALSE(ParseBytes({})->result);
}

TEST(MP4File, RefusedStructuresMarkTheReaderInvalid)
{
    const Bytes video = SampleDescriptions({VideoEntry("avc1", 640, 480, AvcConfiguration(77))});
    // Each case puts `moovContents` at the start of the movie box. The ~0ull values are -1 when
    // read as signed 64-bit numbers, and the last case states a size of 4, less than the 8 bytes
    // its own size and type take up.
    struct Case {
        const char* name;
        Bytes moovContents;
    } cases[] = {
        {"second movie header", Cat({MovieHeader(), MovieHeader()})},
        {"track header outside a track", Cat({MovieHeader(), TrackHeader()})},
        {"media header outside a track", Cat({MovieHeader(), MediaHeader()})},
        {"second media header", Cat({MovieHeader(), Box("trak", {MediaHeader(), MediaHeader()})})},
        {"sample sizes outside a track", FullBox("stsz", 0, {U32(100), U32(1)})},
        {"second sample size table",
         Box("trak", {FullBox("stsz", 0, {U32(100), U32(1)}), FullBox("stsz", 0, {U32(100), U32(1)})})},
        {"second time-to-sample table",
         Box("trak", {FullBox("stts", 0, {U32(1), U32(1), U32(1)}), FullBox("stts", 0, {U32(1), U32(1), U32(1)})})},
        {"sample sizes with neither", Box("trak", {FullBox("stsz", 0, {U32(0), U32(0)})})},
        {"constant sample size too large", Box("trak", {FullBox("stsz", 0, {U32(0x1000000), U32(1)})})},
        {"too many samples per chunk",
         Box("trak", {FullBox("stsc", 0, {U32(2), U32(1), U32(0x800000), U32(1), U32(2), U32(0x800000), U32(1)})})},
        {"negative 64-bit chunk offset", Box("trak", {FullBox("co64", 0, {U32(1), U64(~0ull)})})},
        {"chapters outside a track", FullBox("chpl", 0, {U8(0)})},
        {"negative chapter start", Box("trak", {FullBox("chpl", 0, {U8(1), U64(~0ull), U8(0)})})},
        {"sample descriptions outside a track", SampleDescriptions({})},
        {"no pairs of download information", FullBox("pdin", 0, {})},
        {"second download information",
         Cat({FullBox("pdin", 0, {U32(1), U32(2)}), FullBox("pdin", 0, {U32(1), U32(2)})})},
        {"box smaller than its header", Cat({U32(4), Text("free")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Cat({FileType(), Box("moov", {c.moovContents, video})});
        const auto parsed = ParseBytes(file);
        EXPECT_TRUE(parsed->reader.invalid);
        EXPECT_FALSE(parsed->result);
    }
}

TEST(MP4File, TooManyTracksAndBadConfigurationsFailWithoutMarking)
{
    Bytes tracks;
    // One track more than the reader takes: it keeps 64 and the parse fails, but the file is not
    // marked invalid.
    for (int i = 0; i < 65; ++i) {
        const Bytes track = Box("trak", {TrackHeader()});
        tracks.insert(tracks.end(), track.begin(), track.end());
    }
    const auto many = ParseBytes(Cat({FileType(), Box("moov", {MovieHeader(), tracks})}));
    EXPECT_FALSE(many->result);
    EXPECT_FALSE(many->reader.invalid);
    EXPECT_EQ(many->reader.tracks.size(), 64u);

    // Only the version byte of the configuration is unusual, 2 in place of 1; the profile is a
    // supported one, so the version alone keeps `supportedAVCFound` false.
    const Bytes badVersion = Cat({FileType(), Box("moov", {MovieHeader(),
                                                           Track(TrackHeader(), SampleDescriptions({VideoEntry(
                                                                                    "avc1", 640, 480, AvcConfiguration(77, 2))}))})});
    const auto bad = ParseBytes(badVersion);
    EXPECT_FALSE(bad->result);
    EXPECT_FALSE(bad->reader.invalid);
    EXPECT_FALSE(bad->reader.supportedAVCFound);
}

TEST(MP4File, AacConfigurationGivesRateAndChannels)
{
    struct Case {
        Bytes config;
        double rate;
        uint16_t channels;
    } cases[] = {
        // object type 2, index 4, two channels: 00010 0100 0010 000
        {{0x12, 0x10}, 44100, 2},
        // object type 2, index 15, 24-bit 32000 (0x007D00), one channel
        {{0x17, 0x80, 0x3E, 0x80, 0x08}, 32000, 1},
        // index 13 has no rate
        {{0x16, 0x88}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const Bytes file = Cat({FileType(), Box("moov", {MovieHeader(), Track(TrackHeader(), SampleDescriptions({AacEntry(c.config)}))})});
        const auto parsed = ParseBytes(file);
        EXPECT_TRUE(parsed->reader.aacAudioFound);
        EXPECT_TRUE(parsed->reader.audioFound);
        EXPECT_EQ(parsed->reader.aacObjectType, 2u);
        const auto& entry = parsed->reader.tracks.at(0).descriptions.at(0);
        // AacEntry stores 22050 Hz and two channels in the entry's fixed fields, so 44100, 32000
        // or a single channel can only come from the configuration. Index 13 sets the rate to 0
        // and does not fall back to 22050.
        EXPECT_EQ(entry.sampleRate, c.rate);
        EXPECT_EQ(entry.channels, c.channels);
        EXPECT_GT(entry.configPosition, 0);
        EXPECT_EQ(entry.configSize, static_cast<int64_t>(c.config.size()));
        // No AVC video: the reader answers through the complete movie box.
        EXPECT_TRUE(parsed->result);
        EXPECT_EQ(parsed->reader.seekableCount, 300 + 1);
    }
}

TEST(MP4File, MetadataItemsAreBounded)
{
    Bytes items;
    // With the four items placed before them the titles make 304, of which 256 are kept. Title i
    // therefore lands at index i + 4, the last one kept is title 251, and the surplus is dropped
    // without failing the parse.
    for (int i = 0; i < 300; ++i) {
        const Bytes item = Box("\xA9nam", {Box("data", {U32(1), U32(0), Text("title " + std::to_string(i))})});
        items.insert(items.end(), item.begin(), item.end());
    }
    const Bytes numbers = Box("tmpo", {Box("data", {U32(21), U32(0), U16(120)})});
    const Bytes track = Box("trkn", {Box("data", {U32(0), U32(0), U16(0), U16(3), U16(12), U16(0)})});
    const Bytes cover = Box("covr", {Box("data", {U32(13), U32(0), Bytes{0xFF, 0xD8, 0xFF}})});
    // 0x10005 is 65541 bytes of text, 6 above the 0xFFFF that are kept.
    const Bytes longText = FullBox("titl", 0, {U16(0x15C7), Bytes(0x10005, 'x')});
    const Bytes file = Cat({FileType(), Box("meta", {Zeros(4), longText,
                                                     Box("ilst", {numbers, track, cover, items})}),
                            AvcFile(77)});
    const auto parsed = ParseBytes(file);
    EXPECT_TRUE(parsed->result);
    const auto& metadata = parsed->reader.metadata;
    ASSERT_EQ(metadata.size(), 256u);
    EXPECT_EQ(metadata[0].text.size(), 0xFFFFu);
    EXPECT_EQ(metadata[0].language, 0x15C7);
    EXPECT_EQ(metadata[1].values, (std::vector<int64_t>{120}));
    EXPECT_EQ(metadata[2].values, (std::vector<int64_t>{3, 12}));
    EXPECT_EQ(metadata[3].binary.size(), 3u);
    EXPECT_EQ(metadata[4].text, "title 0");
    EXPECT_EQ(metadata[255].text, "title 251");
}

TEST(MP4File, SyncSamplesGetTimesAndOffsets)
{
    // Six samples of sizes 10..60 in chunks of 2, 2 and 2 at 1000, 2000,
    // 3000; deltas 100 for three samples, then 200; sync samples 1, 4, 6.
    const Bytes tables = Cat({FullBox("stts", 0, {U32(2), U32(3), U32(100), U32(3), U32(200)}),
                              FullBox("stsc", 0, {U32(1), U32(1), U32(2), U32(1)}),
                              FullBox("stsz", 0, {U32(0), U32(6), U32(10), U32(20), U32(30), U32(40), U32(50), U32(60)}),
                              FullBox("stco", 0, {U32(3), U32(1000), U32(2000), U32(3000)}),
                              FullBox("stss", 0, {U32(3), U32(1), U32(4), U32(6)})});
    const Bytes video = SampleDescriptions({VideoEntry("avc1", 640, 480, AvcConfiguration(66))});
    const auto parsed = ParseBytes(Cat({FileType(), Box("moov", {MovieHeader(), Track(TrackHeader(), video, tables)})}));
    ASSERT_TRUE(parsed->result);
    // Sync samples are numbered from 1. Sample 4 is the second of chunk 2, so its offset is 2000
    // plus the 30 bytes of sample 3, and three deltas of 100 put it at time 300. Sample 6 follows
    // the 50 bytes of sample 5 in chunk 3, at 300 plus two deltas of 200, which is 700.
    const auto& sync = parsed->reader.tracks.at(0).syncSamples;
    ASSERT_EQ(sync.size(), 3u);
    EXPECT_EQ(sync[0].decodeTime, 0);
    EXPECT_EQ(sync[0].offset, 1000);
    EXPECT_EQ(sync[1].decodeTime, 300);
    EXPECT_EQ(sync[1].offset, 2000 + 30);
    EXPECT_EQ(sync[2].decodeTime, 300 + 2 * 200);
    EXPECT_EQ(sync[2].offset, 3000 + 50);
    EXPECT_EQ(parsed->reader.seekableCount, 6 + 2);
}

TEST(MP4File, TimedTextAndOtherEntries)
{
    const Bytes fonts = Box("ftab", {U16(1), U16(7), U8(5), Text("Serif")});
    // The byte 0xFF is the vertical justification, read as signed and so -1; the last of the four
    // box edges, 400, is the right one. The style record then names font 7 at size 12, the id that
    // the font table gives to Serif.
    const Bytes tx3g = Box("tx3g", {Zeros(6), U16(1), U32(0x20), U8(1), U8(0xFF), U32(0x000000FF), U16(1), U16(2),
                                    U16(30), U16(400), U16(0), U16(10), U16(7), U8(1), U8(12), U32(0xFFFFFFFF), fonts});
    const Bytes file =
        Cat({FileType(), Box("moov", {MovieHeader(), Track(TrackHeader(), SampleDescriptions({tx3g})),
                                      Track(TrackHeader(), SampleDescriptions({Box("amf0", {Zeros(8)})})),
                                      Track(TrackHeader(), SampleDescriptions({Box("png ", {Zeros(8)})}))})});
    const auto parsed = ParseBytes(file);
    EXPECT_TRUE(parsed->reader.textFound);
    EXPECT_TRUE(parsed->reader.dataFound);
    EXPECT_TRUE(parsed->reader.imageFound);
    const auto& text = parsed->reader.tracks.at(0).descriptions.at(0).text;
    EXPECT_EQ(text.displayFlags, 0x20u);
    EXPECT_EQ(text.verticalJustification, -1);
    EXPECT_EQ(text.right, 400);
    EXPECT_EQ(text.fontSize, 12);
    ASSERT_EQ(text.fonts.size(), 1u);
    EXPECT_EQ(text.fonts[0].name, "Serif");
    EXPECT_EQ(text.fonts[0].id, 7);
}

TEST(MP4File, IsMPEG4FileOpensByPath)
{
    const std::filesystem::path root = std::getenv("KESTO_TEST_ROOT");
    auto write = [&](const std::string& name, const Bytes& bytes) {
        const std::string path = (root / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        // Each byte is widened to one unit, which gives the right path only while it is plain
        // ASCII.
        return std::u16string(path.begin(), path.end());
    };
    // The pointer is valid only as long as the string passed in. In the calls below the string
    // from `write` is a temporary that lives to the end of the full expression, so it outlasts the
    // call of IsMPEG4File.
    const auto path = [](const std::u16string& text) { return reinterpret_cast<const unsigned short*>(text.c_str()); };
    EXPECT_TRUE(IsMPEG4File(path(write("main.mp4", AvcFile(77)))));
    // Parse returns true for these bytes, as checked earlier, so IsMPEG4File asks for more than a
    // movie box read whole.
    EXPECT_FALSE(IsMPEG4File(path(write("extended.mp4", AvcFile(88)))));
    const Bytes whole = AvcFile(77);
    // The first 100 bytes end inside the movie header, which runs from 32 to 140, so the movie box
    // announces more than the file holds.
    EXPECT_FALSE(IsMPEG4File(path(write("damaged.mp4", Bytes(whole.begin(), whole.begin() + 100)))));
    const std::u16string missing = u"/no/such/clip.mp4";
    EXPECT_FALSE(IsMPEG4File(path(missing)));
}

} // namespace
