// GorvikFile: an FLV file (version 1) read or written one message at a time
// for the FLV import and export of embedded video. It knows audio (8) and
// video (9) messages and the header's audio (4) and video (1) flags.
//
// Reading is checked: a read that comes up short, a message whose data size
// is 0 where a flags byte must be, or data larger than the bytes left in the
// file ends the message with false, and the file is then at its end for the
// caller. The data a read hands out points into the file's own buffer and
// stays valid until the next read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "mivrel/String.h"

class GorvikFile
{
public:
    // Video codecs: the FLV codec ids 1 to 5 (2 Spark, 3 screen video, 4 VP6,
    // 5 VP6 with alpha); 0 for any other id.
    enum flvCodecType : int { kCodecOther = 0, kCodec1 = 1, kCodecSpark = 2, kCodecScreen = 3, kCodecVP6 = 4, kCodecVP6Alpha = 5 };
    // Frame types: key (FLV 1), inter (2), disposable inter (3), other.
    enum flvFrameType : int { kKeyFrame = 0, kInterFrame = 1, kDisposableFrame = 2, kOtherFrame = 3 };
    static constexpr int kAudioMessage = 8;
    static constexpr int kVideoMessage = 9;
    // The largest message data read (the 24-bit size allows 16 MiB).
    static constexpr int kMaxMessageData = 0xFFFFFF;
    // The classic type code given to written files.
    static constexpr unsigned kFileType = 0x4B464C56;   // "KFLV"

    GorvikFile() = default;
    ~GorvikFile() { Close(); }
    GorvikFile(const GorvikFile&) = delete;
    GorvikFile& operator=(const GorvikFile&) = delete;

    // Writing: creates the file and writes the header. Reading: opens it,
    // takes the header's flags and moves to the first message; false unless
    // the file starts with "FLV" and a complete header.
    bool Open(const char16_t* path, bool forWriting);
    bool IsOpen() const { return m_file != nullptr; }
    bool HasAudio() const { return m_hasAudio; }
    bool HasVideo() const { return m_hasVideo; }

    // The type byte of the next message without reading it; -1 at the end.
    int PeekMessageType();
    // Reads one video message. Frame type "other" (and a message of no
    // data) is consumed and gives no data. Screen video hands out the whole
    // data (flags byte first), the other codecs the data after it.
    bool ReadVideoMessage(int& time, flvCodecType& codec, flvFrameType& frameType, void** data, int& size);
    // Reads one audio message: the flags byte and the data after it; a
    // message of no data gives no data and leaves the flags.
    bool ReadAudioMessage(int& time, unsigned char& flags, void** data, int& size);
    bool SkipMessage();

    bool WriteVideoMessage(int time, flvCodecType codec, flvFrameType frameType, const void* data, int length);
    bool WriteAudioMessage(int time, unsigned char flags, const void* data, int length);

    // Rewrites the header's flags when writing, closes the file and gives
    // it its type code.
    void Close();
    // Closes the file when open and deletes it.
    void Delete();

private:
    struct Head
    {
        int type = 0;
        int size = 0;
        int time = 0;
    };
    bool ReadHead(Head& head);
    bool ReadBytes(void* to, size_t count);
    bool Skip(long count);
    long BytesLeft();
    bool WriteMessage(int type, int time, const uint8_t* first, const void* data, int length);

    std::FILE* m_file = nullptr;
    CString m_path;
    bool m_writing = false;
    bool m_hasAudio = false;
    bool m_hasVideo = false;
    long m_length = -1;   // of a file being read, once known
    std::vector<uint8_t> m_buffer;
};
