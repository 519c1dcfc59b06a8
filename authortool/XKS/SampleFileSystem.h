// The process-wide file system over the C library's files, with temporary
// files made exclusively (0600) in the user's temporary folder.
#pragma once

#include "wadrel/WadrelStorage.h"

#include <cstdio>
#include <string>

class Sample_QELTFileSystem;

class Sample_QELTFile : public xqelt::IQELTFile {
public:
    Sample_QELTFile(const Sample_QELTFileSystem* owner, std::string name, xqelt::QELT_OpenMode mode, FILE* file);
    ~Sample_QELTFile() override;

    xqelt::QELT_OpenMode getMode() const override { return m_mode; }
    bool close() const override;
    bool read(void* buffer, int length, int& count) const override;
    bool write(const void* buffer, int length) const override;
    bool seek(int64_t offset, xqelt::QELT_SeekOrigin origin) const override;
    bool tell(int64_t& position) const override;
    bool flush() const override;
    bool truncate(int64_t length) const override;
    xqelt::IQELTFileSystem* getFileSystem() const override;
    const char* getName() const override { return m_name.c_str(); }
    int32_t getCapabilities() const override { return xqelt::kQELTAllCapabilities; }

private:
    const Sample_QELTFileSystem* m_owner;
    std::string m_name;
    xqelt::QELT_OpenMode m_mode;
    mutable FILE* m_file;
    mutable bool m_open;
};

class Sample_QELTFileSystem : public xqelt::IQELTFileSystem {
public:
    static xqelt::IQELTFileSystem* getInstance();

    // A file system with its own temporary folder ("" for none).
    explicit Sample_QELTFileSystem(std::string tempFolder);

    xqelt::IQELTFile* openFile(const char* name, xqelt::QELT_OpenMode mode) const override;
    xqelt::IQELTFile* createTempFile() const override;
    xqelt::IQELTFile* reopenTempFileByName(const char* name, xqelt::QELT_OpenMode mode) const override;
    bool deleteTempFileByName(const char* name) const override;

    // The next temporary path ("" without a temporary folder).
    std::string nextTempPath() const;

private:
    int32_t m_processId;
    mutable uint16_t m_nameCounter;
    uint16_t m_nameKey;
    std::string m_tempFolder;
};

// "ucf" + the process id in at least five upper-case hex digits + four more
// from the counter; advances the counter.
std::string MakeTempFileName(int32_t processId, uint16_t& counter, uint16_t key);
// Seeds counter and key from the process id and the processor clock.
void SeedTempFileNames(int32_t& processId, uint16_t& counter, uint16_t& key);
