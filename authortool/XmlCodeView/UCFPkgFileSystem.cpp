#include "XmlCodeView/UCFPkgFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pkg {

BasePkgFileSystem* BasePkgFileSystem::fInstance = nullptr;
PkgMutualExclusion BasePkgFileSystem::fMutex;

// ---------------------------------------------------------------------------
// Files

BasePkgFSFile::BasePkgFSFile(BasePkgFileSystem* fs, std::shared_ptr<IPkgFSFileName> name, openmode mode,
                             FILE* stream)
    : fFileSystem(fs), fName(std::move(name)), fMode(mode), fStream(stream), fOpen(stream != nullptr)
{
}

BasePkgFSFile::~BasePkgFSFile()
{
    if (fOpen) {
        try {
            close();
        } catch (...) {
        }
    }
}

IPkgFileSystem* BasePkgFSFile::getFileSystem() const
{
    return fFileSystem;
}

void BasePkgFSFile::checkOpen() const
{
    if (!fOpen)
        ThrowPackageSystemError(EBADF);
}

void BasePkgFSFile::close()
{
    if (!fOpen)
        return;
    fOpen = false;
    FILE* stream = fStream;
    fStream = nullptr;
    if (std::fclose(stream) != 0)
        ThrowPackageSystemError(errno);
}

int32_t BasePkgFSFile::read(void* buffer, int32_t length)
{
    checkOpen();
    if (length <= 0)
        return 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), fStream);
    if (got == 0 && std::ferror(fStream)) {
        int err = errno;
        std::clearerr(fStream);
        ThrowPackageSystemError(err ? err : EIO);
    }
    return static_cast<int32_t>(got);
}

int32_t BasePkgFSFile::write(const void* buffer, int32_t length)
{
    checkOpen();
    if (length <= 0)
        return 0;
    size_t put = std::fwrite(buffer, 1, static_cast<size_t>(length), fStream);
    if (std::ferror(fStream)) {
        int err = errno;
        std::clearerr(fStream);
        ThrowPackageSystemError(err ? err : EIO);
    }
    if (put < static_cast<size_t>(length))
        ThrowPackageIOException(kErrWritingFile);
    return 0;
}

int32_t BasePkgFSFile::seek(int64_t offset, int whence)
{
    checkOpen();
    int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    if (fseeko(fStream, static_cast<off_t>(offset), how) != 0)
        ThrowPackageSystemError(errno);
    return 0;
}

int64_t BasePkgFSFile::tell()
{
    checkOpen();
    off_t pos = ftello(fStream);
    if (pos < 0)
        ThrowPackageSystemError(errno);
    return static_cast<int64_t>(pos);
}

int32_t BasePkgFSFile::flush()
{
    checkOpen();
    if (std::fflush(fStream) == -1)
        ThrowPackageSystemError(errno);
    return 0;
}

int32_t BasePkgFSFile::truncate(int64_t length)
{
    checkOpen();
    if (::ftruncate(fileno(fStream), static_cast<off_t>(length)) != 0)
        ThrowPackageSystemError(errno);
    return 0;
}

// ---------------------------------------------------------------------------
// The file system

