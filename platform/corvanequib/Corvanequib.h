// Compound-file storage: named streams inside one storage object, with the
// mode words of structured storage. Storages live in memory; a transacted
// storage keeps its streams' committed contents apart from the working ones
// until Commit (Revert drops the working ones). Reference counted: Release
// frees the object when the last reference goes.
//
// Results are 0 for success and one of the error codes below otherwise.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvanequib {

// Mode words (bit values of structured storage).
enum : uint32_t {
    kModeRead = 0x0,
    kModeWrite = 0x1,
    kModeReadWrite = 0x2,
    kModeShareExclusive = 0x10,
    kModeCreate = 0x1000,
    kModeTransacted = 0x10000,
    kModeDeleteOnRelease = 0x4000000,
};

enum : int32_t {
    kOK = 0,
    kErrFileNotFound = 2,       // no stream of that name
    kErrAccessDenied = 5,       // the mode does not allow the operation
    kErrInvalidFunction = 1,    // a null argument, or a file storage (none here)
    kErrInvalidParameter = 87,  // a bad seek origin or position
    kErrFileExists = 80,        // a stream of that name exists and the mode does not replace it
};

enum SeekOrigin { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

class Storage;

class Stream {
public:
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    int32_t Read(void* buffer, uint32_t count, uint32_t* read);
    int32_t Write(const void* buffer, uint32_t count, uint32_t* written);
    int32_t Seek(int64_t offset, SeekOrigin origin, uint64_t* position);
    int32_t SetSize(uint64_t size);
    int32_t Stat(uint64_t* size) const;
    // Region locks of the given type; the memory streams have no other users,
    // so a lock always succeeds and an unlock needs a matching lock.
    int32_t LockRegion(uint64_t offset, uint64_t count, uint32_t type);
    int32_t UnlockRegion(uint64_t offset, uint64_t count, uint32_t type);
    // A stream's changes belong to its storage, which commits or reverts them.
    int32_t Commit(uint32_t flags);
    int32_t Revert();
    // A second stream over the same content with its own position.
    int32_t Clone(Stream** out);
    // Copies count bytes from the position into `target` at its position.
    int32_t CopyTo(Stream* target, uint64_t count, uint64_t* read, uint64_t* written);

    void AddRef() { ++m_refs; }
    uint32_t Release();

private:
    friend class Storage;
    Stream(std::shared_ptr<std::vector<uint8_t>> data, bool writable);

    std::shared_ptr<std::vector<uint8_t>> m_data;
    uint64_t m_position = 0;
    bool m_writable;
    uint32_t m_refs = 1;
    std::vector<std::pair<uint64_t, uint64_t>> m_locks;
};

class Storage {
public:
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Opens an existing stream; kErrFileNotFound when there is none.
    int32_t OpenStream(const char* name, uint32_t mode, Stream** out);
    // Makes a stream; with kModeCreate an existing one of that name is
    // replaced by an empty one, otherwise it is kErrFileExists.
    int32_t CreateStream(const char* name, uint32_t mode, Stream** out);
    int32_t DestroyElement(const char* name);
    // The names of the streams as the working state holds them, sorted.
    std::vector<std::string> StreamNames() const;
    // A transacted storage makes its working state the committed one; a
    // direct storage has nothing to do.
    int32_t Commit(uint32_t flags);
    int32_t Revert();
    uint32_t GetMode() const { return m_mode; }

    void AddRef() { ++m_refs; }
    uint32_t Release();

private:
    friend int32_t StgCreateTempDocfile(const char*, uint32_t, uint32_t, Storage**);
    explicit Storage(uint32_t mode) : m_mode(mode) {}

    using Contents = std::map<std::string, std::shared_ptr<std::vector<uint8_t>>>;
    uint32_t m_mode;
    uint32_t m_refs = 1;
    Contents m_working;
    Contents m_committed;
};

// A new temporary storage in memory. The name must be null (a temporary
// storage has none); the mode must allow writing.
int32_t StgCreateTempDocfile(const char* name, uint32_t mode, uint32_t reserved, Storage** out);

}  // namespace corvanequib
