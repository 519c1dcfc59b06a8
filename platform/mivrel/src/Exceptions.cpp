/*
 * Turns the causes of archive and file errors into readable messages and provides the functions
 * that throw each kind of exception. GetErrorMessage builds the text of a class, and what hands
 * the same text out as UTF-8. The throw functions raise objects by value, which AfxIsCaughtByValue
 * can later recognise.
 */
#include "mivrel/Exceptions.h"

#include <cerrno>
#include <span>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CUserCanceledException, CUserException)

namespace {

// "<kind>the text of the cause (file name)." (a cause outside the table is
// an unexpected error; no file name, no brackets).
CString CauseMessage(const char* kind, std::span<const char* const> texts, int cause, const CString& fileName)
{
    CString text(kind);
    // The sign is tested before the cast, as a negative cause would turn into a huge index.
    // Archive cause 3 with the file a.dat gives "Archive error: unexpected end of data (a.dat)."
    if (cause >= 0 && cause < static_cast<int>(texts.size()))
        text += texts[static_cast<size_t>(cause)];
    else
        text += "an unexpected error";
    if (!fileName.IsEmpty())
        text += CString(" (") + fileName + CString(")");
    text += u'.';
    return text;
}

} // namespace

// Rebuilds the text at each call and keeps it in m_what, so the returned pointer holds until the
// next call or the end of the exception.
const char* CException::what() const noexcept
{
    try {
        m_what = GetErrorMessage().ToUtf8();
    } catch (...) {
        // Building the text can itself throw, for instance when memory runs out, and leaving a
        // noexcept function that way would end the program.
        return "exception";
    }
    return m_what.c_str();
}

CString CException::GetErrorMessage() const
{
    return CString("An unknown error occurred.");
}

CArchiveException::CArchiveException(int cause, const CString& fileName) : m_cause(cause), m_strFileName(fileName)
{
}

CString CArchiveException::GetErrorMessage() const
{
    // Picked by position: entry n is the text for cause n, so the order must follow the values of
    // the causes.
    static const char* const kTexts[] = {
        "no error",
        "an unexpected error",
        "writing to an archive opened for reading",
        "unexpected end of data",
        "reading from an archive opened for writing",
        "a bad object or class reference",
        "an unknown or unexpected class",
        "a class schema that does not match",
        "a length too large to write",
        "objects nested too deeply",
    };
    return CauseMessage("Archive error: ", kTexts, m_cause, m_strFileName);
}

CFileException::CFileException(int cause, long osError, const CString& fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

CString CFileException::GetErrorMessage() const
{
    // Also indexed by cause, so a new cause needs its text at the matching place.
    static const char* const kTexts[] = {
        "no error",
        "an unexpected error",
        "the file was not found",
        "the path is not valid",
        "too many files are open",
        "access was denied",
        "the file is not valid",
        "the current folder cannot be removed",
        "the folder is full",
        "a seek failed",
        "a hardware input or output error",
        "a sharing violation",
        "a lock violation",
        "the disk is full",
        "the end of the file was reached",
    };
    return CauseMessage("File error: ", kTexts, m_cause, m_strFileName);
}

// Several system errors share one cause, for example EEXIST and EROFS both give accessDenied. Pass
// the original number as osError where the difference matters.
int CFileException::CauseFromErrno(int error)
{
    switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR: return accessDenied;
    case EBADF:
    case EINVAL: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case EIO: return hardIO;
    case ESPIPE: return badSeek;
    case ENOTEMPTY: return removeCurrentDir;
    default: return genericException;
    }
}

CString CMemoryException::GetErrorMessage() const
{
    return CString("Out of memory.");
}

CString CNotSupportedException::GetErrorMessage() const
{
    return CString("The operation is not supported.");
}

CString CUserException::GetErrorMessage() const
{
    return CString("The operation was stopped.");
}

CString CUserCanceledException::GetErrorMessage() const
{
    return CString("The operation was cancelled.");
}

void AfxThrowArchiveException(int cause, const char16_t* fileName)
{
    throw CArchiveException(cause, CString(fileName));
}

void AfxThrowArchiveException(int cause, const char* fileNameUtf8)
{
    throw CArchiveException(cause, CString(fileNameUtf8));
}

// A literal nullptr fits both pointer overloads equally well and would be ambiguous without this
// one.
void AfxThrowArchiveException(int cause, std::nullptr_t)
{
    throw CArchiveException(cause);
}

void AfxThrowFileException(int cause, long osError, const char16_t* fileName)
{
    throw CFileException(cause, osError, CString(fileName));
}

void AfxThrowMemoryException()
{
    throw CMemoryException();
}

void AfxThrowNotSupportedException()
{
    throw CNotSupportedException();
}

void AfxThrowUserException()
{
    throw CUserException();
}

void AfxThrowUserCanceledException()
{
    throw CUserCanceledException();
}

// Tells whether e is the very object now being handled, as opposed to one thrown by pointer.
bool AfxIsCaughtByValue(const CException* e) noexcept
{
    // Rethrowing with no exception in flight would call std::terminate, hence the test first.
    if (!e || !std::current_exception())
        return false;
    try {
        throw;
    } catch (const CException& caught) {
        // Rethrowing keeps the same exception object, so its address can be compared. A thrown
        // pointer does not match this handler and ends in the one below.
        return &caught == e;
    } catch (...) {
        return false;
    }
}
