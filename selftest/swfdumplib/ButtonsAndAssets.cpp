// Buttons, the nine-slice grid, symbol export, import and binding, bytecode and
// binary data (optionally written to files), scenes and frame labels, metadata.
#include "selftest/swfdumplib/CInputScript.h"

#include "selftest/swfdumplib/SwfDump.h"
#include "selftest/swfdumplib/XmlEscape.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace swfdumplib {

namespace {
// Count extraction attempts for the life of the process.
int abcNum = 0;
int swfNum = 0;
} // namespace

void CInputScript::ParseButtonRecord(char* indent, unsigned flags, signed char hasCxform)
{
    // The caller has already read the flags byte, because a zero there ends the record list. The
    // flags can be combined: 0x0a prints "HIT OVER ".
    const int id = ReadU16();
    const int layer = ReadU16();
    dumpstr(output, "<buttonRecord id=\"%d\" layer=\"%d\">", id, layer);
    dumpstr(output, "<![CDATA[\n");
    if (flags & 0x08) dumpstr(output, "HIT ");
    if (flags & 0x04) dumpstr(output, "DOWN ");
    if (flags & 0x02) dumpstr(output, "OVER ");
    if (flags & 0x01) dumpstr(output, "UP ");
    dumpstr(output, "\n]]>\n");
    MATRIX m;
    GetMatrix(&m);
    PrintMatrix(m, indent);
    // The colour transform is not printed, but it has to be read: its size varies with its own bit
    // widths, and the next record starts behind it.
    if (hasCxform) {
        CXFORM cx;
        GetCxform(&cx, 1);
    }
    dumpstr(output, "</buttonRecord>");
}

void CInputScript::ParseDefineButton(char* indent)
{
    ++buttonCount;
    dumpxmlstr(output, "<tagDefineButton id=\"%u\">\n", unsigned(ReadU16()));
    unsigned flags = ReadU8();
    for (;;) {
        ParseButtonRecord(indent, flags, 0);
        // At the end of the data the flags would read as zero anyway; the test leaves the loop
        // without a further read.
        if (position >= data.size()) break;
        flags = ReadU8();
        if (flags == 0) break;
    }
    // The actions follow the zero flags byte directly, so the position left by the record loop is
    // where they begin.
    ParseDoAction(indent, 0, 0);
    dumpxmlstr(output, "</tagDefineButton>\n");
}

void CInputScript::ParseDefineButton2(char* indent)
{
    ++buttonCount;
    dumpxmlstr(output, "<tagDefineButton2 id=\"%u\">\n", unsigned(ReadU16()));
    ReadU8(); // menu flags
    // The action offset counts from its own field, so the field's position is kept before reading
    // it. A field at 50 holding 30 puts the first condition block at 80.
    const uint64_t offsetField = position;
    const unsigned actionOffset = ReadU16();
    unsigned flags = ReadU8();
    for (;;) {
        ParseButtonRecord(indent, flags, 1);
        if (position >= data.size()) break;
        flags = ReadU8();
        if (flags == 0) break;
    }
    // An offset of zero means that the button has no condition blocks.
    if (actionOffset != 0) {
        uint64_t conditionStart = offsetField + actionOffset;
        for (;;) {
            // Each block is found from its start and not from where the previous action list
            // stopped, since that list ends at its own zero code. A block at 80 with size 25 is
            // followed by one at 105.
            position = conditionStart;
            const unsigned size = ReadU16();
            const unsigned condition = ReadU16();
            dumpstr(output, "%sCondition: 0x%04x\n", indent, condition);
            ParseDoAction(indent, 0, 0);
            // A size of zero marks the last block. It must end the loop, as adding it would visit
            // the same block again; a size that leads past the data ends it too.
            if (size == 0 || conditionStart + size >= data.size()) break;
            conditionStart += size;
        }
    }
    dumpxmlstr(output, "</tagDefineButton2>\n");
}

