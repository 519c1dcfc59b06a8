/*
 * Implements CFile over a POSIX file descriptor. Open turns the UTF-16 path into UTF-8 and keeps
 * the descriptor in m_fd, where a negative value means closed. Reads, writes and seeks share the
 * kernel's file offset for that descriptor and report failure by throwing a CFileException with a
 * cause, the errno value and the path; Open and GetStatus return false instead. m_path outlives
 * closing, so later errors and name queries can still use it.
 */
#include "mivrel/File.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mivrel/Exceptions.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// A null path becomes an empty string. Open and GetStatus test for that, while Rename and Remove
// hand it to the system, which answers ENOENT.
std::string PathOf(const char16_t* path)
{
    return path ? mivrel::Utf16ToUtf8(path) : std::string();
}

void FillStatus(const struct stat& st, CFileStatus& status)
{
    status.m_ctime = CTime(static_cast<int64_t>(st.st_ctime));
    status.m_mtime = CTime(static_cast<int64_t>(st.st_mtime));
    status.m_atime = CTime(static_cast<int64_t>(st.st_atime));
    status.m_size = static_cast<uint64_t>(st.st_size);
    status.m_attribute = CFile::normal;
    if (S_ISDIR(st.st_mode))
        status.m_attribute |= CFile::directory;
    // Only the owner's write bit counts: mode 0444 gives readOnly, 0644 does not, whichever user
    // runs the program.
    if ((st.st_mode & S_IWUSR) == 0)
        status.m_attribute |= CFile::readOnly;
}

} // namespace

CFile::CFile() = default;

// A throw here skips the destructor, which is fine because a failed Open leaves no descriptor
// behind.
CFile::CFile(const char16_t* path, unsigned flags)
{
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

// A failing close goes unreported here; call Close beforehand to learn of it.
CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFile::Open(const char16_t* path, unsigned flags, CFileException* error)
{
    // The old descriptor goes first, so a failed reopen leaves the object closed, not on its
    // former file.
    if (m_fd >= 0)
        Abort();
    m_path = CString(path);
    int oflags = O_CLOEXEC;
    // Only the low two bits select the access; any value but modeWrite and modeReadWrite opens for
    // reading.
    switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        // modeCreate alone empties an existing file; adding modeNoTruncate keeps its contents.
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    std::string p = PathOf(path);
    int fd = p.empty() ? -1 : ::open(p.c_str(), oflags, 0666);
    if (fd < 0) {
        // errno is copied before the assignments below can change it. No open was tried for an
        // empty path, so ENOENT is supplied.
        int e = p.empty() ? ENOENT : errno;
        if (error) {
            error->m_cause = CFileException::CauseFromErrno(e);
            error->m_lOsError = e;
            error->m_strFileName = m_path;
        }
        return false;
    }
    struct stat st;
    // open accepts a directory for reading, so it has to be refused afterwards. Asking the
    // descriptor, not the path, checks the very object that was opened.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) {
            error->m_cause = CFileException::accessDenied;
            error->m_lOsError = EISDIR;
            error->m_strFileName = m_path;
        }
        return false;
    }
    m_fd = fd;
    return true;
}

void CFile::ThrowErrno(int error) const
{
    AfxThrowFileException(CFileException::CauseFromErrno(error), error, m_path);
}

size_t CFile::Read(void* buffer, size_t count)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    // One read may deliver less than asked, so the loop runs until count is reached or the file
    // ends. With 60 bytes left, a request for 100 returns 60; a signal merely repeats the call.
    while (done < count) {
        ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, size_t count)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
    size_t done = 0;
    auto* in = static_cast<const char*>(buffer);
    // Partial writes continue where they stopped. If a later round fails, the bytes already
    // written stay in the file and the exception does not tell how many.
    while (done < count) {
        ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        done += static_cast<size_t>(n);
    }
}

uint64_t CFile::Seek(int64_t offset, int origin)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
    // Any origin other than current or end counts from the start of the file.
    int whence = origin == current ? SEEK_CUR : (origin == end ? SEEK_END : SEEK_SET);
    off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (r < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path);
    return static_cast<uint64_t>(r);
}

uint64_t CFile::GetPosition() const
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
    // Seeking by zero from the current place reports the offset without moving it.
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        ThrowErrno(errno);
    return static_cast<uint64_t>(r);
}

uint64_t CFile::GetLength() const
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        ThrowErrno(errno);
    return static_cast<uint64_t>(st.st_size);
}

void CFile::SetLength(uint64_t length)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
    // Growing the file fills the new part with zeros; the file offset stays where it was, even
    // beyond a shortened end.
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        ThrowErrno(errno);
}

void CFile::Flush()
{
    // EINVAL and EROFS mean the target cannot be synced, as with a pipe, and are not treated as
    // failures. A closed file is silently accepted.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    // Cleared before closing, so that a throw below cannot lead the destructor to close the same
    // number again, which might by then belong to another file.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CFile::GetStatus(CFileStatus& status) const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return false;
    FillStatus(st, status);
    status.m_szFullName = m_path;
    return true;
}

CString CFile::GetFileName() const
{
    int slash = m_path.ReverseFind(u'/');
    return slash < 0 ? m_path : m_path.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    // A dot at index 0 belongs to the name: ".profile" stays whole, while "a.tar.gz" gives
    // "a.tar".
    int dot = name.ReverseFind(u'.');
    return dot <= 0 ? name : name.Left(dot);
}

// The caller owns the returned object. It has its own descriptor, but both share one file offset,
// so a read or seek through either moves the other.
CFile* CFile::Duplicate() const
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
    int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        ThrowErrno(errno);
    auto* copy = new CFile;
    copy->m_fd = fd;
    copy->m_path = m_path;
    return copy;
}

namespace {

// Serves locking and unlocking, told apart by type. F_SETLK does not wait: a range held by another
// process fails at once. A count of zero reaches to the end of the file, however far it grows.
void LockFileRange(int fd, short type, uint64_t position, uint64_t count, const CString& path)
{
    if (fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, path);
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(position);
    lock.l_len = static_cast<off_t>(count);
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        int e = errno;
        // POSIX lets a system report a conflicting lock with either of these two codes.
        AfxThrowFileException(e == EACCES || e == EAGAIN ? CFileException::lockViolation
                                                         : CFileException::CauseFromErrno(e),
            e, path);
    }
}

} // namespace

void CFile::LockRange(uint64_t position, uint64_t count)
{
    LockFileRange(m_fd, F_WRLCK, position, count, m_path);
}

void CFile::UnlockRange(uint64_t position, uint64_t count)
{
    LockFileRange(m_fd, F_UNLCK, position, count, m_path);
}

bool CFile::GetStatus(const char16_t* path, CFileStatus& status)
{
    struct stat st;
    std::string p = PathOf(path);
    if (p.empty() || ::stat(p.c_str(), &st) != 0)
        return false;
    FillStatus(st, status);
    status.m_szFullName = CString(path);
    return true;
}

void CFile::Rename(const char16_t* oldPath, const char16_t* newPath)
{
    if (std::rename(PathOf(oldPath).c_str(), PathOf(newPath).c_str()) != 0) {
        // Saved first, because building the exception's arguments may change errno.
        int e = errno;
        AfxThrowFileException(CFileException::CauseFromErrno(e), e, oldPath);
    }
}

void CFile::Remove(const char16_t* path)
{
    if (::unlink(PathOf(path).c_str()) != 0) {
        int e = errno;
        AfxThrowFileException(CFileException::CauseFromErrno(e), e, path);
    }
}
