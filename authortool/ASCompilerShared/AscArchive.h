// The compiler archive: the container of compiled classes, and the two
// memory streams that also carry the byte writer's action bytes.
//
// Every multi-byte value is little-endian, without alignment or padding:
//   byte        1 byte
//   word        2 bytes, low byte first
//   dword       4 bytes, low byte first
//   double      the IEEE 754 bit pattern as two dwords, the high half first
//   text        a dword count of UTF-16 units plus one, the units as words,
//               then a 0 word
//   byte text   a dword count of bytes plus one, the bytes, then a 0 byte
// A flag is a dword 0 or 1, read as set when not 0.
//
// A store archive collects its bytes in memory and writes its file once, when it
// is closed or destroyed, through a temporary file renamed into place, so a
// failed save leaves the file that was there as it was. A load archive reads
// its file whole when it opens. A read that runs past the end gives 0 or an
// empty text, allocates nothing from the count it read, and marks the input
// as failed; readers test Failed() once a record is read. A record that
// refuses what it reads (or cannot be written whole) fails the archive
// too: reading stops there, and a failed store archive is not saved.
#pragma once

#include <memory>
#include <string>

#include "mivrel/String.h"

// A growable output buffer; a write that needs more than the capacity takes
// a buffer of the need rounded up to the next multiple of 64 KiB above it.
class AscMemOutputStream {
public:
    static constexpr int kGrowStep = 65536;

    AscMemOutputStream() = default;
    AscMemOutputStream(const AscMemOutputStream&) = delete;
    AscMemOutputStream& operator=(const AscMemOutputStream&) = delete;

    void PutByte(unsigned char value) { Write(&value, 1); }
    void PutWord(unsigned short value);
    void PutDWord(unsigned int value);
    // False, with nothing written, only when memory cannot be had.
    bool Write(const void* data, int length);
    // Moves the position when it lies between 0 and the length.
    void Seek(int position);
    void Clear();
    // Writes the length's worth of bytes to the file, replacing it whole.
    bool WriteToFile(const char16_t* path) const;

    int GetPosition() const { return m_position; }
    // The highest position written so far.
    int GetLength() const { return m_length; }
    int GetCapacity() const { return m_capacity; }
    const unsigned char* GetBuffer() const { return m_buffer.get(); }

private:
    std::unique_ptr<unsigned char[]> m_buffer;
    int m_position = 0;
    int m_length = 0;
    int m_capacity = 0;
};

// Bytes read whole from a file (or given), decoded from the start.
class AscMemInputStream {
public:
    AscMemInputStream() = default;
    AscMemInputStream(const AscMemInputStream&) = delete;
    AscMemInputStream& operator=(const AscMemInputStream&) = delete;

    // Drops earlier data and reads the file; false when it cannot be opened
    // or read whole.
    bool ReadFromFile(const char16_t* path);
    // Drops earlier data and takes a copy of the bytes.
    void Assign(const void* data, int size);

    // False, with value and position unchanged, when fewer bytes remain than
    // the value needs; that also marks the stream as failed.
    bool GetByte(unsigned char& value);
    bool GetWord(unsigned short& value);
    bool GetDWord(unsigned int& value);
    // Copies `length` bytes; false (nothing copied) when fewer remain.
    bool Read(void* data, int length);

    int GetPosition() const { return m_position; }
    int GetSize() const { return m_size; }
    int Remaining() const { return m_size - m_position; }
    // Moves to the end and marks the stream as failed.
    void FailAtEnd();
    bool Failed() const { return m_failed; }

private:
    std::unique_ptr<unsigned char[]> m_buffer;
    int m_position = 0;
    int m_size = 0;
    bool m_failed = false;
};

class AscArchive {
public:
    enum AscArchiveMode { load = 0, store = 1 };

    AscArchive() = default;
    // An archive in memory, without a file: a store archive's bytes are in
    // Output(), a load archive reads what Input() is given.
    explicit AscArchive(AscArchiveMode mode) : m_mode(mode) {}
    AscArchive(const char16_t* path, AscArchiveMode mode);
    // Saves a store archive.
    ~AscArchive();
    AscArchive(const AscArchive&) = delete;
    AscArchive& operator=(const AscArchive&) = delete;

    // Store: a test open for writing (which creates a missing file) sets ok.
    // Load: ok when the file was read.
    void Open(const char16_t* path, AscArchiveMode mode);
    // Store: writes the file, once; false when it could not be written or
    // the archive failed (nothing is written then). Load: true.
    bool Close();

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    bool IsOk() const { return m_ok; }
    // A read ran past the end of the data, or a record was refused.
    bool Failed() const { return m_input.Failed() || m_writeFailed; }
    // Refuses the record being read or written: reading goes to the end,
    // and a store archive is no longer saved.
    void Fail();

    // The deepest nesting of records (child records of the syntax tree).
    static constexpr int kMaxNesting = 1000;
    // Enters one level of nesting; beyond kMaxNesting the archive fails and
    // the answer is false (the record is not entered).
    bool EnterNesting();
    void LeaveNesting() { --m_nesting; }
    const CString& GetPath() const { return m_path; }

    AscMemOutputStream& Output() { return m_output; }
    AscMemInputStream& Input() { return m_input; }

    AscArchive& operator<<(double value);
    AscArchive& operator<<(const CString& text);
    AscArchive& operator<<(const std::string& bytes);
    AscArchive& operator>>(double& value);
    AscArchive& operator>>(CString& text);
    AscArchive& operator>>(std::string& bytes);

private:
    AscArchiveMode m_mode = load;
    CString m_path;
    bool m_ok = false;
    bool m_closed = false;
    bool m_saved = false;
    bool m_writeFailed = false;
    int m_nesting = 0;
    AscMemInputStream m_input;
    AscMemOutputStream m_output;
};
