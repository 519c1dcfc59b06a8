// Zip package container library: exceptions, error codes, shared enums and
// the file-system interfaces through which packages reach the disk.
//
// Every failure of the library is a pkg::PackageException (or its subclass
// pkg::PackageIOException for the file layer) carrying a numeric code and a
// fixed text. Codes are raised only through ThrowPackageException and its two
// siblings below, so one breakpoint finds any origin.
#pragma once

#include <cstdint>
#include <exception>
#include <ios>
#include <memory>
#include <string>

namespace pkg {

using openmode = std::ios_base::openmode;

// 0 stored, 8 deflated; other values are refused by entries.
using CompressionMethod = int32_t;
constexpr CompressionMethod kMethodStored = 0;
constexpr CompressionMethod kMethodDeflated = 8;

// 1 file, 2 directory.
using PkgEntryType = int32_t;
constexpr PkgEntryType kEntryNone = 0;
constexpr PkgEntryType kEntryFile = 1;
constexpr PkgEntryType kEntryDirectory = 2;

enum UCFPropertyName : int32_t {
    kZipPropDate = 0,          // DOS date of an entry, hexadecimal text
    kZipPropTime = 1,          // DOS time of an entry, hexadecimal text
    kZipPropTypeCreator = 2,   // 8 type-and-creator bytes, hexadecimal text
    kZipPropComment = 1000,    // archive comment of the package, plain text
    kGenericPropDateTime = 2000,
    kGenericPropType = 2001,
    kGenericPropCreator = 2002,
};

// Error codes; the texts are in UCFPkgBase.cpp.
enum PackageErrorCode : int32_t {
    kErrOutOfMemory = 1,
    kErrReadCDH = 2,
    kErrBadCDHSignature = 3,
    kErrReadFileName = 4,
    kErrReadExtraField = 5,
    kErrReadFileComment = 6,
    kErrFileSizeTooBig = 7,
    kErrBadLFHSignature = 8,
    kErrTooManyCDEntries = 9,
    kErrReadECD = 10,
    kErrFindECD = 11,
    kErrReadZip64ECDL = 12,
    kErrBadZip64ECDLSignature = 13,
    kErrReadZip64ECD = 14,
    kErrBadZip64ECDSignature = 15,
    kErrSplitZip = 16,
    kErrAlreadyOpen = 17,
    kErrBadLFHSize = 18,
    kErrNotImplemented = 19,
    kErrNotAPackage = 20,
    kErrEntryNotFound = 21,
    kErrBadArgument = 22,
    kErrUnsupportedOperation = 23,
    kErrIllegalState = 24,
    kErrDirectoryExists = 25,
    kErrWriteOnly = 26,
    kErrWriteDeflate = 27,
    kErrNotInUpdate = 28,
    kErrWritingFile = 29,
    kErrClosingFile = 30,
    kErrDecompressing = 31,
    kErrCompressing = 32,
    kErrUpdateInProgress = 35,
    kErrUpdateRequiresWrite = 36,
    kErrUpdateNotInProgress = 37,
    kErrConformance = 45,
    kErrInvalidMimetype = 46,
    kErrMissingMimetype = 47,
    kErrCreateTempFile = 48,
    kErrSystem = 50,
};

class PackageException : public std::exception {
public:
    PackageException(int32_t code, const char* message) : fMessage(message), fErrorCode(code) {}
    PackageException(int32_t code, std::string message)
        : fMessage(nullptr), fMessageString(std::move(message)), fErrorCode(code) {}
    ~PackageException() override = default;
    const char* what() const noexcept override { return fMessage ? fMessage : fMessageString.c_str(); }
    virtual int32_t getErrorCode() const noexcept { return fErrorCode; }

private:
    const char* fMessage;
    std::string fMessageString;
    int32_t fErrorCode;
};

// Failures of the file layer.
class PackageIOException : public PackageException {
public:
    using PackageException::PackageException;
};

// The fixed text of a code (null for codes without one).
const char* PackageErrorText(int32_t code);

// Raises the code with the class the error table gives it.
[[noreturn]] void ThrowPackageException(int32_t code);
// Raises the code as a file-layer failure whatever the table says.
[[noreturn]] void ThrowPackageIOException(int32_t code);
// Raises code 50 with the system's text for the error number.
[[noreturn]] void ThrowPackageSystemError(int errorNumber);

class IPkgFileSystem;

class IPkgFSFileName {
public:
    virtual ~IPkgFSFileName() = default;
    virtual IPkgFileSystem* getFileSystem() const = 0;
    virtual std::string getName() const = 0;
};

// Capability bit read by the library: the file can seek.
constexpr int32_t kPkgFSCapSeekable = 4;

class IPkgFSFileCommon {
public:
    virtual ~IPkgFSFileCommon() = default;
    virtual openmode getMode() const = 0;
    virtual void close() = 0;
    // Answers the number of bytes read, 0 at the end of the file.
    virtual int32_t read(void* buffer, int32_t length) = 0;
    virtual int32_t write(const void* buffer, int32_t length) = 0;
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    virtual int32_t seek(int64_t offset, int whence) = 0;
    virtual int64_t tell() = 0;
    virtual int32_t flush() = 0;
    virtual int32_t truncate(int64_t length) = 0;
    virtual int32_t getCapabilities() const = 0;
    bool isSeekable() const { return (getCapabilities() & kPkgFSCapSeekable) != 0; }
    virtual IPkgFileSystem* getFileSystem() const = 0;
    virtual std::shared_ptr<IPkgFSFileName> getName() const = 0;
};

class IPkgFSFile : public IPkgFSFileCommon {};

class IPkgFileSystem {
public:
    virtual std::shared_ptr<IPkgFSFile> openFile(const std::shared_ptr<IPkgFSFileName>& name, openmode mode) = 0;
    virtual std::shared_ptr<IPkgFSFile> createTempFile() = 0;
    virtual std::shared_ptr<IPkgFSFile> reopenTempFileByName(const std::shared_ptr<IPkgFSFileName>& name,
                                                             openmode mode) = 0;
    virtual void deleteTempFileByName(const std::shared_ptr<IPkgFSFileName>& name) = 0;
    virtual std::shared_ptr<IPkgFSFileName> getFSFileName(const std::string& path) = 0;
    virtual ~IPkgFileSystem() = default;
};

// Placeholders for the client-supplied pieces no caller of this program passes.
class IPkgPolicies {
public:
    enum Policies : int32_t { kConformancePolicy = 100 };
    virtual ~IPkgPolicies() = default;
    virtual int32_t getPolicy(int32_t policy) const = 0;
};
class IXMLParser {
public:
    virtual ~IXMLParser() = default;
};

}  // namespace pkg