void getTemporaryItemsDir(std::string& out)
{
    // The user's own folder below the system's temporary folder, made on
    // demand and accepted only when it is a real folder owned by the user and
    // closed to others.
    const char* base = std::getenv("TMPDIR");
    std::string root = (base && *base) ? base : "/tmp";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string folder = root + "/kesto-items-" + std::to_string(static_cast<unsigned long>(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
        return;
    out = folder;
}

BasePkgFileSystem::BasePkgFileSystem()
{
    fProcessId = static_cast<int32_t>(::getpid());
    fNameCounter = static_cast<uint16_t>(-fProcessId);
    fNameSeed = 0;
    std::string dir;
    getTemporaryItemsDir(dir);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    fTempFolder = dir;
    fInstance = this;
    uint16_t ticks = static_cast<uint16_t>(std::clock());
    uint16_t swapped = static_cast<uint16_t>((ticks << 8) | (ticks >> 8));
    fNameSeed = static_cast<uint16_t>(swapped ^ static_cast<uint16_t>(-fProcessId));
    if (fNameSeed == 0)
        fNameSeed = 0xFFFF;
}

BasePkgFileSystem::~BasePkgFileSystem()
{
    if (fInstance == this)
        fInstance = nullptr;
}

BasePkgFileSystem* BasePkgFileSystem::getInstance()
{
    if (fInstance)
        return fInstance;
    std::lock_guard<PkgMutualExclusion> guard(fMutex);
    if (!fInstance) {
        static BasePkgFileSystem theFileSystem;  // destroyed at exit, clears fInstance
        (void)theFileSystem;
    }
    return fInstance;
}

const char* BasePkgFileSystem::getModeString(openmode mode)
{
    using std::ios_base;
    openmode m = mode & ~(ios_base::binary | ios_base::ate);
    if (m == ios_base::in)
        return "rb";
    if (m == ios_base::out || m == (ios_base::out | ios_base::trunc))
        return "wb";
    if (m == (ios_base::in | ios_base::out))
        return "r+b";
    if (m == (ios_base::in | ios_base::out | ios_base::trunc))
        return "w+b";
    return nullptr;
}

std::shared_ptr<IPkgFSFile> BasePkgFileSystem::openFile(const std::shared_ptr<IPkgFSFileName>& name, openmode mode)
{
    const char* modeString = getModeString(mode);
    if (!modeString)
        ThrowPackageIOException(kErrUnsupportedOperation);
    std::string path = name->getName();
    FILE* stream = std::fopen(path.c_str(), modeString);
    if (!stream)
        ThrowPackageSystemError(errno);
    return std::make_shared<BasePkgFSFile>(this, name, mode, stream);
}

std::string BasePkgFileSystem::getTempFilePath()
{
    if (fTempFolder.empty())
        return std::string();
    uint16_t rotated = static_cast<uint16_t>((fNameCounter >> 4) | (fNameCounter << 12));
    uint16_t value = static_cast<uint16_t>(rotated ^ fNameSeed);
    ++fNameCounter;
    char name[32];
    std::snprintf(name, sizeof name, "ucf%05X%04X", static_cast<unsigned>(fProcessId), static_cast<unsigned>(value));
    return fTempFolder + name;
}

std::shared_ptr<IPkgFSFile> BasePkgFileSystem::createTempFile()
{
    int fd = -1;
    std::string path;
    for (int attempt = 0; attempt < 65536; ++attempt) {
        path = getTempFilePath();
        if (path.empty())
            break;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            break;
        if (errno != EEXIST)
            ThrowPackageSystemError(errno);
    }
    if (fd < 0)
        ThrowPackageIOException(kErrCreateTempFile);
    FILE* stream = ::fdopen(fd, "r+");
    if (!stream) {
        int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        ThrowPackageSystemError(err);
    }
    using std::ios_base;
    return std::make_shared<BasePkgFSFile>(this, getFSFileName(path), ios_base::in | ios_base::out | ios_base::trunc,
                                           stream);
}

std::shared_ptr<IPkgFSFile> BasePkgFileSystem::reopenTempFileByName(const std::shared_ptr<IPkgFSFileName>& name,
                                                                    openmode mode)
{
    return openFile(name, mode);
}

void BasePkgFileSystem::deleteTempFileByName(const std::shared_ptr<IPkgFSFileName>& name)
{
    if (name)
        ::unlink(name->getName().c_str());
}

std::shared_ptr<IPkgFSFileName> BasePkgFileSystem::getFSFileName(const std::string& path)
{
    return std::make_shared<BasePkgFSFileName>(this, path);
}

}  // namespace pkg
