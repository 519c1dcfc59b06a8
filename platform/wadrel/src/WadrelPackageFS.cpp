/*
 * Adapts tables of plain functions to the package library's file and file system classes. Opening,
 * creating and reopening a file each call one file system entry, and wrap() puts the object and
 * table that come back into a ProgramFile, whose methods then go through that file's own table. A
 * missing entry, a nonzero status and an ok flag left false all count as failure, which reads,
 * writes and the like turn into a package exception. Files and names hold a bare pointer to their
 * file system, so it has to outlive them.
 */
#include "WadrelPackageFS_p.h"

namespace wadrel::lib {

namespace {

// A path kept as text together with the file system it belongs to; the path is stored just as
// given, with no check or clean-up.
class ProgramFileName : public pkg::IPkgFSFileName {
public:
    ProgramFileName(pkg::IPkgFileSystem* fs, std::string path) : fFileSystem(fs), fPath(std::move(path)) {}
    pkg::IPkgFileSystem* getFileSystem() const override { return fFileSystem; }
    std::string getName() const override { return fPath; }

private:
    pkg::IPkgFileSystem* fFileSystem;
    std::string fPath;
};

// One file of the program, given back through its delete entry when the
// package library lets it go.
class ProgramFile : public pkg::IPkgFSFile {
public:
    ProgramFile(pkg::IPkgFileSystem* fs, TableObject file, std::string name, pkg::openmode mode)
        : fFileSystem(fs), fFile(file), fName(std::move(name)), fMode(mode)
    {
    }
    // Goes through entry 1 of the file's table without calling close() first; code that wants to
    // hear of a failed close has to call close() itself.
    ~ProgramFile() override { fFile.release(); }

