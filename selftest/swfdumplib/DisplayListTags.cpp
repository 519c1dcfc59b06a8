// Display list and control tags: PlaceObject in its four forms with their clip
// actions, StartSound and StartSound2, FileAttributes and DefineDeviceVideo.
#include "selftest/swfdumplib/CInputScript.h"

#include "selftest/swfdumplib/SwfDump.h"
#include "selftest/swfdumplib/XmlEscape.h"

#include <string>

namespace swfdumplib {

// No flag byte exists in this form, so the id and depth come straight from the stream and the
// optional part is found by length alone. In brief mode nothing after the depth is read, and
// position stays short of tagEnd.
void CInputScript::ParsePlaceObject(char* indent)
{
    ++placeObjectCount;
    const unsigned id = ReadU16();
    const unsigned depth = ReadU16();
    dumpxmlstr(output, "<tagPlaceObject id=\"%u\" depth=\"%u\">\n", id, depth);
    if (optFullTagData) {
        MATRIX m;
        GetMatrix(&m);
        PrintMatrix(m, indent);
        // Bytes left over after the matrix are the only sign that a colour transform follows.
        if (position < tagEnd) {
            CXFORM cx;
            GetCxform(&cx, 0);
            PrintCxform(cx, indent);
        }
    }
    dumpxmlstr(output, "</tagPlaceObject>\n");
}

// Clip actions of PlaceObject2 to PlaceObject4.
void CInputScript::WriteClipActions(char* indent)
{
    // Counting the headers moves the tag fields; the tag's own are put back.
    const uint64_t keptStart = tagStart;
    // Besides being restored below, this is the value the total length check at the end compares
    // with.
    const uint64_t keptEnd = tagEnd;
    const uint32_t keptLength = tagLength;
    int localTagCount = 0;
    // Each pass steps over one body by moving to its tagEnd. Only the tag fields are put back
    // afterwards, not position, so the event flags are read from where this loop stops.
    while (GetTag() != 0) {
        ++localTagCount;
        position = tagEnd;
    }
    tagStart = keptStart;
    tagEnd = keptEnd;
    tagLength = keptLength;

    std::string nested(indent);
    nested += '\t';
    // Version 6 widened event flags from 16 to 32 bits. The same switch must govern each flags
    // read and the byte count passed to Has.
    const bool wide = version >= 6;
    dumpstr(output, "      ");
    dumpstr(output, "<spriteActions localTagCount=\"%d\">\n", localTagCount);
    // Read only to move past it; the loop below relies on each record's own flags, and a zero
    // flags value ends the list.
    if (wide) ReadU32(); else ReadU16(); // all-events flags
    uint32_t flags = wide ? ReadU32() : ReadU16();
    while (flags != 0) {
        const uint32_t size = ReadU32();
        // The size counts everything after the size field, key code included, so the end is fixed
        // before the key code is read. With position 100 and size 10 the record ends at 110, and a
        // key event prints length 9 for its actions.
        const uint64_t expectedEnd = position + size;
        dumpstr(output, "      ");
        // Bit 17 can be set only in the wide form, since narrow flags hold 16 bits.
        if (flags & 0x20000) {
            const unsigned keyCode = ReadU8();
            dumpstr(output, "<clipEvent events=\"0x%x\" length=\"%u\" keyCode=\"0x%x\">\n", flags, size - 1, keyCode);
        } else {
            dumpstr(output, "<clipEvent events=\"0x%x\" length=\"%u\">\n", flags, size);
        }
        ParseDoAction(nested.data(), 0, 0);
        dumpstr(output, "</clipEvent>\n");
        // A mismatch is only reported. Position is not corrected, so the next record is read from
        // where the actions stopped.
        if (position != expectedEnd) dumpstr(output, "<ERROR type=\"individual length check\"/>\n");
        if (!Has(wide ? 4 : 2)) break; // a flags read past the end ends the list
        flags = wide ? ReadU32() : ReadU16();
    }
    if (position != keptEnd) dumpstr(output, "<ERROR type=\"total length check\"/>\n");
    dumpstr(output, "</spriteActions>\n");
}

// Shared by PlaceObject2 to 4, whose low flag bits agree. The fields carry no markers of their
// own, so they must be read in exactly this order. Bits 0x02 and 0x80 are left to the callers,
// because the id comes before these fields and the clip actions come last.
void CInputScript::WritePlaceFields(unsigned flags, char* indent)
{
    if (flags & 0x01) dumpstr(output, "<move/>\n");
    if (flags & 0x04) {
        MATRIX m;
        GetMatrix(&m);
        PrintMatrix(m, indent);
    }
    if (flags & 0x08) {
        CXFORM cx;
        // The 1, against 0 in ParsePlaceObject, is there because the transform has alpha terms
        // from PlaceObject2 on.
        GetCxform(&cx, 1);
        PrintCxform(cx, indent);
    }
    if (flags & 0x10) {
        const unsigned ratio = ReadU16();
        dumpstr(output, "      ");
        dumpstr(output, "<ratio value=\"%u\"/>\n", ratio);
    }
    if (flags & 0x20) {
        const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
        dumpstr(output, "      ");
        dumpstr(output, "<instance name=\"%s\"/>\n", name.c_str());
    }
    if (flags & 0x40) {
        const int clipDepth = ReadU16();
        dumpstr(output, "      ");
        dumpstr(output, "<clip depth=\"%i\"/>\n", clipDepth);
    }
}

void CInputScript::ParsePlaceObject2(char* indent)
{
    ++placeObjectCount;
    const unsigned flags = ReadU8();
    const unsigned depth = ReadU16();
    // Without bit 0x02 no id is stored and 0 is printed. Flags 0x26, for example, mean an id here,
    // then a matrix and a name in WritePlaceFields.
    const unsigned id = (flags & 0x02) ? ReadU16() : 0;
    dumpxmlstr(output, "<tagPlaceObject2 id=\"%u\" depth=\"%u\" flags=\"0x%02x\">\n", id, depth, flags);
    if (optFullTagData) {
        WritePlaceFields(flags, indent);
        if (flags & 0x80) WriteClipActions(indent);
    }
    dumpxmlstr(output, "</tagPlaceObject2>\n");
}

namespace {

// Pairs the element printed for a filter with the number of bytes ParsePlaceObject3 steps over
// after the type byte; the filter's parameters are not decoded.
struct FilterKind {
    const char* element;
    unsigned skip;
};

// Indexed by the filter's type byte, so the order matters and the bound of 5 in ParsePlaceObject3
// must change with the table.
const FilterKind kFilters[] = {
    {"<DropShadowFilter/>\n", 17}, {"<BlurFilter/>\n", 9},  {"<GlowFilter/>\n", 9},
    {"<BevelFilter/>\n", 23},      {"<EmbossFilter/>\n", 12},
};

// Indexed by the blend mode byte: 0 gives blendOpaque, 14 gives blendHardLight. The test for mode
// < 15 must match the length.
const char* const kBlendModes[] = {
    "<blendOpaque/>\n",  "<blendNormal/>\n",  "<blendNormalBuffered/>\n", "<blendMultiply/>\n",
    "<blendScreen/>\n",  "<blendLighten/>\n", "<blendDarken/>\n",         "<blendDifference/>\n",
    "<blendAdd/>\n",     "<blendSubtract/>\n", "<blendInvert/>\n",        "<blendAlpha/>\n",
    "<blendErase/>\n",   "<blendOverlay/>\n", "<blendHardLight/>\n",
};

} // namespace

// Handles two tags: form 4 selects the PlaceObject4 element names and the metadata check, and any
// other value prints as PlaceObject3. The low byte of the 16-bit flags means the same as in
// PlaceObject2.
void CInputScript::ParsePlaceObject3(char* indent, int form)
{
    ++placeObjectCount;
    const unsigned flags = ReadU16();
    const unsigned depth = ReadU16();
    std::string className;
    if (flags & 0x0800) className = XmlSafe(ReadCString(), XmlPlace::Attribute);
    const unsigned id = (flags & 0x0002) ? ReadU16() : 0;
    dumpxmlstr(output, form == 4 ? "<tagPlaceObject4 " : "<tagPlaceObject3 ");
    // When both a class name and an id are stored, both are consumed but only the class is
    // printed.
    if (flags & 0x0800)
        dumpxmlstr(output, "class=\"%s\" depth=\"%u\" flags=\"0x%04x\">\n", className.c_str(), depth, flags);
    else
        dumpxmlstr(output, "id=\"%u\" depth=\"%u\" flags=\"0x%04x\">\n", id, depth, flags);
    if (optFullTagData) {
        WritePlaceFields(flags, indent);
        if (flags & 0x0100) {
            dumpstr(output, "<splaceSurfaceFilters>\n");
            const unsigned count = ReadU8();
            // The count byte may promise more filters than the tag holds, so InTag can end the
            // list early.
            for (unsigned i = 0; i < count && InTag(); ++i) {
                const unsigned type = ReadU8();
                dumpstr(output, "      ");
                if (type < 5) {
                    dumpstr(output, "%s", kFilters[type].element);
                    for (unsigned k = 0; k < kFilters[type].skip && position < data.size(); ++k) ++position;
                } else {
                    dumpstr(output, "<UnknownFilter/>\n");
                }
            }
            dumpstr(output, "</splaceSurfaceFilters>\n");
        }
        if (flags & 0x0200) {
            const unsigned mode = ReadU8();
            dumpstr(output, "<splaceSurfaceBlendMode>\n");
            dumpstr(output, "      ");
            dumpstr(output, "%s", mode < 15 ? kBlendModes[mode] : "<UnknownBlendMode/>\n");
            dumpstr(output, "</splaceSurfaceBlendMode>\n");
        }
        if (flags & 0x0400) dumpstr(output, "<cacheAsBitmap data=\"%u\"/>\n", unsigned(ReadU8()));
        if (flags & 0x2000) dumpstr(output, "<visible data=\"%u\"/>\n", unsigned(ReadU8()));
        if (flags & 0x4000) {
            const uint32_t r = ReadU8();
            const uint32_t g = ReadU8();
            const uint32_t b = ReadU8();
            const uint32_t a = ReadU8();
            // The stream order is red, green, blue, alpha, while the output puts alpha first:
            // bytes 11 22 33 ff print as 0xff112233. The 32-bit unsigned type keeps the shift by
            // 24 well defined.
            dumpstr(output, "<opaqueBackground data=\"0x%08x\"/>\n", a << 24 | r << 16 | g << 8 | b);
        }
        if (flags & 0x0080) WriteClipActions(indent);
    }
    // Bytes still unread are reported as metadata and not decoded, so this test relies on all
    // earlier fields having been consumed.
    if (form == 4 && position != tagEnd) {
        dumpstr(output, "      ");
        dumpstr(output, "<hasAMFMetadata/>\n");
    }
    dumpxmlstr(output, form == 4 ? "</tagPlaceObject4>\n" : "</tagPlaceObject3>\n");
}

// Called with the start tag still open: it adds the attributes, closes the tag with '>' and then
// writes envelope points as child elements. The caller writes the end tag.
void CInputScript::PrintSoundInfoAttributes()
{
    const unsigned flags = ReadU8();
    // The code is left-aligned and padded to three characters, so 5 prints as "5" and two blanks.
    dumpstr(output, "code=\"%-3u\" ", flags);
    if (flags & 0x01) dumpstr(output, "inpoint=\"%u\" ", ReadU32());
    if (flags & 0x02) dumpstr(output, "outpoint=\"%u\" ", ReadU32());
    if (flags & 0x04) dumpstr(output, "loops=\"0x%x\" ", unsigned(ReadU16()));
    // The opening element is part of the skeleton, so it is closed even in brief mode.
    dumpxmlstr(output, ">\n");
    if (flags & 0x08) {
        // One element per point: an element cannot repeat an attribute name.
        const unsigned points = ReadU8();
        if (points == 0) dumpstr(output, "<envelope />\n");
        for (unsigned i = 0; i < points && InTag(); ++i) {
            dumpstr(output, "<envelope ");
            // Each call holds one read, because C++ does not fix the order in which arguments are
            // evaluated.
            dumpstr(output, "mark44=\"%u\" ", ReadU32());
            dumpstr(output, "left=\"%u\" ", unsigned(ReadU16()));
            dumpstr(output, "right=\"%u\" ", unsigned(ReadU16()));
            dumpstr(output, "/>\n");
        }
    }
}

void CInputScript::ParseStartSound(char*)
{
    dumpxmlstr(output, "<tagStartSound id=\"%u\" ", unsigned(ReadU16()));
    // Brief mode closes the element in place, so this path must return before the separate end tag
    // is written.
    if (!optFullTagData) {
        dumpxmlstr(output, "/>\n");
        return;
    }
    PrintSoundInfoAttributes();
    dumpxmlstr(output, "</tagStartSound>\n");
}

void CInputScript::ParseStartSound2(char*)
{
    const std::string className = XmlSafe(ReadCString(), XmlPlace::Attribute);
    dumpxmlstr(output, "<tagStartSound2 class=\"%s\" ", className.c_str());
    if (!optFullTagData) {
        dumpxmlstr(output, "/>\n");
        return;
    }
    PrintSoundInfoAttributes();
    dumpxmlstr(output, "</tagStartSound2>\n");
}

// Picks single bits out of one 32-bit word. For example, 0x19 has bits 0, 3 and 4 set and prints
// useNetwork, as3 and hasMetadata as 1 and the GPU flag as 0.
void CInputScript::ParseFileAttributes()
{
    const uint32_t flags = ReadU32();
    dumpxmlstr(output, "<tagFileAttributes ");
    dumpxmlstr(output, "useNetwork=\"%d\" ", int(flags & 1));
    dumpxmlstr(output, "as3=\"%d\" ", int((flags >> 3) & 1));
    // A fixed X lets dumps that differ only in this bit compare equal.
    if (optSuppressMetadata)
        dumpxmlstr(output, "hasMetadata=\"X\" ");
    else
        dumpxmlstr(output, "hasMetadata=\"%d\" ", int((flags >> 4) & 1));
    dumpxmlstr(output, "hasHardwareAccelerationGPU=\"%d\" ", int((flags >> 6) & 1));
    dumpxmlstr(output, "/>\n");
}

void CInputScript::ParseDefineDeviceVideo()
{
    const unsigned id = ReadU16();
    // Consumed only to reach the width.
    ReadU16();
    const unsigned width = ReadU16();
    const unsigned height = ReadU16();
    const uint32_t size = ReadU32();
    // The video payload is stepped over; only its size is reported.
    position += size;
    dumpxmlstr(output, "<tagDefineDeviceVideo id=\"%u\" width=\"%u\" height=\"%u\" dataSize=\"%u\" />\n", id, width,
               height, size);
}

} // namespace swfdumplib
