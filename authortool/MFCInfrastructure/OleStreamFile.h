// COleStreamFile: the class library's file interface over one stream of a
// compound file (KSA_IStream), so that archives read and write streams.
// Every operation that talks to the stream raises CFileException of cause 1
// (generic) when the stream reports an error, with the stream's result as
// the OS error.
//
// The storage error map (_AfxThrowOleFileException) turns a storage result
// into the file exception that fits it.
#pragma once

#include <cstdint>

#include "mivrel/File.h"

class KSA_IStorage;
class KSA_IStream;

class COleStreamFile : public CFile
{
    DECLARE_DYNAMIC(COleStreamFile)
public:
    explicit COleStreamFile(KSA_IStream* stream = nullptr);
    // Commits and releases a stream the file opened or created; a failure
    // there cannot be raised from a destructor and is dropped (Close
    // reports it).
    ~COleStreamFile() override;

    // Opens or creates the named stream (UTF-16 name, passed to the storage
    // as UTF-8). False on failure, with cause 1 and OS error 1 in `error`
    // when given. Mode 0x1011 replaces an existing stream of that name.
    bool OpenStream(KSA_IStorage* storage, const char16_t* name, uint32_t mode, CFileException* error = nullptr);
    bool CreateStream(KSA_IStorage* storage, const char16_t* name, uint32_t mode, CFileException* error = nullptr);

    KSA_IStream* GetStream() const { return m_stream; }

    uint64_t GetPosition() const override;
    CFile* Duplicate() const override;
    uint64_t Seek(int64_t offset, int origin) override;
    void SetLength(uint64_t length) override;
    uint64_t GetLength() const override;
    // A count of 0 returns 0 without asking the stream (also after Close).
    size_t Read(void* buffer, size_t count) override;
    // A count of 0 writes nothing.
    void Write(const void* buffer, size_t count) override;
    // Region locks of type 2.
    void LockRange(uint64_t position, uint64_t count) override;
    void UnlockRange(uint64_t position, uint64_t count) override;
    // Reverts and releases the stream; raises nothing.
    void Abort() override;
    // Commits the stream.
    void Flush() override;
    // Flushes, then releases the stream.
    void Close() override;

private:
    void Check(int32_t result) const;
    void Require() const;
    // Keeps the stream a storage opened or created (result 0) as this file's
    // stream under `name`; otherwise false, with a generic cause in `error`.
    bool TakeStream(int32_t result, KSA_IStream* stream, const char16_t* name, CFileException* error);

    KSA_IStream* m_stream = nullptr;
    // The file opened or created its stream (it commits it when destroyed).
    bool m_opened = false;
};

// Releases a storage or stream reference and clears it; the count left.
uint32_t AfxRelease(KSA_IStorage** storage);
uint32_t AfxRelease(KSA_IStream** stream);

// The file-exception cause of a system error number (the class library's
// mapping of the numbers the storage platform reports).
int WinOsErrorToException(long error);

// The cause and OS error a storage result stands for (cause 0 for 0).
void OleFileExceptionCause(int32_t code, int& cause, long& osError);

// Raises the file exception of a storage result; 0 raises nothing.
void _AfxThrowOleFileException(int32_t code);
// Raises the generic file exception (_AfxThrowOleFileException(1)) for any
// non-zero result.
void AfxThrowOleException(int32_t code);