void CInputScript::ParseDefineButtonCxform(char* indent)
{
    dumpxmlstr(output, "<tagDefineButtonCxform id=\"%u\">\n", unsigned(ReadU16()));
    if (optFullTagData) {
        // Each transform takes at least one byte, so the loop advances. They are read without
        // alpha, which leaves both alpha fields at their initial values.
        while (InTag()) {
            CXFORM cx;
            GetCxform(&cx, 0);
            PrintCxform(cx, indent);
        }
    }
    dumpxmlstr(output, "</tagDefineButtonCxform>\n");
}

void CInputScript::ParseDefineScalingGrid(char* indent)
{
    dumpxmlstr(output, "<tagDefineScalingGrid id=\"%u\">\n", unsigned(ReadU16()));
    SRECT r;
    GetRect(&r);
    PrintRect(r, indent);
    dumpxmlstr(output, "</tagDefineScalingGrid>\n");
}

void CInputScript::ParseExportAssets(char*)
{
    const unsigned count = ReadU16();
    dumpxmlstr(output, "<tagExportAssets count=\"%u\">\n", count);
    // The element above shows the declared count; fewer assets are listed when the tag ends before
    // that count is reached.
    for (unsigned i = 0; i < count && InTag(); ++i) {
        const unsigned id = ReadU16();
        const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
        dumpxmlstr(output, "<asset id=\"%u\" name=\"%s\"/>\n", id, name.c_str());
    }
    dumpxmlstr(output, "</tagExportAssets>\n");
}

void CInputScript::ParseImportAssets(char*)
{
    const std::string url = XmlSafe(ReadCString(), XmlPlace::Attribute);
    const unsigned count = ReadU16();
    dumpxmlstr(output, "<tagImportAssets count=\"%u\" url=\"%s\">\n", count, url.c_str());
    for (unsigned i = 0; i < count && InTag(); ++i) {
        const unsigned id = ReadU16();
        const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
        dumpxmlstr(output, "<asset id=\"%u\" name=\"%s\"/>\n", id, name.c_str());
    }
    dumpxmlstr(output, "</tagImportAssets>\n");
}

void CInputScript::ParseImportAssets2(char*)
{
    const std::string url = XmlSafe(ReadCString(), XmlPlace::Attribute);
    const unsigned downloadNow = ReadU8();
    const unsigned hasKey = downloadNow ? ReadU8() : 0;
    const unsigned count = ReadU16();
    dumpxmlstr(output, "<tagImportAssets2 count=\"%u\" url=\"%s\" downloadNow=\"%u\" hasKey=\"%u\">\n", count,
               url.c_str(), downloadNow, hasKey);
    for (unsigned i = 0; i < count && InTag(); ++i) {
        const unsigned id = ReadU16();
        const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
        dumpxmlstr(output, "<asset id=\"%u\" name=\"%s\"/>\n", id, name.c_str());
    }
    dumpxmlstr(output, "</tagImportAssets2>\n");
}

void CInputScript::ParseSymbolClass(char*)
{
    const unsigned count = ReadU16();
    dumpxmlstr(output, "<tagSymbolClass symbolCount=\"%u\" >\n", count);
    for (unsigned i = 0; i < count && InTag(); ++i) {
        const unsigned id = ReadU16();
        const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
        dumpxmlstr(output, "\t<class name=\"%s\" symbolID=\"%u\" />\n", name.c_str(), id);
    }
    dumpxmlstr(output, "</tagSymbolClass>\n");
}

void CInputScript::ParseDoABC2(char*)
{
    // The flags and the name have to be read even when nothing is extracted, and before
    // ExtractABC, which writes from the current position to the tag's end.
    const uint32_t flags = ReadU32();
    const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
    dumpxmlstr(output, "<tagDoABC2 size=\"%u\" flags=\"0x%x\" name=\"%s\">\n", tagLength, flags, name.c_str());
    if (optExtractAbc) ExtractABC();
    dumpxmlstr(output, "</tagDoABC2>\n");
}

