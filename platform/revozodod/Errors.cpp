/*
 * Builds each message in one place and throws it; a file error quotes the path as UTF-8 and
 * appends the reason unless it is empty.
 */
#include "revozodod/Errors.h"

namespace revozodod {

namespace filesupport {

void ThrowFileError(const std::string& what, const UTF16String& path, const std::string& reason)
{
    std::string message = what + " \"" + utility::UTF16to8(path) + "\"";
    if (!reason.empty())
        message += ": " + reason;
    throw FileError(message, path);
}

} // namespace filesupport

namespace proplist {

void ThrowPropListError(const std::string& message)
{
    throw PropListError(message);
}

} // namespace proplist

} // namespace revozodod
