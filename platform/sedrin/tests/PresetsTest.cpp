// The preset file: the shipped one reads whole, a damaged one is refused as
// a whole with the line and the fault named.
#include "sedrin/Presets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two presets differ in form as well as content: the first has spaces around its equals signs
// and a container in capitals, the second has padding inside and outside its brackets, a capital
// UUID key and no spaces. A later test replaces five bytes at offset 15 to rename the first
// preset: the opening comment line takes 14 bytes with its line end, the bracket is byte 14 and
// "Small" is bytes 15 to 19. Changing the first line moves that offset.
const char* const kGood =
    "# two presets\n"
    "[Small]\n"
    "uuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\n"
    "group = FLV\n"
    "container = FLV\n"
    "codec = flv\n"
    "size = 160x120\n"
    "bitrate = 200\n"
    "framerate = 12.5\n"
    "\n"
    "  [ Large ]  \n"
    "; a comment\n"
    "UUID=5a3c1e20-7b4d-4e61-9f02-1c2d3e4f5a62\n"
    "group=MP4\n"
    "container=mp4\n"
    "codec=mpeg4\n"
    "size=640x480\n"
    "bitrate=1200\n"
    "audiobitrate=128\n"
    "framerate=30\n";

TEST(Presets, AGoodFileGivesEveryPresetWithItsSettings)
{
    const sedrin::PresetFile file = sedrin::ParsePresets(kGood);
    // The fatal assertions on the error and the count end the test before presets[0] and
    // presets[1] are indexed in a list that may be empty.
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.presets.size(), 2u);
    const sedrin::Preset& small = file.presets[0];
    EXPECT_EQ(small.name, "Small");
    EXPECT_EQ(small.container, "flv");
    EXPECT_EQ(small.codec, "flv");
    EXPECT_EQ(small.width, 160);
    EXPECT_EQ(small.height, 120);
    EXPECT_EQ(small.bitRateKbps, 200);
    EXPECT_DOUBLE_EQ(small.frameRate, 12.5);
    EXPECT_EQ(file.presets[1].name, "Large");
    EXPECT_EQ(file.presets[1].uuid, "5a3c1e20-7b4d-4e61-9f02-1c2d3e4f5a62");
    EXPECT_EQ(file.presets[1].group, "MP4");
    // The sound's bit rate is optional: without it the encoder chooses.
    EXPECT_EQ(small.audioBitRateKbps, 0);
    EXPECT_EQ(file.presets[1].audioBitRateKbps, 128);

    // The group is matched without regard to case; only encoders this
    // machine has are offered (flv and mpeg4 are libavcodec's own).
    const std::vector<sedrin::Preset> flv = sedrin::UsablePresets(file.presets, "flv");
    // Only Small belongs to the FLV group, so one result shows both that "flv" matched "FLV" and
    // that the MP4 preset was filtered out.
    ASSERT_EQ(flv.size(), 1u);
    EXPECT_EQ(flv[0].name, "Small");
    ASSERT_TRUE(sedrin::FindPreset(file.presets, "Large"));
    // Preset names are compared with their case, unlike groups, so "large" finds nothing although
    // "Large" exists.
    EXPECT_FALSE(sedrin::FindPreset(file.presets, "large"));
    // An encoder name that is well formed but unknown is no parse error. The preset is read,
    // giving two in the FLV group, and UsablePresets then drops it, leaving one. The text can be
    // appended directly because kGood ends with a line end.
    sedrin::PresetFile missingEncoder = sedrin::ParsePresets(std::string(kGood) + "[Odd]\nuuid = "
        "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A63\ngroup = FLV\ncontainer = flv\ncodec = nosuchencoder\n"
        "size = 160x120\nbitrate = 200\nframerate = 15\n");
    ASSERT_EQ(missingEncoder.error, "");
    EXPECT_EQ(sedrin::UsablePresets(missingEncoder.presets, "FLV").size(), 1u);
    // "source": no size of its own, the source's is kept.
    const sedrin::PresetFile source = sedrin::ParsePresets("[Same]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A64\n"
        "group = FLV\ncontainer = flv\ncodec = flv\nsize = source\nbitrate = 500\nframerate = 24\n");
    ASSERT_EQ(source.error, "");
    ASSERT_EQ(source.presets.size(), 1u);
    EXPECT_EQ(source.presets[0].width, 0);
    EXPECT_EQ(source.presets[0].height, 0);
}

TEST(Presets, AFileWithAByteOrderMarkAndWindowsLineEndsReads)
{
    std::string text = "\xEF\xBB\xBF";
    // Each line feed becomes a carriage return and line feed while other bytes are copied as they
    // are. A carriage return left on a line would show up in the names or spoil the number 12.5
    // checked below.
    for (const char* at = kGood; *at; ++at)
        text += *at == '\n' ? std::string("\r\n") : std::string(1, *at);
    const sedrin::PresetFile file = sedrin::ParsePresets(text);
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.presets.size(), 2u);
    EXPECT_EQ(file.presets[0].name, "Small");
    EXPECT_EQ(file.presets[1].name, "Large");
    EXPECT_DOUBLE_EQ(file.presets[0].frameRate, 12.5);
    // Names in other scripts read as they are.
    EXPECT_EQ(sedrin::ParsePresets(std::string(kGood).replace(15, 5, "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xAC"))
                  .presets.at(0)
                  .name,
              "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xAC");
}