// Writes the bytes from the read position to the tag's end to a new file in
// the current folder. The file is created exclusively and never through a
// symbolic link, so an existing file (or link) is left alone.
void CInputScript::ExtractTo(bool abc)
{
    // The two kinds are numbered apart, and the number goes up before the file is opened, so an
    // attempt that fails uses one up as well. With the base name "movie" the second bytecode block
    // becomes "movie_2.abc".
    int& counter = abc ? abcNum : swfNum;
    ++counter;
    const std::string base = baseName ? *baseName : std::string("unnamed");
    const std::string name = base + "_" + std::to_string(counter) + (abc ? ".abc" : ".swf");
    dumpxmlstr(output, "Extracted as %s\n", XmlSafe(name, XmlPlace::Text).c_str());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // O_EXCL reports an existing name as EEXIST, and O_NOFOLLOW can report a link as ELOOP;
        // both get the message.
        if (errno == EEXIST || errno == ELOOP)
            std::fprintf(stderr, "Not extracting %s tag #%d because file '%s' already exists\n",
                         abc ? "DoABC" : "DefineBinaryData", counter, name.c_str());
        return;
    }
    // The tag's end comes from its header and may lie past the data. Both ends are cut to what is
    // there, so the remaining size cannot become negative; an empty range leaves an empty file.
    const uint64_t end = std::min<uint64_t>(tagEnd, data.size());
    uint64_t at = std::min(position, end);
    while (at < end) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call is repeated; another error ends the loop and keeps what was written.
        const ssize_t n = ::write(fd, data.data() + at, static_cast<size_t>(end - at));
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        at += static_cast<uint64_t>(n);
    }
    ::close(fd);
}

void CInputScript::ExtractABC()
{
    ExtractTo(true);
}

void CInputScript::ExtractBinaryData()
{
    ExtractTo(false);
}

void CInputScript::ParseDefineBinaryData(char*)
{
    const unsigned id = ReadU16();
    // These four bytes are dropped so that an extracted file starts with the data behind them.
    ReadU32();
    dumpxmlstr(output, "<tagDefineBinaryData id=\"%u\">\n", id);
    if (optExtractBinary) ExtractBinaryData();
    dumpxmlstr(output, "</tagDefineBinaryData>\n");
}

void CInputScript::ParseDefineSceneAndFrameLabelData(char*)
{
    dumpxmlstr(output, "<tagDefineSceneAndFrameLabelData size=\"%u\">\n", tagLength);
    const uint32_t scenes = GetEncodedU32();
    dumpxmlstr(output, "<scenes count=\"%u\">\n", scenes);
    // The count is a full 32-bit number taken from the movie, so the end of the data also bounds
    // the loop. The same holds for the labels below.
    for (uint32_t i = 0; i < scenes && !AtDataEnd(); ++i) {
        const uint32_t offset = GetEncodedU32();
        const std::string name = XmlSafe(ReadCString(), XmlPlace::Attribute);
        dumpxmlstr(output, "<scene offset=\"%u\" name=\"%s\" />\n", offset, name.c_str());
    }
    dumpxmlstr(output, "</scenes>\n");
    const uint32_t labels = GetEncodedU32();
    dumpxmlstr(output, "<frameLabels count=\"%u\">\n", labels);
    for (uint32_t i = 0; i < labels && !AtDataEnd(); ++i) {
        const uint32_t frame = GetEncodedU32();
        const std::string label = XmlSafe(ReadCString(), XmlPlace::Attribute);
        dumpxmlstr(output, "<frameLabel frameNum=\"%u\" label=\"%s\" />\n", frame, label.c_str());
    }
    dumpxmlstr(output, "</frameLabels>\n");
    dumpxmlstr(output, "</tagDefineSceneAndFrameLabelData>\n");
}

void CInputScript::ParseMetadata(char*)
{
    if (optSuppressMetadata) {
        // This is the size of the whole tag with its header: 300 bytes of text take a 6-byte
        // header, which makes 306. ParseShowFrame and the final statistics subtract it, so that
        // movies differing just in metadata give the same numbers. The unread body is skipped by
        // ParseTags.
        metadataSize = tagEnd - tagStart;
        return;
    }
    dumpxmlstr(output, "<tagMetadata size=\"%u\">\n\t", tagLength);
    const std::string text = XmlSafe(ReadCString(), XmlPlace::Text);
    std::fputs(text.c_str(), output);
    dumpxmlstr(output, "\n</tagMetadata>\n");
}

} // namespace swfdumplib