    pkg::openmode getMode() const override { return fMode; }
    void close() override
    {
        // ok starts as false so that a function returning 0 without setting it still counts as a
        // failure; the methods below rely on the same rule.
        bool ok = false;
        if (auto fn = WordAs<qfile::CloseFn>(fFile.entry(3)); !fn || fn(fFile.object, &ok) != 0 || !ok)
            pkg::ThrowPackageIOException(pkg::kErrClosingFile);
    }
    int32_t read(void* buffer, int32_t length) override
    {
        if (length <= 0)
            return 0;
        bool ok = false;
        int32_t count = 0;
        auto fn = WordAs<qfile::ReadFn>(fFile.entry(4));
        if (!fn || fn(fFile.object, buffer, length, &count, &ok) != 0 || !ok)
            pkg::ThrowPackageIOException(pkg::kErrSystem);
        // Keeps the answer within 0..length whatever the program reports: for a request of 100
        // bytes, -1 becomes 0 and 250 becomes 100. A caller that advances by the result stays
        // inside its buffer.
        return count < 0 ? 0 : (count > length ? length : count);
    }
    // All or nothing: the entry reports no byte count, so success answers the full length and
    // everything else throws.
    int32_t write(const void* buffer, int32_t length) override
    {
        if (length <= 0)
            return 0;
        bool ok = false;
        auto fn = WordAs<qfile::WriteFn>(fFile.entry(5));
        if (!fn || fn(fFile.object, buffer, length, &ok) != 0 || !ok)
            pkg::ThrowPackageIOException(pkg::kErrWritingFile);
        return length;
    }
    // Answers 0 for success, not the new position, which tell() gives. The whence value is passed
    // on unchanged.
    int32_t seek(int64_t offset, int whence) override
    {
        bool ok = false;
        auto fn = WordAs<qfile::SeekFn>(fFile.entry(6));
        if (!fn || fn(fFile.object, offset, whence, &ok) != 0 || !ok)
            pkg::ThrowPackageIOException(pkg::kErrSystem);
        return 0;
    }
    int64_t tell() override
    {
        bool ok = false;
        int64_t position = 0;
        auto fn = WordAs<qfile::TellFn>(fFile.entry(7));
        if (!fn || fn(fFile.object, &position, &ok) != 0 || !ok)
            pkg::ThrowPackageIOException(pkg::kErrSystem);
        return position;
    }
    int32_t flush() override
    {
        bool ok = false;
        auto fn = WordAs<qfile::FlushFn>(fFile.entry(8));
        if (!fn || fn(fFile.object, &ok) != 0 || !ok)
            pkg::ThrowPackageIOException(pkg::kErrWritingFile);
        return 0;
    }
    int32_t truncate(int64_t length) override
    {
        bool ok = false;
        auto fn = WordAs<qfile::TruncateFn>(fFile.entry(9));
        if (!fn || fn(fFile.object, length, &ok) != 0 || !ok)
            pkg::ThrowPackageIOException(pkg::kErrWritingFile);
        return 0;
    }
    // Unlike the calls above this one does not throw; without the entry the answer is 0.
    int32_t getCapabilities() const override
    {
        int32_t capabilities = 0;
        if (auto fn = WordAs<qfile::GetCapabilitiesFn>(fFile.entry(12)))
            fn(fFile.object, &capabilities);
        return capabilities;
    }
    pkg::IPkgFileSystem* getFileSystem() const override { return fFileSystem; }
    std::shared_ptr<pkg::IPkgFSFileName> getName() const override
    {
        return std::make_shared<ProgramFileName>(fFileSystem, fName);
    }

private:
    pkg::IPkgFileSystem* fFileSystem;
    TableObject fFile;
    std::string fName;
    pkg::openmode fMode;
};

}  // namespace

// Only in, out and trunc matter here. in|out gives 2, in|out|trunc gives 1, out gives 1 even
// without trunc, and a mode with neither in nor out gives 0.
int32_t QELTModeOf(pkg::openmode mode)
{
    const bool in = (mode & std::ios_base::in) != 0;
    const bool out = (mode & std::ios_base::out) != 0;
    if (in && out)
        return (mode & std::ios_base::trunc) ? 1 : 2;
    return out ? 1 : 0;
}

// The name the file reports through entry 11 wins; fallbackName stays when that entry is missing,
// fails or gives null. The returned object owns the file from then on and gives it back when the
// last reference goes.
std::shared_ptr<pkg::IPkgFSFile> ProgramFileSystem::wrap(void* file, const WadrelWord* table,
                                                         const std::string& fallbackName, pkg::openmode mode)
{
    if (!file)
        return nullptr;
    TableObject object{file, table};
    std::string name = fallbackName;
    const char* text = nullptr;
    if (auto fn = WordAs<qfile::GetNameFn>(object.entry(11)); fn && fn(file, &text) == 0 && text)
        name = text;
    return std::make_shared<ProgramFile>(this, object, name, mode);
}

// Failure is a null result here, while openFile() turns the same null into an exception.
std::shared_ptr<pkg::IPkgFSFile> ProgramFileSystem::open(const std::string& path, int32_t qeltMode)
{
    auto fn = WordAs<qfs::OpenFileFn>(fFileSystem.entry(2));
    void* file = nullptr;
    const WadrelWord* table = nullptr;
    if (!fn || fn(fFileSystem.object, path.c_str(), qeltMode, &file, &table) != 0)
        return nullptr;
    // Turns the number back into a library mode for getMode(). A request for out alone arrives as
    // 1, so the file reports out|trunc|binary.
    pkg::openmode mode = qeltMode == 0 ? std::ios_base::in
                         : qeltMode == 1 ? (std::ios_base::out | std::ios_base::trunc)
                                         : (std::ios_base::in | std::ios_base::out);
    return wrap(file, table, path, mode | std::ios_base::binary);
}

std::shared_ptr<pkg::IPkgFSFile> ProgramFileSystem::openFile(const std::shared_ptr<pkg::IPkgFSFileName>& name,
                                                             pkg::openmode mode)
{
    std::shared_ptr<pkg::IPkgFSFile> file = open(name->getName(), QELTModeOf(mode));
    if (!file)
        pkg::ThrowPackageIOException(pkg::kErrSystem);
    return file;
}

// No path is involved, so the name stays empty unless the file reports its own. A null file counts
// as failure even with status 0.
std::shared_ptr<pkg::IPkgFSFile> ProgramFileSystem::createTempFile()
{
    auto fn = WordAs<qfs::CreateTempFileFn>(fFileSystem.entry(3));
    void* file = nullptr;
    const WadrelWord* table = nullptr;
    if (!fn || fn(fFileSystem.object, &file, &table) != 0 || !file)
        pkg::ThrowPackageException(pkg::kErrCreateTempFile);
    return wrap(file, table, std::string(), std::ios_base::in | std::ios_base::out | std::ios_base::binary);
}

std::shared_ptr<pkg::IPkgFSFile> ProgramFileSystem::reopenTempFileByName(
    const std::shared_ptr<pkg::IPkgFSFileName>& name, pkg::openmode mode)
{
    auto fn = WordAs<qfs::ReopenTempFileFn>(fFileSystem.entry(4));
    void* file = nullptr;
    const WadrelWord* table = nullptr;
    int32_t qeltMode = QELTModeOf(mode);
    // Mode 1 truncates, which would lose what the temporary file already holds, so a write-only
    // request is opened as 2. The wrapped file still reports the mode the caller asked for.
    if (qeltMode == 1)
        qeltMode = 2;
    if (!fn || fn(fFileSystem.object, name->getName().c_str(), qeltMode, &file, &table) != 0 || !file)
        pkg::ThrowPackageIOException(pkg::kErrSystem);
    return wrap(file, table, name->getName(), mode);
}

void ProgramFileSystem::deleteTempFileByName(const std::shared_ptr<pkg::IPkgFSFileName>& name)
{
    // The result is dropped because this interface has no way to return it; call deleteByName()
    // directly to learn whether it worked.
    deleteByName(name->getName());
}

bool ProgramFileSystem::deleteByName(const std::string& path)
{
    auto fn = WordAs<qfs::DeleteTempFileFn>(fFileSystem.entry(5));
    bool ok = false;
    return fn && fn(fFileSystem.object, path.c_str(), &ok) == 0 && ok;
}

std::shared_ptr<pkg::IPkgFSFileName> ProgramFileSystem::getFSFileName(const std::string& path)
{
    return std::make_shared<ProgramFileName>(this, path);
}

}  // namespace wadrel::lib
