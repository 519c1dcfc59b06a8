// Fonts and text.
#include "selftest/swfdumplib/CInputScript.h"

#include "selftest/swfdumplib/SwfDump.h"
#include "selftest/swfdumplib/XmlEscape.h"

#include <algorithm>
#include <string>
#include <vector>

namespace swfdumplib {

namespace {

// A length-prefixed name: at most `length` bytes, never past the data.
std::string_view TakeBytes(const std::vector<uint8_t>& data, uint64_t& position, unsigned length)
{
    // Needed before the subtraction below, which would wrap to a huge value if position lay beyond
    // the data.
    if (position >= data.size()) return {};
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, data.size() - position));
    // The view points into data and owns nothing, so it holds only while that buffer is unchanged.
    // With length 10 and 4 bytes left it covers 4 bytes.
    std::string_view bytes(reinterpret_cast<const char*>(data.data() + position), n);
    position += n;
    return bytes;
}

} // namespace

// The tag stores no glyph count. The offset table comes first and its first entry points just past
// the table, so that entry divided by two gives the number of 16-bit entries: a first offset of 8
// means 4 glyphs.
void CInputScript::ParseDefineFont(char* indent)
{
    const unsigned id = ReadU16();
    dumpxmlstr(output, "<tagDefineFont id=\"%u\">\n", id);
    // Offsets count from the start of the table, so this must be taken before the first entry is
    // read.
    const uint64_t tableStart = position;
    const unsigned first = ReadU16();
    const int count = static_cast<int>(first / 2);
    // Kept for ParseDefineFontInfo, whose code table has no count. It is stored before the
    // brief-mode branch, so it is available in both modes.
    fontGlyphCounts[id] = count; // one entry for every 16-bit id
    dumpstr(output, "%s\tnumber of glyphs: %d\n", indent, count);
    std::vector<uint32_t> offsets;
    if (count > 0) {
        offsets.reserve(count);
        // The first entry was already read to get the count, hence the loop starts at 1.
        offsets.push_back(first);
        for (int i = 1; i < count; ++i) offsets.push_back(ReadU16());
    }
    if (!optFullTagData) {
        dumpstr(output, "%s\t[Glyphs skipped]\n", indent);
    } else {
        // Only glyphs whose offsets lie within the tag are walked: a damaged
        // count cannot make one small tag print thousands of glyphs.
        const int64_t inTag = tagEnd > tableStart ? static_cast<int64_t>((tagEnd - tableStart) / 2) : 0;
        // Each offset takes two bytes, so 20 bytes from the table start to the tag end allow at
        // most 10 glyphs, whatever the count says.
        const int printable = static_cast<int>(std::min<int64_t>(count, inTag));
        for (int i = 0; i < printable; ++i) {
            // Each glyph is reached through its offset rather than from the end of the previous
            // one, so a glyph that stops early does not shift the next.
            position = tableStart + offsets[i];
            ResetBits();
            const unsigned bits = ReadU8();
            // The high four bits give the width of fill indices and the low four that of line
            // indices; ParseShapeRecord reads both fields. They must be set anew for each glyph.
            fillBits = bits >> 4;
            lineBits = bits & 15;
            PrintShapeRecords(indent, false, true);
        }
    }
    dumpxmlstr(output, "</tagDefineFont>\n");
}

// Must run after ParseDefineFont for the same font, because the number of codes comes from
// fontGlyphCounts and not from this tag. The second form differs by one language byte and its
// element name.
void CInputScript::ParseDefineFontInfo(char* indent, bool isInfo2)
{
    const unsigned id = ReadU16();
    dumpxmlstr(output, isInfo2 ? "<tagDefineFontInfo2 id=\"%u\">\n" : "<tagDefineFontInfo id=\"%u\">\n", id);
    const unsigned nameLength = ReadU8();
    const std::string name = XmlSafe(TakeBytes(data, position, nameLength), XmlPlace::Text);
    dumpstr(output, "%s\tFontName: '%s'\n", indent, name.c_str());
    const unsigned flags = ReadU8();
    if (isInfo2) dumpstr(output, "%s\tLanguage code: %u\n", indent, unsigned(ReadU8()));
    const int count = fontGlyphCounts[id];
    dumpstr(output, "%s\t", indent);
    for (int i = 0; i < count && InTag(); ++i) {
        // Flag bit 0 selects 16-bit codes for the whole table; otherwise each code is one byte.
        const unsigned code = (flags & 0x01) ? ReadU16() : ReadU8();
        dumpstr(output, "[%04x,'%04x'] ", code, code);
    }
    dumpstr(output, "\n\n");
    dumpxmlstr(output, isInfo2 ? "</tagDefineFontInfo2>\n" : "</tagDefineFontInfo>\n");
}

