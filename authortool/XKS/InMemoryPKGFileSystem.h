// A file system whose files are byte arrays, one per clipboard package. Its
// main file answers every name; temporary files are kept by name. A file
// never grows beyond 100 MiB: a write past that fails and marks the file
// system as out of memory.
#pragma once

#include "wadrel/WadrelStorage.h"

#include <map>
#include <memory>
#include <string>

class InMemoryPKG_QELTFileSystem;

class InMemory_QELTFile : public xqelt::IQELTFile {
public:
    static constexpr uint64_t kMaxSize = 104857600;
    // The limit in force (kMaxSize; tests lower it).
    static inline uint64_t s_sizeLimit = kMaxSize;

    // Over the given bytes (not copied; the file system or whoever detaches
    // them releases them), or empty.
    InMemory_QELTFile(xqelt::IQELTFileSystem* owner, const char* bytes, unsigned long length);
    ~InMemory_QELTFile() override;

    xqelt::QELT_OpenMode getMode() const override { return static_cast<xqelt::QELT_OpenMode>(m_mode); }
    bool close() const override { return true; }
    bool read(void* buffer, int length, int& count) const override;
    bool write(const void* buffer, int length) const override;
    bool seek(int64_t offset, xqelt::QELT_SeekOrigin origin) const override;
    bool tell(int64_t& position) const override;
    bool flush() const override { return true; }
    bool truncate(int64_t length) const override;
    xqelt::IQELTFileSystem* getFileSystem() const override { return m_owner; }
    const char* getName() const override { return m_name.c_str(); }
    int32_t getCapabilities() const override { return xqelt::kQELTAllCapabilities; }

    // False when the file holds no bytes; otherwise its bytes and size.
    bool getFileData(const char*& bytes, unsigned long& size) const;
    // Gives up the bytes without releasing them (the caller now owns them).
    void detachData();
    // Releases the bytes the file holds.
    void releaseData();

    void reopen(const std::string& name, int mode);
    uint64_t capacity() const { return m_capacity; }
    uint64_t size() const { return m_size; }

private:
    xqelt::IQELTFileSystem* m_owner;
    std::string m_name;
    mutable int m_mode;
    mutable uint64_t m_capacity;
    mutable uint64_t m_position = 0;
    mutable uint64_t m_size;
    mutable char* m_data;
    bool m_ownsData;
};

// What the file system hands out: forwards to one file and leaves it alone
// when destroyed.
class InMemory_QELTFileRef : public xqelt::IQELTFile {
public:
    explicit InMemory_QELTFileRef(InMemory_QELTFile* file) : m_file(file) {}
    xqelt::QELT_OpenMode getMode() const override { return m_file->getMode(); }
    bool close() const override { return m_file->close(); }
    bool read(void* buffer, int length, int& count) const override { return m_file->read(buffer, length, count); }
    bool write(const void* buffer, int length) const override { return m_file->write(buffer, length); }
    bool seek(int64_t offset, xqelt::QELT_SeekOrigin origin) const override { return m_file->seek(offset, origin); }
    bool tell(int64_t& position) const override { return m_file->tell(position); }
    bool flush() const override { return m_file->flush(); }
    bool truncate(int64_t length) const override { return m_file->truncate(length); }
    xqelt::IQELTFileSystem* getFileSystem() const override { return m_file->getFileSystem(); }
    const char* getName() const override { return m_file->getName(); }
    int32_t getCapabilities() const override { return m_file->getCapabilities(); }

private:
    InMemory_QELTFile* m_file;
};

class InMemoryPKG_QELTFileSystem : public xqelt::IQELTFileSystem {
public:
    InMemoryPKG_QELTFileSystem();
    // Over a package's bytes, which stay the caller's: detach them from the
    // main file before the file system goes.
    InMemoryPKG_QELTFileSystem(const char* bytes, unsigned long length);
    ~InMemoryPKG_QELTFileSystem() override;
    InMemoryPKG_QELTFileSystem(const InMemoryPKG_QELTFileSystem&) = delete;
    InMemoryPKG_QELTFileSystem& operator=(const InMemoryPKG_QELTFileSystem&) = delete;

    xqelt::IQELTFile* openFile(const char* name, xqelt::QELT_OpenMode mode) const override;
    xqelt::IQELTFile* createTempFile() const override;
    xqelt::IQELTFile* reopenTempFileByName(const char* name, xqelt::QELT_OpenMode mode) const override;
    bool deleteTempFileByName(const char* name) const override;

    void init();
    InMemory_QELTFile& mainFile() { return *m_mainFile; }
    bool memoryExhausted() const { return m_memoryExhausted; }
    void setMemoryExhausted() const { m_memoryExhausted = true; }
    size_t tempFileCount() const { return m_tempFiles.size(); }

private:
    int32_t m_processId = 0;
    mutable uint16_t m_nameCounter = 0;
    uint16_t m_nameKey = 0;
    mutable std::map<std::string, std::unique_ptr<InMemory_QELTFile>> m_tempFiles;
    std::unique_ptr<InMemory_QELTFile> m_mainFile;
    mutable bool m_memoryExhausted = false;
};
