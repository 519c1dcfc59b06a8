/*
 * Passes file calls on to one KSA_IStream reference that the object holds and releases, and maps
 * storage results to file exceptions. OpenStream and CreateStream both hand their result to
 * TakeStream, which adopts the stream. The operations on it first call Require, which raises when
 * there is no stream, then pass the stream's result to Check. Close and Abort drop the stream,
 * after which Require raises until another is opened. Among the free functions
 * OleFileExceptionCause does the mapping, and the throwing helpers are built on it.
 */
#include "MFCInfrastructure/OleStreamFile.h"

#include <algorithm>
#include <limits>

#include "Utility/KSAStorage.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

namespace {

// Locking and unlocking pass the same type, so that an unlock matches the lock it ends.
constexpr uint32_t kLockType = 2;

}  // namespace

// Takes over the caller's reference without adding one. m_opened stays false, so the destructor
// releases such a stream without a commit, while Close commits it all the same.
COleStreamFile::COleStreamFile(KSA_IStream* stream) : m_stream(stream)
{
}

COleStreamFile::~COleStreamFile()
{
    if (m_stream && m_opened)
        m_stream->Commit(0);
    if (m_stream)
        m_stream->Release();
    m_stream = nullptr;
}

// Raises for any non-zero result, positive ones too, and passes the number on unchanged as the OS
// error.
void COleStreamFile::Check(int32_t result) const
{
    if (result != 0)
        AfxThrowFileException(CFileException::genericException, result, m_path.GetString());
}

void COleStreamFile::Require() const
{
    if (!m_stream)
        AfxThrowFileException(CFileException::genericException, -1, m_path.GetString());
}

bool COleStreamFile::TakeStream(int32_t result, KSA_IStream* stream, const char16_t* name, CFileException* error)
{
    // A null stream counts as a failure even with result 0. The stream held before is released
    // only past this point, so a failed open leaves the file on the stream it had.
    if (result != 0 || !stream) {
        if (error) {
            error->m_cause = CFileException::genericException;
            error->m_lOsError = 1;
        }
        return false;
    }
    if (m_stream)
        m_stream->Release();
    m_stream = stream;
    m_opened = true;
    m_path = CString(name);
    return true;
}

bool COleStreamFile::OpenStream(KSA_IStorage* storage, const char16_t* name, uint32_t mode, CFileException* error)
{
    KSA_IStream* stream = nullptr;
    // A null storage or name gives -1 and takes TakeStream's failure path, which returns before
    // the name is read.
    const int32_t result =
        storage && name ? storage->OpenStream(CString(name).ToUtf8().c_str(), nullptr, mode, 0, &stream) : -1;
    return TakeStream(result, stream, name, error);
}

bool COleStreamFile::CreateStream(KSA_IStorage* storage, const char16_t* name, uint32_t mode, CFileException* error)
{
    KSA_IStream* stream = nullptr;
    const int32_t result =
        storage && name ? storage->CreateStream(CString(name).ToUtf8().c_str(), mode, 0, 0, &stream) : -1;
    return TakeStream(result, stream, name, error);
}

uint64_t COleStreamFile::GetPosition() const
{
    Require();
    uint64_t position = 0;
    // A move of 0 from origin 1, the current position, changes nothing and reports where the
    // stream stands.
    Check(m_stream->Seek(0, 1, &position));
    return position;
}

CFile* COleStreamFile::Duplicate() const
{
    Require();
    KSA_IStream* clone = nullptr;
    // The clone keeps a position of its own, starting at this one's. The caller owns the new file;
    // it copies m_opened, so it commits when destroyed if this one would.
    Check(m_stream->Clone(&clone));
    auto* file = new COleStreamFile(clone);
    file->m_opened = m_opened;
    file->m_path = m_path;
    return file;
}

uint64_t COleStreamFile::Seek(int64_t offset, int origin)
{
    Require();
    uint64_t position = 0;
    Check(m_stream->Seek(offset, origin, &position));
    return position;
}

void COleStreamFile::SetLength(uint64_t length)
{
    Require();
    Check(m_stream->SetSize(length));
}

uint64_t COleStreamFile::GetLength() const
{
    Require();
    uint64_t size = 0;
    Check(m_stream->Stat(&size));
    return size;
}

size_t COleStreamFile::Read(void* buffer, size_t count)
{
    if (count == 0)
        return 0;
    Require();
    size_t total = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // The stream counts in 32 bits, so a larger request goes in pieces: 5 GiB is read as
        // 4294967295 bytes and then 1073741825.
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count, std::numeric_limits<uint32_t>::max()));
        uint32_t read = 0;
        Check(m_stream->Read(bytes + total, chunk, &read));
        total += read;
        count -= read;
        // A short read means the stream has ended. It is no error: the caller sees it as a total
        // below the count asked for.
        if (read < chunk)
            break;
    }
    return total;
}

void COleStreamFile::Write(const void* buffer, size_t count)
{
    if (count == 0)
        return;
    Require();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count, std::numeric_limits<uint32_t>::max()));
        uint32_t written = 0;
        Check(m_stream->Write(bytes, chunk, &written));
        // The stream can report success and still take fewer bytes than given; that is raised as a
        // full disk, with -1 since there is no error number to pass on.
        if (written != chunk)
            AfxThrowFileException(CFileException::diskFull, -1, m_path.GetString());
        bytes += chunk;
        count -= chunk;
    }
}

void COleStreamFile::LockRange(uint64_t position, uint64_t count)
{
    Require();
    Check(m_stream->LockRegion(position, count, kLockType));
}

void COleStreamFile::UnlockRange(uint64_t position, uint64_t count)
{
    Require();
    Check(m_stream->UnlockRegion(position, count, kLockType));
}

