// The package library's file system over a file system of the program,
// reached through the program's file system table.
#pragma once

#include "WadrelStreams_p.h"

#include "XmlCodeView/UCFPkgBase.h"

#include <memory>
#include <string>

namespace wadrel::lib {

class ProgramFileSystem : public pkg::IPkgFileSystem {
public:
    explicit ProgramFileSystem(TableObject fileSystem) : fFileSystem(fileSystem) {}

    std::shared_ptr<pkg::IPkgFSFile> openFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                              pkg::openmode mode) override;
    std::shared_ptr<pkg::IPkgFSFile> createTempFile() override;
    std::shared_ptr<pkg::IPkgFSFile> reopenTempFileByName(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                                          pkg::openmode mode) override;
    void deleteTempFileByName(const std::shared_ptr<pkg::IPkgFSFileName>& name) override;
    std::shared_ptr<pkg::IPkgFSFileName> getFSFileName(const std::string& path) override;

    // Opens a file of the program's file system; null when it gives none.
    std::shared_ptr<pkg::IPkgFSFile> open(const std::string& path, int32_t qeltMode);
    bool deleteByName(const std::string& path);

private:
    std::shared_ptr<pkg::IPkgFSFile> wrap(void* file, const WadrelWord* table, const std::string& fallbackName,
                                          pkg::openmode mode);

    TableObject fFileSystem;  // not owned
};

// The file system's open mode for a package library mode.
int32_t QELTModeOf(pkg::openmode mode);

}  // namespace wadrel::lib