// Reads the parts in stream order: header, offset table, glyph shapes, code table, then layout
// with advances, bounds and kerning. Brief mode jumps over the bulky parts but must still land
// exactly on the next one, since the length check at the end applies to both modes.
void CInputScript::ParseDefineFont2_3(char* indent, bool isFont3)
{
    const unsigned id = ReadU16();
    // Two single bytes read as one little-endian word: the flags are the low byte and the language
    // code the high byte. The tests below use only bits of the low byte.
    const unsigned flags = ReadU16();
    const unsigned nameLength = ReadU8();
    const std::string name = XmlSafe(TakeBytes(data, position, nameLength), XmlPlace::Attribute);
    const unsigned glyphs = ReadU16();
    // Remembered for ParseDefineFontAlignZones, which has no count of its own.
    lastFontGlyphCount = static_cast<uint16_t>(glyphs);
    // All offsets, including that of the code table, count from here, just after the glyph count.
    const uint64_t tableStart = position;
    const char* closing = isFont3 ? "</tagDefineFont3>\n" : "</tagDefineFont2>\n";
    dumpxmlstr(output,
               isFont3 ? "<tagDefineFont3 id=\"%u\" flags=\"0x%04x\" glyphCount=\"%d\" "
                       : "<tagDefineFont2 id=\"%u\" flags=\"0x%04x\" glyphCount=\"%d\" ",
               id, flags, int(glyphs));
    dumpxmlstr(output, "fontName=\"%s\">\n", name.c_str());
    dumpstr(output, "<![CDATA[\n");
    const bool wideOffsets = flags & 0x08;
    const bool wideCodes = flags & 0x04;
    if (glyphs != 0) {
        std::vector<uint32_t> offsets;
        offsets.reserve(glyphs);
        for (unsigned i = 0; i < glyphs; ++i) offsets.push_back(wideOffsets ? ReadU32() : ReadU16());
        // One more entry of the same width follows the glyph offsets. It is present only when
        // there are glyphs.
        const uint32_t codeTableOffset = wideOffsets ? ReadU32() : ReadU16();
        if (!optFullTagData) {
            dumpstr(output, "%s\t[Glyphs skipped]\n", indent);
        } else {
            const uint64_t entry = wideOffsets ? 4 : 2;
            const uint64_t inTag = tagEnd > tableStart ? (tagEnd - tableStart) / entry : 0;
            // Limits the walk to the number of offsets that could fit in the tag: 40 bytes with
            // 4-byte entries allow 10 glyphs.
            const unsigned printable = static_cast<unsigned>(std::min<uint64_t>(glyphs, inTag));
            for (unsigned i = 0; i < printable; ++i) {
                dumpstr(output, "\n\t%s>>> Glyph:%d offset %lu", indent, int(i), static_cast<unsigned long>(offsets[i]));
                position = tableStart + offsets[i];
                ResetBits();
                const unsigned bits = ReadU8();
                fillBits = bits >> 4;
                lineBits = bits & 15;
                PrintShapeRecords(indent, false, true);
            }
            // The code table begins where the last glyph ends, so any other position means the
            // shapes were misread. This exit must close both the CDATA section and the element, as
            // the normal end does.
            if (position != tableStart + codeTableOffset) {
                dumpstr(output, "Bad CodeOffset\n");
                dumpstr(output, "\n]]>\n");
                dumpxmlstr(output, "%s", closing);
                return;
            }
        }
        // Changes nothing after a full walk, which has just passed the check above; in brief mode
        // it is the jump over the glyph shapes.
        position = tableStart + codeTableOffset;
        dumpstr(output, "\n%sCodeTable:\n%s", indent, indent);
        for (unsigned i = 0; i < glyphs && InTag(); ++i) {
            if (wideCodes) {
                dumpstr(output, "%02x:[%04x] ", i, unsigned(ReadU16()));
            } else {
                const unsigned code = ReadU8();
                // Visible ASCII prints as itself and the rest as hex, so 0x41 gives [A] and 0x20
                // gives [20]. A ']' is followed by "] ", so it cannot form the mark that ends the
                // CDATA section.
                if (code >= 0x21 && code <= 0x7e)
                    dumpstr(output, "%02x:[%c] ", i, static_cast<char>(code));
                else
                    dumpstr(output, "%02x:[%02x] ", i, code);
            }
            // Breaks the line after every eighth entry, at index 7, 15 and so on.
            if (i % 8 == 7) dumpstr(output, "\n%s", indent);
        }
        dumpstr(output, "\n");
    }
    if (flags & 0x80) {
        // The cast restores the sign of a 16-bit value: 0xff38 becomes -200.
        const int ascent = int16_t(ReadU16());
        const int descent = int16_t(ReadU16());
        const int leading = int16_t(ReadU16());
        dumpstr(output, "\n%sHasLayout: iAscent:%d iDescent:%d iLeading:%d\n", indent, ascent, descent, leading);
        if (optFullTagData) {
            dumpstr(output, "\n");
            for (unsigned i = 0; i < glyphs && InTag(); ++i)
                dumpstr(output, "Advance(%d): %d\n", int(i), int(int16_t(ReadU16())));
        } else {
            // Each advance is 16 bits, so the whole table can be jumped over.
            position += 2u * glyphs;
        }
        // Rectangles are bit-packed and vary in length, so they must be decoded even when nothing
        // is printed; there is no fixed size to skip.
        for (unsigned i = 0; i < glyphs && InTag(); ++i) {
            SRECT r;
            GetRect(&r);
            if (optFullTagData)
                dumpstr(output, "GlyphBounds(%d): (%d,%d)(%d,%d)\n", int(i), r.xmin, r.ymin, r.xmax, r.ymax);
        }
        const int kerning = int16_t(ReadU16());
        dumpstr(output, "\n%sKerning Pair Count:%d\n", indent, kerning);
        if (optFullTagData && kerning > 0) {
            for (int k = 0; k < kerning && InTag(); ++k) {
                const unsigned code1 = wideCodes ? ReadU16() : ReadU8();
                const unsigned code2 = wideCodes ? ReadU16() : ReadU8();
                const int adjustment = int16_t(ReadU16());
                // Each code is printed as the character of its low byte.
                const char c1 = static_cast<char>(code1 & 0xff);
                const char c2 = static_cast<char>(code2 & 0xff);
                dumpstr(output, "%sKerningPair:%-4d %s <--> %s : %d\n", indent, k,
                        XmlSafe(std::string_view(&c1, 1), XmlPlace::CData).c_str(),
                        XmlSafe(std::string_view(&c2, 1), XmlPlace::CData).c_str(), adjustment);
            }
        } else if (!optFullTagData && kerning != 0) {
            // A pair is two codes and a 16-bit adjustment: 2+2+2 = 6 bytes with wide codes, 1+1+2
            // = 4 otherwise. A negative count moves nothing.
            if (kerning > 0) position += uint64_t(kerning) * (wideCodes ? 6 : 4);
            dumpstr(output, "%s\t[Kerning pairs skipped]\n", indent);
        }
    }
    // Both modes should have consumed the tag exactly by now; fonts without glyphs are exempt.
    if (glyphs != 0 && position != tagEnd) dumpstr(output, "ERROR: defineFont2 length check\n");
    dumpstr(output, "\n]]>\n");
    dumpxmlstr(output, "%s", closing);
}

