// CFile: a file on disk, opened by a UTF-16 path (converted to UTF-8 for the
// system). CMemFile: the same interface over a growable block of memory.
// Both are the media of CArchive.
//
// Failures raise CFileException (AfxThrowFileException), except Open, which
// reports through its return value and an optional exception object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mivrel/Object.h"
#include "mivrel/String.h"
#include "mivrel/Time.h"

class CFileException;

struct CFileStatus
{
    CTime m_ctime;   // status change
    CTime m_mtime;   // last modification
    CTime m_atime;   // last access
    uint64_t m_size = 0;
    uint8_t m_attribute = 0;  // CFile::Attribute bits
    CString m_szFullName;
};

class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Attribute : uint8_t {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        directory = 0x10,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens the file or raises CFileException.
    CFile(const char16_t* path, unsigned flags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False on failure, with the cause in `error` when given. The share
    // flags and the text/binary flags are accepted and ignored.
    virtual bool Open(const char16_t* path, unsigned flags, CFileException* error = nullptr);
    bool IsOpen() const { return m_fd >= 0; }

    // Bytes read; fewer than asked only at the end of the file.
    virtual size_t Read(void* buffer, size_t count);
    virtual void Write(const void* buffer, size_t count);
    // New position from the origin; a position before the start raises
    // CFileException::badSeek.
    virtual uint64_t Seek(int64_t offset, int origin);
    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    virtual void SetLength(uint64_t length);
    virtual void Flush();
    virtual void Close();
    // Closes without raising anything.
    virtual void Abort();

    // A second file object on the same open file; raises
    // CNotSupportedException where the medium cannot do it.
    virtual CFile* Duplicate() const;
    // Advisory locks of a byte range; raise CFileException on conflict.
    virtual void LockRange(uint64_t position, uint64_t count);
    virtual void UnlockRange(uint64_t position, uint64_t count);

    virtual bool GetStatus(CFileStatus& status) const;
    CString GetFilePath() const { return m_path; }
    void SetFilePath(const char16_t* path) { m_path = CString(path); }
    // The last component of the path, and the same without its extension.
    CString GetFileName() const;
    CString GetFileTitle() const;

    static bool GetStatus(const char16_t* path, CFileStatus& status);
    static void Rename(const char16_t* oldPath, const char16_t* newPath);
    static void Remove(const char16_t* path);

protected:
    [[noreturn]] void ThrowErrno(int error) const;

    int m_fd = -1;
    CString m_path;
};

class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)
public:
    // A growable file that owns its memory; it grows in steps of growBytes.
    explicit CMemFile(size_t growBytes = 1024);
    // A file over the caller's buffer of `size` bytes, all of them content.
    // growBytes 0: the buffer is never reallocated and writing past it raises
    // CMemoryException; otherwise the buffer must come from malloc and the
    // file takes it over.
    CMemFile(uint8_t* buffer, size_t size, size_t growBytes = 0);
    ~CMemFile() override;

    void Attach(uint8_t* buffer, size_t size, size_t growBytes = 0);
    // Hands the memory to the caller (free it with free()) and empties the file.
    uint8_t* Detach();

    const uint8_t* GetData() const { return m_buffer; }

    bool Open(const char16_t* path, unsigned flags, CFileException* error = nullptr) override;
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Seek(int64_t offset, int origin) override;
    CFile* Duplicate() const override;
    void LockRange(uint64_t position, uint64_t count) override;
    void UnlockRange(uint64_t position, uint64_t count) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_length; }
    void SetLength(uint64_t length) override;
    void Flush() override {}
    void Close() override;
    void Abort() override;
    bool GetStatus(CFileStatus& status) const override;

private:
    void Grow(size_t needed);
    void Release();

    uint8_t* m_buffer = nullptr;
    size_t m_capacity = 0;
    size_t m_length = 0;
    size_t m_position = 0;
    size_t m_growBytes = 1024;
    bool m_owned = true;
};
