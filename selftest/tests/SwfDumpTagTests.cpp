// Tag fixtures of every family the dumper prints, each dumped to the exact
// text of its element and checked to be well-formed XML.
#include "SwfDumpTestSupport.h"

#include <gtest/gtest.h>

namespace swfdumptest {
namespace {

// Expected totals for one movie, handed to Expected beside the element text. Fields default to
// zero, so a case names just the totals its tags raise. Some cases fill it by position, as
// Counts{1, 0, 0, 0, 0} for one sprite, so reordering the fields would silently change their
// meaning.
struct Counts {
    unsigned sprites = 0, shapes = 0, buttons = 0, placeObjects = 0, initActions = 0;
};

// One fixture: the tag bytes to wrap in a movie, the dumper options to use and the text that must
// come out. The tables fill it by position, which is why the two members with defaults stand last
// and can be left off.
struct TagCase {
    const char* name;
    // Passed to Dump unchanged. In these fixtures -t brings out placement, shape and glyph detail,
    // -i image bytes, -s sound data, -o file offsets, and -b cuts the output down.
    std::vector<std::string> options;
    // Spaces and bars only group the digits by field. Several tags can be joined in one string,
    // which lets a later tag depend on an earlier one in the same movie.
    std::string tags;     // hex, headers included
    std::string expected; // everything between "<swfData>\n" and "<tagEnd/>\n"
    // Needed even when a tag prints no element, since the totals follow the tags read: a
    // DoInitAction in brief mode leaves no text but still counts as one.
    Counts counts = {};
    // Goes into the movie header and changes how some tags are parsed: clip event flags are 32
    // bits wide at the default of 10 but 16 bits wide in the case that sets 5.
    unsigned version = 10;
};

// Builds a movie for each case, dumps it and compares the whole output, not just a part of it. The
// checks are EXPECT, so one wrong case does not stop the rest of its table.
void RunCases(const std::vector<TagCase>& cases)
{
    for (const TagCase& c : cases) {
        // Adds the case name to failure messages; without it a failure would point only at this
        // shared loop. The trace lasts until the end of the iteration.
        SCOPED_TRACE(c.name);
        // The movie is kept in a variable because its byte size is also part of the expected text.
        const std::vector<uint8_t> movie = Movie(c.version, c.tags);
        const std::string dump = Dump(movie, c.options);
        // Expected wraps the element text in what surrounds it for this version, size and set of
        // totals, so a wrong count fails the case even when the element itself is right.
        EXPECT_EQ(Expected(c.version, movie.size(), c.expected, c.counts.sprites, c.counts.shapes, c.counts.buttons,
                           c.counts.placeObjects, c.counts.initActions),
                  dump);
        // XmlProblem gives an empty string when it finds nothing. The comparison above cannot
        // replace it: an expectation copied with an unescaped < would match the dump and still be
        // broken XML.
        EXPECT_EQ("", XmlProblem(dump));
    }
}

// Printed matrix of a MATRIX record that is a single zero byte: no scale, no rotation and zero
// translation bits. The rows hold scale and skew first, translation last.
const std::string kIdentity = "<matrix>\n\t[1.000   0.000]\n\t[0.000   1.000]\n\t[0.000   0.000]\n</matrix>\n";
// Comes from the bytes 0E 51 40. Two clear bits mean no scale or rotation, 00111 sets 7-bit
// translations, then 0010100 is 20 and 0101000 is 40. At 20 twips to the unit that prints as 1 and
// 2.
const std::string kTranslate1x2 = "<matrix>\n\t[1.000   0.000]\n\t[0.000   1.000]\n\t[1.000   2.000]\n</matrix>\n";
// Six-space indent the dumper puts before action lines and many nested elements. Exact comparison
// makes the width matter.
const std::string kSix = "      ";

// Most display list cases hold a single placement tag, so this spares them a positional Counts in
// which the fourth number would be easy to misplace.
Counts Places(unsigned n)
{
    Counts c;
    c.placeObjects = n;
    return c;
}

// Offsets in these cases follow from the movie layout. The first tag starts at byte 13, so after
// the two-byte ShowFrame header the next byte is at 0x000f. Its value is the low byte of the
// following tag header: code 9 with length 3 gives 9 * 64 + 3 = 0x0243, stored as 43 02, hence
// 0x43. Changing the length of an earlier tag moves the later locations.
TEST(SwfDumpTags, ControlTagsWrittenByTheLoop)
{
    // The sprite case shows that the frame number belongs to one tag loop: the nested ShowFrame
    // prints 1 again and the outer one then goes on to 2. Its offsets also check that reading
    // resumes right after the sprite: the inner next byte is at 0x0017, the outer at 0x001b. In
    // CSMTextSettings the byte C8 is 11 001 000 in bits, so the top two give 3 and the next three
    // give 1.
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

// Placement tags carry optional fields chosen by flag bits, so bytes and flags must be changed
// together. For example 0x76 announces clip depth, name, ratio, matrix and character id but no
// move, and the fields follow in the order id, matrix, ratio, name, clip depth. A flag without its
// bytes shifts the reading of what comes after.
TEST(SwfDumpTags, DisplayListTags)
{
    // In the scale case, CD 00 00 08 00 00 00 starts with a set scale bit and 10011, so 19-bit
    // values follow in 16.16 fixed point: 131072 is 2.0 and 32768 is 0.5. A clip event size covers
    // its actions including the closing 00; a key press event also counts its key byte, so 3
    // prints as 2. If the actions stop short of the size, as 2 bytes do against 3, an error
    // element follows the event. The opaque background is stored RGBA and printed alpha first, so
    // 11 22 33 44 becomes 0x44112233.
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
        {"StartSound envelope of two points", {"-t"},
         Tag(15, "04 00 08 02 05 00 00 00 00 80 00 00 06 00 00 00 00 00 00 80"),
         "<tagStartSound id=\"4\" code=\"8  \" >\n<envelope mark44=\"5\" left=\"32768\" right=\"0\" />\n"
         "<envelope mark44=\"6\" left=\"0\" right=\"32768\" />\n</tagStartSound>\n"},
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

// Expected line for one action outside a sprite. The caller supplies the line end, because the
// closing action 0x00 takes its newline from the text that follows it. Inside a sprite a tab comes
// after the indent, so that case writes its lines out by hand.
std::string Act(const std::string& text)
{
    return kSix + "action code " + text;
}

// Action codes from 0x80 up carry a 16-bit length and operands, lower codes are a single byte, and
// 00 ends the list. The lengths in the fixtures are real counts, so adding an operand means
// updating both the record length and the printed "has length" value.
TEST(SwfDumpTags, ActionRecords)
{
    const std::string open = "<tagDoAction>\n<![CDATA[\n";
    // Starts with the end action, which prints its code and a space but no newline. The leading \n
    // of the next piece supplies that, so cases append this string straight after their last
    // action line.
    const std::string close = Act("0x00 ") + "\n]]>\n</tagDoAction>\n";
    // Shared by the two cases that hold a DoInitAction. Plain DoAction tags raise none of the
    // totals.
    Counts init;
    init.initActions = 1;
    // Branch targets count from the end of the branch record: the one at 15 is 5 bytes long, so -3
    // leads to 15 + 5 - 3 = 17, and the one at 20 with 5 leads to 30. With -o the End tag has an
    // offset line too, so that line closes the expected text. A pushed double is stored with its
    // high word first: 00 00 04 40 then four zeros is 0x40040000 00000000, or 2.5. A function body
    // is not part of its record's length; its actions follow in the same list.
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

// Buttons nest records and action lists, while the asset, symbol and metadata tags are mostly
// counted lists of ids and zero-terminated names. Text that reaches an attribute or element has to
// come out escaped, which is why some names contain & or <.
TEST(SwfDumpTags, ButtonsAssetsAndMetadata)
{
    Counts button;
    button.buttons = 1;
    // Printed form of the record 0F 02 00 01 00 00 00: four state bits, id 2, layer 1, a one-byte
    // matrix and a one-byte colour transform. No newline follows the closing tag, so the next text
    // starts on the same line.
    const std::string records =
        "<buttonRecord id=\"2\" layer=\"1\"><![CDATA[\nHIT DOWN OVER UP \n]]>\n" + kIdentity + "</buttonRecord>";
    // The action offset of DefineButton2 counts from its own field: 2 bytes for the field, 7 for
    // the record and 1 for the end mark give 0A. Each condition block starts with its size, and 06
    // covers that size field, the condition and two action bytes. Size 0 marks the last block, so
    // the trailing 07 07 is not printed. In the scaling grid the first five bits give 9-bit values
    // 20, 220, 40 and 140, in the order left, right, top, bottom, printed as origin (1, 2) and
    // size 10 x 5.
    RunCases({
        {"DefineButton with its actions", {}, Tag(7, "01 00 | 09 02 00 01 00 00 | 00 | 07 00"),
         "<tagDefineButton id=\"1\">\n<buttonRecord id=\"2\" layer=\"1\"><![CDATA[\nHIT UP \n]]>\n" + kIdentity
             + "</buttonRecord><![CDATA[\n" + Act("0x07 stop\n") + Act("0x00 ") + "\n]]>\n</tagDefineButton>\n",
         button},
        {"DefineButton2 without condition actions", {}, Tag(34, "01 00 00 00 00 | 0F 02 00 01 00 00 00 | 00"),
         "<tagDefineButton2 id=\"1\">\n" + records + "</tagDefineButton2>\n", button},
        {"DefineButton2 condition actions end at size 0", {},
         Tag(34, "01 00 00 | 0A 00 | 0F 02 00 01 00 00 00 | 00 | 06 00 08 00 06 00 | 00 00 01 00 07 00 | 07 07"),
         "<tagDefineButton2 id=\"1\">\n" + records + "Condition: 0x0008\n<![CDATA[\n" + Act("0x06 play\n")
             + Act("0x00 ") + "\n]]>\nCondition: 0x0001\n<![CDATA[\n" + Act("0x07 stop\n") + Act("0x00 ")
             + "\n]]>\n</tagDefineButton2>\n",
         button},
        {"button records in brief mode", {"-b"},
         Tag(34, "01 00 00 | 0A 00 | 0F 02 00 01 00 00 00 | 00 | 06 00 08 00 06 00 | 00 00 01 00 07 00"),
         "<tagDefineButton2 id=\"1\">\n</tagDefineButton2>\n", button},
        {"DefineButtonCxform", {"-t"}, Tag(23, "01 00 68 80 40 00 00"),
         "<tagDefineButtonCxform id=\"1\">\n\t<colorTransform>\nCXFORM:\nAlpha:  mul:0256  add:0000\n"
         "Red:    mul:0128  add:0000\nGreen:  mul:0256  add:0000\nBlue:   mul:0000  add:0000\n"
         "\t</colorTransform>\n</tagDefineButtonCxform>\n"},
        {"DefineScalingGrid", {}, Tag(78, "01 00 48 51 B8 28 46 00"),
         "<tagDefineScalingGrid id=\"1\">\n<rect>\n\t(1, 2)[10 x 5]\n</rect>\n</tagDefineScalingGrid>\n"},
        {"ExportAssets escapes names", {}, Tag(56, "02 00 01 00 61 00 02 00 62 26 00"),
         "<tagExportAssets count=\"2\">\n<asset id=\"1\" name=\"a\"/>\n<asset id=\"2\" name=\"b&amp;\"/>\n"
         "</tagExportAssets>\n"},
        {"ImportAssets", {}, Tag(57, "6C 69 62 2E 73 77 66 00 01 00 03 00 63 00"),
         "<tagImportAssets count=\"1\" url=\"lib.swf\">\n<asset id=\"3\" name=\"c\"/>\n</tagImportAssets>\n"},
        {"ImportAssets2 without download-now reads no key byte", {}, Tag(71, "75 00 00 01 00 04 00 64 00"),
         "<tagImportAssets2 count=\"1\" url=\"u\" downloadNow=\"0\" hasKey=\"0\">\n<asset id=\"4\" name=\"d\"/>\n"
         "</tagImportAssets2>\n"},
        {"ImportAssets2 with download-now", {}, Tag(71, "75 00 01 01 01 00 04 00 64 00"),
         "<tagImportAssets2 count=\"1\" url=\"u\" downloadNow=\"1\" hasKey=\"1\">\n<asset id=\"4\" name=\"d\"/>\n"
         "</tagImportAssets2>\n"},
        {"SymbolClass", {}, Tag(76, "01 00 00 00 4D 61 69 6E 00"),
         "<tagSymbolClass symbolCount=\"1\" >\n\t<class name=\"Main\" symbolID=\"0\" />\n</tagSymbolClass>\n"},
        {"DoABC with flags and name", {}, Tag(82, "01 00 00 00 66 72 61 6D 65 31 00 AA BB CC"),
         "<tagDoABC2 size=\"14\" flags=\"0x1\" name=\"frame1\">\n</tagDoABC2>\n"},
        {"DefineBinaryData", {}, Tag(87, "05 00 00 00 00 00 01 02 03"),
         "<tagDefineBinaryData id=\"5\">\n</tagDefineBinaryData>\n"},
        {"scenes and frame labels", {}, Tag(86, "01 00 53 63 65 6E 65 20 31 00 01 02 67 6F 00"),
         "<tagDefineSceneAndFrameLabelData size=\"15\">\n<scenes count=\"1\">\n<scene offset=\"0\" name=\"Scene 1\" />\n"
         "</scenes>\n<frameLabels count=\"1\">\n<frameLabel frameNum=\"2\" label=\"go\" />\n</frameLabels>\n"
         "</tagDefineSceneAndFrameLabelData>\n"},
        {"metadata text is escaped", {}, Tag(77, "3C 78 2F 3E 26 00"),
         "<tagMetadata size=\"6\">\n\t&lt;x/&gt;&amp;\n</tagMetadata>\n"},
    });
}

// Shapes are bit-packed: styles come first, then records whose field widths are set by earlier
// bits, so one changed bit can alter the whole remainder. The image cases show that pixel data is
// unpacked only with -i.
TEST(SwfDumpTags, ShapesMorphShapesAndBitmaps)
{
    // For the DefineShape tags of all four forms. The morph shape and bitmap cases leave it out
    // because those tags do not raise the shape total.
    Counts shape;
    shape.shapes = 1;
    // From the bytes 01 00 FF 00 00: one style, type 0, colour FF0000. The format has no alpha
    // here, so ff is printed in front.
    const std::string solidFill = "<FillStyles count=\"1\">\n<FillStyle1 fillStyleType=\"0x00\">\n"
                                  "<fillSolid color=\"0xffff0000\"/>\n</FillStyle1>\n</FillStyles>\n";
    // An end record is six zero bits and prints no newline before its closing tag. The same text
    // closes plain shapes and both halves of a morph shape.
    const std::string endRecord = "<shapeRecord>\n\tEnd of shape.</shapeRecord>\n";
    // Bit stream read after the byte 10, which sets one fill bit and no line bits. It moves to
    // (20,20) twips and picks fill 1, draws +20,+20, then +20 down, then -40 across, then a curve
    // with control +20,0 and anchor 0,+20, and ends with six zero bits. Divided by 20 and summed
    // up, that gives (1,1), (2,2), (2,3), (0,3) and (1,3)(1,4).
    const std::string edges = "14 CA 29 D6 50 A6 A9 4D 4B 12 94 00 00 A0 00";
    // A count byte of FF means that the real count follows in 16 bits, here 01 00. The focal point
    // 80 01 is 0x0180 in 8.8 fixed point: 384 / 256 = 1.5. The morph offset counts from the end of
    // its own field to the end shape: 10 bytes of fill style, 1 for the line count and 2 of start
    // shape make 13, or 0D. Colour-mapped rows are padded to four bytes, so width 3 prints four
    // indexes a row, and the colour table size is stored less one, so 01 means 2.
    RunCases({
        {"DefineShape without -t prints its styles only", {}, Tag(2, "01 00 | 00 | 01 00 FF 00 00 | 01 14 00 00 FF 00 | 11 | 00"),
         "<tagDefineShape id=\"1\">\n" + solidFill
             + "<LineStyles count=\"1\">\n\t<LineStyle1 width=\"20\">\n<fillSolid color=\"0xff00ff00\"/>\n"
               "</LineStyle1>\n</LineStyles>\n</tagDefineShape>\n",
         shape},
        {"shape records: move, line, vertical, horizontal, curve", {"-t"},
         Tag(2, "01 00 | 00 | 01 00 FF 00 00 | 00 | 10 | " + edges),
         "<tagDefineShape id=\"1\">\n" + solidFill
             + "<shapeRecord>\n\n\tmoveto: (1,1)\n\tFillStyle1: 1 (1 bits)\n</shapeRecord>\n"
               "<shapeRecord>\n\tlineto: (2,2).\n</shapeRecord>\n<shapeRecord>\n\tvlineto: (2,3).\n</shapeRecord>\n"
               "<shapeRecord>\n\thlineto: (0,3).\n</shapeRecord>\n"
               "<shapeRecord>\n\tcurveto: (1,3)(1,4)\n</shapeRecord>\n"
             + endRecord + "</tagDefineShape>\n",
         shape},
        {"shape records are read but not printed in brief mode", {"-t", "-b"},
         Tag(2, "01 00 | 00 | 01 00 FF 00 00 | 00 | 10 | " + edges), "<tagDefineShape id=\"1\">\n" + solidFill + "</tagDefineShape>\n",
         shape},
        {"focal gradient with RGBA colours", {}, Tag(32, "01 00 | 00 | 01 13 00 02 00 11 22 33 44 FF 55 66 77 88 80 01 | 00 | 00"),
         "<tagDefineShape3>\n<tagDefineShape id=\"1\">\n<FillStyles count=\"1\">\n<FillStyle1 fillStyleType=\"0x13\">\n"
         "<fillGradient colorCount=\"2\" flags=\"0\">\n<gradientColor0 position=\"0\" color=\"0x44112233\"/>\n"
         "<gradientColor1 position=\"255\" color=\"0x88556677\"/>\n<focalGradient focalPoint=\"1.500000\" />\n"
             + kIdentity + "</fillGradient>\n</FillStyle1>\n</FillStyles>\n</tagDefineShape>\n</tagDefineShape3>\n",
         shape},
        {"bitmap fill and the 255 count escape", {}, Tag(22, "01 00 | 00 | FF 01 00 41 05 00 00 | 00 | 00"),
         "<tagDefineShape2>\n<tagDefineShape id=\"1\">\n<FillStyles count=\"1\">\n<FillStyle1 fillStyleType=\"0x41\">\n"
         "<fillBitmap id=\"0x0005\">\n"
             + kIdentity + "</fillBitmap>\n</FillStyle1>\n</FillStyles>\n</tagDefineShape>\n</tagDefineShape2>\n",
         shape},
        {"extended line style with miter and focal gradient fill", {},
         Tag(83, "01 00 | 00 | 00 | 00 | 00 | 01 | 28 00 | 28 00 | 00 03 | 13 | 00 | 01 | 00 01 02 03 04 | 80 01 | 00"),
         "<tagDefineShape4>\n<tagDefineShape id=\"1\">\n<LineStyles count=\"1\">\n\t<LineStyle1 width=\"40\">\n"
         "<miterLimit value=\"768\"/>\n<fillGradient colorCount=\"1\" flags=\"19\">\n"
         "<gradientColor0 position=\"0\" color=\"0x04010203\"/>\n<focalGradient ratio=\"384\" />\n"
             + kIdentity + "</fillGradient>\n</LineStyle1>\n</LineStyles>\n</tagDefineShape>\n</tagDefineShape4>\n",
         shape},
        {"morph shape", {"-t"}, Tag(46, "01 00 | 00 00 | 0D 00 00 00 | 01 00 00 00 00 00 00 00 00 00 | 00 | 00 00 | 00 00"),
         "<tagDefineMorphShape id=\"1\">\n\n\t--- StartShape ---" + endRecord + "\t--- EndShape ---" + endRecord
             + "</tagDefineMorphShape>\n"},
        {"morph shape with a wrong offset", {"-t"},
         Tag(46, "01 00 | 00 00 | 63 00 00 00 | 01 00 00 00 00 00 00 00 00 00 | 00 | 00 00 | 00 00"),
         "<tagDefineMorphShape id=\"1\">\n\n\t--- StartShape ---" + endRecord
             + "Bad offset to end shape\n</tagDefineMorphShape>\n"},
        {"morph shape without -t", {}, Tag(46, "01 00 | 00 00 | 0D 00 00 00"),
         "<tagDefineMorphShape id=\"1\">\n</tagDefineMorphShape>\n"},
        {"second morph shape form skips its extra bytes", {"-t"},
         Tag(84, "01 00 | 00 00 | 00 | 1A 00 00 00 | 01 00 00 00 00 00 00 00 00 00 |"
                 "01 00 00 00 00 00 00 00 00 00 00 00 00 00 | 00 00 | 00 00"),
         "<tagMorphShape2>\n<tagDefineMorphShape id=\"1\">\n\n\t--- StartShape ---" + endRecord + "\t--- EndShape ---"
             + endRecord + "</tagDefineMorphShape>\n</tagMorphShape2>\n"},
        {"image bytes in rows of sixteen", {"-i"},
         Tag(21, "01 00 | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13"),
         "<tagDefineBitsJPEG2 id=\"1\">\n<![CDATA[\n      ----- dumping image details -----\n"
         "      00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n      10 11 12 13 \n]]>\n</tagDefineBitsJPEG2>\n"},
        {"image tags without -i", {}, Tag(8, "FF D8") + Tag(6, "02 00 AB") + Tag(35, "03 00 AB"),
         "<tagJPEGTables>\n</tagJPEGTables>\n<tagDefineBits id=\"2\">\n</tagDefineBits>\n"
         "<tagDefineBitsJPEG3 id=\"3\">\n</tagDefineBitsJPEG3>\n"},
        {"DefineBits with -i", {"-i"}, Tag(6, "02 00 AB"),
         "<tagDefineBits id=\"2\">\n<![CDATA[\n      ----- dumping image details -----\n      ab \n]]>\n"
         "</tagDefineBits>\n"},
        {"colour-mapped lossless bitmap", {"-i"},
         Tag(20, "01 00 | 03 03 00 02 00 01 | 78 9C FB CF 00 04 FF 19 18 19 80 88 91 01 00 17 04 02 02"),
         "<tagDefineBitsLossless id=\"1\">\n<![CDATA[\nformat 3   width 3 height 2 colorTableSize 2\n\ncolor table:\n"
         "R:ff G:00 B:00 A:ff \nR:00 G:00 B:ff A:ff \n\n\n\nimage data:\n00010000\n01000100\n\n]]>\n"
         "</tagDefineBitsLossless>\n"},
        {"direct-colour lossless bitmap with alpha", {"-i"},
         Tag(36, "01 00 | 05 01 00 01 00 | 78 9C FB 2F A0 60 00 00 04 A0 01 60"),
         "<tagDefineBitsLossless2 id=\"1\">\n<![CDATA[\nformat 5   width 1 height 1 colorTableSize 0\n\n\nimage data:\n"
         "ff102030\n\n]]>\n</tagDefineBitsLossless2>\n"},
        {"damaged lossless pixels report even in brief mode", {"-i", "-b"}, Tag(36, "01 00 05 01 00 01 00 01 02 03"),
         "<tagDefineBitsLossless2 id=\"1\">\nZlib  error : incorrect header check\n</tagDefineBitsLossless2>\n"},
        {"lossless bitmap without -i", {}, Tag(20, "01 00 05 01 00 01 00 00 00 00"),
         "<tagDefineBitsLossless id=\"1\">\n</tagDefineBitsLossless>\n"},
    });
}

// Glyph counts do not appear in the info and align zone tags; they come from the font defined
// earlier in the same movie under the same id. Those cases therefore place the font tag first, and
// an info tag for an id with no font lists no codes.
TEST(SwfDumpTags, FontsAndText)
{
    // Has no explicit glyph count: the first offset, 4, is also the size of the offset table, and
    // at two bytes an entry that makes 2 glyphs. Each glyph is the pair 10 00, an empty shape.
    const std::string font = Tag(10, "01 00 | 04 00 06 00 | 10 00 | 10 00");
    const std::string endRecord = "<shapeRecord>\n\tEnd of shape.</shapeRecord>\n";
    // Input bytes and expected lines are built in one loop so that the glyph count and offsets
    // stay in step. Nine glyphs are one more than a code table row holds, which forces a second
    // row.
    std::string font2Glyphs, font2GlyphLines;
    for (int i = 0; i < 9; ++i) {
        // The leading space keeps the byte pairs apart as they are joined. Each glyph is two
        // bytes, hence the step of 2 in the offsets below.
        font2Glyphs += " 00 00";
        // Offsets count from the start of the offset table: nine 2-byte entries and the 2-byte
        // code table offset put the first glyph at 20, and the last, with i = 8, at 36.
        font2GlyphLines += "\n\t>>> Glyph:" + std::to_string(i) + " offset " + std::to_string(20 + 2 * i) + endRecord;
    }
    // The offsets 14 to 24 in hex match the 20 + 2 * i of the loop, and 26 (38) is where the code
    // table starts, after 18 bytes of glyphs. Changing the number of glyphs means changing the
    // count, this list and the codes.
    const std::string font2 = Tag(48, "02 00 | 00 01 | 03 46 6F 6F | 09 00 | 14 00 16 00 18 00 1A 00 1C 00 1E 00 20 00 "
                                      "22 00 24 00 | 26 00 |"
                                      + font2Glyphs + " | 41 42 43 44 45 46 47 48 7F");
    const std::string font2Open = "<tagDefineFont2 id=\"2\" flags=\"0x0100\" glyphCount=\"9\" fontName=\"Foo\">\n<![CDATA[\n";
    // Eight codes to a row, with the index in front. Printable codes appear as characters, while
    // 7F appears in hex.
    const std::string codeTable =
        "\nCodeTable:\n00:[A] 01:[B] 02:[C] 03:[D] 04:[E] 05:[F] 06:[G] 07:[H] \n08:[7f] \n\n]]>\n</tagDefineFont2>\n";
    // Flags 0x84 ask for a layout block and two-byte codes. Offset 4 leads to the only glyph and 6
    // to the code table. The layout holds ascent 800, descent 200, leading -10 (F6 FF), advance
    // 1000, an empty bounds byte and one kerning pair, A and V, with -50 (CE FF).
    const std::string font3 = Tag(75, "03 00 | 84 00 | 01 4B | 01 00 | 04 00 06 00 | 00 00 | 41 00 | 20 03 C8 00 F6 FF |"
                                      " E8 03 | 00 | 01 00 | 41 00 56 00 CE FF");
    // Flags 0x0083 announce a font, a maximum length and initial text. They are followed by font
    // 2, height 240, length 10, the variable name ab and the text hi.
    const std::string editText = Tag(37, "01 00 | 00 | 83 00 | 02 00 F0 00 | 0A 00 | 61 62 00 | 68 69 00");
    // The align zones case also shows that a font is remembered in brief mode: the tag has no
    // glyph count of its own, yet NumGlyphs prints 1, taken from the font before it. Its thickness
    // is the top two bits of 40, which is 1. Font id 300 is stored as 2C 01, so the info tag finds
    // its two glyphs only if both id bytes are used. In the text record, flags 0x89 select a font
    // and an X offset, and the two 8-bit widths make each glyph one index byte and one advance
    // byte.
    RunCases({
        {"DefineFont without -t", {}, font,
         "<tagDefineFont id=\"1\">\n\tnumber of glyphs: 2\n\t[Glyphs skipped]\n</tagDefineFont>\n"},
        {"DefineFont glyphs", {"-t"}, font,
         "<tagDefineFont id=\"1\">\n\tnumber of glyphs: 2\n" + endRecord + endRecord + "</tagDefineFont>\n"},
        {"DefineFontInfo with wide codes", {}, font + Tag(13, "01 00 | 05 41 72 69 61 6C | 01 | 41 00 42 00"),
         "<tagDefineFont id=\"1\">\n\tnumber of glyphs: 2\n\t[Glyphs skipped]\n</tagDefineFont>\n"
         "<tagDefineFontInfo id=\"1\">\n\tFontName: 'Arial'\n\t[0041,'0041'] [0042,'0042'] \n\n</tagDefineFontInfo>\n"},
        {"font id above 255", {},
         Tag(10, "2C 01 | 04 00 06 00 | 10 00 | 10 00") + Tag(62, "2C 01 | 01 41 | 00 | 01 | 61 62"),
         "<tagDefineFont id=\"300\">\n\tnumber of glyphs: 2\n\t[Glyphs skipped]\n</tagDefineFont>\n"
         "<tagDefineFontInfo2 id=\"300\">\n\tFontName: 'A'\n\tLanguage code: 1\n\t[0061,'0061'] [0062,'0062'] \n\n"
         "</tagDefineFontInfo2>\n"},
        {"DefineFontInfo of an unknown font", {}, Tag(13, "07 00 01 42 00 41"),
         "<tagDefineFontInfo id=\"7\">\n\tFontName: 'B'\n\t\n\n</tagDefineFontInfo>\n"},
        {"DefineFont2 code table in rows of eight", {}, font2, font2Open + "\t[Glyphs skipped]\n" + codeTable},
        {"DefineFont2 glyphs", {"-t"}, font2, font2Open + font2GlyphLines + codeTable},
        {"DefineFont3 layout and kerning", {"-t"}, font3,
         "<tagDefineFont3 id=\"3\" flags=\"0x0084\" glyphCount=\"1\" fontName=\"K\">\n<![CDATA[\n\n\t>>> Glyph:0 offset 4"
             + endRecord
             + "\nCodeTable:\n00:[0041] \n\nHasLayout: iAscent:800 iDescent:200 iLeading:-10\n\nAdvance(0): 1000\n"
               "GlyphBounds(0): (0,0)(0,0)\n\nKerning Pair Count:1\nKerningPair:0    A <--> V : -50\n\n]]>\n"
               "</tagDefineFont3>\n"},
        {"DefineFontAlignZones is written in full in brief mode", {"-t", "-b"},
         font3 + Tag(73, "03 00 | 40 | 02 00 00 01 00 02 00 00 00 03"),
         "<tagDefineFont3 id=\"3\" flags=\"0x0084\" glyphCount=\"1\" fontName=\"K\">\n</tagDefineFont3>\n"
         "<tagDefineFontAlignZones id =\"3\">\n\tthickness = 1\n\tNumGlyphs = 1\n\tGlyphs[0]\n\t\tnumZones = 2\n"
         "\t\tzone[0] = 65536\n\t\tzone[1] = 2\n\t\tmask = 3\n</tagDefineFontAlignZones>\n"},
        {"DefineFont4", {}, Tag(91, "01 00 04 46 34 00 AB CD EF"),
         "<tagDefineFont4 id=\"1\" flags=\"0x04\" name=\"F4\">\n<![CDATA[\nAB CD EF\n]]>\n</tagDefineFont4>\n"},
        {"DefineFontName writes a percent sign unchanged", {}, Tag(88, "01 00 35 30 25 00 28 63 29 20 3C 6D 65 3E 00"),
         "<tagDefineFontName>\n\tFontID = 1\n\tFont Name = \"50%\"\n\tCopyright info = \"(c) &lt;me&gt;\"\n"
         "</tagDefineFontName>\n"},
        {"DefineText record with font and negative X offset", {},
         Tag(11, "01 00 | 00 | 00 | 08 08 | 89 01 00 EC FF F0 00 02 00 0A 01 0C | 00"),
         "<tagDefineText id=\"1\">\n<rect>\n\t(0, 0)[0 x 0]\n</rect>\n" + kIdentity
             + "\tnGlyphBits:8 nAdvanceBits:8\n\n\tflags: 0x89\n\tfontId: 1\n\tX-offset: 65516\n\tFont Height: 240\n"
               "\tnumber of glyphs: 2\n\t[0,10] [1,12] \n</tagDefineText>\n"},
        {"DefineEditText", {"-t"}, editText,
         "<tagDefineEditText id=\"1\" flags=\"0x0083\">\n<![CDATA[\n\tRect: (0,0)(0,0)\n"
         "FontId:2 FontHeight:240 length:10 variable:ab \n(61 62 00)\ntext:hi \n(68 69 00)\n\n]]>\n"
         "</tagDefineEditText>\n"},
        {"DefineEditText in brief mode", {"-t", "-b"}, editText,
         "<tagDefineEditText id=\"1\" flags=\"0x0083\">\n<![CDATA[\n\n]]>\n</tagDefineEditText>\n"},
        {"DefineEditText with both font flags", {}, Tag(37, "01 00 | 00 | 01 80 | 43 00 0C 00 | 02 00 F0 00 | 76 00"),
         "<tagDefineEditText id=\"1\" flags=\"0x8001\">\n<![CDATA[\n"
         "Cannot have both seditTextFlagsHasFont and seditTextFlagsHasFontClass flags on!\n"
         "ClassName:C FontHeight:12 FontId:2 FontHeight:240 variable:v \n(76 00)\n\n]]>\n</tagDefineEditText>\n"},
    });
}

// Stream blocks do not name their own format; it comes from the last stream head in the movie.
// That is why the MP3 block is preceded by a head, and why a block with no head is reported as
// uncompressed.
TEST(SwfDumpTags, Sounds)
{
    // Header for MPEG1 Layer 3 at 128000 bps and 44100 Hz, stereo. The frame length is 144 *
    // 128000 / 44100, rounded down to 417 bytes including these 4.
    std::string mp3Frame = "FF FA 90 64";
    // Pads with the remaining 417 - 4 = 413 bytes, the number printed as Encoded. A different
    // header would need another count here.
    for (int i = 0; i < 413; ++i) mp3Frame += " 00";
    // The raw data line shows only the first 16 bytes after the frame header, though the frame has
    // 413.
    std::string rawLine = "  Raw data:  ";
    for (int i = 0; i < 16; ++i) rawLine += "00 ";
    // Byte 28 holds format 2 (MP3), rate 2 (22 kHz), a clear sample size bit and mono. 40 02 is
    // 576 samples per frame and 64 00 a delay of 100.
    const std::string streamHead = Tag(18, "00 28 40 02 64 00");
    // ADPCM packs its values in bits: 80 00 00 is a 2-bit code size of 2, meaning 4-bit codes, a
    // 16-bit first sample of 0 and a 6-bit step index of 0. Code 7 at step 7 adds 7 + 3 + 1 = 11
    // and raises the index by 8, so code 0 at step 16 adds 2, giving 13, and code 8 at step 14
    // subtracts 1, giving 12. The first sample counts towards the 4, so three are listed. In
    // DefineButtonSound an id of 0 has no sound data after it, so the next id follows at once.
    RunCases({
        {"DefineSound without -s", {}, Tag(14, "01 00 2F 80 04 00 00 FF FF"),
         "<tagDefineSound id=\"1\">\n</tagDefineSound>\n"},
        {"MP3 DefineSound", {"-s"}, Tag(14, "01 00 2F 80 04 00 00 FF FF " + mp3Frame),
         "<tagDefineSound id=\"1\">\nMP3 44kHz 16-bit stereo NumberOfSamples:1152 (0x00000480)\n  MP3: delay:65535\n"
         "  Frame0: MPEG1 Layer3 44100Hz stereo 128000bps size:Encoded:413 Decoded:2304\n"
             + rawLine + "\n\n</tagDefineSound>\n"},
        {"free-format MP3 header is bad", {"-s"}, Tag(14, "01 00 2F 01 00 00 00 00 00 FF FA 00 64"),
         "<tagDefineSound id=\"1\">\nMP3 44kHz 16-bit stereo NumberOfSamples:1 (0x00000001)\n  MP3: delay:0\n"
         "\t\tBAD MP3 FRAME HEADER\n\n</tagDefineSound>\n"},
        {"mono ADPCM samples", {"-s"}, Tag(14, "01 00 12 04 00 00 00 80 00 00 70 80"),
         "<tagDefineSound id=\"1\">\nADPCM 5.5kHz 16-bit mono NumberOfSamples:4 (0x00000004)\n"
         "4-bit ADPCM 16-bit mono initial sample:0 index:0\n7 =>11     0 =>13     8 =>12     \n</tagDefineSound>\n"},
        {"stereo ADPCM prints no samples", {"-s"}, Tag(14, "01 00 13 01 00 00 00 80 00 00 00 00 00"),
         "<tagDefineSound id=\"1\">\nADPCM 5.5kHz 16-bit stereo NumberOfSamples:1 (0x00000001)\n"
         "4-bit ADPCM 16-bit stereo </tagDefineSound>\n"},
        {"SoundStreamHead with 8-bit samples prints 16", {}, streamHead,
         "<tagSoundStreamHead>\n<![CDATA[\ntagSoundStreamHead: MP3 22kHz 16-bit mono AverageSamplesPerFrame:576 "
         "Delay:100\n\n]]>\n</tagSoundStreamHead>\n"},
        {"SoundStreamHead2 of format 14", {}, Tag(45, "00 E0 40 02 00 00"),
         "<tagSoundStreamHead2>\n<![CDATA[\ntagSoundStreamHead2: MP3 8kHz 16-bit mono AverageSamplesPerFrame:576 "
         "Delay:0\n\n]]>\n</tagSoundStreamHead2>\n"},
        {"MP3 stream block of MPEG-2.5", {}, streamHead + Tag(19, "40 02 FE FF FF E2 84 C0"),
         "<tagSoundStreamHead>\n<![CDATA[\ntagSoundStreamHead: MP3 22kHz 16-bit mono AverageSamplesPerFrame:576 "
         "Delay:100\n\n]]>\n</tagSoundStreamHead>\n<tagSoundStreamBlock>\nMP3: SamplesPerFrame:576 Delay:-2\n"
         "  Frame0: MPEG2.5 Layer3 12000Hz mono 64000bps size:Encoded:380 Decoded:576\n\n</tagSoundStreamBlock>\n"},
        {"stream block before any head", {}, Tag(19, "00"),
         "<tagSoundStreamBlock>\nuncompressed samples\n</tagSoundStreamBlock>\n"},
        {"DefineButtonSound", {"-t"}, Tag(17, "01 00 | 05 00 04 03 00 | 00 00 | 06 00 00"),
         "<tagDefineButtonSound id=\"1\">\n      upState \ttagid 5\n      sound code 4 loops 3\n"
         "      overState \ttagid 0\n      downState \ttagid 6\n      sound code 0\n</tagDefineButtonSound>\n"},
    });
}

} // namespace
} // namespace swfdumptest
