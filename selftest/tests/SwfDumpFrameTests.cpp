// The dumper's frame: command line, file header and compressed bodies, the
// options that shape the whole dump, and damaged or hostile movies.
#include "SwfDumpTestSupport.h"

#include "selftest/swfdumplib/SwfDump.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace swfdumptest {
namespace {

// The end of a dump after the tags: the statistics and the closing root element. Arguments left
// out count as 0, so most tests name just the counts their tags raise.
std::string Stats(unsigned sprites = 0, unsigned shapes = 0, unsigned buttons = 0, unsigned places = 0,
                  unsigned inits = 0)
{
    return "<swfStats>\n<sprites count=\"" + std::to_string(sprites) + "\"/>\n<shapes count=\"" + std::to_string(shapes)
        + "\"/>\n<buttons count=\"" + std::to_string(buttons) + "\"/>\n<placeObject count=\"" + std::to_string(places)
        + "\"/>\n<initAction count=\"" + std::to_string(inits) + "\"/>\n</swfStats>\n</swfFile>\n";
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives an empty string if the file cannot be opened, so a missing dump shows up as a failed
// comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The pointers in argv refer to the strings in args, which live until the call returns. args[0]
// stands for the program name, so real arguments start at index 1.
int RunSwfDump(std::vector<std::string> args)
{
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return swfdumplib::SwfDump(static_cast<int>(argv.size()), argv.data());
}

// The number in the first "Extracted as <base>_<n><ext>" line, or -1.
int ExtractedNumber(const std::string& dump, const std::string& base, const std::string& ext)
{
    const std::string lead = "Extracted as " + base + "_";
    // Goes through the occurrences until one fits completely, since movies can extract several
    // kinds of file under the same base name.
    for (size_t at = dump.find(lead); at != std::string::npos; at = dump.find(lead, at + 1)) {
        size_t end = at + lead.size();
        while (end < dump.size() && std::isdigit(static_cast<unsigned char>(dump[end]))) ++end;
        // Wants at least one digit, then the extension and the line end. "Extracted as
        // anim_12.abc\n" gives 12 for ".abc"; the same line is passed over when ".swf" is asked
        // for.
        if (end > at + lead.size() && dump.compare(end, ext.size() + 1, ext + "\n") == 0)
            return std::stoi(dump.substr(at + lead.size(), end - at - lead.size()));
    }
    return -1;
}

// Runs the rest of a test inside another current folder.
class ScopedCurrentDir {
public:
    // The old folder is stored by the member initialiser, before the body changes it.
    explicit ScopedCurrentDir(const std::string& dir) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    // Also runs when an ASSERT leaves the test early, so later tests find the folder they expect.
    ~ScopedCurrentDir() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// The dump line of the SetBackgroundColor tag with the bytes FF 80 00, used by several movies
// below.
const std::string kBackground = "<tagSetBackgroundColor value=\"0xff8000\" />\n";

TEST(SwfDumpFrame, HeaderFieldsOfTheRootElement)
{
    // 550 x 400 pixels, 24.5 frames per second, 10 frames.
    const auto movie = FromHex("46 57 53 0A 16 00 00 00 | 78 00 05 5F 00 00 0F A0 00 | 80 18 | 0A 00 | 00 00");
    // The rectangle's first five bits give 15 bits per value. The right and bottom edges are 11000
    // and 8000 twips, and at 20 twips a pixel that makes 550 and 400. The frame rate bytes 80 18
    // are 24.5 in 8.8 fixed point, and the dump prints 24, without the fraction.
    const std::string dump = Dump(movie, {});
    EXPECT_EQ(std::string(kBanner)
                  + "<swfFile compressed=\"false\" version=\"10\" size=\"22\" width=\"550\" height=\"400\" fps=\"24\" "
                    "frames=\"10\">\n<swfData>\n<tagEnd/>\n</swfData>\n"
                  + Stats(),
              dump);
    // XmlProblem gives an empty string for well-formed text.
    EXPECT_EQ("", XmlProblem(dump));
}

TEST(SwfDumpFrame, HeaderLengthOfEightDumpsAnEmptyFrame)
{
    // The file ends right after the 8 header bytes. Rectangle, rate and frame count are reported
    // as 0, and the end tag is written although the file holds none.
    const std::string dump = Dump(FromHex("46 57 53 06 08 00 00 00"), {});
    EXPECT_EQ(std::string(kBanner)
                  + "<swfFile compressed=\"false\" version=\"6\" size=\"8\" width=\"0\" height=\"0\" fps=\"0\" "
                    "frames=\"0\">\n<swfData>\n<tagEnd/>\n</swfData>\n"
                  + Stats(),
              dump);
}

TEST(SwfDumpFrame, CompressedBodies)
{
    // Both bodies unpack to the same 12 bytes, so the rest of the dump is shared and the rows name
    // just the start of the root element.
    struct Case {
        const char* name;
        std::string hex;
        const char* rootOpening;
    } cases[] = {
        {"Deflate", "43 57 53 0A 14 00 00 00 | 78 9C 63 60 90 60 64 70 66 FA DF C0 C0 C0 00 00 09 E1 01 DE",
         "<swfFile compressed=\"true\" algorithm=\"Deflate\" version=\"10\" "},
        {"LZMA",
         "5A 57 53 0A 14 00 00 00 | 15 00 00 00 | 5D 00 10 00 00 |"
         "00 00 60 5E 81 0F 15 9E F1 11 5C 3A 67 7A CE FF FF FC B8 10 00",
         "<swfFile compressed=\"true\" algorithm=\"LZMA\" version=\"10\" "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dump = Dump(FromHex(c.hex), {});
        // The size is the unpacked length from the header, 8 + 12 = 20, not the length of the
        // compressed file.
        EXPECT_EQ(std::string(kBanner) + c.rootOpening
                      + "size=\"20\" width=\"0\" height=\"0\" fps=\"24\" frames=\"1\">\n<swfData>\n" + kBackground
                      + "<tagEnd/>\n</swfData>\n" + Stats(),
                  dump);
        EXPECT_EQ("", XmlProblem(dump));
    }
}

TEST(SwfDumpFrame, DamagedMoviesDumpWhatCouldBeReadWithAnErrorLine)
{
    // The byte counts in the errors include the 8 header bytes. The first movie has 5 more for the
    // frame and 5 for the background tag: 18 of the 1000 claimed. In the Deflate row the first
    // stored block yields 5 bytes, so 13 remain, before the second block's lengths contradict each
    // other. The LZMA row unpacks nothing and keeps 8.
    struct Case {
        const char* name;
        std::string hex;
        std::string rootAndError;
        // The tags that could still be read. Only the first movie gets as far as a whole tag
        // before its data ends.
        std::string tags;
    } cases[] = {
        {"uncompressed body shorter than its header says", "46 57 53 0A E8 03 00 00 | 00 00 18 01 00 | 43 02 FF 80 00",
         "<swfFile compressed=\"false\" version=\"10\" size=\"1000\" width=\"0\" height=\"0\" fps=\"24\" frames=\"1\">\n"
         "ERROR: file is shorter than its header says; dumping the 18 bytes that could be read\n",
         kBackground},
        {"header length of 4 GiB", "46 57 53 0A FF FF FF FF | 00 00 18 01 00 | 00 00",
         "<swfFile compressed=\"false\" version=\"10\" size=\"4294967295\" width=\"0\" height=\"0\" fps=\"24\" "
         "frames=\"1\">\nERROR: file is shorter than its header says; dumping the 15 bytes that could be read\n",
         ""},
        {"damaged Deflate body", "43 57 53 0A 14 00 00 00 | 78 01 | 00 05 00 FA FF 00 00 18 01 00 | 01 07 00 00 00 43 02 FF 80 00 00 00",
         "<swfFile compressed=\"true\" algorithm=\"Deflate\" version=\"10\" size=\"20\" width=\"0\" height=\"0\" "
         "fps=\"24\" frames=\"1\">\nERROR: Deflate body is damaged (invalid stored block lengths); dumping the 13 bytes "
         "that could be read\n",
         ""},
        {"LZMA body with an invalid compressed length", "5A 57 53 0A 14 00 00 00 | 00 00 00 00 | 5D 00 10 00 00 | 00",
         "<swfFile compressed=\"true\" algorithm=\"LZMA\" version=\"10\" size=\"20\" width=\"0\" height=\"0\" fps=\"0\" "
         "frames=\"0\">\nERROR: LZMA compressed length is not positive; dumping the 8 bytes that could be read\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dump = Dump(FromHex(c.hex), {});
        // The error stands between the root element and the data, and the dump still closes its
        // elements.
        EXPECT_EQ(std::string(kBanner) + c.rootAndError + "<swfData>\n" + c.tags + "<tagEnd/>\n</swfData>\n" + Stats(),
                  dump);
        EXPECT_EQ("", XmlProblem(dump));
    }
}

TEST(SwfDumpFrame, FilesThatAreNoMovie)
{
    const std::string dump = Dump(FromHex("50 4B 03 04 14 00 00 00 00 00"), {});
    // With an unknown signature the dump ends after the error: no root element and no statistics.
    EXPECT_EQ(std::string(kBanner) + "ERROR: Illegal Header - not a Morvish Kesto File\n", dump);

    const std::string dir = ScratchDir();
    WriteFile(dir + "/short.swf", FromHex("46 57 53 0A"));
    // The return value is 0 although the header could not be read. The error goes into the output
    // file, and without the banner.
    ASSERT_EQ(0, RunSwfDump({"swfdump", dir + "/short.swf", dir + "/short.xml"}));
    EXPECT_EQ("ERROR: Can't read the header of file " + dir + "/short.swf\n", ReadFile(dir + "/short.xml"));

    // The length of 7 is less than the header itself, so the dump closes the root element at once,
    // without data or statistics.
    const std::string tooShort = Dump(FromHex("46 57 53 0A 07 00 00 00"), {});
    EXPECT_EQ(std::string(kBanner)
                  + "<swfFile compressed=\"false\" version=\"10\" size=\"7\" >\nERROR: file size is too short\n</swfFile>\n",
              tooShort);
    EXPECT_EQ("", XmlProblem(tooShort));

    testing::internal::CaptureStdout();
    // Without an output file the message about a missing input goes to the standard output, and
    // the result is again 0.
    EXPECT_EQ(0, RunSwfDump({"swfdump", dir + "/missing.swf"}));
    EXPECT_EQ("ERROR: Can't open file " + dir + "/missing.swf\n", testing::internal::GetCapturedStdout());

    WriteFile(dir + "/movie.swf", Movie(10, ""));
    testing::internal::CaptureStdout();
    // The dump cannot be written, so the error about the output file has to go to the standard
    // output.
    EXPECT_EQ(0, RunSwfDump({"swfdump", dir + "/movie.swf", dir + "/no/such/folder/out.xml"}));
    EXPECT_EQ("ERROR: Can't write to text file " + dir + "/no/such/folder/out.xml\n",
              testing::internal::GetCapturedStdout());
}

TEST(SwfDumpFrame, CommandLine)
{
    testing::internal::CaptureStderr();
    // Without an input file the result is -1, unlike the file errors above, which give 0.
    EXPECT_EQ(-1, RunSwfDump({"swfdump"}));
    const std::string usage = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, usage.find("updated October 5, 2009\nusage: swfdump [-a][-i][-s][-t][-o][-b][-r][-c] inputFile "
                             "[outputFile]\n\n       -a dumps all data (tag, image, sound)\n"));
    EXPECT_NE(std::string::npos, usage.find("       -x suppress metadata from dump and adjust fileoffsets\n\n"));

    testing::internal::CaptureStderr();
    // Options alone do not make up for the missing input file, so the same usage text is expected.
    EXPECT_EQ(-1, RunSwfDump({"swfdump", "-t"}));
    EXPECT_EQ(usage, testing::internal::GetCapturedStderr());

    // -A is -a, -ab is skipped without a word, -r draws the notice; the third
    // file argument becomes the output file.
    const std::string dir = ScratchDir();
    const auto movie = Movie(10, Tag(4, "01 00 02 00 0E 51 40"));
    WriteFile(dir + "/in.swf", movie);
    testing::internal::CaptureStderr();
    // Of the three file names the first is the input. The second is replaced by the third before
    // anything is written, so first.xml must not appear. A lone "-" draws no notice either.
    EXPECT_EQ(0, RunSwfDump({"swfdump", "-A", "-ab", "-r", "-", dir + "/in.swf", dir + "/first.xml", dir + "/second.xml"}));
    EXPECT_EQ("Ignoring invalid option: r\n", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(std::filesystem::exists(dir + "/first.xml"));
    // The -a from "-A" adds the matrix. Its translation is 20 and 40 twips, hence 1.000 and 2.000.
    EXPECT_EQ(Expected(10, movie.size(),
                       "<tagPlaceObject id=\"1\" depth=\"2\">\n<matrix>\n\t[1.000   0.000]\n\t[0.000   1.000]\n"
                       "\t[1.000   2.000]\n</matrix>\n</tagPlaceObject>\n",
                       0, 0, 0, 1),
              ReadFile(dir + "/second.xml"));

    // Without an output file the dump goes to the standard output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, RunSwfDump({"swfdump", dir + "/in.swf"}));
    // The same movie without -a: the element stays, the matrix is left out.
    EXPECT_EQ(Expected(10, movie.size(), "<tagPlaceObject id=\"1\" depth=\"2\">\n</tagPlaceObject>\n", 0, 0, 0, 1),
              testing::internal::GetCapturedStdout());
}

TEST(SwfDumpFrame, OffsetsAndBriefMode)
{
    // The first tag starts at 13: 8 header bytes, 1 for the empty rectangle, 2 for the rate and 2
    // for the frame count.
    const auto movie = Movie(10, Tag(26, "06 01 00 02 00 00") + Tag(12, "07 00"));
    const std::string offsets = Dump(movie, {"-t", "-o"});
    // A tag's offset is that of its 2-byte header. 13 + 2 + 6 gives 21 for the second tag, whose
    // first action then lies at 23. The end tag at 25 gets an offset line as well.
    EXPECT_EQ(Expected(10, movie.size(),
                       "offset 0xd (13), length 0x6 (6):\n<tagPlaceObject2 id=\"2\" depth=\"1\" flags=\"0x06\">\n<matrix>\n"
                       "\t[1.000   0.000]\n\t[0.000   1.000]\n\t[0.000   0.000]\n</matrix>\n</tagPlaceObject2>\n"
                       "offset 0x15 (21), length 0x2 (2):\n<tagDoAction>\n<![CDATA[\n"
                       "      action code 0x07 offset 0x17 (23) stop\n      action code 0x00 offset 0x18 (24) \n]]>\n"
                       "</tagDoAction>\noffset 0x19 (25), length 0x0 (0):\n",
                       0, 0, 0, 1),
              offsets);
    // -b wins over -t and -o: offsets, matrix and the whole DoAction disappear, while the place
    // count stays at 1.
    const std::string brief = Dump(movie, {"-t", "-o", "-b"});
    EXPECT_EQ(Expected(10, movie.size(), "<tagPlaceObject2 id=\"2\" depth=\"1\" flags=\"0x06\">\n</tagPlaceObject2>\n", 0,
                       0, 0, 1),
              brief);
}

// The tags are file attributes, 7 bytes of metadata including its header, and a ShowFrame. Without
// the metadata the file would have 30 - 7 = 23 bytes.
TEST(SwfDumpFrame, SuppressedMetadataAdjustsOffsetsAndSizes)
{
    const auto movie = Movie(10, Tag(69, "10 00 00 00") + Tag(77, "3C 78 2F 3E 00") + Tag(1, ""));
    const std::string dump = Dump(movie, {"-x"});
    // The location 0x15 is 21: the position after the ShowFrame header, 28, less the 7 bytes of
    // the suppressed tag.
    std::string expected = Expected(10, movie.size(),
                                    "<tagFileAttributes useNetwork=\"0\" as3=\"0\" hasMetadata=\"X\" "
                                    "hasHardwareAccelerationGPU=\"0\" />\n<tagShowFrame frameNum=\"1\">\n"
                                    "<adjustedOffset location=\"0x0015\" value=\"0x00\" />\n</tagShowFrame>\n");
    // Stops the test if the length changes, because the next step looks for the text size="30" and
    // would throw if it were absent.
    ASSERT_EQ(30u, movie.size());
    expected.replace(expected.find("size=\"30\""), 9, "size=\"X\"");
    // Replacing 0 characters inserts the line in front of the closing statistics element.
    expected.replace(expected.find("</swfStats>"), 0, "<fileSizeWithoutMetaData size=\"23\"/>\n");
    EXPECT_EQ(expected, dump);
    EXPECT_EQ("", XmlProblem(dump));
}

TEST(SwfDumpFrame, ExtractedFilesAreCreatedExclusively)
{
    const std::string dir = ScratchDir();
    ScopedCurrentDir here(dir);
    // Names taken by earlier files would prevent an extraction, so the folder is emptied first.
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    const auto movie = Movie(10, Tag(72, "AA BB") + Tag(87, "05 00 00 00 00 00 01 02 03"));
    // The second run reads the other spelling of the extension. Both must give the base name
    // "anim".
    WriteFile("anim.SWF", movie);
    WriteFile("anim.swf", movie);

    ASSERT_EQ(0, RunSwfDump({"swfdump", "-c", "-d", "anim.SWF", "first.xml"}));
    const std::string first = ReadFile("first.xml");
    // The numbers are read from the dump and not assumed, since counting goes on from one run to
    // the next within the process.
    const int abc = ExtractedNumber(first, "anim", ".abc");
    const int bin = ExtractedNumber(first, "anim", ".swf");
    ASSERT_GT(abc, 0);
    ASSERT_GT(bin, 0);
    EXPECT_EQ(std::string("\xAA\xBB"), ReadFile("anim_" + std::to_string(abc) + ".abc"));
    EXPECT_EQ(std::string("\x01\x02\x03"), ReadFile("anim_" + std::to_string(bin) + ".swf"));
    EXPECT_EQ("", XmlProblem(first));

    // The next names are taken: one by a file, one by a link to a file that must stay untouched.
    const std::string nextAbc = "anim_" + std::to_string(abc + 1) + ".abc";
    const std::string nextBin = "anim_" + std::to_string(bin + 1) + ".swf";
    WriteFile(nextAbc, FromHex("01"));
    WriteFile("target", FromHex("02"));
    // Opening this name for ordinary writing would follow the link and overwrite target.
    std::filesystem::create_symlink("target", nextBin);
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, RunSwfDump({"swfdump", "-c", "-d", "anim.swf", "second.xml"}));
    const std::string notices = testing::internal::GetCapturedStderr();
    // The second run goes on at the next number, meets the taken name and reports it without
    // trying a further one.
    EXPECT_NE(std::string::npos, notices.find("Not extracting DoABC tag #" + std::to_string(abc + 1)
                                              + " because file '" + nextAbc + "' already exists\n"));
    EXPECT_NE(std::string::npos, notices.find("Not extracting DefineBinaryData tag #" + std::to_string(bin + 1)
                                              + " because file '" + nextBin + "' already exists\n"));
    EXPECT_EQ(std::string("\x01"), ReadFile(nextAbc));
    // The file behind the link still holds its one byte, so nothing was written through the link.
    EXPECT_EQ(std::string("\x02"), ReadFile("target"));
}

TEST(SwfDumpFrame, BaseNameOfTheInput)
{
    const std::string dir = ScratchDir();
    ScopedCurrentDir here(dir);
    const auto movie = Movie(10, Tag(72, "AA"));
    // On this platform a backslash is an ordinary character, so this is one folder whose name
    // contains it.
    std::filesystem::create_directories("dir\\sub");
    WriteFile("dir\\sub/clip.swf", movie);
    WriteFile("a.swf5", movie);
    ASSERT_EQ(0, RunSwfDump({"swfdump", "-c", "dir\\sub/clip.swf", "out1.xml"}));
    // The base name is what follows the last separator, without the extension: "clip".
    EXPECT_GT(ExtractedNumber(ReadFile("out1.xml"), "clip", ".abc"), 0);
    ASSERT_EQ(0, RunSwfDump({"swfdump", "-c", "a.swf5", "out2.xml"}));
    // ".swf5" is not taken for the movie extension, and the base name becomes "unnamed".
    EXPECT_GT(ExtractedNumber(ReadFile("out2.xml"), "unnamed", ".abc"), 0);
}

TEST(SwfDumpFrame, DeepSpriteNestingIsBoundedAndIndentStopsAt32Tabs)
{
    // 100 sprites, each holding the next; the innermost holds a DoAction.
    std::string inner = Tag(12, "07 00") + "00 00";
    // Each round wraps the tags so far in a sprite with id 1 and one frame, then adds an end tag
    // for the sprite that the next round puts around it.
    for (int i = 0; i < 100; ++i) inner = Tag(39, "01 00 01 00 " + inner) + "00 00";
    // Cuts the last "00 00" and the character in front of it.
    inner.resize(inner.size() - 6); // the outermost sprite needs no End of its own
    const auto movie = Movie(10, inner);
    const std::string dump = Dump(movie, {"-t"});
    EXPECT_EQ("", XmlProblem(dump));
    EXPECT_NE(std::string::npos, dump.find("<ERROR type=\"sprite nesting too deep\"/>"));
    // The DoAction lies inside the hundredth sprite, beyond the depth limit, so its actions must
    // not appear.
    EXPECT_EQ(std::string::npos, dump.find("action code"));
    const std::string offsets = Dump(movie, {"-o"});
    // With -o the offset lines are indented by depth. The indent reaches 32 tabs and no run of 33
    // may occur, however deep the sprites go.
    EXPECT_NE(std::string::npos, offsets.find(std::string(32, '\t') + "offset"));
    EXPECT_EQ(std::string::npos, offsets.find(std::string(33, '\t')));
}

TEST(SwfDumpFrame, SpriteTagsStopAtTheSpritesEnd)
{
    // The sprite claims 6 bytes: id, frame count and one ShowFrame, no End tag.
    const auto movie = Movie(10, Tag(39, "01 00 01 00 40 00") + Tag(9, "FF 80 00"));
    // If the reader went on past the 6 bytes looking for an end tag, the background tag would land
    // inside the sprite. It has to follow the closing element.
    const std::string dump = Dump(movie, {"-b"});
    EXPECT_EQ(Expected(10, movie.size(),
                       "<tagDefineSprite id=\"1\" frameCount=\"1\">\n<tagShowFrame frameNum=\"1\">\n</tagShowFrame>\n"
                       "</tagDefineSprite>\n"
                           + kBackground,
                       1),
              dump);
}

TEST(SwfDumpFrame, TextFromTheMovieIsMadeSafeForXml)
{
    // In attributes a byte that XML cannot hold becomes a visible code such as <0x01>, with its
    // angle brackets escaped. The valid UTF-8 pair C3 A9 passes unchanged, while the lone FF does
    // not. In character data "]]>" is split over two sections, so the text stays complete and the
    // section does not end early.
    struct Case {
        const char* name;
        std::string tags;
        std::string fragment;
    } cases[] = {
        {"control and non-UTF-8 bytes in an attribute", Tag(56, "01 00 01 00 41 01 FF C3 A9 00"),
         "<asset id=\"1\" name=\"A&lt;0x01&gt;&lt;0xFF&gt;\xC3\xA9\"/>\n"},
        {"end of a character data section inside one", Tag(12, "96 05 00 00 5D 5D 3E 00 00"),
         "pushData (string): ]]]]><![CDATA[>\n      (5D 5D 3E 00)\n"},
        {"ESC in an attribute", Tag(76, "01 00 00 00 1B 41 00"), "<class name=\"&lt;ESC&gt;A\" symbolID=\"0\" />"},
        {"font name without terminator", Tag(48, "01 00 00 00 10 41 42"), "fontName=\"AB&lt;0x00&gt;&lt;0x00&gt;\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dump = Dump(Movie(10, c.tags), {"-t"});
        EXPECT_NE(std::string::npos, dump.find(c.fragment)) << dump;
        EXPECT_EQ("", XmlProblem(dump));
    }
}

TEST(SwfDumpFrame, LongRunsOfHex)
{
    // DefineFont4 data in runs of 1365 bytes with no blank between runs.
    std::string fontData;
    // The marked bytes are the 1365th and the 1366th, the last of one run and the first of the
    // next. They must come out as "1122".
    for (int i = 0; i < 3000; ++i) fontData += i == 1364 ? " 11" : i == 1365 ? " 22" : " 00";
    const std::string font = Dump(Movie(10, Tag(91, "01 00 04 46 00" + fontData)), {});
    EXPECT_NE(std::string::npos, font.find("00 1122 00"));
    EXPECT_EQ(std::string::npos, font.find("00  00"));

    // A pushed string of 2000 bytes keeps its hex list on one line.
    std::string text;
    for (int i = 0; i < 2000; ++i) text += " 41";
    // The length D2 07 is 2002: the type byte, 2000 characters and the terminator.
    const std::string push = Dump(Movie(10, Tag(12, "96 D2 07 00" + text + " 00 00")), {});
    std::string hexLine = "      (";
    for (int i = 0; i < 2000; ++i) hexLine += "41 ";
    hexLine += "00)\n";
    EXPECT_NE(std::string::npos, push.find(hexLine));

    // A string with ESC characters is printed from a copy of at most 1,023 characters.
    std::string escaped = " 1B";
    for (int i = 0; i < 1100; ++i) escaped += " 42";
    // Both actions hold 1 + 1100 characters and a terminator, 1102 bytes or 4E 04. The second has
    // one byte more for its empty target, hence 4F 04.
    const std::string esc = Dump(Movie(10, Tag(12, "8B 4E 04" + escaped + " 00 | 83 4F 04" + escaped + " 00 00 | 00")), {});
    // setTarget writes the character as <0x1B> and is not cut: all 1100 letters follow.
    EXPECT_NE(std::string::npos, esc.find("setTarget <0x1B>" + std::string(1100, 'B') + "\n"));
    // "<ESC>" takes 5 of the 1023 characters, which leaves 1018 of the 1100 letters.
    EXPECT_NE(std::string::npos, esc.find("getUrl <ESC>" + std::string(1018, 'B') + " target \n"));
}

TEST(SwfDumpFrame, HugeLosslessHeaderAllocatesOnlyWhatInflates)
{
    // 65535 x 65535 direct-colour pixels claimed, one pixel's worth of data.
    const std::string dump =
        Dump(Movie(10, Tag(36, "01 00 | 05 FF FF FF FF | 78 9C FB 2F A0 60 00 00 04 A0 01 60")), {"-i"});
    const size_t start = dump.find("image data:\n");
    ASSERT_NE(std::string::npos, start);
    // 12 is the length of "image data:\n".
    const std::string rows = dump.substr(start + 12, dump.find("\n]]>", start) - start - 12);
    // One row is printed, not 65535. It has 65535 pixels of 4 bytes, two hex digits each. The
    // first pixel comes from the data and the other 65535 * 4 - 4 bytes are zero.
    EXPECT_EQ(std::string("ff102030") + std::string(2 * (65535 * 4 - 4), '0') + "\n", rows);
    EXPECT_EQ("", XmlProblem(dump));
}

TEST(SwfDumpFrame, HostileCountsStopAtTheData)
{
    // The claimed count may be printed as it stands, but it must not decide how much is read or
    // written.
    struct Case {
        const char* name;
        std::string tags;
        const char* fragment;
    } cases[] = {
        {"ADPCM sound of 4 billion samples", Tag(14, "01 00 12 FF FF FF FF 80 00 00 70 80"),
         "NumberOfSamples:-1 (0xffffffff)\n4-bit ADPCM 16-bit mono initial sample:0 index:0\n"},
        {"asset list claiming 65535 entries", Tag(56, "FF FF 01 00 61 00"), "<asset id=\"1\" name=\"a\"/>\n</tagExportAssets>"},
        {"font claiming 32767 glyphs", Tag(10, "01 00 FE FF 10 00"), "\tnumber of glyphs: 32767\n"},
        {"scene list claiming 4 billion scenes", Tag(86, "FF FF FF FF 0F 00 61 00"), "<scenes count=\"4294967295\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dump = Dump(Movie(10, c.tags), {"-a"});
        EXPECT_NE(std::string::npos, dump.find(c.fragment)) << dump;
        // Bounds the whole dump, so a loop that ran to the claimed count would show even if the
        // expected fragment were present.
        EXPECT_LT(dump.size(), 4096u);
        EXPECT_EQ("", XmlProblem(dump));
    }
}

} // namespace
} // namespace swfdumptest
