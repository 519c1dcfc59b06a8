// The package library's default file system over C standard I/O: named files,
// and temporary files made exclusively (mode 0600) in the per-user temporary
// folder, which hold entry data written outside an update.
#pragma once

#include "XmlCodeView/UCFPkgBase.h"

#include <cstdio>
#include <mutex>

namespace pkg {

// A mutex behind a virtual destructor, used by the library's singletons.
class PkgMutualExclusion {
public:
    virtual ~PkgMutualExclusion() = default;
    void lock() { fMutex.lock(); }
    void unlock() { fMutex.unlock(); }

private:
    std::mutex fMutex;
};

class BasePkgFileSystem;

class BasePkgFSFileName : public IPkgFSFileName {
public:
    BasePkgFSFileName(IPkgFileSystem* fs, std::string path) : fFileSystem(fs), fPath(std::move(path)) {}
    IPkgFileSystem* getFileSystem() const override { return fFileSystem; }
    std::string getName() const override { return fPath; }

private:
    IPkgFileSystem* fFileSystem;
    std::string fPath;
};

class BasePkgFSFile : public IPkgFSFile {
public:
    BasePkgFSFile(BasePkgFileSystem* fs, std::shared_ptr<IPkgFSFileName> name, openmode mode, FILE* stream);
    ~BasePkgFSFile() override;
    BasePkgFSFile(const BasePkgFSFile&) = delete;
    BasePkgFSFile& operator=(const BasePkgFSFile&) = delete;

    openmode getMode() const override { return fMode; }
    void close() override;
    int32_t read(void* buffer, int32_t length) override;
    int32_t write(const void* buffer, int32_t length) override;
    int32_t seek(int64_t offset, int whence) override;
    int64_t tell() override;
    int32_t flush() override;
    int32_t truncate(int64_t length) override;
    int32_t getCapabilities() const override { return 31; }
    IPkgFileSystem* getFileSystem() const override;
    std::shared_ptr<IPkgFSFileName> getName() const override { return fName; }

private:
    void checkOpen() const;

    BasePkgFileSystem* fFileSystem;
    std::shared_ptr<IPkgFSFileName> fName;
    openmode fMode;
    FILE* fStream;
    bool fOpen;
};

class BasePkgFileSystem : public IPkgFileSystem {
public:
    static BasePkgFileSystem* getInstance();

    std::shared_ptr<IPkgFSFile> openFile(const std::shared_ptr<IPkgFSFileName>& name, openmode mode) override;
    std::shared_ptr<IPkgFSFile> createTempFile() override;
    std::shared_ptr<IPkgFSFile> reopenTempFileByName(const std::shared_ptr<IPkgFSFileName>& name,
                                                     openmode mode) override;
    void deleteTempFileByName(const std::shared_ptr<IPkgFSFileName>& name) override;
    std::shared_ptr<IPkgFSFileName> getFSFileName(const std::string& path) override;
    ~BasePkgFileSystem() override;

    // The stdio mode string of an open mode, or null for a refused mode.
    static const char* getModeString(openmode mode);
    const std::string& getTempFolder() const { return fTempFolder; }

private:
    BasePkgFileSystem();
    std::string getTempFilePath();

    int32_t fProcessId;
    uint16_t fNameCounter;
    uint16_t fNameSeed;
    std::string fTempFolder;

    static BasePkgFileSystem* fInstance;
    static PkgMutualExclusion fMutex;
};

// The per-user temporary folder; leaves out unchanged when it cannot be had.
void getTemporaryItemsDir(std::string& out);

}  // namespace pkg