void CInputScript::ParseDefineFont4(char*)
{
    const unsigned id = ReadU16();
    const unsigned flags = ReadU8();
    dumpxmlstr(output, "<tagDefineFont4 id=\"%u\" flags=\"0x%02x\" ", id, flags);
    // The name is stored after the flags, so the start tag is written in two parts around this
    // read.
    const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
    dumpxmlstr(output, "name=\"%s\">\n", name.c_str());
    if (flags & 0x04) {
        dumpstr(output, "<![CDATA[\n");
        // The font data has no length field and takes all that remains of the tag; the test avoids
        // a wrapped difference when position is already past tagEnd.
        DumpHexBytes(tagEnd > position ? static_cast<int64_t>(tagEnd - position) : 0);
        dumpstr(output, "\n]]>\n");
    }
    // With font data present the dump above has consumed the rest, so this mainly catches stray
    // bytes when bit 0x04 is clear.
    if (position != tagEnd) dumpstr(output, "ERROR: defineFont4 length check\n");
    dumpxmlstr(output, "</tagDefineFont4>\n");
}

// Prints the next count bytes as upper-case hex and advances position past them. The text goes out
// in runs, so memory use does not depend on the count.
void CInputScript::DumpHexBytes(int64_t count)
{
    if (count <= 0) return;
    // Never more than the data holds.
    count = static_cast<int64_t>(std::min<uint64_t>(count, position < data.size() ? data.size() - position : 0));
    static const char kHexUpper[] = "0123456789ABCDEF";
    // A blank precedes each byte except the first of a run, so a full run is 1365 * 3 - 1 = 4094
    // characters.
    constexpr int64_t kRun = 1365;
    std::string run;
    run.reserve(kRun * 3);
    while (count > 0) {
        const int64_t n = std::min(count, kRun);
        run.clear();
        for (int64_t i = 0; i < n; ++i) {
            const uint8_t b = ReadU8();
            if (i) run += ' ';
            run += kHexUpper[b >> 4];
            run += kHexUpper[b & 15];
        }
        dumpstr(output, "%s", run.c_str());
        count -= n;
    }
}

