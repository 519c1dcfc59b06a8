// Tag fixtures of every family the dumper prints, each dumped to the exact
// text of its element and checked to be well-formed XML.
#include "SwfDumpTestSupport.h"

#include <gtest/gtest.h>

namespace swfdumptest {
namespace {

struct Counts {
    unsigned sprites = 0, shapes = 0, buttons = 0, placeObjects = 0, initActions = 0;
};

struct TagCase {
    const char* name;
    std::vector<std::string> options;
    std::string tags;     // hex, headers included
    std::string expected; // everything between "<swfData>\n" and "<tagEnd/>\n"
    Counts counts = {};
    unsigned version = 10;
};

void RunCases(const std::vector<TagCase>& cases)
{
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> movie = Movie(c.version, c.tags);
        const std::string dump = Dump(movie, c.options);
        EXPECT_EQ(Expected(c.version, movie.size(), c.expected, c.counts.sprites, c.counts.shapes, c.counts.buttons,
                           c.counts.placeObjects, c.counts.initActions),
                  dump);
        EXPECT_EQ("", XmlProblem(dump));
    }
}

const std::string kIdentity = "<matrix>\n\t[1.000   0.000]\n\t[0.000   1.000]\n\t[0.000   0.000]\n</matrix>\n";
const std::string kTranslate1x2 = "<matrix>\n\t[1.000   0.000]\n\t[0.000   1.000]\n\t[1.000   2.000]\n</matrix>\n";
const std::string kSix = "      ";

Counts Places(unsigned n)
{
    Counts c;
    c.placeObjects = n;
    return c;
}

TEST(SwfDumpTags, ControlTagsWrittenByTheLoop)
{
    RunCases({
        {"SetBackgroundColor", {}, Tag(9, "FF 80 00"), "<tagSetBackgroundColor value=\"0xff8000\" />\n"},
        {"long header of length 3", {}, Tag(9, "11 22 33", true), "<tagSetBackgroundColor value=\"0x112233\" />\n"},
        {"RemoveObject", {}, Tag(5, "01 00 02 00"), "<tagRemoveObject id=\"1\" depth=\"2\" />\n"},
        {"RemoveObject2", {}, Tag(28, "05 00"), "<tagRemoveObject2 depth=\"5\" />\n"},
        {"FrameLabel prints the fixed word", {}, Tag(43, "61 00"), "<tagFrameLabel label=\"label\"/>\n"},
        {"Protect", {}, Tag(24, ""), "<tagProtect/>\n"},
        {"FreeCharacter", {}, Tag(3, "09 00"), "<tagFreeCharacter id=\"9\"/>\n"},
        {"DefineText2 prints only its id", {}, Tag(33, "04 00 AA"), "<tagDefineText2 id=\"4\"/>\n"},
        {"unknown code", {}, Tag(16, "AA"), "<tagUnknown code=\"16\" length=\"1\"/>\n"},
        {"code above 94", {}, Tag(95, ""), "<tagUnknown code=\"95\" length=\"0\"/>\n"},
        {"EnableTelemetry keeps the next element on its line", {}, Tag(93, ""), "<tagEnableTelemetry/>"},
        {"CSMTextSettings", {}, Tag(74, "07 00 C8"),
         "<tagCSMSettings id=\"7\" UseDodidovType=\"3\" GridFitType=\"1\" />\n"},
        {"DoABC without name", {}, Tag(72, "01 02 03"), "<tagDoABC size=\"3\">\n</tagDoABC>\n"},
        {"ShowFrame with the next tag's first byte", {}, Tag(1, "") + Tag(9, "01 02 03"),
         "<tagShowFrame frameNum=\"1\">\n<fileOffset location=\"0x000f\" value=\"0x43\" />\n</tagShowFrame>\n"
         "<tagSetBackgroundColor value=\"0x010203\" />\n"},
        {"frames are numbered per loop", {}, Tag(1, "") + Tag(39, "03 00 01 00" + Tag(1, "") + "00 00") + Tag(1, ""),
         "<tagShowFrame frameNum=\"1\">\n<fileOffset location=\"0x000f\" value=\"0xc8\" />\n</tagShowFrame>\n"
         "<tagDefineSprite id=\"3\" frameCount=\"1\">\n"
         "<tagShowFrame frameNum=\"1\">\n<fileOffset location=\"0x0017\" value=\"0x00\" />\n</tagShowFrame>\n"
         "<tagEnd/>\n</tagDefineSprite>\n"
         "<tagShowFrame frameNum=\"2\">\n<fileOffset location=\"0x001b\" value=\"0x00\" />\n</tagShowFrame>\n",
         Counts{1, 0, 0, 0, 0}},
    });
}

TEST(SwfDumpTags, DisplayListTags)
{
    RunCases({
        {"PlaceObject without -t", {}, Tag(4, "01 00 02 00 0E 51 40"),
         "<tagPlaceObject id=\"1\" depth=\"2\">\n</tagPlaceObject>\n", Places(1)},
        {"PlaceObject whose matrix ends the tag", {"-t"}, Tag(4, "01 00 02 00 0E 51 40"),
         "<tagPlaceObject id=\"1\" depth=\"2\">\n" + kTranslate1x2 + "</tagPlaceObject>\n", Places(1)},
        {"PlaceObject with a negative addend", {"-t"}, Tag(4, "01 00 02 00 0E 51 40 93 C8 C0"),
         "<tagPlaceObject id=\"1\" depth=\"2\">\n" + kTranslate1x2
             + "\t<colorTransform>\nCXFORM:\nAlpha:  mul:0256  add:0000\nRed:    mul:0256  add:4294967295\n"
               "Green:  mul:0256  add:0002\nBlue:   mul:0256  add:0003\n\t</colorTransform>\n</tagPlaceObject>\n",
         Places(1)},
        {"PlaceObject2 that only moves", {"-t"}, Tag(26, "01 01 00"),
         "<tagPlaceObject2 id=\"0\" depth=\"1\" flags=\"0x01\">\n<move/>\n</tagPlaceObject2>\n", Places(1)},
        {"PlaceObject2 that only moves, without -t", {}, Tag(26, "01 01 00"),
         "<tagPlaceObject2 id=\"0\" depth=\"1\" flags=\"0x01\">\n</tagPlaceObject2>\n", Places(1)},
        {"PlaceObject2 with scale, ratio, escaped name and clip depth", {"-t"},
         Tag(26, "76 03 00 05 00 | CD 00 00 08 00 00 00 | 07 00 | 61 26 62 3C 22 63 00 | 09 00"),
         "<tagPlaceObject2 id=\"5\" depth=\"3\" flags=\"0x76\">\n"
         "<matrix>\n\t[2.000   0.000]\n\t[0.000   0.500]\n\t[0.000   0.000]\n</matrix>\n"
             + kSix + "<ratio value=\"7\"/>\n" + kSix + "<instance name=\"a&amp;b&lt;&quot;c\"/>\n" + kSix
             + "<clip depth=\"9\"/>\n</tagPlaceObject2>\n",
         Places(1)},
        {"clip actions with 32-bit event flags", {"-t"},
         Tag(26, "82 01 00 02 00 | 00 00 | 01 00 00 00 | 01 00 00 00 | 02 00 00 00 | 07 00 | 00 00 00 00"),
         "<tagPlaceObject2 id=\"2\" depth=\"1\" flags=\"0x82\">\n" + kSix
             + "<spriteActions localTagCount=\"0\">\n" + kSix + "<clipEvent events=\"0x1\" length=\"2\">\n"
               "<![CDATA[\n      \taction code 0x07 stop\n      \taction code 0x00 \n]]>\n</clipEvent>\n"
               "</spriteActions>\n</tagPlaceObject2>\n",
         Places(1)},
        {"clip actions of a version 5 movie have 16-bit flags", {"-t"},
         Tag(26, "82 01 00 02 00 | 00 00 | 01 00 | 01 00 | 02 00 00 00 | 07 00 | 00 00"),
         "<tagPlaceObject2 id=\"2\" depth=\"1\" flags=\"0x82\">\n" + kSix
             + "<spriteActions localTagCount=\"0\">\n" + kSix + "<clipEvent events=\"0x1\" length=\"2\">\n"
               "<![CDATA[\n      \taction code 0x07 stop\n      \taction code 0x00 \n]]>\n</clipEvent>\n"
               "</spriteActions>\n</tagPlaceObject2>\n",
         Places(1), 5},
        {"key press event prints its length less one", {"-t"},
         Tag(26, "82 01 00 02 00 | 00 00 | 00 00 02 00 | 00 00 02 00 | 03 00 00 00 | 0D | 07 00 | 00 00 00 00"),
         "<tagPlaceObject2 id=\"2\" depth=\"1\" flags=\"0x82\">\n" + kSix
             + "<spriteActions localTagCount=\"0\">\n" + kSix
             + "<clipEvent events=\"0x20000\" length=\"2\" keyCode=\"0xd\">\n"
               "<![CDATA[\n      \taction code 0x07 stop\n      \taction code 0x00 \n]]>\n</clipEvent>\n"
               "</spriteActions>\n</tagPlaceObject2>\n",
         Places(1)},
        {"clip event whose actions miss its size", {"-t"},
         Tag(26, "82 01 00 02 00 | 00 00 | 01 00 00 00 | 01 00 00 00 | 03 00 00 00 | 07 00 | 00 00 00 00"),
         "<tagPlaceObject2 id=\"2\" depth=\"1\" flags=\"0x82\">\n" + kSix
             + "<spriteActions localTagCount=\"0\">\n" + kSix + "<clipEvent events=\"0x1\" length=\"3\">\n"
               "<![CDATA[\n      \taction code 0x07 stop\n      \taction code 0x00 \n]]>\n</clipEvent>\n"
               "<ERROR type=\"individual length check\"/>\n</spriteActions>\n</tagPlaceObject2>\n",
         Places(1)},
        {"PlaceObject3 with a class name shows no id", {}, Tag(70, "02 08 01 00 46 6F 6F 00 07 00"),
         "<tagPlaceObject3 class=\"Foo\" depth=\"1\" flags=\"0x0802\">\n</tagPlaceObject3>\n", Places(1)},
        {"PlaceObject3 filters, blend, cache, visible, background", {"-t"},
         Tag(70, "00 67 02 00 | 02 01 00 00 00 00 00 00 00 00 00 07 | 03 | 01 | 01 | 11 22 33 44"),
         "<tagPlaceObject3 id=\"0\" depth=\"2\" flags=\"0x6700\">\n<splaceSurfaceFilters>\n" + kSix
             + "<BlurFilter/>\n" + kSix
             + "<UnknownFilter/>\n</splaceSurfaceFilters>\n<splaceSurfaceBlendMode>\n" + kSix
             + "<blendMultiply/>\n</splaceSurfaceBlendMode>\n<cacheAsBitmap data=\"1\"/>\n<visible data=\"1\"/>\n"
               "<opaqueBackground data=\"0x44112233\"/>\n</tagPlaceObject3>\n",
         Places(1)},
        {"PlaceObject4 with data after its header", {}, Tag(94, "02 00 01 00 03 00 0A 0B"),
         "<tagPlaceObject4 id=\"3\" depth=\"1\" flags=\"0x0002\">\n" + kSix + "<hasAMFMetadata/>\n</tagPlaceObject4>\n",
         Places(1)},
        {"StartSound without -t", {}, Tag(15, "04 00 00"), "<tagStartSound id=\"4\" />\n"},
        {"StartSound with in-point, loops and envelope", {"-t"},
         Tag(15, "04 00 0D 64 00 00 00 03 00 01 05 00 00 00 00 80 00 00"),
         "<tagStartSound id=\"4\" code=\"13 \" inpoint=\"100\" loops=\"0x3\" >\n"
         "<envelope mark44=\"5\" left=\"32768\" right=\"0\" />\n</tagStartSound>\n"},
        {"StartSound in brief mode stays an element", {"-t", "-b"},
         Tag(15, "04 00 0D 64 00 00 00 03 00 01 05 00 00 00 00 80 00 00"),
         "<tagStartSound id=\"4\" >\n</tagStartSound>\n"},
        {"StartSound2 closes by its own name", {"-t"}, Tag(89, "53 6E 64 00 00"),
         "<tagStartSound2 class=\"Snd\" code=\"0  \" >\n</tagStartSound2>\n"},
        {"StartSound2 without -t", {}, Tag(89, "53 6E 64 00 00"), "<tagStartSound2 class=\"Snd\" />\n"},
        {"FileAttributes", {}, Tag(69, "59 00 00 00"),
         "<tagFileAttributes useNetwork=\"1\" as3=\"1\" hasMetadata=\"1\" hasHardwareAccelerationGPU=\"1\" />\n"},
        {"DefineDeviceVideo", {}, Tag(79, "01 00 00 00 40 01 F0 00 02 00 00 00 AA BB"),
         "<tagDefineDeviceVideo id=\"1\" width=\"320\" height=\"240\" dataSize=\"2\" />\n"},
    });
}

std::string Act(const std::string& text)
{
    return kSix + "action code " + text;
}

TEST(SwfDumpTags, ActionRecords)
{
    const std::string open = "<tagDoAction>\n<![CDATA[\n";
    const std::string close = Act("0x00 ") + "\n]]>\n</tagDoAction>\n";
    Counts init;
    init.initActions = 1;
    RunCases({
        {"empty DoAction", {}, Tag(12, "00"), open + close},
        {"actions without operands", {}, Tag(12, "07 01 2A 0A 00"),
         open + Act("0x07 stop\n") + Act("0x01 UNKNOWN?\n") + Act("0x2a Kesto 7: Throw\n") + Act("0x0a add\n")
             + close},
        {"actions with simple operands", {},
         Tag(12, "81 02 00 05 00 | 83 04 00 75 00 74 00 | 87 01 00 03 | 8A 03 00 0A 00 02 | 8B 03 00 5F 72 00 |"
                 "8C 02 00 4C 00 | 8D 01 00 04 | 9F 03 00 03 02 00 | 9F 01 00 00 | 9A 01 00 41 | 9A 01 00 00 | 00"),
         open + Act("0x81 has length 2 gotoFrame     5\n") + Act("0x83 has length 4 getUrl u target t\n")
             + Act("0x87 has length 1 Kesto 5: StoreRegister, regNo=3\n")
             + Act("0x8a has length 3 waitForFrame 10 skipCount 2\n") + Act("0x8b has length 3 setTarget _r\n")
             + Act("0x8c has length 2 gotoLabel L\n") + Act("0x8d has length 1 waitForFrameExpression skipCount 4\n")
             + Act("0x9f has length 3 gotoExpression and Play; scene bias: 2\n")
             + Act("0x9f has length 1 gotoExpression and Stop\n")
             + Act("0x9a has length 1 getUrl2 sendvars= (0x41) GET, loadTarget\n")
             + Act("0x9a has length 1 getUrl2 sendvars= (0x00) Don't send\n") + close},
        {"getUrl with ESC characters", {}, Tag(12, "83 06 00 61 1B 62 00 1B 00 00"),
         open + Act("0x83 has length 6 getUrl a<ESC>b target <ESC>\n") + close},
        {"constant pool", {}, Tag(12, "88 07 00 02 00 61 00 62 63 00 | 88 02 00 00 00 | 00"),
         open + Act("0x88 has length 7 Kesto 5: ConstantPool\n") + kSix + "  " + "  0 \"a\"\n" + kSix + "  "
             + "  1 \"bc\"\n" + Act("0x88 has length 2 Kesto 5: ConstantPool\n") + close},
        {"push of every value type", {},
         Tag(12, "96 23 00 | 00 41 42 00 | 01 00 00 C0 3F | 02 | 03 | 04 03 | 05 01 | 06 00 00 04 40 00 00 00 00 |"
                 "07 FB FF FF FF | 08 02 | 09 2C 01 | 0B | 96 02 00 00 00 | 00"),
         open + Act("0x96 has length 35 pushData\n") + kSix + "  pushData (string): AB\n" + kSix + "(41 42 00)\n"
             + kSix + "  pushData (float): 0x3fc00000 1.5\n" + kSix + "  pushData (null): NULL\n" + kSix
             + "  pushData (undefined): ???\n" + kSix + "  pushData (register): index is 3\n" + kSix
             + "  pushData (boolean): TRUE\n" + kSix + "  pushData (double): 2.5\n" + kSix
             + "  pushData (integer): -5\n" + kSix + "  pushData (8-bit constant): index is 2\n" + kSix
             + "  pushData (16-bit constant): index is 300\n" + kSix + "  pushData (unknown): UNKNOWN?\n"
             + Act("0x96 has length 2 pushData\n") + kSix + "  pushData (string): \n" + kSix + "(00)\n" + close},
        {"DefineFunction and its body", {}, Tag(12, "9B 0A 00 66 00 02 00 61 00 62 00 01 00 | 07 | 00"),
         open + Act("0x9b has length 10 Kesto 5: DefineFunction \"f\"\n") + kSix + "  parameters: a, b\n"
             + Act("0x07 stop\n") + close},
        {"DefineFunction2", {}, Tag(12, "8E 0C 00 67 00 01 00 03 01 00 01 78 00 00 00 | 00"),
         open + Act("0x8e has length 12 Kesto 6r46: DefineFunction2 \"g\"\n") + kSix
             + "  3 registers, preload/suppress flags 0x00000001\n" + kSix + "  parameters: x (reg #1)\n" + close},
        {"DefineFunction without parameters", {}, Tag(12, "9B 05 00 66 00 00 00 00 | 00"),
         open + Act("0x9b has length 5 Kesto 5: DefineFunction \"f\"\n") + kSix + "  no parameters\n" + close},
        {"offsets and branch destinations", {"-o"}, Tag(12, "99 02 00 FD FF | 9D 02 00 05 00 | 00"),
         "offset 0xd (13), length 0xb (11):\n" + open
             + Act("0x99 offset 0xf (15) has length 2 branchAlways offset: -3 (dest = 17)\n")
             + Act("0x9d offset 0x14 (20) has length 2 branchIfTrue offset: 5 (dest = 30)\n")
             + Act("0x00 offset 0x19 (25) ") + "\n]]>\n</tagDoAction>\noffset 0x1a (26), length 0x0 (0):\n"},
        {"DoInitAction has no DoAction element", {}, Tag(59, "05 00 07 00"),
         "<tagDoInitAction id=\"5\">\n<![CDATA[\n" + Act("0x07 stop\n") + Act("0x00 ") + "\n]]>\n</tagDoInitAction>\n",
         init},
        {"brief mode leaves no trace of actions", {"-b"}, Tag(12, "07 00") + Tag(59, "05 00 07 00"), "", init},
        {"an action longer than the data", {}, Tag(12, "96 FF 00 02"),
         open + Act("0x96 has length 255 pushData\n") + kSix + "  pushData (null): NULL\n"
             // the End tag's bytes are read as an empty string
             + kSix + "  pushData (string): \n" + kSix + "(00)\n" + "WARNING: Last tag's length is greater than file length\n" + close},
        {"actions inside a sprite carry its indent", {},
         Tag(39, "01 00 01 00" + Tag(12, "07 00") + "00 00"),
         "<tagDefineSprite id=\"1\" frameCount=\"1\">\n" + open + kSix + "\taction code 0x07 stop\n" + kSix
             + "\taction code 0x00 \n]]>\n</tagDoAction>\n<tagEnd/>\n</tagDefineSprite>\n",
         Counts{1, 0, 0, 0, 0}},
    });
}

} // namespace
} // namespace swfdumptest
