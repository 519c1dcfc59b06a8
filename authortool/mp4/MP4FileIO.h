// The streams the MP4 reader reads through: the abstract input `BaseIO`,
// the read-only file stream `ReadFileIO` opened by path, a stream over bytes
// in memory, and the path string `KestoFileString` that keeps a path in its
// 8-bit, UTF-8 and UTF-16 forms.
//
// Positions and sizes are 64-bit, so files beyond 4 GiB are read where they
// are. A read that would pass the end of a file fails as a whole (-1), one
// that ends exactly at the end succeeds.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mp4/MP4Text.h"

namespace MP4FILE {

// The origin of a seek.
enum EKestoFileSeek : int {
    kSeekCurrent = 0,
    kSeekStart = 1,
    kSeekEnd = 2,
};

class BaseIO {
public:
    virtual ~BaseIO() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The position after the seek, or -1.
    virtual int64_t Seek(int64_t offset, EKestoFileSeek origin) = 0;
    // The bytes read, or -1 (closed, an error, or a read past the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;
    virtual bool IsOpen() = 0;

protected:
    // Guards opening, closing and destruction only.
    std::recursive_mutex mutex_;
};

// One path in up to three forms. The source form is the 8-bit form it was
// last set from: UTF-8 (the default) or the platform's 8-bit encoding.
class KestoFileString {
public:
    KestoFileString();
    KestoFileString(const KestoFileString& other);
    KestoFileString& operator=(const KestoFileString& other);

    void setUTF16(const Utf16Unit* text);
    void setUTF8(const char* text);
    void setPlatform(const char* text);
    // The UTF-8 form, made from the platform form when that is the source;
    // none when absent otherwise.
    const char* getUTF8();
    // The UTF-16 form, made from the UTF-8 form when absent.
    const Utf16Unit* getUTF16();
    bool isEmpty() const;
    void freeAll();

private:
    Utf8Text platform_;
    Utf8Text utf8_;
    Utf16Text utf16_;
    bool sourceIsUTF8_ = true;
};

// How a path names its file: "/" separated, or ":" separated (a bare name
// without separators counts as the latter).
enum class PathStyle { Posix, Colon };
PathStyle PathStyleOf(const Utf16Unit* path);

// The file-system path of a path string: a POSIX path as it stands, a
// colon-separated one with its colons taken as separators (relative to the
// working folder). False when the path is empty, does not exist, or is a
// folder where `isFolder` is false (a file where it is true).
bool GetFSRefFromPath(KestoFileString& path, bool isFolder, std::string& reference);

class IBinaryFileReadOnly {
public:
    virtual ~IBinaryFileReadOnly() = default;
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;
    virtual int64_t Seek(int64_t offset, EKestoFileSeek origin) = 0;
    virtual int64_t Read(void* buffer, int64_t count) = 0;
};

class IBinaryFileAppendOnly {
public:
    virtual ~IBinaryFileAppendOnly() = default;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Append(const void* buffer, int64_t count) = 0;
};

// An open file descriptor, closed when the wrapper goes; the file at
// `deleteOnDestroy` (when not empty) is removed then too.
class RefNumWrapper : public virtual IBinaryFileReadOnly, public virtual IBinaryFileAppendOnly {
public:
    RefNumWrapper(int descriptor, std::string deleteOnDestroy);
    ~RefNumWrapper() override;
    RefNumWrapper(const RefNumWrapper&) = delete;
    RefNumWrapper& operator=(const RefNumWrapper&) = delete;

    int64_t Tell() override;
    int64_t Size() override;
    int64_t Seek(int64_t offset, EKestoFileSeek origin) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Append(const void* buffer, int64_t count) override;

private:
    int descriptor_;
    std::string deleteOnDestroy_;
};

class ReadFileIO : public BaseIO {
public:
    explicit ReadFileIO(const KestoFileString& path);
    ~ReadFileIO() override;
    ReadFileIO(const ReadFileIO&) = delete;
    ReadFileIO& operator=(const ReadFileIO&) = delete;

    bool Open() override;
    void Close() override;
    int64_t Seek(int64_t offset, EKestoFileSeek origin) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Tell() override;
    int64_t Size() override;
    bool IsOpen() override;

private:
    bool FileOpenMP4();

    KestoFileString path_;
    std::unique_ptr<RefNumWrapper> file_;
};

// A read-only stream over bytes the caller keeps alive.
class MemoryIO : public BaseIO {
public:
    MemoryIO(const void* data, size_t size);

    bool Open() override;
    void Close() override;
    int64_t Seek(int64_t offset, EKestoFileSeek origin) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Tell() override;
    int64_t Size() override;
    bool IsOpen() override;

private:
    const unsigned char* data_;
    int64_t size_;
    int64_t position_ = 0;
    bool open_ = true;
};

} // namespace MP4FILE