// Relies on the glyph count left by the latest DefineFont2 or DefineFont3. The font id in this tag
// is printed but not used to look up a font.
void CInputScript::ParseDefineFontAlignZones(char*)
{
    dumpxmlstr(output, "<tagDefineFontAlignZones id =\"%u\">\n", unsigned(ReadU16()));
    ResetBits();
    dumpxmlstr(output, "\tthickness = %u\n", ReadBits(2));
    // Uses up the remaining six bits of the byte whose top two held the thickness, so the glyph
    // records start on a whole byte.
    ReadBits(6);
    dumpxmlstr(output, "\tNumGlyphs = %u\n", unsigned(lastFontGlyphCount));
    if (optFullTagData && lastFontGlyphCount != 0) {
        for (unsigned i = 0; i < lastFontGlyphCount && InTag(); ++i) {
            dumpxmlstr(output, "\tGlyphs[%u]\n", i);
            const unsigned zones = ReadU8();
            dumpxmlstr(output, "\t\tnumZones = %u\n", zones);
            // Each zone is printed as its raw 32-bit value, without splitting it into coordinates.
            for (unsigned j = 0; j < zones && InTag(); ++j) dumpxmlstr(output, "\t\tzone[%u] = %u\n", j, ReadU32());
            dumpxmlstr(output, "\t\tmask = %u\n", unsigned(ReadU8()));
        }
    }
    dumpxmlstr(output, "</tagDefineFontAlignZones>\n");
}

void CInputScript::ParseDefineFontName(char*)
{
    dumpxmlstr(output, "<tagDefineFontName>\n");
    dumpxmlstr(output, "\tFontID = %u\n", unsigned(ReadU16()));
    dumpxmlstr(output, "\tFont Name = \"");
    // Strings are read one at a time between the pieces of output, which keeps reads and text in
    // the same order as the stream.
    const std::string name = XmlSafe(ReadCString(), XmlPlace::Text);
    dumpxmlstr(output, "%s", name.c_str());
    dumpxmlstr(output, "\"\n\tCopyright info = \"");
    const std::string copyright = XmlSafe(ReadCString(), XmlPlace::Text);
    dumpxmlstr(output, "%s", copyright.c_str());
    dumpxmlstr(output, "\"\n</tagDefineFontName>\n");
}

void CInputScript::ParseDefineText(char* indent)
{
    dumpxmlstr(output, "<tagDefineText id=\"%u\">\n", unsigned(ReadU16()));
    SRECT r;
    GetRect(&r);
    PrintRect(r, indent);
    MATRIX m;
    GetMatrix(&m);
    PrintMatrix(m, indent);
    // These two widths are stored once for the tag, yet every record needs them to unpack its
    // glyphs, so they are passed along.
    const int glyphBits = ReadU8();
    const int advanceBits = ReadU8();
    dumpstr(output, "%s\tnGlyphBits:%d nAdvanceBits:%d\n", indent, glyphBits, advanceBits);
    // The record parser does all the printing; the loop ends at the terminating zero byte or at a
    // malformed record.
    while (ParseTextRecord(indent, glyphBits, advanceBits)) {
    }
    dumpxmlstr(output, "</tagDefineText>\n");
}