void COleStreamFile::Abort()
{
    // The result of Revert is dropped because nothing may be raised here. With both members
    // cleared the destructor neither commits nor releases again, and a second call does nothing.
    if (m_stream) {
        m_stream->Revert();
        m_stream->Release();
    }
    m_stream = nullptr;
    m_opened = false;
}

void COleStreamFile::Flush()
{
    Require();
    Check(m_stream->Commit(0));
}

void COleStreamFile::Close()
{
    if (!m_stream)
        return;
    // The reference is released and the members cleared before the commit's result is checked.
    // When Check raises, the file is already closed and its destructor finds nothing left to
    // release.
    KSA_IStream* stream = m_stream;
    const int32_t result = stream->Commit(0);
    stream->Release();
    m_stream = nullptr;
    m_opened = false;
    Check(result);
}

uint32_t AfxRelease(KSA_IStorage** storage)
{
    if (storage && *storage) {
        (*storage)->Release();
        *storage = nullptr;
    }
    return 0;
}

uint32_t AfxRelease(KSA_IStream** stream)
{
    if (stream && *stream) {
        (*stream)->Release();
        *stream = nullptr;
    }
    return 0;
}

int WinOsErrorToException(long error)
{
    switch (error) {
    case 0:
        return CFileException::none;
    case 2:    // file not found
    case 6:    // invalid handle
    case 18:   // no more files
    case 107:  // disk changed
        return CFileException::fileNotFound;
    case 3:    // path not found
    case 15:   // invalid drive
    case 17:   // not the same device
    case 123:  // invalid name
    case 161:  // bad path name
    case 206:  // name too long
        return CFileException::badPath;
    case 4:    // too many open files
    case 36:   // sharing buffer exceeded
    case 113:  // no more search handles
        return CFileException::tooManyOpenFiles;
    case 5:    // access denied
    case 12:   // invalid access
    case 19:   // write protected
    case 29:   // write fault
    case 80:   // file exists
    case 82:   // cannot make
    case 183:  // already exists
        return CFileException::accessDenied;
    case 11:   // bad format
    case 26:   // not a disk of this system
    case 114:  // invalid target handle
        return CFileException::invalidFile;
    case 16:   // current directory
    case 145:  // directory not empty
        return CFileException::removeCurrentDir;
    case 24:   // bad length
    case 25:   // seek error
    case 27:   // sector not found
    case 30:   // read fault
    case 131:  // negative seek
    case 132:  // seek on a device
        return CFileException::badSeek;
    case 20:   // bad unit
    case 21:   // not ready
    case 22:   // bad command
    case 23:   // data error
        return CFileException::hardIO;
    case 32:   // sharing violation
        return CFileException::sharingViolation;
    case 33:   // lock violation
    case 108:  // drive locked
    case 167:  // lock failed
        return CFileException::lockViolation;
    case 38:   // end of file
        return CFileException::endOfFile;
    case 39:   // disk full
    case 112:  // disk full
        return CFileException::diskFull;
    default:
        return CFileException::genericException;
    }
}

void OleFileExceptionCause(int32_t code, int& cause, long& osError)
{
    cause = CFileException::none;
    osError = code;
    if (code == 0)
        return;
    const uint32_t word = static_cast<uint32_t>(code);
    // The mask ignores bits 29 and 30 and asks for the failure bit with facility 3, storage:
    // 0x80030002 and 0xE0030002 both pass, 0x80070002 does not. A code that fails the test keeps
    // its full value as the OS error.
    if ((word & 0x9fff0000u) != 0x80030000u) {
        cause = CFileException::genericException;
        return;
    }
    const uint32_t low = word & 0xffffu;
    osError = static_cast<long>(low);
    // Low words up to 255 are system error numbers: 0x80030070 gives 112, a full disk.
    if (low <= 255) {
        cause = WinOsErrorToException(static_cast<long>(low));
        // 0x80030000 has low word 0, which maps to no error; a failure must still have a cause, so
        // it becomes generic.
        if (cause == CFileException::none)
            cause = CFileException::genericException;
        return;
    }
    // From 256 to 0x7FFF there is neither a system number nor a negative 16-bit one. Above that,
    // 0xFFD5 reads as -43, file not found, while the OS error stays 65493.
    if (!(low & 0x8000u)) {
        cause = CFileException::genericException;
        return;
    }
    // A classic file-system error, as a signed 16-bit number.
    switch (static_cast<int16_t>(low)) {
    case -120:
    case -37:
    case -35:
        cause = CFileException::badPath;
        break;
    case -52:
    case -40:
        cause = CFileException::badSeek;
        break;
    case -49:
        cause = CFileException::sharingViolation;
        break;
    case -47:
        cause = 16;
        break;
    case -46:
    case -45:
    case -44:
        cause = CFileException::lockViolation;
        break;
    case -43:
        cause = CFileException::fileNotFound;
        break;
    case -42:
    case -41:
        cause = CFileException::tooManyOpenFiles;
        break;
    case -39:
        cause = CFileException::endOfFile;
        break;
    case -34:
        cause = CFileException::diskFull;
        break;
    case -33:
        cause = CFileException::directoryFull;
        break;
    default:
        cause = CFileException::genericException;
        break;
    }
}

void _AfxThrowOleFileException(int32_t code)
{
    if (code == 0)
        return;
    int cause = 0;
    long osError = 0;
    OleFileExceptionCause(code, cause, osError);
    AfxThrowFileException(cause, osError);
}

void AfxThrowOleException(int32_t code)
{
    // The code itself is not passed on: 1 is no storage error, so the cause is generic and the OS
    // error 1 whichever failure came in.
    if (code != 0)
        _AfxThrowOleFileException(1);
}
