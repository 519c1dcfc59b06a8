// The class library's exception family. Exceptions are thrown by value and
// caught by reference (catch (CArchiveException& e)); every one derives from
// CException, which is a CObject with a class record and a std::exception.
// Each family is raised through its one function (AfxThrowArchiveException,
// AfxThrowFileException, ...), so one breakpoint finds every origin.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

#include "mivrel/Object.h"
#include "mivrel/String.h"

class CException : public CObject, public std::exception
{
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    const char* what() const noexcept override;
    // A readable description for logs and message boxes.
    virtual CString GetErrorMessage() const;

protected:
    mutable std::string m_what;
};

class CArchiveException : public CException
{
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,         // writing to an archive that loads
        endOfFile = 3,        // the data ended early (also: stored schema too new)
        writeOnly = 4,        // reading from an archive that stores
        badIndex = 5,         // a class or object reference outside what was read
        badClass = 6,         // unknown class, or not of the expected class
        badSchema = 7,        // stored schema differs from the class's
        bufferFull = 8,       // a length too large for the form it must be written in
        tooDeep = 9,          // objects nested deeper than the archive allows
    };

    explicit CArchiveException(int cause = none, const CString& fileName = CString());
    CString GetErrorMessage() const override;

    int m_cause = none;
    CString m_strFileName;
};

class CFileException : public CException
{
    DECLARE_DYNAMIC(CFileException)
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, long osError = -1, const CString& fileName = CString());
    CString GetErrorMessage() const override;
    // The cause that fits a POSIX errno value.
    static int CauseFromErrno(int error);

    int m_cause = none;
    long m_lOsError = -1;
    CString m_strFileName;
};

class CMemoryException : public CException
{
    DECLARE_DYNAMIC(CMemoryException)
public:
    CString GetErrorMessage() const override;
};

class CNotSupportedException : public CException
{
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CString GetErrorMessage() const override;
};

// Ends an operation whose failure the user has already been told about.
class CUserException : public CException
{
    DECLARE_DYNAMIC(CUserException)
public:
    CString GetErrorMessage() const override;
};

// The user cancelled a long operation.
class CUserCanceledException : public CUserException
{
    DECLARE_DYNAMIC(CUserCanceledException)
public:
    CString GetErrorMessage() const override;
};

[[noreturn]] void AfxThrowArchiveException(int cause, const char16_t* fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileNameUtf8);
[[noreturn]] void AfxThrowArchiveException(int cause, std::nullptr_t);
[[noreturn]] void AfxThrowFileException(int cause, long osError = -1, const char16_t* fileName = nullptr);
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowUserCanceledException();

// True inside a handler that caught `e` itself by reference (it was thrown by
// value). A handler that passes such an exception on must rethrow it (throw;):
// a pointer to it would outlive the object, which ends with the handler.
bool AfxIsCaughtByValue(const CException* e) noexcept;