// Returns true when a record was printed and another may follow, false at the end of the list or
// when the high flag bit is missing.
bool CInputScript::ParseTextRecord(char* indent, int glyphBits, int advanceBits)
{
    const unsigned flags = ReadU8();
    if (flags == 0) return false;
    dumpstr(output, "\n%s\tflags: 0x%02x\n", indent, flags);
    if (!(flags & 0x80)) {
        // This message goes to standard output, not to the dump file.
        std::printf("ERROR: TextREcord flags must have first bit 1; flags = 0x%02x\n", flags);
        return false;
    }
    if (flags & 0x08) dumpstr(output, "%s\tfontId: %d\n", indent, int(ReadU16()));
    if (flags & 0x04) {
        const int r = ReadU8();
        const int g = ReadU8();
        const int b = ReadU8();
        dumpstr(output, "%s\tfontColour: (%d,%d,%d)\n", indent, r, g, b);
    }
    if (flags & 0x01) dumpstr(output, "%s\tX-offset: %d\n", indent, int(ReadU16()));
    if (flags & 0x02) dumpstr(output, "%s\tY-offset: %d\n", indent, int(ReadU16()));
    // The height shares bit 0x08 with the font id but is stored after the colour and offsets, so
    // the two reads cannot be merged.
    if (flags & 0x08) dumpstr(output, "%s\tFont Height: %d\n", indent, int(ReadU16()));
    const int glyphs = ReadU8();
    dumpstr(output, "%s\tnumber of glyphs: %d\n", indent, glyphs);
    // Glyph entries are packed bits starting on a byte boundary. With widths 5 and 9, three glyphs
    // take 42 bits, or six bytes.
    ResetBits();
    dumpstr(output, "%s\t", indent);
    for (int i = 0; i < glyphs; ++i) {
        const int glyph = static_cast<int>(ReadBits(glyphBits));
        const int advance = static_cast<int>(ReadBits(advanceBits));
        dumpstr(output, "[%d,%d] ", glyph, advance);
    }
    dumpstr(output, "\n");
    return true;
}

void CInputScript::ParseDefineEditText(char*)
{
    const unsigned id = ReadU16();
    SRECT r;
    GetRect(&r);
    const unsigned flags = ReadU16();
    dumpxmlstr(output, "<tagDefineEditText id=\"%u\" flags=\"0x%04x\">\n", id, flags);
    dumpxmlstr(output, "<![CDATA[\n");
    if (optFullTagData) dumpstr(output, "\tRect: (%d,%d)(%d,%d)\n", r.xmin, r.ymin, r.xmax, r.ymax);
    // The conflict is only reported. Both groups of fields are still read below, class name first.
    if ((flags & 0x0001) && (flags & 0x8000))
        dumpstr(output, "Cannot have both seditTextFlagsHasFont and seditTextFlagsHasFontClass flags on!\n");
    if (flags & 0x8000) {
        const std::string className = XmlSafe(ReadCString(), XmlPlace::CData);
        const int height = ReadU16();
        dumpstr(output, "ClassName:%s FontHeight:%d ", className.c_str(), height);
    }
    if (flags & 0x0001) {
        const int font = ReadU16();
        const int height = ReadU16();
        dumpstr(output, "FontId:%d FontHeight:%d ", font, height);
    }
    // Skips the text colour, four bytes of RGBA.
    if (flags & 0x0004) position += 4;
    if (flags & 0x0002) dumpstr(output, "length:%d ", int(ReadU16()));
    // Skips the layout block: one byte of alignment and four 16-bit values for margins, indent and
    // leading, 1 + 4 * 2 = 9.
    if (flags & 0x2000) position += 9;
    // Kept in a variable because it is used twice: escaped for reading, then as a hex list made
    // from the unescaped bytes.
    const std::string_view variable = ReadCString();
    dumpstr(output, "variable:%s \n", XmlSafe(variable, XmlPlace::CData).c_str());
    dumpstr(output, "%s", UpperHexList(variable).c_str());
    if (flags & 0x0080) {
        // The initial text is the last field, present only with bit 0x0080, and is shown in the
        // same two forms as the variable name.
        const std::string_view text = ReadCString();
        dumpstr(output, "text:%s \n", XmlSafe(text, XmlPlace::CData).c_str());
        dumpstr(output, "%s", UpperHexList(text).c_str());
    }
    // Both ends of the section belong to the skeleton, so brief dumps stay well formed.
    dumpxmlstr(output, "\n]]>\n");
    dumpxmlstr(output, "</tagDefineEditText>\n");
}

} // namespace swfdumplib
