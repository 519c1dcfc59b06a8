// The core library's failures. Each family is raised through one function,
// so one breakpoint finds every origin.

#pragma once

#include "revozodod/UTF.h"

#include <stdexcept>
#include <string>

namespace revozodod {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace filesupport {

// A file or folder operation failed; the message names the operation, the
// path (UTF-8) and the system's reason.
class FileError : public Exception {
public:
    FileError(const std::string& message, UTF16String path)
        : Exception(message), m_path(std::move(path)) {}
    const UTF16String& GetPath() const { return m_path; }

private:
    UTF16String m_path;
};

[[noreturn]] void ThrowFileError(const std::string& what, const UTF16String& path,
                                 const std::string& reason = {});

} // namespace filesupport

namespace proplist {

// A property list could not be read (the message carries the line or the
// element at fault) or written.
class PropListError : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] void ThrowPropListError(const std::string& message);

} // namespace proplist

} // namespace revozodod
