// The document layer's view of compound-file storage: a storage of named
// streams (KSA_IStorage) and its streams (KSA_IStream), over the platform's
// compound storage. Names reach the storage as UTF-8. Every operation
// answers 0 for success. Release drops the wrapper's reference and deletes
// the wrapper.
#pragma once

#include <cstdint>

namespace corvanequib {
class Storage;
class Stream;
}

class KSA_IStream {
public:
    explicit KSA_IStream(corvanequib::Stream* stream) : m_stream(stream) {}
    KSA_IStream(const KSA_IStream&) = delete;
    KSA_IStream& operator=(const KSA_IStream&) = delete;

    int32_t Read(void* buffer, uint32_t count, uint32_t* read);
    int32_t Write(const void* buffer, uint32_t count, uint32_t* written);
    // origin 0 from the start, 1 from the position, 2 from the end.
    int32_t Seek(int64_t offset, int origin, uint64_t* position);
    int32_t SetSize(uint64_t size);
    int32_t Stat(uint64_t* size);
    int32_t LockRegion(uint64_t offset, uint64_t count, uint32_t type);
    int32_t UnlockRegion(uint64_t offset, uint64_t count, uint32_t type);
    int32_t Commit(uint32_t flags);
    int32_t Revert();
    int32_t Clone(KSA_IStream** out);
    int32_t CopyTo(KSA_IStream* target, uint64_t count, uint64_t* read, uint64_t* written);
    void Release();

private:
    ~KSA_IStream();
    corvanequib::Stream* m_stream;
};

class KSA_IStorage {
public:
    explicit KSA_IStorage(corvanequib::Storage* storage) : m_storage(storage) {}
    KSA_IStorage(const KSA_IStorage&) = delete;
    KSA_IStorage& operator=(const KSA_IStorage&) = delete;

    int32_t OpenStream(const char* name, void* reserved, uint32_t mode, uint32_t reserved2, KSA_IStream** out);
    int32_t CreateStream(const char* name, uint32_t mode, uint32_t reserved, uint32_t reserved2, KSA_IStream** out);
    int32_t Commit(uint32_t flags);
    int32_t Revert();
    void Release();

    corvanequib::Storage* Platform() const { return m_storage; }

private:
    ~KSA_IStorage();
    corvanequib::Storage* m_storage;
};

// A temporary compound file (mode 0x04011012 for a document's scratch
// storage); the name must be null.
int32_t BexwStgCreateTempDocfile(const char16_t* name, uint32_t mode, uint32_t reserved, KSA_IStorage** out);

// Opens the compound file at `path` (0x10022 read and write, 0x10000 read
// only). A storage opened for writing writes a complete new file beside the
// old one at Commit and renames it over the old one.
int32_t BexwStgOpenStorage(const char16_t* path, void* reserved, uint32_t mode, void* reserved2, uint32_t reserved3,
                           KSA_IStorage** out);
// A compound file for `path` (mode 0x11012): nothing reaches the disk until
// Commit, so a failed save leaves any file at the path as it was.
int32_t BexwStgCreateDocfile(const char16_t* path, uint32_t mode, uint32_t reserved, KSA_IStorage** out);
// 0 when the file begins with the compound-file signature, non-zero when it
// does not or cannot be read.
int32_t StgIsStorageFileFSRef(const char16_t* path);