TEST(Presets, TheShippedFileReadsAndOffersFLVPresets)
{
    const sedrin::PresetFile file = sedrin::LoadPresetFile(KESTO_SHIPPED_PRESETS);
    ASSERT_EQ(file.error, "");
    // Lower bounds let the shipped file gain presets without breaking the test. The second count
    // also depends on which encoders the libavcodec in use provides.
    EXPECT_GE(file.presets.size(), 3u);
    EXPECT_GE(sedrin::UsablePresets(file.presets, "FLV").size(), 3u);
}

TEST(Presets, ADamagedFileIsRefusedWithItsLineAndFault)
{
    const std::string head = "[A]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\ngroup = FLV\ncontainer = flv\n"
                             "codec = flv\nsize = 160x120\nbitrate = 200\n";
    struct Case {
        std::string text;
        std::string error;
    };
    // Messages are compared in full, so a change of wording must be made here too. The repeated
    // size 1x1 must be reported as a duplicate, not as a bad size. In the overlong case the space
    // before B ends the hexadecimal escape, which would otherwise swallow the letter. The NUL case
    // passes its length, 14, because construction from a plain C string would stop at the NUL. Two
    // MiB of '#' would otherwise read as one comment, so the size has to be checked first.
    const Case cases[] = {
        {head, "line 1: the preset \"A\" has no framerate"},
        {head + "framerate = 0\n", "line 8: the frame rate is a number from 1 to 120"},
        {head + "framerate = 15fps\n", "line 8: the frame rate is a number from 1 to 120"},
        {head + "framerate = 15\nsize = 1x1\n", "line 9: \"size\" given twice"},
        {"uuid = x\n", "line 1: a setting before the first preset name"},
        {"[A\n", "line 1: a preset name needs its closing ']'"},
        {"[]\n", "line 1: an empty preset name"},
        {"[a:b]\n", "line 1: a preset name may not hold ':' or control characters"},
        {"[A]\nuuid = 5A3C1E20\n", "line 2: the uuid must be 8-4-4-4-12 hexadecimal digits"},
        {"[A]\nsize = 161x120\n", "line 2: the size is WIDTHxHEIGHT, even, from 16 to 4096, or source"},
        {"[A]\nsize = sources\n", "line 2: the size is WIDTHxHEIGHT, even, from 16 to 4096, or source"},
        {"[A]\nsize = 99999x120\n", "line 2: the size is WIDTHxHEIGHT, even, from 16 to 4096, or source"},
        {"[A]\nbitrate = -5\n", "line 2: the bit rate is whole kilobits per second from 16 to 100000"},
        {"[A]\naudiobitrate = 4\n", "line 2: the audio bit rate is whole kilobits per second from 8 to 320"},
        {"[A]\naudiobitrate = 96k\n", "line 2: the audio bit rate is whole kilobits per second from 8 to 320"},
        {"[A]\ncontainer = avi\n", "line 2: the container is flv or mp4"},
        {"[A]\ncodec = flv; rm -rf /\n", "line 2: a codec is an encoder name such as flv or libx264"},
        {"[A]\ngroup = F'LV\n", "line 2: a group name is plain text"},
        {"[A]\ngroup = F\tLV\n", "line 2: a group name is plain text"},
        {"[A]\ngroup = F\xC3LV\n", "line 2: a group name is plain text"},
        // Names that would not survive the trip as Unicode text: a stray
        // byte, a cut sequence, an overlong ':' and a surrogate.
        {"[Caf\xE9]\n", "line 1: a preset name must be UTF-8 text"},
        {"[Caf\xC3]\n", "line 1: a preset name must be UTF-8 text"},
        {"[A\xC0\xBA B]\n", "line 1: a preset name must be UTF-8 text"},
        {"[\xED\xA0\x80]\n", "line 1: a preset name must be UTF-8 text"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[A]\n", "line 1: expected \"key = value\" or \"[preset name]\""},
        {"[A]\ncolour = red\n", "line 2: an unknown key \"colour\""},
        {"[A]\nthis is no setting\n", "line 2: expected \"key = value\" or \"[preset name]\""},
        {head + "framerate = 15\n[A]\n", "line 9: a second preset named \"A\""},
        {"# nothing\n", "the preset file holds no preset"},
        {std::string("[A]\nuu\0id = 1\n", 14), "line 2: a NUL byte"},
        {std::string(2 << 20, '#'), "the preset file is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        // The trace shows at most 80 bytes, which keeps the 2 MiB case out of the failure output.
        SCOPED_TRACE(c.text.substr(0, 80));
        const sedrin::PresetFile file = sedrin::ParsePresets(c.text);
        EXPECT_EQ(file.error, c.error);
        EXPECT_TRUE(file.presets.empty());
    }
    // A good preset before the fault is not kept either.
    EXPECT_TRUE(sedrin::ParsePresets(std::string(kGood) + "[B]\nbitrate = x\n").presets.empty());
    // A file that cannot be opened has no line to report, so the message names the path instead.
    const sedrin::PresetFile missing = sedrin::LoadPresetFile("/nonexistent/presets.txt");
    EXPECT_EQ(missing.error, "the preset file /nonexistent/presets.txt cannot be opened");
}

} // namespace
