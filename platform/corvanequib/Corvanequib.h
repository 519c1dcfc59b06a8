// Compound-file storage: named streams inside one storage object, with the
// mode words of structured storage. A storage holds its streams in memory:
// a temporary storage lives only there; a file storage reads every stream of
// a compound file on disk when it opens (libgsf reads the file format) and
// writes a complete new compound file when it commits. A transacted storage
// keeps its streams' committed contents apart from the working ones until
// Commit (Revert drops the working ones). Reference counted: Release frees
// the object when the last reference goes.
//
// Committing a file storage never leaves a half-written file at its path:
// the new file is written beside it under a temporary name, flushed to disk
// and renamed over it; on any failure the file at the path is left as it was
// and the temporary file is removed.
//
// Results are 0 for success and one of the error codes below otherwise
// (storage errors: 0x80030000 plus a system error number, or plus a
// negative classic file-system error number in the low 16 bits).
#pragma once

#include <cstddef>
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
    kFalse = 1,  // a question answered no (StgIsStorageFile)
    kErrInvalidFunction = static_cast<int32_t>(0x80030001),   // a null argument or a bad name
    kErrFileNotFound = static_cast<int32_t>(0x80030002),      // no stream or file of that name
    kErrPathNotFound = static_cast<int32_t>(0x80030003),      // the folder of a path does not exist
    kErrAccessDenied = static_cast<int32_t>(0x80030005),      // the mode or the file system refuses
    kErrWriteFault = static_cast<int32_t>(0x8003001D),        // writing the file failed
    kErrReadFault = static_cast<int32_t>(0x8003001E),         // reading the file failed
    kErrFileExists = static_cast<int32_t>(0x80030050),        // exists and the mode does not replace it
    kErrInvalidParameter = static_cast<int32_t>(0x80030057),  // a bad seek origin or position
    kErrMediumFull = static_cast<int32_t>(0x80030070),        // no space left on the disk
    kErrInvalidHeader = static_cast<int32_t>(0x800300FB),     // not a compound file
    kErrInvalidName = static_cast<int32_t>(0x800300FC),       // a stream name longer than 31 characters
    kErrDocfileCorrupt = static_cast<int32_t>(0x80030109),    // a compound file whose structure is damaged
};

// The longest stream name a compound file holds, in UTF-16 code units.
constexpr int kMaxStreamNameLength = 31;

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
    // The file of a file storage; empty for a temporary one.
    const std::string& GetPath() const { return m_path; }

    void AddRef() { ++m_refs; }
    uint32_t Release();

    // The complete compound file of the working streams, as a commit of a
    // file storage writes it.
    int32_t Serialize(std::vector<uint8_t>& out) const;

private:
    friend int32_t StgCreateTempDocfile(const char*, uint32_t, uint32_t, Storage**);
    friend int32_t StgCreateDocfile(const char*, uint32_t, uint32_t, Storage**);
    friend int32_t StgOpenStorageOnMemory(const uint8_t*, size_t, uint32_t, Storage**);
    friend int32_t StgOpenStorage(const char*, uint32_t, Storage**);
    explicit Storage(uint32_t mode) : m_mode(mode) {}

    using Contents = std::map<std::string, std::shared_ptr<std::vector<uint8_t>>>;
    uint32_t m_mode;
    uint32_t m_refs = 1;
    std::string m_path;
    Contents m_working;
    Contents m_committed;
};

// A new temporary storage in memory. The name must be null (a temporary
// storage has none); the mode must allow writing.
int32_t StgCreateTempDocfile(const char* name, uint32_t mode, uint32_t reserved, Storage** out);

// A new, empty file storage for the compound file at `path` (UTF-8). Nothing
// is written until Commit, which creates or replaces the file; an existing
// file is kErrFileExists unless the mode has kModeCreate. The mode must
// allow writing, and the folder must exist and be writable.
int32_t StgCreateDocfile(const char* path, uint32_t mode, uint32_t reserved, Storage** out);

// Opens the compound file at `path` and reads its streams. A storage opened
// for writing commits to the same path. Storages inside the file are not
// read: such a file opens for reading only (kErrAccessDenied for writing).
int32_t StgOpenStorage(const char* path, uint32_t mode, Storage** out);

// The same over the bytes of a compound file in memory (read only).
int32_t StgOpenStorageOnMemory(const uint8_t* bytes, size_t size, uint32_t mode, Storage** out);

// kOK when the file begins with the compound-file signature
// D0 CF 11 E0 A1 B1 1A E1, kFalse when it does not, kErrFileNotFound when it
// cannot be read.
int32_t StgIsStorageFile(const char* path);

// Fault injection for the tests of the callers: when set, the commit of a
// file storage asks the hook before each step ("build", "write", "sync",
// "rename") and fails with kErrWriteFault when it answers true.
using CommitFaultHook = bool (*)(const char* step);
void SetCommitFaultHook(CommitFaultHook hook);

}  // namespace corvanequib
