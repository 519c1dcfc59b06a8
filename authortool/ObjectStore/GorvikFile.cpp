/*
 * Reads and writes FLV messages over a C file handle. Open writes or checks the file header; after
 * that each message is an 11-byte head, its data and a 4-byte size of the two together. Readers go
 * through ReadHead, which checks that the whole message lies in the file, and must use up the
 * trailing size so that the next read starts on a head. Writers go through WriteMessage and note
 * which kinds were written, and Close puts those flags into the header.
 */
#include "ObjectStore/GorvikFile.h"

#include <cstring>

#include "Utility/FileOperations.h"

namespace {

// Reads a big-endian number of up to four bytes: 00 01 02 gives 258.
uint32_t Big(const uint8_t* b, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | b[i];
    return value;
}

// Fills from the last byte backwards; bits of the value beyond count bytes are dropped.
void PutBig(uint8_t* b, uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        b[i] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace

bool GorvikFile::Open(const char16_t* path, bool forWriting)
{
    // Closing first finishes an earlier file under its own path and flags, before these are
    // overwritten.
    Close();
    m_path = CString(path ? path : u"");
    m_hasAudio = false;
    m_hasVideo = false;
    m_writing = forWriting;
    m_length = -1;
    m_file = std::fopen(m_path.ToUtf8().c_str(), forWriting ? "wb" : "rb");
    if (!m_file)
        return false;
    if (forWriting) {
        // The flags byte at index 4 stays 0 until Close fills it in. The 9 is the header's length,
        // and the last four zeros are the previous-tag size that precedes the first message.
        static const uint8_t header[13] = {'F', 'L', 'V', 1, 0, 0, 0, 0, 9, 0, 0, 0, 0};
        return std::fwrite(header, 1, sizeof header, m_file) == sizeof header;
    }
    uint8_t header[9];
    if (!ReadBytes(header, sizeof header) || std::memcmp(header, "FLV", 3) != 0)
        return false;
    m_hasAudio = (header[4] & 4) != 0;
    m_hasVideo = (header[4] & 1) != 0;
    // The header states its own length, so a header longer than 9 bytes is passed over correctly.
    const uint32_t offset = Big(header + 5, 4);
    if (offset > 0x7FFFFFFF || std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    return Skip(4);
}

bool GorvikFile::ReadBytes(void* to, size_t count)
{
    return m_file && std::fread(to, 1, count, m_file) == count;
}

// Needs an open file, which Skip and ReadHead make sure of first. A failed seek or tell counts as
// no bytes left, so the callers then refuse the message.
long GorvikFile::BytesLeft()
{
    const long at = std::ftell(m_file);
    if (at < 0)
        return 0;
    // The length of a file being read is taken once: seeking to its end for
    // every message would drop the read buffer each time.
    if (m_length < 0) {
        if (std::fseek(m_file, 0, SEEK_END) != 0)
            return 0;
        const long end = std::ftell(m_file);
        std::fseek(m_file, at, SEEK_SET);
        // A file being written still grows, so its length is not kept.
        if (m_writing)
            return end > at ? end - at : 0;
        m_length = end;
    }
    return m_length > at ? m_length - at : 0;
}

// The count is checked first because seeking beyond the end of a file succeeds, and a cut-off
// message would otherwise go unnoticed.
bool GorvikFile::Skip(long count)
{
    if (!m_file || count < 0 || count > BytesLeft())
        return false;
    return std::fseek(m_file, count, SEEK_CUR) == 0;
}

int GorvikFile::PeekMessageType()
{
    if (!m_file || m_writing)
        return -1;
    const int c = std::fgetc(m_file);
    if (c == EOF)
        return -1;
    // The byte goes back so that ReadHead still sees a whole head.
    std::ungetc(c, m_file);
    return c;
}

bool GorvikFile::ReadHead(Head& head)
{
    uint8_t b[11];
    if (!ReadBytes(b, sizeof b))
        return false;
    head.type = b[0];
    head.size = static_cast<int>(Big(b + 1, 3));
    head.time = static_cast<int>(Big(b + 4, 3));
    // The data and the previous-tag size after it must lie in the file.
    return head.size + 4L <= BytesLeft();
}

bool GorvikFile::SkipMessage()
{
    Head head;
    return ReadHead(head) && Skip(head.size + 4L);
}

bool GorvikFile::ReadVideoMessage(int& time, flvCodecType& codec, flvFrameType& frameType, void** data, int& size)
{
    *data = nullptr;
    size = 0;
    Head head;
    if (!ReadHead(head))
        return false;
    time = head.time;
    if (head.size == 0) {
        // No flags byte: nothing to hand out.
        codec = kCodecOther;
        frameType = kOtherFrame;
        return Skip(4);
    }
    uint8_t flags = 0;
    if (!ReadBytes(&flags, 1))
        return false;
    // The low four bits hold the codec and the high four the frame type: 0x24 gives VP6 and, as 2
    // - 1, an inter frame.
    const int id = flags & 0x0F;
    codec = id >= 1 && id <= 5 ? static_cast<flvCodecType>(id) : kCodecOther;
    const int type = flags >> 4;
    frameType = type >= 1 && type <= 3 ? static_cast<flvFrameType>(type - 1) : kOtherFrame;
    const int rest = head.size - 1;
    if (frameType == kOtherFrame)
        return Skip(rest + 4L);
    const bool keepFlags = codec == kCodecScreen;
    // For screen video the buffer has room for the flags byte too, so the size handed out is the
    // full data size; for other codecs it is one less.
    m_buffer.resize(static_cast<size_t>(rest) + (keepFlags ? 1 : 0));
    uint8_t* to = m_buffer.data();
    if (keepFlags)
        *to++ = flags;
    if (rest > 0 && !ReadBytes(to, static_cast<size_t>(rest)))
        return false;
    *data = m_buffer.data();
    size = static_cast<int>(m_buffer.size());
    return Skip(4);
}

bool GorvikFile::ReadAudioMessage(int& time, unsigned char& flags, void** data, int& size)
{
    *data = nullptr;
    size = 0;
    Head head;
    if (!ReadHead(head))
        return false;
    time = head.time;
    if (head.size == 0)
        return Skip(4);
    uint8_t first = 0;
    if (!ReadBytes(&first, 1))
        return false;
    flags = first;
    m_buffer.resize(static_cast<size_t>(head.size - 1));
    if (!m_buffer.empty() && !ReadBytes(m_buffer.data(), m_buffer.size()))
        return false;
    *data = m_buffer.data();
    size = head.size - 1;
    return Skip(4);
}

// When first is given, its one byte goes before the data and counts in the size: with 100 bytes of
// data the head says 101 and the trailing size 112. Writing stops at the first short write.
bool GorvikFile::WriteMessage(int type, int time, const uint8_t* first, const void* data, int length)
{
    if (!m_file || !m_writing || length < 0 || (length > 0 && !data))
        return false;
    const int dataSize = length + (first ? 1 : 0);
    if (dataSize > kMaxMessageData)
        return false;
    uint8_t head[11] = {};
    head[0] = static_cast<uint8_t>(type);
    PutBig(head + 1, static_cast<uint32_t>(dataSize), 3);
    PutBig(head + 4, static_cast<uint32_t>(time) & 0xFFFFFF, 3);
    uint8_t tail[4];
    PutBig(tail, static_cast<uint32_t>(11 + dataSize), 4);
    bool ok = std::fwrite(head, 1, sizeof head, m_file) == sizeof head;
    if (ok && first)
        ok = std::fwrite(first, 1, 1, m_file) == 1;
    if (ok && length > 0)
        ok = std::fwrite(data, 1, static_cast<size_t>(length), m_file) == static_cast<size_t>(length);
    return ok && std::fwrite(tail, 1, sizeof tail, m_file) == sizeof tail;
}

bool GorvikFile::WriteVideoMessage(int time, flvCodecType codec, flvFrameType frameType, const void* data,
                                   int length)
{
    m_hasVideo = true;
    // Screen video data already begins with its flags byte, just as ReadVideoMessage hands it out,
    // so adding one here would double it. The frame type argument is then unused.
    if (codec == kCodecScreen)
        return WriteMessage(kVideoMessage, time, nullptr, data, length);
    // An inter frame of VP6 gives 0x24. Frame type other is written as a key frame.
    const uint8_t type = frameType == kInterFrame ? 0x20 : frameType == kDisposableFrame ? 0x30 : 0x10;
    const uint8_t id = codec >= 1 && codec <= 5 ? static_cast<uint8_t>(codec) : 0;
    const uint8_t flags = static_cast<uint8_t>(type | id);
    return WriteMessage(kVideoMessage, time, &flags, data, length);
}

bool GorvikFile::WriteAudioMessage(int time, unsigned char flags, const void* data, int length)
{
    m_hasAudio = true;
    return WriteMessage(kAudioMessage, time, &flags, data, length);
}

void GorvikFile::Close()
{
    if (!m_file)
        return;
    // Offset 4 is the header's flags byte. It can only be filled in now, when the kinds of message
    // written are known.
    if (m_writing && std::fseek(m_file, 4, SEEK_SET) == 0) {
        const uint8_t flags = static_cast<uint8_t>((m_hasAudio ? 4 : 0) | (m_hasVideo ? 1 : 0));
        std::fwrite(&flags, 1, 1, m_file);
    }
    std::fclose(m_file);
    // With the handle null a second Close does nothing, so Delete and the destructor may call it
    // on a closed file.
    m_file = nullptr;
    if (m_writing)
        SketchUtilities::SetFileTypeAndCreator(m_path, kFileType, 0);
}

void GorvikFile::Delete()
{
    Close();
    // Close keeps the path, so a file that was closed earlier can still be deleted.
    if (!m_path.IsEmpty())
        std::remove(m_path.ToUtf8().c_str());
}
